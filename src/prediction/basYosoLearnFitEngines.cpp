// The learned prediction's fit of a model on the races read, by its engine
// (its Fit and FitMonth): what every engine's fit shares
// (the month kept out and its figures beside the soft prediction's), and the
// models of a walk forward.
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoEntrants.h"
#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoLearnFit.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learnengine.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

namespace {

// A race of the month kept out, by the learned chances `p`: ◎ as the race
// card marks it, the winner's log-likelihood, the first 3連単 ticket, and
// each starter's chance to win with whether it won (`calib`).
void AddLearnedRace(const RaceProbabilities& p, const FitRace& r, HoldoutFigures& L,
                    std::vector<std::pair<double, bool>>& calib) {
  const int n = r.features.starters;
  ++L.races;
  if (MarkedStarter(p) == r.place[0]) ++L.winHit;
  L.logLikelihood += std::log(std::max(1e-12, p.first[static_cast<size_t>(r.place[0])]));
  int bi = -1, bj = -1, bk = -1;
  double best = -1;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      for (int c = 0; c < n; ++c) {
        if (a == b || a == c || b == c) continue;
        const double v = p.third[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(c)];
        if (v > best) {
          best = v;
          bi = a, bj = b, bk = c;
        }
      }
    }
  }
  if (bi == r.place[0] && bj == r.place[1] && bk == r.place[2] && bk >= 0) ++L.firstTrifectaHit;
  if (r.place[0] >= 0 && r.place[1] >= 0 && r.place[2] >= 0) {
    const auto at = [](int k) { return static_cast<size_t>(k); };
    const double first = p.first[at(r.place[0])];
    const double order = p.third[at(r.place[0])][at(r.place[1])][at(r.place[2])];
    ++L.laterRaces;
    L.laterLogLikelihood += std::log(std::max(1e-12, order)) - std::log(std::max(1e-12, first));
  }
  for (int k = 0; k < n; ++k) calib.emplace_back(p.first[static_cast<size_t>(k)], k == r.place[0]);
}

// The same race by the soft prediction, when it scored it.
void AddSoftRace(const SoftResult& soft, HoldoutFigures& S) {
  if (!soft.scored) return;
  ++S.races;
  if (soft.winHit) ++S.winHit;
  if (soft.trifectaHit) ++S.firstTrifectaHit;
  S.logLikelihood += std::log(std::max(1e-12, soft.winnerProbability));
}

// The sums of the races made means.
void MeanFigures(HoldoutFigures& h) {
  if (h.races == 0) return;
  h.winHit /= h.races;
  h.firstTrifectaHit /= h.races;
  h.logLikelihood /= h.races;
  if (h.laterRaces > 0) h.laterLogLikelihood /= h.laterRaces;
}

// The chances to win in tenths by their order, each with the share that won.
std::vector<CalibrationRow> CalibrationTenths(std::vector<std::pair<double, bool>>& calib) {
  std::vector<CalibrationRow> out;
  std::sort(calib.begin(), calib.end());
  for (int t = 0; t < 10 && !calib.empty(); ++t) {
    const size_t from = calib.size() * static_cast<size_t>(t) / 10,
                 to = calib.size() * static_cast<size_t>(t + 1) / 10;
    CalibrationRow row;
    for (size_t k = from; k < to; ++k) {
      row.predicted += calib[k].first;
      row.observed += calib[k].second ? 1 : 0;
    }
    row.races = static_cast<int>(to - from);
    if (row.races > 0) {
      row.predicted /= row.races;
      row.observed /= row.races;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace

namespace fitting {

void SplitHoldout(const FitData& fitData, std::vector<const FitRace*>& fit, std::vector<size_t>& holdout) {
  const std::vector<FitRace>& races = fitData.loaded.races;
  for (size_t i = 0; i < races.size(); ++i) {
    if (races[i].date >= fitData.datHoldout) {
      holdout.push_back(i);
    } else {
      fit.push_back(&races[i]);
    }
  }
}

void NeedFitRaces(const FitData& fitData, size_t fit) {
  if (static_cast<int>(fit) >= kMinFitRaces) return;
  vt::Raise(
      vt::ErrFailure,
      u"結果のあるレースが期間に %1 レース、最後の１か月を除くと %2 レースしかありません。学習には最後の１か月を除いて %3 レース以上が必要です。期間を広げてください。"_s
          .arg(fitData.loaded.races.size())
          .arg(fit)
          .arg(kMinFitRaces));
}

LearnModel PeriodModel(const FitData& fitData) {
  LearnModel m;
  m.datFrom = fitData.spec.datFrom;
  m.datTo = fitData.spec.datTo;
  m.penalty = kPenalty;
  m.database = fitData.database;
  return m;
}

void MeasureHoldout(const FitData& fitData, const std::vector<size_t>& holdout,
                    const std::function<const LearnModel&(size_t)>& predictor, FitReport& report) {
  const Loaded& data = fitData.loaded;
  std::vector<std::pair<double, bool>> calib;
  for (size_t h = 0; h < holdout.size(); ++h) {
    const size_t i = holdout[h];
    const FitRace& r = data.races[i];
    RaceProbabilities p;
    ModelProbabilities(predictor(h), r.features, p);
    AddLearnedRace(p, r, report.learned, calib);
    AddSoftRace(data.soft[i], report.soft);
  }
  MeanFigures(report.learned);
  MeanFigures(report.soft);
  report.calibration = CalibrationTenths(calib);
}

void KeepFigures(const FitReport& report, LearnModel& m) {
  m.holdoutRaces = report.learned.races;
  m.holdoutWinHit = report.learned.winHit;
  m.holdoutFirstTrifectaHit = report.learned.firstTrifectaHit;
  m.holdoutLogLikelihood = report.learned.logLikelihood;
  m.softWinHit = report.soft.winHit;
  m.softFirstTrifectaHit = report.soft.firstTrifectaHit;
  m.softLogLikelihood = report.soft.logLikelihood;
}

void FinishFit(const FitData& fitData, FitReport& report, FitProgress& progress, LearnModel& m) {
  m.races = static_cast<int>(fitData.loaded.races.size());
  report.races = m.races;
  KeepFigures(report, m);
  progress.Step(kFitSteps, kFitSteps);
}

}  // namespace fitting

LearnModel FitModel(const FitData& fitData, Engine engine, FitProgress& progress, FitReport& report) {
  return EngineOf(engine).Fit(fitData, progress, report);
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

double TemperatureFrom(double datFrom, double datTo) {
  const double month = vt::AddMonths(datTo, -1) + 1;
  return month > datFrom ? month : std::max(datFrom, datTo - 6);
}

void FitWalkForward(std::vector<WalkMonth>& months, FitProgress& progress, int minRaces, Engine engine,
                    int threads) {
  if (months.empty()) return;
  FitWalkForward(months, ReadWalkForward(months, progress), progress, minRaces, engine, threads);
}

namespace {

// Fits the model of one month of a walk forward by `engine` on the races of
// its fit period, on `threads` threads: as FitModel's, without a month kept
// out. False when stopped.
bool FitMonth(const WalkMonth& month, const std::vector<FitRace>& races, const LearnEngine& engine,
              int threads, const MonthControl& control, LearnModel& m) {
  std::vector<const FitRace*> period;
  for (const FitRace& r : races) {
    if (r.date >= month.fitFrom && r.date <= month.fitTo) period.push_back(&r);
  }
  m.datFrom = month.fitFrom;
  m.datTo = month.fitTo;
  m.penalty = kPenalty;
  m.races = static_cast<int>(period.size());
  return engine.FitMonth(period, threads, control, m);
}

}  // namespace

void FitWalkForward(std::vector<WalkMonth>& months, const std::vector<FitRace>& races, FitProgress& progress,
                    int minRaces, Engine engine, int threads) {
  if (months.empty()) return;
  constexpr int kReadSteps = kWalkReadSteps, kTotalSteps = kWalkSteps;

  std::vector<size_t> todo;  // the months fitted
  for (size_t k = 0; k < months.size(); ++k) {
    WalkMonth& m = months[k];
    m.model = nullptr;
    m.races = static_cast<int>(std::count_if(races.begin(), races.end(), [&m](const FitRace& r) {
      return r.date >= m.fitFrom && r.date <= m.fitTo;
    }));
    if (m.races >= minRaces) todo.push_back(k);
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
      if (!FitMonth(months[i], races, fitter, share, control, *m)) return;
      fitted[i] = std::move(m);
      ++finished;
    } catch (...) {
      errors[i] = std::current_exception();
      stop = true;
    }
  };
  // The progress from here: a stage takes at most kMaxIterations.
  const double most = static_cast<double>(todo.size()) * 6 * fitter.MonthSteps();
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
