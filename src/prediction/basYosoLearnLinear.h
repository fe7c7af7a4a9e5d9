#pragma once
// The learned prediction's linear engine: a conditional logit per place
// (basYosoLearnStages.h) over the race's features. Its engine is
// LinearLearnEngine (learnengine.h); what the blend, which holds the same
// stages, shares of it is here.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "prediction/basYosoLearn.h"
#include "prediction/learnengine.h"

namespace basYosoLearn {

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

// The linear model of the fit's period (FitModel): fitted without the month
// kept out, measured on it, then fitted again on every race. `heldOut`
// (not null) gets the model fitted without the month.
LearnModel FitLinearModel(const FitData& data, FitProgress& progress, FitReport& report, LearnModel* heldOut);

}  // namespace basYosoLearn
