#pragma once
// The official site on 127.0.0.1 for the odds tests: a server that serves
// the five odds pages of race 7 at venue 4 (testsupport::OddsPages), set as
// the program's official site, with the repeat pause of a run shortened.

#include <QDate>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "data/oddspage.h"
#include "odds/oddssession.h"
#include "platform/dayserial.h"
#include "support/httptestserver.h"
#include "support/oddspages.h"
#include "support/settings_sandbox.h"

namespace testing_odds {

inline const double kRaceDay = vt::ToSerial(2024, 5, 1);
inline double At(int h, int m, int s = 0) { return kRaceDay + (h * 3600 + m * 60 + s) / 86400.0; }
// Race 7 at venue 4 on 2024-05-01.
inline qint32 RaceID(int intRNumber = 7, int intJyo = 4) {
  return static_cast<qint32>(kRaceDay) * 10000 + intJyo * 100 + intRNumber;
}

inline const QString kPagePaths[5] = {
    QStringLiteral("/owpc/pc/race/odds3t"), QStringLiteral("/owpc/pc/race/odds3f"),
    QStringLiteral("/owpc/pc/race/odds2tf"), QStringLiteral("/owpc/pc/race/oddsk"),
    QStringLiteral("/owpc/pc/race/oddstf")};

// Page p of `pages` as the site serves it: naming in its race menu the race
// the request asks for ("?rno=7&jcd=04&hd=20240501"), as the site's pages
// always name their own race.
inline testsupport::HttpReply PageReply(testsupport::OddsPages pages, int intPage,
                                        const QByteArray& contentType = "text/html; charset=UTF-8") {
  testsupport::HttpReply r = testsupport::HttpReply::Ok(QByteArray(), contentType);
  r.bodyFor = [pages, intPage](const testsupport::HttpRequestRecord& req) mutable {
    const QUrlQuery q(QUrl::fromEncoded(req.target).query());
    const QDate day = QDate::fromString(q.queryItemValue(QStringLiteral("hd")), QStringLiteral("yyyyMMdd"));
    pages.lngRaceID = day.isValid()
                          ? static_cast<qint32>(vt::ToSerial(day.year(), day.month(), day.day())) * 10000 +
                                q.queryItemValue(QStringLiteral("jcd")).toInt() * 100 +
                                q.queryItemValue(QStringLiteral("rno")).toInt()
                          : 0;
    return pages.Page(intPage).toUtf8();
  };
  return r;
}

class OddsSite {
 public:
  explicit OddsSite(
      testsupport::HttpTestServer::Transport transport = testsupport::HttpTestServer::Transport::Http)
      : server(transport) {
    SetSite(server.baseUrl());
    odds::OddsSession::SetRetryPause(50);
    Serve();
  }
  ~OddsSite() { odds::OddsSession::SetRetryPause(2000); }

  static void SetSite(const QString& address) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER,
                               basRegistry::kAppKey + QStringLiteral("\\Option"), basMenu::kSiteOfficial,
                               basRegistry::REG_SZ, address);
  }
  // Serves the pages as they are now (UTF-8).
  void Serve() {
    for (int p = 1; p <= 5; ++p) Serve(p, PageReply(pages, p));
  }
  void Serve(int intPage, const testsupport::HttpReply& reply) {
    server.setReply(kPagePaths[intPage - 1], reply);
  }
  int Requests(int intPage) const { return server.requestCount(kPagePaths[intPage - 1]); }
  // Once page p has been asked for, `then` runs (checked whenever events run).
  void After(int intPage, std::function<void()> then) {
    auto* t = new QTimer(&server);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, t, [this, t, intPage, then = std::move(then)] {
      if (Requests(intPage) == 0) return;
      t->stop();
      then();
    });
    t->start();
  }
  static testsupport::HttpReply Unavailable() {
    testsupport::HttpReply r;
    r.status = 503;
    r.reason = "Service Unavailable";
    r.body = "busy";
    return r;
  }

  SettingsSandbox sandbox;
  testsupport::OddsPages pages;
  testsupport::HttpTestServer server;
};

}  // namespace testing_odds
