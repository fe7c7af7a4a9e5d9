/*
 * Tests the rounding, race id, term and date arithmetic of basFunction. RoundOff is held against
 * fixed cases and then against vt::Decimal as the reference, over random values and exact halves.
 * The other tests work on day serials: a day, a place and a race are packed into one 32-bit number
 * and split again, and terms, month starts and ages are derived from dates around their
 * boundaries.
 */
#include "common/basFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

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
// Halves go towards the larger number, not away from zero: 2.5 gives 3 but -2.5 gives -2. In
// binary 1.005 * 100 lies just below 100.5, yet it has to round as the decimal 100.5 and give 101.
INSTANTIATE_TEST_SUITE_P(Cases, RoundOffTest,
                         testing::Values(RoundCase{1.005 * 100, 101}, RoundCase{2.5, 3}, RoundCase{-2.5, -2},
                                         RoundCase{-2.6, -3}, RoundCase{0.5, 1}, RoundCase{0.49999, 0},
                                         RoundCase{-0.5, 0}, RoundCase{123456.5, 123457},
                                         RoundCase{0.1 * 3 * 10, 3}));

// The rounding on the value taken to 15 significant digits, as the decimal
// type does it, for values of every size and many close to a half.
TEST(RoundOffTest, AgreesWithTheDecimalRounding) {
  auto reference = [](double v) {
    // Adding 0.0 turns a negative zero into a plain one.
    return vt::Decimal::FromDouble(v).rounded(0, vt::Decimal::Rounding::HalfUp).toDouble() + 0.0;
  };
  // The fixed seed repeats the same sequence on every run with the same library, so a failure can
  // be reproduced.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-20, 16);
  std::uniform_int_distribution<int> whole(-100000, 100000);
  std::uniform_int_distribution<int> ulps(-40, 40);
  for (int i = 0; i < 200000; ++i) {
    double v;
    switch (i % 4) {
      case 0: v = unit(rng) * std::pow(10.0, exponent(rng)); break;
      case 1: {
        // A half, nudged by a few units in the last place.
        v = whole(rng) + 0.5;
        // Counts n towards zero from either side and moves v by one representable value each time,
        // up for a positive n and down for a negative one.
        for (int n = ulps(rng); n != 0; n += n > 0 ? -1 : 1) v = std::nextafter(v, n > 0 ? 1e300 : -1e300);
        break;
      }
      case 2: v = whole(rng) / 1000.0 * 100; break;  // percents of three-decimal probabilities
      default: v = static_cast<double>(static_cast<float>(unit(rng)) * 1000.0f); break;
    }
    ASSERT_EQ(RoundOff(v), reference(v)) << std::setprecision(17) << v;
    const double r = RoundOff(v);
    // The comparison above treats -0 and 0 as equal, so the sign needs a check of its own.
    ASSERT_FALSE(r == 0 && std::signbit(r)) << "-0 from " << std::setprecision(17) << v;
  }
}

// Exact halves take a short way up to the 15 digits the decimal type keeps;
// from there on the decimal type rounds them first.
TEST(RoundOffTest, ExactHalvesOfEverySizeAgreeWithTheDecimalRounding) {
  // Runs 1, 2, 4, 7 and so on, through odd and even numbers. Below 2^52, about 4.5e15, a double
  // still holds the half exactly, and the limit stays under that.
  for (double whole = 1; whole < 4.0e15; whole = std::floor(whole * 1.7) + 1) {
    for (const double v : {whole + 0.5, -whole - 0.5, whole - 0.5, 0.5 - whole}) {
      const double expected =
          vt::Decimal::FromDouble(v).rounded(0, vt::Decimal::Rounding::HalfUp).toDouble() + 0.0;
      ASSERT_EQ(RoundOff(v), expected) << std::setprecision(17) << v;
    }
  }
  // Fourteen nines and the 5 make 15 digits, the largest size at which the half is still kept in
  // full.
  EXPECT_EQ(RoundOff(99999999999999.5), 100000000000000.0);
  EXPECT_EQ(RoundOff(-99999999999999.5), -99999999999999.0);
}

TEST(RoundOffTest, NullStaysNull) {
  EXPECT_TRUE(RoundOff(vt::Nullable<double>(vt::null)).isNull());
  EXPECT_EQ(RoundOff(vt::Nullable<double>(2.5)).value(), 3);
}

TEST(RaceIdTest, FormatRaceID) {
  const double d = vt::ToSerial(2024, 1, 2);
  EXPECT_EQ(basFunction::FormatRaceID(basFunction::MakeRaceID(d, 12, 11)),
            QStringLiteral("2024年01月02日 住之江 11R"));
  EXPECT_EQ(basFunction::FormatRaceID(32874 * 10000 + 101), QStringLiteral("1990年01月01日 桐生 1R"));
  // A place of 0 has no name; the spaces on both sides of it remain.
  EXPECT_EQ(basFunction::FormatRaceID(32874 * 10000 + 1), QStringLiteral("1990年01月01日  1R"));
}

TEST(RaceIdTest, SplitsBothWays) {
  const qint32 id = basFunction::MakeRaceID(45293, 12, 11);
  // The day times 10000, plus the place times 100, plus the race: 452930000 + 1200 + 11.
  EXPECT_EQ(id, 452931211);
  EXPECT_EQ(basFunction::RaceIDDate(id), 45293);
  EXPECT_EQ(basFunction::RaceIDJyo(id), 12);
  EXPECT_EQ(basFunction::RaceIDRace(id), 11);
}

// The last four digits run from 0000 to 9999, which takes in every place and race of the day. A
// time of day is rounded, not cut, and noon goes to the even day: 45293.5 and 45294.5 both give
// 45294.
TEST(RaceIdTest, DayRangeRoundsTheTimeOfDay) {
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293), 452930000);
  EXPECT_EQ(basFunction::GetRaceIDTo(45293), 452939999);
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293.75), 452940000);  // 18:00: next day
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293.5), 452940000);   // noon: to the even day
  EXPECT_EQ(basFunction::GetRaceIDFrom(45294.5), 452940000);
  EXPECT_EQ(basFunction::GetRaceIDFrom(45293.25), 452930000);
  EXPECT_EQ(basFunction::MakeRaceIDWhere(45293, 45293),
            QStringLiteral("(Ｔレース.レースＩＤ Between 452930000 And 452939999)"));
}

TEST(RaceIdTest, DayBeyondTheRangeOverflows) {
  try {
    // 300000 * 10000 is 3000000000, more than the 2147483647 a 32-bit id can hold.
    basFunction::GetRaceIDFrom(300000);
    FAIL() << "no overflow";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrOverflow);
  }
}

// Term 1 runs from November to April and counts for the year in which it ends, so 1 November 2024
// belongs to 2025. Term 2 runs from May to October.
TEST(TermTest, GetKiOfDate) {
  struct {
    int y, m, d, year, ki;
  } cases[] = {{2024, 4, 30, 2024, 1},
               {2024, 5, 1, 2024, 2},
               {2024, 10, 31, 2024, 2},
               {2024, 11, 1, 2025, 1},
               {2024, 1, 1, 2024, 1}};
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
  // The time of day is cut off here; rounding up would land on 1 November and so in the next term.
  EXPECT_EQ(basFunction::GetKiStartDate(vt::ToSerial(2024, 10, 31) + 0.9), vt::ToSerial(2024, 5, 1));
  // The result is the first day of the month five months earlier: July leads to February, and
  // March to October of the year before.
  EXPECT_EQ(basFunction::GetDataStartMonth(vt::ToSerial(2024, 7, 31)), vt::ToSerial(2024, 2, 1));
  EXPECT_EQ(basFunction::GetDataStartMonth(vt::ToSerial(2024, 3, 10)), vt::ToSerial(2023, 10, 1));
}

TEST(DateTest, DaysInMonthAndAge) {
  // 1900 is no leap year but 2000 is, by the rule for centuries. Months outside 1 to 12 give 0.
  EXPECT_EQ(basFunction::GetDaysInMonth(1900, 2), 28);
  EXPECT_EQ(basFunction::GetDaysInMonth(2000, 2), 29);
  EXPECT_EQ(basFunction::GetDaysInMonth(2024, 2), 29);
  EXPECT_EQ(basFunction::GetDaysInMonth(2023, 13), 0);
  EXPECT_EQ(basFunction::GetDaysInMonth(2023, 0), 0);
  EXPECT_EQ(basFunction::GetDaysInMonth(2023, 9), 30);
  const vt::Nullable<double> leap = vt::ToSerial(1980, 2, 29);
  // Someone born on 29 February grows a year older on 1 March in a common year: still 42 on 28
  // February 2023, 43 the day after. A null birth date gives a null age.
  EXPECT_EQ(basFunction::GetAge(leap, vt::ToSerial(2023, 2, 28)).value(), 42);
  EXPECT_EQ(basFunction::GetAge(leap, vt::ToSerial(2023, 3, 1)).value(), 43);
  EXPECT_TRUE(basFunction::GetAge(vt::Nullable<double>(vt::null), 45293).isNull());
}

}  // namespace
