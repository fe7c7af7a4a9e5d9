// The race database through the database layer against bare SQLite on the
// same rows: writing entrant rows as the race import does (every field set
// by name, one transaction), and the keyed Seek of the table-type sets.
//
//   build/bench/bench_data --benchmark_min_time=2

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <vector>

#include "data/raceschema.h"
#include "platform/dbengine.h"
#include "platform/jetsql.h"

namespace {

constexpr int kRows = 6000;  // 1000 races of six boats

// Looks the table up by name in the program's own schema, so that both sides take their columns
// from one definition. A schema without the table ends the process, as neither the rows nor the
// insert could be built.
const vt::TableDef& Entrants() {
  for (const vt::TableDef& t : raceschema::Tables()) {
    if (vt::jetsql::SameName(t.name, u"Ｔ出走選手")) return t;
  }
  std::abort();
}

// One value per field of every row, as an import would assign them.
std::vector<std::vector<vt::Variant>> MakeRows() {
  constexpr int firstRace = 1;
  const vt::TableDef& t = Entrants();
  // The fixed seed gives both insert benchmarks the same values.
  QRandomGenerator rng(42);
  std::vector<std::vector<vt::Variant>> rows;
  for (int r = 0; r < kRows; ++r) {
    std::vector<vt::Variant> row;
    for (size_t f = 0; f < t.fields.size(); ++f) {
      const vt::FieldDef& d = t.fields[f];
      if (f == 0) {
        // Six rows in turn share a race and the next line numbers its boats: r = 7 gives race 2,
        // boat 2, and the last row, 5999, gives race 1000, boat 6. No pair occurs twice.
        row.emplace_back(firstRace + r / 6);
      } else if (f == 1) {
        row.emplace_back(r % 6 + 1);
      } else if (d.type == vt::DbType::Boolean) {
        row.emplace_back(rng.bounded(2) == 1);
      } else if (d.type == vt::DbType::Long) {
        row.emplace_back(static_cast<int>(rng.bounded(100000)));
      } else if (d.type == vt::DbType::Integer) {
        // Flags and both integer types always get a value; only the remaining types below are
        // null, in about one row of ten.
        row.emplace_back(static_cast<int>(rng.bounded(9000)));
      } else if (rng.bounded(10) == 0) {
        row.emplace_back(vt::null);
      } else {
        row.emplace_back(static_cast<int>(rng.bounded(200)));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

struct LayerDb {
  QTemporaryDir dir;
  vt::Database db;
  LayerDb() {
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  }
  // Runs before the members are destroyed, so the file is closed by the time `dir` removes its
  // folder.
  ~LayerDb() { db.Close(); }
};

struct BareDb {
  QTemporaryDir dir;
  sqlite3* db = nullptr;
  QByteArray insertSql;
  BareDb() {
    // The same file layout and settings as the layer's.
    const QString path = dir.filePath(QStringLiteral("bare.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    // Opened without SQLITE_OPEN_CREATE, so the file must exist already. SQLITE_OPEN_NOMUTEX
    // leaves the connection without a lock of its own: one thread at a time may use it.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The negative cache size counts KiB, here 64 MiB. In WAL mode synchronous=NORMAL does not
    // sync the log at each commit, which bears on the timed COMMIT.
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                 "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY",
                 nullptr, nullptr, nullptr);
    QStringList cols, params;
    const vt::TableDef& t = Entrants();
    for (size_t i = 0; i < t.fields.size(); ++i) {
      cols << u'"' + vt::jetsql::CanonicalName(t.fields[i].name) + u'"';
      // SQLite numbers parameters from 1: field 0 is ?1, which the binding loop matches with f +
      // 1.
      params << u'?' + QString::number(i + 1);
    }
    insertSql = (QStringLiteral("INSERT INTO \"T出走選手\" (") + cols.join(u',') +
                 QStringLiteral(") VALUES (") + params.join(u',') + u')')
                    .toUtf8();
  }
  ~BareDb() { sqlite3_close(db); }
};

void BM_InsertLayer(benchmark::State& state) {
  LayerDb l;
  const vt::TableDef& t = Entrants();
  const auto rows = MakeRows();
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration writes the same keys, so the rows of the one before must go first, outside
    // the timed part.
    l.db.Execute(QStringLiteral("DELETE * FROM Ｔ出走選手"));
    state.ResumeTiming();
    l.db.BeginTrans();
    vt::Recordset rs = l.db.OpenRecordset(QStringLiteral("Ｔ出走選手"));
    for (const auto& row : rows) {
      rs.AddNew();
      // MakeRows builds a row in the order of t.fields, so one f serves for both name and value.
      // The lookup by name is part of what is timed.
      for (size_t f = 0; f < row.size(); ++f) rs.Fields(t.fields[f].name) = row[f];
      rs.Update();
    }
    rs.Close();
    l.db.CommitTrans();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertLayer)->Unit(benchmark::kMillisecond);

void BM_InsertBareSqlite(benchmark::State& state) {
  BareDb b;
  const auto rows = MakeRows();
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(b.db, "DELETE FROM \"T出走選手\"", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_exec(b.db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // Prepared once per iteration inside the timed part, as the layer's record set is opened there
    // too.
    sqlite3_prepare_v2(b.db, b.insertSql.constData(), -1, &s, nullptr);
    for (const auto& row : rows) {
      for (size_t f = 0; f < row.size(); ++f) {
        const int i = static_cast<int>(f) + 1;
        if (row[f].isNull()) {
          sqlite3_bind_null(s, i);
        } else {
          // MakeRows yields only nulls, flags and integers, so an integer binding covers every
          // value that is not null.
          sqlite3_bind_int64(s, i, row[f].toInt64());
        }
      }
      sqlite3_step(s);
      // A statement must be reset before its parameters can be bound again.
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertBareSqlite)->Unit(benchmark::kMillisecond);

// Keyed lookups of one entrant row (レースＩＤ, 艇番) in a table of 60000 rows,
// reading one field.
constexpr int kSeekRaces = 10000;

void BM_SeekLayer(benchmark::State& state) {
  LayerDb l;
  l.db.BeginTrans();
  vt::Recordset rs = l.db.OpenRecordset(QStringLiteral("Ｔ出走選手"));
  // Untimed filling: x = 59999 gives race 10000, boat 6 and the value 29999. Every key drawn below
  // therefore exists.
  for (int x = 0; x < kSeekRaces * 6; ++x) {
    rs.AddNew();
    rs.Fields(QStringLiteral("レースＩＤ")) = x / 6 + 1;
    rs.Fields(QStringLiteral("艇番")) = x % 6 + 1;
    rs.Fields(QStringLiteral("体重")) = x % 30000;
    rs.Update();
  }
  l.db.CommitTrans();
  // Seek compares its values with the fields of the current index, so the index is chosen first;
  // the values follow as race, then boat.
  rs.SetIndex(QStringLiteral("主キー"));
  QRandomGenerator rng(7);
  qint64 sum = 0;
  for (auto _ : state) {
    // A braced list is evaluated from left to right, so the race is drawn before the boat. With
    // the same seed and order, the bare benchmark looks up the same keys.
    rs.Seek(u"=", {static_cast<int>(rng.bounded(kSeekRaces)) + 1, static_cast<int>(rng.bounded(6)) + 1});
    sum += rs.Fields(QStringLiteral("体重")).Value().toInt64();
  }
  // Uses the sum, so that the compiler cannot drop the field reads.
  benchmark::DoNotOptimize(sum);
  rs.Close();
}
BENCHMARK(BM_SeekLayer);

void BM_SeekBareSqlite(benchmark::State& state) {
  BareDb b;
  sqlite3_stmt* s = nullptr;
  sqlite3_exec(b.db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(b.db, "INSERT INTO \"T出走選手\" (\"レースID\", \"艇番\", \"体重\") VALUES (?1, ?2, ?3)",
                     -1, &s, nullptr);
  for (int x = 0; x < kSeekRaces * 6; ++x) {
    sqlite3_bind_int64(s, 1, x / 6 + 1);
    sqlite3_bind_int64(s, 2, x % 6 + 1);
    sqlite3_bind_int64(s, 3, x % 30000);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr);
  // Reuses `s`, whose insert statement was finalized above. No transaction is open now, so each
  // lookup runs in a read transaction of its own, ended by the reset.
  sqlite3_prepare_v2(b.db, "SELECT rowid, * FROM \"T出走選手\" WHERE \"レースID\" = ?1 AND \"艇番\" = ?2", -1,
                     &s, nullptr);
  QRandomGenerator rng(7);
  qint64 sum = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(s, 1, rng.bounded(kSeekRaces) + 1);
    sqlite3_bind_int64(s, 2, rng.bounded(6) + 1);
    // Result columns count from 0 and rowid takes the first place, so 8 is the table's eighth
    // column. A change to the schema's column order changes which field is read.
    if (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_int64(s, 8);
    sqlite3_reset(s);
  }
  benchmark::DoNotOptimize(sum);
  // Must come before BareDb's destructor: sqlite3_close refuses to close a connection that still
  // has an unfinalized statement.
  sqlite3_finalize(s);
}
BENCHMARK(BM_SeekBareSqlite);

}  // namespace

// The one main of the benchmark program; the other benchmark files only register theirs through
// BENCHMARK.
BENCHMARK_MAIN();
