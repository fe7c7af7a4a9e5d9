#pragma once
// The ticket list: the program-wide list of tickets that the user picks in
// the odds window for the race it shows, which the stake calculator and
// the betting-site link then work on. One thread reads and writes it.
//
// Rules the list keeps (the odds window's operations, odds/oddsticket.h,
// keep them):
//  - entries ascend by bet kind, and within a kind by combination;
//  - a kind and combination is listed at most once;
//  - intTohyoFunakenCount is the number of entries, 0 exactly when the
//    list holds none (its storage released);
//  - every entry belongs to the race of the odds window, which empties the
//    list when it loads another race; closing that window keeps the list.
// The stake calculator writes Tohyogaku and HaibunTaisho, removes entries
// and empties the list; it never adds one and never changes Rensho or
// Kumiban.

#include <QtGlobal>
#include <vector>

#include "platform/nullable.h"

namespace basData {

struct TohyoFunaken {
  quint8 Rensho = 0;   // bet kind 1..7 (1 ２連単 .. 7 複勝)
  qint16 Kumiban = 0;  // the combination; unordered kinds ascend (12, 123), 単勝 / 複勝 the boat
  // Stake in yen: null until the stake calculator sets whole hundreds.
  vt::Nullable<double> Tohyogaku;
  // The odds as last copied from the odds window (for 拡連複 and 複勝 the
  // lower bound), null when it had none; Empty until the first copy. Only
  // odds above 0 count as odds.
  vt::Nullable<double> Odds;
  bool HaibunTaisho = false;  // the stake calculator distributes money to it
};

// Entries 1..intTohyoFunakenCount are TohyoFunakenList[0..count - 1].
extern std::vector<TohyoFunaken> TohyoFunakenList;
extern int intTohyoFunakenCount;

}  // namespace basData
