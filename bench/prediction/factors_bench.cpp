// Time to compute every prediction factor of one race (six boats x 32
// factors, with the grade means filled once per race).
#include <benchmark/benchmark.h>

#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"

namespace {

basYosoCommon::YosoSenshuArray MakeRace() {
  basYosoCommon::YosoSenshuArray boats;
  for (int i = 0; i < 6; ++i) {
    basYosoCommon::YosoSenshu& s = boats[static_cast<size_t>(i)];
    s.Teiban = static_cast<quint8>(i + 1);
    s.Course = i + 1;
    s.ShinnyuShisu = 10 * (i + 1) + 3;
    s.HeikinShinnyu = 150 + 60 * i;
    s.FKaisu = static_cast<quint8>(i % 3);
    s.JikoRitsu = 0.2f * static_cast<float>(i);
    s.KonkiShusso = 40;
    s.HeikinTenjiJuni = 330 + 10 * i;
    s.Shoritsu = 720 - 40 * i;
    s.NoryokuShisu = 60 - 3 * i;
    s.Ichakuritsu = 250 - 20 * i;
    s.Nirenritsu = 450 - 30 * i;
    s.Sanrenritsu = 620 - 30 * i;
    s.Kaishuritsu = 700 + 20 * i;
    s.KinkyoShusso = 30;
    s.HeikinST = 16 + i;
    s.HeikinSJuni = 300 + 10 * i;
    s.KinkyoSKaisu = 30;
    s.CourseShoritsu = 600 - 50 * i;
    s.CourseShusso = 12;
    s.TochiShoritsu = 550;
    s.TochiNirenritsu = 350;
    s.MotorShoritsu = 520;
    s.MotorNirenritsu = 340;
    s.MotorShusso = 60;
    s.MotorPoint = 5 - i;
    s.MotorPointKaisu = 30;
    s.BoatShoritsu = 510;
    s.BoatNirenritsu = 330;
    s.BoatShusso = 60;
    s.KonsetuShoritsu = 600 - 30 * i;
    s.KonsetuNirenritsu = 400;
    s.KonsetuShusso = static_cast<quint8>(3 + i);
    s.KonsetuST = 15 + i;
    s.KonsetuSJuni = 320;
    s.KonsetuSKaisu = static_cast<quint8>(3 + i);
    s.KonsetuTenjiJuni = 300 + 15 * i;
    s.KonsetuTenjiKaisu = static_cast<quint8>(3 + i);
    s.TenjiTime = 668 + i;
  }
  return boats;
}

void BM_AllFactorsOfARace(benchmark::State& state) {
  basData::intInvalidFactor = {10, 7, 30, 20, 0};
  basData::intUseData = 1;
  basYosoCommon::datYosoDate = vt::ToSerial(2010, 6, 1);
  basYosoCommon::intYosoJyo = 12;
  basYosoCommon::intYosoGrade = 5;
  const basYosoCommon::YosoSenshuArray boats = MakeRace();
  for (auto _ : state) {
    basYosoCommon::GradeAverage avg;
    basYosoCommon::SetGradeAverage(avg);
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
