#pragma once
// The learned prediction's linear engine: a conditional logit per place
// (learn/stages.h) over the race's features. Its engine is
// LinearLearnEngine (learn/engine.h); what the blend, which holds the same
// stages, shares of it is here.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "prediction/learn/engine.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"

namespace basYosoLearn {

// The linear engine's stages: a conditional logit per place (first,
// second, third) of the first model (before the exhibition, over
// FeatureNames(false)) and of the second (with it, over FeatureNames(true)).
struct LinearStages {
  LearnStage pre[3];
  LearnStage tenji[3];  // not fitted when the model's tenjiRaces < kMinFitRaces
};
// Whether the stages hold a with-exhibition model, fitted on `tenjiRaces`
// races (kMinFitRaces or more).
bool LinearTenjiFitted(const LinearStages& stages, int tenjiRaces);
// What moved each starter's score to win by the first stages or the
// with-exhibition ones (`tenji`): feature times coefficient, bias 0.
WinTerms LinearWinTerms(const LinearStages& stages, const RaceFeatures& race, bool tenji);
// The model file's lines of the stages ("features", "placed", the
// coefficients).
QString LinearStageLines(const LinearStages& stages);

// The reading of the stages' lines in a file of `version`. `blend`: the
// stages of a blend, beside its trees (else a line of trees is refused).
class LinearStagesReader {
 public:
  LinearStagesReader(int version, bool blend);
  // A line of the stages; false: not one.
  bool Read(const QStringList& f, const ModelLines& file);
  // Checks the stages once every line was read; a file of version 1 also
  // gets the races of its with-exhibition model (`m.tenjiRaces`).
  void Check(const ModelLines& file, LearnModel& m);
  LinearStages& Stages() { return stages_; }

 private:
  void ReadCoefficient(const QStringList& f, const ModelLines& file);
  void ReadPlaced(const QStringList& f, const ModelLines& file);

  const bool blend_;
  LinearStages stages_;
  std::array<std::vector<bool>, 6> seen_;
  std::array<qsizetype, 2> declared_{-1, -1};
  std::array<bool, 6> placedSeen_{};
  bool trees_ = false;  // a line of trees in a linear model's file
};

// ---- Its fit (linearfit.cpp) ----

// Fits one stage (0 first, 1 second, 2 third) over the races by Newton's
// method on the penalised log-likelihood (penalty / 2 x |coef|^2), on
// `threads` threads; `step(iteration)` is told each iteration and stops the
// fit (returning false) when it returns false. `features` is the length of
// the coefficients, the last `out.placed` of them the placed boats' courses
// (PlacedColumns); the fit starts from those `out` holds when they have
// that length, else from zero.
bool FitStage(const std::vector<const FitRace*>& races, int stage, int features, double penalty, int threads,
              const std::function<bool(int)>& step, LearnStage& out);

// Fits stage `stage` (1 second, 2 third) as FitStage does, with the
// later stages' penalties: kPlacedPenalty over the features and
// kPlacedCoursePenalty over the last `out.placed` columns.
bool FitPlacedStage(const std::vector<const FitRace*>& races, int stage, int features, int threads,
                    const std::function<bool(int)>& step, LearnStage& out);

namespace fitting {

// Fits the six stages of `m`: the first model on `pre` (the pre-exhibition
// features of every race), the second on `tenji` (the races whose
// exhibition is known). `step(iteration)` as FitStage's; `staged()` after
// each stage. False when a step stopped the fit.
bool FitStages(const std::vector<const FitRace*>& pre, const std::vector<const FitRace*>& tenji, int threads,
               const std::function<bool(int)>& step, const std::function<void()>& staged, LearnModel& m);

}  // namespace fitting

// The linear model of the fit's period (FitModel): fitted without the month
// kept out, measured on it, then fitted again on every race. `heldOut`
// (not null) gets the model fitted without the month.
LearnModel FitLinearModel(const FitData& data, FitProgress& progress, FitReport& report, LearnModel* heldOut);
// The same, fitted once on a reading that several engines' fits share
// (SharedFits): the model, the one fitted without the month kept out, and
// the month's figures.
struct LinearFit {
  LearnModel model, heldOut;
  FitReport report;
};
const LinearFit& SharedLinearFit(const FitData& data, FitProgress& progress, SharedFits& shared);

}  // namespace basYosoLearn

namespace learnexplain {

// The first stages' (before the exhibition) or the second's (`blnTenji`)
// explanation of the race, over its features for them; not known when
// those stages are not fitted.
Explanation ExplainLinearStages(const basYosoLearn::LinearStages& stages,
                                const basYosoLearn::RaceFeatures& race, bool blnTenji);

}  // namespace learnexplain
