// The item chooser on the offscreen platform: the preselected item on its
// tab, one selection across both lists, the name column that stays
// current, choosing by 選択 or a double click, and cancelling.

#include "analysis/frmAnalyzeSelect.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <ostream>

#include "analyze_fixture.h"
#include "platform/flexgrid.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using testing_analyze::ClickCell;

// The lists are numbered from 1 while the tabs count from 0, so grdList1 belongs to tab 0 and
// grdList2 to tab 1.
vt::FlexGrid* List(QWidget* d, int k) {
  return d->findChild<vt::FlexGrid*>(u"grdList"_s + QString::number(k));
}
QTabBar* Tabs(QWidget* d) { return d->findChild<QTabBar*>(u"tabData"_s); }
QPushButton* Button(QWidget* d, const QString& name) { return d->findChild<QPushButton*>(name); }

// Clicks the middle of the tab as the user would, so the switch goes through the tab bar's own
// mouse handling and not through setCurrentIndex.
void SwitchTab(QWidget* d, int index) {
  QTabBar* tab = Tabs(d);
  QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(index).center());
}

struct Chosen {
  qint16 number;
  QString name;
};

// Shows the chooser with `preselect` and runs `act` on it once it shows.
Chosen Choose(qint16 preselect, const std::function<void(QWidget*)>& act) {
  frmAnalyzeSelect dlg;
  // The action is handed over before ShowForm, because the choice is read as soon as ShowForm
  // returns and everything done to the dialog has to happen inside that call.
  testsupport::WhenShown(u"frmAnalyzeSelect"_s, [act](QWidget* d) {
    act(d);
    // An action that only looks at the dialog leaves it open. Cancelling it here ends ShowForm,
    // and an action that already closed the dialog skips this.
    if (d->isVisible()) Button(d, u"cmdCancel"_s)->click();
  });
  dlg.ShowForm(preselect);
  return {dlg.SelDataNumber, dlg.SelDataName};
}

TEST(AnalyzeSelectTest, ListsTheItemsOnTwoTabs) {
  QStringList tabs, header;
  int rows1 = 0, rows2 = 0;
  QString title;
  // The values are copied out within the action, since the dialog is a local of Choose and is gone
  // by the time the expectations run.
  Choose(1, [&](QWidget* d) {
    title = d->windowTitle();
    tabs = {Tabs(d)->tabText(0), Tabs(d)->tabText(1)};
    header = {List(d, 1)->TextMatrix(0, 0), List(d, 1)->TextMatrix(0, 1)};
    rows1 = List(d, 1)->Rows();
    rows2 = List(d, 2)->Rows();
  });
  EXPECT_EQ(title, u"分析データの指定"_s);
  EXPECT_EQ(tabs, (QStringList{u"レース結果分析"_s, u"予想データ分析"_s}));
  EXPECT_EQ(header, (QStringList{u"分析データ"_s, u"データの説明"_s}));
  // Both counts include the header row: 26 items in the first list and 76 in the second, whose
  // last row is item 176.
  EXPECT_EQ(rows1, 27);
  EXPECT_EQ(rows2, 77);
}

TEST(AnalyzeSelectTest, ShowsThePreselectedItemOnItsTabInView) {
  int tab = -1, row = -1, col = -1;
  bool secondShown = false, firstShown = true, inView = false;
  // Item 176 is row 176 − 100 = 76, the last of the second list, so it is only in view if the list
  // was scrolled to it.
  const Chosen chosen = Choose(176, [&](QWidget* d) {
    tab = Tabs(d)->currentIndex();
    vt::FlexGrid* g = List(d, 2);
    row = g->Row();
    col = g->Col();
    secondShown = g->isVisible();
    firstShown = List(d, 1)->isVisible();
    // CellRect counts from the corner of the grid and the viewport's rect from its own corner, so
    // the cell is shifted by the viewport's position before the two are compared.
    inView = g->viewport()->rect().contains(g->CellRect(76, 0).translated(-g->viewport()->pos()));
    Button(d, u"cmdSelect"_s)->click();
  });
  EXPECT_EQ(tab, 1);
  EXPECT_EQ(row, 76);
  EXPECT_EQ(col, 0);
  EXPECT_TRUE(secondShown);
  EXPECT_FALSE(firstShown);
  EXPECT_TRUE(inView);
  EXPECT_EQ(chosen.number, 176);
  EXPECT_EQ(chosen.name, u"Ｓ展示進入コース結果"_s);
}

TEST(AnalyzeSelectTest, TheRowSelectedLastIsChosenWhicheverTabIsInFront) {
  // Item 5 is clicked first and item 103 (row 3 of the second list) last. Going back to the first
  // tab must not bring item 5 back.
  const Chosen chosen = Choose(1, [](QWidget* d) {
    ClickCell(List(d, 1), 5, 0);
    SwitchTab(d, 1);
    ClickCell(List(d, 2), 3, 0);
    SwitchTab(d, 0);
    Button(d, u"cmdSelect"_s)->click();
  });
  EXPECT_EQ(chosen.number, 103);
  EXPECT_EQ(chosen.name, u"勝率差"_s);
}

TEST(AnalyzeSelectTest, ARowClickedAgainTakesTheSelectionBack) {
  // Row 1 of the first list is current from the start: clicking it again
  // after a row of the second list selects it once more.
  const Chosen chosen = Choose(1, [](QWidget* d) {
    SwitchTab(d, 1);
    ClickCell(List(d, 2), 3, 0);
    SwitchTab(d, 0);
    ClickCell(List(d, 1), 1, 0);
    Button(d, u"cmdSelect"_s)->click();
  });
  // A chooser that noticed only a change of the current row would still answer 103 here.
  EXPECT_EQ(chosen.number, 1);
}

TEST(AnalyzeSelectTest, SwitchingTabsAloneKeepsThePreselectedItem) {
  const Chosen chosen = Choose(5, [](QWidget* d) {
    SwitchTab(d, 1);
    // The second list is in front but none of its rows was clicked, so its own current row must
    // not count as a choice.
    Button(d, u"cmdSelect"_s)->click();
  });
  EXPECT_EQ(chosen.number, 5);
  EXPECT_EQ(chosen.name, u"艇番の進入コース比率"_s);
}

TEST(AnalyzeSelectTest, AClickOnADescriptionSelectsTheNameOfItsRow) {
  int col = -1;
  const Chosen chosen = Choose(1, [&](QWidget* d) {
    // Column 1 holds the description; the current cell has to end up in column 0 of the same row.
    ClickCell(List(d, 1), 4, 1);
    col = List(d, 1)->Col();
    Button(d, u"cmdSelect"_s)->click();
  });
  EXPECT_EQ(col, 0);
  EXPECT_EQ(chosen.number, 4);
  EXPECT_EQ(chosen.name, u"Ｓ順位成績"_s);
}

TEST(AnalyzeSelectTest, ADoubleClickOnARowChoosesIt) {
  const Chosen chosen = Choose(1, [](QWidget* d) {
    vt::FlexGrid* g = List(d, 1);
    ClickCell(g, 10, 0);
    // The position is relative to the viewport, hence the subtraction. The double click alone must
    // accept the dialog, as 選択 is not pressed.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(10, 0).center() - g->viewport()->pos());
  });
  EXPECT_EQ(chosen.number, 10);
  EXPECT_EQ(chosen.name, u"２連単払戻金"_s);
}

struct CancelCase {
  const char* how;
  std::function<void(QWidget*)> act;
};
// Lets a failing case be reported by the way it cancels.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.how; }

class AnalyzeSelectCancelTest : public testing::TestWithParam<CancelCase> {};

TEST_P(AnalyzeSelectCancelTest, ReturnsNoItem) {
  const Chosen chosen = Choose(1, [](QWidget* d) {
    // Row 7 is selected first, so that cancelling has a fresh selection to discard besides the
    // preselected item 1.
    ClickCell(List(d, 1), 7, 0);
    GetParam().act(d);
  });
  // Number 0 with an empty name stands for no choice; the items themselves count from 1.
  EXPECT_EQ(chosen.number, 0);
  EXPECT_EQ(chosen.name, QString());
}

// Esc is sent to the list and not to the dialog, so the key has to get from the grid to the dialog
// to close it.
INSTANTIATE_TEST_SUITE_P(
    Ways, AnalyzeSelectCancelTest,
    testing::Values(CancelCase{"キャンセル", [](QWidget* d) { Button(d, u"cmdCancel"_s)->click(); }},
                    CancelCase{"Esc", [](QWidget* d) { QTest::keyClick(List(d, 1), Qt::Key_Escape); }},
                    CancelCase{"close box", [](QWidget* d) { d->close(); }}));

}  // namespace
