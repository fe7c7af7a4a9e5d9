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
#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>

#include "analysis/analyzedata.h"
#include "analysis/frmAnalyze.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// The window on the database in use, made once (hidden: no main window).
frmAnalyze& Window() {
  static frmAnalyze* f = [] {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    frmAnalyze::ShowForm();
    return dynamic_cast<frmAnalyze*>(ChildForm::FindByTag(u"frmAnalyze"_s));
  }();
  return *f;
}

// The item chosen in the chooser, as the user picks it.
void ChooseItem(frmAnalyze& f, qint16 item) {
  if (f.DataNumber() == item) return;
  testsupport::WhenShown(u"frmAnalyzeSelect"_s, [item](QWidget* d) {
    const int k = item > 100 ? 1 : 0;
    d->findChild<QTabBar*>(u"tabData"_s)->setCurrentIndex(k);
    auto* grd = d->findChild<vt::FlexGrid*>(u"grdList"_s + QString::number(k + 1));
    // The list marks a row when its current row changes: move away first.
    const int row = item > 100 ? item - 100 : item;
    grd->Select(row == 1 ? 2 : 1, 0);
    grd->Select(row, 0);
    d->findChild<QPushButton*>(u"cmdSelect"_s)->click();
  });
  f.findChild<QPushButton*>(u"cmdDataSelect"_s)->click();
}

void BM_Click(benchmark::State& state, qint16 item, int months) {
  frmAnalyze& f = Window();
  ChooseItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  const double from = months == 0 ? five.firstDay : vt::AddMonths(five.lastDay, -months) + 1;
  f.findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(vt::SerialToDate(from));
  f.findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(vt::SerialToDate(five.lastDay));
  QPushButton* run = f.findChild<QPushButton*>(u"cmdShukei"_s);
  for (auto _ : state) run->click();
  // The count of the total row's first cell (of the data items, which have
  // no total row, the starts of all rows), to show the run was real.
  const vt::FlexGrid& grd = *f.findChild<vt::FlexGrid*>(u"grdResult"_s);
  double counted = grd.ValueMatrix(grd.Rows() - 1, 1);
  if (analyze::IsDataItem(item)) {
    for (int r = 1; r < grd.Rows() - 1; ++r) counted += grd.ValueMatrix(r, 1);
  }
  state.counters["counted"] = counted;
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
