// The learned prediction's tree engine and the blend of both engines in the
// model: their chances, explanations and model files, and the refusal of a
// model file (trees of either kind of rows, a linear model of version 4 or a
// blend) that is damaged or of another version, after which the learned
// mode predicts as the soft one; the walk forward of every engine; the
// blend's fit.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <span>

#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/boostedtrees.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/learn/blend.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/trees.h"
#include "prediction/learn/treestages.h"
#include "prediction/learn/walkforward.h"
#include "support/learnmodels.h"
#include "support/raised.h"
#include "support/testpaths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using yosotest::BlendOf;
using yosotest::LinearOf;
using yosotest::TreesOf;

namespace {

using basYosoLearn::Engine;
using basYosoLearn::LearnModel;
using basYosoLearn::RaceFeatures;
using basYosoLearn::RaceProbabilities;
using basYosoLearn::TreeStage;

// A race of six with random features of the first (or the second) model:
// a figure's "unknown" marker is 1 for one figure in ten, else 0.
RaceFeatures RandomRace(bool tenji, std::mt19937& rng) {
  const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
  const size_t p = names.size();
  std::normal_distribution<float> z;
  std::bernoulli_distribution unknown(0.1);
  RaceFeatures race;
  race.starters = 6;
  race.tenji = tenji;
  race.venue = 1 + static_cast<int>(rng() % 24);
  for (int r = 0; r < 6; ++r) race.boat[static_cast<size_t>(r)] = r;
  race.x.resize(6 * p);
  // The features before the course outside the boat's number drawn in the
  // order they always were (the golden files' races stay the same races);
  // that mark set as a boat moving in from the sixth would set it; the
  // race's wind and waves after it not known; the racers' weights after
  // them a kilo apart, the heaviest above the knot; their motors' showing
  // after them, the first boat's not known; their rates from their courses
  // after them, the second boat's not known; the kind of race after them,
  // 敗者戦 (neither mark); the racers' ratings after it, the third boat's
  // not known; their motors' after them, the fourth boat's not known; the
  // racers' strengths for the places last, the fifth boat's not known.
  const size_t weather = static_cast<size_t>(basYosoLearn::WeatherFeatureCount(tenji));
  const size_t placed = p - static_cast<size_t>(basYosoLearn::kPlacingFeatures);
  const size_t motorRated = placed - static_cast<size_t>(basYosoLearn::kMotorRatingFeatures);
  const size_t rated = motorRated - static_cast<size_t>(basYosoLearn::kRatingFeatures);
  const size_t kinds = rated - static_cast<size_t>(basYosoLearn::kRaceKindFeatures);
  const size_t rates = kinds - static_cast<size_t>(basYosoLearn::kCourseRateFeatures);
  const size_t motor = rates - static_cast<size_t>(basYosoLearn::kMotorFeatures);
  const size_t weight = motor - static_cast<size_t>(basYosoLearn::kWeightFeatures);
  const size_t drawn = weight - weather - basYosoLearn::kEntryFeatures;
  for (size_t r = 0; r < 6; ++r) {
    for (size_t k = 0; k < drawn; ++k)
      race.x[r * p + k] = names[k].endsWith(u"不明"_s) ? (unknown(rng) ? 1.f : 0.f) : z(rng);
    race.x[r * p + drawn] = r == 3 || r == 4 ? 1.f : 0.f;
    if (weather > 0 && r == 0) race.x[r * p + weight - 1] = 1.f;
    race.x[r * p + weight] = (static_cast<float>(r) - 2.5f) / 5;  // 体重
    if (r == 5) race.x[r * p + weight + 1] = 0.2f;                // 体重超過
    for (size_t k = 0; k < static_cast<size_t>(basYosoLearn::kMotorFeatures); k += 2) {
      if (r == 0) {
        race.x[r * p + motor + k + 1] = 1.f;  // モーター展示順位不明, モーター近況着順点不明
      } else {
        race.x[r * p + motor + k] = (static_cast<float>(r) - 3) / static_cast<float>(2 + k);
      }
    }
    for (size_t k = 0; k < static_cast<size_t>(basYosoLearn::kCourseRateFeatures); k += 2) {
      if (r == 1) {
        race.x[r * p + rates + k + 1] = 1.f;  // コース一着率不明, コース三連率不明
      } else {
        race.x[r * p + rates + k] = (2.5f - static_cast<float>(r)) / static_cast<float>(4 + 2 * k);
      }
    }
    if (r == 2) {
      race.x[r * p + rated + 1] = 1.f;  // 選手レーティング不明
    } else {
      race.x[r * p + rated] = (static_cast<float>(r) - 2.5f) / 3;
    }
    if (r == 3) {
      race.x[r * p + motorRated + 1] = 1.f;  // モーターレーティング不明
    } else {
      race.x[r * p + motorRated] = (2.5f - static_cast<float>(r)) / 4;
    }
    if (r == 4) {
      race.x[r * p + placed + 1] = 1.f;  // 選手連下レーティング不明
    } else {
      race.x[r * p + placed] = (static_cast<float>(r) - 2.f) / 50;
    }
  }
  return race;
}

// The rows of the trees' own columns of random races (RandomRace), with
// `placed` more columns of random courses (1..6, NaN one in seven).
vt::trees::Table OwnRows(bool tenji, int placed, int races, std::mt19937& rng) {
  vt::trees::Table t{0, learntrees::Columns(learntrees::OwnLayout(tenji).features, placed), {}};
  for (int k = 0; k < races; ++k) {
    const RaceFeatures race = RandomRace(tenji, rng);
    for (int r = 0; r < race.starters; ++r, ++t.rows) {
      learntrees::AppendColumns(race, r, tenji, t.values);
      for (int s = 0; s < placed; ++s) {
        const auto c = static_cast<int>(rng() % 7);
        t.values.push_back(c == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(c));
      }
    }
  }
  return t;
}

// The rows of place `stage` of random races (RandomRace) after the first
// `stage` boats, with the relations of `relations`.
vt::trees::Table RelatedRows(bool tenji, int stage, unsigned relations, int races, std::mt19937& rng) {
  learntrees::Layout layout = learntrees::OwnLayout(tenji);
  layout.relations = relations;
  vt::trees::Table t{0, learntrees::Columns(layout.features, stage, relations), {}};
  const std::vector<int> placed = stage == 1 ? std::vector<int>{2} : std::vector<int>{2, 0};
  for (int k = 0; k < races; ++k)
    t.rows += static_cast<int>(
        learntrees::AppendStageRows(RandomRace(tenji, rng), placed, layout, t.values).size());
  return t;
}

// Trees of one place grown a few rounds on random rows (or `rows`) against
// random derivatives: small, but with splits on many features.
std::shared_ptr<const vt::trees::Booster> RandomTrees(int columns, unsigned seed,
                                                      const vt::trees::Table* rows = nullptr) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> z;
  vt::trees::Table t{200, columns, {}};
  t.values.resize(static_cast<size_t>(t.rows * columns));
  for (float& v : t.values) v = z(rng);
  if (rows) t = *rows;
  vt::trees::Settings s;
  s.maxDepth = 3;
  s.minChildWeight = 0.1;
  auto b = std::make_shared<vt::trees::Booster>(t, s);
  std::vector<float> g(static_cast<size_t>(t.rows)), h(static_cast<size_t>(t.rows), 1.f);
  for (int round = 0; round < 4; ++round) {
    for (float& v : g) v = z(rng);
    b->Round(g, h);
  }
  return b;
}

// A random race (RandomRace) whose boats take the courses 1..6 in a random
// order (the first five columns mark courses 2..6, the eleventh a course
// not known).
RaceFeatures RaceOfCourses(bool tenji, std::mt19937& rng) {
  RaceFeatures race = RandomRace(tenji, rng);
  std::array<int, 6> courses{1, 2, 3, 4, 5, 6};
  std::shuffle(courses.begin(), courses.end(), rng);
  const size_t p = race.x.size() / 6;
  for (size_t r = 0; r < 6; ++r) {
    for (int j = 0; j < 5; ++j) race.x[r * p + static_cast<size_t>(j)] = courses[r] == j + 2 ? 1.f : 0.f;
    race.x[r * p + 10] = 0;
    EXPECT_EQ(learntrees::CourseOf(race, static_cast<int>(r)), courses[r]);
  }
  return race;
}

// Third place's trees grown on `rows` (of the courses of the placed boats
// and the candidate's course less each, columns f .. f + 3) against
// derivatives that follow the column of the winner (his course less the
// candidate's), then the second's, then both: trees that read the winner's
// columns alone, the second's alone, and both.
std::shared_ptr<const vt::trees::Booster> PlacedTrees(const vt::trees::Table& rows, int f) {
  std::mt19937 rng(7);
  std::normal_distribution<float> z;
  vt::trees::Settings s;
  s.maxDepth = 2;
  s.minChildWeight = 0.1;
  auto b = std::make_shared<vt::trees::Booster>(rows, s);
  const auto at = [&](int r, int c) {
    const float v =
        rows.values[static_cast<size_t>(r) * static_cast<size_t>(rows.cols) + static_cast<size_t>(c)];
    return std::isnan(v) ? 0.f : v;
  };
  std::vector<float> g(static_cast<size_t>(rows.rows)), h(g.size(), 1.f);
  for (int round = 0; round < 6; ++round) {
    for (int r = 0; r < rows.rows; ++r) {
      const float winner = at(r, f + 2), second = at(r, f + 3);
      g[static_cast<size_t>(r)] = (round % 3 == 0   ? winner
                                   : round % 3 == 1 ? second
                                                    : winner * second) +
                                  0.01f * z(rng);
    }
    b->Round(g, h);
  }
  return b;
}

// What the trees of a model read: the linear model's features, or their
// own columns.
enum class Rows { Linear, Own };

// The features an earlier version's models lack: none, the racer's strength
// for the places (the last of today's lists), that and the motor's rating,
// those and the racer's rating, those and the
// kind of race, those and the racer's rates from his course, those and the
// motor's showing, those and the racer's weight,
// or those and the last of the list before the race's wind and waves
// (which the second model's lack as well then): the course outside the
// boat's number, that and the racer's recent form, or those and the race's
// lineup.
constexpr int kMotorRatedOn = basYosoLearn::kPlacingFeatures + basYosoLearn::kMotorRatingFeatures;
constexpr int kRatedOn = kMotorRatedOn + basYosoLearn::kRatingFeatures;
constexpr int kKindsOn = kRatedOn + basYosoLearn::kRaceKindFeatures;
constexpr int kRatesOn = kKindsOn + basYosoLearn::kCourseRateFeatures;
constexpr int kLatest = kRatesOn + basYosoLearn::kMotorFeatures + basYosoLearn::kWeightFeatures;
constexpr int kLacking[] = {
    0,
    basYosoLearn::kPlacingFeatures,
    kMotorRatedOn,
    kRatedOn,
    kKindsOn,
    kRatesOn,
    kRatesOn + basYosoLearn::kMotorFeatures,
    kLatest,
    kLatest + basYosoLearn::kEntryFeatures,
    kLatest + basYosoLearn::kEntryFeatures + basYosoLearn::kFormFeatures,
    kLatest + basYosoLearn::kEntryFeatures + basYosoLearn::kFormFeatures + basYosoLearn::kLineupFeatures};

// The features of a model of the first (`second` false) or second model
// that lacks the last `lacking` of kLacking.
int EarlierCount(bool second, int lacking) {
  return static_cast<int>(basYosoLearn::FeatureNames(second).size()) - lacking -
         (lacking > kLatest ? basYosoLearn::WeatherFeatureCount(second) : 0);
}

// A tree model's file names the features its trees read by their count
// alone: no count may be one of the first model's (today's or an earlier
// version's) and one of the second's.
TEST(LearnEngineTest, NoCountOfFeaturesBelongsToBothModels) {
  const int first = static_cast<int>(basYosoLearn::FeatureNames(false).size());
  const int second = static_cast<int>(basYosoLearn::FeatureNames(true).size());
  for (int n = 1; n <= second; ++n) {
    const bool ofFirst = n == first || basYosoLearn::EarlierFeatures(n, false);
    const bool ofSecond = n == second || basYosoLearn::EarlierFeatures(n, true);
    EXPECT_FALSE(ofFirst && ofSecond) << n;
  }
  for (const int lacking : kLacking) {
    EXPECT_TRUE(lacking == 0 || basYosoLearn::EarlierFeatures(EarlierCount(false, lacking), false))
        << lacking;
    EXPECT_TRUE(lacking == 0 || basYosoLearn::EarlierFeatures(EarlierCount(true, lacking), true)) << lacking;
  }
}

// Trees of their own columns tell theirs by the count too: today's of the
// first model, today's of the second, and those of trees grown before the
// last features were read (the first of today's: 37 and 40, as files
// written before hold them) or before the racer's rates from his course
// were (44 and 47), each a count of its own.
TEST(LearnEngineTest, NoCountOfOwnColumnsBelongsToTwoLayouts) {
  const int first = static_cast<int>(learntrees::ColumnNames(false).size());
  const int second = static_cast<int>(learntrees::ColumnNames(true).size());
  std::vector<int> earlier[2];
  for (int n = 1; n <= second; ++n) {
    const int layouts = (n == first) + (n == second) + learntrees::EarlierColumns(n, false) +
                        learntrees::EarlierColumns(n, true);
    EXPECT_LE(layouts, 1) << n;
    for (const bool tenji : {false, true}) {
      if (learntrees::EarlierColumns(n, tenji)) earlier[tenji ? 1 : 0].push_back(n);
    }
  }
  EXPECT_EQ(earlier[0], (std::vector<int>{37, 44}));
  EXPECT_EQ(earlier[1], (std::vector<int>{40, 47}));
}

// A tree model of random trees; over the linear model's features, of a
// model fitted on today's features but the last `lacking` (those added
// since).
// Later places of their own columns may read the relations of `relations`.
LearnModel TreeModel(bool tenji, Rows rows = Rows::Linear, int lacking = 0, unsigned relations = 0) {
  LearnModel m;
  m.stages = basYosoLearn::TreeStages{};
  m.datFrom = 45300;
  m.datTo = 45389;
  m.races = 12000;
  m.tenjiRaces = tenji ? 9000 : 0;
  m.holdoutRaces = 3000;
  m.holdoutWinHit = 0.57;
  m.holdoutLogLikelihood = -1.2;
  for (int model = 0; model < (tenji ? 2 : 1); ++model) {
    const int p =
        rows == Rows::Own ? learntrees::OwnLayout(model == 1).features : EarlierCount(model == 1, lacking);
    for (int st = 0; st < 3; ++st) {
      TreeStage& s = model == 0 ? TreesOf(m).pre[st] : TreesOf(m).tenji[st];
      s.features = p;
      s.own = rows == Rows::Own;
      s.temperature = 0.8 + 0.1 * st + 0.5 * model;
      // The later places' temperatures grow after an outsider's win (in
      // files of the trees' own columns).
      if (rows == Rows::Own && st > 0) s.surprise = 0.2 * st + 0.1 * model;
      const auto seed = static_cast<unsigned>(10 * model + st);
      std::mt19937 rng(seed);
      s.relations = s.own && st > 0 ? relations : 0;
      const vt::trees::Table own = s.relations != 0 ? RelatedRows(model == 1, st, s.relations, 40, rng)
                                   : s.own          ? OwnRows(model == 1, st, 40, rng)
                                                    : vt::trees::Table{};
      s.booster = RandomTrees(learntrees::Columns(p, st, s.relations), seed, s.own ? &own : nullptr);
    }
  }
  return m;
}

// The softmax of the library's own scores of the rows, over the temperature.
std::vector<double> LibraryChances(const TreeStage& st, const std::vector<float>& rows, int n) {
  const std::vector<float> s = st.booster->Scores(vt::trees::Table{n, st.booster->Features(), rows});
  double z = 0;
  std::vector<double> out;
  for (float v : s) z += std::exp(v / st.temperature);
  for (float v : s) out.push_back(std::exp(v / st.temperature) / z);
  return out;
}

// Boosters are let go before the process ends, while the library can still
// free them: the models live in the tests, never in statics.
TEST(LearnEngineTest, ATreeModelsChancesAreTheLibrarysScoresAndSurviveItsFile) {
  std::mt19937 rng(5);
  const LearnModel m = TreeModel(true);
  EXPECT_TRUE(basYosoLearn::TenjiFitted(m));
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t3\nengine\ttrees\n"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_EQ(back.EngineKind(), Engine::Trees);
  EXPECT_EQ(back.tenjiRaces, m.tenjiRaces);
  EXPECT_EQ(back.holdoutWinHit, m.holdoutWinHit);
  for (bool tenji : {false, true}) {
    const RaceFeatures race = RandomRace(tenji, rng);
    RaceProbabilities p, q;
    basYosoLearn::ModelProbabilities(m, race, p);
    basYosoLearn::ModelProbabilities(back, race, q);
    // The winner as the library scores the six rows of the model that
    // reads the race's features.
    const TreeStage& win = tenji ? TreesOf(m).tenji[0] : TreesOf(m).pre[0];
    const std::vector<double> lib = LibraryChances(win, race.x, 6);
    double total = 0;
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(p.first[i], lib[i], 1e-9);
      EXPECT_EQ(p.first[i], q.first[i]);
      total += p.first[i];
      for (size_t j = 0; j < 6; ++j) {
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(p.third[i][j][k], q.third[i][j][k]);
      }
    }
    EXPECT_NEAR(total, 1, 1e-9);
  }
  // A race known with the exhibition, by a model whose second model was not
  // fitted: the first model's trees read its features through PreColumns.
  const LearnModel pre = TreeModel(false);
  EXPECT_FALSE(basYosoLearn::TenjiFitted(pre));
  const RaceFeatures race = RandomRace(true, rng);
  std::vector<float> rows;
  for (int r = 0; r < 6; ++r) {
    for (int c : basYosoLearn::PreColumns())
      rows.push_back(
          race.x[static_cast<size_t>(r) * basYosoLearn::FeatureNames(true).size() + static_cast<size_t>(c)]);
  }
  RaceProbabilities p;
  basYosoLearn::ModelProbabilities(pre, race, p);
  const std::vector<double> lib = LibraryChances(TreesOf(pre).pre[0], rows, 6);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(p.first[i], lib[i], 1e-9);
}

// A tree model fitted before the motor's showing, the racer's weight,
// the course outside the boat's number, the racer's recent form or the
// race's lineup were read
// (its file holds fewer features) is read,
// and its trees score a race from the features they were grown on, the
// first of today's list, which kept their places: every place's chances are
// the library's own scores of those columns, through PreColumns for the
// first model on a race known with the exhibition, and its parts of the
// winner's score add up to the score.
TEST(LearnEngineTest, ATreeModelWithoutTheNewerFeaturesPredictsOnItsOwn) {
  std::mt19937 rng(12);
  for (const int lacking : std::span(kLacking).subspan(1)) {
    SCOPED_TRACE(lacking);
    const LearnModel m =
        basYosoLearn::ParseModel(basYosoLearn::FormatModel(TreeModel(true, Rows::Linear, lacking)));
    ASSERT_TRUE(basYosoLearn::TenjiFitted(m));
    const LearnModel pre =
        basYosoLearn::ParseModel(basYosoLearn::FormatModel(TreeModel(false, Rows::Linear, lacking)));
    ASSERT_FALSE(basYosoLearn::TenjiFitted(pre));
    for (const bool tenji : {false, true}) {
      for (const LearnModel* model : {&m, &pre}) {
        SCOPED_TRACE(testing::Message()
                     << "race tenji " << tenji << " model " << (model == &m ? "both" : "pre"));
        const RaceFeatures race = RandomRace(tenji, rng);
        const bool second = tenji && basYosoLearn::TenjiFitted(*model);
        const int q = static_cast<int>(basYosoLearn::FeatureNames(tenji).size());
        const int p = EarlierCount(second, lacking);
        ASSERT_LT(p, q);
        // The rows of the race as the version before made them.
        std::vector<float> rows;
        for (int r = 0; r < 6; ++r) {
          for (int k = 0; k < p; ++k) {
            const int c = tenji && !second ? basYosoLearn::PreColumns()[static_cast<size_t>(k)] : k;
            rows.push_back(race.x[static_cast<size_t>(r * q + c)]);
          }
        }
        RaceProbabilities got;
        basYosoLearn::ModelProbabilities(*model, race, got);
        const TreeStage(&stages)[3] = second ? TreesOf(*model).tenji : TreesOf(*model).pre;
        const std::vector<double> win = LibraryChances(stages[0], rows, 6);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(got.first[i], win[i], 1e-9) << i;
        // Second place after boat 3: the five rows left, with its course.
        std::vector<float> left;
        for (int r = 0; r < 6; ++r) {
          if (r == 2) continue;
          left.insert(left.end(), rows.begin() + r * p, rows.begin() + (r + 1) * p);
          left.push_back(static_cast<float>(learntrees::CourseOf(race, 2) == 0
                                                ? std::numeric_limits<float>::quiet_NaN()
                                                : learntrees::CourseOf(race, 2)));
        }
        const std::vector<double> after = LibraryChances(stages[1], left, 5);
        for (size_t i = 0, k = 0; i < 6; ++i) {
          if (i == 2) continue;
          EXPECT_NEAR(got.second[2][i], got.first[2] * after[k++], 1e-9) << i;
        }
        const basYosoLearn::WinTerms w = basYosoLearn::WinContributions(*model, race);
        EXPECT_EQ(w.features, p);
        ASSERT_EQ(w.terms.size(), size_t(6 * (p + 1)));
        const std::vector<float> scores = stages[0].booster->Scores(vt::trees::Table{6, p, rows});
        for (size_t r = 0; r < 6; ++r) {
          double u = 0;
          for (size_t k = 0; k <= size_t(p); ++k) u += w.terms[r * size_t(p + 1) + k];
          EXPECT_NEAR(u, scores[r] / stages[0].temperature, 1e-4) << r;
        }
      }
    }
  }
}

// Trees of their own columns: their file says so (version 5) and gives
// them back as they were; every order's chance is the chain of the
// library's own scores of the rows of the own columns, to the bit (the
// first model reads a race known with the exhibition by its own columns of
// the first model); the parts of the winner's score add up to it.
TEST(LearnEngineTest, TreesOfTheirOwnColumnsPredictByTheLibrarysScoresToTheBit) {
  std::mt19937 rng(21);
  const LearnModel both = TreeModel(true, Rows::Own), first = TreeModel(false, Rows::Own);
  // A file of version 5 whose later places have no surprise (as written
  // before they had one): their lines end with the trees.
  LearnModel plain = both;
  for (int st = 1; st < 3; ++st) TreesOf(plain).pre[st].surprise = TreesOf(plain).tenji[st].surprise = 0;
  for (const LearnModel* written : std::initializer_list<const LearnModel*>{&both, &first, &plain}) {
    const QByteArray file = basYosoLearn::FormatModel(*written);
    EXPECT_TRUE(file.startsWith("YosoLearn\t5\nengine\ttrees\n"));
    // The later places' lines end with their surprise, when they have one.
    int surprises = 0;
    for (const QByteArray& line : file.split('\n'))
      surprises += line.startsWith("trees.") && line.count('\t') == 4;
    EXPECT_EQ(surprises, written == &plain ? 0 : written == &both ? 4 : 2);
    const LearnModel m = basYosoLearn::ParseModel(file);
    EXPECT_EQ(basYosoLearn::FormatModel(m), file);
    for (const bool tenji : {false, true}) {
      const RaceFeatures race = RandomRace(tenji, rng);
      const bool second = tenji && basYosoLearn::TenjiFitted(m);
      SCOPED_TRACE(testing::Message() << "race tenji " << tenji << " second model " << second);
      const TreeStage(&stages)[3] = second ? TreesOf(m).tenji : TreesOf(m).pre;
      ASSERT_TRUE(stages[0].own);
      RaceProbabilities got, before;
      basYosoLearn::ModelProbabilities(m, race, got);
      basYosoLearn::ModelProbabilities(*written, race, before);
      // The rows of the starters left after `placed`, with their courses.
      const auto rows = [&](const std::vector<int>& placed, std::vector<int>& who) {
        vt::trees::Table t{0, learntrees::Columns(stages[0].features, static_cast<int>(placed.size())), {}};
        who.clear();
        for (int r = 0; r < race.starters; ++r) {
          if (std::find(placed.begin(), placed.end(), r) != placed.end()) continue;
          learntrees::AppendColumns(race, r, second, t.values);
          for (const int s : placed) {
            const int c = learntrees::CourseOf(race, s);
            t.values.push_back(c == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(c));
          }
          who.push_back(r);
          ++t.rows;
        }
        return t;
      };
      std::vector<int> w1, w2, w3;
      const std::vector<double> p1 = yosotest::LibrarySoftmax(stages[0], rows({}, w1));
      for (size_t a = 0; a < w1.size(); ++a) {
        const auto i = static_cast<size_t>(w1[a]);
        ASSERT_EQ(got.first[i], p1[a]) << i;
        const std::vector<double> p2 = yosotest::LibrarySoftmax(stages[1], rows({w1[a]}, w2), p1[a]);
        for (size_t b = 0; b < w2.size(); ++b) {
          const auto j = static_cast<size_t>(w2[b]);
          ASSERT_EQ(got.second[i][j], p1[a] * p2[b]) << i << "-" << j;
          const std::vector<double> p3 = yosotest::LibrarySoftmax(stages[2], rows({w1[a], w2[b]}, w3), p1[a]);
          for (size_t c = 0; c < w3.size(); ++c) {
            const auto k = static_cast<size_t>(w3[c]);
            ASSERT_EQ(got.third[i][j][k], p1[a] * p2[b] * p3[c]) << i << "-" << j << "-" << k;
            ASSERT_EQ(before.third[i][j][k], got.third[i][j][k]);
          }
        }
      }
      const basYosoLearn::WinTerms terms = basYosoLearn::WinContributions(m, race);
      ASSERT_EQ(terms.features, stages[0].features);
      const std::vector<float> scores = stages[0].booster->Scores(rows({}, w1));
      for (size_t r = 0; r < 6; ++r) {
        double u = 0;
        for (size_t k = 0; k <= size_t(terms.features); ++k)
          u += terms.terms[r * size_t(terms.features + 1) + k];
        EXPECT_NEAR(u, scores[r] / stages[0].temperature, 1e-4) << r;
      }
    }
  }
}

// Later places whose trees read the candidate's relations: the file names
// them on one line before the trees and reads back as written, and every
// order's chance is the chain of the library's own scores of the rows with
// the relations, to the bit (the trees of this process walk a tree once
// for the rows that give it the same columns: those of the starter, of the
// starter after a winner or after a second, and walk the rows whole where a
// tree splits on columns of both placed boats).
TEST(LearnEngineTest, TreesReadingTheRelationsNameThemInTheFileAndPredictByTheLibrarysScores) {
  std::mt19937 rng(93);
  const unsigned all = (1u << learntrees::RelationNames().size()) - 1;
  const unsigned some = learntrees::RelationBit(u"1着とのコース差"_s) |
                        learntrees::RelationBit(u"2着との勝率差"_s) |
                        learntrees::RelationBit(u"残りの中の勝率順位"_s);
  const unsigned courses =
      learntrees::RelationBit(u"1着とのコース差"_s) | learntrees::RelationBit(u"2着とのコース差"_s);
  for (const unsigned relations : {all, some, courses}) {
    LearnModel written = TreeModel(true, Rows::Own, 0, relations);
    if (relations == courses) {
      for (const bool tenji : {false, true}) {
        TreeStage& third = tenji ? TreesOf(written).tenji[2] : TreesOf(written).pre[2];
        std::mt19937 draws(5);
        learntrees::Layout layout = learntrees::OwnLayout(tenji);
        layout.relations = relations;
        vt::trees::Table rows{0, learntrees::Columns(layout.features, 2, relations), {}};
        for (int k = 0; k < 40; ++k) {
          const std::vector<int> placed{1 + static_cast<int>(draws() % 5), 0};
          rows.rows += static_cast<int>(
              learntrees::AppendStageRows(RaceOfCourses(tenji, draws), placed, layout, rows.values).size());
        }
        third.booster = PlacedTrees(rows, third.features);
      }
    }
    const QByteArray file = basYosoLearn::FormatModel(written);
    EXPECT_TRUE(file.startsWith("YosoLearn\t5\nengine\ttrees\n"));
    QString line = u"\ntrees.placed"_s;
    for (const QString& name : learntrees::RelationNames()) {
      if ((relations & learntrees::RelationBit(name)) != 0) line += u'\t' + name;
    }
    const qsizetype at = file.indexOf((line + u'\n').toUtf8());
    ASSERT_GE(at, 0) << file.left(400).toStdString();
    EXPECT_LT(at, file.indexOf("\ntrees.pre.2\t"));
    const LearnModel m = basYosoLearn::ParseModel(file);
    EXPECT_EQ(basYosoLearn::FormatModel(m), file);
    for (const bool tenji : {false, true}) {
      SCOPED_TRACE(testing::Message() << "relations " << relations << " tenji " << tenji);
      const RaceFeatures race = relations == courses ? RaceOfCourses(tenji, rng) : RandomRace(tenji, rng);
      const TreeStage(&stages)[3] = tenji ? TreesOf(m).tenji : TreesOf(m).pre;
      ASSERT_EQ(stages[0].relations, 0u);
      ASSERT_EQ(stages[1].relations, relations);
      ASSERT_EQ(stages[2].relations, relations);
      if (relations == courses) {
        // Third place's trees include some that read the winner's columns
        // alone (his course, the candidate's course less his) and some the
        // second's alone, besides the starter's own.
        const int f = stages[2].features;
        const vt::trees::Forest& forest = *stages[2].booster->Trees();
        int winner = 0, second = 0;
        for (int t = 0; t < forest.Trees(); ++t) {
          bool w = false, s = false;
          for (const int c : forest.Reads(t)) {
            w = w || c == f || c == f + 2;
            s = s || c == f + 1 || c == f + 3;
          }
          winner += w && !s;
          second += s && !w;
        }
        ASSERT_GT(winner, 0);
        ASSERT_GT(second, 0);
      }
      RaceProbabilities got;
      basYosoLearn::ModelProbabilities(m, race, got);
      const auto rows = [&](const TreeStage& st, const std::vector<int>& placed, std::vector<int>& who) {
        learntrees::Layout layout = learntrees::OwnLayout(tenji);
        layout.relations = st.relations;
        vt::trees::Table t{
            0, learntrees::Columns(st.features, static_cast<int>(placed.size()), st.relations), {}};
        who = learntrees::AppendStageRows(race, placed, layout, t.values);
        t.rows = static_cast<int>(who.size());
        return t;
      };
      std::vector<int> w1, w2, w3;
      const std::vector<double> p1 = yosotest::LibrarySoftmax(stages[0], rows(stages[0], {}, w1));
      for (size_t a = 0; a < w1.size(); ++a) {
        const auto i = static_cast<size_t>(w1[a]);
        ASSERT_EQ(got.first[i], p1[a]) << i;
        const std::vector<double> p2 =
            yosotest::LibrarySoftmax(stages[1], rows(stages[1], {w1[a]}, w2), p1[a]);
        for (size_t b = 0; b < w2.size(); ++b) {
          const auto j = static_cast<size_t>(w2[b]);
          ASSERT_EQ(got.second[i][j], p1[a] * p2[b]) << i << "-" << j;
          const std::vector<double> p3 =
              yosotest::LibrarySoftmax(stages[2], rows(stages[2], {w1[a], w2[b]}, w3), p1[a]);
          for (size_t c = 0; c < w3.size(); ++c) {
            const auto k = static_cast<size_t>(w3[c]);
            ASSERT_EQ(got.third[i][j][k], p1[a] * p2[b] * p3[c]) << i << "-" << j << "-" << k;
          }
        }
      }
    }
  }
}

// That the explanation `e` of the sample race by `m` (before the
// exhibition, or with it when `second`) gives each boat a base and themes
// that add up to its score, whose softmax is the model's chance to win.
void ExpectExplanationAddsUp(const LearnModel& m, const basYosoCommon::YosoSenshuArray& senshu, bool second,
                             const learnexplain::Explanation& e) {
  ASSERT_TRUE(e.known);
  RaceFeatures race;
  basYosoLearn::MakeFeatures(senshu, false, second, race, 4);
  RaceProbabilities p;
  basYosoLearn::ModelProbabilities(m, race, p);
  for (int r = 0; r < race.starters; ++r) {
    const learnexplain::BoatExplanation& b = e.boats[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    EXPECT_NEAR(b.chance, p.first[static_cast<size_t>(r)], 1e-6) << "row " << r;
    double sum = b.base;
    for (double t : b.themes) sum += t;
    EXPECT_NEAR(sum, b.score, 1e-9) << "row " << r;
  }
}

// The parts of each starter's score, by either engine, add up to the score
// whose softmax is its chance to win.
// A race explained by a tree model: by its trees' parts, which add up to
// each boat's score and give the model's own chances; a model fitted before
// the race's lineup or the racer's form were read too, by the features it
// reads; and trees of their own columns.
TEST(LearnEngineTest, ATreeModelExplainsARaceByItsTrees) {
  std::vector<std::pair<Rows, int>> kinds;
  for (const int lacking : std::span(kLacking).first(9)) kinds.push_back({Rows::Linear, lacking});
  kinds.push_back({Rows::Own, 0});
  for (const auto& [rows, lacking] : kinds) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(rows) << " lacking " << lacking);
    const LearnModel m = basYosoLearn::ParseModel(basYosoLearn::FormatModel(TreeModel(false, rows, lacking)));
    const basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
    ExpectExplanationAddsUp(m, senshu, false, learnexplain::Explain(m, senshu, false, false, 4));
  }
}

TEST(LearnEngineTest, TheContributionsOfEitherEngineAddUpToTheChances) {
  std::mt19937 rng(9);
  LearnModel linear;
  std::normal_distribution<double> z(0, 0.3);
  linear.tenjiRaces = basYosoLearn::kMinFitRaces;
  for (bool tenji : {false, true}) {
    for (auto& st : tenji ? LinearOf(linear).tenji : LinearOf(linear).pre) {
      st.coef.resize(basYosoLearn::FeatureNames(tenji).size());
      for (double& c : st.coef) c = z(rng);
    }
  }
  const LearnModel trees = TreeModel(true), treesPre = TreeModel(false), own = TreeModel(true, Rows::Own),
                   ownPre = TreeModel(false, Rows::Own);
  LearnModel linearPre = linear;
  linearPre.tenjiRaces = 0;
  for (const LearnModel* m :
       std::initializer_list<const LearnModel*>{&linear, &linearPre, &trees, &treesPre, &own, &ownPre}) {
    for (bool tenji : {false, true}) {
      const RaceFeatures race = RandomRace(tenji, rng);
      const basYosoLearn::WinTerms w = basYosoLearn::WinContributions(*m, race);
      EXPECT_EQ(w.tenji, tenji && basYosoLearn::TenjiFitted(*m));
      ASSERT_EQ(w.terms.size(), size_t(6 * (w.features + 1)));
      std::vector<double> u(6);
      for (size_t r = 0; r < 6; ++r) {
        for (size_t k = 0; k <= size_t(w.features); ++k) u[r] += w.terms[r * size_t(w.features + 1) + k];
      }
      double zsum = 0;
      for (double v : u) zsum += std::exp(v);
      RaceProbabilities p;
      basYosoLearn::ModelProbabilities(*m, race, p);
      for (size_t r = 0; r < 6; ++r) EXPECT_NEAR(std::exp(u[r]) / zsum, p.first[r], 1e-5) << r;
    }
  }
}

TEST(LearnEngineTest, ALinearModelIsStillWrittenAsBefore) {
  LearnModel m;
  for (auto& st : LinearOf(m).pre) st.coef.assign(basYosoLearn::FeatureNames(false).size(), 0.5);
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t2\nperiod\t"));
  EXPECT_FALSE(file.contains("engine"));
  EXPECT_EQ(basYosoLearn::ParseModel(file).EngineKind(), Engine::Linear);
}

// ---- The blend of the two engines ----

using basYosoLearn::BlendWeights;

// A blend by hand of a random linear model whose later places read the
// placed boats' courses and random trees of their own columns, with the
// powers given; `linearTenji` / `treesTenji`: whether each engine's
// with-exhibition model was fitted (neither: the blend has none, as a fit
// leaves it; one of them: a coefficient, or the trees, missing).
LearnModel BlendModel(const BlendWeights& pre, const BlendWeights& tenji, bool linearTenji = true,
                      bool treesTenji = true, bool onLinear = false) {
  LearnModel m = yosotest::PlacedModel(4);
  const LearnModel trees = TreeModel(true, Rows::Own);
  m.stages = basYosoLearn::BlendStages{LinearOf(m), {}, {}, {}};
  std::copy(std::begin(TreesOf(trees).pre), std::end(TreesOf(trees).pre), std::begin(TreesOf(m).pre));
  std::copy(std::begin(TreesOf(trees).tenji), std::end(TreesOf(trees).tenji), std::begin(TreesOf(m).tenji));
  BlendOf(m).pre = pre;
  BlendOf(m).tenji = tenji;
  if (!linearTenji && !treesTenji) {
    m.tenjiRaces = 0;
    BlendOf(m).tenji = BlendWeights{};
  }
  if (!linearTenji && treesTenji) LinearOf(m).tenji[1].coef.pop_back();
  if (!treesTenji) {
    for (TreeStage& st : TreesOf(m).tenji) st.booster = nullptr;
  }
  // Trees grown on the linear part's chances, as a blend is fitted now.
  if (onLinear) TreesOf(m).base = std::make_shared<const basYosoLearn::LinearStages>(LinearOf(m));
  return m;
}

// The race with the starters of `boats` only (their rows of it), in boat
// order.
RaceFeatures Starters(const RaceFeatures& race, const std::vector<int>& boats) {
  const size_t p = race.x.size() / static_cast<size_t>(race.starters);
  RaceFeatures out = race;
  out.starters = static_cast<int>(boats.size());
  out.x.clear();
  for (size_t r = 0; r < boats.size(); ++r) {
    out.boat[r] = boats[r];
    const auto from = race.x.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(boats[r]) * p);
    out.x.insert(out.x.end(), from, from + static_cast<std::ptrdiff_t>(p));
  }
  return out;
}

struct BlendCase {
  const char* name;
  bool raceTenji;           // the race's exhibition is known
  std::vector<int> boats;   // that start
  bool linearTenji = true;  // each engine's with-exhibition model fitted
  bool treesTenji = true;
  bool second = false;    // the blend predicts the race with its with-exhibition models
  bool onLinear = false;  // its trees grew on the linear part's chances
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendChancesTest : public testing::TestWithParam<BlendCase> {};

// Every order's chance by a blend is the blend of its two engines' own
// chains (each engine's part as a model of its own), to the bit, with the
// powers of the model that predicts the race; the blend is the product of
// the engines' chances given the places before, each to its power, over the
// boats left; a race's orders add up to one; the model's file gives it back
// predicting every order to the bit; and the parts of the scores to win add
// up to the blend's chances to win. Trees grown on the linear part's
// chances read them as the tree engine's do (their part the tree engine's
// model on that linear model), and their file is version 9.
TEST_P(BlendChancesTest, AreTheProductOfTheEnginesPowersOverTheBoatsLeft) {
  const BlendCase& c = GetParam();
  std::mt19937 rng(31);
  // Powers that favour neither engine the same way at the three places, nor
  // add up to one, and others with the exhibition.
  const BlendWeights pre{{0.8, 0.35, 1.4}, {0.3, 0.9, 0.2}}, tenji{{0.2, 1.1, 0.6}, {0.9, 0.4, 0.5}};
  const LearnModel m = BlendModel(pre, tenji, c.linearTenji, c.treesTenji, c.onLinear);
  ASSERT_EQ(basYosoLearn::TenjiFitted(m), c.linearTenji && c.treesTenji);
  const RaceFeatures race = Starters(RandomRace(c.raceTenji, rng), c.boats);
  const int n = race.starters;
  const BlendWeights& w = c.second ? tenji : pre;

  RaceProbabilities got, linear, trees, blended;
  basYosoLearn::ModelProbabilities(m, race, got);
  basYosoLearn::ModelProbabilities(basYosoLearn::BlendLinearPart(m), race, linear);
  basYosoLearn::ModelProbabilities(basYosoLearn::BlendTreesPart(m), race, trees);
  basYosoLearn::BlendChains(linear, trees, w, blended);
  // Each engine alone, by the models the blend predicts with.
  RaceProbabilities ownLinear, ownTrees;
  basYosoLearn::ChainProbabilities(c.second ? LinearOf(m).tenji : LinearOf(m).pre, race, ownLinear);
  learntrees::ChainProbabilities(c.second ? TreesOf(m).tenji : TreesOf(m).pre, race, ownTrees,
                                 c.onLinear ? &ownLinear : nullptr);
  ASSERT_EQ(TreesOf(basYosoLearn::BlendTreesPart(m)).base != nullptr, c.onLinear);
  ASSERT_EQ(got.starters, n);

  // The chance of `b` at a place given the places before by the powers
  // `wl` of the linear engine's chances there `l` and `wt` of the trees'
  // `t`, over the boats left `left`.
  const auto place = [](double wl, double wt, const std::vector<double>& l, const std::vector<double>& t,
                        size_t b) {
    double sum = 0;
    for (size_t k = 0; k < l.size(); ++k) sum += std::pow(l[k], wl) * std::pow(t[k], wt);
    return std::pow(l[b], wl) * std::pow(t[b], wt) / sum;
  };
  const auto all = [n] {
    std::vector<size_t> v;
    for (int k = 0; k < n; ++k) v.push_back(static_cast<size_t>(k));
    return v;
  }();
  double orders = 0;
  for (const size_t i : all) {
    EXPECT_EQ(linear.first[i], ownLinear.first[i]) << i;
    EXPECT_EQ(trees.first[i], ownTrees.first[i]) << i;
    ASSERT_EQ(got.first[i], blended.first[i]) << i;
    std::vector<double> l1, t1;
    for (const size_t k : all) l1.push_back(linear.first[k]), t1.push_back(trees.first[k]);
    const double p1 = place(w.linear[0], w.trees[0], l1, t1, i);
    EXPECT_NEAR(got.first[i], p1, 1e-12) << i;
    if (n < 2) continue;
    std::vector<size_t> left2;
    std::vector<double> l2, t2;
    for (const size_t j : all) {
      if (j == i) continue;
      left2.push_back(j);
      l2.push_back(linear.second[i][j] / linear.first[i]);
      t2.push_back(trees.second[i][j] / trees.first[i]);
    }
    for (size_t b = 0; b < left2.size(); ++b) {
      const size_t j = left2[b];
      ASSERT_EQ(got.second[i][j], blended.second[i][j]) << i << "-" << j;
      const double p2 = p1 * place(w.linear[1], w.trees[1], l2, t2, b);
      EXPECT_NEAR(got.second[i][j], p2, 1e-12) << i << "-" << j;
      if (n < 3) {
        orders += got.second[i][j];
        continue;
      }
      std::vector<size_t> left3;
      std::vector<double> l3, t3;
      for (const size_t k : all) {
        if (k == i || k == j) continue;
        left3.push_back(k);
        l3.push_back(linear.third[i][j][k] / linear.second[i][j]);
        t3.push_back(trees.third[i][j][k] / trees.second[i][j]);
      }
      for (size_t d = 0; d < left3.size(); ++d) {
        const size_t k = left3[d];
        ASSERT_EQ(got.third[i][j][k], blended.third[i][j][k]) << i << "-" << j << "-" << k;
        EXPECT_NEAR(got.third[i][j][k], p2 * place(w.linear[2], w.trees[2], l3, t3, d), 1e-12)
            << i << "-" << j << "-" << k;
        orders += got.third[i][j][k];
      }
    }
  }
  EXPECT_NEAR(orders, 1, 1e-12);
  // Not either engine's alone.
  EXPECT_NE(got.first, linear.first);
  EXPECT_NE(got.first, trees.first);

  // Its file, read back, predicts every order to the bit.
  const QByteArray file = basYosoLearn::FormatModel(m);
  if (c.linearTenji == c.treesTenji) {
    EXPECT_TRUE(
        file.startsWith(c.onLinear ? "YosoLearn\t9\nengine\tblend\n" : "YosoLearn\t6\nengine\tblend\n"));
    const LearnModel back = basYosoLearn::ParseModel(file);
    EXPECT_EQ(back.EngineKind(), Engine::Blend);
    EXPECT_EQ(basYosoLearn::FormatModel(back), file);
    RaceProbabilities again;
    basYosoLearn::ModelProbabilities(back, race, again);
    EXPECT_EQ(again.first, got.first);
    EXPECT_EQ(again.second, got.second);
    EXPECT_EQ(again.third, got.third);
  }

  // The parts of the scores to win: their softmax is the blend's chance.
  const basYosoLearn::WinTerms terms = basYosoLearn::WinContributions(m, race);
  EXPECT_EQ(terms.tenji, c.second);
  const auto width = static_cast<size_t>(terms.features) + 1;
  ASSERT_EQ(terms.terms.size(), static_cast<size_t>(n) * width);
  std::vector<double> score(static_cast<size_t>(n));
  double z = 0;
  for (const size_t r : all) {
    for (size_t k = 0; k < width; ++k) score[r] += terms.terms[r * width + k];
    z += std::exp(score[r]);
  }
  for (const size_t r : all) EXPECT_NEAR(std::exp(score[r]) / z, got.first[r], 1e-5) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendChancesTest,
    testing::Values(
        BlendCase{"before the exhibition", false, {0, 1, 2, 3, 4, 5}},
        BlendCase{"with the exhibition", true, {0, 1, 2, 3, 4, 5}, true, true, true},
        BlendCase{"four starters", false, {0, 2, 3, 5}},
        BlendCase{"four starters with the exhibition", true, {1, 2, 4, 5}, true, true, true},
        BlendCase{"two starters", false, {1, 4}},
        BlendCase{"no model with the exhibition", true, {0, 1, 2, 3, 4, 5}, false, false},
        BlendCase{"the trees without the exhibition model", true, {0, 1, 2, 3, 4, 5}, true, false},
        BlendCase{"the linear engine without the exhibition model", true, {0, 1, 2, 3, 5}, false, true},
        BlendCase{"trees on the linear part", false, {0, 1, 2, 3, 4, 5}, true, true, false, true},
        BlendCase{
            "trees on the linear part with the exhibition", true, {0, 1, 2, 3, 4, 5}, true, true, true, true},
        BlendCase{"trees on the linear part, four starters", true, {0, 2, 3, 5}, true, true, true, true},
        BlendCase{"trees on the linear part, no model with the exhibition",
                  true,
                  {0, 1, 2, 3, 4, 5},
                  false,
                  false,
                  false,
                  true}),
    [](const testing::TestParamInfo<BlendCase>& i) { return std::to_string(i.index); });

// A calibrated blend whose trees grew on its linear part's chances: its
// file (version 9, the calibration's lines as version 8 gives them) reads
// back with the same maps and the trees on that part, predicting every
// order as it did, before and with the exhibition.
TEST(BlendFileTest, ACalibratedBlendOnTheLinearPartKeepsBothInItsFile) {
  LearnModel m =
      BlendModel({{0.6, 0.5, 0.4}, {0.4, 0.5, 0.6}}, {{0.3, 0.5, 0.7}, {0.7, 0.5, 0.3}}, true, true, true);
  m.calibration.races = 5000;
  m.calibration.pre[0].slopes = {1.2, 1.3, 1.1, 1.0, 0.9, 0.8, 0.85, 0.9, 1.0};
  m.calibration.tenji[2].slopes = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 3.5};
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t9\nengine\tblend\n")) << file.left(40).toStdString();
  EXPECT_TRUE(file.contains("\ncalibrated\t5000\n"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_EQ(back.calibration, m.calibration);
  ASSERT_NE(TreesOf(basYosoLearn::BlendTreesPart(back)).base, nullptr);
  EXPECT_EQ(basYosoLearn::FormatModel(back), file);
  std::mt19937 rng(5);
  for (const bool tenji : {false, true}) {
    const RaceFeatures race = RandomRace(tenji, rng);
    RaceProbabilities p, q;
    basYosoLearn::ModelProbabilities(m, race, p);
    basYosoLearn::ModelProbabilities(back, race, q);
    EXPECT_EQ(p.first, q.first) << tenji;
    EXPECT_EQ(p.second, q.second) << tenji;
    EXPECT_EQ(p.third, q.third) << tenji;
  }
}

// A blend's explanation of a race: each boat's themes and base add up to
// its score, the engines' scores by their powers to win, whose softmax is
// the blend's chance to win, before and with the exhibition, whichever
// engine the powers favour, with trees of their own or grown on the linear
// part's chances; so is the softmax of the sums of the parts of the scores
// to win.
TEST(BlendExplainTest, TheThemesAddUpToTheScoreWhoseSoftmaxIsTheBlendsChanceToWin) {
  const std::pair<const char*, BlendWeights> powers[] = {
      {"linear-heavy", {{0.9, 0.8, 0.85}, {0.1, 0.2, 0.15}}},
      {"trees-heavy", {{0.15, 0.3, 0.2}, {0.85, 0.7, 0.8}}},
      {"sharpened", {{1.3, 1, 1}, {0.6, 0.2, 0.2}}},
  };
  for (const auto& [name, w] : powers) {
    for (const bool onLinear : {false, true}) {
      // With the exhibition the powers the other way round.
      const BlendWeights tenji{w.trees, w.linear};
      const LearnModel m = BlendModel(w, tenji, true, true, onLinear);
      const basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
      const learnexplain::RaceExplanation e = learnexplain::ExplainRace(m, senshu, false, 4);
      for (const bool second : {false, true}) {
        SCOPED_TRACE(testing::Message() << name << (onLinear ? ", trees on the linear part," : "")
                                        << (second ? " with" : " before") << " the exhibition");
        const learnexplain::Explanation& x = second ? e.tenji : e.pre;
        ASSERT_TRUE(x.known);
        EXPECT_EQ(x.tenji, second);
        RaceFeatures race;
        basYosoLearn::MakeFeatures(senshu, false, second, race, 4);
        RaceProbabilities p;
        basYosoLearn::ModelProbabilities(m, race, p);
        // The engines' own explanations, by the powers to win.
        const learnexplain::Explanation linear =
            learnexplain::Explain(basYosoLearn::BlendLinearPart(m), senshu, false, second, 4);
        const learnexplain::Explanation trees =
            learnexplain::Explain(basYosoLearn::BlendTreesPart(m), senshu, false, second, 4);
        const BlendWeights& used = second ? tenji : w;
        ASSERT_EQ(race.starters, 6);
        // And the parts of the scores to win as the model gives them.
        const basYosoLearn::WinTerms terms = basYosoLearn::WinContributions(m, race);
        EXPECT_EQ(terms.tenji, second);
        const auto width = static_cast<size_t>(terms.features) + 1;
        ASSERT_EQ(terms.terms.size(), 6 * width);
        std::array<double, 6> sums{};
        double z = 0;
        for (size_t r = 0; r < 6; ++r) {
          for (size_t k = 0; k < width; ++k) sums[r] += terms.terms[r * width + k];
          z += std::exp(sums[r]);
        }
        for (size_t r = 0; r < 6; ++r) {
          const auto boat = static_cast<size_t>(race.boat[r]);
          const learnexplain::BoatExplanation& b = x.boats[boat];
          double sum = b.base;
          for (const double t : b.themes) sum += t;
          EXPECT_NEAR(sum, b.score, 1e-9) << "row " << r;
          EXPECT_NEAR(b.score,
                      used.linear[0] * linear.boats[boat].score + used.trees[0] * trees.boats[boat].score,
                      1e-9)
              << "row " << r;
          EXPECT_NEAR(b.chance, p.first[r], 1e-6) << "row " << r;
          EXPECT_NEAR(std::exp(sums[r]) / z, p.first[r], 1e-5) << "row " << r;
        }
      }
    }
  }
}

// Trees of their own columns grown on the chances of a linear model
// (version 7): TreeModel's with PlacedModel(4)'s stages as their base; the
// later places with `surprise` or none.
LearnModel OnLinearModel(bool surprise = true) {
  LearnModel m = TreeModel(true, Rows::Own);
  TreesOf(m).base = std::make_shared<const basYosoLearn::LinearStages>(LinearOf(yosotest::PlacedModel(4)));
  for (TreeStage* s : {&TreesOf(m).pre[1], &TreesOf(m).pre[2], &TreesOf(m).tenji[1], &TreesOf(m).tenji[2]}) {
    if (!surprise) s->surprise = 0;
  }
  return m;
}

// Trees grown on a linear model's chances: at each place a boat's chance is
// the linear model's to the power one over the trees' temperature times the
// trees' own, over the boats left (as a blend of the two by those powers
// gives it), before and with the exhibition and for fewer starters. Its
// file (version 7) holds the linear model's lines and the trees', reads
// back predicting every order to the bit and writes back byte for byte;
// its explanation and its parts of the scores to win add up to its chances.
TEST(TreesOnLinearTest, ChainTheLinearChancesWithTheTreesAndSurviveTheirFile) {
  const LearnModel m = OnLinearModel(false);
  LearnModel linear = yosotest::PlacedModel(4), trees = m;
  TreesOf(trees).base = nullptr;
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t7\nengine\ttrees\n"));
  EXPECT_TRUE(file.contains("\nfeatures\ttenji\t"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  ASSERT_NE(TreesOf(back).base, nullptr);
  EXPECT_TRUE(basYosoLearn::FormatModel(back) == file);
  std::mt19937 rng(7);
  for (const bool tenji : {false, true}) {
    for (const std::vector<int>& boats : {std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{0, 2, 3, 5}}) {
      SCOPED_TRACE(testing::Message()
                   << (tenji ? "with" : "before") << " the exhibition, " << boats.size() << " starters");
      const RaceFeatures race = Starters(RandomRace(tenji, rng), boats);
      RaceProbabilities p, q, l, t, b;
      basYosoLearn::ModelProbabilities(m, race, p);
      basYosoLearn::ModelProbabilities(back, race, q);
      basYosoLearn::ModelProbabilities(linear, race, l);
      basYosoLearn::ModelProbabilities(trees, race, t);
      BlendWeights w;
      for (size_t st = 0; st < 3; ++st) {
        w.linear[st] = 1 / (tenji ? TreesOf(m).tenji : TreesOf(m).pre)[st].temperature;
        w.trees[st] = 1;
      }
      basYosoLearn::BlendChains(l, t, w, b);
      EXPECT_EQ(p.first, q.first);
      EXPECT_EQ(p.second, q.second);
      EXPECT_EQ(p.third, q.third);
      const int n = race.starters;
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(p.first[size_t(i)], b.first[size_t(i)], 1e-6) << i;
        for (int j = 0; j < n; ++j) {
          EXPECT_NEAR(p.second[size_t(i)][size_t(j)], b.second[size_t(i)][size_t(j)], 1e-6) << i << j;
          for (int k = 0; k < n; ++k)
            EXPECT_NEAR(p.third[size_t(i)][size_t(j)][size_t(k)], b.third[size_t(i)][size_t(j)][size_t(k)],
                        1e-6)
                << i << j << k;
        }
      }
      // The parts of the scores to win: the linear model's terms and the
      // trees' contributions.
      const basYosoLearn::WinTerms terms = basYosoLearn::WinContributions(m, race);
      const auto width = static_cast<size_t>(terms.features) + 1;
      ASSERT_EQ(terms.terms.size(), size_t(n) * width);
      std::vector<double> sums(size_t(n), 0.0);
      double z = 0;
      for (size_t r = 0; r < size_t(n); ++r) {
        for (size_t k = 0; k < width; ++k) sums[r] += terms.terms[r * width + k];
        z += std::exp(sums[r]);
      }
      for (size_t r = 0; r < size_t(n); ++r) EXPECT_NEAR(std::exp(sums[r]) / z, p.first[r], 1e-5) << r;
    }
  }
  const basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
  const learnexplain::RaceExplanation e = learnexplain::ExplainRace(OnLinearModel(), senshu, false, 4);
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "explained with the exhibition" : "explained before the exhibition");
    ExpectExplanationAddsUp(OnLinearModel(), senshu, second, second ? e.tenji : e.pre);
  }
}

// A blend's file written before the powers were bounded, with the powers a
// fit on the last month alone gave when that month's results were wrong
// (0.03 to win, outside today's bounds): it reads with those powers as
// written, writes back byte for byte, and predicts the chances it gave when
// it was written, before and with the exhibition, to the last bit. Its
// trees read their own columns of before the last features (37 and 40 of
// them), which the random races hold.
TEST(BlendModelFileTest, AFileWrittenBeforeReadsAndPredictsAsBefore) {
  QFile f(testsupport::TestSourcePath(u"support/golden/blend_model_v6.txt"_s));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
  const QByteArray file = f.readAll();
  const LearnModel m = basYosoLearn::ParseModel(file);
  ASSERT_EQ(m.EngineKind(), Engine::Blend);
  ASSERT_TRUE(basYosoLearn::TenjiFitted(m));
  EXPECT_EQ(BlendOf(m).pre.linear,
            (std::array<double, 3>{0.033196178439003736, 0.13819349384702156, 0.6108533575698266}));
  EXPECT_EQ(BlendOf(m).pre.trees,
            (std::array<double, 3>{0.9668038215609963, 0.8618065061529785, 0.3891466424301734}));
  EXPECT_EQ(BlendOf(m).tenji.linear[0], 0.036441784115637324);
  EXPECT_TRUE(basYosoLearn::FormatModel(m) == file);
  struct Golden {
    std::array<double, 6> first;
    double second13, third245;  // boats 2-4 as the first two; 3-5-6 in that order
  };
  const Golden golden[] = {{{0.19879138981959282, 0.15311819324905251, 0.13965938308691414,
                             0.21205287471417866, 0.15972370504323788, 0.13665445408702401},
                            0.032968734222195574,
                            0.0010390292551417273},
                           {{0.15016244306050003, 0.15244503567504214, 0.16311652224576625,
                             0.15187604311623448, 0.20242115900583135, 0.17997879689662583},
                            0.045331174379569836,
                            2.8776827165500733e-05}};
  std::mt19937 rng(93);
  for (const bool tenji : {false, true}) {
    SCOPED_TRACE(tenji ? "with the exhibition" : "before the exhibition");
    const Golden& g = golden[tenji ? 1 : 0];
    RaceProbabilities p;
    basYosoLearn::ModelProbabilities(m, RandomRace(tenji, rng), p);
    EXPECT_EQ(p.first, g.first);
    EXPECT_EQ(p.second[1][3], g.second13);
    EXPECT_EQ(p.third[2][4][5], g.third245);
  }
  // Its trees of the earlier columns explain a race too: each boat's base
  // and themes add up to its score, whose softmax is its chance to win.
  const basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
  const learnexplain::RaceExplanation e = learnexplain::ExplainRace(m, senshu, false, 4);
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "explained with the exhibition" : "explained before the exhibition");
    ExpectExplanationAddsUp(m, senshu, second, second ? e.tenji : e.pre);
  }
}

// ---- A model file refused: the trees, or the linear model of version 4 ----

// The model whose file is damaged.
enum class Written {
  Trees,     // trees of the linear model's features (version 3)
  Own,       // trees of their own columns (version 5)
  Related,   // the same whose later places read the relations
  Linear,    // a linear model whose later places read the placed courses (version 4)
  Blend,     // a blend of those and trees of their own columns (version 6)
  BlendPre,  // the same without the with-exhibition model
  OnLinear,  // trees of their own columns grown on a linear model's chances (version 7)
};

struct ModelFileCase {
  const char* name;
  QByteArray (*edit)(QByteArray);
  const char16_t* says;
  Written model = Written::Trees;
};
void PrintTo(const ModelFileCase& c, std::ostream* os) { *os << c.name; }

// The payload of the first line of trees, decoded, edited and put back.
QByteArray EditTrees(QByteArray file, const std::function<void(QByteArray&)>& edit) {
  const qsizetype line = file.indexOf("trees.pre.1\t");
  const qsizetype from = file.lastIndexOf('\t', file.indexOf('\n', line)) + 1;
  const qsizetype to = file.indexOf('\n', from);
  QByteArray trees = QByteArray::fromBase64(file.mid(from, to - from));
  edit(trees);
  return file.replace(from, to - from, trees.toBase64());
}

// The file with `text` put at the end of its line that begins with `start`,
// or in place of the line's last field when `replace`.
QByteArray AtEndOfLine(QByteArray file, const char* start, const char* text, bool replace = false) {
  const QByteArray line = "\n" + QByteArray(start);
  const qsizetype end = file.indexOf('\n', file.indexOf(line) + 1);
  const qsizetype from = replace ? file.lastIndexOf('\t', end) + 1 : end;
  return file.replace(from, end - from, text);
}

// The file's first line that begins with `start`, with its end of line.
QByteArray LineOf(const QByteArray& file, const char* start) {
  const qsizetype at = file.indexOf(start);
  return file.mid(at, file.indexOf('\n', at) + 1 - at);
}

// The file without its line that begins with `start`.
QByteArray WithoutLine(QByteArray file, const char* start) {
  const QByteArray line = "\n" + QByteArray(start);
  const qsizetype at = file.indexOf(line) + 1;
  return file.remove(at, file.indexOf('\n', at) - at + 1);
}

LearnModel WrittenModel(Written written) {
  const BlendWeights powers{{0.7, 0.8, 0.75}, {0.3, 0.2, 0.25}};
  switch (written) {
    case Written::Own: return TreeModel(true, Rows::Own);
    case Written::Related:
      return TreeModel(true, Rows::Own, 0, (1u << learntrees::RelationNames().size()) - 1);
    case Written::Linear: return yosotest::PlacedModel(3);
    case Written::Blend: return BlendModel(powers, powers);
    case Written::BlendPre: return BlendModel(powers, {}, false, false);
    case Written::OnLinear: return OnLinearModel();
    default: return TreeModel(true);
  }
}

class ModelFileRefusedTest : public testing::TestWithParam<ModelFileCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_ = basData::strFolderData;
    basData::strFolderData = dir_.path() + u'/';
    const QString db = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(db, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(db);
    frmMsgBox::SetHook([this](const QString& text, qint32, const QString&) {
      shown_ << text;
      return 1;
    });
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    basYosoLearn::InstallModel(nullptr);
    basData::strFolderData = saved_;
    yosotest::CloseRaceDatabase();
  }
  QTemporaryDir dir_;
  QString saved_;
  QStringList shown_;
};

// The file, its reason and that the soft prediction predicts are told once;
// no model is in force (the model in force before is let go), and the
// program goes on.
TEST_P(ModelFileRefusedTest, IsToldWithTheFileAndTheReasonAndTheSoftPredictionPredicts) {
  const ModelFileCase& c = GetParam();
  {
    QFile f(basYosoLearn::ModelFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.edit(basYosoLearn::FormatModel(WrittenModel(c.model))));
  }
  basYosoLearn::InstallModel(std::make_shared<const LearnModel>(TreeModel(false)));
  basYosoLearn::LoadModelReported();
  ASSERT_EQ(shown_.size(), 1);
  const QString& text = shown_[0];
  EXPECT_TRUE(text.contains(u"Race.mdb.YosoLearn.txt"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf16(c.says))) << text.toStdString();
  EXPECT_TRUE(text.contains(u"ソフト予想で予想します"_s)) << text.toStdString();
  EXPECT_FALSE(basYosoLearn::HasModel());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFileRefusedTest,
    testing::Values(
        ModelFileCase{"a bit flipped in the trees",
                      [](QByteArray b) {
                        return EditTrees(b, [](QByteArray& trees) {
                          trees[trees.size() - 40] = char(trees[trees.size() - 40] ^ 0x10);
                        });
                      },
                      u"壊れて"},
        ModelFileCase{"the trees cut short",
                      [](QByteArray b) {
                        return EditTrees(b, [](QByteArray& trees) { trees.chop(trees.size() / 3); });
                      },
                      u"長さ"},
        ModelFileCase{"trees of another format",
                      [](QByteArray b) { return EditTrees(b, [](QByteArray& trees) { trees[7] = '2'; }); },
                      u"形式ではありません"},
        ModelFileCase{"the file cut in the trees", [](QByteArray b) { return b.left(b.size() / 2); }, u""},
        ModelFileCase{"trees that are no base64",
                      [](QByteArray b) {
                        const qsizetype line = b.indexOf("trees.pre.2\t");
                        return b.replace(b.lastIndexOf('\t', b.indexOf('\n', line)) + 9, 1, "!");
                      },
                      u"符号化が壊れています"},
        ModelFileCase{"a place's trees missing",
                      [](QByteArray b) { return WithoutLine(b, "trees.tenji.2\t"); },
                      u"決定木が欠けています"},
        ModelFileCase{"trees of other features",
                      [](QByteArray b) {
                        const qsizetype at = b.indexOf("trees.pre.1\t");
                        const qsizetype tab = b.indexOf('\t', b.indexOf('\t', at) + 1);
                        return b.insert(tab + 1, "1");
                      },
                      u"特徴量の数"},
        ModelFileCase{"a later version",
                      [](QByteArray b) { return b.replace("YosoLearn\t3\n", "YosoLearn\t6\n"); }, u"版 6"},
        ModelFileCase{"trees of the linear features said to read their own columns",
                      [](QByteArray b) { return b.replace("YosoLearn\t3\n", "YosoLearn\t5\n"); },
                      u"特徴量の数"},
        ModelFileCase{"own columns: said to read the linear features",
                      [](QByteArray b) { return b.replace("YosoLearn\t5\n", "YosoLearn\t3\n"); },
                      u"特徴量の数", Written::Own},
        ModelFileCase{"own columns: trees of other features",
                      [](QByteArray b) {
                        const qsizetype at = b.indexOf("trees.tenji.3\t");
                        const qsizetype tab = b.indexOf('\t', b.indexOf('\t', at) + 1);
                        return b.insert(tab + 1, "1");
                      },
                      u"特徴量の数", Written::Own},
        ModelFileCase{"own columns: a bit flipped in the trees",
                      [](QByteArray b) {
                        return EditTrees(b, [](QByteArray& trees) {
                          trees[trees.size() - 40] = char(trees[trees.size() - 40] ^ 0x10);
                        });
                      },
                      u"壊れて", Written::Own},
        ModelFileCase{"own columns: a surprise for the first place",
                      [](QByteArray b) { return AtEndOfLine(b, "trees.pre.1\t", "\t0.5"); }, u"形が違います",
                      Written::Own},
        ModelFileCase{"own columns: a surprise below none",
                      [](QByteArray b) { return AtEndOfLine(b, "trees.tenji.3\t", "-0.5", true); }, u"範囲",
                      Written::Own},
        ModelFileCase{"a surprise in trees of the linear features",
                      [](QByteArray b) { return AtEndOfLine(b, "trees.pre.2\t", "\t0.5"); }, u"形が違います"},
        ModelFileCase{"relations: a name not known",
                      [](QByteArray b) { return b.replace("\t内側の残り艇数", "\t内側の艇数"); },
                      u"知らない列「内側の艇数」", Written::Related},
        ModelFileCase{"relations: out of their order",
                      [](QByteArray b) {
                        return b.replace("\t1着とのコース差\t2着とのコース差",
                                         "\t2着とのコース差\t1着とのコース差");
                      },
                      u"順が違います", Written::Related},
        ModelFileCase{"relations: one left out",
                      [](QByteArray b) { return b.replace("\t内側の残り艇数", ""); }, u"特徴量の数",
                      Written::Related},
        ModelFileCase{"relations: their line missing",
                      [](QByteArray b) { return WithoutLine(b, "trees.placed"); }, u"特徴量の数",
                      Written::Related},
        ModelFileCase{"relations: their line after the trees",
                      [](QByteArray b) {
                        const QByteArray line = LineOf(b, "trees.placed\t");
                        b.remove(b.indexOf(line), line.size());
                        return b.insert(b.indexOf("end\n"), line);
                      },
                      u"特徴量の数", Written::Related},
        ModelFileCase{"relations: their line twice",
                      [](QByteArray b) {
                        const QByteArray line = LineOf(b, "trees.placed\t");
                        return b.insert(b.indexOf(line), line);
                      },
                      u"二度", Written::Related},
        ModelFileCase{"own columns: a later version",
                      [](QByteArray b) { return b.replace("YosoLearn\t5\n", "YosoLearn\t6\n"); }, u"版 6",
                      Written::Own},
        ModelFileCase{"linear: placed columns of another count",
                      [](QByteArray b) { return b.replace("placed\tpre.3\t60\n", "placed\tpre.3\t61\n"); },
                      u"着順のコース列の数 61", Written::Linear},
        ModelFileCase{
            "linear: placed columns for the first place",
            [](QByteArray b) { return b.replace("placed\tpre.2\t", "placed\tpre.1\t30\nplaced\tpre.2\t"); },
            u"着順のコース列の数 30", Written::Linear},
        ModelFileCase{"linear: the placed columns twice",
                      [](QByteArray b) {
                        return b.replace("placed\ttenji.2\t30\n",
                                         "placed\ttenji.2\t30\nplaced\ttenji.2\t30\n");
                      },
                      u"二度あります", Written::Linear},
        ModelFileCase{"linear: a placed course's weight missing",
                      [](QByteArray b) { return WithoutLine(b, "tenji.3\t2着6コース×5コース\t"); },
                      u"係数が欠けています", Written::Linear},
        ModelFileCase{"linear: a placed course's weight without its columns",
                      [](QByteArray b) { return WithoutLine(b, "placed\tpre.2\t"); }, u"知らない特徴量",
                      Written::Linear},
        ModelFileCase{
            "linear: the placed courses in a file of version 2",
            [](QByteArray b) { return b.replace("YosoLearn\t4\nengine\tlinear\n", "YosoLearn\t2\n"); },
            u"読めません", Written::Linear},
        ModelFileCase{"linear: a later version",
                      [](QByteArray b) { return b.replace("YosoLearn\t4\n", "YosoLearn\t5\n"); }, u"版 5",
                      Written::Linear},
        ModelFileCase{"linear: the blend's version",
                      [](QByteArray b) { return b.replace("YosoLearn\t4\n", "YosoLearn\t6\n"); },
                      u"版 6 の線形のモデルはありません", Written::Linear},
        ModelFileCase{"blend: in a file of version 5",
                      [](QByteArray b) { return b.replace("YosoLearn\t6\n", "YosoLearn\t5\n"); },
                      u"版 5 の線形＋決定木のモデルはありません", Written::Blend},
        ModelFileCase{"blend: no powers before the exhibition",
                      [](QByteArray b) { return WithoutLine(b, "blend\tpre\t"); },
                      u"組み合わせの重みがありません", Written::Blend},
        ModelFileCase{"blend: no powers with the exhibition",
                      [](QByteArray b) { return WithoutLine(b, "blend\ttenji\t"); },
                      u"組み合わせの重みがありません", Written::Blend},
        ModelFileCase{"blend: powers of a with-exhibition model not fitted",
                      [](QByteArray b) {
                        return b.replace("\nblend\tpre\t", "\nblend\ttenji\t1\t1\t1\t0\t0\t0\nblend\tpre\t");
                      },
                      u"学習していない組み合わせの重みがあります", Written::BlendPre},
        ModelFileCase{"blend: the powers twice",
                      [](QByteArray b) {
                        const qsizetype at = b.indexOf("\nblend\tpre\t") + 1;
                        return b.insert(at, b.mid(at, b.indexOf('\n', at) - at + 1));
                      },
                      u"二度あります", Written::Blend},
        ModelFileCase{"blend: a power out of range",
                      [](QByteArray b) { return AtEndOfLine(b, "blend\tpre\t", "10.5", true); },
                      u"範囲 0 ～ 10 の外", Written::Blend},
        ModelFileCase{"blend: a power below none",
                      [](QByteArray b) { return b.replace("\nblend\ttenji\t", "\nblend\ttenji\t-"); },
                      u"範囲 0 ～ 10 の外", Written::Blend},
        ModelFileCase{"blend: a power that is no number",
                      [](QByteArray b) { return AtEndOfLine(b, "blend\ttenji\t", "nan", true); },
                      u"数値でない値 'nan'", Written::Blend},
        ModelFileCase{"blend: a power missing",
                      [](QByteArray b) {
                        const qsizetype end = b.indexOf('\n', b.indexOf("\nblend\tpre\t") + 1);
                        return b.remove(b.lastIndexOf('\t', end), end - b.lastIndexOf('\t', end));
                      },
                      u"形が違います", Written::Blend},
        ModelFileCase{"blend: a place's trees missing",
                      [](QByteArray b) { return WithoutLine(b, "trees.pre.2\t"); }, u"決定木が欠けています",
                      Written::Blend},
        ModelFileCase{"blend: the trees with the exhibition missing",
                      [](QByteArray b) { return WithoutLine(b, "trees.tenji.1\t"); }, u"決定木が欠けています",
                      Written::Blend},
        ModelFileCase{"blend: a coefficient missing",
                      [](QByteArray b) {
                        const QByteArray line =
                            "tenji.2\t" + basYosoLearn::FeatureNames(true)[5].toUtf8() + '\t';
                        return WithoutLine(b, line.constData());
                      },
                      u"係数が欠けています", Written::Blend},
        ModelFileCase{"blend: the placed courses' columns missing",
                      [](QByteArray b) { return WithoutLine(b, "placed\tpre.3\t"); }, u"知らない特徴量",
                      Written::Blend},
        ModelFileCase{"blend: in a file of version 7",
                      [](QByteArray b) { return b.replace("YosoLearn\t6\n", "YosoLearn\t7\n"); },
                      u"版 7 の線形＋決定木のモデルはありません", Written::Blend},
        ModelFileCase{"on the linear: in a file of version 5",
                      [](QByteArray b) { return b.replace("YosoLearn\t7\n", "YosoLearn\t5\n"); },
                      u"決定木のモデルに係数があります", Written::OnLinear},
        ModelFileCase{"on the linear: in a file of version 6",
                      [](QByteArray b) { return b.replace("YosoLearn\t7\n", "YosoLearn\t6\n"); },
                      u"版 6 の決定木のモデルはありません", Written::OnLinear},
        ModelFileCase{"on the linear: a coefficient missing",
                      [](QByteArray b) {
                        const QByteArray line =
                            "pre.1\t" + basYosoLearn::FeatureNames(false)[3].toUtf8() + '\t';
                        return WithoutLine(b, line.constData());
                      },
                      u"係数が欠けています", Written::OnLinear},
        ModelFileCase{"on the linear: a place's trees missing",
                      [](QByteArray b) { return WithoutLine(b, "trees.tenji.3\t"); }, u"決定木が欠けています",
                      Written::OnLinear}),
    [](const testing::TestParamInfo<ModelFileCase>& i) { return std::to_string(i.index); });

// ---- Walking forward ----

// The first model's features that the trees read as they are (each one of
// their own columns), but those WalkRaces always draws its places by.
const std::vector<size_t>& PlainFeatures() {
  static const std::vector<size_t> found = [] {
    const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
    std::vector<size_t> out;
    for (const QString& column : learntrees::ColumnNames(false)) {
      const auto at = static_cast<size_t>(std::find(names.begin(), names.end(), column) - names.begin());
      if (at < names.size() && at != 12 && at != 20 && at != 30) out.push_back(at);
    }
    return out;
  }();
  return found;
}

// Generated races of the first model's features (of the second's, known
// with the exhibition, when `tenji`), `perMonth` a month from January to
// May 2024: the winner by a softmax of two of the first model's features,
// with `product` times the product of two others (which no linear score
// expresses) and `spread` times each of ten more (a linear score that trees
// only come near), the later places by another.
std::vector<basYosoLearn::FitRace> WalkRaces(int perMonth = 300, double product = 0, double spread = 0,
                                             bool tenji = false) {
  std::mt19937 rng(11);
  std::vector<basYosoLearn::FitRace> races;
  const size_t p = basYosoLearn::FeatureNames(tenji).size();
  // A first model's feature in the race's rows.
  const auto column = [tenji](size_t k) {
    return tenji ? static_cast<size_t>(basYosoLearn::PreColumns()[k]) : k;
  };
  std::vector<size_t> plain;
  for (const size_t k : PlainFeatures()) plain.push_back(column(k));
  for (int month = 1; month <= 5; ++month) {
    for (int k = 0; k < perMonth; ++k) {
      basYosoLearn::FitRace r;
      r.date = vt::ToSerial(2024, month, 1 + k % 28);
      r.lngRaceID = static_cast<qint32>(r.date) * 100 + k % 100;
      r.features = RandomRace(tenji, rng);
      std::vector<double> w;
      for (size_t b = 0; b < 6; ++b) {
        const float* x = r.features.x.data() + b * p;
        double score = x[column(12)] + 0.5 * x[column(20)] + product * x[plain.at(0)] * x[plain.at(1)];
        for (size_t f = 2; f < 12; ++f) score += spread * x[plain.at(f)];
        w.push_back(std::exp(score));
      }
      std::vector<int> left{0, 1, 2, 3, 4, 5};
      for (size_t st = 0; st < 3; ++st) {
        std::vector<double> v;
        for (int b : left)
          v.push_back(st == 0 ? w[static_cast<size_t>(b)]
                              : std::exp(r.features.x[static_cast<size_t>(b) * p + column(30)]));
        const size_t at = static_cast<size_t>(std::discrete_distribution<int>(v.begin(), v.end())(rng));
        r.place[st] = left[at];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
      }
      races.push_back(std::move(r));
    }
  }
  return races;
}

struct ChangedMonth {
  const char* name;
  int month;                 // whose results are changed
  std::array<bool, 3> same;  // March's, April's and May's models as before
  Engine engine = Engine::Trees;
};
void PrintTo(const ChangedMonth& c, std::ostream* os) { *os << c.name; }

class LearnWalkTest : public testing::TestWithParam<ChangedMonth> {
 protected:
  struct Quiet : basYosoLearn::FitProgress {
    void Step(int, int) override {}
    bool Cancelled() override { return false; }
  };
  // The model files of March, April and May, each fitted on the two months
  // before it by the engine.
  static std::vector<QByteArray> Models(const std::vector<basYosoLearn::FitRace>& races, Engine engine) {
    std::vector<basYosoLearn::WalkMonth> months =
        basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 5, 31), 2);
    Quiet quiet;
    basYosoLearn::FitWalkForward(months, races, quiet, 100, engine);
    std::vector<QByteArray> out;
    for (const basYosoLearn::WalkMonth& m : months) {
      EXPECT_NE(m.model, nullptr);
      if (m.model) out.push_back(basYosoLearn::FormatModel(*m.model));
    }
    return out;
  }
};

// A month's results changed leave the models of the months up to it, its
// own included, byte for byte as they were: no month is fitted on itself
// nor on a month after it.
TEST_P(LearnWalkTest, AMonthsResultsChangeOnlyTheModelsOfTheMonthsAfterIt) {
  const ChangedMonth& c = GetParam();
  std::vector<basYosoLearn::FitRace> races = WalkRaces();
  const std::vector<QByteArray> before = Models(races, c.engine);
  for (basYosoLearn::FitRace& r : races) {
    if (vt::Month(r.date) == c.month) std::rotate(r.place.begin(), r.place.begin() + 1, r.place.end());
  }
  const std::vector<QByteArray> after = Models(races, c.engine);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(after.size(), 3u);
  const QByteArray engine = "engine\t" + basYosoLearn::EngineName(c.engine).toUtf8();
  EXPECT_TRUE(before[0].contains(engine));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(before[i] == after[i], c.same[i]) << "month " << i + 3;
}

INSTANTIATE_TEST_SUITE_P(Cases, LearnWalkTest,
                         testing::Values(ChangedMonth{"April", 4, {true, true, false}},
                                         ChangedMonth{"May", 5, {true, true, true}},
                                         ChangedMonth{"AprilLinear", 4, {true, true, false}, Engine::Linear},
                                         ChangedMonth{"MayLinear", 5, {true, true, true}, Engine::Linear},
                                         ChangedMonth{"AprilBlend", 4, {true, true, false}, Engine::Blend},
                                         ChangedMonth{"MayBlend", 5, {true, true, true}, Engine::Blend}),
                         [](const testing::TestParamInfo<ChangedMonth>& i) {
                           return std::string(i.param.name);
                         });

// ---- The fit ----

struct CountSteps : basYosoLearn::FitProgress {
  void Step(int done, int total) override {
    last = done;
    all = total;
  }
  bool Cancelled() override { return stopAt >= 0 && last >= stopAt; }
  int last = 0, all = 0, stopAt = -1;
};

// The tree engine's trees grow on the months before the last, on the
// chances of a linear model fitted on them; the last month's races fit
// the temperatures, on the chances of the linear engine's model of the
// whole period: the last month's results changed leave every tree as it
// was and move the temperatures and that linear model. Its figures are
// those of the month.
TEST(LearnEngineFitTest, TheTreesGrowBeforeTheLastMonthWhichFitsTheirTemperatures) {
  const qint16 indicator = basData::intYosoIndicator;
  basData::intYosoIndicator = 1;  // ◎ the likeliest winner
  std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31), Engine::Trees};
  CountSteps steps;
  basYosoLearn::FitReport report;
  const LearnModel m = basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races), steps, report);
  EXPECT_EQ(m.EngineKind(), Engine::Trees);
  EXPECT_EQ(steps.last, steps.all);
  EXPECT_EQ(report.learned.races, 800);
  EXPECT_GT(report.learned.winHit, 0.2);
  EXPECT_LT(report.learned.logLikelihood, 0);
  EXPECT_EQ(m.holdoutRaces, 800);
  // The later places grow on the relations fitted now, which the file names.
  EXPECT_EQ(TreesOf(m).pre[0].relations, 0u);
  for (int st = 1; st < 3; ++st) EXPECT_EQ(TreesOf(m).pre[st].relations, learntrees::FittedRelations()) << st;
  EXPECT_TRUE(basYosoLearn::FormatModel(m).contains("\ntrees.placed\t1着とのコース差\t"));
  basData::intYosoIndicator = indicator;
  basYosoLearn::FitReport linearReport;
  const LearnModel linear =
      basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races), Engine::Linear, steps, linearReport);
  ASSERT_NE(TreesOf(m).base, nullptr);
  for (int st = 0; st < 3; ++st)
    EXPECT_EQ(TreesOf(m).base->pre[st].coef, LinearOf(linear).pre[st].coef) << st;
  // A few of the month's results changed: the temperatures move, within
  // the range the trees' own months keep them in (a month's every result
  // wrong sends them to its edge, KeepsTheTemperaturesOfAMonthWalkedForward).
  for (size_t k = 0; k < races.size(); k += 5) {
    basYosoLearn::FitRace& r = races[k];
    if (vt::Month(r.date) == 5) std::rotate(r.place.begin(), r.place.begin() + 1, r.place.end());
  }
  const LearnModel again = basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races), steps, report);
  ASSERT_NE(TreesOf(again).base, nullptr);
  EXPECT_NE(TreesOf(again).base->pre[0].coef, TreesOf(m).base->pre[0].coef);
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(TreesOf(again).pre[st].booster->Save(), TreesOf(m).pre[st].booster->Save()) << st;
    EXPECT_NE(TreesOf(again).pre[st].temperature, TreesOf(m).pre[st].temperature) << st;
  }
}

TEST(LearnEngineFitTest, AStopEndsTheTreesFitWithItsReason) {
  const std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  CountSteps steps;
  steps.stopAt = 40;
  basYosoLearn::FitReport report;
  const auto data =
      basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31), Engine::Trees}, races);
  const auto [number, text] = testsupport::Raised([&] { basYosoLearn::FitModel(*data, steps, report); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"学習を中止しました。"_s);
  EXPECT_LT(steps.last, steps.all / 2);
}

// The trees grown, their temperatures are fitted on the month kept out
// (some seconds on a month of real races) before anything else asks for a
// stop: a stop asked for once the last tree has grown ends the fit there,
// with its reason, and no model is offered.
TEST(LearnEngineFitTest, AStopAskedForAsTheTreesEndStopsTheTemperatureFit) {
  const std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  const auto data =
      basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31), Engine::Trees}, races);
  // While the trees grow, each look at the stop follows a step of the bar;
  // the first look with no step before it is the temperature fit's, and is
  // told to stop.
  struct StopAfterGrowth final : basYosoLearn::FitProgress {
    void Step(int, int) override {
      stepped = true;
      ++steps;
    }
    bool Cancelled() override {
      const bool stop = steps > 0 && !stepped;
      stepped = false;
      if (stop) ++told;
      return stop;
    }
    bool stepped = false;
    int steps = 0, told = 0;
  } progress;
  basYosoLearn::FitReport report;
  const auto [number, text] = testsupport::Raised([&] { basYosoLearn::FitModel(*data, progress, report); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"学習を中止しました。"_s);
  EXPECT_EQ(progress.told, 1);
  EXPECT_GT(progress.steps, 0) << "the trees grew without a step of the bar";
}

// ---- The blend's fit ----

// The blend's weights are fitted after both engines' fits, in the last
// part of the bar: it is full only once the blend is fitted, and a stop
// asked for while the weights are fitted ends the fit with its reason, as a
// stop during the engines' fits does (no model of any engine offered).
TEST(LearnBlendFitTest, TheWeightsFitStepsTheBarAndStopsWhenAsked) {
  const std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  const auto data = basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)}, races);
  // The steps told full, and a stop once past nine tenths when asked.
  struct Steps final : CountSteps {
    void Step(int done, int total) override {
      CountSteps::Step(done, total);
      if (done >= total) ++full;
    }
    bool Cancelled() override {
      return stop && 10 * static_cast<qint64>(last) > 9 * static_cast<qint64>(all);
    }
    int full = 0;
    bool stop = false;
  };
  basYosoLearn::EngineFits fits;
  Steps whole;
  basYosoLearn::FitEngines(*data, whole, fits);
  EXPECT_EQ(whole.last, whole.all);
  EXPECT_EQ(whole.full, 1) << "the bar was full before the blend was fitted";

  Steps stopped;
  stopped.stop = true;
  const auto [number, text] = testsupport::Raised([&] { basYosoLearn::FitEngines(*data, stopped, fits); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"学習を中止しました。"_s);
  EXPECT_LT(stopped.last, stopped.all);
}

// Every `step`-th race predicted by a fitted blend: every order as the blend
// of the linear model and the trees fitted with it (by the powers of the
// model that predicts the race), and as `back`, its file read back, to the
// bit.
void ExpectBlendOfItsEngines(const LearnModel& blend, const LearnModel& back, const LearnModel& linear,
                             const LearnModel& trees, const std::vector<basYosoLearn::FitRace>& races,
                             size_t step = 97) {
  // The blend's chances before its calibration are its engines' before
  // theirs, blended.
  const auto plain = [](LearnModel m) {
    m.calibration = {};
    return m;
  };
  const LearnModel plainBlend = plain(blend), plainLinear = plain(linear), plainTrees = plain(trees);
  for (size_t k = 0; k < races.size(); k += step) {
    const RaceFeatures& race = races[k].features;
    RaceProbabilities p, q, l, t, b, r;
    basYosoLearn::ModelProbabilities(blend, race, p);
    basYosoLearn::ModelProbabilities(back, race, q);
    basYosoLearn::ModelProbabilities(plainBlend, race, r);
    basYosoLearn::ModelProbabilities(plainLinear, race, l);
    basYosoLearn::ModelProbabilities(plainTrees, race, t);
    const bool second = race.tenji && basYosoLearn::TenjiFitted(blend);
    basYosoLearn::BlendChains(l, t, second ? BlendOf(blend).tenji : BlendOf(blend).pre, b);
    ASSERT_EQ(r.third, b.third) << k;
    ASSERT_EQ(p.first, q.first) << k;
    ASSERT_EQ(p.second, q.second) << k;
    ASSERT_EQ(p.third, q.third) << k;
  }
}

// The three engines fitted on one reading: the linear model and the trees
// as each is fitted alone, and their blend, which holds them both (the
// same trees, grown on that linear model's chances); each with its figures
// of the month kept out. The blend's file gives it back predicting every
// order to the bit, and a fit of the blend alone gives the same model and
// figures.
TEST(LearnBlendFitTest, FitEnginesGivesTheThreeModelsAndTheirFigures) {
  const qint16 indicator = basData::intYosoIndicator;
  basData::intYosoIndicator = 1;  // ◎ the likeliest winner
  const std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  const auto data = basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)}, races);
  CountSteps steps;
  basYosoLearn::EngineFits fits;
  basYosoLearn::FitEngines(*data, steps, fits);
  EXPECT_EQ(steps.last, steps.all);
  const Engine engines[] = {Engine::Linear, Engine::Trees, Engine::Blend};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(basYosoLearn::EngineName(engines[k]).toStdString());
    const LearnModel& m = fits.models[k];
    const basYosoLearn::FitReport& r = fits.reports[k];
    EXPECT_EQ(m.EngineKind(), engines[k]);
    EXPECT_EQ(r.learned.races, 800);
    EXPECT_EQ(m.holdoutRaces, 800);
    EXPECT_EQ(m.holdoutLogLikelihood, r.learned.logLikelihood);
    EXPECT_GT(r.learned.winHit, 0.2);
    EXPECT_LT(r.learned.logLikelihood, 0);
    EXPECT_EQ(r.calibration.size(), 10u);
  }
  const LearnModel& blend = fits.models[2];
  // The linear model fitted on the whole period, and the tree engine's
  // trees grown on its chances, the blend's too.
  EXPECT_EQ(blend.races, 4000);
  EXPECT_EQ(fits.reports[2].races, 4000);
  ASSERT_NE(TreesOf(blend).base, nullptr);
  ASSERT_NE(TreesOf(fits.models[1]).base, nullptr);
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(LinearOf(blend).pre[st].coef, LinearOf(fits.models[0]).pre[st].coef) << st;
    EXPECT_EQ(TreesOf(fits.models[1]).base->pre[st].coef, LinearOf(fits.models[0]).pre[st].coef) << st;
    EXPECT_EQ(TreesOf(blend).base->pre[st].coef, LinearOf(fits.models[0]).pre[st].coef) << st;
    ASSERT_TRUE(TreesOf(blend).pre[st].booster) << st;
    EXPECT_EQ(TreesOf(blend).pre[st].booster, TreesOf(fits.models[1]).pre[st].booster) << st;
    const auto at = static_cast<size_t>(st);
    EXPECT_GT(BlendOf(blend).pre.linear[at], 0) << st;
    EXPECT_LT(BlendOf(blend).pre.linear[at], 1) << st;
    EXPECT_DOUBLE_EQ(BlendOf(blend).pre.linear[at] + BlendOf(blend).pre.trees[at], 1) << st;
  }

  const QByteArray file = basYosoLearn::FormatModel(blend);
  EXPECT_TRUE(file.startsWith("YosoLearn\t9\nengine\tblend\n"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_EQ(basYosoLearn::FormatModel(back), file);
  ExpectBlendOfItsEngines(blend, back, fits.models[0], basYosoLearn::BlendTreesPart(blend), races);

  basYosoLearn::FitReport alone;
  const LearnModel fitted = basYosoLearn::FitModel(*data, Engine::Blend, steps, alone);
  EXPECT_TRUE(basYosoLearn::FormatModel(fitted) == file);
  EXPECT_EQ(alone.learned.winHit, fits.reports[2].learned.winHit);
  EXPECT_EQ(alone.learned.logLikelihood, fits.reports[2].learned.logLikelihood);
  basData::intYosoIndicator = indicator;
}

// A blend fitted on races known with the exhibition has the
// with-exhibition model of both engines, and powers of its own for it; its
// file gives it back predicting every order to the bit, before and with
// the exhibition.
TEST(LearnBlendFitTest, ABlendWithTheExhibitionModelSurvivesItsFile) {
  const std::vector<basYosoLearn::FitRace> races = WalkRaces(800, 0, 0, true);
  const auto data = basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)}, races);
  CountSteps steps;
  basYosoLearn::EngineFits fits;
  basYosoLearn::FitEngines(*data, steps, fits);
  const LearnModel& blend = fits.models[2];
  ASSERT_TRUE(basYosoLearn::TenjiFitted(blend));
  EXPECT_EQ(blend.tenjiRaces, 4000);
  EXPECT_NE(BlendOf(blend).tenji.linear, BlendOf(blend).pre.linear);
  for (size_t st = 0; st < 3; ++st) {
    EXPECT_DOUBLE_EQ(BlendOf(blend).tenji.linear[st] + BlendOf(blend).tenji.trees[st], 1) << st;
    EXPECT_TRUE(TreesOf(blend).tenji[st].booster) << st;
  }
  const QByteArray file = basYosoLearn::FormatModel(blend);
  EXPECT_TRUE(file.contains("\nblend\ttenji\t"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_TRUE(basYosoLearn::FormatModel(back) == file);
  const LearnModel trees = basYosoLearn::BlendTreesPart(blend);
  ExpectBlendOfItsEngines(blend, back, fits.models[0], trees, races);
  // The same races before their exhibition: the first models'.
  std::vector<basYosoLearn::FitRace> before;
  for (size_t k = 0; k < races.size(); k += 97) {
    basYosoLearn::FitRace& r = before.emplace_back(races[k]);
    r.features.tenji = false;
    std::vector<float> x;
    const size_t q = basYosoLearn::FeatureNames(true).size();
    for (size_t b = 0; b < 6; ++b) {
      for (const int c : basYosoLearn::PreColumns())
        x.push_back(r.features.x[b * q + static_cast<size_t>(c)]);
    }
    r.features.x = std::move(x);
  }
  ExpectBlendOfItsEngines(blend, back, fits.models[0], trees, before, 1);
}

// A month kept out of one race: whatever its result, every engine, the
// blend too, measures it with the same chances (the calibration's tenths
// hold its six boats' chances one by one), and its figure is the chance of
// its winner among them: no part of a model that measures a race, neither
// the blend's powers nor its engines, was fitted on that race's result.
TEST(LearnBlendFitTest, TheMonthKeptOutIsMeasuredByModelsThatNeverSawItsResults) {
  std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  const auto may = std::find_if(races.begin(), races.end(),
                                [](const basYosoLearn::FitRace& r) { return vt::Month(r.date) == 5; });
  races.erase(may + 1, races.end());
  const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)};
  std::array<std::array<std::vector<double>, 3>, 2> chances;  // by result, by engine
  for (size_t run = 0; run < 2; ++run) {
    if (run == 1)
      std::rotate(races.back().place.begin(), races.back().place.begin() + 1, races.back().place.end());
    CountSteps steps;
    basYosoLearn::EngineFits fits;
    basYosoLearn::FitEngines(*basYosoLearn::MakeFitData(spec, races), steps, fits);
    for (size_t k = 0; k < 3; ++k) {
      const basYosoLearn::FitReport& r = fits.reports[k];
      ASSERT_EQ(r.learned.races, 1) << k;
      double winner = 0;
      for (const basYosoLearn::CalibrationRow& row : r.calibration) {
        if (row.races == 0) continue;
        ASSERT_EQ(row.races, 1);
        chances[run][k].push_back(row.predicted);
        if (row.observed == 1) winner = row.predicted;
      }
      ASSERT_EQ(chances[run][k].size(), 6u) << k;
      EXPECT_NEAR(std::accumulate(chances[run][k].begin(), chances[run][k].end(), 0.0), 1, 1e-9) << k;
      EXPECT_NEAR(r.learned.logLikelihood, std::log(winner), 1e-12) << k;
    }
  }
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(chances[0][k], chances[1][k]) << "engine " << k;
}

// The blend's power of the linear engine to win, fitted on the month kept
// out (with fewer than 3000 races before each earlier month, on that month
// alone), falls below the equal weight it is drawn towards when the trees
// read a pattern the linear engine cannot express, and rises above it when
// the pattern is linear, where the trees grown on the linear engine's
// chances add little but noise; either way within the bounds, and the
// blend reads the month better than the engine it leans away from.
// (Unbounded and drawn towards three quarters, with trees of their own
// over other draws of the races, the first stayed below 0.1 and the second
// between 0.85 and 0.9.)
struct PowerCase {
  const char* name;
  double product, spread;  // of the winner's score (WalkRaces)
  double low, high;        // the linear engine's power to win lies between
};
void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class BlendPowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(BlendPowerTest, LeansToTheEngineThatReadsTheRaces) {
  const PowerCase& c = GetParam();
  const auto data = basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)},
                                              WalkRaces(800, c.product, c.spread));
  CountSteps steps;
  basYosoLearn::EngineFits fits;
  basYosoLearn::FitEngines(*data, steps, fits);
  const double w = BlendOf(fits.models[2]).pre.linear[0];
  EXPECT_GT(w, c.low);
  EXPECT_LT(w, c.high);
  const double linear = fits.reports[0].learned.logLikelihood, trees = fits.reports[1].learned.logLikelihood;
  EXPECT_GT(fits.reports[2].learned.logLikelihood, std::min(linear, trees));
  EXPECT_EQ(linear < trees, w < 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendPowerTest,
                         testing::Values(PowerCase{"a product only the trees read", 2, 0, 0.2 - 1e-12, 0.4},
                                         PowerCase{"a linear score of many features", 0, 0.6, 0.5,
                                                   0.8 + 1e-12}),
                         [](const testing::TestParamInfo<PowerCase>& i) { return std::to_string(i.index); });

// One month of the window whose results are wrong (first and second
// swapped in each race) moves the blend's powers little: they are fitted on
// each of the last three months apart (each by engines fitted before it)
// and the median kept, each drawn towards equal weights and within
// [0.2, 0.8]. The last month damaged (the month the powers of the engines
// kept are fitted on), every power stays within the bounds and within 0.1
// of the undamaged window's; fitted on that month alone, unbounded and drawn
// towards three quarters, the linear engine's power went from 0.82 to 0 to
// win and from 0.80 to 0.15 at second place. Either month before it
// damaged also trains the last month's engines, which no weighting mends:
// within 0.2 (each moved some 0.14 at second place); the earliest of the
// three is read by the engines of the months before the last, fitted before
// it. (Those engines fitted on that month as well read it as if unseen and
// moved the undamaged window's powers: the later months damaged then moved
// them 0.21 to win and 0.28 at second place.) So are the temperatures
// and surprises of the blend's trees: tempered on the last month alone, a
// damaged one sent the first place's temperature to its bound, and the
// blend read the next month worse than its linear engine alone.
// Each place's temperature and surprise of the first model's trees of
// `damaged` near those of `clean`.
void ExpectTemperaturesNear(const basYosoLearn::TreeStages& damaged, const basYosoLearn::TreeStages& clean) {
  for (size_t st = 0; st < 3; ++st) {
    SCOPED_TRACE(testing::Message() << "the tree engine's place " << st + 1);
    ASSERT_TRUE(damaged.pre[st].booster && clean.pre[st].booster);
    EXPECT_NEAR(damaged.pre[st].temperature, clean.pre[st].temperature, 0.3);
    EXPECT_NEAR(damaged.pre[st].surprise, clean.pre[st].surprise, 0.2);
  }
}

struct DamagedCase {
  int month;  // whose results are damaged
  double tolerance;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << "month " << c.month; }

class BlendDamagedMonthTest : public testing::TestWithParam<DamagedCase> {
 protected:
  // 1500 races a month: 3000 or more before March, April and May.
  static std::vector<basYosoLearn::FitRace> Races() { return WalkRaces(1500, 0.7, 0.2); }
  // The trees engine's model and the blend's, fitted on the window.
  struct Fitted {
    basYosoLearn::LearnModel trees, blend;
  };
  static Fitted Fit(const std::vector<basYosoLearn::FitRace>& races) {
    CountSteps steps;
    basYosoLearn::EngineFits fits;
    const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)};
    basYosoLearn::FitEngines(*basYosoLearn::MakeFitData(spec, races), steps, fits);
    return {fits.models[1], fits.models[2]};
  }
  // The window with the month of the case damaged, fitted.
  static Fitted Damaged() {
    std::vector<basYosoLearn::FitRace> races = Races();
    for (basYosoLearn::FitRace& r : races) {
      if (vt::Month(r.date) == GetParam().month) std::swap(r.place[0], r.place[1]);
    }
    return Fit(races);
  }
  // The undamaged window's models, the same for every case: fitted once
  // for the suite.
  static void SetUpTestSuite() { clean_ = Fit(Races()); }
  static inline Fitted clean_;
};

TEST_P(BlendDamagedMonthTest, MovesThePowersAndTheTreesTemperaturesLittle) {
  const BlendWeights& clean = BlendOf(clean_.blend).pre;
  const Fitted fitted = Damaged();
  const BlendWeights& damaged = BlendOf(fitted.blend).pre;
  for (size_t st = 0; st < 3; ++st) {
    SCOPED_TRACE(testing::Message() << "place " << st + 1);
    for (const BlendWeights* w : {&clean, &damaged}) {
      EXPECT_GE(w->linear[st], 0.2);
      EXPECT_LE(w->linear[st], 0.8);
      EXPECT_DOUBLE_EQ(w->linear[st] + w->trees[st], 1);
    }
    EXPECT_NEAR(damaged.linear[st], clean.linear[st], GetParam().tolerance);
  }
  // The trees' temperatures and surprises, tempered on the last month,
  // are kept within a margin of those of the earlier months' trees: a
  // damaged last month sends the trees engine's own temperature of first
  // place to its bound (0.86 to 8) and of second place to 5.1; the blend's
  // move to 1.03 and 1.16. The months before it damaged train the trees
  // kept, whose temperatures on the last month then rightly move (0.86 to
  // 0.65 or 0.69 for the trees engine, to 0.73 or 0.72 for the blend).
  const basYosoLearn::TreeStages& before = BlendOf(clean_.blend).trees;
  const basYosoLearn::TreeStages& after = BlendOf(fitted.blend).trees;
  for (size_t st = 0; st < 3; ++st) {
    SCOPED_TRACE(testing::Message() << "the trees of place " << st + 1);
    EXPECT_NEAR(after.pre[st].temperature, before.pre[st].temperature, 0.3);
    EXPECT_NEAR(after.pre[st].surprise, before.pre[st].surprise, 0.2);
  }
  // The tree engine's own temperatures and surprises, tempered on the last
  // month, are kept within a margin of those its trees take on the months
  // they grew on: a damaged last month moved them from 1.0 to 8 at first
  // place before. The months before it damaged train its trees and linear
  // model, whose temperatures then rightly move.
  if (GetParam().month == 5) {
    ExpectTemperaturesNear(fitted.trees.stages.get<basYosoLearn::TreeStages>(),
                           clean_.trees.stages.get<basYosoLearn::TreeStages>());
  }
}

// The same of the tree engine's model of a month walked forward, the last
// month of its fit period damaged.
TEST(TreeEngineDamagedMonthTest, KeepsTheTemperaturesOfAMonthWalkedForward) {
  const auto june = [](std::vector<basYosoLearn::FitRace> races) {
    std::vector<basYosoLearn::WalkMonth> months =
        basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 6, 1), vt::ToSerial(2024, 6, 30), 5);
    CountSteps steps;
    basYosoLearn::FitWalkForward(months, races, steps, 100, Engine::Trees);
    EXPECT_NE(months[0].model, nullptr);
    return months[0].model ? months[0].model->stages.get<basYosoLearn::TreeStages>()
                           : basYosoLearn::TreeStages{};
  };
  std::vector<basYosoLearn::FitRace> races = WalkRaces(1500, 0.7, 0.2);
  const basYosoLearn::TreeStages clean = june(races);
  for (basYosoLearn::FitRace& r : races) {
    if (vt::Month(r.date) == 5) std::swap(r.place[0], r.place[1]);
  }
  ExpectTemperaturesNear(june(races), clean);
}

INSTANTIATE_TEST_SUITE_P(Months, BlendDamagedMonthTest,
                         testing::Values(DamagedCase{5, 0.1}, DamagedCase{4, 0.2}, DamagedCase{3, 0.2}),
                         [](const testing::TestParamInfo<DamagedCase>& i) {
                           return "month" + std::to_string(i.param.month);
                         });

// The engine proposed after the three engines' fits: the best figure of the
// month kept out when it leads the engine in force's by more than the
// margin, else the engine in force; an engine without figures is never
// proposed, and none in force gives way to the best.
TEST(ProposedEngineTest, IsTheBestOnlyByMoreThanTheMargin) {
  struct Case {
    const char* name;
    std::array<double, 3> figures;  // winner's log-likelihood by engine; 0: no races measured
    size_t current, proposed;
  };
  const double m = basYosoLearn::kProposeMargin;
  const Case cases[] = {
      {"the current one is best", {-1.20, -1.21, -1.205}, 0, 0},
      {"a lead of more than the margin", {-1.20, -1.21, -1.20 + 1.5 * m}, 0, 2},
      {"a lead within the margin", {-1.20, -1.21, -1.20 + 0.5 * m}, 0, 0},
      {"the best of two leads", {-1.21 + 1.2 * m, -1.21, -1.21 + 2 * m}, 1, 2},
      {"the trees in force, the linear engine ahead", {-1.19, -1.20, -1.22}, 1, 0},
      {"an engine without figures", {-1.20, 0, -1.21}, 2, 0},
      {"the current one without figures", {-1.22, -1.21, 0}, 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<basYosoLearn::FitReport> reports(3);
    for (size_t e = 0; e < 3; ++e) {
      reports[e].learned.races = c.figures[e] == 0 ? 0 : 4600;
      reports[e].learned.logLikelihood = c.figures[e];
    }
    EXPECT_EQ(basYosoLearn::ProposedEngine(reports, c.current), c.proposed) << c.name;
  }
}

// ---- The same fit on any number of threads ----

// The passes over the races add them up in parts cut by the races alone,
// in the parts' order, and the places of the trees and of their
// temperatures are each worked on one thread whichever: a fit on one
// thread and the same fit on two or eight give each engine's model file
// byte for byte, and the month kept out's figures to the last bit (a
// two-core machine read other figures than an eight-core one when the
// parts were one a thread). The races without the exhibition, and those
// known with it (the second model fitted beside the first).
class SameFitOnAnyThreadsTest : public testing::TestWithParam<Engine> {};

TEST_P(SameFitOnAnyThreadsTest, GivesTheSameModelFileAndFigures) {
  struct Fit {
    QByteArray file;
    basYosoLearn::FitReport report;
  };
  const auto fit = [](const std::vector<basYosoLearn::FitRace>& races, int threads) {
    const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31), GetParam(),
                                     threads};
    CountSteps steps;
    Fit out;
    out.file = basYosoLearn::FormatModel(
        basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races), steps, out.report));
    return out;
  };
  for (const bool tenji : {false, true}) {
    SCOPED_TRACE(tenji ? "known with the exhibition" : "without the exhibition");
    // Four months fitted (the fewest races a fit takes) and one kept out.
    const std::vector<basYosoLearn::FitRace> races = WalkRaces(760, 0, 0, tenji);
    const Fit one = fit(races, 1);
    const basYosoLearn::LearnModel model = basYosoLearn::ParseModel(one.file);
    ASSERT_EQ(model.EngineKind(), GetParam());
    ASSERT_EQ(model.tenjiRaces > 0, tenji);
    ASSERT_EQ(one.report.learned.races, 760);
    for (const int threads : {2, 8}) {
      const Fit other = fit(races, threads);
      EXPECT_TRUE(other.file == one.file) << threads << " threads";
      EXPECT_EQ(other.report.learned.logLikelihood, one.report.learned.logLikelihood) << threads;
      EXPECT_EQ(other.report.learned.winHit, one.report.learned.winHit) << threads;
      EXPECT_EQ(other.report.learned.firstTrifectaHit, one.report.learned.firstTrifectaHit) << threads;
    }
  }
}

// Walked forward, three months fitted on one thread or on two (two months
// side by side, then the third on both) give the same model files.
TEST_P(SameFitOnAnyThreadsTest, WalkedForwardGivesTheSameModelFiles) {
  const std::vector<basYosoLearn::FitRace> races = WalkRaces(300);
  const auto walk = [&races](int threads) {
    std::vector<basYosoLearn::WalkMonth> months =
        basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 5, 31), 2);
    CountSteps steps;
    basYosoLearn::FitWalkForward(months, races, steps, 100, GetParam(), threads);
    std::vector<QByteArray> files;
    for (const basYosoLearn::WalkMonth& m : months) {
      EXPECT_NE(m.model, nullptr);
      if (m.model) files.push_back(basYosoLearn::FormatModel(*m.model));
    }
    return files;
  };
  const std::vector<QByteArray> one = walk(1);
  ASSERT_EQ(one.size(), 3u);
  const std::vector<QByteArray> two = walk(2);
  ASSERT_EQ(two.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(two[k] == one[k]) << "month " << k + 3;
}

INSTANTIATE_TEST_SUITE_P(Engines, SameFitOnAnyThreadsTest,
                         testing::Values(Engine::Linear, Engine::Trees, Engine::Blend),
                         [](const testing::TestParamInfo<Engine>& i) {
                           return basYosoLearn::EngineName(i.param).toStdString();
                         });

}  // namespace
