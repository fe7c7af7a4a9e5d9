#include "raceday/racepredict.h"

#include <QFile>
#include <QFileInfo>

#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoLearn.h"

namespace raceday {

namespace {
std::function<prediction::RacePrediction(qint32)>& Predictor() {
  static std::function<prediction::RacePrediction(qint32)> predictor;
  return predictor;
}
}  // namespace

prediction::RacePrediction PredictRace(qint32 lngRaceID) {
  return Predictor() ? Predictor()(lngRaceID) : prediction::PredictRace(lngRaceID);
}

void SetRacePredictor(std::function<prediction::RacePrediction(qint32)> predictor) {
  Predictor() = std::move(predictor);
}

PredictionBasis PredictionBasisInForce() {
  const prediction::RaceMethod method = prediction::MethodInForce();
  PredictionBasis basis;
  basis.intMode = method.intYosoMode;
  basis.intIndicator = basData::intYosoIndicator;
  basis.intTheory = basData::intYosoTheory;
  basis.model = method.model;
  return basis;
}

bool PredictionReadsOdds(const PredictionBasis&) {
  // The methods in force predict from the race's rows alone; the market is
  // combined by the odds window over what they give.
  return false;
}

bool FollowModelFile(ModelFileStamp& seen, QString* error) {
  const QString path = basYosoLearn::ModelFilePath();
  ModelFileStamp now;
  now.blnSeen = true;
  if (!path.isEmpty()) {
    const QFileInfo file(path);
    now.blnExists = file.isFile();
    if (now.blnExists) {
      now.size = file.size();
      now.modified = file.lastModified();
    }
  }
  const bool first = !seen.blnSeen;
  if (first || now == seen) {
    seen = now;
    return true;
  }
  seen = now;
  // The program's own save wrote the model in force: nothing to read.
  if (const std::shared_ptr<const basYosoLearn::LearnModel> current = basYosoLearn::CurrentModel();
      current && now.blnExists) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll() == basYosoLearn::FormatModel(*current)) return true;
  }
  try {
    basYosoLearn::LoadModel();
  } catch (const vt::VbError& e) {
    *error = e.Description();
    return false;
  }
  return true;
}

}  // namespace raceday
