/*
 * Feeds six boats of indicator values through CalcRaceData, which fills the race averages, and
 * CalcRankData, which writes the rank of each boat into Juni, and compares both with worked
 * examples. The table kCases drives one parameterised test; two single tests cover a negative
 * average and the columns handed to a setter by SaveRaceData and SaveRankData. Indicators are
 * numbered from 1 to kIndicatorCount.
 */
#include "data/basCalcData.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using basCalcData::CalcDataRace;
using basCalcData::CalcDataSenshu;

constexpr int kShoritsu = 1;       // 勝率, higher is better
constexpr int kHeikinSTiming = 7;  // 平均Sタイミング, lower is better
constexpr int kTenjiTime = 23;     // 展示タイム

// std::nullopt: a null value (or rank).
using Opt = std::optional<int>;

// The arrays are indexed by boat number less one. The values go into the one indicator named,
// while ranks and average are the expected results.
struct RankCase {
  const char* label;
  int indicator;
  std::array<Opt, 6> values;
  std::array<bool, 6> absent;
  std::array<Opt, 6> ranks;
  Opt average;
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.label; }

constexpr std::array<bool, 6> kNone = {};
constexpr Opt N = std::nullopt;

// Averages round to the nearest whole number, halves up: 650 + 650 + 640 over three boats is
// 646.67, so 647, and 675 with 680 gives 677.5, so 678. For kTenjiTime, 579 and 0 count as no
// measurement, which leaves (580 + 600 + 590) / 3 = 590.
const RankCase kCases[] = {
    {"ties share the better rank and skip the next",
     kShoritsu,
     {650, 650, 640, N, N, N},
     kNone,
     {1, 1, 3, N, N, N},
     647},
    {"exhibition 675, 680, 0 with three boats absent",
     kTenjiTime,
     {675, 680, 0, 660, 650, 640},
     {false, false, false, true, true, true},
     {1, 2, N, N, N, N},
     678},
    {"six absent boats",
     kShoritsu,
     {600, 610, 620, 630, 640, 650},
     {true, true, true, true, true, true},
     {N, N, N, N, N, N},
     N},
    {"a boat without a value is unranked and not averaged",
     kShoritsu,
     {700, 600, N, 500, 400, 300},
     kNone,
     {1, 2, N, 3, 4, 5},
     500},
    {"lower is better: two share the best start timing",
     kHeikinSTiming,
     {15, 15, 18, 20, 22, 25},
     kNone,
     {1, 1, 3, 4, 5, 6},
     19},
    {"exhibition 580 is valid and ranks, 579 is not",
     kTenjiTime,
     {580, 579, 600, N, 0, 590},
     kNone,
     {1, N, 3, N, N, 2},
     590},
    {"average 17, 18 rounds up to 18", kShoritsu, {17, 18, N, N, N, N}, kNone, {2, 1, N, N, N, N}, 18},
    {"average 17, 17, 18 is 17", kShoritsu, {17, 17, 18, N, N, N}, kNone, {2, 2, 1, N, N, N}, 17},
    {"an absent boat keeps out of every rank and average",
     kShoritsu,
     {900, 600, 500, 400, 300, 200},
     {true, false, false, false, false, false},
     {N, 1, 2, 3, 4, 5},
     400},
};

class CalcDataTest : public testing::TestWithParam<RankCase> {};

TEST_P(CalcDataTest, RanksAndAverage) {
  const RankCase& c = GetParam();
  std::array<CalcDataSenshu, 6> boats{};
  for (int b = 0; b < 6; ++b) {
    // Every indicator gets a value, so that the others must not leak into this one.
    for (int k = 1; k <= basCalcData::kIndicatorCount; ++k) boats[b].At(k).Value = 600 + b;
    // Replaces the filler for the indicator under test. An empty entry becomes a real null, which
    // must not be averaged as 0.
    boats[b].At(c.indicator).Value = c.values[b] ? vt::Nullable<qint32>(*c.values[b]) : vt::null;
    boats[b].Ketsujo = c.absent[b];
  }
  CalcDataRace race;
  basCalcData::CalcRaceData(race, boats);
  basCalcData::CalcRankData(boats);

  for (int b = 0; b < 6; ++b) {
    const vt::Nullable<qint16>& juni = boats[b].At(c.indicator).Juni;
    if (c.ranks[b]) {
      EXPECT_TRUE(juni.hasValue()) << "boat " << b + 1;
      EXPECT_EQ(juni.value(), *c.ranks[b]) << "boat " << b + 1;
    } else {
      EXPECT_TRUE(juni.isNull()) << "boat " << b + 1;
    }
    // Absence or an invalid time takes a boat out of the results but must not erase its value.
    EXPECT_EQ(boats[b].At(c.indicator).Value.isNull(), !c.values[b]) << "values are kept";
  }
  const vt::Nullable<qint32>& avg = race.At(c.indicator);
  if (c.average) {
    ASSERT_TRUE(avg.hasValue());
    EXPECT_EQ(avg.value(), *c.average);
  } else {
    EXPECT_TRUE(avg.isNull());
  }
}

INSTANTIATE_TEST_SUITE_P(Indicators, CalcDataTest, testing::ValuesIn(kCases));

TEST(CalcData, AverageOfNegativeValuesRoundsHalfUp) {
  std::array<CalcDataSenshu, 6> boats{};
  // Four boats are made absent so that -3 and -4 alone form the average.
  for (auto& b : boats) b.Ketsujo = true;
  boats[0].Ketsujo = boats[1].Ketsujo = false;
  boats[0].At(15).Value = -3;  // モーター評価ポイント may be negative
  boats[1].At(15).Value = -4;
  CalcDataRace race;
  basCalcData::CalcRaceData(race, boats);
  EXPECT_EQ(race.At(15).value(), -3);  // -3.5 rounds up
}

TEST(CalcData, SavesTheAveragesAndTheFirst22RanksUnderTheirColumns) {
  std::array<CalcDataSenshu, 6> boats{};
  for (int b = 0; b < 6; ++b) {
    // The mean of 10 * b over the six boats is 25, so the average of indicator k is 625 + k: 626
    // for k = 1, 635 for k = 10, 648 for k = 23. A column tied to the wrong indicator thus shows a
    // wrong number.
    for (int k = 1; k <= basCalcData::kIndicatorCount; ++k) boats[b].At(k).Value = 600 + 10 * b + k;
  }
  CalcDataRace race;
  basCalcData::CalcRaceData(race, boats);
  basCalcData::CalcRankData(boats);

  std::map<QString, vt::Variant> row;
  auto set = [&row](QStringView column, const vt::Variant& v) { row[column.toString()] = v; };
  basCalcData::SaveRaceData(set, race);
  EXPECT_EQ(row.size(), 23u);
  EXPECT_EQ(row.at(u"R勝率"_s), vt::Variant(626));
  EXPECT_EQ(row.at(u"RS展示コース勝率"_s), vt::Variant(635));
  EXPECT_EQ(row.at(u"R展示タイム"_s), vt::Variant(648));

  row.clear();
  // The last boat has the highest values, so it ranks 1 where higher is better and 6 where lower
  // is better.
  basCalcData::SaveRankData(set, boats[5]);
  EXPECT_EQ(row.size(), 22u);
  EXPECT_EQ(row.count(u"展示タイム順位"_s), 0u);  // the caller writes that one
  EXPECT_EQ(row.at(u"勝率順位"_s), vt::Variant(1));
  EXPECT_EQ(row.at(u"平均Sタイミング順位"_s), vt::Variant(6));
  EXPECT_EQ(row.at(u"今節平均展示順位順位"_s), vt::Variant(6));
  EXPECT_EQ(boats[5].At(kTenjiTime).Juni.value(), 6);
}

}  // namespace
