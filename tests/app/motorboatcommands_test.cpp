// The motor and boat commands of the main window: the selection dialog then
// the data window, the ranking windows, and the openers the shell registers
// for the motor/boat views.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/frmHelp.h"
#include "app/helpguide.h"
#include "app/viewregistry.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "motorboat/frmMotorBoatData.h"
#include "motorboat/frmMotorBoatRancking.h"
#include "motorboat/frmMotorBoatSenreki.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "support/racefixture.h"
#include "support/testpaths.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// Each test starts with the main window open on a newly created race database, which holds no
// meetings or races until the test adds them.
class MotorBoatCommandTest : public MainWindowTest {
 protected:
  // The order matters: the database file has to exist and the workspace be set before
  // OpenDatabase, and the main window comes last so that its commands find the database open. A
  // failed open is a fatal failure, so OpenMain is skipped and Google Test doesn't run the test
  // body.
  void SetUp() override {
    MainWindowTest::SetUp();
    basModule::LoadRegistrySettings();  // the options at their defaults
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    OpenMain();
  }
  // The openers are registered through static calls and belong to no single window, so without
  // Reset those set by RegisterViewOpeners would carry over into the next test.
  void TearDown() override {
    MainWindowTest::TearDown();
    ViewOpeners::Reset();
  }
};

TEST_F(MotorBoatCommandTest, ViewMotorShowsTheChosenMotorInItsDataWindow) {
  // The handler is registered before the command runs, because it has to answer the dialog while
  // ExecuteMenu is still at work; the data window is looked up as soon as that call returns.
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [](QWidget* w) {
    // Combo indexes start at 0, so index 2 is the third venue, 江戸川, which the openers further down
    // take as venue code 3.
    w->findChild<QComboBox*>(u"cboJyo"_s)->setCurrentIndex(2);
    w->findChild<QLineEdit*>(u"txtNumber"_s)->setText(u"12"_s);
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdSelect"_s), Qt::LeftButton);
  });
  main_->ExecuteMenu(u"ViewMotor"_s);
  // Find takes the kind: 1 for the motor window, 2 for the boat window.
  frmMotorBoatData* data = frmMotorBoatData::Find(1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->windowTitle(), u"モーター情報 : 江戸川 12号機"_s);
  EXPECT_EQ(BarNames(), QStringList{u"モーター情報"_s});
  EXPECT_TRUE(messages_.isEmpty());

  // The boat command cancelled opens nothing.
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), u"ボート選択"_s);
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
  });
  main_->ExecuteMenu(u"ViewBoat"_s);
  EXPECT_EQ(frmMotorBoatData::Find(2), nullptr);
}

// A venue whose motors are numbered from 11: the dialog proposes a motor
// the venue has, and the window of the proposal opens with its races.
TEST_F(MotorBoatCommandTest, TheProposedMotorIsOneTheVenueHasAndItsWindowHasRows) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double day = vt::ToSerial(2024, 5, 3);
  rows.Meeting(2001, 1, day, 1, {{u"開催名"_s, u"桐生順位決定戦"_s}});
  for (int r = 1; r <= 2; ++r) {
    const qint32 race = rows.Race(day, 1, r, {{u"競走成績"_s, true}, {u"距離"_s, 1800}, {u"有効艇数"_s, 6}});
    for (int teiban = 1; teiban <= 2; ++teiban) {
      // The motor number depends on both boat and race: race 1 gives 14 and 16, race 2 gives 15
      // and 17, so no motor runs twice. The boat numbers, 41 and 42, are the same in both races.
      rows.Entrant(
          race, teiban, 4000 + teiban,
          {{u"モーター番号"_s, 11 + 2 * teiban + r}, {u"ボート番号"_s, 40 + teiban}, {u"着順"_s, teiban}});
    }
  }
  QString proposed;
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [&proposed](QWidget* w) {
    // The number is read before the click and left as it is, so the window that opens is the one
    // for the proposal itself.
    proposed = w->findChild<QLineEdit*>(u"txtNumber"_s)->text();
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdSelect"_s), Qt::LeftButton);
  });
  main_->ExecuteMenu(u"ViewMotor"_s);
  EXPECT_EQ(proposed, u"14"_s);
  frmMotorBoatData* data = frmMotorBoatData::Find(1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->windowTitle(), u"モーター情報 : 桐生 14号機"_s);
  // Motor 14 has a single race behind it: boat 1 in race 1.
  EXPECT_EQ(data->findChild<vt::FlexGrid*>(u"grdKaisai"_s)->Rows(), 2);
  EXPECT_TRUE(messages_.isEmpty());
}

// F1 in the selection dialog shows the motor and boat page of the guide.
TEST_F(MotorBoatCommandTest, F1InTheSelectionShowsTheMotorAndBoatPage) {
  const QString guide = QDir::cleanPath(testsupport::TestSourcePath(u"../docs/help"_s));
  helpguide::SetHelpFolder(guide);
  QString shown;
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [&shown](QWidget* w) {
    // The key goes to the widget with the focus, as a real key press would, or to the dialog
    // itself when none has it.
    QTest::keyClick(w->focusWidget() != nullptr ? w->focusWidget() : w, Qt::Key_F1);
    // The page is noted while the dialog is still up; the cancel click after it lets ExecuteMenu
    // return.
    if (frmHelp* help = frmHelp::Instance()) shown = help->Page();
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
  });
  main_->ExecuteMenu(u"ViewBoat"_s);
  // The help window and the help folder are shared state, so both are put back before the checks.
  // Deleting a null instance does nothing.
  delete frmHelp::Instance();
  helpguide::SetHelpFolder(QString());
  EXPECT_EQ(shown, u"motorboat.html"_s);
  EXPECT_TRUE(opened_.isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(MotorBoatCommandTest, TheRankingCommandsShowOneWindowOfEachKind) {
  main_->ExecuteMenu(u"ShukeiMotor"_s);
  main_->ExecuteMenu(u"ShukeiBoat"_s);
  frmMotorBoatRancking* motor = frmMotorBoatRancking::Find(1);
  ASSERT_NE(motor, nullptr);
  ASSERT_NE(frmMotorBoatRancking::Find(2), nullptr);
  EXPECT_EQ(frmMotorBoatRancking::Find(2)->windowTitle(), u"ボート成績順位"_s);
  // Running the motor command again must bring the existing window to the front: the pointer is
  // unchanged, it is active although the boat window opened later, and the bar still has two names
  // in their opening order.
  main_->ExecuteMenu(u"ShukeiMotor"_s);
  EXPECT_EQ(frmMotorBoatRancking::Find(1), motor);
  EXPECT_EQ(ChildForm::ActiveForm(), motor);
  EXPECT_EQ(BarNames(), (QStringList{u"モーター成績順位"_s, u"ボート成績順位"_s}));
}

TEST_F(MotorBoatCommandTest, OtherViewsOpenTheDataAndHistoryWindowsThroughTheOpeners) {
  basModule::RegisterViewOpeners();
  const double use = vt::ToSerial(2024, 5, 1);
  // The arguments start with kind 2 (boat), venue 3 and number 30; the last date is the end of the
  // period, which KikanTo returns.
  ASSERT_TRUE(ViewOpeners::OpenMotorBoatData(2, 3, 30, use, use, vt::ToSerial(2024, 5, 20)));
  frmMotorBoatData* boat = frmMotorBoatData::Find(2);
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->windowTitle(), u"ボート情報 : 江戸川 30号艇"_s);
  EXPECT_EQ(boat->KikanTo(), vt::ToSerial(2024, 5, 20));
  ASSERT_TRUE(ViewOpeners::OpenMotorBoatSenreki(2, 3, 30, use));
  ASSERT_NE(frmMotorBoatSenreki::Find(2), nullptr);
  EXPECT_EQ(frmMotorBoatSenreki::Find(2)->windowTitle(), u"ボート戦歴 : 江戸川 30号艇"_s);
}

// Like every other view, each motor/boat window opens at the top-left corner
// of the client area, whatever is open already, and has no maximise button.
TEST_F(MotorBoatCommandTest, EachWindowOpensAtTheTopLeftWithoutAMaximiseButton) {
  basModule::RegisterViewOpeners();
  const double use = vt::ToSerial(2024, 5, 1);
  // Another view is already open, so the position check also covers windows that don't open into
  // an empty client area.
  TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s);
  // QPointer turns null if a window is destroyed while later ones open, so the loop below fails
  // cleanly instead of reading a dangling pointer.
  QList<QPointer<ChildForm>> opened;
  main_->ExecuteMenu(u"ShukeiMotor"_s);
  opened << frmMotorBoatRancking::Find(1);
  main_->ExecuteMenu(u"ShukeiBoat"_s);
  opened << frmMotorBoatRancking::Find(2);
  for (const qint16 kind : {1, 2}) {
    // Kind 1 opens motor 12 and kind 2 boat 30, both at venue 3.
    ASSERT_TRUE(ViewOpeners::OpenMotorBoatData(kind, 3, kind == 1 ? 12 : 30, use, use, vt::ToSerial(2024, 5, 20)));
    opened << frmMotorBoatData::Find(kind);
    ASSERT_TRUE(ViewOpeners::OpenMotorBoatSenreki(kind, 3, kind == 1 ? 12 : 30, use));
    opened << frmMotorBoatSenreki::Find(kind);
  }
  // Two ranking windows plus a data and a history window for each of two kinds make six. A failed
  // Find would still add a null entry, hence the null check in the loop.
  ASSERT_EQ(opened.size(), 6);
  for (const QPointer<ChildForm>& f : opened) {
    ASSERT_FALSE(f.isNull());
    const std::string tag = f->Tag().toStdString();
    // The position is relative to the client area, so every window must sit at (0, 0) with no
    // cascading offset; the tag tells which one failed.
    EXPECT_EQ(f->SubWindow()->pos(), QPoint(0, 0)) << tag;
    EXPECT_FALSE(f->SubWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << tag;
    EXPECT_TRUE(f->SubWindow()->isVisible()) << tag;
  }
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
