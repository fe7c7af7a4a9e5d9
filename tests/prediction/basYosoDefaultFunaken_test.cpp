// The soft method's recommended tickets: by probability and by rank
// patterns, their finishing by count or limit, refunds, and the race hit
// probability of each bet kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/basFunction.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "prediction/scoringsettings.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::NullDouble;
using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshuArray;
// The order tables of the race a test scores.
basYosoDefault::NirentanTable NirentanRate;
basYosoDefault::SanrentanTable SanrentanRate;
const basYosoDefault::OrderRates kRates{NirentanRate, SanrentanRate};

using yosotest::kSoftTicketKinds;
using yosotest::SoftTicketKind;

// Tickets as "Kumiban:percent" (refunded ones marked "*"), empty positions
// as "-".
std::string Show(const YosoFunakenArray& f) {
  std::string s;
  for (const auto& t : f) {
    if (!s.empty()) s += ' ';
    if (t.Kumiban == 0) {
      s += '-';
      continue;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%.1f%s", t.Kumiban, static_cast<double>(t.Kakuritsu),
                  t.Henkan ? "*" : "");
    s += buf;
  }
  return s;
}

// A race of six starters without results; the tables are set by each test.
class TicketTest : public testing::Test {
 protected:
  void SetUp() override {
    yosotest::UseDefaultSoftSettings();
    senshu_ = yosotest::MakeSampleRace();
    ClearTables();
  }

  static void ClearTables() {
    for (auto& row : NirentanRate) row.fill(vt::null);
    for (auto& plane : SanrentanRate) {
      for (auto& row : plane) row.fill(vt::null);
    }
  }
  // Every finishing order of three equally likely (1/120 each).
  static void UniformTrifecta() {
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 6; ++b) {
        for (int c = 0; c < 6; ++c) {
          if (a != b && b != c && a != c) SanrentanRate[a][b][c] = 1.0 / 120;
        }
      }
    }
  }
  static void SetExacta(int first, int second, double p) { NirentanRate[first - 1][second - 1] = p; }

  YosoSenshuArray senshu_;
  YosoFunakenArray funaken_;
};

TEST_F(TicketTest, ExactaByCountKeepsTheMostProbable) {
  // In enumeration order, to show the sorting.
  SetExacta(1, 2, 0.088);
  SetExacta(1, 3, 0.123);
  SetExacta(2, 1, 0.061);
  SetExacta(3, 1, 0.1);
  SetExacta(4, 5, 0.04);
  SetExacta(5, 6, 0.075);
  SetExacta(6, 5, 0.0);  // never enters
  basData::intChoiceValue[0] = 5;
  const NullDouble hit =
      basYosoDefault::YosoNirentan(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce());
  EXPECT_EQ(Show(funaken_), "13:12.3 31:10.0 12:8.8 56:7.5 21:6.1 - - -");
  EXPECT_EQ(hit, 44.7);

  basData::intChoiceValue[0] = 8;
  EXPECT_EQ(basYosoDefault::YosoNirentan(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            48.7);
  EXPECT_EQ(Show(funaken_), "13:12.3 31:10.0 12:8.8 56:7.5 21:6.1 45:4.0 - -");
}

// As Singles 0.05 rounds up and 0.06 down; either way a tie stays in the
// enumeration order.
TEST_F(TicketTest, EqualProbabilitiesKeepTheEnumerationOrder) {
  for (double p : {0.05, 0.06}) {
    ClearTables();
    SetExacta(2, 1, p);
    SetExacta(1, 3, p);
    SetExacta(6, 4, p);
    SetExacta(5, 1, p / 2);
    basYosoDefault::YosoNirentan(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce());
    EXPECT_EQ(funaken_[0].Kumiban, 13) << p;
    EXPECT_EQ(funaken_[1].Kumiban, 21) << p;
    EXPECT_EQ(funaken_[2].Kumiban, 64) << p;
    EXPECT_EQ(funaken_[3].Kumiban, 51) << p;
  }
}

TEST_F(TicketTest, OnlyTheEightMostProbableAreKept) {
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      if (a != b) SetExacta(a, b, (10 * a + b) / 1000.0);
    }
  }
  basData::intChoiceValue[0] = 8;
  basYosoDefault::YosoNirentan(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce());
  EXPECT_EQ(Show(funaken_), "65:6.5 64:6.4 63:6.3 62:6.2 61:6.1 56:5.6 54:5.4 53:5.3");
}

struct LimitCase {
  const char* name;
  std::vector<double> probabilities;  // of 1-2, 1-3, 1-4, ... in falling order
  int limit;
  int kept;
  double hit;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitTest : public TicketTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, ExactaWithinTheLimit) {
  const LimitCase& c = GetParam();
  // To the ordered pairs in enumeration order: 1-2, 1-3, ..., 2-1, 2-3, ...
  size_t i = 0;
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      if (a != b && i < c.probabilities.size()) SetExacta(a, b, c.probabilities[i++]);
    }
  }
  basData::intChoice = 2;
  basData::intChoiceValue[0] = static_cast<qint16>(c.limit);
  EXPECT_EQ(basYosoDefault::YosoNirentan(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            c.hit);
  int kept = 0;
  for (const auto& t : funaken_) kept += t.Kumiban != 0;
  EXPECT_EQ(kept, c.kept) << Show(funaken_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitTest,
    testing::Values(
        LimitCase{"exactly at the limit", {0.25, 0.15, 0.001, 0.0009}, 40, 2, 40.0},
        LimitCase{"first alone above the limit", {0.452, 0.2, 0.1}, 40, 1, 45.2},
        LimitCase{"all eight within", {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05}, 95, 8, 40.0},
        // 0.1004 shows 10.0 and counts so: 10.0 x 4 = 40.0.
        LimitCase{"the shown percents count", {0.1004, 0.1004, 0.1004, 0.1004, 0.01}, 40, 4, 40.0},
        // 0.1235 as a Single times 1000 is 123.5: 12.4 is shown and counted.
        LimitCase{"a half tenth rounds up", {0.2, 0.1235, 0.1}, 33, 2, 32.4}));

TEST_F(TicketTest, QuinellaAddsBothOrders) {
  SetExacta(1, 2, 0.2);
  SetExacta(2, 1, 0.15);
  SetExacta(1, 3, 0.3);  // 3-1 missing: no 1=3 ticket
  SetExacta(4, 6, 0.01);
  SetExacta(6, 4, 0.02);
  EXPECT_EQ(basYosoDefault::YosoNirenfuku(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            38.0);
  EXPECT_EQ(Show(funaken_), "12:35.0 46:3.0 - - - - - -");
}

TEST_F(TicketTest, TrioAddsTheSixOrders) {
  UniformTrifecta();
  SanrentanRate[4][5][3] = vt::null;  // 6-5-4: no 4=5=6 ticket
  SanrentanRate[0][1][2] = 0.5;       // 1=2=3 first
  basData::intChoiceValue[4] = 3;
  EXPECT_EQ(basYosoDefault::YosoSanrenfuku(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            64.2);
  EXPECT_EQ(Show(funaken_), "123:54.2 124:5.0 125:5.0 - - - - -");
}

TEST_F(TicketTest, QuinellaPlaceCountsAFinishOnce) {
  UniformTrifecta();
  basData::intChoiceValue[2] = 2;
  // 1=2 and 1=3 each hit in 24 of 120 finishes, both in the six of 1, 2, 3.
  EXPECT_EQ(basYosoDefault::YosoKakurenfuku(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            35.0);
  EXPECT_EQ(Show(funaken_), "12:20.0 13:20.0 - - - - - -");
}

TEST_F(TicketTest, QuinellaPlaceWithinTheLimit) {
  UniformTrifecta();
  basData::intChoice = 2;
  basData::intChoiceValue[2] = 48;
  // 1=2: 20 %, with 1=3: 35 %, with 1=4: 45 %, with 1=5: 50 % (too much).
  EXPECT_EQ(basYosoDefault::YosoKakurenfuku(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            45.0);
  EXPECT_EQ(Show(funaken_), "12:20.0 13:20.0 14:20.0 - - - - -");
  // A first ticket above the limit stays alone.
  basData::intChoiceValue[2] = 10;
  EXPECT_EQ(basYosoDefault::YosoKakurenfuku(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            20.0);
  EXPECT_EQ(Show(funaken_), "12:20.0 - - - - - - -");
}

TEST_F(TicketTest, QuinellaPlaceLeavesOutNegativeEntries) {
  UniformTrifecta();
  // A weak boat's win probability can be slightly negative.
  for (int b = 0; b < 6; ++b) {
    for (int c = 0; c < 6; ++c) {
      if (b != 5 && c != 5 && b != c) SanrentanRate[5][b][c] = -0.001;
    }
  }
  basData::intChoiceValue[2] = 1;
  // 1=2 without 6-1-2 and 6-2-1.
  EXPECT_EQ(basYosoDefault::YosoKakurenfuku(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
            18.3);
  EXPECT_EQ(Show(funaken_), "12:18.3 - - - - - - -");
}

// Without any candidate the race hit probability is null, except for 拡連複
// under a limit, where it is 0.0.
TEST_F(TicketTest, NoCandidate) {
  for (qint16 choice : {1, 2}) {
    basData::intChoice = choice;
    basData::intChoiceValue =
        choice == 1 ? std::array<qint16, 5>{5, 3, 2, 8, 4} : std::array<qint16, 5>{40, 40, 60, 30, 40};
    for (const SoftTicketKind& k : kSoftTicketKinds) {
      const NullDouble hit = k.byProbability(funaken_, senshu_, kRates, 1);
      EXPECT_EQ(Show(funaken_), "- - - - - - - -") << k.name;
      if (k.code == 3 && choice == 2) {
        EXPECT_EQ(hit, 0.0) << k.name;
      } else {
        EXPECT_TRUE(hit.isNull()) << k.name << " choice " << choice;
      }
    }
  }
}

// ---- On a scored race ----

class ScoredTicketTest : public TicketTest, public testing::WithParamInterface<SoftTicketKind> {
 protected:
  void Predict() {
    basYosoDefault::CalcYosoDefault(senshu_, yosotest::DefaultFacts(), basYosoDefault::GetRaceLevel(senshu_));
    basYosoDefault::CalcFunakenRate(senshu_, NirentanRate, SanrentanRate);
  }
};

TEST_P(ScoredTicketTest, RaceNotSoldNormallyRefundsEveryTicket) {
  const SoftTicketKind& k = GetParam();
  Predict();
  const NullDouble sold = k.byProbability(funaken_, senshu_, kRates, 1);
  const YosoFunakenArray soldTickets = funaken_;
  const NullDouble refunded = k.byProbability(funaken_, senshu_, kRates, 2);
  EXPECT_EQ(refunded, sold.value());
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(funaken_[i].Kumiban, soldTickets[i].Kumiban);
    EXPECT_EQ(funaken_[i].Kakuritsu, soldTickets[i].Kakuritsu);
    EXPECT_FALSE(soldTickets[i].Henkan);
    EXPECT_EQ(funaken_[i].Henkan, funaken_[i].Kumiban != 0) << Show(funaken_);
  }
}

// Boat 4 flew: every ticket with boat 4 is refunded, the others stand.
TEST_P(ScoredTicketTest, TicketsWithAFlyingBoatAreRefunded) {
  const SoftTicketKind& k = GetParam();
  Predict();
  for (int b = 0; b < 6; ++b) senshu_[static_cast<size_t>(b)].Chakujun = b + 1;
  senshu_[3].Chakujun = 13;
  basData::intChoiceValue = {8, 8, 8, 8, 8};
  k.byProbability(funaken_, senshu_, kRates, 1);
  int refunded = 0;
  for (const auto& t : funaken_) {
    if (t.Kumiban == 0) continue;
    const bool withFour = std::to_string(t.Kumiban).find('4') != std::string::npos;
    EXPECT_EQ(t.Henkan, withFour) << t.Kumiban;
    refunded += t.Henkan;
  }
  EXPECT_GT(refunded, 0) << Show(funaken_);
}

TEST_P(ScoredTicketTest, TwoScoredBoats) {
  const SoftTicketKind& k = GetParam();
  for (auto& s : senshu_) s.Ketsujo = true;
  senshu_[1].Ketsujo = senshu_[4].Ketsujo = false;
  Predict();
  const NullDouble hit = k.byProbability(funaken_, senshu_, kRates, 1);
  const double win2 = senshu_[1].Kakuritsu1.value();
  const double win5 = senshu_[4].Kakuritsu1.value();
  auto percent = [](double p) { return basFunction::RoundOff(1000 * p) / 10; };
  switch (k.code) {
    case 1: {
      // The more probable winner first.
      char first[16], second[16];
      std::snprintf(first, sizeof first, "25:%.1f", percent(win2));
      std::snprintf(second, sizeof second, "52:%.1f", percent(win5));
      const std::string both =
          win2 >= win5 ? std::string(first) + ' ' + second : std::string(second) + ' ' + first;
      EXPECT_EQ(Show(funaken_), both + " - - - - - -");
      EXPECT_NEAR(hit.value(), 100, 0.15);
      break;
    }
    case 2:
      EXPECT_EQ(Show(funaken_), "25:100.0 - - - - - - -");
      EXPECT_EQ(hit, 100.0);
      break;
    default:
      // No third boat: no trifecta entry.
      EXPECT_EQ(Show(funaken_), "- - - - - - - -");
      EXPECT_TRUE(hit.isNull());
  }
}

TEST_P(ScoredTicketTest, PatternsPlaceTheRankCombinations) {
  const SoftTicketKind& k = GetParam();
  basData::intChoice = 3;
  Predict();  // on the sample race rank r is boat r
  const basData::RankPatterns& p = *k.patterns;
  int used = 0;
  for (qint16 code : p) used += code != 0;
  basData::intChoiceValue[static_cast<size_t>(k.code - 1)] = static_cast<qint16>(used);
  const NullDouble hit = k.byPattern(funaken_, senshu_, kRates, 1);

  YosoFunakenArray byProbability;
  basData::intChoiceValue = {8, 8, 8, 8, 8};
  basData::intChoice = 1;
  k.byProbability(byProbability, senshu_, kRates, 1);
  std::map<int, float> shown;  // what the probability builder shows for a ticket
  for (const auto& t : byProbability) shown[t.Kumiban] = t.Kakuritsu;

  double sum = 0;
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(funaken_[i].Kumiban, p[i]) << "position " << i + 1;
    if (p[i] == 0) continue;
    sum += funaken_[i].Kakuritsu;
    if (shown.count(p[i])) {
      EXPECT_EQ(funaken_[i].Kakuritsu, shown[p[i]]) << p[i];
    }
  }
  if (k.code != 3) {
    EXPECT_NEAR(hit.value(), sum, 1e-4);
  }
  EXPECT_GT(hit.value(), 0);

  // The count cuts the patterns after it.
  basData::intChoice = 3;
  basData::intChoiceValue[static_cast<size_t>(k.code - 1)] = 1;
  k.byPattern(funaken_, senshu_, kRates, 1);
  EXPECT_EQ(funaken_[0].Kumiban, p[0]);
  for (size_t i = 1; i < 8; ++i) EXPECT_EQ(funaken_[i].Kumiban, 0) << Show(funaken_);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScoredTicketTest, testing::ValuesIn(kSoftTicketKinds));

// Patterns "12,13,14" with boats 2 and 5 alone scored: the pair stays in
// position 1 and nothing moves up.
TEST_F(TicketTest, PatternsWithTwoScoredBoats) {
  for (auto& s : senshu_) s.Ketsujo = true;
  senshu_[1].Ketsujo = senshu_[4].Ketsujo = false;
  basData::intChoice = 3;
  basData::intChoiceValue = {6, 3, 2, 8, 4};
  basYosoDefault::CalcYosoDefault(senshu_, yosotest::DefaultFacts(), basYosoDefault::GetRaceLevel(senshu_));
  basYosoDefault::CalcFunakenRate(senshu_, NirentanRate, SanrentanRate);
  EXPECT_EQ(
      basYosoDefault::YosoNirenfukuPattern(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce()),
      100.0);
  EXPECT_EQ(Show(funaken_), "25:100.0 - - - - - - -");
  // The exacta patterns 12 and 21 match, the others nothing.
  basYosoDefault::YosoNirentanPattern(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce());
  EXPECT_NE(funaken_[0].Kumiban, 0);
  EXPECT_EQ(funaken_[1].Kumiban, funaken_[0].Kumiban % 10 * 10 + funaken_[0].Kumiban / 10);
  for (size_t i = 2; i < 8; ++i) EXPECT_EQ(funaken_[i].Kumiban, 0);
  // 拡連複 has no trifecta entry to count: no ticket.
  EXPECT_TRUE(
      basYosoDefault::YosoKakurenfukuPattern(funaken_, senshu_, kRates, 1, prediction::TicketRulesInForce())
          .isNull());
  EXPECT_EQ(Show(funaken_), "- - - - - - - -");
}

}  // namespace
