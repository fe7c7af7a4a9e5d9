// The learned prediction walking forward: the races of the months fitted
// read once and a model fitted per month tested, over the shared five-year
// database (support/benchdatabase.h), each month of the end of 2023 on the
// three months before it, on one, two and four processors (the process
// kept to them), for two and three months tested (three on two processors:
// a round of two months side by side, then one on both).
//
//   build/bench/bench_prediction --benchmark_filter=WalkForward
//
// Each run first makes the database (about a minute).

#include <benchmark/benchmark.h>
#include <sched.h>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/walkforward.h"
#include "support/benchdatabase.h"
#include "support/yoso_race.h"

namespace {

struct Quiet : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

void BM_WalkForwardFit(benchmark::State& state) {
  if (basData::RaceDatabase.IsNothing()) {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
  }
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  const int processors = static_cast<int>(state.range(0));
  const int tested = static_cast<int>(state.range(1));
  cpu_set_t before, only;
  sched_getaffinity(0, sizeof before, &before);
  CPU_ZERO(&only);
  for (int c = 0, kept = 0; c < CPU_SETSIZE && kept < processors; ++c) {
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &only);
      ++kept;
    }
  }
  sched_setaffinity(0, sizeof only, &only);
  Quiet progress;
  int races = 0;
  for (auto _ : state) {
    std::vector<basYosoLearn::WalkMonth> months = basYosoLearn::WalkForwardMonths(
        vt::AddMonths(vt::ToSerial(2024, 1, 1), -tested), vt::ToSerial(2023, 12, 31), 3);
    basYosoLearn::FitWalkForward(months, progress);
    races = months.back().races;
    benchmark::DoNotOptimize(months.back().model);
  }
  sched_setaffinity(0, sizeof before, &before);
  state.counters["races_per_fit"] = races;
}
BENCHMARK(BM_WalkForwardFit)
    ->ArgsProduct({{1, 2, 4}, {2, 3}})
    ->ArgNames({"processors", "months"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
