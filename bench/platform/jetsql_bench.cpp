// Speed of the SQL translator on long chains of Or and And, as condition
// texts grow: the time per term stays the same from 1,000 to 100,000 terms.
#include <benchmark/benchmark.h>

#include <QString>

#include "platform/jetsql.h"

namespace {

QString Chain(const char* glue, int terms) {
  QString sql = QStringLiteral("SELECT ＩＤ FROM Ｔ親 WHERE ＩＤ = 0");
  for (int i = 1; i < terms; ++i) {
    sql += QString::fromLatin1(glue) + QStringLiteral("ＩＤ = ") + QString::number(i);
  }
  return sql;
}

void BM_TranslateChain(benchmark::State& state, const char* glue) {
  const QString sql = Chain(glue, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vt::jetsql::Translate(sql));
  state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_TranslateChain, Or, " Or ")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TranslateChain, And, " And ")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
