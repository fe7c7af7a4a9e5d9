/*
 * Predictions for the race day pass through one replaceable function, and a small record of what a
 * predictor works by lets callers compare two of them. FollowModelFile stands apart: it compares
 * the model file's stamp with the caller's last one and reloads the model when the file's content
 * differs from the model in force. The replaceable function is shared by the whole process.
 */
#include "raceday/racepredict.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/vberror.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/session.h"

namespace raceday {

namespace {
// Starts as an empty std::function, which tests false, so PredictRace falls through to the real
// prediction until one is set.
RacePredictor& Seam() {
  static RacePredictor seam;
  return seam;
}
}  // namespace

prediction::RacePrediction PredictRace(qint32 lngRaceID, const prediction::Predictor& predictor) {
  return Seam() ? Seam()(lngRaceID, predictor) : prediction::PredictRace(lngRaceID, predictor);
}

void SetRacePredictor(RacePredictor seam) { Seam() = std::move(seam); }

QString MethodShown(const prediction::RacePrediction& p) {
  return std::ranges::any_of(p.starters, [](bool s) { return s; }) ? prediction::MethodName(p) : QString();
}

PredictionBasis BasisOf(const prediction::Predictor& predictor) {
  PredictionBasis basis;
  basis.mode = predictor.PredictsIn();
  if (const std::shared_ptr<const prediction::ScoringSettings> settings = predictor.Settings()) {
    basis.intIndicator = settings->intIndicator;
    basis.intTheory = settings->intTheory;
  }
  basis.model = predictor.Model();
  // Casting the address gives null for another predictor type instead of throwing.
  basis.blnOdds = dynamic_cast<const prediction::CombinedPredictor*>(&predictor) != nullptr;
  return basis;
}

bool PredictionReadsOdds(const PredictionBasis& basis) { return basis.blnOdds; }

bool FollowModelFile(ModelFileStamp& seen, QString* error, bool* read) {
  if (read != nullptr) *read = false;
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
  // Stored before the load is tried, so a file that fails to read is reported once and not tried
  // again until its stamp changes.
  seen = now;
  // The program's own save wrote the model in force: nothing to read.
  if (const std::shared_ptr<const basYosoLearn::LearnModel> current = basYosoLearn::CurrentModel();
      current && now.blnExists) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll() == basYosoLearn::FormatModel(*current)) return true;
  }
  // Another model in force (without one, the learned method predicts as the
  // soft one): the owner's session is made anew.
  if (read != nullptr) *read = true;
  // `read` is already true here, so a failed load also tells the owner to renew its session.
  try {
    basYosoLearn::LoadModel();
  } catch (const vt::VbError& e) {
    *error = e.Description();
    return false;
  }
  return true;
}

}  // namespace raceday
