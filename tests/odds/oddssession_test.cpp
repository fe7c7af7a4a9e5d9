// One fetch run against the official site on 127.0.0.1: the five requests
// with their headers, the status cells, the one repeat, the failures, a
// page of no data and a cancel.

#include "odds/oddssession.h"

#include <gtest/gtest.h>

#include "odds/odds_fixture.h"
#include "odds/odds_server.h"
#include "platform/cp932.h"
#include "support/raised.h"

namespace testing_odds {
namespace {

// Runs a whole download against a local test site and checks what the session asked for, showed
// and stored. Run starts DownloadOdds and returns once it has ended, with error number 0 when
// nothing was raised. Meanwhile SetStatusCell feeds `status`, the latest text of each of the two
// cells, and `steps`, all texts in the order they came; Completed only counts. A test therefore
// sets up the site's replies, and what is to change between requests, before it calls Run.
class OddsRun : public TicketListTest {
 protected:
  OddsRun() {
    session.lngOddsRaceID = RaceID();
    session.SetStatusCell = [this](int col, const QString& text) {
      status[static_cast<size_t>(col)] = text;
      steps << text;
    };
    session.Completed = [this] { ++completed; };
  }
  std::pair<qint32, QString> Run() {
    return testsupport::Raised([this] { session.DownloadOdds(card); });
  }

  OddsSite site;
  FakeRaceCard card;
  odds::OddsSession session;
  std::array<QString, 2> status;
  QStringList steps;
  int completed = 0;
};

TEST_F(OddsRun, AsksForTheFivePagesInOrderWithTheirHeaders) {
  // Page 1 in Shift-JIS, said so by the reply.
  site.pages.strCharset.clear();
  site.pages.lngRaceID = RaceID();
  site.Serve(1, testsupport::HttpReply::Ok(vt::cp932::Encode(site.pages.Page(1)), "text/html; charset=Shift_JIS"));
  ASSERT_EQ(Run().first, 0);

  const auto& requests = site.server.requests();
  ASSERT_EQ(requests.size(), 5);
  for (int p = 0; p < 5; ++p) {
    const testsupport::HttpRequestRecord& r = requests[p];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(QString::fromLatin1(r.target), kPagePaths[p] + u"?rno=7&jcd=04&hd=20240501"_s);
    // The six header lines in their order, the Referer the page's own address.
    QList<QByteArray> names;
    // Headers outside the six, such as Host, are left out. The names are compared in lower case
    // because HTTP gives their case no meaning, but their order counts.
    for (const auto& [name, value] : r.headers) {
      const QByteArray n = name.toLower();
      if (n == "accept" || n == "accept-language" || n == "connection" || n == "cache-control" ||
          n == "user-agent" || n == "referer") {
        names << n;
      }
    }
    EXPECT_EQ(names, (QList<QByteArray>{"accept", "accept-language", "connection", "cache-control", "user-agent",
                                        "referer"}));
    EXPECT_EQ(r.header("Accept"), "text/html, application/xhtml+xml, image/jxr, */*");
    EXPECT_EQ(r.header("Accept-Language"), "ja");
    EXPECT_EQ(r.header("Connection"), "Keep-Alive");
    EXPECT_EQ(r.header("Cache-Control"), "max-age=0");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0)");
    EXPECT_EQ(QString::fromLatin1(r.header("Referer")), site.server.baseUrl() + QString::fromLatin1(r.target));
  }
  // The texts of both cells are mixed here: the label goes to cell 0, the progress and then the
  // time to cell 1. Each of the five pages adds 20%.
  EXPECT_EQ(steps, (QStringList{u"取得中"_s, u"20%"_s, u"40%"_s, u"60%"_s, u"80%"_s, u"100%"_s, u"算出時刻"_s,
                                u"14時35分"_s}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(session.StillExecuting);
  EXPECT_EQ(session.facts.datShimekiri.value(), At(14, 30));
  EXPECT_EQ(Show(session.tables.Odds3Tan[0].Odds), u"12.3"_s);
  EXPECT_EQ(Show(session.tables.Odds3Tan[0].Ninki), u"1"_s);
  EXPECT_EQ(Show(session.tables.OddsFukusho[5].OddsMax), u"1.2"_s);
  EXPECT_GT(session.ritsu.dblTohyoTotal3Tan, 0);
}

// The pages of a run, and of the next run, go over the one connection the
// site keeps; a site that closes kept connections at once still gives
// every page.
TEST_F(OddsRun, ThePagesGoOverOneKeptConnection) {
  ASSERT_EQ(Run().first, 0);
  ASSERT_EQ(Run().first, 0);
  ASSERT_EQ(site.server.requests().size(), 10);
  EXPECT_EQ(site.server.connectionCount(), 1);
  // Every request, of the second run too, must have come over connection 0.
  for (const auto& r : site.server.requests()) EXPECT_EQ(r.connection, 0) << r.index;
}

TEST_F(OddsRun, EveryPageComesWhenTheSiteClosesKeptConnectionsAtOnce) {
  site.server.setIdleCloseMs(1);
  ASSERT_EQ(Run(), (std::pair<qint32, QString>{0, QString()}));
  EXPECT_EQ(completed, 1);
  // At least once, not exactly once: a page whose connection was closed under it may be asked for
  // again.
  for (int p = 1; p <= 5; ++p) EXPECT_GE(site.Requests(p), 1) << p;
  EXPECT_EQ(Show(session.tables.OddsFukusho[5].OddsMax), u"1.2"_s);
}

TEST_F(OddsRun, AsksOnceMoreAfterABusySite) {
  site.Serve(1, OddsSite::Unavailable());
  // After the first request for page 1 the normal pages are put back, so the repeat gets a good
  // answer. Five pages and one repeat make the six requests.
  site.After(1, [this] { site.Serve(); });
  ASSERT_EQ(Run(), (std::pair<qint32, QString>{0, QString()}));
  EXPECT_EQ(site.Requests(1), 2);
  EXPECT_EQ(site.server.requests().size(), 6);
  EXPECT_EQ(status[1], u"14時35分"_s);
}

TEST_F(OddsRun, ASecondBusyAnswerEndsTheRun) {
  site.Serve(1, OddsSite::Unavailable());
  // Only page 1 is put back, since serving all pages would also replace the busy answer of page 3.
  // The run's one repeat is spent on page 1, so page 3 is asked for once and its busy answer ends
  // the run.
  site.After(1, [this] { site.Serve(1, testing_odds::PageReply(site.pages, 1, "text/plain")); });
  site.Serve(3, OddsSite::Unavailable());
  const auto [number, text] = Run();
  EXPECT_EQ(number, vt::ErrNetwork);
  EXPECT_EQ(text, u"'公式レース情報サイト' からのデータ取得に失敗しました。"_s);
  EXPECT_EQ(site.Requests(3), 1);
  EXPECT_EQ(site.Requests(4), 0);
  // The label returns, but the time stays blank because no earlier update time was stored.
  EXPECT_EQ(status, (std::array<QString, 2>{u"算出時刻"_s, QString()}));
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(session.StillExecuting);
  // What was read before stays.
  EXPECT_EQ(Show(session.tables.Odds3Fuku[0].Odds), u"12.3"_s);
}

// Page 1 without odds, none yet or the race cancelled: no further page is
// asked for, and the session tells which.
TEST_F(OddsRun, APageOneWithoutOddsEndsTheRequestsAndSaysWhy) {
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled);
    // The same session and site serve both cases, so the request list and the counter start afresh
    // for each.
    site.server.clearRequests();
    site.pages.blnNoData = !cancelled;
    site.pages.blnCancelled = cancelled;
    site.Serve();
    completed = 0;
    ASSERT_EQ(Run().first, 0);
    EXPECT_EQ(site.server.requests().size(), 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(session.pageState, cancelled ? odds::OddsPageState::Cancelled : odds::OddsPageState::NoData);
    EXPECT_EQ(status, (std::array<QString, 2>{u"算出時刻"_s, u"14時35分"_s}));
    // The odds stay Empty, while the popularity ranks, computed at the end of the run, become
    // Null: the two kinds of missing value differ here.
    EXPECT_TRUE(session.tables.Odds3Tan[0].Odds.isEmpty());
    EXPECT_EQ(Show(session.tables.Odds3Tan[0].Ninki), u"null"_s);
    EXPECT_EQ(Show(session.ritsu.intTohyoJuni3Tan[0]), u"null"_s);
  }
  // A later page with odds must bring the state back, so neither outcome sticks to the session.
  site.pages.blnCancelled = false;
  site.Serve();
  ASSERT_EQ(Run().first, 0);
  EXPECT_EQ(session.pageState, odds::OddsPageState::Odds);
}

TEST_F(OddsRun, ANewRaceWithoutDataScratchesNoBoat) {
  // The race before had boat 2 scratched.
  site.pages.texts[odds::kTansho - 1][1] = u"欠場"_s;
  site.Serve();
  ASSERT_EQ(Run().first, 0);
  ASSERT_TRUE(session.facts.blnKetsujo[1]);

  site.pages = testsupport::OddsPages();
  site.pages.blnNoData = true;
  site.Serve();
  session.lngOddsRaceID = RaceID(8);
  // Tables and facts of the race before are cleared ahead of the run, because a page without data
  // brings no facts to overwrite them.
  session.InitOddsTable();
  session.ResetRaceFacts();
  // The ticket names boat 2, the boat scratched before. It must stay listed and stay a target.
  odds::AddTohyoFunaken(odds::kNirentan, 21, 1);
  ASSERT_EQ(Run().first, 0);
  EXPECT_EQ(session.facts.blnKetsujo, (std::array<bool, 6>{}));
  EXPECT_EQ(Listed(), QStringList{u"1:21*"_s});
}

TEST_F(OddsRun, ACertificateThatIsNotTrustedIsRefused) {
  OddsSite tls(testsupport::HttpTestServer::Transport::Https);
  const auto [number, text] = Run();
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.contains(u"証明書"_s)) << text.toStdString();
  // The run stops before any request is sent, so the server has recorded none.
  EXPECT_EQ(tls.server.requests().size(), 0);
  EXPECT_TRUE(session.blnDownloadError);
  // Not asked again, and the status cells stay as the run left them.
  EXPECT_EQ(status, (std::array<QString, 2>{u"取得中"_s, u"20%"_s}));
}

TEST_F(OddsRun, ACancelKeepsWhatWasReadAndComputesNothing) {
  // The time of an earlier update, which a cancelled run puts back into the status cell.
  session.facts.datOddsUpdate = At(14, 20);
  testsupport::HttpReply slow = testing_odds::PageReply(site.pages, 3, "text/plain");
  // The long delay keeps page 3 unanswered while the cancel, given on its request, takes effect.
  slow.delayMs = 5000;
  site.Serve(3, slow);
  site.After(3, [this] { session.CancelDownload(); });
  // A cancel is not an error: nothing is raised, and Completed is not called either.
  ASSERT_EQ(Run().first, 0);
  EXPECT_EQ(status, (std::array<QString, 2>{u"算出時刻"_s, u"14時20分"_s}));
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(session.StillExecuting);
  // The flag is taken back at the end, so that it does not cancel the next run.
  EXPECT_FALSE(session.blnCancelDownload);
  EXPECT_EQ(Show(session.tables.Odds3Tan[0].Odds), u"12.3"_s);
  EXPECT_EQ(Show(session.tables.Odds3Fuku[0].Odds), u"12.3"_s);
  // Ranks are worked out only after all pages are in, so even the tables already read have none.
  // Odds2Tan would have come with page 3.
  EXPECT_TRUE(session.tables.Odds3Tan[0].Ninki.isEmpty());
  EXPECT_TRUE(session.tables.Odds2Tan[0].Odds.isEmpty());
}

TEST(OddsUpdateText, ShowsNothingForNoTimeYet) {
  EXPECT_EQ(odds::FormatOddsUpdate(At(9, 5)), u"09時05分"_s);
  // Zero and Null both mean that no update has taken place.
  EXPECT_EQ(odds::FormatOddsUpdate(0.0), QString());
  EXPECT_EQ(odds::FormatOddsUpdate(vt::null), QString());
  // A stored time beyond every date (a damaged row) shows as none.
  EXPECT_EQ(odds::FormatOddsUpdate(1e308), QString());
  EXPECT_EQ(odds::FormatOddsUpdate(-1e308), QString());
}

}  // namespace
}  // namespace testing_odds
