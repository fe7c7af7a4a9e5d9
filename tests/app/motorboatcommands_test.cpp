// The motor and boat commands of the main window: the selection dialog then
// the data window, the ranking windows, and the openers the shell registers
// for the motor/boat views.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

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
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

class MotorBoatCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basModule::LoadRegistrySettings();  // the options at their defaults
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    OpenMain();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    ViewOpeners::Reset();
  }
};

TEST_F(MotorBoatCommandTest, ViewMotorShowsTheChosenMotorInItsDataWindow) {
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [](QWidget* w) {
    w->findChild<QComboBox*>(u"cboJyo"_s)->setCurrentIndex(2);
    w->findChild<QLineEdit*>(u"txtNumber"_s)->setText(u"12"_s);
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdSelect"_s), Qt::LeftButton);
  });
  main_->ExecuteMenu(u"ViewMotor"_s);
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

TEST_F(MotorBoatCommandTest, TheRankingCommandsShowOneWindowOfEachKind) {
  main_->ExecuteMenu(u"ShukeiMotor"_s);
  main_->ExecuteMenu(u"ShukeiBoat"_s);
  frmMotorBoatRancking* motor = frmMotorBoatRancking::Find(1);
  ASSERT_NE(motor, nullptr);
  ASSERT_NE(frmMotorBoatRancking::Find(2), nullptr);
  EXPECT_EQ(frmMotorBoatRancking::Find(2)->windowTitle(), u"ボート成績順位"_s);
  main_->ExecuteMenu(u"ShukeiMotor"_s);
  EXPECT_EQ(frmMotorBoatRancking::Find(1), motor);
  EXPECT_EQ(ChildForm::ActiveForm(), motor);
  EXPECT_EQ(BarNames(), (QStringList{u"モーター成績順位"_s, u"ボート成績順位"_s}));
}

TEST_F(MotorBoatCommandTest, OtherViewsOpenTheDataAndHistoryWindowsThroughTheOpeners) {
  basModule::RegisterViewOpeners();
  const double use = vt::ToSerial(2024, 5, 1);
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
  TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s);
  QList<QPointer<ChildForm>> opened;
  main_->ExecuteMenu(u"ShukeiMotor"_s);
  opened << frmMotorBoatRancking::Find(1);
  main_->ExecuteMenu(u"ShukeiBoat"_s);
  opened << frmMotorBoatRancking::Find(2);
  for (const qint16 kind : {1, 2}) {
    ASSERT_TRUE(ViewOpeners::OpenMotorBoatData(kind, 3, kind == 1 ? 12 : 30, use, use, vt::ToSerial(2024, 5, 20)));
    opened << frmMotorBoatData::Find(kind);
    ASSERT_TRUE(ViewOpeners::OpenMotorBoatSenreki(kind, 3, kind == 1 ? 12 : 30, use));
    opened << frmMotorBoatSenreki::Find(kind);
  }
  ASSERT_EQ(opened.size(), 6);
  for (const QPointer<ChildForm>& f : opened) {
    ASSERT_FALSE(f.isNull());
    const std::string tag = f->Tag().toStdString();
    EXPECT_EQ(f->SubWindow()->pos(), QPoint(0, 0)) << tag;
    EXPECT_FALSE(f->SubWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << tag;
    EXPECT_TRUE(f->SubWindow()->isVisible()) << tag;
  }
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
