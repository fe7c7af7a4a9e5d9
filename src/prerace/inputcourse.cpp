/*
 * Turns changes to the start-exhibition courses into a consistent set and maps courses to places
 * on the picture and back. ShiftCourses edits the array while boats are being moved,
 * CheckSTenjiCourse judges the finished array, and the remaining functions are pure geometry in
 * twips. No state is kept between calls, so the caller owns the array.
 */
#include "prerace/inputcourse.h"

#include "platform/vberror.h"

namespace prerace {

namespace {

bool IsCourse(int c) { return c >= 1 && c <= 6; }

}  // namespace

void ShiftCourses(Courses& courses, int intTeiban, int intOld, int intNew) {
  courses.at(static_cast<size_t>(intTeiban - 1)) = intNew;
  if (intNew == intOld || intNew == 0) return;
  // held[c]: a boat other than this one holds course c.
  std::array<bool, 7> held{};
  for (int b = 1; b <= 6; ++b) {
    const int c = courses[static_cast<size_t>(b - 1)];
    if (b != intTeiban && IsCourse(c)) held[static_cast<size_t>(c)] = true;
  }
  if (!IsCourse(intNew) || !held[static_cast<size_t>(intNew)]) return;
  auto free = [&](int c) { return !held[static_cast<size_t>(c)]; };

  int old = intOld;
  if (old == 0) {
    // The boat has no old place to give up, so a free course stands in for it. One exists: the
    // other five boats cannot fill six courses.
    for (int c = intNew + 1; c <= 6 && old == 0; ++c) {
      if (free(c)) old = c;
    }
    for (int c = intNew - 1; c >= 1 && old == 0; --c) {
      if (free(c)) old = c;
    }
  }
  if (intNew < old) {
    // A free course on the way ends the shift early: going from 6 to 2 with 4 free moves only the
    // holders of 2 and 3.
    for (int c = intNew + 1; c <= old - 1; ++c) {
      if (free(c)) {
        old = c;
        break;
      }
    }
    // Going from 5 to 2 with the others on 1, 2, 3, 4 and 6, the holders of 2, 3 and 4 move to 3,
    // 4 and 5.
    for (int b = 1; b <= 6; ++b) {
      int& h = courses[static_cast<size_t>(b - 1)];
      if (b != intTeiban && h >= intNew && h < old) ++h;
    }
  } else if (intNew > old) {
    for (int c = intNew - 1; c >= old + 1; --c) {
      if (free(c)) {
        old = c;
        break;
      }
    }
    for (int b = 1; b <= 6; ++b) {
      int& h = courses[static_cast<size_t>(b - 1)];
      if (b != intTeiban && h > old && h <= intNew) --h;
    }
  }
}

void CheckSTenjiCourse(const Courses& courses, const std::function<void(int intTeiban)>& focus) {
  // holder[c]: the boat that holds course c, 0 none.
  std::array<int, 7> holder{};
  int count = 0;
  int firstWithout = 0;
  for (int b = 1; b <= 6; ++b) {
    const int c = courses[static_cast<size_t>(b - 1)];
    if (IsCourse(c)) {
      holder[static_cast<size_t>(c)] = b;
      ++count;
    } else if (firstWithout == 0) {
      firstWithout = b;
    }
  }
  if (count >= 1 && count <= 4) {
    if (focus) focus(firstWithout);
    vt::Raise(vt::ErrInput, QStringLiteral("スタート展示進入の入力が不完全です。"));
  }
  // With 1, 2, 4, 5 and 6 held, j = 3 is the gap and the boat on course 4 gets the focus.
  for (int j = 1; j <= 5; ++j) {
    if (holder[static_cast<size_t>(j)] == 0 && holder[static_cast<size_t>(j + 1)] != 0) {
      if (focus) focus(holder[static_cast<size_t>(j + 1)]);
      vt::Raise(vt::ErrInput, QStringLiteral("スタート展示進入がインコースから順番に入力されていません。"));
    }
  }
}

std::vector<QRect> CourseBoxes(int intSTenjiRule) {
  std::vector<QRect> boxes;
  if (intSTenjiRule == 1) return boxes;
  for (int c = 1; c <= 6; ++c) {
    if (intSTenjiRule == 2) {
      boxes.emplace_back(285, CourseBoxTop(c), kCourseBoxWidth, kCourseBoxHeight);
      boxes.emplace_back(885, CourseBoxTop(c), kCourseBoxWidth, kCourseBoxHeight);
    } else {
      boxes.emplace_back(585, CourseBoxTop(c), kCourseBoxWidth, kCourseBoxHeight);
    }
  }
  return boxes;
}

int DropCourse(int x, int y) {
  if (x < 585 || x > 1080) return 0;
  // Rows lie 375 twips apart and are 255 high, so they cannot overlap. Course 1 covers 465 to 720
  // and course 2 starts at 840; a drop at 750 gives 0.
  for (int c = 6; c >= 1; --c) {
    if (y >= CourseBoxTop(c) && y <= CourseBoxTop(c) + kCourseBoxHeight) return c;
  }
  return 0;
}

QPoint BoatPlace(int intTeiban, int intCourse, int intSTenjiRule, const vt::Nullable<int>& vntYosoIchi) {
  if (!IsCourse(intCourse)) return {0, (25 * intTeiban + 7) * 15};
  int left = 600;
  if (intSTenjiRule == 2) left = vntYosoIchi == 2 ? 300 : 900;
  return {left, (25 * intCourse + 7) * 15};
}

}  // namespace prerace
