// The pre-race input of one race on the shared five-year database
// (support/benchdatabase.h): opening the race and loading its entrants and
// their earlier races of the day, and the whole save of OK (the points, the
// term and meeting figures, the predicted entry, the derived data and the
// writes, in one transaction).
//
//   build/bench/bench_prerace
//
// Each run first makes the database (about a minute); the figures are per
// race.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "prerace/inputdata.h"
#include "support/benchdatabase.h"
#include "support/dbtesting.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

// The database in use and the race: the last race 12 of the data, its day
// marked as still to be raced so that the input is editable, with its
// pre-race rows.
struct Setup {
  qint32 lngRaceID = 0;
  Setup() {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    basData::lngUseDatabase = 1;
    yosotest::UseDefaultSoftSettings();
    lngRaceID = testing_db::Query(basData::RaceDatabase,
                                  u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 12"_s)
                    .toInt();
    basData::RaceDatabase.Execute(u"UPDATE Ｔ登録レース情報 SET 競走成績内容 = 1 WHERE 日付 = "_s +
                                  QString::number(lngRaceID / 10000));
    // The imported results carry no pre-race rows: the input's join needs them.
    const QString race = QString::number(lngRaceID);
    if (testing_db::Query(basData::RaceDatabase,
                          u"SELECT Count(*) FROM Ｔ入力参照 WHERE レースＩＤ = "_s + race) == u"0"_s) {
      basData::RaceDatabase.Execute(
          u"INSERT INTO Ｔ入力参照 (レースＩＤ, 艇番, 欠場) SELECT レースＩＤ, 艇番, False "_s
          u"FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
          race);
    }
  }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}

void BM_OpenAndLoadRace(benchmark::State& state) {
  const qint32 lngRaceID = TheSetup().lngRaceID;
  int earlier = 0;
  for (auto _ : state) {
    prerace::InputData data;
    data.OpenInputData(lngRaceID);
    data.LoadInputData();
    earlier = 0;
    for (int b = 1; b <= 6; ++b) earlier += data.Zenhan(b).RaceID != 0 ? 1 : 0;
    data.CloseInputData();
  }
  state.counters["earlier"] = earlier;  // racers with an earlier race that day
}
BENCHMARK(BM_OpenAndLoadRace)->Unit(benchmark::kMillisecond);

void BM_SaveRace(benchmark::State& state) {
  prerace::InputData data;
  data.OpenInputData(TheSetup().lngRaceID);
  data.LoadInputData();
  std::array<prerace::InputCells, 6> cells;
  for (int b = 1; b <= 6; ++b) {
    prerace::InputCells& c = cells[static_cast<size_t>(b - 1)];
    c = data.Row(b).cells;
    c.STenjiCourse = b;
    c.TenjiTime = 6.60 + 0.02 * b;
    if (data.Row(b).blnZenhan) c.Zenhan = b;
  }
  for (auto _ : state) data.Save(cells);
}
BENCHMARK(BM_SaveRace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
