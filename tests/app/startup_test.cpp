// Start-up: its steps one by one, and the whole sequence in a sandboxed home
// up to the main window, with the server contact against a server on
// 127.0.0.1.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QStatusBar>
#include <QTcpServer>
#include <QTranslator>
#include <memory>

#include "app/dailyupdate.h"
#include "app/datafolders.h"
#include "app/mdiMain.h"
#include "common/basAPI.h"
#include "common/basFunction.h"
#include "common/basRegistry.h"
#include "common/childform.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/basContact.h"
#include "data/databasefile.h"
#include "data/raceschema.h"
#include "data/uploadstatus.h"
#include "platform/dayserial.h"
#include "platform/dbversion.h"
#include "platform/inifile.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/racefixture.h"
#include "support/raised.h"
#include "support/settings_sandbox.h"
#include "support/windowwatch.h"

namespace {

using basRegistry::HKEY_CURRENT_USER;

// The fresh-home test reads RunCount back under this key to see that one finished run was counted.
const QString kStart = basRegistry::kAppKey + QStringLiteral("\\Start");

// One call of the message box as the hook saw it: the text and the button and icon flags combined,
// so a question is compared with vbYesNo | vbInformation. Calls are appended in order, hence
// messages_[0] is the first one shown.
struct Message {
  QString text;
  qint32 buttons;
};

using testsupport::Raised;

// --- Command line -----------------------------------------------------------

struct CommandLineCase {
  // Shown through PrintTo when a case fails. The instantiation passes no name generator, so
  // googletest numbers the cases and a name may hold blanks and punctuation.
  const char* name;
  QStringList args;      // "{F}" stands for the data folder
  const char* existing;  // a file made in the data folder first, or null
  // Checked for the failing cases too, because the name is set before the missing file is refused.
  const char* expected;  // strTheoryFile, relative to the data folder
  // True means that vt::ErrFailure with the fixed message is expected, false that nothing is
  // raised.
  bool fails;
};
// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

// Gives a case a data folder of its own, so a settings file made for one case cannot satisfy
// another that expects it to be missing. The folder goes with dir_, while basData::strFolderData
// keeps the old path until someone sets it again.
class CommandLineTest : public testing::TestWithParam<CommandLineCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The slash at the end matters: the test builds paths by plain concatenation of folder and
    // file name.
    basData::strFolderData = dir_.path() + u'/';
    // Needed by the cases with a blank in the path, since opening a QFile for writing makes no
    // missing folders.
    QDir(dir_.path()).mkdir(QStringLiteral("sub dir"));
  }
  QTemporaryDir dir_;
};

// Makes the file the case asks for, puts the real folder in place of "{F}", runs ReadCommandLine
// and compares the resulting path. "{F}sub dir/My Theory", for example, has to end as the data
// folder plus "sub dir/My Theory.ini", with the extension added.
TEST_P(CommandLineTest, SetsTheSettingsFile) {
  const CommandLineCase& c = GetParam();
  const QString folder = basData::strFolderData;
  // An empty file is enough, as these cases ask only whether it can be used, not what it says. It
  // is closed at the end of the block, before the command line is read.
  if (c.existing != nullptr) {
    QFile f(folder + QString::fromUtf8(c.existing));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QStringList args;
  // replace() changes the string in place and the case is const, so it works on a copy.
  for (const QString& a : c.args) args << QString(a).replace(QStringLiteral("{F}"), folder);
  // A value that no case expects, so a path left by an earlier case cannot pass for one set by
  // this call.
  basData::strTheoryFile = QStringLiteral("unset");
  // Raised turns an error into a pair of number and text; the number is 0 when nothing was raised.
  const auto [number, text] = Raised([&] { basModule::ReadCommandLine(args); });
  if (c.fails) {
    EXPECT_EQ(number, vt::ErrFailure);
    EXPECT_EQ(text,
              QStringLiteral(
                  "コマンド ラインで指定されている [予想のカスタマイズ] 設定ファイルを使用できません。\r\n"));
  } else {
    EXPECT_EQ(number, 0) << text.toStdString();
  }
  // Stands outside both branches on purpose: a refused name remains set. "nothere" raises the
  // error and still leaves "nothere.ini" in the data folder as the settings file.
  EXPECT_EQ(basData::strTheoryFile, folder + QString::fromUtf8(c.expected));
}

// An empty list and a list with one empty word differ. Both lead to Theory.ini, but the first
// accepts that the file is missing, while the second counts as naming it and fails without it.
// With "abc" and "def" the first word alone decides, and "abc.INI" shows that an extension in
// capitals gets no second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        CommandLineCase{"quoted path with a blank",
                        {QStringLiteral("{F}sub dir/My Theory")},
                        "sub dir/My Theory.ini",
                        "sub dir/My Theory.ini",
                        false},
        CommandLineCase{
            "two words", {QStringLiteral("abc"), QStringLiteral("def")}, "abc.ini", "abc.ini", false},
        CommandLineCase{"quotes in a path with a blank",
                        {QStringLiteral("{F}sub dir/O'Brien's \"best\"")},
                        "sub dir/O'Brien's \"best\".ini",
                        "sub dir/O'Brien's \"best\".ini",
                        false},
        CommandLineCase{
            "an apostrophe in a name", {QStringLiteral("Bob's")}, "Bob's.ini", "Bob's.ini", false},
        CommandLineCase{"extension in capitals", {QStringLiteral("abc.INI")}, "abc.INI", "abc.INI", false},
        CommandLineCase{"empty command line", {}, nullptr, "Theory.ini", false},
        CommandLineCase{"two quotes alone, no file", {QString()}, nullptr, "Theory.ini", true},
        CommandLineCase{"two quotes alone, file there", {QString()}, "Theory.ini", "Theory.ini", false},
        CommandLineCase{"named file missing", {QStringLiteral("nothere")}, nullptr, "nothere.ini", true},
        CommandLineCase{
            "path in the data folder missing", {QStringLiteral("{F}none.ini")}, nullptr, "none.ini", true}));

// Covers the two directions: words joined to one text, with quotes around a word that holds a
// blank or is empty, and such a text read back through the overload that takes a single string.
TEST(CommandLineText, QuotesWhatHoldsABlankAndTheQuoteKindsBothEndAName) {
  EXPECT_EQ(basModule::CommandLineText({QStringLiteral("/a b/c"), QStringLiteral("d")}),
            QStringLiteral("\"/a b/c\" d"));
  EXPECT_EQ(basModule::CommandLineText({QString()}), QStringLiteral("\"\""));
  basData::strFolderData = QStringLiteral("/data/");
  // (No such file here: the name is set, then refused.)
  EXPECT_EQ(Raised([] { basModule::ReadCommandLine(QStringLiteral("  'My Theory\" rest")); }).first,
            vt::ErrFailure);
  // The name opens with an apostrophe and ends at the double quote, so either kind closes it. The
  // leading blanks and the words after the closing quote are dropped, the blank inside is kept and
  // ".ini" is added.
  EXPECT_EQ(basData::strTheoryFile, QStringLiteral("/data/My Theory.ini"));
}

// --- Engine, folders, cached pages, the move test ---------------------------

TEST(CheckJetVersion, RefusesALibraryOlderThanTheLayerNeeds) {
  EXPECT_NO_THROW(basModule::CheckJetVersion());
  // The limit is inclusive: a library of exactly the minimum version passes.
  EXPECT_NO_THROW(basModule::CheckJetVersion(vt::DBEngine::kMinimumEngineVersion, QStringLiteral("3.37.0")));
  // The number follows SQLite's scheme of major * 1000000 + minor * 1000 + patch, so 3.36.2 is
  // 3036002. The message shows the version text passed beside it.
  const auto [number, text] = Raised([] { basModule::CheckJetVersion(3036002, QStringLiteral("3.36.2")); });
  EXPECT_EQ(number, vt::ErrEngine);
  EXPECT_EQ(text, QStringLiteral(
                      "コンピューターにインストールされている 'SQLite' データベース エンジン (バージョン "
                      "3.36.2) は、\r\nVantorel が必要とするバージョン 3.37.0 よりも古いバージョンです。"
                      "\r\n'SQLite' をバージョン 3.37.0 以降に更新してください。"));
}

TEST(QtTranslation, QtsOwnDialogsFindTheirJapaneseCatalogue) {
  QTranslator translator;
  // An assertion, not an expectation, since without a loaded catalogue the lookups below would
  // only give back their English source texts.
  ASSERT_TRUE(basModule::LoadQtTranslation(translator));
  QCoreApplication::installTranslator(&translator);
  const QString open = QCoreApplication::translate("QFileDialog", "&Open");
  const QString notFound = QCoreApplication::translate(
      "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.");
  // The translator acts on the whole application, so it is taken out as soon as both texts are
  // read and later tests see untranslated ones.
  QCoreApplication::removeTranslator(&translator);
  // translate() returns the source text when it finds no entry, so a difference from "&Open"
  // proves that the catalogue was used.
  EXPECT_NE(open, QStringLiteral("&Open"));
  EXPECT_TRUE(notFound.contains(QStringLiteral("ファイル"))) << notFound.toStdString();
}

TEST(MakeDataFolders, CreatesBothSubfoldersOneLevelOnly) {
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  basModule::MakeDataFolders(folder);
  // The second call finds both folders in place and must accept them, as happens at any start
  // after the first.
  basModule::MakeDataFolders(folder);
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Download")).isDir());
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Image")).isDir());

  // The parent folder is missing here. The call has to raise the path error and must not create
  // the parent on the way, which the last check confirms.
  const QString missing = folder + QStringLiteral("gone/");
  EXPECT_EQ(Raised([&] { basModule::MakeDataFolders(missing); }).first, vt::ErrPathNotFound);
  EXPECT_FALSE(QFileInfo::exists(missing));
}

// Fills the temporary folder with names on both sides of the rule and cleans once. A file goes
// when its name has the length of a cached page, its extension is .htm and its date is not the
// clock's day.
TEST(CleanTempHtml, KeepsTodaysPagesAndOtherFilesAndDeletesTheRest) {
  SettingsSandbox sandbox;
  const QString temp = basAPI::GetTempFolder();
  // The program's clock, pinned just after midnight.
  vt::SetClock([] { return QDateTime(QDate(2026, 3, 1), QTime(0, 0, 5)); });
  // A shared_ptr with a null pointer still runs its deleter, so the real clock returns at the end
  // of the test even when an ASSERT leaves it early. Otherwise later tests would run with the
  // pinned time.
  const std::shared_ptr<void> restore(nullptr, [](void*) { vt::SetClock({}); });
  // Both dates must agree with the pinned clock. 2026 is no leap year, so the day before 1 March
  // is 28 February.
  const QString today = QStringLiteral("20260301");
  const QString yesterday = QStringLiteral("20260228");
  const QStringList kept = {
      QStringLiteral("R") + today + QStringLiteral("0112.htm"),
      QStringLiteral("B") + today + QStringLiteral("2401.htm"),
      QStringLiteral("R") + yesterday + QStringLiteral("01.htm"),     // 11 characters
      QStringLiteral("R") + yesterday + QStringLiteral("0112.html"),  // another extension
      QStringLiteral("R") + yesterday + QStringLiteral("0112.txt")};
  // Yesterday's page, one years old and one of nothing but x. The last shows that neither the
  // letter in front nor real digits are required for deletion.
  const QStringList deleted = {QStringLiteral("R") + yesterday + QStringLiteral("0112.htm"),
                               QStringLiteral("B200401010301.htm"), QStringLiteral("xxxxxxxxxxxxx.htm")};
  for (const QString& name : kept + deleted) {
    QFile f(temp + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QDir(temp).mkdir(QStringLiteral("R200401010301.htm"));  // a folder is no page

  basModule::CleanTempHtml();
  for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(temp + name)) << name.toStdString();
  for (const QString& name : deleted) EXPECT_FALSE(QFileInfo::exists(temp + name)) << name.toStdString();
  EXPECT_TRUE(QFileInfo(temp + QStringLiteral("R200401010301.htm")).isDir());
}

// One combination of the version stored for the machine and the one stored for the user, with the
// answer expected from NeedUpgradeFromV2.
struct UpgradeCase {
  int machine;  // -1: no value
  // A negative value leaves the entry out here as well, while 0 is written and so tests a present
  // but empty version.
  int user;
  bool due;
};
void PrintTo(const UpgradeCase& c, std::ostream* os) {
  *os << "machine " << c.machine << ", user " << c.user;
}

class NeedUpgradeTest : public testing::TestWithParam<UpgradeCase> {};

TEST_P(NeedUpgradeTest, OnlyAnOldMachineInstallationWithoutUserSettings) {
  const UpgradeCase& c = GetParam();
  SettingsSandbox sandbox;
  if (c.machine >= 0) {
    // The machine-wide settings are written as a registry text file, where a dword is eight
    // hexadecimal digits: 250 becomes "fa" and is padded to "000000fa".
    sandbox.WriteFile(QStringLiteral("etc-xdg/Vantorel/registry"),
                      "[Software\\Vantorel\\Vantorel]\n\"Version\"=dword:" +
                          QByteArray::number(c.machine, 16).rightJustified(8, '0') + '\n');
  }
  if (c.user >= 0) {
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kAppKey, QStringLiteral("Version"),
                               basRegistry::REG_DWORD, c.user);
  }
  EXPECT_EQ(basModule::NeedUpgradeFromV2(), c.due);
}

// The limits are tested on both sides: 200 and 299 are due, 199 and 300 are not. A user version of
// 0 counts like none, whereas 300 shows that the user's settings exist and stops the move.
INSTANTIATE_TEST_SUITE_P(Cases, NeedUpgradeTest,
                         testing::Values(UpgradeCase{-1, -1, false}, UpgradeCase{200, -1, true},
                                         UpgradeCase{299, 0, true}, UpgradeCase{250, 300, false},
                                         UpgradeCase{199, -1, false}, UpgradeCase{300, -1, false}));

// --- The whole sequence -----------------------------------------------------

class StartupTest : public testing::Test {
 protected:
  // Prepares what Startup reads from outside before a test calls it: the data folder, the address
  // of the local server, the status list and the hooks. The databases are left to the tests,
  // because some of them start without any.
  void SetUp() override {
    folder_ = sandbox_.Path(QStringLiteral("data/Vantorel/"));
    QDir().mkpath(folder_);
    SetText(basContact::kServerAddressValue, server_.baseUrl());
    // The user asks the data server at start (off by default).
    if (AskServerAtStart()) SetNumber(basRegistry::kOptionKey, QStringLiteral("CheckServer"), 1);
    // The first two lines give a first day, a last day and a version for race days, the third does
    // so for months (202312 to 202404) and the fourth for terms (20232 to 20241). ImportedUpTo
    // stores the versions 5, 3 and 2 to match, so a change here has to be made there as well.
    server_.setFile(QStringLiteral("/data/upload.txt"),
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n");
    // Answers in place of the window, so no test waits for a click. A test that needs other
    // answers sets its own hook, which replaces this one.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.append({m, b});
      return vbOK;
    });
    // A file dialog is counted and then cancelled, as if the user had closed it.
    clsCommonDlg::SetHook([this](QFileDialog& dlg) {
      ++dialogs_;
      dlg.reject();
    });
  }
  // The window closes first, while the hooks can still answer a message raised by closing. Then
  // the hooks are removed, since they capture the fixture, which is about to be destroyed.
  void TearDown() override {
    CloseMainWindow();
    frmMsgBox::SetHook({});
    clsCommonDlg::SetHook({});
  }

  // Asked in SetUp, not in a constructor, so that the answer of a derived fixture counts.
  virtual bool AskServerAtStart() const { return true; }
  // Both files are made, each with its own mode. The program tells them apart by that mode, not by
  // the file name, as the test with Wrong.mdb shows.
  void MakeDatabases() {
    raceschema::CreateRaceDatabase(folder_ + QStringLiteral("DezaZavo.mdb"), raceschema::kModeNormal);
    raceschema::CreateRaceDatabase(folder_ + QStringLiteral("DezaZavoSub.mdb"), raceschema::kModeEve);
  }
  // Writes under the option key without asking for one, while SetNumber takes the key because
  // Version lies directly under the application key.
  void SetText(const QString& name, const QString& value) {
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kOptionKey, name, basRegistry::REG_SZ, value);
  }
  void SetNumber(const QString& key, const QString& name, qint64 value) {
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, key, name, basRegistry::REG_DWORD, value);
  }
  // The text "(none)" stands for an absent value, which sets it apart from a stored 0 or an empty
  // string.
  vt::Variant Stored(const QString& key, const QString& name) {
    return basRegistry::RegReadValue(HKEY_CURRENT_USER, key, name, QStringLiteral("(none)"));
  }
  // Needs a main window: Instance() is used without a null check, so call it only after a start
  // that succeeded.
  static QString StatusText() {
    return mdiMain::Instance()->findChild<QLabel*>(QStringLiteral("lblPanel2"))->text();
  }
  // Closing leaves the deletion to the event loop, so the posted deletion is delivered here by
  // hand. After that Instance() is null and the same test may start the program again. Without a
  // window it does nothing, so TearDown may call it after a test that has already closed.
  static void CloseMainWindow() {
    if (mdiMain* w = mdiMain::Instance()) {
      w->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The normal database holds, done in the versions of the status list
  // served: the race days up to `datLast`, the meetings of April 2024 and the
  // racers of term 2024-1.
  void ImportedUpTo(double datLast) {
    vt::Database db =
        vt::DBEngine::Workspaces(0).OpenDatabase(folder_ + QStringLiteral("DezaZavo.mdb"), true);
    // Two days are entered, datLast and the one before. For 31 March these are the 30th and 31st,
    // the last days of the two race lines served. For 30 March the 31st is missing and has to be
    // offered. Day serials are whole numbers, so counting in a double is exact.
    for (double day = datLast - 1; day <= datLast; ++day) {
      testing_race::AddRow(db, QStringLiteral("Ｔ登録レース情報"),
                           {{QStringLiteral("日付"), vt::Variant::Date(day)},
                            {QStringLiteral("チェックコード"), 1},
                            {QStringLiteral("版"), 5},
                            {QStringLiteral("番組表内容"), 2},
                            {QStringLiteral("競走成績内容"), 2}});
    }
    // Matches the last month served, 202404 in version 3, so that the meetings are not offered.
    testing_race::AddRow(db, QStringLiteral("Ｔ登録開催情報"),
                         {{QStringLiteral("年"), 2024},
                          {QStringLiteral("月"), 4},
                          {QStringLiteral("チェックコード"), 1},
                          {QStringLiteral("版"), 3}});
    // Matches the last term served, 20241 in version 2, so that the racers are not offered.
    testing_race::AddRow(db, QStringLiteral("Ｔ登録選手情報"),
                         {{QStringLiteral("年"), 2024},
                          {QStringLiteral("期"), 1},
                          {QStringLiteral("チェックコード"), 1},
                          {QStringLiteral("版"), 2}});
    // The file must be free before Startup opens it: a second opening of a database in use raises
    // vt::ErrDbInUse.
    db.Close();
  }

  // Declared first, so it exists before the other members and outlives them. The server, the
  // folder and the window answerer all work inside the sandbox's lifetime.
  SettingsSandbox sandbox_;
  testsupport::HttpTestServer server_;
  QString folder_;
  QList<Message> messages_;
  int dialogs_ = 0;
  // The download offered after the contact: what it proposed, then declined.
  struct Offer {
    bool race = false, kaisai = false, senshu = false;
    QDate raceFrom;
  };
  QList<Offer> offers_;
  // Stands after offers_, because its handler appends to that list and must be destroyed before
  // it. When the download window appears, the handler notes its check boxes and first day and then
  // rejects it, which lets the waiting start go on.
  testsupport::WindowAnswerer offer_{
      QStringLiteral("frmDownloadData"), [this](QWidget* w) {
        Offer o;
        // The controls are found by object name and used without a null check, so renaming one in
        // the window breaks this handler.
        o.race = w->findChild<QCheckBox*>(QStringLiteral("chkRace"))->isChecked();
        o.kaisai = w->findChild<QCheckBox*>(QStringLiteral("chkKaisai"))->isChecked();
        o.senshu = w->findChild<QCheckBox*>(QStringLiteral("chkSenshu"))->isChecked();
        o.raceFrom = w->findChild<QDateEdit*>(QStringLiteral("dtpRace1"))->date();
        offers_.append(o);
        static_cast<QDialog*>(w)->reject();
      }};
};

// Follows one full life of the program: start with two empty databases, state while running, and
// what closing leaves in the settings, in Theory.ini and on the database file.
TEST_F(StartupTest, FreshHomeStartsToTheMainWindowAndClosingSavesTheSettings) {
  MakeDatabases();
  ASSERT_TRUE(basModule::Startup({}));

  mdiMain* main = mdiMain::Instance();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel"));
  EXPECT_EQ(StatusText(), QStringLiteral("通常データベース"));
  // Splash and wait cursor belong to start-up alone; one left behind would cover or block a
  // program that is ready.
  EXPECT_EQ(testsupport::FindShownWindow(QStringLiteral("frmSplash")), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(dialogs_, 0);

  // The normal database is open, and only here.
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + QStringLiteral("DezaZavo.mdb"));
  // A second opening from the same process must be refused, which proves that the program really
  // holds the file and has not merely stored its name.
  EXPECT_EQ(testing_db::ErrorOf(
                [&] { basData::RaceWorkspace.OpenDatabase(folder_ + QStringLiteral("DezaZavo.mdb"), true); }),
            vt::ErrDbInUse);
  EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("Download")).isDir());
  EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("Image")).isDir());
  EXPECT_EQ(basData::strTheoryFile, folder_ + QStringLiteral("Theory.ini"));
  // The prediction method of the settings file: soft, with its indicator.
  EXPECT_EQ(basData::intYosoMode, 1);
  EXPECT_EQ(basData::intYosoIndicator, 2);
  // The server was asked (as set), and the data of the empty database
  // offered.
  EXPECT_EQ(server_.requestCount(QStringLiteral("/data/upload.txt")), 1);
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  // An empty database lacks what the server lists, so the download is offered, and just once.
  EXPECT_EQ(offers_.size(), 1);

  CloseMainWindow();
  EXPECT_EQ(mdiMain::Instance(), nullptr);
  EXPECT_TRUE(basData::RaceDatabase.IsNothing());
  // Read after the window is gone, because these values are checked as the result of closing.
  EXPECT_EQ(Stored(basRegistry::kAppKey, QStringLiteral("Version")).toInt64(), 300);
  EXPECT_EQ(Stored(basRegistry::kOptionKey, QStringLiteral("Database")).toString(),
            folder_ + QStringLiteral("DezaZavo.mdb"));
  EXPECT_EQ(Stored(basRegistry::kOptionKey, QStringLiteral("CheckServer")).toInt64(), 1);
  EXPECT_EQ(Stored(kStart, QStringLiteral("RunCount")).toInt64(), 1);
  EXPECT_EQ(vt::IniDocument::Load(folder_ + QStringLiteral("Theory.ini"))
                .Value(QStringLiteral("Version"), QStringLiteral("Version")),
            QStringLiteral("2.00"));
  // The file is free again.
  EXPECT_EQ(
      testing_db::ErrorOf([&] {
        vt::DBEngine::Workspaces(0).OpenDatabase(folder_ + QStringLiteral("DezaZavo.mdb"), true).Close();
      }),
      0);
}

// The learned method as the method at start, without a model file: the
// method box shows it, and one message, once the splash has gone, says
// that it predicts as the soft method.
TEST_F(StartupTest, TheLearnedMethodAtStartWithoutAModelSaysSoAfterTheSplash) {
  MakeDatabases();
  // The database already holds what the server lists, so no download window opens between start
  // and message.
  ImportedUpTo(vt::ToSerial(2024, 3, 31));
  {
    QFile file(folder_ + QStringLiteral("Theory.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Has to be on disk before Startup, which takes the method from this file. A fresh home
    // without the file starts with method 1.
    file.write("[Common]\r\nMode=3\r\n");
  }
  // The model is shared by the whole process, so one installed by an earlier test is taken out
  // first.
  basYosoLearn::InstallModel(nullptr);
  // Starts as true, so the check at the end can pass only if the hook ran and found no splash.
  bool splashShown = true;
  frmMsgBox::SetHook([&](const QString& m, qint32 b, const QString&) {
    splashShown = testsupport::FindShownWindow(QStringLiteral("frmSplash")) != nullptr;
    messages_.append({m, b});
    return vbOK;
  });
  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_EQ(basData::intYosoMode, prediction::ModeNumber(prediction::Mode::Learned));
  EXPECT_EQ(mdiMain::Instance()->findChild<QComboBox*>(QStringLiteral("cboYosoMode"))->currentText(),
            QStringLiteral("学習予想"));
  // The indicator is the same as for the soft method at a fresh start, in keeping with the message
  // that predictions fall back to it.
  EXPECT_EQ(basData::intYosoIndicator, 2);
  ASSERT_EQ(messages_.size(), 1) << messages_.back().text.toStdString();
  EXPECT_TRUE(messages_[0].text.endsWith(QStringLiteral("ソフト予想で予想します。")));
  EXPECT_EQ(messages_[0].buttons, vbExclamation);
  EXPECT_FALSE(splashShown);
}

// A daily update switched on from another copy of the program (the build
// folder before the installation) on a database since moved: the start
// writes its service again for this program and the database in use, so
// that the timer neither fails on a program gone nor fills a new empty
// database at the old place.
TEST_F(StartupTest, TheDailyUpdateGoesOnWithThisProgramAndTheDatabaseInUse) {
  MakeDatabases();
  QStringList commands;
  // Notes the commands and reports success with exit status 0, so the test does not touch the
  // systemd of the user who runs it.
  dailyupdate::SetCommandRunner([&](const QString& program, const QStringList& args) {
    commands << program + u' ' + args.join(u' ');
    return dailyupdate::CommandResult{true, 0, QString()};
  });
  // Removes the runner at the end of the test, even after a failed ASSERT, because it refers to
  // the local list of commands.
  const std::shared_ptr<void> restore(nullptr, [](void*) { dailyupdate::SetCommandRunner({}); });
  const QString units = sandbox_.Path(QStringLiteral("config/systemd/user/"));
  // Checked before any unit is written: the program must look for its units inside the sandbox, or
  // the start would work on other files than those prepared here.
  ASSERT_EQ(dailyupdate::UnitFolder(), units);
  sandbox_.WriteFile(QStringLiteral("config/systemd/user/vantorel-update.service"),
                     dailyupdate::ServiceText(QStringLiteral("/gone/build/src/vantorel-import"),
                                              QStringLiteral("/gone/DezaZavo.mdb"))
                         .toUtf8());
  sandbox_.WriteFile(QStringLiteral("config/systemd/user/vantorel-update.timer"),
                     dailyupdate::TimerText().toUtf8());

  ASSERT_TRUE(basModule::Startup({}));

  QFile service(units + QStringLiteral("vantorel-update.service"));
  ASSERT_TRUE(service.open(QIODevice::ReadOnly));
  // The whole text is compared, so both the old program path and the old database path have to be
  // gone.
  EXPECT_EQ(QString::fromUtf8(service.readAll()),
            dailyupdate::ServiceText(dailyupdate::ImportProgram(), folder_ + QStringLiteral("DezaZavo.mdb")));
  // The order counts: systemd has to reload its unit files before it can act on the rewritten
  // service.
  EXPECT_EQ(commands, QStringList({QStringLiteral("systemctl --user daemon-reload"),
                                   QStringLiteral("systemctl --user enable --now vantorel-update.timer")}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.value(0).text.toStdString();
}

TEST_F(StartupTest, RaceDaysTheServerAnnouncesAndTheDatabaseLacksAreOffered) {
  MakeDatabases();
  // One day short of the server's last race day, while the month and the term are complete. So the
  // races alone are ticked, from 31 March on.
  ImportedUpTo(vt::ToSerial(2024, 3, 30));
  ASSERT_TRUE(basModule::Startup({}));
  ASSERT_EQ(offers_.size(), 1);
  EXPECT_TRUE(offers_[0].race);
  EXPECT_EQ(offers_[0].raceFrom, QDate(2024, 3, 31));
  EXPECT_FALSE(offers_[0].kaisai);
  EXPECT_FALSE(offers_[0].senshu);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_NE(mdiMain::Instance(), nullptr);
}

// A first start asks no server: the data server is the vendor's, which the
// association's public files do not need.
class FirstStartTest : public StartupTest {
 protected:
  bool AskServerAtStart() const override { return false; }
};

TEST_F(FirstStartTest, AsksNoServer) {
  MakeDatabases();
  SetNumber(basRegistry::kOptionKey, QStringLiteral("PublicOffer"),
            0);  // the empty database's offer declined for good
  ASSERT_TRUE(basModule::Startup({}));
  // An offer of the public files would come from the event loop after Startup has returned, so its
  // absence means something only once the waiting events have run.
  QCoreApplication::processEvents();
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_TRUE(offers_.isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(mdiMain::Instance()->statusBar()->currentMessage(), QString());
  // 2 is the setting for not asking the server. It comes up here without having been written, and
  // closing then stores it.
  EXPECT_EQ(basData::intCheckServer, 2);
  CloseMainWindow();
  EXPECT_EQ(Stored(basRegistry::kOptionKey, QStringLiteral("CheckServer")).toInt64(), 2);
}

// The first start in a new data folder (here with no installation's copies
// beside the program) gives it the two empty databases, the normal one and
// the eve edition's, and opens the normal one.
TEST_F(FirstStartTest, ANewDataFolderReceivesBothDatabases) {
  // Makes sure that the start itself creates the files, not the sandbox or the fixture.
  ASSERT_FALSE(QFileInfo::exists(folder_ + QStringLiteral("DezaZavo.mdb")));
  SetNumber(basRegistry::kOptionKey, QStringLiteral("PublicOffer"), 0);
  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + QStringLiteral("DezaZavo.mdb"));
  // Closed first, because a running program keeps the normal database in use.
  CloseMainWindow();
  // Each file is checked against its own mode, so two swapped or identical databases would not
  // pass.
  for (const auto& [name, mode] : {std::pair{QStringLiteral("DezaZavo.mdb"), raceschema::kModeNormal},
                                   std::pair{QStringLiteral("DezaZavoSub.mdb"), raceschema::kModeEve}}) {
    ASSERT_TRUE(QFileInfo::exists(folder_ + name)) << name.toStdString();
    EXPECT_NO_THROW(basModule::CheckDatabaseFile(folder_ + name, mode)) << name.toStdString();
  }
}

TEST_F(StartupTest, NothingDueAtStartShowsNoDialog) {
  MakeDatabases();
  ImportedUpTo(vt::ToSerial(2024, 3, 31));
  ASSERT_TRUE(basModule::Startup({}));
  // The server was asked, so the silence comes from comparing the list with the database and not
  // from a skipped contact.
  EXPECT_EQ(server_.requestCount(QStringLiteral("/data/upload.txt")), 1);
  EXPECT_TRUE(offers_.isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

// Without a status list from the server (here none is served) nothing is
// announced, so nothing is offered.
TEST_F(StartupTest, WithoutAStatusListNothingIsOffered) {
  MakeDatabases();
  // Without the reply the request still arrives and is counted, which separates "asked, no list"
  // from "not asked".
  server_.removeReply(QStringLiteral("/data/upload.txt"));
  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_EQ(server_.requestCount(QStringLiteral("/data/upload.txt")), 1);
  // 0 as the last day means that no race days are known from the server.
  EXPECT_EQ(basData::datUploadRace[1], 0);
  EXPECT_TRUE(offers_.isEmpty());
  EXPECT_NE(mdiMain::Instance(), nullptr);
}

// A start without the network: the failed check says nothing, neither in a
// dialog nor in the status bar, and start-up goes on; a check the user
// starts himself still reports its failure in the message box.
TEST_F(StartupTest, AFailedCheckAtStartSaysNothing) {
  MakeDatabases();
  ImportedUpTo(vt::ToSerial(2024, 3, 31));
  // Listening once lets the system choose a free port, and closing it again leaves an address
  // where a connection is refused at once instead of waiting for a time limit.
  QTcpServer closed;  // a port nobody listens on once closed
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  SetText(basContact::kServerAddressValue, QStringLiteral("http://127.0.0.1:%1").arg(port));
  SetNumber(basRegistry::kOptionKey, QStringLiteral("PublicOffer"),
            0);  // the empty database's offer declined for good
  ASSERT_TRUE(basModule::Startup({}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.value(0).text.toStdString();
  EXPECT_TRUE(offers_.isEmpty());
  EXPECT_EQ(mdiMain::Instance()->statusBar()->currentMessage(), QString());
  EXPECT_EQ(StatusText(), QStringLiteral("通常データベース"));

  // The same unreachable server, now asked through the menu: here the failure has to be reported.
  mdiMain::Instance()->ExecuteMenu(QStringLiteral("FileDLData"));
  ASSERT_FALSE(messages_.isEmpty());
  EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("データ更新状況を確認中にエラーが発生しました。")))
      << messages_[0].text.toStdString();
}

// A status list whose months run from 1 and whose terms from 1 (tens of
// thousands of entries that no status list offers) cannot be read: like no
// list at all it announces nothing, and start-up offers nothing.
TEST_F(StartupTest, AStatusListOfMonthsAndTermsNoListMayOfferAnnouncesNothing) {
  MakeDatabases();
  // The race lines are the usual, readable ones; only the first month and the first term are set
  // to 1. That the last race day stays 0 as well shows that the list is refused as a whole and not
  // line by line.
  server_.setFile(QStringLiteral("/data/upload.txt"),
                  "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n1,202404,3\n1,20241,2\n");
  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_EQ(server_.requestCount(QStringLiteral("/data/upload.txt")), 1);
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::datUploadRace[1], 0);
  EXPECT_TRUE(offers_.isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_NE(mdiMain::Instance(), nullptr);
}

// A database without races, when the vendor's server offered nothing: the
// association's public files are offered once start-up is over, until the
// user declines for good.
TEST_F(StartupTest, WithoutAVendorOfferAnEmptyDatabaseIsOfferedThePublicFiles) {
  MakeDatabases();
  server_.removeReply(QStringLiteral("/data/upload.txt"));
  // One answer for the offer and one for the question that follows it. After the second the
  // refusal is stored as PublicOffer = 0.
  QList<qint32> answers = {vbNo, vbNo};
  frmMsgBox::SetHook([&](const QString& m, qint32 b, const QString&) {
    messages_.append({m, b});
    // A third question would get vbOK and show up in the count of messages, instead of taking from
    // an empty list.
    return answers.isEmpty() ? vbOK : answers.takeFirst();
  });
  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_TRUE(messages_.isEmpty());  // not during start-up
  QCoreApplication::processEvents();
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("データベースにレースのデータがありません。")));
  EXPECT_EQ(messages_[0].buttons, vbYesNo | vbInformation);
  EXPECT_EQ(Stored(basRegistry::kOptionKey, QStringLiteral("PublicOffer")).toInt64(), 0);

  // Declined for good: the next start asks nothing.
  CloseMainWindow();
  messages_.clear();
  // A second start in the same process reads the stored refusal. The server still has no list, so
  // nothing but that setting keeps the offer away.
  ASSERT_TRUE(basModule::Startup({}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.isEmpty());
}

// Two separate reasons for silence: first a download window from the server's list, even though it
// is declined, then a database that holds a race while the server has no list.
TEST_F(StartupTest, AVendorOfferOrADatabaseWithRacesGetsNoOfferOfThePublicFiles) {
  MakeDatabases();
  // The vendor's download is offered (and declined): nothing more.
  ASSERT_TRUE(basModule::Startup({}));
  QCoreApplication::processEvents();
  EXPECT_EQ(offers_.size(), 1);
  EXPECT_TRUE(messages_.isEmpty());

  CloseMainWindow();
  server_.removeReply(QStringLiteral("/data/upload.txt"));
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(folder_ + QStringLiteral("DezaZavo.mdb"), true);
  // A single row with nothing but its race ID is enough for the database to count as having races.
  testing_race::AddRow(
      db, QStringLiteral("Ｔレース"),
      {{QStringLiteral("レースＩＤ"), basFunction::MakeRaceID(vt::ToSerial(2024, 6, 27), 1, 1)}});
  db.Close();
  ASSERT_TRUE(basModule::Startup({}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(StartupTest, RefusedEveEditionInUseIsForgottenAndTheNormalDatabaseOpens) {
  MakeDatabases();
  // A sound database of the wrong mode, so the refusal is due to its kind and not to a missing or
  // damaged file.
  const QString wrong = folder_ + QStringLiteral("Wrong.mdb");
  raceschema::CreateRaceDatabase(wrong, raceschema::kModeNormal);
  SetNumber(basRegistry::kAppKey, QStringLiteral("Version"), 300);
  SetNumber(basRegistry::kOptionKey, QStringLiteral("CheckServer"), 2);
  // 2 selects the eve edition and 1 the normal database; the check after the start expects the
  // setting to have gone back to 1.
  SetNumber(basRegistry::kOptionKey, QStringLiteral("UseDatabase"), 2);
  SetText(QStringLiteral("DatabaseSub"), wrong);

  ASSERT_TRUE(basModule::Startup({}));
  // First the critical report of why the file is refused, then the warning that the normal
  // database is opened in its place. The start still succeeds.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(messages_[0].text,
            u'\'' + wrong + QStringLiteral("' は、\r\n前夜版用データベースではないため使用できません。"));
  EXPECT_EQ(messages_[0].buttons, vbCritical);
  EXPECT_EQ(messages_[1].text,
            QStringLiteral("前夜版のデータベースを開くことができないので、通常のデータベースを開きます。"));
  EXPECT_EQ(messages_[1].buttons, vbExclamation);
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + QStringLiteral("DezaZavo.mdb"));
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_EQ(StatusText(), QStringLiteral("通常データベース"));
  EXPECT_EQ(server_.requestCount(), 0);

  CloseMainWindow();
  // Both settings are changed for good on closing: the path is emptied and the choice is back at
  // 1, so the next start does not meet the same refusal.
  EXPECT_EQ(Stored(basRegistry::kOptionKey, QStringLiteral("DatabaseSub")).toString(), QString());
  EXPECT_EQ(Stored(basRegistry::kOptionKey, QStringLiteral("UseDatabase")).toInt64(), 1);
}

TEST_F(StartupTest, EveEditionInUseOpensItsDatabase) {
  MakeDatabases();
  SetNumber(basRegistry::kAppKey, QStringLiteral("Version"), 300);
  SetNumber(basRegistry::kOptionKey, QStringLiteral("CheckServer"), 2);
  SetNumber(basRegistry::kOptionKey, QStringLiteral("UseDatabase"), 2);
  SetText(QStringLiteral("DatabaseSub"), folder_ + QStringLiteral("DezaZavoSub.mdb"));

  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + QStringLiteral("DezaZavoSub.mdb"));
  EXPECT_EQ(StatusText(), QStringLiteral("前夜版データベース"));
}

TEST_F(StartupTest, EveEditionInUseWithoutAFileOpensTheNormalDatabase) {
  MakeDatabases();
  SetNumber(basRegistry::kAppKey, QStringLiteral("Version"), 300);
  SetNumber(basRegistry::kOptionKey, QStringLiteral("CheckServer"), 2);
  // DatabaseSub is left unset on purpose. With no file to refuse there is no critical report, and
  // the single message is the warning about the change to the normal database.
  SetNumber(basRegistry::kOptionKey, QStringLiteral("UseDatabase"), 2);

  ASSERT_TRUE(basModule::Startup({}));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].buttons, vbExclamation);
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + QStringLiteral("DezaZavo.mdb"));
  EXPECT_EQ(basData::lngUseDatabase, 1);
}

TEST_F(StartupTest, MissingCommandLineFileEndsStartUpAfterOneReport) {
  MakeDatabases();
  // The named file does not exist. Startup reports this itself and returns false, so the caller
  // gets no exception and must not go on to run the program.
  EXPECT_FALSE(basModule::Startup({QStringLiteral("Nothing.ini")}));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text,
            QStringLiteral(
                "コマンド ラインで指定されている [予想のカスタマイズ] 設定ファイルを使用できません。\r\n"));
  EXPECT_EQ(messages_[0].buttons, vbCritical);
  // A start that ends early has to clear up like a completed one: no window, no splash, no wait
  // cursor and no open database.
  EXPECT_EQ(mdiMain::Instance(), nullptr);
  EXPECT_EQ(testsupport::FindShownWindow(QStringLiteral("frmSplash")), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(basData::RaceDatabase.IsNothing());
  // Nothing was written.
  EXPECT_EQ(Stored(basRegistry::kAppKey, QStringLiteral("Version")).toString(), QStringLiteral("(none)"));
}

TEST_F(StartupTest, NoNormalDatabaseAndACancelledDialogEndStartUp) {
  // The settings name a database that is gone (the data folder receives
  // its two empty ones all the same).
  const QString gone = sandbox_.Path(QStringLiteral("gone/Mine.mdb"));
  SetText(QStringLiteral("Database"), gone);
  EXPECT_FALSE(basModule::Startup({}));
  // The missing file leads to one file dialog, which the hook cancels. There is no second try,
  // only the closing message and a false result.
  EXPECT_EQ(dialogs_, 1);
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(messages_[0].text, u'\'' + gone + QStringLiteral("'\r\nデータベース ファイルが存在しません。"));
  EXPECT_EQ(messages_[1].text, QStringLiteral("Vantorel を終了します。"));
  EXPECT_EQ(messages_[1].buttons, vbCritical);
  EXPECT_EQ(mdiMain::Instance(), nullptr);
}

TEST_F(StartupTest, OldInstallationIsMovedOnceBeforeTheSettingsAreRead) {
  // The dword 000000fa is 250, inside the range from 200 to 299 that makes the move due, and no
  // version is stored for the user.
  sandbox_.WriteFile(QStringLiteral("etc-xdg/Vantorel/registry"),
                     "[Software\\Vantorel\\Vantorel]\n\"Version\"=dword:000000fa\n");
  const QString old = sandbox_.Path(QStringLiteral("usr-share/Vantorel/"));
  QDir().mkpath(old + QStringLiteral("Download"));
  QDir().mkpath(old + QStringLiteral("Image"));
  raceschema::CreateRaceDatabase(old + QStringLiteral("DezaZavo.mdb"), raceschema::kModeNormal);
  // One file in each subfolder, to follow the move of their contents as well as that of the
  // database.
  sandbox_.WriteFile(QStringLiteral("usr-share/Vantorel/Download/R20240101.vtd"), "archive");
  sandbox_.WriteFile(QStringLiteral("usr-share/Vantorel/Image/4012.jpg"), "photo");
  SetNumber(basRegistry::kOptionKey, QStringLiteral("CheckServer"), 2);  // the move turns it on again

  ASSERT_TRUE(basModule::Startup({}));
  EXPECT_TRUE(messages_.isEmpty());
  // The old folder has to be gone altogether, so the files were moved and not copied.
  EXPECT_FALSE(QFileInfo::exists(old));
  EXPECT_TRUE(QFileInfo::exists(folder_ + QStringLiteral("Download/R20240101.vtd")));
  EXPECT_TRUE(QFileInfo::exists(folder_ + QStringLiteral("Image/4012.jpg")));
  EXPECT_EQ(basData::RaceDatabase.Name(), folder_ + QStringLiteral("DezaZavo.mdb"));
  EXPECT_EQ(basData::intCheckServer, 1);
  EXPECT_EQ(server_.requestCount(QStringLiteral("/data/upload.txt")), 1);
  EXPECT_EQ(offers_.size(), 1);
  // The per-user settings exist now: the move does not run again.
  EXPECT_FALSE(basModule::NeedUpgradeFromV2());
}

// The day's board opens at start when the database holds races of the day
// the clock gives, and not on another day.
TEST_F(StartupTest, TheBoardOfTodaysRacesOpensOnADayWithRaces) {
  MakeDatabases();
  ImportedUpTo(vt::ToSerial(2024, 3, 31));
  {
    vt::Database db =
        vt::DBEngine::Workspaces(0).OpenDatabase(folder_ + QStringLiteral("DezaZavo.mdb"), true);
    testing_race::RaceRows rows(db);
    rows.Meeting(1, 4, vt::ToSerial(2024, 3, 31), 1);
    // The deadline is a day serial with a fraction: 0.45 of a day is 10:48, still ahead of the
    // 9:00 that the clock gives below.
    rows.Race(vt::ToSerial(2024, 3, 31), 4, 1,
              {{QStringLiteral("電話投票締切時刻"), vt::Variant::Date(vt::ToSerial(2024, 3, 31) + 0.45)}});
    db.Close();
  }
  const std::shared_ptr<void> restore(nullptr, [](void*) { vt::SetClock({}); });
  // 0 is 31 March with its race, 1 is 1 April without any. The database stays the same, so the
  // clock alone makes the difference.
  for (const int day : {0, 1}) {
    SCOPED_TRACE(day);
    vt::SetClock([day] { return QDateTime(QDate(2024, 3, 31).addDays(day), QTime(9, 0)); });
    ASSERT_TRUE(basModule::Startup({}));
    // The board is looked for after the waiting events have run, so one opened just after start-up
    // is found too, and its absence on the second day is a real one.
    QApplication::processEvents();
    ChildForm* board = ChildForm::FindByTag(QStringLiteral("frmToday"));
    if (day == 0) {
      ASSERT_NE(board, nullptr);
      EXPECT_EQ(board->windowTitle(), QStringLiteral("本日のレース"));
    } else {
      EXPECT_EQ(board, nullptr);
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.front().text.toStdString();
    // Ends this round's program, so that the next start begins without a window and with the
    // database free.
    CloseMainWindow();
  }
}

}  // namespace

// The words of the command line that are options the program does not know,
// and Qt's own options (with their values) that it leaves to QApplication.
TEST(UnknownOptionTest, NamesTheFirstOptionThatIsNeitherOursNorQts) {
  // A row holds the words and the first unknown option among them, or an empty text when there is
  // none. "-platform" takes the next word as its value, so "offscreen" is skipped, while
  // "-style=fusion" carries its value with it and a following "-fusion" is judged by itself. A
  // lone "-" is no option.
  const struct {
    QStringList args;
    const char* unknown;
  } cases[] = {
      {{}, ""},
      {{QStringLiteral("Theory2")}, ""},
      {{QStringLiteral("./-odd.ini")}, ""},
      {{QStringLiteral("-")}, ""},
      {{QStringLiteral("--no-such-option")}, "--no-such-option"},
      {{QStringLiteral("-x"), QStringLiteral("--bad")}, "-x"},
      {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("Theory2")}, ""},
      {{QStringLiteral("--platform=offscreen"), QStringLiteral("-reverse")}, ""},
      // The value of a Qt option is not taken for an option of its own.
      {{QStringLiteral("-style"), QStringLiteral("-fusion")}, ""},
      {{QStringLiteral("-style=fusion"), QStringLiteral("-fusion")}, "-fusion"},
      {{QStringLiteral("-platformx")}, "-platformx"},
      // "--" ends the options: a theory whose name starts with "-" follows.
      {{QStringLiteral("--")}, ""},
      {{QStringLiteral("--"), QStringLiteral("x")}, ""},
      {{QStringLiteral("--"), QStringLiteral("-odd.ini")}, ""},
      {{QStringLiteral("-q"), QStringLiteral("--"), QStringLiteral("x")}, "-q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basModule::UnknownOption(c.args), QString::fromUtf8(c.unknown))
        << c.args.join(u' ').toStdString();
  }
}

// The theory named after "--" is the operand, the "--" itself none.
TEST(OperandWordsTest, TheEndOfTheOptionsIsNoOperand) {
  // Just the marker is removed; what follows stays as it is, even when it starts with "-".
  EXPECT_EQ(basModule::OperandWords({QStringLiteral("--"), QStringLiteral("x")}),
            QStringList{QStringLiteral("x")});
  EXPECT_EQ(basModule::OperandWords({QStringLiteral("--"), QStringLiteral("-odd.ini")}),
            QStringList{QStringLiteral("-odd.ini")});
  EXPECT_EQ(basModule::OperandWords({QStringLiteral("Theory2")}), QStringList{QStringLiteral("Theory2")});
  // A marker with nothing after it leaves an empty list, not a list with one empty word.
  // ReadCommandLine treats these two differently.
  EXPECT_EQ(basModule::OperandWords({QStringLiteral("--")}), QStringList());
}
