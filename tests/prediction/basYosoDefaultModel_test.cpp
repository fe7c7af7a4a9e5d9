// The soft method's probabilities (scores, centring, calibration, index and
// rank) and its exacta and trifecta tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::NullDouble;
using basYosoCommon::YosoSenshuArray;
// The order tables of the race a test scores.
basYosoDefault::NirentanTable NirentanRate;
basYosoDefault::SanrentanTable SanrentanRate;
const basYosoDefault::OrderRates kRates{NirentanRate, SanrentanRate};

// ---- The probability functions ----

struct RateCase {
  const char* name;
  int k;  // 1 GetWinRate, 2 GetRentaiRate2, 3 GetRentaiRate3
  int band;
  qint16 n;
  std::optional<double> x;         // nullopt: null
  std::optional<double> expected;  // nullopt: null
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class RateTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateTest, Probability) {
  const RateCase& c = GetParam();
  const qint16 band = static_cast<qint16>(c.band);
  const NullDouble x = c.x ? NullDouble(*c.x) : NullDouble(vt::null);
  const NullDouble p = c.k == 1   ? basYosoDefault::GetWinRate(band, c.n, x)
                       : c.k == 2 ? basYosoDefault::GetRentaiRate2(band, c.n, x)
                                  : basYosoDefault::GetRentaiRate3(band, c.n, x);
  if (!c.expected) {
    EXPECT_TRUE(p.isNull());
    return;
  }
  ASSERT_TRUE(p.hasValue());
  EXPECT_NEAR(p.value(), *c.expected, 5e-7);
}

INSTANTIATE_TEST_SUITE_P(Cases, RateTest,
                         testing::Values(RateCase{"win, band 1, at the centre", 1, 1, 6, 0.0, 0.117256},
                                         RateCase{"win, band 1, half a point ahead", 1, 1, 6, 0.5, 0.300486},
                                         RateCase{"top two, band 3", 2, 3, 6, 0.3, 0.437238},
                                         RateCase{"top three, band 1, behind", 3, 1, 4, -1.0, 0.434144},
                                         RateCase{"win capped at 0.95", 1, 1, 2, 3.0, 0.95},
                                         RateCase{"top two capped at 0.98", 2, 1, 3, 3.0, 0.98},
                                         RateCase{"top three capped at 0.99", 3, 4, 4, 5.0, 0.99},
                                         RateCase{"as many scored as places", 2, 5, 2, -3.0, 1.0},
                                         RateCase{"fewer scored than places", 3, 5, 2, 0.0, std::nullopt},
                                         RateCase{"no difference", 1, 2, 6, std::nullopt, std::nullopt},
                                         // Both densities underflow this far out; their ratio still
                                         // decides (the wider class, that of the winners in band 1).
                                         RateCase{"far out of the field", 1, 1, 6, 100.0, 0.95},
                                         RateCase{"far below the field", 2, 3, 6, -100.0, 0.0}));

TEST(RateTest, BandOutsideOneToSevenRaises) {
  EXPECT_THROW(basYosoDefault::GetWinRate(0, 6, 0.0), vt::VbError);
  EXPECT_THROW(basYosoDefault::GetRentaiRate3(8, 6, 0.0), vt::VbError);
}

// ---- Ranks and indices shared by both methods ----

struct RankCase {
  const char* name;
  std::array<std::optional<double>, 6> index;  // nullopt: null
  std::array<int, 6> rank;                     // 0: null
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class RankTest : public testing::TestWithParam<RankCase> {};

TEST_P(RankTest, Ranks) {
  YosoSenshuArray boats;
  for (size_t i = 0; i < 6; ++i) {
    const std::optional<double>& v = GetParam().index[i];
    boats[i].YosoShisu = v ? NullDouble(*v) : NullDouble(vt::null);
  }
  basYosoCommon::RankYosoShisu(boats);
  for (size_t i = 0; i < 6; ++i) {
    const int expected = GetParam().rank[i];
    if (expected == 0) {
      EXPECT_TRUE(boats[i].YosoJuni.isNull()) << "boat " << i + 1;
    } else {
      EXPECT_EQ(boats[i].YosoJuni, expected) << "boat " << i + 1;
    }
  }
}

const std::nullopt_t kNull = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, RankTest,
    testing::Values(
        RankCase{"distinct", {0.1, 0.3, 0.2, 0.05, 0.25, 0.1001}, {5, 1, 3, 6, 2, 4}},
        RankCase{"a tie goes to the lower boat", {0.2, 0.3, 0.3, 0.2, 0.1, 0.3}, {4, 1, 2, 5, 6, 3}},
        RankCase{"nulls count for nobody", {kNull, 0.4, kNull, 0.5, 0.4, kNull}, {0, 2, 0, 1, 3, 0}},
        // Both show index 50 but keep their order.
        RankCase{"unrounded", {0.4951, 0.4999, kNull, kNull, kNull, kNull}, {2, 1, 0, 0, 0, 0}}));

struct ShisuCase {
  double probability;
  double index;
};
void PrintTo(const ShisuCase& c, std::ostream* os) { *os << c.probability; }

class ShisuTest : public testing::TestWithParam<ShisuCase> {};

TEST_P(ShisuTest, HundredTimesRoundedWithinOneToHundred) {
  EXPECT_EQ(basYosoCommon::LimitShisu(100 * GetParam().probability), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShisuTest,
                         testing::Values(ShisuCase{0.004, 1}, ShisuCase{0.995, 100}, ShisuCase{0.445, 45},
                                         ShisuCase{0.4449, 44}, ShisuCase{1.0, 100}, ShisuCase{-0.0099, 1},
                                         ShisuCase{0.0, 1}, ShisuCase{0.015, 2}));

// ---- Scoring and calibration ----

class SoftModelTest : public testing::Test {
 protected:
  void SetUp() override { yosotest::UseDefaultSoftSettings(); }

  // Race level, probabilities and tables, as the race prediction runs them;
  // the race's level band.
  static qint16 Predict(YosoSenshuArray& boats) {
    const qint16 level = basYosoDefault::GetRaceLevel(boats);
    basYosoDefault::CalcYosoDefault(boats, yosotest::DefaultFacts(), level);
    basYosoDefault::CalcFunakenRate(boats, NirentanRate, SanrentanRate);
    return level;
  }

  // The sample race with only the given boats (1-based) starting.
  static YosoSenshuArray Starting(std::initializer_list<int> starters) {
    YosoSenshuArray boats = yosotest::MakeSampleRace();
    for (auto& s : boats) s.Ketsujo = true;
    for (int b : starters) boats[static_cast<size_t>(b - 1)].Ketsujo = false;
    return boats;
  }

  // One theory for every position: the given codes and weights.
  static void UseTheory(std::initializer_list<std::pair<int, int>> factors, int constant = 0) {
    basYosoCommon::YosoTheory t;
    size_t slot = 0;
    for (auto [code, weight] : factors) {
      t.Factor[slot].Code = static_cast<qint16>(code);
      t.Factor[slot++].Weight = static_cast<qint16>(weight);
    }
    t.Const = static_cast<qint16>(constant);
    basData::SoftTheoryList.assign(21, t);
  }
};

TEST_F(SoftModelTest, SampleRaceAddsUpToOneTwoThree) {
  YosoSenshuArray boats = yosotest::MakeSampleRace();
  EXPECT_EQ(Predict(boats), 3);
  double sum[3] = {0, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    const auto& s = boats[i];
    ASSERT_TRUE(s.Kakuritsu1.hasValue() && s.Rentai2.hasValue() && s.Rentai3.hasValue()) << i + 1;
    sum[0] += s.Kakuritsu1.value();
    sum[1] += s.Rentai2.value();
    sum[2] += s.Rentai3.value();
    EXPECT_DOUBLE_EQ(s.Kakuritsu2.value(), s.Rentai2.value() - s.Kakuritsu1.value());
    EXPECT_DOUBLE_EQ(s.Kakuritsu3.value(), s.Rentai3.value() - s.Rentai2.value());
    // Indicator 2 (top two) by default; boat 1 is the strongest, boat 6 the weakest.
    EXPECT_EQ(s.YosoShisu, basYosoCommon::LimitShisu(100 * s.Rentai2.value())) << i + 1;
    EXPECT_EQ(s.YosoJuni, static_cast<int>(i + 1));
  }
  EXPECT_NEAR(sum[0], 1, 1e-4);
  EXPECT_NEAR(sum[1], 2, 1e-4);
  EXPECT_NEAR(sum[2], 3, 1e-4);
}

TEST_F(SoftModelTest, IndicatorPicksTheIndex) {
  for (qint16 indicator = 1; indicator <= 3; ++indicator) {
    basData::intYosoIndicator = indicator;
    YosoSenshuArray boats = yosotest::MakeSampleRace();
    Predict(boats);
    for (const auto& s : boats) {
      const NullDouble& p = indicator == 1 ? s.Kakuritsu1 : indicator == 2 ? s.Rentai2 : s.Rentai3;
      EXPECT_EQ(s.YosoShisu, basYosoCommon::LimitShisu(100 * p.value())) << "indicator " << indicator;
    }
  }
}

TEST_F(SoftModelTest, AbsentBoatHasNoOutputs) {
  YosoSenshuArray boats = yosotest::MakeSampleRace();
  boats[2].Ketsujo = true;
  Predict(boats);
  const auto& s = boats[2];
  EXPECT_TRUE(s.Kakuritsu1.isNull() && s.Kakuritsu2.isNull() && s.Kakuritsu3.isNull());
  EXPECT_TRUE(s.Rentai2.isNull() && s.Rentai3.isNull() && s.YosoShisu.isNull() && s.YosoJuni.isNull());
  for (int b = 0; b < 6; ++b) {
    if (b == 2) continue;
    EXPECT_TRUE(NirentanRate[2][static_cast<size_t>(b)].isNull());
    EXPECT_TRUE(NirentanRate[static_cast<size_t>(b)][2].isNull());
    EXPECT_TRUE(boats[static_cast<size_t>(b)].YosoJuni.hasValue());
  }
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      if (a == b || a == 2 || b == 2) continue;
      EXPECT_TRUE(SanrentanRate[a][b][2].isNull() && SanrentanRate[a][2][b].isNull() &&
                  SanrentanRate[2][a][b].isNull());
      EXPECT_TRUE(NirentanRate[a][b].hasValue());
    }
  }
}

TEST_F(SoftModelTest, NoScoredBoat) {
  YosoSenshuArray boats = Starting({});
  Predict(boats);
  for (const auto& s : boats) {
    EXPECT_TRUE(s.Kakuritsu1.isNull() && s.Rentai2.isNull() && s.Rentai3.isNull() && s.YosoShisu.isNull());
  }
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      if (a != b) {
        EXPECT_TRUE(NirentanRate[a][b].isNull());
      }
    }
  }
}

TEST_F(SoftModelTest, OneScoredBoatWinsForSure) {
  for (qint16 indicator = 1; indicator <= 3; ++indicator) {
    basData::intYosoIndicator = indicator;
    YosoSenshuArray boats = Starting({4});
    Predict(boats);
    const auto& s = boats[3];
    EXPECT_EQ(s.Kakuritsu1, 1.0);
    EXPECT_TRUE(s.Rentai2.isNull() && s.Rentai3.isNull() && s.Kakuritsu2.isNull());
    if (indicator == 1) {
      EXPECT_EQ(s.YosoShisu, 100.0);
      EXPECT_EQ(s.YosoJuni, 1);
    } else {
      EXPECT_TRUE(s.YosoShisu.isNull() && s.YosoJuni.isNull()) << "indicator " << indicator;
    }
    // Nobody to finish second.
    for (int b = 0; b < 6; ++b) {
      if (b != 3) {
        EXPECT_TRUE(NirentanRate[3][static_cast<size_t>(b)].isNull());
      }
    }
  }
}

TEST_F(SoftModelTest, TwoScoredBoats) {
  YosoSenshuArray boats = Starting({2, 5});
  Predict(boats);
  const auto& a = boats[1];
  const auto& b = boats[4];
  EXPECT_EQ(a.Rentai2, 1.0);
  EXPECT_EQ(b.Rentai2, 1.0);
  EXPECT_TRUE(a.Rentai3.isNull() && b.Rentai3.isNull());
  EXPECT_LE(a.Kakuritsu1.value(), 0.95);
  EXPECT_LE(b.Kakuritsu1.value(), 0.95);
  EXPECT_NEAR(a.Kakuritsu1.value() + b.Kakuritsu1.value(), 1, 1e-4);
  // The other boat is the only one left for second.
  EXPECT_EQ(NirentanRate[1][4], a.Kakuritsu1.value());
  EXPECT_EQ(NirentanRate[4][1], b.Kakuritsu1.value());
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 6; ++y) {
      for (int z = 0; z < 6; ++z) {
        if (x != y && y != z && x != z) {
          EXPECT_TRUE(SanrentanRate[x][y][z].isNull());
        }
      }
    }
  }
}

TEST_F(SoftModelTest, ThreeScoredBoats) {
  YosoSenshuArray boats = Starting({1, 3, 6});
  Predict(boats);
  const int scored[3] = {0, 2, 5};
  for (int i : scored) EXPECT_EQ(boats[static_cast<size_t>(i)].Rentai3, 1.0);
  // The third is the one left.
  for (int a : scored) {
    for (int b : scored) {
      for (int c : scored) {
        if (a == b || b == c || a == c) continue;
        ASSERT_TRUE(NirentanRate[a][b].hasValue());
        EXPECT_DOUBLE_EQ(SanrentanRate[a][b][c].value(), NirentanRate[a][b].value());
      }
    }
  }
}

// A boat without an exhibition time misses factor 23; the missing share
// counts only for the theory of the chosen indicator, from intInvalidPercent
// on (not above it).
TEST_F(SoftModelTest, MissingShareOfTheChosenIndicatorLeavesTheBoatUnscored) {
  UseTheory({{23, 40}, {26, 60}});
  basYosoCommon::YosoTheory other = basData::SoftTheoryList[0];
  other.Factor[0].Code = 1;  // 勝率 in place of 展示タイム
  for (int p = 8; p <= 21; ++p) basData::SoftTheoryList[static_cast<size_t>(p - 1)] = other;
  basYosoCommon::NormalizeTheory(basData::SoftTheoryList);
  ASSERT_EQ(basData::SoftTheoryList[0].Factor[0].Ratio, 0.4f);

  struct {
    qint16 indicator;
    qint16 percent;
    bool scored;
  } cases[] = {{1, 40, false}, {1, 41, true}, {2, 40, true}, {3, 40, true}};
  for (const auto& c : cases) {
    basData::intYosoIndicator = c.indicator;
    basData::intInvalidPercent = c.percent;
    YosoSenshuArray boats = yosotest::MakeSampleRace();
    boats[1].TenjiTime = vt::null;
    Predict(boats);
    EXPECT_EQ(boats[1].Kakuritsu1.hasValue(), c.scored)
        << "indicator " << c.indicator << ", " << c.percent << "%";
    EXPECT_EQ(boats[1].YosoJuni.hasValue(), c.scored);
    EXPECT_TRUE(boats[0].YosoJuni.hasValue());
  }
}

// The first days a database holds: most racers have fewer recent starts
// than the recent-form factors need, no motor has its evaluations, nobody
// has an exhibition time yet. Under the built-in theories every starter is
// still scored and ranked and the trifecta table is full; a boat alone in
// lacking what the others have is still left out.
TEST_F(SoftModelTest, FiguresTheFieldLacksLeaveNoStarterUnscored) {
  struct {
    const char* name;
    std::vector<int> fewStarts;  // 0-based boats with 3 recent starts
    std::vector<int> scored;     // 0-based boats scored
  } cases[] = {{"four of six with few starts", {1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},
               {"three of six", {0, 3, 5}, {0, 1, 2, 3, 4, 5}},
               {"one of six", {1}, {0, 2, 3, 4, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YosoSenshuArray boats = yosotest::MakeSampleRace();
    for (auto& s : boats) {
      s.MotorPointKaisu = 0;
      s.TenjiTime = vt::null;
    }
    for (int b : c.fewStarts) {
      boats[static_cast<size_t>(b)].KinkyoShusso = 3;
      boats[static_cast<size_t>(b)].KinkyoSKaisu = 3;
    }
    Predict(boats);
    std::set<int> ranks;
    for (size_t b = 0; b < 6; ++b) {
      const bool expected =
          std::find(c.scored.begin(), c.scored.end(), static_cast<int>(b)) != c.scored.end();
      EXPECT_EQ(boats[b].YosoShisu.hasValue(), expected) << "boat " << b + 1;
      if (boats[b].YosoJuni.hasValue()) ranks.insert(boats[b].YosoJuni.value());
    }
    EXPECT_EQ(ranks.size(), c.scored.size());
    int trifectas = 0;
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 6; ++b) {
        for (int d = 0; d < 6; ++d) {
          if (a != b && b != d && a != d && SanrentanRate[a][b][d].hasValue()) ++trifectas;
        }
      }
    }
    const int n = static_cast<int>(c.scored.size());
    EXPECT_EQ(trifectas, n * (n - 1) * (n - 2));
  }
}

// Two data factors, 勝率 and 今節勝率, weighed alike: with the weights
// adjusted, a meeting figure behind one start hardly counts, and the data
// factors keep their share of the score between them.
TEST_F(SoftModelTest, MeetingFactorWeighedByItsCount) {
  UseTheory({{1, 50}, {17, 50}});
  basYosoCommon::NormalizeTheory(basData::SoftTheoryList);
  basData::intYosoIndicator = 1;
  YosoSenshuArray boats = Starting({1, 2});
  boats[0].Shoritsu = 700;  // good racer, poor meeting so far
  boats[0].KonsetuShoritsu = 0;
  boats[1].Shoritsu = 550;  // the other way round
  boats[1].KonsetuShoritsu = 1000;
  for (auto& s : boats) s.KonsetuShusso = 1;

  Predict(boats);
  EXPECT_EQ(boats[0].YosoJuni, 1);
  EXPECT_GT(boats[0].Kakuritsu1.value(), 0.6);

  basData::intAdjustWeight = 0;
  Predict(boats);
  EXPECT_EQ(boats[1].YosoJuni, 1);
  EXPECT_GT(boats[1].Kakuritsu1.value(), 0.6);
}

// Two boats equal in every figure the theory reads.
TEST_F(SoftModelTest, EqualBoatsRankByBoatNumber) {
  UseTheory({{1, 1}});
  basYosoCommon::NormalizeTheory(basData::SoftTheoryList);
  YosoSenshuArray boats = yosotest::MakeSampleRace();
  boats[4].Shoritsu = 650;
  boats[2].Shoritsu = 650;
  Predict(boats);
  EXPECT_EQ(boats[2].Rentai2, boats[4].Rentai2.value());
  EXPECT_EQ(boats[2].YosoJuni.value() + 1, boats[4].YosoJuni.value());
}

// Band 3 theories score by 勝率, band 4 theories by Ｆ回数.
TEST_F(SoftModelTest, LevelBandPicksTheTheories) {
  UseTheory({{1, 1}});
  basYosoCommon::YosoTheory byFlyingStarts = basData::SoftTheoryList[0];
  byFlyingStarts.Factor[0].Code = 25;
  for (int indicator = 0; indicator < 3; ++indicator) {
    basData::SoftTheoryList[static_cast<size_t>(indicator * 7 + 3)] = byFlyingStarts;
  }
  basYosoCommon::NormalizeTheory(basData::SoftTheoryList);

  YosoSenshuArray boats = yosotest::MakeSampleRace();  // 勝率 falling from boat 1, F 0, 1, 2, 0, 1, 2
  EXPECT_EQ(Predict(boats), 3);
  EXPECT_EQ(boats[0].YosoJuni, 1);

  // Without the two strongest the field drops to band 4: boat 4, without a
  // flying start, leads, though boat 3 has the better 勝率.
  boats[0].Ketsujo = boats[1].Ketsujo = true;
  EXPECT_EQ(Predict(boats), 4);
  EXPECT_EQ(boats[3].YosoJuni, 1);
}

TEST_F(SoftModelTest, RaceLevelNotSetRaises) {
  YosoSenshuArray boats = yosotest::MakeSampleRace();
  EXPECT_THROW(basYosoDefault::CalcYosoDefault(boats, yosotest::DefaultFacts(), 0), vt::VbError);
}

// ---- Exacta and trifecta tables ----

TEST_F(SoftModelTest, TablesKeepTheWinProbabilitiesAndFitTheOtherPlaces) {
  YosoSenshuArray boats = yosotest::MakeSampleRace();
  Predict(boats);
  double exacta = 0;
  double trifecta = 0;
  double win = 0;
  for (int a = 0; a < 6; ++a) {
    win += boats[static_cast<size_t>(a)].Kakuritsu1.value();
    double row = 0;
    double second = 0;
    double third = 0;
    for (int b = 0; b < 6; ++b) {
      if (b == a) continue;
      row += NirentanRate[a][b].value();
      second += NirentanRate[b][a].value();
      for (int c = 0; c < 6; ++c) {
        if (c == a || c == b) continue;
        trifecta += SanrentanRate[a][b][c].value();
        third += SanrentanRate[b][c][a].value();
      }
    }
    exacta += row;
    const auto& s = boats[static_cast<size_t>(a)];
    EXPECT_NEAR(row, s.Kakuritsu1.value(), 1e-12) << "boat " << a + 1;
    // The fitted marginals of second and third place come close to the
    // boat's own probabilities.
    EXPECT_NEAR(second, s.Kakuritsu2.value(), 0.01 * s.Kakuritsu2.value()) << "boat " << a + 1;
    EXPECT_NEAR(third, s.Kakuritsu3.value(), 0.03 * s.Kakuritsu3.value()) << "boat " << a + 1;
  }
  EXPECT_NEAR(exacta, win, 1e-12);
  EXPECT_NEAR(trifecta, win, 1e-12);
}

}  // namespace
