/*
 * Serves made-up race pages from a local HTTP server, driven by a clock that the site itself
 * holds. The constructor installs that clock for the program and registers a reply callback for
 * each page path. A request then reaches PageFor, which finds the race by its ID, may move the
 * clock on or swap in another race, and builds the page from the time relative to the close.
 * Content is computed per request, so moving the clock is enough to change the next answer.
 */
#include "support/racedaysite.h"

#include <time.h>

#include "common/basFunction.h"
#include "platform/dayserial.h"
#include "support/oddspages.h"
#include "support/preracepages.h"

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The order matters: PageFor turns the index into the odds page number, so odds3t at index 2
// becomes 1 and oddstf at index 6 becomes 5.
const QStringList kPages{u"beforeinfo"_s, u"raceresult"_s, u"odds3t"_s, u"odds3f"_s,
                         u"odds2tf"_s,    u"oddsk"_s,      u"oddstf"_s};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

QByteArray NoData() { return u"<html><body><p>データはありません。</p></body></html>"_s.toUtf8(); }

}  // namespace

RaceDaySite::RaceDaySite(HttpTestServer& server, const QDateTime& start) : server_(server), now_(start) {
  // This callback and the reply callbacks below hold the object's address, so it must stay in
  // place while they can be called.
  vt::SetClock([this] { return now_; });
  for (const QString& page : kPages) {
    HttpReply reply = HttpReply::Ok(QByteArray(), "text/html; charset=UTF-8");
    reply.bodyFor = [this, page](const HttpRequestRecord& request) {
      const double begun = ThreadSeconds();
      QByteArray body = PageFor(page, request);
      pageSeconds_ += ThreadSeconds() - begun;
      return body;
    };
    server_.setReply(u"/owpc/pc/race/"_s + page, reply);
  }
}

// Drops the clock callback, which would otherwise read now_ after the object is gone.
RaceDaySite::~RaceDaySite() { vt::SetClock({}); }

void RaceDaySite::AddRace(const DayRace& race) { races_[race.lngRaceID] = race; }

void RaceDaySite::AddProgramme(const pubdata::ProgramFile& file, const DayRace& like) {
  for (const pubdata::ProgramVenue& venue : file.venues) {
    if (venue.placeholder) continue;
    for (const pubdata::ProgramRace& r : venue.races) {
      DayRace race = like;
      race.lngRaceID = basFunction::MakeRaceID(file.date, venue.jyo, r.number);
      race.close = QDateTime(vt::SerialToDate(file.date), QTime(r.deadlineHour, r.deadlineMinute));
      AddRace(race);
    }
  }
}

QString RaceDaySite::Target(const QString& page, qint32 id) {
  return u"/owpc/pc/race/"_s + page + u"?rno="_s + QString::number(basFunction::RaceIDRace(id)) + u"&jcd="_s +
         QString::number(basFunction::RaceIDJyo(id)).rightJustified(2, u'0') + u"&hd="_s +
         vt::SerialToDate(basFunction::RaceIDDate(id)).toString(u"yyyyMMdd"_s);
}

void RaceDaySite::Fault(const QString& page, qint32 id, const HttpReply& reply) {
  server_.setReply(Target(page, id), reply);
}

void RaceDaySite::OtherRacePage(const QString& page, qint32 lngRaceID, qint32 lngShownID, const QDateTime& from,
                                int intTimes) {
  others_[{page, lngRaceID}] = {lngShownID, from, intTimes};
}

int RaceDaySite::Count(const QString& page, qint32 id) const {
  int n = 0;
  for (const HttpRequestRecord& r : server_.requests()) {
    const QString target = QString::fromLatin1(r.target);
    if (!target.startsWith(u"/owpc/pc/race/"_s)) continue;
    if (!page.isEmpty() && r.path != (u"/owpc/pc/race/"_s + page).toLatin1()) continue;
    // Only the query is compared, as the path was checked above, so the filler page name x has no
    // effect.
    if (id != 0 && target.section(u'?', 1) != Target(page.isEmpty() ? u"x"_s : page, id).section(u'?', 1))
      continue;
    ++n;
  }
  return n;
}

double RaceDaySite::OddsFactor(const DayRace& race) const {
  // Whole minutes: the pages asked within a minute show the same odds.
  const double left = static_cast<double>((std::max<qint64>(0, now_.secsTo(race.close)) + 59) / 60);
  // The 59 added above rounds up: 61 seconds left count as 2 minutes and give 1.1, while a closed
  // race gives 1.
  return 1 + left / 20;
}

QByteArray RaceDaySite::PageFor(const QString& page, const HttpRequestRecord& request) {
  const qint32 asked = RaceAsked(request);
  const auto found = races_.find(asked);
  if (found == races_.end()) return NoData();
  answered_.push_back({page, asked, now_});
  // The answer is recorded with its arrival time; the delay comes afterwards, so everything below,
  // the start time of a fault included, sees the later clock.
  now_ = now_.addMSecs(found->second.slowMs);
  // The page of another race, when a fault says so: as that race's page
  // stands (the asked race's when the site has no such race).
  qint32 id = asked;
  if (const auto other = others_.find({page, asked});
      other != others_.end() && other->second.times > 0 && now_ >= other->second.from) {
    // Each use spends one allowed answer; at 0 the entry stays in the map but no longer applies.
    --other->second.times;
    id = other->second.shown;
  }
  const DayRace& race = races_.contains(id) ? races_.at(id) : found->second;
  const bool cancelled = race.cancelled.isValid() && now_ >= race.cancelled;
  const QString kCancelled = u"<p class=\"is-fs18\">レース中止</p>"_s;

  if (page == u"beforeinfo"_s) {
    BeforeInfoPage p;
    p.lngRaceID = id;
    p.strNews = race.news;
    const bool shown = now_ >= race.close.addSecs(-60 * race.tenjiMinutes);
    for (int b = 0; b < 6; ++b) {
      // Before the exhibition the site shows neither times nor tilts.
      if (!shown) p.boats[static_cast<size_t>(b)].strTenji = p.boats[static_cast<size_t>(b)].strTilt = u"&nbsp;"_s;
      if (b + 1 == race.missingBoat) {
        p.boats[static_cast<size_t>(b)].blnMiss = true;
        p.boats[static_cast<size_t>(b)].strTenji = u"&nbsp;"_s;
      }
    }
    if (race.missingBoat > 0) {
      p.starts.clear();
      for (int b = 1; b <= 6; ++b)
        if (b != race.missingBoat) p.starts.push_back({QString::number(b), u".10"_s});
    }
    if (cancelled) p.strNotice = kCancelled;
    return p.Page().toUtf8();
  }
  if (page == u"raceresult"_s) {
    RaceResultPage p;
    p.lngRaceID = id;
    p.strNews = race.news;
    // Cancellation wins over the time checks. The payouts are held back only when payoutMinutes
    // exceeds resultMinutes; with the defaults, 0 and 8, that branch is never reached.
    if (cancelled) {
      p.strNotice = kCancelled;
    } else if (now_ < race.close.addSecs(60 * race.resultMinutes)) {
      p.strNotice = u"<p class=\"is-fs18\">※ データはありません。</p>"_s;
    } else if (now_ < race.close.addSecs(60 * race.payoutMinutes)) {
      p.payouts.clear();
    }
    return p.Page().toUtf8();
  }
  OddsPages p;
  p.intRNumber = basFunction::RaceIDRace(id);
  p.lngRaceID = id;
  if (cancelled) {
    p.blnCancelled = true;
    return p.Page(1).toUtf8();
  }
  p.strShimekiri = race.close.time().toString(u"HH:mm"_s);
  // The update time stops at the close, so later requests keep showing the close time.
  p.strUpdate = std::min(now_, race.close).time().toString(u"HH:mm"_s);
  p.blnKakutei = now_ >= race.close;
  const double factor = OddsFactor(race);
  for (int k = 1; k <= 7; ++k) {
    QStringList& texts = p.texts[static_cast<size_t>(k - 1)];
    for (QString& t : texts) {
      // A text may be a range, so both ends are scaled and joined again: 1.0-1.5 at factor 2
      // becomes 2.0-3.0. A part that is not a number becomes 0.0.
      const QStringList parts = t.split(u'-');
      QStringList scaled;
      for (const QString& part : parts)
        scaled << QString::number(std::round(part.toDouble() * factor * 10) / 10, 'f', 1);
      t = scaled.join(u'-');
    }
  }
  const int number = static_cast<int>(kPages.indexOf(page)) - 1;
  return p.Page(number).toUtf8();
}

}  // namespace testsupport
