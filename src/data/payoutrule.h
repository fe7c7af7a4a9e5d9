#pragma once
// Which tickets a race's finish pays, kind by kind, and whether a payout
// table (the result page's, the results file's) agrees with it.
//
// The rule, as the association's results files of nine months (January to
// September 2024, 41,905 races raced) show it, every race of them:
//
//  - A boat whose tickets are refunded (返還: a flying or late start, a
//    withdrawal) takes no place and is no starter; a boat that started and
//    did not finish (転覆, 失格, ...) is a starter without a place. The
//    places of a dead heat are the same number twice and the next left out
//    (1, 2, 3, 3, 5).
//  - An ordered kind of k boats (単勝, 2連単, 3連単) pays each order of
//    k placed boats in which every boat stands where its place allows: the
//    i-th boat's place p with p <= i < p + (the boats sharing place p). A
//    dead heat for 1st pays two 単勝 boats, both orders of the pair in
//    2連単 and so on; one for 3rd two 3連単 combinations.
//  - 2連複 and 3連複 pay the boats of those orders as sets; 拡連複 pays each
//    pair within a winning 3連複 set (two boats sharing 3rd place are no
//    pair of it), 複勝 each boat of a winning 2連複 pair. When fewer boats
//    finish than 拡連複 or 複勝 count (2 and 1 are enough), they pay within
//    the boats that did.
//  - A kind is not established (不成立: every ticket refunded, no row) when
//    fewer boats finish than it names (3連単 and 3連複 with two boats home),
//    or when the starters leave no ticket that could lose: 3連複 and 拡連複
//    with three starters or fewer, 2連複 and 複勝 with two or fewer, an
//    ordered kind with fewer starters than it names, 単勝 with one.
//  - 特払い (no ticket sold on any winning combination; every ticket paid
//    70 yen) can fall on any established kind: it has no row.
//  - A winning combination on which no ticket was sold has no row: in the
//    nine months 101 races show 複勝 with the winner alone and 6 races
//    拡連複 with two of its three pairs. No other kind ever left a winning
//    combination out (31 dead heats among them), so only those two may
//    show part of their winners.

#include <QString>
#include <array>
#include <vector>

#include "data/oddstables.h"

namespace payoutrule {

// A race's finish as its payouts follow it, by boat - 1.
struct Finish {
  std::array<int, 6> place{};      // 1..6 (a dead heat: the same place twice), 0 none
  std::array<bool, 6> refunded{};  // the boat's tickets refunded (it took no place)
};

// What a kind pays by a finish.
struct KindWinners {
  bool established = true;        // false: 不成立
  std::vector<int> combinations;  // each as digits (3-1-5 → 315; the unordered kinds ascending), ascending
  bool partial = false;           // a winning combination may have no row (複勝, 拡連複)
};

// The winners of `kind` by `finish`. A finish whose places do not make a
// finish (a place beyond the boats placed, a refunded boat with a place)
// pays nothing: CheckFinish says why.
KindWinners Winners(const Finish& finish, const odds::BetKind& kind);

// Why `finish` is not one a race ends with, empty when it is: places 1..6,
// each taken by as many boats as a dead heat gives (place p shared by n
// boats leaves p+1 .. p+n-1 out, the first place 1), no refunded boat with
// a place.
QString CheckFinish(const Finish& finish);

// Why a kind's payouts do not agree with `finish`, empty when they do.
// `intHatubai` is its sale as the race row's flags hold it (1 paid as the
// rows show, 2 不成立, 3 特払い), `combinations` its rows' combinations
// (digits as above). A paid kind shows each of its winning combinations
// once and no other (複勝 and 拡連複 may leave some out, not all); a kind
// the finish does not establish says 不成立, and only such a kind;
// 不成立 and 特払い have no rows.
QString CheckKind(const Finish& finish, const odds::BetKind& kind, int intHatubai,
                  const std::vector<int>& combinations);

}  // namespace payoutrule
