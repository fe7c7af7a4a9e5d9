#include "prediction/learn/treestages.h"

#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "platform/processors.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace learntrees {

namespace {

using vt::trees::Table;

// The columns of the features that are the courses 2..6 and "course not
// known" (the first columns of either model's features).
constexpr int kCourseColumns = 5;
constexpr int kCourseUnknownColumn = 10;
// The least curvature a row's loss gives the trees.
constexpr float kMinHessian = 1e-6f;

// A value not known: every split sends it the way the fit found best.
constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();

// ---- The trees' own columns ----
//
// Made from the linear model's features by their names, so that a figure
// added to those is read by the trees too. The one-hot columns of a value
// become the value: the courses 2..6 and "course not known" the course, the
// fixed courses the race's fixed entry, the classes the class, the first
// course's venues the race's venue (for every boat); the first course's
// count of A-class rivals is made for every boat; a figure's "unknown"
// marker becomes NaN in the figure's column. The course x figure products
// and the first course's squared lead are left out: a tree splits on the
// course and the figure itself (the first course's wind and waves too:
// the trees read the races worse with them as columns of the race,
// docs/learning.md). The last features (the racer's recent form, the
// course outside his number, his weight, his motor's showing, his rates
// from his course) make the last own columns; trees grown before they were
// read have the columns before them (an earlier layout, told by its
// count): before the rates from the course, or before all of them.

enum class Kind { Course, Fixed, Class, Venue, Rivals, Value };

struct OwnColumn {
  QString name;
  Kind kind = Kind::Value;
  QString value, marker;  // Value: the feature, and its "unknown" marker ("" none)
};

// The marker of a figure whose name is not the figure's with "不明".
QString MarkerOf(const QString& figure, const std::vector<QString>& names) {
  if (figure == u"平均進入コース差"_s) return u"平均進入コース不明"_s;
  if (figure.startsWith(u"期別コース"_s)) return u"期別コース不明"_s;
  const QString marker = figure + u"不明"_s;
  return std::find(names.begin(), names.end(), marker) != names.end() ? marker : QString();
}

// The layouts of the own columns: today's, that of trees grown before the
// racer's rates from his course were read, and that of trees grown before
// any of the last features were.
enum Generation { kToday, kBeforeCourseRates, kBeforeLastFeatures, kGenerations };

std::vector<OwnColumn> MakeOwnColumns(bool tenji, int generation) {
  const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
  static const QRegularExpression course(u"^コース([2-6]|不明)$"_s), fixed(u"^固定コース[2-6]$"_s),
      kyu(u"^級(A1|A2|B1|不明)$"_s), venue(u"^1コース×場[0-9][0-9]$"_s), product(u"^[0-9]コース×"_s);
  std::vector<OwnColumn> out;
  const auto once = [&out](const QString& name, Kind kind) {
    if (std::none_of(out.begin(), out.end(), [&](const OwnColumn& c) { return c.name == name; }))
      out.push_back({name, kind, {}, {}});
  };
  const size_t rates = static_cast<size_t>(basYosoLearn::kCourseRateFeatures);
  const size_t last =
      rates + static_cast<size_t>(basYosoLearn::kFormFeatures + basYosoLearn::kEntryFeatures +
                                  basYosoLearn::WeatherFeatureCount(tenji) + basYosoLearn::kWeightFeatures +
                                  basYosoLearn::kMotorFeatures);
  // The kind of race is the linear engine's alone (a mark of the first
  // course, as its products with the venue or the wind), and so far the
  // racer's and his motor's ratings and his strength for the places after
  // it.
  const size_t end = names.size() - static_cast<size_t>(basYosoLearn::kPlacingFeatures) -
                     static_cast<size_t>(basYosoLearn::kMotorRatingFeatures) -
                     static_cast<size_t>(basYosoLearn::kRatingFeatures) -
                     static_cast<size_t>(basYosoLearn::kRaceKindFeatures) -
                     (generation == kToday               ? 0
                      : generation == kBeforeCourseRates ? rates
                                                         : last);
  for (size_t k = 0; k < end; ++k) {
    const QString& name = names[k];
    if (course.match(name).hasMatch()) {
      once(u"コース"_s, Kind::Course);
    } else if (fixed.match(name).hasMatch()) {
      once(u"進入固定"_s, Kind::Fixed);
    } else if (kyu.match(name).hasMatch()) {
      once(u"級"_s, Kind::Class);
    } else if (venue.match(name).hasMatch()) {
      once(u"場"_s, Kind::Venue);
    } else if (name == u"1コース×他艇のA級の数"_s) {
      once(u"他艇のA級の数"_s, Kind::Rivals);
    } else if (!product.match(name).hasMatch() && !name.endsWith(u"不明"_s)) {
      out.push_back({name, Kind::Value, name, MarkerOf(name, names)});
    }
  }
  return out;
}

// The own columns of the first model or the second, today's or of an
// earlier layout (a prefix of today's).
const std::vector<OwnColumn>& OwnColumns(bool tenji, int generation = kToday) {
  static const auto make = [](bool second) {
    std::array<std::vector<OwnColumn>, kGenerations> out;
    for (int g = 0; g < kGenerations; ++g) out[static_cast<size_t>(g)] = MakeOwnColumns(second, g);
    return out;
  };
  static const std::array<std::vector<OwnColumn>, kGenerations> pre = make(false), second = make(true);
  return (tenji ? second : pre)[static_cast<size_t>(generation)];
}

// Which own columns a layout holds, told by their count.
struct OwnSet {
  bool tenji = false;
  int generation = kToday;
};

OwnSet OwnSetOf(Layout layout) {
  for (const bool tenji : {false, true}) {
    for (int g = 0; g < kGenerations; ++g) {
      if (layout.features == static_cast<int>(OwnColumns(tenji, g).size())) return {tenji, g};
    }
  }
  vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
}

// The own columns of a model as indices into the rows of the features of
// the first model or the second: the features copied, those made NaN by
// their "unknown" marker, and those made from several features, each by the
// own column it fills.
struct OwnIndices {
  int width = 0;    // of a row of the features
  int columns = 0;  // own columns
  struct Copied {
    int at, value;
  };
  struct Marked {
    int at, value, marker;
  };
  struct Made {
    int at;
    Kind kind;
  };
  std::vector<Copied> copied;
  std::vector<Marked> marked;
  std::vector<Made> made;
  std::array<int, 5> fixed{};
  std::array<int, 3> kyu{};  // A1, A2, B1 (B2 has none)
  int kyuUnknown = 0;
};

OwnIndices MakeOwnIndices(bool tenji, bool rowsTenji, int generation) {
  const std::vector<QString>& names = basYosoLearn::FeatureNames(rowsTenji);
  const auto index = [&names](const QString& name) {
    if (name.isEmpty()) return -1;
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) vt::Raise(vt::ErrFailure, u"学習予想の特徴量「%1」がありません。"_s.arg(name));
    return static_cast<int>(at - names.begin());
  };
  OwnIndices out;
  out.width = static_cast<int>(names.size());
  for (const OwnColumn& c : OwnColumns(tenji, generation)) {
    const int at = out.columns++;
    if (c.kind != Kind::Value) {
      out.made.push_back({at, c.kind});
    } else if (const int marker = index(c.marker); marker >= 0) {
      out.marked.push_back({at, index(c.value), marker});
    } else {
      out.copied.push_back({at, index(c.value)});
    }
  }
  for (int c = 2; c <= 6; ++c) out.fixed[static_cast<size_t>(c - 2)] = index(u"固定コース%1"_s.arg(c));
  out.kyu = {index(u"級A1"_s), index(u"級A2"_s), index(u"級B1"_s)};
  out.kyuUnknown = index(u"級不明"_s);
  return out;
}

// The indices of the own columns `set` (of the first model or the second)
// into rows of the first or the second model's features.
const OwnIndices& IndicesFor(OwnSet set, bool rowsTenji) {
  if (set.tenji && !rowsTenji) vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
  static const auto make = [] {
    std::array<std::array<OwnIndices, 3>, kGenerations> out;
    for (int g = 0; g < kGenerations; ++g)
      out[static_cast<size_t>(g)] = {MakeOwnIndices(false, false, g), MakeOwnIndices(false, true, g),
                                     MakeOwnIndices(true, true, g)};
    return out;
  };
  static const std::array<std::array<OwnIndices, 3>, kGenerations> indices = make();
  return indices[static_cast<size_t>(set.generation)][set.tenji ? 2 : rowsTenji ? 1 : 0];
}

// Whether a layout of own columns is the second model's.
bool OwnTenji(Layout layout) { return OwnSetOf(layout).tenji; }

void AppendOwn(const RaceFeatures& race, int starter, OwnSet set, std::vector<float>& out);

// What a race's own columns read of its rows together: its fixed entry
// (marked in the row of each boat of course 2..6), its A-class racers and
// each starter's course (CourseOf), made once for the rows of its starters.
struct RaceOwn {
  bool fixed = false;
  int aClasses = 0;
  std::array<int, 6> courses{};
};
// The indices of `set` into the race's rows, which must be as wide.
const OwnIndices& RaceIndices(const RaceFeatures& race, OwnSet set);
RaceOwn RaceOwnOf(const RaceFeatures& race, const OwnIndices& at);
// Appends the own columns of `starter` (of the race's starters).
void AppendOwnRow(const RaceFeatures& race, int starter, const OwnIndices& at, const RaceOwn& common,
                  std::vector<float>& out);

Layout LayoutOf(const TreeStage& stage) { return {stage.features, stage.own, stage.relations}; }

// The feature row of starter `r` as a model of `features` columns reads it:
// a race known with the exhibition holds the second model's features, which
// the first model reads through PreColumns. A model fitted before the last
// features were added (basYosoLearn::EarlierFeatures) reads the first
// ones of its list. Trees of their own columns read those.
void AppendFeatures(const RaceFeatures& race, int r, Layout layout, std::vector<float>& out) {
  if (layout.own) {
    AppendOwn(race, r, OwnSetOf(layout), out);
    return;
  }
  const int features = layout.features;
  const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : features;
  const float* x = race.x.data() + static_cast<size_t>(r) * static_cast<size_t>(q);
  const bool first = features == static_cast<int>(basYosoLearn::FeatureNames(false).size()) ||
                     basYosoLearn::EarlierFeatures(features, false);
  const bool second = features == static_cast<int>(basYosoLearn::FeatureNames(true).size()) ||
                      basYosoLearn::EarlierFeatures(features, true);
  if (q == features || (race.tenji ? second : (first && features < q))) {
    out.insert(out.end(), x, x + features);
    return;
  }
  const std::vector<int>& columns = basYosoLearn::PreColumns();
  if (!race.tenji || !first || features > static_cast<int>(columns.size()))
    vt::Raise(vt::ErrFailure, QStringLiteral("学習予想の特徴量の数が合いません。"));
  for (size_t k = 0; k < static_cast<size_t>(features); ++k) out.push_back(x[columns[k]]);
}

// A course as the trees read it: unknown for 0.
float CourseValue(int course) { return course == 0 ? kUnknown : static_cast<float>(course); }

float CourseValue(const RaceFeatures& race, int starter) { return CourseValue(CourseOf(race, starter)); }

// The starters of the race not in `placed`, in their order: the rows of a
// stage.
std::vector<int> Left(const RaceFeatures& race, const std::vector<int>& placed) {
  std::vector<int> who;
  for (int r = 0; r < race.starters; ++r) {
    if (std::find(placed.begin(), placed.end(), r) == placed.end()) who.push_back(r);
  }
  return who;
}

// ---- The candidate's relations (RelationNames) ----

enum Relation {
  kCourseFromWinner,
  kCourseFromSecond,
  kInsideLeft,
  kWinRateRank,
  kTwoRateRank,
  kMotorRank,
  kTenjiRank,
  kWinRateFromWinner,
  kWinRateFromSecond,
  kWinRateFromBest,
  kTwoRateFromBest,
  kTimingFromBest,
  kTenjiFromBest,
  kRelations
};
constexpr const char16_t* kRelationNames[kRelations] = {
    u"1着とのコース差",           u"2着とのコース差",        u"内側の残り艇数",
    u"残りの中の勝率順位",        u"残りの中の二連率順位",   u"残りの中のモーター二連率順位",
    u"残りの中の展示タイム順位",  u"1着との勝率差",          u"2着との勝率差",
    u"残りの最高との勝率差",      u"残りの最高との二連率差", u"残りの最速との平均Sタイミング差",
    u"残りの最速との展示タイム差"};
// The relations to the second, read at third place alone.
constexpr unsigned kToSecond = 1u << kCourseFromSecond | 1u << kWinRateFromSecond;

// The figures the relations compare, by their names among the own columns,
// and whether less is better.
enum Figure { kWinRate, kTwoRate, kMotor, kTiming, kTenji, kFigures };
constexpr const char16_t* kFigureNames[kFigures] = {u"勝率", u"二連率", u"モーター二連率", u"平均Sタイミング",
                                                    u"展示タイム"};
constexpr bool kLessIsBetter[kFigures] = {false, false, false, true, true};

// The figures' own columns in the first model's or the second's (-1: not
// one of its columns, as the exhibition time of the first's).
const std::array<int, kFigures>& FigureAt(bool tenji) {
  static const auto at = [](bool second) {
    std::array<int, kFigures> out{};
    const std::vector<OwnColumn>& own = OwnColumns(second);
    for (size_t f = 0; f < kFigures; ++f) {
      const auto it = std::find_if(own.begin(), own.end(), [&](const OwnColumn& c) {
        return c.kind == Kind::Value && c.name == QString::fromUtf16(kFigureNames[f]);
      });
      out[f] = it == own.end() ? -1 : static_cast<int>(it - own.begin());
    }
    return out;
  };
  static const std::array<int, kFigures> pre = at(false), second = at(true);
  return tenji ? second : pre;
}

// Of each starter, the other starters of a known course inside his, a bit
// each (none when his is not known): the boats left inside him are those of
// them not placed.
std::array<unsigned, 6> InsideOf(const RaceFeatures& race, const std::array<int, 6>& courses) {
  std::array<unsigned, 6> inside{};
  for (int k = 0; k < race.starters && k < 6; ++k) {
    const int course = courses[static_cast<size_t>(k)];
    for (int r = 0; r < race.starters && r < 6; ++r) {
      const int c = courses[static_cast<size_t>(r)];
      if (r != k && c != 0 && c < course) inside[static_cast<size_t>(k)] |= 1u << r;
    }
  }
  return inside;
}

// Puts the relations of `relations` of starter k, when the starters
// `placed` took the places before, from each starter's own columns `own`,
// the starters' `courses` (Courses) and the starters inside each
// (InsideOf), into out[0 ..) in the order of their bits; returns how many
// it put (at most kRelations).
int RelationsInto(const RaceFeatures& race, const std::array<std::vector<float>, 6>& own,
                  const std::array<int, 6>& courses, const std::array<unsigned, 6>& insideOf, bool tenji,
                  std::span<const int> placed, int k, unsigned relations, float* out) {
  const std::array<int, kFigures>& at = FigureAt(tenji);
  const auto figure = [&](int r, Figure f) {
    const int c = at[static_cast<size_t>(f)];
    return c < 0 ? kUnknown : own[static_cast<size_t>(r)][static_cast<size_t>(c)];
  };
  // The starters placed, a bit each: the boats left are the others.
  unsigned placedBits = 0;
  for (const int m : placed) {
    if (m >= 0 && m < 32) placedBits |= 1u << m;
  }
  const auto left = [&](int r) { return r < race.starters && (placedBits >> r & 1u) == 0; };
  const int course = courses[static_cast<size_t>(k)];
  // His rank among the boats left by a figure: 1 and one for each known
  // better; NaN when his is not known.
  const auto rank = [&](Figure f) {
    const float v = figure(k, f);
    if (std::isnan(v)) return kUnknown;
    int better = 0;
    for (int r = 0; r < race.starters; ++r) {
      const float w = figure(r, f);
      if (r != k && left(r) && !std::isnan(w) && (kLessIsBetter[f] ? w < v : w > v)) ++better;
    }
    return static_cast<float>(1 + better);
  };
  // His figure minus the best of the other boats left.
  const auto fromBest = [&](Figure f) {
    const float v = figure(k, f);
    float best = kUnknown;
    for (int r = 0; r < race.starters; ++r) {
      const float w = figure(r, f);
      if (r == k || !left(r) || std::isnan(w)) continue;
      if (std::isnan(best) || (kLessIsBetter[f] ? w < best : w > best)) best = w;
    }
    return v - best;  // NaN when either is not known
  };
  const auto courseFrom = [&](size_t m) {
    const int c = m < placed.size() ? courses[static_cast<size_t>(placed[m])] : 0;
    return course == 0 || c == 0 ? kUnknown : static_cast<float>(course - c);
  };
  const auto winRateFrom = [&](size_t m) {
    return m < placed.size() ? figure(k, kWinRate) - figure(placed[m], kWinRate) : kUnknown;
  };
  int put = 0;
  for (unsigned bits = relations & ((1u << kRelations) - 1); bits != 0; bits &= bits - 1) {
    float& v = out[put++];
    switch (std::countr_zero(bits)) {
      case kCourseFromWinner: v = courseFrom(0); break;
      case kCourseFromSecond: v = courseFrom(1); break;
      case kInsideLeft:
        v = course == 0 ? kUnknown
                        : static_cast<float>(std::popcount(insideOf[static_cast<size_t>(k)] & ~placedBits));
        break;
      case kWinRateRank: v = rank(kWinRate); break;
      case kTwoRateRank: v = rank(kTwoRate); break;
      case kMotorRank: v = rank(kMotor); break;
      case kTenjiRank: v = rank(kTenji); break;
      case kWinRateFromWinner: v = winRateFrom(0); break;
      case kWinRateFromSecond: v = winRateFrom(1); break;
      case kWinRateFromBest: v = fromBest(kWinRate); break;
      case kTwoRateFromBest: v = fromBest(kTwoRate); break;
      case kTimingFromBest: v = fromBest(kTiming); break;
      case kTenjiFromBest: v = fromBest(kTenji); break;
      default: --put; break;
    }
  }
  return put;
}

// Appends the relations of `relations` of starter k (RelationsInto).
void AppendRelations(const RaceFeatures& race, const std::array<std::vector<float>, 6>& own,
                     const std::array<int, 6>& courses, const std::array<unsigned, 6>& insideOf, bool tenji,
                     const std::vector<int>& placed, int k, unsigned relations, std::vector<float>& out) {
  std::array<float, kRelations> related;
  const int put = RelationsInto(race, own, courses, insideOf, tenji, placed, k, relations, related.data());
  out.insert(out.end(), related.begin(), related.begin() + put);
}

// The rows of one race at a stage: a row per starter not in `placed`, its
// features then the placed boats' courses and its relations. Returns the
// starters in row order.
std::vector<int> AppendRows(const RaceFeatures& race, const std::vector<int>& placed, Layout layout,
                            std::vector<float>& out) {
  std::vector<int> who = Left(race, placed);
  const unsigned relations = StageRelations(layout.relations, static_cast<int>(placed.size()));
  if (!layout.own) {
    for (const int r : who) {
      AppendFeatures(race, r, layout, out);
      for (int s : placed) out.push_back(CourseValue(race, s));
    }
    return who;
  }
  // What the starters' rows share, made once for them.
  const OwnSet set = OwnSetOf(layout);
  const OwnIndices& at = RaceIndices(race, set);
  const RaceOwn common = RaceOwnOf(race, at);
  const auto courseOf = [&](int s) {
    return CourseValue(s < 6 ? common.courses[static_cast<size_t>(s)] : CourseOf(race, s));
  };
  if (relations == 0) {
    for (const int r : who) {
      AppendOwnRow(race, r, at, common, out);
      for (int s : placed) out.push_back(courseOf(s));
    }
    return who;
  }
  std::array<std::vector<float>, 6> own;
  for (int r = 0; r < race.starters && r < 6; ++r)
    AppendOwnRow(race, r, at, common, own[static_cast<size_t>(r)]);
  const std::array<unsigned, 6> insideOf = InsideOf(race, common.courses);
  for (const int r : who) {
    const std::vector<float>& x = own[static_cast<size_t>(r)];
    out.insert(out.end(), x.begin(), x.end());
    for (int s : placed) out.push_back(courseOf(s));
    AppendRelations(race, own, common.courses, insideOf, set.tenji, placed, r, relations, out);
  }
  return who;
}

// The places before `stage` when they and the stage's own are known and two
// boats at least are left to choose from.
bool Placed(const FitRace& race, int stage, std::vector<int>& placed) {
  placed.clear();
  for (int s = 0; s <= stage; ++s) {
    if (race.place[static_cast<size_t>(s)] < 0) return false;
    if (s < stage) placed.push_back(race.place[static_cast<size_t>(s)]);
  }
  return race.features.starters - stage >= 2;
}

// The rows of a stage over many races: the races that take part, where
// each race's rows begin (one more entry at the end), the row that took the
// place, and (when asked for) the table of the rows.
struct StageRows {
  std::vector<const FitRace*> races;
  Table table;
  std::vector<int> begin{0};
  std::vector<int> chosen;
};

StageRows MakeRows(const std::vector<const FitRace*>& races, int stage, Layout layout, bool values) {
  StageRows rows;
  rows.table.cols = Columns(layout.features, stage, layout.relations);
  std::vector<int> placed;
  for (const FitRace* race : races) {
    if (!Placed(*race, stage, placed)) continue;
    const std::vector<int> who =
        values ? AppendRows(race->features, placed, layout, rows.table.values) : Left(race->features, placed);
    const auto at = std::find(who.begin(), who.end(), race->place[static_cast<size_t>(stage)]);
    if (at == who.end()) vt::Raise(vt::ErrFailure, QStringLiteral("学習予想の着順が出走艇と合いません。"));
    rows.races.push_back(race);
    rows.chosen.push_back(rows.begin.back() + static_cast<int>(at - who.begin()));
    rows.begin.push_back(rows.begin.back() + static_cast<int>(who.size()));
  }
  rows.table.rows = rows.begin.back();
  return rows;
}

// The base's score of candidate `c` at place `s` after winner `i` and
// second `j` (-1 when not placed): the log of the base's chance of the
// order so far with him at place `s`. It differs from the log of his
// chance there given the places before by the log of theirs, the same for
// every candidate of the place, which the softmax of the place's scores
// does not see: the same chances at half the logs.
double BaseScore(const RaceProbabilities& q, int s, int i, int j, int c) {
  static constexpr double kTiny = 1e-300;
  const auto log = [](double v) { return std::log(std::max(v, kTiny)); };
  const auto u = [](int k) { return static_cast<size_t>(k); };
  if (s == 0) return log(q.first[u(c)]);
  if (s == 1) return log(q.second[u(i)][u(c)]);
  return log(q.third[u(i)][u(j)][u(c)]);
}

// `scores` plus the base's scores of the same rows (none: as they are).
void AddBase(const std::vector<float>& base, std::vector<float>& scores) {
  for (size_t k = 0; k < base.size(); ++k) scores[k] += base[k];
}

// The races whose rows go to the library in one batch: a year's rows as
// floats would stand beside the library's bins of them (four times their
// size) while it reads them.
constexpr size_t kBatchRaces = 2048;

// The rows of `rows` (made without their table) a batch of races at a time,
// into `batch`; `next` is the next race.
vt::trees::RowBatches Batches(const StageRows& rows, int stage, Layout layout, Table& batch, size_t& next) {
  return vt::trees::RowBatches{rows.table.cols, [&next] { next = 0; },
                               [&rows, stage, layout, &batch, &next]() -> const Table* {
                                 if (next >= rows.races.size()) return nullptr;
                                 const size_t end = std::min(rows.races.size(), next + kBatchRaces);
                                 batch.cols = rows.table.cols;
                                 batch.values.clear();
                                 std::vector<int> placed;
                                 for (; next < end; ++next) {
                                   Placed(*rows.races[next], stage, placed);
                                   AppendRows(rows.races[next]->features, placed, layout, batch.values);
                                 }
                                 batch.rows =
                                     static_cast<int>(batch.values.size() / static_cast<size_t>(batch.cols));
                                 return &batch;
                               }};
}

// The cut points of the bins of a place's rows, found from the rows of
// every so many races (`races` of them, about); none when the races are
// fewer than twice as many, or `races` is 0: the library finds them from
// every row.
std::optional<vt::trees::Cuts> SampleCuts(const StageRows& rows, int stage, Layout layout, int races,
                                          const vt::trees::Settings& settings) {
  if (races <= 0) return std::nullopt;
  const size_t stride = rows.races.size() / static_cast<size_t>(races);
  if (stride < 2) return std::nullopt;
  StageRows sample;
  sample.table.cols = rows.table.cols;
  for (size_t k = 0; k < rows.races.size(); k += stride) sample.races.push_back(rows.races[k]);
  Table batch;
  size_t next = 0;
  return std::optional<vt::trees::Cuts>(std::in_place, Batches(sample, stage, layout, batch, next), settings);
}

// Softmax of scores[begin, end) / temperature into out[0, end - begin).
// At a temperature of 1 (every round of a fit) the scores are not divided:
// a number divided by 1 is itself, to the bit.
void Softmax(const float* scores, int n, double temperature, double* out) {
  double top = -std::numeric_limits<double>::infinity();
  double sum = 0;
  if (temperature == 1) {
    for (int i = 0; i < n; ++i) top = std::max(top, static_cast<double>(scores[i]));
    for (int i = 0; i < n; ++i) sum += out[i] = std::exp(scores[i] - top);
  } else {
    for (int i = 0; i < n; ++i) top = std::max(top, scores[i] / temperature);
    for (int i = 0; i < n; ++i) sum += out[i] = std::exp(scores[i] / temperature - top);
  }
  for (int i = 0; i < n; ++i) out[i] /= sum;
}

// The scores of the rows: by the trees as arrays of this process when the
// model has them (the library's own scores, to the bit), else by the library.
std::vector<float> Scores(const TreeStage& stage, const Table& rows) {
  if (!stage.booster) return std::vector<float>(static_cast<size_t>(rows.rows), 0.f);
  if (const vt::trees::Forest* forest = stage.booster->Trees()) return forest->Scores(rows);
  return stage.booster->Scores(rows);
}

// The rows of place `s`'s trees in a race of `n` starters (ForestScores),
// which depend on nothing else: their starter, winner and second, starter
// by starter and for each the winners and seconds in their order, so that
// the rows of a starter (and of a starter after a winner) stand together
// and a leaf of theirs is added to a run of rows; each row's place in the
// scores returned (`order`); and the keys of each kind of tree (kind 0: the
// starter; 1: the winner and the starter; 2: the second and the starter),
// as runs of rows that share one (of every row its own key at kind 2 of the
// third place, `secondKey`), with the first row of each, which stands for
// the run in the kind's table.
struct RowPlan {
  struct Row {
    int k, i, j;
  };
  struct Run {
    int begin, end;
  };
  std::vector<Row> who;
  std::vector<int> order;
  std::array<std::vector<Run>, 3> runs;
  std::array<std::vector<int>, 3> firsts;
  std::vector<int> secondKey;
};

RowPlan MakeRowPlan(int n, int s) {
  RowPlan plan;
  std::vector<RowPlan::Row>& who = plan.who;
  std::array<int, 6 * 6 * 6> at{};
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < (s >= 1 ? n : 1); ++i) {
      if (s >= 1 && i == k) continue;
      for (int j = 0; j < (s == 2 ? n : 1); ++j) {
        if (s == 2 && (j == i || j == k)) continue;
        at[static_cast<size_t>((i * 6 + j) * 6 + k)] = static_cast<int>(who.size());
        who.push_back({k, i, j});
      }
    }
  }
  const size_t rows = who.size();
  for (int i = 0; i < (s >= 1 ? n : 1); ++i) {
    for (int j = 0; j < (s == 2 ? n : 1); ++j) {
      if (s == 2 && j == i) continue;
      for (int k = 0; k < n; ++k) {
        if ((s >= 1 && k == i) || (s == 2 && k == j)) continue;
        plan.order.push_back(at[static_cast<size_t>((i * 6 + j) * 6 + k)]);
      }
    }
  }
  plan.secondKey.assign(rows, 0);
  for (size_t kind = 0; kind < plan.runs.size(); ++kind) {
    const auto key = [&](size_t r) {
      const RowPlan::Row& w = who[r];
      return kind == 0 ? w.k : kind == 1 ? 6 + w.i * 6 + w.k : 42 + w.j * 6 + w.k;
    };
    std::vector<int>& firsts = plan.firsts[kind];
    if (kind == 2 && s == 2) {
      // The rows of a second and a starter are not together: a row per key
      // and the row of each key.
      std::array<int, 78> index;
      index.fill(-1);
      for (size_t r = 0; r < rows; ++r) {
        int& k = index[static_cast<size_t>(key(r))];
        if (k < 0) {
          k = static_cast<int>(firsts.size());
          firsts.push_back(static_cast<int>(r));
        }
        plan.secondKey[r] = k;
      }
      continue;
    }
    std::vector<RowPlan::Run>& runs = plan.runs[kind];
    for (size_t r = 0; r < rows; ++r) {
      if (r == 0 || key(r) != key(r - 1)) {
        runs.push_back({static_cast<int>(r), static_cast<int>(r) + 1});
        firsts.push_back(static_cast<int>(r));
      } else {
        runs.back().end = static_cast<int>(r) + 1;
      }
    }
  }
  return plan;
}

// The plans of every number of starters and place, made once.
const RowPlan& RowPlanOf(int n, int s) {
  static const std::array<std::array<RowPlan, 3>, 7> plans = [] {
    std::array<std::array<RowPlan, 3>, 7> out;
    for (int starters = 0; starters <= 6; ++starters) {
      for (int place = 0; place < 3; ++place)
        out[static_cast<size_t>(starters)][static_cast<size_t>(place)] = MakeRowPlan(starters, place);
    }
    return out;
  }();
  if (n < 0 || n > 6 || s < 0 || s > 2) vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
  return plans[static_cast<size_t>(n)][static_cast<size_t>(s)];
}

// The scores of the rows of place `s` of a race, in ChainProbabilities'
// order (for each winner i, and at third place each second j, the starters
// left in their order), by the trees as arrays of this process. A tree of
// the later places that splits on none of the columns of the placed boats
// (their courses and the candidate's relations to them) is walked once for
// each starter; one that splits only on columns of the winner (or only on
// columns of the second) once for each starter after each winner (or each
// second); its leaf is taken for every row that gives it the same values.
// Each row still adds its leaves in the trees' order, so that its score is
// the library's own, to the bit.
// `own` holds each starter's row of the layout's columns (OwnRows).
std::vector<float> ForestScores(const vt::trees::Forest& f, int s, Layout layout, const RaceFeatures& race,
                                const std::array<std::vector<float>, 6>& own) {
  const int n = race.starters, features = layout.features, width = Columns(features, s, layout.relations);
  const unsigned relations = StageRelations(layout.relations, s);
  const bool tenji = relations != 0 && OwnTenji(layout);
  const std::array<int, 6> courses = StarterCourses(race);
  const RowPlan& plan = RowPlanOf(n, s);
  const std::vector<RowPlan::Row>& who = plan.who;
  const size_t rows = who.size();
  // The rows column by column (Forest::ColumnLeaves): column c of row r at
  // c * stride(rows) + r.
  const auto stride = [](size_t count) { return (count + 7) / 8 * 8; };
  const size_t across = stride(rows);
  // Each row's every column is written below: zeroed first are only the
  // rows that pad a column to its stride (the eight-row steps read them)
  // and the relations' columns, which the relations known fill.
  const std::unique_ptr<float[]> cells =
      std::make_unique_for_overwrite<float[]>(across * static_cast<size_t>(width));
  float* const table = cells.get();
  for (size_t c = 0; c < static_cast<size_t>(width); ++c)
    std::fill(table + c * across + rows, table + (c + 1) * across, 0.f);
  if (width > features + s)
    std::fill(table + static_cast<size_t>(features + s) * across, table + static_cast<size_t>(width) * across,
              0.f);
  // A starter's own columns, the same in each of his rows (which stand
  // together).
  for (size_t begin = 0, end = 0; begin < rows; begin = end) {
    const std::vector<float>& x = own[static_cast<size_t>(who[begin].k)];
    while (end < rows && who[end].k == who[begin].k) ++end;
    for (size_t c = 0; c < static_cast<size_t>(features); ++c)
      std::fill(table + c * across + begin, table + c * across + end, x[c]);
  }
  for (size_t r = 0; r < rows; ++r) {
    if (s >= 1)
      table[static_cast<size_t>(features) * across + r] = CourseValue(courses[static_cast<size_t>(who[r].i)]);
    if (s == 2)
      table[static_cast<size_t>(features + 1) * across + r] =
          CourseValue(courses[static_cast<size_t>(who[r].j)]);
  }
  if (relations != 0) {
    const std::array<unsigned, 6> insideOf = InsideOf(race, courses);
    std::array<float, kRelations> related;
    for (size_t r = 0; r < rows; ++r) {
      const int placed[2] = {who[r].i, who[r].j};
      const int put = RelationsInto(race, own, courses, insideOf, tenji,
                                    std::span<const int>(placed, static_cast<size_t>(s)), who[r].k, relations,
                                    related.data());
      for (size_t m = 0; m < static_cast<size_t>(put); ++m)
        table[(static_cast<size_t>(features + s) + m) * across + r] = related[m];
    }
  }
  // The placed boats each column past the starter's own depends on: bit 0
  // the winner, bit 1 the second (a relation to every boat left, both).
  std::vector<unsigned> depends(static_cast<size_t>(width), 0);
  const unsigned placedBits = (1u << s) - 1;
  for (int m = 0; m < s; ++m) depends[static_cast<size_t>(features + m)] = 1u << m;
  for (int rel = 0, c = features + s; rel < kRelations; ++rel) {
    if ((relations & 1u << rel) == 0) continue;
    const unsigned on = rel == kCourseFromWinner || rel == kWinRateFromWinner   ? 1u
                        : rel == kCourseFromSecond || rel == kWinRateFromSecond ? 2u
                                                                                : 3u;
    depends[static_cast<size_t>(c++)] = on & placedBits;
  }
  // The keys of each kind of tree and the first row of each (RowPlan).
  constexpr size_t kKinds = 3;
  const std::array<std::vector<int>, kKinds>& firsts = plan.firsts;
  // Each kind's table: the first rows of its keys, column by column (the
  // table of every row when they are every row), made at the first tree
  // that reads it.
  std::array<std::unique_ptr<float[]>, kKinds> keyTables;
  const auto keyTable = [&](size_t kind) -> const float* {
    const std::vector<int>& rowsOf = firsts[kind];
    if (rowsOf.size() == rows) return table;
    std::unique_ptr<float[]>& t = keyTables[kind];
    if (!t) {
      // Every key's cell is copied: zeroed first are only the padding's.
      const size_t keys = rowsOf.size(), keyAcross = stride(keys);
      t = std::make_unique_for_overwrite<float[]>(keyAcross * static_cast<size_t>(width));
      for (size_t c = 0; c < static_cast<size_t>(width); ++c) {
        float* const column = t.get() + c * keyAcross;
        for (size_t q = 0; q < keys; ++q) column[q] = table[c * across + static_cast<size_t>(rowsOf[q])];
        std::fill(column + keys, column + keyAcross, 0.f);
      }
    }
    return t.get();
  };
  std::vector<float> sum(rows, 0.f), leaves(rows);
  for (int t = 0; t < f.Trees(); ++t) {
    // The placed boats the tree's columns depend on: none, the winner, the
    // second, or both (every row walked).
    unsigned on = 0;
    if (f.LastFeature(t) >= features) {
      for (const int c : f.Reads(t)) on |= c < width ? depends[static_cast<size_t>(c)] : 3u;
    }
    if (on == 3) {
      f.ColumnLeaves(t, table, width, across, rows, leaves.data());
      for (size_t r = 0; r < rows; ++r) sum[r] += leaves[r];
      continue;
    }
    const size_t kind = on;
    const size_t keys = firsts[kind].size();
    f.ColumnLeaves(t, keyTable(kind), width, stride(keys), keys, leaves.data());
    if (kind == 2 && s == 2) {
      for (size_t r = 0; r < rows; ++r) sum[r] += leaves[static_cast<size_t>(plan.secondKey[r])];
      continue;
    }
    const std::vector<RowPlan::Run>& rs = plan.runs[kind];
    for (size_t q = 0; q < rs.size(); ++q) {
      const float leaf = leaves[q];
      for (int r = rs[q].begin; r < rs[q].end; ++r) sum[static_cast<size_t>(r)] += leaf;
    }
  }
  std::vector<float> out(rows);
  for (size_t r = 0; r < rows; ++r) out[r] = sum[static_cast<size_t>(plan.order[r])];
  return out;
}

// The mean log-likelihood of the chosen rows under a temperature, grown
// for each race k by `surprise` times outsider[k] (none when empty).
double MeanLogLikelihood(const StageRows& rows, const std::vector<float>& scores, double temperature,
                         const std::vector<double>& outsider = {}, double surprise = 0) {
  double sum = 0;
  const size_t races = rows.chosen.size();
  for (size_t k = 0; k < races; ++k) {
    const int b = rows.begin[k], n = rows.begin[k + 1] - b;
    const double t = outsider.empty() ? temperature : temperature * (1 + surprise * outsider[k]);
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) top = std::max(top, scores[static_cast<size_t>(b + i)] / t);
    double z = 0;
    for (int i = 0; i < n; ++i) z += std::exp(scores[static_cast<size_t>(b + i)] / t - top);
    sum += scores[static_cast<size_t>(rows.chosen[k])] / t - top - std::log(z);
  }
  return races == 0 ? 0 : sum / static_cast<double>(races);
}

// Where f is highest in [lo, hi] (f unimodal there), by golden-section search.
double Maximize(const std::function<double(double)>& f, double lo, double hi) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = f(a), fb = f(b);
  for (int it = 0; it < 60 && hi - lo > 1e-6; ++it) {
    if (fa < fb) {
      lo = a;
      a = b;
      fa = fb;
      b = lo + g * (hi - lo);
      fb = f(b);
    } else {
      hi = b;
      b = a;
      fb = fa;
      a = hi - g * (hi - lo);
      fa = f(a);
    }
  }
  return (lo + hi) / 2;
}

// The temperatures searched: 1/8 .. 8, on their log.
const double kLowTemperature = std::log(0.125), kHighTemperature = std::log(8.0);
// The largest surprise searched.
constexpr double kMaxSurprise = 4;

// The temperature that gives the chosen rows the highest likelihood.
double BestTemperature(const StageRows& rows, const std::vector<float>& scores) {
  return std::exp(Maximize([&](double t) { return MeanLogLikelihood(rows, scores, std::exp(t)); },
                           kLowTemperature, kHighTemperature));
}

// How much less likely than one in six a winner of chance p was, in units
// of log (0 when he was at least as likely).
double Outsider(double p) { return std::max(0.0, -std::log(std::max(p, 1e-12) * 6)); }

}  // namespace

double TemperatureAfter(const TreeStage& stage, double winnerChance) {
  return stage.temperature * (1 + stage.surprise * Outsider(winnerChance));
}

int Columns(int features, int stage, unsigned relations) {
  return features + stage + RelationColumns(relations, stage);
}

const std::vector<QString>& RelationNames() {
  static const std::vector<QString> names = [] {
    std::vector<QString> out;
    for (const char16_t* n : kRelationNames) out.push_back(QString::fromUtf16(n));
    return out;
  }();
  return names;
}

// The courses and the boats left inside him: the others read the months
// walked forward no better (docs/learning.md).
unsigned FittedRelations() { return 1u << kCourseFromWinner | 1u << kCourseFromSecond | 1u << kInsideLeft; }

unsigned RelationBit(const QString& name) {
  const std::vector<QString>& names = RelationNames();
  const auto at = std::find(names.begin(), names.end(), name);
  return at == names.end() ? 0 : 1u << (at - names.begin());
}

unsigned StageRelations(unsigned relations, int stage) {
  if (stage < 1) return 0;
  return stage == 1 ? relations & ~kToSecond : relations;
}

int RelationColumns(unsigned relations, int stage) { return std::popcount(StageRelations(relations, stage)); }

std::vector<int> AppendStageRows(const RaceFeatures& race, const std::vector<int>& placed, Layout layout,
                                 std::vector<float>& out) {
  return AppendRows(race, placed, layout, out);
}

const std::vector<QString>& ColumnNames(bool tenji) {
  static const auto names = [](bool second) {
    std::vector<QString> out;
    for (const OwnColumn& c : OwnColumns(second)) out.push_back(c.name);
    return out;
  };
  static const std::vector<QString> pre = names(false), second = names(true);
  return tenji ? second : pre;
}

Layout OwnLayout(bool tenji) { return {static_cast<int>(OwnColumns(tenji).size()), true}; }

bool EarlierColumns(int features, bool tenji) {
  for (int g = kToday + 1; g < kGenerations; ++g) {
    if (features == static_cast<int>(OwnColumns(tenji, g).size())) return true;
  }
  return false;
}

void AppendColumns(const RaceFeatures& race, int starter, bool tenji, std::vector<float>& out) {
  AppendOwn(race, starter, {tenji, kToday}, out);
}

namespace {

const OwnIndices& RaceIndices(const RaceFeatures& race, OwnSet set) {
  const OwnIndices& at = IndicesFor(set, race.tenji);
  if (race.x.size() != static_cast<size_t>(race.starters) * static_cast<size_t>(at.width))
    vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
  return at;
}

// Whether a row's racer is of class A (A1 or A2).
bool AClass(const float* x, const OwnIndices& at) { return x[at.kyu[0]] != 0 || x[at.kyu[1]] != 0; }

RaceOwn RaceOwnOf(const RaceFeatures& race, const OwnIndices& at) {
  RaceOwn out;
  for (int r = 0; r < race.starters; ++r) {
    const float* y = race.x.data() + static_cast<size_t>(r) * static_cast<size_t>(at.width);
    for (const int c : at.fixed) out.fixed = out.fixed || y[c] != 0;
    if (AClass(y, at)) ++out.aClasses;
  }
  out.courses = StarterCourses(race);
  return out;
}

void AppendOwn(const RaceFeatures& race, int starter, OwnSet set, std::vector<float>& out) {
  const OwnIndices& at = RaceIndices(race, set);
  AppendOwnRow(race, starter, at, RaceOwnOf(race, at), out);
}

void AppendOwnRow(const RaceFeatures& race, int starter, const OwnIndices& at, const RaceOwn& common,
                  std::vector<float>& out) {
  if (starter < 0 || starter >= race.starters)
    vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
  const float* x = race.x.data() + static_cast<size_t>(starter) * static_cast<size_t>(at.width);
  // The A-class racers among the others.
  const int rivals = common.aClasses - (AClass(x, at) ? 1 : 0);
  const bool fixed = common.fixed;
  const int course = starter < 6 ? common.courses[static_cast<size_t>(starter)] : CourseOf(race, starter);
  const size_t first = out.size();
  out.resize(first + static_cast<size_t>(at.columns));
  float* own = out.data() + first;
  for (const OwnIndices::Copied& c : at.copied) own[c.at] = x[c.value];
  for (const OwnIndices::Marked& c : at.marked) own[c.at] = x[c.marker] != 0 ? kUnknown : x[c.value];
  for (const OwnIndices::Made& c : at.made) {
    float& v = own[c.at];
    switch (c.kind) {
      case Kind::Course: v = CourseValue(course); break;
      case Kind::Fixed: v = fixed ? 1.f : 0.f; break;
      case Kind::Class: {
        float kyu = 4;  // B2
        for (size_t j = 0; j < at.kyu.size(); ++j) {
          if (x[at.kyu[j]] != 0) kyu = static_cast<float>(j + 1);
        }
        v = x[at.kyuUnknown] != 0 ? kUnknown : kyu;
        break;
      }
      case Kind::Venue: v = race.venue >= 1 ? static_cast<float>(race.venue) : kUnknown; break;
      case Kind::Rivals: v = static_cast<float>(rivals); break;
      case Kind::Value: break;
    }
  }
}

}  // namespace

int CourseOf(const RaceFeatures& race, int starter) {
  if (starter < 0 || starter >= race.starters || race.x.empty()) return 0;
  const size_t q = race.x.size() / static_cast<size_t>(race.starters);
  const float* x = race.x.data() + static_cast<size_t>(starter) * q;
  if (x[kCourseUnknownColumn] != 0) return 0;
  for (int j = 0; j < kCourseColumns; ++j) {
    if (x[j] != 0) return j + 2;
  }
  return 1;
}

std::array<int, 6> StarterCourses(const RaceFeatures& race) {
  std::array<int, 6> out{};
  for (int r = 0; r < race.starters && r < 6; ++r) out[static_cast<size_t>(r)] = CourseOf(race, r);
  return out;
}

bool FitStage(const std::vector<const FitRace*>& races, int stage, Layout layout,
              const TreeSettings& settings, int threads, const std::function<bool(int)>& step, TreeStage& out,
              const std::vector<float>& baseScores) {
  const StageRows rows = MakeRows(races, stage, layout, false);
  out = TreeStage{};
  out.features = layout.features;
  out.own = layout.own;
  out.relations = stage >= 1 && layout.own ? layout.relations : 0;
  if (rows.chosen.empty()) return true;
  vt::trees::Settings s;
  s.maxDepth = settings.maxDepth;
  s.learningRate = settings.learningRate;
  s.lambda = settings.lambda;
  s.minChildWeight = settings.minChildWeight;
  s.subsample = settings.subsample;
  s.colsample = settings.colsample;
  s.threads = std::max(1, threads);
  s.seed = settings.seed;
  s.maxBins = settings.maxBins;
  Table batch;
  size_t next = 0;
  std::shared_ptr<vt::trees::Booster> booster;
  {
    const std::optional<vt::trees::Cuts> cuts = SampleCuts(rows, stage, layout, settings.cutRaces, s);
    booster = std::make_shared<vt::trees::Booster>(Batches(rows, stage, layout, batch, next), s,
                                                   cuts ? &*cuts : nullptr);
  }
  std::vector<float>().swap(batch.values);
  const int columns = rows.table.cols;
  const size_t n = static_cast<size_t>(rows.table.rows);
  std::vector<float> gradient(n), hessian(n);
  // Each round's scores: the trees' so far, plus the base's.
  if (!baseScores.empty() && baseScores.size() != n)
    vt::Raise(vt::ErrFailure, QStringLiteral("学習予想の決定木の行が合いません。"));
  std::vector<float> scores = baseScores.empty() ? std::vector<float>(n, 0.f) : baseScores;
  std::array<double, 6> p{};
  for (int round = 0; round < settings.rounds; ++round) {
    if (!step(round)) return false;
    vt::ClearUpperVectorState();
    for (size_t k = 0; k < rows.chosen.size(); ++k) {
      const int b = rows.begin[k], m = rows.begin[k + 1] - b;
      Softmax(scores.data() + b, m, 1.0, p.data());
      for (int i = 0; i < m; ++i) {
        const size_t at = static_cast<size_t>(b + i);
        const double y = b + i == rows.chosen[k] ? 1.0 : 0.0;
        gradient[at] = static_cast<float>(p[static_cast<size_t>(i)] - y);
        hessian[at] = std::max(
            kMinHessian, static_cast<float>(p[static_cast<size_t>(i)] * (1 - p[static_cast<size_t>(i)])));
      }
    }
    booster->Round(gradient, hessian);
    // The scores after the last round are not read.
    if (round + 1 < settings.rounds) {
      booster->TrainScores(scores);
      AddBase(baseScores, scores);
    }
  }
  // The model kept is read back from its bytes: the booster grown holds the
  // library's copy of every row it grew on, which a model that only
  // predicts does without.
  out.booster =
      std::make_shared<const vt::trees::Booster>(vt::trees::Booster::Load(booster->Save(), columns));
  return true;
}

std::array<std::vector<float>, 3> BaseRowScores(const std::vector<const FitRace*>& races,
                                                const BaseChances& base) {
  std::array<std::vector<float>, 3> out;
  RaceProbabilities q;
  std::vector<int> placed;
  for (const FitRace* race : races) {
    bool read = false;
    for (int s = 0; s < 3; ++s) {
      if (!Placed(*race, s, placed)) continue;
      if (!read) base(race->features, race->place[0], race->place[1], q);
      read = true;
      const int i = s >= 1 ? placed[0] : -1, j = s >= 2 ? placed[1] : -1;
      for (const int c : Left(race->features, placed))
        out[static_cast<size_t>(s)].push_back(static_cast<float>(BaseScore(q, s, i, j, c)));
    }
  }
  return out;
}

double FitTemperature(const TreeStage& stage, const std::vector<const FitRace*>& races, int place) {
  if (!stage.booster) return 1;
  const StageRows rows = MakeRows(races, place, LayoutOf(stage), true);
  if (rows.chosen.empty()) return 1;
  return BestTemperature(rows, Scores(stage, rows.table));
}

bool FitTemperatures(TreeStage (&stages)[3], const std::vector<const FitRace*>& races,
                     const std::function<bool()>& going, const BaseChances& base) {
  if (!going()) return false;
  // The first place's temperature, then at it how much of an outsider each
  // race's winner was by the first place's chances (none without its
  // trees): from the scores of its rows, made once for both later places.
  TreeStage& first = stages[0];
  first.temperature = 1;
  const std::array<std::vector<float>, 3> baseScores =
      base ? BaseRowScores(races, base) : std::array<std::vector<float>, 3>{};
  std::unordered_map<const FitRace*, double> outsiderOf;
  if (first.booster) {
    const StageRows rows = MakeRows(races, 0, LayoutOf(first), true);
    if (!rows.chosen.empty()) {
      std::vector<float> scores = Scores(first, rows.table);
      AddBase(baseScores[0], scores);
      first.temperature = BestTemperature(rows, scores);
      std::array<double, 6> q{};
      for (size_t k = 0; k < rows.races.size(); ++k) {
        const int b = rows.begin[k];
        Softmax(scores.data() + b, rows.begin[k + 1] - b, first.temperature, q.data());
        outsiderOf[rows.races[k]] = Outsider(q[static_cast<size_t>(rows.chosen[k] - b)]);
      }
    }
  }
  for (int place = 1; place < 3; ++place) {
    if (!going()) return false;
    TreeStage& stage = stages[place];
    stage.temperature = 1;
    stage.surprise = 0;
    if (!stage.booster) continue;
    const StageRows rows = MakeRows(races, place, LayoutOf(stage), true);
    if (rows.chosen.empty()) continue;
    std::vector<float> scores = Scores(stage, rows.table);
    AddBase(baseScores[static_cast<size_t>(place)], scores);
    std::vector<double> outsider;
    for (const FitRace* race : rows.races) {
      const auto at = outsiderOf.find(race);
      outsider.push_back(at == outsiderOf.end() ? 0 : at->second);
    }
    // The temperature as without the surprise, then the surprise at it.
    stage.temperature = BestTemperature(rows, scores);
    stage.surprise =
        Maximize([&](double c) { return MeanLogLikelihood(rows, scores, stage.temperature, outsider, c); }, 0,
                 kMaxSurprise);
  }
  return true;
}

void StageChances(const TreeStage& stage, const RaceFeatures& race, const std::vector<int>& placed,
                  std::array<double, 6>& out, double winnerChance, const RaceProbabilities* base) {
  out.fill(0);
  const int s = static_cast<int>(placed.size());
  Table rows{0, Columns(stage.features, s, stage.relations), {}};
  const std::vector<int> who = AppendRows(race, placed, LayoutOf(stage), rows.values);
  rows.rows = static_cast<int>(who.size());
  if (who.empty()) return;
  std::vector<float> scores = Scores(stage, rows);
  if (base) {
    // Summed as the chain sums them, so that a place reads as it does there.
    const int i = s >= 1 ? placed[0] : -1, j = s >= 2 ? placed[1] : -1;
    for (size_t k = 0; k < who.size(); ++k)
      scores[k] = static_cast<float>(scores[k] + BaseScore(*base, s, i, j, who[k]));
  }
  std::array<double, 6> p{};
  Softmax(scores.data(), rows.rows,
          placed.empty() ? stage.temperature : TemperatureAfter(stage, winnerChance), p.data());
  for (size_t i = 0; i < who.size(); ++i) out[static_cast<size_t>(who[i])] = p[i];
}

void ChainProbabilities(const TreeStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p,
                        const RaceProbabilities* base) {
  p = RaceProbabilities{};
  p.starters = race.starters;
  const int n = race.starters;
  if (n == 0) return;
  // The places' groups of rows, in order: the first place's, the second's
  // for each winner i, the third's for each winner i and second j; each
  // group the starters left in their order.
  const auto groups = [n](int s, const auto& group) {
    if (s == 0) group(-1, -1);
    for (int i = 0; s >= 1 && i < n && n >= s + 1; ++i) {
      for (int j = 0; j < (s == 2 ? n : 1); ++j) {
        if (s == 1 || j != i) group(i, s == 2 ? j : -1);
      }
    }
  };
  // The scores of each place's rows. The trees as arrays of this process
  // make the rows themselves from each starter's own columns, made once for
  // the places whose trees read the same columns.
  std::array<std::vector<float>, 3> scores;
  std::array<std::vector<float>, 6> own;
  std::optional<Layout> ownOf;
  for (int s = 0; s < 3; ++s) {
    const TreeStage& stage = stages[s];
    const Layout layout = LayoutOf(stage);
    std::vector<float>& out = scores[static_cast<size_t>(s)];
    const vt::trees::Forest* forest = stage.booster ? stage.booster->Trees() : nullptr;
    if (forest) {
      if (!ownOf || ownOf->features != layout.features || ownOf->own != layout.own) {
        for (int k = 0; k < n; ++k) own[static_cast<size_t>(k)].clear();
        if (layout.own) {
          // What the starters' rows share, made once for them.
          const OwnIndices& at = RaceIndices(race, OwnSetOf(layout));
          const RaceOwn common = RaceOwnOf(race, at);
          for (int k = 0; k < n; ++k) AppendOwnRow(race, k, at, common, own[static_cast<size_t>(k)]);
        } else {
          for (int k = 0; k < n; ++k) AppendFeatures(race, k, layout, own[static_cast<size_t>(k)]);
        }
        ownOf = layout;
      }
      out = ForestScores(*forest, s, layout, race, own);
      continue;
    }
    Table table{0, Columns(stage.features, s, stage.relations), {}};
    groups(s, [&](int i, int j) {
      std::vector<int> placed;
      if (i >= 0) placed.push_back(i);
      if (j >= 0) placed.push_back(j);
      table.rows += static_cast<int>(AppendRows(race, placed, layout, table.values).size());
    });
    out = Scores(stage, table);
  }
  std::array<double, 6> q{};
  std::array<int, 6> who{};
  for (int s = 0; s < 3; ++s) {
    const std::vector<float>& score = scores[static_cast<size_t>(s)];
    size_t at = 0;
    groups(s, [&](int i, int j) {
      int m = 0;
      for (int k = 0; k < n; ++k) {
        if (k != i && k != j) who[static_cast<size_t>(m++)] = k;
      }
      const double t =
          s == 0 ? stages[s].temperature : TemperatureAfter(stages[s], p.first[static_cast<size_t>(i)]);
      if (base) {
        std::array<float, 6> sum{};
        for (int k = 0; k < m; ++k)
          sum[static_cast<size_t>(k)] = static_cast<float>(
              score[at + static_cast<size_t>(k)] + BaseScore(*base, s, i, j, who[static_cast<size_t>(k)]));
        Softmax(sum.data(), m, t, q.data());
      } else {
        Softmax(score.data() + at, m, t, q.data());
      }
      at += static_cast<size_t>(m);
      for (int k = 0; k < m; ++k) {
        const size_t c = static_cast<size_t>(who[static_cast<size_t>(k)]);
        if (s == 0) {
          p.first[c] = q[static_cast<size_t>(k)];
        } else if (s == 1) {
          p.second[static_cast<size_t>(i)][c] = p.first[static_cast<size_t>(i)] * q[static_cast<size_t>(k)];
        } else {
          p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][c] =
              p.second[static_cast<size_t>(i)][static_cast<size_t>(j)] * q[static_cast<size_t>(k)];
        }
      }
    });
  }
}

std::vector<float> WinContributions(const TreeStage& stage, const RaceFeatures& race) {
  Table rows{0, Columns(stage.features, 0), {}};
  rows.rows = static_cast<int>(AppendRows(race, {}, LayoutOf(stage), rows.values).size());
  if (!stage.booster || rows.rows == 0)
    return std::vector<float>(static_cast<size_t>(rows.rows) * (rows.cols + 1), 0.f);
  std::vector<float> c = stage.booster->Contributions(rows);
  for (float& v : c) v = static_cast<float>(v / stage.temperature);
  return c;
}

}  // namespace learntrees
