#pragma once
// The analyses' rows of the runs of days kept ahead, once an import has
// ended: for every whole run of days that the database has totalled
// (data/racertotals.h) before the run of its newest race, the grouped rows
// of every item without race or count conditions, as an item's first run
// over a long period keeps them (analyzestate.h, PeriodPlan). A long
// period's first run then reads the tables only for the newest run, the
// days at its ends and the few runs not kept yet. A write to a run's days
// forgets its rows with its totals.
//
// The data items (2 to 4, 25, 101 to 174) share their tables, filter and
// counts and differ by their bucket alone: one statement per run reads
// every item's bucket of each entrant, and the rows are grouped here as
// the items' own statements group them. The other items run their own
// statements; item 26 (the market) counts the runs' stored final odds.
//
//   racertotals::SetAfterTotals(analyze::KeepAnalysesAfterTotals);   // at start
//
// What is kept for a run is marked, so that an import reads only the runs
// not yet kept. An import keeps them only once there are kKeepAheadFrom of
// them or more (a first import, a backfill, a compaction): a run or two
// left are read from the tables by the analyses' first run and kept by it
// (some milliseconds a run), and the daily import does not pay for them.
// A database that cannot keep them (read only) is left as it is: its
// analyses read the tables.

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/dbengine.h"
#include "platform/dbscan.h"

namespace analyze {

inline constexpr int kKeepAheadFrom = 6;

// Keeps the rows of the runs of `db` not kept yet, when there are at least
// `fewest` of them, a few runs at a time; `keepGoing`, asked before each
// few, stops the work when it returns false (what was kept stays). Returns
// the runs kept.
std::vector<qint64> KeepAnalysesOfRuns(vt::Database& db, const std::function<bool()>& keepGoing = {},
                                       int fewest = 1);
// The imports' hook (racertotals::SetAfterTotals): from kKeepAheadFrom
// runs on.
void KeepAnalysesAfterTotals(vt::Database& db, const std::function<bool()>& keepGoing);

// The rows each data item's statement gives over run `run` (its statement
// without conditions as the key, then the rows as vt::ScanRowsToText keeps
// them), read in one pass; exposed for the tests.
std::map<QString, QString> DataItemRowsOfRun(vt::Database& db, qint64 run);

// The keys (statements without conditions over no period) under which an
// item's rows are kept; none for an item that keeps nothing.
std::vector<QString> ItemKeys(qint16 item);

// The key under which the runs kept are marked.
QString KeptRunsMark();

}  // namespace analyze
