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

// A racer file of some 1,600 racers (profiles and term statistics).
void BM_ImportSenshuFile(benchmark::State& state) {
  const vtgen::VendorData data(1);
  const vtx::SenshuFile file = data.RacerFile(2024, 1);
  QTemporaryDir dir;
  const QString path =
      vtgen::WriteRecordFile(dir.path(), QStringLiteral("S2024A"), vtgen::EncodeSenshuFile(file));
  for (auto _ : state) {
    state.PauseTiming();
    testing_db::TempDatabase db;
    raceschema::CreateTables(db.Db());
    RecordingImportHost host;
    state.ResumeTiming();
    basImport::ImportSenshuFile(db.Db(), path, host);
  }
  state.SetItemsProcessed(state.iterations() * file.records.size());
}
BENCHMARK(BM_ImportSenshuFile)->Unit(benchmark::kMillisecond);

// The same file again over the rows of its first import (every row edited).
void BM_ReimportSenshuFile(benchmark::State& state) {
  const vtgen::VendorData data(1);
  const vtx::SenshuFile file = data.RacerFile(2024, 1);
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
  const vtgen::VendorData data(1);
  const vtx::KaisaiFile file = data.ScheduleFile(2024, 5);
  QTemporaryDir dir;
  const QString path =
      vtgen::WriteRecordFile(dir.path(), QStringLiteral("K202405"), vtgen::EncodeKaisaiFile(file));
  for (auto _ : state) {
    state.PauseTiming();
    testing_db::TempDatabase db;
    raceschema::CreateTables(db.Db());
    RecordingImportHost host;
    state.ResumeTiming();
    basImport::ImportKaisaiFile(db.Db(), path, host);
  }
  state.SetItemsProcessed(state.iterations() * file.records.size());
}
BENCHMARK(BM_ImportKaisaiFile)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
