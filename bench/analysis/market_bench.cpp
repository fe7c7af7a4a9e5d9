// The market beside the back-test and the market's analysis over one
// generated year of the shared five-year database (support/benchdatabase.h,
// 2023), every finished race given final odds of all seven kinds (random,
// a few combinations without odds): the stored odds of the year read and
// reduced for the back-test (one scan), the back-test's run with and
// without the market beside it, and the market's analysis (item 26) of the
// year.
//
//   build/bench/bench_analysis --benchmark_filter=Market
//
// Each run first makes the database (about a minute) and stores the odds.
//
// Measured once (Release, a loaded 8-processor machine, 52,056 races): the
// store's scan of the year 470 ms, LoadOdds 560 ms, the back-test 1.52 s
// without the market and 2.14 s with it, the market's analysis 800 ms.
// The analysis keeps its counts of whole runs of days: run again (the
// repetitions after the first) it reads them, 30 ms on two processors.

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <array>
#include <vector>

#include "analysis/accounttally.h"
#include "analysis/analyzemarket.h"
#include "analysis/markettally.h"
#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "support/benchdatabase.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

const double kFrom = vt::ToSerial(2023, 1, 1);
const double kTo = vt::ToSerial(2023, 12, 31);

// The database in use, with the year's odds stored once.
void OpenWithOdds() {
  static const bool done = [] {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    std::vector<qint32> ids;
    vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
        u"SELECT レースＩＤ FROM Ｔレース WHERE 競走成績 = True And レースＩＤ Between "_s +
            QString::number(static_cast<qint64>(kFrom) * 10000) + u" And "_s +
            QString::number(static_cast<qint64>(kTo) * 10000 + 9999) + u';',
        vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(static_cast<qint32>(rs.Fields(0).Value().toInt64()));
    rs.Close();
    QRandomGenerator rng(11);
    const odds::BetKindSet all = odds::BetKindSet::All();
    odds::OddsTables t;
    basData::RaceDatabase.BeginTrans();
    for (const qint32 id : ids) {
      odds::InitOddsTable(t);
      for (int k = 1; k <= 7; ++k) {
        for (odds::OddsData& d : t.Table(k)) {
          if (rng.bounded(50) == 0) continue;  // no odds
          d.Odds = 1.0 + rng.bounded(5000) / 10.0;
          if (k == odds::kKakurenfuku || k == odds::kFukusho) d.OddsMax = d.Odds.value() * 1.8;
        }
      }
      finalodds::StoreRace(basData::RaceDatabase, id, t, all, vt::null);
    }
    basData::RaceDatabase.CommitTrans();
    return true;
  }();
  (void)done;
}

void BM_MarketLoadOddsYear(benchmark::State& state) {
  OpenWithOdds();
  for (auto _ : state) {
    account::MarketTally market;
    market.LoadOdds(basData::RaceDatabase, kFrom, kTo);
    benchmark::DoNotOptimize(market.OddsRaces);
  }
}
BENCHMARK(BM_MarketLoadOddsYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The back-test of the year on every processor, with the market beside it
// (1) or without (0).
void BM_MarketBackTestYear(benchmark::State& state) {
  OpenWithOdds();
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  clsJokenRace joken;
  yosorun::RunSpec spec;
  spec.strListSQL = account::MakeResultSQL(joken, kFrom, kTo);
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  yosorun::SilentProgress progress;
  const bool withMarket = state.range(0) != 0;
  qint64 oddsRaces = 0;
  for (auto _ : state) {
    account::Tally tally;
    account::MarketTally market;
    if (withMarket) market.LoadOdds(basData::RaceDatabase, kFrom, kTo);
    yosorun::RunRaces(testsupport::PredictedByStored(spec), progress, [&](yosorun::YosoRace& race) {
      tally.TallyRace(race);
      if (withMarket) market.TallyRace(race);
    });
    oddsRaces = market.OddsRaces;
    benchmark::DoNotOptimize(tally.KindShukei[0].HitTicketCount);
  }
  state.counters["odds_races"] = static_cast<double>(oddsRaces);
}
BENCHMARK(BM_MarketBackTestYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarketAnalysisYear(benchmark::State& state) {
  OpenWithOdds();
  vt::FlexGrid grid;
  clsJokenRace race;
  clsJokenData data;
  analyze::AnalyzeState s{grid, race, data};
  s.DataNumber = analyze::kMarketItem;
  s.datFrom = kFrom;
  s.datTo = kTo;
  qint64 races = 0;
  for (auto _ : state) {
    const analyze::MarketTable t = analyze::TallyMarket(s);
    races = t[0][analyze::kNinkiBands].Races;
  }
  state.counters["races"] = static_cast<double>(races);
}
BENCHMARK(BM_MarketAnalysisYear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
namespace {
// The store's scan of the year alone, for comparison with LoadOdds.
void BM_MarketScanYear(benchmark::State& state) {
  OpenWithOdds();
  for (auto _ : state) {
    qint64 n = 0;
    finalodds::ScanRaces(basData::RaceDatabase, basFunction::GetRaceIDFrom(kFrom),
                         basFunction::GetRaceIDTo(kTo), [&n](const finalodds::StoredOdds&) { ++n; });
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_MarketScanYear)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
