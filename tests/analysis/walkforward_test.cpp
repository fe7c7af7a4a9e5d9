// The back-test and the prediction search walking forward in the learned
// mode, on months whose winners differ (January boat 1, February boat 4,
// March boat 6 win every race): no race is predicted by a model fitted on
// its own month, which an in-sample model would show as a much better ◎;
// the model in force stays as it is; and the lines that say what predicted
// the figures.
#include "analysis/walkforward.h"

#include <QTemporaryDir>
#include <mutex>

#include "analysis/accounttally.h"
#include "analysis/choicelist.h"
#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/walkforward.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

class WalkForwardTest : public testing::Test {
 protected:
  WalkForwardTest() {
    path_ = dir_.filePath(u"Race.mdb"_s);
    walktest::WriteWinnerMonths(path_, {{2024, 1, 1}, {2024, 2, 4}, {2024, 3, 6}}, 28, 12);
    yosotest::UseRaceDatabase(path_);
    basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  }
  ~WalkForwardTest() override {
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
    yosotest::CloseRaceDatabase();
  }

  // The back-test of [from, to]: the share of races whose ◎ won.
  double WinHit(yosorun::RunSpec spec, double from, double to) {
    clsJokenRace race;
    spec.strListSQL = account::MakeResultSQL(race, from, to);
    spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
    spec.blnPayouts = true;
    int races = 0, won = 0;
    RecordingProgress progress;
    EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec), progress, [&](yosorun::YosoRace& r) {
      ++races;
      for (const basYosoCommon::YosoSenshu& s : r.Senshu) {
        if (s.YosoJuni == 1 && s.Chakujun == 1) ++won;
      }
    }));
    EXPECT_EQ(races, 2 * 336);
    return races > 0 ? static_cast<double>(won) / races : 0;
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(WalkForwardTest, TheBackTestNeverPredictsARaceWithAModelFittedOnItsMonth) {
  // The model in force stays, whatever the walk does.
  const auto inForce = yosotest::OneFeatureModel(u"勝率"_s, 1.0);
  basYosoLearn::InstallModel(inForce);

  RecordingProgress fitting;
  const walkforward::Plan plan =
      walkforward::Fit(vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 3, 31), 1, fitting, 100);
  ASSERT_EQ(plan.months.size(), 2u);
  EXPECT_FALSE(fitting.steps.empty());
  // Every race's model, as the predicting threads were given it.
  std::mutex lock;
  std::vector<std::pair<double, std::shared_ptr<const basYosoLearn::LearnModel>>> used;
  yosorun::RunSpec spec;
  spec.intThreads = 4;
  spec.modelOf = [&, of = plan.ModelOf()](qint32 id) {
    auto model = of(id);
    const std::lock_guard<std::mutex> guard(lock);
    used.emplace_back(basFunction::RaceIDDate(id), model);
    return model;
  };
  const double walked = WinHit(spec, vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 3, 31));
  EXPECT_EQ(basYosoLearn::CurrentModel(), inForce);
  ASSERT_EQ(used.size(), 2u * 336);
  for (const auto& [day, model] : used) {
    ASSERT_NE(model, nullptr);
    const double first = vt::DateSerial(vt::Year(day), vt::Month(day), 1);
    EXPECT_LT(model->datTo, first);
    EXPECT_GE(model->datFrom, vt::AddMonths(first, -1));
  }

  // A model fitted on the two months tested, in force.
  std::vector<basYosoLearn::WalkMonth> inSample(1);
  inSample[0].fitFrom = vt::ToSerial(2024, 2, 1);
  inSample[0].fitTo = vt::ToSerial(2024, 3, 31);
  struct Quiet : basYosoLearn::FitProgress {
    void Step(int, int) override {}
    bool Cancelled() override { return false; }
  } quiet;
  basYosoLearn::FitWalkForward(inSample, quiet, 100);
  ASSERT_NE(inSample[0].model, nullptr);
  basYosoLearn::InstallModel(inSample[0].model);
  const double flattered = WinHit(yosorun::RunSpec{}, vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 3, 31));
  EXPECT_FALSE(walkforward::InSampleWarning(*testsupport::StoredSession(), vt::ToSerial(2024, 2, 1),
                                            vt::ToSerial(2024, 3, 31))
                   .isEmpty());

  std::printf("◎ won: walking forward %.3f, in-sample %.3f\n", walked, flattered);
  // Each month's model backs the month before's winner, who never wins.
  EXPECT_LT(walked, 0.05);
  EXPECT_GT(flattered, 0.4);
}

// The search of a day in March is predicted by February's model: ◎ on
// February's winner, whatever the model in force.
TEST_F(WalkForwardTest, TheSearchOfADayIsPredictedByTheMonthsBeforeIt) {
  const double day = vt::ToSerial(2024, 3, 15);
  testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録レース情報"_s,
                       {{u"日付"_s, vt::Variant::Date(day)}, {u"競走成績内容"_s, 2}});
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, 1.0));
  RecordingProgress fitting;
  const walkforward::Plan plan = walkforward::Fit(day, day, 1, fitting, 100);
  ASSERT_EQ(plan.months.size(), 1u);
  ASSERT_NE(plan.months[0].model, nullptr);
  EXPECT_EQ(plan.months[0].fitTo, vt::ToSerial(2024, 2, 29));
  clsJokenRace race;
  yosorun::RunSpec spec = choice::SearchSpec(race, day, 4);
  spec.modelOf = plan.ModelOf();
  std::array<int, 7> honmei{};
  RecordingProgress progress;
  ASSERT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec), progress, [&](yosorun::YosoRace& r) {
    for (const basYosoCommon::YosoSenshu& s : r.Senshu) {
      if (s.YosoJuni == 1) ++honmei[s.Teiban];
    }
  }));
  EXPECT_EQ(honmei[1] + honmei[2] + honmei[3] + honmei[4] + honmei[5] + honmei[6], 12);
  EXPECT_GE(honmei[4], 11);
  EXPECT_EQ(honmei[6], 0);
  EXPECT_EQ(walkforward::MonthLine(plan.months[0], 100),
            u"2024年3月：　2024/02/01～2024/02/29 の 336 レースで学習したモデルで予想"_s);
}

// What the windows say beside the figures.
TEST_F(WalkForwardTest, TheLineSaysWhatPredictedTheFigures) {
  bool warning = true;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  EXPECT_EQ(walkforward::LearnSummary(*testsupport::StoredSession(), nullptr, vt::ToSerial(2024, 2, 1),
                                      vt::ToSerial(2024, 2, 29), warning),
            QString());
  EXPECT_FALSE(warning);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  EXPECT_EQ(walkforward::LearnSummary(*testsupport::StoredSession(), nullptr, vt::ToSerial(2024, 2, 1),
                                      vt::ToSerial(2024, 2, 29), warning),
            u"学習予想のモデルがないため、ソフト予想で予想"_s);
  EXPECT_FALSE(warning);

  auto model = std::make_shared<basYosoLearn::LearnModel>(*yosotest::OneFeatureModel(u"勝率"_s, 1.0));
  model->datFrom = vt::ToSerial(2023, 2, 1);
  model->datTo = vt::ToSerial(2024, 1, 31);
  model->races = 45678;
  basYosoLearn::InstallModel(model);
  // The day after the model's period: not in-sample.
  EXPECT_EQ(walkforward::LearnSummary(*testsupport::StoredSession(), nullptr, vt::ToSerial(2024, 2, 1),
                                      vt::ToSerial(2024, 2, 29), warning),
            u"学習期間（2023/02/01～2024/01/31）のモデルで予想（学習期間と重なりません）"_s);
  EXPECT_FALSE(warning);
  // Its last day: in-sample.
  EXPECT_EQ(
      walkforward::LearnSummary(*testsupport::StoredSession(), nullptr, vt::ToSerial(2024, 1, 31),
                                vt::ToSerial(2024, 2, 29), warning),
      u"学習期間（2023/02/01～2024/01/31）と重なるため、学習に使ったレースを含みます（成績が実際より良く見えます）"_s);
  EXPECT_TRUE(warning);
  const std::vector<walkforward::LearnRow> rows = walkforward::ModelRows(
      *testsupport::StoredSession(), vt::ToSerial(2024, 1, 31), vt::ToSerial(2024, 2, 29));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].period, u"2023/02/01～2024/01/31"_s);
  EXPECT_EQ(rows[0].races, u"45,678"_s);
  EXPECT_EQ(rows[0].how, u"学習予想（保存したモデル、学習期間と重なる）"_s);

  // Walking forward with a month not fitted.
  RecordingProgress fitting;
  const walkforward::Plan plan =
      walkforward::Fit(vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29), 1, fitting, 100);
  EXPECT_EQ(
      walkforward::LearnSummary(*testsupport::StoredSession(), &plan, vt::ToSerial(2024, 1, 1),
                                vt::ToSerial(2024, 2, 29), warning),
      u"ウォークフォワード：各月をその直前 1 か月で学習したモデルで予想（うち 1 か月はレースが足りず、ソフト予想で予想）"_s);
  EXPECT_TRUE(warning);
  EXPECT_EQ(
      walkforward::MonthLines(plan, 100),
      (QStringList{
          u"2024年1月：　2023/12/01～2023/12/31 は 0 レースで学習に足りず（100 レース以上が必要）、ソフト予想で予想"_s,
          u"2024年2月：　2024/01/01～2024/01/31 の 336 レースで学習したモデルで予想"_s}));
  const std::vector<walkforward::LearnRow> walked = walkforward::PlanRows(plan, 100);
  ASSERT_EQ(walked.size(), 2u);
  EXPECT_EQ(walked[0].how, u"ソフト予想（100 レース未満で学習せず）"_s);
  EXPECT_EQ(walked[1].month, u"2024/02"_s);
  EXPECT_EQ(walked[1].how, u"学習予想（この期間で学習）"_s);
}

}  // namespace
