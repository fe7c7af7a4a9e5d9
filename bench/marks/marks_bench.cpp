// The marks windows' work on the shared five-year database
// (support/benchdatabase.h): the marked entries of the last day in the
// racer and the motor view (300 marked racers, 5 marked motors per venue),
// and the mark list's view switch with 2,000 marked racers or 500 marked
// motors (offscreen grid and list, no window).
//
//   build/bench/bench_marks
//
// Each run first makes the database (about a minute); the figures are per
// operation.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/globals_db.h"
#include "data/usekikan.h"
#include "marks/markerdata.h"
#include "marks/marklists.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/listview.h"
#include "platform/vbformat.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/dbtesting.h"

namespace {

using namespace Qt::StringLiterals;

struct Setup {
  double lastDay = 0;
  Setup() {
    const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);
    lastDay = five.lastDay;
  }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}

// Marks the racers who run on the last day first, then others by number,
// `n` in all.
void MarkRacers(int n) {
  vt::Database& db = basData::RaceDatabase;
  db.Execute(u"UPDATE Ｔ選手情報 SET マーク = 0, マーク設定日 = Null"_s);
  const QString runners = testing_db::Query(
      db,
      u"SELECT DISTINCT Ｔ出走選手.登録番号 FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = "
      u"Ｔレース.レースＩＤ WHERE Ｔレース.日付 = #"_s +
          vt::FormatDate(TheSetup().lastDay, u"yyyy/mm/dd"_s) + u"#"_s);
  // Then the others by registration number.
  const QString others = testing_db::Query(db, u"SELECT 登録番号 FROM Ｔ選手情報 ORDER BY 登録番号"_s);
  QStringList ids = runners.split(u';', Qt::SkipEmptyParts);
  for (const QString& id : others.split(u';', Qt::SkipEmptyParts)) {
    if (!ids.contains(id)) ids << id;
  }
  db.BeginTrans();
  for (int k = 0; k < n && k < ids.size(); ++k) {
    db.Execute(u"UPDATE Ｔ選手情報 SET マーク = %1, マーク設定日 = #2023/12/01# WHERE 登録番号 = %2"_s
                   .arg(k % 12 + 1)
                   .arg(ids[k]));
  }
  db.CommitTrans();
}

// `perVenue` motors of each venue marked in their current use period.
void MarkMotors(int perVenue) {
  vt::Database& db = basData::RaceDatabase;
  db.Execute(u"DELETE FROM Ｔモーターボートマーク"_s);
  db.BeginTrans();
  for (int jyo = 1; jyo <= 24; ++jyo) {
    const QString start = vt::FormatDate(
        basFunction::GetMBChangeDate(static_cast<qint16>(jyo), 1, TheSetup().lastDay), u"yyyy/mm/dd"_s);
    for (int number = 1; number <= perVenue; ++number) {
      db.Execute(
          u"INSERT INTO Ｔモーターボートマーク (場コード, ＭＢコード, 日付, 番号, マーク, マーク設定日) "
          u"VALUES (%1, 1, #%2#, %3, %4, #2023/12/01#)"_s.arg(jyo)
              .arg(start)
              .arg(number + 10)
              .arg(number % 12 + 1));
    }
  }
  db.CommitTrans();
}

// RefreshMarker's reading of one day: columns, SQL, query, fill.
void Marker(benchmark::State& state, int intViewMode) {
  TheSetup();
  MarkRacers(300);
  MarkMotors(5);
  vt::FlexGrid grd;
  std::vector<markerdata::MarkerEntry> entries;
  for (auto _ : state) {
    entries.clear();
    grd.SetRows(1);
    QString sql;
    if (intViewMode == 1) {
      markerdata::SetMarkerColumnsRacer(grd, 1);
      sql = markerdata::MakeMarkRacerSQL(TheSetup().lastDay, 1);
    } else {
      markerdata::SetMarkerColumnsMB(grd, intViewMode, 1);
      sql = markerdata::MakeMarkMBSQL(TheSetup().lastDay, intViewMode - 1, 1);
    }
    vt::QueryDef q = basData::RaceDatabase.CreateQueryDef(QString(), sql);
    vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::Dynaset);
    vt::Recordset senshu = basData::RaceDatabase.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
    senshu.SetIndex(u"主キー"_s);
    markerdata::FillMarkerGrid(grd, rs, senshu, intViewMode, 1, entries);
    senshu.Close();
    rs.Close();
    q.Close();
  }
  state.counters["rows"] = static_cast<double>(entries.size());
}

void BM_MarkerRacerView(benchmark::State& state) { Marker(state, 1); }
void BM_MarkerMotorView(benchmark::State& state) { Marker(state, 2); }

// The mark list's view switch: the rows read and put into the list.
void MarkList(benchmark::State& state, int intView) {
  TheSetup();
  MarkRacers(2000);
  MarkMotors(21);  // 504 motors
  vt::ListView list;
  for (int c = 0; c < (intView == 0 ? 6 : 5); ++c) list.AddColumn(QString::number(c));
  for (auto _ : state) {
    list.ClearItems();
    const std::vector<marklists::ListRow> rows = intView == 0
                                                     ? marklists::MarkRacerRows(basData::RaceDatabase)
                                                     : marklists::MarkMBRows(basData::RaceDatabase, intView);
    for (const marklists::ListRow& row : rows) {
      const int i = list.AddItem(row.strKey, row.strText, row.intIcon);
      for (int k = 0; k < row.strSub.size(); ++k) list.SetSubItem(i, k + 1, row.strSub[k]);
    }
  }
  state.counters["rows"] = list.ItemCount();
}

void BM_MarkListRacers(benchmark::State& state) { MarkList(state, 0); }
void BM_MarkListMotors(benchmark::State& state) { MarkList(state, 1); }

}  // namespace

BENCHMARK(BM_MarkerRacerView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerMotorView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkListRacers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkListMotors)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
