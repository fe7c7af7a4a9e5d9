// The download commands of the main window against a server on 127.0.0.1
// that holds the vendor's archives of a few days: the status list, the
// selection, every view closed, the download and the import; a download
// that ends early imports nothing; and the racers' photographs.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

#include "app/menucommands.h"
#include "common/basRegistry.h"
#include "common/globals_db.h"
#include "data/basContact.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "data/uploadstatus.h"
#include "mainwindow_fixture.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/racefixture.h"
#include "support/vendordata.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using testsupport::HttpReply;
using testsupport::WhenShown;

// Drives the main window's menu commands from the click to the stored result. SetUp prepares
// settings, an empty race database and the server's replies, and only then opens the main window
// and its views. A test first arms WhenShown callbacks that will answer the dialogs, then calls
// ExecuteMenu, and afterwards checks the download folder, the database, the messages and the
// server's request counts. Program state lives in the basData globals, which outlast a test, so
// TearDown resets them. The early-end cases replace some of the server's replies after SetUp,
// before the command runs.
class DownloadCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basData::intAfterImport = 2;
    basData::blnInfoShown = false;
    basData::strPhotoFolder = folder_ + u"Image/"_s;
    QDir().mkpath(basData::strFolderDownload);
    QDir().mkpath(basData::strPhotoFolder);
    // Both addresses must name the test server before a command runs, or requests would go to
    // whatever address is configured otherwise.
    for (const QString& value : {basContact::kServerAddressValue, basMenu::kSiteOfficial}) {
      basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, value,
                                 basRegistry::REG_SZ, server_.baseUrl());
    }
    // Noon on the day after the last served race day, so results do not depend on the date the
    // test runs.
    vt::SetClock([] { return QDateTime(QDate(2024, 6, 3), QTime(12, 0)); });
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    // A fatal failure here leaves SetUp at once and googletest skips the test body, but TearDown
    // still runs.
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    ServeDataSet();
    OpenMain();
    OpenLinkedViews();
  }
  void TearDown() override {
    // The base class goes first, while the database is still open and the clock still fixed.
    MainWindowTest::TearDown();
    vt::SetClock({});
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
    basData::ClearUploadRanges();
    basData::UploadList.clear();
    basData::intUploadCount = 0;
    basData::blnInfoShown = false;
  }

  // The vendor's files of 1 and 2 June 2024 on the server, and a status list
  // announcing them: the two race days, the schedule months and racer terms
  // of the data set, and its rookie terms as republished files.
  void ServeDataSet() {
    // The files are written to src_, not to the download folder, so whatever appears there came
    // through the server.
    const vtgen::VendorData data(11);
    set_ = data.WriteDataSet(src_.path(), vt::ToSerial(2024, 6, 1), vt::ToSerial(2024, 6, 2));
    QStringList months, terms;
    QByteArray rookies;
    for (const QString& f : set_.All()) {
      const QString name = QFileInfo(f).fileName();
      QFile file(f);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      server_.setFile(ServerPath(name), file.readAll());
      const QString year = name.mid(1, 4);
      // The letter after the year becomes a term digit: a name starting S2024A gives 20241, and
      // any letter other than A gives 20242. It is worked out for every name but used only for S
      // and N files.
      const QString term = year + (name[5] == u'A' ? u"1"_s : u"2"_s);
      if (name[0] == u'K') months << name.mid(1, 6);
      if (name[0] == u'S') terms << term;
      // One line for each rookie file, so a name starting N2024A adds "4,20241,1".
      if (name[0] == u'N') rookies += "4," + term.toLatin1() + ",1\n";
    }
    // The digits have a fixed width with the year first, so text order is time order and first()
    // and last() are the ends of the range.
    months.sort();
    terms.sort();
    // Calling first() or last() on an empty list is not allowed. ASSERT leaves only this function;
    // SetUp goes on, but the test body is skipped.
    ASSERT_FALSE(months.isEmpty());
    ASSERT_FALSE(terms.isEmpty());
    // A single month or term gives a range with equal ends, such as "202406,202406,1".
    server_.setFile(u"/data/upload.txt"_s, "2024/06/01,2024/06/02,1\n2024/06/01,2024/06/02,1\n" +
                                               (months.first() + u',' + months.last()).toLatin1() + ",1\n" +
                                               (terms.first() + u',' + terms.last()).toLatin1() + ",1\n" +
                                               rookies);
  }
  // Race files sit in a folder per year: R20240602.vtd becomes /data/race/2024/R20240602.vtd, the
  // path the early-end cases spell out. Names starting with neither R nor K go to the racer
  // folder.
  static QString ServerPath(const QString& name) {
    switch (name[0].unicode()) {
      case u'R': return u"/data/race/"_s + name.mid(1, 4) + u'/' + name;
      case u'K': return u"/data/schedule/"_s + name;
      default: return u"/data/racer/"_s + name;
    }
  }
  // Answers the selection: race days from 1 June, the given transaction.
  static void Choose(int intTransaction) {
    // The callback runs after Choose has returned, so it holds the number by value; a reference
    // would dangle.
    WhenShown(u"frmDownloadData"_s, [intTransaction](QWidget* w) {
      w->findChild<QDateEdit*>(u"dtpRace1"_s)->setDate(QDate(2024, 6, 1));
      // Transactions count from 1 and the combo box from 0, so transaction 2 selects index 1.
      w->findChild<QComboBox*>(u"cboTransaction"_s)->setCurrentIndex(intTransaction - 1);
      w->findChild<QPushButton*>(u"cmdExecute"_s)->click();
    });
  }
  QString Query(const QString& sql) { return testing_db::Query(basData::RaceDatabase, sql); }
  QStringList Downloaded() const {
    // Hidden files are listed too, so a leftover of that kind would fail the comparison with
    // Names(). Both lists are sorted by name.
    return QDir(basData::strFolderDownload).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QStringList Names() const {
    QStringList names;
    for (const QString& f : set_.All()) names << QFileInfo(f).fileName();
    names.sort();
    return names;
  }

  testsupport::HttpTestServer server_;
  QTemporaryDir src_;
  vtgen::DataSetFiles set_;
};

TEST_F(DownloadCommandTest, FetchesTheChoiceAfterClosingEveryViewAndImportsIt) {
  bool viewsOpenDuringSelection = false;
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    // Together with the empty list checked after the command, this shows that the views close
    // after the selection opens, not before.
    viewsOpenDuringSelection = !ChildForm::Forms().isEmpty();
    w->findChild<QDateEdit*>(u"dtpRace1"_s)->setDate(QDate(2024, 6, 1));
    // The transaction is left as the dialog presets it, so this also checks that the preset choice
    // imports.
    w->findChild<QPushButton*>(u"cmdExecute"_s)->click();
  });
  main_->ExecuteMenu(u"FileDLData"_s);

  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_TRUE(viewsOpenDuringSelection);
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_EQ(server_.requestCount(u"/data/upload.txt"_s), 1);
  EXPECT_EQ(Downloaded(), Names());
  const QString day1 = QString::number(vt::ToSerial(2024, 6, 1));
  const QString day2 = QString::number(vt::ToSerial(2024, 6, 2));
  // Query joins fields with | and rows with ;, so this expects exactly one row per race day, each
  // with check code 1.
  EXPECT_EQ(Query(u"SELECT 日付, チェックコード FROM Ｔ登録レース情報 ORDER BY 日付"_s),
            day1 + u"|1;"_s + day2 + u"|1"_s);
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔ出走選手"_s), u"0"_s);
  // The republished rookie files were fetched and the list is used up.
  EXPECT_EQ(basData::intUploadCount, 0);
}

TEST_F(DownloadCommandTest, DownloadOnlyLeavesTheFilesAndImportsNothing) {
  Choose(2);
  main_->ExecuteMenu(u"FileDLData"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(Downloaded(), Names());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ登録レース情報"_s), u"0"_s);
}

TEST_F(DownloadCommandTest, ACancelledSelectionClosesNoViewAndFetchesNothing) {
  WhenShown(u"frmDownloadData"_s, [](QWidget* w) { w->findChild<QPushButton*>(u"cmdCancel"_s)->click(); });
  main_->ExecuteMenu(u"FileDLData"_s);
  EXPECT_EQ(ChildForm::Forms().size(), 5);
  // Counts requests for all paths together; the empty download folder below shows that this one
  // request saved no file.
  EXPECT_EQ(server_.requestCount(), 1);
  EXPECT_TRUE(Downloaded().isEmpty());
}

// A download that ends early returns false: nothing is imported.
struct EarlyEndCase {
  const char* name;
  // A plain function pointer, so the lambdas in the cases can capture nothing and get the server
  // as an argument.
  void (*arrange)(testsupport::HttpTestServer& server);
  int messages;    // messages the user sees
  QString ending;  // how the last of them ends; empty: not looked at
};
// googletest finds this by argument lookup and shows the case's name in its output instead of the
// raw bytes.
void PrintTo(const EarlyEndCase& c, std::ostream* os) { *os << c.name; }
class DownloadEarlyEndTest : public DownloadCommandTest, public testing::WithParamInterface<EarlyEndCase> {};

TEST_P(DownloadEarlyEndTest, ImportsNothing) {
  // Runs after SetUp, so a reply set here replaces the one ServeDataSet gave for the same path.
  GetParam().arrange(server_);
  // Not transaction 2, which only downloads and would leave the tables empty in any case.
  Choose(1);
  main_->ExecuteMenu(u"FileDLData"_s);
  EXPECT_EQ(messages_.size(), GetParam().messages) << messages_.join(u'\n').toStdString();
  // The count check above does not stop the test, so the list may be empty here, and last() needs
  // an entry.
  if (!GetParam().ending.isEmpty() && !messages_.isEmpty()) {
    EXPECT_TRUE(messages_.last().endsWith(GetParam().ending)) << messages_.last().toStdString();
  }
  // Archives completed before the end may stay, but no file under another ending; an empty folder
  // passes as well.
  for (const QString& name : Downloaded()) EXPECT_TRUE(name.endsWith(u".vtd"_s)) << name.toStdString();
  // Unlike a cancelled selection, a confirmed one has closed the views even when the download then
  // fails.
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ登録レース情報"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ選手情報"_s), u"0"_s);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmImport"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DownloadEarlyEndTest,
    testing::Values(
        EarlyEndCase{"stopped at the notices",
                     [](testsupport::HttpTestServer& server) {
                       // The notice text is Japanese, so the file is served in code page 932
                       // rather than as UTF-8.
                       server.setFile(u"/info.txt"_s, vt::cp932::Encode(u"2030/01/01,,1,1,お知らせ\n"_s));
                       WhenShown(u"frmInformation"_s,
                                 [](QWidget* w) { w->findChild<QPushButton*>(u"cmdStop"_s)->click(); });
                     },
                     0,
                     {}},
        EarlyEndCase{"stopped during the download",
                     [](testsupport::HttpTestServer& server) {
                       // The reply sends 50000 bytes and never finishes, so the download cannot
                       // complete before the stop button is clicked.
                       server.setReply(
                           u"/data/race/2024/R20240602.vtd"_s,
                           HttpReply::WithMode(HttpReply::Mode::NeverEnds, QByteArray(50000, 'x')));
                       WhenShown(
                           u"frmDownload"_s,
                           [](QWidget* w) { w->findChild<QPushButton*>(u"cmdStop"_s)->click(); }, 300);
                     },
                     1, u"ファイルのダウンロードが中止されました。"_s},
        EarlyEndCase{"an archive that fails its checksums",
                     [](testsupport::HttpTestServer& server) {
                       // The request itself succeeds, so only the check of the archive's content
                       // can end this case.
                       server.setFile(u"/data/race/2024/R20240602.vtd"_s, "<html>maintenance</html>");
                     },
                     1, u"データ ファイルのCRCチェック エラー"_s},
        EarlyEndCase{"every file missing on the server",
                     [](testsupport::HttpTestServer& server) {
                       // No months or terms announced: their one entry, 0, names no file.
                       const QString list =
                           u"2024/06/01,2024/06/02,1\n2024/06/01,2024/06/02,1\n0,0,0\n0,0,0\n"_s;
                       // With no rookie lines either, the two race archives removed below are the
                       // only files the list announces.
                       server.setFile(u"/data/upload.txt"_s, list.toLatin1());
                       server.removeReply(u"/data/race/2024/R20240601.vtd"_s);
                       server.removeReply(u"/data/race/2024/R20240602.vtd"_s);
                       // The missing files are told in this report window, not in a message box,
                       // which is why the case expects 0 messages.
                       WhenShown(u"frmDownloadReport"_s,
                                 [](QWidget* w) { w->findChild<QPushButton*>(u"cmdOK"_s)->click(); });
                     },
                     0,
                     {}}));

TEST_F(DownloadCommandTest, PhotosOfTheChosenRacersGoToThePhotoFolder) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  // The racers must be stored before the command runs, since the dialog's upper number is expected
  // to be the highest one, 4002.
  rows.Racer(4001, u"甲"_s, {{u"更新年"_s, 2024}, {u"更新期"_s, 1}});
  rows.Racer(4002, u"乙"_s, {{u"更新年"_s, 2024}, {u"更新期"_s, 1}});
  server_.setFile(u"/racerphoto/4001.jpg"_s, "jpeg 4001");
  server_.setFile(u"/racerphoto/4002.jpg"_s, "jpeg 4002");
  QString to;
  WhenShown(u"frmDownloadImage"_s, [&](QWidget* w) {
    // Read while the dialog is up and compared after the command has ended.
    to = w->findChild<QLineEdit*>(u"txtTo"_s)->text();
    w->findChild<QPushButton*>(u"cmdExecute"_s)->click();
  });
  main_->ExecuteMenu(u"FileDLImage"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(to, u"4002"_s);
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_EQ(QDir(basData::strPhotoFolder).entryList(QDir::Files, QDir::Name),
            (QStringList{u"4001.jpg"_s, u"4002.jpg"_s}));
}

}  // namespace
