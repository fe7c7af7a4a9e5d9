// The user prediction: the index 1..100 with its ranks, and the tickets of
// the user's rank patterns.
#include "prediction/basYosoUser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshuArray;

// ---- The index ----

// A boat's raw index (20 x its score) under a theory of the course win rate
// alone, against the grade-5 mean 511 and deviation 133.8574; absent as
// nullopt, excluded (too few starts from the course) as NAN.
struct IndexCase {
  // Shown as the parameter in test output through PrintTo.
  const char* name;
  // Three states for each boat: a number is turned into a course win rate, an empty optional makes
  // the boat absent, and an optional holding NAN gives it too few starts.
  std::array<std::optional<double>, 6> raw;
  // Expected index: the raw figure less the mean over the boats that get an index, plus 50, held
  // within 1 to 100. Empty means the index must be null, not 0.
  std::array<std::optional<int>, 6> shisu;
  // Expected rank, 1 for the highest index; empty wherever the index is.
  std::array<std::optional<int>, 6> juni;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// Each test appends its own theory to the global list and scores with that one, so it does not
// depend on which theories the list already holds.
class UserIndexTest : public testing::TestWithParam<IndexCase> {
 protected:
  void SetUp() override {
    yosotest::UseDefaultSoftSettings();
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
    basYosoCommon::YosoTheory t;
    t.Name = QStringLiteral("コース勝率だけ");
    // Only the first factor is given a code and a weight, so a boat's score follows from a single
    // figure.
    t.Factor[0].Code = 9;
    t.Factor[0].Weight = 100;
    basData::UserTheoryList.push_back(t);
    basYosoCommon::NormalizeTheory(basData::UserTheoryList);
    // Theories are numbered from 1, so the size of the list after the push is the number of the
    // theory just added.
    theory_ = static_cast<qint16>(basData::UserTheoryList.size());
  }
  void TearDown() override {
    // The list is global and outlives the fixture, so it is made anew here and normalised again as
    // in SetUp.
    basYosoUser::MakeUserTheory();
    basYosoCommon::NormalizeTheory(basData::UserTheoryList);
  }

  // The theory of the course win rate alone, scored in a race of the
  // default facts.
  void Score(YosoSenshuArray& boats) const {
    // The scoring is fetched at each call, so a setting that a test body changes after SetUp still
    // counts.
    basYosoUser::CalcYosoUser(boats, yosotest::DefaultFacts(), theory_, prediction::ScoringInForce());
  }

  qint16 theory_ = 0;

  // Six boats with the course win rates that give the raw indices.
  static YosoSenshuArray Boats(const std::array<std::optional<double>, 6>& raw) {
    YosoSenshuArray boats = yosotest::MakeSampleRace();
    for (size_t i = 0; i < 6; ++i) {
      // Gives the scoring a stale chance to clear; the test later expects all five chance fields
      // to be null, since this prediction yields an index and a rank but no chances.
      boats[i].Kakuritsu1 = 0.5;  // left over from another race
      if (!raw[i]) {
        // Absence must be tested first, as the branches below dereference the optional.
        boats[i].Ketsujo = true;
      } else if (std::isnan(*raw[i])) {
        boats[i].CourseShusso = 6;
      } else {
        // Inverts the score: raw 30 gives 511 + 200.79, rounded to 712, which scores back to about
        // 30.03. Rounding to a whole win rate shifts the raw index by less than 0.08, too little
        // to change the expected whole numbers.
        boats[i].CourseShoritsu = static_cast<int>(std::lround(511 + *raw[i] * 133.8574 / 20));
      }
    }
    return boats;
  }
};

TEST_P(UserIndexTest, CentredOnFifty) {
  YosoSenshuArray boats = Boats(GetParam().raw);
  Score(boats);
  for (size_t i = 0; i < 6; ++i) {
    const std::optional<int>& shisu = GetParam().shisu[i];
    const std::optional<int>& juni = GetParam().juni[i];
    if (shisu) {
      EXPECT_EQ(boats[i].YosoShisu, *shisu) << "boat " << i + 1;
    } else {
      EXPECT_TRUE(boats[i].YosoShisu.isNull()) << "boat " << i + 1;
    }
    if (juni) {
      EXPECT_EQ(boats[i].YosoJuni, *juni) << "boat " << i + 1;
    } else {
      EXPECT_TRUE(boats[i].YosoJuni.isNull()) << "boat " << i + 1;
    }
    EXPECT_TRUE(boats[i].Kakuritsu1.isNull() && boats[i].Kakuritsu2.isNull() &&
                boats[i].Kakuritsu3.isNull() && boats[i].Rentai2.isNull() && boats[i].Rentai3.isNull());
  }
}

const std::nullopt_t kAbsent = std::nullopt;
// An optional built from this does hold a value, which keeps an excluded boat distinct from an
// absent one.
const double kExcluded = NAN;

// In the first case the mean is 55, so 30 becomes 25. With boat 2 absent the mean of the other
// five is 58, so 30 becomes 22. In the clipping case the mean is 0, so -60 and 60 would give -10
// and 110 and end at 1 and 100.
INSTANTIATE_TEST_SUITE_P(Cases, UserIndexTest,
                         testing::Values(IndexCase{"30 to 80: mean 55",
                                                   {30, 40, 50, 60, 70, 80},
                                                   {25, 35, 45, 55, 65, 75},
                                                   {6, 5, 4, 3, 2, 1}},
                                         IndexCase{"an excluded boat leaves the others centred",
                                                   {30, 40, 50, 60, 70, kExcluded},
                                                   {30, 40, 50, 60, 70, kAbsent},
                                                   {5, 4, 3, 2, 1, kAbsent}},
                                         IndexCase{"an absent boat",
                                                   {30, kAbsent, 50, 60, 70, 80},
                                                   {22, kAbsent, 42, 52, 62, 72},
                                                   {5, kAbsent, 4, 3, 2, 1}},
                                         IndexCase{
                                             "far apart clip at 1 and 100; equal ones rank by boat number",
                                             {-60, 60, 0, 0, 0, 0},
                                             {1, 100, 50, 50, 50, 50},
                                             {6, 1, 2, 3, 4, 5}},
                                         // A figure that no starter has tells nothing of one
                                         // against the other: both are indexed alike.
                                         IndexCase{"a figure the whole field lacks excludes nobody",
                                                   {kAbsent, kExcluded, kAbsent, kExcluded, kAbsent, kAbsent},
                                                   {kAbsent, 50, kAbsent, 50, kAbsent, kAbsent},
                                                   {kAbsent, 1, kAbsent, 2, kAbsent, kAbsent}}));

TEST_F(UserIndexTest, NoMissingShareAllowedExcludesEveryBoat) {
  // Must be set after SetUp and before Score. All six boats have their figure here, yet none may
  // get an index.
  basData::intInvalidPercent = 0;
  YosoSenshuArray boats = Boats({30, 40, 50, 60, 70, 80});
  Score(boats);
  for (const auto& s : boats) EXPECT_TRUE(s.YosoShisu.isNull());
}

TEST_F(UserIndexTest, ATheoryBeyondTheListRaises) {
  YosoSenshuArray boats = Boats({30, 40, 50, 60, 70, 80});
  // One past the last theory, as numbering starts at 1.
  ++theory_;
  EXPECT_EQ(testing_db::ErrorOf([&] { Score(boats); }), vt::ErrSubscript);
}

// ---- The tickets of the rank patterns ----

using UserBuilder = void (*)(YosoFunakenArray&, const YosoSenshuArray&, qint16,
                             const prediction::TicketRules&);

struct PatternCase {
  const char* name;
  UserBuilder builder;
  // All eight positions in order: boat numbers, "-" for an empty position, and "*" after a
  // refunded ticket.
  std::string tickets;
};
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

// Ranks: boat 1 = 2, boat 2 = 5, boat 3 = 1, boat 4 = 3, boat 5 = 4, boat 6 = 6.
class UserPatternTest : public testing::TestWithParam<PatternCase> {
 protected:
  void SetUp() override {
    yosotest::UseDefaultSoftSettings();
    senshu_ = yosotest::MakeSampleRace();
    // Read the other way round, ranks 1 to 6 are boats 3, 1, 4, 5, 2, 6; a rank pattern 12
    // therefore means boats 3 and 1.
    const int ranks[6] = {2, 5, 1, 3, 4, 6};
    for (size_t i = 0; i < 6; ++i) senshu_[i].YosoJuni = ranks[i];
    // Every position starts filled, so a builder that skipped an unused one would show up in the
    // expected text.
    for (auto& t : funaken_) t = {99, 12.5f, true};  // from another race
  }
  YosoSenshuArray senshu_;
  YosoFunakenArray funaken_;
};

TEST_P(UserPatternTest, DefaultPatterns) {
  GetParam().builder(funaken_, senshu_, 1, prediction::TicketRulesInForce());
  EXPECT_EQ(yosotest::ShowKumiban(funaken_), GetParam().tickets);
  for (const auto& t : funaken_) EXPECT_EQ(t.Kakuritsu, 0.0f);
}

// The same ranks give 31 for an exacta but 13 for a quinella, because unordered kinds list the
// boats in ascending order.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UserPatternTest,
    testing::Values(PatternCase{"exacta", basYosoUser::YosoNirentan, "31 13 34 43 35 32 - -"},
                    PatternCase{"quinella", basYosoUser::YosoNirenfuku, "13 34 35 - - - - -"},
                    PatternCase{"quinella place", basYosoUser::YosoKakurenfuku, "13 34 - - - - - -"},
                    PatternCase{"trifecta", basYosoUser::YosoSanrentan, "314 315 134 135 341 345 351 354"},
                    PatternCase{"trio", basYosoUser::YosoSanrenfuku, "134 135 123 345 - - - -"}));

TEST_F(UserPatternTest, UnorderedPatternsNeedAscendingRanksAndMatchOnce) {
  // 21 is not ascending and gives nothing, 12 gives boats 1 and 3, its repeat gives nothing, and
  // 56 gives boats 2 and 6. Rejected patterns leave a gap; later tickets do not move up.
  basData::intUserQuinella = {21, 12, 12, 56, 0, 0, 0, 0};
  basYosoUser::YosoNirenfuku(funaken_, senshu_, 1, prediction::TicketRulesInForce());
  EXPECT_EQ(yosotest::ShowKumiban(funaken_), "- 13 - 26 - - - -");
}

TEST_F(UserPatternTest, RanksThatNobodyHoldsLeaveTheirPositionsEmpty) {
  // Boats 2 and 6 absent: ranks 1..4 only.
  senshu_[1].YosoJuni = vt::null;
  // With no boat ranked 5, the sixth ticket, 32 in the default case, has no second boat and stays
  // empty.
  senshu_[5].YosoJuni = vt::null;
  basYosoUser::YosoNirentan(funaken_, senshu_, 1, prediction::TicketRulesInForce());
  EXPECT_EQ(yosotest::ShowKumiban(funaken_), "31 13 34 43 35 - - -");
}

TEST_F(UserPatternTest, Refunds) {
  // With 2 in place of the 1 passed elsewhere, every ticket built is refunded, while the empty
  // positions carry no mark.
  basYosoUser::YosoNirentan(funaken_, senshu_, 2, prediction::TicketRulesInForce());
  EXPECT_EQ(yosotest::ShowKumiban(funaken_), "31* 13* 34* 43* 35* 32* - -");
  senshu_[0].Chakujun = 13;  // boat 1 flew
  // Builds over the array just filled with refunded tickets: only those with boat 1 keep a mark,
  // and 345 shows that the old flag is cleared.
  basYosoUser::YosoSanrenfuku(funaken_, senshu_, 1, prediction::TicketRulesInForce());
  EXPECT_EQ(yosotest::ShowKumiban(funaken_), "134* 135* 123* 345 - - - -");
}

}  // namespace
