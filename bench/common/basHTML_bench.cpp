// Walking a page element by element with basHTML::GetNextTag: an ordinary
// pre-race page of about 100 KB (every row, every cell of each row) and a
// hostile reply as large as a text reply may be (4 MiB of bare "<td>" cells,
// no closing tag anywhere), walked cell by cell and read by the pre-race
// page reader. Figures per page.
//
//   build/bench/bench_common --benchmark_filter=PageScan

#include <benchmark/benchmark.h>

#include "common/basHTML.h"
#include "data/sitepage.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "prerace/racepages.h"
#include "support/preracepages.h"

namespace {

using namespace Qt::StringLiterals;

QString OrdinaryPage() {
  testsupport::BeforeInfoPage page;
  while (page.strPad.size() < 95000)
    page.strPad += u"<div class=\"menu\"><a href=\"/owpc/pc/race/index\">レース一覧</a></div>\n"_s;
  return page.Page();
}

// 4 MiB of text (two bytes a character would be twice that as UTF-16).
QString BareCells() { return u"<td>"_s.repeated(vt::limits::kTextReply / 4); }

qsizetype WalkCells(const QString& page) {
  qsizetype cells = 0;
  qint32 p = 1;
  for (QString tr = basHTML::GetNextTag(page, u"TR"_s, p); !tr.isEmpty(); tr = basHTML::GetNextTag(page, u"TR"_s, p)) {
    qint32 q = 1;
    for (QString td = basHTML::GetNextTag(tr, u"TD"_s, q); !td.isEmpty(); td = basHTML::GetNextTag(tr, u"TD"_s, q))
      ++cells;
  }
  return cells;
}

void BM_PageScanOrdinary(benchmark::State& state) {
  const QString page = OrdinaryPage();
  for (auto _ : state) benchmark::DoNotOptimize(WalkCells(page));
  state.counters["KB"] = page.size() / 1024.0;
}
BENCHMARK(BM_PageScanOrdinary)->Unit(benchmark::kMicrosecond);

void BM_PageScanBareCells(benchmark::State& state) {
  const QString page = u"<tr>"_s + BareCells();
  for (auto _ : state) benchmark::DoNotOptimize(WalkCells(page));
  state.counters["KB"] = page.size() / 1024.0;
}
BENCHMARK(BM_PageScanBareCells)->Unit(benchmark::kMillisecond);

// The pre-race page with its first weight cell replaced by the bare cells.
void BM_PageScanBareCellsBeforeInfo(benchmark::State& state) {
  testsupport::BeforeInfoPage page;
  page.boats[0].strWeight = BareCells();
  const QString html = page.Page();
  prerace::BeforeInfoTable table;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(prerace::ReadBeforeInfo(sitepage::Page(html), 2, table));
    } catch (const vt::VbError&) {
    }
  }
  state.counters["KB"] = html.size() / 1024.0;
}
BENCHMARK(BM_PageScanBareCellsBeforeInfo)->Unit(benchmark::kMillisecond);

}  // namespace
