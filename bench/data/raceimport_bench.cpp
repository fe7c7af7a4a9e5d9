// A generated year of race data (365 days, about 12 venues a day, 12 races
// of 6 entrants with full results and payouts) imported from the vendor's
// archives into an empty race database, against a bare SQLite insert of the
// same rows into the same schema in one transaction.
//
//   build/bench/bench_data --benchmark_filter=Year
//
// BM_ImportPublicYear and BM_ImportPublicOverVendorYear import the
// association's public files of the same calendar (publicdata.h).
//
// The ratio of BM_ImportYear to BM_BareInsertYear is the import's cost over
// the rows it writes: unpacking, reading, the derived data, the keyed
// lookups of the re-import rules and the database layer. On a shared host
// whose load changes from one moment to the next, BM_ImportOverBareYear
// (the two taken in turns) gives the steadier ratio.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "data/importDriver.h"
#include "publicdata.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/jetsql.h"
#include "support/importhost.h"
#include "support/memorywatch.h"
#include "support/vendordata.h"

// The wall time per iteration of the last import benchmark, for the ratio
// that the bare insert of the same rows reports (run in one process:
// --benchmark_filter=Year or =Month), and the public import's
// (publicimport_bench.cpp).
double g_importSeconds = 0;

namespace {

// The archives of the days from `first` to `last`, with the racer and
// meeting files they need.
struct DataSet {
  QTemporaryDir dir;
  QStringList files;
  DataSet(double first, double last) {
    files = vtgen::VendorData(1).WriteDataSet(dir.filePath(QStringLiteral("src")), first, last).All();
    basImport::SortImportFiles(files);
  }
};
// The year 2024, and the month of May 2024 (small enough to run under
// callgrind), each made once.
const DataSet& TheYear() {
  static const DataSet year(vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 12, 31));
  return year;
}
const DataSet& TheMonth() {
  static const DataSet month(vt::ToSerial(2024, 5, 1), vt::ToSerial(2024, 5, 31));
  return month;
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

// Imports the data set into the new database at `path` (timed).
[[gnu::noinline]] void Import(const DataSet& data, const QString& path, const QString& work) {
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  SilentImportView view;
  basImport::ImportDriver(db, work, 1, 2).ImportFiles(data.files, view);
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

// The numbers of races and entrants in the database at `path`.
std::pair<qint64, qint64> RacesAndEntrants(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::pair<qint64, qint64> counts(Count(db, "Tレース"), Count(db, "T出走選手"));
  sqlite3_close(db);
  return counts;
}

// The process's bytes written through system calls so far (/proc/self/io).
double BytesWritten() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : io.readAll().split('\n')) {
    if (line.startsWith("wchar: ")) return line.mid(7).toDouble();
  }
  return 0;
}

// CPU seconds (user and system of the process; main: of the thread that
// writes), page faults and bytes written of the timed parts, per iteration.
double g_user = 0, g_sys = 0, g_faults = 0, g_written = 0, g_thread = 0;
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
struct Usage {
  rusage a{};
  double written = BytesWritten();
  double thread = ThreadSeconds();
  Usage() { getrusage(RUSAGE_SELF, &a); }
  ~Usage() {
    g_thread += ThreadSeconds() - thread;
    rusage b{};
    getrusage(RUSAGE_SELF, &b);
    g_user += (b.ru_utime.tv_sec - a.ru_utime.tv_sec) + (b.ru_utime.tv_usec - a.ru_utime.tv_usec) / 1e6;
    g_sys += (b.ru_stime.tv_sec - a.ru_stime.tv_sec) + (b.ru_stime.tv_usec - a.ru_stime.tv_usec) / 1e6;
    g_faults += static_cast<double>(b.ru_minflt - a.ru_minflt + b.ru_majflt - a.ru_majflt);
    g_written += BytesWritten() - written;
  }
};
void SetCounters(benchmark::State& state, qint64 races, qint64 entrants) {
  const double n = static_cast<double>(state.iterations());
  state.counters["user"] = g_user / n;
  state.counters["sys"] = g_sys / n;
  state.counters["main"] = g_thread / n;
  state.counters["faults"] = g_faults / n;
  state.counters["MB written"] = g_written / n / 1e6;
  g_user = g_sys = g_faults = g_written = g_thread = 0;
  state.counters["races/s"] =
      benchmark::Counter(static_cast<double>(races * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["entrants/s"] =
      benchmark::Counter(static_cast<double>(entrants * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["races"] = static_cast<double>(races);
}

// The indexes of the race tables in a database file (the primary keys'
// included), to show that both sides of the ratio keep the same ones.
qint64 IndexCount(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name NOT LIKE 'vt!_%' ESCAPE '!'",
      -1, &s, nullptr);
  sqlite3_step(s);
  const qint64 n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}


void ImportData(benchmark::State& state, const DataSet& data) {
  qint64 races = 0, entrants = 0, indexes = 0;
  QElapsedTimer wall;
  qint64 timed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const NewDatabase target;
    const QString& path = target.path;
    state.ResumeTiming();
    {
      Usage u;
      wall.start();
      Import(data, path, target.work);
      timed += wall.nsecsElapsed();
    }
    state.PauseTiming();
    indexes = IndexCount(path);
    std::tie(races, entrants) = RacesAndEntrants(path);
    state.ResumeTiming();
  }
  SetCounters(state, races, entrants);
  state.counters["indexes"] = static_cast<double>(indexes);
  g_importSeconds = static_cast<double>(timed) / 1e9 / static_cast<double>(state.iterations());
}
void BM_ImportYear(benchmark::State& state) { ImportData(state, TheYear()); }
BENCHMARK(BM_ImportYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The association's public files of the same calendar (publicdata.h)
// through reading, building and writing into an empty database: its time
// over BM_ImportYear's (run just before), and the peak of the resident
// memory over the import, which one day and the rolling history bound, not
// the year.
void BM_ImportPublicYear(benchmark::State& state) {
  const QStringList& files = benchpublic::YearFiles();
  pubdata::ImportSummary summary;
  qint64 timed = 0, peak = 0;
  QElapsedTimer wall;
  for (auto _ : state) {
    state.PauseTiming();
    const NewDatabase target;
    const qint64 before = testsupport::ResidentMemory();
    testsupport::ResetPeakMemory();
    state.ResumeTiming();
    {
      Usage u;
      wall.start();
      summary = benchpublic::Import(target.path, files);
      timed += wall.nsecsElapsed();
    }
    state.PauseTiming();
    peak = std::max(peak, testsupport::PeakMemory() - before);
    state.ResumeTiming();
  }
  SetCounters(state, summary.races, summary.entrants);
  state.counters["payouts"] = static_cast<double>(summary.payouts);
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["refused"] = summary.AnyRefused() ? 1 : 0;
  state.counters["peak MB"] = static_cast<double>(peak) / 1e6;
  if (g_importSeconds > 0) {
    state.counters["public/vendor"] =
        static_cast<double>(timed) / 1e9 / static_cast<double>(state.iterations()) / g_importSeconds;
  }
}
BENCHMARK(BM_ImportPublicYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The two imports of the year taken in turns, three of each, so that both
// meet the same load of a shared host: the fastest of each and their ratio.
void BM_ImportPublicOverVendorYear(benchmark::State& state) {
  const DataSet& data = TheYear();
  const QStringList& files = benchpublic::YearFiles();
  double publicWall = 0, vendorWall = 0;
  auto keepLeast = [](double& least, double seconds) {
    if (least == 0 || seconds < least) least = seconds;
  };
  for (auto _ : state) {
    for (int turn = 0; turn < 3; ++turn) {
      state.PauseTiming();
      const NewDatabase publicTarget, vendorTarget;
      state.ResumeTiming();
      QElapsedTimer wall;
      wall.start();
      benchpublic::Import(publicTarget.path, files);
      keepLeast(publicWall, static_cast<double>(wall.nsecsElapsed()) / 1e9);
      wall.start();
      Import(data, vendorTarget.path, vendorTarget.work);
      keepLeast(vendorWall, static_cast<double>(wall.nsecsElapsed()) / 1e9);
    }
  }
  state.counters["public s"] = publicWall;
  state.counters["vendor s"] = vendorWall;
  state.counters["public/vendor"] = publicWall / vendorWall;
}
BENCHMARK(BM_ImportPublicOverVendorYear)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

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

// The rows of a data set as the import writes them.
std::vector<TableRows> RowsOf(const DataSet& data) {
  const NewDatabase source;
  Import(data, source.path, source.work);
  return ReadAllRows(source.path);
}
// Those of the year and of the month, made once.
const std::vector<TableRows>& YearRows() {
  static const std::vector<TableRows> rows = RowsOf(TheYear());
  return rows;
}
const std::vector<TableRows>& MonthRows() {
  static const std::vector<TableRows> rows = RowsOf(TheMonth());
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

// The timed parts below are functions of their own, so that an instruction
// count can be limited to them (callgrind --toggle-collect=...).

// Writes the rows with SQLite alone into the database at `path`.
[[gnu::noinline]] void BareInsertRows(const QString& path, const std::vector<TableRows>& all) {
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
  sqlite3_close(db);
}

void BareInsert(benchmark::State& state, const std::vector<TableRows>& all) {
  qint64 races = 0, entrants = 0, indexes = 0;
  QElapsedTimer wall;
  qint64 timed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The program's file, schema and settings: its tables with every index
    // the import keeps up (the keys, the racers' races, the venue-days'
    // races), so that both sides write the same trees.
    const NewDatabase target;
    state.ResumeTiming();
    {
      Usage u;
      wall.start();
      BareInsertRows(target.path, all);
      timed += wall.nsecsElapsed();
    }
    state.PauseTiming();
    std::tie(races, entrants) = RacesAndEntrants(target.path);
    indexes = IndexCount(target.path);
    state.ResumeTiming();
  }
  SetCounters(state, races, entrants);
  state.counters["indexes"] = static_cast<double>(indexes);
  // The import's time over this one (the import ran just before).
  if (g_importSeconds > 0) {
    state.counters["import/bare"] =
        g_importSeconds / (static_cast<double>(timed) / 1e9 / static_cast<double>(state.iterations()));
  }
}
void BM_BareInsertYear(benchmark::State& state) { BareInsert(state, YearRows()); }
BENCHMARK(BM_BareInsertYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The import and the bare insert of the year taken in turns, five of each,
// so that both meet the same load of a shared host; which of the two goes
// first changes from turn to turn. The two benchmarks above run one after
// the other, and a host whose load changes between them moves their ratio
// by more than the import's own cost does.
//   import/bare         the fastest import's wall time over the fastest
//                       bare insert's
//   median import/bare  the median of the turns' ratios (each turn's two
//                       runs meet nearly the same load)
//   cpu import/bare     the least CPU time (user and system, every thread
//                       of the process) of each, one over the other: what
//                       the import costs whatever the host's load, its
//                       reading ahead and its totals' threads included
//   main import/bare    the least CPU time of the writing thread of each
double ProcessSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}
void BM_ImportOverBareYear(benchmark::State& state) {
  const DataSet& data = TheYear();
  const std::vector<TableRows>& all = YearRows();
  constexpr int kTurns = 5;
  // Per side: the least wall, process CPU and writing thread's CPU time.
  struct Least {
    double wall = 0, cpu = 0, main = 0;
  } import, bare;
  auto keepLeast = [](double& least, double seconds) {
    if (least == 0 || seconds < least) least = seconds;
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int turn = 0; turn < kTurns; ++turn) {
      state.PauseTiming();
      const NewDatabase importTarget, bareTarget;
      state.ResumeTiming();
      double importWall = 0, bareWall = 0;
      auto measure = [&](Least& least, double& wallOut, const auto& run) {
        QElapsedTimer wall;
        const double thread = ThreadSeconds(), cpu = ProcessSeconds();
        wall.start();
        run();
        wallOut = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        keepLeast(least.wall, wallOut);
        keepLeast(least.cpu, ProcessSeconds() - cpu);
        keepLeast(least.main, ThreadSeconds() - thread);
      };
      auto runImport = [&] {
        measure(import, importWall, [&] { Import(data, importTarget.path, importTarget.work); });
      };
      auto runBare = [&] { measure(bare, bareWall, [&] { BareInsertRows(bareTarget.path, all); }); };
      if (turn % 2 == 0) {
        runImport();
        runBare();
      } else {
        runBare();
        runImport();
      }
      ratios.push_back(importWall / bareWall);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["import s"] = import.wall;
  state.counters["bare s"] = bare.wall;
  state.counters["import/bare"] = import.wall / bare.wall;
  state.counters["median import/bare"] = ratios[ratios.size() / 2];
  state.counters["cpu import/bare"] = import.cpu / bare.cpu;
  state.counters["main import/bare"] = import.main / bare.main;
}
BENCHMARK(BM_ImportOverBareYear)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The same rows written through the database layer's record sets (AddNew,
// every field by its index, Update; one transaction): what any writer
// through the layer pays, before the import's own work.
// Writes the rows through the layer into the database at `path`.
[[gnu::noinline]] void LayerInsertRows(const QString& path, const std::vector<TableRows>& all,
                                       const std::vector<std::vector<vt::Variant>>& values) {
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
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

void LayerInsert(benchmark::State& state, const std::vector<TableRows>& all) {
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
    Usage u;
    LayerInsertRows(target.path, all, values);
  }
  SetCounters(state, Count(all, u"Ｔレース"), Count(all, u"Ｔ出走選手"));
}
void BM_LayerInsertYear(benchmark::State& state) { LayerInsert(state, YearRows()); }
BENCHMARK(BM_LayerInsertYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same three over the month, e.g. for instruction counts of the timed
// part alone (Import, BareInsertRows or LayerInsertRows):
//   valgrind --tool=callgrind --toggle-collect='*BareInsertRows*'
//       build/bench/bench_data --benchmark_filter=BareInsertMonth
void BM_ImportMonth(benchmark::State& state) { ImportData(state, TheMonth()); }
BENCHMARK(BM_ImportMonth)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
void BM_BareInsertMonth(benchmark::State& state) { BareInsert(state, MonthRows()); }
BENCHMARK(BM_BareInsertMonth)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
void BM_LayerInsertMonth(benchmark::State& state) { LayerInsert(state, MonthRows()); }
BENCHMARK(BM_LayerInsertMonth)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
