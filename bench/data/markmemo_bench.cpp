// The marks-and-memos backup, rewritten after every change of a mark or a
// memo: a database with many marked racers, motors and boats.
//
//   build/bench/bench_data --benchmark_filter=MarkMemo

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/markmemofile.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/racefixture.h"

namespace {

// `n` racers with a mark and a memo (every tenth with a comma in it), and
// `n` / 2 motors and boats each with a mark and a memo.
void SaveMarkMemoFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  basData::strDatabase = dir.filePath(QStringLiteral("DezaZavo.mdb"));
  basData::lngUseDatabase = 1;
  raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
  vt::Database& db = basData::RaceDatabase =
      vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
  const double day = vt::ToSerial(2024, 5, 1);
  db.BeginTrans();
  testing_race::RaceRows rows(db);
  for (int i = 0; i < n; ++i) {
    rows.Racer(
        3000 + i, QStringLiteral("選手"),
        {{QStringLiteral("マーク"), i % 12 + 1},
         {QStringLiteral("マーク設定日"), vt::Variant::Date(day)},
         {QStringLiteral("メモ"), i % 10 == 0 ? QStringLiteral("出足, 伸び") : QStringLiteral("ターン巧者")},
         {QStringLiteral("メモ設定日"), vt::Variant::Date(day)}});
  }
  for (int i = 0; i < n / 2; ++i) {
    for (const char16_t* table : {u"Ｔモーターボートマーク", u"Ｔモーターボートメモ"}) {
      const bool mark = QStringView(table).endsWith(u"マーク");
      testing_race::AddRow(
          db, QString::fromUtf16(table),
          {{QStringLiteral("場コード"), i % 24 + 1},
           {QStringLiteral("ＭＢコード"), i % 2 + 1},
           {QStringLiteral("日付"), vt::Variant::Date(day - 30)},
           {QStringLiteral("番号"), i / 24 + 1},
           {mark ? QStringLiteral("マーク") : QStringLiteral("メモ"),
            mark ? vt::Variant(i % 12 + 1) : vt::Variant(QStringLiteral("整備済み"))},
           {mark ? QStringLiteral("マーク設定日") : QStringLiteral("メモ設定日"), vt::Variant::Date(day)}});
    }
  }
  db.CommitTrans();

  for (auto _ : state) basModule::SaveMarkMemoFile();
  state.SetItemsProcessed(state.iterations() * (2 * n + 2 * (n / 2)));
  db.Close();
  basData::RaceDatabase = vt::Database();
}
BENCHMARK(SaveMarkMemoFile)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
