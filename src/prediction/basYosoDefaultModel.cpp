// The soft method's probabilities of every boat and the exacta and trifecta
// tables built from them.
//
// Widths: scores, their sums, centres and totals are Singles (every step is
// rounded to float), probabilities and table entries Doubles, as the model
// has always been computed; results are reproducible to the fourth decimal
// that the calibration aims at.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "prediction/YosoSettings.h"
#include "prediction/basYosoFactors.h"
#include "prediction/basYosoDefault.h"

namespace basYosoDefault {

namespace {

using basYosoCommon::GradeAverage;
using basYosoCommon::YosoSenshu;
using basYosoCommon::YosoTheory;
using NullSingle = vt::Nullable<float>;

// Score differences of the boats that finish within the first k (mean m1,
// deviation s1) and of the others (m2, s2), per k and race level band.
struct ClassConstants {
  double m1, s1, m2, s2;
};
constexpr ClassConstants kClasses[3][kLevelBands] = {
    {
        {0.4440718, 0.4806578, -0.08881436, 0.4741041},
        {0.5148684, 0.516944, -0.1029737, 0.5011565},
        {0.528055, 0.5160155, -0.1056216, 0.5241505},
        {0.4908153, 0.488764, -0.09816306, 0.5296754},
        {0.461929, 0.4709423, -0.09239127, 0.5165069},
        {0.4288109, 0.4773407, -0.08576218, 0.4940428},
        {0.3087995, 0.4071149, -0.06175991, 0.4297293},
    },
    {
        {0.2868024, 0.4720383, -0.1434094, 0.4499996},
        {0.3307554, 0.4990224, -0.1654115, 0.4668496},
        {0.3775007, 0.5166538, -0.1888712, 0.5141636},
        {0.3788988, 0.49577, -0.1897658, 0.5376029},
        {0.3662899, 0.4914079, -0.1837123, 0.5319272},
        {0.324833, 0.4866623, -0.1633773, 0.4964564},
        {0.2419416, 0.4073757, -0.122765, 0.4363938},
    },
    {
        {0.1859832, 0.4820604, -0.1860677, 0.4463257},
        {0.2175665, 0.5082613, -0.2176554, 0.4615088},
        {0.2606779, 0.5295228, -0.2609517, 0.5065402},
        {0.2754503, 0.5111228, -0.2760917, 0.5288311},
        {0.2685219, 0.5038692, -0.2696767, 0.5235532},
        {0.2319554, 0.4929549, -0.233665, 0.4911451},
        {0.1750339, 0.4106429, -0.1781989, 0.4393274},
    },
};
// The model's base, not exactly e; its powers are taken as exp(y ln base).
constexpr double kBase = 2.718282;
const double kLnBase = std::log(kBase);
double Power(double y) { return std::exp(y * kLnBase); }

constexpr double kCaps[3] = {0.95, 0.98, 0.99};
constexpr float kMargin = 0.01f;       // between first, top two and top three
constexpr float kStep = 0.2f;          // of the centre per unit of excess probability
constexpr float kTolerance = 0.0001f;  // of a field's total
constexpr int kMaxPasses = 100;

// Probability of being within the first k.
NullDouble GetRate(int k, qint16 intRaceLevel, qint16 n, const NullDouble& x) {
  if (x.isNull() || n < k) return vt::null;
  if (n == k) return 1.0;
  if (intRaceLevel < 1 || intRaceLevel > kLevelBands) vt::RaiseSubscript();
  const ClassConstants& c = kClasses[k - 1][intRaceLevel - 1];
  const double z1 = (x.value() - c.m1) / c.s1;
  const double z2 = (x.value() - c.m2) / c.s2;
  const double e1 = Power(-0.5 * (z1 * z1));
  const double e2 = Power(-0.5 * (z2 * z2));
  const double denominator = k * e1 + (n - k) * e2;
  double p;
  if (denominator > 0) {
    p = k * e1 / denominator;
  } else {
    // Far out on either side both densities underflow to 0; their ratio
    // still decides.
    p = k / (k + (n - k) * Power(0.5 * (z1 * z1 - z2 * z2)));
  }
  return p > kCaps[k - 1] ? kCaps[k - 1] : p;
}

NullDouble Difference(const NullSingle& score, const NullSingle& centre) {
  if (score.isNull() || centre.isNull()) return vt::null;
  return static_cast<double>(score.value() - centre.value());
}

}  // namespace

NullDouble GetWinRate(qint16 intRaceLevel, qint16 n, const NullDouble& x) {
  return GetRate(1, intRaceLevel, n, x);
}
NullDouble GetRentaiRate2(qint16 intRaceLevel, qint16 n, const NullDouble& x) {
  return GetRate(2, intRaceLevel, n, x);
}
NullDouble GetRentaiRate3(qint16 intRaceLevel, qint16 n, const NullDouble& x) {
  return GetRate(3, intRaceLevel, n, x);
}

namespace {

// Stage 1 of the scoring: a score per boat and indicator under the
// theories of the level band; null for an absent boat, and for a boat
// excluded under the chosen indicator's theory.
void ScoreBoats(const YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intRaceLevel,
                const prediction::ScoringSettings& settings, NullSingle (&score)[6][3]) {
  GradeAverage avg;
  basYosoCommon::SetGradeAverage(avg, facts, settings);
  const float invalid = static_cast<float>(settings.intInvalidPercent) / 100.0f;
  for (int i = 0; i < 3; ++i) {
    const YosoTheory& theory =
        basYosoCommon::TheoryAt(settings.SoftTheoryList, i * kLevelBands + intRaceLevel);
    // The missing share counts only for the theory of the chosen indicator.
    basYosoCommon::FactorMask fieldMissing{};
    if (i + 1 == settings.intIndicator) basYosoCommon::AddFieldMissing(fieldMissing, senshu, avg, theory);
    for (size_t j = 0; j < 6; ++j) {
      if (senshu[j].Ketsujo) {
        score[j][i] = vt::null;
        continue;
      }
      bool excluded = false;
      const float value =
          basYosoCommon::GetTheoryScore(senshu[j], avg, theory, invalid, excluded, fieldMissing) +
          theory.ConstRatio;
      if (excluded && i + 1 == settings.intIndicator) {
        score[j][i] = vt::null;
      } else {
        score[j][i] = value;
      }
    }
  }
}

// Stage 4: the records' probabilities from those of the first, the top two
// and the top three, the index of the chosen indicator and the ranks.
void WriteOutputs(YosoSenshuArray& senshu, qint16 intIndicator, const std::array<NullDouble, 6>& k1,
                  const std::array<NullDouble, 6>& r2, const std::array<NullDouble, 6>& r3) {
  for (size_t j = 0; j < 6; ++j) {
    YosoSenshu& s = senshu[j];
    s.Kakuritsu1 = k1[j];
    s.Rentai2 = r2[j];
    s.Rentai3 = r3[j];
    s.Kakuritsu2 = r2[j] - k1[j];
    s.Kakuritsu3 = r3[j] - r2[j];
    switch (intIndicator) {
      case 1: s.YosoShisu = k1[j]; break;
      case 2: s.YosoShisu = r2[j]; break;
      case 3: s.YosoShisu = r3[j]; break;
      default: s.YosoShisu = vt::null; break;
    }
  }
  basYosoCommon::RankYosoShisu(senshu);
  for (YosoSenshu& s : senshu) {
    if (!s.YosoShisu.isNull()) s.YosoShisu = basYosoCommon::LimitShisu(100 * s.YosoShisu.value());
  }
}

}  // namespace

void CalcYosoDefault(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intRaceLevel) {
  CalcYosoDefault(senshu, facts, intRaceLevel, prediction::ScoringInForce());
}

void CalcYosoDefault(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intRaceLevel,
                     const prediction::ScoringSettings& settings) {
  if (intRaceLevel < 1 || intRaceLevel > kLevelBands) vt::RaiseSubscript();
  // Stage 1: a score per boat and indicator.
  NullSingle score[6][3];
  ScoreBoats(senshu, facts, intRaceLevel, settings, score);

  // Stage 2: a boat is scored with all three scores; centre on the field.
  qint16 n = 0;
  float sum[3] = {0, 0, 0};
  for (auto& boat : score) {
    if (boat[0].isNull() || boat[1].isNull() || boat[2].isNull()) {
      boat[0] = boat[1] = boat[2] = vt::null;
      continue;
    }
    ++n;
    for (int k = 0; k < 3; ++k) sum[k] += boat[k].value();
  }
  NullSingle centre[3];
  for (int k = 0; k < 3; ++k) centre[k] = n == 0 ? NullSingle(vt::null) : NullSingle(sum[k] / n);

  // Stage 3: probabilities, with the centres moved until the field's
  // totals come to 1, 2 and 3. The probabilities of an indicator whose
  // centre did not move are those of the pass before.
  using Rates = std::array<NullDouble, 6>;
  std::array<Rates, 3> rate;
  bool moved[3] = {true, true, true};
  Rates k1, r2, r3;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    for (int k = 0; k < 3; ++k) {
      if (!moved[k]) continue;
      for (size_t j = 0; j < 6; ++j)
        rate[k][j] = GetRate(k + 1, intRaceLevel, n, Difference(score[j][k], centre[k]));
      moved[k] = false;
    }
    float total[3] = {0, 0, 0};
    for (size_t j = 0; j < 6; ++j) {
      NullDouble a = rate[0][j];
      NullDouble b = rate[1][j];
      NullDouble c = rate[2][j];
      // First below top two below top three, by a margin (a comparison with
      // null is false).
      if (a > b - kMargin || b > c - kMargin) {
        b = c.isNull() ? (a + b) / 2 : (a + b + c) / 3;
        if (a > b - kMargin) a = b - kMargin;
        if (b > c - kMargin) c = b + kMargin;
      }
      if (a >= 0.0) total[0] = static_cast<float>(total[0] + a.value());
      if (b >= 0.0) total[1] = static_cast<float>(total[1] + b.value());
      if (c >= 0.0) total[2] = static_cast<float>(total[2] + c.value());
      k1[j] = a;
      r2[j] = b;
      r3[j] = c;
    }
    bool settled = true;
    for (int k = 0; k < 3; ++k) {
      if (total[k] == 0) {
        moved[k] = !centre[k].isNull();
        centre[k] = vt::null;
        continue;
      }
      const float d = total[k] - static_cast<float>(k + 1);
      if (d >= -kTolerance && d <= kTolerance) continue;
      // Too much probability raises the centre, lowering every difference.
      if (!centre[k].isNull()) {
        centre[k] = centre[k].value() + kStep * d;
        moved[k] = true;
      }
      settled = false;
    }
    if (settled) break;
  }

  // Stage 4: outputs, ranks on the unrounded values, then the index.
  WriteOutputs(senshu, settings.intIndicator, k1, r2, r3);
}

// ---- Exacta and trifecta tables ----
//
// Sequential choice: the winner by Kakuritsu1, the second among the others
// in proportion to a strength w2, the third among those left by w3. Each
// strength set is fitted over 100 passes, moving the worst-fitting boat's
// strength by the ratio of its target to its fitted marginal; pass 101
// rebuilds the table from the strengths whose worst ratio was smallest.

namespace {

constexpr float kNoBest = 9999;
constexpr double kStrengthLimit = 1e35;
constexpr int kFitPasses = 100;
constexpr unsigned kAllBoats = 0x3F;

// Two Doubles or two Singles in one register.
typedef double Pair __attribute__((vector_size(16)));
typedef float PairSingle __attribute__((vector_size(8)));

// Strengths of the six boats; a boat without one takes no part.
struct Strengths {
  double w[6] = {};
  bool has[6] = {};
};

// One way the places before can end: its probability and the group of the
// boats it took (those not available for the next place).
struct Lead {
  double p = 0;
  bool has = false;
  int group = 0;
};

// The boats that can take the next place after a group of boats has been
// placed: those outside the group that have a strength, ascending.
struct Available {
  unsigned out = 0;  // the group, as a bit set
  int count = 0;
  int boat[6] = {};
};

template <size_t G>
std::array<Available, G> AvailableBoats(const std::array<unsigned, G>& groups, const Strengths& w) {
  std::array<Available, G> avail;
  for (size_t g = 0; g < G; ++g) {
    avail[g].out = groups[g];
    for (int c = 0; c < 6; ++c) {
      if (!(groups[g] >> c & 1) && w.has[c]) avail[g].boat[avail[g].count++] = c;
    }
  }
  return avail;
}

// share[g][c] = w(c) / (sum of w over the boats available after group g)
// for the boats c available after it (the other entries hold anything). Only the groups whose available boats
// include one in `moved` (a bit set) are computed again.
template <size_t G>
void Shares(const std::array<Available, G>& avail, const Strengths& w, unsigned moved,
            double (&share)[G][6]) {
  for (size_t g = 0; g < G; ++g) {
    const Available& a = avail[g];
    if ((moved & ~a.out) == 0) continue;
    double total = 0;
    for (int i = 0; i < a.count; ++i) total += w.w[a.boat[i]];
    // All six at once (the others are never read): the divisions go in pairs.
    for (int c = 0; c < 6; ++c) share[g][c] = w.w[c] / total;
  }
}

// The boat whose fitted marginal is furthest from its target (as a ratio
// >= 1; the first boat wins a tie), and that ratio; -1 when no boat has a
// target.
int WorstBoat(const NullDouble (&target)[6], const float (&acc)[6], float& err) {
  err = 0;
  int worst = -1;
  for (int i = 0; i < 6; ++i) {
    if (target[i].isNull()) continue;
    const double t = target[i].value();
    const float r = static_cast<float>(t > acc[i] ? t / acc[i] : acc[i] / t);
    if (r > err) {
      err = r;
      worst = i;
    }
  }
  return worst;
}

// Fits the strengths of the next place so that each boat's probability of
// taking it (over all leads) comes close to its target, and leaves in
// `share` the shares of the best strengths found.
template <size_t L, size_t G>
void FitPlace(const std::array<Lead, L>& leads, const std::array<unsigned, G>& groups,
              const NullDouble (&target)[6], Strengths w, double (&share)[G][6]) {
  const std::array<Available, G> avail = AvailableBoats(groups, w);
  for (auto& row : share) std::fill(std::begin(row), std::end(row), 0.0);

  // The terms of each boat's marginal in the order they are added: the
  // leads after which it is available, each with the share it then has;
  // term i of the six boats side by side. Every boat gets as many terms as
  // the longest list; the extra terms are 0 and leave the sum as it is.
  static constexpr double kZero = 0;
  alignas(16) double leadP[L][6];
  const double* termShare[L][6];
  size_t terms = 0;
  for (int c = 0; c < 6; ++c) {
    size_t n = 0;
    for (const Lead& lead : leads) {
      if (!lead.has || !w.has[c] || (groups[static_cast<size_t>(lead.group)] >> c & 1)) continue;
      leadP[n][c] = lead.p;
      termShare[n++][c] = &share[lead.group][c];
    }
    terms = std::max(terms, n);
    for (; n < L; ++n) {
      leadP[n][c] = 0;
      termShare[n][c] = &kZero;
    }
  }

  Strengths best = w;
  float bestErr = kNoBest;
  unsigned moved = kAllBoats;
  for (int pass = 1; pass <= kFitPasses; ++pass) {
    Shares(avail, w, moved, share);
    // Single-precision marginals, rounded at every step: two boats at a
    // time, each pair's running sums widened, added to and rounded together.
    Pair sum[3] = {};
    for (size_t i = 0; i < terms; ++i) {
      const double* const* s = termShare[i];
      for (size_t j = 0; j < 3; ++j) {
        const Pair p = {leadP[i][2 * j], leadP[i][2 * j + 1]};
        const Pair added = sum[j] + p * Pair{*s[2 * j], *s[2 * j + 1]};
        sum[j] = __builtin_convertvector(__builtin_convertvector(added, PairSingle), Pair);
      }
    }
    float acc[6];
    for (size_t c = 0; c < 6; ++c) acc[c] = static_cast<float>(sum[c / 2][c % 2]);
    float err;
    const int k = WorstBoat(target, acc, err);
    if (err < bestErr) {
      best = w;
      bestErr = err;
    }
    if (k < 0) {
      moved = 0;
      continue;
    }
    w.w[k] *= target[k].value() / acc[k];
    moved = 1u << k;
    if (w.w[k] > kStrengthLimit) break;  // the next pass is the last
  }
  Shares(avail, best, kAllBoats, share);
}

}  // namespace

void CalcFunakenRate(const YosoSenshuArray& senshu, NirentanTable& nirentan, SanrentanTable& sanrentan) {
  NullDouble k2[6], k3[6];
  Strengths w2, w3;
  std::array<Lead, 6> winners;
  std::array<unsigned, 6> winnerGroups;
  for (size_t i = 0; i < 6; ++i) {
    const YosoSenshu& s = senshu[i];
    k2[i] = s.Kakuritsu2;
    k3[i] = s.Kakuritsu3;
    // Chance of second given not first; of third given not in the top two.
    const NullDouble a = s.Kakuritsu2 / (1 - s.Kakuritsu1);
    const NullDouble b = s.Kakuritsu3 / (1 - s.Rentai2);
    w2.has[i] = !a.isNull();
    w2.w[i] = a.raw();
    w3.has[i] = !b.isNull();
    w3.w[i] = b.raw();
    winners[i] = Lead{s.Kakuritsu1.raw(), !s.Kakuritsu1.isNull(), static_cast<int>(i)};
    winnerGroups[i] = 1u << i;
  }

  double second[6][6];
  FitPlace(winners, winnerGroups, k2, w2, second);
  for (size_t a = 0; a < 6; ++a) {
    for (size_t b = 0; b < 6; ++b) {
      if (b == a) continue;
      if (!winners[a].has || !w2.has[b]) {
        nirentan[a][b] = vt::null;
      } else {
        nirentan[a][b] = winners[a].p * second[a][b];
      }
    }
  }

  // The first two in order, and the fifteen pairs of boats they can be.
  std::array<Lead, 30> pairs;
  std::array<unsigned, 15> pairGroups;
  int pairIndex[6][6] = {};
  for (int a = 0, g = 0; a < 6; ++a) {
    for (int b = a + 1; b < 6; ++b, ++g) {
      pairGroups[static_cast<size_t>(g)] = (1u << a) | (1u << b);
      pairIndex[a][b] = pairIndex[b][a] = g;
    }
  }
  for (int a = 0, m = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      if (b == a) continue;
      const NullDouble& n = nirentan[a][b];
      pairs[static_cast<size_t>(m++)] = Lead{n.raw(), !n.isNull(), pairIndex[a][b]};
    }
  }
  double third[15][6];
  FitPlace(pairs, pairGroups, k3, w3, third);
  for (int a = 0, m = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      if (b == a) continue;
      const Lead& lead = pairs[static_cast<size_t>(m++)];
      for (int c = 0; c < 6; ++c) {
        if (c == a || c == b) continue;
        if (!lead.has || !w3.has[c]) {
          sanrentan[a][b][c] = vt::null;
        } else {
          sanrentan[a][b][c] = lead.p * third[lead.group][c];
        }
      }
    }
  }
}

}  // namespace basYosoDefault
