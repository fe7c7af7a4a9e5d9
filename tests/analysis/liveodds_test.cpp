// A back-test's bets paid at the last live odds the odds window kept beside
// the final odds: counted by hand on a small fixture.
#include "analysis/liveodds.h"

#include <gtest/gtest.h>

#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"

using namespace Qt::StringLiterals;

namespace {

const double kOddsDay = vt::ToSerial(2024, 5, 1);
qint32 Race(int rno) { return static_cast<qint32>(kOddsDay) * 10000 + 4 * 100 + rno; }

odds::BetKindSet Kinds(std::initializer_list<int> kinds) {
  odds::BetKindSet k{};
  for (int r : kinds) k.set(r);
  return k;
}

// Every combination of every kind at 5.0 (ranges 5.0-6.0), some changed.
odds::OddsTables Tables(std::initializer_list<std::tuple<int, qint16, double>> changed) {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (int k = 1; k <= 7; ++k) {
    for (odds::OddsData& d : t.Table(k)) {
      d.Odds = 5.0;
      if (k == odds::kKakurenfuku || k == odds::kFukusho) d.OddsMax = 6.0;
    }
  }
  for (const auto& [kind, kumiban, value] : changed) {
    for (odds::OddsData& d : t.Table(kind)) {
      if (d.Kumiban == kumiban) d.Odds = value;
    }
  }
  return t;
}

struct PayoutCase {
  qint64 payout;
  double live, final;
  qint64 expected;
};
class LivePayouts : public testing::TestWithParam<PayoutCase> {};

TEST_P(LivePayouts, ScaleByTheOddsAndRoundDownToTenYen) {
  const PayoutCase& c = GetParam();
  EXPECT_EQ(account::LivePayout(c.payout, c.live, c.final), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LivePayouts,
    testing::Values(PayoutCase{1250, 15.0, 12.5, 1500},              // odds × 100 below 1000
                    PayoutCase{1250, 0.1 + 0.2 + 14.0, 12.5, 1430},  // a sum a hair off 14.3 is its tenth
                    PayoutCase{123450, 1000, 1234, 100040},  // odds written whole: 100,040.5 down to 100,040
                    PayoutCase{110, 1.0, 1.1, 100},          // never below 100 yen
                    PayoutCase{100, 1.0, 1.0, 100},
                    PayoutCase{2480, 0.0, 24.8, 2480}));  // no live odds: the final payout

TEST(LiveOddsTally, AHitARefundAndAMissCountedByHand) {
  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  const qint32 a = Race(1), b = Race(2);
  // Race a: 2連単 1-2 final 12.5, live 15.0; 3連単 both; 単勝 only final.
  finalodds::StoreRace(db, a, Tables({{odds::kNirentan, 12, 12.5}}),
                       Kinds({odds::kNirentan, odds::kSanrentan, odds::kTansho}), kOddsDay);
  finalodds::StoreLiveRace(db, a, Tables({{odds::kNirentan, 12, 15.0}}),
                           Kinds({odds::kNirentan, odds::kSanrentan}), kOddsDay);
  // Race b: final only.
  finalodds::StoreRace(db, b, Tables({}), Kinds({odds::kNirentan}), kOddsDay);

  account::LiveOddsTally tally;
  tally.LoadOdds(db, a, b);
  EXPECT_TRUE(tally.AddBet({a, odds::kNirentan, 12, 200, false, 1250}));  // hit: 2,500 / 3,000
  EXPECT_TRUE(tally.AddBet({a, odds::kNirentan, 13, 100, true, 0}));      // refunded: 100 / 100
  EXPECT_TRUE(tally.AddBet({a, odds::kSanrentan, 123, 300, false, 0}));   // missed
  EXPECT_FALSE(tally.AddBet({a, odds::kTansho, 1, 100, false, 500}));     // no live 単勝
  EXPECT_FALSE(tally.AddBet({b, odds::kNirentan, 12, 100, false, 500}));  // no live odds of the race
  EXPECT_FALSE(tally.AddBet({Race(3), odds::kNirentan, 12, 100, false, 500}));

  const account::LiveOddsReturn& r = tally.Result();
  EXPECT_EQ(r.Races, 1);
  EXPECT_EQ(r.Bets, 3);
  EXPECT_EQ(r.Hits, 1);
  EXPECT_EQ(r.Refunds, 1);
  EXPECT_EQ(r.Stake, 600);
  EXPECT_EQ(r.PayoutFinal, 2600);
  EXPECT_EQ(r.PayoutLive, 3100);
  EXPECT_DOUBLE_EQ(r.ReturnFinal().value(), 2600.0 / 600.0);
  EXPECT_DOUBLE_EQ(r.ReturnLive().value(), 3100.0 / 600.0);

  // Read again, the counts stay; no stake, no return.
  tally.LoadOdds(db, a, a);
  EXPECT_EQ(tally.Result().Stake, 600);
  EXPECT_TRUE(account::LiveOddsReturn{}.ReturnLive().isNull());
}

}  // namespace
