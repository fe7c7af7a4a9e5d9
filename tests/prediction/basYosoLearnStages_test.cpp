// The linear engine's second and third place: stages that read the placed
// boats' courses, their chances, their fit and their model file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "support/learnmodels.h"

using namespace Qt::StringLiterals;
using yosotest::LinearOf;

namespace {

using basYosoLearn::FitRace;
using basYosoLearn::LearnModel;
using basYosoLearn::LearnStage;
using basYosoLearn::RaceFeatures;
using basYosoLearn::RaceProbabilities;

size_t Column(const QString& name) {
  const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
  return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// A field of the first model's features at random, the starter r from course
// course[r] (0: not known) as the features give the course.
RaceFeatures Field(const std::vector<int>& course, std::mt19937& rng) {
  const size_t p = basYosoLearn::FeatureNames(false).size();
  std::normal_distribution<float> z;
  RaceFeatures race;
  race.starters = static_cast<int>(course.size());
  for (int r = 0; r < race.starters; ++r) race.boat[static_cast<size_t>(r)] = r;
  race.x.resize(course.size() * p);
  // The features before the racer's weight drawn as they always were (the
  // same seeds give the same races); the weight, the motor's showing, the
  // rates from the course and the ratings read as the race's mean, the
  // kind of race as 敗者戦.
  const size_t drawn = p - basYosoLearn::kWeightFeatures - basYosoLearn::kMotorFeatures -
                       basYosoLearn::kCourseRateFeatures - basYosoLearn::kRaceKindFeatures -
                       basYosoLearn::kRatingFeatures - basYosoLearn::kMotorRatingFeatures -
                       basYosoLearn::kPlacingFeatures;
  for (size_t r = 0; r < course.size(); ++r) {
    for (size_t k = 0; k < drawn; ++k) race.x[r * p + k] = z(rng);
  }
  for (size_t r = 0; r < course.size(); ++r) {
    float* x = race.x.data() + r * p;
    for (int c = 2; c <= 6; ++c) x[Column(u"コース%1"_s.arg(c))] = course[r] == c ? 1.f : 0.f;
    x[Column(u"コース不明"_s)] = course[r] == 0 ? 1.f : 0.f;
  }
  return race;
}

// ---- The chances ----

struct ChainCase {
  const char* name;
  unsigned seed;
  std::vector<int> course;  // of the starters
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class PlacedChainTest : public testing::TestWithParam<ChainCase> {};

// Each later place is the softmax over the boats left of the features'
// scores plus the weights the model file names for the placed boats' courses
// and the candidate's ("1着1コース×2コース"); the first place is the first
// stage's alone, and every order's chances add up to one.
TEST_P(PlacedChainTest, LaterPlacesAddTheWeightsOfThePlacedBoatsCourses) {
  const ChainCase& c = GetParam();
  std::mt19937 rng(c.seed);
  const LearnModel m = yosotest::PlacedModel(c.seed);
  const RaceFeatures race = Field(c.course, rng);
  RaceProbabilities p, chain;
  basYosoLearn::ModelProbabilities(m, race, p);
  LearnModel plain = m;  // the same coefficients of the features, no placed courses
  for (int st = 1; st < 3; ++st) {
    LinearOf(plain).pre[st].coef.resize(LinearOf(plain).pre[st].coef.size() -
                                        static_cast<size_t>(LinearOf(plain).pre[st].placed));
    LinearOf(plain).pre[st].placed = 0;
  }
  basYosoLearn::ModelProbabilities(plain, race, chain);
  const size_t f = basYosoLearn::FeatureNames(false).size();
  const auto weight = [&](int st, int r, const std::vector<int>& placed) {
    const LearnStage& s = LinearOf(m).pre[st];
    double u = 0;
    for (size_t k = 0; k < f; ++k) u += race.x[static_cast<size_t>(r) * f + k] * s.coef[k];
    const std::vector<QString>& names = basYosoLearn::PlacedCourseNames(st);
    for (size_t i = 0; i < placed.size(); ++i) {
      const QString name = u"%1着%2コース×%3コース"_s.arg(i + 1)
                               .arg(c.course[static_cast<size_t>(placed[i])])
                               .arg(c.course[static_cast<size_t>(r)]);
      const auto at = std::find(names.begin(), names.end(), name);
      if (at != names.end()) u += s.coef[f + static_cast<size_t>(at - names.begin())];
    }
    return std::exp(u);
  };
  const auto share = [&](int st, int r, const std::vector<int>& placed) {
    double sum = 0;
    for (int k = 0; k < race.starters; ++k) {
      if (std::find(placed.begin(), placed.end(), k) == placed.end()) sum += weight(st, k, placed);
    }
    return weight(st, r, placed) / sum;
  };
  const int n = race.starters;
  double all = 0, moved = 0;
  for (int a = 0; a < n; ++a) {
    EXPECT_EQ(p.first[static_cast<size_t>(a)], chain.first[static_cast<size_t>(a)]);
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      const double pab = p.second[static_cast<size_t>(a)][static_cast<size_t>(b)];
      EXPECT_NEAR(pab, p.first[static_cast<size_t>(a)] * share(1, b, {a}), 1e-12);
      for (int k = 0; k < n; ++k) {
        if (k == a || k == b) continue;
        const double pabk = p.third[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(k)];
        EXPECT_NEAR(pabk, pab * share(2, k, {a, b}), 1e-12);
        all += pabk;
        moved += std::abs(
            pabk - chain.third[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(k)]);
      }
    }
  }
  EXPECT_NEAR(all, 1, 1e-12);
  // The courses weigh: the orders are not those of the chain without them.
  EXPECT_GT(moved, 0.01);
}

// The chain along one order (what trees grown on the linear chances read
// of them) gives the whole chain's entries along it to the bit, the second
// place after its first for every boat, the third after its first two, and
// leaves the others 0; with the placed boats' columns and without them.
TEST_P(PlacedChainTest, TheChainAlongAnOrderIsTheWholeChainsEntries) {
  const ChainCase& c = GetParam();
  std::mt19937 rng(c.seed);
  LearnModel plain = yosotest::PlacedModel(c.seed);
  const LearnModel placed = plain;
  for (int st = 1; st < 3; ++st) {
    LinearOf(plain).pre[st].coef.resize(LinearOf(plain).pre[st].coef.size() -
                                        static_cast<size_t>(LinearOf(plain).pre[st].placed));
    LinearOf(plain).pre[st].placed = 0;
  }
  const RaceFeatures race = Field(c.course, rng);
  const int n = race.starters;
  for (const LearnModel* m : {&placed, static_cast<const LearnModel*>(&plain)}) {
    RaceProbabilities whole;
    basYosoLearn::ChainProbabilities(LinearOf(*m).pre, race, whole);
    for (const auto& [first, second] : std::vector<std::pair<int, int>>{{1, 0}, {0, n - 1}, {n - 1, -1}}) {
      RaceProbabilities along;
      basYosoLearn::ChainAlong(LinearOf(*m).pre, race, first, second, along);
      for (size_t a = 0; a < 6; ++a) {
        EXPECT_EQ(along.first[a], whole.first[a]);
        for (size_t b = 0; b < 6; ++b) {
          const bool onSecond = static_cast<int>(a) == first;
          EXPECT_EQ(along.second[a][b], onSecond ? whole.second[a][b] : 0.0) << a << b;
          for (size_t k = 0; k < 6; ++k) {
            const bool onThird = onSecond && (second < 0 || static_cast<int>(b) == second);
            EXPECT_EQ(along.third[a][b][k], onThird ? whole.third[a][b][k] : 0.0) << a << b << k;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacedChainTest,
                         testing::Values(ChainCase{"six boats from their own courses", 1, {1, 2, 3, 4, 5, 6}},
                                         ChainCase{"a changed entry", 2, {2, 1, 3, 6, 4, 5}},
                                         ChainCase{"a course not known", 3, {1, 2, 0, 4, 5, 6}},
                                         ChainCase{"four starters", 4, {1, 3, 4, 6}}),
                         [](const testing::TestParamInfo<ChainCase>& i) { return std::to_string(i.index); });

// ---- The candidate's relations to the placed boats ----

// A stage of `stage` (1 second, 2 third) of the first model or of the
// with-exhibition one whose only weight is 1 on the placed column `name`.
LearnStage OneRelation(int stage, bool tenji, const QString& name) {
  LearnStage st;
  st.placed = basYosoLearn::PlacedColumns(stage);
  st.coef.assign(basYosoLearn::FeatureNames(tenji).size() + static_cast<size_t>(st.placed), 0.0);
  const std::vector<QString>& names = basYosoLearn::PlacedNames(stage);
  const auto at = std::find(names.begin(), names.end(), name);
  EXPECT_NE(at, names.end()) << name.toStdString();
  if (at != names.end())
    st.coef[basYosoLearn::FeatureNames(tenji).size() + static_cast<size_t>(at - names.begin())] = 1;
  return st;
}

struct RelationCase {
  const char* name;
  int stage;
  bool tenjiStage;           // the with-exhibition model's stage
  bool tenjiRace;            // the race's features are the with-exhibition model's
  std::vector<int> course;   // of the starters, 0 not known
  std::vector<int> placed;   // the starters placed before
  const char16_t* column;    // the one placed column weighed
  const char16_t* figure;    // the feature it reads of the candidate
  std::vector<int> read;     // the candidates whose score it moves by their figure
  bool timesWinner = false;  // by their figure times the winner's
  bool ofWinner = false;     // by the winner's figure, not theirs
};
void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

class RelationTest : public testing::TestWithParam<RelationCase> {};

// Each relation moves the score of the candidates on its side of the placed
// boat's course (the course taken, not the boat number) by their figure and
// no other's: inside it, just outside it, further out; a candidate or a
// placed boat whose course is not known reads none of them; the first
// model's stages never read the exhibition time, even of a race whose
// exhibition is known.
TEST_P(RelationTest, MovesTheCandidatesOnItsSideOfThePlacedBoatsCourseByTheirFigure) {
  const RelationCase& c = GetParam();
  const std::vector<QString>& names = basYosoLearn::FeatureNames(c.tenjiRace);
  const size_t p = names.size();
  RaceFeatures race;
  race.tenji = c.tenjiRace;
  race.starters = static_cast<int>(c.course.size());
  race.x.assign(c.course.size() * p, 0.0f);
  const auto col = [&](const QString& name) {
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::array<float, 6> value = {0.5f, -0.3f, 1.2f, -0.8f, 0.1f, 0.9f};
  for (size_t r = 0; r < c.course.size(); ++r) {
    float* x = race.x.data() + r * p;
    for (int k = 2; k <= 6; ++k) x[col(u"コース%1"_s.arg(k))] = c.course[r] == k ? 1.f : 0.f;
    x[col(u"コース不明"_s)] = c.course[r] == 0 ? 1.f : 0.f;
    // The まくり share is the race's beside the features, not one of them.
    if (QString::fromUtf16(c.figure) == u"まくり率"_s) {
      race.makuri[r] = value[r];
    } else {
      x[col(QString::fromUtf16(c.figure))] = value[r];
    }
  }
  const LearnStage stage = OneRelation(c.stage, c.tenjiStage, QString::fromUtf16(c.column));
  std::array<double, 6> chance{};
  basYosoLearn::PlacedStageChances(stage, race, c.placed, chance);
  std::array<double, 6> want{};
  double sum = 0;
  for (int r = 0; r < race.starters; ++r) {
    if (std::find(c.placed.begin(), c.placed.end(), r) != c.placed.end()) continue;
    double v = 0;
    const float figure = value[static_cast<size_t>(c.ofWinner ? c.placed[0] : r)];
    if (std::find(c.read.begin(), c.read.end(), r) != c.read.end())
      v = figure * (c.timesWinner ? value[static_cast<size_t>(c.placed[0])] : 1.0);
    want[static_cast<size_t>(r)] = std::exp(v);
    sum += want[static_cast<size_t>(r)];
  }
  for (int r = 0; r < 6; ++r)
    EXPECT_NEAR(chance[static_cast<size_t>(r)], want[static_cast<size_t>(r)] / sum, 1e-6) << r;
}

INSTANTIATE_TEST_SUITE_P(Cases, RelationTest,
                         testing::Values(RelationCase{"just outside the winner",
                                                      1,
                                                      false,
                                                      false,
                                                      {1, 2, 3, 4, 5, 6},
                                                      {0},
                                                      u"1着の外隣×勝率",
                                                      u"勝率",
                                                      {1}},
                                         RelationCase{"inside the winner in a changed entry",
                                                      1,
                                                      false,
                                                      false,
                                                      {2, 1, 3, 6, 4, 5},
                                                      {2},
                                                      u"1着の内側×勝率",
                                                      u"勝率",
                                                      {0, 1}},
                                         RelationCase{"further outside the winner",
                                                      1,
                                                      false,
                                                      false,
                                                      {2, 1, 3, 6, 4, 5},
                                                      {0},
                                                      u"1着の外側×勝率",
                                                      u"勝率",
                                                      {3, 4, 5}},
                                         RelationCase{"a course not known reads none",
                                                      1,
                                                      false,
                                                      false,
                                                      {1, 2, 0, 4, 5, 6},
                                                      {0},
                                                      u"1着の外側×平均Sタイミング",
                                                      u"平均Sタイミング",
                                                      {1, 3, 4, 5}},
                                         RelationCase{"the winner's course not known",
                                                      1,
                                                      false,
                                                      false,
                                                      {0, 2, 3, 4, 5, 6},
                                                      {0},
                                                      u"1着の内側×勝率",
                                                      u"勝率",
                                                      {}},
                                         RelationCase{"by the winner's win rate",
                                                      1,
                                                      false,
                                                      false,
                                                      {1, 2, 3, 4, 5, 6},
                                                      {2},
                                                      u"1着の勝率×勝率",
                                                      u"勝率",
                                                      {0, 1, 3, 4, 5},
                                                      true},
                                         RelationCase{"third place beside the second",
                                                      2,
                                                      false,
                                                      false,
                                                      {1, 2, 3, 4, 5, 6},
                                                      {0, 3},
                                                      u"2着の内側×三連率",
                                                      u"三連率",
                                                      {1, 2}},
                                         RelationCase{"the exhibition by the with-exhibition stage",
                                                      1,
                                                      true,
                                                      true,
                                                      {1, 2, 3, 4, 5, 6},
                                                      {1},
                                                      u"1着の外側×展示タイム",
                                                      u"展示タイム",
                                                      {2, 3, 4, 5}},
                                         RelationCase{"no exhibition by the first model's stage",
                                                      1,
                                                      false,
                                                      true,
                                                      {1, 2, 3, 4, 5, 6},
                                                      {1},
                                                      u"1着の外側×展示タイム",
                                                      u"展示タイム",
                                                      {}},
                                         RelationCase{"the winner's まくり share outside him",
                                                      1,
                                                      false,
                                                      false,
                                                      {2, 1, 3, 6, 4, 5},
                                                      {2},
                                                      u"1着のまくり率×外側",
                                                      u"まくり率",
                                                      {3, 4, 5},
                                                      false,
                                                      true},
                                         RelationCase{"the candidate's まくり share outside the second",
                                                      2,
                                                      true,
                                                      true,
                                                      {2, 1, 3, 6, 4, 5},
                                                      {3, 1},
                                                      u"2着の外側×まくり率",
                                                      u"まくり率",
                                                      {0, 2, 4, 5}}),
                         [](const testing::TestParamInfo<RelationCase>& i) {
                           return std::to_string(i.index);
                         });

// ---- The fit ----

// A race of six from their own courses at `date`: the winner by the
// strengths exp(1.5 [course 1] + 0.8 勝率); second place by the same
// strengths, except that after a win from course 1 the boat of course 2 weighs
// e^2 times more (the winner's strengths cannot say that); third by the
// strengths.
FitRace CourseRace(double date, std::mt19937& rng) {
  FitRace r;
  r.date = date;
  r.features = Field({1, 2, 3, 4, 5, 6}, rng);
  const size_t p = basYosoLearn::FeatureNames(false).size();
  std::array<double, 6> w{};
  for (size_t b = 0; b < 6; ++b)
    w[b] = std::exp((b == 0 ? 1.5 : 0.0) + 0.8 * r.features.x[b * p + Column(u"勝率"_s)]);
  std::array<bool, 6> left{true, true, true, true, true, true};
  for (size_t st = 0; st < 3; ++st) {
    std::array<double, 6> v{};
    for (size_t b = 0; b < 6; ++b) {
      v[b] = left[b] ? w[b] : 0;
      if (st == 1 && r.place[0] == 0 && b == 1) v[b] *= std::exp(2.0);
    }
    const int at = std::discrete_distribution<int>(v.begin(), v.end())(rng);
    r.place[st] = at;
    left[static_cast<size_t>(at)] = false;
  }
  return r;
}

struct Quiet : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

// Fitted on generated months, second place learns what the winner's course
// says of it: after a win from course 1 the boat of course 2 comes second as
// often as the model says, where the chain of the winner's kind of stage
// (fitted on the same races, without the placed courses) cannot tell; and
// the held-out races' second places are read better.
TEST(PlacedFitTest, SecondPlaceLearnsWhatTheWinnersCourseSaysOfIt) {
  std::mt19937 rng(21);
  std::vector<FitRace> races;
  for (int month = 1; month <= 4; ++month) {
    for (int k = 0; k < 1000; ++k) races.push_back(CourseRace(vt::ToSerial(2024, month, 1 + k % 28), rng));
  }
  std::vector<const FitRace*> set;
  for (const FitRace& r : races) set.push_back(&r);
  basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 4, 30)};
  Quiet quiet;
  basYosoLearn::FitReport report;
  const LearnModel m = basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races),
                                              basYosoLearn::Engine::Linear, quiet, report);
  EXPECT_EQ(LinearOf(m).pre[1].placed, basYosoLearn::PlacedColumns(1));
  EXPECT_EQ(LinearOf(m).pre[2].placed, basYosoLearn::PlacedColumns(2));
  const int f = static_cast<int>(basYosoLearn::FeatureNames(false).size());
  LearnStage chain;
  ASSERT_TRUE(basYosoLearn::FitStage(
      set, 1, f, m.penalty, 2, [](int) { return true; }, chain));

  // Held-out races of May.
  double logNew = 0, logChain = 0;
  int count = 0;
  std::array<double, 2> predictedNew{}, predictedChain{}, actual{}, winners{};
  for (int k = 0; k < 4000; ++k) {
    const FitRace r = CourseRace(vt::ToSerial(2024, 5, 1 + k % 28), rng);
    const int winner[1] = {r.place[0]};
    std::array<double, 6> pn{}, pc{};
    basYosoLearn::PlacedStageChances(LinearOf(m).pre[1], r.features, winner, pn);
    basYosoLearn::PlacedStageChances(chain, r.features, winner, pc);
    logNew += std::log(pn[static_cast<size_t>(r.place[1])]);
    logChain += std::log(pc[static_cast<size_t>(r.place[1])]);
    ++count;
    if (r.place[0] == 1) continue;
    // Course 2's boat second, after a win from course 1 (0) or another (1).
    const size_t g = r.place[0] == 0 ? 0 : 1;
    predictedNew[g] += pn[1];
    predictedChain[g] += pc[1];
    actual[g] += r.place[1] == 1 ? 1 : 0;
    ++winners[g];
  }
  for (size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g == 0 ? "after course 1" : "after another course");
    ASSERT_GT(winners[g], 500);
    EXPECT_NEAR(predictedNew[g] / winners[g], actual[g] / winners[g], 0.04);
  }
  // The chain gives course 2 about the same chance after any winner.
  EXPECT_LT(predictedChain[0] / winners[0], actual[0] / winners[0] - 0.1);
  EXPECT_GT(predictedChain[1] / winners[1], actual[1] / winners[1] + 0.05);
  EXPECT_GT(logNew / count, logChain / count + 0.03);
}

// The later stages' fit weighs the features' coefficients by kPlacedPenalty
// and the placed boats' courses by kPlacedCoursePenalty: at its optimum the
// log-likelihood's slope along each coefficient is that weight times the
// coefficient, on a feature that carries the boats' strengths and on the
// winner's course 1 × the candidate's course 2 that second place follows.
TEST(PlacedFitTest, TheLaterStagesWeighTheFeaturesAndThePlacedCoursesEachByTheirOwnPenalty) {
  std::mt19937 rng(5);
  std::vector<FitRace> races;
  for (int k = 0; k < 2000; ++k) races.push_back(CourseRace(vt::ToSerial(2024, 1, 1 + k % 28), rng));
  std::vector<const FitRace*> set;
  for (const FitRace& r : races) set.push_back(&r);
  const int f = static_cast<int>(basYosoLearn::FeatureNames(false).size());
  for (int st = 1; st < 3; ++st) {
    SCOPED_TRACE(st);
    LearnStage stage;
    stage.placed = basYosoLearn::PlacedCourseColumns(st);
    const int p = f + stage.placed;
    ASSERT_TRUE(basYosoLearn::FitPlacedStage(
        set, st, p, 2, [](int) { return true; }, stage));
    ASSERT_EQ(static_cast<int>(stage.coef.size()), p);
    const std::vector<QString>& placedNames = basYosoLearn::PlacedCourseNames(st);
    const auto named = std::find(placedNames.begin(), placedNames.end(), u"1着1コース×2コース"_s);
    ASSERT_NE(named, placedNames.end());
    const size_t placedAt = static_cast<size_t>(named - placedNames.begin());
    const size_t pair = static_cast<size_t>(f) + placedAt;
    const size_t rate = Column(u"勝率"_s);
    // The log-likelihood's slope along the two coefficients: per race the
    // placed boat's value less the value the chances expect.
    double slopeRate = 0, slopePair = 0;
    std::vector<double> row(static_cast<size_t>(stage.placed));
    for (const FitRace& r : races) {
      const std::span<const int> before(r.place.data(), static_cast<size_t>(st));
      std::array<double, 6> chance{};
      basYosoLearn::PlacedStageChances(stage, r.features, before, chance);
      for (int b = 0; b < r.features.starters; ++b) {
        const double came = b == r.place[static_cast<size_t>(st)] ? 1.0 : 0.0;
        const double weight = came - chance[static_cast<size_t>(b)];
        slopeRate += weight * r.features.x[static_cast<size_t>(b * f) + rate];
        basYosoLearn::PutPlacedCourses(r.features, before, b, row.data());
        slopePair += weight * row[placedAt];
      }
    }
    EXPECT_GT(stage.coef[rate], 0.5);
    EXPECT_NEAR(slopeRate / stage.coef[rate], basYosoLearn::kPlacedPenalty,
                0.01 * basYosoLearn::kPlacedPenalty);
    if (st == 1) {
      EXPECT_GT(stage.coef[pair], 0.5);
      EXPECT_NEAR(slopePair / stage.coef[pair], basYosoLearn::kPlacedCoursePenalty,
                  0.01 * basYosoLearn::kPlacedCoursePenalty);
    }
  }
}

// ---- The model file ----

// A model with the placed courses is written as version 4 and read back to
// the last digit; one without them is still written as version 2.
TEST(PlacedFileTest, AModelWithThePlacedCoursesIsVersionFourAndReadsBackAsItWas) {
  const LearnModel m = yosotest::PlacedModel(9);
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t4\nengine\tlinear\n"));
  EXPECT_TRUE(file.contains("\npre.2\t1着1コース×2コース\t"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(LinearOf(back).pre[st].coef, LinearOf(m).pre[st].coef) << st;
    EXPECT_EQ(LinearOf(back).pre[st].placed, LinearOf(m).pre[st].placed) << st;
    EXPECT_EQ(LinearOf(back).tenji[st].coef, LinearOf(m).tenji[st].coef) << st;
    EXPECT_EQ(LinearOf(back).tenji[st].placed, LinearOf(m).tenji[st].placed) << st;
  }
  EXPECT_EQ(basYosoLearn::FormatModel(back), file);
  EXPECT_TRUE(basYosoLearn::FormatModel(yosotest::RandomModel(9)).startsWith("YosoLearn\t2\nperiod\t"));
}

// A model whose later places read the relations to the placed boats names
// them in its file after the courses, reads back to the last digit and
// predicts as it did; a file of the courses alone, as earlier versions wrote
// it, reads as such and predicts its orders as before (without relations).
TEST(PlacedFileTest, TheRelationsAreNamedAndAFileOfTheCoursesAloneStillPredictsAsItDid) {
  std::mt19937 rng(8);
  const RaceFeatures race = Field({2, 1, 3, 6, 4, 5}, rng);
  for (const bool relations : {false, true}) {
    SCOPED_TRACE(relations);
    const LearnModel m = yosotest::PlacedModel(11, relations);
    const QByteArray file = basYosoLearn::FormatModel(m);
    EXPECT_TRUE(file.startsWith("YosoLearn\t4\nengine\tlinear\n"));
    EXPECT_EQ(file.contains("\npre.2\t1着の外隣×勝率\t"), relations);
    EXPECT_EQ(file.contains("\ntenji.3\t2着の内側×展示タイム\t"), relations);
    EXPECT_TRUE(file.contains(relations ? "\nplaced\tpre.3\t84\n" : "\nplaced\tpre.3\t60\n"));
    const LearnModel back = basYosoLearn::ParseModel(file);
    for (int st = 0; st < 3; ++st) {
      EXPECT_EQ(LinearOf(back).pre[st].coef, LinearOf(m).pre[st].coef) << st;
      EXPECT_EQ(LinearOf(back).pre[st].placed, LinearOf(m).pre[st].placed) << st;
    }
    RaceProbabilities before, after;
    basYosoLearn::ModelProbabilities(m, race, before);
    basYosoLearn::ModelProbabilities(back, race, after);
    EXPECT_EQ(after.third, before.third);
  }
  // The relations weigh in the orders: the same model without them reads
  // them otherwise.
  const LearnModel with = yosotest::PlacedModel(11, true);
  LearnModel without = with;
  for (int st = 1; st < 3; ++st) {
    LearnStage& s = LinearOf(without).pre[st];
    s.coef.resize(s.coef.size() - static_cast<size_t>(basYosoLearn::RelationColumns(st)));
    s.placed = basYosoLearn::PlacedCourseColumns(st);
  }
  RaceProbabilities a, b;
  basYosoLearn::ModelProbabilities(with, race, a);
  basYosoLearn::ModelProbabilities(without, race, b);
  EXPECT_EQ(a.first, b.first);
  EXPECT_NE(a.second, b.second);
  // A count of placed columns this version does not make is refused.
  QByteArray odd = basYosoLearn::FormatModel(yosotest::PlacedModel(11));
  odd.replace("\nplaced\tpre.3\t60\n", "\nplaced\tpre.3\t61\n");
  EXPECT_THROW(basYosoLearn::ParseModel(odd), vt::VbError);
}

// A file of the later places fitted before the まくり share, with ten
// relations per boat placed, reads as it was written: it predicts as
// today's stages whose まくり columns weigh nothing, and writes back byte
// for byte.
TEST(PlacedFileTest, AFileOfTheRelationsBeforeTheMakuriShareStillPredictsAsItDid) {
  std::mt19937 rng(12);
  RaceFeatures race = Field({2, 1, 3, 6, 4, 5}, rng);  // the first model's
  race.makuri = {0.3f, -0.2f, 0.25f, 0.1f, -0.15f, 0.05f};
  LearnModel today = yosotest::PlacedModel(13, true);
  LearnModel before = today;
  constexpr int kBefore = 10;
  for (int st = 1; st < 3; ++st) {
    for (const bool tenji : {false, true}) {
      LearnStage& now = tenji ? LinearOf(today).tenji[st] : LinearOf(today).pre[st];
      LearnStage& old = tenji ? LinearOf(before).tenji[st] : LinearOf(before).pre[st];
      const size_t base =
          now.coef.size() - static_cast<size_t>(now.placed - basYosoLearn::PlacedCourseColumns(st));
      const size_t perBoat = static_cast<size_t>(basYosoLearn::RelationColumns(st) / st);
      old.coef.assign(now.coef.begin(), now.coef.begin() + static_cast<ptrdiff_t>(base));
      for (size_t m = 0; m < static_cast<size_t>(st); ++m) {
        for (size_t k = 0; k < perBoat; ++k) {
          double& c = now.coef[base + m * perBoat + k];
          if (k >= static_cast<size_t>(kBefore))
            c = 0;
          else
            old.coef.push_back(c);
        }
      }
      old.placed = basYosoLearn::PlacedCourseColumns(st) + st * kBefore;
    }
  }
  const QByteArray file = basYosoLearn::FormatModel(before);
  EXPECT_TRUE(file.contains("\nplaced\tpre.3\t80\n"));
  EXPECT_TRUE(file.contains("\ntenji.3\t2着の外側×展示タイム\t"));
  EXPECT_FALSE(file.contains("まくり率"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_EQ(LinearOf(back).pre[2].placed, 80);
  EXPECT_EQ(basYosoLearn::FormatModel(back), file);
  RaceProbabilities read, want;
  basYosoLearn::ModelProbabilities(back, race, read);
  basYosoLearn::ModelProbabilities(today, race, want);
  EXPECT_EQ(read.third, want.third);
  // Today's columns weigh: with the candidate's まくり share outside the
  // winner given a weight, the orders move.
  LinearOf(today).pre[1].coef.back() = 2.0;
  basYosoLearn::ModelProbabilities(today, race, want);
  EXPECT_NE(want.second, read.second);
}

}  // namespace
