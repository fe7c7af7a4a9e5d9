// Reading the vendor's record files, and making them for tests.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "data/vtxFormat.h"
#include "platform/cab.h"
#include "platform/dayserial.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

namespace {

const double kFirstDay = vt::ToSerial(2024, 5, 1);

// One day at every venue racing: generating the records.
void BM_GenerateRaceDay(benchmark::State& state) {
  const vtgen::VendorData data(1);
  double day = kFirstDay;
  for (auto _ : state) benchmark::DoNotOptimize(data.RaceDayFile(day++));
}
BENCHMARK(BM_GenerateRaceDay)->Unit(benchmark::kMillisecond);

// Packing a day's record file into a cabinet (test support).
void BM_PackRaceDay(benchmark::State& state) {
  const QByteArray vtx = vtgen::EncodeRaceFile(vtgen::VendorData(1).RaceDayFile(kFirstDay));
  for (auto _ : state) benchmark::DoNotOptimize(vtgen::MakeCab({{QStringLiteral("R20240501.vtx"), vtx}}));
  state.SetBytesProcessed(state.iterations() * vtx.size());
}
BENCHMARK(BM_PackRaceDay)->Unit(benchmark::kMillisecond);

// Unpacking a day's archive as the import does.
void BM_UnpackRaceDay(benchmark::State& state) {
  const QByteArray vtx = vtgen::EncodeRaceFile(vtgen::VendorData(1).RaceDayFile(kFirstDay));
  QTemporaryDir dir;
  const QString archive = vtgen::WriteArchive(dir.path(), QStringLiteral("R20240501"), vtx);
  for (auto _ : state) benchmark::DoNotOptimize(vt::CabExtractRecordFiles(archive, dir.path()));
  state.SetBytesProcessed(state.iterations() * vtx.size());
}
BENCHMARK(BM_UnpackRaceDay)->Unit(benchmark::kMillisecond);

// Reading a day's record file into records.
void BM_ReadRaceFile(benchmark::State& state) {
  const QByteArray vtx = vtgen::EncodeRaceFile(vtgen::VendorData(1).RaceDayFile(kFirstDay));
  for (auto _ : state) benchmark::DoNotOptimize(vtx::ReadRaceFile(vtx));
  state.SetBytesProcessed(state.iterations() * vtx.size());
}
BENCHMARK(BM_ReadRaceFile)->Unit(benchmark::kMicrosecond);

// A year of archives as the import benchmark reads them.
void BM_WriteYearDataSet(benchmark::State& state) {
  const vtgen::VendorData data(1);
  for (auto _ : state) {
    QTemporaryDir dir;
    benchmark::DoNotOptimize(data.WriteDataSet(dir.path(), kFirstDay, kFirstDay + 364));
  }
}
BENCHMARK(BM_WriteYearDataSet)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
