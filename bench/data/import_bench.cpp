// The racer and meeting imports into a new race database.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "data/basImport.h"
#include "data/raceschema.h"
#include "support/dbtesting.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

namespace {

// Imports the record file `bytes` into a new race database per iteration
// (making the database is not timed).
template <class Import>
void ImportIntoNewDatabase(benchmark::State& state, const QByteArray& bytes, qint64 records, Import import) {
  QTemporaryDir dir;
  const QString path = vtgen::WriteRecordFile(dir.path(), QStringLiteral("file"), bytes);
  for (auto _ : state) {
    state.PauseTiming();
    testing_db::TempDatabase db;
    raceschema::CreateTables(db.Db());
    RecordingImportHost host;
    state.ResumeTiming();
    import(db.Db(), path, host);
  }
  state.SetItemsProcessed(state.iterations() * records);
}

// A racer file of some 1,600 racers (profiles and term statistics).
void BM_ImportSenshuFile(benchmark::State& state) {
  const vtx::SenshuFile file = vtgen::VendorData(1).RacerFile(2024, 1);
  ImportIntoNewDatabase(state, vtgen::EncodeSenshuFile(file), file.records.size(),
                        basImport::ImportSenshuFile);
}
BENCHMARK(BM_ImportSenshuFile)->Unit(benchmark::kMillisecond);

// The same file again over the rows of its first import (every row edited).
void BM_ReimportSenshuFile(benchmark::State& state) {
  const vtx::SenshuFile file = vtgen::VendorData(1).RacerFile(2024, 1);
  QTemporaryDir dir;
  const QString path =
      vtgen::WriteRecordFile(dir.path(), QStringLiteral("S2024A"), vtgen::EncodeSenshuFile(file));
  testing_db::TempDatabase db;
  raceschema::CreateTables(db.Db());
  RecordingImportHost host;
  basImport::ImportSenshuFile(db.Db(), path, host);
  for (auto _ : state) basImport::ImportSenshuFile(db.Db(), path, host);
  state.SetItemsProcessed(state.iterations() * file.records.size());
}
BENCHMARK(BM_ReimportSenshuFile)->Unit(benchmark::kMillisecond);

// The meetings of a month.
void BM_ImportKaisaiFile(benchmark::State& state) {
  const vtx::KaisaiFile file = vtgen::VendorData(1).ScheduleFile(2024, 5);
  ImportIntoNewDatabase(state, vtgen::EncodeKaisaiFile(file), file.records.size(),
                        basImport::ImportKaisaiFile);
}
BENCHMARK(BM_ImportKaisaiFile)->Unit(benchmark::kMillisecond);

}  // namespace
