// The final odds in the public download's dialog, on the offscreen
// platform, against a local server named in the settings: the kind chosen
// with its odds kinds, the requests and the time told before anything is
// asked, the odds stored, the report of a page refused, and "中止" midway.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "oddsdownload_fixture.h"
#include "platform/listview.h"
#include "pubdata/frmPublicDownload.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using testing_odds_download::FinalPages;
using testsupport::HttpReply;

class OddsDownloadWindowTest : public testing_odds_download::OddsDownloadTest {
 protected:
  void SetUp() override {
    OddsDownloadTest::SetUp();
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                               basMenu::kSiteOfficial, basRegistry::REG_SZ, server_.baseUrl());
    for (const auto& [name, value] : {std::pair{pubdata::kIntervalValue, 1}, {pubdata::kTimeoutValue, 2}}) {
      basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                                 basRegistry::REG_DWORD, value);
    }
    basData::strFolderData = dir_.path() + u'/';
    basData::RaceDatabase = db_;
    basData::lngUseDatabase = 1;
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_ << m;
      buttons_ << b;
      return answers_.isEmpty() ? vbOK : answers_.takeFirst();
    });
    a_ = AddRace(kDay1, 4, 1);
    b_ = AddRace(kDay2, 4, 2);
    site_.Publish(a_, FinalPages(1));
    site_.Publish(b_, FinalPages(2));
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    basData::RaceDatabase = vt::Database();
    OddsDownloadTest::TearDown();
  }

  // The selection: the days, no file, the final odds of `kinds` (bet kinds
  // left checked); then "ダウンロード".
  void Choose(std::initializer_list<int> chosen) {
    // A copy: the dialog shows after this returns.
    testsupport::WhenShown(u"frmPublicDownloadSelect"_s,
                           [this, kinds = std::vector<int>(chosen)](QWidget* w) {
                             w->findChild<QDateEdit*>(u"dtpFrom"_s)->setDate(vt::SerialToDate(kDay1));
                             w->findChild<QDateEdit*>(u"dtpTo"_s)->setDate(vt::SerialToDate(kDay2));
                             for (const char16_t* name : {u"chkProgram", u"chkResults", u"chkHandbook"}) {
                               w->findChild<QCheckBox*>(QString::fromUtf16(name))->setChecked(false);
                             }
                             auto* odds = w->findChild<QCheckBox*>(u"chkOdds"_s);
                             oddsOffered_ = odds->isChecked();
                             kindEnabledBefore_ = w->findChild<QCheckBox*>(u"chkOddsKind4"_s)->isEnabled();
                             odds->setChecked(true);
                             for (int k = 1; k <= 7; ++k) {
                               auto* chk = w->findChild<QCheckBox*>(u"chkOddsKind%1"_s.arg(k));
                               kindTexts_ << chk->text();
                               EXPECT_TRUE(chk->isEnabled());
                               EXPECT_GE(chk->width(), chk->sizeHint().width()) << chk->text().toStdString();
                               chk->setChecked(std::find(kinds.begin(), kinds.end(), k) != kinds.end());
                             }
                             w->findChild<QPushButton*>(u"cmdOK"_s)->click();
                           });
  }
  void RunCommand() {
    testsupport::WindowAnswerer answer(u"frmPublicImportReport"_s, [this](QWidget* w) {
      ++reports_;
      reportText_ = w->findChild<QLabel*>(u"lblInformation"_s)->text();
      const auto* list = w->findChild<vt::ListView*>(u"lvwList"_s);
      for (int i = 1; i <= list->ItemCount(); ++i) {
        rows_ << list->ItemText(i) + u'|' + list->SubItem(i, 1) + u'|' + list->SubItem(i, 2);
      }
      w->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    frmPublicDownload::DownloadCommand(nullptr);
  }

  qint32 a_ = 0, b_ = 0;
  QStringList messages_;
  QList<qint32> buttons_, answers_;
  bool oddsOffered_ = true, kindEnabledBefore_ = true;
  QStringList kindTexts_;
  int reports_ = 0;
  QString reportText_;
  QStringList rows_;
};

TEST_F(OddsDownloadWindowTest, TheOddsChosenAreToldBeforehandThenStoredAndTheCountsShown) {
  Choose({odds::kSanrentan, odds::kTansho, odds::kFukusho});
  RunCommand();

  EXPECT_FALSE(oddsOffered_);
  EXPECT_FALSE(kindEnabledBefore_);
  EXPECT_EQ(kindTexts_,
            (QStringList{u"2連単"_s, u"2連複"_s, u"拡連複"_s, u"3連単"_s, u"3連複"_s, u"単勝"_s, u"複勝"_s}));
  ASSERT_EQ(messages_.size(), 2) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(
      messages_[0],
      u"最終オッズ: 2 レース、4 ページを受信します (間隔 1 ミリ秒で約 3 秒)。\r\nダウンロードしますか？"_s);
  EXPECT_EQ(buttons_[0], vbOKCancel | vbInformation);
  EXPECT_EQ(
      messages_[1],
      u"最終オッズをダウンロードして保存しました。\r\n"
      u"最終オッズ: 保存 2 レース, 発売なし 0 レース, 取得済み 0 レース, 受信できず 0 ページ, 締切前 0 ページ"_s);
  EXPECT_EQ(reports_, 0);
  EXPECT_EQ(server_.requestCount(), 4);
  for (qint32 race : {a_, b_}) {
    finalodds::StoredOdds stored;
    ASSERT_TRUE(finalodds::LoadRace(db_, race, stored));
    EXPECT_TRUE(stored.blnHeld.has(odds::kSanrentan));
    EXPECT_TRUE(stored.blnHeld.has(odds::kFukusho));
    EXPECT_FALSE(stored.blnHeld.has(odds::kNirentan));
  }
}

// The odds of the days all stored already: the count says there is nothing
// to get, and nothing is asked or fetched.
TEST_F(OddsDownloadWindowTest, NothingLeftToGetIsSaidWithoutAQuestion) {
  Choose({odds::kSanrentan});
  RunCommand();
  ASSERT_EQ(server_.requestCount(), 2);
  messages_.clear();
  buttons_.clear();

  Choose({odds::kSanrentan});
  RunCommand();
  EXPECT_EQ(messages_, QStringList{u"最終オッズ: 取得するレースはありません。"_s});
  EXPECT_EQ(buttons_, QList<qint32>{vbOKOnly | vbInformation});
  EXPECT_EQ(server_.requestCount(), 2);
  EXPECT_EQ(reports_, 0);
}

TEST_F(OddsDownloadWindowTest, CancelAtTheCountAsksNothing) {
  answers_ << vbCancel;
  Choose({odds::kSanrentan});
  RunCommand();
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(OddsDownloadWindowTest, APageRefusedIsInTheReport) {
  testsupport::OddsPages bad = FinalPages(2);
  bad.intMissingKind = odds::kSanrentan;
  site_.Publish(b_, bad);
  Choose({odds::kSanrentan});
  RunCommand();
  ASSERT_EQ(reports_, 1) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(reportText_,
            u"公式データをダウンロードしました。\n"
            u"最終オッズ: 保存 1 レース, 発売なし 0 レース, 取得済み 0 レース, 受信できず 1 ページ, 締切前 0 "
            u"ページ\n"
            u"次の '1' ページは取得または保存ができませんでした。"_s);
  EXPECT_EQ(
      rows_,
      (QStringList{
          u"2024年06月28日 平和島 2R 3連単|取得できません|オッズ データの読み込み中にエラーが発生しました。"_s}));
}

// A kind that does not read costs its race that kind only: the report names
// the kind and why, the race's other kind is stored, and the next download
// asks that kind's page alone.
TEST_F(OddsDownloadWindowTest, AKindRefusedIsInTheReportAndTheRaceKeepsItsOtherKinds) {
  testsupport::OddsPages bad = FinalPages(2);
  bad.intRepeatKind = odds::kSanrenfuku;
  bad.intRepeatRow = 3;
  site_.Publish(b_, bad);
  Choose({odds::kSanrentan, odds::kSanrenfuku});
  RunCommand();
  ASSERT_EQ(reports_, 1) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(
      reportText_,
      u"公式データをダウンロードしました。\n"
      u"最終オッズ: 保存 2 レース (一部のみ 1), 発売なし 0 レース, 取得済み 0 レース, 受信できず 1 ページ, "
      u"締切前 0 ページ\n"
      u"次の '1' ページは取得または保存ができませんでした。"_s);
  EXPECT_EQ(
      rows_,
      (QStringList{
          u"2024年06月28日 平和島 2R 3連複|取得できません|オッズ データの読み込み中にエラーが発生しました。"_s}));
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, b_, stored));
  EXPECT_TRUE(stored.blnHeld.has(odds::kSanrentan));
  EXPECT_FALSE(stored.blnHeld.has(odds::kSanrenfuku));

  server_.clearRequests();
  site_.Publish(b_, FinalPages(2));
  messages_.clear();
  Choose({odds::kSanrentan, odds::kSanrenfuku});
  RunCommand();
  EXPECT_EQ(server_.requestCount(), 1);
  EXPECT_EQ(site_.Asked(2, b_), 1);
  ASSERT_TRUE(finalodds::LoadRace(db_, b_, stored));
  EXPECT_TRUE(stored.blnHeld.has(odds::kSanrenfuku));
}

// "中止" while a page is under way: the race of that page is not stored,
// and the next download asks for it and nothing that was stored.
TEST_F(OddsDownloadWindowTest, StopMidwayStoresNoRaceInPartAndTheNextDownloadGoesOn) {
  HttpReply slow = site_.Page(3, b_);
  slow.delayMs = 2000;
  site_.Serve(3, b_, {slow});
  // Stopped once the window shows that page under way (the race before it
  // has been stored by then).
  testsupport::WhenShown(u"frmPublicDownload"_s, [](QWidget* w) {
    auto* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, w, [w, poll] {
      if (!w->findChild<QLabel*>(u"lblCurrent"_s)->text().contains(u"平和島 2R 2連単・2連複 を受信中"_s))
        return;
      poll->stop();
      w->findChild<QPushButton*>(u"cmdStop"_s)->click();
    });
    poll->start(10);
  });
  Choose({odds::kSanrentan, odds::kNirentan});
  RunCommand();
  ASSERT_EQ(reports_, 1);
  EXPECT_TRUE(reportText_.startsWith(u"公式データのダウンロードは中止されました。"_s))
      << reportText_.toStdString();
  finalodds::StoredOdds stored;
  EXPECT_TRUE(finalodds::LoadRace(db_, a_, stored));
  EXPECT_FALSE(finalodds::LoadRace(db_, b_, stored));

  // What the stop gave up may have been sent all the same: not counted.
  server_.takeWhatHasCome();
  server_.clearRequests();
  site_.Publish(b_, FinalPages(2));
  messages_.clear();
  Choose({odds::kSanrentan, odds::kNirentan});
  RunCommand();
  EXPECT_EQ(site_.Asked(a_), 0);
  EXPECT_EQ(site_.Asked(b_), 2);
  EXPECT_TRUE(finalodds::LoadRace(db_, b_, stored));
}

}  // namespace
