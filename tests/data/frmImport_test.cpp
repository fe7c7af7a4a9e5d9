// The import window on the offscreen platform: a selection imported with its
// progress rows, "中止", Esc and the close box during an import, and the
// compaction advice afterwards.

#include "data/frmImport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "common/basAPI.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/importDriver.h"
#include "platform/dayserial.h"
#include "support/importfixture.h"
#include "support/settings_sandbox.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

struct Message {
  QString text;
  qint32 buttons;
};

class ImportWindowTest : public ImportTest {
 protected:
  void SetUp() override {
    basData::RaceDatabase = db();
    basData::lngUseDatabase = 1;
    basData::intAfterImport = 2;
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b});
      return vbOK;
    });
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    basData::RaceDatabase = vt::Database();
  }
  vtgen::DataSetFiles DataSet(int days) {
    return data_.WriteDataSet(src_.path(), vt::ToSerial(2024, 5, 1), vt::ToSerial(2024, 5, days));
  }
  // The selection as the downloader hands it over: the folder, then the
  // names, separated by NUL.
  static QString Selection(const QStringList& files) {
    QString s = QFileInfo(files.first()).path();
    for (const QString& f : files) s += QChar(0) + QFileInfo(f).fileName();
    return s;
  }
  // Runs `act` on the import window once its row 1 shows `text` (the
  // window lets events run when a file begins and while it is imported).
  void WhenImporting(const QString& text, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, text, act = std::move(act)] {
      QWidget* w = testsupport::FindShownWindow(u"frmImport"_s);
      if (w == nullptr || w->findChild<QLabel*>(u"lblCurrent1"_s)->text() != text) return;
      timer->stop();
      timer->deleteLater();
      act(w);
    });
    timer->start();
  }
  QString RaceStatus() { return Query(u"SELECT 日付, チェックコード FROM Ｔ登録レース情報 ORDER BY 日付"_s); }
  static QString Day(int d) { return QString::number(vt::ToSerial(2024, 5, d)); }

  SettingsSandbox sandbox_;  // the program's work folder lives in it
  const vtgen::VendorData data_{42};
  std::vector<Message> messages_;
};

TEST_F(ImportWindowTest, ImportsTheSelectionShowingBothRows) {
  const vtgen::DataSetFiles set = DataSet(2);
  QStringList given = set.All();
  std::reverse(given.begin(), given.end());
  QString caption, file, count, race, races;
  int bar = -1;
  WhenImporting(u"R20240502.vtd"_s, [&](QWidget* w) {
    caption = w->windowTitle();
    file = w->findChild<QLabel*>(u"lblCurrent1"_s)->text();
    count = w->findChild<QLabel*>(u"lblPercent1"_s)->text();
    bar = w->findChild<QProgressBar*>(u"prgProgress1"_s)->value();
    race = w->findChild<QLabel*>(u"lblCurrent2"_s)->text();
    races = w->findChild<QLabel*>(u"lblPercent2"_s)->text();
  });
  frmImport::ShowForm(Selection(given));

  EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1;"_s + Day(2) + u"|1"_s);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmImport"_s), nullptr);
  EXPECT_EQ(caption, u"インポート実行中 . . ."_s);
  // When the last file begins: row 1 shows it as the last of the files,
  // row 2 the last race of the day before.
  EXPECT_EQ(file, u"R20240502.vtd"_s);
  const int n = static_cast<int>(set.All().size());
  EXPECT_EQ(count, QString::number(n) + u'/' + QString::number(n) + u"　(100%)"_s);
  EXPECT_EQ(bar, 100);
  EXPECT_TRUE(QRegularExpression(u"^2024年05月01日 \\S+ 12R$"_s).match(race).hasMatch())
      << race.toStdString();
  EXPECT_TRUE(QRegularExpression(u"^(\\d+)/\\1　\\(100%\\)$"_s).match(races).hasMatch())
      << races.toStdString();
  EXPECT_TRUE(QDir(basAPI::GetTempFolder()).entryList({u"*.vtx"_s}, QDir::Files).isEmpty());
}

class StopImportTest : public ImportWindowTest, public testing::WithParamInterface<testsupport::JobStop> {};

// The day being imported is rolled back and left at 2; the days before it
// stay imported, those after it are not touched; the window stays open
// until the import has stopped.
TEST_P(StopImportTest, StopsAtTheNextRaceAndSaysSo) {
  const vtgen::DataSetFiles set = DataSet(3);
  bool stillOpen = false;
  WhenImporting(u"R20240502.vtd"_s, [&](QWidget* w) {
    GetParam().stop(w);
    stillOpen = w->isVisible();
  });
  frmImport::ShowForm(set.All());

  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text,
            u"ファイルのインポート処理が中止されました。\r\n完了するには再実行してください。"_s);
  EXPECT_EQ(messages_[0].buttons & 240, vbExclamation);
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1;"_s + Day(2) + u"|2"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT 日付 FROM Ｔレース"_s), Day(1));
  EXPECT_EQ(testsupport::FindShownWindow(u"frmImport"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, StopImportTest, testing::ValuesIn(testsupport::JobStopWays()));

struct AdviceCase {
  int added;  // races stored since the last compaction, after the import
  bool advice;
};
void PrintTo(const AdviceCase& c, std::ostream* os) { *os << "+" << c.added; }

class ImportAdviceTest : public ImportWindowTest, public testing::WithParamInterface<AdviceCase> {};

TEST_P(ImportAdviceTest, AdvisesCompactionAfter8500NewRaces) {
  const vtgen::DataSetFiles set = DataSet(1);
  int dayRaces = 0;
  for (const vtx::KaisaibiGroup& g : data_.RaceDayFile(vt::ToSerial(2024, 5, 1)).days) {
    dayRaces += static_cast<int>(g.races.size());
  }
  // Races of earlier days, and the count at the last compaction.
  constexpr int kStored = 8400;
  db().BeginTrans();
  vt::Recordset rs = db().OpenRecordset(u"Ｔレース"_s);
  for (int i = 0; i < kStored; ++i) {
    rs.AddNew();
    rs.Fields(u"レースＩＤ"_s) = 440000000 + i;
    rs.Update();
  }
  rs.Close();
  db().Execute(u"INSERT INTO Ｔシステム設定 (設定名, 値) VALUES ('最適化レース数', '"_s +
               QString::number(kStored + dayRaces - GetParam().added) + u"')"_s);
  db().CommitTrans();

  frmImport::ShowForm(set.All());
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1"_s);
  if (GetParam().advice) {
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text,
              u"データの容量が増加しています。処理速度を向上させるために、\r\n"
              u"[ツール] → [データベースの最適化] の実行をお奨めします。"_s);
    EXPECT_EQ(messages_[0].buttons, vbOKOnly + vbInformation);
  } else {
    EXPECT_TRUE(messages_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ImportAdviceTest,
                         testing::Values(AdviceCase{8500, true}, AdviceCase{8499, false}));

}  // namespace
