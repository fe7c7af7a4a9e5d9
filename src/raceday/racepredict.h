#pragma once
// The race day's one way to the prediction: every race the day's owner of
// predictions (raceday/dayprediction.h) predicts goes through PredictRace
// here, and what the prediction in force is made by is told by
// PredictionBasisInForce, so that a change of how a race is predicted is
// made in this file alone.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "prediction/raceprediction.h"

namespace raceday {

// The prediction of race `lngRaceID` in the method in force, from its rows
// in the race database in use, as the race card predicts it. Raises when
// the reading or the scoring fails.
prediction::RacePrediction PredictRace(qint32 lngRaceID);
// Tests: PredictRace asks `predictor` instead (null: the program's
// prediction), to count or mark the predictions the day makes.
void SetRacePredictor(std::function<prediction::RacePrediction(qint32 lngRaceID)> predictor);

// What the predictions are made by, beside a race's rows: the method in
// force (its mode, the soft indicator, the user's theory) and, in the
// learned mode, the model in force (a model put in force anew, read again
// from its file or fitted, is another model). Equal bases predict a race
// alike from the same rows.
struct PredictionBasis {
  qint16 intMode = 0;
  qint16 intIndicator = 0;
  qint16 intTheory = 0;
  std::shared_ptr<const void> model;
  bool operator==(const PredictionBasis&) const = default;
};
PredictionBasis PredictionBasisInForce();

// Whether a race's prediction reads its odds (the market combined with the
// method): its stored odds are then one of its inputs.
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
// predicts as the soft one, as LoadModel leaves it).
bool FollowModelFile(ModelFileStamp& seen, QString* error);

}  // namespace raceday
