// The readers of the official site's pages on hand-written pages padded to
// about 100 KB, as the site's pages are: the race's own pre-race page, an
// earlier race's pre-race page and its result page. Figures per page.
//
//   build/bench/bench_prerace --benchmark_filter=Read

#include <benchmark/benchmark.h>

#include "prerace/racepages.h"
#include "data/sitepage.h"
#include "support/preracepages.h"

namespace {

using namespace Qt::StringLiterals;

QString Padding(qsizetype size = 95000) {
  QString pad;
  while (pad.size() < size)
    pad += u"<div class=\"menu\"><a href=\"/owpc/pc/race/index\">レース一覧</a></div>\n"_s;
  return pad;
}

QString BeforePage() {
  testsupport::BeforeInfoPage page;
  page.strPad = Padding();
  page.boats[2].parts = {u"リング×２"_s, u"キャリボ"_s};
  return page.Page();
}

QString ResultPage(qsizetype pad = 95000) {
  testsupport::RaceResultPage page;
  page.strPad = Padding(pad);
  page.starts[2].strCell = u".15　まくり"_s;
  return page.Page();
}

void BM_ReadBeforeInfo(benchmark::State& state) {
  const QString html = BeforePage();
  prerace::BeforeInfoTable table;
  for (auto _ : state) benchmark::DoNotOptimize(prerace::ReadBeforeInfo(sitepage::Page(html), 2, table));
  state.counters["KB"] = html.size() / 1024.0;
}
BENCHMARK(BM_ReadBeforeInfo)->Unit(benchmark::kMicrosecond);

void BM_ReadZenhanBeforeInfo(benchmark::State& state) {
  const QString html = BeforePage();
  prerace::InputZenhan zenhan;
  zenhan.Teiban = 3;
  for (auto _ : state) benchmark::DoNotOptimize(prerace::ReadZenhanBeforeInfo(sitepage::Page(html), zenhan));
}
BENCHMARK(BM_ReadZenhanBeforeInfo)->Unit(benchmark::kMicrosecond);

void BM_ReadRaceResult(benchmark::State& state) {
  const QString html = ResultPage();
  prerace::InputZenhan zenhan;
  zenhan.Teiban = 3;
  int chakujun = 0;
  for (auto _ : state) benchmark::DoNotOptimize(prerace::ReadRaceResult(sitepage::Page(html), zenhan, chakujun));
  state.counters["KB"] = html.size() / 1024.0;
}
BENCHMARK(BM_ReadRaceResult)->Unit(benchmark::kMicrosecond);

// The race's own result page as the race day's run reads it, all six boats
// at once: a page as the site writes it, and one of about 9.4 MB (a site
// gone wrong), read in one pass whatever its size.
void BM_ReadRaceResults(benchmark::State& state) {
  const QString html = ResultPage(state.range(0));
  std::array<prerace::InputZenhan, 6> zenhan;
  std::array<int, 6> chakujun{};
  for (auto _ : state) benchmark::DoNotOptimize(prerace::ReadRaceResults(sitepage::Page(html), zenhan, chakujun));
  state.counters["KB"] = html.size() / 1024.0;
}
BENCHMARK(BM_ReadRaceResults)->Arg(95000)->Arg(9000000)->Unit(benchmark::kMillisecond);

}  // namespace
