// The download of the association's public files as the user runs it, on
// the offscreen platform, against a local server named in the settings: the
// days and kinds chosen, the progress window with the file, the counts and
// the time left, what came reported, "中止" midway, the eve-edition database
// refused, and the offer after start-up to a database without races.

#include "pubdata/frmPublicDownload.h"

#include <gtest/gtest.h>


#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/listview.h"
#include "pubdownload_fixture.h"
#include "support/settings_sandbox.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using testing_public::Days;
using testsupport::HttpReply;

class PublicDownloadWindowTest : public testing_public::PublicDownloadTest {
 protected:
  void SetUp() override {
    PublicDownloadTest::SetUp();
    SetText(pubdata::kProgramSiteValue, site_.Url());
    SetText(pubdata::kHandbookSiteValue, site_.Url());
    SetNumber(pubdata::kIntervalValue, 1);
    SetNumber(pubdata::kTimeoutValue, 30);
    basData::strFolderData = cache_.path() + u'/';
    basData::RaceDatabase = db();
    basData::lngUseDatabase = 1;
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_ << m;
      buttons_ << b;
      return answers_.isEmpty() ? vbOK : answers_.takeFirst();
    });
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    basData::RaceDatabase = vt::Database();
    PublicDownloadTest::TearDown();
  }
  static void SetText(const QString& name, const QString& value) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                               basRegistry::REG_SZ, value);
  }
  static void SetNumber(const QString& name, qint64 value) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                               basRegistry::REG_DWORD, value);
  }

  // The selection as the user leaves it: the range shown, then the one
  // chosen (none: as offered) and the kinds; then "ダウンロード".
  void Choose(double from, double to, bool handbooks = true) {
    testsupport::WhenShown(u"frmPublicDownloadSelect"_s, [this, from, to, handbooks](QWidget* w) {
      auto* dtpFrom = w->findChild<QDateEdit*>(u"dtpFrom"_s);
      auto* dtpTo = w->findChild<QDateEdit*>(u"dtpTo"_s);
      offered_ = {vt::ToSerial(dtpFrom->date()), vt::ToSerial(dtpTo->date())};
      for (const char16_t* name : {u"chkProgram", u"chkResults", u"chkHandbook"}) {
        kindsOffered_ << w->findChild<QCheckBox*>(QString::fromUtf16(name))->isChecked();
      }
      dtpFrom->setDate(vt::SerialToDate(from));
      dtpTo->setDate(vt::SerialToDate(to));
      w->findChild<QCheckBox*>(u"chkHandbook"_s)->setChecked(handbooks);
      w->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
  }
  // The command, with the report read and closed whenever it shows.
  void RunCommand() {
    WithReport([] { frmPublicDownload::DownloadCommand(nullptr); });
  }
  // `run`, with the report read and closed whenever it shows.
  template <class Run>
  void WithReport(Run run) {
    testsupport::WindowAnswerer answer(u"frmPublicImportReport"_s, [this](QWidget* w) {
      ++reports_;
      reportTitle_ = w->windowTitle();
      reportText_ = w->findChild<QLabel*>(u"lblInformation"_s)->text();
      const auto* list = w->findChild<vt::ListView*>(u"lvwList"_s);
      for (int i = 1; i <= list->ItemCount(); ++i) {
        rows_ << list->ItemText(i) + u'|' + list->SubItem(i, 1) + u'|' + list->SubItem(i, 2);
      }
      w->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    run();
  }

  SettingsSandbox sandbox_;
  QStringList messages_;
  QList<qint32> buttons_, answers_;
  pubdata::DateRange offered_;
  QList<bool> kindsOffered_;
  int reports_ = 0;
  QString reportTitle_, reportText_;
  QStringList rows_;
};

TEST_F(PublicDownloadWindowTest, ARangeChosenComesInAndAMessageBoxSaysWhat) {
  const double today = Last() + 6;
  Choose(First(), Last());
  RunCommand();

  // Offered: the last 30 days (nothing held), every kind.
  EXPECT_EQ(offered_.from, today - 29);
  EXPECT_EQ(offered_.to, today);
  EXPECT_EQ(kindsOffered_, (QList<bool>{true, true, true}));
  EXPECT_EQ(reports_, 0) << reportText_.toStdString();
  ASSERT_EQ(messages_.size(), 1) << messages_.join(u'\n').toStdString();
  EXPECT_TRUE(
      messages_[0].startsWith(u"公式データをダウンロードして取り込みました。\r\nダウンロード: 取得 "_s +
                              QString::number(site_.Names().size()) + u", "_s))
      << messages_[0].toStdString();
  EXPECT_EQ(buttons_[0], vbOKOnly | vbInformation);
  EXPECT_EQ(CacheNames(), site_.Names());
  for (const vtgen::PublicDay& d : Days()) EXPECT_EQ(Held(d.date), u"2|2"_s);

  // Next time the range starts after the newest day held.
  Choose(Last() + 1, today);
  messages_.clear();
  RunCommand();
  EXPECT_EQ(offered_.from, Last() + 1);
}

// The days of a range after today are never asked for, and the report
// says so and why.
TEST_F(PublicDownloadWindowTest, TheDaysCutFromTheRangeAreToldWithWhy) {
  const double today = Last() + 6;
  pubdata::DownloadKinds kinds;
  kinds.results = kinds.handbook = false;
  WithReport([&] { frmPublicDownload::ShowForm(today, today + 2, kinds); });

  EXPECT_EQ(server_.requestCount(), 1);
  EXPECT_EQ(site_.Asked(B(today)), 1);
  ASSERT_EQ(reports_, 1) << messages_.join(u'\n').toStdString();
  const QString cut = vt::FormatDate(today + 1, u"yyyy/mm/dd"_s) + u"～"_s +
                      vt::FormatDate(today + 2, u"yyyy/mm/dd"_s) + u" は、今日 ("_s +
                      vt::FormatDate(today, u"yyyy/mm/dd"_s) + u") より後のため取得しません。"_s;
  EXPECT_TRUE(reportText_.split(u'\n').contains(cut)) << reportText_.toStdString();
}

// While it works the window shows the file, "n/N　(p%)", the files left and
// the time left; a file missing and one refused are reported.
TEST_F(PublicDownloadWindowTest, TheWindowShowsItsProgressAndTheReportNamesWhatDidNotCome) {
  const double day = Days()[1].date;
  const QString b = B(day), k = K(day);
  server_.removeReply(testsupport::PublicSite::PathOf(b));
  site_.Serve(k, HttpReply::Ok("<html>maintenance</html>", "text/html"));
  // A slow file, to look at the window meanwhile.
  const QString slowName = B(Days()[2].date);
  HttpReply slow = HttpReply::Ok(site_.Bytes(slowName), "application/x-lzh");
  slow.delayMs = 1500;
  site_.Serve(slowName, slow);
  QStringList shown;
  testsupport::WhenShown(u"frmPublicDownload"_s, [&shown, slowName](QWidget* w) {
    // Looked at once it waits for the slow file.
    auto* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, w, [&shown, slowName, w, poll] {
      const QString current = w->findChild<QLabel*>(u"lblCurrent"_s)->text();
      if (current != u"ダウンロード中: "_s + slowName) return;
      poll->stop();
      shown << w->windowTitle() << current << w->findChild<QLabel*>(u"lblPercent"_s)->text()
            << w->findChild<QLabel*>(u"lblLeft"_s)->text();
    });
    poll->start(10);
  });
  Choose(First(), Last(), false);
  RunCommand();

  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown[0], u"公式データのダウンロード中 . . ."_s);
  EXPECT_EQ(shown[1], u"ダウンロード中: "_s + B(Days()[2].date));
  // Two days of two files settled, of all the days' files.
  const int total = 2 * static_cast<int>(Days().size());
  EXPECT_EQ(shown[2],
            u"4/"_s + QString::number(total) + u"　("_s + QString::number(4 * 100 / total) + u"%)"_s);
  EXPECT_TRUE(shown[3].startsWith(u"残り "_s + QString::number(total - 4) + u" ファイル　あと約 "_s))
      << shown[3].toStdString();

  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  ASSERT_EQ(reports_, 1);
  EXPECT_EQ(reportTitle_, u"公式データのダウンロード結果"_s);
  EXPECT_TRUE(reportText_.startsWith(u"公式データをダウンロードしました。\nダウンロード: 取得 "_s))
      << reportText_.toStdString();
  EXPECT_TRUE(reportText_.endsWith(u"次の '2' 個のファイルは取得または取り込みができませんでした。"_s));
  ASSERT_EQ(rows_.size(), 2);
  EXPECT_TRUE(rows_[0].startsWith(b + u"|ありません|公式サイトにありません"_s)) << rows_[0].toStdString();
  EXPECT_EQ(rows_[1], k + u"|取得できません|圧縮ファイルの代わりに HTML のページが届きました。"_s);
  EXPECT_EQ(Held(day), QString());
}

// "中止" while a file is under way: what came stays, nothing half received
// is kept, and the next download goes on from there.
TEST_F(PublicDownloadWindowTest, StopMidwayKeepsWhatCameAndTheNextDownloadGoesOn) {
  const QString late = B(Days()[2].date);
  HttpReply slow = HttpReply::Ok(site_.Bytes(late), "application/x-lzh");
  slow.addHeader("Last-Modified", testsupport::kPublishedAt);
  slow.delayMs = 2000;
  site_.Serve(late, slow);
  testsupport::WhenShown(
      u"frmPublicDownload"_s, [](QWidget* w) { w->findChild<QPushButton*>(u"cmdStop"_s)->click(); }, 400);
  Choose(First(), Last());
  RunCommand();

  ASSERT_EQ(reports_, 1);
  EXPECT_TRUE(reportText_.startsWith(u"公式データのダウンロードは中止されました。"_s))
      << reportText_.toStdString();
  EXPECT_FALSE(CacheNames().contains(late));
  for (const QString& name : CacheNames()) EXPECT_FALSE(name.contains(u".part"_s)) << name.toStdString();

  // The files kept whole are not fetched again. (The request the stop gave
  // up may have been answered all the same: the counts are taken with
  // every request the stopped run sent.)
  server_.takeWhatHasCome();
  QHash<QString, int> kept;
  for (const QString& name : CacheNames()) kept.insert(name, site_.Served(name));
  site_.Publish(late, site_.Bytes(late));
  Choose(First(), Last());
  messages_.clear();
  RunCommand();
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
    EXPECT_EQ(site_.Served(it.key()), it.value()) << it.key().toStdString();
  }
  EXPECT_EQ(CacheNames(), site_.Names());
  testing_public::ExpectSameContents(Contents(), ImportedFromDisk());
}

TEST_F(PublicDownloadWindowTest, TheEveEditionDatabaseTakesNoPublicFiles) {
  basData::lngUseDatabase = 2;
  RunCommand();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"'前夜版データベース' の使用中は、公式データを取り込めません。"_s));
  EXPECT_EQ(server_.requestCount(), 0);
}

// --- The offer after start-up -------------------------------------------------

TEST_F(PublicDownloadWindowTest, AnEmptyDatabaseIsOfferedTheDownloadUntilTheUserDeclinesForGood) {
  // "いいえ", and ask again next time.
  answers_ = {vbNo, vbYes};
  frmPublicDownload::OfferAtStart(nullptr);
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].startsWith(u"データベースにレースのデータがありません。"_s));
  EXPECT_EQ(buttons_[0], vbYesNo | vbInformation);
  EXPECT_EQ(messages_[1], u"次回の起動時にも、公式データのダウンロードを確認しますか？"_s);

  // "いいえ" for good: not asked again.
  messages_.clear();
  answers_ = {vbNo, vbNo};
  frmPublicDownload::OfferAtStart(nullptr);
  EXPECT_EQ(messages_.size(), 2);
  messages_.clear();
  frmPublicDownload::OfferAtStart(nullptr);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(PublicDownloadWindowTest, TheOfferAcceptedOpensTheDownloadAndADatabaseWithRacesIsNotAsked) {
  answers_ = {vbYes};
  Choose(First(), Last());
  frmPublicDownload::OfferAtStart(nullptr);
  EXPECT_EQ(reports_, 0);
  EXPECT_EQ(Held(Last()), u"2|2"_s);

  messages_.clear();
  frmPublicDownload::OfferAtStart(nullptr);
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
