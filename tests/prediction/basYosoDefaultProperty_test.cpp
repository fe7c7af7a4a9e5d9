// The soft method over many generated races (fixed seed): what must hold
// for every race, whatever its field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "common/basFunction.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::NullDouble;
using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshuArray;
// The order tables of the race a test scores.
basYosoDefault::NirentanTable NirentanRate;
basYosoDefault::SanrentanTable SanrentanRate;
const basYosoDefault::OrderRates kRates{NirentanRate, SanrentanRate};

// The boats (0-based) of a Kumiban, first digit first.
std::vector<int> Boats(int kumiban) {
  std::vector<int> boats;
  for (char c : std::to_string(kumiban)) boats.push_back(c - '1');
  return boats;
}

// The probability of a combination of a kind, from the tables.
NullDouble Probability(int kind, const std::vector<int>& b) {
  switch (kind) {
    case 1: return NirentanRate[b[0]][b[1]];
    case 2: return NirentanRate[b[0]][b[1]] + NirentanRate[b[1]][b[0]];
    case 4: return SanrentanRate[b[0]][b[1]][b[2]];
    case 5: {
      int p[3] = {b[0], b[1], b[2]};
      NullDouble sum = 0.0;
      do {
        sum = sum + SanrentanRate[p[0]][p[1]][p[2]];
      } while (std::next_permutation(p, p + 3));
      return sum;
    }
    default: {
      // Both in the top three, over the entries that are present and not negative.
      double sum = 0;
      bool any = false;
      for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
          for (int z = 0; z < 6; ++z) {
            if (x == y || y == z || x == z) continue;
            const bool both = (b[0] == x || b[0] == y || b[0] == z) && (b[1] == x || b[1] == y || b[1] == z);
            if (both && SanrentanRate[x][y][z] >= 0.0) {
              sum += SanrentanRate[x][y][z].value();
              any = true;
            }
          }
        }
      }
      return any ? NullDouble(sum) : NullDouble(vt::null);
    }
  }
}

// Every combination of a kind, as Kumiban.
std::vector<int> Combinations(int kind) {
  std::vector<int> all;
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      if (b == a || ((kind == 2 || kind == 3) && b < a)) continue;
      if (kind <= 3) {
        all.push_back(10 * a + b);
        continue;
      }
      for (int c = 1; c <= 6; ++c) {
        if (c == a || c == b || (kind == 5 && (b < a || c < b))) continue;
        all.push_back(100 * a + 10 * b + c);
      }
    }
  }
  return all;
}

class SoftPropertyTest : public testing::Test {
 protected:
  void SetUp() override { yosotest::UseDefaultSoftSettings(); }

  void CheckBoats(const YosoSenshuArray& boats, int& scored);
  void CheckTables(const YosoSenshuArray& boats, int scored);
  void CheckTickets(const YosoSenshuArray& boats, int kind, qint16 hatubai, std::mt19937& rng);

  std::string race_;       // which race failed
  int offTotals_[7] = {};  // races whose totals stayed off, by scored boats
};

void SoftPropertyTest::CheckBoats(const YosoSenshuArray& boats, int& scored) {
  scored = 0;
  double total[3] = {0, 0, 0};
  std::vector<int> ranks;
  for (const auto& s : boats) {
    if (s.Kakuritsu1.isNull()) {
      EXPECT_TRUE(s.Rentai2.isNull() && s.Rentai3.isNull() && s.Kakuritsu2.isNull() && s.Kakuritsu3.isNull())
          << race_;
      continue;
    }
    ++scored;
    EXPECT_FALSE(s.Ketsujo) << race_;
    // A weak boat's win probability can go slightly below 0, no further.
    EXPECT_GE(s.Kakuritsu1.value(), -0.01) << race_;
    EXPECT_LE(s.Kakuritsu1.value(), 1) << race_;
    if (s.Kakuritsu1.value() >= 0) total[0] += s.Kakuritsu1.value();
    if (s.Kakuritsu1.value() < 0) {
      EXPECT_NEAR(s.Kakuritsu2.value(), 0.01, 1e-6) << race_;
      if (basData::intYosoIndicator == 1) {
        EXPECT_EQ(s.YosoShisu, 1.0) << race_;
      }
    }
    for (const NullDouble* p : {&s.Rentai2, &s.Rentai3, &s.Kakuritsu2, &s.Kakuritsu3}) {
      if (p->isNull()) continue;
      EXPECT_GE(p->value(), 0) << race_;
      EXPECT_LE(p->value(), 1) << race_;
    }
    if (s.Rentai2.hasValue()) total[1] += s.Rentai2.value();
    if (s.Rentai3.hasValue()) total[2] += s.Rentai3.value();
    if (s.YosoShisu.hasValue()) {
      EXPECT_EQ(s.YosoShisu.value(), std::round(s.YosoShisu.value())) << race_;
      EXPECT_GE(s.YosoShisu.value(), 1) << race_;
      EXPECT_LE(s.YosoShisu.value(), 100) << race_;
      ranks.push_back(s.YosoJuni.value());
    } else {
      EXPECT_TRUE(s.YosoJuni.isNull()) << race_;
    }
  }
  // The ranks are 1..m.
  std::sort(ranks.begin(), ranks.end());
  for (size_t i = 0; i < ranks.size(); ++i) EXPECT_EQ(ranks[i], static_cast<int>(i + 1)) << race_;
  // Calibrated to 1, 2 and 3 within the tolerance, unless the 100 passes
  // ran out first.
  for (int k = 0; k < 3; ++k) {
    if (scored > k && std::fabs(total[k] - (k + 1)) > 1.1e-4) {
      ++offTotals_[scored];
      break;
    }
  }
}

void SoftPropertyTest::CheckTables(const YosoSenshuArray& boats, int scored) {
  double win = 0;
  double exacta = 0;
  double trifecta = 0;
  for (int a = 0; a < 6; ++a) {
    const bool aScored = boats[static_cast<size_t>(a)].Kakuritsu1.hasValue();
    if (aScored) win += boats[static_cast<size_t>(a)].Kakuritsu1.value();
    for (int b = 0; b < 6; ++b) {
      if (b == a) continue;
      const bool pair = aScored && boats[static_cast<size_t>(b)].Kakuritsu2.hasValue();
      const NullDouble& n = NirentanRate[a][b];
      ASSERT_EQ(n.hasValue(), pair) << race_;
      if (pair) {
        EXPECT_GE(n.value(), -0.01) << race_;
        EXPECT_LE(n.value(), 1) << race_;
        exacta += n.value();
      }
      double third = 0;
      for (int c = 0; c < 6; ++c) {
        if (c == a || c == b) continue;
        const NullDouble& t = SanrentanRate[a][b][c];
        ASSERT_EQ(t.hasValue(), pair && boats[static_cast<size_t>(c)].Kakuritsu3.hasValue()) << race_;
        if (t.isNull()) continue;
        EXPECT_GE(t.value(), -0.01) << race_;
        EXPECT_LE(t.value(), 1) << race_;
        trifecta += t.value();
        third += t.value();
      }
      // The third place shares out the first two's probability.
      if (pair && scored >= 3) {
        EXPECT_NEAR(third, n.value(), 1e-9) << race_;
      }
    }
  }
  // Each table holds the whole win probability of the field.
  if (scored >= 2) {
    EXPECT_NEAR(exacta, win, 1e-9) << race_;
  }
  if (scored >= 3) {
    EXPECT_NEAR(trifecta, win, 1e-9) << race_;
  }
  // The tables of the five kinds (拡連複 counts every finish for three pairs).
  if (scored >= 3) {
    double positive = 0;
    for (const auto& plane : SanrentanRate) {
      for (const auto& row : plane) {
        for (const NullDouble& t : row) {
          if (t >= 0.0) positive += t.value();
        }
      }
    }
    for (int kind = 1; kind <= 5; ++kind) {
      double sum = 0;
      for (int k : Combinations(kind)) sum += Probability(kind, Boats(k)).valueOr(0);
      EXPECT_NEAR(sum, kind == 3 ? 3 * positive : win, 1e-9) << race_ << " kind " << kind;
    }
  }
}

void SoftPropertyTest::CheckTickets(const YosoSenshuArray& boats, int kind, qint16 hatubai,
                                    std::mt19937& rng) {
  const int choice = basData::intChoice;
  auto& value = basData::intChoiceValue[static_cast<size_t>(kind - 1)];
  value = static_cast<qint16>(choice == 2 ? std::uniform_int_distribution<int>(5, 95)(rng)
                                          : std::uniform_int_distribution<int>(1, 8)(rng));
  YosoFunakenArray f;
  const yosotest::SoftTicketKind& builders = yosotest::kSoftTicketKinds[kind - 1];
  const NullDouble hit =
      (choice == 3 ? builders.byPattern : builders.byProbability)(f, boats, kRates, hatubai);
  const std::string where = race_ + " kind " + std::to_string(kind) + " choice " + std::to_string(choice);

  std::vector<int> kept;
  double shown = 0;
  float lowest = 2;
  for (size_t i = 0; i < 8; ++i) {
    const auto& t = f[i];
    if (t.Kumiban == 0) {
      EXPECT_EQ(t.Kakuritsu, 0) << where;
      EXPECT_FALSE(t.Henkan) << where;
      continue;
    }
    kept.push_back(t.Kumiban);
    // Positions are filled from the first, except under patterns.
    if (choice != 3) {
      EXPECT_EQ(kept.size(), i + 1) << where;
    }
    const std::vector<int> b = Boats(t.Kumiban);
    ASSERT_EQ(b.size(), kind <= 3 ? 2u : 3u) << where;
    bool refund = hatubai != 1;
    for (size_t j = 0; j < b.size(); ++j) {
      ASSERT_TRUE(b[j] >= 0 && b[j] < 6) << where;
      const auto& s = boats[static_cast<size_t>(b[j])];
      EXPECT_FALSE(s.Ketsujo) << where << " ticket " << t.Kumiban;
      EXPECT_TRUE(s.Kakuritsu1.hasValue()) << where << " ticket " << t.Kumiban;
      if (j > 0 && (kind == 2 || kind == 3 || kind == 5)) {
        EXPECT_LT(b[j - 1], b[j]) << where;
      }
      for (size_t m = 0; m < j; ++m) EXPECT_NE(b[m], b[j]) << where;
      refund = refund || s.Chakujun >= 13;
    }
    EXPECT_EQ(t.Henkan, refund) << where << " ticket " << t.Kumiban;
    // The shown percent is the combination's probability, to one decimal.
    const NullDouble p = Probability(kind, b);
    ASSERT_TRUE(p.hasValue()) << where;
    const float single = static_cast<float>(p.value());
    EXPECT_EQ(t.Kakuritsu, static_cast<float>(basFunction::RoundOff(single * 1000.0f) / 10)) << where;
    shown += t.Kakuritsu;
    if (choice == 3) {
      // In the position of its pattern.
      std::vector<int> r;
      for (int x : b) r.push_back(boats[static_cast<size_t>(x)].YosoJuni.value());
      if (kind == 2 || kind == 3 || kind == 5) std::sort(r.begin(), r.end());
      int code = 0;
      for (int x : r) code = 10 * code + x;
      EXPECT_EQ((*builders.patterns)[i], code) << where;
    } else {
      // In falling order, each above 0.
      EXPECT_GT(single, 0) << where;
      EXPECT_LE(single, lowest) << where;
      lowest = single;
    }
  }
  if (choice != 3) {
    // Nothing left out was more probable than what was kept.
    for (int k : Combinations(kind)) {
      if (std::find(kept.begin(), kept.end(), k) != kept.end()) continue;
      const NullDouble p = Probability(kind, Boats(k));
      if (p.hasValue() && !kept.empty()) {
        EXPECT_LE(static_cast<float>(p.value()), lowest) << where << " left out " << k;
      }
      if (p.hasValue() && kept.empty()) {
        EXPECT_LE(p.value(), 0) << where << " left out " << k;
      }
    }
  }
  if (choice == 2 && kept.size() > 1) {
    // Within the limit (the first ticket stays whatever its size).
    if (kind == 3) {
      EXPECT_LE(hit.value(), value + 0.05) << where;
    } else {
      EXPECT_LE(shown, value + 1e-4) << where;
    }
  } else if (choice != 2) {
    EXPECT_LE(static_cast<int>(kept.size()), value) << where;
  }
  // The race hit probability.
  if (kind == 3) {
    if (kept.empty() && choice != 2) {
      EXPECT_TRUE(hit.isNull()) << where;
    } else {
      ASSERT_TRUE(hit.hasValue()) << where;
      // The union of overlapping tickets: at least the largest, at most all.
      const double largest = kept.empty() ? 0 : f[0].Kakuritsu;
      EXPECT_GE(hit.value(), largest - 0.1) << where;
      EXPECT_LE(hit.value(), shown + 0.1) << where;
    }
  } else if (kept.empty()) {
    EXPECT_TRUE(hit.isNull()) << where;
  } else {
    EXPECT_NEAR(hit.value(), shown, 1e-4) << where;
  }
}

TEST_F(SoftPropertyTest, GeneratedRaces) {
  std::mt19937 rng(20240615);
  constexpr int kRaces = 3000;
  int negative = 0;
  int fields[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int r = 0; r < kRaces; ++r) {
    yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
    basData::intYosoIndicator = static_cast<qint16>(1 + r % 3);
    basData::intChoice = static_cast<qint16>(1 + r / 3 % 3);
    race_ = "race " + std::to_string(r);

    YosoSenshuArray& boats = race.senshu;
    basYosoDefault::CalcYosoDefault(boats, race.Facts(), basYosoDefault::GetRaceLevel(boats));
    basYosoDefault::CalcFunakenRate(boats, NirentanRate, SanrentanRate);

    int scored = 0;
    CheckBoats(boats, scored);
    CheckTables(boats, scored);
    ++fields[scored];
    for (const auto& s : boats) negative += s.Kakuritsu1 < 0.0;

    const qint16 hatubai = r % 10 == 0 ? 2 : 1;
    for (int kind = 1; kind <= 5; ++kind) CheckTickets(boats, kind, hatubai, rng);
    if (HasFailure()) break;
  }
  // The generated fields cover every size, and weak boats below 0.
  for (int n = 0; n <= 6; ++n) EXPECT_GT(fields[n], 0) << n << " scored";
  EXPECT_GT(negative, 0);
  // Every field of three or more is calibrated. Of two boats far apart the
  // model cannot always give 1 in all: the passes run out.
  for (int n = 0; n <= 6; ++n) {
    std::printf("%d scored: %d races, %d with totals off\n", n, fields[n], offTotals_[n]);
    if (n != 2) {
      EXPECT_EQ(offTotals_[n], 0) << n << " scored";
    }
  }
  EXPECT_LT(offTotals_[2], fields[2] / 10);
}

}  // namespace
