// The prediction of a race as a value: each mode's predictor, given two
// races in turns on one thread, gives each the prediction it gives that race
// alone on a thread of its own.
#include "prediction/raceprediction.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::YosoSenshuArray;
using prediction::Predictor;
using prediction::RacePrediction;
using testing_race::Fields;

constexpr int kJyo = 12;

// A race as a predictor takes it: its records loaded, its row in memory.
struct LoadedRace {
  qint32 id = 0;
  YosoSenshuArray senshu;
  basYosoCommon::RowTable row;
  odds::OddsTables market;
};

// Odds that differ race by race: 単勝, 2連単 and 3連単 from `seed`.
odds::OddsTables MakeMarket(int seed) {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (int k : {odds::kTansho, odds::kNirentan, odds::kSanrentan}) {
    int i = 0;
    for (odds::OddsData& d : t.Table(k)) d.Odds = 1.5 + (i++ * 7 + seed * 13) % 60;
  }
  return t;
}

// The prediction on a thread that predicted nothing before.
RacePrediction Alone(const Predictor& predictor, const LoadedRace& race) {
  RacePrediction out;
  std::exception_ptr error;
  std::thread([&] {
    try {
      YosoSenshuArray senshu = race.senshu;
      out = predictor.Predict(senshu, basYosoCommon::TableRows(race.row, 0, 1));
    } catch (...) {
      error = std::current_exception();
    }
  }).join();
  if (error) std::rethrow_exception(error);
  return out;
}

void ExpectSame(const RacePrediction& a, const RacePrediction& b, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.starters, b.starters);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(a.shisu[i].same(b.shisu[i])) << "boat " << i + 1;
    EXPECT_TRUE(a.juni[i].same(b.juni[i])) << "boat " << i + 1;
  }
  ASSERT_EQ(a.GivesChances(), b.GivesChances());
  if (!a.orders) return;
  const prediction::OrderChances &x = *a.orders, &y = *b.orders;
  for (int k = 1; k <= 7; ++k) {
    const auto tx = x.chances.Table(k), ty = y.chances.Table(k);
    EXPECT_TRUE(std::equal(tx.begin(), tx.end(), ty.begin(), ty.end())) << "kind " << k;
  }
  EXPECT_EQ(x.chances.blnKnown, y.chances.blnKnown);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(x.win[i].same(y.win[i])) << "boat " << i + 1;
    for (size_t j = 0; j < 6; ++j) {
      EXPECT_TRUE(x.exacta[i][j].same(y.exacta[i][j])) << i + 1 << "-" << j + 1;
      for (size_t k = 0; k < 6; ++k)
        EXPECT_TRUE(x.trifecta[i][j][k].same(y.trifecta[i][j][k])) << i + 1 << "-" << j + 1 << "-" << k + 1;
    }
  }
}

struct PredictorCase {
  const char* name;
  prediction::Mode mode;  // the mode in force as the races are loaded
  bool orders;            // the predictor knows finishing orders
  // The predictor of a race (its market for the combination).
  std::function<std::unique_ptr<Predictor>(const LoadedRace&)> make;
};
void PrintTo(const PredictorCase& c, std::ostream* os) { *os << c.name; }

// Two races of one meeting: the sample field, and the sample field reversed
// in strength with boat 3 absent; the second is predicted right after the
// first, then the first again after the second.
class RacePredictionTest : public testing::TestWithParam<PredictorCase> {
 protected:
  void SetUp() override {
    yosotest::UseDefaultSoftSettings();
    basData::lngUseDatabase = 1;
    const QString path = dir_.filePath(QStringLiteral("Race.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    rows_.Meeting(1001, kJyo, yosotest::kFactsDay, 3,
                  {{QStringLiteral("グレードコード"), 5}, {QStringLiteral("Ｓ展示ルール"), 3}});
    YosoSenshuArray reversed = yosotest::MakeSampleRace();
    for (size_t i = 0; i < 3; ++i) std::swap(reversed[i], reversed[5 - i]);
    for (size_t i = 0; i < 6; ++i) reversed[i].Teiban = static_cast<quint8>(i + 1);
    reversed[2].Teiban = 0;
    basData::intYosoMode = prediction::ModeNumber(GetParam().mode);
    Load(yosotest::MakeSampleRace(), 1, first_);
    Load(reversed, 2, second_);
  }
  void TearDown() override {
    db_.Close();
    basData::intYosoMode = savedMode_;
  }

  void Load(const YosoSenshuArray& boats, int seed, LoadedRace& out) {
    const Fields facts = {{QStringLiteral("Ｒグレードコード"), 5},
                          {QStringLiteral("Ｓ展示入力"), false},
                          {QStringLiteral("二連単発売"), 1},
                          {QStringLiteral("三連単発売"), 1}};
    const qint32 id = rows_.Race(yosotest::kFactsDay, kJyo, seed, facts);
    out.id = id;
    for (size_t i = 0; i < 6; ++i) {
      if (boats[i].Teiban == 0) continue;
      rows_.Entrant(id, static_cast<int>(i) + 1, 4001 + static_cast<int>(i),
                    yosotest::EntrantFields(boats[i]));
    }
    vt::Recordset rs = yosotest::OpenRaceQuery(db_, QStringLiteral("Ｑ出走表"), id);
    basYosoCommon::LoadYosoSenshu(out.senshu, rs, false,
                                  testsupport::StoredSession()->PredictorOf()->ScoresSoft());
    vt::Recordset race = yosotest::OpenRaceQuery(db_, QStringLiteral("Ｑ開催＆レース"), id);
    out.row = basYosoCommon::RowTable::Columns(race);
    out.row.AppendRow(race);
    out.market = MakeMarket(seed);
  }

  // The day's results complete: the race card reads Ｑ出走表, whose rows
  // the races were loaded from.
  void ResultsComplete() {
    vt::Recordset status = db_.OpenRecordset(QStringLiteral("Ｔ登録レース情報"), vt::RecordsetType::Table);
    status.AddNew();
    status.Fields(QStringLiteral("日付")) = vt::Variant::Date(yosotest::kFactsDay);
    status.Fields(QStringLiteral("競走成績内容")) = 2;
    status.Update();
    status.Close();
  }

  QTemporaryDir dir_;
  vt::Database db_;
  testing_race::RaceRows rows_{db_};
  LoadedRace first_, second_;
  qint16 savedMode_ = basData::intYosoMode;
};

TEST_P(RacePredictionTest, TwoRacesInTurnsAsEachAlone) {
  const std::unique_ptr<Predictor> one = GetParam().make(first_), two = GetParam().make(second_);
  const RacePrediction firstAlone = Alone(*one, first_), secondAlone = Alone(*two, second_);
  ASSERT_EQ(firstAlone.GivesChances(), GetParam().orders);
  ASSERT_EQ(firstAlone.TicketChances().blnKnown.has(odds::kSanrentan), GetParam().orders);
  EXPECT_FALSE(secondAlone.starters[2]);

  YosoSenshuArray a = first_.senshu, b = second_.senshu, again = first_.senshu;
  const RacePrediction firstInTurn = one->Predict(a, basYosoCommon::TableRows(first_.row, 0, 1));
  const RacePrediction secondInTurn = two->Predict(b, basYosoCommon::TableRows(second_.row, 0, 1));
  const RacePrediction firstAgain = one->Predict(again, basYosoCommon::TableRows(first_.row, 0, 1));
  ExpectSame(firstInTurn, firstAlone, "the first race, kept while the second was predicted");
  ExpectSame(secondInTurn, secondAlone, "the second race, right after the first");
  ExpectSame(firstAgain, firstAlone, "the first race, right after the second");
  // The two races differ, so that the comparisons above tell them apart.
  EXPECT_NE(firstAlone.juni[0], secondAlone.juni[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RacePredictionTest,
    testing::Values(
        PredictorCase{"soft", prediction::Mode::Soft, true,
                      [](const LoadedRace&) { return std::make_unique<prediction::SoftPredictor>(); }},
        PredictorCase{"user", prediction::Mode::User, false,
                      [](const LoadedRace&) { return std::make_unique<prediction::UserPredictor>(); }},
        PredictorCase{"learned", prediction::Mode::Learned, true,
                      [](const LoadedRace&) {
                        return std::make_unique<prediction::LearnedPredictor>(
                            yosotest::OneFeatureModel(QStringLiteral("勝率"), 0.02));
                      }},
        PredictorCase{"combined", prediction::Mode::Soft, true,
                      [](const LoadedRace& race) {
                        combined::Weights w;
                        for (combined::StageWeights& s : w.stage) s = {0.6, 0.8};
                        return std::make_unique<prediction::CombinedPredictor>(
                            std::make_shared<const prediction::SoftPredictor>(),
                            prediction::MarketOdds{w, race.market, 0});
                      }}),
    [](const testing::TestParamInfo<PredictorCase>& i) { return std::string(i.param.name); });

// A race's prediction and the tickets built from it (the kinds the races
// sell: 2連単 and 3連単), predicted on this thread.
struct WithTickets {
  RacePrediction prediction;
  basYosoCommon::RaceFunaken tickets;
};

WithTickets PredictWithTickets(const Predictor& predictor, const LoadedRace& race) {
  WithTickets out;
  YosoSenshuArray senshu = race.senshu;
  out.prediction = predictor.Predict(senshu, basYosoCommon::TableRows(race.row, 0, 1));
  int starters = 0;
  for (const basYosoCommon::YosoSenshu& s : senshu) starters += s.Ketsujo ? 0 : 1;
  basYosoCommon::CalcRaceFunaken(out.tickets, senshu, out.prediction,
                                 basYosoCommon::TableRows(race.row, 0, 1), starters,
                                 basYosoCommon::FunakenCaller::BeforeRace);
  return out;
}

// Whether two races' tickets are the same, kind by kind.
bool SameTickets(const basYosoCommon::RaceFunaken& a, const basYosoCommon::RaceFunaken& b) {
  for (size_t k = 0; k < 5; ++k) {
    if (!a.Kakuritsu[k].same(b.Kakuritsu[k]) || a.Hatubai[k] != b.Hatubai[k]) return false;
    for (size_t t = 0; t < 8; ++t) {
      const basYosoCommon::YosoFunakenData &x = a.Funaken[k][t], &y = b.Funaken[k][t];
      if (x.Kumiban != y.Kumiban || x.Kakuritsu != y.Kakuritsu || x.Henkan != y.Henkan) return false;
    }
  }
  return true;
}

// Every prediction setting the scoring and the tickets read changed at once,
// as the settings dialog and the main window's selectors change them.
void ChangeEverySetting() {
  basData::intYosoIndicator = 1;
  basData::intInvalidPercent = 5;
  basData::intInvalidFactor = {40, 40, 60, 60, 5};
  basData::intAdjustWeight = 0;
  basData::intUseData = 4;
  basData::intChoice = 2;
  basData::intChoiceValue = {60, 60, 60, 20, 60};
  basData::intUserExacta = {21, 0, 0, 0, 0, 0, 0, 0};
  basData::intUserTrifecta = {321, 312, 0, 0, 0, 0, 0, 0};
  basData::intYosoTheory = 3;  // the user's theory at position 2, by hand
  for (basYosoCommon::TheoryList* list : {&basData::SoftTheoryList, &basData::UserTheoryList}) {
    for (basYosoCommon::YosoTheory& t : *list) {
      // Every factor weighted alike.
      for (basYosoCommon::TheoryFactor& f : t.Factor) {
        if (f.Code != 0) f.Weight = 100;
      }
    }
    basYosoCommon::NormalizeTheory(*list);
  }
}

// A predictor holds the prediction settings it was made with: one made
// before they change predicts a race, its marks and its tickets exactly as
// before; one made after follows the new settings.
class SettingsKeptTest : public RacePredictionTest {
 protected:
  void TearDown() override {
    yosotest::UseDefaultSoftSettings();
    RacePredictionTest::TearDown();
  }
};

TEST_P(SettingsKeptTest, MadeBeforeAChangePredictsAsBefore) {
  const std::unique_ptr<Predictor> model = GetParam().make(first_);
  const auto make = [&model] {
    return prediction::MakePredictor(
        prediction::SettingsWithModel(prediction::ChosenMode(), model ? model->Model() : nullptr));
  };
  const std::shared_ptr<const Predictor> before = make();
  ASSERT_EQ(before->PredictsIn(), GetParam().mode);
  ASSERT_EQ(before->Model() != nullptr, model != nullptr);
  const WithTickets was = PredictWithTickets(*before, first_);
  ASSERT_TRUE(was.tickets.Funaken[0][0].Kumiban != 0);

  ChangeEverySetting();
  const WithTickets kept = PredictWithTickets(*before, first_);
  ExpectSame(kept.prediction, was.prediction, "made before the change");
  EXPECT_TRUE(SameTickets(kept.tickets, was.tickets));
  // The same on a thread of its own.
  ExpectSame(Alone(*before, first_), was.prediction, "made before the change, alone");

  const WithTickets now = PredictWithTickets(*make(), first_);
  EXPECT_FALSE(SameTickets(now.tickets, was.tickets));
  bool differs = false;
  for (size_t i = 0; i < 6; ++i) differs = differs || !now.prediction.shisu[i].same(was.prediction.shisu[i]);
  EXPECT_TRUE(differs) << "made after the change, the indices follow it";
  if (GetParam().mode == prediction::Mode::Soft) {
    EXPECT_FALSE(now.prediction.orders->win[0].same(was.prediction.orders->win[0]))
        << "the soft chances follow it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SettingsKeptTest,
    testing::Values(PredictorCase{"soft", prediction::Mode::Soft, true,
                                  [](const LoadedRace&) { return std::unique_ptr<Predictor>(); }},
                    PredictorCase{"user", prediction::Mode::User, false,
                                  [](const LoadedRace&) { return std::unique_ptr<Predictor>(); }},
                    PredictorCase{"learned", prediction::Mode::Learned, true,
                                  [](const LoadedRace&) {
                                    return std::make_unique<prediction::LearnedPredictor>(
                                        yosotest::OneFeatureModel(QStringLiteral("勝率"), 0.02));
                                  }}),
    [](const testing::TestParamInfo<PredictorCase>& i) { return std::string(i.param.name); });

// A race asked for by its number (as the odds window asks) is predicted
// from its rows in the database in use as the race card predicts it.
class AskedByNumberTest : public RacePredictionTest {};

TEST_P(AskedByNumberTest, AsFromTheRowsTheRaceCardReads) {
  ResultsComplete();
  const vt::Database saved = basData::RaceDatabase;
  basData::RaceDatabase = db_;
  const std::unique_ptr<Predictor> predictor = GetParam().make(second_);
  const RacePrediction asked = testsupport::StoredSession()->Predict(second_.id);
  const RacePrediction none = testsupport::StoredSession()->Predict(second_.id + 50);
  basData::RaceDatabase = saved;
  ExpectSame(asked, Alone(*predictor, second_), "the second race");
  EXPECT_EQ(none.starters, (std::array<bool, 6>{}));
  EXPECT_FALSE(none.orders.has_value());
}

INSTANTIATE_TEST_SUITE_P(InForce, AskedByNumberTest,
                         testing::Values(PredictorCase{"soft", prediction::Mode::Soft, true,
                                                       [](const LoadedRace&) {
                                                         return std::make_unique<prediction::SoftPredictor>();
                                                       }},
                                         PredictorCase{"user", prediction::Mode::User, false,
                                                       [](const LoadedRace&) {
                                                         return std::make_unique<prediction::UserPredictor>();
                                                       }}),
                         [](const testing::TestParamInfo<PredictorCase>& i) {
                           return std::string(i.param.name);
                         });

// Asked by its number (as the odds window asks), a race is explained by the
// learned model in force, whose chances the explanation gives back; other
// modes and races the database does not hold have none.
class ExplainedByNumberTest : public RacePredictionTest {};

TEST_P(ExplainedByNumberTest, ByTheModelInForceOnly) {
  const bool learned = GetParam().mode == prediction::Mode::Learned;
  const std::shared_ptr<const basYosoLearn::LearnModel> model =
      yosotest::OneFeatureModel(QStringLiteral("勝率"), 0.02);
  if (learned) basYosoLearn::InstallModel(model);
  ResultsComplete();
  const vt::Database saved = basData::RaceDatabase;
  basData::RaceDatabase = db_;
  const std::optional<learnexplain::RaceExplanation> asked =
      testsupport::StoredSession()->Explain(second_.id);
  const std::optional<learnexplain::RaceExplanation> none =
      testsupport::StoredSession()->Explain(second_.id + 50);
  basData::RaceDatabase = saved;
  basYosoLearn::InstallModel(nullptr);
  EXPECT_FALSE(none.has_value());
  ASSERT_EQ(asked.has_value(), learned);
  if (!learned) return;
  ASSERT_TRUE(asked->pre.known);
  const learnexplain::Explanation& used = asked->tenji.known ? asked->tenji : asked->pre;
  const RacePrediction p = Alone(prediction::LearnedPredictor(model), second_);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(used.boats[i].starter, i != 2) << "boat " << i + 1;
    if (i == 2) continue;
    EXPECT_NEAR(used.boats[i].chance, p.orders->win[i].value(), 1e-9) << "boat " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(InForce, ExplainedByNumberTest,
                         testing::Values(PredictorCase{"soft", prediction::Mode::Soft, true, {}},
                                         PredictorCase{"learned", prediction::Mode::Learned, true, {}}),
                         [](const testing::TestParamInfo<PredictorCase>& i) {
                           return std::string(i.param.name);
                         });

// The user's theories after a race the soft prediction scored: no chance
// of the soft race's orders comes through, and no table of orders is there
// to be read as if it were the user's.
TEST(UserPredictionTest, KnowsNoOrderAfterASoftRace) {
  yosotest::UseDefaultSoftSettings();
  std::mt19937 rng(5);
  yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoCommon::ScoreSoft(race.senshu, race.Facts(), prediction::ScoringInForce(), nirentan, sanrentan);
  const RacePrediction soft = prediction::FromScored(race.senshu, nirentan, sanrentan);
  ASSERT_TRUE(soft.GivesChances());
  ASSERT_TRUE(soft.orders->chances.blnKnown.has(odds::kSanrentan));
  const RacePrediction user = prediction::FromScored(race.senshu);
  EXPECT_FALSE(user.GivesChances());
  EXPECT_FALSE(user.orders.has_value());
  EXPECT_EQ(user.TicketChances().blnKnown, (odds::BetKindSet{}));
  for (const double p : user.TicketChances().Sanrentan) EXPECT_EQ(p, 0.0);
}

}  // namespace
