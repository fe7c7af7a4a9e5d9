// The contact with the vendor's server, its notices window and the start-up
// contact, against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "data/basContact.h"
#include "data/basInformation.h"
#include "data/frmContact.h"
#include "data/frmInformation.h"
#include "data/uploadstatus.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "support/httptestserver.h"
#include "support/settings_sandbox.h"
#include "support/windowwatch.h"

namespace {

using testsupport::HttpReply;
using testsupport::HttpTestProxy;
using testsupport::HttpTestServer;
using testsupport::WhenShown;

const QString kDownload = basRegistry::kAppKey + QStringLiteral("\\Download");

const QByteArray kUpload =
    "2024/01/01,2024/03/31,5\n"
    "2024/01/02,2024/03/30,6\n"
    "202312,202404,3\n"
    "20232,20241,2\n"
    "1,2024/02/10,7\n"
    "2,202402,4\n";

// One message box as the hook saw it, kept so that tests can check its wording and its icon flag.
struct Message {
  QString text;
  qint32 buttons;
};

class ContactTest : public testing::Test {
 protected:
  // The contact works on global variables and registry options, so each test starts from the same
  // values here. The server address must be written before a test calls Contact, or the request
  // would not go to server_.
  void SetUp() override {
    SetOption(basContact::kServerAddressValue, server_.baseUrl());
    basData::lngUseDatabase = 1;
    basData::lngRunCount = 1;
    basData::intCheckServer = 1;
    basData::blnInfoShown = false;
    basData::ClearUploadRanges();
    basData::UploadList.clear();
    basData::intUploadCount = 0;
    // Answers each message box with OK at once. A real box would wait for a user and stall the
    // test.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.append({m, b});
      return vbOK;
    });
  }
  // The hook captures this fixture, so it has to go before the fixture is destroyed.
  void TearDown() override { frmMsgBox::SetHook({}); }

  // The two overloads pick the registry type from the argument: text is written as REG_SZ, a
  // number as REG_DWORD.
  void SetOption(const QString& name, const QString& value) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                               basRegistry::REG_SZ, value);
  }
  void SetOption(const QString& name, int value) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                               basRegistry::REG_DWORD, value);
  }
  // The default "(none)" lets a failed comparison tell a value that was not written from one
  // written wrongly.
  QString StoredLastInfo() const {
    return basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, kDownload, QStringLiteral("LastInfo"),
                                     QStringLiteral("(none)"))
        .toString();
  }
  // The notices contain Japanese text and are served in code page 932, so the contact has to
  // decode them before parsing.
  void ServeNotices(const QString& text) {
    server_.setFile(QStringLiteral("/info.txt"), vt::cp932::Encode(text));
  }
  static HttpReply Hanging() { return HttpReply::WithMode(HttpReply::Mode::NeverAnswer); }

  // Members are built in this order and destroyed in reverse, so the sandbox exists before the
  // server starts and before SetUp writes an option.
  SettingsSandbox sandbox_;
  HttpTestServer server_;
  QList<Message> messages_;
};

// Holds the values of kUpload after parsing. Months and terms are plain numbers such as 202312 and
// 20232, while race dates are day serials.
void ExpectRangesFilled() {
  EXPECT_EQ(basData::datUploadRace,
            (std::array<double, 2>{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 3, 31)}));
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{202312, 202404}));
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{20232, 20241}));
  EXPECT_EQ(basData::intUploadCount, 2);
}

void ExpectRangesZero() {
  EXPECT_EQ(basData::datUploadRace, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadRaceVersion, 0);
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadCount, 0);
}

TEST_F(ContactTest, FillsTheRangesFromTheServersList) {
  server_.setFile(QStringLiteral("/data/upload.txt"), kUpload);
  // The first flag asks for the update list and the second for the notices. With the second off,
  // /info.txt must not be requested at all.
  frmContact::Contact(true, false);
  ExpectRangesFilled();
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(server_.requestCount(QStringLiteral("/data/upload.txt")), 1);
  EXPECT_EQ(server_.requestCount(QStringLiteral("/info.txt")), 0);
  // Without the notices step the notices are not handled.
  EXPECT_FALSE(basData::blnInfoShown);
}

// Months from 1 to the largest Long and terms from the smallest: what the
// download dialog would list is no status list's; the list reads as one
// that cannot be read, without a message, as before a contact.
TEST_F(ContactTest, AListOfMonthsAndTermsNoListMayOfferIsRefused) {
  server_.setFile(QStringLiteral("/data/upload.txt"),
                  "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n1,2147483647,3\n"
                  "-2147483648,20241,2\n2,202402,4\n");
  // Values from an earlier contact show that a refused list clears the ranges. This differs from a
  // reply other than 200, which leaves them in place.
  basData::lngUploadKaisai = {202001, 202002};
  frmContact::Contact(true, false);
  ExpectRangesZero();
  EXPECT_TRUE(messages_.isEmpty());
}

struct ReplyCase {
  const char* name;
  int status;
  const char* reason;
  bool filled;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
class ContactReplyTest : public ContactTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ContactReplyTest, OnlyA200ReplyFillsTheRanges) {
  // Each case sends the same valid list in its body, so the status alone decides whether the
  // ranges are filled.
  HttpReply reply = HttpReply::Ok(kUpload);
  reply.status = GetParam().status;
  reply.reason = GetParam().reason;
  server_.setReply(QStringLiteral("/data/upload.txt"), reply);
  // Values of an earlier contact: another reply is an empty answer that
  // leaves them as they were.
  basData::lngUploadKaisai = {202001, 202002};
  basData::intUploadRaceVersion = 4;
  frmContact::Contact(true, false);
  if (GetParam().filled) {
    ExpectRangesFilled();
  } else {
    EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{202001, 202002}));
    EXPECT_EQ(basData::intUploadRaceVersion, 4);
    // Still the 0 from SetUp: the two entries in the body must not have been counted.
    EXPECT_EQ(basData::intUploadCount, 0);
  }
  EXPECT_TRUE(messages_.isEmpty());
}

// 203 belongs to the success class and is refused all the same, so a check for 2xx would fail
// here. An empty reason phrase must not matter.
INSTANTIATE_TEST_SUITE_P(Replies, ContactReplyTest,
                         testing::Values(ReplyCase{"200 OK", 200, "OK", true},
                                         ReplyCase{"200 without reason phrase", 200, "", true},
                                         ReplyCase{"404", 404, "Not Found", false},
                                         ReplyCase{"503", 503, "Service Unavailable", false},
                                         ReplyCase{"203", 203, "Non-Authoritative Information", false}),
                         [](const testing::TestParamInfo<ReplyCase>& p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so a label such as "200 OK" cannot be used and the index
                           // stands in.
                           return "case" + std::to_string(p.index);
                         });

TEST_F(ContactTest, StopButtonEndsTheContactWithItsMessage) {
  server_.setReply(QStringLiteral("/data/upload.txt"), Hanging());
  ServeNotices(QStringLiteral("2030/01/01,,1,1,never fetched\n"));
  QString caption, task;
  // Has to be set up before Contact is called, because Contact does not return until the contact
  // has ended.
  WhenShown(
      QStringLiteral("frmContact"),
      [&](QWidget* w) {
        caption = w->windowTitle();
        task = w->findChild<QLabel*>(QStringLiteral("lblTask"))->text();
        auto* stop = w->findChild<QPushButton*>(QStringLiteral("cmdStop"));
        EXPECT_EQ(stop->text(), QStringLiteral("中止"));
        stop->click();
        // The click is handled at once, so the button must already be disabled here, and a second
        // click cannot ask for the stop again.
        EXPECT_FALSE(stop->isEnabled());
      },
      300);
  QElapsedTimer t;
  t.start();
  frmContact::Contact(true, true);
  // The server never answers, so the quick return has to come from the button.
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(caption, QStringLiteral("アクセス実行中 . . ."));
  EXPECT_EQ(task, QStringLiteral("データ更新状況を確認中 . . ."));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text, QStringLiteral("サイトへのアクセスが中止されました。"));
  EXPECT_EQ(messages_[0].buttons, vbExclamation);
  // The notices were not fetched, but the notices window was still asked
  // (with an empty text: nothing to show).
  EXPECT_EQ(server_.requestCount(QStringLiteral("/info.txt")), 0);
  EXPECT_TRUE(basData::blnInfoShown);
  ExpectRangesZero();
}

TEST_F(ContactTest, CloseBoxAndEscapeActAsTheStopButton) {
  server_.setReply(QStringLiteral("/data/upload.txt"), Hanging());
  bool stillOpenAfterClose = false;
  WhenShown(
      QStringLiteral("frmContact"),
      [&](QWidget* w) {
        w->close();
        // Closing must be turned into a request to stop: the window refuses the close and stays up
        // until the contact itself has ended.
        stillOpenAfterClose = w->isVisible();
      },
      200);
  frmContact::Contact(true, false);
  EXPECT_TRUE(stillOpenAfterClose);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text, QStringLiteral("サイトへのアクセスが中止されました。"));

  // Without this the message of the first run would still be in the list, and the count of 1 below
  // would fail.
  messages_.clear();
  WhenShown(
      QStringLiteral("frmContact"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 200);
  frmContact::Contact(true, false);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text, QStringLiteral("サイトへのアクセスが中止されました。"));
}

TEST_F(ContactTest, ServerThatNeverAnswersEndsAfterTheContactTimeout) {
  // The option is in seconds: 1 gives a wait of about 1000 ms, of which at least 950 are demanded
  // below.
  SetOption(QStringLiteral("TimeoutContact"), 1);
  server_.setReply(QStringLiteral("/data/upload.txt"), Hanging());
  QElapsedTimer t;
  t.start();
  frmContact::Contact(true, false);
  // The clock's granularity is allowed below, a loaded machine above.
  EXPECT_GE(t.elapsed(), 1000 - 50);
  EXPECT_LT(t.elapsed(), 15000);
  ASSERT_EQ(messages_.size(), 1);
  // A failure while the list is checked puts a sentence about that step before the cause. Only the
  // start is compared, so text may follow.
  EXPECT_TRUE(messages_[0].text.startsWith(
      QStringLiteral("データ更新状況を確認中にエラーが発生しました。\r\n\r\n操作はタイムアウトしました。")))
      << messages_[0].text.toStdString();
  EXPECT_EQ(messages_[0].buttons, vbCritical);
  ExpectRangesZero();
}

TEST_F(ContactTest, FailureOfTheNoticesStepShowsTheCauseAlone) {
  server_.setFile(QStringLiteral("/data/upload.txt"), kUpload);
  // The list is served normally and the connection is dropped only for the notices. The ranges
  // from the first step must survive the failure of the second.
  server_.setReply(QStringLiteral("/info.txt"), HttpReply::WithMode(HttpReply::Mode::Drop));
  frmContact::Contact(true, true);
  ExpectRangesFilled();
  ASSERT_EQ(messages_.size(), 1);
  // The text begins with the cause itself, without the leading sentence that the list step adds.
  EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("サーバーとの接続が切断されました。")))
      << messages_[0].text.toStdString();
  EXPECT_EQ(messages_[0].buttons, vbCritical);
}

TEST_F(ContactTest, ProxyValueRoutesTheRequestsThroughTheProxy) {
  HttpTestProxy proxy;
  SetOption(QStringLiteral("Proxy"), proxy.hostPort());
  server_.setFile(QStringLiteral("/data/upload.txt"), kUpload);
  ServeNotices(QString());
  frmContact::Contact(true, true);
  ExpectRangesFilled();
  EXPECT_TRUE(messages_.isEmpty());
  // A proxy receives the full address of each request, so the recorded targets show that both
  // requests went through it, the list first and the notices second.
  EXPECT_EQ(proxy.targets(), (QList<QByteArray>{server_.url(QStringLiteral("/data/upload.txt")).toEncoded(),
                                                server_.url(QStringLiteral("/info.txt")).toEncoded()}));
}

// What the notices window showed.
struct SeenNotices {
  // The defaults are chosen so that a window that was never read is noticed: shown stays false,
  // and stopVisible stays true where the start-up test demands false.
  bool shown = false;
  QStringList dates, texts;
  QList<QColor> colours;
  QList<int> heights;  // twips; the header row first
  QString okText;
  bool stopVisible = true;
};
void ReadNotices(QWidget* w, SeenNotices* seen) {
  seen->shown = true;
  auto* grid = w->findChild<vt::FlexGrid*>(QStringLiteral("grdInfo"));
  // Heights include the header, so index 0 is the header and index 1 the first notice. The texts
  // below start after the fixed rows and are therefore one index lower.
  for (int r = 0; r < grid->Rows(); ++r) seen->heights << grid->RowHeight(r);
  for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
    seen->dates << grid->TextMatrix(r, 1);
    seen->texts << grid->TextMatrix(r, 2);
    // CellForeColor takes no position and reports on the current cell, so the cell has to be
    // selected first.
    grid->Select(r, 2);
    seen->colours << vt::ToQColor(grid->CellForeColor());
  }
  seen->okText = w->findChild<QPushButton*>(QStringLiteral("cmdContinue"))->text();
  // isVisible is true only while the window itself is on screen, so this must be read before a
  // button closes it.
  seen->stopVisible = w->findChild<QPushButton*>(QStringLiteral("cmdStop"))->isVisible();
}
void Click(QWidget* w, const char* name) { w->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

TEST_F(ContactTest, StartupContactWithCheckServer1FetchesAndShowsNewNotices) {
  basData::lngUploadKaisai = {1, 2};  // from an earlier contact: cleared first
  server_.setFile(QStringLiteral("/data/upload.txt"), kUpload);
  // The doubled backslash puts the two characters \n into the file, which the reader turns into a
  // line break inside the notice. The single \n ends the line of the file.
  ServeNotices(QStringLiteral(
      "2024/01/05 10:00,,1,1,データの配信時刻を変更しました。\\n詳しくはサイトをご覧ください。\n"
      "2005/01/01,,2,2,古いお知らせ\n"
      "2024/01/06,,2,2,<a href=\"x\">リンク</a>\n"));
  SeenNotices seen;
  WhenShown(QStringLiteral("frmInformation"), [&](QWidget* w) {
    ReadNotices(w, &seen);
    Click(w, "cmdContinue");
  });
  basModule::StartupContact();

  ExpectRangesFilled();
  EXPECT_TRUE(messages_.isEmpty());
  ASSERT_TRUE(seen.shown);
  // The notice of 2005 is left out as too old, even though no LastInfo was written by this test.
  EXPECT_EQ(seen.dates, (QStringList{QStringLiteral("2024/01/05"), QStringLiteral("2024/01/06")}));
  EXPECT_EQ(seen.texts,
            (QStringList{QStringLiteral("データの配信時刻を変更しました。\n詳しくはサイトをご覧ください。"),
                         QStringLiteral("<a href=\"x\">リンク</a>")}));
  // The notice with 1,1 is drawn in red and the one with 2,2 in black.
  EXPECT_EQ(seen.colours[0], QColor(204, 0, 0));
  EXPECT_EQ(seen.colours[1], QColor(0, 0, 0));
  // Each row fits its text: the notice of two lines stands higher.
  ASSERT_EQ(seen.heights.size(), 3);
  EXPECT_EQ(seen.heights[0], 300);
  // The margin of 150 twips is ten pixels at 96 dpi, where a pixel is 15 twips, so a rounding
  // difference does not pass for a second line.
  EXPECT_GT(seen.heights[1], seen.heights[2] + 150);
  EXPECT_GT(seen.heights[2], 300);
  EXPECT_EQ(seen.okText, QStringLiteral("OK"));
  EXPECT_FALSE(seen.stopVisible);
  EXPECT_TRUE(basData::blnInfoShown);
  // LastInfo takes the date of the newest notice. That notice has no time of day, so 00:00 is
  // stored.
  EXPECT_EQ(StoredLastInfo(), QStringLiteral("2024/01/06 00:00"));
}

TEST_F(ContactTest, StartupContactWithCheckServer2AsksNothing) {
  basData::intCheckServer = 2;
  // Leftovers of an earlier contact: the start-up must clear them even when it does not ask the
  // server.
  basData::datUploadRace = {45000, 45100};
  basData::intUploadSenshuVersion = 3;
  server_.setFile(QStringLiteral("/data/upload.txt"), kUpload);
  basModule::StartupContact();
  // Runs the event loop for a moment, so that a request started in the background would reach the
  // server before the count is read.
  QTest::qWait(100);
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(basData::datUploadRace, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadSenshuVersion, 0);
  EXPECT_FALSE(basData::blnInfoShown);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(ContactTest, NoticeTextWithTagsShowsLiterally) {
  const QString tags = QStringLiteral("<font color=red><b>重要</b></font> &amp; <script>x</script>");
  SeenNotices seen;
  QString rendered;
  WhenShown(QStringLiteral("frmInformation"), [&](QWidget* w) {
    ReadNotices(w, &seen);
    // What the grid paints: the cell's display text, drawn as plain text.
    auto* grid = w->findChild<vt::FlexGrid*>(QStringLiteral("grdInfo"));
    // Row 1 is the first notice below the header. The stored text and the displayed text are
    // compared separately, since markup could be interpreted on the way between them.
    rendered = grid->Model()->DisplayText(1, 2);
    Click(w, "cmdContinue");
  });
  EXPECT_TRUE(frmInformation::ShowForm(QStringLiteral("2030/01/01,,1,2,") + tags + u'\n', false));
  ASSERT_EQ(seen.texts.size(), 1);
  EXPECT_EQ(seen.texts[0], tags);
  EXPECT_EQ(rendered, tags);
}

// Covers the notices window as the download dialog uses it: the caller's window is hidden while
// the notices are up, and the return value says whether to go on.
TEST_F(ContactTest, DownloadModeStopKeepsTheDownloadWindowHidden) {
  QWidget download;
  download.setObjectName(QStringLiteral("frmDownload"));
  download.show();
  bool downloadVisibleDuring = true;
  SeenNotices seen;
  WhenShown(QStringLiteral("frmInformation"), [&](QWidget* w) {
    ReadNotices(w, &seen);
    // Has to be sampled inside the callback, as the notices window is gone once ShowForm returns.
    downloadVisibleDuring = download.isVisible();
    Click(w, "cmdStop");
  });
  EXPECT_FALSE(frmInformation::ShowForm(QStringLiteral("2030/01/01,3.1,1,1,新版\n"), true, &download));
  EXPECT_TRUE(seen.shown);
  // With the second argument true the button reads 続行 and the stop button is offered. With false
  // it reads OK and there is no stop button.
  EXPECT_EQ(seen.okText, QStringLiteral("続行"));
  EXPECT_TRUE(seen.stopVisible);
  EXPECT_FALSE(downloadVisibleDuring);
  EXPECT_FALSE(download.isVisible());
  // Stopping is still a handled notice.
  EXPECT_TRUE(basData::blnInfoShown);
  EXPECT_EQ(StoredLastInfo(), QStringLiteral("2030/01/01 00:00"));

  // The download window is still hidden from the stop above, so finding it visible afterwards
  // shows that this call brought it back.
  WhenShown(QStringLiteral("frmInformation"), [&](QWidget* w) { Click(w, "cmdContinue"); });
  EXPECT_TRUE(frmInformation::ShowForm(QStringLiteral("2030/01/01,3.1,1,1,新版\n"), true, &download));
  EXPECT_TRUE(download.isVisible());
}

TEST_F(ContactTest, NothingDueReturnsTrueAndRewritesLastInfo) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, kDownload, QStringLiteral("LastInfo"),
                             basRegistry::REG_SZ, QStringLiteral("2024/05/01 12:30"));
  bool shown = false;
  WhenShown(
      QStringLiteral("frmInformation"),
      [&](QWidget* w) {
        // Records an unwanted window and closes it, so that a failure is reported and the test
        // does not hang in it.
        shown = true;
        w->close();
      },
      0, 500);
  EXPECT_TRUE(frmInformation::ShowForm(QStringLiteral("2024/04/01,,1,1,既読\n"), false));
  // Gives a window that opens late the chance to appear before shown is checked.
  QTest::qWait(600);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(basData::blnInfoShown);
  // The newest notice moves LastInfo, here back to 2024/04/01.
  EXPECT_EQ(StoredLastInfo(), QStringLiteral("2024/04/01 00:00"));

  // An empty notice text keeps the value and writes it.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, kDownload, QStringLiteral("LastInfo"),
                             basRegistry::REG_SZ, QStringLiteral("not a date"));
  EXPECT_TRUE(frmInformation::ShowForm(QString(), false));
  // The stored text cannot be read as a date, so the default takes its place and is what gets
  // written.
  EXPECT_EQ(StoredLastInfo(), basInformation::kLastInfoDefault);
}

TEST_F(ContactTest, UnreadableNoticeFileIsReportedAndChangesNothing) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, kDownload, QStringLiteral("LastInfo"),
                             basRegistry::REG_SZ, QStringLiteral("2024/05/01 12:30"));
  // The second line has three fields where the first has five. One bad line refuses the whole
  // text, so the good notice before it is not shown either and does not move LastInfo.
  EXPECT_FALSE(frmInformation::ShowForm(QStringLiteral("2030/01/01,,1,1,a\n2030/01/02,,1\n"), true));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].buttons, vbCritical);
  // Unlike a stop by the user, a file that cannot be read does not count as notices handled.
  EXPECT_FALSE(basData::blnInfoShown);
  EXPECT_EQ(StoredLastInfo(), QStringLiteral("2024/05/01 12:30"));
}

}  // namespace
