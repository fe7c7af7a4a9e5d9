// The combined model for the race shown now: its weights fitted on the
// races with stored final odds of the months before the race's month, by
// the learned model in force, kept for the session; and the combined chances
// of a race from the prediction's and the odds shown.
#include "prediction/combinedlive.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "support/learnmodels.h"
#include "support/valueodds.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

double Day(int y, int m, int d) { return vt::ToSerial(y, m, d); }

// February and March 2024 at two venues (240 finished races a month), the
// first two boats drawn; a market that knows the finish in part for both.
class CombinedLiveTest : public testing::Test {
 protected:
  CombinedLiveTest() {
    path_ = dir_.filePath(u"Race.mdb"_s);
    const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
    walktest::WriteWinnerMonths(path_, {{2024, 2, 1, 2, firstTwo}, {2024, 3, 1, 2, firstTwo}}, 10, 12);
    yosotest::UseRaceDatabase(path_);
    EXPECT_EQ(valuetest::WriteMarket(basData::RaceDatabase, Day(2024, 2, 1), Day(2024, 3, 31),
                                     {.skill = 1.5, .noise = 0.7, .seed = 3}),
              480);
    combined::ForgetLiveModels();
  }
  ~CombinedLiveTest() override {
    combined::ForgetLiveModels();
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = savedMode_;
    yosotest::CloseRaceDatabase();
  }

  // A model that reads the racer's win rate.
  const std::shared_ptr<const basYosoLearn::LearnModel> model_ = yosotest::OneFeatureModel(u"勝率"_s, 0.3);
  QTemporaryDir dir_;
  QString path_;
  qint16 savedMode_ = basData::intYosoMode;
};

TEST_F(CombinedLiveTest, FittedOnTheMonthsBeforeTheRacesMonthOnly) {
  // A race of March 20: February's races only (March's own odds are stored
  // too); with two months, January has no race.
  const combined::LiveModel one = combined::FitLive(model_, Day(2024, 3, 20), 1);
  ASSERT_TRUE(one.weights.has_value());
  EXPECT_EQ(one.races, 240);
  EXPECT_EQ(one.fitFrom, Day(2024, 2, 1));
  EXPECT_EQ(one.fitTo, Day(2024, 2, 29));
  EXPECT_EQ(one.strReason, QString());
  EXPECT_EQ(combined::FitLive(model_, Day(2024, 3, 20), 2).races, 240);
  // March's odds weigh nothing in it: gone, the weights stay.
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  finalodds::DeleteRaces(db, static_cast<qint32>(Day(2024, 3, 1)) * 10000,
                         static_cast<qint32>(Day(2024, 3, 31)) * 10000 + 9999);
  db.CommitTrans();
  const combined::LiveModel again = combined::FitLive(model_, Day(2024, 3, 20), 1);
  EXPECT_EQ(again.weights, one.weights);
  // A race of April: both months.
  EXPECT_EQ(combined::FitLive(model_, Day(2024, 4, 2), 2).races, 240);  // March's odds deleted
  // The market knows the finish in part: it weighs in the winner's stage.
  EXPECT_GT(one.weights->stage[0].market, 0.3);
}

TEST_F(CombinedLiveTest, TooFewRacesWithOddsGiveNoWeights) {
  const combined::LiveModel few = combined::FitLive(model_, Day(2024, 3, 20), 1, 241);
  EXPECT_FALSE(few.weights.has_value());
  EXPECT_EQ(few.races, 240);
  EXPECT_EQ(few.strReason, u"オッズのあるレース 240/241"_s);
  // A month before any race.
  const combined::LiveModel none = combined::FitLive(model_, Day(2024, 2, 20), 1);
  EXPECT_FALSE(none.weights.has_value());
  EXPECT_EQ(none.strReason, u"オッズのあるレース 0/200"_s);
}

TEST_F(CombinedLiveTest, OnlyTheLearnedModeInForceWithAModelCombines) {
  basData::intYosoMode = 1;
  basYosoLearn::InstallModel(model_);
  EXPECT_EQ(combined::LiveModelFor(Day(2024, 3, 20)).strReason, u"学習予想でのみ使用可"_s);
  basData::intYosoMode = basYosoLearn::kLearnMode;
  basYosoLearn::InstallModel(nullptr);
  EXPECT_EQ(combined::LiveModelFor(Day(2024, 3, 20)).strReason, u"学習予想のモデルなし"_s);

  basYosoLearn::InstallModel(model_);
  const int fits = combined::LiveFitCount();
  const combined::LiveModel live = combined::LiveModelFor(Day(2024, 4, 10));
  ASSERT_TRUE(live.weights.has_value());
  EXPECT_EQ(live.races, 480);  // the twelve months before April
  EXPECT_EQ(live.model, model_);
  EXPECT_EQ(live.weights, combined::FitLive(model_, Day(2024, 4, 10)).weights);
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
  // Kept: another race of the month fits nothing.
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
  // Another model in force: its own weights.
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -0.3));
  EXPECT_NE(combined::LiveModelFor(Day(2024, 4, 25)).weights, live.weights);
  EXPECT_EQ(combined::LiveFitCount(), fits + 3);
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
