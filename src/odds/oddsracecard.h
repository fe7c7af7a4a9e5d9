#pragma once
// What the odds window reads of the race card that shows its race: the
// racers' names, the bet kinds on sale and the predicted tickets; the
// chances of the race it asks of the prediction. The race
// card opens the odds window and closes it with itself, so it is open
// whenever the odds window reads it.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "platform/nullable.h"
#include "prediction/learn/explain.h"
#include "prediction/raceprediction.h"

namespace prediction {
class Session;
}

namespace odds {

class OddsRaceCard {
 public:
  virtual ~OddsRaceCard() = default;
  // The racer in boat 1..6.
  virtual QString SenshuName(qint16 intTeiban) const = 0;
  // Whether bet kind 1..7 is on sale.
  virtual bool FunakenHatubai(qint16 intRensho) const = 0;
  // The combination of the intIndex-th (1..8) predicted ticket of kind
  // 1..5; 0 for an empty slot (later slots may still hold tickets) and for
  // any other kind.
  virtual qint16 YosoFunaken(qint16 intRensho, qint16 intIndex) const = 0;
  // The prediction of race lngRaceID that the window shows: the one the
  // race day holds (SetHeldPrediction), else asked of `session` (the one the
  // window was handed) as the race card predicts the race; false
  // when it gives no chances: the method scores no finishing orders, the
  // database does not hold the race or its prediction fails (`out` then
  // without orders).
  virtual bool YosoPrediction(qint32 lngRaceID, const prediction::Session& session,
                              prediction::RacePrediction& out) const;
  // Its chance of every ticket: false, and `out` knowing no kind, without.
  bool YosoChances(qint32 lngRaceID, const prediction::Session& session, market::Chances& out) const;
  // Why the learned prediction of `session` rates the boats of race
  // lngRaceID as it does; none in another mode, without a model, for a race
  // the database does not hold or when reading it fails.
  virtual std::optional<learnexplain::RaceExplanation> Explanation(qint32 lngRaceID,
                                                                   const prediction::Session& session) const;
  // The closing time of race lngRaceID as the race card holds it (a date
  // and time); null when the card shows another race or knows none.
  virtual vt::Nullable<double> Shimekiri(qint32 lngRaceID) const;
};

// While the race day runs, the prediction its board holds of a race
// (raceday/dayprediction.h): OddsRaceCard::YosoPrediction gives it rather
// than predicting the race again, so that the odds window opened from the
// board values the tickets by what the board shows. `held` fills `out` and
// returns true when it holds the race (`out` without orders when its
// prediction failed), false when it does not; null: none held.
using HeldPrediction = std::function<bool(qint32 lngRaceID, prediction::RacePrediction& out)>;
void SetHeldPrediction(HeldPrediction held);

// The open race card; while none is open, no names, nothing on sale and no
// predicted tickets.
const OddsRaceCard& RaceCard();
// Tests: reads `card` instead (null returns to the race card).
void SetRaceCard(const OddsRaceCard* card);

}  // namespace odds
