// The race card's data: the entrant query chosen by the day's results
// status, the failures of a load, and the course statistics of the six
// racers.

#include "racecard/shusohyodata.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "common/basFunction.h"
#include "platform/vberror.h"
#include "racecard/racecard_fixture.h"

namespace testing_racecard {
namespace {

using shusohyo::CourseShukeiData;
using testing_db::ErrorOf;

// ---------------------------------------------------------------- queries

struct QueryCase {
  const char* what;
  vt::Variant status;  // 競走成績内容 of the race day
  bool statusRow;      // false: the day has no Ｔ登録レース情報 row
  QString query;
  QString boats;  // the entrant rows read
};
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.what; }

class EntrantQuery : public RaceCardTest, public testing::WithParamInterface<QueryCase> {};

// Boats 1..3 run; only boats 1 and 2 have pre-race reference rows.
TEST_P(EntrantQuery, FollowsTheResultsStatusOfTheDay) {
  const QueryCase& c = GetParam();
  const qint32 race = TheRace();
  for (int b = 1; b <= 3; ++b) rows_.Entrant(race, b, 4000 + b);
  rows_.InputReference(race, 1);
  rows_.InputReference(race, 2);
  if (c.statusRow) {
    Status(kDay + 2, c.status);
  } else {
    db().Execute(u"DELETE * FROM Ｔ登録レース情報"_s);
  }

  EXPECT_EQ(shusohyo::ShusohyoQueryName(db(), kDay + 2), c.query);
  shusohyo::ShusohyoData data;
  data.OpenRaceData(race);
  QStringList boats;
  for (vt::Recordset& rs = data.rsShusohyo; !rs.Eof(); rs.MoveNext()) {
    boats << rs.Fields(u"艇番"_s).Value().toString();
  }
  EXPECT_EQ(boats.join(u' '), c.boats);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntrantQuery,
    testing::Values(QueryCase{"results complete", 2, true, u"Ｑ出走表"_s, u"1 2 3"_s},
                    QueryCase{"early-edition results", 1, true, u"Ｑ確定前出走表"_s, u"1 2"_s},
                    QueryCase{"no results", 0, true, u"Ｑ確定前出走表"_s, u"1 2"_s},
                    QueryCase{"status null", vt::null, true, u"Ｑ確定前出走表"_s, u"1 2"_s},
                    QueryCase{"no status row for the day", {}, false, u"Ｑ確定前出走表"_s, u"1 2"_s}));

// ---------------------------------------------------------------- failures

TEST_F(RaceCardTest, ARaceIdWithoutARaceRowRaisesAtTheFirstRead) {
  Meeting(1001, kJyo, kDay);
  const qint32 missing = basFunction::MakeRaceID(kDay, kJyo, 7);
  rows_.Entrant(missing, 1, 4001);

  shusohyo::ShusohyoData data;
  data.OpenRaceData(missing);
  EXPECT_EQ(ErrorOf([&] { shusohyo::ShowKaisaiRace(grids_.grdKaisai, grids_.grdRace, data, state_); }),
            vt::ErrDbNoCurrentRecord);
}

TEST_F(RaceCardTest, ARaceWithoutEntrantRowsRaises) {
  const qint32 race = TheRace();
  EXPECT_EQ(ErrorOf([&] { Load(race); }), vt::ErrDbNoCurrentRecord);
}

TEST_F(RaceCardTest, EntrantsWithoutReferenceRowsBeforeTheResultsRaise) {
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001);
  Status(kDay + 2, 1);
  EXPECT_EQ(ErrorOf([&] { Load(race); }), vt::ErrDbNoCurrentRecord);
}

TEST_F(RaceCardTest, AFailedOpenLeavesNothingOpen) {
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001);
  db().DeleteQueryDef(u"Ｑ早見"_s);

  shusohyo::ShusohyoData data;
  EXPECT_EQ(ErrorOf([&] { data.OpenRaceData(race); }), vt::ErrDbNotInCollection);
  EXPECT_FALSE(data.IsOpen());
  EXPECT_TRUE(data.rsShusohyo.IsNothing());
  EXPECT_TRUE(data.qdfShusohyo.IsNothing());
}

// ---------------------------------------------------------------- course statistics

std::string Show(const CourseShukeiData& s) {
  std::ostringstream os;
  os << s.ShussoKaisu << ' ' << s.Chaku1Kaisu << ' ' << s.Chaku2Kaisu << ' ' << s.Chaku3Kaisu << " |";
  for (qint32 n : s.CourseKaisu) os << ' ' << n;
  os << " |";
  for (qint32 n : s.TeibanCourseKaisu) os << ' ' << n;
  return os.str();
}

// A start of `intSenshuID` in boat `intTeiban` of another race, with its
// finish (着順 and finish points; 0 points for none) and entry course.
void Start(testing_race::RaceRows& rows, double datDate, int intJyo, int intRNumber, int intSenshuID,
           int intTeiban, int intChakujun, int intCourse) {
  Fields f = {{u"進入コース"_s, intCourse}};
  if (intChakujun > 0) {
    f.push_back({u"着順"_s, intChakujun});
    f.push_back({u"選手着順点"_s, 11 - intChakujun});
  }
  rows.Entrant(basFunction::MakeRaceID(datDate, intJyo, intRNumber), intTeiban, intSenshuID, f);
}

// The race is on day 3 of the meeting at venue 4 that began on 2024-05-10;
// the statistics period starts on 2023-12-01.
TEST_F(RaceCardTest, CourseStatisticsCountThePeriodBeforeTheMeeting) {
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4003);  // no races at all
  rows_.Entrant(race, 2, 4001);
  rows_.Entrant(race, 5, 4002);

  const double d = kDay;
  // 4001: counted
  Start(rows_, d - 20, kJyo, 1, 4001, 2, 1, 2);                  // the meeting before, same venue
  Start(rows_, d + 1, 12, 3, 4001, 1, 2, 1);                     // another venue during this meeting
  Start(rows_, vt::ToSerial(2023, 12, 1), 5, 1, 4001, 2, 3, 2);  // the period's first day
  Start(rows_, d - 30, 6, 4, 4001, 4, 0, 3);                     // a course entry without a finish
  // 4001: not counted
  Start(rows_, d, kJyo, 2, 4001, 2, 1, 2);                        // this meeting
  Start(rows_, d + 2, 12, 1, 4001, 2, 1, 2);                      // the race day itself
  Start(rows_, vt::ToSerial(2023, 11, 30), 5, 1, 4001, 2, 1, 2);  // before the period
  // 4002
  Start(rows_, d - 40, 7, 1, 4002, 5, 1, 5);
  Start(rows_, d - 39, 7, 1, 4002, 5, 4, 6);
  Start(rows_, d - 38, 7, 1, 4002, 3, 2, 3);

  Load(race);
  EXPECT_EQ(Show(state_.CourseShukei[0]), "0 0 0 0 | 0 0 0 0 0 0 | 0 0 0 0 0 0");
  EXPECT_EQ(Show(state_.CourseShukei[1]), "3 1 1 1 | 1 2 1 0 0 0 | 0 2 0 0 0 0");
  EXPECT_EQ(Show(state_.CourseShukei[4]), "3 1 1 0 | 0 0 1 0 1 1 | 0 0 0 0 1 1");
  for (size_t i : {2u, 3u, 5u}) EXPECT_EQ(Show(state_.CourseShukei[i]), Show(CourseShukeiData{}));
}

struct PeriodCase {
  const char* what;
  double datShonichi;
  double datFrom;  // the first day of the statistics period
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.what; }

class CoursePeriod : public RaceCardTest, public testing::WithParamInterface<PeriodCase> {};

TEST_P(CoursePeriod, StartsOnTheFirstOfTheMonthFiveMonthsBefore) {
  const PeriodCase& c = GetParam();
  Meeting(1001, kJyo, c.datShonichi);
  const qint32 race = rows_.Race(c.datShonichi, kJyo, 1);
  rows_.Entrant(race, 1, 4001);
  Start(rows_, c.datFrom - 1, 5, 1, 4001, 1, 1, 1);
  Start(rows_, c.datFrom, 5, 1, 4001, 1, 2, 1);

  Load(race);
  EXPECT_EQ(state_.CourseShukei[0].ShussoKaisu, 1);
  EXPECT_EQ(state_.CourseShukei[0].Chaku2Kaisu, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoursePeriod,
    testing::Values(PeriodCase{"July meeting", vt::ToSerial(2020, 7, 15), vt::ToSerial(2020, 2, 1)},
                    PeriodCase{"January meeting", vt::ToSerial(2021, 1, 5), vt::ToSerial(2020, 8, 1)}));

}  // namespace
}  // namespace testing_racecard
