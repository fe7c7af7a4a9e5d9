// The value back-test over one generated year of the shared five-year
// database (support/benchdatabase.h, the year 2023: some 52,000 races, soft
// method) with final 単勝, 2連単 and 3連単 odds generated for every race
// from December 2022 (support/valueodds.h): the whole run as the window and
// the command line make it (odds read, races predicted, 2連単 and 3連単 worth
// 1.2 bet at a quarter of the Kelly stake, the bootstrap), by the
// prediction alone (Arg 0) and combined with the market (Arg 1: December
// predicted first for the January weights, each month fitted on the month
// before it). The target is under 5 s on two processors:
//
//   taskset -c 0,1 build/bench/bench_analysis --benchmark_filter=ValueBackTest
//
// The first run copies the database and writes the odds (a minute or two).
// BM_CombinedLiveFit times the odds window's fit of the combined weights,
// BM_CombinedLiveKept their taking from the file they are kept in.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <optional>

#include "analysis/valuebet.h"
#include "analysis/yosorun.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/combinedlive.h"
#include "prediction/learn/engines.h"
#include "prediction/raceprediction.h"
#include "support/benchdatabase.h"
#include "support/testsession.h"
#include "support/valueodds.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

// The five-year database's copy with the odds, made once.
const QString& OddsDatabase() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString copy = dir.filePath(u"Race.mdb"_s);
    QFile::copy(vtgen::FiveYearDatabase().path, copy);
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(copy, true);
    valuetest::WriteMarket(db, vt::ToSerial(2022, 12, 1), vt::ToSerial(2023, 12, 31),
                           {.skill = 1.0, .seed = 5});
    db.Close();
    return copy;
  }();
  return path;
}

// Puts the copy with the odds in use, with the default soft settings.
void UseOddsDatabase() {
  if (!basData::RaceDatabase.IsNothing()) basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(OddsDatabase(), true);
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
}

// What the odds window shows: a prediction of a learned model of the
// default engine.
prediction::PredictionMethod LearnedMethod() {
  prediction::PredictionMethod method;
  method.mode = prediction::Mode::Learned;
  method.blnModel = true;
  method.strEngine = basYosoLearn::EngineName(basYosoLearn::kDefaultEngine);
  return method;
}

void BM_ValueBackTestYear(benchmark::State& state) {
  UseOddsDatabase();
  valuebet::Request request;
  request.datFrom = vt::ToSerial(2023, 1, 1);
  request.datTo = vt::ToSerial(2023, 12, 31);
  request.blnCombined = state.range(0) != 0;
  request.intCombinedMonths = 1;
  request.settings.blnKelly = true;
  yosorun::SilentProgress progress;
  valuebet::Result result;
  // The processor time of every thread of the run (the machine may be
  // busy with other work: the wall time alone would not tell).
  double cpu = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    result = valuebet::Run(testsupport::PredictedByStored(request), progress);
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(result.figures.payout);
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["races"] = result.racesTested;
  state.counters["with_odds"] = result.racesWithOdds;
  state.counters["bets"] = result.figures.bets;
  state.counters["return"] = result.figures.ret.value_or(0.0);  // 0: no bets
  if (request.blnCombined) {
    state.counters["ll_prediction"] = result.likelihood.prediction;
    state.counters["ll_market"] = result.likelihood.market;
    state.counters["ll_combined"] = result.likelihood.combined;
  }
}
// The odds window's first combined race of a month (2024-01): the weights
// fitted on the twelve months before it (2023, every race with odds), each
// race predicted by a learned model fitted on the twelve months before its
// own month; what the window fits off its thread once a month.
void BM_CombinedLiveFit(benchmark::State& state) {
  UseOddsDatabase();
  const prediction::PredictionMethod method = LearnedMethod();
  combined::LiveModel live;
  double cpu = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    combined::LiveFit fit(vt::ToSerial(2024, 1, 15), method);
    fit.Start({});
    live = fit.Result();
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(live.races);
  }
  combined::ForgetLiveModels();
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["races"] = live.races;
}
BENCHMARK(BM_CombinedLiveFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same weights in a later session: taken from the file they were kept
// in beside the database (fitted first, untimed, when none is kept), what
// the board and vantorel-today do at their start instead of the fit.
void BM_CombinedLiveKept(benchmark::State& state) {
  UseOddsDatabase();
  const prediction::PredictionMethod method = LearnedMethod();
  const double day = vt::ToSerial(2024, 1, 15);
  combined::LiveModelFor(day, method);
  std::optional<combined::LiveModel> kept;
  for (auto _ : state) {
    combined::ForgetLiveModels();  // a new session: read from the file
    kept = combined::KeptLiveModel(day, method);
    if (!kept || !kept->weights) state.SkipWithError("the weights were not kept");
  }
  combined::ForgetLiveModels();
  state.counters["races"] = kept ? kept->races : 0;
}
BENCHMARK(BM_CombinedLiveKept)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ValueBackTestYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
