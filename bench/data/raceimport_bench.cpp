// A generated year of race data (365 days, about 12 venues a day, 12 races
// of 6 entrants with full results and payouts) imported from the vendor's
// archives into an empty race database, against a bare SQLite insert of the
// same rows into the same schema in one transaction.
//
//   build/bench/bench_data --benchmark_filter=Year
//
// The ratio of BM_ImportYear to BM_BareInsertYear is the import's cost over
// the rows it writes: unpacking, reading, the derived data, the keyed
// lookups of the re-import rules and the database layer.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <variant>
#include <vector>

#include "data/importDriver.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/jetsql.h"
#include "support/vendordata.h"

namespace {

class NullView : public basImport::ImportView {
 public:
  void ShowImportProgress(int, const QString&, int, int) override {}
  void SetCurrentText(int, const QString&) override {}
  bool ProcessEventsAndCheckCancel() override { return false; }
};

// The archives of 2024, made once.
struct Year {
  QTemporaryDir dir;
  QStringList files;
  Year() {
    files = vtgen::VendorData(1)
                .WriteDataSet(dir.filePath(QStringLiteral("src")), vt::ToSerial(2024, 1, 1),
                              vt::ToSerial(2024, 12, 31))
                .All();
    basImport::SortImportFiles(files);
  }
};
const Year& TheYear() {
  static const Year year;
  return year;
}

// A new, empty race database in a folder of its own, with a work folder.
struct NewDatabase {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("year.mdb"));
  QString work = dir.filePath(QStringLiteral("work"));
  NewDatabase() {
    QDir().mkpath(work);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  }
};

// Imports the year into the new database at `path`.
void ImportYear(const QString& path, const QString& work) {
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  NullView view;
  basImport::ImportDriver(db, work, 1, 2).ImportFiles(TheYear().files, view);
  db.Close();
}

qint64 Count(sqlite3* db, const char* table) {
  sqlite3_stmt* s = nullptr;
  const QByteArray sql = QByteArray("SELECT count(*) FROM \"") + table + '"';
  sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
  sqlite3_step(s);
  const qint64 n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return n;
}

void SetCounters(benchmark::State& state, qint64 races, qint64 entrants) {
  state.counters["races/s"] =
      benchmark::Counter(static_cast<double>(races * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["entrants/s"] =
      benchmark::Counter(static_cast<double>(entrants * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["races"] = static_cast<double>(races);
}

void BM_ImportYear(benchmark::State& state) {
  qint64 races = 0, entrants = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const NewDatabase target;
    const QString& path = target.path;
    state.ResumeTiming();
    ImportYear(path, target.work);
    state.PauseTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    races = Count(db, "Tレース");
    entrants = Count(db, "T出走選手");
    sqlite3_close(db);
    state.ResumeTiming();
  }
  SetCounters(state, races, entrants);
}
BENCHMARK(BM_ImportYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// Every row of every table of an imported year, as SQLite holds them.
using Value = std::variant<std::monostate, qint64, double, QByteArray>;
struct TableRows {
  QByteArray insert;  // INSERT INTO "t" VALUES (?1, ...)
  int columns = 0;
  std::vector<Value> values;  // row after row
};

std::vector<TableRows> ReadAllRows(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<TableRows> all;
  for (const vt::TableDef& t : raceschema::Tables()) {
    TableRows rows;
    const QByteArray name = vt::jetsql::CanonicalName(t.name).toUtf8();
    sqlite3_stmt* s = nullptr;
    const QByteArray select = "SELECT * FROM \"" + name + '"';
    sqlite3_prepare_v2(db, select.constData(), -1, &s, nullptr);
    rows.columns = sqlite3_column_count(s);
    QByteArray params;
    for (int c = 1; c <= rows.columns; ++c) params += QByteArray(c > 1 ? ", ?" : "?") + QByteArray::number(c);
    rows.insert = QByteArray("INSERT INTO \"") + name + "\" VALUES (" + params + ')';
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < rows.columns; ++c) {
        switch (sqlite3_column_type(s, c)) {
          case SQLITE_INTEGER: rows.values.emplace_back(sqlite3_column_int64(s, c)); break;
          case SQLITE_FLOAT: rows.values.emplace_back(sqlite3_column_double(s, c)); break;
          case SQLITE_NULL: rows.values.emplace_back(); break;
          default:
            rows.values.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                sqlite3_column_bytes(s, c)));
        }
      }
    }
    sqlite3_finalize(s);
    all.push_back(std::move(rows));
  }
  sqlite3_close(db);
  return all;
}

void Bind(sqlite3_stmt* s, int i, std::monostate) { sqlite3_bind_null(s, i); }
void Bind(sqlite3_stmt* s, int i, qint64 n) { sqlite3_bind_int64(s, i, n); }
void Bind(sqlite3_stmt* s, int i, double d) { sqlite3_bind_double(s, i, d); }
void Bind(sqlite3_stmt* s, int i, const QByteArray& text) {
  sqlite3_bind_text(s, i, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
}
vt::Variant ToVariant(std::monostate) { return vt::null; }
vt::Variant ToVariant(qint64 n) { return n; }
vt::Variant ToVariant(double d) { return d; }
vt::Variant ToVariant(const QByteArray& text) { return QString::fromUtf8(text); }

// The rows of the year as the import writes them, made once.
const std::vector<TableRows>& YearRows() {
  static const std::vector<TableRows> rows = [] {
    const NewDatabase source;
    ImportYear(source.path, source.work);
    return ReadAllRows(source.path);
  }();
  return rows;
}

qint64 Count(const std::vector<TableRows>& all, QStringView table) {
  for (size_t t = 0; t < all.size(); ++t) {
    if (vt::jetsql::SameName(raceschema::Tables()[t].name, table.toString())) {
      return static_cast<qint64>(all[t].values.size()) / all[t].columns;
    }
  }
  return 0;
}

void BM_BareInsertYear(benchmark::State& state) {
  const std::vector<TableRows>& all = YearRows();
  qint64 races = 0, entrants = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const NewDatabase target;  // the program's file, schema and settings
    const QString& path = target.path;
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                 "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY; BEGIN",
                 nullptr, nullptr, nullptr);
    for (const TableRows& t : all) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, t.insert.constData(), -1, &s, nullptr);
      for (size_t i = 0; i < t.values.size(); i += static_cast<size_t>(t.columns)) {
        for (int c = 0; c < t.columns; ++c) {
          std::visit([&](const auto& x) { Bind(s, c + 1, x); }, t.values[i + static_cast<size_t>(c)]);
        }
        sqlite3_step(s);
        sqlite3_reset(s);
      }
      sqlite3_finalize(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    races = Count(db, "Tレース");
    entrants = Count(db, "T出走選手");
    state.ResumeTiming();
    sqlite3_close(db);
  }
  SetCounters(state, races, entrants);
}
BENCHMARK(BM_BareInsertYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same rows written through the database layer's record sets (AddNew,
// every field by its index, Update; one transaction): what any writer
// through the layer pays, before the import's own work.
void BM_LayerInsertYear(benchmark::State& state) {
  const std::vector<TableRows>& all = YearRows();
  std::vector<std::vector<vt::Variant>> values;
  for (const TableRows& t : all) {
    std::vector<vt::Variant>& out = values.emplace_back();
    out.reserve(t.values.size());
    for (const Value& v : t.values) out.push_back(std::visit([](const auto& x) { return ToVariant(x); }, v));
  }
  for (auto _ : state) {
    state.PauseTiming();
    const NewDatabase target;
    state.ResumeTiming();
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(target.path, true);
    db.BeginTrans();
    for (size_t t = 0; t < all.size(); ++t) {
      vt::Recordset rs = db.OpenRecordset(raceschema::Tables()[t].name);
      const int columns = all[t].columns;
      for (size_t i = 0; i < values[t].size(); i += static_cast<size_t>(columns)) {
        rs.AddNew();
        for (int c = 0; c < columns; ++c) rs.Fields(c) = values[t][i + static_cast<size_t>(c)];
        rs.Update();
      }
      rs.Close();
    }
    db.CommitTrans();
    db.Close();
  }
  SetCounters(state, Count(all, u"Ｔレース"), Count(all, u"Ｔ出走選手"));
}
BENCHMARK(BM_LayerInsertYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
