// The plan of a year's final odds download (2023 of the five generated
// years): the races with results, their sale flags and the kinds held, in
// two queries. The dialog asks its question (how many pages, how long) from
// it before anything is asked, on the window's thread; the goal is under
// 200 ms for a year, with none of its odds held and with half of its races'
// ３連単 held. (The parse and write of the pages is the store's benchmark;
// the download itself waits the interval between requests.)
//
//   build/bench/bench_pubdata --benchmark_filter=OddsPlan

#include <benchmark/benchmark.h>

#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "pubdata/oddsdownload.h"
#include "support/benchdatabase.h"

namespace {

using namespace Qt::StringLiterals;

const double kFirst = vt::ToSerial(2023, 1, 1);
const double kLast = vt::ToSerial(2023, 12, 31);

vt::Database& Db() {
  static vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
  return db;
}

// Every other finished race of the year gets its ３連単 stored, once.
void HoldHalf(vt::Database& db) {
  static bool done = false;
  if (done) return;
  done = true;
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  for (odds::OddsData& d : tables.Odds3Tan) d.Odds = 12.3;
  odds::BetKindSet kinds{};
  kinds.set(odds::kSanrentan);
  const std::vector<pubdata::PlannedOddsRace> plan =
      pubdata::PlanOddsDownload(db, kFirst, kLast, {}, kLast + 1);
  db.BeginTrans();
  for (size_t i = 0; i < plan.size(); i += 2) {
    finalodds::StoreRace(db, plan[i].lngRaceID, tables, kinds, vt::null);
  }
  db.CommitTrans();
}

void BM_OddsPlanYear(benchmark::State& state) {
  vt::Database& db = Db();
  if (state.range(0) == 1) HoldHalf(db);
  size_t races = 0;
  int requests = 0;
  for (auto _ : state) {
    const std::vector<pubdata::PlannedOddsRace> plan =
        pubdata::PlanOddsDownload(db, kFirst, kLast, {}, kLast + 1);
    races = plan.size();
    requests = pubdata::OddsRequests(plan);
    benchmark::DoNotOptimize(plan.data());
  }
  state.counters["races"] = static_cast<double>(races);
  state.counters["requests"] = requests;
}
BENCHMARK(BM_OddsPlanYear)->ArgName("half_held")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
