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
// mode and model, the indicator or theory of the session handed: BasisOf).
// A session handed that predicts otherwise predicts every race of the day
// again, once.
//
// A reading of the whole day (Update) reads the inputs in one query per
// table, unless the database's write mark (vt::Database::Writes) shows that
// nothing was written since the last one but what the holder was told of:
// the run of the day, which writes the database itself, tells it which
// race it wrote (Wrote), and that race alone is read again. The day's
// fingerprints of the inputs are kept in the database while no row of the
// input tables is written (vt::Database::KeepValue), so that a start anew
// finds them there rather than reading the day. Each race
// predicted is kept in the database (raceday/heldstore.h) with what it was
// predicted from, so that a holder of a later start takes it from there
// while its inputs and the basis (the method, the settings, the model, the
// program) are the same, rather than predicting it again.
//
//   raceday::DayPredictions predictions(vt::Today(), [this] { return PredictionSession(); });
//   predictions.Update(basData::RaceDatabase);      // the races predicted
//   if (const std::shared_ptr<const raceday::HeldPrediction> p = predictions.Find(lngRaceID)) ...
//   p->prediction ...

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

  // `session`: the session each reading predicts by (its owner's).
  DayPredictions(double datDay, SessionSource session, Predictor predictor = PredictRace);

  double Day() const { return datDay_; }
  // Reads the inputs of the day's races in `db` and predicts each race
  // whose inputs changed since it was last predicted (every race when the
  // prediction in force changed, and a race not predicted yet), or takes
  // its prediction kept in the database when it was made from the same
  // inputs and basis; the races whose prediction held changed so,
  // ascending. Reads nothing when nothing was written since the last
  // reading but what Wrote was told of. The races of a reading are
  // predicted by one predictor, the session's the owner hands it then,
  // whose basis the held predictions keep.
  // A race whose prediction fails is held with its error; a database that
  // cannot be read raises (one that cannot be written keeps nothing).
  std::vector<qint32> Update(vt::Database& db);
  // Race `lngRaceID`'s rows were written, and nothing else, since the
  // database's write mark `before`: its inputs read again and the race
  // predicted when they changed (as Update; every race when the prediction
  // in force changed). `blnOddsAlone`: only its stored odds were written,
  // which are no input unless the prediction reads them. The races whose
  // prediction held changed.
  std::vector<qint32> Wrote(vt::Database& db, qint32 lngRaceID, const vt::WriteMark& before,
                            bool blnOddsAlone = false);
  // The prediction held of a race; null when none is (not a race of the
  // day, or not read yet). The value is shared, never changed: a later
  // reading holds a new one and what was handed out stays as it was.
  std::shared_ptr<const HeldPrediction> Find(qint32 lngRaceID) const;
  // Whether the session handed now predicts otherwise than the one the held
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
    std::shared_ptr<const HeldPrediction> held = std::make_shared<const HeldPrediction>();
    quint64 inputs = 0;  // the fingerprint of the inputs it was predicted from (0: none)
  };
  // The predictor of the session handed now; every race predicted again
  // when its basis changed. Raises without a session.
  std::shared_ptr<const prediction::Predictor> Follow();
  // Holds the races whose fingerprints `inputs` differ from those they were
  // predicted from, by the kept predictions or predicting them; those
  // changed, ascending.
  std::vector<qint32> Predict(vt::Database& db, const prediction::Predictor& predictor,
                              const std::map<qint32, quint64>& inputs);
  // Keeps inputs_ in the database for a start anew, while no row of the
  // input tables is written.
  void KeepInputs(vt::Database& db);
  double datDay_;
  SessionSource session_;
  Predictor predictor_;
  PredictionBasis basis_;
  quint64 basisPrint_ = 0;  // the fingerprint of the basis (heldstore.h)
  bool blnBasis_ = false;   // basis_ is the one the held predictions were made by
  std::map<qint32, Held> races_;
  // The database's write mark when every race held was last known to be
  // up to date with its inputs.
  std::optional<vt::WriteMark> mark_;
  // The fingerprints of the day's inputs as of mark_, by race.
  std::map<qint32, quint64> inputs_;
  // Forget: the next reading predicts every race, whatever is kept.
  bool blnIgnoreKept_ = false;
  int predictions_ = 0;
};

}  // namespace raceday
