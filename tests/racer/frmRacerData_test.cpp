// The racer data window offscreen: the profile, the term list and the
// grades, the initial period, the statistics of a period and of a term, the
// history window that follows, the web page, and the failures it reports.
#include "racer/frmRacerData.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <ostream>

#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/popupmenu.h"
#include "photofiles.h"
#include "racerwindow.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerWindowTest;
using racertest::RecordingView;

// Texts of the period list from the top: the entry for a free period, then the terms from newest
// to oldest.
QStringList ListItems() {
  auto* lst = RacerWindowTest::Window()->findChild<QListWidget*>(u"lstShukeiKikan"_s);
  QStringList out;
  for (int i = 0; i < lst->count(); ++i) out << lst->item(i)->text();
  return out;
}

// Date of picker 1 (start) or 2 (end) as text, so that a failure shows it readably.
QString Picker(int i) {
  return RacerWindowTest::Window()
      ->findChild<QDateEdit*>(u"dtpKikan"_s + QString::number(i))
      ->date()
      .toString(u"yyyy/MM/dd"_s);
}

// Takes in empty cells too, so comparing a row also checks the number of columns.
QStringList Row(const vt::FlexGrid& g, int row) {
  QStringList out;
  for (int c = 0; c < g.Cols(); ++c) out << g.TextMatrix(row, c);
  return out;
}

// The grid gives the colour of its current cell, so the cell is selected first and stays selected.
vt::OleColor Fore(vt::FlexGrid& g, int row, int col) {
  g.Select(row, col);
  return g.CellForeColor();
}

vt::OleColor Back(vt::FlexGrid& g, int row, int col) {
  g.Select(row, col);
  return g.CellBackColor();
}

QColor PanelBack(const QString& name) {
  return RacerWindowTest::Window()->findChild<QLabel*>(name)->palette().color(QPalette::Window);
}

class RacerWindow : public RacerWindowTest {
 protected:
  // Period mode over April 2005 (or up to `to`), aggregated.
  void Aggregate(double from, double to) {
    // The order matters. Entry 0 switches to period mode, which frees the pickers; changing a date
    // empties the statistics; the button fills them, so it comes last.
    Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(0);
    Child<QDateEdit>(u"dtpKikan1"_s)->setDate(vt::SerialToDate(from));
    Child<QDateEdit>(u"dtpKikan2"_s)->setDate(vt::SerialToDate(to));
    Child<QPushButton>(u"cmdShukei"_s)->click();
  }
};

// --- Profile, terms, grades ---------------------------------------------------------

TEST_F(RacerWindow, ShowsTheProfileOfTheRacer) {
  AddRacers();
  frmRacerData& w = Show(4321);
  EXPECT_EQ(w.windowTitle(), u"選手情報 : 4321 山田 太郎"_s);
  EXPECT_EQ(Child<QLabel>(u"lblID"_s)->text(), u"4321"_s);
  EXPECT_EQ(Child<QLabel>(u"lblNameKana"_s)->text(), u"ヤマダタロウ"_s);
  vt::FlexGrid& p = Grid(u"grdProfile"_s);
  EXPECT_EQ(Row(p, 0), (QStringList{u"住所"_s, u"東京"_s, u"養成期"_s, u"100期"_s}));
  EXPECT_EQ(Row(p, 1), (QStringList{u"出身地"_s, u" "_s, u"身長"_s, u"165cm"_s}));
  EXPECT_EQ(Row(p, 2), (QStringList{u"年齢"_s, u"34才"_s, u"体重"_s, u"52kg"_s}));
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(0, 1), u"2024年前期"_s);
  // A racer without this entry leaves the cell empty.
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), QString());
  // No mark: the unmarked panel, the man's name colour.
  EXPECT_EQ(PanelBack(u"lblNameFrame"_s), QColor(0x00, 0x80, 0x88));
  EXPECT_EQ(Child<QLabel>(u"lblNameKanji"_s)->palette().color(QPalette::WindowText),
            QColor(0xDD, 0xFF, 0xFF));
  EXPECT_FALSE(Child<QLabel>(u"imgMark"_s)->isVisible());

  // Another racer replaces everything; the branch label comes back.
  Show(4322);
  // The reference from the first call still holds: the window is reused for the second racer.
  EXPECT_EQ(w.windowTitle(), u"選手情報 : 4322 佐藤花子"_s);
  // The caption changes together with the value, from address to branch, and a missing training
  // class leaves its cell empty.
  EXPECT_EQ(Row(p, 0), (QStringList{u"支部"_s, u"大阪"_s, u"養成期"_s, QString()}));
  EXPECT_EQ(Child<QLabel>(u"lblNameKanji"_s)->palette().color(QPalette::WindowText),
            QColor(0xFF, 0xDD, 0xDD));
}

// The small grids without header rows show all their rows from the first,
// though their frames leave them a little short of the last one.
TEST_F(RacerWindow, TheProfileAndRegistrationGridsShowTheirFirstRow) {
  AddRacers();
  Show(4321);
  for (const QString& name : {u"grdProfile"_s, u"grdUpdate"_s}) {
    vt::FlexGrid& g = Grid(name);
    EXPECT_EQ(g.TopRow(), 0) << name.toStdString();
    // The first cell has to begin at the upper edge of the visible area, which TopRow alone does
    // not prove.
    EXPECT_EQ(g.CellRect(0, 0).top(), g.viewport()->geometry().top()) << name.toStdString();
  }
}

TEST_F(RacerWindow, ListsTheTermsSinceTheTrainingClassAndColoursTheLatestFour) {
  AddRacers();
  Show(4321);
  // Newest first, below the entry for a free period.
  EXPECT_EQ(ListItems(), (QStringList{u"期間指定"_s, u"2008年前期"_s, u"2007年後期"_s}));
  vt::FlexGrid& g = Grid(u"grdRanck"_s);
  EXPECT_EQ(Row(g, 0), (QStringList{u"級別"_s, u"A1"_s, u"A2"_s, u"B1"_s, QString()}));
  EXPECT_EQ(Row(g, 1), (QStringList{u"能力"_s, u"70"_s, u"65"_s, u"55"_s, QString()}));
  // These colours keep blue in the high byte: 0x990033 is red 0x33, green 0 and blue 0x99, the
  // reverse of the QColor arguments used elsewhere here.
  EXPECT_EQ(Back(g, 0, 1), 0x00C0C0u);
  EXPECT_EQ(Back(g, 1, 1), 0x990033u);
  EXPECT_EQ(Back(g, 1, 2), 0xCC0066u);
  EXPECT_EQ(Back(g, 1, 3), 0xCC3366u);
  // 2006年後期: no data.
  EXPECT_EQ(Back(g, 0, 4), 0x808080u);
  EXPECT_EQ(Back(g, 1, 4), 0x808080u);
}

// --- Initial period -----------------------------------------------------------------

TEST_F(RacerWindow, TheLatestMonthsAreAggregatedAtOnce) {
  AddRacers();
  AddRace(4321, vt::ToSerial(2024, 1, 10), 4, 1, {}, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}});
  // With this setting the window opens on the last six months. Today being 2024/06/15, they begin
  // on 2023/12/16, and the race of 10 January lies inside.
  basData::intRacerNormal = 2;
  Show(4321);
  EXPECT_EQ(Child<QListWidget>(u"lstShukeiKikan"_s)->currentRow(), 0);
  EXPECT_EQ(Picker(1), u"2023/12/16"_s);
  EXPECT_EQ(Picker(2), u"2024/06/15"_s);
  // A figure here without a click on the button shows that the aggregation ran by itself.
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), u"1"_s);
  EXPECT_EQ(Child<QTabBar>(u"tabFactor"_s)->count(), 6);
  EXPECT_TRUE(Child<QPushButton>(u"cmdShukei"_s)->isEnabled());
}

TEST_F(RacerWindow, ARacerWithoutTermsComesUpInPeriodModeOnToday) {
  AddRacers();
  // The setting asks for a term and this racer has none, so the window falls back to the free
  // period with both pickers on today.
  basData::intRacerNormal = 1;
  Show(4322);
  EXPECT_EQ(ListItems(), QStringList{u"期間指定"_s});
  EXPECT_EQ(Child<QListWidget>(u"lstShukeiKikan"_s)->currentRow(), 0);
  EXPECT_EQ(Picker(1), u"2024/06/15"_s);
  EXPECT_EQ(Picker(2), u"2024/06/15"_s);
  // Empty and not "0": nothing was aggregated.
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), QString());
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(Back(Grid(u"grdRanck"_s), 0, c), 0x808080u);
}

TEST_F(RacerWindow, ATermLinkSelectsItsTermAndAnUnlistedOneNothing) {
  AddRacers();
  basData::intRacerLink = 1;
  // 1 May is the start of the second term of 2007, which stands at row 2 of the list.
  Show(4321, vt::ToSerial(2007, 5, 1));
  EXPECT_EQ(Child<QListWidget>(u"lstShukeiKikan"_s)->currentRow(), 2);
  EXPECT_EQ(Picker(1), u"2007/05/01"_s);
  // The term's row holds no starts. The zero shows that it was read, where an unread one would
  // leave the cell empty.
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), u"0"_s);

  // Shown already: the period that comes with it changes nothing.
  Show(4321, vt::ToSerial(2008, 1, 1));
  EXPECT_EQ(Child<QListWidget>(u"lstShukeiKikan"_s)->currentRow(), 2);

  // Another racer in between makes the next call load 4321 afresh; a racer shown already would
  // ignore the period.
  Show(4322);
  Show(4321, vt::ToSerial(2005, 1, 1));
  // No listed term starts on that date, so nothing is selected and the statistics stay empty.
  EXPECT_EQ(Child<QListWidget>(u"lstShukeiKikan"_s)->currentRow(), -1);
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), QString());
}

// Opened without a list item to select, the window still shows the first
// tab with its panel (and the statistics empty).
struct NoSelectionCase {
  const char* name;
  int intRacerLink;
  int intRacerNormal;
  // Start of the linked term; 0 stands for a call without one and is turned into a null below.
  double datKikanFrom;
};
void PrintTo(const NoSelectionCase& c, std::ostream* os) { *os << c.name; }

// The window fixture is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second test base.
class NoSelectionTest : public RacerWindowTest, public testing::WithParamInterface<NoSelectionCase> {};

TEST_P(NoSelectionTest, TheFirstTabShowsItsPanel) {
  const NoSelectionCase& c = GetParam();
  AddRacers();
  basData::intRacerLink = c.intRacerLink;
  basData::intRacerNormal = c.intRacerNormal;
  Show(4321, c.datKikanFrom > 0 ? vt::Nullable<double>(c.datKikanFrom) : vt::Nullable<double>());
  // The rest has a meaning just for a window without a selection, so a case that selects something
  // stops here.
  ASSERT_EQ(Child<QListWidget>(u"lstShukeiKikan"_s)->currentRow(), -1);
  auto* tabs = Child<QTabBar>(u"tabFactor"_s);
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentIndex(), 0);
  for (int i = 1; i <= 6; ++i) {
    // Six panels exist though only three tabs are shown, so the hidden tabs' panels are checked as
    // well.
    EXPECT_EQ(Child<QWidget>(u"picContainer"_s + QString::number(i))->isVisible(), i == 1) << i;
  }
  EXPECT_TRUE(Grid(u"grdFactorSeiseki1"_s).isVisible());
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), QString());
  // A click on another tab shows that one's panel.
  tabs->setCurrentIndex(2);
  EXPECT_TRUE(Child<QWidget>(u"picContainer3"_s)->isVisible());
  EXPECT_FALSE(Child<QWidget>(u"picContainer1"_s)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoSelectionTest,
                         testing::Values(NoSelectionCase{"a term link to a term not listed", 1, 1,
                                                         vt::ToSerial(2005, 1, 1)},
                                         NoSelectionCase{"no initial period", 2, 0, 0},
                                         NoSelectionCase{"an initial period out of range", 2, 4, 0}));

// --- Period -------------------------------------------------------------------------

// 人気 is known of the starts whose odds are stored: averaged over fewer
// starts than the racer's, it says over how many.
TEST_F(RacerWindow, TheAveragePopularitySaysOverHowManyStarts) {
  AddRacers();
  AddPeriodRows();
  // Takes the popularity away from some of the seven starts, so the average covers fewer of them
  // and has to name its own count.
  basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 人気 = Null WHERE 人気 <= 2"_s);
  Show(4321);
  Aggregate(vt::ToSerial(2005, 4, 1), vt::ToSerial(2005, 4, 30));
  vt::FlexGrid& total = Grid(u"grdTotal"_s);
  ASSERT_EQ(total.TextMatrix(1, 0), u"7"_s);
  const QString ninki = total.TextMatrix(1, 10);
  EXPECT_TRUE(ninki.endsWith(u"走)"_s)) << ninki.toStdString();
  // From a text such as "4.20(5走)" this takes what follows the bracket and cuts the last two
  // characters, leaving the number.
  const int starts = ninki.section(u'(', 1).chopped(2).toInt();
  EXPECT_GT(starts, 0);
  EXPECT_LT(starts, 7);
  // The widest it gets fits its column.
  const QFontMetrics fm(total.font());
  // Measured with the grid's own font, plus four pixels for the cell's margins.
  EXPECT_LE(fm.horizontalAdvance(u"10.00(120走)"_s) + 4, total.CellRect(1, 10).width());
}

TEST_F(RacerWindow, APeriodFillsEveryStatisticsGrid) {
  AddRacers();
  AddPeriodRows();
  Show(4321);
  Aggregate(vt::ToSerial(2005, 4, 1), vt::ToSerial(2005, 4, 30));
  vt::FlexGrid& total = Grid(u"grdTotal"_s);
  // Seven starts with three firsts, one second and one third: 3/7 is 42.9%, 4/7 is 57.1% and 5/7
  // is 71.4%.
  EXPECT_EQ(Row(total, 1), (QStringList{u"7"_s, u"42.9%"_s, u"57.1%"_s, u"71.4%"_s, u"6.29"_s, u"55"_s,
                                        u".15"_s, u"2.20"_s, u"3.50"_s, u"3.00"_s, u"3.43"_s, u"58.6%"_s}));
  // The colour of a return rate below 100%.
  EXPECT_EQ(Fore(total, 1, 11), 0x6600FFu);
  EXPECT_EQ(Row(Grid(u"grdFactorSeiseki1"_s), 2),
            (QStringList{u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s,
                         u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
  vt::FlexGrid& d2 = Grid(u"grdFactorSeiseki2"_s);
  // 20 accident points over 7 starts give 2.86. The last cell, a term's grade, has no value for a
  // free period.
  EXPECT_EQ(Row(d2, 2), (QStringList{u"2 (1)"_s, u"2 (1)"_s, u"20"_s, u"2.86"_s, u"-"_s}));
  vt::FlexGrid& k = Grid(u"grdFactorKimarite"_s);
  EXPECT_EQ(k.TextMatrix(1, 1), u"1 ( 33.3%)"_s);
  // 決まり手コード 0 and null are both 不明.
  EXPECT_EQ(k.TextMatrix(2, 2), u"不明"_s);
  // Shares are of the three wins: two of unknown technique make 66.7% and the one above 33.3%.
  EXPECT_EQ(k.TextMatrix(2, 3), u"2 ( 66.7%)"_s);
  EXPECT_EQ(k.TextMatrix(1, 3), u"0 (  0.0%)"_s);
  vt::FlexGrid& course = Grid(u"grdFactorCourse"_s);
  EXPECT_EQ(Row(course, 1), (QStringList{u"1"_s, u"2 ( 25.0%)"_s, u"1"_s, u"  1 -   0 -   1"_s, u"100.0%"_s,
                                         u"100.0%"_s, u"200.0%"_s, u"10.00"_s, u".14"_s, u"1.00"_s}));
  vt::FlexGrid& teiban = Grid(u"grdFactorTeiban"_s);
  EXPECT_EQ(Row(teiban, 2),
            (QStringList{u"1"_s, u"1"_s, u"  1 -   0 -   1"_s, u"100.0%"_s, u"100.0%"_s, u"10.00"_s, u"2"_s,
                         u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"100.0%"_s}));
  vt::FlexGrid& grade = Grid(u"grdFactorGrade"_s);
  EXPECT_EQ(grade.TextMatrix(2, 1), u"1"_s);
  EXPECT_EQ(grade.TextMatrix(4, 1), u"4"_s);
  EXPECT_EQ(grade.TextMatrix(6, 1), u"4"_s);
  EXPECT_EQ(Grid(u"grdFactorJyo"_s).TextMatrix(12, 1), u"4"_s);
  EXPECT_EQ(Grid(u"grdFactorJyo"_s).TextMatrix(1, 1), u"0"_s);
  // A venue without starts shows its count as 0 and leaves the rates empty, as there is nothing to
  // divide by.
  EXPECT_EQ(Grid(u"grdFactorJyo"_s).TextMatrix(1, 2), QString());

  // One course's techniques, with its own wins as the whole.
  Child<QComboBox>(u"cboKimarite"_s)->setCurrentIndex(2);
  EXPECT_EQ(k.TextMatrix(2, 3), u"1 (100.0%)"_s);
  EXPECT_EQ(k.TextMatrix(1, 1), u"0 (  0.0%)"_s);

  // Another date empties the statistics until the next aggregation.
  Child<QDateEdit>(u"dtpKikan1"_s)->setDate(QDate(2005, 4, 2));
  EXPECT_EQ(total.TextMatrix(1, 0), QString());
  EXPECT_EQ(k.TextMatrix(2, 3), QString());
  EXPECT_EQ(k.TextMatrix(2, 2), u"不明"_s);
  EXPECT_EQ(course.TextMatrix(1, 0), u"1"_s);
}

struct AccidentCase {
  int day;  // of the period's last month
  int month;
  vt::OleColor colour;
};
void PrintTo(const AccidentCase& c, std::ostream* os) { *os << "2005-" << c.month << "-" << c.day; }

// Built on RacerWindow for its Aggregate(), with the end date as the parameter.
class AccidentColourTest : public RacerWindow, public testing::WithParamInterface<AccidentCase> {};

// The start stays at 1 April in both cases. The end decides: 30 April keeps the plain colour, 1
// May turns the accident figures grey.
TEST_P(AccidentColourTest, AccidentFiguresAreGreyFromMay2005) {
  AddRacers();
  AddPeriodRows();
  Show(4321);
  Aggregate(vt::ToSerial(2005, 4, 1), vt::ToSerial(2005, GetParam().month, GetParam().day));
  vt::FlexGrid& d2 = Grid(u"grdFactorSeiseki2"_s);
  EXPECT_EQ(Fore(d2, 2, 2), GetParam().colour);
  EXPECT_EQ(Fore(d2, 2, 3), GetParam().colour);
  // The cells beside them keep their colour on both sides of the change.
  EXPECT_EQ(Fore(d2, 2, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, AccidentColourTest,
                         testing::Values(AccidentCase{30, 4, 0}, AccidentCase{1, 5, 0x999999}));

TEST_F(RacerWindow, AnEmptyPeriodShowsZerosAndNoRates) {
  AddRacers();
  Show(4322);
  Aggregate(vt::ToSerial(2005, 4, 1), vt::ToSerial(2005, 4, 30));
  // Twelve cells of which the first alone has text: a count can be zero, but a rate over no starts
  // is left empty.
  QStringList total(12);
  total[0] = u"0"_s;
  EXPECT_EQ(Row(Grid(u"grdTotal"_s), 1), total);
  EXPECT_EQ(Row(Grid(u"grdFactorSeiseki1"_s), 2), QStringList(14, u"0"_s));
  EXPECT_EQ(Row(Grid(u"grdFactorSeiseki2"_s), 2), (QStringList{{}, {}, {}, {}, u"-"_s}));
  vt::FlexGrid& k = Grid(u"grdFactorKimarite"_s);
  // The techniques differ from the other grids: with no wins at all they still print a share,
  // 0.0%.
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(k.TextMatrix(r, 1), u"0 (  0.0%)"_s);
  EXPECT_EQ(k.TextMatrix(1, 3), u"0 (  0.0%)"_s);
  EXPECT_EQ(k.TextMatrix(2, 3), u"0 (  0.0%)"_s);
  vt::FlexGrid& course = Grid(u"grdFactorCourse"_s);
  EXPECT_EQ(Row(course, 3), (QStringList{u"3"_s, u"0 (  0.0%)"_s, u"0"_s, {}, {}, {}, {}, {}, {}, {}}));
  EXPECT_EQ(
      Row(Grid(u"grdFactorTeiban"_s), 7),
      (QStringList{u"6"_s, u"0"_s, {}, {}, {}, {}, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, {}}));
  EXPECT_EQ(Row(Grid(u"grdFactorGrade"_s), 6),
            (QStringList{u"女子戦"_s, u"0"_s, {}, {}, {}, {}, {}, {}, {}, {}}));
}

TEST_F(RacerWindow, AnEndBeforeTheStartIsRefusedAndTheStatisticsStay) {
  AddRacers();
  AddPeriodRows();
  Show(4321);
  Aggregate(vt::ToSerial(2005, 4, 1), vt::ToSerial(2005, 4, 30));
  // Typed by the user: the end picker goes back before the start.
  auto* from = Child<QDateEdit>(u"dtpKikan1"_s);
  auto* to = Child<QDateEdit>(u"dtpKikan2"_s);
  {
    // A date change would empty the statistics at once. Blocking the signals keeps them filled, so
    // that the refusal can be seen to leave them alone. The blockers end with the braces, before
    // the button is clicked.
    const QSignalBlocker a(from), b(to);
    from->setDate(QDate(2005, 4, 20));
    to->setDate(QDate(2005, 4, 19));
  }
  Child<QPushButton>(u"cmdShukei"_s)->click();
  EXPECT_EQ(messages_, QStringList{u"期間終了日に開始日以前の日付が入力されています。"_s});
  // The focus goes to the picker that has to be corrected.
  EXPECT_EQ(QApplication::focusWidget(), to);
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), u"7"_s);
  // Equal dates pass.
  to->setDate(QDate(2005, 4, 20));
  Child<QPushButton>(u"cmdShukei"_s)->click();
  EXPECT_EQ(messages_.size(), 1);
  // The aggregation did run this time: that single day has no race, so the 7 gives way to 0.
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), u"0"_s);
}

// --- One term -----------------------------------------------------------------------

class TermWindow : public RacerWindow {
 protected:
  // Adds the first term of 2005, key 20051. The figures are stored as scaled whole numbers: 645 is
  // shown as 6.45, 17 as .17 and 1000 as 100.0%.
  void AddTerm20051(const racertest::Fields& more = {}) {
    racertest::Fields f = {{u"出走回数"_s, 20},
                           {u"一着回数"_s, 5},
                           {u"二着回数"_s, 3},
                           {u"三着回数"_s, 2},
                           {u"勝率"_s, 645},
                           {u"能力指数"_s, 61},
                           {u"平均Sタイミング"_s, 17},
                           {u"平均S順位"_s, 250},
                           {u"回収率"_s, 1000},
                           {u"級コード"_s, 2},
                           {u"優勝回数"_s, 1},
                           {u"優出回数"_s, 2},
                           {u"逃げ回数"_s, 4},
                           {u"決まり手不明回数"_s, 1},
                           {u"一コース進入回数"_s, 5},
                           {u"一コース出走回数"_s, 5},
                           {u"一コース一着回数"_s, 4},
                           {u"一コース勝率"_s, 645},
                           {u"一コース平均Sタイミング"_s, 14},
                           {u"二コース進入回数"_s, 3},
                           {u"二コース平均S順位"_s, 300}};
    // The extra fields go behind the standard ones and may name the same column again. The tests
    // that pass 回収率 or nulls rely on the later value being the one stored.
    f.insert(f.end(), more.begin(), more.end());
    AddTerm(4322, 20051, f);
  }
  // Row 0 is the free period, so row 1 is the newest term.
  void ChooseTerm() { Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1); }
};

TEST_F(TermWindow, ATermShowsItsOfficialFiguresAndItsResultWindow) {
  AddRacers();
  AddTerm20051();
  Show(4322);
  ChooseTerm();
  // The first term of a year begins in November of the year before.
  EXPECT_EQ(Picker(1), u"2004/11/01"_s);
  EXPECT_EQ(Picker(2), u"2005/04/30"_s);
  // A term's dates are fixed, so the pickers and the button are locked until the free period is
  // chosen again.
  EXPECT_FALSE(Child<QDateEdit>(u"dtpKikan1"_s)->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(u"cmdShukei"_s)->isEnabled());
  EXPECT_FALSE(Child<QComboBox>(u"cboKimarite"_s)->isEnabled());
  EXPECT_EQ(Child<QTabBar>(u"tabFactor"_s)->count(), 3);

  vt::FlexGrid& total = Grid(u"grdTotal"_s);
  // From 5 firsts, 3 seconds and 2 thirds in 20 starts come 25.0%, 40.0% and 50.0%. The three
  // empty cells are figures that a term does not carry.
  EXPECT_EQ(Row(total, 1), (QStringList{u"20"_s,
                                        u"25.0%"_s,
                                        u"40.0%"_s,
                                        u"50.0%"_s,
                                        u"6.45"_s,
                                        u"61"_s,
                                        u".17"_s,
                                        u"2.50"_s,
                                        {},
                                        {},
                                        {},
                                        u"100.0%"_s}));
  // Reaching 100% gives 0x010101, which can be told apart from the 0 of a cell whose colour is not
  // set.
  EXPECT_EQ(Fore(total, 1, 11), 0x010101u);
  // The totals grid writes 勝率 as "0.00", the course grid in five characters.
  vt::FlexGrid& course = Grid(u"grdFactorCourse"_s);
  // The entry share is of all entries, 5 of 5 + 3, or 62.5%. The win rates are of the course's own
  // starts: 4 of 5 is 80.0%.
  EXPECT_EQ(Row(course, 1), (QStringList{u"1"_s,
                                         u"5 ( 62.5%)"_s,
                                         u"5"_s,
                                         u"  4 -   0 -   0"_s,
                                         u"80.0%"_s,
                                         u"80.0%"_s,
                                         u"80.0%"_s,
                                         u" 6.45"_s,
                                         u".14"_s,
                                         {}}));
  // Entered without a counted start: the start figures, no rates.
  EXPECT_EQ(Row(course, 2),
            (QStringList{u"2"_s, u"3 ( 37.5%)"_s, u"0"_s, {}, {}, {}, {}, {}, {}, u"3.00"_s}));
  // Null accident points: those two cells stay empty, the rest is filled.
  EXPECT_EQ(Row(Grid(u"grdFactorSeiseki2"_s), 2), (QStringList{u"1 (0)"_s, u"2 (0)"_s, {}, {}, u"A2"_s}));
  // Shares of the term's five wins: four make 80.0%, and the one of unknown technique 20.0%.
  EXPECT_EQ(Grid(u"grdFactorKimarite"_s).TextMatrix(1, 1), u"4 ( 80.0%)"_s);
  EXPECT_EQ(Grid(u"grdFactorKimarite"_s).TextMatrix(2, 3), u"1 ( 20.0%)"_s);

  // Back to the period: six tabs, empty statistics, pickers free.
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(0);
  EXPECT_EQ(Child<QTabBar>(u"tabFactor"_s)->count(), 6);
  EXPECT_EQ(total.TextMatrix(1, 0), QString());
  EXPECT_TRUE(Child<QDateEdit>(u"dtpKikan2"_s)->isEnabled());
}

// A term without the big-race finals and the techniques shows the rest and
// leaves those cells empty.
TEST_F(TermWindow, ATermWithoutItsBigRaceAndTechniqueCountsLeavesThemEmpty) {
  AddRacers();
  racertest::Fields missing;
  // These nulls are added last and so replace the standard values, among them the 4 of 逃げ回数.
  for (const char* c : {"記念優勝回数", "記念優出回数", "逃げ回数", "捲り回数", "捲り差し回数", "差し回数",
                        "抜き回数", "恵まれ回数", "つけまい回数", "決まり手不明回数"}) {
    missing.push_back({QString::fromUtf8(c), vt::Variant(vt::null)});
  }
  AddTerm20051(missing);
  Show(4322);
  ChooseTerm();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), u"20"_s);
  // Without the big-race counts the brackets are left out altogether; "1 (0)" would claim a known
  // zero.
  EXPECT_EQ(Row(Grid(u"grdFactorSeiseki2"_s), 2), (QStringList{u"1"_s, u"2"_s, {}, {}, u"A2"_s}));
  vt::FlexGrid& k = Grid(u"grdFactorKimarite"_s);
  // The six techniques of column 1 and the two entries of column 3.
  for (const auto& [row, col] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{4, 1},
                                 std::pair{5, 1}, std::pair{6, 1}, std::pair{1, 3}, std::pair{2, 3}}) {
    k.Select(row, col);
    EXPECT_EQ(k.Text(), QString()) << row << "," << col;
    // The share is also drawn as a bar in the cell, which has to go together with the text.
    EXPECT_EQ(k.CellFloodPercent(), 0) << row << "," << col;
  }
  // The labels stay.
  EXPECT_EQ(k.TextMatrix(2, 2), u"不明"_s);
}

// The stored rate in thousandths with the text and colour it must lead to. Null is a value of its
// own: no text and no colour.
struct RecoveryCase {
  vt::Variant perMille;
  const char* text;
  vt::OleColor colour;
};
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.perMille.toString().toStdString(); }

class TermRecoveryTest : public TermWindow, public testing::WithParamInterface<RecoveryCase> {};

// The colour changes between 999 and 1000, that is between 99.9% and 100.0%.
TEST_P(TermRecoveryTest, TheReturnRateIsPerMille) {
  AddRacers();
  AddTerm20051({{u"回収率"_s, GetParam().perMille}});
  Show(4322);
  ChooseTerm();
  vt::FlexGrid& total = Grid(u"grdTotal"_s);
  EXPECT_EQ(total.TextMatrix(1, 11), QString::fromUtf8(GetParam().text));
  EXPECT_EQ(Fore(total, 1, 11), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Rates, TermRecoveryTest,
                         testing::Values(RecoveryCase{1000, "100.0%", 0x010101},
                                         RecoveryCase{999, "99.9%", 0x6600FF},
                                         RecoveryCase{vt::Variant(vt::null), "", 0}));

TEST_F(TermWindow, AccidentFiguresOfTermsFromMay2005AreGrey) {
  AddRacers();
  AddTerm20051({{u"事故点合計"_s, 10}});
  AddTerm(4322, 20052, {{u"出走回数"_s, 20}, {u"事故点合計"_s, 10}});
  Show(4322);
  vt::FlexGrid& d2 = Grid(u"grdFactorSeiseki2"_s);
  // The list runs from new to old, so the first term of 2005 stands below the second.
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(2);  // 2005年前期
  // 10 points over 20 starts.
  EXPECT_EQ(d2.TextMatrix(2, 3), u"0.50"_s);
  EXPECT_EQ(Fore(d2, 2, 2), 0u);
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);  // 2005年後期
  EXPECT_EQ(Picker(1), u"2005/05/01"_s);
  EXPECT_EQ(d2.TextMatrix(2, 2), u"10"_s);
  EXPECT_EQ(Fore(d2, 2, 2), 0x999999u);
  // Both accident cells turn grey, as they do for a free period that ends in May 2005 or later.
  EXPECT_EQ(Fore(d2, 2, 3), 0x999999u);
}

TEST_F(TermWindow, ATermWhoseRowIsGoneIsReportedAndTheWindowStays) {
  AddRacers();
  AddTerm20051();
  Show(4322);
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(0);
  // The list was filled when the window opened and still offers the term, so choosing it now looks
  // for a row that is no longer there.
  basData::RaceDatabase.Execute(u"DELETE * FROM Ｔ期別成績"_s);
  ChooseTerm();
  EXPECT_EQ(messages_, QStringList{u"2005年前期 の期別成績が見つかりません。"_s});
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Grid(u"grdTotal"_s).TextMatrix(1, 0), QString());
}

// --- Failures, links, history ---------------------------------------------------------

TEST_F(RacerWindow, ARacerMissingFromTheTableIsReportedWithItsStepAndTheWindowCloses) {
  AddRacers();
  Show(4321);
  // Called directly, because this load ends with the window closing itself and Show() returns a
  // reference to an open one.
  frmRacerData::ShowForm(9999);
  Settle();
  ASSERT_EQ(messages_.size(), 1);
  // The message names the step that failed after the error's own text; what follows is left open.
  EXPECT_TRUE(messages_[0].startsWith(u"カレント レコードがありません。\r\nエラー発生場所 : Print Profile"_s))
      << messages_[0].toStdString();
  EXPECT_EQ(Window(), nullptr);
  // The next call makes a fresh window.
  EXPECT_EQ(Show(4322).windowTitle(), u"選手情報 : 4322 佐藤花子"_s);
}

TEST_F(RacerWindow, EscOpensTheWebMenuWhosePageIsTheRacersProfile) {
  AddRacers();
  frmRacerData& w = Show(4321);
  auto* menu = Child<vt::PopupMenu>(u"pmuPopupWeb"_s);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(menu->Menu(menu->IndexOf(u"Web"_s))->isVisible());
  menu->Action(menu->IndexOf(u"WebYotei"_s))->trigger();
  menu->Menu(menu->IndexOf(u"Web"_s))->close();
  // The address ends in the racer's registration number.
  EXPECT_EQ(opened_, QStringList{u"https://www.boatrace.jp/owpc/pc/data/racersearch/profile?toban=4321"_s});
}

TEST_F(RacerWindow, AnOpenHistoryWindowFollowsOrClosesAndClosesWithIt) {
  AddRacers();
  QStringList log;
  QList<int> followed;
  // Writes down the racers that the history window is told to follow. It refers to a local list,
  // so it is taken out again at the end of the test.
  ViewOpeners::Register(ViewOpeners::kRacerSenreki,
                        [&](const ViewOpeners::OpenArgs& a) { followed << a.intSenshuID; });
  // A QPointer turns null when its window is destroyed, which is how the closing is observed.
  QPointer<RecordingView> history = &RecordingView::Open(u"frmRacerSenreki"_s, u"frmRacerSenreki"_s, &log);
  basData::blnChildRacer = true;
  Show(4321);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
  EXPECT_TRUE(Child<QPushButton>(u"cmdSenreki"_s)->isEnabled());
  EXPECT_EQ(followed, QList<int>{4321});
  // With the setting off, the next racer closes the history window and no longer updates it.
  basData::blnChildRacer = false;
  Show(4322);
  Settle();
  EXPECT_TRUE(history.isNull());

  basData::blnChildRacer = true;
  history = &RecordingView::Open(u"frmRacerSenreki"_s, u"frmRacerSenreki"_s, &log);
  // Here no other racer comes: closing the racer window itself has to take the history window
  // along.
  Window()->Unload();
  Settle();
  EXPECT_TRUE(history.isNull());
  ViewOpeners::Register(ViewOpeners::kRacerSenreki, {});
}

TEST_F(RacerWindow, TheIndexButtonOpensTheRacerIndexAtTheRacersInitial) {
  AddRacers();
  ViewOpeners::OpenArgs args;
  ViewOpeners::Register(ViewOpeners::kRacerList, [&](const ViewOpeners::OpenArgs& a) { args = a; });
  Show(4321);
  Child<QPushButton>(u"cmdSelect"_s)->click();
  // The opener writes into a local variable, so it is removed before that goes out of scope.
  ViewOpeners::Register(ViewOpeners::kRacerList, {});
  EXPECT_EQ(args.intSenshuID, 4321);
  // The first character of the racer's kana name, ヤマダタロウ.
  EXPECT_EQ(args.strSelInitial, u"ヤ"_s);
}

TEST_F(RacerWindow, ClosingTheWindowWhileItLoadsStopsTheLoading) {
  AddRacers();
  AddPeriodRows();
  basData::intRacerNormal = 2;
  Show(4322);
  // Closed by the events that run once the window is up (its first yield).
  QTimer::singleShot(0, Window(), [] { Window()->Unload(); });
  // The timer set before fires when the load first lets events run, so the window is unloaded in
  // the middle of ShowForm, which must then stop touching it.
  frmRacerData::ShowForm(4321);
  Settle();
  EXPECT_EQ(Window(), nullptr);
  // Closed by the history window it makes follow.
  ViewOpeners::Register(ViewOpeners::kRacerSenreki, [](const ViewOpeners::OpenArgs&) { Window()->Unload(); });
  QStringList log;
  // Without an open history window the opener would not be called and nothing would close the
  // racer window.
  RecordingView::Open(u"frmRacerSenreki"_s, u"frmRacerSenreki"_s, &log);
  basData::blnChildRacer = true;
  frmRacerData::ShowForm(4321);
  Settle();
  ViewOpeners::Register(ViewOpeners::kRacerSenreki, {});
  EXPECT_EQ(Window(), nullptr);
  // Giving up a load because its window is gone is no error and shows no message.
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(RacerWindow, ThePhotoBoxShowsTheRacersPictureOrHides) {
  AddRacers();
  basData::strPhotoFolder = Folder();
  QImage photo(120, 160, QImage::Format_RGB32);
  photo.fill(Qt::gray);
  // The file is named after the registration number, which is how the window finds it.
  ASSERT_TRUE(photo.save(Folder() + u"4321.jpg"_s, "JPG"));
  Show(4321);
  auto* box = Child<QLabel>(u"picPhoto"_s);
  EXPECT_TRUE(box->isVisible());
  // The picture is scaled to the inside of the box, whatever its own size.
  EXPECT_EQ(box->pixmap().width(), box->contentsRect().width());
  // No file: shown and empty.
  Show(4322);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->pixmap().isNull());
  // No photo folder: hidden.
  basData::strPhotoFolder.clear();
  // Calling for a different racer than the one shown makes the window load again and so notice the
  // missing folder.
  Show(4321);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(messages_.isEmpty());
}

// A picture that cannot be read whole leaves the box shown and empty,
// without a message: neither the rows its decoder wrote, nor what memory
// held before, such as the photo of the racer shown before.
struct UnreadablePhoto {
  // The bytes come from a function, so the picture is made when the test runs and not when the
  // table of cases is built.
  const char* label;
  QByteArray (*bytes)();
};
void PrintTo(const UnreadablePhoto& c, std::ostream* os) { *os << c.label; }
class UnreadablePhotoTest : public RacerWindow, public testing::WithParamInterface<UnreadablePhoto> {};

TEST_P(UnreadablePhotoTest, LeavesThePhotoBoxEmpty) {
  AddRacers();
  basData::strPhotoFolder = Folder();
  // Plain red is easy to recognise should something of this picture remain.
  QImage red(120, 160, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(Folder() + u"4321.jpg"_s, "JPG"));
  QFile f(Folder() + u"4322.jpg"_s);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // bytes() is called twice here, so it must return data of the same length each time.
  ASSERT_EQ(f.write(GetParam().bytes()), GetParam().bytes().size());
  f.close();
  // The good picture comes first, so the box and the memory behind it hold red when the unreadable
  // file is loaded.
  Show(4321);
  auto* box = Child<QLabel>(u"picPhoto"_s);
  ASSERT_FALSE(box->pixmap().isNull());

  Show(4322);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->pixmap().isNull());
  // What the user sees inside the frame: the box's own background, all of
  // one colour.
  const QImage seen = box->grab(box->contentsRect()).toImage();
  // The middle pixel is the reference, and the loop counts those that differ from it.
  const QRgb background = seen.pixel(seen.width() / 2, seen.height() / 2);
  qsizetype others = 0;
  for (int y = 0; y < seen.height(); ++y) {
    for (int x = 0; x < seen.width(); ++x) others += seen.pixel(x, y) != background;
  }
  EXPECT_EQ(others, 0);
  // A box filled evenly with the earlier picture would pass the count, so red itself is ruled out.
  EXPECT_NE(background, qRgb(255, 0, 0));
  EXPECT_TRUE(messages_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, UnreadablePhotoTest,
                         testing::Values(UnreadablePhoto{"a BMP cut at half", racertest::BmpCutAtHalf},
                                         UnreadablePhoto{"an RLE8 BMP ending early", racertest::Rle8EndingEarly},
                                         UnreadablePhoto{"a JPEG cut at half", racertest::JpegCutAtHalf}));

TEST_F(RacerWindow, TheTabsShowTheirOwnPanels) {
  AddRacers();
  // This setting opens the window on a free period, which has six tabs; index 4 would not exist
  // among a term's three.
  basData::intRacerNormal = 2;
  Show(4321);
  auto* tabs = Child<QTabBar>(u"tabFactor"_s);
  tabs->setCurrentIndex(4);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(Child<QWidget>(u"picContainer"_s + QString::number(i))->isVisible(), i == 5) << i;
  }
  // A term keeps three tabs: from the fifth back to the first.
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);
  EXPECT_EQ(tabs->count(), 3);
  // The chosen tab is gone, so the first one is selected and the panels must follow.
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(Child<QWidget>(u"picContainer1"_s)->isVisible());
  EXPECT_FALSE(Child<QWidget>(u"picContainer5"_s)->isVisible());
}

}  // namespace
