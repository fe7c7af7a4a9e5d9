// The motor/boat data window on the offscreen platform: opening and
// switching, the initial period, the run button's checks, the mark popup and
// the memo box with their rows, backup and notices, a backup that cannot be
// written, the links of the per-meeting grid, the notices it receives, its
// text export and its size.

#include "motorboat/frmMotorBoatData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <ostream>

#include "common/basData.h"
#include "data/finalodds.h"
#include "data/markmemofile.h"
#include "data/oddstables.h"
#include "mbfixture.h"
#include "platform/inifile.h"
#include "platform/popupmenu.h"
#include "support/testpaths.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

class DataWindowTest : public WindowTest {
 protected:
  frmMotorBoatData& Open(double datFrom = 0, double datTo = 0, int intNumber = kNumber) {
    frmMotorBoatData& f = frmMotorBoatData::GetInstance(1);
    f.ShowForm(kJyo, static_cast<qint16>(intNumber), kUseStart, datFrom, datTo);
    return f;
  }
  template <class T>
  static T* Child(QWidget& f, const QString& name) {
    return f.findChild<T*>(name);
  }
  static QString From(QWidget& f) { return Ymd(vt::ToSerial(Child<QDateEdit>(f, u"dtpKikan1"_s)->date())); }
  static QString To(QWidget& f) { return Ymd(vt::ToSerial(Child<QDateEdit>(f, u"dtpKikan2"_s)->date())); }
  static vt::FlexGrid& Grid(QWidget& f, const QString& name) { return *Child<vt::FlexGrid>(f, name); }
  static vt::OleColor Back(QLabel* l) { return vt::FromQColor(l->palette().color(QPalette::Window)); }
  static vt::OleColor Fore(QLabel* l) { return vt::FromQColor(l->palette().color(QPalette::WindowText)); }
  // Picks a mark in the window's mark popup, as the user does.
  static void PickMark(QWidget& f, int intMark) {
    QTest::mouseClick(Child<QPushButton>(f, u"cmdMark"_s), Qt::LeftButton);
    auto* pmu = f.findChild<vt::PopupMenu*>();
    const int mark = pmu->IndexOf(u"Mark"_s);
    pmu->Menu(mark)->close();
    pmu->Action(mark + 1 + intMark)->trigger();
  }
  static void ClickCell(vt::FlexGrid& grd, int row, int col) {
    const QPoint p = grd.CellRect(row, col).center() - grd.viewport()->pos();
    QTest::mouseMove(grd.viewport(), p);
    QTest::mouseClick(grd.viewport(), Qt::LeftButton, {}, p);
  }
  static QString Backup() {
    return vt::IniDocument::Load(basModule::GetMarkMemoFileName(basData::strDatabase))
        .Value(u"Mark"_s, u"Motor0001"_s);
  }
  // Stand-ins of the views that receive the motor/boat notices.
  NoticeView& Receiver(const QString& name, const QString& tag) { return *new NoticeView(name, tag); }
};

TEST_F(DataWindowTest, OpeningShowsTheMotorItsWholeUsePeriodAndItsStatistics) {
  TheRaces();
  frmMotorBoatData& f = Open();
  EXPECT_EQ(f.windowTitle(), u"モーター情報 : 江戸川 12号機"_s);
  EXPECT_EQ(host.listed.value(u"frmMotorData"_s), f.windowTitle());
  EXPECT_EQ(From(f), u"2024-05-01"_s);
  // The current period ends at the newest day the database holds (its
  // last race on 05-22, today 06-15).
  EXPECT_EQ(To(f), u"2024-05-22"_s);
  EXPECT_EQ(RowTexts(Grid(f, u"grdTotal"_s), 2).mid(0, 3), (QStringList{u"2"_s, u"3"_s, u"2 - 0 - 0 - 1"_s}));
  EXPECT_EQ(Grid(f, u"grdKaisai"_s).Rows(), 3);
  auto* kind = Child<QLabel>(f, u"lblMotorBoat"_s);
  EXPECT_EQ(kind->text(), u"モーター"_s);
  EXPECT_EQ(Back(kind), 0x669999u);
  EXPECT_EQ(Child<QLabel>(f, u"lblNumber"_s)->text(), u"12号機"_s);
  EXPECT_EQ(Child<QLabel>(f, u"lblJyo"_s)->text(), u"江戸川"_s);
  EXPECT_EQ(Back(Child<QLabel>(f, u"lblJyo"_s)), 0x404040u);
  EXPECT_EQ(Fore(Child<QLabel>(f, u"lblNumber"_s)), 0xFFFFFFu);
  EXPECT_FALSE(Child<QLabel>(f, u"imgMark"_s)->isVisible());
  EXPECT_EQ(Child<QPushButton>(f, u"cmdSelect"_s)->text(), u"モーター選択"_s);
  EXPECT_EQ(Child<QPushButton>(f, u"cmdSenreki"_s)->text(), u"モーター戦歴"_s);

  // The motor shown already: nothing is read again, whatever period is asked.
  Open(vt::ToSerial(2024, 5, 10), vt::ToSerial(2024, 5, 20));
  EXPECT_EQ(From(f), u"2024-05-01"_s);
  EXPECT_EQ(&frmMotorBoatData::GetInstance(1), &f);
}

TEST_F(DataWindowTest, ThePeriodBeforeTheFirstRenewalRecordedIsChosenInTheSelectionAndShown) {
  // The data begin within a period: the venue's first renewal recorded
  // falls between the two meetings.
  TheRaces();
  Renewal(kJyo, 1, kMeetingB);
  frmMotorBoatData& f = frmMotorBoatData::GetInstance(1);
  f.ShowForm(kJyo, kNumber, kMeetingB);
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 1), u"1"_s);

  QStringList lines;
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [&lines](QWidget* w) {
    auto* periods = w->findChild<QListWidget*>(u"lstUseKikan"_s);
    for (int i = 0; i < periods->count(); ++i) lines << periods->item(i)->text();
    periods->setCurrentRow(periods->count() - 1);
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdSelect"_s), Qt::LeftButton);
  });
  QTest::mouseClick(Child<QPushButton>(f, u"cmdSelect"_s), Qt::LeftButton);
  EXPECT_EQ(lines, (QStringList{u"2024/05/20 ～ "_s, u"不明       ～ 2024/05/19"_s}));
  EXPECT_EQ(From(f), u"1990-01-01"_s);
  EXPECT_EQ(To(f), u"2024-05-19"_s);
  EXPECT_EQ(RowTexts(Grid(f, u"grdTotal"_s), 2).mid(0, 3), (QStringList{u"1"_s, u"2"_s, u"1 - 0 - 0 - 1"_s}));
  EXPECT_EQ(Grid(f, u"grdKaisai"_s).Rows(), 2);

  // Selected again, the dialog proposes that period.
  int current = -1;
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [&current](QWidget* w) {
    current = w->findChild<QListWidget*>(u"lstUseKikan"_s)->currentRow();
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
  });
  QTest::mouseClick(Child<QPushButton>(f, u"cmdSelect"_s), Qt::LeftButton);
  EXPECT_EQ(current, 1);
}

TEST_F(DataWindowTest, TheBoatKindHasItsOwnCaptionColourAndWindow) {
  TheRaces();
  frmMotorBoatData& boat = frmMotorBoatData::GetInstance(2);
  boat.ShowForm(kJyo, 30, kUseStart);
  EXPECT_EQ(boat.windowTitle(), u"ボート情報 : 江戸川 30号艇"_s);
  EXPECT_EQ(boat.Tag(), u"frmBoatData"_s);
  EXPECT_EQ(Back(Child<QLabel>(boat, u"lblMotorBoat"_s)), 0x996699u);
  // Boat 30 ran the three races too (no boat renewal: its period is unknown).
  EXPECT_EQ(Grid(boat, u"grdTotal"_s).TextMatrix(2, 1), u"3"_s);
  EXPECT_NE(&frmMotorBoatData::GetInstance(1), &boat);
}

struct NormalCase {
  int span;
  const char* from;
  const char* starts;  // total column 1
};
void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.span << " months"; }

class NormalPeriodTest : public DataWindowTest, public testing::WithParamInterface<NormalCase> {};

TEST_P(NormalPeriodTest, TheLatestMonthsOfAnEndedUsePeriod) {
  TheRaces();
  // The races lie in the use period from 2023-06-01 to 2024-05-31.
  Renewal(kJyo, 1, vt::ToSerial(2023, 6, 1));
  Renewal(kJyo, 1, vt::ToSerial(2024, 6, 1));
  basData::intMBNormal = 2;
  basData::intMBNormalSpan = GetParam().span;
  frmMotorBoatData& f = frmMotorBoatData::GetInstance(1);
  f.ShowForm(kJyo, kNumber, vt::ToSerial(2023, 6, 1));
  EXPECT_EQ(From(f), QString::fromUtf8(GetParam().from));
  EXPECT_EQ(To(f), u"2024-05-31"_s);
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 1), QString::fromUtf8(GetParam().starts));
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalPeriodTest,
                         testing::Values(NormalCase{3, "2024-03-01", "3"}, NormalCase{0, "2024-06-01", "0"}));

TEST_F(DataWindowTest, ALinkedPeriodIsShownAsGivenButTheRunButtonRefusesItOutsideTheUsePeriod) {
  TheRaces();
  frmMotorBoatData& f = Open(vt::ToSerial(2024, 4, 1), vt::ToSerial(2024, 5, 31));
  EXPECT_EQ(From(f), u"2024-04-01"_s);
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 1), u"3"_s);

  QTest::mouseClick(Child<QPushButton>(f, u"cmdShukei"_s), Qt::LeftButton);
  EXPECT_EQ(messages,
            QStringList{u"指定された期間内に新モーターへ変更されています。\r\n[集計期間] には、使用期間内 "
                        u"('2024/05/01 ～ 2024/06/15') \r\nの日付を指定してください。"_s});
  EXPECT_EQ(icons, QList<qint32>{48});
  EXPECT_TRUE(Child<QDateEdit>(f, u"dtpKikan1"_s)->hasFocus());
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 1), u"3"_s);

  // A to date after today (the end of the current period) is refused too.
  Child<QDateEdit>(f, u"dtpKikan1"_s)->setDate(QDate(2024, 5, 1));
  Child<QDateEdit>(f, u"dtpKikan2"_s)->setDate(QDate(2024, 6, 16));
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 1), QString());  // a date change empties the grids
  QTest::mouseClick(Child<QPushButton>(f, u"cmdShukei"_s), Qt::LeftButton);
  EXPECT_EQ(messages.size(), 2);
  EXPECT_TRUE(Child<QDateEdit>(f, u"dtpKikan2"_s)->hasFocus());

  // A reversed period.
  Child<QDateEdit>(f, u"dtpKikan2"_s)->setDate(QDate(2024, 4, 30));
  QTest::mouseClick(Child<QPushButton>(f, u"cmdShukei"_s), Qt::LeftButton);
  EXPECT_EQ(messages.back(), u"期間終了日に開始日以前の日付が入力されています。"_s);
  EXPECT_TRUE(Child<QDateEdit>(f, u"dtpKikan2"_s)->hasFocus());

  // Within the use period the run aggregates again.
  Child<QDateEdit>(f, u"dtpKikan2"_s)->setDate(QDate(2024, 5, 10));
  QTest::mouseClick(Child<QPushButton>(f, u"cmdShukei"_s), Qt::LeftButton);
  EXPECT_EQ(messages.size(), 3);
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 1), u"2"_s);
}

TEST_F(DataWindowTest, AFailureWhileOpeningIsReportedAndTheWindowCloses) {
  TheRaces();
  db().DeleteTable(u"Ｔ選手情報"_s);
  Open();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(icons, QList<qint32>{16});
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMotorBoatData::Find(1), nullptr);
  EXPECT_FALSE(host.listed.contains(u"frmMotorData"_s));
}

TEST_F(DataWindowTest, ARowWithoutAClassShowsAnEmptyClassCellAndTheWindowStaysOpen) {
  TheRaces();
  db().Execute(u"UPDATE Ｔ出走選手 SET 級コード = Null WHERE レースＩＤ = %1"_s.arg(race1));
  frmMotorBoatData& f = Open();
  ASSERT_EQ(frmMotorBoatData::Find(1), &f);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(Grid(f, u"grdKaisai"_s).TextMatrix(1, 4), QString());
  EXPECT_EQ(Grid(f, u"grdKaisai"_s).TextMatrix(2, 4), u"A2"_s);
}

TEST_F(DataWindowTest, AMarkIsStoredBackedUpShownAndNoticedToTheOtherViews) {
  TheRaces();
  NoticeView& markList = Receiver(u"frmMarkList"_s, u"frmMarkList"_s);
  NoticeView& ranking = Receiver(u"frmMotorBoatRancking"_s, u"frmBoatRancking"_s);
  NoticeView& otherData = Receiver(u"frmMotorBoatData"_s, u"frmBoatDataStandIn"_s);
  frmMotorBoatData& f = Open();

  PickMark(f, 3);
  EXPECT_EQ(MarkRow(), u"3 2024-06-15"_s);
  EXPECT_EQ(Backup(), u"3,2024/05/01,12,3,2024/06/15"_s);
  const QString notice = u"UpdateMarkMB(1,3,12,45413,3)"_s;
  EXPECT_EQ(markList.calls, QStringList{notice});
  EXPECT_EQ(ranking.calls, QStringList{notice});
  EXPECT_TRUE(otherData.calls.isEmpty());  // the data windows never hear their own class
  EXPECT_EQ(Back(Child<QLabel>(f, u"lblJyo"_s)), basData::GetMarkColor(3));
  EXPECT_EQ(Fore(Child<QLabel>(f, u"lblNumber"_s)), 0x404040u);
  EXPECT_FALSE(Child<QLabel>(f, u"imgMark"_s)->isHidden());

  // The popup checks the current mark; 設定なし deletes the row.
  QTest::mouseClick(Child<QPushButton>(f, u"cmdMark"_s), Qt::LeftButton);
  auto* pmu = f.findChild<vt::PopupMenu*>();
  const int mark = pmu->IndexOf(u"Mark"_s);
  EXPECT_TRUE(pmu->Checked(mark + 4));
  EXPECT_FALSE(pmu->Checked(mark + 1));
  pmu->Menu(mark)->close();
  pmu->Action(mark + 1)->trigger();
  EXPECT_EQ(MarkRow(), u"none"_s);
  EXPECT_EQ(Backup(), QString());
  EXPECT_EQ(markList.calls.back(), u"UpdateMarkMB(1,3,12,45413,0)"_s);
  EXPECT_EQ(Back(Child<QLabel>(f, u"lblJyo"_s)), 0x404040u);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataWindowTest, EnterStoresTheTrimmedMemoAndNoticesIt) {
  TheRaces();
  NoticeView& memoList = Receiver(u"frmMemoList"_s, u"frmMemoList"_s);
  NoticeView& markList = Receiver(u"frmMarkList"_s, u"frmMarkList"_s);
  frmMotorBoatData& f = Open();
  auto* memo = Child<QLineEdit>(f, u"txtMemo"_s);

  memo->setText(u"  abc  "_s);
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(MemoRow(), u"abc"_s);
  EXPECT_EQ(memo->text(), u"  abc  "_s);
  EXPECT_EQ(memoList.calls, QStringList{u"UpdateMemoMB(1,3,12,45413,abc)"_s});
  EXPECT_TRUE(markList.calls.isEmpty());
  EXPECT_EQ(vt::IniDocument::Load(basModule::GetMarkMemoFileName(basData::strDatabase))
                .Value(u"Memo"_s, u"Motor0001"_s),
            u"3,2024/05/01,12,abc,2024/06/15"_s);

  // Blanks only: no memo, the row goes.
  memo->setText(u"   "_s);
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(MemoRow(), u"none"_s);
  EXPECT_EQ(memoList.calls.back(), u"UpdateMemoMB(1,3,12,45413,)"_s);
}

TEST_F(DataWindowTest, AMemoLongerThanFiftyCharactersIsCutWithABeep) {
  TheRaces();
  frmMotorBoatData& f = Open();
  auto* memo = Child<QLineEdit>(f, u"txtMemo"_s);
  memo->insert(QString(60, u'あ'));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(memo->text(), QString(50, u'あ'));
  EXPECT_EQ(memo->cursorPosition(), 50);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataWindowTest, AnUnconfirmedMemoIsStoredForItsMotorWhenTheWindowSwitchesOrCloses) {
  TheRaces();
  NoticeView& memoList = Receiver(u"frmMemoList"_s, u"frmMemoList"_s);
  frmMotorBoatData& f = Open();
  auto* memo = Child<QLineEdit>(f, u"txtMemo"_s);
  memo->setText(u"伸び良し"_s);

  Open(0, 0, 13);
  EXPECT_EQ(f.windowTitle(), u"モーター情報 : 江戸川 13号機"_s);
  EXPECT_EQ(MemoRow(12), u"伸び良し"_s);
  EXPECT_EQ(memoList.calls, QStringList{u"UpdateMemoMB(1,3,12,45413,伸び良し)"_s});
  EXPECT_EQ(memo->text(), QString());

  memo->setText(u"出足型"_s);
  f.Unload();
  QCoreApplication::processEvents();
  EXPECT_EQ(MemoRow(13), u"出足型"_s);
  EXPECT_EQ(frmMotorBoatData::Find(1), nullptr);
}

TEST_F(DataWindowTest, NoticesChangeOnlyTheMotorShown) {
  TheRaces();
  frmMotorBoatData& f = Open();
  auto* memo = Child<QLineEdit>(f, u"txtMemo"_s);
  memo->setText(u"未確定"_s);

  f.UpdateMarkMB(2, kJyo, kNumber, kUseStart, 5);        // a boat
  f.UpdateMarkMB(1, kJyo, kNumber, kUseStart - 365, 5);  // another use period
  EXPECT_EQ(Back(Child<QLabel>(f, u"lblJyo"_s)), 0x404040u);
  f.UpdateMarkMB(1, kJyo, kNumber, kUseStart, 5);
  EXPECT_EQ(Back(Child<QLabel>(f, u"lblJyo"_s)), basData::GetMarkColor(5));
  EXPECT_EQ(f.Mark(), 5);

  f.UpdateMemoMB(2, kJyo, kNumber, kUseStart, u"ボートのメモ"_s);
  EXPECT_EQ(memo->text(), u"未確定"_s);
  f.UpdateMemoMB(1, kJyo, kNumber, kUseStart, u"一覧で変更"_s);
  EXPECT_EQ(memo->text(), u"一覧で変更"_s);
  // The edit is gone: closing stores nothing.
  f.Unload();
  QCoreApplication::processEvents();
  EXPECT_EQ(MemoRow(), u"none"_s);
}

TEST_F(DataWindowTest, ARowStoredWhoseBackupFailsIsShownNoticedAndReportedAndTheWindowCloses) {
  TheRaces();
  NoticeView& markList = Receiver(u"frmMarkList"_s, u"frmMarkList"_s);
  NoticeView& memoList = Receiver(u"frmMemoList"_s, u"frmMemoList"_s);
  frmMotorBoatData& f = Open();
  // The backup's folder cannot be made: a file stands in its place.
  QFile blocker(dir_.filePath(u"blocked"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  basData::strDatabase = dir_.filePath(u"blocked/DezaZavo.mdb"_s);

  PickMark(f, 3);
  EXPECT_EQ(MarkRow(), u"3 2024-06-15"_s);
  EXPECT_EQ(markList.calls, QStringList{u"UpdateMarkMB(1,3,12,45413,3)"_s});
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(icons, QList<qint32>{16});
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMotorBoatData::Find(1), nullptr);

  // The memo likewise, and the closing window does not store it again.
  frmMotorBoatData& g = Open();
  Child<QLineEdit>(g, u"txtMemo"_s)->setText(u"abc"_s);
  QTest::keyClick(Child<QLineEdit>(g, u"txtMemo"_s), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(MemoRow(), u"abc"_s);
  EXPECT_EQ(memoList.calls.back(), u"UpdateMemoMB(1,3,12,45413,abc)"_s);
  EXPECT_EQ(messages.size(), 2);
  EXPECT_EQ(frmMotorBoatData::Find(1), nullptr);
}

TEST_F(DataWindowTest, TheRacerAndMeetingCellsOpenTheirWindows) {
  TheRaces();
  frmMotorBoatData& f = Open();
  vt::FlexGrid& grd = Grid(f, u"grdKaisai"_s);
  ClickCell(grd, 1, 3);
  EXPECT_EQ(opened, QStringList{u"frmRacerData(4012,0,0,,2023-12-01,2024-05-02)"_s});
  EXPECT_EQ(grd.MousePointer(), vt::flexDefault);
  ClickCell(grd, 2, 2);
  EXPECT_EQ(opened.back(), u"frmMember(0,0,3,2024-05-22,,)"_s);

  // The header, another column, a racer missing from Ｔ選手情報: nothing.
  opened.clear();
  ClickCell(grd, 0, 3);
  ClickCell(grd, 1, 4);
  ClickCell(grd, 2, 3);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(grd.MousePointer(), vt::flexDefault);
}

// A meeting title longer than the column's width at load widens the column:
// it shows whole in the program's font, resting the mouse on it shows no
// tip; the column never narrows below its width at load.
TEST_F(DataWindowTest, ALongMeetingTitleShowsWholeInItsColumn) {
  TheRaces();
  const QString title = u"第２７回チャレンジカップ／Ｇ２レディースＣＣ"_s;
  db().Execute(u"UPDATE Ｔ開催情報 SET 開催名 = '%1' WHERE 開催ＩＤ = 1001"_s.arg(title));
  frmMotorBoatData& f = Open();
  vt::FlexGrid& grd = Grid(f, u"grdKaisai"_s);
  const int wide = grd.ColWidth(2);
  EXPECT_EQ(grd.CutText(1, 2), QString());
  EXPECT_EQ(grd.CutText(2, 2), QString());
  EXPECT_GE(vt::TwipsToPixels(grd.ColWidth(2)), grd.fontMetrics().horizontalAdvance(title));
  auto rest = [&grd](int row) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    const QPoint at = grd.CellRect(row, 2).center() - grd.viewport()->pos();
    QHelpEvent e(QEvent::ToolTip, at, grd.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grd.viewport(), &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(grd.TextMatrix(1, 2), title);
  EXPECT_EQ(rest(1), QString());
  EXPECT_EQ(grd.TextMatrix(2, 2), u"ＧⅢ江戸川カップ"_s);
  EXPECT_EQ(rest(2), QString());
  QToolTip::hideText();
  // Short titles only: the column's width at load.
  db().Execute(u"UPDATE Ｔ開催情報 SET 開催名 = '江戸川さつき杯' WHERE 開催ＩＤ = 1001"_s);
  Open(0, 0, 13);
  Open();
  EXPECT_LT(grd.ColWidth(2), wide);
  EXPECT_EQ(grd.ColWidth(2), 2240);
}

// The races whose rows hold no 人気 (the public files print none) count the
// boat's rank by the final 単勝 odds in 平均人気, as its history shows it.
TEST_F(DataWindowTest, TheAveragePopularityTakesTheFinalOddsWhereTheRowsHoldNone) {
  TheRaces();
  db().Execute(u"UPDATE Ｔ出走選手 SET 人気 = Null"_s);
  finalodds::EnsureTable(db());
  // The motor's boat third favourite in race 1 (boat 1) and favourite in
  // race 2 (boat 3); race 3 has no odds stored and stays out.
  const auto store = [this](qint32 race, std::array<double, 6> tansho) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = tansho[i];
    odds::BetKindSet kinds{};
    kinds.set(odds::kTansho);
    finalodds::StoreRace(db(), race, t, kinds, vt::null);
  };
  store(race1, {5.0, 2.0, 3.0, 10.0, 20.0, 30.0});
  store(race2, {5.0, 2.0, 1.5, 10.0, 20.0, 30.0});
  frmMotorBoatData& f = Open();
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 13), u"2.00"_s);
  vt::FlexGrid& kaisai = Grid(f, u"grdKaisai"_s);
  ASSERT_EQ(kaisai.Rows(), 3);
  EXPECT_EQ(kaisai.TextMatrix(1, 13), u"2.00"_s);  // meeting A: 3 and 1
  EXPECT_EQ(kaisai.TextMatrix(2, 13), QString());  // meeting B: no odds, no 人気
  // A row's own 人気 stands over the odds.
  db().Execute(u"UPDATE Ｔ出走選手 SET 人気 = 6 WHERE レースＩＤ = %1"_s.arg(race2));
  Open(0, 0, 13);
  Open();
  EXPECT_EQ(Grid(f, u"grdTotal"_s).TextMatrix(2, 13), u"4.50"_s);
}

TEST_F(DataWindowTest, TheTextExportIsTheSameWhateverTheType) {
  TheRaces();
  frmMotorBoatData& f = Open(kUseStart, vt::ToSerial(2024, 5, 31));
  Child<QLineEdit>(f, u"txtMemo"_s)->setText(u" 未確定のメモ"_s);
  f.UpdateMarkMB(1, kJyo, kNumber, kUseStart, 2);
  const QString path = dir_.filePath(u"motor.txt"_s);
  f.SaveFile(path, 2);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QFile golden(testsupport::TestSourcePath(QStringLiteral("motorboat/golden/motordata.txt")));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), golden.readAll());
}

TEST_F(DataWindowTest, OnlyThePerMeetingGridFollowsTheWindowsHeightAndTheWidthStays) {
  TheRaces();
  frmMotorBoatData& f = Open();
  vt::FlexGrid& grd = Grid(f, u"grdKaisai"_s);
  const int width = f.width(), height = grd.height();
  f.SubWindow()->resize(f.SubWindow()->width() + 100, f.SubWindow()->height() + 60);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.width(), width);
  EXPECT_EQ(grd.height(), height + 60);
}

}  // namespace
