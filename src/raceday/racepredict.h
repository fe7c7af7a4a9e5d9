#pragma once
// The race day's one way to the prediction: every race the day's owner of
// predictions (raceday/dayprediction.h) predicts goes through PredictRace
// here, and what a session's predictions are made by is told by BasisOf,
// so that a change of how a race is predicted is
// made in this file alone.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "prediction/raceprediction.h"

namespace prediction {
class Session;
}

namespace raceday {

// The prediction of race `lngRaceID` by `predictor` (the session's the day
// is handed, taken once for all the races predicted together), from its rows in the race database in use, as
// the race card predicts it. Raises when the reading or the scoring fails.
prediction::RacePrediction PredictRace(qint32 lngRaceID, const prediction::Predictor& predictor);
// Tests: PredictRace asks `seam` instead (null: the program's prediction),
// to count or mark the predictions the day makes.
using RacePredictor =
    std::function<prediction::RacePrediction(qint32 lngRaceID, const prediction::Predictor& predictor)>;
void SetRacePredictor(RacePredictor seam);

// The name of the method that made a prediction the day holds, as the
// board, the run and vantorel-today show it (prediction::MethodName); empty
// for none made (a race that could not be predicted, or without a starter).
QString MethodShown(const prediction::RacePrediction& p);

// What the predictions are made by, beside a race's rows: the predictor's
// mode and model (a model put in force anew, read again from its file or
// fitted, is another model) and the soft indicator and the user's theory
// in force. Equal bases predict a race alike from the same rows.
struct PredictionBasis {
  prediction::Mode mode = prediction::Mode::Soft;
  qint16 intIndicator = 0;
  qint16 intTheory = 0;
  std::shared_ptr<const void> model;
  // The market is combined with the method (the session's predictor is the
  // combination): the race's odds are among its inputs.
  bool blnOdds = false;
  bool operator==(const PredictionBasis&) const = default;
};
// The basis of the predictions `predictor` makes.
PredictionBasis BasisOf(const prediction::Predictor& predictor);

// Where the day's predictions come from: the session its owner hands it now
// (the board's, which the shell handed it; vantorel-today's own). Asked at
// each reading, so that a session handed anew is followed.
using SessionSource = std::function<std::shared_ptr<const prediction::Session>()>;

// Whether a race's prediction reads its odds (the market combined with the
// method, where the session reads odds): its stored odds are then one of
// its inputs, in the fingerprint of the race's inputs.
bool PredictionReadsOdds(const PredictionBasis& basis);

// The learned model's file as last seen: its size and time (none: no file).
struct ModelFileStamp {
  bool blnSeen = false;
  bool blnExists = false;
  qint64 size = 0;
  QDateTime modified;
  bool operator==(const ModelFileStamp&) const = default;
};
// Follows the model file of the database in use (basYosoLearn::ModelFilePath):
// the first call notes it; a later call that finds it replaced (another
// size or time, made or removed) puts it in force (basYosoLearn::LoadModel)
// unless it holds the model in force already (the program saved it), so
// that the day is predicted again once by the new model. False, `error`
// saying why, when the file replaced does not read (the learned method then
// predicts as the soft one, as LoadModel leaves it). `read` (when given) is
// set when another model was put in force or none is any longer: the
// sessions made before predict by the old one, and their owner makes its
// session anew.
bool FollowModelFile(ModelFileStamp& seen, QString* error, bool* read = nullptr);

}  // namespace raceday
