// The analysis commands of the main window (ShukeiData, ShukeiYoso,
// ShukeiChoice): each window made once and brought back.
#include <QMdiArea>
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

// With ten views open, the last one maximised, the prediction search still
// opens at the top-left corner of the client area, wholly in it where it
// fits, not beside the views open.
TEST_F(MainWindowTest, ThePredictionSearchOpensAtTheTopLeftWithTenViewsOpen) {
  OpenMain();
  main_->resize(1280, 900);
  for (int i = 1; i <= 10; ++i) {
    const QString tag = u"frmTest%1"_s.arg(i);
    TestView::Open(tag, tag);
  }
  ChildForm::ActiveForm()->SubWindow()->showMaximized();
  main_->ExecuteMenu(u"ShukeiChoice"_s);
  ChildForm* search = ChildForm::FindByTag(u"frmChoice"_s);
  ASSERT_NE(search, nullptr);
  QMdiSubWindow* sub = search->SubWindow();
  const QRect area = sub->mdiArea()->viewport()->rect();
  EXPECT_EQ(sub->pos(), QPoint(0, 0)) << area.width() << "x" << area.height();
  EXPECT_LE(sub->height(), area.height()) << sub->height();
}

}  // namespace
