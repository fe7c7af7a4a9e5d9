// The learned prediction's linear engine's fit: its stages fitted by
// Newton's method on the penalised log-likelihood of the races.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include "platform/vberror.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fitgram.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/stages.h"

namespace basYosoLearn {

using namespace fitting;

namespace fitting {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowMatrixF = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The starters already placed before `stage`, as a bit set; false when a
// place the stage needs is unknown.
bool StageSet(const FitRace& r, int stage, unsigned& taken) {
  taken = 0;
  for (int s = 0; s < stage; ++s) {
    if (r.place[static_cast<size_t>(s)] < 0) return false;
    taken |= 1u << r.place[static_cast<size_t>(s)];
  }
  return r.place[static_cast<size_t>(stage)] >= 0 && r.features.starters - stage >= 2;
}

// What a pass over the races adds up: the loss, its gradient too, or its
// Hessian as well.
enum class Needs { Loss, Gradient, Hessian };

struct Sums {
  double loss = 0;
  Eigen::VectorXd g;
  Eigen::MatrixXd H;  // its lower triangle
};

// The races whose rows of the Hessian are gathered before they are added
// in one product (the rows of a block fit in the cache).
constexpr int kHessianBlock = 64;

// What a thread's passes over races reuse from one part to the next.
struct Scratch {
  Eigen::VectorXd xbar;
  RowMatrix all;
  RowMatrixF rows;  // rows fitgram::Stride(p) floats long (past p: zero, or not read)
  RowMatrixF block;
};

// What a fit's passes over its races keep from one to the next: each
// part's sums and each thread's scratch, made once (made afresh each pass,
// their pages cost the pass as much as its sums).
struct Passes {
  std::vector<Sums> parts;
  std::vector<Scratch> scratch;
};

// PreColumns() as runs of consecutive columns: the first model's features
// of a race known with the exhibition are read a run at a time.
struct ColumnRun {
  int to = 0, from = 0, length = 0;
};
const std::vector<ColumnRun>& PreColumnRuns() {
  static const std::vector<ColumnRun> runs = [] {
    std::vector<ColumnRun> out;
    const std::vector<int>& columns = PreColumns();
    for (int j = 0; j < static_cast<int>(columns.size()); ++j) {
      const int from = columns[static_cast<size_t>(j)];
      if (!out.empty() && out.back().to + out.back().length == j &&
          out.back().from + out.back().length == from)
        ++out.back().length;
      else
        out.push_back({j, from, 1});
    }
    return out;
  }();
  return runs;
}

// The negative log-likelihood of the races [begin, end), with its gradient
// and Hessian as `needs` asks. A race's features are read as they are
// kept (floats, the second model's for a race whose exhibition is known)
// into a small matrix of the stage's features, one race at a time. A
// race's Hessian is X' (diag(u) - u u') X = sum over the boats left of
// u_k (x_k - xbar)(x_k - xbar)': its rows sqrt(u_k) (x_k - xbar) are
// gathered for a block of races and added in one symmetric product.
void Accumulate(const std::vector<const FitRace*>& races, size_t begin, size_t end, int stage, int placed,
                const Eigen::VectorXd& beta, Needs needs, Scratch& scratch, Sums& out) {
  // The thread may come from string work that leaves the vector registers
  // slowing what follows (vt::ClearUpperVectorState).
  vt::ClearUpperVectorState();
  const int p = static_cast<int>(beta.size());
  const bool gradient = needs != Needs::Loss, hessian = needs == Needs::Hessian;
  out.loss = 0;
  // Of the sizes they had before, they keep their memory.
  if (gradient) out.g.setZero(p);
  if (hessian) out.H.setZero(p, p);
  Eigen::VectorXd& xbar = scratch.xbar;
  RowMatrix& all = scratch.all;
  RowMatrixF& rows = scratch.rows;
  RowMatrixF& block = scratch.block;
  xbar.resize(p);
  all.resize(6, p);
  const fitgram::Kernel kernel = fitgram::Widest();
  if (hessian) {
    if (rows.rows() != 6 * kHessianBlock || rows.cols() != fitgram::Stride(p))
      rows.setZero(6 * kHessianBlock, fitgram::Stride(p));
    block.resize(p, p);
  }
  int gathered = 0;
  const auto flush = [&] {
    if (gathered == 0) return;
    if (kernel != fitgram::Kernel::None) {
      fitgram::LowerGram(kernel, rows.data(), gathered, static_cast<int>(rows.cols()), p, block.data(),
                         static_cast<int>(block.cols()));
    } else {
      block.setZero();
      block.selfadjointView<Eigen::Lower>().rankUpdate(rows.topLeftCorner(gathered, p).transpose());
    }
    out.H.triangularView<Eigen::Lower>() += block.cast<double>();
    gathered = 0;
  };
  const std::vector<int>& preColumns = PreColumns();
  const std::vector<ColumnRun>& preRuns = PreColumnRuns();
  // The features, then the placed boats' courses (the last `placed` columns).
  const int f = p - placed;
  for (size_t i = begin; i < end; ++i) {
    const FitRace& r = *races[i];
    unsigned taken = 0;
    if (!StageSet(r, stage, taken)) continue;
    const int n = r.features.starters;
    const int q = static_cast<int>(r.features.x.size()) / n;
    const float* x = r.features.x.data();
    if (q == f) {
      for (int k = 0; k < n; ++k) {
        for (int j = 0; j < f; ++j) all(k, j) = x[k * q + j];
      }
    } else if (static_cast<int>(preColumns.size()) == f) {
      for (int k = 0; k < n; ++k) {
        const float* from = x + k * q;
        double* to = &all(k, 0);
        for (const ColumnRun& run : preRuns) {
          for (int t = 0; t < run.length; ++t) to[run.to + t] = from[run.from + t];
        }
      }
    } else {
      vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
    }
    if (placed > 0) {
      const std::span<const int> before(r.place.data(), static_cast<size_t>(stage));
      const bool tenji = f == static_cast<int>(FeatureNames(true).size());
      const std::array<int, 6> courses = learntrees::StarterCourses(r.features);
      for (int k = 0; k < n; ++k) PutPlacedColumns(r.features, courses, before, k, placed, tenji, &all(k, f));
    }
    const auto X = all.topRows(n);
    Eigen::Matrix<double, Eigen::Dynamic, 1, 0, 6, 1> u = X * beta;
    double top = -1e300;
    for (int k = 0; k < n; ++k) {
      if (!(taken & (1u << k))) top = std::max(top, u[k]);
    }
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      u[k] = (taken & (1u << k)) ? 0 : std::exp(u[k] - top);
      sum += u[k];
    }
    const int chosen = r.place[static_cast<size_t>(stage)];
    out.loss -= std::log(u[chosen] / sum);
    if (!gradient) continue;
    u /= sum;
    xbar.noalias() = X.transpose() * u;
    out.g += xbar - X.row(chosen).transpose();
    if (!hessian) continue;
    if (gathered + n > rows.rows()) flush();
    for (int k = 0; k < n; ++k) {
      if (u[k] > 0)
        rows.row(gathered++).head(p) = (std::sqrt(u[k]) * (X.row(k) - xbar.transpose())).cast<float>();
    }
  }
  if (hessian) flush();
}

// The parts a pass over the races is cut into: as many as the races make
// of at least kPartRaces each, up to kMostParts (their Hessians are held
// until the pass ends). They depend on the races alone, never on the
// threads, and their sums are added in their order: the same races give
// the same sums to the last bit on any number of threads, and so the same
// fit, model file and figures on any machine.
constexpr size_t kPartRaces = 512, kMostParts = 32;

// Accumulate over the races, its parts on `threads` threads, into
// `passes`' parts (the same races each pass).
Sums Evaluate(const std::vector<const FitRace*>& races, int stage, int placed, const Eigen::VectorXd& beta,
              Needs needs, int threads, Passes& passes) {
  const size_t count = std::clamp<size_t>((races.size() + kPartRaces - 1) / kPartRaces, 1, kMostParts);
  const size_t size = (races.size() + count - 1) / count;
  const size_t t = std::min(count, static_cast<size_t>(std::max(1, threads)));
  std::vector<Sums>& parts = passes.parts;
  parts.resize(count);
  passes.scratch.resize(std::max(t, passes.scratch.size()));
  // A failure of any part is raised on the calling thread, once all ended.
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  const auto work = [&](size_t thread) {
    for (size_t k; (k = next++) < count;) {
      try {
        Accumulate(races, std::min(races.size(), k * size), std::min(races.size(), (k + 1) * size), stage,
                   placed, beta, needs, passes.scratch[thread], parts[k]);
      } catch (...) {
        errors[k] = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    for (size_t k = 1; k < t; ++k) workers.emplace_back(work, k);
    work(0);
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  Sums total;
  total.loss = parts[0].loss;
  if (needs != Needs::Loss) total.g = parts[0].g;
  if (needs == Needs::Hessian) total.H = parts[0].H;
  for (size_t k = 1; k < count; ++k) {
    total.loss += parts[k].loss;
    if (needs != Needs::Loss) total.g += parts[k].g;
    if (needs == Needs::Hessian) total.H += parts[k].H;
  }
  return total;
}

// The L2 penalty of a stage's coefficients b: weight / 2 x |b|^2 over the
// features, tailWeight / 2 x |b|^2 over the last `tail` (the placed boats'
// courses).
struct Penalty {
  double weight = 0;
  int tail = 0;
  double tailWeight = 0;

  double Value(const Eigen::VectorXd& b) const {
    const Eigen::Index t = std::min<Eigen::Index>(tail, b.size());
    return 0.5 * (weight * b.head(b.size() - t).squaredNorm() + tailWeight * b.tail(t).squaredNorm());
  }
  Eigen::VectorXd Gradient(const Eigen::VectorXd& b) const {
    Eigen::VectorXd g = weight * b;
    const Eigen::Index t = std::min<Eigen::Index>(tail, b.size());
    g.tail(t) = tailWeight * b.tail(t);
    return g;
  }
  void AddToHessian(Eigen::MatrixXd& H) const {
    const Eigen::Index t = std::min<Eigen::Index>(tail, H.rows());
    H.diagonal().head(H.rows() - t).array() += weight;
    H.diagonal().tail(t).array() += tailWeight;
  }
};

bool FitPenalised(const std::vector<const FitRace*>& races, int stage, int features, const Penalty& penalty,
                  int threads, const std::function<bool(int)>& step, LearnStage& out) {
  // From the coefficients `out` holds when they fit (a fit again on more
  // races starts where the last one ended), else from zero.
  Eigen::VectorXd beta = Eigen::VectorXd::Zero(features);
  if (static_cast<int>(out.coef.size()) == features)
    beta = Eigen::Map<const Eigen::VectorXd>(out.coef.data(), features);
  const auto objective = [&](const Sums& s, const Eigen::VectorXd& b) { return s.loss + penalty.Value(b); };
  Passes passes;
  Sums s = Evaluate(races, stage, out.placed, beta, Needs::Hessian, threads, passes);
  Eigen::MatrixXd hessian = std::move(s.H);  // the last one added up
  bool fresh = true;                         // added up at beta
  double f = objective(s, beta);
  for (int it = 0; it < kMaxIterations; ++it) {
    if (!step(it)) return false;
    Eigen::MatrixXd H = hessian.selfadjointView<Eigen::Lower>();
    penalty.AddToHessian(H);
    const Eigen::VectorXd g = s.g + penalty.Gradient(beta);
    const Eigen::VectorXd d = -H.ldlt().solve(g);
    const double slope = g.dot(d);
    if (!(slope < 0) || -slope < 1e-9 * std::max<double>(1.0, static_cast<double>(races.size()))) break;
    // Near the optimum (the step promises little) the Hessian hardly changes
    // over the steps left: the one at hand serves them, and they add up the
    // gradient alone. From a step that promises under 1e-3 a race: a fit
    // again on a month more starts there, and a twelve-month fit of the
    // tree engine adds up 23 Hessians instead of 32, the models the same
    // to some 1e-7.
    const Needs derivatives = -slope < 1e-3 * std::max<double>(1.0, static_cast<double>(races.size()))
                                  ? Needs::Gradient
                                  : Needs::Hessian;
    // The whole step is nearly always taken: it is evaluated with the
    // derivatives the next step needs, the shorter ones without.
    double t = 1;
    Eigen::VectorXd next = beta + d;
    Sums trial = Evaluate(races, stage, out.placed, next, derivatives, threads, passes);
    double fNext = objective(trial, next);
    bool whole = true;
    for (int k = 1; k < 30 && !(fNext <= f + 1e-4 * t * slope); ++k) {
      t *= 0.5;
      whole = false;
      next = beta + t * d;
      fNext = objective(Evaluate(races, stage, out.placed, next, Needs::Loss, threads, passes), next);
    }
    if (!(fNext < f)) {
      // No step of a Hessian kept from further back: once more with beta's own.
      if (fresh) break;
      s = Evaluate(races, stage, out.placed, beta, Needs::Hessian, threads, passes);
      hessian = std::move(s.H);
      fresh = true;
      continue;
    }
    beta = next;
    const bool small = f - fNext < 1e-10 * std::max(1.0, std::abs(f));
    f = fNext;
    if (small) break;
    // A step cut short: the Hessian is added up again where it ended.
    s = whole ? std::move(trial) : Evaluate(races, stage, out.placed, beta, Needs::Hessian, threads, passes);
    fresh = !whole || derivatives == Needs::Hessian;
    if (fresh) hessian = std::move(s.H);
  }
  out.coef.assign(beta.data(), beta.data() + beta.size());
  return true;
}

}  // namespace fitting

bool FitStage(const std::vector<const FitRace*>& races, int stage, int features, double penalty, int threads,
              const std::function<bool(int)>& step, LearnStage& out) {
  return FitPenalised(races, stage, features, Penalty{penalty, 0, 0}, threads, step, out);
}

bool FitPlacedStage(const std::vector<const FitRace*>& races, int stage, int features, int threads,
                    const std::function<bool(int)>& step, LearnStage& out) {
  return FitPenalised(races, stage, features, Penalty{kPlacedPenalty, out.placed, kPlacedCoursePenalty},
                      threads, step, out);
}

namespace fitting {

// Fits the six stages of `m`: the first model on `pre` (the pre-exhibition
// features of every race), the second on `tenji` (the races whose
// exhibition is known). `step(iteration)` as FitStage's; `staged()` after
// each stage. False when a step stopped the fit.
bool FitStages(const std::vector<const FitRace*>& pre, const std::vector<const FitRace*>& tenji, int threads,
               const std::function<bool(int)>& step, const std::function<void()>& staged, LearnModel& m) {
  // The second model only on enough races, else the first predicts them.
  m.tenjiRaces = static_cast<int>(tenji.size()) >= kMinFitRaces ? static_cast<int>(tenji.size()) : 0;
  if (!m.stages.holds<LinearStages>()) m.stages = LinearStages{};
  LinearStages& stages = m.stages.get<LinearStages>();
  for (int model = 0; model < 2; ++model) {
    const std::vector<const FitRace*>& set = model == 0 ? pre : tenji;
    const int f = static_cast<int>(FeatureNames(model == 1).size());
    for (int st = 0; st < 3; ++st, staged()) {
      LearnStage& out = model == 0 ? stages.pre[st] : stages.tenji[st];
      // Second and third place also read the placed boats' courses and the
      // candidate's relations to them.
      out.placed = PlacedColumns(st);
      const int p = f + out.placed;
      if (set.empty() || (model == 1 && m.tenjiRaces == 0)) {
        out.coef.assign(static_cast<size_t>(p), 0.0);
        continue;
      }
      // The second model, fitted for the first time, starts from the first's
      // coefficients (its own features at 0): nearer its optimum than zero.
      if (model == 1 && static_cast<int>(out.coef.size()) != p) {
        const std::vector<int>& columns = PreColumns();
        const std::vector<double>& preCoef = stages.pre[st].coef;
        out.coef.assign(static_cast<size_t>(p), 0.0);
        if (preCoef.size() == columns.size() + static_cast<size_t>(out.placed)) {
          for (size_t j = 0; j < columns.size(); ++j) out.coef[static_cast<size_t>(columns[j])] = preCoef[j];
          std::copy(preCoef.end() - out.placed, preCoef.end(), out.coef.end() - out.placed);
        }
      }
      const bool fitted = st == 0 ? FitStage(set, st, p, kPenalty, threads, step, out)
                                  : FitPlacedStage(set, st, p, threads, step, out);
      if (!fitted) return false;
    }
  }
  return true;
}

}  // namespace fitting

}  // namespace basYosoLearn
