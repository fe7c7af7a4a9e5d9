/*
 * Pins down numerically how a boat's record becomes factor scores and how the theories' weights
 * become ratios. The factor tests start from one well-filled boat, change a field or two, and
 * compare GetFactorValue with a null, a raised error or a hand-worked score of the form (figure -
 * mean) / spread. The lookup tables behind those scores are then tested directly at the edges of
 * their ranges, followed by normalisation and the built-in theory lists. Settings and theory lists
 * are globals in basData, so a test that depends on the chosen data period or on a list sets it
 * before calling the code.
 */
#include "prediction/basYosoCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoUser.h"

namespace {

using basYosoCommon::GetFactorValue;
using basYosoCommon::GradeAverage;
using basYosoCommon::NullDouble;
using basYosoCommon::SingleTable;
using basYosoCommon::YosoSenshu;
using basYosoCommon::YosoTheory;

// The settings the factors read, as the settings file gives them by default,
// and a race of grade 5 (一般戦) at venue 12 in 2010.
class FactorTest : public testing::Test {
 protected:
  // The settings come before SetGradeAverage, which fills avg_ for the race. Tests such as
  // DataPeriodTest leave other values in intUseData, so without this reset the table-based factors
  // could be scored from another period.
  void SetUp() override {
    basData::intInvalidFactor = {10, 7, 30, 20, 0};
    basData::intUseData = 1;
    basYosoCommon::SetGradeAverage(avg_, {vt::ToSerial(2010, 6, 1), 12, 5});
  }

  // A boat with enough starts behind every figure.
  static YosoSenshu Boat() {
    // The figures are scaled integers: ShinnyuShisu 13 stands for 1.3 in tenths, while
    // HeikinShinnyu 200 is 2.00 and TenjiTime 670 is 6.70 in hundredths. Shoritsu is left unset
    // here, so a case about the win rate has to supply it.
    YosoSenshu s;
    s.Teiban = 1;
    s.Course = 1;
    s.ShinnyuShisu = 13;
    s.HeikinShinnyu = 200;
    s.KinkyoShusso = 20;
    s.KinkyoSKaisu = 20;
    s.CourseShusso = 10;
    s.MotorShusso = 30;
    s.MotorPointKaisu = 30;
    s.BoatShusso = 30;
    s.KonsetuShusso = 5;
    s.KonsetuSKaisu = 5;
    s.KonsetuTenjiKaisu = 5;
    s.KonkiShusso = 40;
    s.TochiShoritsu = 500;
    s.TochiNirenritsu = 300;
    s.TenjiTime = 670;
    return s;
  }

  // Refilled by SetUp before each test, so a test may overwrite its thresholds without affecting
  // the next one.
  GradeAverage avg_;
};

// One row of the value table: change edits a fresh Boat() before the factor numbered code is
// scored. NAN marks an expected null because 0 is a real score, the one a boat exactly at the mean
// receives.
struct FactorCase {
  const char* name;
  std::function<void(YosoSenshu&)> change;
  int code;
  double expected;  // NAN: null
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// FactorCase. It makes a failing case show its name and factor.
void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.name << " (factor " << c.code << ")"; }

// FactorTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class FactorValueTest : public FactorTest, public testing::WithParamInterface<FactorCase> {};

TEST_P(FactorValueTest, Value) {
  YosoSenshu s = Boat();
  GetParam().change(s);
  const NullDouble v = GetFactorValue(s, avg_, GetParam().code);
  // NAN compares unequal even to itself, so the null case has to be recognised with isnan and not
  // with ==.
  if (std::isnan(GetParam().expected)) {
    EXPECT_TRUE(v.isNull()) << v.raw();
  } else {
    // ASSERT ends the test here on a null, so value() is read only when there is one.
    ASSERT_TRUE(v.hasValue());
    // The tolerance matches expected figures written to as few as four decimals, such as 0.4437,
    // whose rounding alone can be off by 5e-5.
    EXPECT_NEAR(v.value(), GetParam().expected, 5e-5);
  }
}

const double kNull = NAN;
// Returns its argument unchanged; passing through it turns a lambda into the std::function that
// FactorCase stores.
auto Set(std::function<void(YosoSenshu&)> f) { return f; }

// Scores are distances from a mean: 611 on grade 5 gives (611 - 511) / 83.71786 = 1.19449. Null
// and unset differ, since a null win rate takes the mean and scores 0, while an unset one is 0 and
// scores -511 / 83.71786, about -6.104. Lower exhibition times are better, hence the minus sign in
// factor 23. Counts just under a threshold (9 of 10, 6 of 7, 29 of 30) give null. Accidents and
// flying starts level off: 1.15 and 2.00 score alike, as do three and five.
INSTANTIATE_TEST_SUITE_P(
    Cases, FactorValueTest,
    testing::Values(
        FactorCase{"win rate 611 on grade 5", Set([](YosoSenshu& s) { s.Shoritsu = 611; }), 1, 1.19449},
        FactorCase{"9 recent starts", Set([](YosoSenshu& s) {
                     // A good win rate is set as well, so the null can come only from the start
                     // count being below 10.
                     s.Shoritsu = 611;
                     s.KinkyoShusso = 9;
                   }),
                   1, kNull},
        FactorCase{"return rate, 9 recent starts", Set([](YosoSenshu& s) { s.KinkyoShusso = 9; }), 6, kNull},
        FactorCase{"start timing follows timed starts", Set([](YosoSenshu& s) {
                     // KinkyoSKaisu stays at 20, so factor 7 still has a score although
                     // KinkyoShusso is below its threshold.
                     s.KinkyoShusso = 9;
                     s.HeikinST = 17;
                   }),
                   7, 1.49091},
        FactorCase{"exhibition points, 9 recent starts", Set([](YosoSenshu& s) { s.KinkyoShusso = 9; }), 22,
                   kNull},
        FactorCase{"entry course, 9 recent starts", Set([](YosoSenshu& s) { s.KinkyoShusso = 9; }), 27,
                   kNull},
        FactorCase{"venue index, 9 recent starts", Set([](YosoSenshu& s) { s.KinkyoShusso = 9; }), 32, kNull},
        FactorCase{"null win rate counts as the mean", Set([](YosoSenshu& s) { s.Shoritsu = vt::null; }), 1,
                   0},
        FactorCase{"unset win rate counts as 0", Set([](YosoSenshu&) {}), 1, -511 / 83.71786},
        FactorCase{"null local rate stays null", Set([](YosoSenshu& s) { s.TochiShoritsu = vt::null; }), 10,
                   kNull},
        FactorCase{"no exhibition time", Set([](YosoSenshu& s) { s.TenjiTime = vt::null; }), 23, kNull},
        FactorCase{"exhibition time 6.70", Set([](YosoSenshu&) {}), 23, -(670 - 665) / 5.00693},
        FactorCase{"null course starts", Set([](YosoSenshu& s) { s.CourseShusso = vt::null; }), 9, kNull},
        FactorCase{"6 course starts", Set([](YosoSenshu& s) { s.CourseShusso = 6; }), 9, kNull},
        FactorCase{"exhibition ranks better than usual", Set([](YosoSenshu& s) {
                     s.KonsetuTenjiJuni = 250;
                     s.HeikinTenjiJuni = 350;
                   }),
                   22, 1.06156},
        FactorCase{"no usual exhibition rank", Set([](YosoSenshu& s) {
                     s.KonsetuTenjiJuni = 250;
                     s.HeikinTenjiJuni = vt::null;
                   }),
                   22, 0},
        FactorCase{"no accidents", Set([](YosoSenshu& s) { s.JikoRitsu = 0; }), 24, 0.30554},
        FactorCase{"accidents 0.25", Set([](YosoSenshu& s) { s.JikoRitsu = 0.25f; }), 24, 0.30554},
        FactorCase{"accidents 0.50", Set([](YosoSenshu& s) { s.JikoRitsu = 0.5f; }), 24, -1.50309},
        FactorCase{"accidents 1.15", Set([](YosoSenshu& s) { s.JikoRitsu = 1.15f; }), 24, -9.6205},
        FactorCase{"accidents 2.00", Set([](YosoSenshu& s) { s.JikoRitsu = 2; }), 24, -9.6205},
        FactorCase{"29 starts this term", Set([](YosoSenshu& s) { s.KonkiShusso = 29; }), 24, kNull},
        FactorCase{"no flying start", Set([](YosoSenshu& s) { s.FKaisu = 0; }), 25, 0.4437},
        FactorCase{"one flying start", Set([](YosoSenshu& s) { s.FKaisu = 1; }), 25, -0.4578},
        FactorCase{"two flying starts", Set([](YosoSenshu& s) { s.FKaisu = 2; }), 25, -4.8968},
        FactorCase{"three flying starts", Set([](YosoSenshu& s) { s.FKaisu = 3; }), 25, -10.0540},
        FactorCase{"five flying starts", Set([](YosoSenshu& s) { s.FKaisu = 5; }), 25, -10.0540},
        FactorCase{"boat 1", Set([](YosoSenshu&) {}), 26, 1.76891},
        FactorCase{"entry index 13, 2010", Set([](YosoSenshu&) {}), 28,
                   (0.7 * 1.365955 + 0.3 * 0.5140671) / 0.7461467},
        FactorCase{"no entry index", Set([](YosoSenshu& s) { s.ShinnyuShisu = vt::null; }), 28, 0},
        FactorCase{"no predicted course", Set([](YosoSenshu& s) { s.Course = vt::null; }), 27, 0},
        FactorCase{"course 2, average entry 2.00", Set([](YosoSenshu& s) { s.Course = 2; }), 29,
                   0.01285033 / 0.6930301},
        FactorCase{"course 1 at 住之江 in 2010", Set([](YosoSenshu&) {}), 31, 0.3792 / 0.1622666},
        FactorCase{"code 0", Set([](YosoSenshu&) {}), 0, kNull},
        FactorCase{"code 33", Set([](YosoSenshu&) {}), 33, kNull}));

TEST_F(FactorTest, ThresholdZeroMakesTheGroupAlwaysValid) {
  // A count is valid when it is not below its minimum, so 0 passes a minimum of 0. A null count
  // has nothing to compare and still makes the factor null, as the last check shows.
  avg_.InvalidFactor = {0, 0, 0, 0, 0};  // the minimum counts the factors are valued by
  YosoSenshu s;  // a cleared record: all counts 0, every figure unset
  s.Teiban = 1;
  s.Course = 1;
  EXPECT_TRUE(GetFactorValue(s, avg_, 1).hasValue());
  EXPECT_TRUE(GetFactorValue(s, avg_, 9).hasValue());
  s.CourseShusso = vt::null;
  EXPECT_TRUE(GetFactorValue(s, avg_, 9).isNull());
}

TEST_F(FactorTest, BoatOrCourseOutsideOneToSixRaises) {
  YosoSenshu s = Boat();
  s.Teiban = 7;
  try {
    // Factor 26 looks up a six-entry table by boat number, so 7 must raise the subscript error
    // rather than read past the end.
    GetFactorValue(s, avg_, 26);
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrSubscript);
  }
  // Starting again from Boat() drops the bad boat number, so the errors below come from Course
  // alone. Course 0 is an error, whereas a null Course scored 0 in the table above.
  s = Boat();
  s.Course = 0;
  for (int code : {27, 29, 31}) EXPECT_THROW(GetFactorValue(s, avg_, code), vt::VbError) << code;
  // The interpolated factors clamp instead.
  s.ShinnyuShisu = 70;
  // Index 70 means position 7.0, past the sixth entry, so the last entry -1.397115 is used. Course
  // is still 0 here, which shows that factor 28 does not depend on it.
  EXPECT_NEAR(GetFactorValue(s, avg_, 28).value(), -1.397115 / 0.7461467, 1e-5);
}

TEST_F(FactorTest, GradeMeansAndFixedFields) {
  GradeAverage g;
  basYosoCommon::SetGradeAverage(g, {vt::ToSerial(2010, 6, 1), 12, 1});
  EXPECT_EQ(g.Shoritsu, 735);
  EXPECT_EQ(g.Kaishuritsu, 742);
  EXPECT_EQ(g.TenjiTime, 660);
  EXPECT_EQ(g.MotorPoint, 3);
  // Grade 0 has no row of means, so the grade-dependent figures are 0, while MotorShoritsu and
  // KonsetuTenjiJuni are filled whatever the grade.
  GradeAverage none;
  basYosoCommon::SetGradeAverage(none, {vt::ToSerial(2010, 6, 1), 12, 0});
  EXPECT_EQ(none.Shoritsu, 0);
  EXPECT_EQ(none.TenjiTime, 0);
  EXPECT_EQ(none.MotorShoritsu, 517);
  EXPECT_EQ(none.KonsetuTenjiJuni, 333);
}

struct RateCase {
  int code, count;
  float expected;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << "factor " << c.code << " count " << c.count; }
class WeightRateTest : public testing::TestWithParam<RateCase> {};
TEST_P(WeightRateTest, Rate) {
  // The comparison is exact, so expected is a float with f-suffixed literals; a double such as
  // 0.01571797 would not equal the returned float.
  EXPECT_EQ(basYosoCommon::GetFactorWeightRate(GetParam().code, GetParam().count), GetParam().expected);
}
// The rate depends on both the factor and its count: one start gives factor 17 a small rate but
// factor 18 none, and factor 17 rises to 1.770997 at 15.
INSTANTIATE_TEST_SUITE_P(Cases, WeightRateTest,
                         testing::Values(RateCase{17, 0, 0}, RateCase{17, 1, 0.01571797f}, RateCase{18, 1, 0},
                                         RateCase{17, 15, 1.770997f}, RateCase{19, 10, 1.302195f},
                                         RateCase{20, 6, 1.071084f}, RateCase{21, 2, 0.471f},
                                         RateCase{22, 9, 1}, RateCase{16, 4, 0}, RateCase{23, 4, 0}));

TEST(InterpolateTableTest, LinearBetweenEntriesAndClampedOutside) {
  const SingleTable t = {1.365955f, 0.5140671f, 0.1062706f, -0.005781415f, -0.6255993f, -1.397115f};
  // Positions count from 1, so 1.3 lies three tenths of the way from t[0] to t[1], and 4.5 is
  // midway between t[3] and t[4], about -0.3157.
  EXPECT_NEAR(basYosoCommon::InterpolateTable(t, 1.3f), 0.7 * t[0] + 0.3 * t[1], 1e-6);
  EXPECT_NEAR(basYosoCommon::InterpolateTable(t, 4.5f), 0.5 * t[3] + 0.5 * t[4], 1e-6);
  EXPECT_NEAR(basYosoCommon::InterpolateTable(t, 2.0f), t[1], 1e-7);
  // Outside 1 to 6 the end entry is returned unchanged, which allows an exact comparison.
  EXPECT_EQ(basYosoCommon::InterpolateTable(t, 0.5f), t[0]);
  EXPECT_EQ(basYosoCommon::InterpolateTable(t, 7.0f), t[5]);
}

struct ShinnyuCase {
  int average;
  float course1;  // first entry of the row; 0 for none
};
void PrintTo(const ShinnyuCase& c, std::ostream* os) { *os << "average entry " << c.average; }
class ShinnyuTableTest : public testing::TestWithParam<ShinnyuCase> {};
TEST_P(ShinnyuTableTest, Row) {
  const SingleTable row = basYosoCommon::GetShinnyuTable(GetParam().average);
  EXPECT_EQ(row[0], GetParam().course1);
  // A course1 of 0 also means that no row applies, so the other five entries must be 0 too.
  if (GetParam().course1 == 0) {
    EXPECT_EQ(row, SingleTable{});
  }
}
// Averages are in hundredths, and the pairs straddle row limits: 124 and 125, 149 and 150, 574 and
// 575. Anything tested below 125, even -5, gets the first row, while 601 is past the last limit
// and gets zeros.
INSTANTIATE_TEST_SUITE_P(Cases, ShinnyuTableTest,
                         testing::Values(ShinnyuCase{-5, 0.2781159f}, ShinnyuCase{124, 0.2781159f},
                                         ShinnyuCase{125, 0.3209074f}, ShinnyuCase{149, 0.3209074f},
                                         ShinnyuCase{150, 0.407486f}, ShinnyuCase{574, 1.906226f},
                                         ShinnyuCase{575, 1.66686f}, ShinnyuCase{600, 1.66686f},
                                         ShinnyuCase{601, 0}));

struct PeriodCase {
  int useData;
  int y, m, d;
  int period;
};
void PrintTo(const PeriodCase& c, std::ostream* os) {
  *os << "UseData " << c.useData << " on " << c.y << '-' << c.m << '-' << c.d;
}
class DataPeriodTest : public testing::TestWithParam<PeriodCase> {};
TEST_P(DataPeriodTest, Period) {
  basData::intUseData = static_cast<qint16>(GetParam().useData);
  const double date = vt::ToSerial(GetParam().y, GetParam().m, GetParam().d);
  EXPECT_EQ(basYosoCommon::GetDataPeriod(date), GetParam().period);
  const SingleTable course = basYosoCommon::GetCourseTable(date);
  // Indexed by period, so the course table must come from the same period that GetDataPeriod
  // reports; period 0 has an all-zero first entry.
  constexpr float kCourse1[4] = {0, 1.122229f, 1.157944f, 1.365955f};
  EXPECT_EQ(course[0], kCourse1[GetParam().period]);
}
// With setting 1 the date decides, and a period starts on its first day: 1 March 2006 is already
// period 2 and 1 April 2009 already period 3. Settings 2, 3 and 4 name periods 3, 2 and 1, and 0
// or 5 gives period 0.
INSTANTIATE_TEST_SUITE_P(Cases, DataPeriodTest,
                         testing::Values(PeriodCase{1, 2006, 2, 28, 1}, PeriodCase{1, 2006, 3, 1, 2},
                                         PeriodCase{1, 2009, 3, 31, 2}, PeriodCase{1, 2009, 4, 1, 3},
                                         PeriodCase{2, 2005, 1, 1, 3}, PeriodCase{3, 2012, 1, 1, 2},
                                         PeriodCase{4, 2012, 1, 1, 1}, PeriodCase{0, 2012, 1, 1, 0},
                                         PeriodCase{5, 2012, 1, 1, 0}));

TEST(JyoTableTest, MeasuredRowsAndTheNeutralRest) {
  // Setting 2 selects period 3 here; the zero row at the end needs setting 0 instead.
  basData::intUseData = 2;
  const double date = vt::ToSerial(2010, 6, 1);
  EXPECT_EQ(basYosoCommon::GetJyoTable(date, 3),
            (SingleTable{0.5826761f, 0.2429674f, -0.07285766f, -0.05208075f, -0.05201657f, 0.3264224f}));
  // An unmeasured venue holds, per course, the mean of the measured ones.
  const int measured[5] = {1, 3, 11, 12, 24};
  // The mean is rebuilt from the measured rows themselves, so changing a measured row also
  // requires new values in the neutral rows.
  double mean[6] = {};
  for (int jyo : measured) {
    const SingleTable row = basYosoCommon::GetJyoTable(date, jyo);
    for (int c = 0; c < 6; ++c) mean[c] += row[static_cast<size_t>(c)] / 5.0;
  }
  for (int jyo : {2, 10, 23}) {
    const SingleTable row = basYosoCommon::GetJyoTable(date, jyo);
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(row[static_cast<size_t>(c)], mean[c], 1e-7) << jyo << ' ' << c;
  }
  EXPECT_EQ(basYosoCommon::GetJyoTable(date, 25), SingleTable{});
  basData::intUseData = 0;
  EXPECT_EQ(basYosoCommon::GetJyoTable(date, 3), SingleTable{});
}

// Normalisation.

int WeightSum(const YosoTheory& t) {
  // Unused factor slots are summed too, so the expected totals hold only while those slots carry
  // no weight.
  int w = 0;
  for (const auto& f : t.Factor) w += f.Weight;
  return w;
}

TEST(NormalizeTheoryTest, SoftTheoryTwo) {
  basYosoDefault::MakeDefaultTheory();
  basYosoCommon::NormalizeTheory(basData::SoftTheoryList);
  // TheoryAt counts from 1, so theory 2 is element 1 of the list.
  const YosoTheory& t = basYosoCommon::TheoryAt(basData::SoftTheoryList, 2);
  EXPECT_EQ(t.Name, QStringLiteral("１着率（>= 650）"));
  EXPECT_EQ(WeightSum(t), 1996);
  // The constant is divided by the same weight sum as the factors: -2 / 1996. DataRatio is the
  // share of weight on data factors, here 1194 / 1996 = 0.598196.
  EXPECT_EQ(t.ConstRatio, static_cast<float>(-2.0 / 1996));
  EXPECT_NEAR(t.ConstRatio, -0.00100200, 1e-8);
  EXPECT_NEAR(t.DataRatio, 0.598196, 1e-6);
  EXPECT_EQ(t.Factor[0].Ratio, static_cast<float>(253.0 / 1996));
}

TEST(NormalizeTheoryTest, OneFactorTakesTheWholeWeight) {
  basYosoCommon::TheoryList list(3);
  const int codes[3] = {1, 9, 26};
  for (int i = 0; i < 3; ++i) {
    // The braces give code, weight and ratio; with 5 as the only weight, the ratio becomes 5 / 5 =
    // 1.
    list[static_cast<size_t>(i)].Factor[0] = {static_cast<qint16>(codes[i]), 5, 0};
  }
  basYosoCommon::NormalizeTheory(list);
  EXPECT_EQ(list[0].Factor[0].Ratio, 1.0f);
  EXPECT_EQ(list[0].Factor[1].Ratio, 0.0f);
  EXPECT_EQ(list[0].DataRatio, 1.0f);
  EXPECT_EQ(list[1].DataRatio, 0.0f);  // the course win rate is no data factor
  EXPECT_EQ(list[2].DataRatio, 0.0f);
}

TEST(NormalizeTheoryTest, ZeroWeightsRaiseAndLeaveTheRest) {
  basYosoCommon::TheoryList list(3);
  list[0].Factor[0] = {1, 5, 0};
  list[1].Factor[0] = {1, 0, 0};
  // The preset 0.25 is a marker. Had normalising gone on past the theory that raised, this ratio
  // would have become 5 / 5 = 1.
  list[2].Factor[0] = {1, 5, 0.25f};
  try {
    basYosoCommon::NormalizeTheory(list);
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrDivisionByZero);
  }
  EXPECT_EQ(list[0].Factor[0].Ratio, 1.0f);
  EXPECT_EQ(list[2].Factor[0].Ratio, 0.25f);
}

TEST(BuiltinTheoriesTest, WeightsAddUpAsPublished) {
  basYosoDefault::MakeDefaultTheory();
  const int w[21] = {2122, 1996, 1935, 1985, 2028, 2086, 2442, 2226, 2114, 1970, 1992,
                     2002, 2090, 2446, 2280, 2094, 1924, 1934, 1939, 2065, 2396};
  ASSERT_EQ(basData::SoftTheoryList.size(), 21u);
  for (int i = 0; i < 21; ++i) {
    const YosoTheory& t = basData::SoftTheoryList[static_cast<size_t>(i)];
    EXPECT_EQ(WeightSum(t), w[i]) << i + 1;
    // These six theories use eleven factors and the rest twelve. Factor 32 comes last in both, so
    // it sits in slot 10 or slot 11, and a code of 0 marks the unused slot.
    const bool eleven = i + 1 == 7 || i + 1 == 13 || i + 1 == 14 || i + 1 == 15 || i + 1 == 20 || i + 1 == 21;
    EXPECT_EQ(t.Factor[11].Code, eleven ? 0 : 32) << i + 1;
    EXPECT_EQ(t.Factor[10].Code, 30 + (eleven ? 2 : 0)) << i + 1;
  }
  EXPECT_EQ(basData::SoftTheoryList[14].Factor[2].Code, 14);  // no 平均ＳＴ in "３連率（>= 700）"
  EXPECT_EQ(basData::SoftTheoryList[20].Name, QStringLiteral("３連率（< 450）"));
  EXPECT_EQ(basData::SoftTheoryList[20].Const, -32);
  EXPECT_THROW(basYosoCommon::TheoryAt(basData::SoftTheoryList, 22), vt::VbError);
  EXPECT_THROW(basYosoCommon::TheoryAt(basData::SoftTheoryList, 0), vt::VbError);

  basYosoUser::MakeUserTheory();
  ASSERT_EQ(basData::UserTheoryList.size(), 14u);
  EXPECT_EQ(basData::intBuiltinTheoryCount, 14);
  for (const YosoTheory& t : basData::UserTheoryList) {
    // User theories share out exactly 1000 and have no constant, unlike the soft theories, whose
    // sums vary.
    EXPECT_EQ(WeightSum(t), 1000) << t.Name.toStdString();
    EXPECT_EQ(t.Const, 0);
  }
  EXPECT_EQ(basData::UserTheoryList[12].Name, QStringLiteral("江戸川競艇場"));
  // "進入固定レース" has neither 今節平均ＳＴ nor 艇番.
  const YosoTheory& fixed = basData::UserTheoryList[13];
  EXPECT_EQ(fixed.Factor[5].Code, 22);
  EXPECT_EQ(fixed.Factor[8].Code, 30);
  EXPECT_EQ(fixed.Factor[10].Code, 0);
}

// Codes 1 and 32 are the ends of the named range; the codes just outside give an empty name rather
// than an error.
TEST(FactorNameTest, Names) {
  EXPECT_EQ(basYosoCommon::GetFactorName(1), QStringLiteral("勝率"));
  EXPECT_EQ(basYosoCommon::GetFactorName(32), QStringLiteral("レース場特性（指数）"));
  EXPECT_EQ(basYosoCommon::GetFactorName(0), QString());
  EXPECT_EQ(basYosoCommon::GetFactorName(33), QString());
}

}  // namespace
