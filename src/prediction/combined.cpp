/*
 * Blends two estimates of a race's finishing order, the prediction's and the betting market's, and
 * learns how much each should count. PredictionOrders and MarketOrders turn flat lists of ticket
 * chances into a chain of winner, second given winner, and third given both. Combine merges the
 * two chains stage by stage, and FillTables or OrderChances multiplies the result back into
 * chances of whole orders. For the weights, MakeFitRace reduces a past race to logs, Fit maximises
 * their likelihood, and FitMonths repeats that for each month on earlier races. The functions keep
 * no state between calls apart from one constant lookup table.
 */
#include "prediction/combined.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "common/globals.h"
#include "data/oddstables.h"
#include "platform/processors.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoFactors.h"
#include "prediction/learn/features.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/walkforward.h"

namespace combined {

namespace {

// The boats (index 0..5) of each entry of a kind's chances, in table order.
struct Boats {
  std::array<std::array<int, 2>, 30> nirentan{};
  std::array<std::array<int, 3>, 120> sanrentan{};
};
const Boats& TableBoats() {
  // Built once, on first use, and read-only afterwards, so threads can share it. It comes from the
  // Kumiban of a fresh odds table, which ties entry i of a chances array to its boats without a
  // second hand-written list.
  static const Boats boats = [] {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    Boats b;
    int count = 0;
    for (size_t i = 0; i < t.Odds2Tan.size(); ++i) {
      const std::array<int, 3> x = odds::KumibanBoats(t.Odds2Tan[i].Kumiban, &count);
      b.nirentan[i] = {x[0] - 1, x[1] - 1};
    }
    for (size_t i = 0; i < t.Odds3Tan.size(); ++i) {
      const std::array<int, 3> x = odds::KumibanBoats(t.Odds3Tan[i].Kumiban, &count);
      b.sanrentan[i] = {x[0] - 1, x[1] - 1, x[2] - 1};
    }
    return b;
  }();
  return boats;
}

size_t U(int i) { return static_cast<size_t>(i); }

// Conditionals from joint chances: second[i][j] = n[i][j] / Σj n[i][j].
void Conditional(const std::array<std::array<double, 6>, 6>& joint,
                 std::array<std::array<double, 6>, 6>& out) {
  // A row of 0.2, 0.1 and 0.1 becomes 0.5, 0.25 and 0.25. A row that sums to 0, as for a boat that
  // cannot win, stays 0 instead of turning into NaN.
  for (size_t i = 0; i < 6; ++i) {
    double sum = 0;
    for (size_t j = 0; j < 6; ++j) sum += joint[i][j];
    for (size_t j = 0; j < 6; ++j) out[i][j] = sum > 0 ? joint[i][j] / sum : 0.0;
  }
}

using Joint3 = std::array<std::array<std::array<double, 6>, 6>, 6>;

// The outer index is the winner, so each slice is a second-by-third matrix and Conditional
// normalises over third place.
void Conditional3(const Joint3& joint, Joint3& out) {
  for (size_t i = 0; i < 6; ++i) Conditional(joint[i], out[i]);
}

Joint3 SanrentanJoint(const market::Chances& c) {
  // Starts at zero because the 120 entries cover only orders of three different boats; cells that
  // repeat a boat keep 0.
  Joint3 s{};
  const Boats& b = TableBoats();
  for (size_t i = 0; i < b.sanrentan.size(); ++i)
    s[U(b.sanrentan[i][0])][U(b.sanrentan[i][1])][U(b.sanrentan[i][2])] = c.Sanrentan[i];
  return s;
}

std::array<std::array<double, 6>, 6> NirentanJoint(const market::Chances& c) {
  std::array<std::array<double, 6>, 6> n{};
  const Boats& b = TableBoats();
  for (size_t i = 0; i < b.nirentan.size(); ++i) n[U(b.nirentan[i][0])][U(b.nirentan[i][1])] = c.Nirentan[i];
  return n;
}

// The floor keeps a zero chance from giving minus infinity; the lowest result is about -13.8.
double LogOf(double p) { return std::log(std::max(p, kFloor)); }

// One stage of the combination over the candidates `in`: p and q the two
// sides' chances (either side may be unknown).
void CombineStage(const StageWeights& w, const std::array<bool, 6>& in, const std::array<double, 6>& p,
                  bool knownP, const std::array<double, 6>& q, bool knownQ, std::array<double, 6>& out) {
  // A softmax over the candidates; the others keep 0. With both sides known, a boat's share is
  // proportional to p^prediction x q^market. With weights 0.5 and 0.5, p = 0.8 and 0.2 and q = 0.5
  // and 0.5, the terms are about 0.632 and 0.316, so the result is 2/3 and 1/3.
  out.fill(0.0);
  std::array<double, 6> u{};
  double top = -HUGE_VAL;
  for (size_t c = 0; c < 6; ++c) {
    if (!in[c]) continue;
    if (knownP && knownQ) {
      u[c] = w.prediction * LogOf(p[c]) + w.market * LogOf(q[c]);
    } else {
      // The weights are left out here, so a lone side keeps its own proportions, only floored and
      // normalised again. The caller must make sure that at least one side is known.
      u[c] = LogOf(knownP ? p[c] : q[c]);
    }
    top = std::max(top, u[c]);
  }
  double sum = 0;
  for (size_t c = 0; c < 6; ++c) {
    if (!in[c]) continue;
    // Subtracting the largest exponent makes the biggest term 1, so the sum cannot underflow to 0
    // while there is a candidate.
    out[c] = std::exp(u[c] - top);
    sum += out[c];
  }
  if (sum > 0) {
    for (double& x : out) x /= sum;
  }
}

}  // namespace

std::array<bool, 6> Starters(const Orders& p, const Orders& q) {
  std::array<bool, 6> starts{};
  // A side counts only if its winner stage is known. Starters that MarketOrders derives from pairs
  // and trios, without 単勝, therefore do not count here.
  for (size_t i = 0; i < 6; ++i) starts[i] = (p.known[0] && p.starts[i]) || (q.known[0] && q.starts[i]);
  return starts;
}

bool PredictionOrders(const market::Chances& c, Orders& out) {
  out = Orders{};
  const bool knownS = c.blnKnown.has(odds::kSanrentan);
  const bool knownN = c.blnKnown.has(odds::kNirentan);
  if (!knownS && !knownN) return false;
  std::array<std::array<double, 6>, 6> pair{};
  // When 3連単 is known, all three stages come from it and 2連単 is not read. The stages then belong
  // to one distribution, and their product gives back the original chance of each order.
  if (knownS) {
    const Joint3 s = SanrentanJoint(c);
    for (size_t i = 0; i < 6; ++i) {
      for (size_t j = 0; j < 6; ++j) {
        for (size_t k = 0; k < 6; ++k) pair[i][j] += s[i][j][k];
      }
    }
    Conditional3(s, out.third);
    out.known[2] = true;
  } else {
    pair = NirentanJoint(c);
  }
  for (size_t i = 0; i < 6; ++i) {
    // Summing a winner's row over second place gives its chance of winning; this needs the joint
    // chances, so pair is not normalised in place.
    for (size_t j = 0; j < 6; ++j) out.first[i] += pair[i][j];
    out.starts[i] = out.first[i] > 0;
  }
  Conditional(pair, out.second);
  out.known[0] = out.known[1] = true;
  return true;
}

void MarketOrders(const market::Chances& c, Orders& out) {
  out = Orders{};
  // Unlike in PredictionOrders, each stage is read from its own bet kind, so a missing kind leaves
  // only that stage unknown and the stages need not agree with one another.
  const bool knownT = c.blnKnown.has(odds::kTansho);
  const bool knownN = c.blnKnown.has(odds::kNirentan);
  const bool knownS = c.blnKnown.has(odds::kSanrentan);
  const std::array<std::array<double, 6>, 6> n = NirentanJoint(c);
  const Joint3 s = SanrentanJoint(c);
  for (size_t i = 0; i < 6; ++i) {
    if (knownT) {
      out.first[i] = c.Tansho[i];
      out.starts[i] = c.Tansho[i] > 0;
    } else {
      for (size_t j = 0; j < 6; ++j) {
        // Without 単勝 a boat counts as starting if it has a chance in any position: both places of
        // a pair and all three of a trio are tried.
        out.starts[i] = out.starts[i] || n[i][j] > 0 || n[j][i] > 0;
        for (size_t k = 0; k < 6; ++k)
          out.starts[i] = out.starts[i] || s[i][j][k] > 0 || s[j][i][k] > 0 || s[j][k][i] > 0;
      }
    }
  }
  out.known = {knownT, knownN, knownS};
  if (knownN) Conditional(n, out.second);
  if (knownS) Conditional3(s, out.third);
}

void MarketOrdersOf(const odds::OddsTables& tables, Orders& out) {
  market::Chances chances;
  market::MarketChances(tables, chances);
  MarketOrders(chances, out);
}

bool SidesOf(const market::Chances& prediction, const odds::OddsTables& tables, Orders& mine,
             Orders& theirs) {
  if (!PredictionOrders(prediction, mine)) return false;
  MarketOrdersOf(tables, theirs);
  return true;
}

void Combine(const Weights& w, const Orders& p, const Orders& q, Orders& out) {
  out = Orders{};
  out.starts = Starters(p, q);
  for (size_t s = 0; s < 3; ++s) out.known[s] = p.known[s] || q.known[s];
  // With no winner stage on either side there are no starters, and all chances stay 0.
  if (!out.known[0]) return;
  CombineStage(w.stage[0], out.starts, p.first, p.known[0], q.first, q.known[0], out.first);
  for (size_t i = 0; i < 6; ++i) {
    if (!out.starts[i]) continue;
    // The candidates shrink with each place: the winner leaves the set for second, and both leave
    // it for third. Each conditional row is thus normalised over the boats that can still take the
    // place.
    std::array<bool, 6> left = out.starts;
    left[i] = false;
    if (out.known[1])
      CombineStage(w.stage[1], left, p.second[i], p.known[1], q.second[i], q.known[1], out.second[i]);
    if (!out.known[2]) continue;
    for (size_t j = 0; j < 6; ++j) {
      if (!left[j]) continue;
      std::array<bool, 6> rest = left;
      rest[j] = false;
      CombineStage(w.stage[2], rest, p.third[i][j], p.known[2], q.third[i][j], q.known[2], out.third[i][j]);
    }
  }
}

namespace {

void Tables(const Orders& o, basYosoDefault::NirentanTable& n, basYosoDefault::SanrentanTable& s) {
  // Everything is set to null first, so null marks an order that cannot happen, through a repeated
  // boat or one that does not start, while 0 is a real chance of zero.
  for (auto& row : n) row.fill(vt::null);
  for (auto& table : s) {
    for (auto& row : table) row.fill(vt::null);
  }
  for (size_t i = 0; i < 6; ++i) {
    if (!o.starts[i]) continue;
    for (size_t j = 0; j < 6; ++j) {
      if (j == i || !o.starts[j]) continue;
      // Multiplies along the chain: 0.5 to win, 0.4 to be second after that and 0.5 to be third
      // give 0.2 for the pair and 0.1 for the trio. An unknown stage counts as 0.
      const double pij = o.first[i] * (o.known[1] ? o.second[i][j] : 0.0);
      n[i][j] = pij;
      for (size_t k = 0; k < 6; ++k) {
        if (k == i || k == j || !o.starts[k]) continue;
        s[i][j][k] = pij * (o.known[2] ? o.third[i][j][k] : 0.0);
      }
    }
  }
}

}  // namespace

void FillTables(const Orders& o, basYosoCommon::YosoSenshuArray& senshu,
                basYosoDefault::NirentanTable& nirentan, basYosoDefault::SanrentanTable& sanrentan,
                qint16 intIndicator) {
  // Returns before anything is written, so the tables and records keep what they held.
  if (!o.known[0]) return;
  Tables(o, nirentan, sanrentan);
  std::array<double, 6> k2{}, k3{};
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = 0; j < 6; ++j) {
      if (j == i) continue;
      // A boat's chance of second place is the sum over all winners, and of third place the sum
      // over all leading pairs. Null cells add 0.
      k2[j] += nirentan[i][j].valueOr(0.0);
      for (size_t k = 0; k < 6; ++k) {
        if (k != i && k != j) k3[k] += sanrentan[i][j][k].valueOr(0.0);
      }
    }
  }
  // All records are cleared first, because the next loop skips boats that do not start and would
  // leave their old values standing.
  for (basYosoCommon::YosoSenshu& s : senshu) {
    s.Kakuritsu1 = s.Kakuritsu2 = s.Kakuritsu3 = s.Rentai2 = s.Rentai3 = s.YosoShisu = vt::null;
  }
  for (size_t i = 0; i < 6; ++i) {
    if (!o.starts[i]) continue;
    basYosoCommon::YosoSenshu& s = senshu[i];
    s.Kakuritsu1 = o.first[i];
    s.Kakuritsu2 = k2[i];
    s.Kakuritsu3 = k3[i];
    s.Rentai2 = o.first[i] + k2[i];
    s.Rentai3 = o.first[i] + k2[i] + k3[i];
    switch (intIndicator) {
      case 1: s.YosoShisu = s.Kakuritsu1; break;
      case 2: s.YosoShisu = s.Rentai2; break;
      case 3: s.YosoShisu = s.Rentai3; break;
      default: s.YosoShisu = vt::null; break;
    }
  }
  // Ranked on the unscaled chances: 0.123 and 0.121 would otherwise both become 12 and tie.
  basYosoCommon::RankYosoShisu(senshu);
  for (basYosoCommon::YosoSenshu& s : senshu) {
    if (!s.YosoShisu.isNull()) s.YosoShisu = basYosoCommon::LimitShisu(100 * s.YosoShisu.value());
  }
}

void OrderChances(const Orders& o, market::Chances& out) {
  basYosoDefault::NirentanTable n;
  basYosoDefault::SanrentanTable s;
  Tables(o, n, s);
  market::ChancesFromOrders(s, n, out);
  // ChancesFromOrders has run on empty tables in this case, so the known flags are cleared to keep
  // its figures from being taken for real chances.
  if (!o.known[0]) out.blnKnown = {};
}

// ---- The fit ----

FitRace MakeFitRace(double date, const Orders& p, const Orders& q, const std::array<int, 3>& place) {
  // Stages are filled in order and the first unusable one ends the loop, so a place of 0 or more
  // at one stage implies the same at the stages before it. The fit later reads the place alone to
  // tell whether a stage counts.
  FitRace r;
  r.date = date;
  std::array<bool, 6> left = Starters(p, q);
  for (size_t s = 0; s < 3; ++s) {
    if (!p.known[s] || !q.known[s]) break;
    const int placed = place[s];
    // Besides an unknown place, this stops at a boat that is no starter or has already taken an
    // earlier place.
    if (placed < 0 || placed > 5 || !left[U(placed)]) break;
    int candidates = 0;
    for (size_t c = 0; c < 6; ++c) {
      if (!left[c]) continue;
      double pc = 0, qc = 0;
      if (s == 0) {
        pc = p.first[c];
        qc = q.first[c];
      } else if (s == 1) {
        // The rows are those of the boats that really finished first and second, not of the
        // favourites, since the later stages are conditional on the actual result.
        pc = p.second[U(place[0])][c];
        qc = q.second[U(place[0])][c];
      } else {
        pc = p.third[U(place[0])][U(place[1])][c];
        qc = q.third[U(place[0])][U(place[1])][c];
      }
      r.in[s][c] = true;
      r.logP[s][c] = LogOf(pc);
      r.logQ[s][c] = LogOf(qc);
      ++candidates;
    }
    // A single candidate has chance 1 under any weights and teaches the fit nothing, so its mark
    // is removed and the stage stays unfitted.
    if (candidates < 2) {
      r.in[s].fill(false);
      break;
    }
    r.place[s] = placed;
    left[U(placed)] = false;
  }
  return r;
}

namespace {

// The log-likelihood of one stage of a race and, when asked, its gradient
// and (negative) Hessian in the two weights.
double StageLog(const StageWeights& w, const FitRace& r, size_t s, std::array<double, 2>* g,
                std::array<double, 3>* h) {
  // Needs a race for which InStage holds, since place indexes the arrays, and h must be given
  // whenever g is. Both are added to, not set, so the caller zeroes them once and sums over many
  // races.
  double top = -HUGE_VAL;
  std::array<double, 6> u{};
  for (size_t c = 0; c < 6; ++c) {
    if (!r.in[s][c]) continue;
    u[c] = w.prediction * r.logP[s][c] + w.market * r.logQ[s][c];
    top = std::max(top, u[c]);
  }
  double sum = 0, ex = 0, ey = 0, exx = 0, exy = 0, eyy = 0;
  for (size_t c = 0; c < 6; ++c) {
    if (!r.in[s][c]) continue;
    const double e = std::exp(u[c] - top);
    sum += e;
    ex += e * r.logP[s][c];
    ey += e * r.logQ[s][c];
    exx += e * r.logP[s][c] * r.logP[s][c];
    exy += e * r.logP[s][c] * r.logQ[s][c];
    eyy += e * r.logQ[s][c] * r.logQ[s][c];
  }
  const auto k = U(r.place[s]);
  // The gradient is the placed boat's logs minus their expected values under the current weights.
  // The three entries of h are the variance of logP, the covariance and the variance of logQ.
  if (g != nullptr) {
    ex /= sum;
    ey /= sum;
    (*g)[0] += r.logP[s][k] - ex;
    (*g)[1] += r.logQ[s][k] - ey;
    (*h)[0] += exx / sum - ex * ex;
    (*h)[1] += exy / sum - ex * ey;
    (*h)[2] += eyy / sum - ey * ey;
  }
  return u[k] - top - std::log(sum);
}

bool InStage(const FitRace& r, size_t s) { return r.place[s] >= 0; }

// Keeps the 2 x 2 system solvable when the two sides' logs move together, as when prediction and
// market agree in every race; only the sum of the weights would matter then.
constexpr double kRidge = 1e-6;

double Objective(const StageWeights& w, const std::vector<const FitRace*>& races, size_t s) {
  double sum = 0;
  for (const FitRace* r : races) {
    if (InStage(*r, s)) sum += StageLog(w, *r, s, nullptr, nullptr);
  }
  return sum - 0.5 * kRidge * (w.prediction * w.prediction + w.market * w.market);
}

// Newton's method with step halving. The penalised log-likelihood is concave, so the starting
// point affects the number of rounds and not which maximum is sought.
StageWeights FitStage(const std::vector<const FitRace*>& races, size_t s) {
  StageWeights w{0.5, 0.5};
  double f = Objective(w, races, s);
  const auto n = static_cast<double>(
      std::count_if(races.begin(), races.end(), [s](const FitRace* r) { return InStage(*r, s); }));
  for (int iteration = 0; iteration < 100; ++iteration) {
    std::array<double, 2> g{};
    std::array<double, 3> h{};
    for (const FitRace* r : races) {
      if (InStage(*r, s)) StageLog(w, *r, s, &g, &h);
    }
    // The ridge's derivatives must match the penalty in Objective; otherwise the step would aim at
    // another maximum than the one tested below.
    g[0] -= kRidge * w.prediction;
    g[1] -= kRidge * w.market;
    h[0] += kRidge;
    h[2] += kRidge;
    const double det = h[0] * h[2] - h[1] * h[1];
    // Written as a negation so that a NaN determinant also ends the loop.
    if (!(det > 0)) break;
    const double d0 = (h[2] * g[0] - h[1] * g[1]) / det;
    const double d1 = (h[0] * g[1] - h[1] * g[0]) / det;
    // Converged once the step would add less than 1e-12 a race to the
    // log-likelihood (the Newton decrement): below that the sums of many
    // races only tell rounding, and the step halvings would run long on it.
    if (!(g[0] * d0 + g[1] * d1 > 2e-12 * std::max(1.0, n))) break;
    double step = 1;
    bool moved = false;
    // A full Newton step can overshoot, so it is halved until the objective does not fall. The
    // break skips the halving, which leaves step at the size really taken for the test after the
    // loop.
    for (int half = 0; half < 30; ++half, step /= 2) {
      const StageWeights next{w.prediction + step * d0, w.market + step * d1};
      const double fn = Objective(next, races, s);
      if (fn >= f) {
        w = next;
        f = fn;
        moved = true;
        break;
      }
    }
    if (!moved || std::abs(step * d0) + std::abs(step * d1) < 1e-10) break;
  }
  return w;
}

}  // namespace

Weights Fit(const std::vector<const FitRace*>& races, int* fitted) {
  Weights w;
  std::array<bool, 3> any{};
  for (size_t s = 0; s < 3; ++s) {
    const auto n =
        std::count_if(races.begin(), races.end(), [s](const FitRace* r) { return InStage(*r, s); });
    if (s == 0 && fitted != nullptr) *fitted = static_cast<int>(n);
    any[s] = n > 0;
  }
  // The three stages are fitted apart: side by side on a long fit (a year
  // of races takes a second a stage), each the same as alone.
  const auto fitStage = [&](size_t s) {
    // Each stage writes only its own element of w.stage and reads the races, so the threads need
    // no lock. A stage without races keeps its default weights.
    if (any[s]) w.stage[s] = FitStage(races, s);
  };
  if (races.size() < 2000 || vt::ProcessorCount() < 2) {
    for (size_t s = 0; s < 3; ++s) fitStage(s);
    return w;
  }
  {
    // The inner block matters: the threads join when this vector is destroyed at its end, so all
    // three stages are finished before w is returned.
    std::vector<std::jthread> others;
    for (size_t s = 1; s < 3; ++s) others.emplace_back(fitStage, s);
    fitStage(0);
  }
  return w;
}

// Leaves out the ridge. Values are at most 0, and nearer 0 is better: a placed boat given a chance
// of 0.5 contributes about -0.693.
double MeanLogLikelihood(const Weights& w, const std::vector<const FitRace*>& races, int stage) {
  const auto s = U(stage);
  double sum = 0;
  int n = 0;
  for (const FitRace* r : races) {
    if (!InStage(*r, s)) continue;
    sum += StageLog(w.stage[s], *r, s, nullptr, nullptr);
    ++n;
  }
  return n > 0 ? sum / n : 0.0;
}

// ---- Walking forward ----

void FitMonth(Month& month, const std::vector<FitRace>& races, int minRaces) {
  // Holds pointers into races, which live only for this call. Both ends of the fitting window are
  // included.
  std::vector<const FitRace*> fit;
  for (const FitRace& r : races) {
    if (r.date >= month.fitFrom && r.date <= month.fitTo) fit.push_back(&r);
  }
  month.races = static_cast<int>(fit.size());
  // Reset first, so fitting a month again with too few races leaves no weights from the earlier
  // fit. The test for more than 0 races matters when minRaces is 0.
  month.weights.reset();
  if (month.races >= minRaces && month.races > 0) month.weights = Fit(fit);
}

std::vector<Month> FitMonths(double datFrom, double datTo, int intFitMonths,
                             const std::vector<FitRace>& races, int minRaces) {
  std::vector<Month> months;
  for (const basYosoLearn::WalkMonth& m : basYosoLearn::WalkForwardMonths(datFrom, datTo, intFitMonths)) {
    // The values are given by position and must follow the field order of Month; FitMonth then
    // replaces the 0 and the empty weights.
    months.push_back({m.datFrom, m.datTo, m.fitFrom, m.fitTo, 0, std::nullopt});
    FitMonth(months.back(), races, minRaces);
  }
  return months;
}

const Month* MonthOf(const std::vector<Month>& months, double day) {
  // The pointer returned refers into months, so it is valid only while that vector is neither
  // changed nor destroyed.
  for (const Month& m : months) {
    if (day >= m.datFrom && day <= m.datTo) return &m;
  }
  return nullptr;
}

}  // namespace combined
