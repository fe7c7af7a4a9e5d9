#pragma once
// The learned prediction's engines: what scores the boats of a race (a
// conditional logit, gradient-boosted trees, or the two blended) behind one
// interface, so that the prediction, its explanations and the model file
// ask the model's engine rather than switch on its kind.
//
//   const basYosoLearn::LearnEngine& engine = basYosoLearn::EngineOf(model.engine);
//   engine.Probabilities(model, race, race.tenji && engine.TenjiFitted(model), p);
//
// Each engine lives in a file of its own (basYosoLearnLinear.cpp,
// basYosoLearnTrees.cpp, basYosoLearnBlend.cpp) and keeps its stages in the
// model (LearnModel); EngineOf finds it by its value of Engine.

#include <QByteArray>
#include <QString>

#include "prediction/learnfeatures.h"

namespace basYosoLearn {

struct LearnModel;
struct WinTerms;
enum class Engine;

class LearnEngine {
 public:
  virtual ~LearnEngine() = default;

  // The engine's name in the model file and on the command line, and as the
  // windows name it.
  virtual QString Name() const = 0;
  virtual QString Caption() const = 0;

  // ---- Predicting a race ----

  // Whether the model holds this engine's with-exhibition stages, fitted on
  // kMinFitRaces races or more.
  virtual bool TenjiFitted(const LearnModel& model) const = 0;
  // The finishing orders of the race by the model's first stages, or by its
  // with-exhibition stages (`tenji`: the race's features are those and they
  // were fitted).
  virtual void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                             RaceProbabilities& p) const = 0;

  // ---- Explaining a race ----

  // What moved each starter's score to win (basYosoLearn::WinContributions).
  virtual WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const = 0;
  // Whether the model gives any of the racer's course or form figures a
  // weight (else a race predicted alone needs none read).
  virtual bool WeighsCourseFigures(const LearnModel& model) const = 0;

  // ---- Its part of the model file ----

  // The version of the file that holds the model, and whether the file
  // names the engine (a file of version 2 does not: it is the linear one).
  virtual int FileVersion(const LearnModel& model) const = 0;
  virtual bool NamedInFile(const LearnModel& model) const = 0;
  // The lines of the engine's stages, after the lines every model has and
  // before "end".
  virtual QByteArray StageLines(const LearnModel& model) const = 0;
};

// The engine of that kind, and the three engines.
const LearnEngine& EngineOf(Engine engine);
const LearnEngine& LinearLearnEngine();
const LearnEngine& TreesLearnEngine();
const LearnEngine& BlendLearnEngine();

// The parts the engines share: the lines of a linear model's coefficients
// and of a tree model's trees (a blend writes both), and whether either's
// with-exhibition stages were fitted.
QString LinearStageLines(const LearnModel& model);
QByteArray TreeStageLines(const LearnModel& model);
bool LinearTenjiFitted(const LearnModel& model);
bool TreesTenjiFitted(const LearnModel& model);
// A number as the model file writes it (17 significant digits).
QString ModelNumber(double v);

}  // namespace basYosoLearn
