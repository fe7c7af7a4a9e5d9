#pragma once
// What the odds window computes after every completed fetch: the odds of
// scratched boats cleared (with their tickets), the popularity of every
// table, and the vote shares per boat and finishing position with the boats
// ranked by them. A vote share is 1 / odds, summed over the combinations
// that put a boat in a place.

#include <QtGlobal>
#include <array>

#include "data/oddstables.h"
#include "platform/nullable.h"

namespace odds {

// The vote-share figures of the race shown; boat b is index b - 1,
// position p index p - 1.
struct TohyoRitsu {
  std::array<std::array<double, 3>, 6> dblTohyo3Tan{};  // ３連単, positions 1..3
  std::array<std::array<double, 2>, 6> dblTohyo2Tan{};  // ２連単, positions 1..2
  std::array<double, 6> dblTohyo3Fuku{};                // ３連複 combinations with the boat
  std::array<double, 6> dblTohyo2Fuku{};                // ２連複 combinations with the boat
  double dblTohyoTotal3Tan = 0, dblTohyoTotal2Tan = 0, dblTohyoTotal3Fuku = 0, dblTohyoTotal2Fuku = 0;
  // Rank of each boat by its first-place share (３連単, ２連単) or share
  // (３連複, ２連複); the largest is 1, equal shares share a rank.
  std::array<vt::Nullable<qint16>, 6> intTohyoJuni3Tan, intTohyoJuni2Tan, intTohyoJuni3Fuku,
      intTohyoJuni2Fuku;
  // The first-place sums of the previous snapshot (0: none) and the minutes
  // between its update time and the current one (0: no previous snapshot).
  std::array<double, 6> dblZenkai3Tan{}, dblZenkai2Tan{};
  double datTohyoTime = 0;  // update time of the snapshot held; 0 none yet
  qint16 intKeikaFun = 0;
};

// Sets the sums and totals to 0 and the ranks to Empty (a race is loaded).
void ResetTohyoSums(TohyoRitsu& ritsu);
// Forgets the previous snapshot (a race is loaded).
void ResetTohyoSnapshot(TohyoRitsu& ritsu);

// Null odds (both bounds) for every combination, in all seven tables, that
// holds a scratched boat, and the tickets of those combinations removed
// from the ticket list.
void ClearKetsujoOdds(OddsTables& tables, const std::array<bool, 6>& blnKetsujo);

// Ranks all seven tables by popularity (SetNinki in kind order).
void SetNinkiAll(OddsTables& tables);

// The vote shares from the ３連単, ２連単, ３連複 and ２連複 tables; when the
// update time of page 1 is a time other than the snapshot's, the snapshot
// moves on first (a null time never moves it).
void CalcTohyoRitsu(const OddsTables& tables, const std::array<bool, 6>& blnKetsujo,
                    const vt::Nullable<double>& datOddsUpdate, TohyoRitsu& ritsu);

}  // namespace odds
