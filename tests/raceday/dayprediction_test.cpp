// The day's owner of predictions on the board's small day (boardfixture.h):
// a race is predicted again when its inputs change and only then, and a
// change of the prediction in force predicts the day again once. A start
// anew (a new owner on the same database, as another process makes it)
// takes the predictions kept in the database while nothing they were made
// from changed. The predictions are counted through the owner's predictor.
#include "raceday/dayprediction.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "common/globals_db.h"
#include "data/finalodds.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "raceday/boardfixture.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

using boardtest::At;
using boardtest::kDay;
using boardtest::kEarly;
using boardtest::kLate;
using boardtest::kLive;
using boardtest::kSettled;
using Ids = std::vector<qint32>;

// Shared base of the suites below. The settings these tests change are globals of the process, so
// one test's change would reach the next unless it is put back. Each derived suite adds a case
// struct whose functions change the database or those globals, while the counting owner and the
// teardown stay the same.
class DayPredictionsTest : public boardtest::BoardDay {
 protected:
  // The model is taken out of force and the two saved globals put back before the base class tears
  // its day down, so a later test does not start with this one's model, indicator or theory.
  void TearDown() override {
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoIndicator = savedIndicator_;
    basData::intYosoTheory = savedTheory_;
    BoardDay::TearDown();
  }
  // An owner of the day whose predictions are those of the program,
  // counted.
  raceday::DayPredictions Owner() {
    // The lambda holds this and writes to predicted_, so an owner must not outlive its fixture.
    // Several owners made in one test count into the same map, which is why tests that compare two
    // starts clear it in between.
    return raceday::DayPredictions(kDay, testsupport::StoredSession,
                                   [this](qint32 id, const prediction::Predictor& predictor) {
                                     // Counted before the race is predicted, so an attempt that
                                     // raises an error counts as well.
                                     ++predicted_[id];
                                     return raceday::PredictRace(id, predictor);
                                   });
  }
  static void Execute(const QString& sql) { basData::RaceDatabase.Execute(sql); }

  std::map<qint32, int> predicted_;
  // Read when the fixture object is constructed, which gtest does before SetUp and the test body,
  // so these are the values from before the test changed anything.
  qint16 savedIndicator_ = basData::intYosoIndicator;
  qint16 savedTheory_ = basData::intYosoTheory;
};

TEST_F(DayPredictionsTest, EachRaceIsPredictedOnceAndAReadingWithoutChangesPredictsNothing) {
  raceday::DayPredictions owner = Owner();
  // Update returns the races whose held prediction is new since the last reading. The vectors are
  // compared element by element, so the order of the ids is part of what is expected.
  EXPECT_EQ(owner.Update(basData::RaceDatabase), (Ids{kEarly, kLive, kSettled, kLate}));
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  EXPECT_EQ(owner.Predictions(), 4);
  for (const qint32 id : {kEarly, kLive, kSettled, kLate}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(predicted_[id], 1);
    const std::shared_ptr<const raceday::HeldPrediction> held = owner.Find(id);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->strError.isEmpty());
    // The value the program predicts of the race.
    const prediction::RacePrediction now = testsupport::StoredSession()->Predict(id);
    EXPECT_EQ(prediction::MethodName(held->prediction), prediction::MethodName(now));
    // A null compares as false, so a boat without a chance fails here even when both sides lack
    // it. The match therefore also shows that all six boats have a chance to win.
    for (size_t b = 0; b < 6; ++b) EXPECT_EQ(held->prediction.orders->win[b], now.orders->win[b]) << b;
  }
  // The id is well formed and of the same day, but the board has no such race, so Find has to
  // answer with a null pointer and not with an empty prediction.
  EXPECT_EQ(owner.Find(basFunction::MakeRaceID(kDay, 5, 1)), nullptr) << "no race of the day";
}

// What changed of the day, and the races predicted again for it.
struct InputCase {
  // The name becomes part of the gtest test name through the generator at the end of the suite, so
  // it has to be unique in the suite and made of letters and digits.
  const char* name;
  std::function<void()> change;
  Ids predicted;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class DayPredictionInputsTest : public DayPredictionsTest, public testing::WithParamInterface<InputCase> {};

TEST_P(DayPredictionInputsTest, OnlyTheRacesWhoseInputsChangedArePredictedAgain) {
  raceday::DayPredictions owner = Owner();
  owner.Update(basData::RaceDatabase);
  // The shared pointer keeps the old object alive across the readings that follow, while the copy
  // taken from it below records its figures. Comparing the two later shows whether a reading wrote
  // into the object already handed out, instead of putting a new one in its place.
  const std::shared_ptr<const raceday::HeldPrediction> before = owner.Find(kLive);
  ASSERT_NE(before, nullptr);
  const prediction::RacePrediction held = before->prediction;
  GetParam().change();
  EXPECT_EQ(owner.Update(basData::RaceDatabase), GetParam().predicted);
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{}) << "once";
  // What was handed out before the readings stays whole and as it was.
  ASSERT_TRUE(before->prediction.orders.has_value());
  for (size_t b = 0; b < 6; ++b) EXPECT_EQ(before->prediction.orders->win[b], held.orders->win[b]) << b;
  // When no race was to be predicted again, a fresh Find must also still give the old figures.
  // Where the case does expect a prediction, the new figures may rightly differ, so they are not
  // compared.
  if (GetParam().predicted.empty()) {
    for (size_t b = 0; b < 6; ++b)
      EXPECT_EQ(owner.Find(kLive)->prediction.orders->win[b], held.orders->win[b]) << b;
  }
}

// The cases draw the line between inputs and other data inside the same tables: 勝率 in Ｔ出走選手 and 風速
// in Ｔレース count, while 着順 and 競走成績WEB beside them do not. An owner that compared whole rows would
// fail the case of the result page.
INSTANTIATE_TEST_SUITE_P(
    Changes, DayPredictionInputsTest,
    testing::Values(
        InputCase{"TheExhibitionOfARace",
                  [] {
                    // Gives boats 1 to 6 the times 681 to 686, so one statement changes the
                    // exhibition of the whole field of this race and of no other.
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
              // Writes a full result in boat order, boat 1 first and boat 6 last, then the race's
              // sale and result columns and a payout. All of it arrives after a race is run, so
              // the list of races to predict again is empty.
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
                    // The odds stored are those of kLate, for two kinds of bet. The method in
                    // force here is the soft one, which takes nothing from them, so even that race
                    // keeps its prediction.
                    basData::RaceDatabase.BeginTrans();
                    finalodds::StoreLiveRace(basData::RaceDatabase, kLate, boardtest::LiveOdds(),
                                             odds::BetKindSet::Of({odds::kSanrentan, odds::kTansho}),
                                             At(10, 55));
                    basData::RaceDatabase.CommitTrans();
                  },
                  {}}),
    [](const testing::TestParamInfo<InputCase>& c) { return std::string(c.param.name); });

// What changed of the prediction in force.
struct BasisCase {
  const char* name;
  // before runs ahead of the owner's construction and sets the state the day is first predicted
  // in. change runs after the first reading and must alter the basis, or the test fails at
  // BasisChanged.
  std::function<void()> before, change;
  const char16_t* method;  // kLive's method after the change
};
void PrintTo(const BasisCase& c, std::ostream* os) { *os << c.name; }

class DayPredictionBasisTest : public DayPredictionsTest, public testing::WithParamInterface<BasisCase> {};

TEST_P(DayPredictionBasisTest, AChangeOfThePredictionInForcePredictsTheDayOnce) {
  GetParam().before();
  raceday::DayPredictions owner = Owner();
  EXPECT_EQ(owner.Update(basData::RaceDatabase).size(), 4u);
  // BasisChanged compares the basis of the held predictions with the one in force now. It is false
  // right after a reading, true from the change on, and false again once Update has taken the new
  // basis over.
  EXPECT_FALSE(owner.BasisChanged());
  GetParam().change();
  EXPECT_TRUE(owner.BasisChanged());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), (Ids{kEarly, kLive, kSettled, kLate}));
  EXPECT_FALSE(owner.BasisChanged());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  // Four races at the first reading and four after the change make 8. The third reading adds none,
  // so a basis that was not recorded properly would show here as 12.
  EXPECT_EQ(owner.Predictions(), 8) << "the day twice, no race more";
  EXPECT_EQ(prediction::MethodName(owner.Find(kLive)->prediction), QString::fromUtf16(GetParam().method));
}

// In the first case the mode becomes Learned with no model installed, so the name stays ソフト予想, yet
// the choice alone counts as a change of basis. In the last, both models give the name 学習・展示前 and
// differ only in the number passed, so the owner must tell models apart by more than their name.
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
  // The same call does change the basis when the mode is Learned, as the case
  // ALearnedModelPutInForce shows. What is in force thus depends on mode and model together.
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  EXPECT_FALSE(owner.BasisChanged());
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
}

// The prediction's settings changed where the basis does not show them:
// every race is predicted again, once.
TEST_F(DayPredictionsTest, ForgetPredictsTheDayAgainOnce) {
  raceday::DayPredictions owner = Owner();
  owner.Update(basData::RaceDatabase);
  // Neither the database nor a global changes in this test, so the four races of the next reading
  // can come from this call alone. The reading after it returns none, which shows that the
  // forgetting does not last beyond one Update.
  owner.Forget();
  EXPECT_EQ(owner.Update(basData::RaceDatabase).size(), 4u);
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
}

// A race whose prediction fails is held with why, without chances; the
// others are predicted as ever, and it is not asked again until its
// inputs change.
TEST_F(DayPredictionsTest, ARaceThatCannotBePredictedIsHeldWithWhy) {
  // Built by hand because the predictor has to fail for one race. It counts like the one of
  // Owner(), so the check at the end can tell a race that failed once from one tried at each
  // reading.
  raceday::DayPredictions owner(kDay, testsupport::StoredSession,
                                [this](qint32 id, const prediction::Predictor& predictor) {
                                  ++predicted_[id];
                                  // The error must not leave Update: the owner catches it, keeps
                                  // its text in strError and goes on, so the three other races are
                                  // still predicted in the same reading.
                                  if (id == kLate)
                                    vt::Raise(vt::ErrInvalidUseOfNull, u"Null の使い方が不正です。"_s);
                                  return raceday::PredictRace(id, predictor);
                                });
  // The failed race is among the four returned, since it too is newly held, with an error in place
  // of chances.
  EXPECT_EQ(owner.Update(basData::RaceDatabase).size(), 4u);
  const std::shared_ptr<const raceday::HeldPrediction> late = owner.Find(kLate);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->strError, u"Null の使い方が不正です。"_s);
  EXPECT_FALSE(late->prediction.GivesChances());
  EXPECT_TRUE(owner.Find(kLive)->strError.isEmpty());
  EXPECT_TRUE(owner.Find(kLive)->prediction.GivesChances());
  // A failure is held like a result. Were it not, kLate would be tried again here, and both this
  // list and the count of 1 below would be wrong.
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  EXPECT_EQ(predicted_[kLate], 1);
}

// Two values alike, to the last bit: a null or empty value as well (a
// comparison with null is false).
template <class T>
bool Same(const vt::Nullable<T>& a, const vt::Nullable<T>& b) {
  // The null and empty states must agree first, and value() is read only when there is one. Null
  // against null is thus alike, which a plain == would deny, while 0.25 against a null differs at
  // the first test. Values are compared exactly, with no tolerance.
  return a.isNull() == b.isNull() && a.isEmpty() == b.isEmpty() && (!a.hasValue() || a.value() == b.value());
}
// Returns how many positions differ, so a failure tells one wrong figure from a wholly different
// table. Both arrays have the same N by their type, so no length has to be checked at run time.
template <class T, size_t N>
int Differing(const std::array<vt::Nullable<T>, N>& a, const std::array<vt::Nullable<T>, N>& b) {
  int n = 0;
  for (size_t i = 0; i < N; ++i) n += Same(a[i], b[i]) ? 0 : 1;
  return n;
}

// Every figure of two predictions alike, to the last bit.
void ExpectSamePrediction(const prediction::RacePrediction& held, const prediction::RacePrediction& fresh) {
  // An ASSERT in this helper leaves the helper alone, not the test that called it, so a loop over
  // the races goes on to the next one. The SCOPED_TRACE of the caller names the race in the
  // message.
  EXPECT_EQ(held.starters, fresh.starters);
  EXPECT_EQ(Differing(held.shisu, fresh.shisu), 0);
  EXPECT_EQ(Differing(held.juni, fresh.juni), 0);
  EXPECT_EQ(prediction::MethodName(held), prediction::MethodName(fresh));
  EXPECT_EQ(held.method.mode, fresh.method.mode);
  EXPECT_EQ(held.method.blnModel, fresh.method.blnModel);
  EXPECT_EQ(held.method.strEngine, fresh.method.strEngine);
  EXPECT_EQ(held.method.datFitFrom, fresh.method.datFitFrom);
  EXPECT_EQ(held.method.datFitTo, fresh.method.datFitTo);
  EXPECT_EQ(held.method.blnTenji, fresh.method.blnTenji);
  // Either both predictions have settings or neither has, which makes it sound to dereference both
  // below. The settings are compared by their contents, since the two predictions may point at
  // different objects with equal values.
  ASSERT_EQ(held.method.settings != nullptr, fresh.method.settings != nullptr);
  if (held.method.settings) {
    EXPECT_TRUE(*held.method.settings == *fresh.method.settings);
  }
  ASSERT_EQ(held.orders.has_value(), fresh.orders.has_value());
  // Both sides agree on having orders by the line above, so when held has none there is nothing
  // further to compare, and past this point both can be dereferenced.
  if (!held.orders) return;
  EXPECT_EQ(Differing(held.orders->win, fresh.orders->win), 0);
  // Sums over the 6 rows of the exacta and the 36 rows of the trifecta, so a failure gives one
  // message with a total instead of one for each chance.
  int differing = 0;
  for (size_t i = 0; i < 6; ++i) {
    differing += Differing(held.orders->exacta[i], fresh.orders->exacta[i]);
    for (size_t j = 0; j < 6; ++j)
      differing += Differing(held.orders->trifecta[i][j], fresh.orders->trifecta[i][j]);
  }
  EXPECT_EQ(differing, 0) << "exacta and trifecta";
  EXPECT_EQ(held.orders->chances.blnKnown, fresh.orders->chances.blnKnown);
  for (int k = 1; k <= 7; ++k) {
    const std::span<const double> a = held.orders->chances.Table(k), b = fresh.orders->chances.Table(k);
    // The sizes must be equal before std::equal runs, because it reads as many elements of b as a
    // has and would run past the end of a shorter b.
    ASSERT_EQ(a.size(), b.size()) << k;
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "kind " << k;
  }
}

// The method a day is predicted by.
struct MethodCase {
  const char* name;
  // Run once, before the first owner. The choice stays in force for the second owner and for the
  // fresh prediction it is compared with, so all three work by the same method.
  std::function<void()> use;
  const char16_t* method;  // kLive's method
};
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class DayPredictionKeptTest : public DayPredictionsTest, public testing::WithParamInterface<MethodCase> {};

// A start anew that finds nothing changed predicts nothing: it holds every
// race's prediction kept by the start before, as predicting it again gives
// it, every chance of every boat.
TEST_P(DayPredictionKeptTest, AStartAnewTakesThePredictionsKeptAsPredictingAgainGivesThem) {
  GetParam().use();
  {
    // The inner scope ends the first owner before the second is built, so nothing held in its
    // memory can reach the second. What the second finds without predicting was kept in the
    // database.
    raceday::DayPredictions first = Owner();
    EXPECT_EQ(first.Update(basData::RaceDatabase).size(), 4u);
  }
  predicted_.clear();
  raceday::DayPredictions again = Owner();
  // All four races are returned although none is predicted, because they are new to this owner.
  // The list says what is newly held, and the count and the map below say what was really
  // predicted.
  EXPECT_EQ(again.Update(basData::RaceDatabase), (Ids{kEarly, kLive, kSettled, kLate})) << "every race held";
  EXPECT_EQ(again.Predictions(), 0);
  EXPECT_TRUE(predicted_.empty());
  EXPECT_EQ(prediction::MethodName(again.Find(kLive)->prediction), QString::fromUtf16(GetParam().method));
  for (const qint32 id : {kEarly, kLive, kSettled, kLate}) {
    SCOPED_TRACE(id);
    const std::shared_ptr<const raceday::HeldPrediction> held = again.Find(id);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->strError.isEmpty());
    ExpectSamePrediction(held->prediction, testsupport::StoredSession()->Predict(id));
  }
}

// Soft and LearnedWithoutAModel give the same method name but not the same mode. The comparison of
// method.mode in ExpectSamePrediction therefore checks that a kept prediction comes back with the
// mode it was made in.
INSTANTIATE_TEST_SUITE_P(
    Methods, DayPredictionKeptTest,
    testing::Values(MethodCase{"Soft", [] {}, u"ソフト予想"},
                    MethodCase{"User",
                               [] {
                                 yosotest::UseDefaultSoftSettings();
                                 basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
                                 basData::intYosoTheory = 2;  // the first of the user's theories
                               },
                               u"ユーザー予想"},
                    MethodCase{
                        "LearnedWithoutAModel",
                        [] { basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned); },
                        u"ソフト予想"},
                    MethodCase{"Learned",
                               [] {
                                 basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
                                 basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
                               },
                               u"学習・展示前"}),
    [](const testing::TestParamInfo<MethodCase>& c) { return std::string(c.param.name); });

// What changed between two starts, and the races the second predicts.
struct StartCase {
  const char* name;
  // before runs ahead of the first owner, so what it writes is already part of the kept
  // predictions. change runs between the two starts. The ids in predicted must ascend, as the test
  // collects them from a std::map.
  std::function<void()> before, change;
  Ids predicted;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class DayPredictionStartTest : public DayPredictionsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(DayPredictionStartTest, AStartAnewPredictsWhatChangedSinceThePredictionsWereKept) {
  GetParam().before();
  {
    raceday::DayPredictions first = Owner();
    first.Update(basData::RaceDatabase);
  }
  GetParam().change();
  predicted_.clear();
  raceday::DayPredictions again = Owner();
  again.Update(basData::RaceDatabase);
  Ids predicted;
  // The map holds just the races the second owner predicted, since it was cleared after the first
  // had run. Races taken from the database leave no entry, so this list, unlike the one Update
  // returns, separates the two.
  for (const auto& [id, n] : predicted_) {
    EXPECT_EQ(n, 1) << id;
    predicted.push_back(id);
  }
  EXPECT_EQ(predicted, GetParam().predicted);
  // The races not predicted again are compared as well. A kept prediction that the change had made
  // stale would differ from a fresh one here, even if the case's list had wrongly left that race
  // out.
  for (const qint32 id : {kEarly, kLive, kSettled, kLate}) {
    SCOPED_TRACE(id);
    ExpectSamePrediction(again.Find(id)->prediction, testsupport::StoredSession()->Predict(id));
  }
  // And a third start finds the second's kept.
  predicted_.clear();
  raceday::DayPredictions third = Owner();
  third.Update(basData::RaceDatabase);
  EXPECT_TRUE(predicted_.empty());
}

// In ascending order of id, which is both the order Update returns and the order in which the walk
// over the map yields the ids.
const Ids kAll{kEarly, kLive, kSettled, kLate};

// The day's racers (4001 to 4006 in every race) and one who does not race
// it in the handbook, and a race of an earlier day (its results in) and of
// a later one.
void WriteAround() {
  // Passed as before, not written within change: these rows must be there when the first start
  // keeps its predictions, or adding them would itself be a change and hide the one under test.
  testing_race::RaceRows rows(basData::RaceDatabase);
  for (int toban : {4001, 4002, 4003, 4004, 4005, 4006, 5001})
    rows.Racer(toban, u"選手"_s + QString::number(toban), {{u"身長"_s, 165}});
  // The two days lie on either side of the race day. The same edit of a result is made to each in
  // the cases below, and only the earlier one may cause new predictions.
  for (const double day : {kDay - 3, kDay + 1}) {
    rows.Meeting(day == kDay - 3 ? 3 : 4, 4, day, 1);
    const qint32 id = rows.Race(day, 4, 1);
    // Boat b carries racer 4000 + b and finishes in place b, so the day's own six racers have a
    // past result and a later one.
    for (int b = 1; b <= 6; ++b) rows.Entrant(id, b, 4000 + b, {{u"着順"_s, b}});
  }
}

// Day, place and number must match those WriteAround passes to Race. With another id the updates
// would touch no row and the case would test nothing.
QString EarlierRace() { return QString::number(basFunction::MakeRaceID(kDay - 3, 4, 1)); }
QString LaterRace() { return QString::number(basFunction::MakeRaceID(kDay + 1, 4, 1)); }

// Most cases without a race's own rows expect all or nothing: the same six racers start in every
// race, so what touches one of them touches the whole day. In TheMethod the model is installed
// beforehand under the soft mode, so that the switch of mode is the one change between the starts.
INSTANTIATE_TEST_SUITE_P(
    Changes, DayPredictionStartTest,
    testing::Values(
        StartCase{"Nothing", [] {}, [] {}, {}},
        StartCase{"OneRacesExhibition",
                  [] {},
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ入力参照 SET 展示タイム = 680 + 艇番 WHERE レースＩＤ = "_s +
                        QString::number(kLive));
                  },
                  {kLive}},
        StartCase{"OneRacesProgramme",
                  [] {},
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ出走選手 SET 勝率 = 800 WHERE 艇番 = 4 AND レースＩＤ = "_s +
                        QString::number(kEarly));
                  },
                  {kEarly}},
        StartCase{"OneRacesResult",
                  [] {},
                  [] {
                    basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 着順 = 艇番 WHERE レースＩＤ = "_s +
                                                  QString::number(kLate));
                  },
                  {}},
        // What the prediction reads beside the race's own rows.
        StartCase{"AHandbookRowOfItsRacers", WriteAround,
                  [] {
                    // Racer 4003 starts in all four races, so this one row makes the whole day
                    // stale, while the same edit for 5001 in the next case concerns none of them.
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ選手情報 SET 身長 = 170 WHERE 登録番号 = 4003"_s);
                  },
                  kAll},
        StartCase{"AHandbookRowOfAnotherRacer",
                  WriteAround,
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ選手情報 SET 身長 = 170 WHERE 登録番号 = 5001"_s);
                  },
                  {}},
        StartCase{"TheMeetingOfTwoRaces",
                  [] {},
                  [] {
                    // One meeting holds kSettled and kLate. Its row is shared by these two races
                    // and not by kEarly and kLive, so half of the day keeps its predictions.
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ開催情報 SET Ｓ展示ルール = 1 WHERE 場コード = 12"_s);
                  },
                  {kSettled, kLate}},
        StartCase{"TheDaysResultsComplete", [] {},
                  [] {
                    // Adds a row for the race day itself. The change is to the record of the day's
                    // results, not to any race's rows, and it reaches all four races, whereas the
                    // finishing places written to kLate above reach none.
                    testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録レース情報"_s,
                                         {{u"日付"_s, vt::Variant::Date(kDay)}, {u"競走成績内容"_s, 2}});
                  },
                  kAll},
        StartCase{"AnEarlierDaysResultsImported", WriteAround,
                  [] {
                    testing_race::RaceRows rows(basData::RaceDatabase);
                    const qint32 id = rows.Race(kDay - 3, 4, 2);
                    // A second race on the earlier day, with the racers in reverse: boat 1 carries
                    // 4006 and boat 6 carries 4001. It gives each of the six a further past
                    // result.
                    for (int b = 1; b <= 6; ++b) rows.Entrant(id, b, 4007 - b, {{u"着順"_s, b}});
                  },
                  kAll},
        StartCase{"AnEarlierDaysResultEdited", WriteAround,
                  [] {
                    // Turns the finish round, so boat 1 goes from place 1 to 6 and boat 6 from 6
                    // to 1. The number of rows stays the same, so a check that merely counted past
                    // results would miss this change.
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ出走選手 SET 着順 = 7 - 艇番 WHERE レースＩＤ = "_s + EarlierRace());
                  },
                  kAll},
        StartCase{"AnEarlierDaysRacesDeleted", WriteAround,
                  [] {
                    for (const QString table : {u"Ｔ出走選手"_s, u"Ｔレース"_s})
                      basData::RaceDatabase.Execute(u"DELETE FROM "_s + table + u" WHERE レースＩＤ = "_s +
                                                    EarlierRace());
                  },
                  kAll},
        StartCase{"ALaterDaysResults",
                  WriteAround,
                  [] {
                    basData::RaceDatabase.Execute(
                        u"UPDATE Ｔ出走選手 SET 着順 = 7 - 艇番 WHERE レースＩＤ = "_s + LaterRace());
                  },
                  {}},
        StartCase{"TheMethod", [] { basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0)); },
                  [] { basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned); }, kAll},
        StartCase{"TheSettings", [] { basData::intYosoIndicator = 1; }, [] { basData::intYosoIndicator = 3; },
                  kAll},
        StartCase{"TheModel",
                  [] {
                    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
                    basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
                  },
                  [] { basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -2.0)); }, kAll}),
    [](const testing::TestParamInfo<StartCase>& c) { return std::string(c.param.name); });

// What the run writes of one race is read of that race alone: the races
// held stay, the race written is predicted when its inputs changed, and
// the next reading of the day reads nothing.
TEST_F(DayPredictionsTest, ARaceWrittenIsReadAloneAndTheDayNotAgain) {
  raceday::DayPredictions owner = Owner();
  owner.Update(basData::RaceDatabase);
  predicted_.clear();
  // The mark is taken before the write and handed to Wrote after it. Each further write needs a
  // new mark taken in the same way, as done below for kLate.
  const vt::WriteMark before = basData::RaceDatabase.Writes();
  Execute(u"UPDATE Ｔ入力参照 SET 展示タイム = 680 + 艇番 WHERE レースＩＤ = "_s + QString::number(kLive));
  EXPECT_EQ(owner.Wrote(basData::RaceDatabase, kLive, before), Ids{kLive});
  const vt::WriteMark after = basData::RaceDatabase.Writes();
  Execute(u"UPDATE Ｔ出走選手 SET 着順 = 艇番 WHERE レースＩＤ = "_s + QString::number(kLate));
  // Nothing is predicted, yet the owner has taken note of the write: the Update that follows finds
  // nothing to do, although both races have been written since the last reading of the day.
  EXPECT_EQ(owner.Wrote(basData::RaceDatabase, kLate, after), Ids{}) << "a result is no input";
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{});
  // One prediction of kLive is all that the two calls of Wrote and the Update after them have
  // cost.
  EXPECT_EQ(predicted_, (std::map<qint32, int>{{kLive, 1}}));
  ExpectSamePrediction(owner.Find(kLive)->prediction, testsupport::StoredSession()->Predict(kLive));
  // A write the owner was not told of is found by the next reading.
  Execute(u"UPDATE Ｔ出走選手 SET 勝率 = 800 WHERE 艇番 = 4 AND レースＩＤ = "_s + QString::number(kEarly));
  EXPECT_EQ(owner.Update(basData::RaceDatabase), Ids{kEarly});
}

}  // namespace
