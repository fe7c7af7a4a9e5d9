// The command ShukeiData of the main window: the race-data analysis window,
// made once and brought back.
#include <QMdiSubWindow>

#include "mainwindow_fixture.h"

namespace {

using namespace Qt::StringLiterals;

TEST_F(MainWindowTest, ShukeiDataOpensTheOneAnalysisWindowAndBringsItBack) {
  OpenMain();
  ASSERT_TRUE(MainButton(u"ShukeiData"_s)->isEnabled());
  main_->ExecuteMenu(u"ShukeiData"_s);
  ChildForm* analysis = ChildForm::FindByTag(u"frmAnalyze"_s);
  ASSERT_NE(analysis, nullptr);
  EXPECT_EQ(analysis->Name(), u"frmAnalyze"_s);
  EXPECT_EQ(ChildForm::ActiveForm(), analysis);
  EXPECT_EQ(BarNames(), QStringList{u"レースデータ分析"_s});
  // A view that saves as text and CSV.
  EXPECT_TRUE(MainButton(u"FileSave"_s)->isEnabled());

  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  analysis->SubWindow()->showMinimized();
  card.ShowChild();
  ASSERT_EQ(ChildForm::ActiveForm(), &card);

  main_->ExecuteMenu(u"ShukeiData"_s);
  EXPECT_EQ(ChildForm::FindByTag(u"frmAnalyze"_s), analysis);
  EXPECT_EQ(ChildForm::ActiveForm(), analysis);
  EXPECT_FALSE(analysis->SubWindow()->isMinimized());
  EXPECT_EQ(ChildForm::Forms().size(), 2);
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
