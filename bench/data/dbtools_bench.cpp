// The database tools on a generated five-year race database (2019 to 2023,
// imported from the vendor's archives once, then copied for each run):
// the compaction of the database in use against SQLite's own VACUUM of the
// same file, and the deletion of the oldest two years.
//
//   build/bench/bench_data --benchmark_filter='FiveYears'
//
// Making the database takes a few minutes and some 1.5 GB in the temporary
// folder.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/dbcompact.h"
#include "data/dbdelete.h"
#include "data/opendatabase.h"
#include "platform/dayserial.h"
#include "support/vendordata.h"

namespace {

// The five years imported into a race database, made once.
struct FiveYears {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("five.mdb"));
  qint64 bytes = 0;
  FiveYears() {
    vtgen::ImportDataSet(path, 1, vt::ToSerial(2019, 1, 1), vt::ToSerial(2023, 12, 31), 2);
    bytes = QFile(path).size();
  }
};

const FiveYears& TheFiveYears() {
  static const FiveYears data;
  return data;
}

// A fresh copy of the five years for one run.
struct Copy {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("DezaZavo.mdb"));
  Copy() { QFile::copy(TheFiveYears().path, path); }
};

void Counters(benchmark::State& state) {
  state.counters["MB"] = static_cast<double>(TheFiveYears().bytes) / 1e6;
}

// The program's compaction: the database in use closed, compacted into its
// work file, checked, put in place, opened again, its races counted.
void BM_CompactFiveYears(benchmark::State& state) {
  TheFiveYears();
  for (auto _ : state) {
    state.PauseTiming();
    const Copy copy;
    basData::strDatabase = copy.path;
    basData::lngUseDatabase = 1;
    if (!basModule::OpenDatabase(copy.path)) state.SkipWithError("cannot open");
    state.ResumeTiming();
    dbcompact::CompactDatabaseInUse();
    state.PauseTiming();
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
    state.ResumeTiming();
  }
  Counters(state);
}
BENCHMARK(BM_CompactFiveYears)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// SQLite's own VACUUM of the same file, opened as the database layer opens
// its files.
void BM_SqliteVacuumFiveYears(benchmark::State& state) {
  TheFiveYears();
  for (auto _ : state) {
    state.PauseTiming();
    const Copy copy;
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(copy.path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY; VACUUM;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  Counters(state);
}
BENCHMARK(BM_SqliteVacuumFiveYears)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// Meetings and races of 2019 and 2020 and the racer terms up to 2020's
// second, in one transaction, and the file closed (its log written back).
void BM_DeleteOldestTwoYearsOfFiveYears(benchmark::State& state) {
  TheFiveYears();
  for (auto _ : state) {
    state.PauseTiming();
    const Copy copy;
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(copy.path, true);
    state.ResumeTiming();
    dbdelete::DeleteOldData(db, {true, 2020, 12, true, 2020, 2});
    db.Close();
  }
  Counters(state);
}
BENCHMARK(BM_DeleteOldestTwoYearsOfFiveYears)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
