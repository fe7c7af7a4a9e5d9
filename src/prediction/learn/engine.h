#pragma once
// The learned prediction's engines: what scores the boats of a race (a
// conditional logit, gradient-boosted trees, or the two blended) behind one
// interface. A model (LearnModel) holds what every model holds and its
// engine's own stages; the prediction, the fit, the explanations and the
// model file ask the model's engine for the rest rather than switch on its
// kind:
//
//   const basYosoLearn::LearnEngine& engine = basYosoLearn::EngineOf(model);
//   engine.Probabilities(model, race, race.tenji && engine.TenjiFitted(model), p);
//
// Each engine lives in a file of its own (linear.cpp, trees.cpp,
// blend.cpp) with its stages (LinearStages, TreeStages, BlendStages),
// their fit and their lines of the model file, and has a row in the
// engines' table (engines.h, engines.cpp) that names it. A new engine: a
// file of its own implementing this interface, and its row.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "prediction/learn/features.h"

namespace learnexplain {
struct Explanation;
}

namespace basYosoLearn {

struct LearnModel;
struct WinTerms;
struct FitData;
struct FitReport;
class FitProgress;
class SharedFits;
class ModelLines;
class StagesReader;
namespace fitting {
struct MonthControl;
}

class LearnEngine {
 public:
  virtual ~LearnEngine() = default;

  // The type of its stages (StagesTag<LinearStages>() ...): a model's
  // engine is the one whose stages it holds.
  virtual const void* StagesTag() const = 0;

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
  // The race's explanation (learnexplain::Explain) by the first stages or
  // the with-exhibition ones (`tenji`, which predict the race), over the
  // race's features for them.
  virtual learnexplain::Explanation Explain(const LearnModel& model, const RaceFeatures& race,
                                            bool tenji) const = 0;
  // Whether the model gives any of the racer's course or form figures a
  // weight (else a race predicted alone needs none read).
  virtual bool WeighsCourseFigures(const LearnModel& model) const = 0;

  // ---- Fitting ----

  // The model of the fit's period, with the figures of the month kept out
  // (FitModel). What it fits that another engine's fit on the same reading
  // reuses (the linear model the trees grow on) it keeps in `shared`, and
  // takes from there what another kept (FitEngines fits every engine with
  // one).
  virtual LearnModel Fit(const FitData& data, FitProgress& progress, FitReport& report,
                         SharedFits& shared) const = 0;
  // Its part of a fit of every engine on one reading (FitEngines' bar), in
  // units of the same size for every engine, after the engines before it in
  // the table kept what they share.
  virtual int FitCost() const = 0;
  // The model of a month walked forward (FitWalkForward) on `races`, those of
  // its fit period, into `m`, whose period is set: as Fit's without a month
  // kept out. False when `control` stopped it.
  virtual bool FitMonth(const std::vector<const FitRace*>& races, int threads,
                        const fitting::MonthControl& control, LearnModel& m) const = 0;
  // The most steps (Newton iterations and rounds of trees) a month's fit
  // counts for each of its six stages, for the progress.
  virtual int MonthSteps() const = 0;

  // ---- Its part of the model file ----

  // The version of the file that holds the model, and whether the file
  // names the engine (a file of version 2 does not: it is the linear one).
  virtual int FileVersion(const LearnModel& model) const = 0;
  virtual bool NamedInFile(const LearnModel& model) const = 0;
  // Whether a file of that version may hold a model of this engine.
  virtual bool InVersion(int version) const = 0;
  // The lines of the engine's stages, after the lines every model has and
  // before "end".
  virtual QByteArray StageLines(const LearnModel& model) const = 0;
  // The reader of its lines in a file of `version`.
  virtual std::unique_ptr<StagesReader> Reader(int version) const = 0;
};

// The engine of a model, and the built-in engines (the engines' table's
// rows name them).
const LearnEngine& EngineOf(const LearnModel& model);
const LearnEngine& LinearLearnEngine();
const LearnEngine& TreesLearnEngine();
const LearnEngine& BlendLearnEngine();

}  // namespace basYosoLearn
