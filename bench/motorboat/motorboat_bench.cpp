// The motor/boat windows' work on the shared five-year database
// (support/benchdatabase.h): the statistics of one motor over its use
// period and over the five years, its history over the use period, and the
// ranking of a venue's motors over the five years as the ranking window
// reads it (offscreen grids, no window).
//
//   build/bench/bench_motorboat
//
// Each run first makes the database (about a minute); the figures are per
// operation.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/globals_db.h"
#include "motorboat/mbsenreki.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/benchviews.h"

namespace {

using namespace Qt::StringLiterals;

// The database in use and the motor of the last race's first boat, with
// its use period at the end of the data.
struct Setup {
  qint16 jyo = 0, number = 0;
  double useStart = 0, firstDay = 0, lastDay = 0;
  Setup() {
    const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);
    firstDay = five.firstDay;
    lastDay = five.lastDay;
    const vtbench::LastRaceMotor m = vtbench::MotorOfLastRace(lastDay);
    jyo = m.jyo;
    number = m.number;
    useStart = m.useStart;
  }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}

void Statistics(benchmark::State& state, double datFrom, double datTo) {
  const Setup& s = TheSetup();
  state.counters["rows"] = vtbench::MotorStatistics(state, s.jyo, s.number, datFrom, datTo);
}

void BM_StatisticsOfTheUsePeriod(benchmark::State& state) {
  Statistics(state, TheSetup().useStart, TheSetup().lastDay);
}
BENCHMARK(BM_StatisticsOfTheUsePeriod)->Unit(benchmark::kMillisecond);

// A linked period over the five years: the same number's earlier motors too.
void BM_StatisticsOfFiveYears(benchmark::State& state) {
  Statistics(state, TheSetup().firstDay, TheSetup().lastDay);
}
BENCHMARK(BM_StatisticsOfFiveYears)->Unit(benchmark::kMillisecond);

void BM_HistoryOfTheUsePeriod(benchmark::State& state) {
  const Setup& s = TheSetup();
  vt::FlexGrid grd;
  mbsenreki::InitGrid(grd, 1);
  std::vector<mbsenreki::SenrekiLink> links;
  for (auto _ : state) {
    mbsenreki::ClearGrid(grd, links);
    mbsenreki::ShowSenreki(grd, links, 1, s.jyo, s.number, s.useStart, s.lastDay);
  }
  state.counters["races"] = static_cast<double>(links.size());
}
BENCHMARK(BM_HistoryOfTheUsePeriod)->Unit(benchmark::kMillisecond);

void BM_RankingOfFiveYears(benchmark::State& state) {
  const Setup& s = TheSetup();
  vtbench::MotorRanking(state, s.jyo, s.firstDay, s.lastDay, s.useStart);
}
BENCHMARK(BM_RankingOfFiveYears)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
