// The daily update as the timer runs it: the whole command
//
//   vantorel-import --db FILE B240102.TXT K240102.TXT
//
// as a process of its own (start, opening and checking the database, the
// day's import, the racers' totals and the analyses' rows kept after it,
// the end), onto a fresh copy of a database holding the generated year 2023,
// and onto one holding the twenty generated years 2004..2023
// (support/benchdatabase.h; the first run makes the kept databases, the
// twenty years in some minutes), each with a racers' handbook (every
// racer's 更新年 set, as the generator writes it) and without one (every
// 更新年 Null, as a user who imports only the public files has it: the
// racers' rows are those the race days made). The days are those that
// follow of the same generated calendar, as the association's texts: 2024-01-01 is imported
// first, untimed, by the command under test (a database the daily update
// keeps has the analyses' rows of every run kept, which the first import
// after the generator's makes for all the years, and the history that the
// import before it kept, which the first import reads from the rows), then
// 2024-01-02 is the day measured.
// BM_DailyImportProcessReal does the same on the real months beside the
// checkout (their last day onto the months before it, no handbook).
//
// The time of an iteration is the child's processor time (user and system,
// every thread, from its rusage); the counters split it and give the wall
// time and the child's peak resident memory. Each iteration starts from a
// new copy of the prepared database (copied and written out to the disk
// untimed). BM_DailyImportDay times the day's import alone in this process
// (no start, no end of a command).
//
//   build/bench/bench_tools
//   VANTOREL_BENCH_IMPORT=/other/build/src/vantorel-import build/bench/bench_tools   # another build
//   VANTOREL_BENCH_IMPORT_HELD=/tmp/held build/bench/bench_tools   # prepared databases kept

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "childprocess.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "pubdata/publicimport.h"
#include "support/benchdatabase.h"
#include "support/publiccalendar.h"
#include "support/publicimportfixture.h"
#include "support/realmonths.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;

struct NextDays {
  QTemporaryDir dir;
  std::vector<QStringList> days;
  NextDays() {
    vtgen::PublicCalendarOptions o;
    o.firstDay = vt::ToSerial(2024, 1, 1);
    o.days = 2;
    const vtgen::PublicCalendar calendar(1, o);
    calendar.ForEachDay([&](const vtgen::PublicDay& d) {
      days.push_back({vtgen::WritePublicProgram(dir.path(), d.program, vtgen::PublicForm::Text),
                      vtgen::WritePublicResults(dir.path(), d.results, vtgen::PublicForm::Text)});
    });
    if (days.size() != 2) throw std::runtime_error("the days after the databases were not made");
  }
};
const NextDays& TheNextDays() {
  static const NextDays days;
  return days;
}

struct Usage {
  double user = 0, system = 0, wall = 0;
  double peakMiB = 0;  // the child's peak resident memory
};

// Runs the command onto `database` with the texts `files`; what the child
// cost.
Usage RunImport(const QString& database, const QStringList& files) {
  std::string program = VT_VANTOREL_IMPORT;
  if (!qEnvironmentVariableIsEmpty("VANTOREL_BENCH_IMPORT")) {
    program = qEnvironmentVariable("VANTOREL_BENCH_IMPORT").toStdString();
  }
  std::vector<std::string> args = {program, "--db", QFile::encodeName(database).toStdString()};
  for (const QString& f : files) args.push_back(QFile::encodeName(f).toStdString());
  // Its progress and summary go nowhere.
  const benchchild::ChildRun run = benchchild::RunChild(std::move(args));
  if (!run.Succeeded()) {
    throw std::runtime_error("vantorel-import failed (status " + std::to_string(WEXITSTATUS(run.status)) +
                             ")");
  }
  return {run.user, run.system, run.wall, static_cast<double>(run.peakKiB) / 1024};
}

// Every racer's 更新年 Null: the racers' rows of a database that never had
// a handbook.
void ForgetHandbook(const QString& path) {
  sqlite3* db = nullptr;
  const bool opened =
      sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  const bool done = opened && sqlite3_exec(db, "UPDATE \"T選手情報\" SET \"更新年\" = NULL", nullptr, nullptr,
                                           nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!done) throw std::runtime_error("cannot clear the racers' 更新年");
}

// The database of `years` as the daily update leaves it: the kept one
// (without its handbook's years when `handbook` is false) with the first
// day after it imported. Made once per process (the twenty years in some
// minutes); with VANTOREL_BENCH_IMPORT_HELD naming a folder, kept there as
// held-1.mdb, held-20.mdb (held-1-bare.mdb... without a handbook) between
// runs (remove them when the import changes what it writes).
const QString& Prepared(int years, bool handbook) {
  struct Made {
    QTemporaryDir dir;
    QString path;
  };
  static std::map<std::pair<int, bool>, std::unique_ptr<Made>> made;
  std::unique_ptr<Made>& m = made[{years, handbook}];
  if (!m) {
    auto fresh = std::make_unique<Made>();
    fresh->path = fresh->dir.filePath(u"held.mdb"_s);
    const QString folder = qEnvironmentVariable("VANTOREL_BENCH_IMPORT_HELD");
    const QString kept = folder.isEmpty()
                             ? QString()
                             : folder + u"/held-%1%2.mdb"_s.arg(years).arg(handbook ? u""_s : u"-bare"_s);
    if (kept.isEmpty() || !QFile::copy(kept, fresh->path)) {
      if (!QFile::copy(vtgen::YearsDatabase(years).path, fresh->path)) {
        throw std::runtime_error("cannot copy the database");
      }
      if (!handbook) ForgetHandbook(fresh->path);
      RunImport(fresh->path, TheNextDays().days[0]);
      if (!kept.isEmpty()) QFile::copy(fresh->path, kept);
    }
    m = std::move(fresh);
  }
  return m->path;
}

// A copy of `held` in `dir`, on the disk before the work starts: otherwise
// the first sync of the file writes the whole copy out, in the measured
// system time, which a database the daily update keeps never has pending.
QString CopyOnDisk(const QString& held, const QTemporaryDir& dir) {
  const QString copy = dir.filePath(u"DezaZavo.mdb"_s);
  if (!QFile::copy(held, copy)) throw std::runtime_error("cannot copy the database");
  QFile written(copy);
  if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0) {
    throw std::runtime_error("cannot write the copy out");
  }
  written.close();
  return copy;
}

// Each iteration imports `day` onto a new copy of `held` by the command, in
// the child's processor time, with the counters of the whole process.
void MeasureDailyProcess(benchmark::State& state, const QString& held, const QStringList& day) {
  Usage sum;
  for (auto _ : state) {
    QTemporaryDir dir;
    const QString copy = CopyOnDisk(held, dir);
    const Usage u = RunImport(copy, day);
    state.SetIterationTime(u.user + u.system);
    sum.user += u.user;
    sum.system += u.system;
    sum.wall += u.wall;
    sum.peakMiB = std::max(sum.peakMiB, u.peakMiB);
  }
  state.counters["user_s"] = benchmark::Counter(sum.user, benchmark::Counter::kAvgIterations);
  state.counters["sys_s"] = benchmark::Counter(sum.system, benchmark::Counter::kAvgIterations);
  state.counters["wall_s"] = benchmark::Counter(sum.wall, benchmark::Counter::kAvgIterations);
  state.counters["peak_MiB"] = sum.peakMiB;
}

void BM_DailyImportProcess(benchmark::State& state) {
  // The program's settings are the sandbox's, which the child inherits.
  static SettingsSandbox sandbox;
  try {
    MeasureDailyProcess(state, Prepared(static_cast<int>(state.range(0)), state.range(1) != 0),
                        TheNextDays().days[1]);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_DailyImportProcess)
    ->ArgNames({"years", "handbook"})
    ->ArgsProduct({{1, 20}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same whole command on the real months (February to June 2024 of the
// association's texts beside the checkout, without a handbook, as a user
// who imports the public files alone has them): the months up to
// 2024-06-29 imported once, untimed, then 2024-06-30 measured. Skipped,
// saying why, without the real months.
const QString& PreparedReal(QStringList& lastDay) {
  struct Made {
    QTemporaryDir dir;
    QString path;
    QStringList last;
  };
  static std::unique_ptr<Made> made;
  if (!made) {
    auto fresh = std::make_unique<Made>();
    const QString texts = fresh->dir.filePath(u"texts"_s);
    const QString held = fresh->dir.filePath(u"held"_s);
    if (!QDir().mkpath(texts) || !QDir().mkpath(held)) throw std::runtime_error("cannot make the folders");
    const QString why = testsupport::UnpackRealMonths(texts);
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    for (const QString& name : QDir(texts).entryList(QDir::Files)) {
      const bool last = name.mid(1, 6) == u"240630"_s;
      const QString to = (last ? fresh->dir.path() : held) + u'/' + name;
      if (!QFile::rename(texts + u'/' + name, to)) throw std::runtime_error("cannot move a text");
      if (last) fresh->last << to;
    }
    if (fresh->last.size() != 2) throw std::runtime_error("the real months lack 2024-06-30");
    fresh->path = fresh->dir.filePath(u"held.mdb"_s);
    RunImport(fresh->path, {held});
    made = std::move(fresh);
  }
  lastDay = made->last;
  return made->path;
}

void BM_DailyImportProcessReal(benchmark::State& state) {
  static SettingsSandbox sandbox;
  try {
    QStringList lastDay;
    const QString& held = PreparedReal(lastDay);
    MeasureDailyProcess(state, held, lastDay);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_DailyImportProcessReal)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

// The day's work alone, in this process: the same day onto the same copy by
// the program's public import (opened, imported, closed), in processor time
// of every thread, without the command's start and end.
void BM_DailyImportDay(benchmark::State& state) {
  static SettingsSandbox sandbox;
  try {
    const QString& held = Prepared(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
      state.PauseTiming();
      QTemporaryDir dir;
      const QString copy = CopyOnDisk(held, dir);
      state.ResumeTiming();
      vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(copy, true);
      vtgen::SilentPublicProgress progress;
      pubdata::PublicImporter importer(db, progress);
      importer.Import(TheNextDays().days[1]);
      db.Close();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_DailyImportDay)
    ->ArgNames({"years", "handbook"})
    ->ArgsProduct({{1, 20}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
