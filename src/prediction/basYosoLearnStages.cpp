/*
 * Turns the linear model's stages into chances for second and third place, given the boats already
 * placed. A stage's coefficients are its feature weights followed by placed-course columns, one
 * for each pair of a placed boat's course and a candidate's. FeatureScores gives the part that
 * does not depend on who placed; Chances adds the matching columns and normalises over the boats
 * left. LaterPlaces chains these onto first-place chances that must already be filled in.
 * PlacedColumn alone fixes the column order, which the names in the model file and the rows of
 * PutPlacedCourses also follow, so they change together.
 */
#include "prediction/basYosoLearnStages.h"

#include <algorithm>
#include <cmath>

#include "platform/vberror.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// The pairs of two different courses of six: a placed boat's, the candidate's.
constexpr int kCoursePairs = 30;

// The column of the candidate in course `c` after the placed boat `m` (0
// the winner, 1 the second) from course `w`; -1 when either is not known.
int PlacedColumn(int m, int w, int c) {
  if (w < 1 || w > 6 || c < 1 || c > 6 || w == c) return -1;
  // Each placed course has five slots, as the candidate cannot share it, and courses above it move
  // down by one. With m = 1, w = 3, c = 5 this is 30 + 10 + 3 = 43.
  return m * kCoursePairs + (w - 1) * 5 + (c < w ? c - 1 : c - 2);
}

// The chances of the starters not placed from their feature scores `u`
// and the placed columns' coefficients.
void Chances(const LearnStage& st, const RaceFeatures& race, const std::array<int, 6>& course,
             const std::array<double, 6>& u, std::span<const int> placed, std::array<double, 6>& out) {
  const size_t base = st.coef.size() - static_cast<size_t>(st.placed);
  std::array<double, 6> v{};
  double top = -1e300;
  const auto isPlaced = [&](int r) { return std::find(placed.begin(), placed.end(), r) != placed.end(); };
  for (int r = 0; r < race.starters; ++r) {
    if (isPlaced(r)) continue;
    double s = u[static_cast<size_t>(r)];
    if (st.placed > 0) {
      for (size_t m = 0; m < placed.size(); ++m) {
        const int col = PlacedColumn(static_cast<int>(m), course[static_cast<size_t>(placed[m])],
                                     course[static_cast<size_t>(r)]);
        // An unknown course, or a column beyond those the stage holds, adds nothing to the score.
        if (col >= 0 && col < st.placed) s += st.coef[base + static_cast<size_t>(col)];
      }
    }
    v[static_cast<size_t>(r)] = s;
    top = std::max(top, v[static_cast<size_t>(r)]);
  }
  double sum = 0;
  // All six entries are written, since LaterPlaces reuses the same array from one call to the
  // next.
  for (int r = 0; r < 6; ++r) {
    const bool in = r < race.starters && !isPlaced(r);
    // Taking off the top score makes the largest exponent 0, so large scores cannot overflow.
    out[static_cast<size_t>(r)] = in ? std::exp(v[static_cast<size_t>(r)] - top) : 0;
    sum += out[static_cast<size_t>(r)];
  }
  // With no boat left the sum is 0 and the chances stay 0.
  if (sum > 0) {
    for (double& x : out) x /= sum;
  }
}

std::array<int, 6> Courses(const RaceFeatures& race) {
  std::array<int, 6> c{};
  // Entries past the starters stay 0, which PlacedColumn takes as an unknown course.
  for (int r = 0; r < race.starters; ++r) c[static_cast<size_t>(r)] = learntrees::CourseOf(race, r);
  return c;
}

}  // namespace

std::array<double, 6> FeatureScores(const LearnStage& st, const RaceFeatures& race) {
  const int p = static_cast<int>(st.coef.size()) - st.placed;
  const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : p;
  // When the race's rows differ in width from the stage's features, each coefficient finds its
  // value through PreColumns, which must then have exactly one entry per feature.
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

// Gives 0, 30 and 60 columns for stages 0, 1 and 2: one block per boat placed before.
int PlacedCourseColumns(int stage) { return std::clamp(stage, 0, 2) * kCoursePairs; }

const std::vector<QString>& PlacedCourseNames(int stage) {
  // Built once, on the first call; stage 0 keeps an empty list.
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

bool HasPlacedStages(const LearnStage (&stages)[3]) {
  for (int st = 1; st < 3; ++st) {
    if (stages[st].placed > 0) return true;
  }
  return false;
}

// `row` needs room for 30 values per placed boat, of which there are at most two. Each boat with a
// known course sets a single 1, in the column whose coefficient Chances would add.
void PutPlacedCourses(const RaceFeatures& race, std::span<const int> placed, int r, double* row) {
  const int stage = static_cast<int>(placed.size());
  std::fill(row, row + PlacedCourseColumns(stage), 0.0);
  const int c = learntrees::CourseOf(race, r);
  for (size_t m = 0; m < placed.size(); ++m) {
    const int col = PlacedColumn(static_cast<int>(m), learntrees::CourseOf(race, placed[m]), c);
    if (col >= 0) row[col] = 1;
  }
}

void PlacedStageChances(const LearnStage& stage, const RaceFeatures& race, std::span<const int> placed,
                        std::array<double, 6>& out) {
  Chances(stage, race, Courses(race), FeatureScores(stage, race), placed, out);
}

void LaterPlaces(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p) {
  const int n = race.starters;
  if (n < 2) return;
  const std::array<int, 6> course = Courses(race);
  // These scores are the same whoever placed, so they are computed once, outside the loops.
  const std::array<double, 6> u2 = FeatureScores(stages[1], race);
  const std::array<double, 6> u3 = n >= 3 ? FeatureScores(stages[2], race) : std::array<double, 6>{};
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n; ++i) {
    const int first[1] = {i};
    Chances(stages[1], race, course, u2, first, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      // Chances multiply along the order: 0.5 to win, 0.4 for second after that and 0.25 for third
      // give 0.2 for the pair and 0.05 for the three.
      const double pij = p.first[static_cast<size_t>(i)] * s2[static_cast<size_t>(j)];
      p.second[static_cast<size_t>(i)][static_cast<size_t>(j)] = pij;
      if (n < 3) continue;
      const int two[2] = {i, j};
      Chances(stages[2], race, course, u3, two, s3);
      for (int k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)] =
            pij * s3[static_cast<size_t>(k)];
      }
    }
  }
}

}  // namespace basYosoLearn
