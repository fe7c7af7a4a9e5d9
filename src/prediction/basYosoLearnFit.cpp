// The learned prediction's fit: the races with results of a period read
// from the race database, the linear engine's stages fitted by Newton's
// method, and the tree engine's trees grown and tempered.
#include "prediction/basYosoLearnFit.h"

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
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoEntrants.h"
#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/fitgram.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

namespace fitting {

using basYosoCommon::RowTable;
using basYosoCommon::TableRows;
using basYosoCommon::YosoSenshu;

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

// The threads a fit runs on: those asked for, else one a processor, at
// most four.
int FitThreads(int asked) { return asked > 0 ? asked : std::clamp(vt::ProcessorCount(), 1, 4); }

// ---- Reading the races ----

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

namespace {

// The pages of the database a fit's reading keeps at most.
constexpr int kReadingCacheKiB = 2048;

Loaded ReadRaceRows(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                    const QString& strRaceWhere) {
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
    MakeFeatures(senshu, ShinnyuKotei(raceRow), TenjiKnown(senshu), r.features, Venue(raceRow),
                 RaceDetailsOf(raceRow));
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

}  // namespace

Loaded ReadRaces(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                 const QString& strRaceWhere) {
  // The reading meets each page about once: a cache of a few megabytes
  // reads it as fast as the usual one (64 MB), which would keep its pages
  // through the fit that follows, or once given back leave them as holes
  // between the races' features made meanwhile.
  const vt::CacheLimit cache(basData::RaceDatabase, kReadingCacheKiB);
  return ReadRaceRows(spec, datHoldout, progress, stepTotal, strRaceWhere);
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
  if (!std::holds_alternative<LinearStages>(m.stages)) m.stages = LinearStages{};
  LinearStages& stages = std::get<LinearStages>(m.stages);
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

// ---- The tree engine ----

// The trees' settings: those that read the months walked forward best
// (docs/learning.md); half the rows and half the features a round read them
// as well as more did, in less than half the time, and 64 bins a column as
// well as 256, in a little less.
learntrees::TreeSettings TreeSettingsInUse() {
  learntrees::TreeSettings s;
  s.rounds = 150;
  s.maxDepth = 3;
  s.learningRate = 0.05;
  s.lambda = 5;
  s.minChildWeight = 5;
  s.subsample = 0.5;
  s.colsample = 0.5;
  s.maxBins = 64;
  return s;
}

// The trees grown on the linear model's chances: fewer rounds, since they
// learn only what it leaves out; walked forward, 40 rounds read the months
// as well as 75 or 150 (docs/learning.md).
learntrees::TreeSettings BaseTreeSettings() {
  learntrees::TreeSettings s = TreeSettingsInUse();
  s.rounds = 40;
  return s;
}

learntrees::BaseChances BaseChancesOf(const TreeStages& stages, bool tenji) {
  if (!stages.base) return {};
  return [base = stages.base, tenji](const RaceFeatures& race, int first, int second, RaceProbabilities& p) {
    ChainAlong(tenji ? base->tenji : base->pre, race, first, second, p);
  };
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
  return GrowTrees(grow, threads, poll, TreeSettingsInUse(), m);
}

bool GrowTrees(const std::vector<const FitRace*>& grow, int threads,
               const std::function<bool(int, int)>& poll, const learntrees::TreeSettings& settings,
               LearnModel& m, std::shared_ptr<const LinearStages> base) {
  const std::vector<const FitRace*> tenji = TenjiRaces(grow);
  TreeStages& stages = m.stages.emplace<TreeStages>();
  stages.base = std::move(base);
  m.tenjiRaces = static_cast<int>(tenji.size()) >= kMinFitRaces ? static_cast<int>(tenji.size()) : 0;
  // The linear model's scores of the places' rows, each race's chances read
  // once for its three places (none for the trees alone).
  std::array<std::array<std::vector<float>, 3>, 2> baseScores;
  for (int model = 0; model < 2 && stages.base; ++model) {
    if (model == 0 || m.tenjiRaces > 0)
      baseScores[static_cast<size_t>(model)] =
          learntrees::BaseRowScores(model == 0 ? grow : tenji, BaseChancesOf(stages, model == 1));
  }
  struct Job {
    const std::vector<const FitRace*>* races;
    int stage;
    learntrees::Layout layout;
    TreeStage* out;
    const std::vector<float>* base;
  };
  std::vector<Job> jobs;
  for (int model = 0; model < 2; ++model) {
    for (int st = 0; st < 3; ++st) {
      TreeStage& out = model == 0 ? stages.pre[st] : stages.tenji[st];
      learntrees::Layout layout = learntrees::OwnLayout(model == 1);
      layout.relations = st >= 1 ? learntrees::FittedRelations() : 0;
      out = TreeStage{};
      out.features = layout.features;
      out.own = layout.own;
      out.relations = layout.relations;
      if (model == 1 && m.tenjiRaces == 0) continue;
      jobs.push_back({model == 0 ? &grow : &tenji, st, layout, &out,
                      &baseScores[static_cast<size_t>(model)][static_cast<size_t>(st)]});
    }
  }
  // The largest places first (their rows times their columns), so that the
  // last to finish are small ones and no thread waits long for another.
  const auto size = [](const Job& j) {
    return static_cast<double>(j.races->size()) * (6 - j.stage) *
           learntrees::Columns(j.layout.features, j.stage, j.layout.relations);
  };
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return size(a) > size(b); });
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
        if (!learntrees::FitStage(*job.races, job.stage, job.layout, settings, 1, step, *job.out, *job.base))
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
  TreeStages& stages = std::get<TreeStages>(m.stages);
  return learntrees::FitTemperatures(stages.pre, races, going, BaseChancesOf(stages, false)) &&
         learntrees::FitTemperatures(stages.tenji, tenji, going, BaseChancesOf(stages, true));
}

void AddTemperatures(const LearnModel& trees, TemperatureSpread& out) {
  const TreeStages& t = std::get<TreeStages>(trees.stages);
  const bool tenji = TenjiFitted(trees);
  for (size_t st = 0; st < 3; ++st) {
    if (t.pre[st].booster) {
      out.preTemperature[st].push_back(t.pre[st].temperature);
      out.preSurprise[st].push_back(t.pre[st].surprise);
    }
    if (tenji && t.tenji[st].booster) {
      out.tenjiTemperature[st].push_back(t.tenji[st].temperature);
      out.tenjiSurprise[st].push_back(t.tenji[st].surprise);
    }
  }
}

void BoundTemperatures(const TemperatureSpread& by, double temperatureMargin, double surpriseMargin,
                       TreeStages& trees) {
  const auto bound = [](double& v, const std::vector<double>& range, double margin) {
    if (range.empty()) return;
    const auto [lo, hi] = std::minmax_element(range.begin(), range.end());
    v = std::clamp(v, *lo - margin, *hi + margin);
  };
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (size_t st = 0; st < 3; ++st) {
      TreeStage& s = tenji ? trees.tenji[st] : trees.pre[st];
      if (!s.booster) continue;
      bound(s.temperature, tenji ? by.tenjiTemperature[st] : by.preTemperature[st], temperatureMargin);
      bound(s.surprise, tenji ? by.tenjiSurprise[st] : by.preSurprise[st], surpriseMargin);
    }
  }
}

}  // namespace fitting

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

}  // namespace basYosoLearn
