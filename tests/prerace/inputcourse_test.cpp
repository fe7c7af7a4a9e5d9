/*
 * Checks the functions behind the course entry of six boats on plain data, without a dialog or a
 * database. The courses are an array in boat order, boat b at index b - 1, with 0 for a boat
 * without a course. Shifting and checking work on such arrays, while the picture's functions turn
 * a point into a course and a course into a place. Drops, boxes and boats share one layout in
 * twips, so a change to the bands has to be made in all three sets of expectations.
 */
#include "prerace/inputcourse.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using prerace::Courses;

std::string Show(const Courses& c) {
  std::string s;
  for (int v : c) s += std::to_string(v);
  return s;
}

struct ShiftCase {
  const char* name;
  Courses before;
  int boat, to;
  Courses after;
};
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftCoursesTest : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftCoursesTest, KeepsEveryCourseHeldOnce) {
  const ShiftCase& c = GetParam();
  Courses courses = c.before;
  const int old = courses[static_cast<size_t>(c.boat - 1)];
  // ShiftCourses is called as after an edit in the grid: the new course is already in the array,
  // and the old one is passed beside it because it can no longer be read there.
  courses[static_cast<size_t>(c.boat - 1)] = c.to;  // the cell changed first
  prerace::ShiftCourses(courses, c.boat, old, c.to);
  EXPECT_EQ(Show(courses), Show(c.after));
}

// The shift runs upwards from the chosen course to the nearest free one, and the course the boat
// gives up counts as free. With none free above, it runs down: boat 1 to course 6 in {0, 1, 6, 0,
// 5, 0} sends boat 3 to 5 and boat 5 to 4.
INSTANTIATE_TEST_SUITE_P(
    Examples, ShiftCoursesTest,
    testing::Values(
        ShiftCase{"boat 6 from 5 to 2 moves 2, 3, 4 up", {1, 2, 3, 4, 0, 5}, 6, 2, {1, 3, 4, 5, 0, 2}},
        ShiftCase{"boat 5 without a course to 1 moves 1..5 up", {1, 2, 3, 4, 0, 5}, 5, 1, {2, 3, 4, 5, 1, 6}},
        ShiftCase{"boat 6 to 1 moves 1..5 to 2..6", {1, 2, 3, 4, 5, 6}, 6, 1, {2, 3, 4, 5, 6, 1}},
        ShiftCase{"boat 1 to 6 moves 2..6 to 1..5", {1, 2, 3, 4, 5, 6}, 1, 6, {6, 1, 2, 3, 4, 5}},
        ShiftCase{
            "a new boat takes the nearest free course above", {1, 2, 4, 0, 0, 0}, 4, 2, {1, 3, 4, 2, 0, 0}},
        ShiftCase{
            "without a free course above, the nearest below", {0, 1, 6, 0, 5, 0}, 1, 6, {6, 1, 5, 0, 4, 0}},
        ShiftCase{"a free course between stops the shift", {1, 2, 0, 4, 5, 0}, 5, 1, {2, 3, 0, 4, 1, 0}},
        ShiftCase{"moving out: a free course between stops the shift",
                  {1, 2, 0, 4, 5, 6},
                  1,
                  5,
                  {5, 2, 0, 3, 4, 6}},
        ShiftCase{"the course the boat has moves nobody", {1, 2, 3, 4, 5, 6}, 3, 3, {1, 2, 3, 4, 5, 6}},
        ShiftCase{"the blank item clears the course and moves nobody",
                  {1, 2, 3, 4, 5, 6},
                  3,
                  0,
                  {1, 2, 0, 4, 5, 6}},
        ShiftCase{"a free course moves nobody", {1, 2, 3, 0, 0, 0}, 4, 5, {1, 2, 3, 5, 0, 0}}),
    [](const testing::TestParamInfo<ShiftCase>& p) { return "Case" + std::to_string(p.index); });

struct CheckCase {
  const char* name;
  Courses courses;
  const char* message;  // nullptr: passes
  int focus;            // the boat made current
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckSTenjiCourseTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckSTenjiCourseTest, RaisesForAnIncompleteOrGappedEntry) {
  const CheckCase& c = GetParam();
  // 0 is no boat and stays if the callback is not called; likewise `number` stays 0 if nothing is
  // raised.
  int focus = 0;
  QString text;
  qint32 number = 0;
  try {
    prerace::CheckSTenjiCourse(c.courses, [&](int b) { focus = b; });
  } catch (const vt::VbError& e) {
    number = e.Number();
    text = e.Description();
  }
  if (c.message == nullptr) {
    EXPECT_EQ(number, 0);
    EXPECT_EQ(focus, 0);
  } else {
    EXPECT_EQ(number, vt::ErrInput);
    EXPECT_EQ(text, QString::fromUtf8(c.message));
    EXPECT_EQ(focus, c.focus);
  }
}

const char* const kIncomplete = "スタート展示進入の入力が不完全です。";
const char* const kOrder = "スタート展示進入がインコースから順番に入力されていません。";

// Either no boat or at least five must be entered, and the courses have to run from 1 without a
// gap. An incomplete entry points at the first boat without a course, boat 1 in {0, 1, 0, 0, 0,
// 0}; a gap points at the holder of the next course, boat 2 in {0, 2, 3, 4, 5, 6}.
INSTANTIATE_TEST_SUITE_P(Entries, CheckSTenjiCourseTest,
                         testing::Values(CheckCase{"none entered", {0, 0, 0, 0, 0, 0}, nullptr, 0},
                                         CheckCase{"five in order", {1, 2, 3, 4, 0, 5}, nullptr, 0},
                                         CheckCase{"six in order", {6, 5, 4, 3, 2, 1}, nullptr, 0},
                                         CheckCase{"four boats", {1, 2, 3, 4, 0, 0}, kIncomplete, 5},
                                         CheckCase{"one boat", {0, 1, 0, 0, 0, 0}, kIncomplete, 1},
                                         CheckCase{"courses 1, 2, 3, 5, 6", {1, 2, 3, 0, 5, 6}, kOrder, 5},
                                         CheckCase{"courses 2..6", {0, 2, 3, 4, 5, 6}, kOrder, 2}),
                         [](const testing::TestParamInfo<CheckCase>& p) {
                           return "Case" + std::to_string(p.index);
                         });

TEST(CoursePicture, ADropFindsTheCourseOfItsBand) {
  // Course c's band: (25c + 6) x 15 .. + 255 twips, 585..1080 across.
  EXPECT_EQ(prerace::DropCourse(600, 840), 2);
  // Both ends belong to the band: course 2 covers 840 to 1095, and 1096 lies in the gap before
  // course 3 at 1215.
  EXPECT_EQ(prerace::DropCourse(600, 840 + 255), 2);
  EXPECT_EQ(prerace::DropCourse(1080, 2340), 6);
  EXPECT_EQ(prerace::DropCourse(585, 465), 1);
  // Between two bands, left and right of them.
  EXPECT_EQ(prerace::DropCourse(600, 840 + 256), 0);
  EXPECT_EQ(prerace::DropCourse(584, 840), 0);
  EXPECT_EQ(prerace::DropCourse(1081, 840), 0);
  EXPECT_EQ(prerace::DropCourse(600, 100), 0);
}

TEST(CoursePicture, BoxesAreOnePerCourseOrTwoUnderRuleTwo) {
  const std::vector<QRect> one = prerace::CourseBoxes(3);
  ASSERT_EQ(one.size(), 6u);
  EXPECT_EQ(one[0], QRect(585, 465, 495, 255));
  EXPECT_EQ(one[5], QRect(585, 2340, 495, 255));
  const std::vector<QRect> two = prerace::CourseBoxes(2);
  ASSERT_EQ(two.size(), 12u);
  // The boxes come in pairs by course, left one first, so indexes 2 and 3 are course 2. They stand
  // 300 twips to either side of the single box at 585.
  EXPECT_EQ(two[2], QRect(285, 840, 495, 255));
  EXPECT_EQ(two[3], QRect(885, 840, 495, 255));
  EXPECT_TRUE(prerace::CourseBoxes(1).empty());
}

TEST(CoursePicture, BoatsStandAtTheirCourseOrBesideTheBoxes) {
  // The arguments are boat, course, rule and start group. A boat stands 15 twips in from its box's
  // corner, 600 against 585 and 855 against 840; without a course, the boat number sets the
  // height.
  EXPECT_EQ(prerace::BoatPlace(4, 2, 3, 1), QPoint(600, (25 * 2 + 7) * 15));
  EXPECT_EQ(prerace::BoatPlace(4, 0, 3, 1), QPoint(0, (25 * 4 + 7) * 15));
  // Rule 2: group 1 on the right, group 2 on the left, no group on the right.
  EXPECT_EQ(prerace::BoatPlace(1, 3, 2, 1), QPoint(900, (25 * 3 + 7) * 15));
  EXPECT_EQ(prerace::BoatPlace(1, 3, 2, 2), QPoint(300, (25 * 3 + 7) * 15));
  EXPECT_EQ(prerace::BoatPlace(1, 3, 2, vt::null), QPoint(900, (25 * 3 + 7) * 15));
}

}  // namespace
