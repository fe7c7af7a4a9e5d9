#pragma once
// The race day's schedule without I/O: given the day's races as they stand
// (what of each is held, asked, taken), the settings and "now", which
// request is due next and when. The run (raceday/dayrun.h) makes the
// request, records its outcome in the state and asks again.
//
// Requests, one page each:
//  - the day's programme, while the database holds no race of the day
//    (asked again kProgrammeRepeatMs after a failure);
//  - a race's pre-race page, from kPreraceLeadMs before its close until the
//    page shows the exhibition, asked again every preraceRepeatMs while it
//    does not; never after the close;
//  - the live odds at each mark (minutes before the close, default 10 and
//    3), a page per kind's page, for the races watched (picked, or whose
//    prediction shows a ticket near the threshold); a mark whose time
//    passed while a later one has come is skipped, never after the close;
//  - after the close (kResultDelayMs), the result page, asked again every
//    resultRepeatMs until it shows the result; then the final odds, a page
//    per kind's page. A result page that was asked and did not come or read
//    does not hold the final odds back: they are asked all the same, their
//    pages telling whether they are final. A result held without its
//    payouts (the page showed the finish first) has its page asked again
//    every resultRepeatMs for them, and final odds whose pages did not all
//    come or read have those pages asked again as often.
// Nothing is asked of a race after the close is kResultGiveUpMs behind:
// the limit runs from the race's close, not from the run's start, so that a
// run started again (or first) late in the day asks nothing of the races
// closed more than two hours before.
// Never two at a time: the run asks only once the answer before is in.
// Never faster than the interval: a request starts at least the interval
// after the end of the one before, and at least as long as that one took
// (a site answering slowly stretches the schedule).
// A cancelled race asks for nothing more.
//
// Times are milliseconds since the epoch of the program's clock.

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

namespace raceday {

using Ms = qint64;

inline constexpr Ms kMinute = 60000;
inline constexpr Ms kPreraceLeadMs = 25 * kMinute;
inline constexpr Ms kProgrammeRepeatMs = 10 * kMinute;
inline constexpr Ms kResultDelayMs = 5 * kMinute;
inline constexpr Ms kResultGiveUpMs = 120 * kMinute;
// The most odds marks a race can have.
inline constexpr int kMaxMarks = 4;

struct ScheduleSettings {
  int intervalMs = 2000;                // from the end of a request to the start of the next
  std::vector<int> oddsMinutes{10, 3};  // the live odds' marks, minutes before the close
  std::vector<int> oddsPages{1};        // the odds pages (1..5) of the kinds chosen, ascending
  Ms preraceRepeatMs = 2 * kMinute;     // the pre-race page asked again while it has no exhibition
  Ms resultRepeatMs = 3 * kMinute;      // the result page asked again while it has no result or payouts,
                                        // and final-odds pages that failed
};

struct RaceState {
  qint32 lngRaceID = 0;
  Ms close = 0;           // the betting's close; 0: not known (the race asks for nothing)
  bool blnTenji = false;  // the exhibition is held
  Ms preraceAsked = 0;    // the last request of its pre-race page, 0 none
  bool blnWatch = false;  // its live odds are taken at the marks
  // The odds pages taken at mark i (bit p - 1 for page p), and the marks
  // done (all their pages asked, or skipped).
  std::array<quint8, kMaxMarks> oddsPagesDone{};
  std::array<bool, kMaxMarks> oddsMarkDone{};
  bool blnResult = false;     // the result is held
  Ms resultAsked = 0;         // the last request of its result page, 0 none
  // Its result page was asked and did not come, or did not read: the final
  // odds are asked without waiting for the result.
  bool blnResultFailed = false;
  bool blnPayoutsDue = false;  // the result is held without its payouts
  quint8 finalPagesDone = 0;   // final-odds pages asked (bit p - 1)
  // The end of the last round of the final odds that left pages to ask
  // again (those cleared from finalPagesDone), 0 none.
  Ms finalAsked = 0;
  bool blnCancelled = false;
};

struct DayState {
  bool blnProgramme = false;  // the database holds the day's races
  Ms programmeAsked = 0;
  Ms lastStart = 0;  // the last request's start and end, 0 none yet
  Ms lastEnd = 0;
  std::vector<RaceState> races;
};

enum class RequestKind { Programme, Prerace, LiveOdds, Result, FinalOdds };

struct Request {
  RequestKind kind = RequestKind::Programme;
  qint32 lngRaceID = 0;
  int intMark = -1;  // LiveOdds: the mark's index in the settings
  int intPage = 0;   // LiveOdds, FinalOdds: the odds page
  Ms at = 0;         // when it is to start
};

// The request due next (the earliest; at the same time a programme, then
// live odds, pre-race pages, results, final odds, each by close then race),
// started no sooner than the interval rule allows; none when the day asks
// for nothing more. The returned time may lie before `now` (it is due).
std::optional<Request> NextRequest(const DayState& day, const ScheduleSettings& settings, Ms now);

// Whether nothing is left to ask of the day at `now`: the programme held
// and each race cancelled, or its result, payouts and final odds asked, or
// what is missing given up (kResultGiveUpMs after the close is past), or
// its close not known.
bool DayDone(const DayState& day, const ScheduleSettings& settings, Ms now);

// The earliest start of the next request after the one that ran last.
Ms EarliestStart(const DayState& day, const ScheduleSettings& settings);

// Records that page `intPage` of mark `intMark` was asked (whether it came
// or not): the earlier marks of the race not done are skipped, and the mark
// is done once every page of the settings was asked.
void MarkOddsPage(RaceState& race, const ScheduleSettings& settings, int intMark, int intPage);

// The request as the status line names it: "番組表", "桐生 7R 直前情報",
// "桐生 7R オッズ(10分前)", "桐生 7R 結果", "桐生 7R 最終オッズ".
QString RequestText(const Request& request, const ScheduleSettings& settings);

}  // namespace raceday
