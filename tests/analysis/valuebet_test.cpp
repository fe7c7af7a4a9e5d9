// The value strategy counted by hand: the tickets worth the threshold,
// flat and Kelly stakes in 100-yen tickets, the caps of a race and a day,
// the bankroll, refunds, the closing order of a day, the figures per day and
// per odds band, the drawdown, the losing run and the bootstrap interval.

#include "analysis/valuebet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>
#include <map>
#include <ostream>
#include <span>

#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/combinedlive.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/inforce.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/learnmodels.h"
#include "support/testpredictor.h"
#include "support/testsession.h"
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
// The same won by boat 1, which is not bet.
constexpr TanshoRace kLost{kRace.chance, kRace.odds, 1, 0};

// The race's chances and 単勝 odds, and what its 単勝 paid.
void TanshoMarket(const TanshoRace& r, market::Chances& c, odds::OddsTables& t) {
  c.Tansho = r.chance;
  c.blnKnown.set(odds::kTansho);
  odds::InitOddsTable(t);
  for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = r.odds[i];
}
valuebet::PayoutLookup TanshoPaid(const TanshoRace& r) {
  return [&r](int intShoshiki, int intKumiban, qint64& lngPayout) {
    if (intShoshiki != 1 || intKumiban != r.winner) return false;
    lngPayout = r.paid;
    return true;
  };
}

std::vector<Bet> Play(Bettor& bettor, double day, qint32 id, const TanshoRace& r,
                      std::array<bool, 6> refunded = {}) {
  market::Chances c;
  odds::OddsTables t;
  TanshoMarket(r, c, t);
  return bettor.Race(day, id, c, t, refunded, TanshoPaid(r));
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
  const TanshoRace& lost = kLost;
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
  EXPECT_DOUBLE_EQ(f.ret.value(), 1.0);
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
  EXPECT_EQ(f.days[0].bets, 4);
  EXPECT_EQ(f.days[0].hits, 1);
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

TEST(ValueBettor, KellyStakesAFractionOfTheBankrollBeforeTheRace) {
  Settings s = Tansho();
  s.blnKelly = true;
  s.lngRaceCap = s.lngDayCap = 0;
  Bettor bettor(s);
  // Kelly (p·o − 1) / (o − 1) of 100,000, a quarter of it, whole tickets:
  // boat 5 0.5 / 29 → 431 → 400; boat 2 0.2 / 5 → 1,000; boat 3 0.2 / 11 → 454 → 400.
  std::vector<Bet> bets = Play(bettor, 45000, 450000101, kRace);
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 400}, {2, 1000}, {3, 400}}));
  // The same day from 104,200: 449 → 400, 1,042 → 1,000, 473 → 400.
  bets = Play(bettor, 45000, 450000102, kRace);
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 400}, {2, 1000}, {3, 400}}));
  // The next day from 108,400: 467 → 400, 1,084 → 1,000, 492 → 400; boat 3,
  // refunded after the start, keeps its stake and is paid it back.
  bets = Play(bettor, 45001, 450010101, kRace, {false, false, true, false, false, false});
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 400}, {2, 1000}, {3, 400}}));
  EXPECT_TRUE(bets[2].refund);
  EXPECT_EQ(bets[2].payout, 400);
  const valuebet::Figures f = bettor.Finish();
  EXPECT_EQ(f.days[1].bankroll, 108400 + 6000 + 400 - 1800);
  EXPECT_EQ(f.refunds, 1);
  EXPECT_EQ(f.hits, 3);

  // An eighth of it: 215 → 200, 500, 227 → 200.
  s.dblKellyFraction = 0.125;
  Bettor eighth(s);
  EXPECT_EQ(Stakes(Play(eighth, 45000, 450000101, kRace)),
            (std::vector<std::pair<int, qint64>>{{5, 200}, {2, 500}, {3, 200}}));
}

// Four boats at chance 0.6 and odds 3 (worth 1.8): each alone a Kelly share
// of (1.8 − 1) / 2 = 0.4 of the bankroll, 1.6 together.
constexpr TanshoRace kRich{{0.6, 0.6, 0.6, 0.6, 0.01, 0.01}, {3, 3, 3, 3, 3, 3}, 1, 300};

TEST(ValueBettor, TheKellyStakesOfARaceAreSizedTogether) {
  Settings s = Tansho();
  s.blnKelly = true;
  s.dblKellyFraction = 0.5;
  s.lngRaceCap = s.lngDayCap = 0;
  Bettor bettor(s);
  // Scaled to 1 together, a quarter each, half of it: 12,500 a boat, 50,000
  // in all, half the bankroll (alone, 20,000 each would stake 80 %).
  const std::vector<Bet> bets = Play(bettor, 45000, 450000101, kRich);
  EXPECT_EQ(Stakes(bets),
            (std::vector<std::pair<int, qint64>>{{1, 12500}, {2, 12500}, {3, 12500}, {4, 12500}}));
}

TEST(ValueBettor, AKellyStakeIsSizedOnTheBankrollLeftBeforeItsRace) {
  Settings s = Tansho();
  s.blnKelly = true;
  s.dblKellyFraction = 1;
  s.lngBankroll = 10000;
  s.lngRaceCap = s.lngDayCap = 0;
  Bettor bettor(s);
  // Boat 1 alone, worth 1.5 at odds 3: 0.25 of 10,000, lost; the same day's
  // next race 0.25 of the 7,500 left (1,875 → 1,800), not of the 10,000 the
  // day began with.
  TanshoRace one{{0.5, 0, 0, 0, 0, 0}, {3, 3, 3, 3, 3, 3}, 2, 300};
  EXPECT_EQ(Stakes(Play(bettor, 45000, 1, one)), (std::vector<std::pair<int, qint64>>{{1, 2500}}));
  EXPECT_EQ(Stakes(Play(bettor, 45000, 2, one)), (std::vector<std::pair<int, qint64>>{{1, 1800}}));
  EXPECT_EQ(bettor.Finish().finalBankroll, 5700);
}

// 1,000 yen, 300 a ticket, three tickets a race, every one lost: 900 the
// first race, the 100 left the second, then nothing: the run stops.
TEST(ValueBettor, NoStakeBeyondTheBankrollAndARunThatGoesBrokeStops) {
  Settings s = Tansho();
  s.lngFlatStake = 300;
  s.lngBankroll = 1000;
  s.lngRaceCap = s.lngDayCap = 0;
  Bettor bettor(s);
  const TanshoRace& lost = kLost;
  EXPECT_EQ(Stakes(Play(bettor, 45000, 1, lost)),
            (std::vector<std::pair<int, qint64>>{{5, 300}, {2, 300}, {3, 300}}));
  EXPECT_EQ(Stakes(Play(bettor, 45000, 2, lost)), (std::vector<std::pair<int, qint64>>{{5, 100}}));
  EXPECT_TRUE(Play(bettor, 45001, 3, kRace).empty());
  const valuebet::Figures f = bettor.Finish();
  EXPECT_EQ(f.finalBankroll, 0);
  EXPECT_EQ(f.stake, 1000);
  EXPECT_EQ(f.races, 2);
  EXPECT_EQ(f.datBroke, 45000);
  for (const valuebet::DayRow& d : f.days) EXPECT_GE(d.bankroll, 0);
  // A bankroll that never runs out says so by no day.
  Bettor rich(Tansho());
  Play(rich, 45000, 1, lost);
  EXPECT_FALSE(rich.Finish().datBroke.has_value());
}

// A run at the largest bankroll, at full Kelly, on a boat worth 90 times
// its stake that wins every race: its bankroll grows a hundredfold a race
// (once past 64 bits, a stake of -7.2e18), but no race stakes more than
// the bound, so that every stake and every sum stays a whole positive yen.
TEST(ValueBettor, AtTheLargestBankrollNoStakeOrSumOverflows) {
  Settings s = Tansho();
  s.blnKelly = true;
  s.dblKellyFraction = 1;
  s.lngBankroll = valuebet::kMaxBankroll;
  s.lngRaceCap = s.lngDayCap = 0;
  EXPECT_NO_THROW(valuebet::CheckSettings(s));
  Bettor bettor(s);
  const TanshoRace sure{{0.9, 0.02, 0.02, 0.02, 0.02, 0.02}, {100, 1, 1, 1, 1, 1}, 1, 10000};
  for (int race = 0; race < 200; ++race) {
    const std::vector<Bet> bets = Play(bettor, 45000 + race / 12, 450000000 + race, sure);
    ASSERT_EQ(bets.size(), 1u) << race;
    EXPECT_GT(bets[0].stake, 0) << race;
    EXPECT_LE(bets[0].stake, valuebet::kMaxBankroll) << race;
    EXPECT_GT(bets[0].payout, 0) << race;
  }
  const valuebet::Figures f = bettor.Finish();
  EXPECT_GT(f.stake, 0);
  EXPECT_GT(f.payout, f.stake);
  EXPECT_GT(f.finalBankroll, valuebet::kMaxBankroll);
  for (const valuebet::DayRow& d : f.days) {
    EXPECT_GT(d.stake, 0);
    EXPECT_GT(d.payout, 0);
    EXPECT_GT(d.bankroll, 0);
  }
  ASSERT_TRUE(f.ret.has_value());
  EXPECT_NEAR(*f.ret, 100, 1e-9);
}

// The caps are shared out before the result is known: boat 5, the best
// value, refunded after the start, keeps its share of a race's cap of 200
// yen and is paid it back; boat 3 gets nothing.
TEST(ValueBettor, ARefundedTicketKeepsItsStakeUnderABindingCap) {
  Settings s = Tansho();
  s.lngRaceCap = 200;
  Bettor bettor(s);
  const std::vector<Bet> bets = Play(bettor, 45000, 1, kRace, {false, false, false, false, true, false});
  EXPECT_EQ(Stakes(bets), (std::vector<std::pair<int, qint64>>{{5, 100}, {2, 100}}));
  EXPECT_TRUE(bets[0].refund);
  EXPECT_EQ(bets[0].payout, 100);
  EXPECT_EQ(bets[1].payout, 600);
  const valuebet::Figures f = bettor.Finish();
  EXPECT_EQ(f.bets, 2);
  EXPECT_EQ(f.hits, 1);
  EXPECT_EQ(f.refunds, 1);
  EXPECT_EQ(f.payout, 700);
  EXPECT_EQ(f.finalBankroll, 100000 - 200 + 700);
}

// A ticket is bet when its value reaches the threshold as the odds window
// shows it: 0.166 × 6 = 0.996 shows 1.00.
TEST(ValueBettor, AValueThatShowsAsTheThresholdIsBet) {
  Settings s = Tansho();
  s.dblMinEV = 1.0;
  Bettor bettor(s);
  TanshoRace r{{0.166, 0.1, 0.1, 0.1, 0.1, 0.1}, {6, 2, 2, 2, 2, 2}, 1, 600};
  const std::vector<Bet> bets = Play(bettor, 45000, 1, r);
  ASSERT_EQ(bets.size(), 1u);
  EXPECT_EQ(bets[0].intKumiban, 1);
  EXPECT_NEAR(bets[0].ev, 0.996, 1e-12);
  // 0.994 shows 0.99: not bet.
  r.chance[0] = 0.1657;
  EXPECT_TRUE(Play(bettor, 45000, 2, r).empty());
}

// 拡連複 and 複勝 pay within a range: a ticket is valued, bet and banded by
// the lower bound, what is sure to be paid.
struct RangeCase {
  const char* name;
  int kind;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ValueRangeKinds : public testing::TestWithParam<RangeCase> {};

TEST_P(ValueRangeKinds, AreBetAtTheLowerBound) {
  const int k = GetParam().kind;
  Settings s;
  s.intKinds = 1u << (k - 1);
  s.dblMinEV = 1.0;
  Bettor bettor(s);
  market::Chances c;
  c.blnKnown.set(k);
  std::fill(c.Table(k).begin(), c.Table(k).end(), 0.3);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // The first combination 2.0 - 9.0 (worth 0.6 to 2.7), the second 4.0 - 6.0
  // (1.2 to 1.8), every other 1.0 - 20.0 (0.3 to 6.0).
  const std::span<odds::OddsData> table = t.Table(k);
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].Odds = i == 0 ? 2.0 : i == 1 ? 4.0 : 1.0;
    table[i].OddsMax = i == 0 ? 9.0 : i == 1 ? 6.0 : 20.0;
  }
  const qint16 second = table[1].Kumiban;
  const std::vector<Bet> bets = bettor.Race(45000, 1, c, t, {}, [&](int, int intKumiban, qint64& p) {
    p = 500;
    return intKumiban == second;
  });
  ASSERT_EQ(bets.size(), 1u);
  EXPECT_EQ(bets[0].intKumiban, second);
  EXPECT_DOUBLE_EQ(bets[0].odds, 4.0);
  EXPECT_NEAR(bets[0].ev, 1.2, 1e-12);
  const valuebet::Figures f = bettor.Finish();
  EXPECT_EQ(f.bands[1].label, u"2～5倍"_s);
  EXPECT_EQ(f.bands[1].bets, 1);
  EXPECT_EQ(f.payout, 500);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ValueRangeKinds,
                         testing::Values(RangeCase{"Kakurenfuku", odds::kKakurenfuku},
                                         RangeCase{"Fukusho", odds::kFukusho}),
                         [](const testing::TestParamInfo<RangeCase>& i) {
                           return std::string(i.param.name);
                         });

// The largest drawdown is the largest fall from a peak, wherever it lies:
// 100,000 → 99,400 (a fall of 600) → 102,100 → 101,800 (300) at the end.
TEST(ValueBettor, TheLargestDrawdownIsTheDeepestFallNotTheLast) {
  Settings s = Tansho();
  s.lngFlatStake = 100;
  Bettor bettor(s);
  const TanshoRace& lost = kLost;
  Play(bettor, 45000, 1, lost);  // 300 lost
  Play(bettor, 45000, 2, lost);  // 300 lost: 99,400
  TanshoRace won = kRace;
  won.winner = 5;
  won.paid = 3000;
  Play(bettor, 45001, 3, won);   // 3,000 back of 300: 102,100
  Play(bettor, 45001, 4, lost);  // 101,800
  const valuebet::Figures f = bettor.Finish();
  EXPECT_EQ(f.finalBankroll, 101800);
  EXPECT_EQ(f.maxDrawdown, 600);
}

// A day's races are bet in the order they close: with a day's cap of one
// race's tickets, the race of venue 24 that closes first takes it, though the
// race of venue 01 comes first by race.
TEST(ValueBook, ADaysRacesAreBetInClosingOrder) {
  Settings s = Tansho();
  s.lngDayCap = 300;
  std::vector<qint32> bet;
  valuebet::ValueBook book(s, [&bet](const Bet& b) { bet.push_back(b.lngRaceID); });
  const auto offer = [](qint32 id, double closing) {
    market::Chances c;
    c.Tansho = kRace.chance;
    c.blnKnown.set(odds::kTansho);
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = kRace.odds[i];
    valuebet::Offer o = valuebet::MakeOffer(id, 1u << (odds::kTansho - 1), 1.19, c, t, {},
                                            [](int, int, qint64&) { return false; });
    o.datClosing = closing;
    return o;
  };
  const double day = vt::ToSerial(2024, 5, 10);
  const qint32 venue01 = 101, venue02 = 201, venue24 = 2401;  // venue, race
  book.Race(day, offer(venue01, day + 15.0 / 24));
  book.Race(day, offer(venue02, std::numeric_limits<double>::infinity()));
  book.Race(day, offer(venue24, day + 10.5 / 24));
  EXPECT_TRUE(bet.empty());  // bet when the day ends
  book.Race(day + 1, offer(102, day + 1 + 15.0 / 24));
  EXPECT_EQ(bet, (std::vector<qint32>{venue24, venue24, venue24}));
  book.Finish();
  EXPECT_EQ(bet.size(), 6u);
  const valuebet::Figures f = book.figures();
  EXPECT_EQ(f.races, 4);
  EXPECT_EQ(f.betRaces, 2);
}

TEST(ValueBettor, OnlyTheChosenKindsAreBetAndTheirPayoutsMatchedByKind) {
  Settings s;
  s.intKinds = 1u << (odds::kNirentan - 1);
  s.dblMinEV = 1.0;
  Bettor bettor(s);
  market::Chances c;
  c.Nirentan.fill(1.0 / 30);
  c.Tansho.fill(1.0 / 6);
  c.blnKnown.set(odds::kNirentan);
  c.blnKnown.set(odds::kTansho);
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

// The offer of a 単勝 race at a threshold.
valuebet::Offer TanshoOffer(qint32 id, double dblMinEV, const TanshoRace& r,
                            std::array<bool, 6> refunded = {}) {
  market::Chances c;
  odds::OddsTables t;
  TanshoMarket(r, c, t);
  return valuebet::MakeOffer(id, Tansho().intKinds, dblMinEV, c, t, refunded, TanshoPaid(r));
}

valuebet::ThresholdFigures Walk(const WalkMonths& w) {
  Settings s = Tansho();
  valuebet::ThresholdWalk walk(s, {1.5, 1.0});
  for (int m = 0; m < 3; ++m) {
    TanshoRace r{{0.2, 0.1, 0.1, 0.1, 0.1, 0.1}, {6, m == 0 ? 12.0 : 16.0, 5, 5, 5, 5}, w.winner[m], 0};
    r.paid = static_cast<qint64>(r.odds[static_cast<size_t>(r.winner - 1)] * 100);
    walk.Race(vt::ToSerial(2024, m + 1, 10), TanshoOffer(100 + m, walk.LowestThreshold(), r));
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

// A ticket refunded is paid its stake back but is no hit, in the months
// walked forward as in the strategy's own figures: February, bet at 1.0,
// loses boat 1 and has boat 2 refunded after the start.
TEST(ValueThresholdWalk, ARefundIsNoHit) {
  Settings s = Tansho();
  valuebet::ThresholdWalk walk(s, {1.0});
  for (int m = 0; m < 2; ++m) {
    const TanshoRace r{{0.2, 0.1, 0.1, 0.1, 0.1, 0.1}, {6, 12, 5, 5, 5, 5}, m == 0 ? 1 : 3, 500};
    walk.Race(vt::ToSerial(2024, m + 1, 10),
              TanshoOffer(100 + m, walk.LowestThreshold(), r, {false, m == 1, false, false, false, false}));
  }
  const valuebet::ThresholdFigures f = walk.Finish();
  ASSERT_EQ(f.months.size(), 2u);
  EXPECT_EQ(f.months[1].threshold, 1.0);
  EXPECT_EQ(f.months[1].bets, 2);
  EXPECT_EQ(f.months[1].stake, 200);
  EXPECT_EQ(f.months[1].payout, 100);
  EXPECT_EQ(f.months[1].hits, 0);
  EXPECT_EQ(f.hits, 0);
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
  for (int d = 0; d < 200; ++d)
    days.push_back({45000.0 + d, 1000, d % 3 == 0 ? 2700 : 100, 0, 1, d % 3 == 0});
  const auto a = valuebet::BootstrapReturn(days, 1000, 7).value();
  EXPECT_EQ(valuebet::BootstrapReturn(days, 1000, 7), a);
  EXPECT_NE(valuebet::BootstrapReturn(days, 1000, 8), a);
  // Days without a stake tell nothing of the return: added, they change
  // nothing.
  std::vector<valuebet::DayRow> idle = days;
  for (int d = 0; d < 200; ++d) idle.push_back({46000.0 + d, 0, 0, 0, 0, 0});
  EXPECT_EQ(valuebet::BootstrapReturn(idle, 1000, 7), a);
  // The whole return (0.967) lies inside, the interval some width around it.
  const double whole = (67 * 2700 + 133 * 100) / 200000.0;
  EXPECT_LT(a.first, whole);
  EXPECT_GT(a.second, whole);
  EXPECT_GT(a.second - a.first, 0.2);
  EXPECT_LT(a.second - a.first, 0.8);
  // Days that all return the same: no width.
  std::vector<valuebet::DayRow> same(30, {45000, 500, 600, 0, 1, 1});
  EXPECT_EQ(valuebet::BootstrapReturn(same, 1000, 1), std::make_pair(1.2, 1.2));
  // No day bet: no interval.
  EXPECT_FALSE(valuebet::BootstrapReturn({}, 1000, 1).has_value());
  EXPECT_FALSE(valuebet::BootstrapReturn(std::vector<valuebet::DayRow>(5), 1000, 1).has_value());
}

// A period with one betting day among twenty: the interval is that day's
// return, not pulled to 0 by draws that missed it.
TEST(ValueBootstrap, APeriodWithOneBettingDay) {
  Settings s = Tansho();
  Bettor bettor(s);
  TanshoRace nothing = kRace;
  nothing.chance = {};
  for (int d = 0; d < 20; ++d) Play(bettor, 45000 + d, 1 + d, d == 7 ? kRace : nothing);
  const valuebet::Figures f = bettor.Finish();
  ASSERT_EQ(f.days.size(), 20u);
  EXPECT_DOUBLE_EQ(f.ret.value(), 2.0);  // 600 back of 300
  EXPECT_DOUBLE_EQ(f.ciLo.value(), 2.0);
  EXPECT_DOUBLE_EQ(f.ciHi.value(), 2.0);
  // No stake at all: no return and no interval, not 0 %.
  Bettor idle(s);
  Play(idle, 45000, 1, nothing);
  const valuebet::Figures none = idle.Finish();
  EXPECT_EQ(none.races, 1);
  EXPECT_FALSE(none.ret.has_value());
  EXPECT_FALSE(none.ciLo.has_value());
  EXPECT_FALSE(none.bands[0].Return().has_value());
}

TEST(ValueKinds, TheDefaultIsTheKindsTheHelpNames) {
  // The lists themselves are read by odds::ParseBetKindList (its cases:
  // tests/data/oddstables_test.cpp); its bits are the strategy's kinds.
  EXPECT_EQ(odds::ParseBetKindList(u"3連単,2連単"_s), valuebet::kDefaultKinds);
  EXPECT_EQ(odds::ParseBetKindList(u"３連単、単勝,複勝"_s), (1u << 3) | (1u << 5) | (1u << 6));
}

// Puts in use a database at `path` of three months (December 2023 to
// February 2024) whose winners the learned model can read, with final odds
// and payouts from January: what the combined runs fit their weights on.
void UseMonthsWithFinalOdds(const QString& path) {
  const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
  walktest::WriteWinnerMonths(
      path, {{2023, 12, 1, 2, firstTwo}, {2024, 1, 1, 2, firstTwo}, {2024, 2, 1, 2, firstTwo}}, 10, 12);
  yosotest::UseRaceDatabase(path);
  valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29),
                         {.skill = 1.5, .noise = 0.7, .seed = 3, .payouts = true});
}

// The weights the odds window combines a race by are the back-test's of the
// race's month walked forward: the races fitted on are each predicted by the
// model of their own month (fitted on the month before), not by the model in
// force, in the window as in the back-test.
TEST(ValueCombinedLive, TheWindowsWeightsAreTheBackTestsWalkedForward) {
  QTemporaryDir dir;
  UseMonthsWithFinalOdds(dir.filePath(u"Race.mdb"_s));
  const qint16 savedMode = basData::intYosoMode;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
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
  const valuebet::Result result = valuebet::Run(testsupport::PredictedByStored(request), progress);
  // The window, for a race of February 14.
  combined::SetLiveFitSpec({.intMonths = 1, .intModelMonths = 1, .minRaces = 200, .modelMinRaces = 200});
  const combined::LiveModel live = combined::LiveModelFor(
      vt::ToSerial(2024, 2, 14), prediction::MethodOf(*testsupport::StoredSession()->PredictorOf()));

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

// The combined run bets by the market combination every prediction goes
// through (CombinedPredictor): a race with final odds is bet by the
// predictor's prediction (a test's, given through the factory) combined
// with its final odds by its month's weights, and follows the predictor
// when it changes.
TEST(ValueCombinedRun, BetsByThePredictorCombinedWithTheMarket) {
  QTemporaryDir dir;
  UseMonthsWithFinalOdds(dir.filePath(u"Race.mdb"_s));
  std::map<qint32, odds::OddsTables> finalOdds;
  finalodds::ScanRaces(basData::RaceDatabase, basFunction::GetRaceIDFrom(vt::ToSerial(2024, 2, 1)),
                       basFunction::GetRaceIDTo(vt::ToSerial(2024, 2, 29)),
                       [&](const finalodds::StoredOdds& stored) {
                         // As the run reads them: kept as floats.
                         odds::OddsTables& t = finalOdds[stored.lngRaceID] = stored.tables;
                         for (int k = 1; k <= 7; ++k) {
                           for (odds::OddsData& d : t.Table(k)) {
                             if (d.Odds.hasValue())
                               d.Odds = static_cast<double>(static_cast<float>(d.Odds.value()));
                           }
                         }
                       });
  const QString linear = basYosoLearn::EngineName(basYosoLearn::Engine::Linear);

  struct Bet {
    std::array<bool, 6> starters;
    market::Chances chances;
  };
  // The races bet and the month's weights of a run by `strengths`.
  const auto run = [&](const std::array<double, 6>& strengths, combined::Weights& weights) {
    const predictortest::ScopedPredictor use(strengths, linear);
    valuebet::Request request;
    request.datFrom = vt::ToSerial(2024, 2, 1);
    request.datTo = vt::ToSerial(2024, 2, 29);
    request.blnCombined = true;
    request.intCombinedMonths = 1;
    request.intModelMonths = 1;
    request.intModelMinRaces = 200;
    yosorun::SilentProgress progress;
    std::map<qint32, Bet> bets;
    const valuebet::Result result =
        valuebet::Run(testsupport::PredictedByStored(request), progress, [&](yosorun::YosoRace& r) {
          if (r.Prediction.method.blnMarket)
            bets[r.lngRaceID] = {r.Prediction.starters, r.Prediction.TicketChances()};
        });
    EXPECT_EQ(result.months.size(), 1u);
    if (!result.months.empty() && result.months[0].weights) weights = *result.months[0].weights;
    return bets;
  };
  // The race as the market combination around the predictor gives it.
  const auto combinedBy = [&](const std::array<double, 6>& strengths, const combined::Weights& weights,
                              qint32 id, const std::array<bool, 6>& starters) {
    const prediction::CombinedPredictor both(
        std::make_shared<const predictortest::StrengthPredictor>(strengths, linear),
        {weights, finalOdds.at(id), 0});
    basYosoCommon::YosoSenshuArray senshu{};
    for (size_t b = 0; b < 6; ++b) senshu[b].Ketsujo = !starters[b];
    const basYosoCommon::RowTable noRows;
    return both.Predict(senshu, basYosoCommon::TableRows(noRows, 0, 0)).TicketChances();
  };
  const auto expectCombined = [&](const std::array<double, 6>& strengths, const combined::Weights& weights,
                                  const std::map<qint32, Bet>& bets) {
    for (const auto& [id, bet] : bets) {
      const market::Chances expected = combinedBy(strengths, weights, id, bet.starters);
      for (size_t i = 0; i < expected.Sanrentan.size(); ++i)
        ASSERT_NEAR(bet.chances.Sanrentan[i], expected.Sanrentan[i], 1e-12) << id << " " << i;
      for (size_t b = 0; b < 6; ++b) ASSERT_NEAR(bet.chances.Tansho[b], expected.Tansho[b], 1e-12) << id;
    }
  };

  const std::array<double, 6> sixFavoured{1, 1, 1, 1, 1, 10}, oneFavoured{10, 1, 1, 1, 1, 1};
  combined::Weights w6, w1;
  const std::map<qint32, Bet> bySix = run(sixFavoured, w6);
  const std::map<qint32, Bet> byOne = run(oneFavoured, w1);
  yosotest::CloseRaceDatabase();

  ASSERT_EQ(bySix.size(), 240u);  // every race of February has final odds
  ASSERT_EQ(byOne.size(), bySix.size());
  expectCombined(sixFavoured, w6, bySix);
  expectCombined(oneFavoured, w1, byOne);
  const qint32 first = bySix.begin()->first;
  EXPECT_NE(bySix.at(first).chances.Sanrentan, byOne.at(first).chances.Sanrentan);
}

// The value back-test bets by the chances of the predictor the one factory
// gives: every race tested is predicted by it, and another predictor in
// force bets otherwise on the same races and odds.
TEST(ValueRun, BetsByThePredictorInForce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  walktest::WriteWinnerMonths(path, {{2024, 2, 1, 1}}, 3, 4);
  yosotest::UseRaceDatabase(path);
  valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 2, 29),
                         {.skill = 1.5, .noise = 0.7, .seed = 3, .payouts = true});
  valuebet::Request request;
  request.datFrom = vt::ToSerial(2024, 2, 1);
  request.datTo = vt::ToSerial(2024, 2, 29);
  // Every ticket worth the threshold is bet: no cap, a bankroll that lasts.
  request.settings.lngRaceCap = request.settings.lngDayCap = 0;
  request.settings.lngBankroll = 100'000'000;
  const auto run = [&](const std::array<double, 6>& strengths, int& predicted) {
    predictortest::ScopedPredictor use(strengths);
    yosorun::SilentProgress progress;
    return valuebet::Run(testsupport::PredictedByStored(request), progress, [&](yosorun::YosoRace& race) {
      const prediction::RacePrediction& p = race.Prediction;
      ASSERT_TRUE(p.orders.has_value());
      ASSERT_TRUE(p.orders->win[5].hasValue());
      EXPECT_NEAR(p.orders->win[5].value(), predictortest::WinChance(strengths, p.starters, 5), 1e-12);
      ++predicted;
    });
  };
  int byBoat6 = 0, byBoat1 = 0;
  const valuebet::Result six = run({1, 2, 3, 4, 5, 10}, byBoat6);
  const valuebet::Result one = run({10, 5, 4, 3, 2, 1}, byBoat1);
  yosotest::CloseRaceDatabase();

  EXPECT_EQ(byBoat6, 12);
  EXPECT_EQ(byBoat1, 12);
  EXPECT_EQ(six.figures.races, 12);
  EXPECT_EQ(one.figures.races, 12);
  // The tickets bet, by their odds band, are the predictor's.
  const auto byBand = [](const valuebet::Result& r) {
    std::vector<qint32> bets;
    for (const valuebet::BandRow& band : r.figures.bands) bets.push_back(band.bets);
    return bets;
  };
  EXPECT_GT(six.figures.bets, 0);
  EXPECT_GT(one.figures.bets, 0);
  EXPECT_NE(byBand(six), byBand(one));
}

// Settings that would bet nothing or mean nothing are refused before a run.
struct BadSettings {
  const char* name;
  void (*set)(Settings&);
};
void PrintTo(const BadSettings& c, std::ostream* os) { *os << c.name; }

class ValueSettingsRefused : public testing::TestWithParam<BadSettings> {};

TEST_P(ValueSettingsRefused, RaisesAnInputError) {
  Settings s;
  EXPECT_NO_THROW(valuebet::CheckSettings(s));
  GetParam().set(s);
  try {
    valuebet::CheckSettings(s);
    ADD_FAILURE() << "accepted";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrInput);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueSettingsRefused,
    testing::Values(BadSettings{"RaceCapBelowATicket", [](Settings& s) { s.lngRaceCap = 99; }},
                    BadSettings{"DayCapBelowATicket", [](Settings& s) { s.lngDayCap = 50; }},
                    BadSettings{"NoBankroll", [](Settings& s) { s.lngBankroll = 0; }},
                    BadSettings{"BankrollNoSumOfStakesHolds",
                                [](Settings& s) { s.lngBankroll = valuebet::kMaxBankroll + 1; }},
                    BadSettings{"EndlessThreshold",
                                [](Settings& s) { s.dblMinEV = std::numeric_limits<double>::infinity(); }},
                    BadSettings{"NoKellyFraction",
                                [](Settings& s) {
                                  s.blnKelly = true;
                                  s.dblKellyFraction = 0;
                                }}),
    [](const testing::TestParamInfo<BadSettings>& i) { return std::string(i.param.name); });

// The combination reads only races with final odds: a walk-forward plan for
// it starts at the first month before the period that has them, not at the
// first of the months fitted.
TEST(ValueFirstFitDay, IsTheFirstMonthWithStoredOdds) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  walktest::WriteWinnerMonths(path, {{2024, 1, 1}, {2024, 2, 1}, {2024, 3, 1}}, 2, 2);
  yosotest::UseRaceDatabase(path);
  valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 3, 31), {});
  valuebet::Request request;
  request.datFrom = vt::ToSerial(2024, 3, 1);
  request.datTo = vt::ToSerial(2024, 3, 31);
  request.blnCombined = true;
  request.intCombinedMonths = 12;
  const double combined = valuebet::FirstFitDay(request);
  request.intCombinedMonths = 1;
  const double oneMonth = valuebet::FirstFitDay(request);
  request.blnCombined = false;
  const double alone = valuebet::FirstFitDay(request);
  yosotest::CloseRaceDatabase();
  request.blnCombined = true;
  request.intCombinedMonths = 12;
  EXPECT_EQ(valuebet::FitFrom(request), vt::ToSerial(2023, 3, 1));
  EXPECT_EQ(combined, vt::ToSerial(2024, 2, 1));
  EXPECT_EQ(oneMonth, vt::ToSerial(2024, 2, 1));
  EXPECT_EQ(alone, vt::ToSerial(2024, 3, 1));
}

}  // namespace
