#pragma once
// The prediction of one race as a value, and the predictors that make it.
//
// Every mode is a predictor: given a race's records loaded by
// basYosoCommon::LoadYosoSenshu and its row of Ｑ開催＆レース, it scores the
// race and returns what the prediction of the race is: the boats that start,
// the chances of every finishing order (win, exacta, trifecta) and of every
// ticket of the seven kinds derived from them, and the index and rank behind
// the marks. The value belongs to the caller: nothing predicted later
// changes it, and it reads nothing another race left behind.
//
// Every window, print, analysis and tool predicts by the session it was
// handed (prediction/session.h), whose predictor comes from the one
// factory:
//
//   const std::shared_ptr<const prediction::Predictor>& predictor = session.PredictorOf();
//   basYosoCommon::LoadYosoSenshu(senshu, rsShusohyo, blnSTenjiInput, predictor->ScoresSoft());
//   const prediction::RacePrediction p = predictor->Predict(senshu, rsKaisaiRace);
//   if (p.orders) v = market::Value(p.orders->chances, odds::kSanrentan, tables.Odds3Tan[i]);
//   label->setText(prediction::MethodName(p));
//
// The market combination is a predictor around another (CombinedPredictor).
//
// The records are scored in place as before (YosoShisu, YosoJuni and the
// probabilities), and the tickets of the race are built from them and the
// value (basYosoCommon::CalcRaceFunaken).

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "prediction/basYosoDefault.h"
#include "prediction/combined.h"
#include "prediction/learn/explain.h"
#include "prediction/market.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosomode.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {
struct LearnModel;
}

namespace prediction {

using basYosoCommon::NullDouble;
using basYosoCommon::NullInt;

// What made a prediction: the mode asked for, what predicted in it and on
// what. Every window names the method from it (MethodName).
struct PredictionMethod {
  Mode mode = Mode::Soft;
  // The learned mode predicted by a model (false: without one the soft
  // method predicted).
  bool blnModel = false;
  QString strEngine;      // the model's engine (basYosoLearn::EngineName); "" without a model
  double datFitFrom = 0;  // the period the model was fitted on (day serials)
  double datFitTo = 0;
  // The exhibition was part of the prediction: the learned model's stages
  // with the exhibition predicted (every starter has its exhibition time
  // and the model has them fitted); the soft and the user method read the
  // exhibition times as they are known.
  bool blnTenji = false;
  // The market's chances were combined with the prediction's
  // (CombinedPredictor): by the odds of `datOdds` (a date-time serial; 0
  // not known).
  bool blnMarket = false;
  double datOdds = 0;
  // The name of a method that is not one of the built-in ones (its
  // predictor's Name()); "" for the built-in ones.
  QString strName;
  // The settings it was scored by, as its predictor copied them when it was
  // made: the race's tickets are built by their ticket rules. Null for a
  // prediction no predictor made (its tickets follow the rules in force).
  std::shared_ptr<const ScoringSettings> settings;
};

// The chances of a prediction that scores finishing orders: of every order
// (win, exacta, trifecta) and of every ticket of the seven kinds derived
// from them.
struct OrderChances {
  std::array<NullDouble, 6> win;            // the chance of winning, by boat; null for a boat not scored
  basYosoDefault::NirentanTable exacta;     // [first][second]; null for a boat not scored
  basYosoDefault::SanrentanTable trifecta;  // [first][second][third]
  market::Chances chances;                  // every ticket of the seven kinds
};

struct RacePrediction {
  std::array<bool, 6> starters{};  // by boat number - 1
  // The chances, where the method scores finishing orders (the soft and the
  // learned prediction, and the combination with the market); the user's
  // theories do not, and then no order, chance or kind is known.
  std::optional<OrderChances> orders;
  std::array<NullDouble, 6> shisu;  // the prediction index (YosoShisu)
  std::array<NullInt, 6> juni;      // the predicted rank behind the marks (YosoJuni)
  // What made it (set by the predictor).
  PredictionMethod method;
  // Whether it gives chances (the orders, the tickets' chances and the
  // hit probabilities are those of the method).
  bool GivesChances() const { return orders.has_value(); }
  // The tickets' chances; without orders none, knowing no kind.
  market::Chances TicketChances() const { return orders ? orders->chances : market::Chances{}; }
};

// The name of the method that made a prediction, as every window shows it:
// "学習・展示後" (the learned model with the exhibition), "学習・展示前",
// "ソフト予想" (the soft mode, or the learned mode without a model),
// "ユーザー予想"; "＋市場" after it when the market was combined.
QString MethodName(const PredictionMethod& method);
inline QString MethodName(const RacePrediction& p) { return MethodName(p.method); }

// The value of the race whose records were just scored: without orders (the
// user's theories), or with those of the order tables the scoring filled.
RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu);
RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu,
                          const basYosoDefault::NirentanTable& nirentan,
                          const basYosoDefault::SanrentanTable& sanrentan);

// The settings a predictor is made from, taken once: the mode, in the
// learned mode the model (null without one: the soft method predicts), and
// what the scoring and the tickets read of the prediction settings (null:
// those in force when the predictor is made).
struct PredictorSettings {
  Mode mode = Mode::Soft;
  std::shared_ptr<const basYosoLearn::LearnModel> model;
  std::shared_ptr<const ScoringSettings> scoring;
};
// The settings of a run that walks forward: the mode `mode` with `model`
// for the learned mode and the prediction settings `scoring` (null: a copy
// of those stored when the predictor is made).
PredictorSettings SettingsWithModel(Mode mode, std::shared_ptr<const basYosoLearn::LearnModel> model,
                                    std::shared_ptr<const ScoringSettings> scoring = nullptr);

// One method of predicting a race. A predictor keeps what it was made with
// (its mode, model and a copy of the prediction settings); predicting reads
// no mode, model or setting in force, so that a predictor made before the
// settings change predicts as before. Several threads may predict with one
// predictor at once.
class Predictor {
 public:
  virtual ~Predictor() = default;
  // Scores the race and returns its prediction. Raises as the mode's
  // scoring does (a null date, venue or grade: invalid use of null).
  virtual RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                                 const basYosoCommon::YosoRows& rsKaisaiRace) const = 0;
  // The mode it predicts in.
  virtual Mode PredictsIn() const = 0;
  // The soft method scores the race: the records are loaded for it with the
  // women's rates adjusted (basYosoCommon::LoadYosoSenshu).
  virtual bool ScoresSoft() const = 0;
  // The learned model it predicts by (null for none).
  virtual std::shared_ptr<const basYosoLearn::LearnModel> Model() const { return nullptr; }
  // The prediction settings it scores by and its predictions carry (null
  // for a predictor that reads none).
  virtual std::shared_ptr<const ScoringSettings> Settings() const { return nullptr; }
  // Why its model rates the race's boats as it does (the records as loaded):
  // none unless it predicts by a learned model.
  virtual std::optional<learnexplain::RaceExplanation> Explain(
      const basYosoCommon::YosoSenshuArray& senshu, const basYosoCommon::YosoRows& rsKaisaiRace) const;
  // The name of a method that is not one of the built-in ones, as its
  // predictions carry it (PredictionMethod::strName); "" for the built-in
  // ones, which are named by what made each prediction (MethodName).
  virtual QString Name() const { return {}; }
  // Whether its predictions give chances (GivesChances(Mode)).
  virtual bool GivesChances() const { return prediction::GivesChances(PredictsIn()); }
};

// The settings of a built-in predictor: `settings`, or a copy of those in
// force now when it is null.
std::shared_ptr<const ScoringSettings> SettingsOrInForce(std::shared_ptr<const ScoringSettings> settings);

// The built-in probability method (ソフト予想); `mode` is the mode it
// stands for (the learned mode without a model predicts by it). Each
// built-in predictor scores by `settings` (null: a copy of those in force
// when it is made).
class SoftPredictor final : public Predictor {
 public:
  explicit SoftPredictor(Mode mode = Mode::Soft, std::shared_ptr<const ScoringSettings> settings = nullptr)
      : mode_(mode), settings_(SettingsOrInForce(std::move(settings))) {}
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;
  Mode PredictsIn() const override { return mode_; }
  bool ScoresSoft() const override { return true; }
  std::shared_ptr<const ScoringSettings> Settings() const override { return settings_; }

 private:
  Mode mode_;
  std::shared_ptr<const ScoringSettings> settings_;
};

// The user's theories: indices and ranks, no chances.
class UserPredictor final : public Predictor {
 public:
  explicit UserPredictor(std::shared_ptr<const ScoringSettings> settings = nullptr)
      : settings_(SettingsOrInForce(std::move(settings))) {}
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;
  Mode PredictsIn() const override { return Mode::User; }
  bool ScoresSoft() const override { return false; }
  std::shared_ptr<const ScoringSettings> Settings() const override { return settings_; }

 private:
  std::shared_ptr<const ScoringSettings> settings_;
};

// The learned model (one of its engines) with a given model.
class LearnedPredictor final : public Predictor {
 public:
  explicit LearnedPredictor(std::shared_ptr<const basYosoLearn::LearnModel> model,
                            std::shared_ptr<const ScoringSettings> settings = nullptr);
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;
  Mode PredictsIn() const override { return Mode::Learned; }
  bool ScoresSoft() const override { return false; }
  std::shared_ptr<const basYosoLearn::LearnModel> Model() const override { return model_; }
  std::shared_ptr<const ScoringSettings> Settings() const override { return settings_; }
  std::optional<learnexplain::RaceExplanation> Explain(
      const basYosoCommon::YosoSenshuArray& senshu,
      const basYosoCommon::YosoRows& rsKaisaiRace) const override;

 private:
  std::shared_ptr<const basYosoLearn::LearnModel> model_;
  std::shared_ptr<const ScoringSettings> settings_;
};

// The market's odds a prediction is combined with: the race's odds tables,
// the weights of the combination and the time of the odds.
struct MarketOdds {
  combined::Weights weights;
  odds::OddsTables tables;
  double datOdds = 0;  // date-time serial; 0 not known
};

// Where a combination finds the market of a race predicted as `method`
// (its row of Ｑ開催＆レース, レースＩＤ among its columns): the weights of
// the combination and the race's odds; none when the combination has no
// weights for that method or the race has no odds.
using MarketSource = std::function<std::optional<MarketOdds>(const basYosoCommon::YosoRows& rsKaisaiRace,
                                                             const PredictionMethod& method)>;

// Another predictor's chances combined with the market's (the odds of the
// race) by the weights; the other's prediction as it is when it knows no
// finishing order, when the race has no odds of any kind, or when the
// source gives none for it.
class CombinedPredictor final : public Predictor {
 public:
  // Every race combined with the one market `market` (a predictor of one
  // race).
  CombinedPredictor(std::shared_ptr<const Predictor> inner, MarketOdds market);
  // Each race combined with the market `source` gives for it.
  CombinedPredictor(std::shared_ptr<const Predictor> inner, MarketSource source);
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;
  Mode PredictsIn() const override { return inner_->PredictsIn(); }
  bool ScoresSoft() const override { return inner_->ScoresSoft(); }
  std::shared_ptr<const basYosoLearn::LearnModel> Model() const override { return inner_->Model(); }
  std::shared_ptr<const ScoringSettings> Settings() const override { return inner_->Settings(); }
  QString Name() const override { return inner_->Name(); }
  std::optional<learnexplain::RaceExplanation> Explain(
      const basYosoCommon::YosoSenshuArray& senshu,
      const basYosoCommon::YosoRows& rsKaisaiRace) const override {
    return inner_->Explain(senshu, rsKaisaiRace);
  }
  // The method's own predictor.
  const std::shared_ptr<const Predictor>& Inner() const { return inner_; }

 private:
  std::shared_ptr<const Predictor> inner_;
  MarketSource source_;
};

// A prediction's chances combined with the market's odds: the steps
// prediction orders, market chances, market orders, combination, in one
// place. `p` and the records are rewritten with the combined chances; a
// prediction that knows no finishing order stays as it is (false).
bool CombineWithMarket(RacePrediction& p, basYosoCommon::YosoSenshuArray& senshu, const MarketOdds& market);
// The same for a prediction shown without its records (the odds window's):
// the records the combination writes are made from its starters, which is
// all of them the combined prediction reads.
bool CombineWithMarket(RacePrediction& p, const MarketOdds& market);

// What a predictor's predictions say made them, as far as it is known
// before a race is predicted (the mode, the model; not the exhibition).
PredictionMethod MethodOf(const Predictor& predictor);

// The predictor of the settings: the learned model when the learned mode
// has one, else the soft method (the soft mode, or the learned mode without
// a model), else the user's theories. Goes through the factory in use
// (SetPredictorFactory).
std::shared_ptr<const Predictor> MakePredictor(const PredictorSettings& settings);
// The program's own factory, as MakePredictor uses it by default.
std::shared_ptr<const Predictor> MakeBuiltInPredictor(const PredictorSettings& settings);
// The factory MakePredictor goes through: tests give a predictor of their
// own to every window; an empty function puts the program's back. Set it
// while nothing predicts.
using PredictorFactory = std::function<std::shared_ptr<const Predictor>(const PredictorSettings&)>;
void SetPredictorFactory(PredictorFactory factory);

// The prediction of a race loaded for `predictor`, by it: the records are to
// be loaded with predictor.ScoresSoft() as the women's adjustment.
inline RacePrediction PredictBy(const Predictor& predictor, basYosoCommon::YosoSenshuArray& senshu,
                                const basYosoCommon::YosoRows& rsKaisaiRace) {
  return predictor.Predict(senshu, rsKaisaiRace);
}
inline RacePrediction PredictBy(const Predictor& predictor, basYosoCommon::YosoSenshuArray& senshu,
                                vt::Recordset& rsKaisaiRace) {
  return predictor.Predict(senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

// The entrant query the race card predicts a race of `datRace` from:
// "Ｑ出走表" once the day's results are complete (data/racedaystatus.h),
// else "Ｑ確定前出走表".
QString EntrantQueryName(vt::Database& db, double datRace);

// The prediction of race `lngRaceID` by `predictor`, from its rows in the race database in use, as
// the race card predicts it (its entrant query, its row of Ｑ開催＆レース
// with its Ｓ展示入力); none known and no starter for a race the database
// does not hold. Raises when the reading or the scoring fails.
RacePrediction PredictRace(qint32 lngRaceID, const Predictor& predictor);

// Why the predictor's learned model rates race `lngRaceID`'s boats as it
// does, read as PredictRace reads it; none too for a race the database does
// not hold. Raises when the reading fails.
std::optional<learnexplain::RaceExplanation> ExplainRace(qint32 lngRaceID, const Predictor& predictor);

}  // namespace prediction
