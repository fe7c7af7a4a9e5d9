/*
 * Checks four functions that turn a race finish into points, by running them over one table of
 * finishes. Each row holds a date, a grade, a finish code, a violation code and an F count, with
 * the four results expected from them. The parameterized test feeds one row to all four functions
 * and compares the results as text, so that null and 0 stay distinct. A separate test covers
 * grades that have no points table.
 */
#include "prerace/inputpoints.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using prerace::NullInt;

// Marks null in the inputs and the expected columns alike, so no row can pass or expect a real -1.
constexpr int kNull = -1;  // a null code, violation or result

NullInt N(int v) { return v == kNull ? NullInt(vt::null) : NullInt(v); }
// Comparing texts keeps value() from being read on a null, and a failure prints "null" against
// "0".
std::string Show(const NullInt& v) { return v.isNull() ? "null" : std::to_string(v.value()); }

// One finish with the points of all four kinds.
struct PointCase {
  const char* name;
  QDate date;
  int grade;
  int code;
  int ihan;
  int fKaisu;
  int senshu, mb, jiko, noryoku;  // expected; kNull for null
};
// GoogleTest finds this by argument type and names a failing row by its label.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class FinishPoints : public testing::TestWithParam<PointCase> {};

TEST_P(FinishPoints, GiveThePointsOfTheRules) {
  const PointCase& c = GetParam();
  const double d = vt::ToSerial(c.date);
  const quint8 f = static_cast<quint8>(c.fKaisu);
  EXPECT_EQ(Show(prerace::GetSenshuChakujunTen(d, c.grade, N(c.code))), Show(N(c.senshu)));
  EXPECT_EQ(Show(prerace::GetMBChakujunTen(N(c.code))), Show(N(c.mb)));
  // The only result with two parts, one from the code and one from the violation: code 13 gives 20
  // and violation 3 gives 4, so 24. Code 16 has no part of its own, yet violation 3 still makes it
  // 4, while a null code stays null whatever the violation.
  EXPECT_EQ(Show(prerace::GetJikoTen(d, N(c.code), N(c.ihan), f)), Show(N(c.jiko)));
  EXPECT_EQ(Show(prerace::GetNoryokuShisuTen(c.grade, N(c.code))), Show(N(c.noryoku)));
}

// Days on either side of a rule change; k2024 lies between the changes of 2005 and 2025.
const QDate k2004Before(2004, 4, 30), k2004(2004, 5, 1), k2005Before(2005, 4, 30), k2024(2024, 5, 1),
    k2025Before(2025, 4, 30), k2025(2025, 5, 1);

// Neighbouring rows differ in one input where a rule turns on it: the F count raises 20 to 30 only
// from 2025-05-01, and only when it is not 0. Tests are named by index because GoogleTest allows
// no spaces or punctuation in the names, which the labels contain.
INSTANTIATE_TEST_SUITE_P(
    Rules, FinishPoints,
    testing::Values(
        PointCase{"SG win before the bonus change", k2004Before, 1, 1, kNull, 0, 13, 10, 0, 85},
        PointCase{"SG win from 2004-05-01", k2004, 1, 1, kNull, 0, 12, 10, 0, 85},
        PointCase{"GI third", k2024, 2, 3, kNull, 0, 7, 6, 0, 77},
        PointCase{"GII sixth", k2024, 3, 6, kNull, 0, 2, 1, 0, 50},
        PointCase{"GIII second", k2024, 4, 2, kNull, 0, 8, 8, 0, 58},
        PointCase{"general fifth", k2024, 5, 5, kNull, 0, 2, 2, 0, 40},
        PointCase{"F", k2024, 5, 13, kNull, 0, 0, 0, 20, 0},
        PointCase{"F before 2025-05-01 with an F count", k2025Before, 5, 13, kNull, 1, 0, 0, 20, 0},
        PointCase{"F from 2025-05-01 with an F count", k2025, 5, 13, kNull, 1, 0, 0, 30, 0},
        PointCase{"F from 2025-05-01 without an F count", k2025, 5, 13, kNull, 0, 0, 0, 20, 0},
        PointCase{"S1", k2024, 5, 11, kNull, 0, 0, 0, 10, 0},
        PointCase{"S2", k2024, 5, 12, kNull, 0, 0, 0, 15, 0},
        PointCase{"L1", k2024, 5, 15, kNull, 0, 0, 0, 20, 0},
        PointCase{"K1", k2024, 5, 17, kNull, 0, 0, 0, 10, 0},
        PointCase{"S0", k2024, 5, 10, kNull, 0, kNull, kNull, kNull, kNull},
        PointCase{"L0", k2024, 5, 14, kNull, 0, kNull, kNull, kNull, kNull},
        PointCase{"K0", k2024, 5, 16, kNull, 0, kNull, kNull, kNull, kNull},
        PointCase{"no code (0)", k2024, 5, 0, kNull, 0, kNull, kNull, kNull, kNull},
        PointCase{"null code", k2024, 5, kNull, kNull, 0, kNull, kNull, kNull, kNull},
        PointCase{"null code with a violation", k2024, 5, kNull, 1, 0, kNull, kNull, kNull, kNull},
        PointCase{"violation 0 adds 0", k2024, 5, 3, 0, 0, 6, 6, 0, 55},
        PointCase{"violation 1 adds 2", k2024, 5, 3, 1, 0, 6, 6, 2, 55},
        PointCase{"violation 2 adds 2", k2024, 5, 11, 2, 0, 0, 0, 12, 0},
        PointCase{"violation 3 adds 4", k2024, 5, 13, 3, 0, 0, 0, 24, 0},
        PointCase{"violation 9 adds nothing", k2024, 5, 3, 9, 0, 6, 6, 0, 55},
        PointCase{"a violation before 2005-05-01 adds nothing", k2005Before, 5, 3, 3, 0, 6, 6, 0, 55},
        PointCase{"K0 with a violation gives the violation part", k2024, 5, 16, 3, 0, kNull, kNull, 4,
                  kNull}),
    [](const testing::TestParamInfo<PointCase>& p) { return "Case" + std::to_string(p.index); });

// Counted as (grade - 1) * 6 + (place - 1), these two pairs would be 30 and -1, just past either
// end of five grades by six places.
TEST(FinishPointsGrade, APlaceInAGradeWithoutTableRaises) {
  EXPECT_EQ(testing_db::ErrorOf([] { prerace::GetNoryokuShisuTen(6, 1); }), vt::ErrSubscript);
  EXPECT_EQ(testing_db::ErrorOf([] { prerace::GetNoryokuShisuTen(0, 6); }), vt::ErrSubscript);
  // A finish without places needs no table.
  EXPECT_EQ(Show(prerace::GetNoryokuShisuTen(6, 13)), "0");
}

}  // namespace
