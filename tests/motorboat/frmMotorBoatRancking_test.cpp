// The ranking window on the offscreen platform: its start, the venue's use
// periods and the dates they set, the run's checks and messages, sorting by
// the lists and the headers, the number search, the conditions, the links
// to the data window, the mark notices and the exports.

#include "motorboat/frmMotorBoatRancking.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "common/basData.h"
#include "mbfixture.h"
#include "motorboat/frmMotorBoatData.h"
#include "motorboat/mbrancking.h"
#include "platform/cp932.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

// Drives the ranking window as a user would, through its child widgets looked up by object name,
// and checks what the grid, messages and linked windows then show. Data rows go in first, since
// choosing a venue lists its use periods and a period sets the two dates. A click on cmdShukei
// then fills the grid from venue, dates and conditions. Sorting, searching, mark notices and
// exports work on that filled grid. Motors 12 and 7 serve as the standard pair, because their win
// rates and start counts rank them differently once the period or the sort item changes.
class RanckingWindowTest : public WindowTest {
 protected:
  // The fixture's races, a second motor and venue 3's motor renewals;
  // the window open on venue 3's current use period.
  frmMotorBoatRancking& Open() {
    // Races and renewals must be stored before the venue is picked below, because that pick reads
    // the renewals into the period list.
    TheRaces();
    Renewal(kJyo, 1, vt::ToSerial(2023, 5, 1));
    Renewal(kJyo, 1, kUseStart);
    Entrant(race1, 2, 3200, {{u"モーター番号"_s, 7}, {u"ＭＢ着順点"_s, 8}, {u"着順"_s, 2}});
    frmMotorBoatRancking& f = frmMotorBoatRancking::ShowForm(1);
    // The combo lists venues in number order from index 0, so venue n sits at index n - 1. The
    // window starts on venue 1, so this is a real change and loads the periods.
    Combo(f, u"cboJyo"_s)->setCurrentIndex(kJyo - 1);
    return f;
  }
  template <class T>
  static T* Child(QWidget& f, const QString& name) {
    return f.findChild<T*>(name);
  }
  static QComboBox* Combo(QWidget& f, const QString& name) { return Child<QComboBox>(f, name); }
  static QDateEdit* Picker(QWidget& f, int i) { return Child<QDateEdit>(f, u"dtpKikan%1"_s.arg(i)); }
  static QString Period(QWidget& f) {
    return Ymd(vt::ToSerial(Picker(f, 1)->date())) + u" ～ "_s + Ymd(vt::ToSerial(Picker(f, 2)->date()));
  }
  static vt::FlexGrid& Grid(QWidget& f) { return *Child<vt::FlexGrid>(f, u"grdRancking"_s); }
  static void Click(QWidget& f, const QString& name) {
    QTest::mouseClick(Child<QPushButton>(f, name), Qt::LeftButton);
  }
  // CellRect counts from the grid's own corner while mouse events go to the viewport, so the
  // viewport's offset is taken off. The pointer is moved there before the press, as with a real
  // mouse.
  static void ClickCell(vt::FlexGrid& grd, int row, int col) {
    const QPoint p = grd.CellRect(row, col).center() - grd.viewport()->pos();
    QTest::mouseMove(grd.viewport(), p);
    QTest::mouseClick(grd.viewport(), Qt::LeftButton, {}, p);
  }
  // The motor numbers from top to bottom, read from each row's data rather than its text. Row 0
  // holds the headers and is left out, so an empty ranking gives an empty list.
  static QList<qint64> Numbers(vt::FlexGrid& grd) {
    QList<qint64> out;
    for (int row = 1; row < grd.Rows(); ++row) out << grd.RowData(row);
    return out;
  }
  // Setting the text already counts as typing and clears an earlier highlight; the button then
  // starts the search.
  static void Search(QWidget& f, const QString& text) {
    Child<QLineEdit>(f, u"txtSearch"_s)->setText(text);
    Click(f, u"cmdSearch"_s);
  }
};

TEST_F(RanckingWindowTest, ItStartsAtTheFirstVenueItsNewestPeriodAndTheWinRateDescending) {
  frmMotorBoatRancking& f = frmMotorBoatRancking::ShowForm(1);
  EXPECT_EQ(f.windowTitle(), u"モーター成績順位"_s);
  EXPECT_EQ(f.Tag(), u"frmMotorRancking"_s);
  EXPECT_EQ(Combo(f, u"cboJyo"_s)->currentText(), u"桐生"_s);
  auto* periods = Child<QListWidget>(f, u"lstUseKikan"_s);
  // A hard stop, because item(0) is dereferenced next and would be null in an empty list.
  ASSERT_EQ(periods->count(), 1);
  EXPECT_EQ(periods->item(0)->text(), u"不明       ～ "_s);
  // With no renewal stored, the single period has no known start and 1990-01-01 stands in for it;
  // the end is the clock's today.
  EXPECT_EQ(Period(f), u"1990-01-01 ～ 2024-06-15"_s);
  EXPECT_EQ(Combo(f, u"cboRanckingData"_s)->currentText(), u"勝率"_s);
  EXPECT_EQ(Combo(f, u"cboRanckingData"_s)->itemText(0), u"モーターＮｏ．"_s);
  EXPECT_EQ(Combo(f, u"cboRanckingOrder"_s)->currentText(), u"降順"_s);
  EXPECT_EQ(Grid(f).Rows(), 1);
  EXPECT_EQ(Grid(f).TextMatrix(0, 1), u"モーター\r\nＮｏ．"_s);

  // An empty venue: nothing found.
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(messages, QStringList{u"該当するデータがありません。"_s});
  EXPECT_EQ(icons, QList<qint32>{64});
  EXPECT_EQ(Grid(f).Rows(), 1);
}

TEST_F(RanckingWindowTest, AUsePeriodSetsTheDatesAndTheRunKeepsWithinIt) {
  frmMotorBoatRancking& f = Open();
  auto* periods = Child<QListWidget>(f, u"lstUseKikan"_s);
  // Two renewals make two periods, newest first. An older period ends the day before the next
  // begins, here 2024-04-30 before 2024-05-01.
  ASSERT_EQ(periods->count(), 2);
  // The current period up to the newest day held (no race on the clock's
  // today, 2024-06-15).
  EXPECT_EQ(Period(f), u"2024-05-01 ～ 2024-05-22"_s);
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(Numbers(Grid(f)), (QList<qint64>{12, 7}));

  // The period already chosen changes nothing; another empties the grid.
  periods->setCurrentRow(0);
  // Three rows are the header and two motors. Row 0 was current already, so the ranking survives.
  EXPECT_EQ(Grid(f).Rows(), 3);
  periods->setCurrentRow(1);
  EXPECT_EQ(Grid(f).Rows(), 1);
  EXPECT_EQ(Period(f), u"2023-05-01 ～ 2024-04-30"_s);

  const QString outside =
      u"指定された期間内に新モーターへ変更されています。\r\n[期間] には、使用期間内の日付を指定してください。"_s;
  // One day before the period's start is enough to be refused, and the focus goes to the date at
  // fault.
  Picker(f, 1)->setDate(QDate(2023, 4, 30));
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(messages, QStringList{outside});
  EXPECT_TRUE(Picker(f, 1)->hasFocus());
  Picker(f, 1)->setDate(QDate(2023, 5, 1));
  // The start is valid again, so now the end is at fault, one day past 2024-04-30.
  Picker(f, 2)->setDate(QDate(2024, 5, 1));
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(messages.size(), 2);
  EXPECT_TRUE(Picker(f, 2)->hasFocus());
  // This end lies before the start and before the period as well; the message about reversed dates
  // is the one given.
  Picker(f, 2)->setDate(QDate(2023, 4, 1));
  Click(f, u"cmdShukei"_s);
  EXPECT_EQ(messages.back(), u"期間終了日に開始日以前の日付が入力されています。"_s);
  EXPECT_EQ(icons.back(), 48);
  EXPECT_EQ(Grid(f).Rows(), 1);
}

TEST_F(RanckingWindowTest, ThePeriodBeforeTheFirstRenewalRecordedIsChosenAndRanked) {
  // The data begin within a period: the venue's first renewal recorded
  // falls between the two meetings.
  TheRaces();
  // The only renewal falls on 2024-05-20, so the days before it belong to a period of unknown
  // start that ends on 2024-05-19.
  Renewal(kJyo, 1, kMeetingB);
  Entrant(race1, 2, 3200, {{u"モーター番号"_s, 7}, {u"ＭＢ着順点"_s, 8}, {u"着順"_s, 2}});
  frmMotorBoatRancking& f = frmMotorBoatRancking::ShowForm(1);
  Combo(f, u"cboJyo"_s)->setCurrentIndex(kJyo - 1);
  auto* periods = Child<QListWidget>(f, u"lstUseKikan"_s);
  ASSERT_EQ(periods->count(), 2);
  EXPECT_EQ(periods->item(0)->text(), u"2024/05/20 ～ "_s);
  EXPECT_EQ(periods->item(1)->text(), u"不明       ～ "_s);
  EXPECT_EQ(periods->currentRow(), 0);

  // Row 0 is chosen at the start, so the older period has to be picked by hand.
  periods->setCurrentRow(1);
  EXPECT_EQ(Period(f), u"1990-01-01 ～ 2024-05-19"_s);
  Click(f, u"cmdShukei"_s);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'/').toStdString();
  // 勝率 descending: motor 7 8.00 (one start), motor 12 7.50 (two).
  vt::FlexGrid& grd = Grid(f);
  // The period cuts off motor 12's third start: two starts at 7.50 give 15 points, and the 10 of
  // the later one would lift it to 25 / 3 = 8.33, above motor 7.
  ASSERT_EQ(Numbers(grd), (QList<qint64>{7, 12}));
  EXPECT_EQ(grd.TextMatrix(1, 2).trimmed(), u"1"_s);
  EXPECT_EQ(grd.TextMatrix(2, 2).trimmed(), u"2"_s);

  // A number's link opens its data on that period.
  ClickCell(grd, 2, 1);
  frmMotorBoatData* data = frmMotorBoatData::Find(1);
  ASSERT_NE(data, nullptr);
  // The unknown start travels as its own constant, not as the 1990-01-01 shown in the date box.
  EXPECT_EQ(data->Key().UseStart, vt::kSerialUnknownUseStart);
  EXPECT_EQ(data->findChild<vt::FlexGrid*>(u"grdTotal"_s)->TextMatrix(2, 1), u"2"_s);
}

TEST_F(RanckingWindowTest, HeadersSortTheirColumnOrTurnTheOrder) {
  frmMotorBoatRancking& f = Open();
  Click(f, u"cmdShukei"_s);
  vt::FlexGrid& grd = Grid(f);
  // 勝率: motor 12 8.33, motor 7 8.00 (one start).
  EXPECT_EQ(Numbers(grd), (QList<qint64>{12, 7}));
  ClickCell(grd, 0, 9);  // the item's own column: the order turns
  EXPECT_EQ(Combo(f, u"cboRanckingOrder"_s)->currentText(), u"昇順"_s);
  EXPECT_EQ(Numbers(grd), (QList<qint64>{7, 12}));
  ClickCell(grd, 0, 2);  // another column: its item, the order kept
  EXPECT_EQ(Combo(f, u"cboRanckingData"_s)->currentText(), u"出走回数"_s);
  EXPECT_EQ(Combo(f, u"cboRanckingOrder"_s)->currentText(), u"昇順"_s);
  // Motor 7 has one start and motor 12 has three, so ascending order puts motor 7 first.
  EXPECT_EQ(Numbers(grd), (QList<qint64>{7, 12}));
  // Ranks count from the top of the current sort, so the fewest starts get rank 1 here.
  EXPECT_EQ(grd.TextMatrix(1, 0), u"1"_s);
  // The column is now the sort item itself, so a second click turns the order to descending.
  ClickCell(grd, 0, 2);
  EXPECT_EQ(Numbers(grd), (QList<qint64>{12, 7}));
  ClickCell(grd, 0, 0);  // the rank's header: nothing
  EXPECT_EQ(Combo(f, u"cboRanckingData"_s)->currentText(), u"出走回数"_s);
  EXPECT_EQ(Combo(f, u"cboRanckingOrder"_s)->currentText(), u"降順"_s);
}

TEST_F(RanckingWindowTest, TheSearchedNumberIsHighlightedAtTheTopAndFollowsTheSort) {
  frmMotorBoatRancking& f = Open();
  // Ten motors rank above motor 7 by their win rate and 25 below it.
  for (int n = 20; n < 55; ++n) {
    Entrant(Race(kMeetingA + 2, n - 19), 1, 3300,
            {{u"モーター番号"_s, n}, {u"ＭＢ着順点"_s, n < 30 ? 9 : 5}});
  }
  Click(f, u"cmdShukei"_s);
  vt::FlexGrid& grd = Grid(f);
  // Leading zeros are dropped, and the box shows the number as it was understood.
  Search(f, u"007"_s);
  EXPECT_EQ(Child<QLineEdit>(f, u"txtSearch"_s)->text(), u"7"_s);
  const int row = mbrancking::FindNumber(grd, 7);
  EXPECT_EQ(Look(grd, row, 0).back, 0x66FFFFu);
  EXPECT_EQ(grd.TopRow(), row);
  EXPECT_EQ(beeps, 0);

  // Index 0 is ascending. The 25 motors with 5 points now come first, so motor 7 moves from row 12
  // to row 26.
  Combo(f, u"cboRanckingOrder"_s)->setCurrentIndex(0);
  const int moved = mbrancking::FindNumber(grd, 7);
  EXPECT_NE(moved, row);
  EXPECT_EQ(Look(grd, moved, 0).back, 0x66FFFFu);
  // The highlight belongs to the number, not to the row, so the row it left must be plain again.
  EXPECT_EQ(Look(grd, row, 0).back, 0u);

  // Typing removes the highlight, and leaves no selection on screen;
  // letters and an unlisted number beep.
  Child<QLineEdit>(f, u"txtSearch"_s)->setText(u"1"_s);
  EXPECT_EQ(CellsShownSelected(grd), 0);
  EXPECT_EQ(Look(grd, moved, 0).back, 0u);
  Search(f, u"abc"_s);
  Search(f, u"99"_s);
  // One beep for each failed search; the listed numbers are 7, 12 and 20 to 54, so 99 is not
  // found.
  EXPECT_EQ(beeps, 2);

  // Enter in the box searches too.
  Child<QLineEdit>(f, u"txtSearch"_s)->setText(u"12"_s);
  QTest::keyClick(Child<QLineEdit>(f, u"txtSearch"_s), Qt::Key_Return);
  EXPECT_EQ(Look(grd, mbrancking::FindNumber(grd, 12), 0).back, 0x66FFFFu);
}

TEST_F(RanckingWindowTest, ANumberCellOpensItsDataWindowWithTheRankingsPeriod) {
  frmMotorBoatRancking& f = Open();
  // The current period has no end yet, so a date after the newest race day is accepted. It also
  // differs from the proposed 2024-05-22, which shows that the data window takes over the date
  // entered here.
  Picker(f, 2)->setDate(QDate(2024, 5, 31));
  Click(f, u"cmdShukei"_s);
  vt::FlexGrid& grd = Grid(f);
  ClickCell(grd, 1, 2);  // not a number cell
  EXPECT_EQ(frmMotorBoatData::Find(1), nullptr);
  ClickCell(grd, mbrancking::FindNumber(grd, 12), 1);
  frmMotorBoatData* data = frmMotorBoatData::Find(1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->windowTitle(), u"モーター情報 : 江戸川 12号機"_s);
  EXPECT_EQ(data->Key().UseStart, kUseStart);
  EXPECT_EQ(Ymd(data->KikanTo()), u"2024-05-31"_s);
}

TEST_F(RanckingWindowTest, AMarkNoticeColoursTheNumberOfItsVenueAndUsePeriodOnly) {
  frmMotorBoatRancking& f = Open();
  Click(f, u"cmdShukei"_s);
  vt::FlexGrid& grd = Grid(f);
  const int row = mbrancking::FindNumber(grd, 12);
  // Each of these three notices differs from the shown row in one point: the kind, the venue, then
  // the use period's start. A number alone does not identify a motor, since it is used again after
  // a renewal.
  f.UpdateMarkMB(2, kJyo, 12, kUseStart, 3);
  f.UpdateMarkMB(1, kJyo + 1, 12, kUseStart, 3);
  f.UpdateMarkMB(1, kJyo, 12, vt::ToSerial(2023, 5, 1), 3);
  EXPECT_EQ(Look(grd, row, 1).back, 0u);
  f.UpdateMarkMB(1, kJyo, 12, kUseStart, 3);
  EXPECT_EQ(Look(grd, row, 1).back, basData::GetMarkColor(3));
}

TEST_F(RanckingWindowTest, ChangedConditionsEmptyTheRankingAndNarrowTheNextRun) {
  frmMotorBoatRancking& f = Open();
  Click(f, u"cmdShukei"_s);
  ASSERT_EQ(Grid(f).Rows(), 3);
  // Cancelled: the ranking stays.
  testsupport::WhenShown(u"frmWhere"_s,
                         [](QWidget* d) { d->findChild<QPushButton*>(u"cmdCancel"_s)->click(); });
  Click(f, u"cmdJoken"_s);
  EXPECT_EQ(Grid(f).Rows(), 3);

  testsupport::WhenShown(u"frmWhere"_s, [](QWidget* d) {
    d->findChild<QCheckBox*>(u"chkText21"_s)->setChecked(true);
    d->findChild<QLineEdit*>(u"txtFrom21"_s)->setText(u"2"_s);
    d->findChild<QLineEdit*>(u"txtTo21"_s)->setText(u"5"_s);
    d->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  Click(f, u"cmdJoken"_s);
  EXPECT_EQ(f.JokenData.SQL, u"(出走回数 Between 2 And 5)"_s);
  // Accepting new conditions only clears the old ranking; they take effect at the next run.
  EXPECT_EQ(Grid(f).Rows(), 1);
  EXPECT_EQ(Child<vt::FlexGrid>(f, u"grdJoken"_s)->TextMatrix(1, 0), u"出走回数"_s);
  Click(f, u"cmdShukei"_s);
  // Motor 12 has three starts and lies between 2 and 5; motor 7 has one and drops out.
  EXPECT_EQ(Numbers(Grid(f)), QList<qint64>{12});
}

TEST_F(RanckingWindowTest, TheTextReportNamesTheVenueConditionsAndItemBeforeTheTable) {
  frmMotorBoatRancking& f = Open();
  const QString text = dir_.filePath(u"r.txt"_s), csv = dir_.filePath(u"r.csv"_s);
  f.SaveFile(text, 1);  // before a run: the header block and the grid's headers
  QFile before(text);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QStringList empty = vt::cp932::Decode(before.readAll()).split(u"\r\n"_s);
  EXPECT_EQ(empty.mid(0, 4),
            (QStringList{u"【 モーター成績順位 】"_s, QString(), u"□ レース場 □"_s, u"江戸川"_s}));
  EXPECT_TRUE(empty.contains(u"勝率（降順）"_s));
  EXPECT_TRUE(empty.contains(u"期間     : 2024/05/01 ～ 2024/05/22"_s));
  // The text ends with a line break, so the last piece of the split is empty and the rule under
  // the headers is the one before it.
  EXPECT_TRUE(empty[empty.size() - 2].startsWith(u"----"_s));

  Click(f, u"cmdShukei"_s);
  f.SaveFile(text, 1);
  f.SaveFile(csv, 2);
  QFile after(text), table(csv);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  const QStringList lines = vt::cp932::Decode(after.readAll()).split(u"\r\n"_s);
  // The ranking adds one line for each of the two motors and nothing else, with no closing rule.
  EXPECT_EQ(lines.size(), empty.size() + 2);
  // Counted from the end: the empty piece, motor 7, then motor 12 with three starts and two wins.
  EXPECT_TRUE(lines[lines.size() - 3].startsWith(u" 1  12号機    3    2"_s))
      << lines[lines.size() - 3].toStdString();
  const QStringList rows = vt::cp932::Decode(table.readAll()).split(u"\r\n"_s);
  // The column name stands on one line here, although the grid's header cell breaks it in two; a
  // break would split the record.
  EXPECT_EQ(rows[0],
            u"順位,モーターＮｏ．,出走回数,１着回数,２着回数,３着回数,１着率,２連率,３連率,勝率,勝率ﾎﾟｲﾝﾄ,"
            u"優勝,優出,最速タイム,平均展示,平均展順,平均人気,回収率"_s);
  EXPECT_TRUE(rows[1].startsWith(u"1,12号機,3,2,0,0,"_s)) << rows[1].toStdString();
}

}  // namespace
