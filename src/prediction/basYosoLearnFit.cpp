// The learned prediction's fit: the races with results of a period read
// from the race database, the three stages fitted by Newton's method, and
// the figures of the month kept out beside the soft prediction's.
#include <Eigen/Dense>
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
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

using basYosoCommon::RowTable;
using basYosoCommon::TableRows;
using basYosoCommon::YosoSenshu;

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowMatrixF = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

constexpr int kMaxIterations = 30;
// The L2 weight of the coefficients (the whole fit's, not per race): on
// the real months it gave the best out-of-sample figures among 0.3..100.
constexpr double kPenalty = 10.0;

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
  RowMatrixF rows;
  Eigen::MatrixXf block;
};

// What a fit's passes over its races keep from one to the next: each
// part's sums and each thread's scratch, made once (made afresh each pass,
// their pages cost the pass as much as its sums).
struct Passes {
  std::vector<Sums> parts;
  std::vector<Scratch> scratch;
};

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
  Eigen::MatrixXf& block = scratch.block;
  xbar.resize(p);
  all.resize(6, p);
  if (hessian) {
    rows.resize(6 * kHessianBlock, p);
    block.resize(p, p);
  }
  int gathered = 0;
  const auto flush = [&] {
    if (gathered == 0) return;
    block.setZero();
    block.selfadjointView<Eigen::Lower>().rankUpdate(rows.topRows(gathered).transpose());
    out.H.triangularView<Eigen::Lower>() += block.cast<double>();
    gathered = 0;
  };
  const std::vector<int>& preColumns = PreColumns();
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
        for (int j = 0; j < f; ++j) all(k, j) = x[k * q + preColumns[static_cast<size_t>(j)]];
      }
    } else {
      vt::Raise(vt::ErrFailure, u"学習予想の特徴量の数が合いません。"_s);
    }
    if (placed > 0) {
      const std::span<const int> before(r.place.data(), static_cast<size_t>(stage));
      for (int k = 0; k < n; ++k) PutPlacedCourses(r.features, before, k, &all(k, f));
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
      if (u[k] > 0) rows.row(gathered++) = (std::sqrt(u[k]) * (X.row(k) - xbar.transpose())).cast<float>();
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

// The threads a fit runs on: those asked for, else one a processor, at
// most four.
int FitThreads(int asked) { return asked > 0 ? asked : std::clamp(vt::ProcessorCount(), 1, 4); }

// ---- Reading the races ----

// The soft prediction of a hold-out race, as the back-test would count it.
struct SoftResult {
  bool scored = false;
  bool winHit = false;       // its ◎ won
  bool trifectaHit = false;  // its most probable 3連単 came in
  double winnerProbability = 0;
};

struct Loaded {
  std::vector<FitRace> races;
  std::vector<SoftResult> soft;  // filled for the hold-out races
};

void Place(const basYosoCommon::YosoSenshuArray& senshu, FitRace& r) {
  for (int k = 0; k < r.features.starters; ++k) {
    const int chakujun =
        senshu[static_cast<size_t>(r.features.boat[static_cast<size_t>(k)])].Chakujun.valueOr(0);
    if (chakujun >= 1 && chakujun <= 3 && r.place[static_cast<size_t>(chakujun - 1)] < 0) {
      r.place[static_cast<size_t>(chakujun - 1)] = k;
    }
  }
  // A place after one missing (a dead heat, a disqualification) is not used.
  for (int s = 1; s < 3; ++s) {
    if (r.place[static_cast<size_t>(s - 1)] < 0) r.place[static_cast<size_t>(s)] = -1;
  }
}

[[noreturn]] void Cancelled() { vt::Raise(vt::ErrFailure, u"学習を中止しました。"_s); }

qint32 Id(const vt::Recordset& rs) { return rs.Fields(0).Value().toInt(); }

void SoftScore(basYosoCommon::YosoSenshuArray& senshu, const TableRows& race,
               basYosoDefault::SanrentanTable& sanrentan) {
  const basYosoCommon::RaceFacts facts = basYosoCommon::GetRaceFacts(race);
  basYosoDefault::CalcYosoDefault(senshu, facts, basYosoDefault::GetRaceLevel(senshu));
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::CalcFunakenRate(senshu, nirentan, sanrentan);
}

// The soft method's figures of a race it has just scored, with its trifecta
// table.
SoftResult SoftOutcome(const basYosoCommon::YosoSenshuArray& s,
                       const basYosoDefault::SanrentanTable& sanrentan, const FitRace& r) {
  SoftResult out;
  out.scored = true;
  const auto boat = [&r](int k) { return k < 0 ? -1 : r.features.boat[static_cast<size_t>(k)]; };
  const int winner = boat(r.place[0]);
  out.winHit = s[static_cast<size_t>(winner)].YosoJuni == 1;
  const basYosoCommon::NullDouble& k1 = s[static_cast<size_t>(winner)].Kakuritsu1;
  out.winnerProbability = k1.hasValue() ? k1.value() : 0.0;
  double top = -1;
  int ta = -1, tb = -1, tc = -1;
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      for (int c = 0; c < 6; ++c) {
        if (a == b || a == c || b == c) continue;
        const basYosoCommon::NullDouble& v =
            sanrentan[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(c)];
        if (v.hasValue() && v.value() > top) {
          top = v.value();
          ta = a, tb = b, tc = c;
        }
      }
    }
  }
  out.trifectaHit = ta >= 0 && ta == winner && tb == boat(r.place[1]) && tc == boat(r.place[2]);
  return out;
}

Loaded ReadRaces(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                 const QString& strRaceWhere = {}) {
  const QString where = u" FROM Ｔレース WHERE (競走成績 = True) And "_s +
                        basFunction::MakeRaceIDWhere(spec.datFrom, spec.datTo) +
                        (strRaceWhere.isEmpty() ? QString() : u" And ("_s + strRaceWhere + u")"_s);
  const QString list = u"SELECT レースＩＤ"_s + where;
  vt::Database& db = basData::RaceDatabase;
  qint32 total = 0;
  {
    vt::Recordset rs = db.OpenRecordset(u"SELECT Count(*)"_s + where, vt::RecordsetType::ForwardOnly);
    if (!rs.Eof()) total = rs.Fields(0).Value().toInt();
  }
  if (total > kMaxFitRaces) {
    vt::Raise(
        vt::ErrFailure,
        u"結果のあるレースが期間に %1 レースあります。一度に学習できるのは %2 レース（およそ10年分）までです。期間を短くしてください。"_s
            .arg(total)
            .arg(kMaxFitRaces));
  }
  vt::Recordset races =
      db.OpenRecordset(clsDBObject::SetQuerySQL(u"Ｑ開催＆レース"_s, list), vt::RecordsetType::ForwardOnly);
  vt::Recordset entrants = db.OpenRecordset(clsDBObject::SetQuerySQL(u"Ｑ予想集計用出走表"_s, list),
                                            vt::RecordsetType::ForwardOnly);
  // The meeting figures as the pre-race input makes them, from the rows of
  // the period's meetings (back to the first day of the earliest) read in
  // race order; the races before the period are read for them, not fitted.
  MeetingScan meetings(db, list);
  RaceKonsetu meeting;
  // The racers' figures in their courses, from the days before each race's.
  CourseScan courses(db, list);
  RaceCourse course;
  RowTable raceTable = RowTable::Columns(races);
  RowTable entrantTable = RowTable::Columns(entrants);
  const bool softReady = !basData::SoftTheoryList.empty();
  Loaded out;
  out.races.reserve(static_cast<size_t>(total));
  int done = 0;
  basYosoCommon::EntrantLookup lookup;  // the columns of every race's rows
  for (; !races.Eof(); races.MoveNext()) {
    const qint32 id = Id(races);
    raceTable.ClearRows();
    entrantTable.ClearRows();
    raceTable.AppendRow(races);
    while (!entrants.Eof() && Id(entrants) < id) entrants.MoveNext();
    for (; !entrants.Eof() && Id(entrants) == id; entrants.MoveNext()) entrantTable.AppendRow(entrants);
    TableRows raceRow(raceTable, 0, 1);
    TableRows entrantRows(entrantTable, 0, entrantTable.RowCount());
    const bool stenji = raceRow.Value(u"S展示入力"_s).toBool();
    basYosoCommon::YosoSenshuArray senshu;
    basYosoCommon::LoadYosoSenshu(senshu, entrantRows, stenji, false, lookup);
    meetings.Read(id, vt::CDate(raceRow.Value(u"初日"_s)), meeting);
    SetMeetingFigures(senshu, meeting);
    courses.Read(id, course);
    SetCourseFigures(senshu, course);
    FitRace r;
    r.date = basFunction::RaceIDDate(id);
    r.lngRaceID = id;
    MakeFeatures(senshu, ShinnyuKotei(raceRow), TenjiKnown(senshu), r.features, Venue(raceRow));
    Place(senshu, r);
    if (r.place[0] < 0) continue;
    const bool holdout = r.date >= datHoldout;
    out.races.push_back(std::move(r));
    out.soft.emplace_back();
    if (holdout && softReady) {
      basYosoCommon::YosoSenshuArray soft;
      basYosoCommon::LoadYosoSenshu(soft, entrantRows, stenji, true, lookup);
      basYosoDefault::SanrentanTable sanrentan;
      SoftScore(soft, raceRow, sanrentan);
      out.soft.back() = SoftOutcome(soft, sanrentan, out.races.back());
    }
    if (++done % 500 == 0) {
      if (progress.Cancelled()) Cancelled();
      progress.Step(static_cast<int>(20.0 * done / std::max(1, total)), stepTotal);
      // The step may have let the window's events run (中止, the window closed).
      if (progress.Cancelled()) Cancelled();
    }
  }
  return out;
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
    // gradient alone.
    const Needs derivatives = -slope < 1e-4 * std::max<double>(1.0, static_cast<double>(races.size()))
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

}  // namespace

bool FitStage(const std::vector<const FitRace*>& races, int stage, int features, double penalty, int threads,
              const std::function<bool(int)>& step, LearnStage& out) {
  return FitPenalised(races, stage, features, Penalty{penalty, 0, 0}, threads, step, out);
}

bool FitPlacedStage(const std::vector<const FitRace*>& races, int stage, int features, int threads,
                    const std::function<bool(int)>& step, LearnStage& out) {
  return FitPenalised(races, stage, features, Penalty{kPlacedPenalty, out.placed, kPlacedCoursePenalty},
                      threads, step, out);
}

namespace {

// Fits the six stages of `m`: the first model on `pre` (the pre-exhibition
// features of every race), the second on `tenji` (the races whose
// exhibition is known). `step(iteration)` as FitStage's; `staged()` after
// each stage. False when a step stopped the fit.
bool FitStages(const std::vector<const FitRace*>& pre, const std::vector<const FitRace*>& tenji, int threads,
               const std::function<bool(int)>& step, const std::function<void()>& staged, LearnModel& m) {
  // The second model only on enough races, else the first predicts them.
  m.tenjiRaces = static_cast<int>(tenji.size()) >= kMinFitRaces ? static_cast<int>(tenji.size()) : 0;
  for (int model = 0; model < 2; ++model) {
    const std::vector<const FitRace*>& set = model == 0 ? pre : tenji;
    const int f = static_cast<int>(FeatureNames(model == 1).size());
    for (int st = 0; st < 3; ++st, staged()) {
      LearnStage& out = model == 0 ? m.pre[st] : m.tenji[st];
      // Second and third place also read the placed boats' courses.
      out.placed = PlacedCourseColumns(st);
      const int p = f + out.placed;
      if (set.empty() || (model == 1 && m.tenjiRaces == 0)) {
        out.coef.assign(static_cast<size_t>(p), 0.0);
        continue;
      }
      // The second model, fitted for the first time, starts from the first's
      // coefficients (its own features at 0): nearer its optimum than zero.
      if (model == 1 && static_cast<int>(out.coef.size()) != p) {
        const std::vector<int>& columns = PreColumns();
        const std::vector<double>& preCoef = m.pre[st].coef;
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

// ---- The tree engine ----

// The trees' settings. On the real months (each of two months predicted by
// trees grown on the two months before it, their temperatures fitted on the
// month before it) depths 2 to 4, rates 0.03 to 0.1, 200 to 600 rounds, leaf
// weights 5 to 50 and penalties 5 to 20 all read the months within 0.004 of
// one another in log-likelihood; these read them best in ◎ and the first
// 3連単 ticket. Half the rows and half the features a round read them as well
// as four fifths did, in less than half the time. Once the trees read their
// own columns (learntrees::ColumnNames), 150 rounds read the months walked
// forward over three splits (fitted on 3, 2 and 1 months) better than 300
// on each split, in the winner's and the 3連単 order's log-likelihood and
// the first 3連単 ticket (100, 120, 200 and 250 rounds, depths 2 and 4, four
// fifths of the rows or of the features, and leaf weights of 10 and 20 did
// not on every split).
learntrees::TreeSettings TreeSettingsInUse() {
  learntrees::TreeSettings s;
  s.rounds = 150;
  s.maxDepth = 3;
  s.learningRate = 0.05;
  s.lambda = 5;
  s.minChildWeight = 5;
  s.subsample = 0.5;
  s.colsample = 0.5;
  return s;
}

// The places whose trees grow at once: each holds the library's bins of its
// rows and the buffers of its rounds (some 75 MB for a year of races).
constexpr int kMaxTreeStagesAtOnce = 2;

// The rounds each place's trees grow.
int TreeRounds() { return TreeSettingsInUse().rounds; }

// The races of `races` whose features are the second model's.
std::vector<const FitRace*> TenjiRaces(const std::vector<const FitRace*>& races) {
  std::vector<const FitRace*> out;
  for (const FitRace* r : races) {
    if (r->features.tenji) out.push_back(r);
  }
  return out;
}

// Grows the trees of `m`'s six places (temperatures 1): the first model on
// every race of `grow`, the second on those whose exhibition is known when
// they are kMinFitRaces or more. The places grow side by side, one thread
// each, on `threads` threads; `poll(rounds grown, rounds in all)` is called
// on the calling thread every few milliseconds and stops the fit when it
// returns false. False when stopped. A place's trees are the same whichever
// thread grows them, and so on any number of threads.
bool GrowTrees(const std::vector<const FitRace*>& grow, int threads,
               const std::function<bool(int, int)>& poll, LearnModel& m) {
  const std::vector<const FitRace*> tenji = TenjiRaces(grow);
  m.engine = Engine::Trees;
  m.tenjiRaces = static_cast<int>(tenji.size()) >= kMinFitRaces ? static_cast<int>(tenji.size()) : 0;
  for (LearnStage& st : m.pre) st.coef.clear();
  for (LearnStage& st : m.tenji) st.coef.clear();
  struct Job {
    const std::vector<const FitRace*>* races;
    int stage;
    learntrees::Layout layout;
    TreeStage* out;
  };
  std::vector<Job> jobs;
  for (int model = 0; model < 2; ++model) {
    for (int st = 0; st < 3; ++st) {
      TreeStage& out = model == 0 ? m.treePre[st] : m.treeTenji[st];
      const learntrees::Layout layout = learntrees::OwnLayout(model == 1);
      out = TreeStage{};
      out.features = layout.features;
      out.own = layout.own;
      if (model == 1 && m.tenjiRaces == 0) continue;
      jobs.push_back({model == 0 ? &grow : &tenji, st, layout, &out});
    }
  }
  // The largest places first (their rows times their columns), so that the
  // last to finish are small ones and no thread waits long for another.
  const auto size = [](const Job& j) {
    return static_cast<double>(j.races->size()) * (6 - j.stage) *
           learntrees::Columns(j.layout.features, j.stage);
  };
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return size(a) > size(b); });
  const learntrees::TreeSettings settings = TreeSettingsInUse();
  const int total = static_cast<int>(jobs.size()) * settings.rounds;
  std::atomic<int> next{0}, rounds{0}, finished{0};
  std::atomic<bool> stop{false};
  std::vector<std::exception_ptr> errors(jobs.size());
  const auto work = [&] {
    for (size_t k; (k = static_cast<size_t>(next++)) < jobs.size() && !stop;) {
      try {
        const Job& job = jobs[k];
        const auto step = [&](int) {
          ++rounds;
          return !stop.load();
        };
        if (!learntrees::FitStage(*job.races, job.stage, job.layout, settings, 1, step, *job.out))
          stop = true;
      } catch (...) {
        errors[k] = std::current_exception();
        stop = true;
      }
      ++finished;
    }
  };
  {
    std::vector<std::jthread> workers;
    const int count =
        std::clamp(std::min(threads, kMaxTreeStagesAtOnce), 1, std::max(1, static_cast<int>(jobs.size())));
    for (int k = 0; k < count; ++k) workers.emplace_back(work);
    while (finished < static_cast<int>(jobs.size()) && !stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!poll(rounds, total)) stop = true;
    }
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  return !stop;
}

// Fits the temperatures of `m`'s trees on `races` (not those they grew on);
// false when `going` said no before the end.
bool FitTemperatures(const std::vector<const FitRace*>& races, LearnModel& m,
                     const std::function<bool()>& going) {
  const std::vector<const FitRace*> tenji = TenjiRaces(races);
  return learntrees::FitTemperatures(m.treePre, races, going) &&
         learntrees::FitTemperatures(m.treeTenji, tenji, going);
}

}  // namespace

struct FitData {
  FitSpec spec;
  double datHoldout = 0;
  QString database;  // the file name of the race database read
  Loaded loaded;
};

namespace {
// Reading takes the first 20 steps, each stage of the fit kMaxIterations.
constexpr int kFitSteps = 20 + 12 * kMaxIterations;
}  // namespace

std::shared_ptr<const FitData> ReadFitData(const FitSpec& spec, FitProgress& progress) {
  auto out = std::make_shared<FitData>();
  out->spec = spec;
  out->datHoldout = vt::AddMonths(spec.datTo, -1) + 1;
  out->database = QFileInfo(basData::RaceDatabase.Name()).fileName();
  out->loaded = ReadRaces(spec, out->datHoldout, progress, kFitSteps);
  return out;
}

const std::vector<FitRace>& FitRaces(const FitData& data) { return data.loaded.races; }

std::vector<FitRace> ReadFitRaces(const FitSpec& spec, const QString& strRaceWhere, FitProgress& progress) {
  return ReadRaces(spec, spec.datTo + 1, progress, kFitSteps, strRaceWhere).races;
}

std::shared_ptr<const FitData> MakeFitData(const FitSpec& spec, std::vector<FitRace> races) {
  auto out = std::make_shared<FitData>();
  out->spec = spec;
  out->datHoldout = vt::AddMonths(spec.datTo, -1) + 1;
  out->loaded.soft.resize(races.size());
  out->loaded.races = std::move(races);
  return out;
}

LearnModel FitModel(const FitSpec& spec, FitProgress& progress, FitReport& report) {
  const std::shared_ptr<const FitData> data = ReadFitData(spec, progress);
  return FitModel(*data, progress, report);
}

LearnModel FitModel(const FitData& fitData, FitProgress& progress, FitReport& report) {
  return FitModel(fitData, fitData.spec.engine, progress, report);
}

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
// it is fitted on, worth some three thousand races: walked forward over the
// real months, a power fitted freely on the last week of a month's fit
// wandered from 0.43 to 0.89 and read the next month worse than the prior
// alone; so drawn, the blend reads every split at least as well as either
// fixed 0.7 or 0.8 or the free fit. (Powers of the two engines fitted apart,
// so that their sum sharpens or flattens the chances, read them worse.)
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
      const WalkMonth& month = months[i];
      std::vector<const FitRace*> prePtr, tenji;
      for (size_t k = 0; k < races.size(); ++k) {
        const FitRace& r = races[k];
        if (r.date < month.fitFrom || r.date > month.fitTo) continue;
        prePtr.push_back(&r);
        if (r.features.tenji) tenji.push_back(&r);
      }
      auto m = std::make_shared<LearnModel>();
      m->datFrom = month.fitFrom;
      m->datTo = month.fitTo;
      m->penalty = kPenalty;
      m->races = static_cast<int>(prePtr.size());
      const auto step = [&](int) {
        ++iterations;
        return !stop;
      };
      const auto staged = [] {};
      if (engine != Engine::Linear) {
        // The trees on the months before the last, their temperatures on it;
        // a blend's weights on it too, by the linear model of the months
        // before it, and its linear model then on every month.
        const double held = TemperatureFrom(month.fitFrom, month.fitTo);
        std::vector<const FitRace*> grow, temper;
        for (const FitRace* r : prePtr) (r->date < held ? grow : temper).push_back(r);
        const auto poll = [&](int done, int) {
          treeRounds[i] = done;
          return !stop;
        };
        LearnModel trees = *m;
        trees.penalty = 0;
        if (!GrowTrees(grow, share, poll, trees)) return;
        if (!FitTemperatures(temper, trees, [&] { return !stop; })) return;
        if (engine == Engine::Trees) {
          *m = std::move(trees);
        } else {
          LearnModel heldLinear = *m;
          if (!FitStages(grow, TenjiRaces(grow), share, step, staged, heldLinear)) return;
          if (!FitStages(prePtr, tenji, share, step, staged, *m)) return;
          *m = Join(*m, heldLinear, trees, temper, share);
        }
        fitted[i] = std::move(m);
        ++finished;
        return;
      }
      if (!FitStages(prePtr, tenji, share, step, staged, *m)) return;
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
