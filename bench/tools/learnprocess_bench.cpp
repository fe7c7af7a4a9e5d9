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
// every thread, from its rusage), the counters its wall time, how many
// processors it kept busy (busy: its processor time over its wall time)
// and its peak resident memory (the whole process: the program, the pages
// of the database it read, the library's buffers). Run it on two
// processors, as the limits are meant:
//
//   taskset -c 4,5 build/bench/bench_tools --benchmark_filter=Learned
//
// The trees' fit is to take under 30 s of processor time and the blend's
// under 45 s, both under 500 MB; on two processors or more every engine's
// fit keeps them busy 1.7 times its wall time at least; the back-test by
// trees under 8 s. A run over its limit is reported as an error.
// VANTOREL_BENCH_BACKTEST names another build's command.

#include <benchmark/benchmark.h>
#include <sched.h>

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

// The processors this process (and the children it starts) may run on.
int Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The limits of a run: 0 for none. `busy`: the least processor time over
// wall time, checked on two processors or more.
struct Limits {
  double cpu = 0, mb = 0, busy = 0;
};

void Report(benchmark::State& state, const std::string& key, const ChildUsage& sum, const Limits& limits) {
  const double n = static_cast<double>(state.iterations());
  const double busy = sum.wall > 0 ? sum.cpu / sum.wall : 0;
  state.counters["cpu_s"] = sum.cpu / n;
  state.counters["wall_s"] = sum.wall / n;
  state.counters["busy"] = busy;
  state.counters["peak_MB"] = sum.peakMB;
  static std::map<std::string, std::string> messages;  // read after the benchmark returns
  std::string why;
  const auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : ", ") + reason; };
  if (limits.cpu > 0 && sum.cpu / n > limits.cpu)
    add("processor time over " + std::to_string(limits.cpu) + " s");
  if (limits.mb > 0 && sum.peakMB > limits.mb) add("memory over " + std::to_string(limits.mb) + " MB");
  if (limits.busy > 0 && Processors() >= 2 && busy < limits.busy)
    add("processors busy under " + std::to_string(limits.busy) + " times the wall time");
  // The figures with the error, which hides the counters.
  if (!why.empty())
    why += ": " + std::to_string(sum.cpu / n) + " s, " + std::to_string(sum.wall / n) + " s of wall time, " +
           std::to_string(sum.peakMB) + " MB";
  if (!why.empty()) {
    std::string& message = messages[key];
    message = why;
    state.SkipWithError(message.c_str());
  }
}

// The limits of the twelve-month fit by engine (0 linear, 1 trees, 2 blend):
// the trees under 30 s of processor time, the blend (which fits the linear
// engine and trees both) under 45 s, both under 500 MB; every engine's fit
// on two processors keeps them busy 1.7 times its wall time.
constexpr double kLeastBusy = 1.7;
Limits FitLimits(int engine) {
  switch (engine) {
    case 1: return {30, 500, kLeastBusy};
    case 2: return {45, 500, kLeastBusy};
    default: return {0, 0, kLeastBusy};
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
    Report(state, "fit" + std::to_string(engine), sum, FitLimits(engine));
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
// 2023 (fitted once, untimed); by trees under 8 s of processor time.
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
    Report(state, "backtest" + std::to_string(engine), sum, {engine == 1 ? 8.0 : 0.0, 0, 0});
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
