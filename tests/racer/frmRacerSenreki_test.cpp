// The racer history window offscreen under the main window: opened from the
// racer data window on its period or on the latest months, following it,
// the period check, the links, the tooltips, the mark notice and the racer
// that is missing.
#include "racer/frmRacerSenreki.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "racerwindow.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerWindowTest;

// Fixture of the history window's tests. Nothing keeps a pointer to the form: History() finds it
// by its tag at each call, so the tests can also see that it has gone. The clock's day is
// 2024-06-15.
class SenrekiWindow : public RacerWindowTest {
 protected:
  void SetUp() override {
    RacerWindowTest::SetUp();
    AddRacers();
    // 4321: races on 2024-01-10 and 2024-05-10 (two that day) and one in
    // 2023; 4322: one on 2024-06-01.
    testing_race::RaceRows rows(basData::RaceDatabase);
    rows.Meeting(31, 4, vt::ToSerial(2024, 5, 10), 1);
    // Both races lie on one day at place 4, so that rows 3 and 4 of the grid differ by race number
    // alone. 2R comes before 9R.
    for (int rno : {2, 9}) {
      rows.Entrant(rows.Race(vt::ToSerial(2024, 5, 10), 4, rno, {{u"競走成績"_s, true}}), 1, 4321,
                   {{u"プロペラ"_s, 2}});
    }
    // Inside the latest six months (from 2023-12-16), while the race of 2023-06-01 on the next
    // line is outside. 4321 thus shows three races: 2 heading rows + 3 = 5 grid rows.
    AddRace(4321, vt::ToSerial(2024, 1, 10), 12, 1, {}, {});
    AddRace(4321, vt::ToSerial(2023, 6, 1), 12, 1, {}, {});
    AddRace(4322, vt::ToSerial(2024, 6, 1), 1, 1, {}, {});
    // The starting setting takes the period from the racer data window. Tests of the latest months
    // set it to 2 before they open the window, as it is read on opening.
    basData::intRacerHistory = 1;
    basData::intRacerHistorySpan = 6;
    // Room for the whole window, so that the mouse reaches every column.
    main_->resize(1400, 900);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The tests register lambdas that hold references to their own local lists. They have to go
    // before another test can call them.
    ViewOpeners::Register(ViewOpeners::kMember, {});
    ViewOpeners::Register(ViewOpeners::kSeiseki, {});
    RacerWindowTest::TearDown();
  }
  // Null when no such window is open, which the closing tests expect. Anything reached through it
  // must not be used after the window has closed.
  static frmRacerSenreki* History() {
    return dynamic_cast<frmRacerSenreki*>(ChildForm::FindByTag(u"frmRacerSenreki"_s));
  }
  template <class T>
  static T* HistoryChild(const QString& name) {
    return History()->findChild<T*>(name);
  }
  static vt::FlexGrid& HistoryGrid() { return *HistoryChild<vt::FlexGrid>(u"grdSenreki"_s); }
  static QString Picker(int i) {
    return HistoryChild<QDateEdit>(u"dtpKikan"_s + QString::number(i))->date().toString(u"yyyy/MM/dd"_s);
  }
  static void Open(int intSenshuID) {
    frmRacerSenreki::ShowForm(intSenshuID);
    QCoreApplication::processEvents();
  }
};

TEST_F(SenrekiWindow, TheRacerDataWindowsButtonOpensTheHistoryOnItsPeriod) {
  // Puts the racer data window on its latest months. Six months back from 2024-06-15 and one day
  // on gives 2023-12-16, the start that the history has to take over.
  basData::intRacerNormal = 2;
  Show(4321);
  Child<QPushButton>(u"cmdSenreki"_s)->click();
  QCoreApplication::processEvents();
  ASSERT_NE(History(), nullptr);
  EXPECT_EQ(ChildForm::ActiveForm(), History());
  EXPECT_EQ(History()->windowTitle(), u"選手戦歴 : 4321 山田 太郎"_s);
  EXPECT_EQ(HistoryChild<QLabel>(u"lblID"_s)->text(), u"4321"_s);
  EXPECT_EQ(HistoryChild<QLabel>(u"lblName"_s)->text(), basFunction::SpaceName(u"山田　太郎"_s));
  EXPECT_EQ(Picker(1), u"2023/12/16"_s);
  EXPECT_EQ(Picker(2), u"2024/06/15"_s);
  vt::FlexGrid& g = HistoryGrid();
  ASSERT_EQ(g.Rows(), 5);
  EXPECT_EQ(g.TextMatrix(2, 3), u"24/01/10"_s);
  EXPECT_EQ(g.TextMatrix(4, 5), u" 9R"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();

  // The history follows another racer, on the racer data window's period.
  basData::blnChildRacer = true;
  basData::intRacerNormal = 3;  // this term: from 2024-05-01
  Show(4322);
  EXPECT_EQ(History()->windowTitle(), u"選手戦歴 : 4322 佐藤花子"_s);
  EXPECT_EQ(Picker(1), u"2024/05/01"_s);
  // Two heading rows and the one race of 4322, on 2024-06-01. The grid is the same object as
  // before, so the window was reused and g stays valid.
  EXPECT_EQ(g.Rows(), 3);
  // The same racer again: nothing is read again, whatever the period.
  Child<QDateEdit>(u"dtpKikan1"_s)->setDate(QDate(2020, 1, 1));
  // Had the window read again, its start would now be the 2020/01/01 just set in the racer data
  // window.
  Open(4322);
  EXPECT_EQ(Picker(1), u"2024/05/01"_s);
  EXPECT_EQ(g.Rows(), 3);

  // Its "選手情報" brings the racer data window back; closing that window
  // closes the history.
  HistoryChild<QPushButton>(u"cmdSenshu"_s)->click();
  EXPECT_EQ(ChildForm::ActiveForm(), Window());
  // The grid behind g goes with the history window, so g is not touched from here on.
  Window()->Unload();
  Settle();
  EXPECT_EQ(History(), nullptr);
}

TEST_F(SenrekiWindow, WithoutTheDataWindowsPeriodItShowsTheLatestMonthsAndScrollsToTheNewest) {
  basData::intRacerHistory = 2;
  // Races from 2024-02-02 to 2024-03-12, all within the six months. With the three of the fixture
  // and two heading rows that makes 45 rows, more than the window can show.
  for (int day = 1; day <= 40; ++day) AddRace(4321, vt::ToSerial(2024, 2, 1) + day, 5, 1, {}, {});
  Open(4321);
  EXPECT_EQ(Picker(1), u"2023/12/16"_s);
  EXPECT_EQ(Picker(2), u"2024/06/15"_s);
  vt::FlexGrid& g = HistoryGrid();
  ASSERT_EQ(g.Rows(), 45);
  // The newest race is in view.
  EXPECT_GT(g.TopRow(), 2);
  // Row 44 is the last. A scrolled top row alone would not prove that the newest race is wholly
  // visible, so its lower edge is compared with the viewport's.
  EXPECT_TRUE(g.CellRect(44, 0).bottom() <= g.viewport()->geometry().bottom());
}

TEST_F(SenrekiWindow, AReversedPeriodIsRefusedAndADateChangeEmptiesTheGrid) {
  basData::intRacerHistory = 2;
  Open(4321);
  vt::FlexGrid& g = HistoryGrid();
  ASSERT_EQ(g.Rows(), 5);
  // The change itself empties the grid down to its two heading rows, before any click, so that old
  // races never stand under a new period.
  HistoryChild<QDateEdit>(u"dtpKikan2"_s)->setDate(QDate(2023, 1, 1));
  EXPECT_EQ(g.Rows(), 2);
  HistoryChild<QPushButton>(u"cmdView"_s)->click();
  EXPECT_EQ(messages_, QStringList{u"期間終了日に開始日以前の日付が入力されています。"_s});
  EXPECT_EQ(QApplication::focusWidget(), HistoryChild<QDateEdit>(u"dtpKikan2"_s));
  EXPECT_EQ(g.Rows(), 2);
  ASSERT_NE(History(), nullptr);
  // One day: its races.
  HistoryChild<QDateEdit>(u"dtpKikan1"_s)->setDate(QDate(2024, 5, 10));
  // The start was moved first, while the end was still in 2023. That passes without a message
  // because the order of the days is checked on the button's click. The day then gives 2 + 2 rows.
  HistoryChild<QDateEdit>(u"dtpKikan2"_s)->setDate(QDate(2024, 5, 10));
  HistoryChild<QPushButton>(u"cmdView"_s)->click();
  EXPECT_EQ(g.Rows(), 4);
}

TEST_F(SenrekiWindow, DaysAndRacesAreLinksWhereTheirWindowsExist) {
  basData::intRacerHistory = 2;
  Open(4321);
  vt::FlexGrid& g = HistoryGrid();
  QList<ViewOpeners::OpenArgs> members;
  QList<qint32> results;
  ViewOpeners::Register(ViewOpeners::kMember, [&](const ViewOpeners::OpenArgs& a) { members << a; });
  ViewOpeners::Register(ViewOpeners::kSeiseki, {});
  // Row 2 is the first below the headings. With it at the top, rows 3 and 4 can be reached by the
  // mouse, whatever the window scrolled to on opening.
  g.SetTopRow(2);
  // Without a results window its cells are no links.
  racertest::MoveTo(g, 3, 5);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  racertest::ClickAt(g, 3, 6);
  racertest::MoveTo(g, 3, 0);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  racertest::ClickAt(g, 3, 4);
  ASSERT_EQ(members.size(), 1);
  EXPECT_EQ(members[0].datDate.value(), vt::ToSerial(2024, 5, 10));
  EXPECT_EQ(members[0].intJyo, 4);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);

  // Registered while the window is open: the next mouse move already finds a link, so the window
  // must ask for the opener at the time of use and not remember it from its opening.
  ViewOpeners::Register(ViewOpeners::kSeiseki,
                        [&](const ViewOpeners::OpenArgs& a) { results << a.lngRaceID; });
  racertest::MoveTo(g, 4, 14);
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  racertest::ClickAt(g, 4, 14);
  racertest::ClickAt(g, 1, 14);  // the header
  racertest::ClickAt(g, 4, 15);  // the weight
  // One entry for three clicks: the heading and the weight open nothing. Row 4 is the second race
  // of the day, hence race 9 in the ID.
  EXPECT_EQ(results, QList<qint32>{basFunction::MakeRaceID(vt::ToSerial(2024, 5, 10), 4, 9)});
  EXPECT_EQ(members.size(), 1);
}

TEST_F(SenrekiWindow, TheTooltipExplainsThePropellerColumn) {
  basData::intRacerHistory = 2;
  Open(4321);
  vt::FlexGrid& g = HistoryGrid();
  g.SetTopRow(2);
  racertest::MoveTo(g, 0, 17);
  EXPECT_TRUE(g.ToolTipText().startsWith(u"[新：新しいプロペラ]"_s));
  racertest::MoveTo(g, 0, 18);
  // The text has to be cleared on leaving the column, or the propeller's explanation would stay
  // over its neighbour.
  EXPECT_EQ(g.ToolTipText(), QString());
  racertest::MoveTo(g, 3, 17);
  EXPECT_TRUE(g.ToolTipText().startsWith(u"[新："_s));
}

TEST_F(SenrekiWindow, TheMarkNoticeRecolursTheNameOfTheRacerShown) {
  Open(4321);
  // The palette is read anew at each call, since the notices change it in place.
  auto back = [] { return HistoryChild<QLabel>(u"lblName"_s)->palette().color(QPalette::Window); };
  auto fore = [] { return HistoryChild<QLabel>(u"lblName"_s)->palette().color(QPalette::WindowText); };
  EXPECT_EQ(back(), vt::ToQColor(0x888000));
  // A notice for another racer reaches this window too and must leave the name's colours alone.
  ChildNotices::SendRacerDataMark(4322, 3);
  EXPECT_EQ(back(), vt::ToQColor(0x888000));
  ChildNotices::SendRacerDataMark(4321, 3);
  EXPECT_EQ(back(), vt::ToQColor(basData::GetMarkColor(3)));
  EXPECT_EQ(fore(), vt::ToQColor(0x660000));
  // Mark 0 means no mark: both colours return to those of the start, not just the background.
  ChildNotices::SendRacerDataMark(4321, 0);
  EXPECT_EQ(back(), vt::ToQColor(0x888000));
  EXPECT_EQ(fore(), vt::ToQColor(0xFFFFDD));
}

TEST_F(SenrekiWindow, ARacerMissingFromTheTableIsReportedAndTheWindowCloses) {
  // No racer 9999 exists. The error is reported once, with its number at the end, and the window
  // must not stay open without a racer.
  Open(9999);
  Settle();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].endsWith(u"エラー : 3021"_s)) << messages_[0].toStdString();
  EXPECT_EQ(History(), nullptr);
}

}  // namespace
