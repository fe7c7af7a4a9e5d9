/*
 * Checks how the win rates of a race's boats become one level value and a band from 1 to 7. Each
 * table row fills six boats, and both functions are then called on the same array, so a row pins
 * the value and its band together.
 */
#include "prediction/basYosoDefault.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using basYosoCommon::YosoSenshuArray;

// Win rates of boats 1..6 (nullopt: null) and the absent boats (bit i - 1
// for boat i).
struct LevelCase {
  const char* name;
  std::array<std::optional<int>, 6> rates;
  unsigned absent;
  float value;
  int band;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelCase; failures then show the row's name instead of raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class RaceLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(RaceLevelTest, Band) {
  YosoSenshuArray boats;
  for (size_t i = 0; i < 6; ++i) {
    boats[i].Teiban = static_cast<quint8>(i + 1);
    const std::optional<int>& r = GetParam().rates[i];
    boats[i].Shoritsu = r ? basYosoCommon::NullInt(*r) : basYosoCommon::NullInt(vt::null);
    boats[i].Ketsujo = (GetParam().absent >> i) & 1;
  }
  // Exact float equality holds because the expected values are whole numbers, as in 649.5 giving
  // 650.
  EXPECT_EQ(basYosoDefault::GetRaceLevelValue(boats), GetParam().value);
  EXPECT_EQ(basYosoDefault::GetRaceLevel(boats), GetParam().band);
}

const std::nullopt_t kNull = std::nullopt;

// The value is the mean of the five highest positive rates among boats present: 450 four times and
// 800 give 2600 / 5 = 520, while 620 and 580 alone give 600. With no such rate it is 0, band 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceLevelTest,
    testing::Values(
        LevelCase{"the weakest of six left out", {700, 700, 700, 100, 700, 700}, 0, 700, 1},
        LevelCase{"649.5 rounds up", {650, 649, 900, 900, 900, 900}, 0b111100, 650, 2},
        LevelCase{"649", {649, 649, 649, 649, 649, 649}, 0, 649, 3},
        LevelCase{"450", {450, 450, 450, 450, 450, 100}, 0, 450, 6},
        LevelCase{"449", {449, 449, 449, 449, 449, 449}, 0, 449, 7},
        LevelCase{"the strongest five", {450, 450, 450, 450, 450, 800}, 0, 520, 5},
        LevelCase{"nobody with a positive rate", {0, kNull, 700, 0, kNull, -43}, 0b000100, 0, 7},
        LevelCase{"an absent favourite does not count", {900, 600, 600, 600, 600, 600}, 0b000001, 600, 3},
        LevelCase{"fewer than five rated", {620, kNull, 0, 580, kNull, 1000}, 0b100000, 600, 3},
        LevelCase{"a woman's lowered rate below 0", {-5, 500, 500, 500, 500, 500}, 0, 500, 5}));

}  // namespace
