// Time to compute every prediction factor of one race (six boats x 32
// factors, with the grade means filled once per race).
#include <benchmark/benchmark.h>

#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "support/yoso_race.h"

namespace {

void BM_AllFactorsOfARace(benchmark::State& state) {
  basData::intInvalidFactor = {10, 7, 30, 20, 0};
  basData::intUseData = 1;
  const basYosoCommon::RaceFacts facts = yosotest::DefaultFacts();
  const basYosoCommon::YosoSenshuArray boats = yosotest::MakeSampleRace();
  for (auto _ : state) {
    basYosoCommon::GradeAverage avg;
    basYosoCommon::SetGradeAverage(avg, facts);
    double sum = 0;
    for (const basYosoCommon::YosoSenshu& s : boats) {
      for (int code = 1; code <= basYosoCommon::kFactorCount; ++code) {
        sum += basYosoCommon::GetFactorValue(s, avg, code).valueOr(0);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel("one race: 6 boats x 32 factors");
}
BENCHMARK(BM_AllFactorsOfARace);

}  // namespace

BENCHMARK_MAIN();
