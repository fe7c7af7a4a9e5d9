// The learned prediction's twelve-month fit and a year's back-test as a
// user runs them: each a whole command in a process of its own,
//
//   vantorel-backtest --db FILE --fit 2023-01-01 2023-12-31 --engine E --save
//                     --from 2022-12-31 --to 2022-12-31
//   vantorel-backtest --db FILE --mode learned --from 2022-01-01 --to 2022-12-31
//
// over a copy of the shared five-year generated database
// (support/benchdatabase.h: 2019..2023, some 52,000 races a year). The fit
// reads the year's races (their features, the soft prediction of the month
// kept out), fits the engine (linear, trees, or the blend, which fits both)
// and writes the model beside the database; the back-test of the year
// before it then predicts its races by that model. The day tested after the
// fit is a day before it, so that the fit stays out of the sample.
//
// The time of an iteration is the child's processor time (user and system,
// every thread, from its rusage), the counters its wall time and its peak
// resident memory (the whole process: the program, the pages of the
// database it read, the library's buffers). Run it on two processors, as
// the limits are meant:
//
//   taskset -c 4,5 build/bench/bench_tools --benchmark_filter=Learned
//
// The trees' and the blend's fit are to take under 30 s of processor time
// and 500 MB, the back-test by trees under 10 s; a run over its limit is
// reported as an error. VANTOREL_BENCH_BACKTEST names another build's
// command.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "childprocess.h"
#include "support/benchdatabase.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;

struct ChildUsage {
  double cpu = 0, wall = 0;
  double peakMB = 0;
};

// Runs vantorel-backtest with `args`, its output to nowhere; what the child
// cost. Raises when it fails.
ChildUsage RunBacktest(const QStringList& args) {
  std::string program = VT_VANTOREL_BACKTEST;
  if (!qEnvironmentVariableIsEmpty("VANTOREL_BENCH_BACKTEST"))
    program = qEnvironmentVariable("VANTOREL_BENCH_BACKTEST").toStdString();
  std::vector<std::string> words = {program};
  for (const QString& a : args) words.push_back(a.toStdString());
  const benchchild::ChildRun run = benchchild::RunChild(std::move(words));
  if (!run.Succeeded())
    throw std::runtime_error("vantorel-backtest " + args.join(u' ').toStdString() + " failed");
  return {run.user + run.system, run.wall, static_cast<double>(run.peakKiB) * 1024 / 1e6};
}

// A copy of the five years in a folder of its own (the model file is
// written beside it), on the disk before the command starts.
struct Copy {
  QTemporaryDir dir;
  QString path;
  Copy() : path(dir.filePath(u"DezaZavo.mdb"_s)) {
    if (!QFile::copy(vtgen::FiveYearDatabase().path, path))
      throw std::runtime_error("cannot copy the database");
  }
};

const QStringList& EngineName() {
  static const QStringList names = {u"linear"_s, u"trees"_s, u"blend"_s};
  return names;
}

QStringList FitArguments(const QString& db, int engine) {
  return {u"--db"_s,
          db,
          u"--fit"_s,
          u"2023-01-01"_s,
          u"2023-12-31"_s,
          u"--engine"_s,
          EngineName()[engine],
          u"--save"_s,
          u"--from"_s,
          u"2022-12-31"_s,
          u"--to"_s,
          u"2022-12-31"_s};
}

void Report(benchmark::State& state, const std::string& key, const ChildUsage& sum, double cpuLimit,
            double mbLimit) {
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = sum.cpu / n;
  state.counters["wall_s"] = sum.wall / n;
  state.counters["peak_MB"] = sum.peakMB;
  static std::map<std::string, std::string> messages;  // read after the benchmark returns
  std::string why;
  if (cpuLimit > 0 && sum.cpu / n > cpuLimit) why = "processor time over " + std::to_string(cpuLimit) + " s";
  if (mbLimit > 0 && sum.peakMB > mbLimit)
    why += (why.empty() ? "" : ", ") + std::string("memory over ") + std::to_string(mbLimit) + " MB";
  // Both figures with the error, which hides the counters.
  if (!why.empty()) why += ": " + std::to_string(sum.cpu / n) + " s, " + std::to_string(sum.peakMB) + " MB";
  if (!why.empty()) {
    std::string& message = messages[key];
    message = why;
    state.SkipWithError(message.c_str());
  }
}

// The twelve-month fit by engine state.range(0) (0 linear, 1 trees, 2 blend).
void BM_LearnedFitProcess(benchmark::State& state) {
  const int engine = static_cast<int>(state.range(0));
  try {
    const QString& five = vtgen::FiveYearDatabase().path;
    static_cast<void>(five);
    static SettingsSandbox sandbox;
    ChildUsage sum;
    for (auto _ : state) {
      const Copy copy;
      const ChildUsage u = RunBacktest(FitArguments(copy.path, engine));
      state.SetIterationTime(u.cpu);
      sum.cpu += u.cpu;
      sum.wall += u.wall;
      sum.peakMB = std::max(sum.peakMB, u.peakMB);
    }
    Report(state, "fit" + std::to_string(engine), sum, engine == 0 ? 0 : 30, engine == 0 ? 0 : 500);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_LearnedFitProcess)
    ->ArgName("engine")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();

// The back-test of 2022 by the model of engine state.range(0) fitted on
// 2023 (fitted once, untimed).
void BM_LearnedYearBacktestProcess(benchmark::State& state) {
  const int engine = static_cast<int>(state.range(0));
  try {
    const QString& five = vtgen::FiveYearDatabase().path;
    static_cast<void>(five);
    static SettingsSandbox sandbox;
    const Copy copy;
    RunBacktest(FitArguments(copy.path, engine));
    ChildUsage sum;
    for (auto _ : state) {
      const ChildUsage u = RunBacktest({u"--db"_s, copy.path, u"--mode"_s, u"learned"_s, u"--from"_s,
                                        u"2022-01-01"_s, u"--to"_s, u"2022-12-31"_s});
      state.SetIterationTime(u.cpu);
      sum.cpu += u.cpu;
      sum.wall += u.wall;
      sum.peakMB = std::max(sum.peakMB, u.peakMB);
    }
    Report(state, "backtest" + std::to_string(engine), sum, engine == 1 ? 10 : 0, 0);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_LearnedYearBacktestProcess)
    ->ArgName("engine")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();

}  // namespace
