// The table of why the learned prediction rates the boats as it does: per
// boat and model the base, the themes, their total and the chance it
// gives, the heading of a model that explains nothing saying why, and the
// notice in place of the table.

#include "racecard/shusohyoexplain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>

#include "prediction/raceprediction.h"
#include "prediction/yosomode.h"

namespace {

using namespace Qt::StringLiterals;

// Five starters (boat 6 does not start) explained before the exhibition:
// each boat's score is its base plus its themes, its chance the softmax of
// the scores.
learnexplain::RaceExplanation FiveStarters() {
  learnexplain::RaceExplanation e;
  e.pre.known = true;
  double sum = 0;
  for (size_t b = 0; b < 5; ++b) {
    learnexplain::BoatExplanation& boat = e.pre.boats[b];
    boat.starter = true;
    boat.base = -0.44;
    boat.themes[learnexplain::kCourseVenue] = 1.5 - 0.5 * static_cast<double>(b);
    boat.themes[learnexplain::kRacerForm] = b == 4 ? 0.96 : -0.06;
    boat.score = boat.base;
    for (double t : boat.themes) boat.score += t;
    sum += std::exp(boat.score);
  }
  for (size_t b = 0; b < 5; ++b) e.pre.boats[b].chance = std::exp(e.pre.boats[b].score) / sum;
  return e;
}

prediction::PredictionMethod Learned() {
  prediction::PredictionMethod m;
  m.mode = prediction::Mode::Learned;
  m.blnModel = true;
  return m;
}

TEST(ExplainTableTest, ABoatsRowIsItsBaseItsThemesTheirTotalAndItsChance) {
  const shusohyo::ExplainTable t = shusohyo::MakeExplainTable(FiveStarters(), Learned());
  ASSERT_TRUE(t.blnShown);
  const auto& boat1 = t.strValue[0][0];
  EXPECT_EQ(boat1[shusohyo::kExplainBase], u"-0.4"_s);
  EXPECT_EQ(boat1[1 + learnexplain::kCourseVenue], u"+1.5"_s);
  EXPECT_EQ(boat1[1 + learnexplain::kRacerForm], u"-0.1"_s);
  EXPECT_EQ(boat1[1 + learnexplain::kMotorBoat], u" 0.0"_s);
  EXPECT_EQ(boat1[shusohyo::kExplainTotal], u"+1.0"_s);             // -0.44 + 1.5 - 0.06
  EXPECT_EQ(t.strValue[4][0][shusohyo::kExplainTotal], u" 0.0"_s);  // -0.44 - 0.5 + 0.96
  // The chances: the softmax of the totals 1.0, 0.5, 0.0, -0.5, 0.02.
  const QStringList chances = {u"38.9%"_s, u"23.6%"_s, u"14.3%"_s, u"8.7%"_s, u"14.6%"_s, QString()};
  for (size_t b = 0; b < 6; ++b)
    EXPECT_EQ(t.strValue[b][0][shusohyo::kExplainChance], chances[static_cast<int>(b)]) << b + 1;
  // Boat 6 does not start: nothing.
  for (const QString& cell : t.strValue[5][0]) EXPECT_EQ(cell, QString());
  EXPECT_EQ(shusohyo::ExplainItemCaption(shusohyo::kExplainBase), u"基準"_s);
  EXPECT_EQ(shusohyo::ExplainItemCaption(1 + learnexplain::kStartTenji), u"スタート・展示"_s);
  EXPECT_EQ(shusohyo::ExplainItemCaption(shusohyo::kExplainTotal), u"合計"_s);
  EXPECT_EQ(shusohyo::ExplainItemCaption(shusohyo::kExplainChance), u"１着率"_s);
  EXPECT_TRUE(shusohyo::ExplainUnitText().contains(u"基準＋各項目＝合計"_s));
}

struct PhaseCase {
  const char* name;
  bool tenjiKnown, exhibition;
  const char16_t* heading;  // of the block after the exhibition
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

// A boat's row as the explanation gives it, and how its shown parts must
// read.
struct SumCase {
  const char* name;
  double base;
  std::array<double, learnexplain::kThemeCount> themes;
  std::array<const char16_t*, shusohyo::kExplainTotal + 1> shown;  // base, themes, total
};
void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class ExplainSumTest : public testing::TestWithParam<SumCase> {};

// Tenths of a shown value ("+0.4", "-1.2", " 0.0").
int Tenths(const QString& text) { return static_cast<int>(std::lround(text.trimmed().toDouble() * 10)); }

// The base and the themes as shown add up to the total shown, each theme
// within a tenth of its value, the base the same for every boat.
TEST_P(ExplainSumTest, TheShownPartsAddUpToTheShownTotal) {
  learnexplain::RaceExplanation e;
  e.pre.known = true;
  for (size_t b = 0; b < 6; ++b) {
    learnexplain::BoatExplanation& boat = e.pre.boats[b];
    boat.starter = true;
    boat.base = GetParam().base;
    boat.themes = GetParam().themes;
    boat.score = boat.base;
    for (double t : boat.themes) boat.score += t;
    boat.chance = 1.0 / 6;
  }
  const shusohyo::ExplainTable t = shusohyo::MakeExplainTable(e, Learned());
  const auto& row = t.strValue[1][0];
  int sum = 0;
  for (int item = shusohyo::kExplainBase; item < shusohyo::kExplainTotal; ++item) {
    sum += Tenths(row[static_cast<size_t>(item)]);
    if (item > shusohyo::kExplainBase) {
      EXPECT_LT(std::fabs(Tenths(row[static_cast<size_t>(item)]) / 10.0 -
                          GetParam().themes[static_cast<size_t>(item - 1)]),
                0.1 + 1e-9)
          << item;
    }
  }
  EXPECT_EQ(sum, Tenths(row[shusohyo::kExplainTotal]));
  for (int item = 0; item <= shusohyo::kExplainTotal; ++item)
    EXPECT_EQ(row[static_cast<size_t>(item)], QString::fromUtf16(GetParam().shown[static_cast<size_t>(item)]))
        << shusohyo::ExplainItemCaption(item).toStdString();
  EXPECT_EQ(t.strValue[0][0][shusohyo::kExplainBase], row[shusohyo::kExplainBase]);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplainSumTest,
                         testing::Values(
                             // A day's row whose parts rounded one by one read -0.5 +0.4 +0.3
                             // +0.0 +0.0 -0.1 (+0.1) against the total -0.1: of the themes that
                             // rounding moved up as far, the two largest give their tenth back.
                             SumCase{"parts 0.2 over the total",
                                     -0.52,
                                     {0.36, 0.26, -0.04, -0.04, -0.14},
                                     {u"-0.5", u"+0.3", u"+0.2", u" 0.0", u" 0.0", u"-0.1", u"-0.1"}},
                             // Three themes of 0.26 each: one by one 0.9 against 0.8; on a tie
                             // the first gives its tenth back.
                             SumCase{"parts 0.1 over the total",
                                     0.0,
                                     {0.26, 0.26, 0.26, 0.0, 0.0},
                                     {u" 0.0", u"+0.2", u"+0.3", u"+0.3", u" 0.0", u" 0.0", u"+0.8"}},
                             // One by one -0.1 against 0.0.
                             SumCase{"parts under the total",
                                     -0.44,
                                     {0.14, 0.14, 0.14, 0.0, 0.0},
                                     {u"-0.4", u"+0.2", u"+0.1", u"+0.1", u" 0.0", u" 0.0", u" 0.0"}},
                             SumCase{"parts that add up as they are",
                                     -1.9,
                                     {1.5, 0.3, 0.2, 0.1, 0.0},
                                     {u"-1.9", u"+1.5", u"+0.3", u"+0.2", u"+0.1", u" 0.0", u"+0.2"}},
                             // A negative total a half below: rounded up, as every value shown.
                             SumCase{"a half",
                                     -0.25,
                                     {0.1, -0.1, 0.0, 0.0, 0.0},
                                     {u"-0.2", u"+0.1", u"-0.1", u" 0.0", u" 0.0", u" 0.0", u"-0.2"}}));

class ExplainPhaseTest : public testing::TestWithParam<PhaseCase> {};

// Before its exhibition a race has no explanation by the second model, and
// the heading says so rather than leaving the block blank.
TEST_P(ExplainPhaseTest, TheHeadingOfTheSecondModelSaysWhyItIsEmpty) {
  learnexplain::RaceExplanation e = FiveStarters();
  e.exhibition = GetParam().exhibition;
  if (GetParam().tenjiKnown) e.tenji = e.pre;
  const shusohyo::ExplainTable t = shusohyo::MakeExplainTable(e, Learned());
  EXPECT_EQ(t.strPhase[0], u"展示前の予想"_s);
  EXPECT_EQ(t.strPhase[1], QString::fromUtf16(GetParam().heading));
  EXPECT_EQ(t.intInForce, GetParam().tenjiKnown ? 1 : 0);
  EXPECT_EQ(t.strValue[0][1][shusohyo::kExplainTotal].isEmpty(), !GetParam().tenjiKnown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExplainPhaseTest,
    testing::Values(PhaseCase{"no exhibition yet", false, false, u"展示後の予想：展示前"},
                    PhaseCase{"no second model", false, true, u"展示後の予想：展示ありのモデルなし"},
                    PhaseCase{"after the exhibition", true, true, u"展示後の予想"}));

TEST(ExplainTableTest, WithoutAnExplanationTheNoticeSaysWhy) {
  prediction::PredictionMethod soft;
  soft.mode = prediction::Mode::Soft;
  prediction::PredictionMethod noModel;
  noModel.mode = prediction::Mode::Learned;
  const struct {
    prediction::PredictionMethod method;
    QString notice;
  } cases[] = {{soft, u"学習予想のときに表示します"_s},
               {noModel, u"学習モデルがありません"_s},
               {Learned(), u"このレースの予想根拠はありません"_s}};
  for (const auto& c : cases) {
    const shusohyo::ExplainTable t = shusohyo::MakeExplainTable(std::nullopt, c.method);
    EXPECT_FALSE(t.blnShown);
    EXPECT_EQ(t.strNotice, c.notice);
  }
}

}  // namespace
