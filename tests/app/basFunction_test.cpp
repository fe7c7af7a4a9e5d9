/*
 * Checks the rounding, race-number, term and date helpers of basFunction against fixed values. A
 * race number packs a day serial, a two-digit venue and a two-digit race into one integer, and the
 * tests build, split, format and range such numbers. The term tests rest on half-years that begin
 * on 1 May and 1 November. Each test stands alone and passes dates as day serials, either literal
 * or from vt::ToSerial.
 */
#include "app/common/basFunction.h"

#include <gtest/gtest.h>

#include "platform/dayserial.h"
#include "platform/vberror.h"

namespace {

using basFunction::RoundOff;

struct RoundCase {
  double value;
  double expected;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value; }
class RoundOffTest : public testing::TestWithParam<RoundCase> {};
TEST_P(RoundOffTest, RoundsHalfUpOnTheDecimalValue) {
  EXPECT_EQ(RoundOff(GetParam().value), GetParam().expected) << GetParam().value;
}
// In binary 1.005 * 100 falls just below 100.5, yet 101 is expected, so plain floor(x + 0.5) would
// not do. Halves go upwards, not away from zero: -2.5 gives -2.
INSTANTIATE_TEST_SUITE_P(Cases, RoundOffTest,
                         testing::Values(RoundCase{1.005 * 100, 101}, RoundCase{2.5, 3},
                                         RoundCase{-2.5, -2}, RoundCase{-2.6, -3}, RoundCase{0.5, 1},
                                         RoundCase{0.49999, 0}, RoundCase{-0.5, 0},
                                         RoundCase{123456.5, 123457}, RoundCase{0.1 * 3 * 10, 3}));

TEST(RoundOffTest, NullStaysNull) {
  EXPECT_TRUE(RoundOff(vt::Nullable<double>(vt::null)).isNull());
  EXPECT_EQ(RoundOff(vt::Nullable<double>(2.5)).value(), 3);
}

TEST(RaceIdTest, FormatRaceID) {
  const double d = vt::ToSerial(2024, 1, 2);
  EXPECT_EQ(basFunction::FormatRaceID(basFunction::MakeRaceID(d, 12, 11)),
            QStringLiteral("2024年01月02日 住之江 11R"));
  EXPECT_EQ(basFunction::FormatRaceID(32874 * 10000 + 101), QStringLiteral("1990年01月01日 桐生 1R"));
  // Venue 0 has no name, so the spaces on both sides of it remain.
  EXPECT_EQ(basFunction::FormatRaceID(32874 * 10000 + 1), QStringLiteral("1990年01月01日  1R"));
}

TEST(RaceIdTest, SplitsBothWays) {
  const qint32 id = basFunction::MakeRaceID(45293, 12, 11);
  // 45293 * 10000 + 12 * 100 + 11.
  EXPECT_EQ(id, 452931211);
  EXPECT_EQ(basFunction::RaceIDDate(id), 45293);
  EXPECT_EQ(basFunction::RaceIDJyo(id), 12);
  EXPECT_EQ(basFunction::RaceIDRace(id), 11);
}

TEST(RaceIdTest, DayRangeRoundsTheTimeOfDay) {
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293), 452930000);
  EXPECT_EQ(basFunction::GetRaceIDTo(45293), 452939999);
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293.75), 452940000);  // 18:00: next day
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293.5), 452940000);   // noon: to the even day
  // A half day goes to the even serial: 45293.5 and 45294.5 both become 45294.
  EXPECT_EQ(basFunction::GetRaceIDFrom(45294.5), 452940000);
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293.25), 452930000);
  EXPECT_EQ(basFunction::MakeRaceIDWhere(45293, 45293),
            QStringLiteral("(Ｔレース.レースＩＤ Between 452930000 And 452939999)"));
}

TEST(RaceIdTest, DayBeyondTheRangeOverflows) {
  try {
    // 300000 * 10000 is 3,000,000,000, above the 32-bit limit of 2,147,483,647.
    basFunction::GetRaceIDFrom(300000);
    FAIL() << "no overflow";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrOverflow);
  }
}

TEST(TermTest, GetKiOfDate) {
  struct {
    // The year is that of the term, not the calendar: November 2024 already belongs to term 1 of
    // 2025.
    int y, m, d, year, ki;
  } cases[] = {{2024, 4, 30, 2024, 1}, {2024, 5, 1, 2024, 2}, {2024, 10, 31, 2024, 2},
               {2024, 11, 1, 2025, 1}, {2024, 1, 1, 2024, 1}};
  for (auto c : cases) {
    int y = 0, k = 0;
    basFunction::GetKiOfDate(y, k, vt::ToSerial(c.y, c.m, c.d));
    EXPECT_EQ(y, c.year) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(k, c.ki) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(TermTest, GetKiStartDateAndDataStartMonth) {
  EXPECT_EQ(basFunction::GetKiStartDate(vt::ToSerial(2024, 11, 1)), vt::ToSerial(2024, 11, 1));
  EXPECT_EQ(basFunction::GetKiStartDate(vt::ToSerial(2024, 3, 15)), vt::ToSerial(2023, 11, 1));
  // The time of day is dropped here, not rounded as in GetRaceIDFrom; rounding would give 1
  // November and the next term.
  EXPECT_EQ(basFunction::GetKiStartDate(vt::ToSerial(2024, 10, 31) + 0.9), vt::ToSerial(2024, 5, 1));
  EXPECT_EQ(basFunction::GetDataStartMonth(vt::ToSerial(2024, 7, 31)), vt::ToSerial(2024, 2, 1));
  // The first of the month five months back, across the year end: March 2024 gives October 2023.
  EXPECT_EQ(basFunction::GetDataStartMonth(vt::ToSerial(2024, 3, 10)), vt::ToSerial(2023, 10, 1));
}

TEST(DateTest, DaysInMonthAndAge) {
  EXPECT_EQ(basFunction::GetDaysInMonth(1900, 2), 28);
  EXPECT_EQ(basFunction::GetDaysInMonth(2000, 2), 29);
  EXPECT_EQ(basFunction::GetDaysInMonth(2024, 2), 29);
  // A month outside 1 to 12 gives 0 and raises no error.
  EXPECT_EQ(basFunction::GetDaysInMonth(2023, 13), 0);
  EXPECT_EQ(basFunction::GetDaysInMonth(2023, 0), 0);
  EXPECT_EQ(basFunction::GetDaysInMonth(2023, 9), 30);
  const vt::Nullable<double> leap = vt::ToSerial(1980, 2, 29);
  // Someone born on 29 February turns a year older on 1 March in a common year.
  EXPECT_EQ(basFunction::GetAge(leap, vt::ToSerial(2023, 2, 28)).value(), 42);
  EXPECT_EQ(basFunction::GetAge(leap, vt::ToSerial(2023, 3, 1)).value(), 43);
  EXPECT_TRUE(basFunction::GetAge(vt::Nullable<double>(vt::null), 45293).isNull());
}

}  // namespace
