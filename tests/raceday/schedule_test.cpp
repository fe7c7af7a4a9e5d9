// The race day's schedule without I/O: which request is due next, and when,
// for the day as it stands and the clock's "now".

#include "raceday/schedule.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace testing_raceday {
namespace {

using raceday::DayState;
using raceday::kMinute;
using raceday::Ms;
using raceday::RaceState;
using raceday::Request;
using raceday::RequestKind;
using raceday::ScheduleSettings;

constexpr Ms kBase = 1718000000000;  // an arbitrary day's midnight
// Absolute time of a minute of the day. Fractions count because the product is taken before the
// cast: Min(599.5) lies 30 seconds before minute 600.
constexpr Ms Min(double minutes) { return kBase + static_cast<Ms>(minutes * kMinute); }

constexpr qint32 kRaceA = 45470107, kRaceB = 45470112;

// Fills in the id and the close and leaves the rest at RaceState's defaults, so a case sets just
// the flags and times it is about. For a close at minute 600 the times to reckon with are 575 for
// the pre-race page, 590 and 597 for the odds marks, 605 for the result and 720 for giving up.
RaceState Race(qint32 id, double closeMinute) {
  RaceState r;
  r.lngRaceID = id;
  r.close = Min(closeMinute);
  return r;
}

// blnProgramme is set so that the programme is not the request due. lastStart and lastEnd keep
// their defaults, with which the expected times are the bare due times; a case about the wait
// between requests sets both.
DayState DayStateOf(std::vector<RaceState> races) {
  DayState d;
  d.blnProgramme = true;
  d.races = std::move(races);
  return d;
}

// Turns the kind into a word, so that a failed comparison prints "Result" and not a number.
const char* KindName(RequestKind k) {
  switch (k) {
    case RequestKind::Programme: return "Programme";
    case RequestKind::Prerace: return "Prerace";
    case RequestKind::LiveOdds: return "LiveOdds";
    case RequestKind::Result: return "Result";
    case RequestKind::FinalOdds: return "FinalOdds";
  }
  return "?";
}

// The day, the settings and the clock go in; the fields from kind on are what NextRequest must
// return. Those are not compared when blnAny is false.
struct NextCase {
  const char* name;
  DayState day;
  ScheduleSettings settings;
  Ms now;
  bool blnAny;  // a request is due at all
  RequestKind kind;
  qint32 lngRaceID;
  // Index into the settings' oddsMinutes, -1 for a request that is not for live odds.
  int intMark;
  // Page number counted from 1, or 0 for the kinds that have no odds pages.
  int intPage;
  // The time from which the request may start. It lies before now when the request is overdue:
  // NextRequest does not move it up to the clock.
  Ms at;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// bytes.
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

// Pages 1 and 3 leave a gap, so a case can tell a page's number from its place in the list: after
// page 1 comes 3, whose done bit is bit 2.
ScheduleSettings TwoPages() {
  ScheduleSettings s;
  s.oddsPages = {1, 3};
  return s;
}

// With the exhibition held the pre-race page is no longer due, which leaves the live odds as the
// race's next request.
DayState Watched(RaceState r) {
  r.blnTenji = true;
  r.blnWatch = true;
  return DayStateOf({r});
}

NextCase Case(const char* name, DayState day, Ms now, RequestKind kind, qint32 id, Ms at, int mark = -1,
              int page = 0, ScheduleSettings settings = {}) {
  return NextCase{name, std::move(day), std::move(settings), now, true, kind, id, mark, page, at};
}
// The kind and the values after it are fillers here, since the test returns before it compares
// them.
NextCase NoneCase(const char* name, DayState day, Ms now) {
  return NextCase{name, std::move(day), {}, now, false, RequestKind::Programme, 0, -1, 0, 0};
}

std::vector<NextCase> NextCases() {
  std::vector<NextCase> v;
  DayState noProgramme;
  v.push_back(Case("the programme first", noProgramme, Min(0), RequestKind::Programme, 0, 0));
  DayState failed;
  // Asked at minute 5 and expected at 15, a repeat of ten minutes. The wait after the last request
  // would be over within seconds, so it does not decide the time.
  failed.programmeAsked = Min(5);
  failed.lastStart = failed.lastEnd = Min(5);
  v.push_back(Case("a programme that did not come waits its repeat", failed, Min(6), RequestKind::Programme,
                   0, Min(15)));

  v.push_back(Case("the pre-race page from 25 minutes before the close", DayStateOf({Race(kRaceA, 600)}),
                   Min(500), RequestKind::Prerace, kRaceA, Min(575)));
  RaceState asked = Race(kRaceA, 600);
  asked.preraceAsked = Min(576);
  v.push_back(Case("the pre-race page without the exhibition is asked again after 2 minutes",
                   DayStateOf({asked}), Min(577), RequestKind::Prerace, kRaceA, Min(578)));
  RaceState late = Race(kRaceA, 600);
  // A repeat would fall at 599 + 2 = 601, past the close at 600, so the pre-race page is dropped
  // and the result at 600 + 5 takes its place.
  late.preraceAsked = Min(599);
  v.push_back(Case("no pre-race page after the close: the result comes next", DayStateOf({late}), Min(599.5),
                   RequestKind::Result, kRaceA, Min(605)));
  RaceState tenji = Race(kRaceA, 600);
  tenji.blnTenji = true;
  v.push_back(Case("the exhibition held, a race not watched waits for its result", DayStateOf({tenji}),
                   Min(580), RequestKind::Result, kRaceA, Min(605)));

  v.push_back(Case("a watched race's odds at 10 minutes", Watched(Race(kRaceA, 600)), Min(580),
                   RequestKind::LiveOdds, kRaceA, Min(590), 0, 1));
  // At minute 598 both marks have come, at 590 and 597. The later one, index 1, is asked, and its
  // time stays 597 although that has passed.
  v.push_back(Case("a mark missed gives way to the later one that has come", Watched(Race(kRaceA, 600)),
                   Min(598), RequestKind::LiveOdds, kRaceA, Min(597), 1, 1));
  RaceState underWay = Race(kRaceA, 600);
  // Bit 0 stands for page 1, so page 3 of mark 0 is still open.
  underWay.oddsPagesDone[0] = 1;
  underWay.blnResult = false;
  DayState underWayDay = Watched(underWay);
  underWayDay.lastStart = Min(590);
  // The answer took 300 ms, less than the interval of 2000 ms, so the next start is 300 + 2000 =
  // 2300 ms after minute 590.
  underWayDay.lastEnd = Min(590) + 300;
  v.push_back(Case("a mark under way goes on with its next page after the interval", underWayDay, Min(590.1),
                   RequestKind::LiveOdds, kRaceA, Min(590) + 2300, 0, 3, TwoPages()));
  RaceState laterDone = Race(kRaceA, 600);
  // Mark 0 has no page taken, yet the done flag of mark 1 is enough to pass over it, and the
  // result is next.
  laterDone.oddsMarkDone[1] = true;
  v.push_back(Case("a later mark done makes the earlier one moot", Watched(laterDone), Min(580),
                   RequestKind::Result, kRaceA, Min(605)));

  DayState quick = DayStateOf({Race(kRaceA, 600)});
  quick.lastStart = Min(575);
  // Ended 500 ms after minute 575, so the next start is 500 + 2000 = 2500 ms after it.
  quick.lastEnd = Min(575) + 500;
  v.push_back(Case("at least the interval after the end of the request before", quick, Min(575) + 600,
                   RequestKind::Prerace, kRaceA, Min(575) + 2500));
  DayState slow = quick;
  // This answer took 10000 ms. The wait is the longer of the interval and that duration, hence
  // 10000 + 10000 = 20000 ms after the start.
  slow.lastEnd = Min(575) + 10000;
  v.push_back(Case("a slow answer stretches the wait to as long as it took", slow, Min(575) + 10001,
                   RequestKind::Prerace, kRaceA, Min(575) + 20000));

  // Closing at 609, this race reaches its 10-minute mark at 599, when the pre-race page of the
  // other one, closing at 605, has been due since 580. The kind decides before the close does.
  RaceState watchedB = Race(kRaceB, 609);
  watchedB.blnTenji = watchedB.blnWatch = true;
  DayState both = DayStateOf({Race(kRaceA, 605), watchedB});
  both.lastStart = both.lastEnd = Min(599);
  v.push_back(Case("due together, the live odds go before a pre-race page", both, Min(599),
                   RequestKind::LiveOdds, kRaceB, Min(599) + 2000, 0, 1));
  // The race closing later stands first in the list, so the expected answer cannot come from list
  // order.
  DayState twoPre = DayStateOf({Race(kRaceB, 610), Race(kRaceA, 605)});
  twoPre.lastStart = twoPre.lastEnd = Min(590);
  v.push_back(Case("due together, the race that closes first", twoPre, Min(590), RequestKind::Prerace, kRaceA,
                   Min(590) + 2000));

  RaceState edge = Race(kRaceA, 600);
  edge.blnTenji = edge.blnWatch = true;
  DayState edgeDay = DayStateOf({edge});
  // The interval allows the next start 2000 ms after this, one second past the close, so both odds
  // marks fall away though now is still before the close.
  edgeDay.lastStart = edgeDay.lastEnd = Min(600) - 1000;
  v.push_back(Case("no live odds that would start at the close", edgeDay, Min(600) - 1000,
                   RequestKind::Result, kRaceA, Min(605)));

  RaceState resulted = Race(kRaceA, 600);
  resulted.blnTenji = resulted.blnResult = true;
  // Page 1 is taken and page 3 is left. Its time is 605, the same as the result's, because the
  // final odds are due from then on and wait for the result.
  resulted.finalPagesDone = 1;
  v.push_back(Case("after the result, the final odds' pages not yet asked", DayStateOf({resulted}), Min(606),
                   RequestKind::FinalOdds, kRaceA, Min(605), -1, 3, TwoPages()));

  // Started (or started again) after a race's close, with no request made
  // yet: what was due before the close is not asked after it.
  v.push_back(Case("started after the close, no pre-race page: the result", DayStateOf({Race(kRaceA, 600)}),
                   Min(603), RequestKind::Result, kRaceA, Min(605)));
  // Both marks, at 590 and 597, have come and gone without a page, and the close at 600 ends them.
  RaceState closedWatched = Race(kRaceA, 600);
  closedWatched.blnTenji = closedWatched.blnWatch = true;
  v.push_back(Case("started after the close, no live odds: the result", DayStateOf({closedWatched}), Min(601),
                   RequestKind::Result, kRaceA, Min(605)));
  // At 601 the second race's page has been due since 620 - 25 = 595, ahead of the first race's
  // result at 605.
  v.push_back(Case("started after one close, the next race's pre-race page",
                   DayStateOf({Race(kRaceA, 600), Race(kRaceB, 620)}), Min(601), RequestKind::Prerace, kRaceB,
                   Min(595)));

  RaceState cancelled = Race(kRaceA, 600);
  cancelled.blnCancelled = true;
  v.push_back(NoneCase("a cancelled race asks for nothing", DayStateOf({cancelled}), Min(580)));
  RaceState unknown = Race(kRaceA, 0);
  // Race() has just set the close to midnight, a real time; the value that means "not known" is a
  // plain 0.
  unknown.close = 0;
  v.push_back(NoneCase("a race whose close is not known asks for nothing", DayStateOf({unknown}), Min(580)));
  RaceState givenUp = Race(kRaceA, 600);
  givenUp.blnTenji = true;
  // Now is still inside the two hours, which end at 720. It is the next ask, at 719 + 3 = 722,
  // that falls outside and ends the race.
  givenUp.resultAsked = Min(719);
  v.push_back(NoneCase("no result two hours after the close: given up", DayStateOf({givenUp}), Min(719)));

  // A result held without its payouts: its page asked again for them, the
  // final odds going on meanwhile.
  RaceState noPayouts = Race(kRaceA, 600);
  // The result is in but its payouts are not, which keeps the result page on the schedule, three
  // minutes after the last ask: 608 + 3 = 611.
  noPayouts.blnTenji = noPayouts.blnResult = noPayouts.blnPayoutsDue = true;
  noPayouts.resultAsked = Min(608);
  // Takes the single page of the default settings off the list, so no final odds compete with the
  // result page.
  noPayouts.finalPagesDone = 1;
  v.push_back(Case("the payouts not in: the result page three minutes later", DayStateOf({noPayouts}),
                   Min(610), RequestKind::Result, kRaceA, Min(611)));
  RaceState noPayoutsLate = noPayouts;
  // 718 + 3 = 721, one minute past the limit of 720.
  noPayoutsLate.resultAsked = Min(718);
  v.push_back(
      NoneCase("no payouts two hours after the close: given up", DayStateOf({noPayoutsLate}), Min(719)));
  RaceState payoutsAndOdds = noPayouts;
  // The final odds have been due since 605 and the result page comes again at 611, so the earlier
  // of the two wins.
  payoutsAndOdds.finalPagesDone = 0;
  v.push_back(Case("the payouts not in, the final odds not asked: the final odds",
                   DayStateOf({payoutsAndOdds}), Min(608.5), RequestKind::FinalOdds, kRaceA, Min(605), -1,
                   1));

  // Final odds whose pages failed: those pages three minutes after the
  // round, until two hours after the close.
  RaceState again = resulted;
  again.finalPagesDone = 1;
  // The round at 609 left page 3 open, and the repeat is counted from the round: 609 + 3 = 612.
  // Page 1 is not asked a second time.
  again.finalAsked = Min(609);
  v.push_back(Case("a final-odds page that failed: asked again three minutes later", DayStateOf({again}),
                   Min(610), RequestKind::FinalOdds, kRaceA, Min(612), -1, 3, TwoPages()));
  RaceState againLate = again;
  againLate.finalPagesDone = 0;  // page 1, the settings' only one, failed
  againLate.finalAsked = Min(718);
  v.push_back(NoneCase("final odds still failing two hours after the close: given up",
                       DayStateOf({againLate}), Min(719)));

  // The limit runs from the close, whatever the run holds of the race: a
  // run started (again) after it asks nothing more, one started before it
  // asks what is missing.
  RaceState fresh = Race(kRaceA, 600);
  // No resultAsked is set, as after a restart. The limit must then come from the close: minute
  // 1200 is past 720, while 660 is inside and gives the overdue result at 605.
  fresh.blnTenji = true;
  v.push_back(NoneCase("started ten hours after the close: nothing asked", DayStateOf({fresh}), Min(1200)));
  v.push_back(Case("started an hour after the close: the result", DayStateOf({fresh}), Min(660),
                   RequestKind::Result, kRaceA, Min(605)));
  RaceState restartedPayouts = fresh;
  restartedPayouts.blnResult = restartedPayouts.blnPayoutsDue = true;
  restartedPayouts.finalPagesDone = 1;
  v.push_back(NoneCase("payouts due, started three hours after the close: nothing asked",
                       DayStateOf({restartedPayouts}), Min(780)));
  v.push_back(Case("payouts due, started an hour after the close: the result page",
                   DayStateOf({restartedPayouts}), Min(660), RequestKind::Result, kRaceA, Min(605)));
  // finalPagesDone stays at its default, so the final odds are what this race still lacks; at 780
  // that is an hour too late.
  RaceState restartedFinal = fresh;
  restartedFinal.blnResult = true;
  v.push_back(NoneCase("a final kind missing, started three hours after the close: nothing asked",
                       DayStateOf({restartedFinal}), Min(780)));

  // A result page that did not come or read holds the final odds back no
  // longer: their pages are asked, the result page again three minutes on.
  RaceState resultFailed = fresh;
  resultFailed.resultAsked = Min(605);
  // This flag lets the final odds go ahead without blnResult. They are due since 605, before the
  // result page's repeat at 608.
  resultFailed.blnResultFailed = true;
  v.push_back(Case("the result page failed: the final odds all the same", DayStateOf({resultFailed}),
                   Min(605.5), RequestKind::FinalOdds, kRaceA, Min(605), -1, 1));
  RaceState resultFailedOdds = resultFailed;
  resultFailedOdds.finalPagesDone = 1;
  v.push_back(Case("the result page failed, the final odds taken: the result page again",
                   DayStateOf({resultFailedOdds}), Min(606), RequestKind::Result, kRaceA, Min(608)));
  RaceState notYet = fresh;
  // Differs from resultFailed by the missing flag alone: the page came but held no result, so the
  // final odds go on waiting and the result page is next at 608.
  notYet.resultAsked = Min(605);
  v.push_back(Case("a result page without the result yet holds the final odds back", DayStateOf({notYet}),
                   Min(605.5), RequestKind::Result, kRaceA, Min(608)));
  return v;
}

class NextRequestTest : public testing::TestWithParam<NextCase> {};

// Compares the request field by field and checks that DayDone agrees: it must be true exactly when
// NextRequest returns nothing.
TEST_P(NextRequestTest, NamesTheRequestDueAndItsTime) {
  const NextCase& c = GetParam();
  const std::optional<Request> r = raceday::NextRequest(c.day, c.settings, c.now);
  // An assertion and not an expectation, because the lines below read through r.
  ASSERT_EQ(r.has_value(), c.blnAny);
  if (!r) {
    EXPECT_TRUE(raceday::DayDone(c.day, c.settings, c.now));
    return;
  }
  EXPECT_STREQ(KindName(r->kind), KindName(c.kind));
  EXPECT_EQ(r->lngRaceID, c.lngRaceID);
  EXPECT_EQ(r->intMark, c.intMark);
  EXPECT_EQ(r->intPage, c.intPage);
  // Taken relative to midnight and in seconds, a failure prints 36300 for minute 605 and not a
  // thirteen-digit number.
  EXPECT_EQ((r->at - kBase) / 1000.0, (c.at - kBase) / 1000.0) << "seconds after midnight";
  EXPECT_FALSE(raceday::DayDone(c.day, c.settings, c.now));
}

INSTANTIATE_TEST_SUITE_P(Cases, NextRequestTest, testing::ValuesIn(NextCases()));

// Works on a race with two marks of two pages and takes mark 1 without any page of mark 0, the way
// a late start would.
TEST(MarkOddsPageTest, AMarkIsDoneWithItsLastPageAndSkipsTheEarlierMarks) {
  ScheduleSettings s = TwoPages();
  RaceState r = Race(kRaceA, 600);
  // The last two arguments are the mark's index and the page number.
  raceday::MarkOddsPage(r, s, 1, 1);
  EXPECT_TRUE(r.oddsMarkDone[0]) << "the 10-minute mark is moot once the 3-minute one is taken";
  EXPECT_FALSE(r.oddsMarkDone[1]) << "page 3 is still to come";
  raceday::MarkOddsPage(r, s, 1, 3);
  EXPECT_TRUE(r.oddsMarkDone[1]);
  EXPECT_EQ(r.oddsPagesDone[0], 0) << "the skipped mark took no page";
}

// A day of three races replayed with a clock run fast: the exhibition shows
// 15 minutes before each close, the result 8 minutes after it, and each
// answer takes 300 ms. Every request must fall in its window, none comes
// sooner than the interval after the last, and the day ends done.
TEST(ScheduleReplayTest, ADayFromItsProgrammeToItsLastResult) {
  ScheduleSettings s = TwoPages();
  DayState day;
  // The first two races close two minutes apart, so their requests compete for the same slots; the
  // third comes later and is not watched.
  const std::vector<std::pair<qint32, double>> closes{{kRaceA, 600}, {kRaceB, 602}, {kRaceA + 1, 630}};
  Ms now = Min(540);
  std::map<qint32, std::map<RequestKind, int>> counts;
  std::map<qint32, std::vector<Ms>> oddsAt;
  // Zero means that no request has been made yet, so the first one has no gap to check.
  Ms lastEnd = 0;
  int requests = 0;
  while (std::optional<Request> r = raceday::NextRequest(day, s, now)) {
    ASSERT_LT(++requests, 1000) << "the schedule does not end";
    // An overdue request carries a time in the past, so it starts at the clock; a future one makes
    // the clock jump ahead to it.
    const Ms start = std::max(now, r->at);
    if (lastEnd != 0) {
      EXPECT_GE(start - lastEnd, s.intervalMs);
    }
    const Ms end = start + 300;
    switch (r->kind) {
      case RequestKind::Programme:
        day.blnProgramme = true;
        for (const auto& [id, minute] : closes) {
          RaceState race = Race(id, minute);
          // The third race stays unwatched, which is why no live odds are expected of it below.
          race.blnWatch = id != kRaceA + 1;
          day.races.push_back(race);
        }
        break;
      case RequestKind::Prerace:
      case RequestKind::LiveOdds:
      case RequestKind::Result:
      case RequestKind::FinalOdds:
        for (RaceState& race : day.races) {
          if (race.lngRaceID != r->lngRaceID) continue;
          if (r->kind == RequestKind::Prerace) {
            EXPECT_GE(start, race.close - raceday::kPreraceLeadMs);
            EXPECT_LT(start, race.close);
            race.preraceAsked = start;
            // Earlier pages come back without the exhibition, so the race is asked again every two
            // minutes. For a close at 600 the asks run from 575 to 585.
            race.blnTenji = start >= race.close - 15 * kMinute;
          } else if (r->kind == RequestKind::LiveOdds) {
            EXPECT_GE(start, race.close - s.oddsMinutes[static_cast<size_t>(r->intMark)] * kMinute);
            EXPECT_LT(start, race.close);
            oddsAt[race.lngRaceID].push_back(start);
            // The tested code itself keeps the record of marks and pages here, so its bookkeeping
            // drives the next NextRequest.
            raceday::MarkOddsPage(race, s, r->intMark, r->intPage);
          } else if (r->kind == RequestKind::Result) {
            EXPECT_GE(start, race.close + raceday::kResultDelayMs);
            race.resultAsked = start;
            // The first ask at 5 minutes finds nothing; the repeat three minutes later starts at 8
            // minutes or after and finds the result.
            race.blnResult = start >= race.close + 8 * kMinute;
          } else {
            // No result page fails in this replay, so final odds may not be asked before the
            // result is held.
            EXPECT_TRUE(race.blnResult);
            // Pages 1 and 3 set bits 0 and 2, which makes 5 once both are taken.
            race.finalPagesDone |= static_cast<quint8>(1u << (r->intPage - 1));
          }
          ++counts[race.lngRaceID][r->kind];
        }
        break;
    }
    // These two times feed the wait before the next request; without them NextRequest would let
    // requests follow each other at once.
    day.lastStart = start;
    day.lastEnd = lastEnd = end;
    now = end;
  }
  EXPECT_TRUE(raceday::DayDone(day, s, now));
  for (const auto& [id, minute] : closes) {
    SCOPED_TRACE(id);
    // Asked from 25 minutes before until 15 minutes before, every 2 minutes
    // (a little later when another race's request came first).
    EXPECT_GE(counts[id][RequestKind::Prerace], 5);
    EXPECT_LE(counts[id][RequestKind::Prerace], 6);
    EXPECT_EQ(counts[id][RequestKind::LiveOdds], id == kRaceA + 1 ? 0 : 4) << "two marks of two pages";
    EXPECT_EQ(counts[id][RequestKind::Result], 2) << "at 5 minutes (none yet), then at 8";
    EXPECT_EQ(counts[id][RequestKind::FinalOdds], 2);
  }
}

}  // namespace
}  // namespace testing_raceday
