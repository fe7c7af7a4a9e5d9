#include "prediction/basYosoLearn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>

#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/atomicfile.h"
#include "platform/boostedtrees.h"
#include "platform/inputlimits.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

using basYosoCommon::NullDouble;
using basYosoCommon::NullInt;
using basYosoCommon::YosoSenshu;

// Never destroyed: a model in force at exit may hold trees the library grew,
// which it can no longer free once its own statics are gone (the process
// aborted at exit after a fit was put in force).
std::shared_ptr<const LearnModel>& ModelSlot() {
  static auto* slot = new std::shared_ptr<const LearnModel>;
  return *slot;
}

// ---- Features ----
//
// Every figure is taken relative to the mean of the race's starters that
// have it (a softmax only sees differences between boats), on a scale near
// one; a starter without the figure gets the mean and its "不明" indicator.

std::optional<double> Of(const NullInt& v, double scale) {
  if (!v.hasValue()) return std::nullopt;
  return v.value() / scale;
}
std::optional<double> When(bool known, const NullInt& v, double scale) {
  return known ? Of(v, scale) : std::nullopt;
}

struct Figure {
  const char16_t* name;
  std::optional<double> (*get)(const YosoSenshu&);
};

constexpr Figure kFigures[] = {
    {u"勝率", [](const YosoSenshu& s) { return Of(s.Shoritsu, 100); }},
    {u"能力指数", [](const YosoSenshu& s) { return Of(s.NoryokuShisu, 10); }},
    {u"一着率", [](const YosoSenshu& s) { return Of(s.Ichakuritsu, 100); }},
    {u"二連率", [](const YosoSenshu& s) { return Of(s.Nirenritsu, 100); }},
    {u"三連率", [](const YosoSenshu& s) { return Of(s.Sanrenritsu, 100); }},
    {u"平均Sタイミング", [](const YosoSenshu& s) { return When(s.KinkyoSKaisu > 0, s.HeikinST, 10); }},
    {u"平均S順位", [](const YosoSenshu& s) { return When(s.KinkyoSKaisu > 0, s.HeikinSJuni, 100); }},
    {u"平均展示順位", [](const YosoSenshu& s) { return Of(s.HeikinTenjiJuni, 100); }},
    {u"コース勝率",
     [](const YosoSenshu& s) { return When(s.CourseShusso.value() > 0, s.CourseShoritsu, 100); }},
    {u"当地勝率", [](const YosoSenshu& s) { return Of(s.TochiShoritsu, 100); }},
    {u"当地二連率", [](const YosoSenshu& s) { return Of(s.TochiNirenritsu, 100); }},
    {u"モーター勝率", [](const YosoSenshu& s) { return When(s.MotorShusso > 0, s.MotorShoritsu, 100); }},
    {u"モーター二連率", [](const YosoSenshu& s) { return When(s.MotorShusso > 0, s.MotorNirenritsu, 100); }},
    {u"ボート二連率", [](const YosoSenshu& s) { return When(s.BoatShusso > 0, s.BoatNirenritsu, 100); }},
    {u"今節勝率", [](const YosoSenshu& s) { return When(s.KonsetuShusso > 0, s.KonsetuShoritsu, 100); }},
    {u"今節二連率", [](const YosoSenshu& s) { return When(s.KonsetuShusso > 0, s.KonsetuNirenritsu, 100); }},
    {u"今節平均Sタイミング", [](const YosoSenshu& s) { return When(s.KonsetuSKaisu > 0, s.KonsetuST, 10); }},
    {u"事故率", [](const YosoSenshu& s) { return std::optional<double>(s.JikoRitsu); }},
    {u"F回数", [](const YosoSenshu& s) { return std::optional<double>(s.FKaisu); }},
};
constexpr int kFigureCount = static_cast<int>(std::size(kFigures));

constexpr Figure kTenjiFigures[] = {
    {u"展示タイム", [](const YosoSenshu& s) { return Of(s.TenjiTime, 10); }},
    {u"今節平均展示順位",
     [](const YosoSenshu& s) { return When(s.KonsetuTenjiKaisu > 0, s.KonsetuTenjiJuni, 100); }},
    {u"展示Sタイミング", [](const YosoSenshu& s) { return Of(s.STenjiST, 10); }},
};

// The classes with a feature of their own (codes 1..3); B2 (4) is the base.
constexpr const char16_t* kKyuNames[] = {u"A1", u"A2", u"B1"};
constexpr int kKyuColumns = static_cast<int>(std::size(kKyuNames)) + 1;

// Figures whose effect differs in the first courses (index into kFigures,
// or into kTenjiFigures after kFigureCount).
constexpr int kInnerFigures[] = {0, 1, 2, 5, 8, 12};
constexpr int kInnerCourses = 2;           // courses 1 and 2
constexpr int kTenjiInner = kFigureCount;  // 展示タイム
static_assert(kFigureCount + std::size(kTenjiFigures) <= 32);

// ---- The racer's figures in his predicted course ----
//
// From his races of the days before the race's day (basYosoLearnCourse.h):
// how often he takes the course, and his top-two share and start timing
// from it, and the top-two share again for the first course; and the same
// from the term statistics (how often, first and top-two shares, start
// timing and start rank). A racer without races from it (none with a timing, for the timing), or whose
// race's figures were not made, reads as unknown. Measured on the real
// months and left out: his start rank from the course, the flying starts
// in the first course, the late starts and the weight (no gain, or worse).

std::optional<double> Share(int part, int whole, double scale) {
  if (whole <= 0) return std::nullopt;
  return static_cast<double>(part) / whole / scale;
}

// Whether the racer's figures from his course were made for the race (his
// course known).
bool CourseKnown(const YosoSenshu& s) {
  return s.CourseRead && s.Course.hasValue() && s.Course.value() >= 1 && s.Course.value() <= 6;
}
std::optional<double> CourseShare(const YosoSenshu& s, int part, int whole, double scale) {
  return CourseKnown(s) ? Share(part, whole, scale) : std::nullopt;
}

constexpr Figure kCourseFigures[] = {
    {u"コース進入率", [](const YosoSenshu& s) { return CourseShare(s, s.CourseKaisu, s.CourseTotal, 1); }},
    {u"コース二連率", [](const YosoSenshu& s) { return CourseShare(s, s.CourseNiren, s.CourseKaisu, 1); }},
    {u"コース平均Sタイミング",
     [](const YosoSenshu& s) { return CourseShare(s, s.CourseSTSum, s.CourseSTKaisu, 10); }},
};
// The same of the term statistics, when a handbook of the term in force was
// imported (the public months held here have none: there they read as
// unknown for every starter, which weighs nothing).
bool TermKnown(const YosoSenshu& s) {
  return CourseKnown(s) && s.TermCourse.Known && s.TermCourse.Entries > 0;
}
std::optional<double> TermShare(const YosoSenshu& s, int part, int whole) {
  return CourseKnown(s) && s.TermCourse.Known ? Share(part, whole, 1) : std::nullopt;
}
constexpr Figure kTermFigures[] = {
    {u"期別コース進入率",
     [](const YosoSenshu& s) { return TermShare(s, s.TermCourse.Entries, s.TermCourse.TotalEntries); }},
    {u"期別コース一着率",
     [](const YosoSenshu& s) { return TermShare(s, s.TermCourse.Firsts, s.TermCourse.Starts); }},
    {u"期別コース二連率",
     [](const YosoSenshu& s) {
       return TermShare(s, s.TermCourse.Firsts + s.TermCourse.Seconds, s.TermCourse.Starts);
     }},
    {u"期別コース平均Sタイミング",
     [](const YosoSenshu& s) { return When(TermKnown(s), s.TermCourse.ST, 10); }},
    {u"期別コース平均S順位", [](const YosoSenshu& s) { return When(TermKnown(s), s.TermCourse.SJuni, 100); }},
};
constexpr int kCourseFigureCount = static_cast<int>(std::size(kCourseFigures));
// The figure (index into kCourseFigures) whose effect differs in the first
// course.
constexpr int kCourseInner = 1;

// A figure's name and its unknown marker's, of each figure.
void AppendFigureNames(std::vector<QString>& names, std::span<const Figure> figures) {
  for (const Figure& f : figures) {
    names.push_back(QString::fromUtf16(f.name));
    names.push_back(QString::fromUtf16(f.name) + u"不明"_s);
  }
}

void AppendCourseNames(std::vector<QString>& names) {
  AppendFigureNames(names, kCourseFigures);
  names.push_back(u"1コース×"_s + QString::fromUtf16(kCourseFigures[kCourseInner].name));
  for (const Figure& f : kTermFigures) names.push_back(QString::fromUtf16(f.name));
  names.push_back(u"期別コース不明"_s);
}

// A figure of the race's starters relative to the mean of those that have
// it into column `col` of the row-by-row features `x` of `p` columns, and
// its unknown marker into the next when `marker`; returns the differences.
std::array<double, 6> PutRelative(const Figure& f, const YosoSenshuArray& senshu, const RaceFeatures& race,
                                  std::vector<float>& x, int p, int col, bool marker) {
  const int n = race.starters;
  std::array<std::optional<double>, 6> v;
  double sum = 0;
  int known = 0;
  for (int r = 0; r < n; ++r) {
    v[static_cast<size_t>(r)] = f.get(senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])]);
    if (v[static_cast<size_t>(r)]) {
      sum += *v[static_cast<size_t>(r)];
      ++known;
    }
  }
  const double mean = known > 0 ? sum / known : 0;
  std::array<double, 6> d{};
  for (int r = 0; r < n; ++r) {
    d[static_cast<size_t>(r)] = v[static_cast<size_t>(r)] ? *v[static_cast<size_t>(r)] - mean : 0;
    x[static_cast<size_t>(r * p + col)] = static_cast<float>(d[static_cast<size_t>(r)]);
    if (marker) x[static_cast<size_t>(r * p + col + 1)] = v[static_cast<size_t>(r)] ? 0.0f : 1.0f;
  }
  return d;
}

// The course figures of the starters (`course`: their courses, 0 unknown)
// into the row-by-row features `x` of `p` columns from column `col` on;
// returns the column after them.
int FillCourse(const YosoSenshuArray& senshu, const RaceFeatures& race, const std::array<int, 6>& course,
               std::vector<float>& x, int col, int p) {
  const int n = race.starters;
  const auto at = [&](int r, int c) -> float& { return x[static_cast<size_t>(r * p + c)]; };
  std::array<double, 6> inner{};
  for (int k = 0; k < kCourseFigureCount; ++k, col += 2) {
    const std::array<double, 6> d = PutRelative(kCourseFigures[k], senshu, race, x, p, col, true);
    if (k == kCourseInner) inner = d;
  }
  for (int r = 0; r < n; ++r) {
    if (course[static_cast<size_t>(r)] == 1) at(r, col) = static_cast<float>(inner[static_cast<size_t>(r)]);
  }
  ++col;
  // The term figures share one marker: a racer whose term has no row, or
  // no entry from his course.
  for (const Figure& f : kTermFigures) PutRelative(f, senshu, race, x, p, col++, false);
  for (int r = 0; r < n; ++r) {
    at(r, col) = TermKnown(senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])]) ? 0.0f : 1.0f;
  }
  return col + 1;
}

// ---- The race's lineup ----
//
// What sets a boat apart beyond its own figures and its course: measured on
// the real months (each month predicted by a model fitted on the months
// before it, over three such splits) and kept where it gained on the whole
// and on every split.
// - The venue: how often the first course wins differs from venue to venue
//   (the water, the room at the first turn): the boat in the first course
//   has a feature for each venue.
// - Its neighbours: the win rate of the boat inside it (a weak one leaves
//   room to turn past it) and the start timing of the boats inside and
//   outside it (a slow start beside a boat opens the first turn to it or
//   to its neighbour).
// - In the first course: its win rate's lead over the race's mean, squared
//   with its sign (the strongest favourites win less often than a straight
//   line in their lead says), and the number of A-class racers among the
//   others (the ones that can turn past it).
// Measured and left out (no gain, or on one split only): the venue for the
// second course, the boat two inside, the neighbours' exhibition times,
// start exhibition and motors, the first course's flying starts, accident
// rate, venue win rate, meeting win rate and start rank, the others' best
// win rate or A1 racers alone, the outer courses' exhibition time and
// start timing, and a penalty of 3, 20, 30 or 60 instead of 10.
constexpr int kVenues = 24;
constexpr int kWinRateFigure = 0;  // 勝率 in kFigures
constexpr int kTimingFigure = 5;   // 平均Sタイミング
static_assert(kVenues + 5 == kLineupFeatures);

void AppendLineupNames(std::vector<QString>& names) {
  for (int v = 1; v <= kVenues; ++v) names.push_back(u"1コース×場%1"_s.arg(v, 2, 10, QChar(u'0')));
  names.push_back(u"内隣の勝率"_s);
  names.push_back(u"内隣の平均Sタイミング"_s);
  names.push_back(u"外隣の平均Sタイミング"_s);
  names.push_back(u"1コース×勝率差の二乗"_s);
  names.push_back(u"1コース×他艇のA級の数"_s);
}

// The lineup features of the starters (`course`: their courses, 0 unknown;
// `rel`: their figures relative to the race's, in the order of kFigures;
// `jyo`: the venue, 0 unknown) into the row-by-row features `x` of `p`
// columns from column `col` on; returns the column after them.
int FillLineup(const YosoSenshuArray& senshu, const RaceFeatures& race, const std::array<int, 6>& course,
               const std::array<std::array<double, 32>, 6>& rel, int jyo, std::vector<float>& x, int col,
               int p) {
  const int n = race.starters;
  const auto at = [&](int r, int c) -> float& { return x[static_cast<size_t>(r * p + c)]; };
  const auto figure = [&](int r, int f) { return rel[static_cast<size_t>(r)][static_cast<size_t>(f)]; };
  // The starter in each course (index the course; 0 and 7 stay empty).
  std::array<int, 8> in;
  in.fill(-1);
  int aClass = 0;
  for (int r = 0; r < n; ++r) {
    if (course[static_cast<size_t>(r)] >= 1) in[static_cast<size_t>(course[static_cast<size_t>(r)])] = r;
    const NullInt& kyu = senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])].Kyu;
    if (kyu.hasValue() && (kyu.value() == 1 || kyu.value() == 2)) ++aClass;
  }
  for (int r = 0; r < n; ++r) {
    const int c = course[static_cast<size_t>(r)];
    if (c == 0) continue;
    if (c == 1 && jyo >= 1 && jyo <= kVenues) at(r, col + jyo - 1) = 1;
    const int inside = in[static_cast<size_t>(c - 1)], outside = in[static_cast<size_t>(c + 1)];
    if (inside >= 0) {
      at(r, col + kVenues) = static_cast<float>(figure(inside, kWinRateFigure));
      at(r, col + kVenues + 1) = static_cast<float>(figure(inside, kTimingFigure));
    }
    if (outside >= 0) at(r, col + kVenues + 2) = static_cast<float>(figure(outside, kTimingFigure));
    if (c == 1) {
      const double lead = figure(r, kWinRateFigure);
      at(r, col + kVenues + 3) = static_cast<float>(lead * std::abs(lead));
      const NullInt& kyu = senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])].Kyu;
      const bool own = kyu.hasValue() && (kyu.value() == 1 || kyu.value() == 2);
      at(r, col + kVenues + 4) = static_cast<float>(aClass - (own ? 1 : 0));
    }
  }
  return col + kLineupFeatures;
}

// ---- The racer's recent form ----
//
// His races of every course of the kFormDays days before the race's day
// (basYosoLearnCourse.h): his mean 選手着順点 (his win rate of those days)
// and start timing. The program's figures of his term lag by up to months;
// these follow him from race to race. A racer without races in those days
// (none with a timing, for the timing), or whose race's figures were not
// made, reads as unknown. Measured on the real months and left out: his
// top-two share of those days, alone or against the share his courses'
// boats usually get (no gain beside these two), and spans of 14, 21, 45,
// 60, 90 or 120 days instead of 30 (less gain).
std::optional<double> FormShare(const YosoSenshu& s, int part, int whole, double scale) {
  return s.CourseRead ? Share(part, whole, scale) : std::nullopt;
}
constexpr Figure kFormFigures[] = {
    {u"近況勝率", [](const YosoSenshu& s) { return FormShare(s, s.FormTenSum, s.FormRaces, 1); }},
    {u"近況平均Sタイミング",
     [](const YosoSenshu& s) { return FormShare(s, s.FormSTSum, s.FormSTKaisu, 10); }},
};
static_assert(2 * std::size(kFormFigures) == kFormFeatures);

// The form figures of the starters into the row-by-row features `x` of `p`
// columns from column `col` on; returns the column after them.
int FillForm(const YosoSenshuArray& senshu, const RaceFeatures& race, std::vector<float>& x, int col, int p) {
  for (const Figure& f : kFormFigures) {
    PutRelative(f, senshu, race, x, p, col, true);
    col += 2;
  }
  return col;
}

std::vector<QString> MakeNames(bool tenji) {
  std::vector<QString> names;
  for (int c = 2; c <= 6; ++c) names.push_back(u"コース%1"_s.arg(c));
  for (int c = 2; c <= 6; ++c) names.push_back(u"固定コース%1"_s.arg(c));
  names.push_back(u"コース不明"_s);
  names.push_back(u"女子"_s);
  names.push_back(u"平均進入コース差"_s);
  names.push_back(u"平均進入コース不明"_s);
  // The class, against B2.
  for (const char16_t* kyu : kKyuNames) names.push_back(u"級"_s + QString::fromUtf16(kyu));
  names.push_back(u"級不明"_s);
  AppendFigureNames(names, kFigures);
  if (tenji) AppendFigureNames(names, kTenjiFigures);
  for (int c = 1; c <= kInnerCourses; ++c) {
    for (int f : kInnerFigures) names.push_back(u"%1コース×"_s.arg(c) + QString::fromUtf16(kFigures[f].name));
    if (tenji) names.push_back(u"%1コース×"_s.arg(c) + QString::fromUtf16(kTenjiFigures[0].name));
  }
  AppendCourseNames(names);
  // Added last, so that the features before keep their places (a tree
  // model fitted without them reads the first ones).
  AppendLineupNames(names);
  AppendFigureNames(names, kFormFigures);
  return names;
}

// The features of the starters, row by row.
void Fill(const YosoSenshuArray& senshu, bool kotei, bool tenji, int jyo, RaceFeatures& race) {
  const int p = static_cast<int>(FeatureNames(tenji).size());
  race.tenji = tenji;
  race.venue = jyo;
  race.starters = 0;
  for (int i = 0; i < 6; ++i) {
    if (!senshu[static_cast<size_t>(i)].Ketsujo) race.boat[static_cast<size_t>(race.starters++)] = i;
  }
  const int n = race.starters;
  race.x.assign(static_cast<size_t>(n * p), 0.0f);
  std::array<int, 6> course{};
  std::array<std::array<double, 32>, 6> rel{};  // relative figures, for the course terms
  int col = 0;
  const auto at = [&](int r, int c) -> float& { return race.x[static_cast<size_t>(r * p + c)]; };
  const auto rec = [&](int r) -> const YosoSenshu& {
    return senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
  };

  for (int r = 0; r < n; ++r) {
    const YosoSenshu& s = rec(r);
    const int c = s.Course.hasValue() ? s.Course.value() : 0;
    course[static_cast<size_t>(r)] = c >= 1 && c <= 6 ? c : 0;
    const int cc = course[static_cast<size_t>(r)];
    if (cc >= 2) at(r, col + cc - 2) = 1;
    if (cc >= 2 && kotei) at(r, col + 5 + cc - 2) = 1;
    if (cc == 0) at(r, col + 10) = 1;
    if (s.Seibetu == 2) at(r, col + 11) = 1;
    if (s.HeikinShinnyu.hasValue() && cc != 0) {
      at(r, col + 12) = static_cast<float>(s.HeikinShinnyu.value() / 100.0 - cc);
    } else {
      at(r, col + 13) = 1;
    }
    if (!s.Kyu.hasValue()) {
      at(r, col + 14 + kKyuColumns - 1) = 1;
    } else if (s.Kyu.value() >= 1 && s.Kyu.value() < kKyuColumns) {
      at(r, col + 14 + s.Kyu.value() - 1) = 1;
    }
  }
  col += 14 + kKyuColumns;
  int figureIndex = 0;
  const auto figures = [&](std::span<const Figure> f) {
    for (const Figure& figure : f) {
      const std::array<double, 6> d = PutRelative(figure, senshu, race, race.x, p, col, true);
      for (int r = 0; r < n; ++r)
        rel[static_cast<size_t>(r)][static_cast<size_t>(figureIndex)] = d[static_cast<size_t>(r)];
      ++figureIndex;
      col += 2;
    }
  };
  figures(kFigures);
  if (tenji) figures(kTenjiFigures);
  for (int c = 1; c <= kInnerCourses; ++c) {
    for (int f : kInnerFigures) {
      for (int r = 0; r < n; ++r) {
        if (course[static_cast<size_t>(r)] == c)
          at(r, col) = static_cast<float>(rel[static_cast<size_t>(r)][static_cast<size_t>(f)]);
      }
      ++col;
    }
    if (tenji) {
      for (int r = 0; r < n; ++r) {
        if (course[static_cast<size_t>(r)] == c)
          at(r, col) = static_cast<float>(rel[static_cast<size_t>(r)][kTenjiInner]);
      }
      ++col;
    }
  }
  col = FillCourse(senshu, race, course, race.x, col, p);
  col = FillLineup(senshu, race, course, rel, jyo, race.x, col, p);
  col = FillForm(senshu, race, race.x, col, p);
  if (col != p) vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
}

// Softmax of the stage over the starters not in `taken`. A stage of the
// first model reads the features of a race known with the exhibition
// through PreColumns().
void Softmax(const LearnStage& st, const RaceFeatures& race, unsigned taken, std::array<double, 6>& out) {
  const std::array<double, 6> u = FeatureScores(st, race);
  double top = -1e300;
  for (int r = 0; r < race.starters; ++r) {
    if (!(taken & (1u << r))) top = std::max(top, u[static_cast<size_t>(r)]);
  }
  double sum = 0;
  for (int r = 0; r < 6; ++r) {
    const bool in = r < race.starters && !(taken & (1u << r));
    out[static_cast<size_t>(r)] = in ? std::exp(u[static_cast<size_t>(r)] - top) : 0;
    sum += out[static_cast<size_t>(r)];
  }
  if (sum > 0) {
    for (double& v : out) v /= sum;
  }
}

QString Number(double v) { return QString::number(v, 'g', 17); }

[[noreturn]] void Refuse(const QString& why) {
  vt::Raise(vt::ErrFailure, u"学習予想のモデルファイルを読めません（%1）。"_s.arg(why));
}

}  // namespace

const std::vector<QString>& FeatureNames(bool blnTenji) {
  static const std::vector<QString> pre = MakeNames(false);
  static const std::vector<QString> tenji = MakeNames(true);
  return blnTenji ? tenji : pre;
}

bool WeighsCourseFigures(const LearnModel& model) {
  // Trees may split on any feature.
  if (model.engine != Engine::Linear) return true;
  static const std::vector<QString> course = [] {
    std::vector<QString> names;
    AppendCourseNames(names);
    AppendFigureNames(names, kFormFigures);
    return names;
  }();
  for (int tenji = 0; tenji < 2; ++tenji) {
    const std::vector<QString>& names = FeatureNames(tenji != 0);
    for (const LearnStage& st : tenji ? model.tenji : model.pre) {
      for (size_t k = 0; k < names.size() && k < st.coef.size(); ++k) {
        if (st.coef[k] != 0 && std::find(course.begin(), course.end(), names[k]) != course.end()) return true;
      }
    }
  }
  return false;
}

int EarlierFeatureCount(bool blnTenji) {
  return static_cast<int>(FeatureNames(blnTenji).size()) - kLineupFeatures - kFormFeatures;
}

bool EarlierFeatures(int intFeatures, bool blnTenji) {
  return intFeatures == EarlierFeatureCount(blnTenji) ||
         intFeatures == static_cast<int>(FeatureNames(blnTenji).size()) - kFormFeatures;
}

const std::vector<int>& PreColumns() {
  static const std::vector<int> columns = [] {
    const std::vector<QString>& pre = FeatureNames(false);
    const std::vector<QString>& all = FeatureNames(true);
    std::vector<int> m;
    for (const QString& name : pre) {
      const auto at = std::find(all.begin(), all.end(), name);
      if (at == all.end()) vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
      m.push_back(static_cast<int>(at - all.begin()));
    }
    return m;
  }();
  return columns;
}

namespace {

// Whether the model holds the trees, or the coefficients, of a fitted
// with-exhibition model, whatever its engine.
bool TreesTenjiFitted(const LearnModel& model) {
  for (const TreeStage& st : model.treeTenji) {
    if (!st.booster) return false;
  }
  return model.tenjiRaces >= kMinFitRaces;
}

bool LinearTenjiFitted(const LearnModel& model) {
  const size_t p = FeatureNames(true).size();
  for (const LearnStage& st : model.tenji) {
    if (st.coef.size() != p + static_cast<size_t>(st.placed)) return false;
  }
  return model.tenjiRaces >= kMinFitRaces;
}

}  // namespace

bool TenjiFitted(const LearnModel& model) {
  switch (model.engine) {
    case Engine::Blend: return LinearTenjiFitted(model) && TreesTenjiFitted(model);
    case Engine::Trees: return TreesTenjiFitted(model);
    default: return LinearTenjiFitted(model);
  }
}

bool UsesTenjiModel(const LearnModel& model, const YosoSenshuArray& senshu) {
  return TenjiKnown(senshu) && TenjiFitted(model);
}

bool TenjiKnown(const YosoSenshuArray& senshu) {
  bool any = false;
  for (const YosoSenshu& s : senshu) {
    if (s.Ketsujo) continue;
    if (!s.TenjiTime.hasValue() || s.TenjiTime.value() <= 0) return false;
    any = true;
  }
  return any;
}

void MakeFeatures(const YosoSenshuArray& senshu, bool blnShinnyuKotei, bool blnTenji, RaceFeatures& race,
                  int intJyo) {
  Fill(senshu, blnShinnyuKotei, blnTenji, intJyo, race);
}

void ChainProbabilities(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p) {
  p = RaceProbabilities{};
  p.starters = race.starters;
  const int n = race.starters;
  if (n == 0) return;
  Softmax(stages[0], race, 0, p.first);
  if (HasPlacedStages(stages)) {
    LaterPlaces(stages, race, p);
    return;
  }
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n; ++i) {
    if (n < 2) break;
    Softmax(stages[1], race, 1u << i, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const double pij = p.first[static_cast<size_t>(i)] * s2[static_cast<size_t>(j)];
      p.second[static_cast<size_t>(i)][static_cast<size_t>(j)] = pij;
      if (n < 3) continue;
      Softmax(stages[2], race, (1u << i) | (1u << j), s3);
      for (int k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)] =
            pij * s3[static_cast<size_t>(k)];
      }
    }
  }
}

namespace {
// The least chance a blend reads of either engine (a chance that came out
// as 0 still has a logarithm).
constexpr double kTinyChance = 1e-300;
}  // namespace

void BlendChains(const RaceProbabilities& linear, const RaceProbabilities& trees, const BlendWeights& weights,
                 RaceProbabilities& p) {
  p = RaceProbabilities{};
  const int n = linear.starters;
  p.starters = n;
  // A place's chances given the places before: the two chains' chances of
  // the orders so far differ from their chances at the place by a factor
  // the same for every candidate, which the normalising takes out.
  const auto place = [n, &weights](int at, unsigned taken, const auto& a, const auto& b,
                                   std::array<double, 6>& out) {
    const double wl = weights.linear[static_cast<size_t>(at)], wt = weights.trees[static_cast<size_t>(at)];
    std::array<double, 6> v{};
    double top = -1e300;
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<size_t>(k);
      if (taken & (1u << k)) continue;
      v[i] = wl * std::log(std::max(a(i), kTinyChance)) + wt * std::log(std::max(b(i), kTinyChance));
      top = std::max(top, v[i]);
    }
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<size_t>(k);
      out[i] = (taken & (1u << k)) ? 0 : std::exp(v[i] - top);
      sum += out[i];
    }
    for (double& x : out) x = sum > 0 ? x / sum : 0;
  };
  if (n == 0) return;
  place(
      0, 0, [&](size_t i) { return linear.first[i]; }, [&](size_t i) { return trees.first[i]; }, p.first);
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n && n >= 2; ++i) {
    const auto a = static_cast<size_t>(i);
    place(
        1, 1u << i, [&](size_t j) { return linear.second[a][j]; },
        [&](size_t j) { return trees.second[a][j]; }, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const auto b = static_cast<size_t>(j);
      p.second[a][b] = p.first[a] * s2[b];
      if (n < 3) continue;
      place(
          2, (1u << i) | (1u << j), [&](size_t k) { return linear.third[a][b][k]; },
          [&](size_t k) { return trees.third[a][b][k]; }, s3);
      for (int k = 0; k < n; ++k) {
        if (k != i && k != j)
          p.third[a][b][static_cast<size_t>(k)] = p.second[a][b] * s3[static_cast<size_t>(k)];
      }
    }
  }
}

void ModelProbabilities(const LearnModel& model, const RaceFeatures& race, RaceProbabilities& p) {
  const bool tenji = race.tenji && TenjiFitted(model);
  if (model.engine == Engine::Blend) {
    RaceProbabilities linear, trees;
    ChainProbabilities(tenji ? model.tenji : model.pre, race, linear);
    learntrees::ChainProbabilities(tenji ? model.treeTenji : model.treePre, race, trees);
    BlendChains(linear, trees, tenji ? model.blendTenji : model.blendPre, p);
    return;
  }
  if (model.engine == Engine::Trees) {
    learntrees::ChainProbabilities(tenji ? model.treeTenji : model.treePre, race, p);
  } else {
    ChainProbabilities(tenji ? model.tenji : model.pre, race, p);
  }
}

WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) {
  if (model.engine == Engine::Blend) {
    // The linear engine's terms times its weight, then the trees'
    // contributions and bias times theirs: the blend's score to win, up to
    // what is the same for every starter.
    const WinTerms linear = WinContributions(EnginePart(model, Engine::Linear), race);
    const WinTerms trees = WinContributions(EnginePart(model, Engine::Trees), race);
    const BlendWeights& w = linear.tenji ? model.blendTenji : model.blendPre;
    WinTerms out;
    out.tenji = linear.tenji;
    out.features = linear.features + trees.features;
    const auto lw = static_cast<size_t>(linear.features) + 1, tw = static_cast<size_t>(trees.features) + 1;
    for (size_t r = 0; r < static_cast<size_t>(race.starters); ++r) {
      for (size_t k = 0; k + 1 < lw; ++k) out.terms.push_back(w.linear[0] * linear.terms[r * lw + k]);
      for (size_t k = 0; k < tw; ++k) out.terms.push_back(w.trees[0] * trees.terms[r * tw + k]);
    }
    return out;
  }
  WinTerms out;
  out.tenji = race.tenji && TenjiFitted(model);
  out.features = static_cast<int>(FeatureNames(out.tenji).size());
  if (model.engine == Engine::Trees) {
    // Trees fitted before the last features were added read the first ones.
    const TreeStage& stage = out.tenji ? model.treeTenji[0] : model.treePre[0];
    out.features = stage.features;
    const std::vector<float> c = learntrees::WinContributions(stage, race);
    out.terms.assign(c.begin(), c.end());
    return out;
  }
  const size_t width = static_cast<size_t>(out.features) + 1;
  // A race known with the exhibition, read by the first model: its
  // features through PreColumns().
  const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : out.features;
  const std::vector<double>& coef = (out.tenji ? model.tenji : model.pre)[0].coef;
  out.terms.assign(static_cast<size_t>(race.starters) * width, 0.0);
  for (int r = 0; r < race.starters; ++r) {
    const float* x = race.x.data() + static_cast<size_t>(r) * static_cast<size_t>(q);
    for (int k = 0; k < out.features && static_cast<size_t>(k) < coef.size(); ++k) {
      const int c = q == out.features ? k : PreColumns()[static_cast<size_t>(k)];
      out.terms[static_cast<size_t>(r) * width + static_cast<size_t>(k)] =
          x[c] * coef[static_cast<size_t>(k)];
    }
  }
  return out;
}

QString EngineName(Engine engine) {
  switch (engine) {
    case Engine::Trees: return u"trees"_s;
    case Engine::Blend: return u"blend"_s;
    default: return u"linear"_s;
  }
}

QString EngineCaption(Engine engine) {
  switch (engine) {
    case Engine::Trees: return u"決定木"_s;
    case Engine::Blend: return u"線形＋決定木"_s;
    default: return u"線形"_s;
  }
}

bool EngineFromName(const QString& name, Engine& engine) {
  if (name == u"linear"_s) {
    engine = Engine::Linear;
  } else if (name == u"trees"_s) {
    engine = Engine::Trees;
  } else if (name == u"blend"_s) {
    engine = Engine::Blend;
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<const LearnModel> CurrentModel() { return std::atomic_load(&ModelSlot()); }

bool FittedWithin(const LearnModel& model, double datFrom, double datTo) {
  return model.datFrom <= datTo && datFrom <= model.datTo;
}

int MarkedStarter(const RaceProbabilities& p) {
  const int n = p.starters;
  int best = -1;
  double bestShisu = 0;
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<size_t>(i);
    double k2 = 0, k3 = 0;
    for (int j = 0; j < n; ++j) {
      k2 += p.second[static_cast<size_t>(j)][a];
      for (int k = 0; k < n; ++k) k3 += p.third[static_cast<size_t>(j)][static_cast<size_t>(k)][a];
    }
    double v = 0;
    switch (basData::intYosoIndicator) {
      case 1: v = p.first[a]; break;
      case 2: v = p.first[a] + k2; break;
      case 3: v = p.first[a] + k2 + k3; break;
      default: return -1;
    }
    if (best < 0 || v > bestShisu) {
      best = i;
      bestShisu = v;
    }
  }
  return best;
}

LearnModel EnginePart(const LearnModel& model, Engine engine) {
  LearnModel m = model;
  m.engine = engine;
  // A blend predicts a race known with the exhibition by its first models
  // unless both engines fitted their second: so does its part of either.
  if (model.engine == Engine::Blend && !TenjiFitted(model)) m.tenjiRaces = 0;
  return m;
}

bool HasModel() { return CurrentModel() != nullptr; }

QString ModelFilePath(const QString& strDatabaseFile) { return strDatabaseFile + u".YosoLearn.txt"_s; }

QString ModelFilePath() {
  if (basData::RaceDatabase.IsNothing()) return QString();
  QString name;
  try {
    name = basData::RaceDatabase.Name();
  } catch (const vt::VbError&) {
    return QString();  // closed
  }
  return name.isEmpty() ? QString() : ModelFilePath(name);
}

QString SharedModelFilePath() { return basData::strFolderData + u"YosoLearn.txt"_s; }

void InstallModel(std::shared_ptr<const LearnModel> model) {
  std::atomic_store(&ModelSlot(), std::move(model));
}

namespace {

// The file name of the race database in use ("" when none is open).
QString DatabaseInUse() {
  return ModelFilePath().isEmpty() ? QString() : QFileInfo(basData::RaceDatabase.Name()).fileName();
}

// Whether a model names a database other than `database` it was fitted on.
bool OfOtherDatabase(const LearnModel& model, const QString& database) {
  return !model.database.isEmpty() && !database.isEmpty() && model.database != database;
}

}  // namespace

void LoadModel(bool blnSoftNote, bool blnOtherDatabase) {
  InstallModel(nullptr);
  const QString path = ModelFilePath();
  if (path.isEmpty()) return;
  QString from = path;
  if (!QFileInfo::exists(path)) {
    // The model earlier versions kept for every database: the normal
    // database takes it over, once.
    from = SharedModelFilePath();
    if (basData::lngUseDatabase != 1 || !QFileInfo::exists(from)) return;
  }
  // A linear model is some hundred lines, a tree model some megabytes: a
  // file far larger is none, and is refused before it is read. The message
  // names the file.
  constexpr qint64 kMaxModelFile = 64 * vt::limits::kMiB;
  QByteArray bytes;
  std::shared_ptr<const LearnModel> model;
  try {
    model = vt::WithErrorContext(u"学習予想のモデルファイル: "_s + QDir::toNativeSeparators(from), [&] {
      if (QFileInfo(from).size() > kMaxModelFile) Refuse(u"ファイルが大きすぎます"_s);
      if (!vt::ReadWholeFile(from, &bytes)) Refuse(u"読み込めません"_s);
      auto read = std::make_shared<const LearnModel>(ParseModel(bytes));
      const QString here = DatabaseInUse();
      if (!blnOtherDatabase && OfOtherDatabase(*read, here)) {
        vt::Raise(
            vt::ErrFailure,
            u"データベース %1 で学習したモデルのため、使用中のデータベース %2 では使いません"
            u"（[予想のカスタマイズ] の [学習...] で使うことを選べます）。"_s.arg(read->database, here));
      }
      return read;
    });
  } catch (const vt::VbError& e) {
    if (!blnSoftNote) throw;
    throw vt::VbError(e.Number(), e.Description() + u"ソフト予想で予想します。学習し直してください。"_s);
  }
  InstallModel(model);
  if (from != path) {
    try {
      vt::WriteFileAtomically(path, bytes, u"学習予想のモデルを保存できません。"_s);
      QFile::remove(from);
    } catch (const vt::VbError&) {
      // The model stays in force; it is taken over at the next start.
    }
  }
}

QString ModelFileOtherDatabase() {
  const QString path = ModelFilePath();
  QByteArray bytes;
  if (path.isEmpty() || !QFileInfo::exists(path) || !vt::ReadWholeFile(path, &bytes)) return QString();
  try {
    const LearnModel model = ParseModel(bytes);
    return OfOtherDatabase(model, DatabaseInUse()) ? model.database : QString();
  } catch (const vt::VbError&) {
    return QString();
  }
}

void TakeModelOfOtherDatabase() {
  LoadModel(false, true);
  const std::shared_ptr<const LearnModel> model = CurrentModel();
  const QString here = DatabaseInUse();
  if (!model || !OfOtherDatabase(*model, here)) return;
  LearnModel mine = *model;
  mine.database = here;
  SaveModel(mine);
}

void LoadModelReported() {
  try {
    LoadModel();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// The file: "YosoLearn <version>" on its first line, then one "key<TAB>value"
// a line; the coefficients as "<model>.<stage><TAB><feature><TAB><value>".
// Version 2 adds "tenji<TAB><races>" and "database<TAB><file name>".
// Version 3 adds "engine<TAB>linear|trees"; a tree model holds, instead of
// coefficients, a line a place's trees:
// "trees.<model>.<stage><TAB><temperature><TAB><features><TAB><trees>", the
// trees as vt::trees::Booster::Save gives them, in base64; in version 5 the
// features are the trees' own columns (learntrees::ColumnNames), and the
// line of a later place may end in "<TAB><surprise>" (TreeStage::surprise;
// none: 0). Version 4 (a
// linear model whose later places read the placed boats' courses) gives, for
// each such stage before its coefficients, "placed<TAB><model>.<stage><TAB>
// <columns>", and then their coefficients by their names
// (PlacedCourseNames). A linear model without them is written as version 2.
// Version 6 (engine "blend") gives the engines' powers at the three places,
// "blend<TAB>pre|tenji" then the linear engine's at first, second and third
// place and the trees' (tenji when the with-exhibition model was fitted),
// then the linear engine's lines
// as version 4 and the trees' as version 5.
namespace {

// The version of a tree model's file: 5 for trees of their own columns, 3
// for trees over the linear model's features (a model read from such a file
// is written as it was read). The six places' trees read the same kind.
// The lines of a linear model's coefficients (of a blend's linear engine).
QString LinearLines(const LearnModel& m) {
  QString t;
  for (int tenji = 0; tenji < 2; ++tenji) {
    const std::vector<QString>& names = FeatureNames(tenji != 0);
    t += u"features\t%1\t%2\n"_s.arg(tenji ? u"tenji"_s : u"pre"_s).arg(names.size());
    for (int st = 0; st < 3; ++st) {
      const LearnStage& s = tenji ? m.tenji[st] : m.pre[st];
      const QString key = (tenji ? u"tenji."_s : u"pre."_s) + QString::number(st + 1);
      const size_t base = s.coef.size() - static_cast<size_t>(s.placed);
      if (s.placed > 0) t += u"placed\t"_s + key + u'\t' + QString::number(s.placed) + u'\n';
      for (size_t k = 0; k < names.size(); ++k)
        t += key + u'\t' + names[k] + u'\t' + Number(k < base ? s.coef[k] : 0.0) + u'\n';
      const std::vector<QString>& later = PlacedCourseNames(st);
      for (size_t k = 0; k < static_cast<size_t>(s.placed) && k < later.size(); ++k)
        t += key + u'\t' + later[k] + u'\t' + Number(s.coef[base + k]) + u'\n';
    }
  }
  return t;
}

int TreeFileVersion(const LearnModel& m) {
  int own = 0, linear = 0;
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (const TreeStage& s : tenji ? m.treeTenji : m.treePre) {
      if (s.booster) ++(s.own ? own : linear);
    }
  }
  if (own > 0 && linear > 0) vt::Raise(vt::ErrFailure, u"学習予想の決定木の列が段によって違います。"_s);
  return linear > 0 ? kLinearRowsTreeModelVersion : kTreeModelVersion;
}

}  // namespace

QByteArray FormatModel(const LearnModel& m) {
  const bool blend = m.engine == Engine::Blend;
  const bool trees = m.engine == Engine::Trees;
  bool placed = false;
  for (int st = 1; st < 3 && !trees; ++st) placed = placed || m.pre[st].placed > 0 || m.tenji[st].placed > 0;
  QString t = u"YosoLearn\t%1\n"_s.arg(blend    ? kBlendModelVersion
                                       : trees  ? TreeFileVersion(m)
                                       : placed ? kLinearPlacedModelVersion
                                                : kLinearModelVersion);
  if (blend || trees || placed) t += u"engine\t"_s + EngineName(m.engine) + u'\n';
  t += u"period\t"_s + Number(m.datFrom) + u'\t' + Number(m.datTo) + u'\n';
  t += u"races\t%1\n"_s.arg(m.races);
  t += u"tenji\t%1\n"_s.arg(m.tenjiRaces);
  QString database = m.database;
  database.remove(u'\t').remove(u'\n').remove(u'\r');
  t += u"database\t"_s + database + u'\n';
  t += u"penalty\t"_s + Number(m.penalty) + u'\n';
  t += u"holdout\t%1\t"_s.arg(m.holdoutRaces) + Number(m.holdoutWinHit) + u'\t' +
       Number(m.holdoutFirstTrifectaHit) + u'\t' + Number(m.holdoutLogLikelihood) + u'\n';
  t += u"soft\t"_s + Number(m.softWinHit) + u'\t' + Number(m.softFirstTrifectaHit) + u'\t' +
       Number(m.softLogLikelihood) + u'\n';
  if (blend) {
    for (int tenji = 0; tenji < (m.tenjiRaces > 0 ? 2 : 1); ++tenji) {
      const BlendWeights& w = tenji ? m.blendTenji : m.blendPre;
      t += u"blend\t"_s + (tenji ? u"tenji"_s : u"pre"_s);
      for (const double v : w.linear) t += u'\t' + Number(v);
      for (const double v : w.trees) t += u'\t' + Number(v);
      t += u'\n';
    }
  }
  QByteArray out;
  if (trees || blend) {
    if (blend) t += LinearLines(m);
    out = t.toUtf8();
    for (int tenji = 0; tenji < 2; ++tenji) {
      for (int st = 0; st < 3; ++st) {
        const TreeStage& s = tenji ? m.treeTenji[st] : m.treePre[st];
        if (!s.booster) continue;
        out += ((tenji ? u"trees.tenji."_s : u"trees.pre."_s) + QString::number(st + 1) + u'\t' +
                Number(s.temperature) + u'\t' + QString::number(s.features) + u'\t')
                   .toUtf8();
        out += s.booster->Save().toBase64();
        if (st > 0 && s.own && s.surprise != 0) out += (u'\t' + Number(s.surprise)).toUtf8();
        out += '\n';
      }
    }
    out += "end\n";
    return out;
  }
  t += LinearLines(m) + u"end\n"_s;
  return t.toUtf8();
}

namespace {

// The largest count, coefficient and day serial a model file may hold.
constexpr double kMaxCount = 100000000;
constexpr double kMaxCoefficient = 1000000;
constexpr double kMaxSerial = 2958465;  // 9999-12-31
// The largest power of an engine's chances in a blend.
constexpr double kMaxBlendWeight = 10;

}  // namespace

namespace {

// The reading of a model file's lines after its head, into a model.
class ModelReader {
 public:
  explicit ModelReader(int version) : version_(version) {
    m_.version = kModelVersion;
    for (int tenji = 0; tenji < 2; ++tenji) {
      for (int st = 0; st < 3; ++st) {
        (tenji ? m_.tenji[st] : m_.pre[st]).coef.assign(FeatureNames(tenji != 0).size(), 0.0);
      }
    }
    for (int i = 0; i < 6; ++i) seen_[static_cast<size_t>(i)].assign(FeatureNames(i >= 3).size(), false);
  }

  // Line `lineNo` (1 the first), not empty.
  void Read(const QString& line, qsizetype lineNo) {
    lineNo_ = lineNo;
    const QStringList f = line.split(u'\t');
    const QString& key = f[0];
    if (ended_) Refuse(u"end の後に行があります（%1 行目）"_s.arg(lineNo_));
    if (key == u"end"_s) {
      ended_ = true;
    } else if (key == u"period"_s) {
      Need(f, 3);
      m_.datFrom = Num(f[1], 0, kMaxSerial);
      m_.datTo = Num(f[2], m_.datFrom, kMaxSerial);
    } else if (key == u"races"_s) {
      Need(f, 2);
      m_.races = Count(f[1]);
    } else if (key == u"tenji"_s && version_ >= 2) {
      Need(f, 2);
      m_.tenjiRaces = Count(f[1]);
      tenjiSeen_ = true;
    } else if (key == u"engine"_s && version_ >= 3 && !engineSeen_) {
      Need(f, 2);
      if (!EngineFromName(f[1], m_.engine))
        Refuse(u"%1 行目: 知らない予想エンジン '%2'"_s.arg(lineNo_).arg(f[1].left(40)));
      // Version 6 is the blend's, and the blend is version 6.
      if ((m_.engine == Engine::Blend) != (version_ >= kBlendModelVersion))
        Refuse(u"版 %1 の%2のモデルはありません"_s.arg(version_).arg(EngineCaption(m_.engine)));
      engineSeen_ = true;
    } else if (key == u"blend"_s && version_ >= kBlendModelVersion) {
      ReadBlend(f);
    } else if ((key.startsWith(u"trees.pre."_s) || key.startsWith(u"trees.tenji."_s)) && version_ >= 3) {
      ReadTrees(f);
    } else if (key == u"database"_s && version_ >= 2) {
      Need(f, 2);
      m_.database = f[1];
    } else if (key == u"penalty"_s) {
      Need(f, 2);
      m_.penalty = Num(f[1], 0, kMaxCoefficient);
    } else if (key == u"holdout"_s) {
      Need(f, 5);
      m_.holdoutRaces = Count(f[1]);
      m_.holdoutWinHit = Num(f[2], 0, 1);
      m_.holdoutFirstTrifectaHit = Num(f[3], 0, 1);
      m_.holdoutLogLikelihood = Num(f[4], -1000, 0);
    } else if (key == u"soft"_s) {
      Need(f, 4);
      m_.softWinHit = Num(f[1], 0, 1);
      m_.softFirstTrifectaHit = Num(f[2], 0, 1);
      m_.softLogLikelihood = Num(f[3], -1000, 0);
    } else if (key == u"features"_s) {
      Need(f, 3);
      const bool tenji = f[1] == u"tenji"_s;
      if (!tenji && f[1] != u"pre"_s) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
      declared_[tenji ? 1 : 0] = static_cast<qsizetype>(Num(f[2], 0, kMaxCount, true));
    } else if (key == u"placed"_s && version_ >= 4) {
      ReadPlaced(f);
    } else if (key.startsWith(u"pre."_s) || key.startsWith(u"tenji."_s)) {
      ReadCoefficient(f);
    } else {
      Refuse(u"%1 行目が読めません"_s.arg(lineNo_));
    }
  }

  // The model read, once every line was.
  LearnModel Finish() {
    if (!ended_) Refuse(u"ファイルが途中で切れています"_s);
    if (version_ >= 3 && !engineSeen_) Refuse(u"予想エンジンがありません"_s);
    if (m_.engine == Engine::Blend) {
      CheckTrees(true);
      CheckLinear(true);
      for (int tenji = 0; tenji < 2; ++tenji) {
        if (blendSeen_[static_cast<size_t>(tenji)] != (tenji == 0 || m_.tenjiRaces > 0))
          Refuse(blendSeen_[static_cast<size_t>(tenji)] ? u"学習していない組み合わせの重みがあります"_s
                                                        : u"組み合わせの重みがありません"_s);
      }
    } else if (m_.engine == Engine::Trees) {
      CheckTrees();
    } else if (version_ > kLinearPlacedModelVersion) {
      Refuse(u"版 %1 の線形のモデルはありません"_s.arg(version_));
    } else {
      CheckLinear();
    }
    return m_;
  }

 private:
  void Need(const QStringList& f, qsizetype n) const {
    if (f.size() != n) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
  }
  // A number of the line in [low, high]; a count also whole.
  double Num(const QString& s, double low, double high, bool whole = false) const {
    bool good = false;
    const double v = s.toDouble(&good);
    if (!good || !std::isfinite(v)) Refuse(u"%1 行目: 数値でない値 '%2'"_s.arg(lineNo_).arg(s.left(40)));
    if (v < low || v > high || (whole && v != std::floor(v))) {
      Refuse(u"%1 行目: 値 '%2' が範囲 %3 ～ %4 の外です"_s.arg(lineNo_)
                 .arg(s.left(40))
                 .arg(QString::number(low, 'g', 10))
                 .arg(QString::number(high, 'g', 10)));
    }
    return v;
  }
  int Count(const QString& s) const { return static_cast<int>(Num(s, 0, kMaxCount, true)); }
  // The place 0 .. 2 of a key's stage "1" .. "3".
  int StageOf(const QString& stage) const {
    const int st = stage.size() == 1 ? stage.toInt() - 1 : -1;
    if (st < 0 || st > 2) Refuse(u"%1 行目の段が違います"_s.arg(lineNo_));
    return st;
  }

  // "blend" pre|tenji: the linear engine's powers at the three places, then
  // the trees'.
  void ReadBlend(const QStringList& f) {
    Need(f, 8);
    const bool tenji = f[1] == u"tenji"_s;
    if (!tenji && f[1] != u"pre"_s) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
    if (blendSeen_[tenji ? 1 : 0]) Refuse(u"%1 行目: 組み合わせの重みが二度あります"_s.arg(lineNo_));
    blendSeen_[tenji ? 1 : 0] = true;
    BlendWeights& w = tenji ? m_.blendTenji : m_.blendPre;
    for (size_t k = 0; k < 3; ++k) {
      w.linear[k] = Num(f[static_cast<qsizetype>(k) + 2], 0, kMaxBlendWeight);
      w.trees[k] = Num(f[static_cast<qsizetype>(k) + 5], 0, kMaxBlendWeight);
    }
  }

  // "trees.pre.N" / "trees.tenji.N": temperature, features, the trees, and
  // in version 5 a later place's surprise when it has one.
  void ReadTrees(const QStringList& f) {
    const bool tenji = f[0].startsWith(u"trees.tenji."_s);
    const int st = StageOf(f[0].mid(f[0].lastIndexOf(u'.') + 1));
    Need(f, f.size() == 5 && st > 0 && version_ >= kTreeModelVersion ? 5 : 4);
    const size_t at = static_cast<size_t>((tenji ? 3 : 0) + st);
    if (treesSeen_[at]) Refuse(u"%1 行目: 同じ段の決定木が二度あります"_s.arg(lineNo_));
    treesSeen_[at] = true;
    TreeStage& t = tenji ? m_.treeTenji[st] : m_.treePre[st];
    t.temperature = Num(f[1], 1e-6, 1000);
    t.surprise = f.size() == 5 ? Num(f[4], 0, 1000) : 0;
    t.features = static_cast<int>(Num(f[2], 0, kMaxCount, true));
    // Version 5: the trees' own columns; before, the linear model's features.
    t.own = version_ >= kTreeModelVersion;
    const int want =
        static_cast<int>(t.own ? learntrees::ColumnNames(tenji).size() : FeatureNames(tenji).size());
    if (t.features != want && (t.own || !EarlierFeatures(t.features, tenji)))
      Refuse(u"%1 行目: 特徴量の数 %2 がこの版（%3）と違います"_s.arg(lineNo_).arg(t.features).arg(want));
    const auto bytes =
        QByteArray::fromBase64Encoding(f[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) Refuse(u"%1 行目: 決定木の符号化が壊れています"_s.arg(lineNo_));
    try {
      t.booster = std::make_shared<const vt::trees::Booster>(
          vt::trees::Booster::Load(*bytes, learntrees::Columns(t.features, st)));
    } catch (const vt::VbError& e) {
      Refuse(u"%1 行目: %2"_s.arg(lineNo_).arg(e.Description().simplified()));
    }
  }

  // "pre.N" / "tenji.N": a feature's coefficient. A model fitted before
  // some of today's features were added names only its own: its
  // coefficients are matched by name, and a feature it does not name weighs
  // 0, so it predicts as it did. Each stage must hold every feature its
  // file declares, once.
  void ReadCoefficient(const QStringList& f) {
    Need(f, 3);
    const bool tenji = f[0].startsWith(u"tenji."_s);
    const int st = StageOf(f[0].mid(f[0].indexOf(u'.') + 1));
    const std::vector<QString>& names = FeatureNames(tenji);
    size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), f[1]) - names.begin());
    if (k == names.size() && (tenji ? m_.tenji[st] : m_.pre[st]).placed > 0) {
      // A column of the placed boats' courses, after the features.
      const std::vector<QString>& later = PlacedCourseNames(st);
      k += static_cast<size_t>(std::find(later.begin(), later.end(), f[1]) - later.begin());
      if (k == names.size() + later.size()) k = SIZE_MAX;
    } else if (k == names.size()) {
      k = SIZE_MAX;
    }
    if (k == SIZE_MAX) Refuse(u"%1 行目: 知らない特徴量 '%2'"_s.arg(lineNo_).arg(f[1].left(40)));
    std::vector<bool>& seen = seen_[static_cast<size_t>((tenji ? 3 : 0) + st)];
    if (seen[k]) Refuse(u"%1 行目: 特徴量 '%2' の係数が二度あります"_s.arg(lineNo_).arg(f[1].left(40)));
    (tenji ? m_.tenji[st] : m_.pre[st]).coef[k] = Num(f[2], -kMaxCoefficient, kMaxCoefficient);
    coefficients_ = true;
    seen[k] = true;
  }

  // "placed" <model>.<stage> <columns>: the stage reads the placed boats'
  // courses in that many columns after its features (second and third
  // place, the columns this version makes); given once, before the stage's
  // coefficients of those columns.
  void ReadPlaced(const QStringList& f) {
    Need(f, 3);
    const bool tenji = f[1].startsWith(u"tenji."_s);
    if (!tenji && !f[1].startsWith(u"pre."_s)) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
    const int st = StageOf(f[1].mid(f[1].indexOf(u'.') + 1));
    const size_t at = static_cast<size_t>((tenji ? 3 : 0) + st);
    if (placedSeen_[at]) Refuse(u"%1 行目: 同じ段の着順のコース列が二度あります"_s.arg(lineNo_));
    placedSeen_[at] = true;
    const int columns = static_cast<int>(Num(f[2], 0, kMaxCount, true));
    if (st == 0 || columns != PlacedCourseColumns(st))
      Refuse(u"%1 行目: 着順のコース列の数 %2 がこの版（%3）と違います"_s.arg(lineNo_).arg(columns).arg(
          PlacedCourseColumns(st)));
    LearnStage& stage = tenji ? m_.tenji[st] : m_.pre[st];
    stage.placed = columns;
    stage.coef.resize(FeatureNames(tenji).size() + static_cast<size_t>(columns), 0.0);
    seen_[at].resize(stage.coef.size(), false);
  }

  // The trees of every place of the first model, and of the second when
  // it was fitted; no coefficients.
  // `blend`: a blend's trees, beside its coefficients.
  void CheckTrees(bool blend = false) {
    if (!blend && (coefficients_ || declared_[0] >= 0 || declared_[1] >= 0 ||
                   std::find(placedSeen_.begin(), placedSeen_.end(), true) != placedSeen_.end()))
      Refuse(u"決定木のモデルに係数があります"_s);
    if (!tenjiSeen_) Refuse(u"展示ありのレース数がありません"_s);
    for (int i = 0; i < 6; ++i) {
      const bool want = i < 3 || m_.tenjiRaces > 0;
      if (treesSeen_[static_cast<size_t>(i)] != want)
        Refuse(want ? u"決定木が欠けています"_s : u"学習していない決定木があります"_s);
    }
    if (blend) return;
    for (LearnStage& st : m_.pre) st.coef.clear();
    for (LearnStage& st : m_.tenji) st.coef.clear();
  }

  // `blend`: a blend's coefficients, beside its trees.
  void CheckLinear(bool blend = false) {
    if (!blend && std::find(treesSeen_.begin(), treesSeen_.end(), true) != treesSeen_.end())
      Refuse(u"線形のモデルに決定木があります"_s);
    for (int i = 0; i < 6; ++i) {
      const std::vector<bool>& s = seen_[static_cast<size_t>(i)];
      const qsizetype want = declared_[i >= 3 ? 1 : 0];
      if (want < 0) Refuse(u"特徴量の数がありません"_s);
      // Version 4: second and third place read the placed boats' courses.
      const bool later = i % 3 != 0;
      if (version_ >= 4 && later != placedSeen_[static_cast<size_t>(i)])
        Refuse(u"着順のコース列がありません"_s);
      const LearnStage& st = i >= 3 ? m_.tenji[i % 3] : m_.pre[i % 3];
      if (std::count(s.begin(), s.end(), true) != want + st.placed) Refuse(u"係数が欠けています"_s);
    }
    if (version_ >= 2 && !tenjiSeen_) Refuse(u"展示ありのレース数がありません"_s);
    if (version_ == 1) {
      // Version 1 fitted the with-exhibition model on whatever races it
      // had, none giving zeros: it counts as fitted when it learned anything.
      bool any = false;
      for (const LearnStage& st : m_.tenji) {
        for (double c : st.coef) any = any || c != 0;
      }
      m_.tenjiRaces = any ? std::max(m_.races, kMinFitRaces) : 0;
    }
  }

  const int version_;
  LearnModel m_;
  std::array<std::vector<bool>, 6> seen_;
  std::array<qsizetype, 2> declared_{-1, -1};
  bool ended_ = false, tenjiSeen_ = false, engineSeen_ = false, coefficients_ = false;
  std::array<bool, 6> treesSeen_{};
  std::array<bool, 6> placedSeen_{};
  std::array<bool, 2> blendSeen_{};
  qsizetype lineNo_ = 0;
};

}  // namespace

LearnModel ParseModel(const QByteArray& text) {
  const QString all = QString::fromUtf8(text);
  // Lines end in LF or CR LF; empty lines are passed over, counted.
  QStringList lines = all.split(u'\n');
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  qsizetype first = 0;
  while (first < lines.size() && lines[first].isEmpty()) ++first;
  if (first == lines.size()) Refuse(u"空のファイルです"_s);
  const QStringList head = lines[first].split(u'\t');
  if (head.size() != 2 || head[0] != u"YosoLearn"_s) Refuse(u"学習予想のモデルではありません"_s);
  bool ok = false;
  const int version = head[1].toInt(&ok);
  if (!ok || version < 1 || version > kModelVersion) {
    Refuse(
        u"版 %1 のモデルです。この版で読めるのは版 %2 までです"_s.arg(head[1].left(20)).arg(kModelVersion));
  }
  ModelReader reader(version);
  for (qsizetype i = first + 1; i < lines.size(); ++i) {
    if (!lines[i].isEmpty()) reader.Read(lines[i], i + 1);
  }
  return reader.Finish();
}

void SaveModel(const LearnModel& model) {
  const QString path = ModelFilePath();
  if (path.isEmpty())
    vt::Raise(vt::ErrFailure, u"データベースが開かれていないため、学習予想のモデルを保存できません。"_s);
  vt::WriteFileAtomically(path, FormatModel(model), u"学習予想のモデルを保存できません。"_s);
  InstallModel(std::make_shared<const LearnModel>(model));
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo) {
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  CalcYosoLearn(model, senshu, blnShinnyuKotei, nirentan, sanrentan, intJyo);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoDefault::NirentanTable& nirentan, basYosoDefault::SanrentanTable& sanrentan,
                   int intJyo) {
  const bool tenji = UsesTenjiModel(model, senshu);
  RaceFeatures race;
  Fill(senshu, blnShinnyuKotei, tenji, intJyo, race);
  RaceProbabilities p;
  ModelProbabilities(model, race, p);
  const int n = race.starters;
  std::array<double, 6> k1{}, k2{}, k3{};
  for (int i = 0; i < n; ++i) {
    k1[static_cast<size_t>(i)] = p.first[static_cast<size_t>(i)];
    for (int j = 0; j < n; ++j) {
      k2[static_cast<size_t>(j)] += p.second[static_cast<size_t>(i)][static_cast<size_t>(j)];
      for (int k = 0; k < n; ++k)
        k3[static_cast<size_t>(k)] +=
            p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)];
    }
  }
  for (YosoSenshu& s : senshu) {
    s.Kakuritsu1 = s.Kakuritsu2 = s.Kakuritsu3 = s.Rentai2 = s.Rentai3 = s.YosoShisu = vt::null;
  }
  for (auto& row : nirentan) row.fill(vt::null);
  for (auto& table : sanrentan) {
    for (auto& row : table) row.fill(vt::null);
  }
  for (int r = 0; r < n; ++r) {
    YosoSenshu& s = senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    const auto i = static_cast<size_t>(r);
    s.Kakuritsu1 = k1[i];
    s.Kakuritsu2 = k2[i];
    s.Kakuritsu3 = k3[i];
    s.Rentai2 = k1[i] + k2[i];
    s.Rentai3 = k1[i] + k2[i] + k3[i];
    switch (basData::intYosoIndicator) {
      case 1: s.YosoShisu = s.Kakuritsu1; break;
      case 2: s.YosoShisu = s.Rentai2; break;
      case 3: s.YosoShisu = s.Rentai3; break;
      default: s.YosoShisu = vt::null; break;
    }
    for (int c = 0; c < n; ++c) {
      if (c == r) continue;
      const auto b = static_cast<size_t>(race.boat[static_cast<size_t>(c)]);
      const auto a = static_cast<size_t>(race.boat[i]);
      nirentan[a][b] = p.second[i][static_cast<size_t>(c)];
      for (int d = 0; d < n; ++d) {
        if (d == r || d == c) continue;
        sanrentan[a][b][static_cast<size_t>(race.boat[static_cast<size_t>(d)])] =
            p.third[i][static_cast<size_t>(c)][static_cast<size_t>(d)];
      }
    }
  }
  basYosoCommon::RankYosoShisu(senshu);
  for (YosoSenshu& s : senshu) {
    if (!s.YosoShisu.isNull()) s.YosoShisu = basYosoCommon::LimitShisu(100 * s.YosoShisu.value());
  }
}

int Venue(const YosoRows& rsKaisaiRace) {
  const vt::Variant v = rsKaisaiRace.Value(u"場コード"_s);
  return v.isNull() ? 0 : vt::CInt(v);
}

bool ShinnyuKotei(const YosoRows& rsKaisaiRace) {
  const vt::Variant v = rsKaisaiRace.Value(u"進入固定"_s);
  return !v.isNull() && vt::CBool(v);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, const YosoRows& rsKaisaiRace,
                   basYosoDefault::NirentanTable& nirentan, basYosoDefault::SanrentanTable& sanrentan) {
  const bool kotei = ShinnyuKotei(rsKaisaiRace);
  const int jyo = Venue(rsKaisaiRace);
  vt::ClearUpperVectorState();
  CalcYosoLearn(model, senshu, kotei, nirentan, sanrentan, jyo);
}

}  // namespace basYosoLearn
