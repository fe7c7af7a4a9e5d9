#include "platform/dayserial.h"

#include <gtest/gtest.h>

namespace {

TEST(DaySerialTest, KnownSerials) {
  EXPECT_EQ(vt::ToSerial(1990, 1, 1), 32874);
  EXPECT_EQ(vt::ToSerial(2024, 1, 2), 45293);
  EXPECT_EQ(vt::ToSerial(2099, 12, 31), vt::kSerialUpperBound);
  EXPECT_EQ(vt::SerialToDate(45293.75), QDate(2024, 1, 2));
  EXPECT_EQ(vt::Weekday(45293), 3);  // Tuesday
}

TEST(DaySerialTest, DateSerialOverflowsTheCalendar) {
  EXPECT_EQ(vt::DateSerial(2023, 13, 1), vt::ToSerial(2024, 1, 1));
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
  EXPECT_DOUBLE_EQ(s, 45293.75);
  EXPECT_FALSE(vt::ParseDate(QStringLiteral("2024/02/30"), &s));
  EXPECT_FALSE(vt::ParseDate(QStringLiteral("abc"), &s));
}

}  // namespace
