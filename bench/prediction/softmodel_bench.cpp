// Time to predict one race end to end with the soft method, from loaded
// records: race level, scores and probabilities, the exacta and trifecta
// tables, and the tickets of all five bet kinds. Per iteration one race of
// a fixed set of generated races (the back-test predicts every race of a
// period this way).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshuArray;

// The race's order tables.
struct Orders {
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
};

// By the settings a predictor holds: copied once, before the timing.
const prediction::ScoringSettings& Settings() {
  static const prediction::ScoringSettings settings = (yosotest::UseDefaultSoftSettings(), prediction::ScoringInForce());
  return settings;
}

double PredictRace(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts,
                   std::array<YosoFunakenArray, 5>& funaken, Orders& orders) {
  basYosoDefault::CalcYosoDefault(senshu, facts, basYosoDefault::GetRaceLevel(senshu), Settings());
  basYosoDefault::NirentanTable& nirentan = orders.nirentan;
  basYosoDefault::SanrentanTable& sanrentan = orders.sanrentan;
  basYosoDefault::CalcFunakenRate(senshu, nirentan, sanrentan);
  return yosotest::AllSoftTickets(senshu, {nirentan, sanrentan}, funaken, 1);
}

void BM_SoftPredictionOfARace(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  basData::intChoice = static_cast<qint16>(state.range(0));
  if (basData::intChoice == 2) basData::intChoiceValue = {40, 40, 60, 30, 40};
  std::mt19937 rng(20240601);
  std::vector<yosotest::GeneratedRace> races;
  for (int i = 0; i < 1000; ++i) races.push_back(yosotest::GenerateRace(rng));
  std::array<YosoFunakenArray, 5> funaken;
  Orders orders;
  size_t next = 0;
  for (auto _ : state) {
    yosotest::GeneratedRace& race = races[next];
    next = (next + 1) % races.size();
    benchmark::DoNotOptimize(PredictRace(race.senshu, race.Facts(), funaken, orders));
  }
  state.SetLabel(basData::intChoice == 1 ? "one race, tickets by count" : "one race, tickets by limit");
}
BENCHMARK(BM_SoftPredictionOfARace)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SoftPredictionOfTheSampleRace(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  YosoSenshuArray senshu = yosotest::MakeSampleRace();
  std::array<YosoFunakenArray, 5> funaken;
  Orders orders;
  for (auto _ : state)
    benchmark::DoNotOptimize(PredictRace(senshu, yosotest::DefaultFacts(), funaken, orders));
}
BENCHMARK(BM_SoftPredictionOfTheSampleRace)->Unit(benchmark::kMicrosecond);

// The parts of it, on the sample race.
void BM_SoftPredictionPart(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  YosoSenshuArray senshu = yosotest::MakeSampleRace();
  std::array<YosoFunakenArray, 5> funaken;
  Orders orders;
  PredictRace(senshu, yosotest::DefaultFacts(), funaken, orders);
  const qint16 level = basYosoDefault::GetRaceLevel(senshu);
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: basYosoDefault::CalcYosoDefault(senshu, yosotest::DefaultFacts(), level, Settings()); break;
      case 1: basYosoDefault::CalcFunakenRate(senshu, orders.nirentan, orders.sanrentan); break;
      default:
        benchmark::DoNotOptimize(
            yosotest::AllSoftTickets(senshu, {orders.nirentan, orders.sanrentan}, funaken, 1));
    }
  }
  static const char* const kLabels[] = {"probabilities", "exacta and trifecta tables",
                                        "tickets of five kinds"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_SoftPredictionPart)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
