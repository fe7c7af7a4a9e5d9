#pragma once
// The official race site on the race day, as a local test server serves it,
// its pages changing with the program's clock (vt::SetClock), which the
// site owns while it lives and a test runs fast:
//
//   testsupport::HttpTestServer server;
//   testsupport::RaceDaySite site(server, QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
//   site.AddRace({.lngRaceID = id, .close = QDateTime(QDate(2024, 5, 1), QTime(10, 30))});
//   site.Advance(60000);                             // a minute later
//   site.Count(u"beforeinfo"_s, id);                 // requests of the race's pre-race page
//   site.AddProgramme(day.program);                  // every race of a public programme file
//
// Each race's pre-race page ("beforeinfo") shows the exhibition from
// `tenjiMinutes` before its close (before that no exhibition time); its
// five odds pages carry odds that fall as the close nears (the default
// odds of testsupport::OddsPages times 1 + minutes left, rounded up, / 20), the update
// time the clock's, and from the close the final-odds marker; its result
// page ("raceresult") shows boat b finishing b-th from `resultMinutes`
// after the close (before that "データはありません"), its payouts with it or
// from `payoutMinutes` after the close (the finish posted first). A race
// cancelled shows "レース中止" in its own part of its pre-race and result
// pages and "データはありません" on its odds pages from `cancelled` on. Every page stands
// in the frame of the site's race pages (testsupport::RacePageFrame,
// OddsPages): its race menu's links name the race shown. A fault can have
// a race's page answered with another race's (OtherRacePage).

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <map>
#include <utility>
#include <vector>

#include "pubdata/publicfiles.h"
#include "support/httptestserver.h"

namespace testsupport {

struct DayRace {
  qint32 lngRaceID = 0;
  QDateTime close;
  int tenjiMinutes = 15;
  int resultMinutes = 8;
  int payoutMinutes = 0;  // the result page's payouts from so many minutes after the close (0: with the finish)
  int missingBoat = 0;  // a boat shown 欠場 on the pre-race page (0 none)
  QDateTime cancelled;  // invalid: never
  qint64 slowMs = 0;    // each answer of the race's pages moves the clock on so far (a slow site)
  QString news;         // a news line in the head of its pre-race and result pages
};

class RaceDaySite {
 public:
  RaceDaySite(HttpTestServer& server, const QDateTime& start);
  ~RaceDaySite();
  RaceDaySite(const RaceDaySite&) = delete;
  RaceDaySite& operator=(const RaceDaySite&) = delete;

  void AddRace(const DayRace& race);
  // Every race of a programme file (the public download's B), closing at
  // its 電話投票締切予定, the other facts as `like` gives them.
  void AddProgramme(const pubdata::ProgramFile& file, const DayRace& like = {});
  int Races() const { return static_cast<int>(races_.size()); }
  QDateTime Now() const { return now_; }
  void SetNow(const QDateTime& now) { now_ = now; }
  void Advance(qint64 ms) { now_ = now_.addMSecs(ms); }

  // A page's target as the program asks for it ("beforeinfo", "odds3t", ...).
  static QString Target(const QString& page, qint32 lngRaceID);
  // A reply of its own for one race's page (a fault).
  void Fault(const QString& page, qint32 lngRaceID, const HttpReply& reply);
  // A fault: the next `intTimes` requests from `from` on of race
  // `lngRaceID`'s page ("beforeinfo", "raceresult", "odds3t", ...) are
  // answered with the same page of race `lngShownID` (another race or day)
  // as it stands then (the asked race's content when the site holds no
  // race `lngShownID`), its menu naming race `lngShownID`.
  void OtherRacePage(const QString& page, qint32 lngRaceID, qint32 lngShownID, const QDateTime& from,
                     int intTimes = 1);

  // A request the site answered with its page, with the clock's time.
  struct Asked {
    QString page;
    qint32 lngRaceID = 0;
    QDateTime at;
  };
  const std::vector<Asked>& Answered() const { return answered_; }
  // The requests that reached the server of a page (any page when empty) of
  // a race (any when 0), faults included.
  int Count(const QString& page = QString(), qint32 lngRaceID = 0) const;

  // The odds factor of a race at the clock's time.
  double OddsFactor(const DayRace& race) const;

  // The processor time the site spent making its pages (of its own thread),
  // in seconds: what a benchmark of the program takes off the process's.
  double PageSeconds() const { return pageSeconds_; }

 private:
  QByteArray PageFor(const QString& page, const HttpRequestRecord& request);

  HttpTestServer& server_;
  QDateTime now_;
  std::map<qint32, DayRace> races_;
  struct Other {
    qint32 shown = 0;
    QDateTime from;
    int times = 0;
  };
  std::map<std::pair<QString, qint32>, Other> others_;
  std::vector<Asked> answered_;
  double pageSeconds_ = 0;
};

}  // namespace testsupport
