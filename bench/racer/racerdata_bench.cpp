// The racer data window on the shared five-year database
// (support/benchdatabase.h, 2019-2023): ShowForm of a racer with the latest
// 60 months aggregated (intRacerNormal 2), which reads the profile and the
// term list, aggregates every race of the racer in the span and fills all
// grids of the window under the main window; and the aggregation alone.
//
//   build/bench/bench_racer
//
// Each run first makes the database (about a minute); the figures are per
// racer, taken in turn from the first 50 racers of the data.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

#include "app/mdiMain.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "prediction/TheoryIni.h"
#include "racer/frmRacerData.h"
#include "racer/racershukei.h"
#include "racerbench.h"
#include "support/benchmain.h"

namespace {

using namespace Qt::StringLiterals;
using racerbench::Setup;
using racerbench::TheSetup;

void BM_ShowForm60Months(benchmark::State& state) {
  Setup& s = TheSetup();
  basModule::LoadTheoryIni();
  auto* main = new mdiMain;
  main->show();
  QApplication::processEvents();
  basData::intRacerNormal = 2;
  basData::intRacerNormalSpan = 60;
  size_t next = 0;
  for (auto _ : state) {
    // Another racer each time: the one shown is not loaded again.
    frmRacerData::ShowForm(s.racers[next]);
    next = (next + 1) % s.racers.size();
  }
  // Closing the main window closes the database; the next benchmark opens
  // it again.
  main->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
}
BENCHMARK(BM_ShowForm60Months)->Unit(benchmark::kMillisecond);

void BM_ShukeiSeiseki60Months(benchmark::State& state) {
  Setup& s = TheSetup();
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  size_t next = 0;
  qint64 starts = 0;
  for (auto _ : state) {
    starts +=
        racershukei::ShukeiSeiseki(basData::RaceDatabase, s.racers[next], five.firstDay, five.lastDay, 1)
            .total.lngShusso;
    next = (next + 1) % s.racers.size();
  }
  state.counters["starts/racer"] = static_cast<double>(starts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShukeiSeiseki60Months)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
