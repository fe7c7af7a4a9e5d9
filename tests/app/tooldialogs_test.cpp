// The Tool and Help commands that show a dialog: each key opens its dialog
// modally and releases it; the about box's texts.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/frmAbout.h"
#include "common/appversion.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "data/markmemofile.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "platform/dbengine.h"
#include "platform/dbversion.h"
#include "platform/popupmenu.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// Runs the main window's tool and help commands by menu key against a new race database, and
// checks the about box's texts directly. SetUp creates and opens the database before a test calls
// OpenMain. A modal dialog holds up ExecuteMenu until it closes, so each test hands WhenShown a
// callback first; the callback acts on the dialog and closes it. What the program reports gathers
// in messages_, which the tests check afterwards.
struct DialogCase {
  const char* key;
  const char* dialog;  // object name of the dialog it shows
  const char* title;
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by its key instead
// of dumping the struct's bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.key; }

// The main window on a race database of its own.
class DatabaseWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The options of a first run, in the test's folder.
    const basModule::OptionValues folders = basModule::TakeOptionValues();
    // The two paths taken above are put back after this load, so whatever it sets them to, the
    // database is created and opened at the path held before.
    basModule::LoadRegistrySettings();
    basData::strFolderData = folders.strFolderData;
    basData::strDatabase = folders.strDatabase;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
  }
  void TearDown() override {
    // The base teardown comes first, while the database is still open: the reverse of SetUp.
    MainWindowTest::TearDown();
    basData::RaceDatabase.Close();
    // The handle is a global that outlives the test, so it is emptied for the next one.
    basData::RaceDatabase = vt::Database();
  }
};

class ToolDialogTest : public DatabaseWindowTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(ToolDialogTest, TheKeyShowsItsDialogModallyAndReleasesIt) {
  const DialogCase& c = GetParam();
  OpenMain();
  const QString key = QString::fromLatin1(c.key);
  // ExecuteMenu is called directly and not through a click, so the item's enabled state needs its
  // own check.
  EXPECT_TRUE(main_->Menu().Enabled(main_->Menu().IndexOf(key)));
  QString title;
  bool modal = false;
  // If the dialog never appears, title stays empty and modal false, and the checks below fail.
  testsupport::WhenShown(QString::fromLatin1(c.dialog), [&](QWidget* w) {
    title = w->windowTitle();
    modal = w->isModal();
    static_cast<QDialog*>(w)->reject();
  });
  main_->ExecuteMenu(key);
  // Titles are Japanese and need decoding as UTF-8; the keys and object names are plain ASCII.
  EXPECT_EQ(title, QString::fromUtf8(c.title));
  EXPECT_TRUE(modal);
  EXPECT_EQ(testsupport::FindShownWindow(QString::fromLatin1(c.dialog)), nullptr);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, ToolDialogTest,
                         testing::Values(DialogCase{"ToolImport", "frmToolImport",
                                                    "マーク・メモ設定のインポート"},
                                         DialogCase{"ToolDBCompact", "frmDBCompact", "データベースの最適化"},
                                         DialogCase{"ToolDBCheck", "frmDBCheck", "データ ファイルの確認"},
                                         DialogCase{"ToolDBDelete", "frmDBDelete", "不用データの削除"},
                                         DialogCase{"ToolOption", "frmOption", "オプション"},
                                         DialogCase{"HelpAbout", "frmAbout", "バージョン情報"}));

// --- The tools that change the database close the views first ----------------------

struct ToolCase {
  const char* key;
  const char* dialog;
  bool answer;  // the answer to the tool's question
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.key << (c.answer ? " OK" : " cancelled"); }

class ToolViewsTest : public DatabaseWindowTest, public testing::WithParamInterface<ToolCase> {};

// OK must leave no view open and give two messages, the question and one more; Cancel must leave
// views open after the question alone.
TEST_P(ToolViewsTest, ExecutingClosesEveryViewAndACancelNone) {
  const ToolCase& c = GetParam();
  basModule::SaveMarkMemoFile();  // a source for the import
  // The message is added before the count is read, so the first one sees size 1 and gets the
  // case's answer; later ones get OK.
  frmMsgBox::SetHook([&](const QString& m, qint32, const QString&) {
    messages_ << m;
    return messages_.size() == 1 && !c.answer ? vbCancel : vbOK;
  });
  OpenMain();
  OpenLinkedViews();
  testsupport::WhenShown(QString::fromLatin1(c.dialog), [&](QWidget* w) {
    // One callback serves three different dialogs, so controls that only some of them have are
    // looked up and skipped when absent.
    if (auto* box = w->findChild<QCheckBox*>(u"chkDelete0"_s)) box->click();
    if (auto* file = w->findChild<QLineEdit*>(u"txtFile"_s)) file->setText(folder_ + u"DezaZavo.mmb"_s);
    w->findChild<QPushButton*>(u"cmdExecute"_s)->click();
    // A dialog still up after the button must be closed here, or ExecuteMenu would not return.
    if (w->isVisible()) static_cast<QDialog*>(w)->reject();
  });
  main_->ExecuteMenu(QString::fromLatin1(c.key));
  EXPECT_EQ(ChildForm::Forms().isEmpty(), c.answer) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(messages_.size(), c.answer ? 2 : 1) << messages_.join(u'\n').toStdString();
  // Whatever the tool did to the file, the global handle must end up on the same database path.
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolViewsTest,
                         testing::Values(ToolCase{"ToolDBDelete", "frmDBDelete", true},
                                         ToolCase{"ToolDBDelete", "frmDBDelete", false},
                                         ToolCase{"ToolDBCompact", "frmDBCompact", true},
                                         ToolCase{"ToolDBCompact", "frmDBCompact", false},
                                         ToolCase{"ToolImport", "frmToolImport", true},
                                         ToolCase{"ToolImport", "frmToolImport", false}));

// --- The about box -----------------------------------------------------------------

TEST(AboutBox, VersionKeepsTwoPlacesForMinorAndRevision) {
  // A one-digit part is padded: 5 becomes 05 and 2 becomes 02, while the major number stays as it
  // is.
  EXPECT_EQ(frmAbout::VersionText(3, 5, 2), u"バージョン情報 : 3.05.02"_s);
  EXPECT_EQ(frmAbout::VersionText(3, 10, 0), u"バージョン情報 : 3.10.00"_s);
}

TEST(AboutBox, ShowsTheProgramsVersionAndTheEngines) {
  frmAbout dlg(nullptr);
  EXPECT_EQ(dlg.findChild<QLabel*>(u"lblVersion"_s)->text(),
            frmAbout::VersionText(App::Major, App::Minor, App::Revision));
  EXPECT_EQ(dlg.findChild<QLabel*>(u"lblAppName"_s)->text(), u"競艇ソフト Vantorel (ヴァントレル)"_s);
  // toPlainText separates lines with a bare line feed, so no carriage returns are left after the
  // split.
  const QStringList lines = dlg.findChild<QPlainTextEdit*>(u"txtOtherVersion"_s)->toPlainText().split(u'\n');
  // Fatal, because lines[2] is read next.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], u"SQLite Version : "_s + vt::DBEngine::EngineVersionText());
  EXPECT_TRUE(frmAbout::EngineText(QString()).endsWith(u"\r\nSQLite Version : Not Found"_s));
}

}  // namespace
