// The racer commands of the main window: ViewSenshu opens the racer index,
// ShukeiSenshu the racer rankings, each once, brought back when minimised.
#include <QMdiSubWindow>

#include "mainwindow_fixture.h"

namespace {

using namespace Qt::StringLiterals;

using RacerCommandsTest = MainWindowDatabaseTest;

TEST_F(RacerCommandsTest, TheRacerIndexAndTheRankingsOpenOnceEach) {
  OpenMain();
  for (const QString& key : {u"ViewSenshu"_s, u"ShukeiSenshu"_s}) {
    ASSERT_NE(MainButton(key), nullptr) << key.toStdString();
    EXPECT_TRUE(MainButton(key)->isEnabled()) << key.toStdString();
  }
  main_->ExecuteMenu(u"ViewSenshu"_s);
  // The repeat has to find the window the first call opened: the count stays at 1 and that window
  // is the active one.
  main_->ExecuteMenu(u"ViewSenshu"_s);
  EXPECT_EQ(Count(u"frmRacerList"_s), 1);
  EXPECT_EQ(ChildForm::ActiveForm()->Tag(), u"frmRacerList"_s);

  main_->ExecuteMenu(u"ShukeiSenshu"_s);
  ChildForm* rancking = ChildForm::FindByTag(u"frmRacerRancking"_s);
  ASSERT_NE(rancking, nullptr);
  EXPECT_EQ(rancking->windowTitle(), u"選手成績順位"_s);
  rancking->SubWindow()->showMinimized();
  // Bringing the racer index forward first takes the activation away from the rankings, so the
  // last command must both restore the minimised window and make it active; without this step the
  // ActiveForm check could pass on a stale activation.
  main_->ExecuteMenu(u"ViewSenshu"_s);
  main_->ExecuteMenu(u"ShukeiSenshu"_s);
  EXPECT_EQ(Count(u"frmRacerRancking"_s), 1);
  EXPECT_FALSE(rancking->SubWindow()->isMinimized());
  EXPECT_EQ(ChildForm::ActiveForm(), rancking);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

}  // namespace
