#pragma once
// The learned prediction's tree engine: gradient-boosted trees per place
// (learntrees.h) over columns of their own. Its engine is TreesLearnEngine
// (learnengine.h); what the blend, which holds the same stages, shares of it
// is here.

#include <QByteArray>
#include <QStringList>
#include <array>
#include <vector>

#include "prediction/basYosoLearn.h"
#include "prediction/learnengine.h"

namespace basYosoLearn {

// Whether the stages hold a with-exhibition model, fitted on `tenjiRaces`
// races (kMinFitRaces or more).
bool TreesTenjiFitted(const TreeStages& stages, int tenjiRaces);
// What moved each starter's score to win by the first place's trees, or the
// with-exhibition ones (`tenji`): learntrees::WinContributions.
WinTerms TreesWinTerms(const TreeStages& stages, const RaceFeatures& race, bool tenji);
// The model file's lines of the trees ("trees.pre.N", "trees.tenji.N").
QByteArray TreeStageLines(const TreeStages& stages);

// The reading of the trees' lines in a file of `version`. `blend`: the
// trees of a blend, beside its coefficients (else a coefficient is refused).
class TreeStagesReader {
 public:
  TreeStagesReader(int version, bool blend) : version_(version), blend_(blend) {}
  // A line of the trees; false: not one.
  bool Read(const QStringList& f, const ModelLines& file);
  // Checks the trees once every line was read: every place's of the first
  // model, and of the second when it was fitted.
  void Check(const ModelLines& file, const LearnModel& m) const;
  TreeStages& Stages() { return stages_; }

 private:
  void ReadTrees(const QStringList& f, const ModelLines& file);
  void ReadRelations(const QStringList& f, const ModelLines& file);

  const int version_;
  const bool blend_;
  TreeStages stages_;
  std::array<bool, 6> seen_{};
  bool coefficients_ = false;  // a line of the linear engine in a tree model's file
  unsigned relations_ = 0;     // the later places' (learntrees::TreeStage::relations)
  bool relationsSeen_ = false;
};

// The tree model of the fit's period (FitModel): the trees grown on the
// races before the month kept out, their temperatures fitted on it; the
// month measured with the temperatures each half of its races fitted on the
// other half, those two models given in `halves` (not null).
LearnModel FitTreeModel(const FitData& data, FitProgress& progress, FitReport& report, LearnModel* halves);
// The trees of a month walked forward into `m` (whose period is set): grown
// on the races of `races` before the last month of the period, their
// temperatures fitted on it (TemperatureFrom). False when stopped.
bool FitTreeMonth(const std::vector<const FitRace*>& races, int threads, const fitting::MonthControl& control,
                  LearnModel& m);

}  // namespace basYosoLearn
