// The learned prediction walked forward: the models of its months, each
// fitted by its engine (LearnEngine::FitMonth) on the months before it.
#include "prediction/learn/walkforward.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/dayserial.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/predict.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

bool FittedWithin(const LearnModel& model, double datFrom, double datTo) {
  return model.datFrom <= datTo && datFrom <= model.datTo;
}

std::vector<WalkMonth> WalkForwardMonths(double datFrom, double datTo, int intFitMonths) {
  std::vector<WalkMonth> months;
  for (double first = vt::DateSerial(vt::Year(datFrom), vt::Month(datFrom), 1); first <= datTo;
       first = vt::AddMonths(first, 1)) {
    WalkMonth m;
    m.datFrom = std::max(first, datFrom);
    m.datTo = std::min(vt::AddMonths(first, 1) - 1, datTo);
    m.fitFrom = vt::AddMonths(first, -intFitMonths);
    m.fitTo = first - 1;
    months.push_back(m);
  }
  return months;
}

namespace {
// The steps of a walk forward: the reading, then the fits.
constexpr int kWalkReadSteps = 20, kWalkSteps = 100;
}  // namespace

FitSpec WalkForwardSpan(const std::vector<WalkMonth>& months) {
  FitSpec spec{months.front().fitFrom, months.front().fitTo};
  for (const WalkMonth& m : months) {
    spec.datFrom = std::min(spec.datFrom, m.fitFrom);
    spec.datTo = std::max(spec.datTo, m.fitTo);
  }
  return spec;
}

std::vector<FitRace> ReadWalkForward(const std::vector<WalkMonth>& months, FitProgress& progress) {
  if (months.empty()) return {};
  const FitSpec spec = WalkForwardSpan(months);
  // Read once (no month kept out: nothing scored by the soft method); the
  // first model reads a race's own features through PreColumns().
  return ReadRaces(spec, spec.datTo + 1, progress, kWalkSteps).races;
}

void FitWalkForward(std::vector<WalkMonth>& months, FitProgress& progress, int minRaces, Engine engine,
                    int threads) {
  if (months.empty()) return;
  FitWalkForward(months, ReadWalkForward(months, progress), progress, minRaces, engine, threads);
}

namespace {

// The first day of the last month of a month's fit period.
double LastFittedMonth(const WalkMonth& month) { return vt::AddMonths(month.fitTo + 1, -1); }

// Whether the month's model gets its chances calibrated: when the races of
// its fit period before its last month are `minRaces` or more.
bool Calibrates(const WalkMonth& month, const std::vector<FitRace>& races, int minRaces) {
  const double last = LastFittedMonth(month);
  return last > month.fitFrom && std::count_if(races.begin(), races.end(), [&](const FitRace& r) {
                                   return r.date >= month.fitFrom && r.date < last;
                                 }) >= minRaces;
}

// Fits the model of one month of a walk forward by `engine` on the races of
// its fit period, on `threads` threads: as FitModel's, without a month kept
// out. Its chances are calibrated (`calibrate`) on the last month of the
// period, as predicted by a model of the same engine fitted on the months
// before it. False when stopped.
bool FitMonth(const WalkMonth& month, const std::vector<FitRace>& races, const LearnEngine& engine,
              int threads, const MonthControl& control, bool calibrate, LearnModel& m) {
  const double last = LastFittedMonth(month);
  std::vector<const FitRace*> period, before, held;
  for (const FitRace& r : races) {
    if (r.date < month.fitFrom || r.date > month.fitTo) continue;
    period.push_back(&r);
    (r.date < last ? before : held).push_back(&r);
  }
  m.datFrom = month.fitFrom;
  m.datTo = month.fitTo;
  m.penalty = kPenalty;
  m.races = static_cast<int>(period.size());
  if (!engine.FitMonth(period, threads, control, m)) return false;
  if (!calibrate || held.empty()) return true;
  LearnModel heldOut;
  heldOut.datFrom = month.fitFrom;
  heldOut.datTo = last - 1;
  heldOut.penalty = kPenalty;
  heldOut.races = static_cast<int>(before.size());
  if (!engine.FitMonth(before, threads, control, heldOut)) return false;
  std::vector<CalibrationRace> predicted;
  predicted.reserve(held.size());
  for (const FitRace* r : held) {
    RaceProbabilities p;
    ModelProbabilities(heldOut, r->features, p);
    predicted.push_back(CalibrationRaceOf(p, r->place, r->features.tenji && TenjiFitted(heldOut)));
  }
  m.calibration = FitCalibration(predicted);
  return true;
}

}  // namespace

void FitWalkForward(std::vector<WalkMonth>& months, const std::vector<FitRace>& races, FitProgress& progress,
                    int minRaces, Engine engine, int threads) {
  if (months.empty()) return;
  constexpr int kReadSteps = kWalkReadSteps, kTotalSteps = kWalkSteps;

  std::vector<size_t> todo;  // the months fitted
  std::vector<char> calibrate(months.size(), 0);
  int fits = 0;
  for (size_t k = 0; k < months.size(); ++k) {
    WalkMonth& m = months[k];
    m.model = nullptr;
    m.races = static_cast<int>(std::count_if(races.begin(), races.end(), [&m](const FitRace& r) {
      return r.date >= m.fitFrom && r.date <= m.fitTo;
    }));
    if (m.races < minRaces) continue;
    todo.push_back(k);
    calibrate[k] = Calibrates(m, races, minRaces) ? 1 : 0;
    fits += 1 + calibrate[k];
  }
  if (todo.empty()) {
    progress.Step(kTotalSteps, kTotalSteps);
    return;
  }
  // Months fitted side by side, a round of as many as there are threads,
  // each on its share of them: a month's fit on one thread wastes nothing
  // on handing work out, and the last round's months share the threads the
  // others leave (on two cores three months fit as two, then one on both).
  const int cores = FitThreads(threads);
  std::atomic<int> iterations{0}, finished{0};
  std::atomic<bool> stop{false};
  std::vector<std::exception_ptr> errors(months.size());
  std::vector<std::shared_ptr<const LearnModel>> fitted(months.size());
  std::vector<std::atomic<int>> treeRounds(months.size());
  const LearnEngine& fitter = EngineOf(engine);
  const auto fitOne = [&](size_t i, int share) {
    try {
      const MonthControl control{[&](int) {
                                   ++iterations;
                                   return !stop;
                                 },
                                 [&](int done, int) {
                                   treeRounds[i] = done;
                                   return !stop;
                                 },
                                 [&] { return !stop; }};
      auto m = std::make_shared<LearnModel>();
      if (!FitMonth(months[i], races, fitter, share, control, calibrate[i] != 0, *m)) return;
      fitted[i] = std::move(m);
      ++finished;
    } catch (...) {
      errors[i] = std::current_exception();
      stop = true;
    }
  };
  // The progress from here: a stage takes at most kMaxIterations.
  const double most = static_cast<double>(fits) * 6 * fitter.MonthSteps();
  const auto done = [&] {
    double n = iterations;
    for (const std::atomic<int>& r : treeRounds) n += r;
    return n;
  };
  for (size_t first = 0; first < todo.size() && !stop;) {
    const size_t count = std::min(static_cast<size_t>(cores), todo.size() - first);
    const int share = std::max(1, cores / static_cast<int>(count));
    {
      std::vector<std::jthread> round;
      for (size_t k = 0; k < count; ++k) round.emplace_back(fitOne, todo[first + k], share);
      while (finished < static_cast<int>(first + count) && !stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        progress.Step(
            kReadSteps + static_cast<int>((kTotalSteps - kReadSteps) * std::min(1.0, done() / most)),
            kTotalSteps);
        if (progress.Cancelled()) stop = true;
      }
    }
    first += count;
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  if (finished < static_cast<int>(todo.size())) Cancelled();
  for (size_t k = 0; k < months.size(); ++k) months[k].model = std::move(fitted[k]);
  progress.Step(kTotalSteps, kTotalSteps);
}

}  // namespace basYosoLearn
