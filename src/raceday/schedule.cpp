#include "raceday/schedule.h"

#include <algorithm>
#include <tuple>

#include "common/basData.h"
#include "common/basFunction.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

quint8 PageBit(int intPage) { return static_cast<quint8>(1u << (intPage - 1)); }

// The first page of the settings not in `done`, 0 when every one is.
int NextPage(const ScheduleSettings& settings, quint8 done) {
  for (int p : settings.oddsPages)
    if (!(done & PageBit(p))) return p;
  return 0;
}

int MarkCount(const ScheduleSettings& settings) {
  return std::min(static_cast<int>(settings.oddsMinutes.size()), kMaxMarks);
}

Ms MarkTime(const RaceState& race, const ScheduleSettings& settings, int intMark) {
  return race.close - settings.oddsMinutes[static_cast<size_t>(intMark)] * kMinute;
}

// The live-odds request of a race the schedule wants next, with when it is
// due: a mark under way goes on at once; else the latest mark whose time has
// come; else the next one to come. None when a later mark was done.
std::optional<Request> LiveOddsOf(const RaceState& race, const ScheduleSettings& settings, Ms now) {
  const int marks = MarkCount(settings);
  if (!race.blnWatch || settings.oddsPages.empty() || marks == 0) return std::nullopt;
  // The marks in the order of their times.
  std::vector<int> order(static_cast<size_t>(marks));
  for (int i = 0; i < marks; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return MarkTime(race, settings, a) < MarkTime(race, settings, b); });
  // A mark done makes the earlier ones moot: start after the last one done.
  size_t first = 0;
  for (size_t j = 0; j < order.size(); ++j)
    if (race.oddsMarkDone[static_cast<size_t>(order[j])]) first = j + 1;
  std::optional<Request> best;
  for (size_t j = first; j < order.size(); ++j) {
    const int i = order[j];
    const size_t m = static_cast<size_t>(i);
    const Ms t = MarkTime(race, settings, i);
    if (t >= race.close) continue;
    const bool underWay = race.oddsPagesDone[m] != 0;
    if (underWay || t <= now) {
      best = Request{RequestKind::LiveOdds, race.lngRaceID, i, NextPage(settings, race.oddsPagesDone[m]),
                     underWay ? 0 : t};
      if (underWay) return best;
      continue;
    }
    if (!best) best = Request{RequestKind::LiveOdds, race.lngRaceID, i, NextPage(settings, 0), t};
    break;
  }
  return best;
}

// Whether a request of the race due at `due` would start after asking of
// the race ends, kResultGiveUpMs after its close (by `now` when it is
// later: a run that starts late asks nothing the limit has passed).
bool GivenUp(const RaceState& race, Ms due, Ms now) {
  return std::max(due, now) > race.close + kResultGiveUpMs;
}

// When the result page is due: while the result, or its payouts, are not
// held; none once given up.
std::optional<Ms> ResultDue(const RaceState& race, const ScheduleSettings& settings, Ms now) {
  if (race.blnResult && !race.blnPayoutsDue) return std::nullopt;
  Ms due = race.close + kResultDelayMs;
  if (race.resultAsked != 0) due = std::max(due, race.resultAsked + settings.resultRepeatMs);
  if (GivenUp(race, due, now)) return std::nullopt;
  return due;
}

// When the final odds' next page is due: after the result (or a result page
// that did not come or read), the first round at once, a round asking again
// pages that failed resultRepeatMs after the one before; none once given up.
std::optional<Ms> FinalDue(const RaceState& race, const ScheduleSettings& settings, Ms now) {
  if (!(race.blnResult || race.blnResultFailed) || NextPage(settings, race.finalPagesDone) == 0)
    return std::nullopt;
  Ms due = race.close + kResultDelayMs;
  if (race.finalAsked != 0) due = std::max(due, race.finalAsked + settings.resultRepeatMs);
  if (GivenUp(race, due, now)) return std::nullopt;
  return due;
}

int Priority(RequestKind kind) {
  switch (kind) {
    case RequestKind::Programme: return 0;
    case RequestKind::LiveOdds: return 1;
    case RequestKind::Prerace: return 2;
    case RequestKind::Result: return 3;
    case RequestKind::FinalOdds: return 4;
  }
  return 5;
}

// Every request a race wants, each at its due time.
void RaceRequests(const RaceState& race, const ScheduleSettings& settings, Ms now,
                  std::vector<Request>& out) {
  if (race.blnCancelled || race.close == 0) return;
  if (!race.blnTenji) {
    Ms due = race.close - kPreraceLeadMs;
    if (race.preraceAsked != 0) due = std::max(due, race.preraceAsked + settings.preraceRepeatMs);
    out.push_back({RequestKind::Prerace, race.lngRaceID, -1, 0, due});
  }
  if (std::optional<Request> odds = LiveOddsOf(race, settings, now)) out.push_back(*odds);
  if (const std::optional<Ms> due = ResultDue(race, settings, now)) {
    out.push_back({RequestKind::Result, race.lngRaceID, -1, 0, *due});
  }
  if (const std::optional<Ms> due = FinalDue(race, settings, now)) {
    out.push_back({RequestKind::FinalOdds, race.lngRaceID, -1, NextPage(settings, race.finalPagesDone), *due});
  }
}

}  // namespace

Ms EarliestStart(const DayState& day, const ScheduleSettings& settings) {
  if (day.lastEnd == 0) return 0;
  return day.lastEnd + std::max<Ms>(settings.intervalMs, day.lastEnd - day.lastStart);
}

std::optional<Request> NextRequest(const DayState& day, const ScheduleSettings& settings, Ms now) {
  std::vector<Request> wanted;
  if (!day.blnProgramme) {
    wanted.push_back({RequestKind::Programme, 0, -1, 0,
                      day.programmeAsked == 0 ? 0 : day.programmeAsked + kProgrammeRepeatMs});
  }
  for (const RaceState& race : day.races) RaceRequests(race, settings, now, wanted);
  const Ms earliest = EarliestStart(day, settings);
  const auto closeOf = [&](qint32 id) -> Ms {
    for (const RaceState& r : day.races)
      if (r.lngRaceID == id) return r.close;
    return 0;
  };
  std::optional<Request> best;
  for (Request r : wanted) {
    r.at = std::max(r.at, earliest);
    // What is of a race before its close is no use once it has closed: a
    // request due earlier starts no sooner than now (a run started after
    // the close has made no request yet).
    if ((r.kind == RequestKind::Prerace || r.kind == RequestKind::LiveOdds) &&
        std::max(r.at, now) >= closeOf(r.lngRaceID))
      continue;
    if (!best ||
        std::make_tuple(r.at, Priority(r.kind), closeOf(r.lngRaceID), r.lngRaceID) <
            std::make_tuple(best->at, Priority(best->kind), closeOf(best->lngRaceID), best->lngRaceID))
      best = r;
  }
  return best;
}

bool DayDone(const DayState& day, const ScheduleSettings& settings, Ms now) {
  if (!day.blnProgramme) return false;
  for (const RaceState& race : day.races) {
    if (race.blnCancelled || race.close == 0) continue;
    if (ResultDue(race, settings, now) || FinalDue(race, settings, now)) return false;
  }
  return true;
}

void MarkOddsPage(RaceState& race, const ScheduleSettings& settings, int intMark, int intPage) {
  const int marks = MarkCount(settings);
  if (intMark < 0 || intMark >= marks) return;
  const Ms t = MarkTime(race, settings, intMark);
  for (int i = 0; i < marks; ++i)
    if (i != intMark && MarkTime(race, settings, i) < t) race.oddsMarkDone[static_cast<size_t>(i)] = true;
  const size_t m = static_cast<size_t>(intMark);
  race.oddsPagesDone[m] |= PageBit(intPage);
  if (NextPage(settings, race.oddsPagesDone[m]) == 0) race.oddsMarkDone[m] = true;
}

QString RequestText(const Request& request, const ScheduleSettings& settings) {
  if (request.kind == RequestKind::Programme) return u"番組表"_s;
  const QString race = basData::GetJyoName(basFunction::RaceIDJyo(request.lngRaceID)) + u' ' +
                       QString::number(basFunction::RaceIDRace(request.lngRaceID)) + u'R';
  switch (request.kind) {
    case RequestKind::Prerace: return race + u" 直前情報"_s;
    case RequestKind::LiveOdds:
      return race + u" オッズ("_s +
             QString::number(settings.oddsMinutes[static_cast<size_t>(request.intMark)]) + u"分前)"_s;
    case RequestKind::Result: return race + u" 結果"_s;
    case RequestKind::FinalOdds: return race + u" 最終オッズ"_s;
    case RequestKind::Programme: break;
  }
  return race;
}

}  // namespace raceday
