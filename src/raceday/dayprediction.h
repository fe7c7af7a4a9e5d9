#pragma once
// The one owner of the predictions of a race day's races: the run of the
// day (raceday/dayrun.h), the board "本日のレース" (raceday/board.h), the odds
// window opened from it and vantorel-today show the prediction it holds of
// a race, rather than each predicting the race again.
//
// A race is predicted (raceday::PredictRace, by the predictor the one
// factory gives, taken once for each reading) when its inputs change: its
// programme (its entrants' rows but for what the result writes), its
// pre-race input (the exhibition and the conditions: the pre-race input's
// rows and the race's row but for the result and the sales), its odds when
// the prediction reads them, and the prediction in force (the predictor's
// mode and model, the indicator or theory: PredictionBasisInForce). A
// change of the prediction in force predicts every race of the day again,
// once. The inputs are read in one query per table for the whole day; a
// reading that finds nothing changed predicts nothing.
//
//   raceday::DayPredictions predictions(vt::Today());
//   predictions.Update(basData::RaceDatabase);      // the races predicted
//   if (const raceday::HeldPrediction* p = predictions.Find(lngRaceID)) ... p->prediction ...

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/dbengine.h"
#include "prediction/raceprediction.h"
#include "raceday/racepredict.h"

namespace raceday {

struct HeldPrediction {
  // None known (no starter, no orders) when the race could not be predicted.
  prediction::RacePrediction prediction;
  // Why the race could not be predicted (the prediction's error text);
  // empty when it was.
  QString strError;
};

class DayPredictions {
 public:
  // Predicts a race by the predictor of the reading (tests count the
  // predictions through it).
  using Predictor = RacePredictor;

  explicit DayPredictions(double datDay, Predictor predictor = PredictRace);

  double Day() const { return datDay_; }
  // Reads the inputs of the day's races in `db` and predicts each race
  // whose inputs changed since it was last predicted (every race when the
  // prediction in force changed, and a race not predicted yet); the races
  // predicted, ascending. The races of a reading are predicted by one
  // predictor, taken from the one factory (prediction::PredictorInForce),
  // whose basis the held predictions keep. A race whose prediction fails is
  // held with its error; a database that cannot be read raises.
  std::vector<qint32> Update(vt::Database& db);
  // The prediction held of a race; null when none is (not a race of the
  // day, or not read yet).
  const HeldPrediction* Find(qint32 lngRaceID) const;
  // Whether the prediction in force is another than the one the held
  // predictions were made by (the next Update predicts every race again).
  bool BasisChanged() const;
  // The settings behind every prediction changed in a way the basis does
  // not show (the options of the prediction): the next Update predicts
  // every race again.
  void Forget();
  // How many races were predicted so far.
  int Predictions() const { return predictions_; }

 private:
  struct Held {
    HeldPrediction held;
    size_t inputs = 0;  // the hash of the inputs it was predicted from
  };
  double datDay_;
  Predictor predictor_;
  PredictionBasis basis_;
  bool blnBasis_ = false;  // basis_ is the one the held predictions were made by
  std::map<qint32, Held> races_;
  int predictions_ = 0;
};

}  // namespace raceday
