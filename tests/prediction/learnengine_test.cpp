// The learned prediction's tree engine in the model: its chances, its model
// file, and the refusal of a model file (trees of either kind of rows, or a
// linear model of version 4) that is damaged or of another version, after which the learned mode
// predicts as the soft one; the walk forward of either engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/boostedtrees.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/basYosoLearn.h"
#include "prediction/learnexplain.h"
#include "prediction/learntrees.h"
#include "support/learnmodels.h"
#include "support/raised.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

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
  for (size_t k = 0; k < race.x.size(); ++k)
    race.x[k] = names[k % p].endsWith(u"不明"_s) ? (unknown(rng) ? 1.f : 0.f) : z(rng);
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

// What the trees of a model read: the linear model's features, or their
// own columns.
enum class Rows { Linear, Own };

// The features an earlier version's models lack, the last of today's list:
// none, the racer's recent form, or the form and the race's lineup.
constexpr int kLacking[] = {0, basYosoLearn::kFormFeatures,
                            basYosoLearn::kFormFeatures + basYosoLearn::kLineupFeatures};

// A tree model of random trees; over the linear model's features, of a
// model fitted on today's features but the last `lacking` (those added
// since).
LearnModel TreeModel(bool tenji, Rows rows = Rows::Linear, int lacking = 0) {
  LearnModel m;
  m.engine = Engine::Trees;
  m.datFrom = 45300;
  m.datTo = 45389;
  m.races = 12000;
  m.tenjiRaces = tenji ? 9000 : 0;
  m.holdoutRaces = 3000;
  m.holdoutWinHit = 0.57;
  m.holdoutLogLikelihood = -1.2;
  for (int model = 0; model < (tenji ? 2 : 1); ++model) {
    const int p = rows == Rows::Own
                      ? learntrees::OwnLayout(model == 1).features
                      : static_cast<int>(basYosoLearn::FeatureNames(model == 1).size()) - lacking;
    for (int st = 0; st < 3; ++st) {
      TreeStage& s = model == 0 ? m.treePre[st] : m.treeTenji[st];
      s.features = p;
      s.own = rows == Rows::Own;
      s.temperature = 0.8 + 0.1 * st + 0.5 * model;
      // The later places' temperatures grow after an outsider's win (in
      // files of the trees' own columns).
      if (rows == Rows::Own && st > 0) s.surprise = 0.2 * st + 0.1 * model;
      const auto seed = static_cast<unsigned>(10 * model + st);
      std::mt19937 rng(seed);
      const vt::trees::Table own = s.own ? OwnRows(model == 1, st, 40, rng) : vt::trees::Table{};
      s.booster = RandomTrees(learntrees::Columns(p, st), seed, s.own ? &own : nullptr);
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
  EXPECT_EQ(back.engine, Engine::Trees);
  EXPECT_EQ(back.tenjiRaces, m.tenjiRaces);
  EXPECT_EQ(back.holdoutWinHit, m.holdoutWinHit);
  for (bool tenji : {false, true}) {
    const RaceFeatures race = RandomRace(tenji, rng);
    RaceProbabilities p, q;
    basYosoLearn::ModelProbabilities(m, race, p);
    basYosoLearn::ModelProbabilities(back, race, q);
    // The winner as the library scores the six rows of the model that
    // reads the race's features.
    const TreeStage& win = tenji ? m.treeTenji[0] : m.treePre[0];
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
  const std::vector<double> lib = LibraryChances(pre.treePre[0], rows, 6);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(p.first[i], lib[i], 1e-9);
}

// A tree model fitted before the racer's recent form, or before the race's
// lineup and the form, were read (its file holds fewer features) is read,
// and its trees score a race from the features they were grown on, the
// first of today's list, which kept their places: every place's chances are
// the library's own scores of those columns, through PreColumns for the
// first model on a race known with the exhibition, and its parts of the
// winner's score add up to the score.
TEST(LearnEngineTest, ATreeModelWithoutTheNewerFeaturesPredictsOnItsOwn) {
  std::mt19937 rng(12);
  for (const int lacking : {kLacking[1], kLacking[2]}) {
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
        const int p = static_cast<int>(basYosoLearn::FeatureNames(second).size()) - lacking;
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
        const TreeStage(&stages)[3] = second ? model->treeTenji : model->treePre;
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
  for (int st = 1; st < 3; ++st) plain.treePre[st].surprise = plain.treeTenji[st].surprise = 0;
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
      const TreeStage(&stages)[3] = second ? m.treeTenji : m.treePre;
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

// The parts of each starter's score, by either engine, add up to the score
// whose softmax is its chance to win.
// A race explained by a tree model: by its trees' parts, which add up to
// each boat's score and give the model's own chances; a model fitted before
// the race's lineup or the racer's form were read too, by the features it
// reads; and trees of their own columns.
TEST(LearnEngineTest, ATreeModelExplainsARaceByItsTrees) {
  const std::pair<Rows, int> kinds[] = {
      {Rows::Linear, kLacking[0]}, {Rows::Linear, kLacking[1]}, {Rows::Linear, kLacking[2]}, {Rows::Own, 0}};
  for (const auto& [rows, lacking] : kinds) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(rows) << " lacking " << lacking);
    const LearnModel m = basYosoLearn::ParseModel(basYosoLearn::FormatModel(TreeModel(false, rows, lacking)));
    const basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
    const learnexplain::Explanation e = learnexplain::Explain(m, senshu, false, false, 4);
    ASSERT_TRUE(e.known);
    RaceFeatures race;
    basYosoLearn::MakeFeatures(senshu, false, false, race, 4);
    RaceProbabilities p;
    basYosoLearn::ModelProbabilities(m, race, p);
    for (int r = 0; r < race.starters; ++r) {
      const learnexplain::BoatExplanation& b =
          e.boats[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
      EXPECT_NEAR(b.chance, p.first[static_cast<size_t>(r)], 1e-6) << "row " << r;
      double sum = b.base;
      for (double t : b.themes) sum += t;
      EXPECT_NEAR(sum, b.score, 1e-9) << "row " << r;
    }
  }
}

TEST(LearnEngineTest, TheContributionsOfEitherEngineAddUpToTheChances) {
  std::mt19937 rng(9);
  LearnModel linear;
  std::normal_distribution<double> z(0, 0.3);
  linear.tenjiRaces = basYosoLearn::kMinFitRaces;
  for (bool tenji : {false, true}) {
    for (auto& st : tenji ? linear.tenji : linear.pre) {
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
  for (auto& st : m.pre) st.coef.assign(basYosoLearn::FeatureNames(false).size(), 0.5);
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t2\nperiod\t"));
  EXPECT_FALSE(file.contains("engine"));
  EXPECT_EQ(basYosoLearn::ParseModel(file).engine, Engine::Linear);
}

// ---- A model file refused: the trees, or the linear model of version 4 ----

struct ModelFileCase {
  const char* name;
  QByteArray (*edit)(QByteArray);
  const char16_t* says;
  bool linear = false;  // a linear model whose later places read the placed courses (version 4)
  bool own = false;     // trees of their own columns (version 5)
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

// The file without its line that begins with `start`.
QByteArray WithoutLine(QByteArray file, const char* start) {
  const QByteArray line = "\n" + QByteArray(start);
  const qsizetype at = file.indexOf(line) + 1;
  return file.remove(at, file.indexOf('\n', at) - at + 1);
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
    f.write(c.edit(basYosoLearn::FormatModel(c.linear ? yosotest::PlacedModel(3)
                                                      : TreeModel(true, c.own ? Rows::Own : Rows::Linear))));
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
                      u"特徴量の数", false, true},
        ModelFileCase{"own columns: trees of other features",
                      [](QByteArray b) {
                        const qsizetype at = b.indexOf("trees.tenji.3\t");
                        const qsizetype tab = b.indexOf('\t', b.indexOf('\t', at) + 1);
                        return b.insert(tab + 1, "1");
                      },
                      u"特徴量の数", false, true},
        ModelFileCase{"own columns: a bit flipped in the trees",
                      [](QByteArray b) {
                        return EditTrees(b, [](QByteArray& trees) {
                          trees[trees.size() - 40] = char(trees[trees.size() - 40] ^ 0x10);
                        });
                      },
                      u"壊れて", false, true},
        ModelFileCase{"own columns: a surprise for the first place",
                      [](QByteArray b) { return AtEndOfLine(b, "trees.pre.1\t", "\t0.5"); }, u"形が違います",
                      false, true},
        ModelFileCase{"own columns: a surprise below none",
                      [](QByteArray b) { return AtEndOfLine(b, "trees.tenji.3\t", "-0.5", true); }, u"範囲",
                      false, true},
        ModelFileCase{"a surprise in trees of the linear features",
                      [](QByteArray b) { return AtEndOfLine(b, "trees.pre.2\t", "\t0.5"); }, u"形が違います"},
        ModelFileCase{"own columns: a later version",
                      [](QByteArray b) { return b.replace("YosoLearn\t5\n", "YosoLearn\t6\n"); }, u"版 6",
                      false, true},
        ModelFileCase{"linear: placed columns of another count",
                      [](QByteArray b) { return b.replace("placed\tpre.3\t60\n", "placed\tpre.3\t61\n"); },
                      u"着順のコース列の数 61", true},
        ModelFileCase{
            "linear: placed columns for the first place",
            [](QByteArray b) { return b.replace("placed\tpre.2\t", "placed\tpre.1\t30\nplaced\tpre.2\t"); },
            u"着順のコース列の数 30", true},
        ModelFileCase{"linear: the placed columns twice",
                      [](QByteArray b) {
                        return b.replace("placed\ttenji.2\t30\n",
                                         "placed\ttenji.2\t30\nplaced\ttenji.2\t30\n");
                      },
                      u"二度あります", true},
        ModelFileCase{"linear: a placed course's weight missing",
                      [](QByteArray b) { return WithoutLine(b, "tenji.3\t2着6コース×5コース\t"); },
                      u"係数が欠けています", true},
        ModelFileCase{"linear: a placed course's weight without its columns",
                      [](QByteArray b) { return WithoutLine(b, "placed\tpre.2\t"); }, u"知らない特徴量",
                      true},
        ModelFileCase{
            "linear: the placed courses in a file of version 2",
            [](QByteArray b) { return b.replace("YosoLearn\t4\nengine\tlinear\n", "YosoLearn\t2\n"); },
            u"読めません", true},
        ModelFileCase{"linear: a later version",
                      [](QByteArray b) { return b.replace("YosoLearn\t4\n", "YosoLearn\t5\n"); }, u"版 5",
                      true}),
    [](const testing::TestParamInfo<ModelFileCase>& i) { return std::to_string(i.index); });

// ---- Walking forward ----

// Generated races of the first model's features, `perMonth` a month from
// January to May 2024: the winner by a softmax of two of the features, the later
// places by another.
std::vector<basYosoLearn::FitRace> WalkRaces(int perMonth = 300) {
  std::mt19937 rng(11);
  std::vector<basYosoLearn::FitRace> races;
  const size_t p = basYosoLearn::FeatureNames(false).size();
  for (int month = 1; month <= 5; ++month) {
    for (int k = 0; k < perMonth; ++k) {
      basYosoLearn::FitRace r;
      r.date = vt::ToSerial(2024, month, 1 + k % 28);
      r.lngRaceID = static_cast<qint32>(r.date) * 100 + k % 100;
      r.features = RandomRace(false, rng);
      std::vector<double> w;
      for (size_t b = 0; b < 6; ++b)
        w.push_back(std::exp(r.features.x[b * p + 12] + 0.5 * r.features.x[b * p + 20]));
      std::vector<int> left{0, 1, 2, 3, 4, 5};
      for (size_t st = 0; st < 3; ++st) {
        std::vector<double> v;
        for (int b : left)
          v.push_back(st == 0 ? w[static_cast<size_t>(b)]
                              : std::exp(r.features.x[static_cast<size_t>(b) * p + 30]));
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
                                         ChangedMonth{"MayLinear", 5, {true, true, true}, Engine::Linear}),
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

// The trees grow on the months before the last, whose races fit only the
// temperatures: the last month's results changed leave every tree as it
// was and move the temperatures. Its figures are those of the month.
TEST(LearnEngineFitTest, TheTreesGrowBeforeTheLastMonthWhichFitsTheirTemperatures) {
  const qint16 indicator = basData::intYosoIndicator;
  basData::intYosoIndicator = 1;  // ◎ the likeliest winner
  std::vector<basYosoLearn::FitRace> races = WalkRaces(800);
  const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31), Engine::Trees};
  CountSteps steps;
  basYosoLearn::FitReport report;
  const LearnModel m = basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races), steps, report);
  EXPECT_EQ(m.engine, Engine::Trees);
  EXPECT_EQ(steps.last, steps.all);
  EXPECT_EQ(report.learned.races, 800);
  EXPECT_GT(report.learned.winHit, 0.2);
  EXPECT_LT(report.learned.logLikelihood, 0);
  EXPECT_EQ(m.holdoutRaces, 800);
  basData::intYosoIndicator = indicator;
  for (basYosoLearn::FitRace& r : races) {
    if (vt::Month(r.date) == 5) std::rotate(r.place.begin(), r.place.begin() + 1, r.place.end());
  }
  const LearnModel again = basYosoLearn::FitModel(*basYosoLearn::MakeFitData(spec, races), steps, report);
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(again.treePre[st].booster->Save(), m.treePre[st].booster->Save()) << st;
    EXPECT_NE(again.treePre[st].temperature, m.treePre[st].temperature) << st;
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

}  // namespace
