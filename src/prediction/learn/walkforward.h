#pragma once
// The learned prediction walked forward: each calendar month of a period
// predicted by a model fitted on the months just before it (the back-test's
// figures of a model on races it was not fitted on).

#include <memory>
#include <vector>

#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/model.h"

namespace basYosoLearn {

// Whether the period a model was fitted on shares a day with [datFrom,
// datTo] (its figures there are then in-sample).
bool FittedWithin(const LearnModel& model, double datFrom, double datTo);

// One month of a test that walks forward: each calendar month of the period
// tested is predicted by a model fitted on the months just before it.
struct WalkMonth {
  double datFrom = 0, datTo = 0;            // the part of the month tested (day serials, inclusive)
  double fitFrom = 0, fitTo = 0;            // the months fitted: the whole months just before it
  int races = 0;                            // races with results in them
  std::shared_ptr<const LearnModel> model;  // null: too few races, not fitted
};
// The months of [datFrom, datTo], each with the `intFitMonths` months before
// its first day.
std::vector<WalkMonth> WalkForwardMonths(double datFrom, double datTo, int intFitMonths);
// Reads the races with results of every month's fit period from the race
// database in use, once and on the calling thread, then fits each month's
// model (as FitModel's, without a month kept out; the tree engine's
// temperatures on the last month of the period fitted, its trees on the
// months before: TemperatureFrom) on worker threads; the progress is told
// on the calling thread only. A month with fewer than `minRaces` races is
// left without a model. Raises when cancelled. `threads` as FitSpec's: the
// models are the same on any number.
void FitWalkForward(std::vector<WalkMonth>& months, FitProgress& progress, int minRaces = kMinFitRaces,
                    Engine engine = kDefaultEngine, int threads = 0);
// The same in two steps, so that a window reads on its own thread and fits
// on a worker: the races of every month's fit period (the first steps of
// the progress), then the months' models fitted on them (reading nothing).
std::vector<FitRace> ReadWalkForward(const std::vector<WalkMonth>& months, FitProgress& progress);
void FitWalkForward(std::vector<WalkMonth>& months, const std::vector<FitRace>& races, FitProgress& progress,
                    int minRaces = kMinFitRaces, Engine engine = kDefaultEngine, int threads = 0);
// The days the months' fit periods cover together.
FitSpec WalkForwardSpan(const std::vector<WalkMonth>& months);

}  // namespace basYosoLearn
