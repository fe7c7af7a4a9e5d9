#pragma once
// Final odds for the tests' races: a kind's table filled from a few listed
// combinations and a default for the rest, written to the race database
// through the final odds store.
//
//   odds::OddsTables t;
//   odds::InitOddsTable(t);
//   testsupport::FillKind(t, odds::kTansho, {{1, 1.8}, {2, 4.5}}, 20.0);
//   testsupport::StoreOdds(db, lngRaceID, t, {odds::kTansho});

#include <initializer_list>
#include <limits>

#include "data/oddstables.h"
#include "platform/dbengine.h"

namespace testsupport {

// One listed combination: its odds (拡連複 and 複勝 the lower bound; 0 or
// less: no odds, as a scratched boat's) and, for 拡連複 and 複勝, the upper
// bound (NaN: the lower bound + 1).
struct ListedOdds {
  int Kumiban;
  double Odds;
  double OddsMax = std::numeric_limits<double>::quiet_NaN();
};

// Sets every combination of kind `intRensho`: the listed ones as listed,
// the others to `dblOther` (0 or less: no odds).
void FillKind(odds::OddsTables& tables, int intRensho, std::initializer_list<ListedOdds> listed,
              double dblOther);

// Stores the kinds `kinds` of `tables` as the race's final odds, in one
// transaction.
void StoreOdds(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
               std::initializer_list<int> kinds);

}  // namespace testsupport
