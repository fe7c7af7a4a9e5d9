#pragma once
// The combination's weights fitted honestly, the one fit of the back-test
// (valuebet::Run) and the odds window (combinedlive.h): a month's weights
// are fitted on the races with results and stored final odds of the
// `intMonths` months before it, each of those races predicted by the
// learned model of its own month, fitted on the `intModelMonths` months
// before that month (basYosoLearn::FitWalkForward) by the engine of the
// learned prediction the weights combine, never on the race
// itself. A race whose month has too few races before it for a model is not
// fitted on: the weights are those of the learned prediction's chances.
//
// In two steps, so that a window reads on its own thread (the race
// database is used by one thread at a time) and fits on a worker:
//
//   std::shared_ptr<const combined::WalkData> data =
//       combined::ReadWalk(datFrom, datTo, intMonths, intModelMonths, progress);   // the database's thread
//   std::vector<combined::Month> months = combined::FitWalk(*data, progress);       // any thread
//
// Both raise when the progress is cancelled ("学習を中止しました。") or the
// reading fails.

#include <memory>
#include <unordered_map>
#include <vector>

#include "prediction/combined.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/model.h"
#include "prediction/learn/walkforward.h"

namespace combined {

// The months each learned model of the fit is fitted on by default.
inline constexpr int kModelMonths = 12;

// What a fit reads: the months of the period with their months fitted, the
// months whose races are predicted with their learned models' fit periods,
// the races with results of all those periods, and the market's orders of
// the races with stored final odds.
struct WalkData {
  std::vector<Month> months;
  std::vector<basYosoLearn::WalkMonth> models;
  std::vector<basYosoLearn::FitRace> races;
  std::unordered_map<qint32, Orders> market;
};

// Reads what the months of [datFrom, datTo] are fitted on from the race
// database in use, on the calling thread (the progress told as it reads).
std::shared_ptr<const WalkData> ReadWalk(double datFrom, double datTo, int intMonths, int intModelMonths,
                                         basYosoLearn::FitProgress& progress);

// Fits the learned models by `engine` (that of the learned prediction the
// weights will combine) and then the months' weights (Month::weights none
// under the least races), reading nothing.
std::vector<Month> FitWalk(const WalkData& data, basYosoLearn::Engine engine,
                           basYosoLearn::FitProgress& progress, int minRaces = kMinFitRaces,
                           int modelMinRaces = basYosoLearn::kMinFitRaces);

// The chances of every ticket of a race read for a fit (its features), by
// a learned model, as the race card predicts it.
void ModelChances(const basYosoLearn::LearnModel& model, const basYosoLearn::RaceFeatures& race,
                  market::Chances& out);

}  // namespace combined
