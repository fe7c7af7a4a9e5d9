// The combined model for the race shown now: its weights fitted on the
// races with stored final odds of the months before the race's month, each
// predicted by the learned model of its own month, kept for the session;
// and the combined chances of a race from the prediction's and the odds
// shown.
#include "prediction/combinedlive.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/learnmodels.h"
#include "support/valueodds.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

double Day(int y, int m, int d) { return vt::ToSerial(y, m, d); }

// January to March 2024 at two venues (240 finished races a month), the
// first two boats drawn; a market that knows the finish in part for
// February and March. Each month's learned model is fitted on the month
// before it (200 races at least), so that February's races are predicted
// by January's model and March's by February's.
class CombinedLiveTest : public testing::Test {
 protected:
  CombinedLiveTest() {
    path_ = dir_.filePath(u"Race.mdb"_s);
    const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
    walktest::WriteWinnerMonths(
        path_, {{2024, 1, 1, 2, firstTwo}, {2024, 2, 1, 2, firstTwo}, {2024, 3, 1, 2, firstTwo}}, 10, 12);
    yosotest::UseRaceDatabase(path_);
    EXPECT_EQ(valuetest::WriteMarket(basData::RaceDatabase, Day(2024, 2, 1), Day(2024, 3, 31),
                                     {.skill = 1.5, .noise = 0.7, .seed = 3}),
              480);
    combined::ForgetLiveModels();
    Spec(12);
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
    basYosoLearn::InstallModel(model_);
  }
  ~CombinedLiveTest() override {
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({});
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = savedMode_;
    yosotest::CloseRaceDatabase();
  }
  static void Spec(int intMonths, int minRaces = 200, int modelMinRaces = 200) {
    combined::SetLiveFitSpec(
        {.intMonths = intMonths, .intModelMonths = 1, .minRaces = minRaces, .modelMinRaces = modelMinRaces});
  }
  // Fitted now, whatever the session keeps.
  static combined::LiveModel FitNow(double datDay) {
    combined::ForgetLiveModels();
    return combined::LiveModelFor(datDay);
  }

  // A model that reads the racer's win rate.
  const std::shared_ptr<const basYosoLearn::LearnModel> model_ = yosotest::OneFeatureModel(u"勝率"_s, 0.3);
  QTemporaryDir dir_;
  QString path_;
  qint16 savedMode_ = basData::intYosoMode;
};

TEST_F(CombinedLiveTest, FittedOnTheMonthsBeforeTheRacesMonthOnly) {
  // A race of March 20: February's races only (March's own odds are stored
  // too); with two months, January has no odds.
  Spec(1);
  const combined::LiveModel one = FitNow(Day(2024, 3, 20));
  ASSERT_TRUE(one.weights.has_value());
  EXPECT_EQ(one.races, 240);
  EXPECT_EQ(one.fitFrom, Day(2024, 2, 1));
  EXPECT_EQ(one.fitTo, Day(2024, 2, 29));
  EXPECT_EQ(one.strReason, QString());
  Spec(2);
  EXPECT_EQ(FitNow(Day(2024, 3, 20)).races, 240);
  // March's odds weigh nothing in it: gone, the weights stay.
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  finalodds::DeleteRaces(db, static_cast<qint32>(Day(2024, 3, 1)) * 10000,
                         static_cast<qint32>(Day(2024, 3, 31)) * 10000 + 9999);
  db.CommitTrans();
  Spec(1);
  EXPECT_EQ(FitNow(Day(2024, 3, 20)).weights, one.weights);
  // A race of April: both months.
  Spec(2);
  EXPECT_EQ(FitNow(Day(2024, 4, 2)).races, 240);  // March's odds deleted
  // The market knows the finish in part: it weighs in the winner's stage.
  EXPECT_GT(one.weights->stage[0].market, 0.3);
}

// The races fitted on are predicted by the models of their own months, not
// by the model in force, which may have been fitted on them: the weights do
// not change with it.
TEST_F(CombinedLiveTest, TheModelInForcePredictsNoRaceFittedOn) {
  Spec(1);
  const combined::LiveModel one = FitNow(Day(2024, 3, 20));
  ASSERT_TRUE(one.weights.has_value());
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -2.0));
  const combined::LiveModel other = FitNow(Day(2024, 3, 20));
  EXPECT_EQ(other.weights, one.weights);
  EXPECT_EQ(other.races, one.races);
}

TEST_F(CombinedLiveTest, TooFewRacesWithOddsGiveNoWeights) {
  Spec(1, 241);
  const combined::LiveModel few = FitNow(Day(2024, 3, 20));
  EXPECT_FALSE(few.weights.has_value());
  EXPECT_EQ(few.races, 240);
  EXPECT_EQ(few.strReason, u"オッズのあるレース 240/241"_s);
  // A month before any odds.
  Spec(1);
  const combined::LiveModel none = FitNow(Day(2024, 2, 20));
  EXPECT_FALSE(none.weights.has_value());
  EXPECT_EQ(none.strReason, u"オッズのあるレース 0/200"_s);
  // February's races without a model of their own (January too short for
  // one) are not fitted on.
  Spec(1, 200, 241);
  const combined::LiveModel unpredicted = FitNow(Day(2024, 3, 20));
  EXPECT_FALSE(unpredicted.weights.has_value());
  EXPECT_EQ(unpredicted.races, 0);
}

TEST_F(CombinedLiveTest, OnlyTheLearnedModeInForceWithAModelCombines) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  EXPECT_EQ(combined::LiveModelFor(Day(2024, 3, 20)).strReason, u"学習予想でのみ使用可"_s);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  basYosoLearn::InstallModel(nullptr);
  EXPECT_EQ(combined::LiveModelFor(Day(2024, 3, 20)).strReason, u"学習予想のモデルなし"_s);

  basYosoLearn::InstallModel(model_);
  const int fits = combined::LiveFitCount();
  EXPECT_FALSE(combined::KeptLiveModel(Day(2024, 4, 10)).has_value());
  const combined::LiveModel live = combined::LiveModelFor(Day(2024, 4, 10));
  ASSERT_TRUE(live.weights.has_value());
  EXPECT_EQ(live.races, 480);  // the twelve months before April
  EXPECT_EQ(live.model, model_);
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
  // Kept: another race of the month fits nothing.
  ASSERT_TRUE(combined::KeptLiveModel(Day(2024, 4, 25)).has_value());
  EXPECT_EQ(combined::LiveModelFor(Day(2024, 4, 25)).weights, live.weights);
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
  // Odds stored since in the months fitted: fitted again, on them too.
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  finalodds::DeleteRaces(db, static_cast<qint32>(Day(2024, 3, 1)) * 10000,
                         static_cast<qint32>(Day(2024, 3, 1)) * 10000 + 9999);
  db.CommitTrans();
  EXPECT_EQ(combined::LiveModelFor(Day(2024, 4, 25)).races, 456);  // 24 races of March 1 gone
  EXPECT_EQ(combined::LiveFitCount(), fits + 2);
  // Another model in force combines by the same weights, fitting nothing.
  const auto other = yosotest::OneFeatureModel(u"勝率"_s, -0.3);
  basYosoLearn::InstallModel(other);
  const combined::LiveModel again = combined::LiveModelFor(Day(2024, 4, 25));
  EXPECT_EQ(again.model, other);
  EXPECT_EQ(combined::LiveFitCount(), fits + 2);
}

// The races fitted on are predicted by models of the engine of the model in
// force, as the back-test walks them forward (combined::FitWalk): the
// weights kept for the linear engine are not those of another.
TEST_F(CombinedLiveTest, TheRacesFittedOnArePredictedByTheEngineInForce) {
  Spec(1);
  const combined::LiveModel linear = FitNow(Day(2024, 3, 20));
  ASSERT_TRUE(linear.weights.has_value());
  for (const basYosoLearn::Engine engine : {basYosoLearn::Engine::Trees, basYosoLearn::Engine::Blend}) {
    SCOPED_TRACE(basYosoLearn::EngineName(engine).toStdString());
    auto inForce = std::make_shared<basYosoLearn::LearnModel>(*model_);
    inForce->engine = engine;
    basYosoLearn::InstallModel(inForce);
    EXPECT_FALSE(combined::KeptLiveModel(Day(2024, 3, 20)).has_value());
    const combined::LiveModel live = combined::LiveModelFor(Day(2024, 3, 20));
    ASSERT_TRUE(live.weights.has_value());
    EXPECT_NE(live.weights, linear.weights);
    yosotest::QuietFit quiet;
    const std::shared_ptr<const combined::WalkData> data =
        combined::ReadWalk(Day(2024, 3, 20), Day(2024, 3, 20), 1, 1, quiet);
    EXPECT_EQ(combined::FitWalk(*data, engine, quiet, 200, 200).front().weights, live.weights);
  }
  // Back to the linear engine: its weights, kept.
  basYosoLearn::InstallModel(model_);
  const std::optional<combined::LiveModel> kept = combined::KeptLiveModel(Day(2024, 3, 20));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->weights, linear.weights);
}

// A fit read on the calling thread, which lets its events run, and fitted
// on a worker; a stop while it reads raises.
TEST_F(CombinedLiveTest, AFitReadsHereAndFitsOnAWorker) {
  Spec(1);
  const std::thread::id here = std::this_thread::get_id();
  int events = 0;
  combined::LiveFit fit(Day(2024, 3, 20));
  fit.Start([&] {
    EXPECT_EQ(std::this_thread::get_id(), here);
    ++events;
  });
  EXPECT_GT(events, 0);
  while (!fit.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(fit.Percent(), 100);
  const combined::LiveModel live = fit.Result();
  ASSERT_TRUE(live.weights.has_value());
  EXPECT_EQ(live.races, 240);
  // Kept for the session.
  const std::optional<combined::LiveModel> kept = combined::KeptLiveModel(Day(2024, 3, 5));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->weights, live.weights);

  combined::LiveFit stopped(Day(2024, 4, 20));
  EXPECT_EQ(testing_db::ErrorOf([&] { stopped.Start([&] { stopped.Cancel(); }); }), vt::ErrFailure);
  EXPECT_TRUE(stopped.Cancelled());
}

// The combined chances of a race: the prediction's where the odds price
// nothing; leaning to the market's favourite where they do.
TEST_F(CombinedLiveTest, CombinedChancesFollowTheOddsShown) {
  // Boats by strength 6..1 in a Plackett–Luce race.
  market::Chances mine, both;
  valuetest::PlackettLuceChances({6, 5, 4, 3, 2, 1}, mine);
  combined::Weights weights;
  weights.stage = {combined::StageWeights{0.5, 1.0}, combined::StageWeights{0.5, 1.0},
                   combined::StageWeights{0.5, 1.0}};

  odds::OddsTables none;
  odds::InitOddsTable(none);
  ASSERT_TRUE(combined::CombinedChances(weights, mine, none, both));
  for (size_t i = 0; i < 120; ++i) EXPECT_NEAR(both.Sanrentan[i], mine.Sanrentan[i], 1e-12) << i;

  // The market makes boat 6 the favourite.
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (odds::OddsData& d : t.OddsTansho) d.Odds = d.Kumiban == 6 ? 1.5 : 10.0;
  ASSERT_TRUE(combined::CombinedChances(weights, mine, t, both));
  EXPECT_GT(both.Tansho[5], mine.Tansho[5]);
  EXPECT_LT(both.Tansho[0], mine.Tansho[0]);
  double sum = 0;
  for (double p : both.Sanrentan) sum += p;
  EXPECT_NEAR(sum, 1.0, 1e-9);

  // A prediction without finishing orders has no combination.
  EXPECT_FALSE(combined::CombinedChances(weights, market::Chances{}, t, both));
  for (bool known : both.blnKnown) EXPECT_FALSE(known);
}

}  // namespace
