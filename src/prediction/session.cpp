/*
 * Binds a prediction method, its settings and an optional source of market odds into one object
 * that predicts races. The constructor completes the settings, makes the method's predictor and,
 * given a market, wraps it; Predict goes through the wrapped one. StoredSessionSettings gathers
 * the same inputs from the stored settings for a caller that has none of its own.
 */
#include "prediction/session.h"

#include <utility>

#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosomode.h"

namespace prediction {

Session::Session(SessionSettings settings) : settings_(std::move(settings)) {
  // The prediction settings are copied once, here, when none were given.
  if (!settings_.predictor.scoring) {
    settings_.predictor.scoring = std::make_shared<const ScoringSettings>(ScoringInForce());
  }
  // Must precede MakePredictor: outside the learned mode the session then neither holds a model
  // nor shows one in Settings().
  if (settings_.predictor.mode != Mode::Learned) settings_.predictor.model.reset();
  method_ = MakePredictor(settings_.predictor);
  predictor_ =
      settings_.market ? std::make_shared<const CombinedPredictor>(method_, settings_.market) : method_;
}

std::shared_ptr<const Session> Session::Make(SessionSettings settings) {
  return std::make_shared<const Session>(std::move(settings));
}

RacePrediction Session::Predict(qint32 lngRaceID) const { return PredictRace(lngRaceID, *predictor_); }

std::optional<learnexplain::RaceExplanation> Session::Explain(qint32 lngRaceID) const {
  // Asks method_, not predictor_, so market odds play no part in the explanation.
  return ExplainRace(lngRaceID, *method_);
}

std::shared_ptr<const Session> Session::WithMarket(MarketSource market) const {
  SessionSettings settings = settings_;
  settings.market = std::move(market);
  // The same method's predictor, not made again: a session with the market
  // predicts by the very method of the one without.
  auto session = std::make_shared<Session>(*this);
  // Changing the copy is allowed only until it is returned as const; settings_ and predictor_ must
  // change together, since ReadsOdds looks at the first and Predict uses the second.
  session->settings_ = std::move(settings);
  session->predictor_ = session->settings_.market
                            ? std::make_shared<const CombinedPredictor>(method_, session->settings_.market)
                            : method_;
  return session;
}

SessionSettings StoredSessionSettings() { return StoredSessionSettings(ChosenMode()); }

SessionSettings StoredSessionSettings(Mode mode) {
  SessionSettings settings;
  settings.predictor.mode = mode;
  if (mode == Mode::Learned) settings.predictor.model = basYosoLearn::CurrentModel();
  settings.predictor.scoring = std::make_shared<const ScoringSettings>(ScoringInForce());
  return settings;
}

}  // namespace prediction
