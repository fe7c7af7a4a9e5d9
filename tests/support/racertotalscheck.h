#pragma once
// For the tests of the racers' totals (data/racertotals.h): whether the
// totals a database keeps for the runs it marks as totalled are those the
// entrants give, and whether every run is totalled.

#include <QString>

#include "platform/dbengine.h"

namespace testing_totals {

// The totals of the runs marked 済, by run and racer, one line each; the
// runs as "runs: k k ..." first.
QString Kept(vt::Database& db);
// Kept(db), then the tables made again from the entrants (Rebuild) and the
// same runs' totals read again: empty when both agree, else both texts.
QString KeptTotalsDiffer(vt::Database& db);
// The runs not marked 済.
qint64 PendingRuns(vt::Database& db);

}  // namespace testing_totals
