// The results window's load of one race on the shared five-year database
// (support/benchdatabase.h): the race, entrant and other-race queries, the
// prediction in the soft method with the default settings, every grid, the
// start picture and the payouts; shown offscreen. Also the series
// window's load of the same race: its three queries, the records and the
// list.
//
//   build/bench/bench_results
//
// Each run first makes the database (about a minute); the figure is per
// race.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "results/frmSeiseki.h"
#include "results/frmSetukan.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/dbtesting.h"
#include "support/viewhost.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

// The database in use and the race: the last race 12 with results.
struct Setup {
  qint32 lngRaceID = 0;
  Setup() {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    basData::lngUseDatabase = 1;
    basData::intStartExhibition = 1;
    lngRaceID =
        testing_db::Query(basData::RaceDatabase,
                          u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 12 AND 競走成績 = True"_s)
            .toInt();
  }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}

void BM_ShowRace(benchmark::State& state) {
  const qint32 lngRaceID = TheSetup().lngRaceID;
  yosotest::UseDefaultSoftSettings();
  testsupport::ViewHost host;
  frmSeiseki::ShowForm(lngRaceID);
  frmSeiseki* f = frmSeiseki::Instance();
  if (f == nullptr) {
    state.SkipWithError("the race did not load");
    return;
  }
  for (auto _ : state) f->ShowRefresh();
  state.counters["race"] = lngRaceID;
}
BENCHMARK(BM_ShowRace)->Unit(benchmark::kMillisecond);

// The series window shown on the race, then loaded again and again (a load
// of the race shown is what ShowRefresh runs).
void BM_ShowSetukan(benchmark::State& state) {
  const qint32 lngRaceID = TheSetup().lngRaceID;
  testsupport::ViewHost host;
  frmSetukan::ShowForm(lngRaceID);
  frmSetukan* f = frmSetukan::Instance();
  if (f == nullptr) {
    state.SkipWithError("the race did not load");
    return;
  }
  for (auto _ : state) f->ShowRefresh();
  state.counters["races"] = f->State().SenshuOf(1).ShussoKaisu;
}
BENCHMARK(BM_ShowSetukan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
