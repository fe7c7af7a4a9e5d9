// The meeting entrants window offscreen under the main window: the header
// and list of a venue-day, loading only another venue-day, sorting by the
// headers, the mark notices after a sort, the links, the Web menu and a
// venue-day without a meeting.
#include "racer/frmMember.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/popupmenu.h"
#include "racerwindow.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerWindowTest;

// A serial day number, so kDay + 1 is the next day of the same meeting.
const double kDay = vt::ToSerial(2014, 5, 1);

class MemberWindow : public RacerWindowTest {
 protected:
  // The rows go into the database after the base has set it up and before any test opens the
  // window.
  void SetUp() override {
    RacerWindowTest::SetUp();
    AddMemberRows();
    main_->resize(1400, 900);
    QCoreApplication::processEvents();
  }
  // The openers are registered for the whole process, and those of the link test hold a reference
  // to a local list. Clearing them here keeps a later test from calling into a list that is gone.
  void TearDown() override {
    for (QStringView kind : {ViewOpeners::kRacerData, ViewOpeners::kMotorBoatData, ViewOpeners::kSeiseki,
                             ViewOpeners::kShusohyo}) {
      ViewOpeners::Register(kind, {});
    }
    RacerWindowTest::TearDown();
  }
  // Null when no such window is open. List() and Header() go through it without a check, so they
  // need a window that was opened before.
  static frmMember* Member() { return dynamic_cast<frmMember*>(ChildForm::FindByTag(u"frmMember"_s)); }
  static vt::FlexGrid& List() { return *Member()->findChild<vt::FlexGrid*>(u"grdMember"_s); }
  static vt::FlexGrid& Header() { return *Member()->findChild<vt::FlexGrid*>(u"grdKaisai"_s); }
  static void Open(double day = kDay, int jyo = 1) {
    frmMember::ShowForm(day, jyo);
    QCoreApplication::processEvents();
  }
  // The racers' registration numbers in list order, read from column 1; rows 0 and 1 are the
  // headers.
  static QStringList Ids() {
    QStringList out;
    for (int r = 2; r < List().Rows(); ++r) out << List().TextMatrix(r, 1);
    return out;
  }
  // Finds a racer wherever the sort has put it: 4101 in second place has index 1 and so row 3. A
  // number that is not listed gives row 1, a header row.
  static int RowOf(int id) { return static_cast<int>(Ids().indexOf(QString::number(id))) + 2; }
  // The grid reports the colour of its current cell, so this moves the selection as a side effect.
  static vt::OleColor Back(int row, int col) {
    List().Select(row, col);
    return List().CellBackColor();
  }
};

TEST_F(MemberWindow, ShowsTheVenueDayWithItsMeetingAndItsRacersByWinRate) {
  Open();
  ASSERT_NE(Member(), nullptr);
  EXPECT_EQ(Member()->windowTitle(), u"出場選手 : 2014年05月01日 桐生"_s);
  EXPECT_EQ(Member()->findChild<QLabel*>(u"lblDate"_s)->text(), u"2014年05月01日"_s);
  EXPECT_EQ(Member()->findChild<QLabel*>(u"lblJyo"_s)->text(), u"桐生"_s);
  EXPECT_EQ(Header().TextMatrix(0, 2), u"05月01日 ～ 05月06日"_s);
  EXPECT_EQ(Header().TextMatrix(0, 3), u"第1日"_s);
  EXPECT_EQ(Header().TextMatrix(0, 4), u"出場5名"_s);
  // Descending by win rate, the order in which the list first comes up.
  EXPECT_EQ(Ids(), (QStringList{u"4103"_s, u"4101"_s, u"4102"_s, u"4105"_s, u"4104"_s}));
  // The marks of motor 12 and boat 40.
  EXPECT_EQ(Back(RowOf(4101), 10), basData::GetMarkColor(4));
  EXPECT_EQ(Back(RowOf(4102), 14), basData::GetMarkColor(6));
  // The same racer's motor has no mark, and an unmarked cell reads as 0.
  EXPECT_EQ(Back(RowOf(4102), 10), 0u);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

TEST_F(MemberWindow, FiftyTwoRacersAreCounted) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  // Spreads 47 racers over races 1 to 5, ten at most in each. The number grows by one every fifth
  // racer, so race and number together never repeat. With the five from the fixture that makes 52,
  // plus two header rows 54.
  for (int i = 0; i < 47; ++i) {
    rows.Entrant(basFunction::MakeRaceID(kDay, 1, 1 + i % 5), 2 + i / 5, 4200 + i);
  }
  Open();
  EXPECT_EQ(Header().TextMatrix(0, 4), u"出場52名"_s);
  EXPECT_EQ(List().Rows(), 54);
}

// Both header rows take the click. A column sorts descending at first and turns round with each
// further click on it.
TEST_F(MemberWindow, HeadersSortDescendingThenAscendingAndTheSameDayIsNotReadAgain) {
  Open();
  vt::FlexGrid& g = List();
  racertest::ClickAt(g, 1, 3);  // 年齢: a new column, descending
  EXPECT_EQ(Ids().first(), u"4101"_s);
  racertest::ClickAt(g, 0, 3);  // again: ascending
  EXPECT_EQ(Ids().last(), u"4101"_s);
  racertest::ClickAt(g, 1, 3);
  EXPECT_EQ(Ids().first(), u"4101"_s);
  racertest::ClickAt(g, 1, 9);  // 勝率 descending
  const QStringList order = Ids();
  EXPECT_EQ(order.first(), u"4103"_s);
  // The same venue-day: brought forward, nothing read again.
  g.Select(RowOf(4103), 5);
  // A colour set by hand serves as a probe: reading the day again would fill the list anew and
  // wipe it out.
  g.SetCellBackColor(0x123456);
  Open();
  EXPECT_EQ(Back(RowOf(4103), 5), 0x123456u);
  // Another day of the meeting: its header, no racers; back on the first
  // day the sort chosen last (勝率 ascending) holds.
  racertest::ClickAt(g, 1, 9);
  // A different day does read again. The sort has to survive this even though the list is empty in
  // between.
  Open(kDay + 1);
  EXPECT_EQ(Header().TextMatrix(0, 3), u"第2日"_s);
  EXPECT_EQ(Header().TextMatrix(0, 4), u"出場0名"_s);
  EXPECT_EQ(g.Rows(), 2);
  Open();
  EXPECT_EQ(Ids().first(), u"4104"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

TEST_F(MemberWindow, AVenueDayWithoutAMeetingIsReportedAndTheWindowCloses) {
  Open(kDay, 2);
  // Lets the pending events run, so that the window is really gone when it is looked up.
  Settle();
  EXPECT_EQ(messages_, QStringList{u"2014年05月01日 戸田 の開催データがありません。"_s});
  EXPECT_EQ(Member(), nullptr);
}

TEST_F(MemberWindow, MarkNoticesColourTheRightRowsAfterASort) {
  Open();
  racertest::ClickAt(List(), 1, 1);  // registration numbers, descending
  EXPECT_EQ(Ids().first(), u"4105"_s);
  const double motors = vt::ToSerial(2014, 1, 10), boats = vt::ToSerial(2013, 12, 1);
  // The first argument picks the motor (1, column 10) or the boat (2, column 14). Then come the
  // venue, the number, the start of the use period and the mark.
  ChildNotices::UpdateMarkMB(1, 1, 17, motors, 7);
  EXPECT_EQ(Back(RowOf(4103), 10), basData::GetMarkColor(7));
  // The motor's notice must not touch the boat's cell in the same row.
  EXPECT_EQ(Back(RowOf(4103), 14), 0u);
  ChildNotices::UpdateMarkMB(2, 1, 43, boats, 8);
  EXPECT_EQ(Back(RowOf(4105), 14), basData::GetMarkColor(8));
  // Another venue, or a use period that is not the current one: nothing.
  ChildNotices::UpdateMarkMB(1, 2, 18, motors, 9);
  // The venue and the number fit, but the date is that of the boats' period, so the motor's cell
  // stays unmarked.
  ChildNotices::UpdateMarkMB(1, 1, 18, boats, 9);
  EXPECT_EQ(Back(RowOf(4104), 10), 0u);
  ChildNotices::UpdateMarkRacer(4105, 2);
  EXPECT_EQ(Back(RowOf(4105), 0), basData::GetMarkColor(2));
  ChildNotices::UpdateMarkRacer(4104, 2);  // not in Ｔ選手情報: never found
  EXPECT_EQ(Back(RowOf(4104), 0), 0u);
}

TEST_F(MemberWindow, LinksOpenTheirWindowsWhereTheyExist) {
  QList<std::pair<QString, ViewOpeners::OpenArgs>> opened;
  // Registers an opener that writes down the kind and the arguments in place of opening a window.
  auto record = [&opened](QStringView kind) {
    ViewOpeners::Register(kind, [&opened, kind](const ViewOpeners::OpenArgs& a) {
      opened.push_back({kind.toString(), a});
    });
  };
  // Without motor/boat data, results or race card windows the cells are no links.
  for (QStringView kind : {ViewOpeners::kMotorBoatData, ViewOpeners::kSeiseki, ViewOpeners::kShusohyo}) {
    ViewOpeners::Register(kind, {});
  }
  record(ViewOpeners::kRacerData);
  // Opened while three of the four kinds have no opener. These are registered later with the
  // window still up, so the links must be judged when the pointer or the click arrives.
  Open();
  vt::FlexGrid& g = List();
  const int r = RowOf(4101);
  for (int c : {10, 14, 16, 17}) {
    racertest::MoveTo(g, r, c);
    EXPECT_EQ(g.MousePointer(), vt::flexDefault) << c;
  }
  // This racer's number is no link even though the racer window has an opener.
  racertest::MoveTo(g, RowOf(4104), 0);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  racertest::ClickAt(g, r, 0);
  record(ViewOpeners::kMotorBoatData);
  record(ViewOpeners::kSeiseki);
  record(ViewOpeners::kShusohyo);
  racertest::ClickAt(g, r, 12);
  racertest::ClickAt(g, r, 16);
  racertest::ClickAt(g, r, 17);
  racertest::ClickAt(g, RowOf(4102), 17);  // no second race
  // An assertion, since the entries are read by index below. Four and not five: the click on the
  // racer without a second race opened nothing.
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[0].first, u"frmRacerData"_s);
  EXPECT_EQ(opened[0].second.intSenshuID, 4101);
  EXPECT_EQ(opened[0].second.datKikanFrom.value(), vt::ToSerial(2013, 12, 1));
  EXPECT_EQ(opened[1].first, u"frmMotorBoatData"_s);
  EXPECT_EQ(opened[1].second.intNumber, 12);
  EXPECT_EQ(opened[2].first, u"frmSeiseki"_s);
  EXPECT_EQ(opened[3].first, u"frmShusohyo"_s);
  // Column 17 leads to the racer's second race of the day, here race 7.
  EXPECT_EQ(opened[3].second.lngRaceID, basFunction::MakeRaceID(kDay, 1, 7));
}

TEST_F(MemberWindow, TheWebMenuOpensTheVenueDaysPages) {
  Open();
  auto* menu = Member()->findChild<vt::PopupMenu*>(u"pmuPopupWeb"_s);
  ASSERT_NE(menu, nullptr);
  for (const char16_t* key : {u"WebMember", u"WebHaito", u"WebZenken", u"WebTokuten", u"WebHP", u"WebCAST"}) {
    EXPECT_TRUE(menu->Enabled(menu->IndexOf(QString::fromUtf16(key))))
        << QString::fromUtf16(key).toStdString();
  }
  Member()->findChild<QPushButton*>(u"cmdWebPage"_s)->click();
  // The actions are triggered directly, which does not close the popup, so it is closed by hand
  // afterwards.
  menu->Action(menu->IndexOf(u"WebMember"_s))->trigger();
  menu->Action(menu->IndexOf(u"WebHP"_s))->trigger();
  menu->Menu(menu->IndexOf(u"Web"_s))->close();
  // The venue appears as two digits in jcd and the day as yyyymmdd in hd.
  EXPECT_EQ(opened_, (QStringList{basMenu::GetSiteAddress(basMenu::kSiteOfficial) +
                                      u"/owpc/pc/race/raceindex?jcd=01&hd=20140501"_s,
                                  basMenu::GetLinkUrl(u"LinkHP01"_s)}));
}

}  // namespace
