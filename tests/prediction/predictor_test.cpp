// The one factory of predictors: which predictor the settings give, that a
// predictor keeps what it was made with, that tests may give every window a
// predictor of their own, and the one name of the method a prediction says
// made it.
#include <gtest/gtest.h>

#include <ostream>

#include "data/oddstables.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/learnmodels.h"
#include "support/testpredictor.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;
using prediction::Mode;

struct FactoryCase {
  const char* name;
  Mode mode;
  bool model;         // the settings hold a learned model
  bool scoresSoft;    // the records load for the soft method
  bool givesChances;  // its predictions give chances
  bool keepsModel;    // it predicts by the model
};
void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.name; }

class PredictorFactory : public testing::TestWithParam<FactoryCase> {};

TEST_P(PredictorFactory, TheSettingsChooseThePredictor) {
  const FactoryCase& c = GetParam();
  const auto model = yosotest::OneFeatureModel(u"勝率"_s, 1.0);
  prediction::PredictorSettings settings;
  settings.mode = c.mode;
  if (c.model) settings.model = model;
  const std::shared_ptr<const prediction::Predictor> p = prediction::MakePredictor(settings);
  EXPECT_EQ(p->PredictsIn(), c.mode);
  EXPECT_EQ(p->ScoresSoft(), c.scoresSoft);
  EXPECT_EQ(p->GivesChances(), c.givesChances);
  EXPECT_EQ(p->Model(), c.keepsModel ? model : nullptr);
  EXPECT_EQ(prediction::MethodOf(*p).blnModel, c.keepsModel);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PredictorFactory,
    testing::Values(FactoryCase{"soft", Mode::Soft, false, true, true, false},
                    FactoryCase{"soft_ignores_a_model", Mode::Soft, true, true, true, false},
                    FactoryCase{"learned", Mode::Learned, true, false, true, true},
                    FactoryCase{"learned_without_model", Mode::Learned, false, true, true, false},
                    FactoryCase{"user", Mode::User, true, false, false, false}),
    [](const testing::TestParamInfo<FactoryCase>& i) { return std::string(i.param.name); });

// A predictor made in one mode predicts in it whatever the selector says
// later; the settings in force are read when it is made.
TEST(PredictorInForce, KeepsTheModeAndModelItWasMadeWith) {
  const qint16 saved = basData::intYosoMode;
  const auto model = yosotest::OneFeatureModel(u"勝率"_s, 1.0);
  basYosoLearn::InstallModel(model);
  basData::intYosoMode = prediction::ModeNumber(Mode::Learned);
  const auto learned = testsupport::StoredSession()->PredictorOf();
  basData::intYosoMode = prediction::ModeNumber(Mode::User);
  basYosoLearn::InstallModel(nullptr);
  EXPECT_EQ(learned->PredictsIn(), Mode::Learned);
  EXPECT_EQ(learned->Model(), model);
  EXPECT_TRUE(learned->GivesChances());
  EXPECT_FALSE(testsupport::StoredSession()->PredictorOf()->GivesChances());
  basData::intYosoMode = saved;
}

TEST(PredictorInForce, ATestsFactoryGivesEveryCallerItsPredictorUntilItGoes) {
  const qint16 saved = basData::intYosoMode;
  basData::intYosoMode = prediction::ModeNumber(Mode::User);
  {
    predictortest::ScopedPredictor use({1, 1, 1, 1, 1, 10});
    EXPECT_NE(dynamic_cast<const predictortest::StrengthPredictor*>(
                  testsupport::StoredSession()->PredictorOf().get()),
              nullptr);
    EXPECT_EQ(use.Made(), 1);
  }
  EXPECT_NE(dynamic_cast<const prediction::UserPredictor*>(testsupport::StoredSession()->PredictorOf().get()),
            nullptr);
  basData::intYosoMode = saved;
}

struct NameCase {
  Mode mode;
  bool model, tenji, market;
  QString name;
};

// One rule for every window: the learned model names the exhibition by
// whether its stages with the exhibition predicted, not by whether times
// are known; the market's combination is named after the method.
TEST(MethodName, NamesWhatMadeThePrediction) {
  const NameCase cases[] = {
      {Mode::Soft, false, true, false, u"ソフト予想"_s},
      {Mode::Learned, false, true, false, u"ソフト予想"_s},
      {Mode::User, false, false, false, u"ユーザー予想"_s},
      {Mode::Learned, true, false, false, u"学習・展示前"_s},
      {Mode::Learned, true, true, false, u"学習・展示後"_s},
      {Mode::Learned, true, true, true, u"学習・展示後＋市場"_s},
      {Mode::Soft, false, false, true, u"ソフト予想＋市場"_s},
  };
  for (const NameCase& c : cases) {
    prediction::PredictionMethod m;
    m.mode = c.mode;
    m.blnModel = c.model;
    m.blnTenji = c.tenji;
    m.blnMarket = c.market;
    EXPECT_EQ(prediction::MethodName(m), c.name) << c.name.toStdString();
  }
}

// The market combined around another predictor says so in the prediction,
// with the time of the odds, and keeps what the other said; on an empty
// odds table the market changes nothing and the prediction is the other's,
// named as the other's alone.
TEST(CombinedPredictor, ThePredictionSaysTheMarketAndTheTimeOfItsOdds) {
  yosotest::UseDefaultSoftSettings();
  auto inner =
      std::make_shared<const predictortest::StrengthPredictor>(std::array<double, 6>{1, 1, 1, 1, 1, 10});
  const basYosoCommon::RowTable table;
  const basYosoCommon::TableRows none(table, 0, 0);
  prediction::MarketOdds market;
  odds::InitOddsTable(market.tables);
  market.datOdds = 45500.5;

  basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
  const prediction::RacePrediction alone = inner->Predict(senshu, none);
  senshu = yosotest::MakeSampleRace();
  const prediction::RacePrediction empty = prediction::CombinedPredictor(inner, market).Predict(senshu, none);
  EXPECT_FALSE(empty.method.blnMarket);
  EXPECT_EQ(prediction::MethodName(empty), u"学習・展示後"_s);
  for (size_t i = 0; i < 120; ++i)
    EXPECT_EQ(empty.TicketChances().Sanrentan[i], alone.TicketChances().Sanrentan[i]) << i;

  // The market prices boat 1 the favourite.
  for (odds::OddsData& d : market.tables.OddsTansho) d.Odds = d.Kumiban == 1 ? 1.5 : 10.0;
  const prediction::CombinedPredictor both(inner, market);
  senshu = yosotest::MakeSampleRace();
  const prediction::RacePrediction p = both.Predict(senshu, none);
  EXPECT_TRUE(p.method.blnMarket);
  EXPECT_EQ(p.method.datOdds, 45500.5);
  EXPECT_EQ(p.method.strEngine, u"test"_s);
  EXPECT_EQ(prediction::MethodName(p), u"学習・展示後＋市場"_s);
  EXPECT_EQ(both.PredictsIn(), Mode::Learned);
}

}  // namespace
