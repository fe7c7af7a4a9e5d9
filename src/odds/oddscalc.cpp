/*
 * Turns the odds tables into vote shares and boat ranks, and keeps the previous first-place shares
 * for comparison. ClearKetsujoOdds has to run before the other steps, because the share sums read
 * the odds it sets to null; it also changes the ticket list. CalcTohyoRitsu keeps its state in the
 * caller's TohyoRitsu, where the sums of one call become the comparison figures of a later one.
 * The two resets start that state afresh.
 */
#include "odds/oddscalc.h"

#include <cmath>

#include "odds/oddsticket.h"

namespace odds {

namespace {

// Whole minutes of a day serial, as minute boundaries are counted.
qint64 MinuteOf(double serial) {
  // Rounding to whole seconds first keeps a serial that lies a hair under a minute boundary from
  // counting as the minute before.
  const qint64 seconds = std::llround(serial * 86400.0);
  // Rounds down on both sides of zero: -1 s gives -((1 + 59) / 60) = -1, where plain division
  // would give 0.
  return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

// Rank of boat b among the six values: 1 + the boats with a larger value.
qint16 RankOf(const std::array<double, 6>& v, size_t b) {
  // Only strictly larger values count, so ties leave a gap: 0.5, 0.3, 0.3, 0.1, 0, 0 rank 1, 2, 2,
  // 4, 5, 5.
  qint16 rank = 1;
  for (double x : v) {
    if (x > v[b]) ++rank;
  }
  return rank;
}

}  // namespace

void ResetTohyoSums(TohyoRitsu& ritsu) {
  ritsu.dblTohyo3Tan = {};
  ritsu.dblTohyo2Tan = {};
  ritsu.dblTohyo3Fuku = {};
  ritsu.dblTohyo2Fuku = {};
  ritsu.dblTohyoTotal3Tan = ritsu.dblTohyoTotal2Tan = ritsu.dblTohyoTotal3Fuku = ritsu.dblTohyoTotal2Fuku = 0;
  for (auto* ranks :
       {&ritsu.intTohyoJuni3Tan, &ritsu.intTohyoJuni2Tan, &ritsu.intTohyoJuni3Fuku, &ritsu.intTohyoJuni2Fuku}) {
    ranks->fill(vt::Nullable<qint16>());
  }
}

void ResetTohyoSnapshot(TohyoRitsu& ritsu) {
  // Time 0 makes the next CalcTohyoRitsu skip its copy, so sums of another race cannot become this
  // race's previous figures.
  ritsu.datTohyoTime = 0;
  ritsu.intKeikaFun = 0;
  ritsu.dblZenkai3Tan = {};
  ritsu.dblZenkai2Tan = {};
}

void ClearKetsujoOdds(OddsTables& tables, const std::array<bool, 6>& blnKetsujo) {
  for (int k = kNirentan; k <= kFukusho; ++k) {
    for (OddsData& e : tables.Table(k)) {
      bool scratched = false;
      // One scratched boat in the combination is enough; boats count from 1, the flags from 0.
      for (int b = 1; b <= 6; ++b) scratched = scratched || (blnKetsujo[static_cast<size_t>(b - 1)] && KumibanHas(e.Kumiban, b));
      if (!scratched) continue;
      e.Odds = vt::null;
      e.OddsMax = vt::null;
      if (FindTohyoFunaken(k, e.Kumiban) != 0) RemoveTohyoFunaken(k, e.Kumiban);
    }
  }
}

void SetNinkiAll(OddsTables& tables) {
  for (int k = kNirentan; k <= kFukusho; ++k) SetNinki(tables.Table(k));
}

void CalcTohyoRitsu(const OddsTables& tables, const std::array<bool, 6>& blnKetsujo,
                    const vt::Nullable<double>& datOddsUpdate, TohyoRitsu& ritsu) {
  // 1. The snapshot moves on with a new update time.
  if (!datOddsUpdate.isNull() && datOddsUpdate.value() != ritsu.datTohyoTime) {
    // The first update time has nothing before it: only the time is stored, and the minutes and
    // previous sums stay as they were.
    if (ritsu.datTohyoTime != 0) {
      for (size_t b = 0; b < 6; ++b) {
        // Must precede the clearing in step 2, which wipes the sums copied here.
        ritsu.dblZenkai3Tan[b] = ritsu.dblTohyo3Tan[b][0];
        ritsu.dblZenkai2Tan[b] = ritsu.dblTohyo2Tan[b][0];
      }
      // Counts minute boundaries crossed, not elapsed time: 12:00:59 to 12:01:01 gives 1.
      ritsu.intKeikaFun = static_cast<qint16>(MinuteOf(datOddsUpdate.value()) - MinuteOf(ritsu.datTohyoTime));
    }
    ritsu.datTohyoTime = datOddsUpdate.value();
  }

  // 2. The sums from scratch.
  ritsu.dblTohyo3Tan = {};
  ritsu.dblTohyo2Tan = {};
  ritsu.dblTohyo3Fuku = {};
  ritsu.dblTohyo2Fuku = {};
  ritsu.dblTohyoTotal3Tan = ritsu.dblTohyoTotal2Tan = ritsu.dblTohyoTotal3Fuku = ritsu.dblTohyoTotal2Fuku = 0;

  // 3. - 6. Each combination with odds above 0 adds 1 / odds.
  const auto add = [](const std::span<const OddsData> table, double& total, const auto& perBoat) {
    for (const OddsData& e : table) {
      if (!(e.Odds > 0)) continue;
      const double r = 1.0 / e.Odds.value();
      // The total takes the share once, each boat of the combination takes it too: 1-2-3 at 10.0
      // adds 0.1 to the total and 0.1 to boats 1, 2 and 3 at positions 0, 1 and 2.
      total += r;
      int n = 0;
      const std::array<int, 3> boats = KumibanBoats(e.Kumiban, &n);
      for (int p = 0; p < n; ++p) perBoat(static_cast<size_t>(boats[static_cast<size_t>(p)] - 1), p, r);
    }
  };
  add(tables.Odds3Tan, ritsu.dblTohyoTotal3Tan,
      [&](size_t b, int p, double r) { ritsu.dblTohyo3Tan[b][static_cast<size_t>(p)] += r; });
  add(tables.Odds2Tan, ritsu.dblTohyoTotal2Tan,
      [&](size_t b, int p, double r) { ritsu.dblTohyo2Tan[b][static_cast<size_t>(p)] += r; });
  add(tables.Odds3Fuku, ritsu.dblTohyoTotal3Fuku, [&](size_t b, int, double r) { ritsu.dblTohyo3Fuku[b] += r; });
  add(tables.Odds2Fuku, ritsu.dblTohyoTotal2Fuku, [&](size_t b, int, double r) { ritsu.dblTohyo2Fuku[b] += r; });

  // 7. Ranks.
  std::array<double, 6> first3{}, first2{};
  for (size_t b = 0; b < 6; ++b) {
    first3[b] = ritsu.dblTohyo3Tan[b][0];
    first2[b] = ritsu.dblTohyo2Tan[b][0];
  }
  const auto rank = [&](size_t b, const std::array<double, 6>& v, double total) -> vt::Nullable<qint16> {
    // A total of 0 means no usable odds, where every boat would otherwise tie for rank 1.
    if (blnKetsujo[b] || total == 0) return vt::null;
    return RankOf(v, b);
  };
  for (size_t b = 0; b < 6; ++b) {
    ritsu.intTohyoJuni3Tan[b] = rank(b, first3, ritsu.dblTohyoTotal3Tan);
    ritsu.intTohyoJuni2Tan[b] = rank(b, first2, ritsu.dblTohyoTotal2Tan);
    ritsu.intTohyoJuni3Fuku[b] = rank(b, ritsu.dblTohyo3Fuku, ritsu.dblTohyoTotal3Fuku);
    ritsu.intTohyoJuni2Fuku[b] = rank(b, ritsu.dblTohyo2Fuku, ritsu.dblTohyoTotal2Fuku);
  }
}

}  // namespace odds
