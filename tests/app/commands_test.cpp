// The command dispatcher and the command actions: web links, the data
// folder, help, saving the active view, switching the database.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/menucommands.h"
#include "app/startup.h"
#include "common/basAPI.h"
#include "common/basRegistry.h"
#include "common/globals_db.h"
#include "data/basContact.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "data/uploadstatus.h"
#include "mainwindow_fixture.h"
#include "odds/clsBet.h"
#include "platform/dbengine.h"
#include "platform/popupmenu.h"
#include "platform/vberror.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "support/httptestserver.h"
#include "support/learnmodels.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using basRegistry::HKEY_CURRENT_USER;

// Stores a string option under the program's registry key, where the commands look up their site
// addresses and the server address. A test that needs an option in place must call this before the
// command that reads it.
void SetText(const QString& name, const QString& value) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kOptionKey, name, basRegistry::REG_SZ, value);
}

// --- Web links ------------------------------------------------------------------

struct LinkCase {
  const char* key;
  const char* url;  // with the configured hosts below; "" none
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.key; }

// Configures hosts of its own for every kind of link, so an expected URL shows which setting it
// was built from.
class LinkTest : public MainWindowTest, public testing::WithParamInterface<LinkCase> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetText(u"SiteVendor"_s, u"https://vendor.test/"_s);
    // Given without a closing slash, unlike the vendor's address; the expected URLs have exactly
    // one slash after the host either way.
    SetText(u"SiteOfficial"_s, u"https://official.test"_s);
    SetText(u"SiteCast"_s, u"https://cast.test"_s);
    SetText(u"SiteLive"_s, u"https://live.test"_s);
    for (int jyo : {4, 7, 9, 12, 15, 16, 24}) {
      SetText(basMenu::SiteJyoValue(jyo), u"https://jyo%1.test"_s.arg(jyo, 2, 10, QChar(u'0')));
    }
  }
};

// Compares the address only; nothing is opened, so the main window is not needed.
TEST_P(LinkTest, TheKeysOpenTheirPagesOnTheConfiguredHosts) {
  EXPECT_EQ(basMenu::GetLinkUrl(QString::fromLatin1(GetParam().key)), QString::fromUtf8(GetParam().url));
}

// The live links fall into three groups: 5 and 24 use the shared live host with the venue in tpl,
// 4, 7 and 12 a race page on the venue's own host, and 9, 15 and 16 the venue's top page. Keys
// with a venue outside 1 to 24, with no number or in the wrong case give an empty address. LinkBet
// gives none either, as it runs through clsBet.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTest,
    testing::Values(
        LinkCase{"HelpSupport", "https://vendor.test/"}, LinkCase{"LinkOfficial", "https://official.test/"},
        LinkCase{"LinkBetGuide", "https://official.test/owpc/pc/extra/tb/index.html"},
        LinkCase{"LinkCAST", "https://cast.test/"},
        LinkCase{"LinkLiveCAST", "https://cast.test/index.html#navRaceLive"},
        LinkCase{"LinkHP24", "https://jyo24.test/"},
        LinkCase{"LinkLive05", "https://live.test/bb_top/new_bb/index.php?tpl=05"},
        LinkCase{"LinkLive24", "https://live.test/bb_top/new_bb/index.php?tpl=24"},
        LinkCase{"LinkLive04", "https://jyo04.test/asp/heiwajima/kyogi/kyogihtml/index.htm"},
        LinkCase{"LinkLive07", "https://jyo07.test/asp/gamagori/kyogi/kyogihtml/index.htm"},
        LinkCase{"LinkLive12", "https://jyo12.test/asp/suminoe/kyogi/kyogihtml/index.htm"},
        LinkCase{"LinkLive09", "https://jyo09.test/"}, LinkCase{"LinkLive15", "https://jyo15.test/"},
        LinkCase{"LinkLive16", "https://jyo16.test/"}, LinkCase{"LinkHP25", ""}, LinkCase{"LinkLive00", ""},
        LinkCase{"LinkBet", ""}, LinkCase{"LinkHP", ""}, LinkCase{"linkofficial", ""}));

// Goes through all 24 venues, including those without a configured site: only for 9, 15 and 16 may
// the two links be equal. A venue added to or taken from that group has to be changed here too.
TEST_F(LinkTest, TheLiveLinksOfThreeVenuesAreTheirSites) {
  for (int jyo = 1; jyo <= 24; ++jyo) {
    const QString nn = u"%1"_s.arg(jyo, 2, 10, QChar(u'0'));
    if (jyo == 9 || jyo == 15 || jyo == 16) {
      EXPECT_EQ(basMenu::GetLinkUrl(u"LinkLive"_s + nn), basMenu::GetLinkUrl(u"LinkHP"_s + nn));
    } else {
      EXPECT_NE(basMenu::GetLinkUrl(u"LinkLive"_s + nn), basMenu::GetLinkUrl(u"LinkHP"_s + nn));
    }
  }
}

// With no site set: the program's site, the official race-information
// site, and its page of the venue for the venues' own and live sites.
struct DefaultLinkCase {
  const char* key;
  const char* url;
};
void PrintTo(const DefaultLinkCase& c, std::ostream* os) { *os << c.key; }

// Writes no site options, so the built-in addresses apply.
class DefaultLinkTest : public MainWindowTest, public testing::WithParamInterface<DefaultLinkCase> {};

TEST_P(DefaultLinkTest, OpensThePageOfTheDefaultSite) {
  OpenMain();
  // Goes one step further than LinkTest: the address is really handed over for opening, and the
  // fixture records it in opened_.
  basMenu::OpenLinkUrl(QString::fromLatin1(GetParam().key));
  EXPECT_EQ(opened_, QStringList{QString::fromUtf8(GetParam().url)});
}

// Without a configured site the groups of LinkTest vanish: live links 4, 5 and 16 all lead to the
// official venue page, with the venue as two digits in jcd. LinkLiveCAST loses its page and
// fragment and opens the plain top page.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultLinkTest,
    testing::Values(DefaultLinkCase{"HelpSupport", "https://www.vantorel.jp/"},
                    DefaultLinkCase{"LinkOfficial", "https://www.boatrace.jp/"},
                    DefaultLinkCase{"LinkBetGuide", "https://www.boatrace.jp/owpc/pc/extra/tb/index.html"},
                    DefaultLinkCase{"LinkHP12", "https://www.boatrace.jp/owpc/pc/race/raceindex?jcd=12"},
                    DefaultLinkCase{"LinkHP01", "https://www.boatrace.jp/owpc/pc/race/raceindex?jcd=01"},
                    DefaultLinkCase{"LinkLive05", "https://www.boatrace.jp/owpc/pc/race/raceindex?jcd=05"},
                    DefaultLinkCase{"LinkLive04", "https://www.boatrace.jp/owpc/pc/race/raceindex?jcd=04"},
                    DefaultLinkCase{"LinkLive16", "https://www.boatrace.jp/owpc/pc/race/raceindex?jcd=16"},
                    DefaultLinkCase{"LinkCAST", "https://www.boatrace.jp/"},
                    DefaultLinkCase{"LinkLiveCAST", "https://www.boatrace.jp/"}));

TEST_F(MainWindowTest, LinksOpenThroughTheDesktop) {
  OpenMain();
  vt::PopupMenu& pmu = main_->Menu();
  // One link is run through its menu entry and the other by key, so both ways in must reach the
  // same opener, in this order.
  pmu.Action(pmu.IndexOf(u"LinkLive05"_s))->trigger();
  main_->ExecuteMenu(u"HelpSupport"_s);
  EXPECT_EQ(opened_, (QStringList{u"https://www.boatrace.jp/owpc/pc/race/raceindex?jcd=05"_s,
                                  u"https://www.vantorel.jp/"_s}));
  // A busy cursor set during a command must be gone again when it returns; a leftover one would
  // stay for the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The betting site: one link object for the run, the top page each time.
TEST_F(MainWindowTest, LinkBetOpensTheBettingSiteThroughOneObject) {
  OpenMain();
  vt::PopupMenu& pmu = main_->Menu();
  const int item = pmu.IndexOf(u"LinkBet"_s);
  EXPECT_TRUE(pmu.Enabled(item));
  // The link object is made by the first LinkBet, not together with the window.
  EXPECT_EQ(main_->BrowserBet, nullptr);
  pmu.Action(item)->trigger();
  // Kept only to compare identity after the second call; BrowserBet goes on owning the object.
  const clsBet* first = main_->BrowserBet.get();
  ASSERT_NE(first, nullptr);
  // Changed between the two calls: the same object must open the new address, so the address has
  // to be read at each call and not stored when the object is made.
  SetText(u"SiteBet"_s, u"https://bet.test/"_s);
  main_->ExecuteMenu(u"LinkBet"_s);
  EXPECT_EQ(main_->BrowserBet.get(), first);
  EXPECT_EQ(opened_, (QStringList{u"https://www.boatrace.jp/"_s, u"https://bet.test/"_s}));
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The keys cover menu separators, a submenu, a link without a venue, an empty key, a key in the
// wrong case and an unknown view name. A view is open beforehand so that an unwanted close would
// show in the window bar.
TEST_F(MainWindowTest, KeysWithoutAnActionChangeNothingAndReportNothing) {
  OpenMain();
  TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  for (const QString& key : {u"FileBar1"_s, u"HelpBar1"_s, u"Window"_s, u"LinkHP"_s, u"nothing"_s, u""_s,
                             u"fileend"_s, u"frmNoSuchView"_s}) {
    main_->ExecuteMenu(key);
  }
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_TRUE(opened_.isEmpty());
  // Fails if the lower-case fileend were taken for a command that ends the program.
  EXPECT_TRUE(main_->isVisible());
  EXPECT_EQ(BarNames(), QStringList{u"出走表"_s});
}

TEST_F(MainWindowTest, TheDataFolderOpensInTheDesktopsApplication) {
  OpenMain();
  main_->ExecuteMenu(u"ToolFolder"_s);
  EXPECT_EQ(opened_, QStringList{folder_});
}

// --- Saving the active view --------------------------------------------------

struct SaveCase {
  const char* name;  // class of the active view
  const char* tag;
  QStringList filters;  // what the dialog lists
  // Counted from 1 because the view's SaveFile receives the number in that form.
  int choose;           // the filter entry the user takes (from 1)
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.tag; }

// The first brackets are part of the label, the last hold the pattern Qt filters by. The strings
// are compared whole with the dialog's list, so both must stay.
const QString kText = u"テキスト形式ファイル (*.txt) (*.txt)"_s;
const QString kCsv = u"CSV形式ファイル (*.csv) (*.csv)"_s;
const QString kTickets = u"予想目リスト ファイル (*.csv) (*.csv)"_s;

class SaveTest : public MainWindowTest, public testing::WithParamInterface<SaveCase> {};

// The hook runs while the dialog is up: it first records what is offered, then picks a filter and
// a file and accepts. The checks follow after ExecuteMenu has returned, when the view has been
// called.
TEST_P(SaveTest, OffersTheViewsTypesAndHandsItTheChosenOne) {
  const SaveCase& c = GetParam();
  OpenMain();
  TestView& view = TestView::Open(QString::fromLatin1(c.name), QString::fromLatin1(c.tag));
  const QString target = folder_ + u"out.txt"_s;
  QStringList filters;
  QString title, directory, file;
  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    title = dlg.windowTitle();
    directory = dlg.directory().absolutePath();
    filters = dlg.nameFilters();
    // This is the object name of the line edit inside Qt's own file dialog; a native dialog has no
    // such child, and findChild would return null.
    file = dlg.findChild<QLineEdit*>(u"fileNameEdit"_s)->text();
    // Turns the number counted from 1 into a list index: choose 3 takes filters[2], the ticket
    // list.
    dlg.selectNameFilter(filters.value(c.choose - 1));
    dlg.selectFile(target);
    // QFileDialog declares accept() protected, while it is public in QDialog. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog&>(dlg).accept();
  });
  main_->ExecuteMenu(u"FileSave"_s);
  EXPECT_EQ(title, u"データをファイルに保存"_s);
  EXPECT_EQ(directory, QDir(basAPI::GetMyDocumentsFolder()).absolutePath());
  EXPECT_EQ(file, u"BoatData"_s);
  EXPECT_EQ(filters, c.filters);
  // The file stays out.txt even where a CSV filter is taken: the name reaches the view unchanged,
  // and only the number tells it the format.
  EXPECT_EQ(view.calls, QStringList{u"SaveFile %1 %2"_s.arg(target).arg(c.choose)});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The first case has a class name that differs from its tag, so a command that mixed up the two
// would offer the wrong types.
INSTANTIATE_TEST_SUITE_P(Cases, SaveTest,
                         testing::Values(SaveCase{"frmMotorBoatSenreki", "frmBoatSenreki", {kText, kCsv}, 2},
                                         SaveCase{"frmShusohyo", "frmShusohyo", {kText}, 1},
                                         SaveCase{"frmChoice", "frmChoice", {kText, kCsv, kTickets}, 3},
                                         SaveCase{"frmAccount", "frmAccount", {kText}, 1},
                                         SaveCase{"frmMarkList", "frmMarkList", {kText, kCsv}, 1}));

TEST_F(MainWindowTest, CancellingTheSaveDialogCallsNothingAndAFailedWriteIsReported) {
  OpenMain();
  struct Failing : TestView {
    Failing() : TestView(u"frmSeiseki"_s, u"frmSeiseki"_s, u"競走成績"_s) {}
    // Raises in place of writing, so the error has to travel through the save command to the
    // message box.
    void SaveFile(const QString& strFileName, int) override {
      vt::Raise(vt::ErrFailure, u"'"_s + strFileName + u"' に書き込めません。"_s);
    }
  };
  auto* view = new Failing;
  view->ShowChild();
  int dialogs = 0;
  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    ++dialogs;
    dlg.reject();
  });
  main_->ExecuteMenu(u"FileSave"_s);
  EXPECT_EQ(dialogs, 1);
  // A cancelled dialog ends quietly: the view's SaveFile would have raised, and so left a message.
  EXPECT_TRUE(messages_.isEmpty());

  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    dlg.selectFile(folder_ + u"x.txt"_s);
    static_cast<QDialog&>(dlg).accept();
  });
  // The shortcut runs it as the menu does.
  main_->activateWindow();
  // A shortcut fires only in the active window, hence the activation just before.
  QTest::keyClick(main_, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], u"'"_s + folder_ + u"x.txt' に書き込めません。"_s);
  EXPECT_EQ(buttons_[0], vbCritical);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- Switching the database ----------------------------------------------------

class SwitchTest : public MainWindowTest {
 protected:
  // The order matters: both files, the server address and the server's answer must be in place,
  // and the normal database open, before the main window is made. The base class goes first
  // because it provides folder_.
  void SetUp() override {
    MainWindowTest::SetUp();
    raceschema::CreateRaceDatabase(folder_ + u"DezaZavo.mdb"_s, raceschema::kModeNormal);
    raceschema::CreateRaceDatabase(folder_ + u"DezaZavoSub.mdb"_s, raceschema::kModeEve);
    basData::strDatabaseSub = folder_ + u"DezaZavoSub.mdb"_s;
    SetText(basContact::kServerAddressValue, server_.baseUrl());
    // The 5 ending the first line is the version expected on the normal database, the 6 ending the
    // second that on the eve edition. The two differ so that the tests can tell which line was
    // used.
    server_.setFile(u"/data/upload.txt"_s,
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n");
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    OpenMain();
  }
  // The text of the status panel that names the database in use.
  QString Status() const { return main_->findChild<QLabel*>(u"lblPanel2"_s)->text(); }

  testsupport::HttpTestServer server_;
  // The download offered after a switch (an empty database always has data
  // due) is declined.
  testsupport::WindowAnswerer offers_{u"frmDownloadData"_s,
                                      [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }};
};

TEST_F(SwitchTest, SwitchingClosesTheViewsOpensTheOtherDatabaseAndAsksTheServer) {
  OpenLinkedViews();
  // Clicks the real toolbar button, while the switch back below goes through ExecuteMenu, so both
  // ways in are covered.
  QTest::mouseClick(main_->findChild<QToolBar*>(u"MainBar"_s)->widgetForAction(MainButton(u"ToolDBUse"_s)),
                    Qt::LeftButton);
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  // 1 stands for the normal database and 2 for the eve edition.
  EXPECT_EQ(basData::lngUseDatabase, 2);
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabaseSub);
  EXPECT_EQ(Status(), u"前夜版データベース"_s);
  EXPECT_TRUE(main_->Menu().Checked(main_->Menu().IndexOf(u"ToolDBUse"_s)));
  EXPECT_TRUE(MainButton(u"ToolDBUse"_s)->isChecked());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], u"'前夜版データベース' に切り換えました。"_s);
  EXPECT_EQ(buttons_[0], vbInformation);
  // Exactly one request after the first switch also shows that opening the main window did not ask
  // the server.
  EXPECT_EQ(server_.requestCount(u"/data/upload.txt"_s), 1);
  // The server's eve-edition line is the one in force now.
  EXPECT_EQ(basData::intUploadRaceVersion, 6);

  main_->ExecuteMenu(u"ToolDBUse"_s);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
  EXPECT_EQ(Status(), u"通常データベース"_s);
  EXPECT_FALSE(MainButton(u"ToolDBUse"_s)->isChecked());
  // value(1) gives an empty string if the second message is missing, so the check fails without an
  // index out of range.
  EXPECT_EQ(messages_.value(1), u"'通常データベース' に切り換えました。"_s);
  EXPECT_EQ(server_.requestCount(u"/data/upload.txt"_s), 2);
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  // Each switch offered the data of the database now in use.
  EXPECT_EQ(offers_.Count(), 2);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each database has its own learned model: a switch puts the model of the
// database now in use in force, none when it has none.
TEST_F(SwitchTest, SwitchingPutsTheLearnedModelOfTheDatabaseInForce) {
  // Works on a copy so that the race count can be set freely. The counts 111 and 222 serve only to
  // tell the two models apart.
  auto normal = std::make_shared<basYosoLearn::LearnModel>(*yosotest::OneFeatureModel(u"勝率"_s, 2.0));
  normal->races = 111;
  // The model is saved beside the database in use at that moment, so this call has to come before
  // the switch and the one for the eve edition after it.
  basYosoLearn::SaveModel(*normal);
  ASSERT_TRUE(QFileInfo::exists(basData::strDatabase + u".YosoLearn.txt"_s));
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_EQ(basData::lngUseDatabase, 2);
  // No model file lies beside the eve edition yet, and the normal database's model must not stay
  // in force.
  EXPECT_FALSE(basYosoLearn::HasModel());
  auto eve = std::make_shared<basYosoLearn::LearnModel>(*normal);
  eve->races = 222;
  basYosoLearn::SaveModel(*eve);
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_EQ(basData::lngUseDatabase, 1);
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->races, 111);
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->races, 222);
  // The model in force is global and outlives the test; without this the next one would start with
  // it.
  basYosoLearn::InstallModel(nullptr);
}

// A model file beside the eve edition copied from beside the normal
// database (its database line names the normal one): the switch refuses it
// and says so once, naming both databases, and predicts without it.
TEST_F(SwitchTest, AModelOfTheOtherDatabaseIsRefusedAndSaidOnce) {
  auto normal = std::make_shared<basYosoLearn::LearnModel>(*yosotest::OneFeatureModel(u"勝率"_s, 2.0));
  // Holds the bare file name without the folder, the same form the messages are searched for
  // below.
  normal->database = QFileInfo(basData::strDatabase).fileName();
  basYosoLearn::SaveModel(*normal);
  // QFile::copy does not overwrite, so success also proves that the eve edition had no model file
  // before.
  ASSERT_TRUE(
      QFile::copy(basData::strDatabase + u".YosoLearn.txt"_s, basData::strDatabaseSub + u".YosoLearn.txt"_s));
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_EQ(basData::lngUseDatabase, 2);
  EXPECT_FALSE(basYosoLearn::HasModel());
  const QString eve = QFileInfo(basData::strDatabaseSub).fileName();
  // Were the names equal, a message naming one database would pass as naming both.
  ASSERT_NE(eve, normal->database);
  const auto said = std::count_if(messages_.begin(), messages_.end(), [&](const QString& m) {
    return m.contains(normal->database) && m.contains(eve) && m.contains(u"使いません"_s);
  });
  EXPECT_EQ(said, 1) << messages_.join(u"\n"_s).toStdString();
  // The refusal and the usual notice of the switch, nothing else.
  EXPECT_EQ(messages_.size(), 2) << messages_.join(u"\n"_s).toStdString();
  // Back on the normal database its own model is taken without a word.
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_TRUE(basYosoLearn::HasModel());
  // Only the notice of the switch back has been added.
  EXPECT_EQ(messages_.size(), 3) << messages_.join(u"\n"_s).toStdString();
  basYosoLearn::InstallModel(nullptr);
}

// The views are closed before the file is checked, so they are gone even though the switch does
// not take place. Database, status text, button and server must show no trace of the attempt.
TEST_F(SwitchTest, AFileThatFailsItsCheckLeavesEverythingButTheViewsAsItWas) {
  // A normal database named as the eve edition.
  const QString wrong = folder_ + u"Wrong.mdb"_s;
  raceschema::CreateRaceDatabase(wrong, raceschema::kModeNormal);
  basData::strDatabaseSub = wrong;
  TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s);
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], u"'"_s + wrong + u"' は、\r\n前夜版用データベースではないため使用できません。"_s);
  EXPECT_EQ(buttons_[0], vbCritical);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
  EXPECT_EQ(Status(), u"通常データベース"_s);
  EXPECT_FALSE(MainButton(u"ToolDBUse"_s)->isChecked());
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  // The server is asked only after a completed switch.
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SwitchTest, AFileThatFailsToOpenLeavesTheDatabaseInUseOpen) {
  // An eve-edition file that passes its check, but whose saved queries
  // cannot be made.
  vt::Database sub = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabaseSub, true);
  // With the query gone, opening has to make it again, and without the table that fails. The
  // edition check does not notice either, so the failure comes later than in the test above.
  sub.DeleteQueryDef(u"Ｑ確定前出走表"_s);
  sub.DeleteTable(u"Ｔ入力参照"_s);
  // Closed so that the test holds no handle of its own when the switch opens the file.
  sub.Close();
  main_->ExecuteMenu(u"ToolDBUse"_s);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(buttons_[0], vbCritical);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  // By the time the new file fails, the old database has been closed, so it must have been opened
  // again. That happens silently: the single message is about the eve edition.
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
  EXPECT_EQ(Status(), u"通常データベース"_s);
  EXPECT_TRUE(main_->isVisible());
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(SwitchTest, AFileThatFailsToOpenWhenTheDatabaseInUseIsGoneEndsTheProgram) {
  vt::Database sub = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabaseSub, true);
  sub.DeleteQueryDef(u"Ｑ確定前出走表"_s);
  sub.DeleteTable(u"Ｔ入力参照"_s);
  sub.Close();
  // The file in use goes away while it is open: it cannot be opened again.
  const QString inUse = basData::strDatabase;
  // Needs a platform that lets an open file be renamed; elsewhere the test stops here instead of
  // checking the wrong case.
  ASSERT_TRUE(QFile::rename(inUse, folder_ + u"Moved.mdb"_s));
  // Ending the program may delete the window, and a plain pointer would then dangle in the check
  // below.
  QPointer<mdiMain> main = main_;
  main_->ExecuteMenu(u"ToolDBUse"_s);
  // Two failures are reported in order: first the eve edition that would not open, then the
  // database in use that could not be opened again. Only the second may name the file in use.
  ASSERT_EQ(messages_.size(), 2) << messages_.join(u'\n').toStdString();
  EXPECT_FALSE(messages_[0].contains(inUse)) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[1].contains(inUse)) << messages_[1].toStdString();
  // Either outcome counts as ended: the window already deleted, or closed and still waiting for
  // deletion.
  EXPECT_TRUE(main.isNull() || !main->isVisible());
  EXPECT_EQ(server_.requestCount(), 0);
}

}  // namespace
