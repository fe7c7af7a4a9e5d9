/*
 * Checks how the boats of a race are predicted to line up across the courses, against values
 * worked out by hand. Averages and abilities go into pairwise formulas for the chance p that one
 * boat ends up inside another; scores are then ranked into courses, an index and a group of 1 or
 * 2. YosoCourse writes these results into the boats it is given. Venue, date, fixed entry,
 * exhibition rule and exhibition data steer how it gets them. Some runs also read courses or
 * groups already stored in the boats, so those must be filled before the call.
 */
#include "prediction/basYosoCourse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "platform/dayserial.h"

namespace {

using basYosoCommon::NullInt;
using basYosoCourse::ShinnyuRace;
using basYosoCourse::ShinnyuScores;
using basYosoCourse::ShinnyuSenshu;
using basYosoCourse::ShinnyuSenshuArray;
using basYosoCourse::YosoCourse;

// ---- The pairwise formulas ----

TEST(ShinnyuRateTest, GeneralFormulaOfTheFirstPair) {
  // 0.6470915 - 0.2525349 + 0.4569116 + 0.5216185 - 0.3900473
  EXPECT_NEAR(basYosoCourse::GetShinnyuRate(12, 100, 200, 50, 50), 0.9830394, 1e-6);
}

// Unclipped, pair 12 would give about -0.77 for the first call and 2.18 for the second, so both
// results come from the clip and can be compared exactly.
TEST(ShinnyuRateTest, GeneralFormulaIsClippedToZeroAndOne) {
  // The inner boat far outside the outer one, and the other way round.
  EXPECT_EQ(basYosoCourse::GetShinnyuRate(12, 600, 100, 40, 70), 0.0f);
  EXPECT_EQ(basYosoCourse::GetShinnyuRate(12, 100, 600, 70, 40), 1.0f);
}

TEST(ShinnyuRateTest, Jyo3FormulaCutsTheDifferenceAtTheRowsCap) {
  // d = 300 is cut to 74: -6.646352e-07 x 5476 + 9.778138e-05 x 74 + 0.9960344.
  EXPECT_NEAR(basYosoCourse::GetShinnyuRateJyo3(12, 100, 400), 0.9996307, 1e-6);
  // d is the second average minus the first, so 174 - 100 is exactly the cap of 74 and must give
  // the same value.
  EXPECT_EQ(basYosoCourse::GetShinnyuRateJyo3(12, 100, 400), basYosoCourse::GetShinnyuRateJyo3(12, 100, 174));
}

// The cap works on the upper side alone, and the square of a large negative d pulls the result far
// below zero. A caller cannot count on a value between 0 and 1 here.
TEST(ShinnyuRateTest, Jyo3FormulaIsNotClipped) {
  // d = -2000: -6.646352e-07 x 4e6 - 9.778138e-05 x 2000 + 0.9960344.
  EXPECT_NEAR(basYosoCourse::GetShinnyuRateJyo3(12, 2100, 100), -1.8580, 1e-4);
}

// The last argument is true when the two boats changed places in the start exhibition. The first
// average then belongs to the boat that came inside, the second to the other.
TEST(ShinnyuRateTest, STenjiFormulaTakesTheCrossedOrTheNotCrossedHalf) {
  // Set 0, pair 12.
  EXPECT_NEAR(basYosoCourse::GetShinnyuRateSTenji(0, 12, 150, 250, true),
              -0.003623692 * 150 + 0.4873381 + 0.003470315 * 250, 1e-6);
  EXPECT_NEAR(basYosoCourse::GetShinnyuRateSTenji(0, 12, 300, 150, false),
              -0.0004285403 * 300 + 0.9206162 + 0.0006059058 * 150, 1e-6);
  // Set 3, pair 46: the half that is not crossed is the constant 1.
  EXPECT_EQ(basYosoCourse::GetShinnyuRateSTenji(3, 46, 600, 100, false), 1.0f);
  EXPECT_NEAR(basYosoCourse::GetShinnyuRateSTenji(3, 46, 300, 400, true),
              0.0002714598 * 300 + 0.47079 + 0.0005970511 * 400, 1e-6);
  // Clipped like the general formula.
  EXPECT_EQ(basYosoCourse::GetShinnyuRateSTenji(6, 16, 100, 100, true), 1.0f);
}

// One lookup outside the tables. The set number doubles as a selector: 0 and up name a
// start-exhibition set, the negative values pick the formulas without sets.
struct OutsideCase {
  const char* name;
  int set;  // -1: the general formula, -3: the venue-3 formula
  int pair;
};
void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class ShinnyuRateOutsideTest : public testing::TestWithParam<OutsideCase> {};

// The outer boat wins a pair that the table does not hold in full.
TEST_P(ShinnyuRateOutsideTest, GivesZero) {
  const OutsideCase& c = GetParam();
  float p;
  if (c.set == -1) {
    // For a listed pair such as 12 these figures would be clipped to 1, so a result of 0 shows the
    // missing row and not the clip.
    p = basYosoCourse::GetShinnyuRate(c.pair, 100, 600, 70, 30);
  } else if (c.set == -3) {
    p = basYosoCourse::GetShinnyuRateJyo3(c.pair, 100, 600);
  } else {
    p = basYosoCourse::GetShinnyuRateSTenji(c.set, c.pair, 100, 600, false);
  }
  EXPECT_EQ(p, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShinnyuRateOutsideTest,
                         testing::Values(OutsideCase{"pair 14 in set 3", 3, 14},
                                         OutsideCase{"pair 16 in set 5", 5, 16},
                                         OutsideCase{"pair 15 in set 4", 4, 15},
                                         OutsideCase{"pair 21 in set 0", 0, 21},
                                         OutsideCase{"pair 11 in the general table", -1, 11},
                                         OutsideCase{"pair 67 in the venue-3 table", -3, 67}));

// ---- Ranking ----

TEST(RankShinnyuScoreTest, CoursesAndIndicesFromTheScores) {
  ShinnyuSenshuArray boats;
  const ShinnyuScores scores = {4.6f, 3.9f, 3.1f, 2.2f, 1.1f, 0.1f};
  basYosoCourse::RankShinnyuScore(boats, scores, 6);
  // Ten times the number of boats minus the score, rounded: 10 x (6 - 4.6) = 14 for boat 1 and 10
  // x (6 - 0.1) = 59 for boat 6. A high score means an inner course.
  const int indices[6] = {14, 21, 29, 38, 49, 59};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(boats[i].YosoCourse, i + 1) << "boat " << i + 1;
    EXPECT_EQ(boats[i].ShinnyuShisu, indices[i]) << "boat " << i + 1;
  }
}

TEST(RankShinnyuScoreTest, EqualScoresPutTheLowerBoatInside) {
  ShinnyuSenshuArray boats;
  boats[2].YosoCourse = 4;  // left over from before: cleared
  const ShinnyuScores scores = {1.0f, 2.0f, vt::null, 2.0f, 0.0f, 1.0f};
  // Five is the number of boats with a score, not the array size. Boats 2 and 4 tie at 2.0, boats
  // 1 and 6 at 1.0; the 0.0 of boat 5 is still a score and takes the last course.
  basYosoCourse::RankShinnyuScore(boats, scores, 5);
  const std::optional<int> courses[6] = {3, 1, std::nullopt, 2, 5, 4};
  for (int i = 0; i < 6; ++i) {
    if (courses[i]) {
      EXPECT_EQ(boats[i].YosoCourse, *courses[i]) << "boat " << i + 1;
    } else {
      EXPECT_TRUE(boats[i].YosoCourse.isNull());
      EXPECT_TRUE(boats[i].ShinnyuShisu.isNull());
    }
  }
  EXPECT_EQ(boats[1].ShinnyuShisu, 30);
  EXPECT_EQ(boats[3].ShinnyuShisu, 30);
}

// ---- The predicted course entry ----

// Six boats that start, each usually entering from its own frame.
ShinnyuSenshuArray SixBoats() {
  ShinnyuSenshuArray boats;
  for (int i = 0; i < 6; ++i) {
    // Averages are held as a hundred times the course, so boat 3 has 320 overall and 310 from its
    // frame. With equal abilities the averages tell the boats apart.
    boats[i].HeikinShinnyu = 100 * (i + 1) + 20;
    boats[i].WakuShinnyu = 100 * (i + 1) + 10;
    boats[i].NoryokuShisu = 50;
  }
  return boats;
}

ShinnyuRace Race(int jyo, double date, int rule = 3) {
  ShinnyuRace r;
  r.Jyo = static_cast<quint8>(jyo);
  r.Hizuke = date;
  r.STenjiRule = static_cast<quint8>(rule);
  return r;
}

// One output of the six boats, nullopt for null.
using Outputs = std::vector<std::optional<int>>;
// The pointer to member lets one loop serve courses, indices and groups. Nulls become nullopt so
// that a whole result can be compared with a literal list.
Outputs Of(const ShinnyuSenshuArray& boats, NullInt ShinnyuSenshu::*field) {
  Outputs v;
  for (const ShinnyuSenshu& s : boats) {
    const NullInt& n = s.*field;
    v.push_back(n.isNull() ? std::nullopt : std::optional(n.value()));
  }
  return v;
}
Outputs Courses(const ShinnyuSenshuArray& boats) { return Of(boats, &ShinnyuSenshu::YosoCourse); }
Outputs Indices(const ShinnyuSenshuArray& boats) { return Of(boats, &ShinnyuSenshu::ShinnyuShisu); }
Outputs Groups(const ShinnyuSenshuArray& boats) { return Of(boats, &ShinnyuSenshu::YosoIchi); }
const std::nullopt_t kNone = std::nullopt;

struct FixedCase {
  const char* name;
  int jyo;
  double date;
  Outputs groups;
};
void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedEntryTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedEntryTest, BoatOrderWithTheAbsentBoatLeftOut) {
  ShinnyuSenshuArray boats = SixBoats();
  // The boats behind the absent one move up a course: boat 4 gets 3 and boat 6 gets 5. With the
  // entry fixed, the index is exactly ten times the course.
  boats[2].Ketsujo = true;
  ShinnyuRace race = Race(GetParam().jyo, GetParam().date);
  race.ShinnyuKotei = true;
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, kNone, 3, 4, 5}));
  EXPECT_EQ(Indices(boats), (Outputs{10, 20, kNone, 30, 40, 50}));
  EXPECT_EQ(Groups(boats), GetParam().groups);
}

// The date limit is inclusive: at venue 7 the day 2007-08-02 itself already has the first three
// starters in group 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedEntryTest,
    testing::Values(FixedCase{"venue 12", 12, vt::ToSerial(2010, 5, 1), {2, 2, kNone, 2, 2, 2}},
                    FixedCase{
                        "venue 7 before 2007-08-02", 7, vt::ToSerial(2007, 8, 1), {2, 2, kNone, 2, 2, 2}},
                    FixedCase{"venue 7 from 2007-08-02", 7, vt::ToSerial(2007, 8, 2), {1, 1, kNone, 1, 2, 2}},
                    FixedCase{"venue 3", 3, vt::ToSerial(2010, 5, 1), {2, 2, kNone, 2, 2, 2}}));

TEST(GeneralModelTest, TwoBoatsFromTheGeneralFormula) {
  ShinnyuSenshuArray boats = SixBoats();
  for (int i = 2; i < 6; ++i) boats[i].Ketsujo = true;
  // Both averages stay clear of the adjustments tested below, so the plain formula applies: 0.6471
  // - 0.3788 + 0.5711 + 0.5216 - 0.3900 = 0.9710.
  boats[0].WakuShinnyu = 150;
  boats[1].WakuShinnyu = 250;
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1));
  YosoCourse(boats, race);
  // p = 0.9710 for boat 1: 10 x (2 - 0.9710) and 10 x (2 - 0.0290).
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, kNone, kNone, kNone, kNone}));
  EXPECT_EQ(Indices(boats), (Outputs{10, 20, kNone, kNone, kNone, kNone}));
  EXPECT_EQ(Groups(boats), (Outputs{1, 1, kNone, kNone, kNone, kNone}));
}

TEST(GeneralModelTest, ALowAverageOutsideTheFirstFrameIsStretched) {
  ShinnyuSenshuArray boats = SixBoats();
  for (int i = 2; i < 6; ++i) boats[i].Ketsujo = true;
  // In frame one 200 goes in as it is, so the stretch of boat 2 alone tips p below one half.
  boats[0].WakuShinnyu = 200;
  boats[1].WakuShinnyu = 120;  // taken as 130 + 5 x (120 - 130) = 80
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1));
  YosoCourse(boats, race);
  // p = 0.45635 for boat 1 (0.54774 unstretched): boat 2 goes inside.
  EXPECT_EQ(Courses(boats), (Outputs{2, 1, kNone, kNone, kNone, kNone}));
  // 15.44 and 14.56 both round to 15, so the order comes from the unrounded scores.
  EXPECT_EQ(Indices(boats), (Outputs{15, 15, kNone, kNone, kNone, kNone}));
}

struct FrameOneCase {
  const char* name;
  int waku;
  std::optional<int> heikin;
  int index;
};
void PrintTo(const FrameOneCase& c, std::ostream* os) { *os << c.name; }

class FrameOneTest : public testing::TestWithParam<FrameOneCase> {};

// The first frame's average of an inside racer comes from the overall
// average: 29.25 for an overall 200.
TEST_P(FrameOneTest, AdjustedAverage) {
  ShinnyuSenshuArray boats = SixBoats();
  for (int i = 2; i < 6; ++i) boats[i].Ketsujo = true;
  boats[0].WakuShinnyu = GetParam().waku;
  boats[0].HeikinShinnyu = GetParam().heikin ? NullInt(*GetParam().heikin) : NullInt(vt::null);
  boats[1].WakuShinnyu = 130;
  boats[1].NoryokuShisu = 70;
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1));
  YosoCourse(boats, race);
  EXPECT_EQ(boats[0].YosoCourse, 1);
  EXPECT_EQ(boats[0].ShinnyuShisu, GetParam().index);
}

// A frame average of 121, an overall average of 301 or a missing one each switches the adjustment
// off. 10 x (2 - 0.8464) = 11.54 gives index 12, and 10 x (2 - 0.6166) = 13.83 gives 14.
INSTANTIATE_TEST_SUITE_P(Cases, FrameOneTest,
                         testing::Values(FrameOneCase{"adjusted: p = 0.8464", 120, 200, 12},
                                         FrameOneCase{"overall above 300: p = 0.6166", 120, 301, 14},
                                         FrameOneCase{"no overall average", 120, std::nullopt, 14},
                                         FrameOneCase{"frame average above 120: p = 0.6141", 121, 200, 14}));

// A racer who has not started from his frame in the races held (as on the
// first days a database holds) takes the course of his frame, his place
// among the starters; the others keep their order in the courses left.
TEST(GeneralModelTest, ABoatWithoutAFrameAverageTakesItsFramesCourse) {
  ShinnyuSenshuArray boats = SixBoats();
  boats[1].WakuShinnyu = vt::null;  // starts, but without a figure
  boats[4].Ketsujo = true;
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1));
  YosoCourse(boats, race);
  // Boat 2 is second among the starters and gets course 2 outright, with ten times that as index;
  // boats 1, 3, 4 and 6 fill courses 1, 3, 4 and 5.
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, 3, 4, kNone, 5}));
  EXPECT_EQ(boats[1].ShinnyuShisu, 20);
  EXPECT_EQ(Groups(boats), (Outputs{1, 1, 1, 2, kNone, 2}));

  // The last starter without one: the last course.
  boats = SixBoats();
  boats[5].WakuShinnyu = vt::null;
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats)[5], 6);
  // No starter with one: the boat order.
  for (ShinnyuSenshu& s : boats) s.WakuShinnyu = vt::null;
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, 3, 4, 5, 6}));
}

TEST(GeneralModelTest, GroupOneHoldsThreeOrFourBoats) {
  // The fixed seed makes a failing race repeatable. The standard does not fix the output of the
  // distributions, so another standard library may draw other races.
  std::mt19937 rng(20100501);
  std::uniform_int_distribution<int> average(100, 620);
  std::uniform_int_distribution<int> ability(35, 75);
  std::bernoulli_distribution absent(0.15);
  for (int race = 0; race < 2000; ++race) {
    ShinnyuSenshuArray boats;
    int starters = 0;
    for (ShinnyuSenshu& s : boats) {
      s.HeikinShinnyu = average(rng);
      s.WakuShinnyu = average(rng);
      s.NoryokuShisu = ability(rng);
      // Even races keep the full field. The short circuit also skips the draw, so changing this
      // condition shifts the figures of the races that follow.
      s.Ketsujo = race % 2 == 1 && absent(rng);
      if (!s.Ketsujo) ++starters;
    }
    const int jyo = race % 24 == 2 ? 4 : 1 + race % 24;  // never venue 3
    // Rule 2 is left out because it sizes group 1 by the frame averages and can reach five.
    ShinnyuRace r = Race(jyo, vt::ToSerial(2010, 5, 1), race % 3 == 0 ? 1 : 3);
    YosoCourse(boats, r);
    int group1 = 0;
    for (const ShinnyuSenshu& s : boats) group1 += s.YosoIchi == 1 ? 1 : 0;
    if (starters == 6) {
      EXPECT_TRUE(group1 == 3 || group1 == 4) << "race " << race << ": " << group1;
    } else {
      EXPECT_EQ(group1, std::min(starters, 3)) << "race " << race;
    }
    std::vector<int> courses;
    for (const ShinnyuSenshu& s : boats) {
      if (!s.YosoCourse.isNull()) courses.push_back(s.YosoCourse.value());
    }
    // Sorted, the courses must read 1, 2, 3 and so on, which rules out gaps and doubles at once.
    // Which boat holds which course is left open.
    std::sort(courses.begin(), courses.end());
    for (size_t i = 0; i < courses.size(); ++i)
      ASSERT_EQ(courses[i], static_cast<int>(i) + 1) << "race " << race;
  }
}

// Under start-exhibition rule 2 without start-exhibition courses the size
// of group 1 comes from the frame averages of the three outermost boats.
struct RuleTwoCase {
  const char* name;
  double date;
  std::array<int, 6> waku;
  int group1;
  int jyo = 12;
  int absent = 0;                  // an absent boat, 0 none
  std::array<int, 6> heikin = {};  // overall averages, 0: those of SixBoats
};
void PrintTo(const RuleTwoCase& c, std::ostream* os) { *os << c.name; }

class RuleTwoGroupTest : public testing::TestWithParam<RuleTwoCase> {};

TEST_P(RuleTwoGroupTest, GroupOneSize) {
  const RuleTwoCase& c = GetParam();
  ShinnyuSenshuArray boats = SixBoats();
  Outputs courses;  // the starters in boat order
  int next = 1;
  for (size_t i = 0; i < 6; ++i) {
    boats[i].WakuShinnyu = c.waku[i];
    if (c.heikin[i] != 0) boats[i].HeikinShinnyu = c.heikin[i];
    boats[i].Ketsujo = static_cast<int>(i) + 1 == c.absent;
    // next advances for starters alone, so the expected list closes up: with boat 1 absent it
    // reads none, 1, 2, 3, 4, 5.
    courses.push_back(boats[i].Ketsujo ? kNone : std::optional(next++));
  }
  ShinnyuRace race = Race(c.jyo, c.date, 2);
  YosoCourse(boats, race);
  // The three outermost boats depend on the courses, so the expected group size holds just for
  // this order. Another order ends the case here.
  ASSERT_EQ(Courses(boats), courses);
  int group1 = 0;
  for (const ShinnyuSenshu& s : boats) group1 += s.YosoIchi == 1 ? 1 : 0;
  EXPECT_EQ(group1, GetParam().group1);
}

// Boat 6 averages 450 where its own frame would be near 600. Group 1 reaches five at 450 but four
// at 472, so the limit lies between.
constexpr std::array<int, 6> kDeepOutside = {110, 200, 280, 360, 420, 450};
// The correction before 2003-01-31 comes to 22 for 200 days, or 0.11 a day; serials 37652 and
// 37452 are those 200 days apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTwoGroupTest,
    testing::Values(
        RuleTwoCase{"the outermost far inside its frame: five", vt::ToSerial(2010, 5, 1), kDeepOutside, 5},
        RuleTwoCase{"on 2003-01-31 without a correction", 37652, kDeepOutside, 5},
        // 200 days earlier the outermost average counts 22 more: 472.
        RuleTwoCase{"200 days before 2003-01-31", 37452, kDeepOutside, 4},
        RuleTwoCase{
            "every boat in its frame: three", vt::ToSerial(2010, 5, 1), {110, 210, 310, 410, 510, 610}, 3},
        // The absent boat has no course: the three outermost are boats 6, 5
        // and 4, never boat 1 with its frame average of 110.
        RuleTwoCase{"boat 1 absent: three of five",
                    vt::ToSerial(2010, 5, 1),
                    {110, 150, 250, 350, 450, 550},
                    3,
                    5,
                    1,
                    {120, 200, 300, 380, 450, 520}}));

TEST(GeneralModelTest, Jyo3TakesThreeBoatsInGroupOne) {
  ShinnyuSenshuArray boats = SixBoats();
  ShinnyuRace race = Race(3, vt::ToSerial(2010, 5, 1), 2);
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Groups(boats), (Outputs{1, 1, 1, 2, 2, 2}));
}

// Start-exhibition courses of the six boats (nullopt: none).
ShinnyuSenshuArray WithSTenji(std::initializer_list<std::optional<int>> courses) {
  ShinnyuSenshuArray boats = SixBoats();
  // The list is in boat order and must not exceed six entries, since i indexes the array
  // unchecked.
  size_t i = 0;
  for (const std::optional<int>& c : courses) {
    boats[i++].STenjiCourse = c ? NullInt(*c) : NullInt(vt::null);
  }
  return boats;
}

TEST(STenjiOrderModelTest, ABoatWithoutACourseComesAfterTheOthers) {
  ShinnyuSenshuArray boats = WithSTenji({1, 2, std::nullopt, 3, 4, 5});
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1), 3);
  race.STenjiInput = true;
  YosoCourse(boats, race);
  // Boat 3 starts but has no exhibition course, so it is placed last, with exactly ten times
  // course 6 as index. The order of the other five is left open.
  EXPECT_EQ(boats[2].YosoCourse, 6);
  EXPECT_EQ(boats[2].ShinnyuShisu, 60);
  std::vector<int> others;
  for (size_t i : {0, 1, 3, 4, 5}) others.push_back(boats[i].YosoCourse.value());
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(boats[2].YosoIchi, 2);
}

TEST(STenjiOrderModelTest, AtJyo3TheStartExhibitionDecides) {
  ShinnyuSenshuArray boats = WithSTenji({2, 1, 3, 5, 4, 6});
  // The missing overall average does not matter on this path: the exhibition courses are taken
  // over, with ten times the course as index.
  boats[5].HeikinShinnyu = vt::null;
  ShinnyuRace race = Race(3, vt::ToSerial(2010, 5, 1), 3);
  race.STenjiInput = true;
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats), (Outputs{2, 1, 3, 5, 4, 6}));
  EXPECT_EQ(Indices(boats), (Outputs{20, 10, 30, 50, 40, 60}));
}

TEST(STenjiOrderModelTest, AnAbsentBoatHasNoCourse) {
  ShinnyuSenshuArray boats = WithSTenji({1, 2, 3, 4, 5, 6});
  // Boat 1 held exhibition course 1. Without it courses 2 to 6 close up to 1 to 5, and boats 2 to
  // 4 form group 1.
  boats[0].Ketsujo = true;
  ShinnyuRace race = Race(3, vt::ToSerial(2010, 5, 1), 3);
  race.STenjiInput = true;
  YosoCourse(boats, race);
  // Its start-exhibition course does not count for the others' places.
  EXPECT_EQ(Courses(boats), (Outputs{kNone, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Groups(boats), (Outputs{kNone, 1, 1, 1, 2, 2}));
}

TEST(STenjiGroupModelTest, FourBoatsInGroupOneAndTwoInGroupTwo) {
  ShinnyuSenshuArray boats = WithSTenji({1, 2, 3, 4, 6, 5});
  // This model needs the groups on entry. It ranks inside a group, and group 2 starts behind the
  // last course of group 1.
  for (int i = 0; i < 6; ++i) boats[i].YosoIchi = i < 4 ? 1 : 2;
  // Boat 6 came in ahead of boat 5 from the outside (a crossed pair 56):
  // set 4 gives it p = 0.000379 x 600 + 0.163975 + 0.000902 x 200 = 0.5719
  // (set 0 would give 0.0114).
  boats[5].HeikinShinnyu = 600;
  boats[4].HeikinShinnyu = 200;
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1), 2);
  race.STenjiInput = true;
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, 3, 4, 6, 5}));
  // Four boats lie inside, so the pair counts on from there: 10 x (4 + 2 - 0.5719) = 54.28 for
  // boat 6 and 10 x (4 + 2 - 0.4281) = 55.72 for boat 5.
  EXPECT_EQ(boats[5].ShinnyuShisu, 54);
  EXPECT_EQ(boats[4].ShinnyuShisu, 56);
  // The groups are the caller's.
  EXPECT_EQ(Groups(boats), (Outputs{1, 1, 1, 1, 2, 2}));
}

TEST(STenjiGroupModelTest, ABoatGivenNoGroupGetsNoCourse) {
  ShinnyuSenshuArray boats = WithSTenji({1, 2, 3, 4, 5, 6});
  for (int i = 0; i < 6; ++i) boats[i].YosoIchi = i < 3 ? 1 : 2;
  boats[3].YosoIchi = vt::null;
  boats[3].YosoCourse = 4;
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1), 2);
  race.STenjiInput = true;
  YosoCourse(boats, race);
  EXPECT_TRUE(boats[3].YosoCourse.isNull());
  EXPECT_TRUE(boats[3].ShinnyuShisu.isNull());
  // Group 2 starts right behind the three boats of group 1, so boats 5 and 6 get courses 4 and 5
  // and no hole stays.
  EXPECT_EQ(Courses(boats), (Outputs{1, 2, 3, kNone, 4, 5}));
}

TEST(STenjiRuleOneTest, TheBoatsKeepWhatTheyHadAndGetGroups) {
  ShinnyuSenshuArray boats = WithSTenji({1, 2, 3, 4, 5, 6});
  const int courses[6] = {2, 1, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) {
    // The stored courses differ from the exhibition courses for boats 1 and 2, and the indices are
    // no round tens, so values taken from the exhibition would show up.
    boats[i].YosoCourse = courses[i];
    boats[i].ShinnyuShisu = 10 * courses[i] + 3;
  }
  ShinnyuRace race = Race(12, vt::ToSerial(2010, 5, 1), 1);
  race.STenjiInput = true;
  YosoCourse(boats, race);
  EXPECT_EQ(Courses(boats), (Outputs{2, 1, 3, 4, 5, 6}));
  EXPECT_EQ(Indices(boats), (Outputs{23, 13, 33, 43, 53, 63}));
  const Outputs groups = Groups(boats);
  EXPECT_EQ(groups[0], 1);
  EXPECT_EQ(groups[5], 2);
}

}  // namespace
