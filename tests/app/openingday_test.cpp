// The first windows of a database that ends before today (a past year
// filled in): the meeting list, the rankings, the analysis and the
// prediction search open on the newest day the database holds, and the
// status bar says so; on a day with races they open on today. The back-test
// opens on the newest day with results, or on the period last chosen.
#include <QDateEdit>
#include <QStatusBar>

#include "common/basRegistry.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace {

using namespace Qt::StringLiterals;

// A view, the command that opens it and what its pickers show, as days back
// from the day it opens on (-1: six months back and a day on).
struct ViewCase {
  const char* name;
  const char16_t* key;
  const char16_t* tag;
  std::vector<std::pair<const char16_t*, int>> pickers;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// The database's last day of races, and the clock's today.
struct ClockCase {
  const char* name;
  QDate today;
  QDate opens;   // the day the views open on
  bool message;  // the status bar says so
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// The main window over a race database holding a meeting at 戸田 from
// 2024-12-26 to 2024-12-31 (its races added by the test), the clock at 9:00
// on `today`.
class TodaMeetingTest : public MainWindowTest {
 protected:
  void SetUpDay(QDate today) {
    MainWindowTest::SetUp();
    raceschema::CreateTables(tdb_.Db());
    clsDBObject(tdb_.Db()).UpdateDBVersion();
    basData::RaceDatabase = tdb_.Db();
    rows_.Meeting(1001, 2, first_, 6, {{u"開催名"_s, u"戸田年末特選"_s}});
    vt::SetClock([today] { return QDateTime(today, QTime(9, 0)); });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    vt::SetClock({});
    basData::RaceDatabase = vt::Database();
  }

  const double first_ = vt::ToSerial(2024, 12, 26);
  testing_db::TempDatabase tdb_;
  testing_race::RaceRows rows_{tdb_.Db()};
};

class OpeningDayTest : public TodaMeetingTest,
                       public testing::WithParamInterface<std::tuple<ViewCase, ClockCase>> {
 protected:
  void SetUp() override {
    SetUpDay(std::get<1>(GetParam()).today);
    // The last day held is 12-31; no races on 12-30.
    for (int d : {0, 1, 2, 3, 5}) rows_.Race(first_ + d, 2, 1);
  }
};

TEST_P(OpeningDayTest, TheViewOpensOnTheNewestDayHeld) {
  const ViewCase& view = std::get<0>(GetParam());
  const ClockCase& clock = std::get<1>(GetParam());
  OpenMain();
  main_->ExecuteMenu(QString::fromUtf16(view.key));
  ChildForm* form = ChildForm::FindByTag(QString::fromUtf16(view.tag));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  for (const auto& [name, back] : view.pickers) {
    auto* picker = form->findChild<QDateEdit*>(QString::fromUtf16(name));
    ASSERT_NE(picker, nullptr) << QString::fromUtf16(name).toStdString();
    const QDate want = back < 0 ? clock.opens.addMonths(-6).addDays(1) : clock.opens.addDays(-back);
    EXPECT_EQ(picker->date(), want) << QString::fromUtf16(name).toStdString();
  }
  const QString message = main_->statusBar()->currentMessage();
  if (clock.message) {
    EXPECT_EQ(message, u"本日のレースがないため、データベースの最新日 ("_s +
                           clock.opens.toString(u"yyyy/MM/dd"_s) + u") を表示しています。"_s);
  } else {
    EXPECT_EQ(message, QString());
  }
}

class BacktestPeriodTest : public TodaMeetingTest {
 protected:
  void SetUp() override {
    // Today is 12-31: the results are in up to 12-29; today's races and
    // 12-30's are held without them.
    SetUpDay(QDate(2024, 12, 31));
    for (int d : {0, 1, 2, 3}) rows_.Race(first_ + d, 2, 1, {{u"競走成績"_s, true}});
    for (int d : {4, 5}) rows_.Race(first_ + d, 2, 1, {{u"競走成績"_s, false}});
  }
  // The back-test window opened from the menu: its period.
  std::pair<QDate, QDate> OpenedPeriod() {
    main_->ExecuteMenu(u"ShukeiYoso"_s);
    ChildForm* form = ChildForm::FindByTag(u"frmAccount"_s);
    if (form == nullptr) return {};
    return {form->findChild<QDateEdit*>(u"dtpKikan1"_s)->date(), form->findChild<QDateEdit*>(u"dtpKikan2"_s)->date()};
  }
};

TEST_F(BacktestPeriodTest, OpensOnTheNewestDayWithResultsThenOnThePeriodChosen) {
  OpenMain();
  EXPECT_EQ(OpenedPeriod(), std::pair(QDate(2024, 12, 29), QDate(2024, 12, 29)));
  // The user chooses a period and closes the window; it opens on it again
  // (the period is in the settings store).
  ChildForm* form = ChildForm::FindByTag(u"frmAccount"_s);
  form->findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(QDate(2024, 12, 26));
  form->findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(QDate(2024, 12, 28));
  form->Unload();
  EXPECT_EQ(OpenedPeriod(), std::pair(QDate(2024, 12, 26), QDate(2024, 12, 28)));
  EXPECT_EQ(basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, u"BacktestTo"_s,
                                      QString())
                .toString(),
            u"2024/12/28"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Views, OpeningDayTest,
    testing::Combine(
        testing::Values(
            ViewCase{"MeetingList", u"ViewRace", u"frmKaisaiList", {{u"dtpDate", 0}}},
            ViewCase{"RacerRanking",
                     u"ShukeiSenshu",
                     u"frmRacerRancking",
                     {{u"dtpKikan1", -1}, {u"dtpKikan2", 0}}},
            ViewCase{"MotorRanking", u"ShukeiMotor", u"frmMotorRancking", {{u"dtpKikan2", 0}}},
            ViewCase{"Analysis", u"ShukeiData", u"frmAnalyze", {{u"dtpKikan1", -1}, {u"dtpKikan2", 0}}},
            ViewCase{"PredictionSearch", u"ShukeiChoice", u"frmChoice", {{u"dtpDate", 0}}}),
        testing::Values(ClockCase{"DatabaseEndsBeforeToday", QDate(2026, 12, 14), QDate(2024, 12, 31), true},
                        ClockCase{"TodayWithoutRacesBetweenDaysHeld", QDate(2024, 12, 30),
                                  QDate(2024, 12, 29), true},
                        ClockCase{"TodayBeforeEveryDayHeld", QDate(2024, 12, 1), QDate(2024, 12, 1), false},
                        ClockCase{"TodayHasRaces", QDate(2024, 12, 31), QDate(2024, 12, 31), false})),
    [](const testing::TestParamInfo<std::tuple<ViewCase, ClockCase>>& p) {
      return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
    });

}  // namespace
