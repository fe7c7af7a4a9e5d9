#pragma once
// The start-exhibition course entry of the pre-race input: the courses the
// six boats took in the start exhibition (the grid's column "進入"), the rule
// that keeps each course held by one boat at most, the check before saving,
// and the places on the course picture (twips, from its top-left corner):
// the dotted boxes of the courses, where a dropped boat lands and where each
// boat's picture stands. No widgets.
//
// Courses are 1..6, 0 for none; Courses[b - 1] is boat b's. The meeting's
// start-exhibition rule (Ｓ展示ルール): 1 no entry (the column is locked and
// no boat is shown), 2 two places per course (the boats' start groups), any
// other value one place per course.

#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "platform/nullable.h"

namespace prerace {

using Courses = std::array<int, 6>;

// Boat `intTeiban` (1..6) changed from course `intOld` to `intNew`: the
// other boats move so that no course is held twice. Nothing when the
// course is unchanged or cleared. When the new course is free nobody moves.
// A boat without a course before takes as its old place the nearest free
// course above the new one (else below). Then the first free course
// between the new and the old one (searching from the new one) takes the
// place of the old one, and the boats between the new course and that
// place move one course towards it.
void ShiftCourses(Courses& courses, int intTeiban, int intOld, int intNew);

// The check before saving: 1 to 4 boats with a course raise ErrInput
// "スタート展示進入の入力が不完全です。"; a free course j below a held course
// j + 1 raises ErrInput "スタート展示進入がインコースから順番に入力されていません。".
// No course at all, five or six in order pass. Before raising, `focus` is
// called with the boat whose cell to make current: the first boat without
// a course when too few are entered, the boat of course j + 1 when the
// order breaks.
void CheckSTenjiCourse(const Courses& courses, const std::function<void(int intTeiban)>& focus = {});

// --- The course picture (1710 x 2850 twips)

inline constexpr int kCourseBoxWidth = 495;
inline constexpr int kCourseBoxHeight = 255;
// Top of the box row of course c (1..6): (25c + 6) x 15.
constexpr int CourseBoxTop(int c) { return (25 * c + 6) * 15; }
// The dotted boxes of the rule: one per course at left 585, or with rule 2
// two per course at left 285 and 885.
std::vector<QRect> CourseBoxes(int intSTenjiRule);
// The course whose box row holds the point (585 <= x <= 1080 and the row's
// top <= y <= top + 255), looking from course 6 down; 0 for none.
int DropCourse(int x, int y);

// Where boat b's picture stands: with a course c at top (25c + 7) x 15 and
// left 600, or with rule 2 left 900 for start group 1 and 300 for group 2;
// without a course at left 0, beside the boxes, at top (25b + 7) x 15.
// Rule 2 with a group other than 1 or 2 takes group 1's place (900).
QPoint BoatPlace(int intTeiban, int intCourse, int intSTenjiRule, const vt::Nullable<int>& vntYosoIchi);

}  // namespace prerace
