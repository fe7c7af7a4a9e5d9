// The race-data analysis window on the shared five-year database
// (support/benchdatabase.h): from the click on "集計実行" to the filled
// result grid, for item 1 (the places by entry course over the entrants),
// item 13 (the ３連単 payouts in 51 bands), item 101 (the entrants by 勝率 in
// one grouped query) and item 18 (the ３連単 combinations: full fields
// counted once, smaller fields by the self-joins), over the last six months
// of the data (the window's default length) and over all five years.
//
//   build/bench/bench_analysis
//
// Each run first makes the database (about a minute).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include "analysis/frmAnalyze.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/benchviews.h"

namespace {

using namespace Qt::StringLiterals;

// The window on the database in use, made once (hidden: no main window).
frmAnalyze& Window() {
  static frmAnalyze& f = []() -> frmAnalyze& {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    return vtbench::AnalyzeWindow();
  }();
  return f;
}

void BM_Click(benchmark::State& state, qint16 item, int months) {
  frmAnalyze& f = Window();
  vtbench::ChooseAnalyzeItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  vtbench::ChooseAnalyzePeriod(f, five.firstDay, five.lastDay, months);
  QPushButton* run = f.findChild<QPushButton*>(u"cmdShukei"_s);
  for (auto _ : state) run->click();
  state.counters["counted"] = vtbench::AnalyzeCounted(f, item);
}
BENCHMARK_CAPTURE(BM_Click, item1_six_months, 1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item1_five_years, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item13_six_months, 13, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item13_five_years, 13, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item101_six_months, 101, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item101_five_years, 101, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item18_six_months, 18, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Click, item18_five_years, 18, 0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
