// Opening and filling one race of the race card on the shared five-year
// database (support/benchdatabase.h): the entrant, race and other-race
// queries, the course statistics of the six racers and every fill step of
// the header, entrant and tab grids (offscreen grids, no window).
//
//   build/bench/bench_racecard
//
// Each run first makes the database (about a minute); the figures are per
// race.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "prediction/YosoSettings.h"
#include "racecard/shusohyogrids.h"
#include "support/benchdatabase.h"
#include "support/dbtesting.h"
#include "support/racecardgrids.h"

namespace {

using namespace Qt::StringLiterals;

// The database in use and the race: the last race 12 of the data.
struct Setup {
  qint32 lngRaceID = 0;
  Setup() {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    basData::lngUseDatabase = 1;
    basData::intStartExhibition = 1;
    lngRaceID = testing_db::Query(basData::RaceDatabase,
                                  u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 12"_s)
                    .toInt();
  }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}

void BM_OpenAndFillRace(benchmark::State& state) {
  const qint32 lngRaceID = TheSetup().lngRaceID;
  testing_racecard::RaceCardGrids grids;
  shusohyo::ShusohyoState s;
  for (auto _ : state) testing_racecard::LoadRace(lngRaceID, grids, s);
}
BENCHMARK(BM_OpenAndFillRace)->Unit(benchmark::kMillisecond);

// The course statistics alone (the one query over five months of entrants).
void BM_CalcCourseData(benchmark::State& state) {
  const qint32 lngRaceID = TheSetup().lngRaceID;
  testing_racecard::RaceCardGrids g;
  shusohyo::ShusohyoState s;
  s.lngCurrentRaceID = lngRaceID;
  shusohyo::ShusohyoData data;
  data.OpenRaceData(lngRaceID);
  shusohyo::ShowSenshu(g.grdShusohyo, data, s);
  for (auto _ : state) {
    s.CourseShukei = {};
    data.CalcCourseData(s);
  }
  // The six racers' starts counted, to show the statistics are real.
  qint32 starts = 0;
  for (const shusohyo::CourseShukeiData& c : s.CourseShukei) starts += c.ShussoKaisu;
  state.counters["starts"] = starts;
}
BENCHMARK(BM_CalcCourseData)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  basData::RaceDatabase.Close();
  return 0;
}
