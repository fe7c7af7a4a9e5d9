// The learned prediction's fit of a model of each engine on the races read:
// the figures of the month kept out beside the soft prediction's, the
// blend's weights, the three engines fitted on one reading, and the models
// of a walk forward.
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
#include "prediction/learntrees.h"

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

// The month kept out's figures, kept in the model.
void KeepFigures(const FitReport& report, LearnModel& m) {
  m.holdoutRaces = report.learned.races;
  m.holdoutWinHit = report.learned.winHit;
  m.holdoutFirstTrifectaHit = report.learned.firstTrifectaHit;
  m.holdoutLogLikelihood = report.learned.logLikelihood;
  m.softWinHit = report.soft.winHit;
  m.softFirstTrifectaHit = report.soft.firstTrifectaHit;
  m.softLogLikelihood = report.soft.logLikelihood;
}

// ---- The blend of the two engines ----

// A blend's power of the linear engine (the trees' is 1 minus it) is drawn
// towards three quarters by this penalty on the log-likelihood of the races
// it is fitted on, worth some three thousand races: a power fitted freely on
// the few races of a month's last week wanders far from one month to the
// next (docs/learning.md).
constexpr double kBlendPenalty = 100;
constexpr double kBlendPrior = 0.75;

// One place of the races a blend's weight is fitted on: the log-chances of
// the candidates left by each engine, and which came in.
struct BlendPlace {
  std::array<double, 6> linear{}, trees{};
  unsigned candidates = 0;  // bit per starter
  int came = -1;
};

// The penalised log-likelihood of the places at the linear engine's power
// `w` (the trees' 1 - w), with its first and second derivatives: the
// places are a conditional logit whose one feature is the linear engine's
// log-chance less the trees'.
double BlendLikelihood(const std::vector<BlendPlace>& places, double w, double& d1, double& d2) {
  double sum = -kBlendPenalty / 2 * (w - kBlendPrior) * (w - kBlendPrior);
  d1 = -kBlendPenalty * (w - kBlendPrior);
  d2 = -kBlendPenalty;
  for (const BlendPlace& b : places) {
    double top = -1e300;
    std::array<double, 6> v{};
    for (size_t k = 0; k < 6; ++k) {
      if (!(b.candidates & (1u << k))) continue;
      v[k] = w * b.linear[k] + (1 - w) * b.trees[k];
      top = std::max(top, v[k]);
    }
    double z = 0, mean = 0, second = 0;
    for (size_t k = 0; k < 6; ++k) {
      if (!(b.candidates & (1u << k))) continue;
      const double e = std::exp(v[k] - top), x = b.linear[k] - b.trees[k];
      z += e;
      mean += e * x;
      second += e * x * x;
    }
    mean /= z;
    second /= z;
    const auto came = static_cast<size_t>(b.came);
    sum += v[came] - top - std::log(z);
    d1 += b.linear[came] - b.trees[came] - mean;
    d2 -= second - mean * mean;
  }
  return sum;
}

// The places of a race, first, second and third, as far as they are known.
struct BlendRace {
  std::array<BlendPlace, 3> place;
  int known = 0;
};

// The places of race `r` by the two engines' chains (the with-exhibition
// model's when `tenji`).
void ReadBlendPlaces(const LearnModel& linear, const LearnModel& trees, const FitRace& r, bool tenji,
                     BlendRace& out) {
  constexpr double kTiny = 1e-300;
  RaceProbabilities pl, pt;
  ChainProbabilities(tenji ? linear.tenji : linear.pre, r.features, pl);
  learntrees::ChainProbabilities(tenji ? trees.treeTenji : trees.treePre, r.features, pt);
  const int n = r.features.starters;
  const auto a = static_cast<size_t>(std::max(0, r.place[0]));
  const auto s2 = static_cast<size_t>(std::max(0, r.place[1]));
  unsigned taken = 0;
  for (int st = 0; st < 3; ++st) {
    const int came = r.place[static_cast<size_t>(st)];
    if (came < 0 || came >= n) break;
    BlendPlace b;
    b.came = came;
    for (int k = 0; k < n; ++k) {
      if (taken & (1u << k)) continue;
      const auto c = static_cast<size_t>(k);
      const double l = st == 0 ? pl.first[c] : st == 1 ? pl.second[a][c] : pl.third[a][s2][c];
      const double t = st == 0 ? pt.first[c] : st == 1 ? pt.second[a][c] : pt.third[a][s2][c];
      b.linear[c] = std::log(std::max(l, kTiny));
      b.trees[c] = std::log(std::max(t, kTiny));
      b.candidates |= 1u << k;
    }
    out.place[static_cast<size_t>(st)] = b;
    out.known = st + 1;
    taken |= 1u << came;
  }
}

// The engines' powers at the three places that give `races` the highest
// likelihood of their places, for the first model or the second (`tenji`:
// the races whose exhibition is known), by Newton's method from the prior;
// the two engines' chains of the races on `threads` threads.
BlendWeights FitBlendWeights(const LearnModel& linear, const LearnModel& trees,
                             const std::vector<const FitRace*>& races, bool tenji, int threads) {
  std::vector<const FitRace*> read;
  for (const FitRace* r : races) {
    if (!tenji || r->features.tenji) read.push_back(r);
  }
  // Each thread every so many races; the places are then taken in race
  // order, so that the fit sums them as on one thread.
  const size_t parts = static_cast<size_t>(std::max(1, threads));
  std::vector<BlendRace> each(read.size());
  // A failure on any thread is raised on the calling one, once all ended.
  std::vector<std::exception_ptr> errors(parts);
  const auto work = [&](size_t part) {
    try {
      for (size_t k = part; k < read.size(); k += parts)
        ReadBlendPlaces(linear, trees, *read[k], tenji, each[k]);
    } catch (...) {
      errors[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    for (size_t part = 1; part < parts; ++part) workers.emplace_back(work, part);
    work(0);
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  std::array<std::vector<BlendPlace>, 3> places;
  for (const BlendRace& r : each) {
    for (int st = 0; st < r.known; ++st)
      places[static_cast<size_t>(st)].push_back(r.place[static_cast<size_t>(st)]);
  }
  BlendWeights out;
  for (size_t st = 0; st < 3; ++st) {
    // The likelihood is concave in the power: Newton's method, each step
    // halved until it does not fall, kept within 0 .. 1.
    double w = kBlendPrior, d1 = 0, d2 = 0;
    double f = BlendLikelihood(places[st], w, d1, d2);
    for (int it = 0; it < 50 && d2 < 0; ++it) {
      const double step = -d1 / d2;
      double next = w, nf = f, n1 = 0, n2 = 0;
      for (double t = 1; t > 1e-9; t /= 2) {
        next = std::clamp(w + t * step, 0.0, 1.0);
        nf = BlendLikelihood(places[st], next, n1, n2);
        if (nf >= f) break;
      }
      if (nf < f) break;
      const bool done = std::abs(next - w) < 1e-7;
      w = next, f = nf, d1 = n1, d2 = n2;
      if (done) break;
    }
    out.linear[st] = w;
    out.trees[st] = 1 - w;
  }
  return out;
}

// The blend of a linear model and trees (fitted on the same period) with the
// weights fitted on `races` (a month neither was fitted on) by
// `heldLinear`, the linear model without that month, and `trees`. The
// with-exhibition model is the blend's only when both engines fitted it.
LearnModel Join(const LearnModel& linear, const LearnModel& heldLinear, const LearnModel& trees,
                const std::vector<const FitRace*>& races, int threads) {
  LearnModel m = linear;
  m.engine = Engine::Blend;
  std::copy(std::begin(trees.treePre), std::end(trees.treePre), std::begin(m.treePre));
  std::copy(std::begin(trees.treeTenji), std::end(trees.treeTenji), std::begin(m.treeTenji));
  if (!TenjiFitted(linear) || !TenjiFitted(trees) || !TenjiFitted(heldLinear)) {
    m.tenjiRaces = 0;
    for (TreeStage& st : m.treeTenji) st.booster = nullptr;
  }
  m.blendPre = FitBlendWeights(heldLinear, trees, races, false, threads);
  m.blendTenji = TenjiFitted(m) ? FitBlendWeights(heldLinear, trees, races, true, threads) : BlendWeights{};
  return m;
}

// FitEngines' run in twentieths: the linear engine's fit, then the trees',
// then the blend's weights (three readings of the month kept out).
constexpr int kEngineShares = 20, kLinearShare = 9, kTreesShare = 9, kBlendReadings = 3;

// One of the fits of FitEngines: its steps as the `size` twentieths from
// `from`.
class PartProgress final : public FitProgress {
 public:
  PartProgress(FitProgress& whole, int from, int size) : whole_(whole), from_(from), size_(size) {}
  void Step(int done, int total) override {
    whole_.Step(from_ * total + size_ * done, kEngineShares * total);
  }
  bool Cancelled() override { return whole_.Cancelled(); }

 private:
  FitProgress& whole_;
  int from_, size_;
};

// What FitEngines joins of an engine's fit besides its model: what predicted
// the month kept out (the linear model fitted without it; the trees with the
// temperatures of the other half of its races, by turns).
struct FitParts {
  LearnModel heldLinear;
  LearnModel halves[2];
};

// The month kept out's races (indices in `races`) and the rest, as fitted.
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

// The figures of the month kept out by `predictor(k)`, the model that
// predicts its k-th race.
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

LearnModel FitOne(const FitData& fitData, Engine engine, FitProgress& progress, FitReport& report,
                  FitParts* parts) {
  report = FitReport{};
  const int stepTotal = kFitSteps;
  const FitSpec& spec = fitData.spec;
  const Loaded& data = fitData.loaded;
  std::vector<const FitRace*> fit;
  std::vector<size_t> holdout;
  SplitHoldout(fitData, fit, holdout);
  if (static_cast<int>(fit.size()) < kMinFitRaces) {
    vt::Raise(
        vt::ErrFailure,
        u"結果のあるレースが期間に %1 レース、最後の１か月を除くと %2 レースしかありません。学習には最後の１か月を除いて %3 レース以上が必要です。期間を広げてください。"_s
            .arg(data.races.size())
            .arg(fit.size())
            .arg(kMinFitRaces));
  }
  // The first model on every race, from its pre-exhibition features.
  const int threads = FitThreads(spec.threads);
  int base = 20;
  // Fits the six stages on `races` into `m`.
  const auto fitAll = [&](const std::vector<const FitRace*>& races, LearnModel& m) {
    // The first model on every race (through PreColumns() for a race whose
    // exhibition is known), the second on the races whose exhibition is
    // known, when they are enough.
    std::vector<const FitRace*> tenji;
    for (const FitRace* r : races) {
      if (r->features.tenji) tenji.push_back(r);
    }
    const auto step = [&](int it) {
      progress.Step(base + it, stepTotal);
      return !progress.Cancelled();
    };
    const auto staged = [&] { base += kMaxIterations; };
    if (!FitStages(races, tenji, threads, step, staged, m)) Cancelled();
  };
  LearnModel m;
  m.datFrom = spec.datFrom;
  m.datTo = spec.datTo;
  m.penalty = kPenalty;
  m.database = fitData.database;
  const bool trees = engine == Engine::Trees;
  // What predicts the races of the month kept out: the model, or for trees
  // (whose temperatures are fitted on that month) the model with the
  // temperatures of the other half of the month's races, by turns.
  LearnModel halves[2];
  if (trees) {
    m.penalty = 0;
    const auto poll = [&](int done, int total) {
      progress.Step(
          base + static_cast<int>((stepTotal - base) * static_cast<double>(done) / std::max(1, total)),
          stepTotal);
      return !progress.Cancelled();
    };
    if (!GrowTrees(fit, threads, poll, m)) Cancelled();
    std::vector<const FitRace*> half[2], held;
    for (size_t k = 0; k < holdout.size(); ++k) {
      half[k % 2].push_back(&data.races[holdout[k]]);
      held.push_back(&data.races[holdout[k]]);
    }
    const auto going = [&] { return !progress.Cancelled(); };
    for (int h = 0; h < 2; ++h) {
      halves[h] = m;
      if (!FitTemperatures(half[1 - h], halves[h], going)) Cancelled();
    }
    if (!FitTemperatures(held, m, going)) Cancelled();
  } else {
    fitAll(fit, m);
  }

  // The month kept out.
  MeasureHoldout(
      fitData, holdout, [&](size_t h) -> const LearnModel& { return trees ? halves[h % 2] : m; }, report);
  if (parts != nullptr) {
    if (trees) {
      parts->halves[0] = halves[0];
      parts->halves[1] = halves[1];
    } else {
      parts->heldLinear = m;
    }
  }
  // The model kept is fitted again on every race of the period, the month
  // kept out included.
  if (!holdout.empty() && !trees) {
    std::vector<const FitRace*> all;
    for (const FitRace& r : data.races) all.push_back(&r);
    fitAll(all, m);
  }
  m.races = static_cast<int>(data.races.size());
  report.races = m.races;
  KeepFigures(report, m);
  progress.Step(stepTotal, stepTotal);
  return m;
}

}  // namespace

LearnModel FitModel(const FitData& fitData, Engine engine, FitProgress& progress, FitReport& report) {
  if (engine != Engine::Blend) return FitOne(fitData, engine, progress, report, nullptr);
  EngineFits fits;
  FitEngines(fitData, progress, fits);
  report = fits.reports[2];
  return fits.models[2];
}

void FitEngines(const FitData& fitData, FitProgress& progress, EngineFits& out) {
  FitParts parts;
  {
    PartProgress part(progress, 0, kLinearShare);
    out.models[0] = FitOne(fitData, Engine::Linear, part, out.reports[0], &parts);
  }
  {
    PartProgress part(progress, kLinearShare, kTreesShare);
    out.models[1] = FitOne(fitData, Engine::Trees, part, out.reports[1], &parts);
  }
  // The blend's weights on the month kept out, each half's figures by the
  // weights the other half gave, as the trees' temperatures.
  std::vector<const FitRace*> fit, half[2], held;
  std::vector<size_t> holdout;
  SplitHoldout(fitData, fit, holdout);
  for (size_t k = 0; k < holdout.size(); ++k) {
    half[k % 2].push_back(&fitData.loaded.races[holdout[k]]);
    held.push_back(&fitData.loaded.races[holdout[k]]);
  }
  // Each reading of the month's races for the weights is a step of the
  // blend's share of the bar; a stop asked for meanwhile ends the fit
  // before the next.
  PartProgress part(progress, kLinearShare + kTreesShare, kEngineShares - kLinearShare - kTreesShare);
  int read = 0;
  const auto next = [&] {
    if (read > 0) part.Step(read, kBlendReadings);
    ++read;
    if (part.Cancelled()) Cancelled();
  };
  LearnModel halves[2];
  const int threads = FitThreads(fitData.spec.threads);
  for (int h = 0; h < 2; ++h) {
    next();
    halves[h] = Join(parts.heldLinear, parts.heldLinear, parts.halves[h], half[1 - h], threads);
  }
  FitReport& report = out.reports[2];
  report = FitReport{};
  MeasureHoldout(
      fitData, holdout, [&](size_t h) -> const LearnModel& { return halves[h % 2]; }, report);
  LearnModel& m = out.models[2];
  next();
  m = Join(out.models[0], parts.heldLinear, out.models[1], held, threads);
  report.races = m.races;
  KeepFigures(report, m);
  progress.Step(1, 1);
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

// How the fit of a month of a walk forward tells its progress and is
// stopped: `step` at each Newton iteration, `poll(rounds grown, rounds in
// all)` as the trees grow, `going` between the places' temperatures; each
// returns false to stop.
struct MonthControl {
  std::function<bool(int)> step;
  std::function<bool(int, int)> poll;
  std::function<bool()> going;
};

// Fits the model of one month of a walk forward by `engine` on the races of
// its fit period, on `threads` threads: as FitModel's, without a month kept
// out. False when stopped.
bool FitMonth(const WalkMonth& month, const std::vector<FitRace>& races, Engine engine, int threads,
              const MonthControl& control, LearnModel& m) {
  std::vector<const FitRace*> pre, tenji;
  for (const FitRace& r : races) {
    if (r.date < month.fitFrom || r.date > month.fitTo) continue;
    pre.push_back(&r);
    if (r.features.tenji) tenji.push_back(&r);
  }
  m.datFrom = month.fitFrom;
  m.datTo = month.fitTo;
  m.penalty = kPenalty;
  m.races = static_cast<int>(pre.size());
  const auto staged = [] {};
  if (engine == Engine::Linear) return FitStages(pre, tenji, threads, control.step, staged, m);
  // The trees on the months before the last, their temperatures on it; a
  // blend's weights on it too, by the linear model of the months before it,
  // and its linear model then on every month.
  const double held = TemperatureFrom(month.fitFrom, month.fitTo);
  std::vector<const FitRace*> grow, temper;
  for (const FitRace* r : pre) (r->date < held ? grow : temper).push_back(r);
  LearnModel trees = m;
  trees.penalty = 0;
  if (!GrowTrees(grow, threads, control.poll, trees)) return false;
  if (!FitTemperatures(temper, trees, control.going)) return false;
  if (engine == Engine::Trees) {
    m = std::move(trees);
    return true;
  }
  LearnModel heldLinear = m;
  if (!FitStages(grow, TenjiRaces(grow), threads, control.step, staged, heldLinear)) return false;
  if (!FitStages(pre, tenji, threads, control.step, staged, m)) return false;
  m = Join(m, heldLinear, trees, temper, threads);
  return true;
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
      if (!FitMonth(months[i], races, engine, share, control, *m)) return;
      fitted[i] = std::move(m);
      ++finished;
    } catch (...) {
      errors[i] = std::current_exception();
      stop = true;
    }
  };
  // The progress from here: a stage takes at most kMaxIterations.
  const double most = static_cast<double>(todo.size()) * 6 *
                      (engine == Engine::Trees   ? TreeRounds()
                       : engine == Engine::Blend ? TreeRounds() + 2 * kMaxIterations
                                                 : kMaxIterations);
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
