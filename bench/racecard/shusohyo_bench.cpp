// Opening and filling one race of the race card on the shared five-year
// database (support/benchdatabase.h): the entrant, race and other-race
// queries, the course statistics of the six racers and every fill step of
// the header, entrant and tab grids (offscreen grids, no window); the race
// card window's whole load with the prediction; the meeting list filling a
// day's venues and a venue's races.
//
//   build/bench/bench_racecard
//
// Each run first makes the database (about a minute); the figures are per
// race, day or venue.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "prediction/YosoSettings.h"
#include "racecard/frmKaisaiList.h"
#include "racecard/frmShusohyo.h"
#include "racecard/kaisailist.h"
#include "racecard/shusohyogrids.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/dbtesting.h"
#include "support/racecardgrids.h"
#include "support/viewhost.h"
#include "support/yoso_race.h"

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

// The race card window's load of one race (ShowRace): every step above,
// the prediction in the soft method with the default settings, the course
// picture and the ticket grid, the command state; shown offscreen.
void BM_ShowRaceWithPrediction(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  basData::intDefaultView = 4;
  testsupport::ViewHost host;
  frmShusohyo::ShowForm(TheSetup().lngRaceID);
  frmShusohyo* card = frmShusohyo::Instance();
  if (card == nullptr) {
    state.SkipWithError("the race did not load");
    return;
  }
  for (auto _ : state) card->ShowRefresh();
  state.counters["ticket"] = card->YosoFunaken(4, 1);
}
BENCHMARK(BM_ShowRaceWithPrediction)->Unit(benchmark::kMillisecond);

// The meeting list: the venues of a day (the tree and the venue rows), and
// the races of one venue (the race rows), each iteration filling afresh.
struct ListDay {
  double datDate = 0;
  std::vector<int> venues;
  ListDay() {
    datDate = vtgen::FiveYearDatabase().lastDay;
    for (const kaisailist::KaisaiJyo& j : kaisailist::LoadJyoList(datDate)) venues.push_back(j.intJyo);
  }
};

void BM_KaisaiListDay(benchmark::State& state) {
  TheSetup();
  const ListDay day;
  testsupport::ViewHost host;
  bool other = false;
  for (auto _ : state) {
    frmKaisaiList::ShowForm(day.datDate - (other ? 1 : 0));
    other = !other;
  }
  state.counters["venues"] = static_cast<double>(day.venues.size());
}
BENCHMARK(BM_KaisaiListDay)->Unit(benchmark::kMillisecond);

void BM_KaisaiListVenueRaces(benchmark::State& state) {
  TheSetup();
  const ListDay day;
  if (day.venues.size() < 2) {
    state.SkipWithError("fewer than two venues race on the day");
    return;
  }
  testsupport::ViewHost host;
  size_t i = 0;
  for (auto _ : state) {
    frmKaisaiList::ShowForm(day.datDate, day.venues[i % 2], 1);
    ++i;
  }
}
BENCHMARK(BM_KaisaiListVenueRaces)->Unit(benchmark::kMillisecond);

// The query of a venue's races alone (Ｑレースリスト reads Ｔレース by date
// and venue through its index 日付 (日付, 場コード)).
void BM_RaceListQuery(benchmark::State& state) {
  TheSetup();
  const ListDay day;
  for (auto _ : state) benchmark::DoNotOptimize(kaisailist::LoadRaceList(day.datDate, day.venues[0]));
}
BENCHMARK(BM_RaceListQuery)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
