// The value strategy counted by hand: the tickets worth the threshold,
// flat and Kelly stakes in 100-yen tickets, the caps of a race and a day,
// refunds, the figures per day and per odds band, the drawdown, the losing
// run and the bootstrap interval.

#include "analysis/valuebet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/combinedlive.h"
#include "support/learnmodels.h"
#include "support/valueodds.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

using valuebet::Bet;
using valuebet::Bettor;
using valuebet::Settings;

// A race's 単勝: the chances and the odds of boats 1..6, the boat that won
// and what its 単勝 paid per 100 yen.
struct TanshoRace {
  std::array<double, 6> chance{};
  std::array<double, 6> odds{};
  int winner = 1;
  qint64 paid = 0;
};

constexpr TanshoRace kRace{{0.5, 0.2, 0.1, 0.1, 0.05, 0.05}, {1.5, 6.0, 12.0, 8.0, 30.0, 10.0}, 2, 600};
// Expected values: 0.75, 1.2, 1.2, 0.8, 1.5, 0.5.

std::vector<Bet> Play(Bettor& bettor, double day, qint32 id, const TanshoRace& r,
                      std::array<bool, 6> refunded = {}) {
  market::Chances c;
  c.Tansho = r.chance;
  c.blnKnown[odds::kTansho - 1] = true;
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = r.odds[i];
  return bettor.Race(day, id, c, t, refunded, [&r](int intShoshiki, int intKumiban, qint64& lngPayout) {
    if (intShoshiki != 1 || intKumiban != r.winner) return false;
    lngPayout = r.paid;
    return true;
  });
}

Settings Tansho() {
  Settings s;
  s.intKinds = 1u << (odds::kTansho - 1);
  s.dblMinEV = 1.19;
  return s;
}

std::vector<std::pair<int, qint64>> Stakes(const std::vector<Bet>& bets) {
  std::vector<std::pair<int, qint64>> out;
  for (const Bet& b : bets) out.emplace_back(b.intKumiban, b.stake);
  return out;
}

TEST(ValueBettor, FlatStakesWithinTheCapsOfARaceAndADay) {
  Settings s = Tansho();
  s.lngFlatStake = 350;  // three tickets
  s.lngRaceCap = 800;
  s.lngDayCap = 1000;
  Bettor bettor(s);
  // Best value first (boat 5), then boats 2 and 3 at equal value by number;
  // the third cut to the 200 yen the race's cap leaves.
  std::vector<Bet> bets = Play(bettor, 45000, 450000101, kRace);
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 300}, {2, 300}, {3, 200}}));
  EXPECT_EQ(bets[1].payout, 1800);
  // The day's cap leaves 200 yen for the next race.
  TanshoRace lost = kRace;
  lost.winner = 1;
  bets = Play(bettor, 45000, 450000102, lost);
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 200}}));
  // A new day, a new day's cap; nothing wins.
  Play(bettor, 45001, 450010101, lost);
  // A race whose kind has no odds is not looked at.
  TanshoRace none = kRace;
  none.odds = {};
  EXPECT_TRUE(Play(bettor, 45001, 450010102, none).empty());

  const valuebet::Figures f = bettor.Finish();
  EXPECT_EQ(f.races, 3);
  EXPECT_EQ(f.betRaces, 3);
  EXPECT_EQ(f.bets, 7);
  EXPECT_EQ(f.hits, 1);
  EXPECT_EQ(f.stake, 1800);
  EXPECT_EQ(f.payout, 1800);
  EXPECT_DOUBLE_EQ(f.ret, 1.0);
  // 100,000 → +1,000 → −200 → −800: the peak 101,000, the low 100,000.
  EXPECT_EQ(f.maxDrawdown, 1000);
  EXPECT_EQ(f.finalBankroll, 100000);
  // After boat 2's hit: boat 3, boat 5, then the three of the last race.
  EXPECT_EQ(f.longestLosingRun, 5);
  ASSERT_EQ(f.days.size(), 2u);
  EXPECT_EQ(f.days[0].datDay, 45000);
  EXPECT_EQ(f.days[0].stake, 1000);
  EXPECT_EQ(f.days[0].payout, 1800);
  EXPECT_EQ(f.days[0].bankroll, 100800);
  EXPECT_EQ(f.days[1].stake, 800);
  EXPECT_EQ(f.days[1].bankroll, 100000);

  std::map<QString, std::array<qint64, 4>> bands;
  for (const valuebet::BandRow& b : f.bands) {
    if (b.bets > 0) bands[b.label] = {b.bets, b.hits, b.stake, b.payout};
  }
  EXPECT_EQ(bands, (std::map<QString, std::array<qint64, 4>>{{u"5～10倍"_s, {2, 1, 600, 1800}},
                                                             {u"10～20倍"_s, {2, 0, 400, 0}},
                                                             {u"20～50倍"_s, {3, 0, 800, 0}}}));
  EXPECT_EQ(f.bands.back().label, u"100倍～"_s);
}

TEST(ValueBettor, KellyStakesAFractionOfTheBankrollTheDayStartedWith) {
  Settings s = Tansho();
  s.blnKelly = true;
  s.lngRaceCap = s.lngDayCap = 0;
  Bettor bettor(s);
  // Kelly (p·o − 1) / (o − 1) of 100,000, a quarter of it, whole tickets:
  // boat 5 0.5 / 29 → 431 → 400; boat 2 0.2 / 5 → 1,000; boat 3 0.2 / 11 → 454 → 400.
  std::vector<Bet> bets = Play(bettor, 45000, 450000101, kRace);
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 400}, {2, 1000}, {3, 400}}));
  // The same day: still the bankroll it started with.
  bets = Play(bettor, 45000, 450000102, kRace);
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 400}, {2, 1000}, {3, 400}}));
  // The next day from 100,000 + 2 × (6,000 − 1,800) = 108,400: 467 → 400,
  // 1,084 → 1,000, 492 → 400; a refunded boat 3 is not staked.
  bets = Play(bettor, 45001, 450010101, kRace, {false, false, true, false, false, false});
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 400}, {2, 1000}}));
  EXPECT_EQ(bettor.Finish().days[1].bankroll, 108400 + 6000 - 1400);

  // An eighth of it: 215 → 200, 500, 227 → 200.
  s.dblKellyFraction = 0.125;
  Bettor eighth(s);
  EXPECT_EQ(Stakes(Play(eighth, 45000, 450000101, kRace)),
            (std::vector<std::pair<int, qint64>>{{5, 200}, {2, 500}, {3, 200}}));
}

TEST(ValueBettor, OnlyTheChosenKindsAreBetAndTheirPayoutsMatchedByKind) {
  Settings s;
  s.intKinds = 1u << (odds::kNirentan - 1);
  s.dblMinEV = 1.0;
  Bettor bettor(s);
  market::Chances c;
  c.Nirentan.fill(1.0 / 30);
  c.Tansho.fill(1.0 / 6);
  c.blnKnown[odds::kNirentan - 1] = c.blnKnown[odds::kTansho - 1] = true;
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (odds::OddsData& d : t.Odds2Tan) d.Odds = d.Kumiban == 12 ? 40.0 : 20.0;
  for (odds::OddsData& d : t.OddsTansho) d.Odds = 10.0;
  // Sorted by popularity: matched by combination all the same.
  odds::SortOddsByNinki(t.Odds2Tan);
  const std::vector<Bet> bets =
      bettor.Race(45000, 1, c, t, {}, [](int intShoshiki, int intKumiban, qint64& p) {
        p = 4000;
        return intShoshiki == 21 && intKumiban == 12;
      });
  ASSERT_EQ(bets.size(), 1u);
  EXPECT_EQ(bets[0].intRensho, odds::kNirentan);
  EXPECT_EQ(bets[0].intKumiban, 12);
  EXPECT_NEAR(bets[0].ev, 40.0 / 30, 1e-12);
  EXPECT_EQ(bets[0].payout, 4000);
}

// The threshold chosen walk-forward: three months of one 単勝 race each
// (vt::ToSerial(2024, m, 10)), boat 1 worth 1.2 (odds 6), boat 2 worth 1.2
// in January (odds 12) and 1.6 after (odds 16), the rest 0.5; the candidates
// 1.0 (boats 1 and 2) and 1.5 (boat 2 from February).
struct WalkMonths {
  std::array<int, 3> winner{1, 2, 1};  // of January, February, March
};

valuebet::ThresholdFigures Walk(const WalkMonths& w) {
  Settings s = Tansho();
  valuebet::ThresholdWalk walk(s, {1.5, 1.0});
  for (int m = 0; m < 3; ++m) {
    TanshoRace r{{0.2, 0.1, 0.1, 0.1, 0.1, 0.1}, {6, m == 0 ? 12.0 : 16.0, 5, 5, 5, 5}, w.winner[m], 0};
    r.paid = static_cast<qint64>(r.odds[static_cast<size_t>(r.winner - 1)] * 100);
    market::Chances c;
    c.Tansho = r.chance;
    c.blnKnown[odds::kTansho - 1] = true;
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = r.odds[i];
    const valuebet::Offer offer = valuebet::MakeOffer(100 + m, s.intKinds, walk.LowestThreshold(), c, t, {},
                                                      [&r](int intShoshiki, int intKumiban, qint64& p) {
                                                        p = r.paid;
                                                        return intShoshiki == 1 && intKumiban == r.winner;
                                                      });
    walk.Race(vt::ToSerial(2024, m + 1, 10), offer);
  }
  return walk.Finish();
}

std::vector<std::optional<double>> Chosen(const valuebet::ThresholdFigures& f) {
  std::vector<std::optional<double>> out;
  for (const valuebet::ThresholdMonth& m : f.months) out.push_back(m.threshold);
  return out;
}

TEST(ValueThresholdWalk, EachMonthBetByTheBestThresholdOfTheMonthsBefore) {
  const valuebet::ThresholdFigures f = Walk({});
  EXPECT_EQ(f.candidates, (std::vector<double>{1.0, 1.5}));
  // January: nothing before it, not bet. 1.0 staked 200 and got 600, 1.5
  // did not bet: February bet at 1.0, 200 staked, boat 2's 1,600 back. Up to
  // March 1.0 has 2,200 of 400 (5.5), 1.5 1,600 of 100 (16): March at 1.5,
  // 100 staked on boat 2, lost.
  ASSERT_EQ(f.months.size(), 3u);
  EXPECT_EQ(Chosen(f), (std::vector<std::optional<double>>{std::nullopt, 1.0, 1.5}));
  EXPECT_EQ(f.months[0].datFrom, vt::ToSerial(2024, 1, 1));
  EXPECT_EQ(f.months[0].stake, 0);
  EXPECT_EQ(f.months[1].stake, 200);
  EXPECT_EQ(f.months[1].payout, 1600);
  EXPECT_EQ(f.months[2].stake, 100);
  EXPECT_EQ(f.months[2].payout, 0);
  EXPECT_EQ(f.bets, 3);
  EXPECT_EQ(f.hits, 1);
  EXPECT_EQ(f.stake, 300);
  EXPECT_EQ(f.payout, 1600);
  EXPECT_DOUBLE_EQ(f.Return().value(), 1600.0 / 300);
  // Over the whole period 1.5 returned 1,600 of 200, 1.0 2,800 of 600: the
  // in-sample best is 1.5 at 8.0, flattering the 5.33 had walk-forward.
  EXPECT_EQ(f.bestThreshold, 1.5);
  EXPECT_DOUBLE_EQ(f.bestReturn.value(), 8.0);
}

TEST(ValueThresholdWalk, AMonthsOwnRacesNeverChooseItsThreshold) {
  // February won by boat 1 instead: February's choice stays 1.0 (its own
  // race changed what it returned, not what chose it); March's changes,
  // 1.0 now ahead with 1,200 of 400 against 0 of 100.
  const valuebet::ThresholdFigures f = Walk({{1, 1, 1}});
  EXPECT_EQ(Chosen(f), (std::vector<std::optional<double>>{std::nullopt, 1.0, 1.0}));
  EXPECT_EQ(f.months[1].payout, 600);
  EXPECT_EQ(f.stake, 400);
  EXPECT_EQ(f.payout, 1200);
  EXPECT_EQ(f.bestThreshold, 1.0);
  // January and February lost: both at 0 before March, a tie to the lower.
  EXPECT_EQ(Chosen(Walk({{3, 3, 2}})), (std::vector<std::optional<double>>{std::nullopt, 1.0, 1.0}));
}

TEST(ValueThresholdWalk, CandidatesAreTheFixedGridAndTheUsers) {
  const std::vector<double> grid = valuebet::ThresholdCandidates(1.2);
  ASSERT_EQ(grid.size(), 11u);
  EXPECT_DOUBLE_EQ(grid.front(), 1.0);
  EXPECT_DOUBLE_EQ(grid.back(), 2.0);
  const std::vector<double> mine = valuebet::ThresholdCandidates(1.25);
  ASSERT_EQ(mine.size(), 12u);
  EXPECT_DOUBLE_EQ(mine[3], 1.25);
  EXPECT_DOUBLE_EQ(valuebet::ThresholdCandidates(0.8).front(), 0.8);
}

TEST(ValueBootstrap, SeededAndReproducible) {
  std::vector<valuebet::DayRow> days;
  for (int d = 0; d < 200; ++d) days.push_back({45000.0 + d, 1000, d % 3 == 0 ? 2700 : 100, 0});
  const auto a = valuebet::BootstrapReturn(days, 1000, 7);
  EXPECT_EQ(valuebet::BootstrapReturn(days, 1000, 7), a);
  EXPECT_NE(valuebet::BootstrapReturn(days, 1000, 8), a);
  // The whole return (0.967) lies inside, the interval some width around it.
  const double whole = (67 * 2700 + 133 * 100) / 200000.0;
  EXPECT_LT(a.first, whole);
  EXPECT_GT(a.second, whole);
  EXPECT_GT(a.second - a.first, 0.2);
  EXPECT_LT(a.second - a.first, 0.8);
  // Days that all return the same: no width.
  std::vector<valuebet::DayRow> same(30, {45000, 500, 600, 0});
  EXPECT_EQ(valuebet::BootstrapReturn(same, 1000, 1), std::make_pair(1.2, 1.2));
  EXPECT_EQ(valuebet::BootstrapReturn({}, 1000, 1), std::make_pair(0.0, 0.0));
}

TEST(ValueKinds, ParsedFromTheirNames) {
  EXPECT_EQ(valuebet::ParseKinds(u"3連単,2連単"_s), valuebet::kDefaultKinds);
  EXPECT_EQ(valuebet::ParseKinds(u"３連単、単勝,複勝"_s), (1u << 3) | (1u << 5) | (1u << 6));
  QString bad;
  EXPECT_FALSE(valuebet::ParseKinds(u"3連単,4連単"_s, &bad));
  EXPECT_EQ(bad, u"4連単"_s);
  EXPECT_FALSE(valuebet::ParseKinds(u","_s));
}

// The weights the odds window combines a race by are the back-test's of the
// race's month walked forward: the races fitted on are each predicted by the
// model of their own month (fitted on the month before), not by the model in
// force, in the window as in the back-test.
TEST(ValueCombinedLive, TheWindowsWeightsAreTheBackTestsWalkedForward) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
  walktest::WriteWinnerMonths(
      path, {{2023, 12, 1, 2, firstTwo}, {2024, 1, 1, 2, firstTwo}, {2024, 2, 1, 2, firstTwo}}, 10, 12);
  yosotest::UseRaceDatabase(path);
  valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29),
                         {.skill = 1.5, .noise = 0.7, .seed = 3, .payouts = true});
  const qint16 savedMode = basData::intYosoMode;
  basData::intYosoMode = basYosoLearn::kLearnMode;
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, 0.3));
  combined::ForgetLiveModels();

  // The back-test walked forward by one month.
  valuebet::Request request;
  request.datFrom = vt::ToSerial(2024, 2, 1);
  request.datTo = vt::ToSerial(2024, 2, 29);
  request.blnCombined = true;
  request.intCombinedMonths = 1;
  request.intModelMonths = 1;
  request.intModelMinRaces = 200;
  yosorun::SilentProgress progress;
  const walkforward::Plan plan =
      walkforward::Fit(valuebet::FitFrom(request), request.datTo, 1, progress, 200);
  request.modelOf = plan.ModelOf();
  const valuebet::Result result = valuebet::Run(request, progress);
  // The window, for a race of February 14.
  combined::SetLiveFitSpec({.intMonths = 1, .intModelMonths = 1, .minRaces = 200, .modelMinRaces = 200});
  const combined::LiveModel live = combined::LiveModelFor(vt::ToSerial(2024, 2, 14));

  combined::SetLiveFitSpec({});
  combined::ForgetLiveModels();
  basYosoLearn::InstallModel(nullptr);
  basData::intYosoMode = savedMode;
  yosotest::CloseRaceDatabase();

  ASSERT_EQ(result.months.size(), 1u);
  ASSERT_TRUE(result.months[0].weights.has_value());
  ASSERT_TRUE(live.weights.has_value());
  EXPECT_EQ(live.races, result.months[0].races);
  EXPECT_EQ(live.races, 240);
  EXPECT_GT(live.weights->stage[0].market, 0.3);  // the market weighs in
  EXPECT_EQ(live.weights, result.months[0].weights);
}

}  // namespace
