// The learned prediction's features of a race's starters.
#include "prediction/learn/features.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

using basYosoCommon::NullInt;
using basYosoCommon::YosoSenshu;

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
// From his races of the days before the race's day (learn/course.h):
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
// (learn/course.h): his mean 選手着順点 (his win rate of those days)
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

// ---- The course outside the boat's number ----
//
// A boat whose predicted course lies outside its number has been pushed
// out by a boat that takes a course inside its own (前付け). Such boats win
// about twice what a boat of their figures usually wins from that course:
// on the real months walked forward, 6.7 % against the 3.6 % given without
// this feature, in each of five months. The courses' own terms cannot tell
// them from the boats that start there by their numbers; this mark can. A
// boat of a race whose courses are fixed, or whose course is unknown,
// reads 0.
int FillEntry(const RaceFeatures& race, const std::array<int, 6>& course, bool kotei, std::vector<float>& x,
              int col, int p) {
  for (int r = 0; r < race.starters; ++r) {
    const int c = course[static_cast<size_t>(r)];
    if (!kotei && c > race.boat[static_cast<size_t>(r)] + 1) x[static_cast<size_t>(r * p + col)] = 1;
  }
  return col + kEntryFeatures;
}

// ---- The race's wind and waves (the second model's) ----
//
// The first course wins less the stronger the wind and the higher the
// waves (over the nine real months of 2024: 58 % at 1 m of wind or less,
// 48 % at 6 m and more), more than its racer's figures say. The boat in the first course
// reads the race's wind speed and wave height, each less a usual 3 (m, cm)
// and over 5 (capped at 12 m and 15 cm, beyond which few races run), and
// a marker when the race has neither (no pre-race input yet). Measured on
// the real months and left out: the same for the second course, the
// wind's direction by venue for the first course (its north and east
// parts), and a further step above 4 m and 4 cm (docs/learning.md).
constexpr double kWeatherCentre = 3;
constexpr double kWeatherScale = 5;
constexpr int kWindCap = 12;  // m/s
constexpr int kWaveCap = 15;  // cm
constexpr const char16_t* kWeatherNames[] = {u"1コース×風速", u"1コース×波高", u"1コース×風波不明"};
constexpr int kWeatherFeatures = static_cast<int>(std::size(kWeatherNames));

int FillWeather(const RaceFeatures& race, const std::array<int, 6>& course, const RaceDetails& weather,
                std::vector<float>& x, int col, int p) {
  const bool known = weather.windSpeed.has_value() && weather.wave.has_value();
  for (int r = 0; r < race.starters; ++r) {
    if (course[static_cast<size_t>(r)] != 1) continue;
    const auto at = [&](int k) -> float& { return x[static_cast<size_t>(r * p + col + k)]; };
    if (known) {
      at(0) =
          static_cast<float>((std::clamp(*weather.windSpeed, 0, kWindCap) - kWeatherCentre) / kWeatherScale);
      at(1) = static_cast<float>((std::clamp(*weather.wave, 0, kWaveCap) - kWeatherCentre) / kWeatherScale);
    } else {
      at(2) = 1;
    }
  }
  return col + kWeatherFeatures;
}

// ---- The racer's weight ----
//
// His weight at the meeting's inspection (前検体重, whole kilograms, which
// the programs give for every entrant), against the race's mean, and what
// it lies above kWeightKnot. Walked forward over the real months, the two
// together read the orders better in every month (most of it the places
// after the winner), either alone hardly at all: below the knot a lighter
// racer does worse than his figures say, above it a heavier one a little.
// Knots of 51 to 53 kg read the months alike, 54 and 55 worse
// (docs/learning.md). The programs of the
// public files give no sex, so one knot serves every racer. A racer whose
// weight is not known reads as the race's mean and nothing above the knot,
// without a marker of its own: with one, today's first model would hold as
// many features as a second model of an earlier version, which a tree
// model file tells apart by their count alone.
constexpr int kWeightKnot = 52;
constexpr double kWeightScale = 5;
constexpr Figure kWeightFigures[] = {
    {u"体重", [](const YosoSenshu& s) { return Of(s.ZenkenTaiju, kWeightScale); }},
};
constexpr const char16_t* kWeightAboveName = u"体重超過";

int FillWeight(const YosoSenshuArray& senshu, const RaceFeatures& race, std::vector<float>& x, int col,
               int p) {
  for (const Figure& f : kWeightFigures) PutRelative(f, senshu, race, x, p, col++, false);
  for (int r = 0; r < race.starters; ++r) {
    const NullInt& w = senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])].ZenkenTaiju;
    if (w.hasValue() && w.value() > kWeightKnot)
      x[static_cast<size_t>(r * p + col)] = static_cast<float>((w.value() - kWeightKnot) / kWeightScale);
  }
  static_assert(std::size(kWeightFigures) + 1 == kWeightFeatures);
  return col + 1;
}

// ---- The motor's showing ----
//
// The mean exhibition-time rank and the mean 選手着順点 of the boat's motor
// in its races at the venue of the kMotorDays days before the race's day
// (learn/course.h), whoever raced it: how its motor has shown
// against the others lately, apart from the racer. The program's 2連対率
// of the motor counts its finishes since it was put in, the racer's
// exhibition figures his own motors'. A motor with fewer than
// kMotorMinRaces such races, or whose races were not read, reads as
// unknown.
constexpr int kMotorMinRaces = 6;
std::optional<double> MotorMean(const YosoSenshu& s, int sum, int races) {
  return s.CourseRead && races >= kMotorMinRaces ? std::optional<double>(static_cast<double>(sum) / races)
                                                 : std::nullopt;
}
constexpr Figure kMotorFigures[] = {
    {u"モーター展示順位",
     [](const YosoSenshu& s) { return MotorMean(s, s.MotorTenjiSum, s.MotorTenjiRaces); }},
    {u"モーター近況着順点", [](const YosoSenshu& s) { return MotorMean(s, s.MotorTenSum, s.MotorTenRaces); }},
};
static_assert(2 * std::size(kMotorFigures) == kMotorFeatures);

// ---- The racer's rates from his course ----
//
// His share of wins and of top-three finishes over his races from the
// course he is predicted to take, of the kCourseDays days before the
// race's day (the months' own tally, beside his 2連対率 from it): unknown
// where his course is not, or he has no races from it. Walked forward over
// the real months both read the winner better in every month, the places
// after him hardly (docs/learning.md).
constexpr Figure kCourseRateFigures[] = {
    {u"コース一着率", [](const YosoSenshu& s) { return CourseShare(s, s.CourseFirsts, s.CourseKaisu, 1); }},
    {u"コース三連率", [](const YosoSenshu& s) { return CourseShare(s, s.CourseSanren, s.CourseKaisu, 1); }},
};
static_assert(2 * std::size(kCourseRateFigures) == kCourseRateFeatures);

// ---- The kind of race ----
//
// The boat of the first course won 48 % of 予選 races over the nine months
// of 2024, 59 % of the others (敗者戦: 一般 and the like), 72 % of 準優勝戦
// and 69 % of 優勝戦: more than its racers' figures say of the later days'
// races, whose lineups the meeting draws up from the days before. A mark
// of the first course's boat in a 予選, and in a 準優勝戦 or 優勝戦 (敗者戦
// and a kind not known: neither).
// Walked forward over the real months both read the winner and the order
// better (docs/learning.md).
constexpr const char16_t* kRaceKindNames[] = {u"1コース×予選", u"1コース×準優勝戦以上"};
static_assert(std::size(kRaceKindNames) == kRaceKindFeatures);
constexpr int kKindFinal = 1, kKindSemiFinal = 2, kKindHeat = 3;

// The kind marks of the starters into the row-by-row features `x` of `p`
// columns from column `col` on; returns the column after them.
int FillRaceKind(const RaceFeatures& race, const std::array<int, 6>& course, const RaceDetails& details,
                 std::vector<float>& x, int col, int p) {
  const int kind = details.kind.value_or(0);
  const int mark = kind == kKindHeat ? 0 : kind == kKindSemiFinal || kind == kKindFinal ? 1 : -1;
  for (int r = 0; r < race.starters && mark >= 0; ++r) {
    if (course[static_cast<size_t>(r)] == 1) x[static_cast<size_t>(r * p + col + mark)] = 1;
  }
  return col + kRaceKindFeatures;
}

// ---- The racer's rating ----
//
// His strength in the order of a finish beyond his course, learned from
// every racer's races of the kRatingDays days before the race's day
// (learn/course.h): whom he beat and who beat him, lately most. The
// program's rates count his finishes alone, over a whole term. Unknown
// below kRatingMinRaces races, or where the races were not read. Walked
// forward over the real months it read the order after the winner better
// in every month (docs/learning.md).
constexpr int kRatingMinRaces = 10;
// A learned figure `v` of `races` races: known from `least` on, where the
// races were read.
std::optional<double> Learned(const YosoSenshu& s, int races, int least, double v) {
  return s.CourseRead && races >= least ? std::optional<double>(v) : std::nullopt;
}
constexpr Figure kRatingFigures[] = {
    {u"選手レーティング",
     [](const YosoSenshu& s) { return Learned(s, s.RatingRaces, kRatingMinRaces, s.Rating); }},
};
static_assert(2 * std::size(kRatingFigures) == kRatingFeatures);

// ---- The motor's rating ----
//
// The boat's motor's strength in the order of a finish, learned beside the
// racers' (the venue's motor, whoever raced it): what the motor adds to
// its racers beyond their own ratings. Unknown below kMotorRatingMinRaces
// races, or where the races were not read. Walked forward over the real
// months it read the winner and the order better (docs/learning.md).
constexpr int kMotorRatingMinRaces = 6;
constexpr Figure kMotorRatingFigures[] = {
    {u"モーターレーティング",
     [](const YosoSenshu& s) { return Learned(s, s.MotorRatingRaces, kMotorRatingMinRaces, s.MotorRating); }},
};
static_assert(2 * std::size(kMotorRatingFigures) == kMotorRatingFeatures);

// ---- The racer's strength for the places after the winner's ----
//
// Learned beside his rating, slowly (kPlacingStep): what his finishes
// from the second place on say of him beyond it. A racer who keeps
// placing without winning reads high, one often beaten to the places
// low; a win moves it not at all. The stages read it for the winner as
// well as for the places after him.
// Walked forward over the real months it read the winner and the order
// better in every month (docs/learning.md). Known as his rating is.
constexpr Figure kPlacingFigures[] = {
    {u"選手連下レーティング",
     [](const YosoSenshu& s) { return Learned(s, s.PlacingRaces, kRatingMinRaces, s.Placing); }},
};
static_assert(2 * std::size(kPlacingFigures) == kPlacingFeatures);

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
  names.push_back(u"枠番より外のコース"_s);
  if (tenji) {
    for (const char16_t* name : kWeatherNames) names.push_back(QString::fromUtf16(name));
  }
  for (const Figure& f : kWeightFigures) names.push_back(QString::fromUtf16(f.name));
  names.push_back(QString::fromUtf16(kWeightAboveName));
  AppendFigureNames(names, kMotorFigures);
  AppendFigureNames(names, kCourseRateFigures);
  for (const char16_t* name : kRaceKindNames) names.push_back(QString::fromUtf16(name));
  AppendFigureNames(names, kRatingFigures);
  AppendFigureNames(names, kMotorRatingFigures);
  AppendFigureNames(names, kPlacingFigures);
  return names;
}

// How much of a racer's attacks from outside were まくり, against the share
// of all racers (about 0.37: 0.376 of the wins from courses 2 to 6 by
// まくり, まくり差し or 差し over the nine months of 2024), drawn towards it
// as if he had kMakuriPrior attacks more at that share.
constexpr double kMakuriMean = 0.37, kMakuriPrior = 3;
float MakuriShare(const YosoSenshu& s) {
  return static_cast<float>((s.MakuriWins + kMakuriMean * kMakuriPrior) / (s.AttackWins + kMakuriPrior) -
                            kMakuriMean);
}

// The features of the starters, row by row.
void Fill(const YosoSenshuArray& senshu, bool kotei, bool tenji, int jyo, const RaceDetails& details,
          RaceFeatures& race) {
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

  race.makuri = {};
  for (int r = 0; r < n; ++r) {
    const YosoSenshu& s = rec(r);
    if (s.CourseRead) race.makuri[static_cast<size_t>(r)] = MakuriShare(s);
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
  col = FillEntry(race, course, kotei, race.x, col, p);
  if (tenji) col = FillWeather(race, course, details, race.x, col, p);
  col = FillWeight(senshu, race, race.x, col, p);
  for (const Figure& f : kMotorFigures) {
    PutRelative(f, senshu, race, race.x, p, col, true);
    col += 2;
  }
  for (const Figure& f : kCourseRateFigures) {
    PutRelative(f, senshu, race, race.x, p, col, true);
    col += 2;
  }
  col = FillRaceKind(race, course, details, race.x, col, p);
  for (const Figure& f : kRatingFigures) {
    PutRelative(f, senshu, race, race.x, p, col, true);
    col += 2;
  }
  for (const Figure& f : kMotorRatingFigures) {
    PutRelative(f, senshu, race, race.x, p, col, true);
    col += 2;
  }
  for (const Figure& f : kPlacingFigures) {
    PutRelative(f, senshu, race, race.x, p, col, true);
    col += 2;
  }
  if (col != p) vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
}

}  // namespace

const std::vector<QString>& FeatureNames(bool blnTenji) {
  static const std::vector<QString> pre = MakeNames(false);
  static const std::vector<QString> tenji = MakeNames(true);
  return blnTenji ? tenji : pre;
}

const std::vector<QString>& CourseFigureNames() {
  static const std::vector<QString> names = [] {
    std::vector<QString> n;
    AppendCourseNames(n);
    AppendFigureNames(n, kFormFigures);
    AppendFigureNames(n, kMotorFigures);
    AppendFigureNames(n, kCourseRateFigures);
    AppendFigureNames(n, kRatingFigures);
    AppendFigureNames(n, kMotorRatingFigures);
    AppendFigureNames(n, kPlacingFigures);
    return n;
  }();
  return names;
}

int WeatherFeatureCount(bool blnTenji) { return blnTenji ? kWeatherFeatures : 0; }

int EarlierFeatureCount(bool blnTenji) {
  return static_cast<int>(FeatureNames(blnTenji).size()) - kPlacingFeatures - kMotorRatingFeatures -
         kRatingFeatures - kRaceKindFeatures - kCourseRateFeatures - kMotorFeatures - kWeightFeatures -
         WeatherFeatureCount(blnTenji) - kLineupFeatures - kFormFeatures - kEntryFeatures;
}

bool EarlierFeatures(int intFeatures, bool blnTenji) {
  const int placed = static_cast<int>(FeatureNames(blnTenji).size()) - kPlacingFeatures;
  const int motorRated = placed - kMotorRatingFeatures;
  const int rated = motorRated - kRatingFeatures;
  const int kinds = rated - kRaceKindFeatures;
  const int rates = kinds - kCourseRateFeatures;
  const int motors = rates - kMotorFeatures;
  const int weighed = motors - kWeightFeatures;
  const int before = weighed - WeatherFeatureCount(blnTenji);
  return intFeatures == EarlierFeatureCount(blnTenji) ||
         intFeatures == before - kFormFeatures - kEntryFeatures || intFeatures == before - kEntryFeatures ||
         intFeatures == before || intFeatures == weighed || intFeatures == motors || intFeatures == rates ||
         intFeatures == kinds || intFeatures == rated || intFeatures == motorRated || intFeatures == placed;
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
                  int intJyo, const RaceDetails& details) {
  Fill(senshu, blnShinnyuKotei, blnTenji, intJyo, details, race);
}

}  // namespace basYosoLearn
