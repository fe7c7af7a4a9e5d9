#pragma once
// vantorel-today: the race day's run without a window, for a cron line or a
// small server at home. It runs today's schedule (raceday/dayrun.h) until
// the day asks for nothing more (or, with --once, the requests due now),
// printing a line per change: a race predicted again, live odds taken with
// the tickets at or above the threshold, a result, the final odds, a race
// cancelled, a request that failed (a page that does not come or read, or
// whatever else reading it raised: the day goes on, only a database that
// cannot be read or written ends it); with --json one JSON object per line.
// Once what a race paid is known (its result page's payouts, or the results
// file's), a line (event "tally") gives what its listed tickets paid and the
// day's tally, as the board shows them; the day done, the day's tally. The
// tickets settled are those listed at the race's last live odds before its
// close (its last "odds" line), kept in the race database
// (raceday/daytickets.h) so that the board and a run started again settle
// the same ones; the final odds list nothing anew. They are valued by the
// prediction the run holds of each race (the one its "predicted" line
// gave), as the board values them (raceday/dayvalue.h): once the day's races are predicted, a
// line (event "values") says whether by the prediction combined with each
// race's latest odds, the weights of the combination fitted then, or by
// the prediction alone and why; each odds line says it again.
//
//   vantorel-today [--db FILE] [--site URL] [--interval MS] [--kinds LIST]
//                  [--marks MINUTES] [--min-ev X] [--json] [--once]

#include <QString>
#include <QStringList>
#include <functional>

#include "raceday/dayrun.h"

class QTextStream;

namespace raceday {

// The exit statuses.
inline constexpr int kTodayDone = 0;     // the day (or the pass) done
inline constexpr int kTodayFailed = 1;   // the database could not be opened or written
inline constexpr int kTodayUsage = 2;    // a usage error
inline constexpr int kTodayNoRaces = 3;  // the day ended without its programme (no races)
inline constexpr int kTodayStopped = 4;  // stopped by an interrupt

QString TodayUsage();
QString TodayHelp();

// Waits on the program's clock until `untilMs` (the command: in an event
// loop; tests: by moving the clock); false when it was stopped.
using TodayWaiter = std::function<bool(Ms untilMs)>;

// Runs the command with its arguments (without the program's name).
int RunTodayCommand(const QStringList& args, QTextStream& out, QTextStream& err, const TodayWaiter& wait);

// The line (text) or the JSON object of a change, as the command prints it.
QString ChangeLine(const RaceChange& change);
QString ChangeJson(const RaceChange& change);

// An interrupt: the run ends after the request under way.
void RequestTodayStop();

}  // namespace raceday
