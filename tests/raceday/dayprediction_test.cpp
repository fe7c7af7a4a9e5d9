// The day's owner of predictions on the board's small day (boardfixture.h):
// a race is predicted again when its inputs change and only then, and a
// change of the prediction in force predicts the day again once. The
// predictions are counted through the owner's predictor.
#include "raceday/dayprediction.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "common/globals_db.h"
#include "data/finalodds.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoLearn.h"
#include "raceday/boardfixture.h"
#include "support/learnmodels.h"

namespace {

using namespace Qt::StringLiterals;

using boardtest::At;
using boardtest::kDay;
using boardtest::kEarly;
using boardtest::kLate;
using boardtest::kLive;
using boardtest::kSettled;
using Ids = std::vector<qint32>;

class DayPredictionsTest : public boardtest::BoardDay {
 protected:
  void TearDown() override {
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoIndicator = savedIndicator_;
    BoardDay::TearDown();
  }
  // An owner of the day whose predictions are those of the program,
  // counted.
  raceday::DayPredictions Owner() {
    return raceday::DayPredictions(kDay, [this](qint32 id, const prediction::Predictor& predictor) {
      ++predicted_[id];
      return raceday::PredictRace(id, predictor);
    });
  }
  static void Execute(const QString& sql) { basData::RaceDatabase.Execute(sql); }

  std::map<qint32, int> predicted_;
  qint16 savedIndicator_ = basData::intYosoIndicator;
};

TEST_F(DayPredictionsTest, EachRaceIsPredictedOnceAndAReadingWithoutChangesPredictsNothing) {
  raceday::DayPredictions owner = Owner();
  EXPECT_EQ(owner.Update(basData::RaceDatabase), (Ids{kEarly, kLive, kSettled, kLate}));
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  EXPECT_EQ(owner.Predictions(), 4);
  for (const qint32 id : {kEarly, kLive, kSettled, kLate}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(predicted_[id], 1);
    const raceday::HeldPrediction* held = owner.Find(id);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->strError.isEmpty());
    // The value the program predicts of the race.
    const prediction::RacePrediction now = prediction::PredictRace(id);
    EXPECT_EQ(prediction::MethodName(held->prediction), prediction::MethodName(now));
    for (size_t b = 0; b < 6; ++b) EXPECT_EQ(held->prediction.orders->win[b], now.orders->win[b]) << b;
  }
  EXPECT_EQ(owner.Find(basFunction::MakeRaceID(kDay, 5, 1)), nullptr) << "no race of the day";
}

// What changed of the day, and the races predicted again for it.
struct InputCase {
  const char* name;
  std::function<void()> change;
  Ids predicted;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class DayPredictionInputsTest : public DayPredictionsTest, public testing::WithParamInterface<InputCase> {};

TEST_P(DayPredictionInputsTest, OnlyTheRacesWhoseInputsChangedArePredictedAgain) {
  raceday::DayPredictions owner = Owner();
  owner.Update(basData::RaceDatabase);
  const raceday::HeldPrediction* before = owner.Find(kLive);
  ASSERT_NE(before, nullptr);
  const prediction::RacePrediction held = before->prediction;
  GetParam().change();
  EXPECT_EQ(owner.Update(basData::RaceDatabase), GetParam().predicted);
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{}) << "once";
  if (GetParam().predicted.empty()) {
    for (size_t b = 0; b < 6; ++b)
      EXPECT_EQ(owner.Find(kLive)->prediction.orders->win[b], held.orders->win[b]) << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DayPredictionInputsTest,
    testing::Values(
        InputCase{"TheExhibitionOfARace",
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ入力参照 SET 展示タイム = 680 + 艇番 WHERE レースＩＤ = "_s +
                        QString::number(kLive));
                  },
                  {kLive}},
        InputCase{"ABoatAbsentInThePreRaceInput",
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ入力参照 SET 欠場 = True WHERE 艇番 = 6 AND レースＩＤ = "_s +
                        QString::number(kLate));
                  },
                  {kLate}},
        InputCase{"ARacerReplacedInTheProgramme",
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ出走選手 SET 勝率 = 800 WHERE 艇番 = 4 AND レースＩＤ = "_s +
                        QString::number(kEarly));
                  },
                  {kEarly}},
        InputCase{"TheWindOfTheRace",
                  [] {
                    basData::RaceDatabase.Execute(u"UPDATE Ｔレース SET 風速 = 7 WHERE レースＩＤ = "_s +
                                                  QString::number(kSettled));
                  },
                  {kSettled}},
        InputCase{
            "TheResultAndPayoutsOfTheResultPage",
            [] {
              const QString id = QString::number(kLive);
              basData::RaceDatabase.Execute(
                  u"UPDATE Ｔ出走選手 SET 着順 = 艇番, 着順詳細 = 艇番, 進入コース = 艇番, Ｓタイミング = "
                  u"15, "
                  u"Ｓ順位 = 艇番, レースタイム = 1500, 決まり手コード = 1 WHERE レースＩＤ = "_s +
                  id);
              basData::RaceDatabase.Execute(
                  u"UPDATE Ｔレース SET 競走成績WEB = True, 三連単発売 = 3, 単勝発売 = 2 WHERE レースＩＤ = "_s +
                  id);
              boardtest::WritePayout(basData::RaceDatabase, kLive, 1, 1, 150);
            },
            {}},
        InputCase{"LiveOddsTheMethodDoesNotRead",
                  [] {
                    basData::RaceDatabase.BeginTrans();
                    finalodds::StoreLiveRace(basData::RaceDatabase, kLate, boardtest::LiveOdds(),
                                             {false, false, false, true, false, true, false}, At(10, 55));
                    basData::RaceDatabase.CommitTrans();
                  },
                  {}}),
    [](const testing::TestParamInfo<InputCase>& c) { return std::string(c.param.name); });

// What changed of the prediction in force.
struct BasisCase {
  const char* name;
  std::function<void()> before, change;
  const char16_t* method;  // kLive's method after the change
};
void PrintTo(const BasisCase& c, std::ostream* os) { *os << c.name; }

class DayPredictionBasisTest : public DayPredictionsTest, public testing::WithParamInterface<BasisCase> {};

TEST_P(DayPredictionBasisTest, AChangeOfThePredictionInForcePredictsTheDayOnce) {
  GetParam().before();
  raceday::DayPredictions owner = Owner();
  EXPECT_EQ(owner.Update(basData::RaceDatabase).size(), 4u);
  EXPECT_FALSE(owner.BasisChanged());
  GetParam().change();
  EXPECT_TRUE(owner.BasisChanged());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), (Ids{kEarly, kLive, kSettled, kLate}));
  EXPECT_FALSE(owner.BasisChanged());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  EXPECT_EQ(owner.Predictions(), 8) << "the day twice, no race more";
  EXPECT_EQ(prediction::MethodName(owner.Find(kLive)->prediction), QString::fromUtf16(GetParam().method));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DayPredictionBasisTest,
    testing::Values(
        BasisCase{"TheMethodChosen", [] {},
                  [] { basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned); },
                  u"ソフト予想"},
        BasisCase{"TheSoftIndicator", [] { basData::intYosoIndicator = 1; },
                  [] { basData::intYosoIndicator = 2; }, u"ソフト予想"},
        BasisCase{"ALearnedModelPutInForce",
                  [] { basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned); },
                  [] { basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0)); },
                  u"学習・展示前"},
        BasisCase{"TheModelReplacedByAnother",
                  [] {
                    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
                    basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
                  },
                  [] { basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -2.0)); },
                  u"学習・展示前"}),
    [](const testing::TestParamInfo<BasisCase>& c) { return std::string(c.param.name); });

// A model put in force in another mode predicts nothing again: the soft
// method does not read it.
TEST_F(DayPredictionsTest, AModelNotInUseChangesNothing) {
  raceday::DayPredictions owner = Owner();
  owner.Update(basData::RaceDatabase);
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  EXPECT_FALSE(owner.BasisChanged());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
}

// The prediction's settings changed where the basis does not show them:
// every race is predicted again, once.
TEST_F(DayPredictionsTest, ForgetPredictsTheDayAgainOnce) {
  raceday::DayPredictions owner = Owner();
  owner.Update(basData::RaceDatabase);
  owner.Forget();
  EXPECT_EQ(owner.Update(basData::RaceDatabase).size(), 4u);
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
}

// A race whose prediction fails is held with why, without chances; the
// others are predicted as ever, and it is not asked again until its
// inputs change.
TEST_F(DayPredictionsTest, ARaceThatCannotBePredictedIsHeldWithWhy) {
  raceday::DayPredictions owner(kDay, [this](qint32 id, const prediction::Predictor& predictor) {
    ++predicted_[id];
    if (id == kLate) vt::Raise(vt::ErrInvalidUseOfNull, u"Null の使い方が不正です。"_s);
    return raceday::PredictRace(id, predictor);
  });
  EXPECT_EQ(owner.Update(basData::RaceDatabase).size(), 4u);
  const raceday::HeldPrediction* late = owner.Find(kLate);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->strError, u"Null の使い方が不正です。"_s);
  EXPECT_FALSE(late->prediction.GivesChances());
  EXPECT_TRUE(owner.Find(kLive)->strError.isEmpty());
  EXPECT_TRUE(owner.Find(kLive)->prediction.GivesChances());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  EXPECT_EQ(predicted_[kLate], 1);
}

}  // namespace
