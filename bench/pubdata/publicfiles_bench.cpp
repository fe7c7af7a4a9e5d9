// The parsers of the association's public texts and the test writer, on a
// generated race day of 12 venues (program and results, a few rarer shapes
// among the races) and a handbook of 1,600 racers. A year is some 730 day
// files and two handbooks.
//
//   build/bench/bench_pubdata --benchmark_filter='Public'

#include <benchmark/benchmark.h>

#include "platform/dayserial.h"
#include "pubdata/publicfiles.h"
#include "support/publicsamples.h"
#include "support/publictexts.h"

namespace {

const vtgen::GeneratedDay& SampleDay() {
  static const vtgen::GeneratedDay day = [] {
    vtgen::PublicDayOptions options;
    options.irregular = 0.02;
    return vtgen::GeneratedPublicDay(vt::ToSerial(2024, 5, 1), 1, options);
  }();
  return day;
}

void BM_PublicParseProgram(benchmark::State& state) {
  const QByteArray text = vtgen::ProgramText(SampleDay().program);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pubdata::ParseProgramFile(text, QStringLiteral("B240501.TXT")));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PublicParseProgram)->Unit(benchmark::kMicrosecond);

void BM_PublicParseResults(benchmark::State& state) {
  const QByteArray text = vtgen::ResultText(SampleDay().results);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pubdata::ParseResultFile(text, QStringLiteral("K240501.TXT")));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PublicParseResults)->Unit(benchmark::kMicrosecond);

void BM_PublicParseHandbook(benchmark::State& state) {
  const QByteArray text = vtgen::HandbookText(vtgen::GeneratedHandbook(2019, 2, 1600, 1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(pubdata::ParseHandbookFile(text, QStringLiteral("fan1904.txt")));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PublicParseHandbook)->Unit(benchmark::kMillisecond);

// The writer's share of a generated year: a day's program and results.
void BM_PublicWriteDay(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(vtgen::ProgramText(SampleDay().program));
    benchmark::DoNotOptimize(vtgen::ResultText(SampleDay().results));
  }
}
BENCHMARK(BM_PublicWriteDay)->Unit(benchmark::kMicrosecond);

void BM_PublicGenerateDay(benchmark::State& state) {
  quint32 seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vtgen::GeneratedPublicDay(vt::ToSerial(2024, 5, 1), ++seed));
}
BENCHMARK(BM_PublicGenerateDay)->Unit(benchmark::kMicrosecond);

}  // namespace
