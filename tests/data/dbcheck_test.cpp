// The database check: the colour of each import status, the pages and their
// limits, and the dialog's calendar on the offscreen platform with the
// clock pinned.
#include "data/dbcheck.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/frmDBCheck.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

using namespace Qt::StringLiterals;

namespace {

using dbcheck::Page;

// --- Colours of the status rows ----------------------------------------------

struct ColorCase {
  const char* name;
  // The three columns of a race day's import status, as RaceStatus below stores them. They are
  // variants because a column can be null.
  vt::Variant check, bangumi, seiseki;
  vt::OleColor color;
};
// Prints the case's name on failure. The suites in this file have no name generator, so the tests
// themselves are only numbered, from Cases/0 on.
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class RaceDayColorTest : public testing::TestWithParam<ColorCase> {};

// The check code decides first: 2 is broken off whatever the contents say, and a code other than 1
// or 2 gives 0. For code 1, results come before cards, and 2 stands for the full contents, 1 for
// the early ones. So (1, 2, 1) shows early results although the cards are complete.
TEST_P(RaceDayColorTest, FollowsTheConditionsInTheirOrder) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(dbcheck::RaceDayColor(c.check, c.bangumi, c.seiseki), c.color);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaceDayColorTest,
                         testing::Values(ColorCase{"results", 1, 2, 2, dbcheck::kColorResults},
                                         ColorCase{"early results", 1, 2, 1, dbcheck::kColorEarlyResults},
                                         ColorCase{"cards", 1, 2, 0, dbcheck::kColorCards},
                                         ColorCase{"early cards", 1, 1, 0, dbcheck::kColorEarlyCards},
                                         ColorCase{"cards, results unknown", 1, 2, vt::null,
                                                   dbcheck::kColorCards},
                                         ColorCase{"imported without contents", 1, 0, 0, 0},
                                         ColorCase{"imported, nothing known", 1, vt::null, vt::null, 0},
                                         ColorCase{"broken off", 2, 2, 2, dbcheck::kColorBroken},
                                         ColorCase{"another code", 3, 2, 2, 0}));

// Months and terms have only the check code to go by. Null counts like 0, so a missing status and
// an unknown one look the same.
TEST(MonthTermColor, ImportedBrokenOffOrWhite) {
  EXPECT_EQ(dbcheck::MonthTermColor(1), dbcheck::kColorImported);
  EXPECT_EQ(dbcheck::MonthTermColor(2), dbcheck::kColorBroken);
  EXPECT_EQ(dbcheck::MonthTermColor(0), dbcheck::kColorNone);
  EXPECT_EQ(dbcheck::MonthTermColor(vt::null), dbcheck::kColorNone);
}

// --- Pages -------------------------------------------------------------------

struct LatestCase {
  const char* name;
  dbcheck::Kind kind;
  // Today's date, turned into a day serial in the test.
  int y, m, d;  // today
  // Race pages are a year and a month; the other kinds have one page per year, with month 0.
  Page latest;
};
void PrintTo(const LatestCase& c, std::ostream* os) { *os << c.name; }

class LatestPageTest : public testing::TestWithParam<LatestCase> {};

// Only race pages look ahead: on 31 May the latest is June, and on 31 December it is January of
// the next year. The yearly kinds stay on the current year even then. 2100 is divisible by 100 but
// not by 400, so its 28 February is already the last day of the month.
TEST_P(LatestPageTest, IsTodaysMonthOrTheNextOneOnTheLastDay) {
  const LatestCase& c = GetParam();
  EXPECT_EQ(dbcheck::LatestPage(c.kind, vt::ToSerial(c.y, c.m, c.d)), c.latest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LatestPageTest,
    testing::Values(LatestCase{"mid-month", dbcheck::kRace, 2024, 5, 30, {2024, 5}},
                    LatestCase{"last day", dbcheck::kRace, 2024, 5, 31, {2024, 6}},
                    LatestCase{"New Year's Eve", dbcheck::kRace, 2024, 12, 31, {2025, 1}},
                    LatestCase{"leap day", dbcheck::kRace, 2024, 2, 29, {2024, 3}},
                    LatestCase{"not a leap day", dbcheck::kRace, 2100, 2, 28, {2100, 3}},
                    LatestCase{"months on New Year's Eve", dbcheck::kKaisai, 2024, 12, 31, {2024, 0}},
                    LatestCase{"terms", dbcheck::kSenshu, 2024, 12, 31, {2024, 0}}));

// Stepping by month carries into the year, while a yearly page keeps month 0 and moves by one
// year.
TEST(DbCheckPages, StepAcrossTheYearAndStopAtTheEarliest) {
  EXPECT_EQ(dbcheck::StepPage(dbcheck::kRace, {2024, 1}, -1), (Page{2023, 12}));
  EXPECT_EQ(dbcheck::StepPage(dbcheck::kRace, {2023, 12}, 1), (Page{2024, 1}));
  EXPECT_EQ(dbcheck::StepPage(dbcheck::kKaisai, {2024, 0}, -1), (Page{2023, 0}));
  EXPECT_EQ(dbcheck::EarliestPage(dbcheck::kRace), (Page{1998, 1}));
  EXPECT_EQ(dbcheck::EarliestPage(dbcheck::kKaisai), (Page{1998, 0}));
  EXPECT_EQ(dbcheck::EarliestPage(dbcheck::kSenshu), (Page{1997, 0}));
  // The year outweighs the month: December 2023 comes before January 2024 although 12 is greater
  // than 1.
  EXPECT_LT(dbcheck::ComparePages({2023, 12}, {2024, 1}), 0);
  EXPECT_EQ(dbcheck::ComparePages({2024, 1}, {2024, 1}), 0);
}

// --- The dialog --------------------------------------------------------------

class DBCheckWindowTest : public testing::Test {
 protected:
  // The tables must exist before the version update works on them, and the global handle must be
  // set before a dialog opens, as the dialog is not given a database.
  void SetUp() override {
    raceschema::CreateTables(tdb_.Db());
    clsDBObject(tdb_.Db()).UpdateDBVersion();
    basData::RaceDatabase = tdb_.Db();
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return vbOK;
    });
  }
  // Clock, message hook and database are global, so they are put back for the tests that follow.
  // The hook also points to this fixture.
  void TearDown() override {
    vt::SetClock({});
    frmMsgBox::SetHook({});
    basData::RaceDatabase = vt::Database();
  }
  // Must come before Open, because the dialog takes its first page and its limit from today. The
  // date parts are copied into the clock, which outlives this call. Noon gives today a time of
  // day, which must not disturb the day arithmetic.
  static void PinToday(int y, int m, int d) {
    vt::SetClock([=] { return QDateTime(QDate(y, m, d), QTime(12, 0)); });
  }
  // Adds the status row of one race day; a day without such a row counts as never imported.
  void RaceStatus(int y, int m, int d, const vt::Variant& check, const vt::Variant& bangumi,
                  const vt::Variant& seiseki) {
    testing_race::AddRow(tdb_.Db(), u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(vt::ToSerial(y, m, d))},
                          {u"チェックコード"_s, check},
                          {u"番組表内容"_s, bangumi},
                          {u"競走成績内容"_s, seiseki}});
  }
  // Opens the dialog (not modal) and gives its grid.
  vt::FlexGrid& Open() {
    // Replaces any earlier dialog, so a grid reference is good only until the next call. Using
    // show instead of exec returns at once and lets the test press the buttons.
    dlg_ = std::make_unique<frmDBCheck>(nullptr);
    dlg_->show();
    return *dlg_->findChild<vt::FlexGrid*>(u"grdCheck"_s);
  }
  // The name must be that of an existing button, as the pointer is used without a check.
  QPushButton& Button(const QString& name) { return *dlg_->findChild<QPushButton*>(name); }
  // The grid gives colours only for its current cell, so this moves the selection and leaves it
  // there. A colour read right afterwards belongs to the same cell.
  vt::OleColor Back(vt::FlexGrid& g, int r, int c) {
    g.Select(r, c);
    return g.CellBackColor();
  }
  // Texts of a grid row, joined by "|".
  static QString RowText(vt::FlexGrid& g, int r) {
    QStringList cells;
    for (int c = 0; c < g.Cols(); ++c) cells << g.TextMatrix(r, c);
    return cells.join(u'|');
  }

  // Declared before the dialog and so destroyed after it: the database file outlasts the window
  // that reads it.
  testing_db::TempDatabase tdb_;
  std::unique_ptr<frmDBCheck> dlg_;
  QStringList messages_;
};

// Although June is already the latest page on this day, the dialog opens on May, today's month.
TEST_F(DBCheckWindowTest, RaceDaysOfTheMonthWithTheirStatusColours) {
  PinToday(2024, 5, 31);
  // One day for each possible colour, so that a mix-up of two of them shows.
  RaceStatus(2024, 5, 1, 1, 2, 2);
  RaceStatus(2024, 5, 2, 1, 2, 1);
  RaceStatus(2024, 5, 17, 1, 2, 0);
  RaceStatus(2024, 5, 18, 1, 1, 0);
  RaceStatus(2024, 5, 25, 2, 1, 0);
  RaceStatus(2024, 5, 31, 1, 0, 0);
  RaceStatus(2024, 4, 30, 1, 2, 2);  // another month
  vt::FlexGrid& g = Open();

  // 1 May 2024 is a Wednesday: five week rows under the title and weekdays.
  EXPECT_EQ(g.Rows(), 7);
  // The title stands in every column of its row, so the joined text repeats it seven times.
  EXPECT_EQ(RowText(g, 0), u"2024年05月|2024年05月|2024年05月|2024年05月|2024年05月|2024年05月|2024年05月"_s);
  EXPECT_EQ(RowText(g, 1), u"日|月|火|水|木|金|土"_s);
  EXPECT_EQ(Back(g, 1, 0), dbcheck::kColorHeader);
  // Reads the cell that Back selected on the line before.
  EXPECT_EQ(g.CellForeColor(), vt::Rgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(RowText(g, 2), u"||| 1| 2| 3| 4"_s);
  EXPECT_EQ(RowText(g, 6), u"26|27|28|29|30|31|"_s);

  // With Wednesday as column 3, day d lies at position 3 + d - 1, counted in sevens from row 2.
  // The 17th is at 19, two full weeks and 5: row 4, column 5.
  EXPECT_EQ(Back(g, 2, 3), dbcheck::kColorResults);       // 1st
  EXPECT_EQ(Back(g, 2, 4), dbcheck::kColorEarlyResults);  // 2nd
  EXPECT_EQ(Back(g, 4, 5), dbcheck::kColorCards);         // 17th
  EXPECT_EQ(Back(g, 4, 6), dbcheck::kColorEarlyCards);    // 18th
  EXPECT_EQ(Back(g, 5, 6), dbcheck::kColorBroken);        // 25th
  EXPECT_EQ(Back(g, 6, 5), vt::OleColor{0});              // 31st: imported, no contents
  EXPECT_EQ(Back(g, 2, 5), dbcheck::kColorNone);          // 3rd: no status row
  // Blank cells get 0, unlike days of the month without a status, which get kColorNone.
  EXPECT_EQ(Back(g, 2, 0), vt::OleColor{0});              // before the 1st

  // On the last day of May, June's race cards may be there: ">" once.
  EXPECT_TRUE(Button(u"cmdNext"_s).isEnabled());
  EXPECT_TRUE(Button(u"cmdPrevios"_s).isEnabled());
  Button(u"cmdNext"_s).click();
  EXPECT_EQ(g.TextMatrix(0, 0), u"2024年06月"_s);
  EXPECT_FALSE(Button(u"cmdNext"_s).isEnabled());
  // Two steps back from June, over May to April.
  Button(u"cmdPrevios"_s).click();
  Button(u"cmdPrevios"_s).click();
  EXPECT_EQ(g.TextMatrix(0, 0), u"2024年04月"_s);
  // April 2024 starts on a Monday, column 1, so the 30th is at position 30: four weeks and 2, row
  // 6, column 2.
  EXPECT_EQ(Back(g, 6, 2), dbcheck::kColorResults);  // 30 April, a Tuesday
  EXPECT_TRUE(messages_.isEmpty());
}

// Six blank cells and 31 days make 37, more than the 35 of five weeks. With the title and the
// weekdays that gives eight rows.
TEST_F(DBCheckWindowTest, AMonthFromSaturdayWithThirtyOneDaysHasSixWeekRows) {
  PinToday(2020, 8, 15);  // 1 August 2020 is a Saturday
  vt::FlexGrid& g = Open();
  EXPECT_EQ(g.Rows(), 8);
  EXPECT_EQ(RowText(g, 2), u"|||||| 1"_s);
  EXPECT_EQ(RowText(g, 7), u"30|31|||||"_s);
  EXPECT_FALSE(Button(u"cmdNext"_s).isEnabled());
}

// February is one step above the earliest race page, so a single click reaches the limit and
// disables the button.
TEST_F(DBCheckWindowTest, FirstRacePageStopsGoingBack) {
  PinToday(1998, 2, 10);
  vt::FlexGrid& g = Open();
  Button(u"cmdPrevios"_s).click();
  EXPECT_EQ(g.TextMatrix(0, 0), u"1998年01月"_s);
  EXPECT_FALSE(Button(u"cmdPrevios"_s).isEnabled());
  EXPECT_TRUE(Button(u"cmdNext"_s).isEnabled());
}

TEST_F(DBCheckWindowTest, MeetingMonthsOfTheYear) {
  PinToday(2024, 5, 31);
  // July gets a row whose code is neither imported nor broken off; it must look like a month
  // without a row.
  for (const auto& [m, check] : std::vector<std::pair<int, int>>{{1, 1}, {5, 2}, {12, 1}, {7, 0}}) {
    testing_race::AddRow(tdb_.Db(), u"Ｔ登録開催情報"_s,
                         {{u"年"_s, 2024}, {u"月"_s, m}, {u"チェックコード"_s, check}});
  }
  // Belongs to the year before and must appear only after going back.
  testing_race::AddRow(tdb_.Db(), u"Ｔ登録開催情報"_s,
                       {{u"年"_s, 2023}, {u"月"_s, 2}, {u"チェックコード"_s, 1}});
  vt::FlexGrid& g = Open();
  // Changing the selection is enough to reload the grid; no button is pressed.
  dlg_->findChild<QComboBox*>(u"cboFile"_s)->setCurrentIndex(1);

  EXPECT_EQ(g.Rows(), 5);
  EXPECT_EQ(g.Cols(), 3);
  EXPECT_EQ(RowText(g, 0), u"2024年|2024年|2024年"_s);
  EXPECT_EQ(RowText(g, 1), u" 1月| 2月| 3月"_s);
  EXPECT_EQ(RowText(g, 4), u"10月|11月|12月"_s);
  EXPECT_EQ(Back(g, 1, 0), dbcheck::kColorImported);
  EXPECT_EQ(Back(g, 1, 1), dbcheck::kColorNone);
  // Months run three to a row below the title: May is the fifth, so one full row and 1 put it at
  // row 2, column 1.
  EXPECT_EQ(Back(g, 2, 1), dbcheck::kColorBroken);    // May
  EXPECT_EQ(Back(g, 3, 0), dbcheck::kColorNone);      // July, another code
  EXPECT_EQ(Back(g, 4, 2), dbcheck::kColorImported);  // December
  EXPECT_FALSE(Button(u"cmdNext"_s).isEnabled());
  // This kind has fewer colours, so its legend is shorter. Visibility is asked relative to the
  // dialog, which leaves out whether the dialog itself is on screen.
  EXPECT_TRUE(dlg_->findChild<QLabel*>(u"lblColor2"_s)->isVisibleTo(dlg_.get()));
  EXPECT_FALSE(dlg_->findChild<QLabel*>(u"lblColor3"_s)->isVisibleTo(dlg_.get()));
  EXPECT_EQ(dlg_->findChild<QLabel*>(u"lblColor1"_s)->text(), u"インポート済み"_s);

  Button(u"cmdPrevios"_s).click();
  EXPECT_EQ(g.TextMatrix(0, 0), u"2023年"_s);
  // February 2023, the second month: row 1, column 1.
  EXPECT_EQ(Back(g, 1, 1), dbcheck::kColorImported);
  EXPECT_TRUE(Button(u"cmdNext"_s).isEnabled());
}

// Each term has one row below the title, so the term number is also the grid row.
TEST_F(DBCheckWindowTest, RacerTermsOfTheYear) {
  PinToday(2024, 5, 31);
  testing_race::AddRow(tdb_.Db(), u"Ｔ登録選手情報"_s,
                       {{u"年"_s, 2024}, {u"期"_s, 1}, {u"チェックコード"_s, 1}});
  testing_race::AddRow(tdb_.Db(), u"Ｔ登録選手情報"_s,
                       {{u"年"_s, 2024}, {u"期"_s, 2}, {u"チェックコード"_s, 2}});
  vt::FlexGrid& g = Open();
  dlg_->findChild<QComboBox*>(u"cboFile"_s)->setCurrentIndex(2);

  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.TextMatrix(0, 0), u"2024年"_s);
  // The label also names the half year in which the results are used, one half later: those of the
  // second half of 2024 serve the first half of 2025.
  EXPECT_EQ(g.TextMatrix(1, 0), u"前期成績 (2024年後期用）"_s);
  EXPECT_EQ(g.TextMatrix(2, 0), u"後期成績 (2025年前期用）"_s);
  EXPECT_EQ(Back(g, 1, 0), dbcheck::kColorImported);
  EXPECT_EQ(Back(g, 2, 0), dbcheck::kColorBroken);
}

TEST_F(DBCheckWindowTest, AFailingKindIsReportedAndClosesOnlyTheDialog) {
  PinToday(2024, 5, 31);
  // Only the meeting page needs this query. The dialog therefore still opens on the race page, and
  // the failure comes with the change of kind.
  tdb_.Db().DeleteQueryDef(u"Ｑ登録開催情報"_s);
  Open();
  dlg_->findChild<QComboBox*>(u"cboFile"_s)->setCurrentIndex(1);
  ASSERT_EQ(messages_.size(), 1);
  // The fixture still owns the closed dialog, so its state and result can be read. The error ends
  // in one message and doesn't reach the test as an exception.
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(dlg_->result(), QDialog::Rejected);
}

}  // namespace
