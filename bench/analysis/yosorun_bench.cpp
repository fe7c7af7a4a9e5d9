// The prediction back-test over one generated year of the shared five-year
// database (support/benchdatabase.h, the year 2023: some 52,000 races), soft
// method, every kind on sale as generated: the whole run as the window
// makes it (race list, rows read by block, prediction on every processor or
// on one thread, tallies), with the time spent reading the rows, predicting
// (the threads' wall time) and tallying as counters (milliseconds per run).
//
//   build/bench/bench_analysis --benchmark_filter=BackTest
//
// BackTestYearEngine/trees runs the same year in the learned mode by a tree
// model (fitted first, outside the time, on the three months before the
// year) on two threads, /blend by the blend of the two engines (both chains
// for every race): each is to take under 10 s, else it is reported as an
// error.
//
// Each run first makes the database (about a minute).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <string>
#include <thread>

#include "analysis/accounttally.h"
#include "analysis/yosorun.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/processors.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "support/benchdatabase.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

// Opens the generated database with the soft settings of a new install.
void UseYearDatabase() {
  if (basData::RaceDatabase.IsNothing()) {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
  }
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
}

// Runs the back-test of the year 2023 on `intThreads` threads (0 every
// processor) an iteration, in the mode in force; counts the races.
void RunYear(benchmark::State& state, int intThreads) {
  clsJokenRace joken;
  yosorun::RunSpec spec;
  spec.strListSQL = account::MakeResultSQL(joken, vt::ToSerial(2023, 1, 1), vt::ToSerial(2023, 12, 31));
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  spec.intThreads = intThreads;
  yosorun::RunTimes times;
  spec.times = &times;
  yosorun::SilentProgress progress;
  qint64 races = 0;
  for (auto _ : state) {
    account::Tally tally;
    races = 0;
    yosorun::RunRaces(testsupport::PredictedByStored(spec), progress, [&](yosorun::YosoRace& race) {
      tally.TallyRace(race);
      ++races;
    });
    benchmark::DoNotOptimize(tally.KindShukei[0].HitTicketCount);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["races"] = static_cast<double>(races);
  state.counters["read_ms"] = static_cast<double>(times.readNs) / 1e6 / runs;
  state.counters["predict_ms"] = static_cast<double>(times.predictNs) / 1e6 / runs;
  state.counters["tally_ms"] = static_cast<double>(times.eachNs) / 1e6 / runs;
  state.counters["threads"] = spec.intThreads > 0 ? spec.intThreads : vt::ProcessorCount();
}

void BM_BackTestYear(benchmark::State& state) {
  UseYearDatabase();
  RunYear(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BackTestYear)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

struct QuietFit : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

void BM_BackTestYearEngine(benchmark::State& state, basYosoLearn::Engine engine) {
  UseYearDatabase();
  QuietFit quiet;
  basYosoLearn::FitReport report;
  basYosoLearn::InstallModel(std::make_shared<const basYosoLearn::LearnModel>(basYosoLearn::FitModel(
      {vt::ToSerial(2022, 10, 1), vt::ToSerial(2022, 12, 31), engine}, quiet, report)));
  const qint16 mode = basData::intYosoMode;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  QElapsedTimer clock;
  clock.start();
  RunYear(state, 2);
  const double seconds =
      static_cast<double>(clock.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
  basData::intYosoMode = mode;
  basYosoLearn::InstallModel(nullptr);
  if (seconds > 10) {
    // Kept to the end of the run, which reads it after this returns.
    static std::string message;
    message = "the back-test of the year took " + std::to_string(seconds) + " s, over its 10 s";
    state.SkipWithError(message.c_str());
  }
}
BENCHMARK_CAPTURE(BM_BackTestYearEngine, trees, basYosoLearn::Engine::Trees)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BackTestYearEngine, blend, basYosoLearn::Engine::Blend)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
