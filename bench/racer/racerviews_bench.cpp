// The racer history, rankings and meeting entrants on the shared five-year
// database (support/benchdatabase.h, 2019-2023):
//  - the rankings over the five years without conditions: the totals read
//    in parts at once (wall time counts; CPU time is the calling thread's),
//    one name seek per racer, the fill and the sort;
//  - one racer's history over the five years: the query and the fill;
//  - the entrants of a venue-day: header, list, fill, sort and the motor
//    and boat marks.
//
//   build/bench/bench_racer --benchmark_filter='Rancking|Senreki|Member'

#include <benchmark/benchmark.h>

#include <vector>

#include "common/clsJoken.h"
#include "platform/dbscan.h"
#include "platform/flexgrid.h"
#include "racer/racermember.h"
#include "racer/racerrancking.h"
#include "racer/racersenreki.h"
#include "racerbench.h"
#include "support/benchviews.h"

namespace {

using namespace Qt::StringLiterals;

void BM_RanckingFiveYears(benchmark::State& state) {
  racerbench::TheSetup();
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  vtbench::RacerRanking(state, five.firstDay, five.lastDay);
}
BENCHMARK(BM_RanckingFiveYears)->Unit(benchmark::kMillisecond);

// The rankings' figures over the last `days` days of the data, without
// conditions or for women with 5 to 30 starts, read by the one grouped
// query (way 0), in vt::ScanPartCount() parts (way 1) or as the window
// reads them (way 2): each period's pair, and what was chosen, in one run.
//   build/bench/bench_racer --benchmark_filter=RanckingPeriod
void BM_RanckingPeriod(benchmark::State& state) {
  racerbench::TheSetup();
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  const double from = five.lastDay - static_cast<double>(state.range(0)) + 1;
  clsJokenSenshu senshu;
  clsJokenRace race;
  clsJokenData data;
  if (state.range(1) != 0) {
    senshu.SetJokenList(3, 2, true);
    data.SetJokenText(1, 1, u"5"_s);
    data.SetJokenText(1, 2, u"30"_s);
  }
  senshu.MakeSQL();
  race.MakeSQL();
  data.MakeSQL();
  const int ways[] = {racerrancking::kOneQuery, vt::ScanPartCount(), racerrancking::kChooseParts};
  const int parts = ways[state.range(2)];
  size_t racers = 0;
  for (auto _ : state) {
    racers = racerrancking::ReadPeriodRancking(basData::RaceDatabase, from, five.lastDay, senshu, race, data,
                                               parts)
                 .size();
  }
  state.counters["racers"] = static_cast<double>(racers);
  state.counters["parts"] = parts == racerrancking::kChooseParts
                                ? racerrancking::PeriodRanckingParts(from, five.lastDay, senshu)
                                : parts;
}
BENCHMARK(BM_RanckingPeriod)
    ->ArgNames({"days", "women5to30", "way"})
    ->ArgsProduct({{31, 365, 1826}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SenrekiFiveYears(benchmark::State& state) {
  const racerbench::Setup& s = racerbench::TheSetup();
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  vt::FlexGrid grid;
  racersenreki::InitGrid(grid);
  size_t next = 0, races = 0;
  for (auto _ : state) {
    const std::vector<racersenreki::SenrekiLine> lines =
        racersenreki::ReadSenreki(basData::RaceDatabase, s.racers[next], five.firstDay, five.lastDay);
    racersenreki::PrintSenreki(grid, lines);
    races += lines.size();
    next = (next + 1) % s.racers.size();
  }
  state.counters["races/racer"] = static_cast<double>(races) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SenrekiFiveYears)->Unit(benchmark::kMillisecond);

void BM_MemberVenueDay(benchmark::State& state) {
  racerbench::TheSetup();
  // The venue-days of the last week of the data.
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  std::vector<std::pair<double, int>> days;
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
      u"SELECT 日付, 場コード FROM Ｔ開催日 WHERE 日付 >= %1 ORDER BY 日付, 場コード"_s.arg(five.lastDay - 6),
      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext())
    days.push_back({rs.Fields(0).Value().toDouble(), rs.Fields(1).Value().toInt()});
  rs.Close();
  vt::FlexGrid kaisai, grid;
  racermember::InitKaisaiGrid(kaisai);
  racermember::InitGrid(grid);
  size_t next = 0, racers = 0;
  for (auto _ : state) {
    const auto [day, jyo] = days[next];
    racermember::PrintKaisai(kaisai, racermember::ReadKaisai(basData::RaceDatabase, day, jyo));
    const std::vector<racermember::MemberRow> rows = racermember::ReadMember(basData::RaceDatabase, day, jyo);
    std::vector<racermember::MemberSenshu> records;
    for (const racermember::MemberRow& r : rows) records.push_back(r.rec);
    grid.SetRedraw(false);
    racermember::PrintMember(grid, rows, day);
    racermember::SortGrid(grid, 9, 2);
    const racermember::MarkMB marks = racermember::ReadMarkMB(basData::RaceDatabase, jyo, day, records);
    for (size_t i = 0; i < marks.marks.size(); ++i) {
      racermember::ColourMB(grid, static_cast<int>(i) + 1, 0, marks.marks[i][0]);
      racermember::ColourMB(grid, static_cast<int>(i) + 1, 1, marks.marks[i][1]);
    }
    grid.SetRedraw(true);
    racers += rows.size();
    next = (next + 1) % days.size();
  }
  state.counters["racers/day"] = static_cast<double>(racers) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MemberVenueDay)->Unit(benchmark::kMillisecond);

}  // namespace
