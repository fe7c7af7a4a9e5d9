/*
 * Checks that an opener registered for a kind receives the arguments given to its Open function,
 * and that Open returns false and calls nothing when the kind has no opener. Each test registers a
 * lambda that copies or counts what arrives, then calls the static Open functions.
 */
#include "common/viewopeners.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class ViewOpenersTest : public ::testing::Test {
 protected:
  // The table of openers is shared by the tests, and their lambdas capture locals by reference, so
  // an opener left behind would refer to dead variables.
  void TearDown() override { ViewOpeners::Reset(); }
};

TEST_F(ViewOpenersTest, ARegisteredKindReceivesItsArguments) {
  std::optional<ViewOpeners::OpenArgs> got;
  ViewOpeners::Register(ViewOpeners::kRacerData, [&](const ViewOpeners::OpenArgs& a) { got = a; });

  EXPECT_TRUE(ViewOpeners::IsAvailable(ViewOpeners::kRacerData));
  EXPECT_TRUE(ViewOpeners::OpenRacerData(4012, 45000.0, 45100.0));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->intSenshuID, 4012);
  EXPECT_EQ(got->datKikanFrom.value(), 45000.0);
  EXPECT_EQ(got->datKikanTo.value(), 45100.0);
  // OpenRacerData takes no datChange, so the field must arrive empty.
  EXPECT_TRUE(got->datChange.isEmpty());
}

TEST_F(ViewOpenersTest, AMotorOrBoatIsOpenedByItsWholeKey) {
  std::optional<ViewOpeners::OpenArgs> got;
  ViewOpeners::Register(ViewOpeners::kMotorBoatData, [&](const ViewOpeners::OpenArgs& a) { got = a; });

  ASSERT_TRUE(ViewOpeners::OpenMotorBoatData(2, 12, 34, 45000.0));
  EXPECT_EQ(got->intMotorBoat, 2);
  EXPECT_EQ(got->intJyo, 12);
  EXPECT_EQ(got->intNumber, 34);
  EXPECT_EQ(got->datChange.value(), 45000.0);
  EXPECT_TRUE(got->datKikanFrom.isEmpty());
}

TEST_F(ViewOpenersTest, AnUnregisteredKindIsANoOp) {
  int calls = 0;
  ViewOpeners::Register(ViewOpeners::kShusohyo, [&](const ViewOpeners::OpenArgs&) { ++calls; });

  EXPECT_FALSE(ViewOpeners::IsAvailable(ViewOpeners::kSeiseki));
  EXPECT_FALSE(ViewOpeners::OpenSeiseki(1234));
  EXPECT_EQ(calls, 0);

  // An empty opener takes the kind out again.
  ViewOpeners::Register(ViewOpeners::kShusohyo, {});
  EXPECT_FALSE(ViewOpeners::OpenShusohyo(1234));
  EXPECT_EQ(calls, 0);
}

}  // namespace
