// The options dialog: every page round trip through the settings, the
// defaults, the checks on OK with their page and box, a new data folder,
// and the database in use switched all or nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/dailyupdate.h"
#include "app/frmOption.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/globals_db.h"
#include "data/basContact.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "platform/dbengine.h"
#include "platform/popupmenu.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// The controls of the dialog in the order of its pages, each as
// "name=value": a list's text ("-" when it is disabled), a check box's 0 or
// 1, a box's text.
QStringList Controls(QWidget* dlg) {
  // The order of this table fixes the positions in the result, and some tests rely on them: index
  // 10 is cboRacerNormal, 12 is cboRacerLink and 15 is cboMBNormal. A control added in the middle
  // shifts every later index.
  static const char* const names[] = {
      "txtFolderData",    "txtDatabase1",     "chkDatabase2",        "txtDatabase2",
      "chkPhoto",         "txtPhotoFolder",   "cboCheckServer",      "cboAfterImport",
      "cboAutoInput",     "cboAllWoman",      "cboRacerNormal",      "cboRacerNormalSpan",
      "cboRacerLink",     "cboRacerHistory",  "cboRacerHistorySpan", "cboMBNormal",
      "cboMBNormalSpan",  "cboMBLink",        "cboMBHistory",        "cboOddsView",
      "cboOddsHighlight", "cboOddsInterval",  "chkOddsSelect1",      "chkOddsSelect2",
      "chkOddsSelect3",   "chkOddsSelect4",   "chkOddsSelect5",      "chkPrintList3Rensho",
      "chkPrintListMark", "chkPrintDataMemo", "chkPrintDataMark",    "chkPrintColor",
      "cboOddsValue"};
  QStringList out;
  for (const char* n : names) {
    const QString name = QString::fromLatin1(n);
    // A name without a control gives null, which each cast below passes on as null. The entry then
    // reads "name=" with nothing after it, so the list keeps its length and its positions.
    QWidget* w = dlg->findChild<QWidget*>(name);
    QString value;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      // A disabled list may still hold an old text. Showing "-" keeps that leftover out of the
      // comparisons.
      value = c->isEnabled() ? c->currentText() : u"-"_s;
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      value = b->isChecked() ? u"1"_s : u"0"_s;
    } else if (auto* t = qobject_cast<QLineEdit*>(w)) {
      value = t->text();
    }
    out << name + u'=' + value;
  }
  return out;
}

// Fixture of the dialog's tests. It gives each one a sandboxed data folder with two normal
// databases and an eve edition, a local server that counts requests, and an open main window.
// Message boxes are looked up in messages_, their button and icon flags in buttons_.
class OptionsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Has to come before the assignments below: it fills the same globals, so the sandbox paths
    // would be lost if it ran after them.
    basModule::LoadRegistrySettings();  // the defaults of a first run
    basData::strFolderData = folder_;
    basData::strFolderDownload = folder_ + u"Download/"_s;
    basData::strDatabase = folder_ + u"DezaZavo.mdb"_s;
    basData::strDatabaseSub.clear();
    basData::strPhotoFolder.clear();
    basData::lngUseDatabase = 1;
    eve_ = folder_ + u"DezaZavoSub.mdb"_s;
    other_ = folder_ + u"Other.mdb"_s;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    raceschema::CreateRaceDatabase(eve_, raceschema::kModeEve);
    raceschema::CreateRaceDatabase(other_, raceschema::kModeNormal);
    // Points the program at the local test server, so that a test can tell from the request count
    // whether a change on the dialog made it ask.
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                               basContact::kServerAddressValue, basRegistry::REG_SZ, server_.baseUrl());
    server_.setFile(u"/data/upload.txt"_s,
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n");
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    // A failure here leaves SetUp before the main window opens. GoogleTest then skips the test's
    // body but still runs TearDown.
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    OpenMain();
  }
  void TearDown() override {
    // The answerer goes first, so that it no longer reacts to windows while the base class tears
    // down. The database is closed only after that.
    offers_.reset();
    MainWindowTest::TearDown();
    basData::RaceDatabase.Close();
    // The global outlives the test, so an empty handle takes its place and the next test in the
    // same process does not start with this one's.
    basData::RaceDatabase = vt::Database();
  }
  // The download offered after a change of the database (an empty
  // database always has data due) is declined.
  std::unique_ptr<testsupport::WindowAnswerer> offers_ = std::make_unique<testsupport::WindowAnswerer>(
      u"frmDownloadData"_s, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });

  template <class W>
  static W& Find(QWidget* dlg, const QString& name) {
    W* w = dlg->findChild<W*>(name);
    if (w == nullptr) ADD_FAILURE() << name.toStdString();
    return *w;
  }
  // Positions count from 1, as the stored options do for lists such as cboOddsView, while Qt's
  // indexes count from 0: position 2 selects index 1.
  static void Choose(QWidget* dlg, const QString& list, int position) {
    auto& c = Find<QComboBox>(dlg, list);
    c.setCurrentIndex(position - 1);
    // Qt raises activated only for a choice made by the user, not for setCurrentIndex. It is
    // emitted by hand so that whatever the dialog does on a user's choice, such as proposing a
    // span, happens here too.
    emit c.activated(position - 1);
  }
  static void Type(QWidget* dlg, const QString& box, const QString& text) {
    Find<QLineEdit>(dlg, box).setText(text);
  }
  // Going through QAbstractButton covers push buttons and check boxes alike. A click flips a check
  // box, so its effect depends on the state before, and a disabled button ignores it.
  static void Click(QWidget* dlg, const QString& name) { Find<QAbstractButton>(dlg, name).click(); }
  // The page that shows (1..6), 0 none.
  static int Page(QWidget* dlg) {
    // isVisible is true only when the parents are visible as well, so the dialog must be shown
    // first; on a hidden dialog the answer is 0.
    for (int i = 1; i <= 6; ++i) {
      if (Find<QWidget>(dlg, u"fraPage%1"_s.arg(i)).isVisible()) return i;
    }
    return 0;
  }
  // A file with a known content.
  static void Write(const QString& path, const QByteArray& bytes) {
    // Opening with WriteOnly empties a file that exists, so the content is replaced and not
    // appended to. The assertion below leaves only this helper, not the calling test.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file that is missing or cannot be opened reads as empty, the same as a file without content.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString Status() const { return main_->findChild<QLabel*>(u"lblPanel2"_s)->text(); }
  // A race database that passes its check but whose saved queries cannot be
  // made: opening it fails.
  QString Broken() {
    // Starts from a complete normal database, so that the check on OK accepts it and only the
    // later opening fails.
    const QString path = folder_ + u"Broken.mdb"_s;
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    db.DeleteQueryDef(u"Ｑ確定前出走表"_s);
    db.DeleteTable(u"Ｔ入力参照"_s);
    // Closed before the path is handed out, so that this handle is not still on the file when the
    // dialog checks and opens it.
    db.Close();
    return path;
  }

  QString eve_, other_;  // an eve-edition and another normal database
  // A member, so it runs from before SetUp until after TearDown and its address stays valid for
  // the whole test.
  testsupport::HttpTestServer server_;
};

TEST_F(OptionsTest, EveryPageComesBackAsSetAndIsStoredInTheSettings) {
  // Written without a separator at the end. The dialog shows folders this way, while the globals
  // keep them with one, as the checks further down expect.
  const QString newFolder = folder_ + u"new"_s;
  const QString photos = folder_ + u"photos"_s;
  QDir().mkpath(newFolder);
  QDir().mkpath(photos);
  // These two files are put in the folder in use so that their copies can be looked for in the new
  // one after OK.
  Write(folder_ + u"Security.mdw"_s, "workgroup");
  Write(folder_ + u"Theory.ini"_s, "[Version]\r\nVersion=2.00\r\n");

  // Declared outside the block because the first dialog must be gone before its values are
  // compared with those of a second one.
  QStringList set;
  {
    frmOption dlg(main_);
    dlg.show();
    Type(&dlg, u"txtFolderData"_s, newFolder);
    // The box is ticked before its path is typed, since ticking puts a proposal of its own in the
    // text box.
    Click(&dlg, u"chkDatabase2"_s);
    Type(&dlg, u"txtDatabase2"_s, eve_);
    Click(&dlg, u"chkPhoto"_s);
    // The proposal still uses the data folder in use, although another one was typed above: the
    // typed folder counts only from OK on.
    EXPECT_EQ(Find<QLineEdit>(&dlg, u"txtPhotoFolder"_s).text(), folder_ + u"Image"_s);
    Type(&dlg, u"txtPhotoFolder"_s, photos);
    Choose(&dlg, u"cboCheckServer"_s, 2);
    Choose(&dlg, u"cboAfterImport"_s, 2);
    Choose(&dlg, u"cboAutoInput"_s, 1);
    Choose(&dlg, u"cboAllWoman"_s, 2);
    // This choice goes without a span, which is why intRacerNormalSpan is expected to be 0 below.
    Choose(&dlg, u"cboRacerNormal"_s, 1);
    Choose(&dlg, u"cboRacerLink"_s, 2);
    Choose(&dlg, u"cboRacerHistory"_s, 2);
    // Choosing the entry with a span first offers 6. The test then picks 13, a value different
    // from the proposal, so that a stored proposal cannot pass for the choice.
    EXPECT_EQ(Find<QComboBox>(&dlg, u"cboRacerHistorySpan"_s).currentText(), u"6"_s);
    Find<QComboBox>(&dlg, u"cboRacerHistorySpan"_s).setCurrentText(u"13"_s);
    Choose(&dlg, u"cboMBNormal"_s, 2);
    EXPECT_EQ(Find<QComboBox>(&dlg, u"cboMBNormalSpan"_s).currentText(), u"3"_s);
    Find<QComboBox>(&dlg, u"cboMBNormalSpan"_s).setCurrentText(u"12"_s);
    Choose(&dlg, u"cboMBLink"_s, 2);
    Choose(&dlg, u"cboMBHistory"_s, 2);
    Choose(&dlg, u"cboOddsView"_s, 4);
    Choose(&dlg, u"cboOddsHighlight"_s, 12);
    Choose(&dlg, u"cboOddsInterval"_s, 4);
    Click(&dlg, u"chkOddsSelect2"_s);
    Click(&dlg, u"chkOddsSelect5"_s);
    Choose(&dlg, u"cboOddsValue"_s, 5);
    // One click each turns these from their first-run state: the four chkPrintList and
    // chkPrintData boxes go from 1 to 0, and chkPrintColor goes from 0 to 1.
    for (const QString& c : {u"chkPrintList3Rensho"_s, u"chkPrintListMark"_s, u"chkPrintDataMemo"_s,
                             u"chkPrintDataMark"_s, u"chkPrintColor"_s}) {
      Click(&dlg, c);
    }
    // Taken before OK, so it holds exactly what was entered, and the second dialog at the end has
    // to show the same.
    set = Controls(&dlg);
    Click(&dlg, u"cmdOK"_s);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();

  // The globals, and the settings they were written to.
  const basModule::OptionValues stored = basModule::TakeOptionValues();
  // The globals are emptied before loading, so equal values afterwards can only have come from the
  // settings and not from what OK left in memory.
  basModule::PutOptionValues({});
  basModule::LoadRegistrySettings();
  // Only the numbers are compared as a whole; the paths are checked one by one below.
  EXPECT_EQ(basModule::TakeOptionValues().ints, stored.ints);
  EXPECT_EQ(basData::strFolderData, newFolder + u'/');
  EXPECT_EQ(basData::strFolderDownload, newFolder + u"/Download/"_s);
  // Changing the data folder does not move the database. Its box was not touched, so the full path
  // to the old folder remains.
  EXPECT_EQ(basData::strDatabase, folder_ + u"DezaZavo.mdb"_s);
  EXPECT_EQ(basData::strDatabaseSub, eve_);
  EXPECT_EQ(basData::strPhotoFolder, photos + u'/');
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_EQ(basData::intRacerNormalSpan, 0);
  EXPECT_EQ(basData::intRacerHistorySpan, 13);
  EXPECT_EQ(basData::intMBNormalSpan, 12);
  // Box n is stored at index n - 1, so the clicks on boxes 2 and 5 give ones at indexes 1 and 4.
  EXPECT_EQ(basData::intOddsSelect, (std::array<int, 5>{0, 1, 0, 0, 1}));
  // The fifth entry is stored as the number 120 and not as its position in the list, unlike
  // cboOddsView.
  EXPECT_EQ(basData::intOddsValue, 120);
  EXPECT_EQ(basData::intPrintListTrifecta, 0);
  EXPECT_EQ(basData::intPrintColor, 1);

  // The new data folder is ready; the database stays where it is.
  EXPECT_TRUE(QFileInfo(newFolder + u"/Download"_s).isDir());
  EXPECT_TRUE(QFileInfo(newFolder + u"/Image"_s).isDir());
  EXPECT_EQ(Read(newFolder + u"/Security.mdw"_s), "workgroup");
  EXPECT_EQ(Read(newFolder + u"/Theory.ini"_s), Read(folder_ + u"Theory.ini"_s));
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + u"DezaZavo.mdb"_s);

  // This dialog is built from the loaded globals and never shown, which is enough because Controls
  // reads no visibility. The folder is stored as "new/" and must appear as "new" again for the
  // lists to match.
  frmOption again(main_);
  EXPECT_EQ(Controls(&again), set);
}

// --- A new data folder ------------------------------------------------------------

// The data folder typed in the box, relative to the sandbox; "data" is the
// folder in use, "link" a symbolic link to it, "elsewhere" another folder.
struct FolderCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* label;
  const char* typed;
  bool same;  // names the folder in use
  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }
};

// Runs the options fixture once for each spelling of a folder.
class DataFolderTest : public OptionsTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(DataFolderTest, TheFolderInUseKeepsItsFilesAndAnotherGetsCopies) {
  const QByteArray theory = "[Version]\r\nVersion=2.00\r\n[Theory1]\r\nName=mine\r\n";
  Write(folder_ + u"Security.mdw"_s, "workgroup");
  Write(folder_ + u"Theory.ini"_s, theory);
  // Asserted because without the link the "link" case would test a missing folder instead of the
  // folder in use.
  ASSERT_TRUE(QFile::link(folder_, sandbox_.Path(u"link"_s)));
  QDir().mkpath(sandbox_.Path(u"elsewhere"_s));
  // The separator is added here, so the typed "/data" ends up as "//data", a different text for
  // the same folder.
  const QString typed = sandbox_.Path(QString()) + u'/' + QString::fromUtf8(GetParam().typed);
  // Lists files only, so the Download and Image subfolders made on OK do not count as leftovers,
  // while a temporary file with an ordinary name would.
  const QStringList files = QDir(folder_).entryList(QDir::Files);

  frmOption dlg(main_);
  dlg.show();
  Type(&dlg, u"txtFolderData"_s, typed);
  Click(&dlg, u"cmdOK"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  // The files in use are whole and nothing was left beside them.
  EXPECT_EQ(Read(folder_ + u"Theory.ini"_s), theory);
  EXPECT_EQ(Read(folder_ + u"Security.mdw"_s), "workgroup");
  EXPECT_EQ(QDir(folder_).entryList(QDir::Files), files);
  EXPECT_TRUE(QFileInfo(typed + u"/Download"_s).isDir());
  EXPECT_TRUE(QFileInfo(typed + u"/Image"_s).isDir());
  if (!GetParam().same) {
    const QString copies = sandbox_.Path(u"elsewhere/"_s);
    EXPECT_EQ(Read(copies + u"Theory.ini"_s), theory);
    EXPECT_EQ(Read(copies + u"Security.mdw"_s), "workgroup");
    // QDir sorts by name unless told otherwise, so the order is fixed. The exact list also shows
    // that the databases are not copied along.
    EXPECT_EQ(QDir(copies).entryList(QDir::Files), (QStringList{u"Security.mdw"_s, u"Theory.ini"_s}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, DataFolderTest,
    testing::Values(FolderCase{"SameText", "data", true}, FolderCase{"DoubledSeparator", "/data", true},
                    FolderCase{"ThroughALink", "link", true}, FolderCase{"DotAtTheEnd", "data/.", true},
                    FolderCase{"AnotherFolder", "elsewhere", false}),
    [](const testing::TestParamInfo<FolderCase>& i) { return std::string(i.param.label); });

TEST_F(OptionsTest, DefaultsPutThePartsValuesAndCancelStoresNothing) {
  // These values differ from the defaults, so that the reset below is visible in the controls.
  basData::intCheckServer = 1;
  basData::intRacerNormal = 3;
  basData::intMBNormal = 2;
  basData::intMBNormalSpan = 9;
  basData::intOddsInterval = 1;
  basData::intOddsSelect = {1, 1, 1, 1, 1};
  basData::intPrintColor = 1;
  basData::strDatabaseSub = eve_;
  // Taken after the changes above, so that the last check finds these values again and not the
  // defaults.
  const basModule::OptionValues before = basModule::TakeOptionValues();
  frmOption dlg(main_);
  dlg.show();
  Click(&dlg, u"cmdDefault"_s);
  // The question is answered by the fixture, and the defaults appearing below show that the reset
  // went ahead.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], u"全てのオプション設定を初期設定に戻します。\r\n設定してもよろしいですか？"_s);
  EXPECT_EQ(buttons_[0], vbOKCancel | vbExclamation);
  // The default folder is not the test's data folder, and it ends with a separator. The folder box
  // shows it without one, hence chopped(1), while the file paths need it.
  const QString home = basFunction::GetDefaultDataFolder();
  EXPECT_EQ(Controls(&dlg), (QStringList{u"txtFolderData="_s + home.chopped(1),
                                         u"txtDatabase1="_s + home + u"DezaZavo.mdb"_s,
                                         u"chkDatabase2=0"_s,
                                         u"txtDatabase2="_s,
                                         u"chkPhoto=1"_s,
                                         u"txtPhotoFolder="_s + home + u"Image"_s,
                                         u"cboCheckServer=起動時に確認しない"_s,
                                         u"cboAfterImport=データ ファイルを削除する"_s,
                                         u"cboAutoInput=何も実行しない"_s,
                                         u"cboAllWoman=開催に出場する選手が全て女子の場合"_s,
                                         u"cboRacerNormal=最新の成績を集計する"_s,
                                         u"cboRacerNormalSpan=6"_s,
                                         u"cboRacerLink=リンク元のデータと同じ期間を集計する"_s,
                                         u"cboRacerHistory=選手情報の成績集計期間を表示する"_s,
                                         u"cboRacerHistorySpan=-"_s,
                                         u"cboMBNormal=使用期間の全成績を集計する"_s,
                                         u"cboMBNormalSpan=-"_s,
                                         u"cboMBLink=リンク元のデータと同じ期間を集計する"_s,
                                         u"cboMBHistory=Ｍ・Ｂ情報の成績集計期間を表示する"_s,
                                         u"cboOddsView=通常オッズ"_s,
                                         u"cboOddsHighlight=なし"_s,
                                         u"cboOddsInterval=60秒"_s,
                                         u"chkOddsSelect1=0"_s,
                                         u"chkOddsSelect2=0"_s,
                                         u"chkOddsSelect3=0"_s,
                                         u"chkOddsSelect4=0"_s,
                                         u"chkOddsSelect5=0"_s,
                                         u"chkPrintList3Rensho=1"_s,
                                         u"chkPrintListMark=1"_s,
                                         u"chkPrintDataMemo=1"_s,
                                         u"chkPrintDataMark=1"_s,
                                         u"chkPrintColor=0"_s,
                                         u"cboOddsValue=1.00"_s}));
  Click(&dlg, u"cmdCancel"_s);
  // The defaults were only put in the controls. After Cancel the globals must still hold the
  // values set at the start of the test.
  EXPECT_EQ(basModule::TakeOptionValues(), before);
}

TEST_F(OptionsTest, ThePageDefaultsResetOnlyTheirPage) {
  basData::intRacerNormal = 1;
  basData::intRacerLink = 2;
  basData::intMBNormal = 2;
  basData::intMBNormalSpan = 9;
  frmOption dlg(main_);
  dlg.show();
  const QStringList before = Controls(&dlg);
  Click(&dlg, u"cmdDefaultPage3"_s);
  // value(0) gives an empty string when no message came, so the check fails without reading past
  // the end of the list.
  EXPECT_EQ(messages_.value(0), u"このページの設定を初期設定に戻します。\r\n設定してもよろしいですか？"_s);
  QStringList expected = before;
  // Indexes 10 to 12 are the lists of page 3 that change. All other entries stay from the first
  // snapshot, including the span of 9 on page 4.
  expected[10] = u"cboRacerNormal=最新の成績を集計する"_s;
  expected[11] = u"cboRacerNormalSpan=6"_s;
  expected[12] = u"cboRacerLink=リンク元のデータと同じ期間を集計する"_s;
  EXPECT_EQ(Controls(&dlg), expected);
  Click(&dlg, u"cmdDefaultPage4"_s);
  // The expectation builds on the one for page 3, so this also shows that resetting page 4 leaves
  // page 3 alone. The span goes from 9 to "-" because its list is disabled.
  expected[15] = u"cboMBNormal=使用期間の全成績を集計する"_s;
  expected[16] = u"cboMBNormalSpan=-"_s;
  EXPECT_EQ(Controls(&dlg), expected);
}

TEST_F(OptionsTest, AStoredOptionOutsideItsListKeepsTheDialogShut) {
  // One more than the highest position used for this list in the round trip test, and outside the
  // list.
  basData::intOddsHighlight = 13;
  // Closes the dialog should it open; gone with the test.
  QObject guard;
  int opened = 0;
  // Were the dialog to open, it would run its own event loop and the menu call would not return.
  // The timer fires within that loop and closes the dialog, so the test fails with a count instead
  // of hanging.
  auto* timer = new QTimer(&guard);
  QObject::connect(timer, &QTimer::timeout, [&] {
    if (QWidget* w = testsupport::FindShownWindow(u"frmOption"_s)) {
      ++opened;
      static_cast<QDialog*>(w)->reject();
    }
  });
  timer->start(20);
  main_->ExecuteMenu(u"ToolOption"_s);
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(buttons_[0], vbCritical);
}

// --- Checks on OK ------------------------------------------------------------------

struct CheckCase {
  const char* name;
  // Gets the folder as an argument because the cases are built before any fixture exists, when the
  // sandbox path is not known yet.
  std::function<void(QWidget* dlg, const QString& folder)> enter;
  const char* message;  // after the path, for the database checks
  int page;
  const char* box;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Clicks the tree's node of a page.
void SelectPageOf(QWidget* dlg, int page) {
  // The signal is emitted directly because Qt sends itemClicked for the mouse only, not when code
  // changes the current item. Pages count from 1 and child nodes from 0.
  auto* tree = dlg->findChild<QTreeWidget*>(u"tvwOption"_s);
  QTreeWidgetItem* node = tree->topLevelItem(0)->child(page - 1);
  emit tree->itemClicked(node, 0);
}

class CheckTest : public OptionsTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, ShowsThePageAndSelectsTheBoxAndStoresNothing) {
  const CheckCase& c = GetParam();
  const basModule::OptionValues before = basModule::TakeOptionValues();
  frmOption dlg(main_);
  dlg.show();
  // A box has the focus only in the active window, so the focus check below needs this.
  dlg.activateWindow();
  // No case expects page 5. Finding page 1 or 2 afterwards therefore proves that OK itself turned
  // to the page with the mistake.
  SelectPageOf(&dlg, 5);
  c.enter(&dlg, folder_);
  Click(&dlg, u"cmdOK"_s);

  ASSERT_EQ(messages_.size(), 1);
  // Only the end is compared, since the database messages begin with a path that changes with the
  // sandbox.
  EXPECT_TRUE(messages_[0].endsWith(QString::fromUtf8(c.message))) << messages_[0].toStdString();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(Page(&dlg), c.page);
  auto& box = Find<QLineEdit>(&dlg, QString::fromLatin1(c.box));
  EXPECT_TRUE(box.hasFocus());
  // For the cases with an empty box both texts are empty, and there the focus check alone tells
  // that the right box was chosen.
  EXPECT_EQ(box.selectedText(), box.text());
  EXPECT_EQ(basModule::TakeOptionValues(), before);
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
}

// No name function is given, because the names contain spaces. The tests are numbered from 0
// instead, and PrintTo shows the name of a failing case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    testing::Values(
        CheckCase{"empty data folder",
                  [](QWidget* d, const QString&) { d->findChild<QLineEdit*>(u"txtFolderData"_s)->clear(); },
                  "設定値が正しく入力されていません。", 1, "txtFolderData"},
        CheckCase{"missing data folder",
                  [](QWidget* d, const QString& f) {
                    d->findChild<QLineEdit*>(u"txtFolderData"_s)->setText(f + u"none"_s);
                  },
                  "指定されたフォルダーが存在しません。", 1, "txtFolderData"},
        CheckCase{"missing database",
                  [](QWidget* d, const QString& f) {
                    d->findChild<QLineEdit*>(u"txtDatabase1"_s)->setText(f + u"none.mdb"_s);
                  },
                  "指定されたファイルが存在しません。", 1, "txtDatabase1"},
        CheckCase{"eve edition as the normal database",
                  [](QWidget* d, const QString& f) {
                    d->findChild<QLineEdit*>(u"txtDatabase1"_s)->setText(f + u"DezaZavoSub.mdb"_s);
                  },
                  "' は、\r\n前夜版用データベースのため使用できません。", 1, "txtDatabase1"},
        CheckCase{"the eve edition's proposal is in the default folder",
                  [](QWidget* d, const QString&) { d->findChild<QCheckBox*>(u"chkDatabase2"_s)->click(); },
                  "指定されたファイルが存在しません。", 1, "txtDatabase2"},
        CheckCase{"a normal database as the eve edition",
                  [](QWidget* d, const QString& f) {
                    d->findChild<QCheckBox*>(u"chkDatabase2"_s)->click();
                    d->findChild<QLineEdit*>(u"txtDatabase2"_s)->setText(f + u"Other.mdb"_s);
                  },
                  "' は、\r\n前夜版用データベースではないため使用できません。", 1, "txtDatabase2"},
        CheckCase{"empty photo folder",
                  [](QWidget* d, const QString&) {
                    // Ticked first and cleared after, since ticking fills in a proposal. With the
                    // box unticked there would be no photo folder to check.
                    d->findChild<QCheckBox*>(u"chkPhoto"_s)->click();
                    d->findChild<QLineEdit*>(u"txtPhotoFolder"_s)->clear();
                  },
                  "設定値が正しく入力されていません。", 2, "txtPhotoFolder"}));

TEST_F(OptionsTest, TheDatabaseInUseItselfPassesItsCheck) {
  // The normal database is open (exclusively) while OK checks it.
  frmOption dlg(main_);
  dlg.show();
  Click(&dlg, u"cmdOK"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Accepting the dialog without another database asks the server nothing.
  EXPECT_EQ(server_.requestCount(), 0);
}

// --- The database in use -------------------------------------------------------------

TEST_F(OptionsTest, AnotherNormalDatabaseIsOpenedAndTheServerAsked) {
  // A child window is opened beforehand, so that the empty list of forms below shows that changing
  // the database closed it.
  TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  // Registered before the menu is run, because that call returns only when the dialog has closed.
  // The entries are made from inside it.
  testsupport::WhenShown(u"frmOption"_s, [&](QWidget* w) {
    Type(w, u"txtDatabase1"_s, other_);
    Click(w, u"cmdOK"_s);
  });
  main_->ExecuteMenu(u"ToolOption"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_EQ(basData::RaceDatabase.Name(), other_);
  EXPECT_EQ(basData::strDatabase, other_);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_EQ(Status(), u"通常データベース"_s);
  EXPECT_EQ(server_.requestCount(u"/data/upload.txt"_s), 1);
  // The new database is empty, so the download is offered once, and offers_ declines it.
  EXPECT_EQ(offers_->Count(), 1);
}

TEST_F(OptionsTest, UntickingTheEveEditionInUseSwitchesToTheNormalDatabase) {
  basData::strDatabaseSub = eve_;
  basData::lngUseDatabase = 2;
  // Puts the program in the state of using the eve edition. The globals are set directly, so the
  // status bar has to be refreshed by hand.
  ASSERT_TRUE(basModule::OpenDatabase(eve_));
  main_->PrintStatusBar();
  testsupport::WhenShown(u"frmOption"_s, [&](QWidget* w) {
    // The box starts ticked because a path for the eve edition is set, so this click unticks it.
    Click(w, u"chkDatabase2"_s);
    Click(w, u"cmdOK"_s);
  });
  main_->ExecuteMenu(u"ToolOption"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_TRUE(basData::strDatabaseSub.isEmpty());
  EXPECT_EQ(Status(), u"通常データベース"_s);
  // With a single database left there is nothing to switch between, so the menu entry must be
  // disabled.
  EXPECT_FALSE(main_->Menu().Enabled(main_->Menu().IndexOf(u"ToolDBUse"_s)));
  EXPECT_EQ(server_.requestCount(u"/data/upload.txt"_s), 1);
}

TEST_F(OptionsTest, DisplayOptionsAloneOpenNothingAndAskNoServer) {
  testsupport::WhenShown(u"frmOption"_s, [&](QWidget* w) {
    Choose(w, u"cboOddsView"_s, 2);
    Click(w, u"cmdOK"_s);
  });
  const vt::Database before = basData::RaceDatabase;
  main_->ExecuteMenu(u"ToolOption"_s);
  EXPECT_EQ(basData::intOddsView, 2);
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
}

TEST_F(OptionsTest, ADatabaseThatFailsToOpenLeavesThePreviousOneAndEverySetting) {
  const QString broken = Broken();
  const basModule::OptionValues before = basModule::TakeOptionValues();
  // The raw bytes of the settings file are kept, so that even a partial write would be noticed.
  const QByteArray store = Read(sandbox_.UserStore());
  bool stayed = false;
  testsupport::WhenShown(u"frmOption"_s, [&](QWidget* w) {
    Type(w, u"txtDatabase1"_s, broken);
    // A valid change on another page goes along with the failing database. It must not be stored
    // either, as OK applies everything or nothing.
    Choose(w, u"cboOddsView"_s, 3);
    Click(w, u"cmdOK"_s);
    // Read before Cancel, which closes the dialog in any case. Cancel is needed to let the menu
    // call return.
    stayed = w->isVisible();
    Click(w, u"cmdCancel"_s);
  });
  main_->ExecuteMenu(u"ToolOption"_s);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + u"DezaZavo.mdb"_s);
  // The name alone could come from a closed database. A query that answers shows that the previous
  // one really is open; it was created without races, hence 0.
  EXPECT_EQ(testing_db::Query(basData::RaceDatabase, u"SELECT Count(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_EQ(basModule::TakeOptionValues(), before);
  EXPECT_EQ(Read(sandbox_.UserStore()), store);
  EXPECT_EQ(Status(), u"通常データベース"_s);
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(OptionsTest, AFailureAfterTheSwitchOpensThePreviousDatabaseAgain) {
  // The settings cannot be written: their file is a folder.
  QFile::remove(sandbox_.UserStore());
  QDir().mkpath(sandbox_.UserStore());
  const basModule::OptionValues before = basModule::TakeOptionValues();
  testsupport::WhenShown(u"frmOption"_s, [&](QWidget* w) {
    Type(w, u"txtDatabase1"_s, other_);
    Click(w, u"cmdOK"_s);
    Click(w, u"cmdCancel"_s);
  });
  main_->ExecuteMenu(u"ToolOption"_s);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"レジストリへの書き込みに失敗しました。"_s))
      << messages_[0].toStdString();
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + u"DezaZavo.mdb"_s);
  EXPECT_EQ(basModule::TakeOptionValues(), before);
  EXPECT_EQ(Status(), u"通常データベース"_s);
  EXPECT_EQ(server_.requestCount(), 0);
}

// The new database fails to open and the one in use before cannot be
// opened again either (its file went away meanwhile): both failures are
// reported and the program ends, as nothing can go on without a database.
TEST_F(OptionsTest, ADatabaseThatFailsToOpenWhenThePreviousOneIsGoneEndsTheProgram) {
  const QString broken = Broken();
  const QString inUse = folder_ + u"DezaZavo.mdb"_s;
  // The open database goes on working after the rename, but its old path leads nowhere, so opening
  // it again must fail.
  ASSERT_TRUE(QFile::rename(inUse, folder_ + u"Moved.mdb"_s));
  bool closed = false;
  testsupport::WhenShown(u"frmOption"_s, [&](QWidget* w) {
    Type(w, u"txtDatabase1"_s, broken);
    Click(w, u"cmdOK"_s);
    closed = !w->isVisible();
    // If the dialog stayed open against expectation, Cancel ends it, and the test fails on the
    // check below instead of waiting forever.
    if (!closed) Click(w, u"cmdCancel"_s);
  });
  // The main window may be deleted during the menu call. QPointer turns null then, while a plain
  // pointer would be left dangling.
  QPointer<mdiMain> main = main_;
  main_->ExecuteMenu(u"ToolOption"_s);
  EXPECT_TRUE(closed);
  ASSERT_EQ(messages_.size(), 2) << messages_.join(u'\n').toStdString();
  // The order of the reports matters: first the new database that failed, then the previous one
  // that could not be opened again.
  EXPECT_FALSE(messages_[0].contains(inUse)) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[1].contains(inUse)) << messages_[1].toStdString();
  EXPECT_TRUE(main.isNull() || !main->isVisible());
  EXPECT_EQ(server_.requestCount(), 0);
}

// --- The daily update ----------------------------------------------------------------

// The daily update's check box, with systemctl replaced by a recorder that
// answers as `answer_` says; the unit folder is the sandbox's
// ${XDG_CONFIG_HOME}/systemd/user/.
class DailyUpdateTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Records each command as one line and runs nothing, so the tests do not touch the systemd of
    // the user who runs them.
    dailyupdate::SetCommandRunner([this](const QString& program, const QStringList& args) {
      commands_ << program + u' ' + args.join(u' ');
      return answer_;
    });
  }
  void TearDown() override {
    // The runner holds a pointer to this test, so it must be taken out before the test object is
    // gone. The unit folder is reset as well, since one test changes it.
    dailyupdate::SetCommandRunner({});
    dailyupdate::SetUnitFolder({});
    OptionsTest::TearDown();
  }
  QString Units() const { return sandbox_.Path(u"config/systemd/user/"_s); }
  // Opens the options, sets the daily update's box and presses OK; whether
  // the dialog closed.
  bool SetDailyUpdate(bool on, const QString& strDatabase = QString()) {
    frmOption dlg(main_);
    dlg.show();
    if (!strDatabase.isEmpty()) Type(&dlg, u"txtDatabase1"_s, strDatabase);
    ticked_ = Find<QCheckBox>(&dlg, u"chkDailyUpdate"_s).isChecked();
    // A click toggles, so it is made only when the box is not yet as wanted. Otherwise asking for
    // "on" twice would switch the timer off.
    if (ticked_ != on) Click(&dlg, u"chkDailyUpdate"_s);
    Click(&dlg, u"cmdOK"_s);
    // The dialog is shown without exec. Its result stays at Rejected until it is accepted, so a
    // dialog held open by an error gives false.
    return dlg.result() == QDialog::Accepted;
  }

  // The default answer: the command could be started, ended with code 0 and said nothing.
  dailyupdate::CommandResult answer_{true, 0, QString()};
  QStringList commands_;
  bool ticked_ = false;  // the box as the dialog showed it
};

TEST_F(DailyUpdateTest, TickingWritesTheUserTimerAndUntickingRemovesIt) {
  ASSERT_TRUE(SetDailyUpdate(true));
  EXPECT_FALSE(ticked_);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  const QString service = QString::fromUtf8(Read(Units() + u"vantorel-update.service"_s));
  // The line breaks at both ends pin the whole line, so an extra argument or a missing quote would
  // fail the check.
  EXPECT_TRUE(service.contains(u"\nExecStart=\""_s + QCoreApplication::applicationDirPath() +
                               u"/vantorel-import\" --db \""_s + basData::strDatabase + u"\" --update\n"_s))
      << service.toStdString();
  EXPECT_TRUE(service.contains(u"\nType=oneshot\n"_s));
  const QString timer = QString::fromUtf8(Read(Units() + u"vantorel-update.timer"_s));
  EXPECT_TRUE(timer.contains(u"\nOnCalendar=*-*-* 22:30:00\n"_s)) << timer.toStdString();
  EXPECT_TRUE(timer.contains(u"\nWantedBy=timers.target\n"_s));
  // The reload comes first, since systemd has to read the new files before it can enable the
  // timer.
  EXPECT_EQ(commands_, QStringList({u"systemctl --user daemon-reload"_s,
                                    u"systemctl --user enable --now vantorel-update.timer"_s}));

  commands_.clear();
  ASSERT_TRUE(SetDailyUpdate(false));
  EXPECT_TRUE(ticked_);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_FALSE(QFile::exists(Units() + u"vantorel-update.service"_s));
  EXPECT_FALSE(QFile::exists(Units() + u"vantorel-update.timer"_s));
  // The reverse order of ticking: the timer is stopped while systemd still knows it, and the
  // reload then makes systemd forget the removed files.
  EXPECT_EQ(commands_, QStringList({u"systemctl --user disable --now vantorel-update.timer"_s,
                                    u"systemctl --user daemon-reload"_s}));
}

TEST_F(DailyUpdateTest, OkWithoutAChangeLeavesTheTimerAlone) {
  ASSERT_TRUE(SetDailyUpdate(true));
  commands_.clear();
  const QByteArray before = Read(Units() + u"vantorel-update.service"_s);
  ASSERT_TRUE(SetDailyUpdate(true));
  EXPECT_TRUE(ticked_);
  EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'\n').toStdString();
  EXPECT_EQ(Read(Units() + u"vantorel-update.service"_s), before);
}

TEST_F(DailyUpdateTest, TheTimerUpdatesTheDatabaseChosenInTheSameDialog) {
  ASSERT_TRUE(SetDailyUpdate(true, other_));
  // The service has to be written with the database entered in this dialog and not with the one in
  // use when it was opened.
  EXPECT_EQ(basData::strDatabase, other_);
  const QString service = QString::fromUtf8(Read(Units() + u"vantorel-update.service"_s));
  EXPECT_TRUE(service.contains(u" --db \""_s + other_ + u"\" --update\n"_s)) << service.toStdString();
}

// A service the user added options to by hand, on the database in use, is
// left as it is.
TEST_F(DailyUpdateTest, OkKeepsAServiceEditedByHandForTheSameDatabase) {
  ASSERT_TRUE(SetDailyUpdate(true));
  const QString path = Units() + u"vantorel-update.service"_s;
  QByteArray edited = Read(path);
  ASSERT_TRUE(edited.endsWith(" --update\n"));
  // Inserted before the final line break, so " --update" becomes " --update --odds" on the same
  // line. The next line adds a setting of its own below it.
  edited.insert(edited.size() - 1, " --odds");
  edited += "Nice=10\n";
  Write(path, edited);
  commands_.clear();
  ASSERT_TRUE(SetDailyUpdate(true));
  EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'\n').toStdString();
  EXPECT_EQ(Read(path), edited);
}

// The box stays ticked while the database changes: the timer goes on with
// the database now in use, not the one it was written for.
TEST_F(DailyUpdateTest, TheTimerFollowsTheDatabaseChosenLater) {
  ASSERT_TRUE(SetDailyUpdate(true));
  const QString before = basData::strDatabase;
  commands_.clear();
  ASSERT_TRUE(SetDailyUpdate(true, other_));
  EXPECT_TRUE(ticked_);
  ASSERT_EQ(basData::strDatabase, other_);
  const QString service = QString::fromUtf8(Read(Units() + u"vantorel-update.service"_s));
  EXPECT_TRUE(service.contains(u" --db \""_s + other_ + u"\" --update\n"_s)) << service.toStdString();
  // The old path must be gone entirely, not just joined by the new one.
  EXPECT_FALSE(service.contains(before)) << service.toStdString();
  EXPECT_EQ(commands_, QStringList({u"systemctl --user daemon-reload"_s,
                                    u"systemctl --user enable --now vantorel-update.timer"_s}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

TEST_F(DailyUpdateTest, AFolderThatCannotBeWrittenIsReportedAndTheDialogStays) {
  // The unit folder's place is taken by a file.
  Write(folder_ + u"units"_s, "not a folder");
  // A folder cannot be made below a file, so writing the units fails before any command is run.
  dailyupdate::SetUnitFolder(folder_ + u"units/systemd/user"_s);
  EXPECT_FALSE(SetDailyUpdate(true));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(folder_ + u"units/systemd/user"_s)) << messages_[0].toStdString();
  EXPECT_TRUE(commands_.isEmpty());
  EXPECT_FALSE(dailyupdate::IsEnabled());
}

// What systemctl answers, and what the user then sees and finds.
struct SystemctlCase {
  const char* label;
  bool enable;   // ticking (else unticking a timer that is there)
  bool started;  // systemctl could be run
  int exitCode;
  const char* said;    // in the message
  qsizetype commands;  // systemctl runs attempted
};
void PrintTo(const SystemctlCase& c, std::ostream* os) { *os << c.label; }

// Runs the daily update fixture once for each answer of systemctl.
class SystemctlTest : public DailyUpdateTest, public testing::WithParamInterface<SystemctlCase> {};

TEST_P(SystemctlTest, SaysWhatFailedAndTheFilesAreAsAsked) {
  const SystemctlCase& c = GetParam();
  if (!c.enable) {
    // Unticking needs a timer that is there. It is made while answer_ still reports success, and
    // its commands are dropped so that only the later ones are counted.
    ASSERT_TRUE(SetDailyUpdate(true));
    commands_.clear();
  }
  answer_ = {c.started, c.exitCode,
             c.started ? u"Failed to connect to bus"_s : u"No such file or directory"_s};
  // What systemctl did not do leaves the options stored and the dialog closes.
  EXPECT_TRUE(SetDailyUpdate(c.enable));
  ASSERT_EQ(messages_.size(), 1);
  const QString& m = messages_[0];
  EXPECT_TRUE(m.contains(QString::fromUtf8(c.said))) << m.toStdString();
  EXPECT_TRUE(m.contains(c.enable ? u"書き込みましたが、タイマーを有効にできませんでした。"_s
                                  : u"削除しましたが、タイマーを止められませんでした。"_s))
      << m.toStdString();
  EXPECT_TRUE(m.contains(Units())) << m.toStdString();
  // Only the bits of the icon are compared, so the message may have further button flags.
  EXPECT_EQ(buttons_[0] & vbExclamation, vbExclamation);
  // If systemctl cannot be started, the first command is the only one tried, which gives 1. If it
  // starts but ends with code 1, the second command is still run, which gives 2, and the message
  // contains the failure of that second one.
  EXPECT_EQ(commands_.size(), c.commands) << commands_.join(u'\n').toStdString();
  // The files follow the box whatever systemctl answers: written when ticking, removed when
  // unticking.
  EXPECT_EQ(QFile::exists(Units() + u"vantorel-update.service"_s), c.enable);
  EXPECT_EQ(QFile::exists(Units() + u"vantorel-update.timer"_s), c.enable);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SystemctlTest,
    testing::Values(
        SystemctlCase{
            "missing_on", true, false, 0,
            "systemctl --user daemon-reload\r\nsystemctl を実行できません。 (No such file or directory)", 1},
        SystemctlCase{
            "failing_on", true, true, 1,
            "systemctl --user enable --now vantorel-update.timer\r\n終了コード 1: Failed to connect to bus",
            2},
        SystemctlCase{"missing_off", false, false, 0,
                      "systemctl --user disable --now vantorel-update.timer\r\nsystemctl を実行できません。",
                      1},
        SystemctlCase{"failing_off", false, true, 1,
                      "systemctl --user daemon-reload\r\n終了コード 1: Failed to connect to bus", 2}),
    [](const testing::TestParamInfo<SystemctlCase>& i) { return std::string(i.param.label); });

TEST(DailyUpdateUnit, APathIsOneWordForSystemdWhateverItHolds) {
  // The path holds each character with a meaning in a unit file. In the result "%" and "$" are
  // doubled, so "50%" becomes "50%%" and "$HOME" becomes "$$HOME", while quotes and backslashes
  // get a backslash before them. The spaces need only the surrounding quotes.
  const QString service =
      dailyupdate::ServiceText(u"/opt/my apps/vantorel-import"_s, u"/home/a/50% \"new\" $HOME\\x.mdb"_s);
  EXPECT_TRUE(service.contains(
      u"\nExecStart=\"/opt/my apps/vantorel-import\" --db \"/home/a/50%% \\\"new\\\" $$HOME\\\\x.mdb\" --update\n"_s))
      << service.toStdString();
}

}  // namespace
