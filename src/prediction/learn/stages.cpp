#include "prediction/learn/stages.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/vberror.h"
#include "prediction/learn/treestages.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// The pairs of two different courses of six: a placed boat's, the candidate's.
constexpr int kCoursePairs = 30;

// The column of the candidate in course `c` after the placed boat `m` (0
// the winner, 1 the second) from course `w`; -1 when either is not known.
int PlacedColumn(int m, int w, int c) {
  if (w < 1 || w > 6 || c < 1 || c > 6 || w == c) return -1;
  return m * kCoursePairs + (w - 1) * 5 + (c < w ? c - 1 : c - 2);
}

// ---- The candidate's relations to the placed boats ----
//
// After the columns of the courses, a later stage fitted by this version
// reads, per boat placed before it, what sets the candidate apart beside
// that boat: his figures by where he started from the placed boat's course
// (inside it: a boat that lost the first turn to it; just outside it: the
// 差し / まくり差し behind it; further out), and his win rate against the
// placed boat's (after a favourite's win the others follow their strength
// more closely than after an outsider's). Last, the placed boat's share of
// its attacks from outside won by まくり for the candidates outside it, and
// the candidate's own there: a boat that wins by まくり takes the boats
// inside it wide, and those outside it follow; one that wins by 差し leaves
// the boat it passed inside in the race. Walked forward on the real months
// they read the orders better in every month (docs/learning.md). Only the
// race's features and the racers' races of the days before: nothing of the
// race's result but the places given.

// The features a relation reads (a name of FeatureNames), and the share of
// a racer's attacks from outside won by まくり (RaceFeatures::makuri).
enum RelationFigure { kWinRate, kTiming, kMotor, kTop3, kTenjiTime, kRelationFigures, kMakuriFigure };
constexpr const char16_t* kRelationFigureNames[] = {u"勝率", u"平均Sタイミング", u"モーター二連率", u"三連率",
                                                    u"展示タイム"};

// Where the candidate started from the placed boat's course.
enum class Side { kInside, kNextOutside, kFurtherOutside, kOutside, kAny };

struct Relation {
  const char16_t* name;
  RelationFigure figure;
  Side side;
  bool timesPlaced = false;  // times the placed boat's own figure
  bool ofPlaced = false;     // the placed boat's figure, not the candidate's
};
constexpr Relation kRelations[] = {
    {u"内側×勝率", kWinRate, Side::kInside},
    {u"外隣×勝率", kWinRate, Side::kNextOutside},
    {u"外側×勝率", kWinRate, Side::kFurtherOutside},
    {u"勝率×勝率", kWinRate, Side::kAny, true},
    {u"内側×平均Sタイミング", kTiming, Side::kInside},
    {u"外側×平均Sタイミング", kTiming, Side::kOutside},
    {u"外側×モーター二連率", kMotor, Side::kOutside},
    {u"内側×三連率", kTop3, Side::kInside},
    {u"内側×展示タイム", kTenjiTime, Side::kInside},
    {u"外側×展示タイム", kTenjiTime, Side::kOutside},
    // Added last: a stage fitted before reads the ten before it.
    {u"まくり率×外側", kMakuriFigure, Side::kOutside, false, true},
    {u"外側×まくり率", kMakuriFigure, Side::kOutside},
};
constexpr int kRelationCount = static_cast<int>(std::size(kRelations));
// The relations per placed boat of the stages fitted before the まくり share.
constexpr int kRelationsBefore = 10;

// The relations per placed boat that a stage of `placed` columns reads.
int RelationsPerBoat(int stage, int placed) {
  const int courses = PlacedCourseColumns(stage);
  return stage > 0 && placed > courses ? (placed - courses) / stage : 0;
}

// The columns of the relation figures in the features of either layout (-1
// for the exhibition time of the first's).
const std::array<int, kRelationFigures>& FigureColumns(bool tenji) {
  static const std::array<std::array<int, kRelationFigures>, 2> columns = [] {
    std::array<std::array<int, kRelationFigures>, 2> out{};
    for (int t = 0; t < 2; ++t) {
      const std::vector<QString>& names = FeatureNames(t != 0);
      for (int f = 0; f < kRelationFigures; ++f) {
        const auto at = std::find(names.begin(), names.end(), QString::fromUtf16(kRelationFigureNames[f]));
        out[static_cast<size_t>(t)][static_cast<size_t>(f)] =
            at == names.end() ? -1 : static_cast<int>(at - names.begin());
      }
    }
    return out;
  }();
  return columns[tenji ? 1 : 0];
}

bool OnSide(Side side, int placedCourse, int c) {
  if (side == Side::kAny) return true;
  if (placedCourse < 1 || c < 1) return false;
  switch (side) {
    case Side::kInside: return c < placedCourse;
    case Side::kNextOutside: return c == placedCourse + 1;
    case Side::kFurtherOutside: return c > placedCourse + 1;
    case Side::kOutside: return c > placedCourse;
    case Side::kAny: break;
  }
  return true;
}

// Puts the first `perBoat` relations of candidate `r` to the boats `placed`
// (of courses `course`) into row[0 .. placed.size() x perBoat) by a stage of
// either model (`tenjiStage`: the with-exhibition one, which alone reads the
// exhibition time).
void PutRelations(const RaceFeatures& race, const std::array<int, 6>& course, std::span<const int> placed,
                  int r, bool tenjiStage, int perBoat, double* row) {
  std::fill(row, row + static_cast<ptrdiff_t>(placed.size()) * perBoat, 0.0);
  if (race.starters <= 0) return;
  const size_t q = race.x.size() / static_cast<size_t>(race.starters);
  const bool tenjiLayout = q == FeatureNames(true).size();
  const std::array<int, kRelationFigures>& col = FigureColumns(tenjiLayout);
  const auto figure = [&](int who, RelationFigure f) -> double {
    if (f == kMakuriFigure) return race.makuri[static_cast<size_t>(who)];
    const int k = col[static_cast<size_t>(f)];
    if (k < 0 || (f == kTenjiTime && !tenjiStage)) return 0;
    return race.x[static_cast<size_t>(who) * q + static_cast<size_t>(k)];
  };
  const int c = course[static_cast<size_t>(r)];
  for (size_t m = 0; m < placed.size(); ++m) {
    const int w = placed[m];
    for (int k = 0; k < perBoat; ++k) {
      const Relation& rel = kRelations[k];
      if (!OnSide(rel.side, course[static_cast<size_t>(w)], c)) continue;
      double v = figure(rel.ofPlaced ? w : r, rel.figure);
      if (rel.timesPlaced) v *= figure(w, rel.figure);
      row[m * static_cast<size_t>(perBoat) + static_cast<size_t>(k)] = v;
    }
  }
}

// Whether the stage's features are the with-exhibition model's.
bool TenjiStage(const LearnStage& st) {
  return st.coef.size() - static_cast<size_t>(st.placed) == FeatureNames(true).size();
}

// Adds to `s`, the score of starter `r`, the coefficients of the placed
// boats' courses against his (the stage's columns from `base` on), in the
// order of the places.
void AddPlacedCourses(const LearnStage& st, size_t base, const std::array<int, 6>& course,
                      std::span<const int> placed, int r, double& s) {
  for (size_t m = 0; m < placed.size(); ++m) {
    const int col = PlacedColumn(static_cast<int>(m), course[static_cast<size_t>(placed[m])],
                                 course[static_cast<size_t>(r)]);
    if (col >= 0 && col < st.placed) s += st.coef[base + static_cast<size_t>(col)];
  }
}

// The softmax of the scores `v` (the highest `top`) over the starters not
// placed, 0 for the others.
template <class IsPlaced>
void SoftmaxLeft(const std::array<double, 6>& v, double top, int starters, const IsPlaced& isPlaced,
                 std::array<double, 6>& out) {
  double sum = 0;
  for (int r = 0; r < 6; ++r) {
    const bool in = r < starters && !isPlaced(r);
    out[static_cast<size_t>(r)] = in ? std::exp(v[static_cast<size_t>(r)] - top) : 0;
    sum += out[static_cast<size_t>(r)];
  }
  if (sum > 0) {
    for (double& x : out) x /= sum;
  }
}

// The chances of the starters not placed from their feature scores `u`
// and the placed columns' coefficients.
void Chances(const LearnStage& st, const RaceFeatures& race, const std::array<int, 6>& course,
             const std::array<double, 6>& u, std::span<const int> placed, std::array<double, 6>& out) {
  const size_t base = st.coef.size() - static_cast<size_t>(st.placed);
  std::array<double, 6> v{};
  double top = -1e300;
  // The relations' columns, when the stage reads them (PlacedColumns).
  const int stage = static_cast<int>(placed.size());
  const int perBoat = RelationsPerBoat(stage, st.placed);
  const int relations = perBoat * stage;
  const bool tenji = relations > 0 && TenjiStage(st);
  std::array<double, 2 * kRelationCount> row{};
  const auto isPlaced = [&](int r) { return std::find(placed.begin(), placed.end(), r) != placed.end(); };
  for (int r = 0; r < race.starters; ++r) {
    if (isPlaced(r)) continue;
    double s = u[static_cast<size_t>(r)];
    if (st.placed > 0) AddPlacedCourses(st, base, course, placed, r, s);
    if (relations > 0) {
      PutRelations(race, course, placed, r, tenji, perBoat, row.data());
      const size_t at = base + static_cast<size_t>(st.placed - relations);
      for (int k = 0; k < relations; ++k)
        s += row[static_cast<size_t>(k)] * st.coef[at + static_cast<size_t>(k)];
    }
    v[static_cast<size_t>(r)] = s;
    top = std::max(top, v[static_cast<size_t>(r)]);
  }
  SoftmaxLeft(v, top, race.starters, isPlaced, out);
}

}  // namespace

std::array<double, 6> FeatureScores(const LearnStage& st, const RaceFeatures& race) {
  const int p = static_cast<int>(st.coef.size()) - st.placed;
  const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : p;
  const int* columns = q != p ? PreColumns().data() : nullptr;
  if (p < 0 || (columns != nullptr && static_cast<int>(PreColumns().size()) != p))
    vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
  std::array<double, 6> u{};
  for (int r = 0; r < race.starters; ++r) {
    const float* x = race.x.data() + static_cast<size_t>(r * q);
    double v = 0;
    if (columns != nullptr) {
      for (int k = 0; k < p; ++k) v += x[columns[k]] * st.coef[static_cast<size_t>(k)];
    } else {
      for (int k = 0; k < p; ++k) v += x[k] * st.coef[static_cast<size_t>(k)];
    }
    u[static_cast<size_t>(r)] = v;
  }
  return u;
}

int PlacedCourseColumns(int stage) { return std::clamp(stage, 0, 2) * kCoursePairs; }

const std::vector<QString>& PlacedCourseNames(int stage) {
  static const std::array<std::vector<QString>, 3> names = [] {
    std::array<std::vector<QString>, 3> out;
    for (int st = 1; st < 3; ++st) {
      std::vector<QString>& n = out[static_cast<size_t>(st)];
      n.resize(static_cast<size_t>(PlacedCourseColumns(st)));
      for (int m = 0; m < st; ++m) {
        for (int w = 1; w <= 6; ++w) {
          for (int c = 1; c <= 6; ++c) {
            if (c != w)
              n[static_cast<size_t>(PlacedColumn(m, w, c))] =
                  u"%1着%2コース×%3コース"_s.arg(m + 1).arg(w).arg(c);
          }
        }
      }
    }
    return out;
  }();
  return names[static_cast<size_t>(std::clamp(stage, 0, 2))];
}

int RelationColumns(int stage) { return std::clamp(stage, 0, 2) * kRelationCount; }

int PlacedColumns(int stage) { return PlacedCourseColumns(stage) + RelationColumns(stage); }

const std::vector<QString>& PlacedNames(int stage, int columns) {
  // By the relations per boat: those of today, and of the stages fitted
  // before the まくり share.
  static const std::array<std::array<std::vector<QString>, 3>, 2> names = [] {
    std::array<std::array<std::vector<QString>, 3>, 2> out;
    for (int before = 0; before < 2; ++before) {
      for (int st = 1; st < 3; ++st) {
        std::vector<QString>& n = out[static_cast<size_t>(before)][static_cast<size_t>(st)];
        n = PlacedCourseNames(st);
        for (int m = 0; m < st; ++m) {
          for (int k = 0; k < (before ? kRelationsBefore : kRelationCount); ++k)
            n.push_back(u"%1着の"_s.arg(m + 1) + QString::fromUtf16(kRelations[k].name));
        }
      }
    }
    return out;
  }();
  const int st = std::clamp(stage, 0, 2);
  const bool before = columns >= 0 && RelationsPerBoat(st, columns) == kRelationsBefore;
  return names[before ? 1 : 0][static_cast<size_t>(st)];
}

bool PlacedColumnsKnown(int stage, int columns) {
  if (stage < 1 || stage > 2) return false;
  return columns == PlacedCourseColumns(stage) || columns == PlacedColumns(stage) ||
         columns == PlacedCourseColumns(stage) + stage * kRelationsBefore;
}

bool HasPlacedStages(const LearnStage (&stages)[3]) {
  for (int st = 1; st < 3; ++st) {
    if (stages[st].placed > 0) return true;
  }
  return false;
}

bool WeighsMakuriShare(const LearnStage (&stages)[3]) {
  for (int st = 1; st < 3; ++st) {
    const LearnStage& s = stages[st];
    const int perBoat = RelationsPerBoat(st, s.placed);
    const size_t at = s.coef.size() - static_cast<size_t>(s.placed - PlacedCourseColumns(st));
    for (int m = 0; m < st && perBoat > 0; ++m) {
      for (int k = 0; k < perBoat; ++k) {
        if (kRelations[k].figure == kMakuriFigure && s.coef[at + static_cast<size_t>(m * perBoat + k)] != 0)
          return true;
      }
    }
  }
  return false;
}

namespace {

void PutCoursesPlaced(const std::array<int, 6>& courses, std::span<const int> placed, int r, double* row) {
  const int stage = static_cast<int>(placed.size());
  std::fill(row, row + PlacedCourseColumns(stage), 0.0);
  const int c = courses[static_cast<size_t>(r)];
  for (size_t m = 0; m < placed.size(); ++m) {
    const int col = PlacedColumn(static_cast<int>(m), courses[static_cast<size_t>(placed[m])], c);
    if (col >= 0) row[col] = 1;
  }
}

}  // namespace

void PutPlacedCourses(const RaceFeatures& race, std::span<const int> placed, int r, double* row) {
  PutCoursesPlaced(learntrees::StarterCourses(race), placed, r, row);
}

void PutPlacedColumns(const RaceFeatures& race, std::span<const int> placed, int r, int columns, bool tenji,
                      double* row) {
  PutPlacedColumns(race, learntrees::StarterCourses(race), placed, r, columns, tenji, row);
}

void PutPlacedColumns(const RaceFeatures& race, const std::array<int, 6>& courses,
                      std::span<const int> placed, int r, int columns, bool tenji, double* row) {
  const int stage = static_cast<int>(placed.size());
  PutCoursesPlaced(courses, placed, r, row);
  if (columns > PlacedCourseColumns(stage))
    PutRelations(race, courses, placed, r, tenji, RelationsPerBoat(stage, columns),
                 row + PlacedCourseColumns(stage));
}

void PlacedStageChances(const LearnStage& stage, const RaceFeatures& race, std::span<const int> placed,
                        std::array<double, 6>& out) {
  Chances(stage, race, learntrees::StarterCourses(race), FeatureScores(stage, race), placed, out);
}

namespace {

// A race's relations of each starter r to each boat w that may be placed
// before him, as PutRelations gives them (it reads only the two): every
// relation, for the stages of one model (`tenji`: the with-exhibition one).
// The whole chain reads each of them at second place and again at third for
// every boat placed beside w, which made them anew each time.
struct RelationValues {
  bool tenji = false;
  std::array<std::array<std::array<double, kRelationCount>, 6>, 6> values;

  RelationValues(const RaceFeatures& race, const std::array<int, 6>& course, bool tenjiStage)
      : tenji(tenjiStage) {
    const int n = std::min(race.starters, 6);
    for (int w = 0; w < n; ++w) {
      const int placed[1] = {w};
      for (int r = 0; r < n; ++r) {
        if (r != w)
          PutRelations(race, course, placed, r, tenji, kRelationCount,
                       values[static_cast<size_t>(w)][static_cast<size_t>(r)].data());
      }
    }
  }
};

// The relations weighed by a later stage's coefficients: products[m][w][r]
// those of candidate r to boat w placed m-th, each value times its
// coefficient, as Chances() adds them.
struct RelationProducts {
  int perBoat = 0;  // 0: the stage reads no relations
  std::array<std::array<std::array<std::array<double, kRelationCount>, 6>, 6>, 2> products;

  // `related` of the stage's model (TenjiStage).
  RelationProducts(const LearnStage& st, int stage, const RaceFeatures& race, const RelationValues& related) {
    perBoat = RelationsPerBoat(stage, st.placed);
    if (perBoat <= 0) return;
    const size_t at = st.coef.size() - static_cast<size_t>(perBoat * stage);
    const int n = std::min(race.starters, 6);
    for (int w = 0; w < n; ++w) {
      for (int r = 0; r < n; ++r) {
        if (r == w) continue;
        const std::array<double, kRelationCount>& row =
            related.values[static_cast<size_t>(w)][static_cast<size_t>(r)];
        for (int m = 0; m < stage; ++m) {
          std::array<double, kRelationCount>& out =
              products[static_cast<size_t>(m)][static_cast<size_t>(w)][static_cast<size_t>(r)];
          for (int k = 0; k < perBoat; ++k)
            out[static_cast<size_t>(k)] =
                row[static_cast<size_t>(k)] * st.coef[at + static_cast<size_t>(m * perBoat + k)];
        }
      }
    }
  }
};

// Chances() by the products of the stage's relations made once for the
// race: the same sums in the same order.
void ChancesOf(const LearnStage& st, const RaceFeatures& race, const std::array<int, 6>& course,
               const std::array<double, 6>& u, const RelationProducts& related, std::span<const int> placed,
               std::array<double, 6>& out) {
  const size_t base = st.coef.size() - static_cast<size_t>(st.placed);
  std::array<double, 6> v{};
  double top = -1e300;
  const auto isPlaced = [&](int r) { return std::find(placed.begin(), placed.end(), r) != placed.end(); };
  for (int r = 0; r < race.starters; ++r) {
    if (isPlaced(r)) continue;
    double s = u[static_cast<size_t>(r)];
    if (st.placed > 0) AddPlacedCourses(st, base, course, placed, r, s);
    if (related.perBoat > 0) {
      for (size_t m = 0; m < placed.size(); ++m) {
        const std::array<double, kRelationCount>& x =
            related.products[m][static_cast<size_t>(placed[m])][static_cast<size_t>(r)];
        for (int k = 0; k < related.perBoat; ++k) s += x[static_cast<size_t>(k)];
      }
    }
    v[static_cast<size_t>(r)] = s;
    top = std::max(top, v[static_cast<size_t>(r)]);
  }
  SoftmaxLeft(v, top, race.starters, isPlaced, out);
}

}  // namespace

void LaterPlaces(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p, int first,
                 int second) {
  const int n = race.starters;
  if (n < 2) return;
  const std::array<int, 6> course = learntrees::StarterCourses(race);
  const std::array<double, 6> u2 = FeatureScores(stages[1], race);
  const std::array<double, 6> u3 = n >= 3 ? FeatureScores(stages[2], race) : std::array<double, 6>{};
  // The whole chain reads every pair of placed boats; along one winner the
  // relations would be made for more pairs than are read.
  std::optional<RelationProducts> related2, related3;
  if (first < 0) {
    std::array<std::optional<RelationValues>, 2> values;  // of either model's stages
    const auto valuesOf = [&](const LearnStage& st) -> const RelationValues& {
      const bool tenji = TenjiStage(st);
      std::optional<RelationValues>& v = values[tenji ? 1 : 0];
      if (!v) v.emplace(race, course, tenji);
      return *v;
    };
    if (RelationsPerBoat(1, stages[1].placed) > 0) related2.emplace(stages[1], 1, race, valuesOf(stages[1]));
    if (n >= 3 && RelationsPerBoat(2, stages[2].placed) > 0)
      related3.emplace(stages[2], 2, race, valuesOf(stages[2]));
  }
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n; ++i) {
    if (first >= 0 && i != first) continue;
    const int winner[1] = {i};
    if (related2) {
      ChancesOf(stages[1], race, course, u2, *related2, winner, s2);
    } else {
      Chances(stages[1], race, course, u2, winner, s2);
    }
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const double pij = p.first[static_cast<size_t>(i)] * s2[static_cast<size_t>(j)];
      p.second[static_cast<size_t>(i)][static_cast<size_t>(j)] = pij;
      if (n < 3 || (first >= 0 && second >= 0 && j != second)) continue;
      const int two[2] = {i, j};
      if (related3) {
        ChancesOf(stages[2], race, course, u3, *related3, two, s3);
      } else {
        Chances(stages[2], race, course, u3, two, s3);
      }
      for (int k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)] =
            pij * s3[static_cast<size_t>(k)];
      }
    }
  }
}

namespace {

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

}  // namespace

void ChainProbabilities(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p) {
  ChainAlong(stages, race, -1, -1, p);
}

void ChainAlong(const LearnStage (&stages)[3], const RaceFeatures& race, int first, int second,
                RaceProbabilities& p) {
  p = RaceProbabilities{};
  p.starters = race.starters;
  const int n = race.starters;
  if (n == 0) return;
  Softmax(stages[0], race, 0, p.first);
  if (HasPlacedStages(stages)) {
    LaterPlaces(stages, race, p, first, second);
    return;
  }
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n; ++i) {
    if (n < 2) break;
    if (first >= 0 && i != first) continue;
    Softmax(stages[1], race, 1u << i, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const double pij = p.first[static_cast<size_t>(i)] * s2[static_cast<size_t>(j)];
      p.second[static_cast<size_t>(i)][static_cast<size_t>(j)] = pij;
      if (n < 3 || (first >= 0 && second >= 0 && j != second)) continue;
      Softmax(stages[2], race, (1u << i) | (1u << j), s3);
      for (int k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)] =
            pij * s3[static_cast<size_t>(k)];
      }
    }
  }
}

}  // namespace basYosoLearn
