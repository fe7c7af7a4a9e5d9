// The download of the association's public files against a local server
// serving the official layout: the plan of a range, a range downloaded and
// imported as the same files from disk, the faults of a server or a file
// (each with its reason, nothing partial kept), the interval and the
// back-off, redirects, conditional requests for today's files and for
// results with placeholders, and a download stopped midway and started
// again.

#include <gtest/gtest.h>


#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "common/basFileTimeStamp.h"
#include "platform/inettransfer.h"
#include "pubdata/pubfetch.h"
#include "pubdownload_fixture.h"
#include "support/lzhwriter.h"

namespace {

using namespace Qt::StringLiterals;
using pubdata::DownloadOutcome;
using testing_public::Calendar;
using testing_public::Days;
using testing_public::PublicDownloadTest;
using testsupport::HttpReply;

// --- The plan ---------------------------------------------------------------

struct HandbookCase {
  int y, m, d;
  const char* name;
};
void PrintTo(const HandbookCase& c, std::ostream* os) { *os << c.y << '-' << c.m << '-' << c.d; }
class HandbookNameTest : public testing::TestWithParam<HandbookCase> {};

TEST_P(HandbookNameTest, IsTheHandbookInForceOnTheDay) {
  const HandbookCase& c = GetParam();
  EXPECT_EQ(pubdata::HandbookNameOfDay(vt::ToSerial(c.y, c.m, c.d)), QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Days, HandbookNameTest,
    testing::Values(HandbookCase{2024, 7, 1, "fan2404.lzh"}, HandbookCase{2024, 12, 31, "fan2404.lzh"},
                    HandbookCase{2025, 1, 1, "fan2410.lzh"}, HandbookCase{2025, 6, 30, "fan2410.lzh"},
                    HandbookCase{2005, 1, 1, "fan0410.lzh"}, HandbookCase{2010, 3, 5, "fan0910.lzh"}));

QStringList Names(const std::vector<pubdata::PlannedFile>& plan) {
  QStringList names;
  for (const pubdata::PlannedFile& f : plan) names << f.name;
  return names;
}

TEST(PlanDownload, HandbooksFirstThenEachDaysProgramAndResultsAtTheOfficialAddresses) {
  pubdata::DownloadSettings s;
  const auto plan = pubdata::PlanDownload(vt::ToSerial(2024, 6, 30), vt::ToSerial(2024, 7, 1), {}, s,
                                          vt::ToSerial(2024, 8, 1));
  EXPECT_EQ(Names(plan), (QStringList{u"fan2310.lzh"_s, u"fan2404.lzh"_s, u"b240630.lzh"_s, u"k240630.lzh"_s,
                                      u"b240701.lzh"_s, u"k240701.lzh"_s}));
  EXPECT_EQ(plan[0].url.toString(),
            u"https://www.boatrace.jp/static_extra/pc_static/download/data/kibetsu/fan2310.lzh"_s);
  EXPECT_EQ(plan[2].url.toString(), u"https://www1.mbrace.or.jp/od2/B/202406/b240630.lzh"_s);
  EXPECT_EQ(plan[5].url.toString(), u"https://www1.mbrace.or.jp/od2/K/202407/k240701.lzh"_s);
}

TEST(PlanDownload, NothingBefore2005NorAfterTodayAndOnlyTheKindsAsked) {
  pubdata::DownloadSettings s;
  const double today = vt::ToSerial(2005, 1, 2);
  pubdata::DownloadKinds kinds;
  kinds.program = false;
  EXPECT_EQ(
      Names(pubdata::PlanDownload(vt::ToSerial(2004, 12, 30), vt::ToSerial(2005, 1, 9), kinds, s, today)),
      (QStringList{u"fan0410.lzh"_s, u"k050101.lzh"_s, u"k050102.lzh"_s}));
  EXPECT_TRUE(pubdata::PlanDownload(today + 1, today + 5, {}, s, today).empty());
  EXPECT_TRUE(
      pubdata::PlanDownload(vt::ToSerial(2001, 1, 1), vt::ToSerial(2004, 12, 31), {}, s, today).empty());
}

TEST(ReplaceSites, TakesSchemeHostAndPortAndKeepsThePaths) {
  pubdata::DownloadSettings s;
  s.handbookSite = u"https://www.boatrace.jp/mirror"_s;
  ASSERT_TRUE(pubdata::ReplaceSites(s, u"http://127.0.0.1:8080"_s));
  EXPECT_EQ(s.programSite, u"http://127.0.0.1:8080"_s);
  EXPECT_EQ(s.handbookSite, u"http://127.0.0.1:8080/mirror"_s);
  EXPECT_FALSE(pubdata::ReplaceSites(s, u"ftp://host"_s));
  EXPECT_FALSE(pubdata::ReplaceSites(s, u"127.0.0.1"_s));
}

TEST(ParseDownloadKinds, ReadsTheKindsAndRefusesOthers) {
  pubdata::DownloadKinds k;
  ASSERT_TRUE(pubdata::ParseDownloadKinds(u"K,fan"_s, &k));
  EXPECT_FALSE(k.program);
  EXPECT_TRUE(k.results);
  EXPECT_TRUE(k.handbook);
  EXPECT_FALSE(pubdata::ParseDownloadKinds(u"B,X"_s, &k));
  EXPECT_FALSE(pubdata::ParseDownloadKinds(QString(), &k));
}

// --- A range ------------------------------------------------------------------

TEST_F(PublicDownloadTest, ARangeImportsAsTheSameFilesFromDiskAndKeepsTheArchivesByTheirNames) {
  const testing_public::DownloadResult r = DownloadAll();

  EXPECT_EQ(r.download.fetched, static_cast<int>(site_.Names().size()));
  EXPECT_EQ(r.download.refused + r.download.missing, 0);
  testing_public::ExpectAllImported(r.import);
  EXPECT_FALSE(r.import.cancelled);
  testing_public::ExpectSameContents(Contents(), ImportedFromDisk());
  // The cache holds each archive under its official name, whole, and
  // nothing else.
  EXPECT_EQ(CacheNames(), site_.Names());
  for (const QString& name : site_.Names()) {
    QFile f(Cache() + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == site_.Bytes(name)) << name.toStdString();
  }
  // Politely: one user agent of ours on each request.
  for (const testsupport::HttpRequestRecord& q : server_.requests()) {
    EXPECT_EQ(q.header("User-Agent"), QByteArray("Vantorel/3.0.0"));
  }
  for (const vtgen::PublicDay& d : Days()) EXPECT_EQ(Held(d.date), u"2|2"_s);
}

TEST_F(PublicDownloadTest, AgainLaterAPastRangeHeldCompleteAsksNothing) {
  DownloadAll();
  server_.clearRequests();
  const testing_public::DownloadResult r = DownloadAll();
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(r.download.held, static_cast<int>(site_.Names().size()));
  EXPECT_EQ(pubdata::DownloadCounts(r.download), u"ダウンロード: 取得 0, 更新なし 0, 取得済み "_s +
                                                     QString::number(site_.Names().size()) +
                                                     u", なし 0, 取得できず 0"_s);
}

// The database's own record of a complete past day is enough: with the
// days imported from files on disk and an empty cache, nothing is asked.
TEST_F(PublicDownloadTest, APastDayHeldCompleteIsNotAskedForEvenWithAnEmptyCache) {
  testing_public::ExpectAllImported(Import(site_.WriteAll(NewFolder())));
  ASSERT_EQ(Held(First()), u"2|2"_s);
  const QString before = Contents();
  pubdata::DownloadKinds kinds;
  kinds.handbook = false;

  const testing_public::DownloadResult r = Download(First(), Last(), kinds);

  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(r.download.held, 2 * static_cast<int>(Days().size()));
  EXPECT_TRUE(CacheNames().isEmpty());
  EXPECT_EQ(Contents(), before);
}

TEST_F(PublicDownloadTest, ADayWithoutFilesIsListedAsMissingAndIsNoFailure) {
  const double day = Days()[2].date;
  server_.removeReply(testsupport::PublicSite::PathOf(B(day)));
  server_.removeReply(testsupport::PublicSite::PathOf(K(day)));

  const testing_public::DownloadResult r = DownloadAll();

  EXPECT_EQ(r.download.missing, 2);
  EXPECT_FALSE(pubdata::AnyRefused(r.download, r.import));
  const std::vector<pubdata::SummaryRow> rows = pubdata::DownloadRows(r.download);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].file, B(day));
  EXPECT_EQ(rows[0].result, u"ありません"_s);
  EXPECT_TRUE(rows[0].reason.contains(u"レースのない日"_s)) << rows[0].reason.toStdString();
  EXPECT_EQ(Held(day), QString());
  EXPECT_EQ(Held(Days()[3].date), u"2|2"_s);
}

// --- Faults -------------------------------------------------------------------

struct FaultCase {
  const char* label;
  HttpReply (*reply)(const QByteArray& archive, const QString& otherServer);
  const char16_t* reason;  // part of the reason reported
  qint64 deadlineMs = 0;   // > 0: the bound of a whole request, else the fixture's
  int timeoutSeconds = 0;  // > 0: a short time-out without a byte, else the fixture's
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class DownloadFaultTest : public PublicDownloadTest, public testing::WithParamInterface<FaultCase> {
 protected:
  testsupport::HttpTestServer other_;
};

TEST_P(DownloadFaultTest, IsReportedWithItsReasonAndNothingOfItIsKept) {
  const double day = Days()[1].date;
  other_.setFile(u"/elsewhere.lzh"_s, site_.Bytes(K(day)));
  pubdata::DownloadSettings s = Settings();
  if (GetParam().deadlineMs > 0) s.deadlineMs = GetParam().deadlineMs;
  double from = First(), to = Last();
  pubdata::DownloadKinds kinds;
  if (GetParam().timeoutSeconds > 0) {
    // A short time-out would end any request a loaded machine answers late:
    // the other files come first with the fixture's time-out (the day's
    // results not there yet), then the results alone meet the short one.
    server_.removeReply(testsupport::PublicSite::PathOf(K(day)));
    ASSERT_EQ(Download(First(), Last()).download.refused, 0);
    s.timeoutSeconds = GetParam().timeoutSeconds;
    from = to = day;
    kinds.program = kinds.handbook = false;
  }
  site_.Serve(K(day), GetParam().reply(site_.Bytes(K(day)), other_.url(u"/elsewhere.lzh"_s).toString()));

  const testing_public::DownloadResult r = Download(from, to, kinds, &s);

  ASSERT_EQ(r.download.refused, 1);
  const std::vector<pubdata::SummaryRow> rows = pubdata::DownloadRows(r.download);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].file, K(day));
  EXPECT_EQ(rows[0].result, u"取得できません"_s);
  EXPECT_TRUE(rows[0].reason.contains(QString::fromUtf16(GetParam().reason))) << rows[0].reason.toStdString();
  EXPECT_TRUE(pubdata::AnyRefused(r.download, r.import));
  // Nothing of it in the cache, no half file; the day holds its program only,
  // and the files after it came.
  EXPECT_FALSE(CacheNames().contains(K(day)));
  EXPECT_EQ(CacheNames().size(), site_.Names().size() - 1);
  EXPECT_EQ(Held(day), u"2|0"_s);
  EXPECT_EQ(Held(Days()[2].date), u"2|2"_s);
  EXPECT_EQ(other_.requestCount(), 0);
}

QByteArray Cut(const QByteArray& a) { return a.left(a.size() * 2 / 3); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFaultTest,
    testing::Values(FaultCase{"HtmlPage",
                              [](const QByteArray&, const QString&) {
                                return HttpReply::Ok(
                                    "<!DOCTYPE html><html><body>メンテナンス中</body></html>", "text/html");
                              },
                              u"HTML のページ"},
                    FaultCase{"HtmlPageWithoutItsType",
                              [](const QByteArray&, const QString&) {
                                return HttpReply::Ok("\r\n<html><body>error</body></html>",
                                                     "application/octet-stream");
                              },
                              u"HTML のページ"},
                    FaultCase{"TruncatedArchive",
                              [](const QByteArray& a, const QString&) {
                                return HttpReply::Ok(Cut(a), "application/x-lzh");
                              },
                              u"届いた圧縮ファイルが壊れています: ファイルが途中で切れています。"},
                    FaultCase{"DamagedArchive",
                              [](const QByteArray& a, const QString&) {
                                return HttpReply::Ok(vtgen::FlipBitInBody(a, 0.9), "application/x-lzh");
                              },
                              u"届いた圧縮ファイルが壊れています"},
                    FaultCase{"RedirectToAnotherServer",
                              [](const QByteArray&, const QString& other) {
                                HttpReply r;
                                r.status = 302;
                                r.reason = "Found";
                                r.addHeader("Location", other.toLatin1());
                                return r;
                              },
                              u"別のサーバーへのリダイレクトには従いません。"},
                    FaultCase{"LargerThanAnyRealFile",
                              [](const QByteArray&, const QString&) {
                                HttpReply r = HttpReply::WithMode(HttpReply::Mode::Generated);
                                r.generatedSize = 5 * 1024 * 1024;
                                return r;
                              },
                              u"応答が大きすぎる"},
                    FaultCase{"BodyThatNeverEnds",
                              [](const QByteArray&, const QString&) {
                                return HttpReply::WithMode(HttpReply::Mode::Endless);
                              },
                              u"応答が大きすぎる"},
                    FaultCase{"ServerThatStopsAnswering",
                              [](const QByteArray& a, const QString&) {
                                return HttpReply::WithMode(HttpReply::Mode::NeverEnds, a);
                              },
                              u"タイムアウト", 0, 1},
                    // A byte at a time, each well within the time-out without
                    // progress: only the bound of the whole request ends it.
                    FaultCase{"ServerThatTrickles",
                              [](const QByteArray& a, const QString&) {
                                HttpReply r = HttpReply::Ok(a, "application/x-lzh");
                                r.chunkSize = 1;
                                r.chunkDelayMs = 100;
                                return r;
                              },
                              u"応答に時間がかかりすぎる", 2500},
                    FaultCase{"ServerThatNeverAnswers",
                              [](const QByteArray&, const QString&) {
                                return HttpReply::WithMode(HttpReply::Mode::NeverAnswer);
                              },
                              u"タイムアウト", 0, 1},
                    FaultCase{"ConnectionClosedMidBody",
                              [](const QByteArray& a, const QString&) {
                                return HttpReply::WithMode(HttpReply::Mode::DropMidBody, a);
                              },
                              u"接続が切断されました"},
                    FaultCase{"Forbidden",
                              [](const QByteArray&, const QString&) {
                                HttpReply r = HttpReply::Ok("no");
                                r.status = 403;
                                r.reason = "Forbidden";
                                return r;
                              },
                              u"サーバーが受信を拒みました (403 Forbidden)"}),
    [](const testing::TestParamInfo<FaultCase>& p) { return p.param.label; });

// --- Politeness ---------------------------------------------------------------

// The server's own times: from the end of each reply to the next request.
TEST_F(PublicDownloadTest, TheIntervalSeparatesTheEndOfEachRequestFromTheNextStart) {
  pubdata::DownloadSettings s = Settings();
  s.intervalMs = 120;
  Download(First(), First() + 1, {}, &s);

  const QList<testsupport::HttpRequestRecord>& q = server_.requests();
  ASSERT_EQ(q.size(), 5);  // the handbook of June, two days
  for (qsizetype i = 1; i < q.size(); ++i) {
    ASSERT_GE(q[i - 1].repliedMs, 0);
    EXPECT_GE(q[i].receivedMs - q[i - 1].repliedMs, 120) << "request " << i;
  }
}

// The HTTP date of the program's clock, `seconds` on.
QByteArray HttpDateFromNow(int seconds) {
  return QLocale::c()
             .toString(vt::CurrentDateTime().toUTC().addSecs(seconds), u"ddd, dd MMM yyyy HH:mm:ss"_s)
             .toLatin1() +
         " GMT";
}

struct BackoffCase {
  const char* label;
  int status;
  QByteArray reason;
  QByteArray (*retryAfter)() = nullptr;  // the server's Retry-After, none when null
  int ceilingMs = 200;                   // the back-off's ceiling
  qint64 firstWait = 60, secondWait = 120;  // the least waits before the two requests again
};
void PrintTo(const BackoffCase& c, std::ostream* os) { *os << c.label; }
class BackoffTest : public PublicDownloadTest, public testing::WithParamInterface<BackoffCase> {};

TEST_P(BackoffTest, AServerErrorSlowsTheRequestsDownAndTheFileIsAskedAgain) {
  pubdata::DownloadSettings s = Settings();
  s.intervalMs = 20;
  s.backoffMs = 60;
  s.maxBackoffMs = GetParam().ceilingMs;
  const double day = First();
  HttpReply busy = HttpReply::Ok("busy");
  busy.status = GetParam().status;
  busy.reason = GetParam().reason;
  if (GetParam().retryAfter != nullptr) busy.addHeader("Retry-After", GetParam().retryAfter());
  HttpReply good = HttpReply::Ok(site_.Bytes(B(day)), "application/x-lzh");
  good.addHeader("Last-Modified", testsupport::kPublishedAt);
  server_.setReplies(testsupport::PublicSite::PathOf(B(day)), {busy, busy, good});

  const testing_public::DownloadResult r = Download(day, day, {}, &s);

  EXPECT_EQ(r.download.refused, 0);
  EXPECT_EQ(site_.Asked(B(day)), 3);
  EXPECT_EQ(Held(day), u"2|2"_s);
  // The waits after the errors double from the back-off, and the pace
  // comes back down towards the interval, never below it.
  const QList<testsupport::HttpRequestRecord>& q = server_.requests();
  std::vector<qint64> gaps;
  for (qsizetype i = 1; i < q.size(); ++i) gaps.push_back(q[i].receivedMs - q[i - 1].repliedMs);
  ASSERT_EQ(gaps.size(), 4u);  // fan2310, b x3, k
  EXPECT_GE(gaps[1], GetParam().firstWait);
  EXPECT_GE(gaps[2], GetParam().secondWait);
  EXPECT_GE(gaps[3], 60);
  for (qint64 g : gaps) EXPECT_GE(g, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackoffTest,
    testing::Values(BackoffCase{"ServiceUnavailable", 503, "Service Unavailable"},
                    BackoffCase{"TooManyRequests", 429, "Too Many Requests"},
                    // Far beyond any wait, and beyond a 64-bit count of
                    // milliseconds: the ceiling.
                    BackoffCase{"RetryAfterHuge", 503, "Service Unavailable",
                                [] { return QByteArray("99999999999999999999999999"); }, 300, 300, 300},
                    BackoffCase{"RetryAfterOverflowingMilliseconds", 503, "Service Unavailable",
                                [] { return QByteArray("92233720368547760"); }, 300, 300, 300},
                    // A second after the program's clock, in the date form.
                    BackoffCase{"RetryAfterDate", 429, "Too Many Requests", [] { return HttpDateFromNow(1); },
                                5000, 1000, 1000},
                    BackoffCase{"RetryAfterGarbage", 503, "Service Unavailable",
                                [] { return QByteArray("-7 or so"); }}),
    [](const testing::TestParamInfo<BackoffCase>& p) { return p.param.label; });

struct RetryAfterCase {
  const char* label;
  const char* value;
  qint64 ms;
};
void PrintTo(const RetryAfterCase& c, std::ostream* os) { *os << c.label; }
class RetryAfterTest : public testing::TestWithParam<RetryAfterCase> {};

TEST_P(RetryAfterTest, IsReadInBothFormsAndHeldToTheCeiling) {
  const QDateTime now(QDate(2026, 10, 21), QTime(7, 27, 0), Qt::UTC);
  EXPECT_EQ(pubdata::RetryAfterMs(QString::fromLatin1(GetParam().value), now, 120000), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfterTest,
    testing::Values(RetryAfterCase{"Seconds", " 90 ", 90000}, RetryAfterCase{"Zero", "0", 0},
                    RetryAfterCase{"BeyondTheCeiling", "121", 120000},
                    RetryAfterCase{"LargestSigned", "9223372036854775807", 120000},
                    RetryAfterCase{"Huge", "184467440737095516160000", 120000},
                    RetryAfterCase{"Date", "Wed, 21 Oct 2026 07:28:00 GMT", 60000},
                    RetryAfterCase{"DateBeyondTheCeiling", "Thu, 22 Oct 2026 07:28:00 GMT", 120000},
                    RetryAfterCase{"DatePast", "Wed, 21 Oct 2026 07:00:00 GMT", 0},
                    RetryAfterCase{"Negative", "-5", -1}, RetryAfterCase{"Fraction", "1.5", -1},
                    RetryAfterCase{"Words", "soon", -1}, RetryAfterCase{"Empty", "", -1},
                    RetryAfterCase{"BrokenDate", "Wed, 32 Oct 2026 07:28:00 GMT", -1}),
    [](const testing::TestParamInfo<RetryAfterCase>& p) { return p.param.label; });

TEST_F(PublicDownloadTest, AServerErrorThatLastsRefusesTheFileAfterTheRetries) {
  pubdata::DownloadSettings s = Settings();
  s.retries = 2;
  const double day = First();
  HttpReply busy = HttpReply::Ok("busy");
  busy.status = 503;
  busy.reason = "Service Unavailable";
  site_.Serve(K(day), busy);

  const testing_public::DownloadResult r = Download(day, day, {}, &s);

  EXPECT_EQ(site_.Asked(K(day)), 3);
  ASSERT_EQ(pubdata::DownloadRows(r.download).size(), 1u);
  EXPECT_EQ(pubdata::DownloadRows(r.download)[0].reason,
            u"サーバーがエラーを返し続けたため、受信できません (503 Service Unavailable)。"_s);
  EXPECT_EQ(Held(day), u"2|0"_s);
}

TEST_F(PublicDownloadTest, ASiteThatStaysDownEndsTheDownloadAfterAFewFailures) {
  pubdata::DownloadSettings s = Settings();
  // Nothing listens there: every connection is refused.
  s.programSite = s.handbookSite = u"http://127.0.0.1:1"_s;
  const testing_public::DownloadResult r = Download(First(), Last(), {}, &s);
  EXPECT_EQ(r.download.refused, 5);
  EXPECT_EQ(r.download.files.size(), 5u);
  EXPECT_EQ(r.download.stopped, u"公式サイトとの通信に続けて失敗したため、ダウンロードを中止しました。"_s);
  EXPECT_TRUE(pubdata::AnyRefused(r.download, r.import));
  EXPECT_TRUE(CacheNames().isEmpty());
}

// Redirects: followed on the same server, five at most.
struct RedirectCase {
  int hops;
  bool fetched;
};
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.hops << " redirects"; }
class RedirectTest : public PublicDownloadTest, public testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, AreFollowedOnTheSameServerFiveAtMost) {
  const double day = First();
  const int hops = GetParam().hops;
  for (int i = 0; i < hops; ++i) {
    HttpReply r;
    r.status = i % 2 == 0 ? 302 : 301;
    r.reason = "Moved";
    r.addHeader("Location", i + 1 == hops ? QByteArray("/final.lzh") : "/r" + QByteArray::number(i + 1));
    if (i == 0) {
      site_.Serve(B(day), r);
    } else {
      server_.setReply(u"/r"_s + QString::number(i), r);
    }
  }
  server_.setFile(u"/final.lzh"_s, site_.Bytes(B(day)));

  pubdata::DownloadKinds kinds;
  kinds.results = kinds.handbook = false;
  const testing_public::DownloadResult r = Download(day, day, kinds);

  EXPECT_EQ(server_.requestCount(u"/final.lzh"_s), GetParam().fetched ? 1 : 0);
  EXPECT_EQ(r.download.fetched, GetParam().fetched ? 1 : 0);
  EXPECT_EQ(CacheNames().contains(B(day)), GetParam().fetched);
  if (!GetParam().fetched) {
    ASSERT_EQ(pubdata::DownloadRows(r.download).size(), 1u);
    EXPECT_TRUE(pubdata::DownloadRows(r.download)[0].reason.startsWith(
        u"サーバーからのリダイレクトに従えませんでした。"_s));
  }
}

INSTANTIATE_TEST_SUITE_P(Hops, RedirectTest,
                         testing::Values(RedirectCase{1, true}, RedirectCase{5, true},
                                         RedirectCase{6, false}));

// A site that moves to its secure address on the same host is followed
// there (another port with it); from https back to http is not.
TEST_F(PublicDownloadTest, ARedirectToHttpsOnTheSameHostIsFollowedAndNeverBackToHttp) {
  struct Trust {
    Trust() { vt::InetTransfer::SetExtraCaCertificatesForTest({testsupport::HttpTestServer::Certificate()}); }
    ~Trust() { vt::InetTransfer::SetExtraCaCertificatesForTest({}); }
  } trust;
  testsupport::HttpTestServer secure(testsupport::HttpTestServer::Transport::Https);
  const double day = First();
  auto moved = [](const QUrl& to) {
    HttpReply r;
    r.status = 301;
    r.reason = "Moved Permanently";
    return r.addHeader("Location", to.toEncoded());
  };
  secure.setFile(u"/b.lzh"_s, site_.Bytes(B(day)));
  site_.Serve(B(day), moved(secure.url(u"/b.lzh"_s)));
  secure.setReply(u"/k.lzh"_s, moved(server_.url(u"/plain.lzh"_s)));
  server_.setFile(u"/plain.lzh"_s, site_.Bytes(K(day)));
  site_.Serve(K(day), moved(secure.url(u"/k.lzh"_s)));

  pubdata::DownloadKinds kinds;
  kinds.handbook = false;
  const testing_public::DownloadResult r = Download(day, day, kinds);

  EXPECT_EQ(secure.requestCount(u"/b.lzh"_s), 1);
  EXPECT_EQ(r.download.fetched, 1);
  EXPECT_TRUE(CacheNames().contains(B(day)));
  EXPECT_EQ(secure.requestCount(u"/k.lzh"_s), 1);
  EXPECT_EQ(server_.requestCount(u"/plain.lzh"_s), 0);
  ASSERT_EQ(pubdata::DownloadRows(r.download).size(), 1u);
  EXPECT_EQ(pubdata::DownloadRows(r.download)[0].file, K(day));
  EXPECT_TRUE(pubdata::DownloadRows(r.download)[0].reason.startsWith(
      u"サーバーからのリダイレクトに従えませんでした。"_s));
  EXPECT_EQ(Held(day), u"2|0"_s);
}

// --- Conditional requests -------------------------------------------------------

// Today's files are asked again, and fetched only when the server has a newer one.
TEST_F(PublicDownloadTest, TodaysFilesAreFetchedAgainOnlyWhenTheServerHasANewerOne) {
  const double today = Last();
  SetNow(today, 22);
  DownloadAll();
  ASSERT_EQ(Held(today), u"2|2"_s);
  const QString before = Contents();

  server_.clearRequests();
  const testing_public::DownloadResult same = DownloadAll();
  // Only today's two files were asked, each with the time of the cached one.
  ASSERT_EQ(server_.requestCount(), 2);
  for (const testsupport::HttpRequestRecord& q : server_.requests()) {
    EXPECT_EQ(q.header("If-Modified-Since"), testsupport::kPublishedAt);
    EXPECT_EQ(q.status, 304);
  }
  EXPECT_EQ(same.download.unchanged, 2);
  EXPECT_EQ(same.download.fetched, 0);
  EXPECT_EQ(Contents(), before);

  // A newer program of today (a racer replaced at midday).
  vtgen::PublicDay newer = Days().back();
  pubdata::ProgramRace& race = newer.program.venues.front().races.front();
  race.deadlineMinute = (race.deadlineMinute + 5) % 60;
  site_.PublishProgram(newer.program, "Thu, 04 Jul 2024 04:16:00 GMT");
  server_.clearRequests();
  const testing_public::DownloadResult changed = DownloadAll();
  EXPECT_EQ(changed.download.fetched, 1);
  EXPECT_EQ(changed.download.unchanged, 1);
  EXPECT_EQ(site_.Served(B(today)), 1);
  QFile f(Cache() + B(today));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll() == site_.Bytes(B(today)));
  // Its time is the server's, for the next request.
  EXPECT_EQ(basFileTimeStamp::GetFileTimeStamp(Cache() + B(today), 2, false),
            vt::ToSerial(2024, 7, 4) + (4 * 3600 + 16 * 60) / 86400.0);
}

// A server that answers a conditional request in full: its Last-Modified
// tells that nothing is newer, and the cached file stays.
TEST_F(PublicDownloadTest, AFullReplyNoNewerThanTheCachedFileLeavesIt) {
  const double today = Last();
  SetNow(today, 22);
  DownloadAll();
  const QByteArray kept = site_.Bytes(K(today));
  HttpReply full = HttpReply::Ok(vtgen::MakeLzh("K240704.TXT", "other"), "application/x-lzh");
  full.addHeader("Last-Modified", testsupport::kPublishedAt);
  full.conditional = false;
  site_.Serve(K(today), full);

  const testing_public::DownloadResult r = DownloadAll();

  EXPECT_EQ(r.download.unchanged, 2);
  QFile f(Cache() + K(today));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll() == kept);
}

// Results whose venues were placeholders leave the day incomplete: asked
// again (conditionally) until the complete file comes, then no more.
TEST_F(PublicDownloadTest, ResultsWithAPlaceholderAreAskedAgainUntilComplete) {
  const vtgen::PublicDay& d = Days()[1];
  pubdata::ResultFile pending = d.results;
  pending.venues.front().placeholder = true;
  pending.venues.front().races.clear();
  site_.PublishResults(pending, "Fri, 28 Jun 2024 11:00:00 GMT");

  DownloadAll();
  EXPECT_EQ(Held(d.date), u"2|0"_s);

  server_.clearRequests();
  const testing_public::DownloadResult again = DownloadAll();
  EXPECT_EQ(server_.requestCount(), 1);
  EXPECT_EQ(site_.Asked(K(d.date)), 1);
  EXPECT_EQ(server_.requests()[0].status, 304);
  EXPECT_EQ(again.download.unchanged, 1);
  EXPECT_EQ(Held(d.date), u"2|0"_s);

  site_.PublishResults(d.results, "Fri, 28 Jun 2024 13:00:00 GMT");
  server_.clearRequests();
  const testing_public::DownloadResult complete = DownloadAll();
  EXPECT_EQ(complete.download.fetched, 1);
  EXPECT_EQ(site_.Served(K(d.date)), 1);
  EXPECT_EQ(Held(d.date), u"2|2"_s);

  server_.clearRequests();
  DownloadAll();
  EXPECT_EQ(server_.requestCount(), 0);
}

// --- Resume -------------------------------------------------------------------

// A stop midway, then the same range again: the same database and cache as
// one run, and no whole file fetched twice.
TEST_F(PublicDownloadTest, AStoppedDownloadGoesOnWhereItStopped) {
  Other whole;
  testsupport::HttpTestServer server2;
  testsupport::PublicSite site2(server2);
  site2.PublishCalendar(Calendar(), Days());
  {
    pubdata::DownloadSettings s = Settings();
    s.programSite = s.handbookSite = site2.Url();
    QTemporaryDir cache;
    testing_public::SilentDownloadProgress progress;
    pubdata::PublicDownloader dl(whole.db, s, cache.path(), progress);
    dl.Run(First(), Last(), {});
  }

  // No file the cache held whole is fetched again. (The request a stop
  // gave up may have been answered all the same: the server's count of a
  // file kept is taken with every request the stopped run sent.)
  QHash<QString, int> kept;
  auto keep = [&] {
    server_.takeWhatHasCome();
    kept.clear();
    for (const QString& name : CacheNames()) kept.insert(name, site_.Served(name));
  };
  for (int cancelAt : {4, 11}) {
    const testing_public::DownloadResult stopped = DownloadAll(nullptr, cancelAt);
    EXPECT_TRUE(stopped.download.cancelled) << cancelAt;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
      EXPECT_EQ(site_.Served(it.key()), it.value()) << it.key().toStdString();
    }
    keep();
  }
  const testing_public::DownloadResult rest = DownloadAll();
  EXPECT_FALSE(rest.download.cancelled);
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
    EXPECT_EQ(site_.Served(it.key()), it.value()) << it.key().toStdString();
  }
  EXPECT_EQ(CacheNames(), site_.Names());
  testing_public::ExpectSameContents(Contents(), vtgen::RaceDatabaseContents(whole.db));
}

// A run killed between the fetch and the import left whole files in the
// cache that the database does not hold: they are imported, not fetched.
TEST_F(PublicDownloadTest, CachedFilesTheDatabaseLacksAreImportedWithoutBeingFetched) {
  QDir().mkpath(Cache());
  for (const QString& path : site_.WriteAll(Cache())) {
    basFileTimeStamp::SetFileTimeStamp(path, vt::ToSerial(2024, 7, 1) + 0.5, 2);
  }
  // And a half-received file.
  QFile part(Cache() + B(First()) + u".part"_s);
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.write("half");
  part.close();

  const testing_public::DownloadResult r = DownloadAll();

  EXPECT_EQ(site_.ServedTwice(), QStringList());
  for (const QString& name : site_.Names()) EXPECT_EQ(site_.Served(name), 0) << name.toStdString();
  EXPECT_EQ(r.download.fetched, 0);
  testing_public::ExpectAllImported(r.import);
  testing_public::ExpectSameContents(Contents(), ImportedFromDisk());
  EXPECT_EQ(CacheNames(), site_.Names());
}

// --- Ranges -------------------------------------------------------------------

TEST_F(PublicDownloadTest, TheRangesRunFromTheNewestDayHeldOrTheLastMonth) {
  const double today = Last() + 6;
  EXPECT_EQ(pubdata::DefaultDownloadRange(db(), today).from, today - 29);
  EXPECT_EQ(pubdata::UpdateRange(db(), today).from, today - 29);
  EXPECT_TRUE(pubdata::HoldsNoRace(db()));

  // The second-last day's results with a placeholder.
  const vtgen::PublicDay& open = Days()[Days().size() - 2];
  pubdata::ResultFile pending = open.results;
  pending.venues.front().placeholder = true;
  pending.venues.front().races.clear();
  site_.PublishResults(pending);
  DownloadAll();

  EXPECT_FALSE(pubdata::HoldsNoRace(db()));
  const pubdata::DateRange dialog = pubdata::DefaultDownloadRange(db(), today);
  EXPECT_EQ(dialog.from, Last() + 1);
  EXPECT_EQ(dialog.to, today);
  // The update asks again from the day still incomplete.
  const pubdata::DateRange update = pubdata::UpdateRange(db(), today);
  EXPECT_EQ(update.from, open.date);
  EXPECT_EQ(update.to, today);
  // Held up to today: today again.
  EXPECT_EQ(pubdata::DefaultDownloadRange(db(), Last()).from, Last());
}

}  // namespace
