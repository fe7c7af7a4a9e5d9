// The window that comes back when a view closes: the one the user was in
// before it, which is the one that opened it, not the first one made.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/viewopeners.h"
#include "data/opendatabase.h"
#include "mainwindow_fixture.h"
#include "odds/odds_server.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/vendordata.h"
#include "useractions.h"

namespace {

using namespace Qt::StringLiterals;
using useractions::Click;
using useractions::ClickLink;
using useractions::Part;

const double kImportedDay = vt::ToSerial(2024, 6, 2);

enum class Closing { Button, CloseBox };

struct ReturnCase {
  const char* name;
  const char16_t* opener;  // the kind of the window that opens ...
  const char16_t* button;  // ... with this button ...
  const char16_t* opened;  // ... a window of this kind
  Closing closing;         // which then closes
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class WindowReturnTest : public MainWindowTest, public testing::WithParamInterface<ReturnCase> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basModule::LoadRegistrySettings();  // the options at their defaults
    // One day of the generator's data, imported through the program's own
    // import.
    vtgen::ImportDataSet(basData::strDatabase, 7, kImportedDay, kImportedDay);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    // The official site drops every connection: the odds cannot be fetched.
    for (const QString& path : testing_odds::kPagePaths) {
      site_.setReply(path, testsupport::HttpReply::WithMode(testsupport::HttpReply::Mode::Drop));
    }
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                               basMenu::kSiteOfficial, basRegistry::REG_SZ, site_.baseUrl());
    // The morning of the race day: the odds are on sale.
    vt::SetClock([] { return QDateTime(vt::SerialToDate(kImportedDay), QTime(10, 0)); });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    vt::SetClock({});
    ViewOpeners::Reset();
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }

  // The meeting list, then a race card, the data of its boat 1's racer and
  // of its motor, opened from the race card: the meeting list is the first
  // window made, the motor's the active one.
  void OpenWindows() {
    main_->ExecuteMenu(u"ViewRace"_s);
    ASSERT_NE(ChildForm::FindByTag(u"frmKaisaiList"_s), nullptr);
    const qint32 race =
        testing_db::Query(basData::RaceDatabase, u"SELECT MIN(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 7"_s)
            .toInt();
    ASSERT_TRUE(ViewOpeners::OpenShusohyo(race));
    ChildForm* card = ChildForm::FindByTag(u"frmShusohyo"_s);
    ASSERT_NE(card, nullptr) << messages_.join(u'|').toStdString();
    ClickLink(Part<vt::FlexGrid>(card, u"grdShusohyo"_s), 2, 3);
    ASSERT_NE(ChildForm::FindByTag(u"frmRacerData"_s), nullptr) << messages_.join(u'|').toStdString();
    card->ShowChild();
    QTabBar* tabs = Part<QTabWidget>(card, u"tabShusohyo"_s)->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ClickLink(Part<vt::FlexGrid>(card, u"grdMotorBoat"_s), 2, 1);
    ASSERT_NE(ChildForm::FindByTag(u"frmMotorData"_s), nullptr) << messages_.join(u'|').toStdString();
    ASSERT_EQ(ChildForm::ActiveForm()->Tag(), u"frmMotorData"_s);
    ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
  }

  testsupport::HttpTestServer site_;
};

TEST_P(WindowReturnTest, TheWindowThatOpenedAClosedOneComesBack) {
  const ReturnCase& c = GetParam();
  const QString opener = QString::fromUtf16(c.opener), opened = QString::fromUtf16(c.opened);
  OpenMain();
  OpenWindows();
  if (HasFatalFailure()) return;

  // The user brings the opener forward by its button on the window bar and
  // opens the other window from it.
  BarButton(opener)->trigger();
  ChildForm* from = ChildForm::FindByTag(opener);
  ASSERT_EQ(ChildForm::ActiveForm(), from);
  Click(from, QString::fromUtf16(c.button));
  // The odds window asked the site, which drops every connection, and
  // stays open on the prediction without a message.
  if (opened == u"frmOdds") {
    EXPECT_GT(site_.requestCount(), 0);
  }
  ChildForm* window = ChildForm::FindByTag(opened);
  ASSERT_NE(window, nullptr) << messages_.join(u'|').toStdString();
  ASSERT_EQ(ChildForm::ActiveForm(), window);
  if (c.closing == Closing::Button) {
    Click(window, u"cmdClose"_s);
  } else {
    window->SubWindow()->close();
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(ChildForm::FindByTag(opened), nullptr);
  ASSERT_NE(ChildForm::ActiveForm(), nullptr);
  EXPECT_EQ(ChildForm::ActiveForm()->Tag(), opener);
  // In front of the others, its button pressed.
  EXPECT_EQ(main_->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), from->SubWindow());
  EXPECT_TRUE(BarButton(opener)->isChecked());
  EXPECT_FALSE(BarButton(u"frmKaisaiList"_s)->isChecked());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowReturnTest,
    testing::Values(ReturnCase{"odds from the race card, offline, closed by its button", u"frmShusohyo",
                               u"cmdOdds", u"frmOdds", Closing::Button},
                    ReturnCase{"series from the race card, closed by its button", u"frmShusohyo",
                               u"cmdSetukan", u"frmSetukan", Closing::Button},
                    ReturnCase{"racer history from the racer data, closed by its close box", u"frmRacerData",
                               u"cmdSenreki", u"frmRacerSenreki", Closing::CloseBox},
                    ReturnCase{"motor history from the motor data, closed by its button", u"frmMotorData",
                               u"cmdSenreki", u"frmMotorSenreki", Closing::Button}));

}  // namespace
