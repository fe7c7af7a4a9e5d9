// The built program from its start to the end of its process, as a user
// starts it and quits it at once: with no view open, with the meeting list
// open, and with five views open. The program runs in a sandboxed home on a
// copy of the shared five-year database (support/benchdatabase.h), without
// the server contact, on the offscreen platform (unless QT_QPA_PLATFORM
// names another); a probe preloaded into it (probe/quitprobe.cpp) opens the
// views through the main toolbar once the main window is up and then closes
// the main window as its close box does.
//
//   build/bench/bench_app
//   VANTOREL_BENCH_PROGRAM=/other/build/src/vantorel build/bench/bench_app   # another build
//
// The time of an iteration is the whole run; after each, the settings and
// the database are checked whole. The counters split the run:
// up_ms from the start to the main window on screen (start-up holds the
// splash a second), closing_ms the main window's closing sequence until it
// is gone from the screen, ended_ms from then to the end of the process
// (what the user waits for with no window left).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbengine.h"
#include "platform/dbrecordset.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/settings_sandbox.h"

extern char** environ;

namespace {

using namespace Qt::StringLiterals;

qint64 Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The sandboxed home with the program's settings and database, made once.
struct Home {
  SettingsSandbox sandbox;
  QString probeOut;
  Home() {
    const QString data = sandbox.Path(u"data/Vantorel/"_s);
    QDir().mkpath(data);
    if (!QFile::copy(vtgen::FiveYearDatabase().path, data + u"DezaZavo.mdb"_s)) {
      throw std::runtime_error("cannot copy the five-year database");
    }
    // No contact with the vendor's server at start, no offer of the public
    // files.
    sandbox.WriteFile(u"config/Vantorel/registry"_s,
                      "[Software\\Vantorel\\Vantorel\\Option]\n\"CheckServer\"=dword:00000000\n"
                      "\"PublicOffer\"=dword:00000000\n");
    probeOut = sandbox.Path(u"probe.txt"_s);
  }
};
Home& TheHome() {
  static Home home;
  return home;
}

struct Run {
  qint64 start = 0, up = 0, close = 0, hidden = 0, end = 0;
};

// One run of the program that opens `commands` and quits.
Run RunProgram(const QString& commands) {
  Home& home = TheHome();
  QFile::remove(home.probeOut);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) env.emplace_back("QT_QPA_PLATFORM=offscreen");
  env.emplace_back("LD_PRELOAD=" VT_QUITPROBE);
  env.emplace_back("VT_QUITPROBE_OUT=" + QFile::encodeName(home.probeOut).toStdString());
  env.emplace_back("VT_QUITPROBE_COMMAND=" + commands.toStdString());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = VT_PROGRAM;
  if (!qEnvironmentVariableIsEmpty("VANTOREL_BENCH_PROGRAM")) {
    program = qEnvironmentVariable("VANTOREL_BENCH_PROGRAM").toStdString();
  }
  char* argv[] = {program.data(), nullptr};

  Run r;
  r.start = Monotonic();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    throw std::runtime_error("cannot start the program");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.end = Monotonic();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the program failed");

  QFile out(home.probeOut);
  if (!out.open(QIODevice::ReadOnly)) throw std::runtime_error("the probe wrote nothing");
  QHash<QString, qint64> at;
  for (const QByteArray& line : out.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 2) at.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
  }
  r.up = at.value(u"up"_s);
  r.close = at.value(u"close"_s);
  r.hidden = at.value(u"hidden"_s, r.close);
  if (r.up == 0 || r.close == 0) throw std::runtime_error("the program was not closed by the probe");
  return r;
}

// What the quit must leave whole: the settings store with the window's
// placement, the prediction settings, the database closed (its log folded in
// and removed) and readable.
void CheckLeftWhole() {
  Home& home = TheHome();
  QFile store(home.sandbox.UserStore());
  if (!store.open(QIODevice::ReadOnly) ||
      !store.readAll().contains("[Software\\Vantorel\\Vantorel\\Window]")) {
    throw std::runtime_error("the settings store lacks the window's placement");
  }
  const QString data = home.sandbox.Path(u"data/Vantorel/"_s);
  if (!QFile::exists(data + u"Theory.ini"_s)) throw std::runtime_error("no prediction settings file");
  if (QFile::exists(data + u"DezaZavo.mdb-wal"_s)) throw std::runtime_error("the database's log was left");
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(data + u"DezaZavo.mdb"_s, true);
  vt::Recordset rs = db.OpenRecordset(u"SELECT Count(*) FROM Ｔ開催情報"_s, vt::RecordsetType::ForwardOnly);
  const bool held = rs.Fields(0).Value().toInt64() > 0;
  rs.Close();
  db.Close();
  if (!held) throw std::runtime_error("the database holds no meeting");
}

void StartToExit(benchmark::State& state, const char* commands) {
  TheHome();
  double up = 0, closing = 0, ended = 0;
  for (auto _ : state) {
    Run r;
    try {
      r = RunProgram(QString::fromLatin1(commands));
      state.SetIterationTime(static_cast<double>(r.end - r.start) / 1e9);
      CheckLeftWhole();
    } catch (const std::exception& e) {
      // The sandbox is still removed when the process ends.
      state.SkipWithError(e.what());
      break;
    }
    up += static_cast<double>(r.up - r.start) / 1e6;
    closing += static_cast<double>(r.hidden - r.close) / 1e6;
    ended += static_cast<double>(r.end - r.hidden) / 1e6;
  }
  state.counters["up_ms"] = benchmark::Counter(up, benchmark::Counter::kAvgIterations);
  state.counters["closing_ms"] = benchmark::Counter(closing, benchmark::Counter::kAvgIterations);
  state.counters["ended_ms"] = benchmark::Counter(ended, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(StartToExit, NoWindow, "")->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(StartToExit, MeetingList, "ViewRace")
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(StartToExit, FiveViews, "ViewRace,ShukeiSenshu,ShukeiMotor,ShukeiData,ShukeiYoso")
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
