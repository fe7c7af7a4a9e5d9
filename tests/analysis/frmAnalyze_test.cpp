// The analysis window on the offscreen platform, in a small main window:
// what a new window shows, the choice of item with the count condition it
// may drop, the condition dialog's mode and the clearing of stale results,
// the period check, a failing run, the size rule and the text and CSV
// exports.

#include "analysis/frmAnalyze.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <ostream>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzemarket.h"
#include "analysis/analyzestatements.h"
#include "analyze_fixture.h"
#include "common/frmMsgBox.h"
#include "platform/cp932.h"
#include "platform/ui.h"
#include "support/storedodds.h"
#include "support/testhost.h"
#include "support/testpaths.h"
#include "support/windowwatch.h"

namespace {

using namespace testing_analyze;

using testsupport::TestHost;

// One message box as the hook received it; `buttons` carries the button set and the icon in one
// number.
struct Message {
  QString text;
  qint32 buttons;
};

using vt::Px;

// Runs the real window inside the test host. Message boxes never appear: each is recorded in
// messages_ and answered with OK, so a test reads there what the user would have been told,
// counted from the start of the test.
class AnalyzeWindowTest : public AnalyzeTest {
 protected:
  AnalyzeWindowTest() {
    // The hook captures this fixture, so it must not outlive it; the destructor takes it out
    // again.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b});
      return vbOK;
    });
  }
  // The windows go first, while host_ and messages_ still exist, and the posted deletions are
  // delivered at once so that no window lives on into the next test. The hook is removed after
  // that, so a message raised during unloading is still caught, and the clock a test may have
  // replaced is put back.
  ~AnalyzeWindowTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
    vt::SetClock({});
  }

  frmAnalyze& Open() {
    frmAnalyze::ShowForm();
    auto* f = dynamic_cast<frmAnalyze*>(ChildForm::FindByTag(u"frmAnalyze"_s));
    EXPECT_NE(f, nullptr);
    return *f;
  }
  template <class T>
  T* Child(frmAnalyze& f, const QString& name) {
    T* w = f.findChild<T*>(name);
    // Names the missing child in the failure, which a bare null pointer would not.
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  void Click(frmAnalyze& f, const QString& button) { Child<QPushButton>(f, button)->click(); }
  vt::FlexGrid& Result(frmAnalyze& f) { return *Child<vt::FlexGrid>(f, u"grdResult"_s); }
  vt::FlexGrid& Joken(frmAnalyze& f) { return *Child<vt::FlexGrid>(f, u"grdJoken"_s); }
  // Changing a date clears the result shown, so the period is set before a run. The dates are
  // passed on as given, even with the last day before the first.
  void SetPeriod(frmAnalyze& f, QDate from, QDate to) {
    Child<QDateEdit>(f, u"dtpKikan1"_s)->setDate(from);
    Child<QDateEdit>(f, u"dtpKikan2"_s)->setDate(to);
  }
  // The item chosen in the chooser, as the user picks it.
  void ChooseItem(frmAnalyze& f, qint16 item) {
    // Registered before the click, which opens the chooser; the tests look at the window right
    // after the click. Items above 100 are in the second list: 130 is row 30 of grdList2 on tab 1,
    // while 5 is row 5 of grdList1 on tab 0.
    testsupport::WhenShown(u"frmAnalyzeSelect"_s, [item](QWidget* d) {
      auto* tab = d->findChild<QTabBar*>(u"tabData"_s);
      const int k = item > 100 ? 1 : 0;
      QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(k).center());
      ClickCell(d->findChild<vt::FlexGrid*>(u"grdList"_s + QString::number(k + 1)),
                item > 100 ? item - 100 : item, 0);
      d->findChild<QPushButton*>(u"cmdSelect"_s)->click();
    });
    Click(f, u"cmdDataSelect"_s);
  }
  // Opens the condition dialog and runs `act` on it; a dialog `act` leaves
  // open is cancelled.
  void EditConditions(frmAnalyze& f, const std::function<void(QWidget*)>& act) {
    testsupport::WhenShown(u"frmWhere"_s, [act](QWidget* d) {
      act(d);
      // Closing a dialog that is still open as cancelled also discards what the action changed in
      // it.
      if (d->isVisible()) d->findChild<QPushButton*>(u"cmdCancel"_s)->click();
    });
    Click(f, u"cmdJoken"_s);
  }
  // The grid's data cells joined, to compare two states of it.
  static QString Cells(vt::FlexGrid& g) {
    // Row 0 and column 0 hold the labels and are left out, so a cleared grid compares equal to a
    // list of empty strings joined in the same way.
    QStringList cells;
    for (int r = 1; r < g.Rows(); ++r) {
      for (int c = 1; c < g.Cols(); ++c) cells << g.TextMatrix(r, c);
    }
    return cells.join(u'|');
  }
  // Three races of January 2024 for item 1.
  void Races() {
    // The last list gives each boat's finishing place. Boat 1 comes in first, second and first
    // over the three races, so course 1 has 2 wins in 3, or 66.7%. All three races are on 10
    // January.
    Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
    Race(2, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 5, 6});
    Race(3, {1, 2, 3, 4, 5, 6}, {1, 3, 2, 4, 5, 6});
  }

  TestHost host_;
  std::vector<Message> messages_;
};

TEST_F(AnalyzeWindowTest, ANewWindowShowsItem1OverTheLastSixMonths) {
  // The clock is replaced before the window opens, as a new window takes its period from the
  // current day.
  vt::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30)); });
  frmAnalyze& f = Open();
  EXPECT_EQ(f.windowTitle(), u"レースデータ分析"_s);
  EXPECT_EQ(f.DataNumber(), 1);
  EXPECT_EQ(Child<QLineEdit>(f, u"txtDataName"_s)->text(), u" 進入コース入着率"_s);
  // Both ends belong to the period, so six months up to 11 December begin on 12 June and not on
  // the 11th.
  EXPECT_EQ(Child<QDateEdit>(f, u"dtpKikan1"_s)->date(), QDate(2026, 6, 12));
  EXPECT_EQ(Child<QDateEdit>(f, u"dtpKikan2"_s)->date(), QDate(2026, 12, 11));
  EXPECT_EQ(Child<QDateEdit>(f, u"dtpKikan1"_s)->text(), u"2026/06/12"_s);
  EXPECT_EQ(Joken(f).Rows(), 1);
  EXPECT_EQ(Joken(f).TextMatrix(0, 0), u"指定項目"_s);
  EXPECT_EQ(Joken(f).TextMatrix(0, 1), u"集計条件"_s);
  EXPECT_EQ(Result(f).Rows(), 8);
  EXPECT_EQ(Result(f).Cols(), 7);
  // 8 rows by 7 columns without the labels leave 7 × 6 = 42 empty cells.
  EXPECT_EQ(Cells(Result(f)), QStringList(42, QString()).join(u'|'));
  EXPECT_EQ(f.width(), Px(13440));
  EXPECT_EQ(f.SubWindow()->pos(), QPoint(0, 0));
  EXPECT_TRUE(host_.listed.contains(u"frmAnalyze"_s));
}

TEST_F(AnalyzeWindowTest, ARunFillsTheGridAndASecondRunGivesTheSame) {
  Races();
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(Result(f).TextMatrix(1, 1), u"2\r\n 66.7%"_s);
  const QString first = Cells(Result(f));
  // The second run has to count from zero again; tallies carried over would show 4 wins in place
  // of 2.
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(Cells(Result(f)), first);
  EXPECT_TRUE(messages_.empty());
  // A cursor set for the duration of the run must be taken off again, or it would stay over the
  // whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A period of one day is accepted.
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  // First and last day are the same here, and the result is unchanged because every race lies on
  // that day.
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(Cells(Result(f)), first);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(AnalyzeWindowTest, ALastDayBeforeTheFirstIsRefusedAndNothingRuns) {
  Races();
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 31), QDate(2024, 1, 1));
  Click(f, u"cmdShukei"_s);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"期間終了日に開始日以前の日付が入力されています。"_s);
  // 240 covers the bits from 16 to 128, which hold the icon, so the comparison ignores the
  // buttons.
  EXPECT_EQ(messages_[0].buttons & 240, vbExclamation);
  QWidget* focused = f.focusWidget();
  auto* to = Child<QDateEdit>(f, u"dtpKikan2"_s);
  // A date edit may pass the focus on to the line edit inside it, so a child of the field is
  // accepted as well.
  EXPECT_TRUE(focused == to || to->isAncestorOf(focused));
  // The races are stored and item 1 would count them, so an empty cell shows that the run did not
  // take place.
  EXPECT_EQ(Result(f).TextMatrix(1, 1), QString());
}

TEST_F(AnalyzeWindowTest, AFailingRunIsReportedOnceAndTheWindowStays) {
  frmAnalyze& f = Open();
  // The table is dropped once the window is open, so that the failure comes from the run and not
  // from opening.
  db().DeleteTable(u"Ｔ出走選手"_s);
  Click(f, u"cmdShukei"_s);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].buttons & 240, vbCritical);
  // The window is still registered under its tag: the error ends the run, not the window.
  EXPECT_EQ(ChildForm::FindByTag(u"frmAnalyze"_s), &f);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An item and the pages its condition dialog should show, in order.
struct ModeCase {
  qint16 item;
  QStringList tabs;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "item " << c.item; }

class AnalyzeModeTest : public AnalyzeWindowTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(AnalyzeModeTest, TheConditionDialogHasTheCountPageOnlyForItemsThatTakeIt) {
  frmAnalyze& f = Open();
  ChooseItem(f, GetParam().item);
  ASSERT_EQ(f.DataNumber(), GetParam().item);
  QStringList tabs;
  // The action only reads the page titles and leaves the dialog open, so EditConditions cancels it
  // and no condition changes.
  EditConditions(f, [&](QWidget* d) {
    auto* tab = d->findChild<QTabBar*>(u"tabJoken"_s);
    for (int i = 0; i < tab->count(); ++i) tabs << tab->tabText(i);
  });
  EXPECT_EQ(tabs, GetParam().tabs);
}

const QStringList kWithCount = {u"開催・レース"_s, u"分析データ"_s};
const QStringList kWithoutCount = {u"開催・レース"_s};
// 130 and 131, and likewise 171 and 172, are neighbours on opposite sides of the rule, so a range
// that is off by one fails here.
INSTANTIATE_TEST_SUITE_P(Items, AnalyzeModeTest,
                         testing::Values(ModeCase{130, kWithCount}, ModeCase{170, kWithCount},
                                         ModeCase{171, kWithCount}, ModeCase{131, kWithoutCount},
                                         ModeCase{172, kWithoutCount}, ModeCase{5, kWithoutCount}));

TEST_F(AnalyzeWindowTest, AnItemWithoutTheCountConditionDropsIt) {
  frmAnalyze& f = Open();
  ChooseItem(f, 130);
  EditConditions(f, [](QWidget* d) {
    d->findChild<QCheckBox*>(u"chkText13"_s)->click();
    d->findChild<QLineEdit*>(u"txtFrom13"_s)->setText(u"1"_s);
    d->findChild<QLineEdit*>(u"txtTo13"_s)->setText(u"6"_s);
    // The count condition is on the second page, which the dialog has here because item 130 takes
    // it.
    d->findChild<QTabBar*>(u"tabJoken"_s)->setCurrentIndex(1);
    d->findChild<QCheckBox*>(u"chkText21"_s)->click();
    d->findChild<QLineEdit*>(u"txtFrom21"_s)->setText(u"10"_s);
    d->findChild<QLineEdit*>(u"txtTo21"_s)->setText(u"20"_s);
    d->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  // The header row, the race number and the count. The grid calls the last one 集計数, while its SQL
  // names the column 出走回数.
  ASSERT_EQ(Joken(f).Rows(), 3);
  EXPECT_EQ(Joken(f).TextMatrix(2, 0), u"集計数"_s);
  EXPECT_EQ(f.JokenData.SQL, u"(出走回数 Between 10 And 20)"_s);

  ChooseItem(f, 101);  // takes it: kept
  EXPECT_EQ(f.DataNumber(), 101);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Joken(f).Rows(), 3);
  EXPECT_EQ(f.JokenData.SQL, u"(出走回数 Between 10 And 20)"_s);

  ChooseItem(f, 131);  // does not take it
  EXPECT_EQ(Child<QLineEdit>(f, u"txtDataName"_s)->text(), u" 当地勝率"_s);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"分析データが変更されたので、集計条件の [出走回数] がクリアされます。"_s);
  EXPECT_EQ(messages_[0].buttons, vbInformation);
  // Only the count condition goes. The race number belongs to JokenRace, which every item keeps,
  // so its row moves up to 1 and its SQL stays as it was.
  EXPECT_EQ(Joken(f).Rows(), 2);
  EXPECT_EQ(Joken(f).TextMatrix(1, 0), u"競走番号"_s);
  EXPECT_TRUE(f.JokenData.SQL.isEmpty());
  EXPECT_EQ(f.JokenRace.SQL, u"(競走番号 Between 1 And 6)"_s);

  ChooseItem(f, 5);  // nothing left to drop
  // Still the one message from item 131: without a count condition to lose, the user is not told
  // again.
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(Joken(f).Rows(), 2);
}

TEST_F(AnalyzeWindowTest, AResultStaysUntilItsItemPeriodOrConditionsChange) {
  Races();
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  // The assertion leaves only this lambda when it fails, not the test around it. The expected
  // figure is the same every time because no change below excludes a race.
  const auto run = [&] {
    Click(f, u"cmdShukei"_s);
    ASSERT_EQ(Result(f).TextMatrix(1, 1), u"2\r\n 66.7%"_s);
  };
  run();

  // The dialogs closed without a change.
  testsupport::WhenShown(u"frmAnalyzeSelect"_s,
                         [](QWidget* d) { d->findChild<QPushButton*>(u"cmdCancel"_s)->click(); });
  Click(f, u"cmdDataSelect"_s);
  // Confirming the item that is already set is no change and must not clear the result.
  ChooseItem(f, 1);
  EditConditions(f, [](QWidget* d) { d->findChild<QPushButton*>(u"cmdOK"_s)->click(); });
  EditConditions(f, [](QWidget* d) { d->findChild<QCheckBox*>(u"chkText13"_s)->click(); });  // cancelled
  EXPECT_EQ(f.DataNumber(), 1);
  EXPECT_EQ(Result(f).TextMatrix(1, 1), u"2\r\n 66.7%"_s);

  // A date.
  Child<QDateEdit>(f, u"dtpKikan1"_s)->setDate(QDate(2024, 1, 2));
  EXPECT_EQ(Result(f).TextMatrix(1, 1), QString());
  // Only the figures are cleared; the layout with its row labels remains.
  EXPECT_EQ(Result(f).TextMatrix(1, 0), u"1着"_s);
  run();

  // The conditions.
  EditConditions(f, [](QWidget* d) {
    d->findChild<QCheckBox*>(u"chkText13"_s)->click();
    d->findChild<QLineEdit*>(u"txtFrom13"_s)->setText(u"1"_s);
    d->findChild<QLineEdit*>(u"txtTo13"_s)->setText(u"12"_s);
    d->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  // 1 to 12 takes in all three races, so the next run gives the same figure, but the condition is
  // new and the old result must go.
  EXPECT_EQ(f.JokenRace.SQL, u"(競走番号 Between 1 And 12)"_s);
  EXPECT_EQ(Result(f).TextMatrix(1, 1), QString());
  run();

  // The item: a new layout.
  ChooseItem(f, 10);
  // Another item brings its own layout at once, before any run: 23 rows in place of 8.
  EXPECT_EQ(Result(f).Rows(), 23);
  EXPECT_EQ(Result(f).TextMatrix(1, 1), QString());
}

TEST_F(AnalyzeWindowTest, EveryItemOfTheCatalogueHasALayoutAndARun) {
  for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
    // Each dispatch entry covers a range of item numbers, First to Last, and is looked up by any
    // number within it.
    const analyze::AnalyzeDispatch* entry = analyze::FindDispatch(item.Number);
    ASSERT_NE(entry, nullptr) << item.Number;
    EXPECT_NE(entry->Layout, nullptr) << item.Number;
    EXPECT_NE(entry->Run, nullptr) << item.Number;
    // The statements kept for the item (ahead of its run, by an import) are
    // listed over the same items as its layout and run.
    const analyze::ItemStatements* statements = analyze::FindStatements(item.Number);
    ASSERT_NE(statements, nullptr) << item.Number;
    EXPECT_EQ(statements->First, entry->First) << item.Number;
    EXPECT_EQ(statements->Last, entry->Last) << item.Number;
    // Both sides are truth values, so this demands a match in both directions: the market item has
    // no statement in the first place, and each other item has one.
    EXPECT_EQ(statements->Statements[0] == nullptr, item.Number == analyze::kMarketItem) << item.Number;
  }
  // A number outside the catalogue: the header row only, and no run.
  state_.DataNumber = 99;
  // Works on the fixture's own state and grid, without a window. 99 falls in the gap between the
  // two lists, so the layout must stop after the header and the run must add nothing.
  analyze::InitResultGrid(state_);
  EXPECT_EQ(grid_.Rows(), 1);
  EXPECT_EQ(grid_.TextMatrix(0, 0), u"分析\r\nデータ"_s);
  analyze::RunAnalysis(state_);
  EXPECT_EQ(grid_.Rows(), 1);

  frmAnalyze& f = Open();
  ChooseItem(f, 15);
  EXPECT_EQ(Result(f).Rows(), 32);
  Click(f, u"cmdShukei"_s);
  EXPECT_TRUE(messages_.empty());
  // Row 31 closes the table with the total. No race is stored in this test, so the run shows a
  // count of 0 there and not an empty cell.
  EXPECT_EQ(Result(f).TextMatrix(31, 0), u"合　計"_s);
  EXPECT_EQ(Result(f).TextMatrix(31, 1), u"0"_s);
}

// The market's analysis, chosen as the user chooses it: one race whose
// 単勝 odds are stored (1.5 to 20.0, boat 6 scratched) and boat 2 (3.0,
// 2人気) pays 300 yen; a race without stored odds does not count.
TEST_F(AnalyzeWindowTest, TheMarketAnalysisCountsTheRacesWithStoredOdds) {
  const qint32 id = Race(1, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 5, 6}, {{u"単勝発売"_s, 1}});
  const qint32 other = Race(2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {{u"単勝発売"_s, 1}});
  Win(id, 1, 1, 2, 300, vt::null);
  // The second race has a payout too, so the missing odds are the only thing that keeps it out of
  // the count.
  Win(other, 1, 1, 1, 200, vt::null);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // Boat 6 is left out of the odds, which leaves five tickets in the race.
  testsupport::FillKind(t, odds::kTansho, {{1, 1.5}, {2, 3.0}, {3, 5.0}, {4, 10.0}, {5, 20.0}}, 0);
  testsupport::StoreOdds(db(), id, t, {odds::kTansho});

  frmAnalyze& f = Open();
  ChooseItem(f, analyze::kMarketItem);
  EXPECT_EQ(f.DataNumber(), analyze::kMarketItem);
  EXPECT_EQ(Child<QLineEdit>(f, u"txtDataName"_s)->text(), u" オッズ人気帯成績"_s);
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  Click(f, u"cmdShukei"_s);
  EXPECT_TRUE(messages_.empty());
  vt::FlexGrid& g = Result(f);
  // 単勝 follows the 33 rows of the five kinds before it.
  const int r = 1 + 33;
  EXPECT_EQ(g.TextMatrix(r, 0), u"単勝"_s);
  const QStringList want1 = {u"1人気"_s, u"1"_s, u"1"_s, u"0"_s, u"0.0%"_s, u"0円"_s, u"0.0%"_s};
  // Places 2 and 3 are boats 2 and 3, so there are 2 tickets and 1 hit, 50.0%. 300 yen back on 2 ×
  // 100 yen is 150.0%. The total has 5 tickets and 1 hit, 20.0%, and 300 yen on 500 yen is 60.0%.
  const QStringList want2 = {u"2～3人気"_s, u"1"_s, u"2"_s, u"1"_s, u"50.0%"_s, u"300円"_s, u"150.0%"_s};
  const QStringList total = {u"合　計"_s, u"1"_s, u"5"_s, u"1"_s, u"20.0%"_s, u"300円"_s, u"60.0%"_s};
  for (int c = 1; c < 8; ++c) {
    EXPECT_EQ(g.TextMatrix(r, c), want1[c - 1]) << c;
    EXPECT_EQ(g.TextMatrix(r + 1, c), want2[c - 1]) << c;
    EXPECT_EQ(g.TextMatrix(r + 3, c), total[c - 1]) << c;
  }
  // The labels fit their columns in the grid's font.
  const QFontMetrics fm(g.font());
  EXPECT_LE(fm.horizontalAdvance(u"21～50人気"_s) + 8, Px(g.ColWidth(1)));
  EXPECT_LE(fm.horizontalAdvance(u"３連単"_s) + 8, Px(g.ColWidth(0)));
  EXPECT_LE(fm.horizontalAdvance(u"レース数"_s) + 8, Px(g.ColWidth(2)));

  // The text export writes the table in its columns.
  QTemporaryDir dir;
  const QString path = dir.filePath(u"market.txt"_s);
  // The second argument picks the format: 1 writes the text table, 2 the CSV file.
  f.SaveFile(path, 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = vt::cp932::Decode(file.readAll()).split(u"\r\n"_s);
  const auto line =
      std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(u"単勝"_s); });
  ASSERT_NE(line, lines.end());
  // Splitting at blanks and dropping the empty pieces checks the contents without depending on the
  // column widths.
  EXPECT_EQ(line->split(u' ', Qt::SkipEmptyParts),
            (QStringList{u"単勝"_s, u"1人気"_s, u"1"_s, u"1"_s, u"0"_s, u"0.0%"_s, u"0円"_s, u"0.0%"_s}));
  EXPECT_EQ((line + 3)->split(u' ', Qt::SkipEmptyParts),
            (QStringList{u"合計"_s, u"1"_s, u"5"_s, u"1"_s, u"20.0%"_s, u"300円"_s, u"60.0%"_s}));
}

TEST_F(AnalyzeWindowTest, AWinningCombinationWithoutARowIsReportedAndTheGridStaysCleared) {
  const qint32 id =
      Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {{u"有効艇数"_s, 6}, {u"二連複発売"_s, 1}});
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  ChooseItem(f, 16);
  Click(f, u"cmdShukei"_s);
  // A first run without a payout succeeds and fills the grid, so the failing run below has
  // something to clear.
  ASSERT_EQ(Result(f).TextMatrix(1, 1), u"1"_s);

  // ２連複 stores its boats ascending: 21 has no row.
  Win(id, 22, 1, 21, 380, vt::Variant(vt::null));
  Click(f, u"cmdShukei"_s);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"２連複の的中舟券 21 は集計表にないため、集計できません。"_s);
  // 16 data rows of 5 cells, all empty: neither the earlier count of 1 nor a partial new one may
  // remain.
  EXPECT_EQ(Cells(Result(f)), QStringList(16 * 5, QString()).join(u'|'));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AnalyzeWindowTest, AFailureInSeveralPartsOfThePeriodIsReportedOnce) {
  // The period is read in parts (as many as the machine has threads for):
  // the first and the last day lie in the first and the last part.
  for (const int day : {1, 31}) {
    // Each race gets the same winning combination without a row, so on a machine with several
    // threads more than one part fails in the same run.
    const qint32 id = Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6},
                           {{u"有効艇数"_s, 6}, {u"二連複発売"_s, 1}}, vt::ToSerial(2024, 1, day));
    Win(id, 22, 1, 21, 380, vt::Variant(vt::null));
  }
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  ChooseItem(f, 16);
  Click(f, u"cmdShukei"_s);
  // If every part reported its own failure, there would be two messages here.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"２連複の的中舟券 21 は集計表にないため、集計できません。"_s);
  EXPECT_EQ(messages_[0].buttons & 240, vbCritical);
  EXPECT_EQ(Cells(Result(f)), QStringList(16 * 5, QString()).join(u'|'));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AnalyzeWindowTest, OnlyTheHeightChangesAndTheResultFollowsIt) {
  frmAnalyze& f = Open();
  QMdiSubWindow* sub = f.SubWindow();
  // Both sides are enlarged. The width has to return to its fixed value while the height is kept.
  sub->resize(sub->width() + 120, sub->height() + 90);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.width(), Px(13440));
  // The grid takes whatever height the window has beyond a fixed share of Px(2690).
  EXPECT_EQ(Result(f).height(), f.height() - Px(2690));
  EXPECT_GT(Result(f).height(), Px(5080));
}

TEST_F(AnalyzeWindowTest, EscClosesTheWindow) {
  frmAnalyze& f = Open();
  // The key press needs an active window to act as it does for the user, so the test waits for the
  // activation first.
  host_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  QTest::keyClick(Child<vt::FlexGrid>(f, u"grdResult"_s), Qt::Key_Escape);
  // processEvents alone does not deliver deferred deletions posted at this level, so they are sent
  // explicitly before the window is looked up.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(ChildForm::FindByTag(u"frmAnalyze"_s), nullptr);
  EXPECT_TRUE(host_.removed.contains(u"frmAnalyze"_s));
}

// ---- Export ----

QByteArray Golden(const QString& name) {
  QFile file(testsupport::TestSourcePath(QStringLiteral("analysis/golden/")) + name);
  // The text takes the place of the contents, so the comparison fails and its output names the
  // file that was not found.
  if (!file.open(QIODevice::ReadOnly)) return "missing golden file " + name.toUtf8();
  return file.readAll();
}
QByteArray Read(const QString& path) {
  QFile file(path);
  // Worded differently from Golden's text, so an export that was not written cannot match a golden
  // file that is absent.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing " + path.toUtf8());
}

TEST_F(AnalyzeWindowTest, SavesItem1AsATextTableAndAsCsv) {
  Races();
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  // The conditions are set before the run, since changing them afterwards would clear the result
  // that is to be saved.
  EditConditions(f, [](QWidget* d) {
    d->findChild<QCheckBox*>(u"chkText13"_s)->click();
    d->findChild<QLineEdit*>(u"txtFrom13"_s)->setText(u"1"_s);
    d->findChild<QLineEdit*>(u"txtTo13"_s)->setText(u"12"_s);
    d->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  Click(f, u"cmdShukei"_s);
  QTemporaryDir dir;
  const QString text = dir.filePath(u"BoatData.txt"_s), csv = dir.filePath(u"BoatData.csv"_s);
  f.SaveFile(text, 1);
  f.SaveFile(csv, 2);
  // The files are compared byte for byte, so encoding, line ends and column padding count as well
  // as the figures.
  EXPECT_EQ(Read(text), Golden(u"analyze_item1.txt"_s));
  EXPECT_EQ(Read(csv), Golden(u"analyze_item1.csv"_s));
}

TEST_F(AnalyzeWindowTest, SavesItem18AsATextTableAndAsCsv) {
  const Fields sold = {{u"有効艇数"_s, 6}, {u"三連単発売"_s, 1}};
  const qint32 a = Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, sold);
  const qint32 b = Race(2, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 5, 6}, sold);
  const qint32 c =
      Race(3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 13}, {{u"有効艇数"_s, 5}, {u"三連単発売"_s, 1}});
  // Writes the payout row straight into the table with just these five columns; the others are
  // left to the table's defaults.
  const auto win = [this](qint32 id, int kumiban, qint32 yen) {
    testing_race::AddRow(db(), u"Ｔ払戻金"_s,
                         {{u"レースＩＤ"_s, id},
                          {u"勝式コード"_s, 31},
                          {u"点目"_s, 1},
                          {u"的中舟券"_s, kumiban},
                          {u"払戻金"_s, yen}});
  };
  // 123 wins twice, at 1,230 and 12,340 yen, and 213 once. The third race has five valid boats in
  // place of six, so the races differ in more than their payout.
  win(a, 123, 1230);
  win(b, 213, 3450);
  win(c, 123, 12340);
  frmAnalyze& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  ChooseItem(f, 18);
  Click(f, u"cmdShukei"_s);
  // Stops before the export if the run reported an error, as the files would then only show a
  // cleared grid.
  ASSERT_TRUE(messages_.empty());
  QTemporaryDir dir;
  const QString text = dir.filePath(u"BoatData.txt"_s), csv = dir.filePath(u"BoatData.csv"_s);
  f.SaveFile(text, 1);
  f.SaveFile(csv, 2);
  EXPECT_EQ(Read(text), Golden(u"analyze_item18.txt"_s));
  EXPECT_EQ(Read(csv), Golden(u"analyze_item18.csv"_s));
}

}  // namespace
