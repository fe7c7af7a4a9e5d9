// The calibration of the learned prediction's chances: the maps fitted on
// races held out, and applied to a race's chain of places.
#include "prediction/learn/calibrate.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// Put under a chance before its log is taken, so that a chance of 0 gives about -27.6 and not
// minus infinity, which would spoil every sum it enters.
constexpr double kFloor = 1e-12;
constexpr int kKnots = static_cast<int>(kCalibrationKnots.size());
constexpr int kSegments = kCalibrationSegments;

// The logs of the knots, taken once: every chance of every race mapped
// reads all of them.
const std::array<double, kKnots>& KnotLogs() {
  // std::log is not constexpr in the standard, so the table is built on the first call; a local
  // static is built once even when threads race to it.
  static const std::array<double, kKnots> logs = [] {
    std::array<double, kKnots> out{};
    for (size_t s = 0; s < out.size(); ++s) out[s] = std::log(kCalibrationKnots[s]);
    return out;
  }();
  return logs;
}

// The part of `x` (a log-chance) in each segment: x is the log of the first
// knot plus their sum, and f(x) the sum weighed by the segments' slopes.
std::array<double, kSegments> Parts(double x) {
  const std::array<double, kKnots>& knot = KnotLogs();
  std::array<double, kSegments> part{};
  double low = knot[0];
  // Only this part can be negative, and it is 0 from the first knot up. A chance of 0.12 gives 0
  // here, then log(0.05 / 0.02) = 0.916, log(0.1 / 0.05) = 0.693 and log(0.12 / 0.1) = 0.182, and
  // 0 in the segments above; they add up to log(0.12 / 0.02) = 1.792.
  part[0] = std::min(x - low, 0.0);
  for (int s = 1; s < kKnots; ++s) {
    const double high = knot[static_cast<size_t>(s)];
    part[static_cast<size_t>(s)] = std::clamp(x - low, 0.0, high - low);
    low = high;
  }
  part[static_cast<size_t>(kKnots)] = std::max(x - low, 0.0);
  return part;
}

// The candidates of one place of a race: their log-chances (given the
// places before, made to sum to 1 over them) and the one that came in.
struct Choice {
  // The candidates are packed from 0 without gaps, so `chosen` is a position in `x` and not a
  // starter's index.
  int n = 0;
  std::array<double, 6> x{};
  int chosen = -1;
};

// The chances of `in` over the starters `candidate` marks made to sum to 1,
// then mapped by `m` and made to sum to 1 again (0 for the others); a row
// that gives its candidates nothing gives them equal chances.
std::array<double, 6> MapRow(const PlaceCalibration& m, const std::array<double, 6>& in,
                             const std::array<bool, 6>& candidate, int n) {
  std::array<double, 6> out{};
  double sum = 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (!candidate[static_cast<size_t>(i)]) continue;
    sum += in[static_cast<size_t>(i)];
    ++count;
  }
  if (count == 0) return out;
  // Written as a negation so that a NaN sum takes this way out too.
  if (!(sum > 0)) {
    for (int i = 0; i < n; ++i)
      if (candidate[static_cast<size_t>(i)]) out[static_cast<size_t>(i)] = 1.0 / count;
    return out;
  }
  std::array<double, 6> score{};
  // The highest score is taken off before the exponentials: the best candidate becomes exp(0) = 1,
  // so nothing overflows and the total divided by is at least 1.
  double top = -1e300;
  for (int i = 0; i < n; ++i) {
    if (!candidate[static_cast<size_t>(i)]) continue;
    // Dividing by the row's sum lets a row hold either conditional chances or joint ones: 0.2, 0.1
    // and 0.1 are read as 0.5, 0.25 and 0.25.
    const double x = std::log(std::max(kFloor, in[static_cast<size_t>(i)] / sum));
    score[static_cast<size_t>(i)] = m.Map(x);
    top = std::max(top, score[static_cast<size_t>(i)]);
  }
  double total = 0;
  for (int i = 0; i < n; ++i) {
    if (!candidate[static_cast<size_t>(i)]) continue;
    out[static_cast<size_t>(i)] = std::exp(score[static_cast<size_t>(i)] - top);
    total += out[static_cast<size_t>(i)];
  }
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] /= total;
  return out;
}

// A place left at -1 excludes nobody, since no index equals it. `n` must not exceed 6, the size of
// the arrays.
std::array<bool, 6> Candidates(int n, int placedA = -1, int placedB = -1) {
  std::array<bool, 6> c{};
  for (int i = 0; i < n; ++i) c[static_cast<size_t>(i)] = i != placedA && i != placedB;
  return c;
}

// The penalised log-likelihood of `choices` by the slopes `b`, with its
// gradient and the negative of its Hessian when asked for.
double Objective(const std::vector<Choice>& choices, const std::array<double, kSegments>& b,
                 std::array<double, kSegments>* grad,
                 std::array<std::array<double, kSegments>, kSegments>* negHess) {
  // `grad` and `negHess` go together: pass both or neither, as the code tests `grad` alone before
  // it adds to either.
  double ll = 0;
  if (grad != nullptr) grad->fill(0);
  if (negHess != nullptr)
    for (auto& row : *negHess) row.fill(0);
  for (const Choice& c : choices) {
    std::array<std::array<double, kSegments>, 6> part;
    std::array<double, 6> score{};
    double top = -1e300;
    for (int i = 0; i < c.n; ++i) {
      const auto k = static_cast<size_t>(i);
      part[k] = Parts(c.x[k]);
      // The score is linear in the slopes, with the parts as the features. That makes this a
      // conditional logit and its log-likelihood concave in `b`.
      for (size_t s = 0; s < kSegments; ++s) score[k] += b[s] * part[k][s];
      top = std::max(top, score[k]);
    }
    double z = 0;
    std::array<double, 6> q{};
    for (int i = 0; i < c.n; ++i)
      z += q[static_cast<size_t>(i)] = std::exp(score[static_cast<size_t>(i)] - top);
    for (int i = 0; i < c.n; ++i) q[static_cast<size_t>(i)] /= z;
    const auto won = static_cast<size_t>(c.chosen);
    ll += std::log(std::max(kFloor, q[won]));
    if (grad == nullptr) continue;
    std::array<double, kSegments> mean{};
    for (int i = 0; i < c.n; ++i)
      for (size_t s = 0; s < kSegments; ++s)
        mean[s] += q[static_cast<size_t>(i)] * part[static_cast<size_t>(i)][s];
    // The gradient of a conditional logit: the features of the one that came in, less their mean
    // over the candidates weighed by the chances the current slopes give.
    for (size_t s = 0; s < kSegments; ++s) (*grad)[s] += part[won][s] - mean[s];
    for (int i = 0; i < c.n; ++i) {
      const auto k = static_cast<size_t>(i);
      for (size_t s = 0; s < kSegments; ++s) {
        const double ds = part[k][s] - mean[s];
        // Nothing to add where a candidate's part equals the mean, as in a segment that no
        // candidate of this choice reaches.
        if (ds == 0) continue;
        // Summed over the candidates this is the covariance of the features under `q`, so each
        // choice adds a positive semidefinite matrix.
        for (size_t t = 0; t < kSegments; ++t) (*negHess)[s][t] += q[k] * ds * (part[k][t] - mean[t]);
      }
    }
  }
  // The penalties are counted once for the whole set, not per choice, so their pull weakens as
  // races are added. A slope of 1.2 costs 30 / 2 x 0.04 = 0.6, and a step of 0.2 between
  // neighbours 300 / 2 x 0.04 = 6. The first penalty also puts 30 on the whole diagonal of
  // `negHess`, which makes it positive definite and so solvable even when no race touches a
  // segment.
  for (size_t s = 0; s < kSegments; ++s) {
    const double d = b[s] - 1;
    ll -= kCalibrationPenalty / 2 * d * d;
    if (grad != nullptr) {
      (*grad)[s] -= kCalibrationPenalty * d;
      (*negHess)[s][s] += kCalibrationPenalty;
    }
    if (s + 1 == kSegments) continue;
    const double bend = b[s + 1] - b[s];
    ll -= kCalibrationBendPenalty / 2 * bend * bend;
    if (grad != nullptr) {
      (*grad)[s] += kCalibrationBendPenalty * bend;
      (*grad)[s + 1] -= kCalibrationBendPenalty * bend;
      (*negHess)[s][s] += kCalibrationBendPenalty;
      (*negHess)[s + 1][s + 1] += kCalibrationBendPenalty;
      (*negHess)[s][s + 1] -= kCalibrationBendPenalty;
      (*negHess)[s + 1][s] -= kCalibrationBendPenalty;
    }
  }
  return ll;
}

// Solves a x = g for the positive definite `a` (Gaussian elimination).
std::array<double, kSegments> Solve(std::array<std::array<double, kSegments>, kSegments> a,
                                    std::array<double, kSegments> g) {
  for (size_t c = 0; c < kSegments; ++c) {
    // The largest entry left in the column becomes the pivot, to keep rounding errors small. Both
    // arguments are copies, so the caller's matrix and gradient stay as they were.
    size_t pivot = c;
    for (size_t r = c + 1; r < kSegments; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    std::swap(g[c], g[pivot]);
    for (size_t r = c + 1; r < kSegments; ++r) {
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k < kSegments; ++k) a[r][k] -= f * a[c][k];
      g[r] -= f * g[c];
    }
  }
  std::array<double, kSegments> x{};
  // Back substitution from the last row up. The test comes before the decrement, so the unsigned
  // counter goes through 0 without wrapping into the body.
  for (size_t c = kSegments; c-- > 0;) {
    double v = g[c];
    for (size_t k = c + 1; k < kSegments; ++k) v -= a[c][k] * x[k];
    x[c] = v / a[c][c];
  }
  return x;
}

// The slopes of the map of one place by Newton's method, each kept within
// its bounds (the objective is concave: the penalty makes it strictly so).
PlaceCalibration FitPlace(const std::vector<Choice>& choices) {
  // No choices give empty slopes, which Map reads as the identity.
  if (choices.empty()) return {};
  std::array<double, kSegments> b;
  b.fill(1.0);
  std::array<double, kSegments> grad{};
  std::array<std::array<double, kSegments>, kSegments> negHess{};
  // The start, all slopes 1, is the identity map and lies within the bounds. `ll`, `grad` and
  // `negHess` must always belong to the current `b`, hence the second full evaluation after each
  // accepted step.
  double ll = Objective(choices, b, &grad, &negHess);
  for (int it = 0; it < 50; ++it) {
    const std::array<double, kSegments> step = Solve(negHess, grad);
    double scale = 1;
    std::array<double, kSegments> next{};
    double nextLl = ll;
    bool moved = false;
    // The full Newton step is tried first, then halves of it down to 2^-29. Each trial is clamped
    // before it is evaluated, so what is compared is the point that would really be kept.
    for (int halving = 0; halving < 30; ++halving, scale /= 2) {
      for (size_t s = 0; s < kSegments; ++s)
        next[s] = std::clamp(b[s] + scale * step[s], kMinCalibrationSlope, kMaxCalibrationSlope);
      nextLl = Objective(choices, next, nullptr, nullptr);
      // Only a point no worse than the present one is accepted, so the objective never falls from
      // one round to the next. If no trial passes, `b` is kept and the fit ends.
      if (nextLl >= ll) {
        moved = true;
        break;
      }
    }
    if (!moved) break;
    const double gain = nextLl - ll;
    b = next;
    ll = Objective(choices, b, &grad, &negHess);
    // The threshold grows with the data: with 10000 choices the fit stops once a round gains less
    // than 0.000001.
    if (gain < 1e-10 * static_cast<double>(choices.size())) break;
  }
  return PlaceCalibration{std::vector<double>(b.begin(), b.end())};
}

}  // namespace

double PlaceCalibration::Map(double logChance) const {
  if (slopes.empty()) return logChance;
  // The log of the first knot is left out of the sum: with all slopes 1 the result is logChance -
  // log(0.02), that is logChance + 3.912. The same constant for every candidate cancels when the
  // row is normalised.
  const std::array<double, kSegments> part = Parts(logChance);
  double f = 0;
  for (size_t s = 0; s < kSegments && s < slopes.size(); ++s) f += slopes[s] * part[s];
  return f;
}

void Calibrate(const ChanceCalibration& c, bool tenji, RaceProbabilities& p) {
  if (!c.Fitted()) return;
  const std::array<PlaceCalibration, 3>& maps = tenji ? c.tenji : c.pre;
  const int n = p.starters;
  // Each row of `p` is read before it is overwritten: `first` here, `second` before the loop over
  // j, `third` before the loop over k. On return p.second and p.third hold joint chances, the
  // products along the chain. A second call would apply the maps again.
  const std::array<double, 6> first = MapRow(maps[0], p.first, Candidates(n), n);
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<size_t>(i);
    const std::array<double, 6> second = MapRow(maps[1], p.second[a], Candidates(n, i), n);
    for (int j = 0; j < n; ++j) {
      const auto b = static_cast<size_t>(j);
      if (j == i) continue;
      const std::array<double, 6> third = MapRow(maps[2], p.third[a][b], Candidates(n, i, j), n);
      for (int k = 0; k < n; ++k) {
        const auto d = static_cast<size_t>(k);
        // third[d] is 0 when k is i or j, so orders that repeat a boat get 0.
        p.third[a][b][d] = first[a] * second[b] * third[d];
      }
    }
    for (int j = 0; j < n; ++j)
      p.second[a][static_cast<size_t>(j)] = first[a] * second[static_cast<size_t>(j)];
  }
  p.first = first;
}

std::array<double, 6> WinScoreShift(const ChanceCalibration& c, bool tenji, const RaceProbabilities& p) {
  std::array<double, 6> shift{};
  if (!c.Fitted()) return shift;
  const PlaceCalibration& m = (tenji ? c.tenji : c.pre)[0];
  double sum = 0;
  for (int i = 0; i < p.starters; ++i) sum += p.first[static_cast<size_t>(i)];
  if (!(sum > 0)) return shift;
  for (int i = 0; i < p.starters; ++i) {
    const double x = std::log(std::max(kFloor, p.first[static_cast<size_t>(i)] / sum));
    // Needs the engine's own chances, so it must be read before Calibrate changes `p`. With all
    // slopes 1 every starter's shift is 3.912, which leaves the softmax unchanged.
    shift[static_cast<size_t>(i)] = m.Map(x) - x;
  }
  return shift;
}

CalibrationRace CalibrationRaceOf(const RaceProbabilities& p, const std::array<int, 3>& place, bool tenji) {
  CalibrationRace r;
  r.tenji = tenji;
  r.starters = p.starters;
  r.place = place;
  r.first = p.first;
  // A row is copied only when the places it depends on are known; otherwise it stays all 0. The
  // rows are not normalised here, as their readers do that.
  if (place[0] >= 0) r.second = p.second[static_cast<size_t>(place[0])];
  if (place[0] >= 0 && place[1] >= 0)
    r.third = p.third[static_cast<size_t>(place[0])][static_cast<size_t>(place[1])];
  return r;
}

ChanceCalibration FitCalibration(const std::vector<CalibrationRace>& races) {
  ChanceCalibration out;
  for (const bool tenji : {false, true}) {
    std::array<std::vector<Choice>, 3> choices;
    for (const CalibrationRace& r : races) {
      if (r.tenji != tenji || r.place[0] < 0) continue;
      // One count covers both kinds of race. If all races are of one kind the calibration still
      // counts as fitted, and the other kind's maps stay the identity.
      ++out.races;
      const std::array<const std::array<double, 6>*, 3> rows{&r.first, &r.second, &r.third};
      // Stops at the first unknown place, since the later rows are conditional on it.
      for (int at = 0; at < 3 && r.place[static_cast<size_t>(at)] >= 0; ++at) {
        const std::array<bool, 6> candidate =
            Candidates(r.starters, at > 0 ? r.place[0] : -1, at > 1 ? r.place[1] : -1);
        const std::array<double, 6>& row = *rows[static_cast<size_t>(at)];
        double sum = 0;
        for (int i = 0; i < r.starters; ++i)
          if (candidate[static_cast<size_t>(i)]) sum += row[static_cast<size_t>(i)];
        if (!(sum > 0)) continue;
        Choice c;
        for (int i = 0; i < r.starters; ++i) {
          if (!candidate[static_cast<size_t>(i)]) continue;
          // Takes the position before `n` moves on. With starters 0 to 5, winner 2 and second 4,
          // the candidates are 0, 1, 3, 4, 5 and `chosen` is 3.
          if (i == r.place[static_cast<size_t>(at)]) c.chosen = c.n;
          c.x[static_cast<size_t>(c.n++)] = std::log(std::max(kFloor, row[static_cast<size_t>(i)] / sum));
        }
        // A lone candidate has chance 1 whatever the slopes, so it tells the fit nothing.
        if (c.chosen >= 0 && c.n > 1) choices[static_cast<size_t>(at)].push_back(c);
      }
    }
    std::array<PlaceCalibration, 3>& maps = tenji ? out.tenji : out.pre;
    for (size_t at = 0; at < 3; ++at) maps[at] = FitPlace(choices[at]);
  }
  return out;
}

CalibratedRace Calibrated(const CalibrationRace& r, const ChanceCalibration* c) {
  // Static, so that the reference below can bind to it; its empty maps still pass through MapRow,
  // which normalises the rows.
  static const std::array<PlaceCalibration, 3> kIdentity;
  const std::array<PlaceCalibration, 3>& maps =
      c != nullptr && c->Fitted() ? (r.tenji ? c->tenji : c->pre) : kIdentity;
  CalibratedRace out;
  const int n = r.starters;
  out.first = MapRow(maps[0], r.first, Candidates(n), n);
  const int w = r.place[0], s = r.place[1], t = r.place[2];
  // The chances to win are filled in even when the winner is unknown; the logs then stay 0.
  if (w < 0) return out;
  out.winnerLog = std::log(std::max(kFloor, out.first[static_cast<size_t>(w)]));
  if (s < 0 || t < 0) return out;
  const std::array<double, 6> second = MapRow(maps[1], r.second, Candidates(n, w), n);
  const std::array<double, 6> third = MapRow(maps[2], r.third, Candidates(n, w, s), n);
  out.order = true;
  // The log of the product of the three conditional chances: 0.5, 0.25 and 0.2 give log(0.025) =
  // -3.69.
  out.orderLog = out.winnerLog + std::log(std::max(kFloor, second[static_cast<size_t>(s)])) +
                 std::log(std::max(kFloor, third[static_cast<size_t>(t)]));
  return out;
}

std::vector<CalibratedRace> CrossCalibrated(const std::vector<CalibrationRace>& races) {
  std::array<std::vector<CalibrationRace>, 2> half;
  for (size_t k = 0; k < races.size(); ++k) half[k % 2].push_back(races[k]);
  const std::array<ChanceCalibration, 2> fitted{FitCalibration(half[0]), FitCalibration(half[1])};
  std::vector<CalibratedRace> out;
  out.reserve(races.size());
  // Race 0 went into half 0 and is read by the maps of half 1. The results keep the order of
  // `races`. With a single race the other half is empty, its calibration is not fitted, and the
  // race is only normalised.
  for (size_t k = 0; k < races.size(); ++k) out.push_back(Calibrated(races[k], &fitted[1 - k % 2]));
  return out;
}

QString PlaceKey(bool tenji, int place) {
  // `place` counts from 0 and the key from 1: (true, 2) gives "tenji.3".
  return (tenji ? u"tenji."_s : u"pre."_s) + QString::number(place + 1);
}

}  // namespace basYosoLearn
