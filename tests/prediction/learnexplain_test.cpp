// The explanation of the learned prediction: every feature has a theme,
// the themes add up to the boat's score (linear and trees), and the chances
// they give are those the prediction gives.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>

#include "common/globals.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/features.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/scoringsettings.h"
#include "support/learnmodels.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;
using basYosoLearn::LearnModel;
using learnexplain::Explanation;
using yosotest::LinearOf;

TEST(LearnExplainTest, EveryFeatureOfBothModelsHasATheme) {
  for (const bool tenji : {false, true}) {
    const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
    for (const QString& name : names)
      EXPECT_GE(learnexplain::ThemeOf(name), 0) << "no theme for " << name.toStdString();
    EXPECT_EQ(learnexplain::FeatureThemes(tenji).size(), names.size());
    // And every column of the trees' own.
    const std::vector<QString>& columns = learntrees::ColumnNames(tenji);
    for (const QString& name : columns)
      EXPECT_GE(learnexplain::ThemeOf(name), 0) << "no theme for the column " << name.toStdString();
    EXPECT_EQ(learnexplain::ColumnThemes(tenji).size(), columns.size());
  }
}

struct ThemeCase {
  const char16_t* feature;
  int theme;
};
void PrintTo(const ThemeCase& c, std::ostream* os) { *os << QString::fromUtf16(c.feature).toStdString(); }

class ThemeOfTest : public testing::TestWithParam<ThemeCase> {};

TEST_P(ThemeOfTest, AFeatureIsCountedInTheThemeOfItsFigure) {
  EXPECT_EQ(learnexplain::ThemeOf(QString::fromUtf16(GetParam().feature)), GetParam().theme);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ThemeOfTest,
    testing::Values(ThemeCase{u"コース4", learnexplain::kCourseVenue},
                    ThemeCase{u"当地勝率不明", learnexplain::kCourseVenue},
                    ThemeCase{u"固定コース3", learnexplain::kConditions},
                    ThemeCase{u"級A1", learnexplain::kRacerForm},
                    ThemeCase{u"1コース×勝率", learnexplain::kRacerForm},
                    ThemeCase{u"2コース×展示タイム", learnexplain::kStartTenji},
                    ThemeCase{u"F回数", learnexplain::kStartTenji},
                    ThemeCase{u"モーター二連率不明", learnexplain::kMotorBoat},
                    ThemeCase{u"ボート二連率", learnexplain::kMotorBoat},
                    ThemeCase{u"1コース×場07", learnexplain::kCourseVenue},
                    ThemeCase{u"内隣の勝率", learnexplain::kCourseVenue},
                    ThemeCase{u"外隣の平均Sタイミング", learnexplain::kStartTenji},
                    ThemeCase{u"1コース×他艇のA級の数", learnexplain::kConditions},
                    ThemeCase{u"1コース×風速", learnexplain::kConditions},
                    ThemeCase{u"1コース×風波不明", learnexplain::kConditions},
                    // The trees' own columns of a value.
                    ThemeCase{u"コース", learnexplain::kCourseVenue},
                    ThemeCase{u"場", learnexplain::kCourseVenue}, ThemeCase{u"級", learnexplain::kRacerForm},
                    ThemeCase{u"進入固定", learnexplain::kConditions},
                    ThemeCase{u"他艇のA級の数", learnexplain::kConditions},
                    // A feature nobody has placed: no theme (and the test above fails for it).
                    ThemeCase{u"気温", -1}, ThemeCase{u"不明", -1}, ThemeCase{u"場7", -1}));

using yosotest::RandomModel;

void ExpectAddsUp(const Explanation& e) {
  ASSERT_TRUE(e.known);
  for (size_t i = 0; i < 6; ++i) {
    const learnexplain::BoatExplanation& b = e.boats[i];
    if (!b.starter) continue;
    double sum = b.base;
    for (double t : b.themes) sum += t;
    EXPECT_NEAR(sum, b.score, 1e-9) << "boat " << i + 1;
  }
}

TEST(LearnExplainTest, TheLinearThemesAddUpToTheScoreAndGiveThePredictedChances) {
  const LearnModel model = RandomModel(7);
  basData::intYosoIndicator = 1;
  for (const bool tenji : {false, true}) {
    basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
    senshu[3].Ketsujo = true;  // boat 4 does not start
    if (!tenji) {
      for (auto& s : senshu) s.TenjiTime = basYosoCommon::NullInt();
    }
    ASSERT_EQ(basYosoLearn::UsesTenjiModel(model, senshu), tenji);
    const learnexplain::RaceExplanation e = learnexplain::ExplainRace(model, senshu, true, 0);
    ExpectAddsUp(e.pre);
    EXPECT_FALSE(e.pre.tenji);
    EXPECT_EQ(e.tenji.known, tenji);
    // Whether the race has had its exhibition, for the table to say why the
    // second explains nothing before it.
    EXPECT_EQ(e.exhibition, tenji);
    const Explanation& used = tenji ? e.tenji : e.pre;
    if (tenji) ExpectAddsUp(e.tenji);
    // What moved the scores from the race's mean adds up to nothing over the starters.
    std::array<double, learnexplain::kThemeCount> total{};
    for (const learnexplain::BoatExplanation& b : used.boats) {
      for (int t = 0; t < learnexplain::kThemeCount; ++t) total[size_t(t)] += b.themes[size_t(t)];
    }
    for (double t : total) EXPECT_NEAR(t, 0, 1e-9);
    EXPECT_FALSE(used.boats[3].starter);

    basYosoLearn::CalcYosoLearn(model, senshu, true, 0, prediction::IndicatorInForce());
    for (size_t i = 0; i < 6; ++i) {
      if (i == 3) continue;
      EXPECT_NEAR(used.boats[i].chance, senshu[i].Kakuritsu1.value(), 1e-9) << "boat " << i + 1;
    }
  }
}

// With its chances calibrated a model's explanation still adds up to its
// scores, and their softmax (and that of the terms to win) is the chance
// it predicts, which the calibration moved.
TEST(LearnExplainTest, ACalibratedModelExplainsTheChancesItPredicts) {
  LearnModel model = RandomModel(7);
  model.calibration.races = 1000;
  model.calibration.pre[0].slopes = {1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 0.9, 0.8, 0.7};
  model.calibration.tenji[0].slopes = {0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4};
  LearnModel plain = model;
  plain.calibration = {};
  for (const bool tenji : {false, true}) {
    basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
    senshu[3].Ketsujo = true;
    if (!tenji) {
      for (auto& s : senshu) s.TenjiTime = basYosoCommon::NullInt();
    }
    const learnexplain::RaceExplanation e = learnexplain::ExplainRace(model, senshu, true, 0);
    const Explanation& used = tenji ? e.tenji : e.pre;
    ExpectAddsUp(used);
    basYosoCommon::YosoSenshuArray before = senshu;
    basYosoLearn::CalcYosoLearn(model, senshu, true, 0, prediction::IndicatorInForce());
    basYosoLearn::CalcYosoLearn(plain, before, true, 0, prediction::IndicatorInForce());
    basYosoLearn::RaceFeatures race;
    basYosoLearn::MakeFeatures(senshu, true, tenji, race, 0);
    const basYosoLearn::WinTerms terms = basYosoLearn::WinContributions(model, race);
    std::vector<double> sums;
    double total = 0;
    for (int r = 0; r < race.starters; ++r) {
      double v = 0;
      for (int k = 0; k <= terms.features; ++k) v += terms.terms[size_t(r * (terms.features + 1) + k)];
      sums.push_back(std::exp(v));
      total += sums.back();
    }
    double moved = 0;
    for (int r = 0; r < race.starters; ++r) {
      const size_t b = size_t(race.boat[size_t(r)]);
      EXPECT_NEAR(used.boats[b].chance, senshu[b].Kakuritsu1.value(), 1e-9) << "boat " << b + 1;
      EXPECT_NEAR(sums[size_t(r)] / total, senshu[b].Kakuritsu1.value(), 1e-9) << "boat " << b + 1;
      moved = std::max(moved, std::abs(senshu[b].Kakuritsu1.value() - before[b].Kakuritsu1.value()));
    }
    EXPECT_GT(moved, 0.005) << tenji;
  }
}

TEST(LearnExplainTest, AModelOfOneFeatureMovesItsThemeOnly) {
  // On the motor's win rate only: the motor's theme holds the whole move,
  // the best motor's boat above the mean, the others nothing.
  const auto model = yosotest::OneFeatureModel(u"モーター勝率"_s, 0.5);
  basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
  const Explanation e = learnexplain::Explain(*model, senshu, false, false, 0);
  ASSERT_TRUE(e.known);
  double mean = 0;
  for (const auto& s : senshu) mean += s.MotorShoritsu.value() / 100.0 / 6;
  for (size_t i = 0; i < 6; ++i) {
    const learnexplain::BoatExplanation& b = e.boats[i];
    for (int t = 0; t < learnexplain::kThemeCount; ++t) {
      if (t == learnexplain::kMotorBoat) {
        EXPECT_NEAR(b.themes[size_t(t)], 0.5 * (senshu[i].MotorShoritsu.value() / 100.0 - mean), 1e-5);
      } else {
        EXPECT_EQ(b.themes[size_t(t)], 0) << learnexplain::ThemeCaption(t).toStdString();
      }
    }
  }
}

TEST(LearnExplainTest, AModelWithoutItsSecondExplainsBeforeTheExhibitionOnly) {
  LearnModel model = RandomModel(3);
  model.tenjiRaces = 0;  // the with-exhibition model not fitted
  const learnexplain::RaceExplanation e =
      learnexplain::ExplainRace(model, yosotest::MakeSampleRace(), false, 0);
  EXPECT_TRUE(e.pre.known);
  EXPECT_FALSE(e.tenji.known);
  EXPECT_TRUE(e.exhibition);  // not for want of the exhibition
  // A model of another set of features explains nothing.
  LinearOf(model).pre[0].coef.pop_back();
  EXPECT_FALSE(learnexplain::Explain(model, yosotest::MakeSampleRace(), false, false, 0).known);
}

// ---- The trees

// Generated races of six boats with three features: the course (1 for
// course 1), a strength and noise; the winner drawn from a softmax of
// 1.2 for course 1 plus the strength.
constexpr int kFeatures = 3;

std::vector<basYosoLearn::FitRace> MakeRaces(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> z;
  std::vector<basYosoLearn::FitRace> out;
  for (int k = 0; k < count; ++k) {
    basYosoLearn::FitRace race;
    basYosoLearn::RaceFeatures& f = race.features;
    f.starters = 6;
    f.x.assign(6 * kFeatures, 0.f);
    std::vector<double> w(6);
    for (int r = 0; r < 6; ++r) {
      f.boat[size_t(r)] = r;
      f.x[size_t(r * kFeatures)] = r == 0 ? 1.f : 0.f;
      f.x[size_t(r * kFeatures + 1)] = z(rng);
      f.x[size_t(r * kFeatures + 2)] = z(rng);
      w[size_t(r)] = std::exp(f.x[size_t(r * kFeatures + 1)] + (r == 0 ? 1.2 : 0));
    }
    std::discrete_distribution<int> d(w.begin(), w.end());
    race.place = {d(rng), -1, -1};
    out.push_back(std::move(race));
  }
  return out;
}

TEST(LearnExplainTreesTest, TheThemesAddUpToTheTreesOwnScore) {
  const std::vector<basYosoLearn::FitRace> races = MakeRaces(600, 11);
  std::vector<const basYosoLearn::FitRace*> pointers;
  for (const auto& r : races) pointers.push_back(&r);
  learntrees::TreeSettings settings;
  settings.rounds = 40;
  learntrees::TreeStage stage;
  ASSERT_TRUE(learntrees::FitStage(
      pointers, 0, learntrees::Layout{kFeatures}, settings, 1, [](int) { return true; }, stage));
  stage.temperature = 1.3;
  const std::vector<int> themes = {learnexplain::kCourseVenue, learnexplain::kRacerForm,
                                   learnexplain::kConditions};
  double course = 0, noise = 0;
  for (basYosoLearn::FitRace& race : MakeRaces(10, 12)) {
    race.features.boat = {0, 2, 1, 3, 4, 5};  // the rows are boats 1, 3, 2, ...
    const Explanation e = learnexplain::ExplainTrees(stage, race.features, themes);
    ExpectAddsUp(e);
    // The trees' own scores of the rows, as the chances read them.
    const vt::trees::Table rows{6, kFeatures, race.features.x};
    const std::vector<float> s = stage.booster->Scores(rows);
    // Each feature's own share as the library gives it, in its theme.
    const std::vector<float> shares = stage.booster->Contributions(rows);
    std::array<double, 6> first{};
    learntrees::StageChances(stage, race.features, {}, first, 1);
    for (int r = 0; r < 6; ++r) {
      const learnexplain::BoatExplanation& b = e.boats[size_t(race.features.boat[size_t(r)])];
      EXPECT_NEAR(b.score, s[size_t(r)] / stage.temperature, 1e-4) << "row " << r;
      for (int k = 0; k < kFeatures; ++k) {
        EXPECT_NEAR(b.themes[size_t(themes[size_t(k)])],
                    shares[size_t(r * (kFeatures + 1) + k)] / stage.temperature, 1e-6)
            << "row " << r << " feature " << k;
      }
      EXPECT_NEAR(b.base, shares[size_t(r * (kFeatures + 1) + kFeatures)] / stage.temperature, 1e-6);
      EXPECT_NEAR(b.chance, first[size_t(r)], 1e-5) << "row " << r;
      course += std::abs(b.themes[learnexplain::kCourseVenue]);
      noise += std::abs(b.themes[learnexplain::kConditions]);
      EXPECT_EQ(b.themes[learnexplain::kStartTenji], 0);
    }
  }
  // The course moved the scores more than the noise did.
  EXPECT_GT(course, noise);
}

}  // namespace
