// What every opening of a database costs (the saved queries' check when all
// tags agree, and their making in a database without them), the data
// upgrade of a 2.0 database of a season's races, a saved query of the race
// card, and the use-period lookup that the views make per race.
//
//   build/bench/bench_data --benchmark_filter='DBVersion|Upgrade|MBChange|SavedQuery'

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/dbupgrade.h"
#include "data/raceschema.h"
#include "data/usekikan.h"
#include "platform/dayserial.h"
#include "support/racefixture.h"

namespace {

using namespace Qt::StringLiterals;

struct RaceDb {
  QTemporaryDir dir;
  QString path = dir.filePath(u"DezaZavo.mdb"_s);
  vt::Database db;
  RaceDb() {
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  }
  ~RaceDb() { db.Close(); }
};

void BM_UpdateDBVersionUnchanged(benchmark::State& state) {
  RaceDb r;
  for (auto _ : state) clsDBObject(r.db).UpdateDBVersion();
}
BENCHMARK(BM_UpdateDBVersionUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UpdateDBVersionAll(benchmark::State& state) {
  RaceDb r;
  for (auto _ : state) {
    state.PauseTiming();
    r.db.BeginTrans();
    for (const QString& name : r.db.QueryDefNames()) r.db.DeleteQueryDef(name);
    r.db.CommitTrans();
    state.ResumeTiming();
    clsDBObject(r.db).UpdateDBVersion();
  }
}
BENCHMARK(BM_UpdateDBVersionAll)->Unit(benchmark::kMillisecond);

// `days` days from 2012-11-01 at all 24 venues: meetings of six days, 12
// races a day of six entrants each (a season is about 50000 races).
void WriteSeason(vt::Database& db, int days) {
  const double first = vt::ToSerial(2012, 11, 1);
  db.BeginTrans();
  vt::Recordset meetings = db.OpenRecordset(u"Ｔ開催情報"_s, vt::RecordsetType::Table);
  vt::Recordset raceDays = db.OpenRecordset(u"Ｔ開催日"_s, vt::RecordsetType::Table);
  vt::Recordset races = db.OpenRecordset(u"Ｔレース"_s, vt::RecordsetType::Table);
  vt::Recordset entrants = db.OpenRecordset(u"Ｔ出走選手"_s, vt::RecordsetType::Table);
  for (int d = 0; d < days; ++d) {
    const double date = first + d;
    for (int jyo = 1; jyo <= 24; ++jyo) {
      const qint32 kaisai = (d / 6) * 100 + jyo;
      if (d % 6 == 0) {
        meetings.AddNew();
        meetings.Fields(u"開催ＩＤ"_s) = kaisai;
        meetings.Fields(u"場コード"_s) = jyo;
        meetings.Fields(u"初日"_s) = vt::Variant::Date(date);
        meetings.Fields(u"グレードコード"_s) = jyo % 5 + 1;
        meetings.Update();
      }
      raceDays.AddNew();
      raceDays.Fields(u"日付"_s) = vt::Variant::Date(date);
      raceDays.Fields(u"場コード"_s) = jyo;
      raceDays.Fields(u"開催ＩＤ"_s) = kaisai;
      raceDays.Update();
      for (int rno = 1; rno <= 12; ++rno) {
        const qint32 race = static_cast<qint32>(date) * 10000 + jyo * 100 + rno;
        races.AddNew();
        races.Fields(u"レースＩＤ"_s) = race;
        races.Fields(u"日付"_s) = vt::Variant::Date(date);
        races.Fields(u"場コード"_s) = jyo;
        races.Fields(u"競走番号"_s) = rno;
        races.Update();
        for (int b = 1; b <= 6; ++b) {
          entrants.AddNew();
          entrants.Fields(u"レースＩＤ"_s) = race;
          entrants.Fields(u"艇番"_s) = b;
          entrants.Fields(u"登録番号"_s) = 3000 + (race + b) % 1600;
          entrants.Fields(u"性別コード"_s) = (race + b) % 7 == 0 ? 2 : 1;
          entrants.Fields(u"プロペラ"_s) = b;
          entrants.Update();
        }
      }
    }
  }
  meetings.Close();
  raceDays.Close();
  races.Close();
  entrants.Close();
  db.CommitTrans();
}

// The whole upgrade of a 2.0 database of `range(0)` race days.
void BM_Upgrade20(benchmark::State& state) {
  QTemporaryDir dir;
  const QString original = dir.filePath(u"old.mdb"_s);
  {
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(original);
    testing_race::CreateOldRaceTables(db, 2.0f);
    WriteSeason(db, static_cast<int>(state.range(0)));
    db.Close();
  }
  const QString work = dir.filePath(u"work.mdb"_s);
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(work);
    QFile::copy(original, work);
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(work, true);
    state.ResumeTiming();
    dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db));
    state.PauseTiming();
    db.Close();
    state.ResumeTiming();
  }
  state.counters["races"] = static_cast<double>(state.range(0) * 24 * 12);
}
BENCHMARK(BM_Upgrade20)->Arg(30)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(3);

// The race card's entrants of one race in a database of a season.
void BM_SavedQueryShusohyo(benchmark::State& state) {
  RaceDb r;
  WriteSeason(r.db, 180);
  vt::QueryDef q = r.db.QueryDefs(u"Ｑ出走表"_s);
  const qint32 race = static_cast<qint32>(vt::ToSerial(2013, 2, 1)) * 10000 + 1205;
  qint64 rows = 0;
  for (auto _ : state) {
    q.Parameters(u"RaceID"_s) = race;
    vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::Snapshot);
    while (!rs.Eof()) {
      ++rows;
      rs.MoveNext();
    }
    rs.Close();
  }
  benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_SavedQueryShusohyo)->Unit(benchmark::kMicrosecond);

// The start of a use period, among 24 venues x 2 kinds x 30 renewals.
void BM_GetMBChangeDate(benchmark::State& state) {
  RaceDb r;
  r.db.BeginTrans();
  for (int jyo = 1; jyo <= 24; ++jyo) {
    for (int mb = 1; mb <= 2; ++mb) {
      for (int y = 0; y < 30; ++y) {
        testing_race::AddRow(r.db, u"Ｔモーターボート変更日"_s,
                             {{u"場コード"_s, jyo},
                              {u"ＭＢコード"_s, mb},
                              {u"日付"_s, vt::Variant::Date(vt::ToSerial(1995 + y, 3, jyo))}});
      }
    }
  }
  r.db.CommitTrans();
  basData::RaceDatabase = r.db;
  double sum = 0;
  int i = 0;
  for (auto _ : state) {
    ++i;
    sum += basFunction::GetMBChangeDate(static_cast<qint16>(i % 24 + 1), i % 2 + 1,
                                        vt::ToSerial(2000 + i % 25, 6, 1));
  }
  benchmark::DoNotOptimize(sum);
  basData::RaceDatabase = vt::Database();
}
BENCHMARK(BM_GetMBChangeDate)->Unit(benchmark::kMicrosecond);

}  // namespace
