/*
 * Checks the conversion between calendar dates and serials, whose whole part is the day and whose
 * fraction is the time. Plain tests pin known serials, calendar arithmetic, parsing and the ends
 * of the range. The parameterised test takes serials with a rounding and an expected day, and
 * checks that the range test, the day number and the date and time conversions agree on which
 * serials are refused.
 */
#include "platform/dayserial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/vberror.h"

namespace {

TEST(DaySerialTest, KnownSerials) {
  EXPECT_EQ(vt::ToSerial(1990, 1, 1), 32874);
  EXPECT_EQ(vt::ToSerial(2024, 1, 2), 45293);
  EXPECT_EQ(vt::ToSerial(2099, 12, 31), vt::kSerialUpperBound);
  EXPECT_EQ(vt::SerialToDate(45293.75), QDate(2024, 1, 2));
  // Weekdays count from Sunday as 1.
  EXPECT_EQ(vt::Weekday(45293), 3);  // Tuesday
}

TEST(DaySerialTest, DateSerialOverflowsTheCalendar) {
  EXPECT_EQ(vt::DateSerial(2023, 13, 1), vt::ToSerial(2024, 1, 1));
  // Day 0 is the day before the 1st, so March 0 of the leap year 2024 is 29 February.
  EXPECT_EQ(vt::DateSerial(2024, 3, 0), vt::ToSerial(2024, 2, 29));
  EXPECT_EQ(vt::DateSerial(2023, 2, 29), vt::ToSerial(2023, 3, 1));
  EXPECT_EQ(vt::DateSerial(2024, 0, 1), vt::ToSerial(2023, 12, 1));
}

TEST(DaySerialTest, AddMonthsClampsTheDay) {
  EXPECT_EQ(vt::AddMonths(vt::ToSerial(2024, 7, 31), -5), vt::ToSerial(2024, 2, 29));
  EXPECT_EQ(vt::AddMonths(vt::ToSerial(2024, 1, 31), 1), vt::ToSerial(2024, 2, 29));
}

TEST(DaySerialTest, ParseDate) {
  double s = 0;
  ASSERT_TRUE(vt::ParseDate(QStringLiteral("2024/01/02"), &s));
  EXPECT_EQ(s, 45293);
  ASSERT_TRUE(vt::ParseDate(QStringLiteral("2024-1-2 18:00"), &s));
  // 18:00 is 18/24 = 0.75 of a day.
  EXPECT_DOUBLE_EQ(s, 45293.75);
  EXPECT_FALSE(vt::ParseDate(QStringLiteral("2024/02/30"), &s));
  EXPECT_FALSE(vt::ParseDate(QStringLiteral("abc"), &s));
}

// The one conversion of a serial to a day number: every rounding of a date
// the program holds, and an overflow for anything else (never a cast of NaN
// or 1e300).
struct DayCase {
  double serial;
  vt::DayRounding rounding;
  qint64 day;  // INT64_MIN: overflow
};
void PrintTo(const DayCase& c, std::ostream* os) {
  *os << c.serial << " rounding " << static_cast<int>(c.rounding);
}
constexpr qint64 kOverflow = std::numeric_limits<qint64>::min();
class SerialDayNumberTest : public testing::TestWithParam<DayCase> {};

TEST_P(SerialDayNumberTest, RoundsADateAndRaisesOverflowForTheRest) {
  const DayCase& c = GetParam();
  if (c.day != kOverflow) {
    EXPECT_TRUE(vt::IsSerialInRange(c.serial));
    EXPECT_EQ(vt::SerialDayNumber(c.serial, c.rounding), c.day);
    return;
  }
  EXPECT_FALSE(vt::IsSerialInRange(c.serial));
  // Caught by hand rather than with EXPECT_THROW so that the error number can be checked;
  // ADD_FAILURE reports a normal return.
  try {
    vt::SerialDayNumber(c.serial, c.rounding);
    ADD_FAILURE() << "converted";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrOverflow);
  }
  EXPECT_THROW(vt::SerialToDate(c.serial), vt::VbError);
  EXPECT_THROW(vt::SerialToTime(c.serial), vt::VbError);
}

using R = vt::DayRounding;
INSTANTIATE_TEST_SUITE_P(
    Serials, SerialDayNumberTest,
    testing::Values(DayCase{45293.75, R::DatePart, 45293}, DayCase{45293.75, R::Nearest, 45294},
                    DayCase{45293.5, R::Nearest, 45294}, DayCase{45292.5, R::Nearest, 45292},
                    DayCase{-1.25, R::DatePart, -1}, DayCase{-1.25, R::Floor, -2},
                    DayCase{-1.25, R::Nearest, -1}, DayCase{vt::kSerialMin, R::DatePart, -657434},
                    DayCase{vt::kSerialMax + 0.999, R::DatePart, 2958465},
                    DayCase{vt::kSerialMin - 0.001, R::Floor, kOverflow},
                    DayCase{vt::kSerialMax + 1, R::DatePart, kOverflow},
                    DayCase{1e300, R::Nearest, kOverflow}, DayCase{-1e300, R::Floor, kOverflow},
                    DayCase{std::numeric_limits<double>::quiet_NaN(), R::DatePart, kOverflow},
                    DayCase{std::numeric_limits<double>::infinity(), R::DatePart, kOverflow}));

TEST(DaySerialTest, TheRangeRunsFromTheYear100ToTheYear9999) {
  EXPECT_EQ(vt::SerialToDate(vt::kSerialMin), QDate(100, 1, 1));
  EXPECT_EQ(vt::SerialToDate(vt::kSerialMax + 0.5), QDate(9999, 12, 31));
  EXPECT_EQ(vt::SerialToTime(vt::kSerialMax + 0.5), QTime(12, 0));
}

}  // namespace
