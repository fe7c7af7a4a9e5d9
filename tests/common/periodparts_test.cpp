// The parts a read of a period's races is cut into.

#include "common/periodparts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dbscan.h"

namespace {

struct PartsCase {
  const char* label;
  qint64 days;
  bool inParts;  // one part per processor rather than one part
};
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.label; }

class PeriodPartCountTest : public testing::TestWithParam<PartsCase> {};

TEST_P(PeriodPartCountTest, ShortPeriodsAreReadInOnePart) {
  const PartsCase& c = GetParam();
  EXPECT_EQ(basFunction::PeriodPartCount(c.days), c.inParts ? vt::ScanPartCount() : 1);
}

INSTANTIATE_TEST_SUITE_P(Periods, PeriodPartCountTest,
                         testing::Values(PartsCase{"no day", 0, false}, PartsCase{"a day", 1, false},
                                         PartsCase{"a month", 31, false},
                                         PartsCase{"a day short of the shortest", 179, false},
                                         PartsCase{"the shortest", 180, true}, PartsCase{"a year", 366, true},
                                         PartsCase{"five years", 1827, true}));

}  // namespace
