// The combined model for the race shown now: its weights fitted on the
// races with stored final odds of the months before the race's month, each
// predicted by the learned model of its own month, kept for the session;
// and the combined chances of a race from the prediction's and the odds
// shown.
#include "prediction/combinedlive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/atomicfile.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/learnmodels.h"
#include "support/valueodds.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_EQ(valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 2, 1),
                                     vt::ToSerial(2024, 3, 31), {.skill = 1.5, .noise = 0.7, .seed = 3}),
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
  // What a prediction by `model` says made it.
  static prediction::PredictionMethod MadeBy(std::shared_ptr<const basYosoLearn::LearnModel> model) {
    return prediction::MethodOf(prediction::LearnedPredictor(std::move(model)));
  }
  // Fitted now for a prediction by the fixture's model, whatever the
  // session keeps.
  combined::LiveModel FitNow(double datDay) const {
    combined::ForgetLiveModels();
    QFile::remove(KeptFile());
    return combined::LiveModelFor(datDay, MadeBy(model_));
  }
  QString KeptFile() const { return combined::KeptWeightsFilePath(path_); }
  // A session started afresh: what it keeps is read from the file.
  static void NextSession() { combined::ForgetLiveModels(); }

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
  const combined::LiveModel one = FitNow(vt::ToSerial(2024, 3, 20));
  ASSERT_TRUE(one.weights.has_value());
  EXPECT_EQ(one.races, 240);
  EXPECT_EQ(one.fitFrom, vt::ToSerial(2024, 2, 1));
  EXPECT_EQ(one.fitTo, vt::ToSerial(2024, 2, 29));
  EXPECT_EQ(one.strReason, QString());
  Spec(2);
  EXPECT_EQ(FitNow(vt::ToSerial(2024, 3, 20)).races, 240);
  // March's odds weigh nothing in it: gone, the weights stay.
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  finalodds::DeleteRaces(db, static_cast<qint32>(vt::ToSerial(2024, 3, 1)) * 10000,
                         static_cast<qint32>(vt::ToSerial(2024, 3, 31)) * 10000 + 9999);
  db.CommitTrans();
  Spec(1);
  EXPECT_EQ(FitNow(vt::ToSerial(2024, 3, 20)).weights, one.weights);
  // A race of April: both months.
  Spec(2);
  EXPECT_EQ(FitNow(vt::ToSerial(2024, 4, 2)).races, 240);  // March's odds deleted
  // The market knows the finish in part: it weighs in the winner's stage.
  EXPECT_GT(one.weights->stage[0].market, 0.3);
}

// The races fitted on are predicted by the models of their own months, not
// by the model in force, which may have been fitted on them: the weights do
// not change with it.
TEST_F(CombinedLiveTest, TheModelInForcePredictsNoRaceFittedOn) {
  Spec(1);
  const combined::LiveModel one = FitNow(vt::ToSerial(2024, 3, 20));
  ASSERT_TRUE(one.weights.has_value());
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -2.0));
  const combined::LiveModel other = FitNow(vt::ToSerial(2024, 3, 20));
  EXPECT_EQ(other.weights, one.weights);
  EXPECT_EQ(other.races, one.races);
}

TEST_F(CombinedLiveTest, TooFewRacesWithOddsGiveNoWeights) {
  Spec(1, 241);
  const combined::LiveModel few = FitNow(vt::ToSerial(2024, 3, 20));
  EXPECT_FALSE(few.weights.has_value());
  EXPECT_EQ(few.races, 240);
  EXPECT_EQ(few.strReason, u"オッズのあるレース 240/241"_s);
  // A month before any odds.
  Spec(1);
  const combined::LiveModel none = FitNow(vt::ToSerial(2024, 2, 20));
  EXPECT_FALSE(none.weights.has_value());
  EXPECT_EQ(none.strReason, u"オッズのあるレース 0/200"_s);
  // February's races without a model of their own (January too short for
  // one) are not fitted on.
  Spec(1, 200, 241);
  const combined::LiveModel unpredicted = FitNow(vt::ToSerial(2024, 3, 20));
  EXPECT_FALSE(unpredicted.weights.has_value());
  EXPECT_EQ(unpredicted.races, 0);
}

// What is had is decided by the prediction shown, not by the mode or the
// model in force: a learned model's prediction combines while the soft
// mode is in force without a model; the soft method's, the user's and the
// learned mode's without a model do not.
TEST_F(CombinedLiveTest, OnlyAPredictionByALearnedModelCombines) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  basYosoLearn::InstallModel(nullptr);
  const combined::LiveModel soft =
      combined::LiveModelFor(vt::ToSerial(2024, 3, 20), prediction::MethodOf(prediction::SoftPredictor()));
  EXPECT_EQ(soft.strReason, u"学習予想でのみ使用可"_s);
  EXPECT_FALSE(soft.weights.has_value());
  EXPECT_EQ(
      combined::LiveModelFor(vt::ToSerial(2024, 3, 20), prediction::MethodOf(prediction::UserPredictor()))
          .strReason,
      u"学習予想でのみ使用可"_s);
  const prediction::PredictionMethod noModel =
      prediction::MethodOf(prediction::SoftPredictor(prediction::Mode::Learned));
  EXPECT_EQ(combined::LiveModelFor(vt::ToSerial(2024, 3, 20), noModel).strReason, u"学習予想のモデルなし"_s);

  const int fits = combined::LiveFitCount();
  EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 4, 10), MadeBy(model_)).has_value());
  const combined::LiveModel live = combined::LiveModelFor(vt::ToSerial(2024, 4, 10), MadeBy(model_));
  ASSERT_TRUE(live.weights.has_value());
  EXPECT_EQ(live.races, 480);  // the twelve months before April
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
  // Kept: another race of the month fits nothing.
  ASSERT_TRUE(combined::KeptLiveModel(vt::ToSerial(2024, 4, 25), MadeBy(model_)).has_value());
  EXPECT_EQ(combined::LiveModelFor(vt::ToSerial(2024, 4, 25), MadeBy(model_)).weights, live.weights);
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
  // Odds stored since in the months fitted: fitted again, on them too.
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  finalodds::DeleteRaces(db, static_cast<qint32>(vt::ToSerial(2024, 3, 1)) * 10000,
                         static_cast<qint32>(vt::ToSerial(2024, 3, 1)) * 10000 + 9999);
  db.CommitTrans();
  const combined::LiveModel more = combined::LiveModelFor(vt::ToSerial(2024, 4, 25), MadeBy(model_));
  EXPECT_EQ(more.races, 456);  // 24 races of March 1 gone
  EXPECT_EQ(combined::LiveFitCount(), fits + 2);
  // A prediction by another model of the engine combines by the same
  // weights, fitting nothing.
  const auto other = yosotest::OneFeatureModel(u"勝率"_s, -0.3);
  EXPECT_TRUE(combined::SameLiveWeights(MadeBy(other), MadeBy(model_)));
  EXPECT_EQ(combined::LiveModelFor(vt::ToSerial(2024, 4, 25), MadeBy(other)).weights, more.weights);
  EXPECT_EQ(combined::LiveFitCount(), fits + 2);
}

// The races fitted on are predicted by models of the engine of the model
// that made the prediction, as the back-test walks them forward
// (combined::FitWalk): the weights kept for the linear engine are not those
// of another.
TEST_F(CombinedLiveTest, TheRacesFittedOnArePredictedByTheEngineInForce) {
  Spec(1);
  const combined::LiveModel linear = FitNow(vt::ToSerial(2024, 3, 20));
  ASSERT_TRUE(linear.weights.has_value());
  for (const basYosoLearn::Engine engine : {basYosoLearn::Engine::Trees, basYosoLearn::Engine::Blend}) {
    SCOPED_TRACE(basYosoLearn::EngineName(engine).toStdString());
    auto byEngine = std::make_shared<basYosoLearn::LearnModel>(*model_);
    yosotest::SetEngine(*byEngine, engine);
    EXPECT_FALSE(combined::SameLiveWeights(MadeBy(byEngine), MadeBy(model_)));
    EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(byEngine)).has_value());
    const combined::LiveModel live = combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(byEngine));
    ASSERT_TRUE(live.weights.has_value());
    EXPECT_NE(live.weights, linear.weights);
    yosotest::QuietFit quiet;
    const std::shared_ptr<const combined::WalkData> data =
        combined::ReadWalk(vt::ToSerial(2024, 3, 20), vt::ToSerial(2024, 3, 20), 1, 1, quiet);
    EXPECT_EQ(combined::FitWalk(*data, engine, quiet, 200, 200).front().weights, live.weights);
  }
  // Back to the linear engine: its weights, kept.
  const std::optional<combined::LiveModel> kept =
      combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->weights, linear.weights);
}

// The weights are kept in a file beside the database with what they were
// fitted on: a later session takes them without a fit, a fit that gave none
// included, exactly as fitted.
TEST_F(CombinedLiveTest, ALaterSessionTakesTheWeightsKeptWithoutAFit) {
  Spec(1);
  const combined::LiveModel fitted = FitNow(vt::ToSerial(2024, 3, 20));
  ASSERT_TRUE(fitted.weights.has_value());
  ASSERT_TRUE(QFile::exists(KeptFile()));
  const int fits = combined::LiveFitCount();
  NextSession();
  const std::optional<combined::LiveModel> kept =
      combined::KeptLiveModel(vt::ToSerial(2024, 3, 5), MadeBy(model_));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->weights, fitted.weights);  // to the bit
  EXPECT_EQ(kept->races, 240);
  EXPECT_EQ(kept->fitFrom, vt::ToSerial(2024, 2, 1));
  EXPECT_EQ(kept->fitTo, vt::ToSerial(2024, 2, 29));
  EXPECT_EQ(kept->strReason, QString());
  EXPECT_EQ(combined::LiveModelFor(vt::ToSerial(2024, 3, 31), MadeBy(model_)).weights, fitted.weights);
  EXPECT_EQ(combined::LiveFitCount(), fits);

  // A fit that gave none is kept too, with its reason; both fits stay in
  // the file.
  Spec(1, 241);
  EXPECT_EQ(combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(model_)).strReason,
            u"オッズのあるレース 240/241"_s);
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
  NextSession();
  const std::optional<combined::LiveModel> none =
      combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->weights.has_value());
  EXPECT_EQ(none->strReason, u"オッズのあるレース 240/241"_s);
  Spec(1);
  ASSERT_TRUE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_)).has_value());
  EXPECT_EQ(combined::LiveFitCount(), fits + 1);
}

// Weights fitted on what has changed since are not taken: new final odds
// stored in the months fitted, another model in force of the engine, or
// the model of another engine in force. Each is fitted again and kept in
// place of the old.
TEST_F(CombinedLiveTest, WeightsKeptAreFittedAgainOnceWhatTheyWereFittedOnChanged) {
  Spec(1);
  vt::Database& db = basData::RaceDatabase;
  // February 1's odds stored only after the first fit.
  const auto feb1 = [](int day) { return static_cast<qint32>(vt::ToSerial(2024, 2, day)) * 10000; };
  db.BeginTrans();
  finalodds::DeleteRaces(db, feb1(1), feb1(1) + 9999);
  db.CommitTrans();
  EXPECT_EQ(FitNow(vt::ToSerial(2024, 3, 20)).races, 216);
  int fits = combined::LiveFitCount();

  NextSession();
  ASSERT_GT(valuetest::WriteMarket(db, vt::ToSerial(2024, 2, 1), vt::ToSerial(2024, 2, 1),
                                   {.skill = 1.5, .noise = 0.7, .seed = 3}),
            0);
  EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_)).has_value());
  const combined::LiveModel more = combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(model_));
  EXPECT_EQ(more.races, 240);
  EXPECT_EQ(combined::LiveFitCount(), ++fits);

  // Another model saved: fitted again (its engine's models predict the
  // races fitted on, so the weights stay the same).
  NextSession();
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -2.0));
  EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_)).has_value());
  EXPECT_EQ(combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(model_)).weights, more.weights);
  EXPECT_EQ(combined::LiveFitCount(), ++fits);

  // A prediction by a model of another engine.
  NextSession();
  auto trees = std::make_shared<basYosoLearn::LearnModel>(*model_);
  yosotest::SetEngine(*trees, basYosoLearn::Engine::Trees);
  EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(trees)).has_value());
  EXPECT_NE(combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(trees)).weights, more.weights);
  EXPECT_EQ(combined::LiveFitCount(), ++fits);

  // Back to the first model: its fit was replaced by the other model's, as
  // each fit replaces the one kept for the same months, engine and spec.
  NextSession();
  basYosoLearn::InstallModel(model_);
  EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_)).has_value());
  combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(model_));
  NextSession();
  ASSERT_TRUE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_)).has_value());
  ASSERT_TRUE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(trees)).has_value());
  QFile file(KeptFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(u"fits"_s).toArray().size(), 2);
}

// A kept file is never trusted: one damaged, of another database, of
// another model or holding a value out of range is passed over without a
// word, the weights fitted again and the file written anew.
TEST_F(CombinedLiveTest, AKeptFileDamagedOrForeignIsPassedOverAndFittedAgain) {
  Spec(1);
  const combined::LiveModel fitted = FitNow(vt::ToSerial(2024, 3, 20));
  ASSERT_TRUE(fitted.weights.has_value());
  QByteArray good;
  ASSERT_TRUE(vt::ReadWholeFile(KeptFile(), &good));
  // The first (only) fit of the file, changed.
  const auto fit = [](std::function<void(QJsonObject&)> change) {
    return [change](QJsonObject& file) {
      QJsonArray fits = file[u"fits"_s].toArray();
      QJsonObject f = fits[0].toObject();
      change(f);
      fits[0] = f;
      file[u"fits"_s] = fits;
    };
  };
  const auto weight = [&](QJsonValue v) {
    return fit([v](QJsonObject& f) {
      QJsonArray stages = f[u"weights"_s].toArray();
      QJsonArray first = stages[0].toArray();
      first[1] = v;
      stages[0] = first;
      f[u"weights"_s] = stages;
    });
  };
  struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> bytes;  // when set, else `json`
    std::function<void(QJsonObject&)> json;
  };
  const std::vector<Damage> damages = {
      {"cut short", [](const QByteArray& b) { return b.left(b.size() / 2); }, {}},
      {"empty", [](const QByteArray&) { return QByteArray(); }, {}},
      {"not an object", [](const QByteArray&) { return QByteArray("[1, 2, 3]"); }, {}},
      {"another database", {}, [](QJsonObject& o) { o[u"database"_s] = u"Other.mdb"_s; }},
      {"another version", {}, [](QJsonObject& o) { o[u"version"_s] = 2; }},
      {"another model", {}, fit([](QJsonObject& f) { f[u"model"_s] = QString(64, u'0'); })},
      {"other odds", {}, fit([](QJsonObject& f) { f[u"oddsRows"_s] = f[u"oddsRows"_s].toInteger() - 1; })},
      {"a weight far out of range", {}, weight(1e9)},
      {"a weight not a number", {}, weight(u"0.5"_s)},
      {"a stage missing", {}, fit([](QJsonObject& f) {
         QJsonArray stages = f[u"weights"_s].toArray();
         stages.removeLast();
         f[u"weights"_s] = stages;
       })},
      {"weights of fewer races than a fit takes", {}, fit([](QJsonObject& f) { f[u"races"_s] = 199; })},
      {"races not whole", {}, fit([](QJsonObject& f) { f[u"races"_s] = 240.5; })},
      {"races below none", {}, fit([](QJsonObject& f) {
         f[u"races"_s] = -1;
         f[u"weights"_s] = QJsonValue::Null;
       })},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    QByteArray bytes = good;
    if (d.bytes) {
      bytes = d.bytes(good);
    } else {
      QJsonObject o = QJsonDocument::fromJson(good).object();
      d.json(o);
      bytes = QJsonDocument(o).toJson();
    }
    {
      QFile file(KeptFile());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    NextSession();
    const int fits = combined::LiveFitCount();
    EXPECT_FALSE(combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_)).has_value());
    const combined::LiveModel again = combined::LiveModelFor(vt::ToSerial(2024, 3, 20), MadeBy(model_));
    EXPECT_EQ(combined::LiveFitCount(), fits + 1);
    EXPECT_EQ(again.weights, fitted.weights);
    // Written anew: the next session takes it.
    NextSession();
    const std::optional<combined::LiveModel> kept =
        combined::KeptLiveModel(vt::ToSerial(2024, 3, 20), MadeBy(model_));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->weights, fitted.weights);
  }
}

// A fit read on the calling thread, which lets its events run, and fitted
// on a worker; a stop while it reads raises.
TEST_F(CombinedLiveTest, AFitReadsHereAndFitsOnAWorker) {
  Spec(1);
  const std::thread::id here = std::this_thread::get_id();
  int events = 0;
  combined::LiveFit fit(vt::ToSerial(2024, 3, 20), MadeBy(model_));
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
  const std::optional<combined::LiveModel> kept =
      combined::KeptLiveModel(vt::ToSerial(2024, 3, 5), MadeBy(model_));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->weights, live.weights);

  combined::LiveFit stopped(vt::ToSerial(2024, 4, 20), MadeBy(model_));
  EXPECT_EQ(testing_db::ErrorOf([&] { stopped.Start([&] { stopped.Cancel(); }); }), vt::ErrFailure);
  EXPECT_TRUE(stopped.Cancelled());
}

// The odds window's combination of the prediction it shows (without its
// records) with the odds shown: the prediction's where the odds price
// nothing; leaning to the market's favourite where they do.
TEST_F(CombinedLiveTest, TheCombinationOfAPredictionShownFollowsTheOddsShown) {
  // Boats by strength 6..1 in a Plackett–Luce race.
  prediction::RacePrediction shown;
  shown.starters.fill(true);
  market::Chances& mine = shown.orders.emplace().chances;
  valuetest::PlackettLuceChances({6, 5, 4, 3, 2, 1}, mine);
  combined::Weights weights;
  weights.stage = {combined::StageWeights{0.5, 1.0}, combined::StageWeights{0.5, 1.0},
                   combined::StageWeights{0.5, 1.0}};

  odds::OddsTables none;
  odds::InitOddsTable(none);
  prediction::RacePrediction both = shown;
  // No odds of any kind: the market changes nothing, and the prediction is
  // not said to be combined.
  EXPECT_FALSE(prediction::CombineWithMarket(both, {weights, none, 0}));
  EXPECT_FALSE(both.method.blnMarket);
  for (size_t i = 0; i < 120; ++i)
    EXPECT_NEAR(both.orders->chances.Sanrentan[i], mine.Sanrentan[i], 1e-12) << i;

  // The market makes boat 6 the favourite.
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (odds::OddsData& d : t.OddsTansho) d.Odds = d.Kumiban == 6 ? 1.5 : 10.0;
  both = shown;
  ASSERT_TRUE(prediction::CombineWithMarket(both, {weights, t, 7.5}));
  EXPECT_GT(both.orders->chances.Tansho[5], mine.Tansho[5]);
  EXPECT_LT(both.orders->chances.Tansho[0], mine.Tansho[0]);
  EXPECT_GT(both.orders->win[5].value(), mine.Tansho[5]);
  double sum = 0;
  for (double p : both.orders->chances.Sanrentan) sum += p;
  EXPECT_NEAR(sum, 1.0, 1e-9);
  EXPECT_TRUE(both.method.blnMarket);
  EXPECT_EQ(both.method.datOdds, 7.5);

  // A prediction without finishing orders has no combination.
  prediction::RacePrediction user;
  user.method.mode = prediction::Mode::User;
  EXPECT_FALSE(prediction::CombineWithMarket(user, {weights, t, 0}));
  EXPECT_FALSE(user.GivesChances());
  EXPECT_FALSE(user.method.blnMarket);
}

}  // namespace
