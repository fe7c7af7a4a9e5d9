// The parts a read of a period's races is cut into: how many, and their
// days.

#include "common/periodparts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dbscan.h"

namespace {

struct PartsCase {
  const char* label;
  qint64 days;
  bool inParts;  // one part per processor rather than one part
};
// GoogleTest finds this overload through the argument's type, so it has to stay in the namespace
// of PartsCase; a failure then shows the label instead of raw bytes.
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.label; }

class PeriodPartCountTest : public testing::TestWithParam<PartsCase> {};

TEST_P(PeriodPartCountTest, ShortPeriodsAreReadInOnePart) {
  const PartsCase& c = GetParam();
  // ScanPartCount is asked while the test runs, so the cases hold no processor count of their own.
  EXPECT_EQ(basFunction::PeriodPartCount(c.days), c.inParts ? vt::ScanPartCount() : 1);
}

// 179 and 180 days pin the limit from both sides, and 0 days still gives one part, not none.
INSTANTIATE_TEST_SUITE_P(Periods, PeriodPartCountTest,
                         testing::Values(PartsCase{"no day", 0, false}, PartsCase{"a day", 1, false},
                                         PartsCase{"a month", 31, false},
                                         PartsCase{"a day short of the shortest", 179, false},
                                         PartsCase{"the shortest", 180, true}, PartsCase{"a year", 366, true},
                                         PartsCase{"five years", 1827, true}));

using DayRanges = std::vector<std::pair<qint64, qint64>>;

struct DayPartsCase {
  const char* label;
  qint64 first, last, parts;
  DayRanges ranges;
};
void PrintTo(const DayPartsCase& c, std::ostream* os) { *os << c.label; }

class PeriodDayPartsTest : public testing::TestWithParam<DayPartsCase> {};

TEST_P(PeriodDayPartsTest, CutsTheDaysIntoConsecutiveRangesAsEvenAsCanBe) {
  const DayPartsCase& c = GetParam();
  // The comparison covers the number of ranges, their order and both ends, which are inclusive
  // days.
  EXPECT_EQ(basFunction::PeriodDayParts(c.first, c.last, c.parts), c.ranges);
}

// 31 days in 4 parts make 7 each with 3 left over, so the sizes are 7, 8, 8 and 8, the short range
// first. Three days in 8 parts give three ranges and no empty ones. Zero parts count as one, and a
// reversed period comes back uncut as {109, 102}.
INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodDayPartsTest,
    testing::Values(DayPartsCase{"31 days in four", 100, 130, 4,
                                 DayRanges{{100, 106}, {107, 114}, {115, 122}, {123, 130}}},
                    DayPartsCase{"fewer days than parts", 100, 102, 8,
                                 DayRanges{{100, 100}, {101, 101}, {102, 102}}},
                    DayPartsCase{"one part", 100, 130, 1, DayRanges{{100, 130}}},
                    DayPartsCase{"no part asked", 100, 130, 0, DayRanges{{100, 130}}},
                    DayPartsCase{"one day", 105, 105, 8, DayRanges{{105, 105}}},
                    DayPartsCase{"the last day before the first", 109, 102, 4, DayRanges{{109, 102}}}));

}  // namespace
