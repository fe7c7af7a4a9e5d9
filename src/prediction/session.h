#pragma once
// The prediction session: the one method every window, the race day and
// the tools predict by, made once from explicit settings (the mode, the
// prediction settings copied, the learned model, and where the market's
// odds are found) and handed on whole.
//
// The program's shell makes it from the method the user chose and hands it
// down: each view is handed it when it is made (ChildForm::PredictionSession),
// the race day's board and run through their owner, printing through the view
// that starts it; data functions take it (or its predictor) from their
// window. When the user chooses another method, or another model is put in
// force, the shell makes a new one and hands that to the open views, and the
// windows that show a prediction show the new one. A tool's main makes its
// own from its options and passes it down. Nothing reads a session from a
// global. A session never changes: what was handed out keeps predicting as
// it was made.
//
//   const std::shared_ptr<const prediction::Session>& session = PredictionSession();  // in a view
//   const prediction::RacePrediction p = session->Predict(lngRaceID);
//   label->setText(prediction::MethodName(p));
//   if (p.orders) v = market::Value(p.TicketChances(), odds::kSanrentan, tables.Odds3Tan[i]);
//
// The session's predictor is the method's, wrapped by the market
// combination (CombinedPredictor) when the session has a source of market
// odds: a race whose odds and weights the source gives is combined, any
// other predicted by the method alone.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "prediction/raceprediction.h"

namespace prediction {

// Everything a session is made from.
struct SessionSettings {
  // The mode, the learned model (null: the learned mode predicts by the
  // soft method) and the prediction settings (null: a copy of those
  // stored, taken when the session is made).
  PredictorSettings predictor;
  // Where the market's odds and the weights of the combination are found
  // for a race (empty: the session never combines).
  MarketSource market;
};

class Session {
 public:
  // Makes the predictor of `settings` through the predictors' factory
  // (MakePredictor), wrapped by the market combination when `settings`
  // has a source of market odds.
  explicit Session(SessionSettings settings);
  static std::shared_ptr<const Session> Make(SessionSettings settings);

  const SessionSettings& Settings() const { return settings_; }
  // The predictor every race is predicted by (the combination around the
  // method's where the session reads odds).
  const std::shared_ptr<const Predictor>& PredictorOf() const { return predictor_; }
  // The method's own predictor, without the market.
  const std::shared_ptr<const Predictor>& Method() const { return method_; }
  Mode PredictsIn() const { return predictor_->PredictsIn(); }
  bool GivesChances() const { return predictor_->GivesChances(); }
  std::shared_ptr<const basYosoLearn::LearnModel> Model() const { return predictor_->Model(); }
  std::shared_ptr<const ScoringSettings> Scoring() const { return predictor_->Settings(); }
  // Whether its predictions read the races' odds (the market combined).
  bool ReadsOdds() const { return static_cast<bool>(settings_.market); }
  // What its predictions say made them, before a race is predicted.
  PredictionMethod MethodBefore() const { return MethodOf(*predictor_); }

  // The prediction of race `lngRaceID`, read from the race database in use
  // as the race card reads it (PredictRace): none known for a race the
  // database does not hold. Raises when the reading or the scoring fails.
  RacePrediction Predict(qint32 lngRaceID) const;
  // Why the learned model rates the race's boats as it does; none unless
  // the session predicts by a model.
  std::optional<learnexplain::RaceExplanation> Explain(qint32 lngRaceID) const;

  // The same session with `market` as its source of market odds (empty:
  // without the market).
  std::shared_ptr<const Session> WithMarket(MarketSource market) const;

 private:
  SessionSettings settings_;
  std::shared_ptr<const Predictor> method_;
  std::shared_ptr<const Predictor> predictor_;
};

// The settings as the user last left them: the method last chosen in the
// program (ChosenMode, with its indicator or theory kept in the
// prediction settings), the learned model loaded from the database's file
// (basYosoLearn::CurrentModel) and a copy of the prediction settings. No
// market. For a tool's main and for the shell, which make a session of them.
SessionSettings StoredSessionSettings();
// The same with the mode `mode`.
SessionSettings StoredSessionSettings(Mode mode);

}  // namespace prediction
