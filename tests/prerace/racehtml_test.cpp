/*
 * Drives the download of race pages against a test HTTP server, with settings in a sandbox. The
 * fixture points the official site option at the server, registers a reply for each page path and
 * has the source read its options. A test then calls DownloadRaceHtml, which leaves the page text
 * and its cache file name in the source; SaveRaceHtml and DeleteRaceHtml then act on that file.
 * The server's request count tells whether a page came from the network or from the cache. The
 * remaining tests cover decoding, refused pages, failed replies, stopping and the proxy.
 */
#include "prerace/racehtml.h"
#include "data/sitepage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>
#include <ostream>

#include "common/basAPI.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prerace/racepages.h"
#include "support/httptestserver.h"
#include "support/preracepages.h"
#include "support/raised.h"
#include "support/settings_sandbox.h"

using namespace Qt::StringLiterals;

namespace {

using prerace::RaceHtmlSource;
using testsupport::HttpReply;
using testsupport::Raised;

// Appears as hd=20240501 in the requests and as the eight digits after the letter in cache file
// names.
const double kPageDay = vt::ToSerial(2024, 5, 1);
// Replies are registered under the bare path; the requests add rno, jcd and hd as a query.
const QString kResultPath = u"/owpc/pc/race/raceresult"_s;
const QString kBeforePath = u"/owpc/pc/race/beforeinfo"_s;

// Writing the option is not enough: the source takes it up in ApplyOptions, so a test that changes
// one calls that again.
void SetOption(const QString& name, const QString& value) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s, name,
                             basRegistry::REG_SZ, value);
}

class RaceHtmlTest : public testing::Test {
 protected:
  // The site option has to be written before ApplyOptions, or the source would not ask the test
  // server.
  RaceHtmlTest() {
    SetOption(basMenu::kSiteOfficial, server.baseUrl());
    server.setReply(kResultPath, testsupport::PageOfRaceAsked(testsupport::RaceResultPage(), "text/html"));
    server.setReply(kBeforePath, testsupport::PageOfRaceAsked(testsupport::BeforeInfoPage(), "text/html"));
    source.ApplyOptions();
  }
  // Cache names are a letter for the kind of page, the day, and venue and race in two digits each:
  // K202405010403.htm is the result page of 2024-05-01, venue 4, race 3.
  QString Cached(const QString& name) const { return QDir(basAPI::GetTempFolder()).filePath(name); }

  // Declared first, so it is in place before the server and the source are built and goes away
  // after them.
  SettingsSandbox sandbox;
  testsupport::HttpTestServer server;
  RaceHtmlSource source;
};

TEST_F(RaceHtmlTest, AsksForThePageWithTheSixHeadersInOrder) {
  // Venue 4 and race 3 differ so that a swap would show; the query pads the venue (jcd=04) but not
  // the race (rno=3).
  source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  ASSERT_EQ(server.requests().size(), 1);
  const auto& r = server.requests()[0];
  EXPECT_EQ(r.target, "/owpc/pc/race/raceresult?rno=3&jcd=04&hd=20240501");
  const QList<QByteArray> names{"Accept",        "Accept-Language", "Connection",
                                "Cache-Control", "User-Agent",      "Referer"};
  // Keeps just the six headers under test, in order of arrival, so that others such as Host don't
  // matter. Names are compared without case, as HTTP treats them.
  QList<QPair<QByteArray, QByteArray>> seen;
  for (const auto& h : r.headers)
    for (const QByteArray& n : names)
      if (h.first.compare(n, Qt::CaseInsensitive) == 0) seen.append(h);
  // Must stop the test on failure, since the lines below index up to seen[5].
  ASSERT_EQ(seen.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(seen[i].first.toLower(), names[i].toLower());
  EXPECT_EQ(seen[4].second, "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0)");
  // The referer is the race index of the same venue and day, without a race number.
  EXPECT_EQ(seen[5].second, (server.baseUrl() + u"/owpc/pc/race/raceindex?jcd=04&hd=20240501"_s).toUtf8());
  EXPECT_EQ(source.strHtmlFile, Cached(u"K202405010403.htm"_s));
  EXPECT_TRUE(source.strHtml.contains(u"スタート情報"_s));
}

TEST_F(RaceHtmlTest, ASavedPageIsReadFromTheCacheWithoutARequest) {
  // Asked for under one page kind here and under another below; both map to the same C file.
  source.DownloadRaceHtml(prerace::kPageZenhanBeforeInfo, kPageDay, 4, 7);
  source.SaveRaceHtml();
  const QString file = Cached(u"C202405010407.htm"_s);
  ASSERT_TRUE(QFile::exists(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_TRUE(vt::cp932::Decode(bytes).contains(u"調整重量"_s));  // Shift-JIS on disk

  // The race's own page of race 7 is the same file.
  source.DownloadRaceHtml(prerace::kPageBeforeInfo, kPageDay, 4, 7);
  // Still one request: the second download was served by the file that SaveRaceHtml wrote.
  EXPECT_EQ(server.requestCount(), 1);
  prerace::BeforeInfoTable t;
  // Parsing the text read back shows that it survived the trip through Shift-JIS.
  EXPECT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(source.strHtml), 2, t));
  EXPECT_EQ(t.boats[5].TenjiTime.value(), 686);
}

TEST_F(RaceHtmlTest, AnUnreadablePageIsDeletedAndFetchedAgain) {
  source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  source.SaveRaceHtml();
  // Takes no name: it removes the file of the page last downloaded. Were the file left, the next
  // download would read it and the count would stay at 1.
  source.DeleteRaceHtml();
  EXPECT_FALSE(QFile::exists(Cached(u"K202405010403.htm"_s)));
  source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  EXPECT_EQ(server.requestCount(), 2);
}

struct CharsetCase {
  QByteArray contentType;
  // How the test encodes the body; it has to agree with the charset in contentType.
  bool blnShiftJis;
};
void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.contentType.toStdString(); }
class RaceHtmlCharset : public RaceHtmlTest, public testing::WithParamInterface<CharsetCase> {};

TEST_P(RaceHtmlCharset, ThePageIsDecodedByItsDeclaredCharset) {
  testsupport::RaceResultPage result;
  // The page must name the race asked for below, or the download would refuse it as another
  // race's.
  result.lngRaceID = basFunction::MakeRaceID(kPageDay, 4, 3);
  const QString page = result.Page();
  // The same text goes out in either encoding, so one expectation serves both cases.
  const QByteArray bytes = GetParam().blnShiftJis ? vt::cp932::Encode(page) : page.toUtf8();
  server.setReply(kResultPath, HttpReply::Ok(bytes, GetParam().contentType));
  source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  prerace::InputZenhan z;
  z.Teiban = 1;
  int chakujun = 0;
  EXPECT_TRUE(prerace::ReadRaceResult(sitepage::Page(source.strHtml), z, chakujun));
  EXPECT_EQ(z.Kimarite.value(), 1);
}

INSTANTIATE_TEST_SUITE_P(Charsets, RaceHtmlCharset,
                         testing::Values(CharsetCase{"text/html; charset=UTF-8", false},
                                         CharsetCase{"text/html; charset=Shift_JIS", true}));

TEST_F(RaceHtmlTest, AFailedReplyIsANetworkErrorAndNothingIsCached) {
  server.setReply(kResultPath, HttpReply{.status = 503, .reason = "Service Unavailable", .body = "busy"});
  const auto [number, text] =
      Raised([&] { source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3); });
  // Raised hands back the error's number and text, so both can be checked after the throw.
  EXPECT_EQ(number, vt::ErrNetwork);
  // The raised text is only the cause; NetworkErrorText builds the full message for the user from
  // it.
  EXPECT_EQ(prerace::NetworkErrorText(text),
            u"ファイルのダウンロード中にエラーが発生しました。\r\n'公式レース情報サイト' "
            u"からのデータ取得に失敗しました。"
            u"\r\n\r\n※注意\r\nSG競走等ではサイトが混雑するため、[ネット入力] が実行できない\r\n"
            u"場合があります。実行できない場合は、手動で入力してください。"_s);
  // SaveRaceHtml is not called here, so this shows that the failed download itself leaves no file.
  EXPECT_FALSE(QFile::exists(Cached(u"K202405010403.htm"_s)));
}

// HTTP allows an empty reason phrase, so success has to be judged by the status 200 alone.
TEST_F(RaceHtmlTest, AStatusLineWithoutAReasonPasses) {
  testsupport::RaceResultPage result;
  result.lngRaceID = basFunction::MakeRaceID(kPageDay, 4, 3);
  server.setReply(kResultPath, HttpReply{.status = 200, .reason = "", .body = result.Page().toUtf8()});
  source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  EXPECT_EQ(source.strHtml, result.Page());
}

// A page of another race or day, or one whose menu names a race the check
// cannot place (a day out of range), fetched or cached, is unusable: the
// page error and why. Such a page is never kept in the cache, and one an
// earlier version kept there is deleted once read.
struct OtherPageCase {
  const char* label;
  // Sent as UTF-8 by the server and later written as Shift-JIS into the cache file, so one text
  // tests both ways in.
  QString strPage;
  // The second line of the error text, after the line common to both cases.
  const char16_t* why;
};
void PrintTo(const OtherPageCase& c, std::ostream* os) { *os << c.label; }
class RaceHtmlOtherPage : public RaceHtmlTest, public testing::WithParamInterface<OtherPageCase> {};

// A before-info page of venue 4 on kPageDay. The test asks for race 7, so race 6 gives a wrong
// page and race 7 a right one that a case can then spoil.
testsupport::BeforeInfoPage PageOfRace(int intRace) {
  testsupport::BeforeInfoPage page;
  page.lngRaceID = basFunction::MakeRaceID(kPageDay, 4, intRace);
  return page;
}

TEST_P(RaceHtmlOtherPage, IsAPageErrorAndNeverCached) {
  const QString file = Cached(u"C202405010407.htm"_s);
  const QString text = u"'公式レース情報サイト' から別のレースのページが返されました。\r\n"_s +
                       QString::fromUtf16(GetParam().why);
  server.setReply(kBeforePath, HttpReply::Ok(GetParam().strPage.toUtf8(), "text/html"));
  EXPECT_EQ(Raised([&] { source.DownloadRaceHtml(prerace::kPageBeforeInfo, kPageDay, 4, 7); }),
            std::make_pair(static_cast<int>(vt::ErrPage), text));
  // Saving after a refused download must do nothing, even though a page did arrive.
  source.SaveRaceHtml();
  EXPECT_FALSE(QFile::exists(file)) << "a page not the race's is not kept";

  // As an earlier version kept it: read from the cache, refused, deleted.
  {
    // Written by hand, in the cache's encoding, because SaveRaceHtml would not store such a page.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vt::cp932::Encode(GetParam().strPage));
  }
  EXPECT_EQ(Raised([&] { source.DownloadRaceHtml(prerace::kPageBeforeInfo, kPageDay, 4, 7); }),
            std::make_pair(static_cast<int>(vt::ErrPage), text));
  EXPECT_EQ(server.requestCount(), 1) << "the second from the cache";
  EXPECT_FALSE(QFile::exists(file));

  // The race's own page is asked for, read and kept.
  server.setReply(kBeforePath, testsupport::PageOfRaceAsked(testsupport::BeforeInfoPage(), "text/html"));
  source.DownloadRaceHtml(prerace::kPageBeforeInfo, kPageDay, 4, 7);
  // The second request proves that the refused file was gone; otherwise it would have been read
  // again.
  EXPECT_EQ(server.requestCount(), 2);
  source.SaveRaceHtml();
  EXPECT_TRUE(QFile::exists(file));
}

// The two cases fail for different reasons. The first page names a race, but 6 instead of 7, and
// the message says which. In the second, every hd becomes 99991231, so no race can be read from
// the page at all.
INSTANTIATE_TEST_SUITE_P(
    Pages, RaceHtmlOtherPage,
    testing::Values(OtherPageCase{"another race", PageOfRace(6).Page(), u"別のレース (2024年05月01日 平和島 6R) のページです。"},
                    OtherPageCase{"a day out of range",
                                  PageOfRace(7).Page().replace(u"hd=20240501"_s, u"hd=99991231"_s),
                                  u"ページにレースが記されていません。"}));

TEST_F(RaceHtmlTest, StopDuringTheRequestCancels) {
  // With no answer ever coming, only Stop can end the request.
  server.setReply(kResultPath, HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
  // Fires while DownloadRaceHtml is still waiting, which works only because that wait keeps the
  // event loop running.
  QTimer::singleShot(100, [this] { source.Stop(); });
  const auto [number, text] =
      Raised([&] { source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3); });
  EXPECT_EQ(number, vt::ErrCancel);
  EXPECT_EQ(text, u"ネット入力が中止されました。"_s);
  // Stopped before the next request: none is made.
  server.clearRequests();
  // The stop outlasts the call it interrupted. This path has a working reply, so the count of 0
  // below is due to the stop and not to the server.
  EXPECT_EQ(Raised([&] { source.DownloadRaceHtml(prerace::kPageBeforeInfo, kPageDay, 4, 7); }).first,
            vt::ErrCancel);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RaceHtmlTest, TheProxyOptionRoutesTheRequest) {
  testsupport::HttpTestProxy proxy;
  SetOption(u"Proxy"_s, proxy.hostPort());
  source.ApplyOptions();
  source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  ASSERT_EQ(proxy.targets().size(), 1);
  // A proxy is sent the whole URL, with scheme and host before the path, so only the end is
  // compared.
  EXPECT_TRUE(proxy.targets()[0].endsWith("/owpc/pc/race/raceresult?rno=3&jcd=04&hd=20240501"));
}

TEST_F(RaceHtmlTest, AProxyThatIsNoHostAndPortIsRefusedAndNothingIsFetched) {
  // Has the form of an address, but "port" is not a number.
  SetOption(u"Proxy"_s, u"host:port"_s);
  // Both calls are inside, so the test holds whichever of them raises the error.
  const auto [number, text] = Raised([&] {
    source.ApplyOptions();
    source.DownloadRaceHtml(prerace::kPageRaceResult, kPageDay, 4, 3);
  });
  EXPECT_EQ(number, vt::ErrNetwork);
  EXPECT_TRUE(text.startsWith(u"プロキシ サーバーの指定が正しくありません。"_s)) << text.toStdString();
  // A bad proxy must not make the source fall back to a direct connection.
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_FALSE(QFile::exists(Cached(u"K202405010403.htm"_s)));
}

}  // namespace
