// The calibration of a back-test's chances: boats by tenths of their chance
// of winning, 3連単 orders by their chance on a log scale, counted by hand
// on small races.

#include "analysis/calibration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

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

namespace calibrated {

// Small counts whose distribution is worked out by hand: the interval holds
// all but at most 2.5 % on either side, and what lies outside it is the
// chance a calibrated model falls outside.
struct IntervalCase {
  const char* name;
  std::vector<double> chances;
  qint64 low, high;
  double outside;
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class HitIntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(HitIntervalTest, HoldsAllButTheTails) {
  const IntervalCase& c = GetParam();
  const account::GroupCheck check = account::CheckGroup(c.chances, 0);
  EXPECT_EQ(check.Low, c.low);
  EXPECT_EQ(check.High, c.high);
  EXPECT_NEAR(check.OutsideChance, c.outside, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HitIntervalTest,
    testing::Values(
        // Two races at one half: 1/4, 1/2, 1/4; no tail small enough to leave out.
        IntervalCase{"two halves", {0.5, 0.5}, 0, 2, 0},
        // Ten at 10 %: more than three hits has 1.28 % (three and more 7.0 %).
        IntervalCase{"ten at 10%", std::vector<double>(10, 0.1), 0, 3, 0.0127951984},
        // Forty at 90 %: fewer than 32 has 1.60 %, all forty 1.48 %.
        IntervalCase{"forty at 90%", std::vector<double>(40, 0.9), 32, 39, 0.03027618835587905},
        // A thousand long shots, two hits expected: more than five has 1.65 %.
        IntervalCase{"long shots", std::vector<double>(1000, 0.002), 0, 5, 0.01645536461513575},
        // Races with different chances: 0, 1, 2, 3 hits at 36 %, 49 %, 14 %, 1 %.
        IntervalCase{"unequal", {0.5, 0.2, 0.1}, 0, 2, 0.01},
        // No race, or races without any chance: no hit can come.
        IntervalCase{"nothing", {}, 0, 0, 0}, IntervalCase{"zeros", {0, 0}, 0, 0, 0}));

TEST(HitDistributionTest, ManyRacesKeepTheWholeChance) {
  // 20,000 races at 30 %: 6,000 hits expected, a standard deviation of 64.8;
  // the distribution kept is a few hundred counts wide and loses nothing.
  const account::HitDistribution d(std::vector<double>(20000, 0.3));
  EXPECT_NEAR(d.Mean(), 6000, 1e-6);
  EXPECT_NEAR(d.Variance(), 4200, 1e-6);
  EXPECT_NEAR(d.Below(5000) + d.Above(4999), 1, 1e-9);
  EXPECT_NEAR(d.Below(6000) + d.Above(5999), 1, 1e-9);
  const auto [low, high] = d.Interval(0.05);
  const double half = 1.96 * std::sqrt(4200.0);
  EXPECT_NEAR(static_cast<double>(low), 6000 - half, 1.5);
  EXPECT_NEAR(static_cast<double>(high), 6000 + half, 1.5);
  const account::GroupCheck c = account::CheckGroup(std::vector<double>(20000, 0.3), 6200);
  EXPECT_FALSE(c.Within());
  EXPECT_NEAR(c.Z().value(), 200 / std::sqrt(4200.0), 1e-9);
  EXPECT_GT(c.OutsideChance, 0.04);
  EXPECT_LE(c.OutsideChance, 0.05);
}

// A race brings a tenth one hit at most: two boats of a race in the same
// tenth count as one chance, their sum, not as two independent boats.
TEST(CalibrationTest, TheBoatsOfARaceInATenthAreOneChance) {
  account::CalibrationTally c;
  c.TallyWin({P(0.15), P(0.15), P(0.15), P(0.15), P(0.35), P(0.05)},
             {false, false, false, false, true, false});
  c.TallyWin({P(0.12), P(0.38), P(0.1), P(0.1), P(0.2), P(0.1)}, {true, false, false, false, false, false});
  const auto expect = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  };
  expect(c.Win[1].RaceChances, {0.6, 0.42});
  expect(c.Win[3].RaceChances, {0.35, 0.38});
  expect(c.Win[0].RaceChances, {0.05});
  EXPECT_TRUE(c.Win[4].RaceChances.empty());
  const account::GroupCheck tenth = c.Win[1].Check();
  EXPECT_EQ(tenth.Hits, 1);
  EXPECT_NEAR(tenth.Expected, 1.02, 1e-12);
  EXPECT_NEAR(tenth.Sd, std::sqrt(0.6 * 0.4 + 0.42 * 0.58), 1e-12);  // the boats apart: sqrt(0.9718)
}

// Ten groups of a hundred races at 10 % each (ten hits expected, the 95 %
// interval 5 to 16, a chance of 4.43 % to fall outside it, the interval at
// 0.25 % 2 to 20): a calibrated model leaves 0.44 outside on average and more
// than two 0.8 times in 100.
struct VerdictCase {
  const char* name;
  std::vector<qint64> hits;
  int outside;
  std::vector<size_t> failing;
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class VerdictTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, NamesTheGroupsThatFail) {
  const VerdictCase& c = GetParam();
  std::vector<std::vector<double>> chances(10, std::vector<double>(100, 0.1));
  chances.push_back({});  // a group without races is not tested
  std::vector<qint64> hits = c.hits;
  hits.push_back(0);
  const account::CalibrationVerdict v = account::Verdict(chances, hits);
  EXPECT_EQ(v.Groups, 10);
  EXPECT_EQ(v.Outside, c.outside);
  EXPECT_NEAR(v.OutsideByChance, 10 * 0.04430989280877703, 1e-9);
  EXPECT_EQ(v.OutsideAllowed, 2);
  EXPECT_EQ(v.Failing, c.failing);
  EXPECT_EQ(v.Passes(), c.failing.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, VerdictTest,
    testing::Values(VerdictCase{"all as expected", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 0, {}},
                    VerdictCase{"two a little off", {10, 17, 10, 10, 4, 10, 10, 10, 10, 10}, 2, {}},
                    VerdictCase{"three a little off", {10, 17, 10, 10, 4, 10, 10, 17, 10, 10}, 3, {1, 4, 7}},
                    VerdictCase{"one far above", {10, 10, 10, 21, 10, 10, 10, 10, 10, 10}, 1, {3}},
                    VerdictCase{"one far below", {10, 10, 10, 10, 10, 10, 10, 10, 10, 1}, 1, {9}}));

// A model of races of six boats: each boat's strength drawn from a seeded
// generator, its chance to win its share of the strengths, the places after
// the first drawn from the boats left in proportion to their strengths
// (so the 3連単 chance of i-j-k is w_i x w_j / (1 - w_i) x w_k / (1 - w_i - w_j)).
class SixBoats {
 public:
  explicit SixBoats(std::uint64_t seed) : random_(seed) {}
  double Uniform() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }
  std::array<double, 6> Chances() {
    std::array<double, 6> s{};
    double sum = 0;
    for (size_t i = 0; i < 6; ++i) sum += s[i] = std::exp(2.5 * Uniform()) * (i == 0 ? 3.0 : 1.0);
    for (double& x : s) x /= sum;
    return s;
  }
  // The first three places drawn from the chances `w`.
  std::array<int, 3> Places(const std::array<double, 6>& w) {
    std::array<int, 3> place{-1, -1, -1};
    double left = 1;
    for (size_t p = 0; p < 3; ++p) {
      double u = Uniform() * left;
      int pick = -1;
      for (int i = 0; i < 6; ++i) {
        if (place[0] == i || place[1] == i) continue;
        pick = i;
        if ((u -= w[static_cast<size_t>(i)]) < 0) break;
      }
      place[p] = pick;
      left -= w[static_cast<size_t>(pick)];
    }
    return place;
  }

 private:
  std::mt19937_64 random_;
};

basYosoDefault::SanrentanTable Trifecta(const std::array<double, 6>& w) {
  basYosoDefault::SanrentanTable t{};
  for (size_t i = 0; i < 6; ++i)
    for (size_t j = 0; j < 6; ++j)
      for (size_t k = 0; k < 6; ++k)
        if (i != j && j != k && i != k) t[i][j][k] = P(w[i] * w[j] / (1 - w[i]) * w[k] / (1 - w[i] - w[j]));
  return t;
}

// The chances a model gives from the true ones.
using Given = std::array<double, 6> (*)(const std::array<double, 6>&);

std::array<double, 6> Same(const std::array<double, 6>& w) { return w; }

// Sharpened: each chance to the power 1.1, shared out again.
std::array<double, 6> Sharpened(const std::array<double, 6>& w) {
  std::array<double, 6> g{};
  double sum = 0;
  for (size_t i = 0; i < 6; ++i) sum += g[i] = std::pow(w[i], 1.1);
  for (double& x : g) x /= sum;
  return g;
}

// The boats whose chance is from 11.1 % to 22.2 % given nine tenths of it:
// the tenth from 10 % to 20 % under-predicted, the others as they are.
std::array<double, 6> TenthShrunk(const std::array<double, 6>& w) {
  std::array<double, 6> g = w;
  for (double& x : g)
    if (x >= 0.1 / 0.9 && x < 0.2 / 0.9) x *= 0.9;
  return g;
}

// `races` races drawn from the true chances, tallied with those `given`.
account::CalibrationTally Tally(std::uint64_t seed, int races, Given given) {
  SixBoats model(seed);
  account::CalibrationTally c;
  for (int r = 0; r < races; ++r) {
    const std::array<double, 6> w = model.Chances();
    const std::array<int, 3> place = model.Places(w);
    const std::array<double, 6> g = given(w);
    std::array<vt::Nullable<double>, 6> win;
    std::array<bool, 6> won{};
    for (size_t i = 0; i < 6; ++i) win[i] = g[i];
    won[static_cast<size_t>(place[0])] = true;
    c.TallyWin(win, won);
    c.TallyTrifecta(Trifecta(Sharpened == given ? g : w), place[0], place[1], place[2]);
  }
  return c;
}

TEST(CalibratedModelTest, PassesAsOftenAsTheTestPromises) {
  // Forty runs of 2,000 races, each drawn from the chances given: the
  // groups outside their interval are about as many as chance leaves
  // (0.05 of the groups at most), and the test fails in about 5 runs of 100.
  int winOutside = 0, trifectaOutside = 0, failed = 0;
  double winByChance = 0, trifectaByChance = 0;
  int winGroups = 0, trifectaGroups = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const account::CalibrationTally c = Tally(seed, 2000, Same);
    const account::CalibrationVerdict w = c.WinVerdict(), t = c.TrifectaVerdict();
    winOutside += w.Outside;
    trifectaOutside += t.Outside;
    winByChance += w.OutsideByChance;
    trifectaByChance += t.OutsideByChance;
    winGroups += w.Groups;
    trifectaGroups += t.Groups;
    failed += (w.Passes() ? 0 : 1) + (t.Passes() ? 0 : 1);
  }
  EXPECT_GT(winGroups, 40 * 8);
  EXPECT_GT(trifectaGroups, 40 * 8);
  EXPECT_LE(winByChance, 0.05 * winGroups);
  EXPECT_LE(trifectaByChance, 0.05 * trifectaGroups);
  // The groups outside are about as many as a calibrated model leaves by
  // chance (within two standard deviations of a count with that mean), and
  // the test fails at most 5 times in 100 of its 80 runs.
  EXPECT_LE(std::abs(winOutside - winByChance), 2 * std::sqrt(winByChance)) << winByChance;
  EXPECT_LE(std::abs(trifectaOutside - trifectaByChance), 2 * std::sqrt(trifectaByChance))
      << trifectaByChance;
  EXPECT_LE(failed, 4);
  // With these seeds: 15 tenths outside where 13.8 were expected, 13 bands
  // where 14.2 were, and three runs failed.
  EXPECT_EQ(winOutside, 15);
  EXPECT_EQ(trifectaOutside, 13);
  EXPECT_EQ(failed, 3);
}

TEST(CalibratedModelTest, FailsWithTheGroupMiscalibrated) {
  const account::CalibrationTally calibrated = Tally(7, 6000, Same);
  EXPECT_TRUE(calibrated.WinVerdict().Passes());
  EXPECT_TRUE(calibrated.TrifectaVerdict().Passes());

  // The tenth from 10 % to 20 % under-predicted: that tenth alone fails,
  // its wins above its interval.
  const account::CalibrationTally shrunk = Tally(7, 6000, TenthShrunk);
  const account::CalibrationVerdict w = shrunk.WinVerdict();
  EXPECT_EQ(w.Failing, std::vector<size_t>{1});
  EXPECT_GT(shrunk.Win[1].Check().Z().value(), 3);
  EXPECT_TRUE(shrunk.TrifectaVerdict().Passes());  // the orders' chances are the true ones

  // Sharpened: the long shots win more than given, the favourites less;
  // the tenths and bands at both ends fail.
  const account::CalibrationTally sharp = Tally(7, 6000, Sharpened);
  const account::CalibrationVerdict s = sharp.WinVerdict(), t = sharp.TrifectaVerdict();
  EXPECT_EQ(s.Failing, (std::vector<size_t>{0, 4}));
  EXPECT_EQ(t.Failing, (std::vector<size_t>{0, 1, 2, 3, 6, 7}));
  EXPECT_GT(sharp.Win[0].Check().Z().value(), 3);
  EXPECT_LT(sharp.Win[4].Check().Z().value(), -3);
  EXPECT_GT(sharp.Trifecta[1].Check().Z().value(), 3);
  EXPECT_LT(sharp.Trifecta[7].Check().Z().value(), -3);
}

// The checks and the test made from one distribution per group (what the
// back-test writes) are the groups' own checks and the verdict, to the bit:
// passing, failing, and with groups that no race reached.
void ExpectSameCheck(const account::GroupCheck& a, const account::GroupCheck& b) {
  EXPECT_EQ(a.Hits, b.Hits);
  EXPECT_EQ(a.Expected, b.Expected);
  EXPECT_EQ(a.Sd, b.Sd);
  EXPECT_EQ(a.Low, b.Low);
  EXPECT_EQ(a.High, b.High);
  EXPECT_EQ(a.OutsideChance, b.OutsideChance);
}

void ExpectSameVerdict(const account::CalibrationVerdict& a, const account::CalibrationVerdict& b) {
  EXPECT_EQ(a.Groups, b.Groups);
  EXPECT_EQ(a.Outside, b.Outside);
  EXPECT_EQ(a.OutsideByChance, b.OutsideByChance);
  EXPECT_EQ(a.OutsideAllowed, b.OutsideAllowed);
  EXPECT_EQ(a.Failing, b.Failing);
}

TEST(CalibratedModelTest, GroupTestsAreEachGroupsCheckAndTheVerdict) {
  account::CalibrationTally few;
  few.TallyWin({P(0.55), P(0.25), P(0.1), P(0.05), P(0.05), NullDouble()},
               {true, false, false, false, false, false});
  few.TallyTrifecta(Trifecta({0.55, 0.25, 0.1, 0.05, 0.03, 0.02}), 0, 1, 2);
  const std::array<account::CalibrationTally, 4> tallies = {Tally(7, 6000, Same), Tally(7, 6000, TenthShrunk),
                                                            Tally(7, 6000, Sharpened), few};
  for (size_t n = 0; n < tallies.size(); ++n) {
    SCOPED_TRACE(n);
    const account::CalibrationTally& c = tallies[n];
    const account::GroupTests win = c.WinTests(), trifecta = c.TrifectaTests();
    ASSERT_EQ(win.Checks.size(), c.Win.size());
    for (size_t k = 0; k < c.Win.size(); ++k) ExpectSameCheck(win.Checks[k], c.Win[k].Check());
    ExpectSameVerdict(win.Overall, c.WinVerdict());
    ASSERT_EQ(trifecta.Checks.size(), c.Trifecta.size());
    for (size_t k = 0; k < c.Trifecta.size(); ++k) ExpectSameCheck(trifecta.Checks[k], c.Trifecta[k].Check());
    ExpectSameVerdict(trifecta.Overall, c.TrifectaVerdict());
  }
  // The few races leave groups without races; the shrunk tenth fails, and
  // the sharpened chances both kinds.
  EXPECT_LT(tallies[3].WinTests().Overall.Groups, 10);
  EXPECT_EQ(tallies[1].WinTests().Overall.Failing, std::vector<size_t>{1});
  EXPECT_FALSE(tallies[2].TrifectaTests().Overall.Passes());
}

}  // namespace calibrated
