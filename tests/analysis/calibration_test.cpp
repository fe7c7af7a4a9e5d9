// The calibration of a back-test's chances: boats by tenths of their chance
// of winning, 3連単 orders by their chance on a log scale, counted by hand
// on small races.

#include "analysis/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "analysis/yosorun.h"

namespace {

using basYosoCommon::NullDouble;

NullDouble P(double p) { return NullDouble(p); }

TEST(CalibrationTest, WinCountsEachBoatInTheTenthOfItsChance) {
  account::CalibrationTally c;
  // Race A: boat 1 wins at 55 %; boat 6 was not scored.
  c.TallyWin({P(0.55), P(0.25), P(0.1), P(0.05), P(0.05), NullDouble()},
             {true, false, false, false, false, false});
  // Race B, two starters: the outsider at 5 % wins.
  c.TallyWin({P(0.95), P(0.05), {}, {}, {}, {}}, {false, true, false, false, false, false});

  EXPECT_EQ(c.WinRaces, 2);
  // 5 %, 5 %, 5 %: one of the three won.
  EXPECT_EQ(c.Win[0].Boats, 3);
  EXPECT_EQ(c.Win[0].Wins, 1);
  EXPECT_NEAR(c.Win[0].Predicted().value(), 0.05, 1e-12);
  EXPECT_NEAR(c.Win[0].Actual().value(), 1.0 / 3, 1e-12);
  // 10 % falls in the second tenth, its lower bound.
  EXPECT_EQ(c.Win[1].Boats, 1);
  EXPECT_EQ(c.Win[1].Wins, 0);
  EXPECT_EQ(c.Win[2].Boats, 1);
  EXPECT_EQ(c.Win[5].Boats, 1);
  EXPECT_EQ(c.Win[5].Wins, 1);
  EXPECT_EQ(c.Win[9].Boats, 1);
  EXPECT_EQ(c.Win[9].Actual().value(), 0.0);
  // A tenth without boats has no mean to show.
  EXPECT_FALSE(c.Win[7].Predicted().hasValue());
  EXPECT_FALSE(c.Win[7].Actual().hasValue());
}

// One order at a given chance and the group it must land in.
struct GroupCase {
  double p;
  size_t group;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.p << " -> group " << c.group; }

class TrifectaGroupTest : public testing::TestWithParam<GroupCase> {};

TEST_P(TrifectaGroupTest, AnOrderLandsInTheGroupOfItsChance) {
  basYosoDefault::SanrentanTable t{};
  t[2][0][4] = P(GetParam().p);
  account::CalibrationTally c;
  c.TallyTrifecta(t, 2, 0, 4);
  ASSERT_EQ(c.Trifecta.size(), 10u);
  for (size_t g = 0; g < c.Trifecta.size(); ++g) {
    const bool here = g == GetParam().group;
    EXPECT_EQ(c.Trifecta[g].Orders, here ? 1 : 0) << "group " << g;
    EXPECT_EQ(c.Trifecta[g].Hits, here ? 1 : 0) << "group " << g;
  }
  const account::TrifectaCalibrationRow& r = c.Trifecta[GetParam().group];
  EXPECT_LE(r.From, GetParam().p);
  EXPECT_TRUE(GetParam().p < r.To || r.To == 1.0);
}

INSTANTIATE_TEST_SUITE_P(LogScale, TrifectaGroupTest,
                         testing::Values(GroupCase{0, 0}, GroupCase{0.0009, 0}, GroupCase{0.001, 1},
                                         GroupCase{0.0049, 2}, GroupCase{1.0 / 120, 3}, GroupCase{0.0199, 4},
                                         GroupCase{0.05, 6}, GroupCase{0.1999, 7}, GroupCase{0.2, 8},
                                         GroupCase{0.5, 9}, GroupCase{1.0, 9}));

TEST(CalibrationTest, TrifectaCountsEveryOrderOfTheStartersAndItsInterval) {
  account::CalibrationTally c;
  // Six starters, every order at 1/120: all 120 in the group from 0.5 %.
  basYosoDefault::SanrentanTable even{};
  for (size_t i = 0; i < 6; ++i)
    for (size_t j = 0; j < 6; ++j)
      for (size_t k = 0; k < 6; ++k) even[i][j][k] = i != j && j != k && i != k ? P(1.0 / 120) : NullDouble();
  c.TallyTrifecta(even, 0, 1, 2);
  // Three starters (boats 1, 3, 5): 1-3-5 at 60 %, the rest 8 % each; 5-3-1 came in.
  basYosoDefault::SanrentanTable three{};
  for (size_t i : {0, 2, 4})
    for (size_t j : {0, 2, 4})
      for (size_t k : {0, 2, 4})
        if (i != j && j != k && i != k) three[i][j][k] = P(0.08);
  three[0][2][4] = P(0.6);
  c.TallyTrifecta(three, 4, 2, 0);

  EXPECT_EQ(c.TrifectaRaces, 2);
  // The orders that came in: 1/120 and 8 %.
  ASSERT_TRUE(c.TrifectaLogLikelihood().hasValue());
  EXPECT_NEAR(c.TrifectaLogLikelihood().value(), (std::log(1.0 / 120) + std::log(0.08)) / 2, 1e-12);
  EXPECT_FALSE(account::CalibrationTally().TrifectaLogLikelihood().hasValue());
  const account::TrifectaCalibrationRow& even120 = c.Trifecta[3];
  EXPECT_EQ(even120.Orders, 120);
  EXPECT_EQ(even120.Hits, 1);
  EXPECT_NEAR(even120.PredictedHits, 1.0, 1e-9);
  EXPECT_NEAR(even120.Variance, 120 * (1.0 / 120) * (119.0 / 120), 1e-9);
  EXPECT_TRUE(even120.Within95());
  // The five 8 % orders: 0.4 hits expected, one came.
  EXPECT_EQ(c.Trifecta[6].Orders, 5);
  EXPECT_EQ(c.Trifecta[6].Hits, 1);
  EXPECT_NEAR(c.Trifecta[6].PredictedHits, 0.4, 1e-9);
  EXPECT_TRUE(c.Trifecta[6].Within95());  // |1 - 0.4| <= 1.96 x sqrt(5 x 0.08 x 0.92)
  // 60 % that missed lies within its interval too (|0 - 0.6| <= 1.96 x 0.49).
  EXPECT_EQ(c.Trifecta[9].Orders, 1);
  EXPECT_EQ(c.Trifecta[9].Hits, 0);
  EXPECT_TRUE(c.Trifecta[9].Within95());
  // A group of long shots that hit far more often than expected does not.
  account::TrifectaCalibrationRow longShots{
      .Orders = 10, .PredictedHits = 0.01, .Variance = 0.0099, .Hits = 1};
  EXPECT_FALSE(longShots.Within95());
}

// A race as the back-test hands it over, boat b finishing place[b - 1]
// (0: no place), scored with the given chances.
yosorun::YosoRace Tested(const std::array<int, 6>& place, const std::array<bool, 6>& starters) {
  static const basYosoCommon::RowTable noRows;
  yosorun::YosoRace race{1, {noRows, 0, 0}, {noRows, 0, 0}};
  prediction::OrderChances& orders = race.Prediction.orders.emplace();
  race.Prediction.starters = starters;
  for (size_t i = 0; i < 6; ++i) {
    race.Senshu[i].Chakujun = place[i];
    race.Senshu[i].Ketsujo = !starters[i];
    if (starters[i]) orders.win[i] = P(0.2);
    for (size_t j = 0; j < 6; ++j)
      for (size_t k = 0; k < 6; ++k)
        if (starters[i] && starters[j] && starters[k] && i != j && j != k && i != k)
          orders.trifecta[i][j][k] = P(0.01);
  }
  return race;
}

TEST(CalibrationTest, ARaceCountsWithItsPlacesAndNotWithoutThem) {
  account::CalibrationTally c;
  // Boat 6 absent; 3-1-2 among five starters: 60 orders at 1 %.
  c.TallyRace(Tested({2, 3, 1, 4, 5, 0}, {true, true, true, true, true, false}));
  EXPECT_EQ(c.WinRaces, 1);
  EXPECT_EQ(c.Win[2].Boats, 5);
  EXPECT_EQ(c.Win[2].Wins, 1);
  EXPECT_EQ(c.TrifectaRaces, 1);
  EXPECT_EQ(c.Trifecta[4].Orders, 60);
  EXPECT_EQ(c.Trifecta[4].Hits, 1);

  // A dead heat for first: both won; the trifecta leaves the race out.
  c.TallyRace(Tested({1, 1, 3, 4, 5, 6}, {true, true, true, true, true, true}));
  EXPECT_EQ(c.WinRaces, 2);
  EXPECT_EQ(c.Win[2].Boats, 11);
  EXPECT_EQ(c.Win[2].Wins, 3);
  EXPECT_EQ(c.TrifectaRaces, 1);

  // No result yet (no first place), or no chances (the user's theories): nothing counts.
  c.TallyRace(Tested({0, 0, 0, 0, 0, 0}, {true, true, true, true, true, true}));
  yosorun::YosoRace noOrders = Tested({1, 2, 3, 4, 5, 6}, {true, true, true, true, true, true});
  noOrders.Prediction.orders.reset();
  c.TallyRace(noOrders);
  EXPECT_EQ(c.WinRaces, 2);
  EXPECT_EQ(c.TrifectaRaces, 1);
}

}  // namespace
