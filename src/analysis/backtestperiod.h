#pragma once
// The period of the back-test window (予想結果分析): the one the user last
// chose, kept in the settings store, else the newest day with race results
// (a day held without results, today's before its races are run, would
// test nothing).

#include "platform/dbengine.h"

namespace backtestperiod {

struct Period {
  double datFrom = 0;  // day serials
  double datTo = 0;
};

// The period the window opens on: the one kept (both ends valid days, the
// first not after the last), else the newest day with results (openingday::NewestResultsDay) on both ends.
Period Load(vt::Database& db, double datToday);

// Keeps the period chosen for the next opening. Raises the store's failure.
void Save(const Period& period);

}  // namespace backtestperiod
