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
//   const prediction::SoftPredictor soft;
//   const prediction::RacePrediction p = soft.Predict(senshu, rsKaisaiRace);
//   vt::Nullable<double> v = market::Value(p.chances, odds::kSanrentan, tables.Odds3Tan[i]);
//
// The records are scored in place as before (YosoShisu, YosoJuni and the
// probabilities), and the tickets of the race are built from them and the
// value (basYosoCommon::CalcRaceFunaken).

#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "prediction/basYosoDefault.h"
#include "prediction/combined.h"
#include "prediction/learnexplain.h"
#include "prediction/market.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {
struct LearnModel;
}

namespace prediction {

using basYosoCommon::NullDouble;
using basYosoCommon::NullInt;

struct RacePrediction {
  std::array<bool, 6> starters{};  // by boat number - 1
  // The mode scores finishing orders (the soft and the learned prediction,
  // and the combination with the market); the user's theories do not, and
  // then no order, chance or kind is known.
  bool blnOrders = false;
  std::array<NullDouble, 6> win;            // the chance of winning, by boat
  basYosoDefault::NirentanTable exacta;     // [first][second]; null for a boat not scored
  basYosoDefault::SanrentanTable trifecta;  // [first][second][third]
  market::Chances chances;                  // every ticket of the seven kinds
  std::array<NullDouble, 6> shisu;          // the prediction index (YosoShisu)
  std::array<NullInt, 6> juni;              // the predicted rank behind the marks (YosoJuni)
  // The method that predicted the race as the program names it
  // (MethodName), and whether the race's exhibition was known to it
  // (basYosoLearn::TenjiKnown). Set by PredictBy.
  QString strMethod;
  bool blnTenji = false;
};

// The value of the race whose records were just scored: without orders (the
// user's theories), or with those of the order tables the scoring filled.
RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu);
RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu,
                          const basYosoDefault::NirentanTable& nirentan,
                          const basYosoDefault::SanrentanTable& sanrentan);

class Predictor {
 public:
  virtual ~Predictor() = default;
  // Scores the race and returns its prediction. Raises as the mode's
  // scoring does (a null date, venue or grade: invalid use of null).
  virtual RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                                 const basYosoCommon::YosoRows& rsKaisaiRace) const = 0;
};

// The built-in probability method (ソフト予想).
class SoftPredictor final : public Predictor {
 public:
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;
};

// The user's theories: indices and ranks, no chances.
class UserPredictor final : public Predictor {
 public:
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;
};

// The learned conditional logit with a given model.
class LearnedPredictor final : public Predictor {
 public:
  explicit LearnedPredictor(std::shared_ptr<const basYosoLearn::LearnModel> model);
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;

 private:
  std::shared_ptr<const basYosoLearn::LearnModel> model_;
};

// Another predictor's chances combined with the market's (the odds
// `tables` of the race) by `weights`; the other's prediction as it is when
// it knows no finishing order. The records are rewritten with the combined
// chances, as the prediction's order tables are, so that the tickets follow
// them.
class CombinedPredictor final : public Predictor {
 public:
  CombinedPredictor(const Predictor& inner, const combined::Weights& weights, const odds::OddsTables& tables);
  RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) const override;

 private:
  const Predictor& inner_;
  combined::Weights weights_;
  const odds::OddsTables& tables_;
};

// The method that predicts a race, taken once for it: the main window's
// mode and, in the learned mode, the model (null without one: the race is
// then predicted by the soft method).
struct RaceMethod {
  qint16 intYosoMode = 0;
  std::shared_ptr<const basYosoLearn::LearnModel> model;
  // The soft method scores the race (the soft mode, or the learned mode
  // without a model): the women's rates are adjusted as the race loads.
  bool ScoresSoft() const;
};
// The mode in force with the model in force (basYosoLearn::CurrentModel).
RaceMethod MethodInForce();
// The mode in force with `model` for the learned mode.
RaceMethod MethodWithModel(std::shared_ptr<const basYosoLearn::LearnModel> model);

// The name of the method that predicts a race loaded for `method`, as the
// race card, the race-day board and vantorel-today show it: "学習・展示後"
// (the learned model with the exhibition, which predicts once every boat
// that starts has its exhibition time and the model has it fitted),
// "学習・展示前", "ソフト予想" (the soft mode, or the learned mode without a
// model), "ユーザー予想".
QString MethodName(const RaceMethod& method, const basYosoCommon::YosoSenshuArray& senshu);

// The prediction of a race loaded for `method` by the method: the learned
// model, the soft prediction, or the user's theories.
RacePrediction PredictBy(const RaceMethod& method, basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace);
// The same in the method in force now.
RacePrediction PredictInForce(basYosoCommon::YosoSenshuArray& senshu,
                              const basYosoCommon::YosoRows& rsKaisaiRace);
inline RacePrediction PredictInForce(basYosoCommon::YosoSenshuArray& senshu, vt::Recordset& rsKaisaiRace) {
  return PredictInForce(senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

// The entrant query the race card predicts a race of `datRace` from:
// "Ｑ出走表" once the day's results are complete (data/racedaystatus.h),
// else "Ｑ確定前出走表".
QString EntrantQueryName(vt::Database& db, double datRace);

// The prediction of race `lngRaceID` in the mode in force, from its rows in
// the race database in use, as the race card predicts it (its entrant
// query, its row of Ｑ開催＆レース with its Ｓ展示入力); none known and no
// starter for a race the database does not hold. Raises when the reading
// or the scoring fails.
RacePrediction PredictRace(qint32 lngRaceID);

// Why `method`'s learned model rates the race's boats as it does, before
// and after the exhibition (learnexplain::ExplainRace, the records as
// loaded, with the racers' course figures read as the prediction reads them
// when they hold none yet): none when the method is not the learned mode
// with a model.
std::optional<learnexplain::RaceExplanation> ExplainBy(const RaceMethod& method,
                                                       const basYosoCommon::YosoSenshuArray& senshu,
                                                       const basYosoCommon::YosoRows& rsKaisaiRace);
// The same by the method in force now.
std::optional<learnexplain::RaceExplanation> ExplainInForce(const basYosoCommon::YosoSenshuArray& senshu,
                                                            const basYosoCommon::YosoRows& rsKaisaiRace);
// The same of race `lngRaceID`, read as PredictRace reads it; none too for
// a race the database does not hold. Raises when the reading fails.
std::optional<learnexplain::RaceExplanation> ExplainRace(qint32 lngRaceID);

}  // namespace prediction
