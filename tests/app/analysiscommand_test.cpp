// The analysis commands of the main window (ShukeiData, ShukeiYoso,
// ShukeiChoice): each window made once and brought back.
#include <QMdiSubWindow>

#include "mainwindow_fixture.h"

namespace {

using namespace Qt::StringLiterals;

struct CommandCase {
  const char16_t* key;
  const char16_t* tag;
  const char16_t* caption;
  bool maxButton;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << QString::fromUtf16(c.key).toStdString(); }

class AnalysisCommandTest : public MainWindowTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(AnalysisCommandTest, OpensTheOneWindowAndBringsItBack) {
  const QString key = QString::fromUtf16(GetParam().key);
  const QString tag = QString::fromUtf16(GetParam().tag);
  OpenMain();
  ASSERT_TRUE(MainButton(key)->isEnabled());
  main_->ExecuteMenu(key);
  ChildForm* analysis = ChildForm::FindByTag(tag);
  ASSERT_NE(analysis, nullptr);
  EXPECT_EQ(analysis->Name(), tag);
  EXPECT_EQ(ChildForm::ActiveForm(), analysis);
  EXPECT_EQ(BarNames(), QStringList{QString::fromUtf16(GetParam().caption)});
  EXPECT_EQ(analysis->SubWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), GetParam().maxButton);
  // A view that saves.
  EXPECT_TRUE(MainButton(u"FileSave"_s)->isEnabled());

  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  analysis->SubWindow()->showMinimized();
  card.ShowChild();
  ASSERT_EQ(ChildForm::ActiveForm(), &card);

  main_->ExecuteMenu(key);
  EXPECT_EQ(ChildForm::FindByTag(tag), analysis);
  EXPECT_EQ(ChildForm::ActiveForm(), analysis);
  EXPECT_FALSE(analysis->SubWindow()->isMinimized());
  EXPECT_EQ(ChildForm::Forms().size(), 2);
  EXPECT_TRUE(messages_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, AnalysisCommandTest,
                         testing::Values(CommandCase{u"ShukeiData", u"frmAnalyze", u"レースデータ分析", false},
                                         CommandCase{u"ShukeiYoso", u"frmAccount", u"予想結果分析", true},
                                         CommandCase{u"ShukeiChoice", u"frmChoice", u"予想検索", false}));

}  // namespace
