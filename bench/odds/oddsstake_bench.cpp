// The odds window's layouts of the normal view, which run on every redraw
// (goal: under 2 ms for the four), and the target-profit distribution over
// 120 targets with a profit it cannot reach (goal: under 50 ms).
//
//   build/bench/bench_odds --benchmark_filter='Layout|Mokuhyo'

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "odds/oddslayouts.h"
#include "odds/oddsstake.h"
#include "platform/flexgrid.h"
#include "platform/vberror.h"
#include "support/benchmain.h"

namespace {

void BM_LayoutNormalView(benchmark::State& state) {
  std::vector<std::unique_ptr<vt::FlexGrid>> owned;
  odds::OddsGrids grids;
  for (vt::FlexGrid** g :
       {&grids.grdTime, &grids.grd3Rentan, &grids.grd3Renfuku, &grids.grd2Rentan, &grids.grd2Renfuku,
        &grids.grdWide, &grids.grdTanFuku, &grids.grdTeiban, &grids.grdAnalyze1, &grids.grdAnalyze2}) {
    owned.push_back(std::make_unique<vt::FlexGrid>());
    *g = owned.back().get();
    odds::InitOddsGridLook(**g);
    owned.back()->show();
  }
  odds::LayoutOddsView(grids, 1);  // the other view's flags and sizes first
  for (auto _ : state) {
    odds::LayoutOddsView(grids, 0);
    if (state.range(0) != 0) QApplication::processEvents();  // the one repaint of each grid
  }
}
// 0: the layouts alone; 1: with the repaints they cause.
BENCHMARK(BM_LayoutNormalView)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every ３連単 a target, odds 200.0 to 319.0 (composite odds about 2.2): the
// target profit of 9,999,900 cannot be reached within the stake cap.
void BM_MokuhyoRiekiUnreachable(benchmark::State& state) {
  odds::TicketList base;
  for (int i = 0; i < 120; ++i) {
    basData::TohyoFunaken t;
    t.Rensho = 4;
    t.Kumiban = static_cast<qint16>(123 + i);
    t.Odds = 200.0 + i;
    t.HaibunTaisho = true;
    base.push_back(t);
  }
  for (auto _ : state) {
    odds::TicketList list = base;
    try {
      odds::DistributeStakes(list, odds::kMokuhyoRieki, false, odds::kMaxTohyogaku);
    } catch (const vt::VbError&) {
    }
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_MokuhyoRiekiUnreachable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
