#pragma once
// The learned prediction's tree engine: gradient-boosted trees per place
// (learn/treestages.h) over columns of their own. Its engine is TreesLearnEngine
// (learn/engine.h); what the blend, which holds the same stages, shares of it
// is here.

#include <QByteArray>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "prediction/learn/engine.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/treestages.h"

namespace basYosoLearn {

using learntrees::TreeStage;

// The tree engine's: a place's trees, before the exhibition and with it (not
// fitted as LinearStages::tenji), and the linear model whose chances they
// were grown on (learntrees::BaseChances; its first model's for the trees'
// first, its second's for their second), null for the trees alone.
struct TreeStages {
  TreeStage pre[3];
  TreeStage tenji[3];
  std::shared_ptr<const LinearStages> base;
};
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

// ---- Its fit (treesfit.cpp) ----

namespace fitting {

// The trees' settings as chosen for trees of their own columns alone, from
// which the tree engine's are made.
learntrees::TreeSettings TreeSettingsInUse();
// The settings of the tree engine's trees, grown on a linear model's
// chances (TreeStages::base).
learntrees::TreeSettings BaseTreeSettings();
// The chances of `stages`' linear model (its first model's, or its second's
// for `tenji`) that their trees start from; empty for trees alone.
learntrees::BaseChances BaseChancesOf(const TreeStages& stages, bool tenji);
// Grows the trees of `m`'s six places (temperatures 1): the first model on
// every race of `grow`, the second on those whose exhibition is known when
// they are kMinFitRaces or more. The places grow side by side, one thread
// each, on `threads` threads; `poll(rounds grown, rounds in all)` is called
// on the calling thread every few milliseconds and stops the fit when it
// returns false. False when stopped. A place's trees are the same whichever
// thread grows them, and so on any number of threads.
// By `settings`, on the chances of the linear model `base` when given
// (TreeStages::base).
bool GrowTrees(const std::vector<const FitRace*>& grow, int threads,
               const std::function<bool(int, int)>& poll, const learntrees::TreeSettings& settings,
               LearnModel& m, std::shared_ptr<const LinearStages> base = nullptr);
// Fits the temperatures of `m`'s trees on `races` (not those they grew on;
// on their linear model's chances when they were grown on them); false
// when `going` said no before the end. On two threads or more the second
// model's places are tempered on a thread of their own beside the first's
// (`going` is called on the calling thread alone); the temperatures are
// the same on any number.
bool FitTemperatures(const std::vector<const FitRace*>& races, LearnModel& m,
                     const std::function<bool()>& going, int threads = 1);

// The temperatures and surprises of trees tempered on several months apart,
// by place: the first model's, and the second's where it was fitted.
struct TemperatureSpread {
  std::array<std::vector<double>, 3> preTemperature, tenjiTemperature, preSurprise, tenjiSurprise;
};
// Adds the temperatures and surprises of `trees`' places to `out`.
void AddTemperatures(const LearnModel& trees, TemperatureSpread& out);
// Keeps each place's temperature and surprise of `trees` within those of
// `by` (their least and greatest) widened by the margins; a place `by` has
// none of stays as it is.
void BoundTemperatures(const TemperatureSpread& by, double temperatureMargin, double surpriseMargin,
                       TreeStages& trees);

}  // namespace fitting

// The tree engine's model of the fit's period (FitModel), made once for
// the engines fitted on one reading (the tree engine and the blend) on the
// linear engine's fit `linear`: trees grown on the races before the month
// kept out on the chances of its model fitted on them, the month measured
// with the temperatures each half of its races fitted on the other half
// (those two models in `halves`); kept on the chances of its model fitted
// on every race, their temperatures fitted on the month. Every temperature
// and surprise fitted on the month is kept near those the trees take on
// the last months they grew on, so that a month of wrong results cannot
// flatten or sharpen them without bound.
struct TreesFit {
  LearnModel model;
  std::array<LearnModel, 2> halves;
  FitReport report;
};
const TreesFit& SharedTreesFit(const FitData& data, FitProgress& progress, SharedFits& shared,
                               const LinearFit& linear);
// The tree engine's model of a month walked forward into `m` (whose period
// is set) the same way: a linear model fitted on the races of `races`
// before the last month of the period (TemperatureFrom) and one on every
// race, the trees grown on the first's chances before the last month,
// tempered on it on the second's within the same bounds. False when
// stopped.
bool FitTreeMonth(const std::vector<const FitRace*>& races, int threads, const fitting::MonthControl& control,
                  LearnModel& m);
// Its trees of a month walked forward into `m` (whose period is set), the
// linear models given: grown on `grow` (the races before the last month)
// on the chances of `heldLinear` (fitted on them), kept on those of
// `linear`, tempered on `temper` (the last month) within the bounds of the
// months they grew on. False when stopped.
bool FitTreesOnLinear(const std::vector<const FitRace*>& grow, const std::vector<const FitRace*>& temper,
                      const LearnModel& heldLinear, const LearnModel& linear, int threads,
                      const fitting::MonthControl& control, LearnModel& m);

}  // namespace basYosoLearn

namespace learnexplain {

// The trees' explanation of the race as ExplainLinearStages' of a linear
// model's.
Explanation ExplainTreeStages(const basYosoLearn::TreeStages& stages, const basYosoLearn::RaceFeatures& race,
                              bool blnTenji);

}  // namespace learnexplain
