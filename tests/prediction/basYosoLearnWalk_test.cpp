// The learned prediction walking forward: the months of a test and the
// months each is fitted on, the fit of every month from one reading of the
// races, a model for one thread that leaves the model in force alone, and
// ◎ of the fit's figures marked as the race card marks it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <future>
#include <random>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/walkforward.h"
#include "prediction/raceprediction.h"
#include "prediction/scoringsettings.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/learnmodels.h"
#include "support/raised.h"
#include "support/testsession.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using yosotest::LinearOf;

namespace {

using basYosoLearn::WalkMonth;

struct MonthsCase {
  const char* name;
  double from, to;
  int fitMonths;
  // month tested (from, to), fitted (from, to)
  std::vector<std::array<double, 4>> months;
};
void PrintTo(const MonthsCase& c, std::ostream* os) { *os << c.name; }

class WalkMonthsTest : public testing::TestWithParam<MonthsCase> {};

TEST_P(WalkMonthsTest, EachMonthIsFittedOnTheWholeMonthsJustBeforeIt) {
  const MonthsCase& c = GetParam();
  const std::vector<WalkMonth> months = basYosoLearn::WalkForwardMonths(c.from, c.to, c.fitMonths);
  ASSERT_EQ(months.size(), c.months.size());
  for (size_t i = 0; i < months.size(); ++i) {
    const WalkMonth& m = months[i];
    EXPECT_EQ(m.datFrom, c.months[i][0]) << i;
    EXPECT_EQ(m.datTo, c.months[i][1]) << i;
    EXPECT_EQ(m.fitFrom, c.months[i][2]) << i;
    EXPECT_EQ(m.fitTo, c.months[i][3]) << i;
    // Never a day of the month predicted, nor after it.
    EXPECT_LT(m.fitTo, vt::DateSerial(vt::Year(m.datFrom), vt::Month(m.datFrom), 1)) << i;
    EXPECT_EQ(m.model, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkMonthsTest,
                         testing::Values(MonthsCase{"parts of three months",
                                                    vt::ToSerial(2024, 5, 10),
                                                    vt::ToSerial(2024, 7, 5),
                                                    3,
                                                    {{vt::ToSerial(2024, 5, 10), vt::ToSerial(2024, 5, 31),
                                                      vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 4, 30)},
                                                     {vt::ToSerial(2024, 6, 1), vt::ToSerial(2024, 6, 30),
                                                      vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 5, 31)},
                                                     {vt::ToSerial(2024, 7, 1), vt::ToSerial(2024, 7, 5),
                                                      vt::ToSerial(2024, 4, 1), vt::ToSerial(2024, 6, 30)}}},
                                         MonthsCase{"one day, a year of fit across the new year",
                                                    vt::ToSerial(2024, 1, 20),
                                                    vt::ToSerial(2024, 1, 20),
                                                    12,
                                                    {{vt::ToSerial(2024, 1, 20), vt::ToSerial(2024, 1, 20),
                                                      vt::ToSerial(2023, 1, 1), vt::ToSerial(2023, 12, 31)}}},
                                         MonthsCase{"a leap February",
                                                    vt::ToSerial(2024, 3, 1),
                                                    vt::ToSerial(2024, 3, 31),
                                                    1,
                                                    {{vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 3, 31),
                                                      vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 2, 29)}}}),
                         [](const testing::TestParamInfo<MonthsCase>& i) { return std::to_string(i.index); });

// Another model for a race: the model in force stays for every other
// race, on every thread; a null model means the soft method, and a mode
// other than the learned one takes no model.
TEST(RaceMethodTest, AnotherModelLeavesTheModelInForce) {
  const auto inForce = yosotest::OneFeatureModel(u"勝率"_s, 1.0);
  const auto mine = yosotest::OneFeatureModel(u"勝率"_s, -1.0);
  const qint16 mode = basData::intYosoMode;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  basYosoLearn::InstallModel(inForce);
  const auto other = prediction::MakePredictor(prediction::SettingsWithModel(prediction::ChosenMode(), mine));
  EXPECT_EQ(other->Model(), mine);
  EXPECT_FALSE(other->ScoresSoft());
  EXPECT_EQ(basYosoLearn::CurrentModel(), inForce);
  EXPECT_EQ(
      std::async(std::launch::async, [] { return testsupport::StoredSession()->PredictorOf()->Model(); })
          .get(),
      inForce);
  EXPECT_TRUE(prediction::MakePredictor(prediction::SettingsWithModel(prediction::ChosenMode(), nullptr))
                  ->ScoresSoft());
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  EXPECT_EQ(prediction::MakePredictor(prediction::SettingsWithModel(prediction::ChosenMode(), mine))->Model(),
            nullptr);
  EXPECT_FALSE(
      prediction::MakePredictor(prediction::SettingsWithModel(prediction::ChosenMode(), mine))->ScoresSoft());
  basData::intYosoMode = mode;
  basYosoLearn::InstallModel(nullptr);
}

// ◎ of the fit's figures is the boat the race card marks ◎, whatever the
// prediction index: the chance to win, to come in the first two or three.
TEST(MarkedStarterTest, IsTheRaceCardsMarkForEveryIndicator) {
  std::mt19937 rng(70);
  std::normal_distribution<double> normal(0.0, 0.6);
  basYosoLearn::LearnModel model;
  for (int st = 0; st < 3; ++st) {
    for (double& c :
         LinearOf(model).pre[st].coef = std::vector<double>(basYosoLearn::FeatureNames(false).size()))
      c = normal(rng);
    for (double& c :
         LinearOf(model).tenji[st].coef = std::vector<double>(basYosoLearn::FeatureNames(true).size()))
      c = normal(rng);
  }
  model.tenjiRaces = basYosoLearn::kMinFitRaces;  // the with-exhibition model counts as fitted
  const qint16 saved = basData::intYosoIndicator;
  int differ = 0;
  for (int race = 0; race < 300; ++race) {
    yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
    basYosoLearn::RaceFeatures f;
    basYosoLearn::MakeFeatures(g.senshu, false, basYosoLearn::TenjiKnown(g.senshu), f, 0);
    if (f.starters < 2) continue;
    basYosoLearn::RaceProbabilities p;
    basYosoLearn::ChainProbabilities(f.tenji ? LinearOf(model).tenji : LinearOf(model).pre, f, p);
    std::array<int, 4> marked{};
    for (const qint16 indicator : {1, 2, 3}) {
      basData::intYosoIndicator = indicator;
      basYosoCommon::YosoSenshuArray s = g.senshu;
      basYosoLearn::CalcYosoLearn(model, s, false, 0, prediction::IndicatorInForce());
      int honmei = -1;
      for (int k = 0; k < f.starters; ++k) {
        if (s[static_cast<size_t>(f.boat[static_cast<size_t>(k)])].YosoJuni == 1) honmei = k;
      }
      marked[static_cast<size_t>(indicator)] = basYosoLearn::MarkedStarter(p);
      EXPECT_EQ(marked[static_cast<size_t>(indicator)], honmei)
          << "race " << race << " indicator " << indicator;
    }
    if (marked[1] != marked[3]) ++differ;
  }
  basData::intYosoIndicator = saved;
  // The indices do mark different boats: the test tells them apart.
  EXPECT_GT(differ, 10);
}

// The fit's ◎ figure on the month kept out is the race card's: boat 1 wins
// 40 % of the races (boat 2 second), boat 2 30 % (boat 3 second), boat 3
// 30 % (boat 2 second): ◎ by the chance to win is boat 1 (wins 40 %), by
// the chance to come in the first two boat 2 (wins 30 %).
TEST(LearnFitModelTest, TheWinFigureOfTheMonthKeptOutFollowsThePredictionIndex) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  const std::vector<std::array<int, 3>> firstTwo = {{40, 1, 2}, {30, 2, 3}, {30, 3, 2}};
  walktest::WriteWinnerMonths(path, {{2024, 1, 0, 9, firstTwo}, {2024, 2, 0, 3, firstTwo}}, 28, 12);
  yosotest::UseRaceDatabase(path);
  struct Quiet : basYosoLearn::FitProgress {
    void Step(int, int) override {}
    bool Cancelled() override { return false; }
  } progress;
  const qint16 saved = basData::intYosoIndicator;
  double winHit[3] = {};
  for (const qint16 indicator : {1, 2}) {
    basData::intYosoIndicator = indicator;
    basYosoLearn::FitReport report;
    basYosoLearn::FitModel({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29)}, progress, report);
    EXPECT_EQ(report.learned.races, 3 * 28 * 12);
    winHit[indicator] = report.learned.winHit;
  }
  basData::intYosoIndicator = saved;
  yosotest::CloseRaceDatabase();
  EXPECT_NEAR(winHit[1], 0.40, 0.05);
  EXPECT_NEAR(winHit[2], 0.30, 0.05);
}

// ---- Fitting every month from one reading ----

class FitWalkForwardTest : public testing::Test {
 protected:
  FitWalkForwardTest() {
    path_ = dir_.filePath(u"Race.mdb"_s);
    // January boat 1, February boat 4, March boat 6 win every race.
    walktest::WriteWinnerMonths(path_, {{2024, 1, 1}, {2024, 2, 4}, {2024, 3, 6}}, 28, 12);
    yosotest::UseRaceDatabase(path_);
  }
  ~FitWalkForwardTest() override { yosotest::CloseRaceDatabase(); }

  struct Quiet : basYosoLearn::FitProgress {
    void Step(int done, int total) override {
      EXPECT_LE(done, total);
      last = done;
    }
    bool Cancelled() override { return cancel; }
    int last = -1;
    bool cancel = false;
  };

  // The share of generated fields (every boat starting from its own course)
  // in which a model marks boat `intBoat` ◎.
  static double MarkedShare(const basYosoLearn::LearnModel& m, int intBoat) {
    std::mt19937 rng(5);
    int marked = 0;
    for (int race = 0; race < 200; ++race) {
      yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
      for (int b = 0; b < 6; ++b) {
        g.senshu[static_cast<size_t>(b)].Ketsujo = false;
        g.senshu[static_cast<size_t>(b)].Course = b + 1;
      }
      basYosoLearn::RaceFeatures f;
      // At the venue of the months fitted (walktest's first).
      basYosoLearn::MakeFeatures(g.senshu, false, false, f, 1);
      basYosoLearn::RaceProbabilities p;
      basYosoLearn::ChainProbabilities(LinearOf(m).pre, f, p);
      if (f.boat[static_cast<size_t>(basYosoLearn::MarkedStarter(p))] + 1 == intBoat) ++marked;
    }
    return marked / 200.0;
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(FitWalkForwardTest, EachMonthsModelLearnsTheMonthBeforeIt) {
  std::vector<WalkMonth> months =
      basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 4, 30), 1);
  Quiet progress;
  basYosoLearn::FitWalkForward(months, progress, 100);
  EXPECT_EQ(progress.last, 100);
  ASSERT_EQ(months.size(), 4u);
  // December has no race: January is not fitted.
  EXPECT_EQ(months[0].races, 0);
  EXPECT_EQ(months[0].model, nullptr);
  const int winners[4] = {0, 1, 4, 6};
  for (size_t i = 1; i < 4; ++i) {
    const WalkMonth& m = months[i];
    ASSERT_NE(m.model, nullptr) << i;
    EXPECT_EQ(m.races, 336) << i;
    EXPECT_EQ(m.model->races, 336) << i;
    EXPECT_EQ(m.model->datFrom, m.fitFrom) << i;
    EXPECT_EQ(m.model->datTo, m.fitTo) << i;
    EXPECT_LT(m.model->datTo, m.datFrom) << i;
    // The month before's winner, not the month's own.
    EXPECT_GT(MarkedShare(*m.model, winners[i]), 0.9) << i;
  }
  // Two months fitted: both months' races.
  months = basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 3, 31), 2);
  basYosoLearn::FitWalkForward(months, progress, 100);
  EXPECT_EQ(months[0].races, 672);
  // Too few races for the minimum: not fitted.
  months = basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 3, 31), 1);
  basYosoLearn::FitWalkForward(months, progress, 337);
  EXPECT_EQ(months[0].races, 336);
  EXPECT_EQ(months[0].model, nullptr);
  // The model in force is not touched.
  EXPECT_FALSE(basYosoLearn::HasModel());
}

// A month's chances are calibrated on the last month of its fit period as
// a model fitted on the months before that predicted it: March's on
// February (won by boat 4) as predicted by January's model (won by boat
// 1), never on March itself. That model's favourite lost every race: the
// calibration takes chances from the likeliest winners. A month fitted on
// one month has none before it to calibrate on.
TEST_F(FitWalkForwardTest, AMonthIsCalibratedOnItsLastMonthFittedAsPredictedWithoutIt) {
  std::vector<WalkMonth> months =
      basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 3, 31), 2);
  Quiet progress;
  basYosoLearn::FitWalkForward(months, progress, 100);
  ASSERT_NE(months[0].model, nullptr);
  const basYosoLearn::ChanceCalibration& c = months[0].model->calibration;
  ASSERT_TRUE(c.Fitted());
  EXPECT_EQ(c.races, 336);  // February's
  // The winner's map rises less than the identity above 20 %.
  const basYosoLearn::PlaceCalibration& first = c.pre[0];
  EXPECT_LT(first.Map(std::log(0.6)) - first.Map(std::log(0.2)), 0.5 * (std::log(0.6) - std::log(0.2)));
  // The month's model predicts with it: boat 6 of March is never the
  // likeliest winner by more than the calibration allows.
  basYosoLearn::LearnModel plain = *months[0].model;
  plain.calibration = {};
  std::mt19937 rng(5);
  yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
  for (int b = 0; b < 6; ++b) {
    g.senshu[static_cast<size_t>(b)].Ketsujo = false;
    g.senshu[static_cast<size_t>(b)].Course = b + 1;
  }
  basYosoLearn::RaceFeatures f;
  basYosoLearn::MakeFeatures(g.senshu, false, false, f, 1);
  basYosoLearn::RaceProbabilities raw, calibrated;
  basYosoLearn::ModelProbabilities(plain, f, raw);
  basYosoLearn::ModelProbabilities(*months[0].model, f, calibrated);
  EXPECT_LT(*std::max_element(calibrated.first.begin(), calibrated.first.end()),
            *std::max_element(raw.first.begin(), raw.first.end()));

  months = basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 3, 31), 1);
  basYosoLearn::FitWalkForward(months, progress, 100);
  ASSERT_NE(months[0].model, nullptr);
  EXPECT_FALSE(months[0].model->calibration.Fitted());
}

TEST_F(FitWalkForwardTest, AStopEndsTheFitWithItsReason) {
  std::vector<WalkMonth> months =
      basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 4, 30), 1);
  Quiet progress;
  progress.cancel = true;
  const auto [number, text] =
      testsupport::Raised([&] { basYosoLearn::FitWalkForward(months, progress, 100); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"学習を中止しました。"_s);
}

}  // namespace
