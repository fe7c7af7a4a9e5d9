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

// The tree engine's model of the fit's period (FitModel): trees grown on
// the races before the month kept out on the chances of `heldLinear` (the
// linear model fitted on them), the month measured with the temperatures
// each half of its races fitted on the other half; kept on the chances of
// `linear` (fitted on every race), their temperatures fitted on the month.
// Every temperature and surprise fitted on the month is kept near those the
// trees take on the last months they grew on, so that a month of wrong
// results cannot flatten or sharpen them without bound.
LearnModel FitTreeModel(const FitData& data, FitProgress& progress, FitReport& report,
                        const LearnModel& linear, const LearnModel& heldLinear);
// The tree engine's model of a month walked forward into `m` (whose period
// is set) the same way: a linear model fitted on the races of `races`
// before the last month of the period (TemperatureFrom) and one on every
// race, the trees grown on the first's chances before the last month,
// tempered on it on the second's within the same bounds. False when
// stopped.
bool FitTreeMonth(const std::vector<const FitRace*>& races, int threads, const fitting::MonthControl& control,
                  LearnModel& m);
// The trees alone, as a blend holds them: FitTreeModel's and FitTreeMonth's
// without a linear model, the month kept out measured with the halves'
// temperatures, those two models given in `halves` (not null).
LearnModel FitPlainTreeModel(const FitData& data, FitProgress& progress, FitReport& report,
                             LearnModel* halves);
bool FitPlainTreeMonth(const std::vector<const FitRace*>& races, int threads,
                       const fitting::MonthControl& control, LearnModel& m);

}  // namespace basYosoLearn
