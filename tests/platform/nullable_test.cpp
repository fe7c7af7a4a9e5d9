/*
 * Pins down the three states of a Nullable (null, empty, holding a value) and how a Variant
 * converts into them and into plain integers. Null spreads through arithmetic and defeats
 * comparisons, while empty takes part as zero.
 */
#include "platform/nullable.h"

#include <gtest/gtest.h>

#include "platform/variant.h"

namespace {

using vt::Nullable;

TEST(NullableTest, NullFlowsThroughArithmetic) {
  Nullable<int> a = 5;
  Nullable<int> n = vt::null;
  EXPECT_TRUE((a + n).isNull());
  EXPECT_TRUE((n * 2).isNull());
  EXPECT_TRUE((n / 2).isNull());
  EXPECT_TRUE((-n).isNull());
  EXPECT_EQ((a + 2).value(), 7);
  const auto q = a / 2;  // division is in floating point
  EXPECT_DOUBLE_EQ(q.value(), 2.5);
}

TEST(NullableTest, EmptyCountsAsZeroAndIsNotNull) {
  Nullable<double> e;
  EXPECT_TRUE(e.isEmpty());
  EXPECT_FALSE(e.isNull());
  EXPECT_DOUBLE_EQ((e + 1.5).value(), 1.5);
  EXPECT_TRUE(e == 0.0);
}

TEST(NullableTest, ComparisonsWithNullAreFalse) {
  Nullable<int> n = vt::null;
  EXPECT_FALSE(n < 1);
  EXPECT_FALSE(n >= 1);
  // Null is not even equal to itself, and != is false as well, so neither operator can detect it;
  // isNull() or same() must be used.
  EXPECT_FALSE(n == n);
  EXPECT_FALSE(n != 1);
  EXPECT_TRUE(n.same(Nullable<int>(vt::null)));
}

TEST(VariantTest, Conversions) {
  EXPECT_TRUE(vt::Variant(vt::null).toNullableDouble().isNull());
  EXPECT_EQ(vt::Variant(2.5).toInt(), 2);  // banker's rounding as CInt
  EXPECT_EQ(vt::Variant(3.5).toInt(), 4);
  // True becomes -1, not the 1 of C++.
  EXPECT_EQ(vt::Variant(true).toInt(), -1);
  EXPECT_EQ(vt::Variant(QStringLiteral(" 12 ")).toInt(), 12);
  EXPECT_TRUE(vt::Variant().toNullableInt().isEmpty());
  EXPECT_EQ(vt::Variant(Nullable<int>(vt::null)).type(), vt::Variant::Type::Null);
  // A whole number (read without the other types' conversions) and the
  // others beside it.
  EXPECT_EQ(vt::Variant(qint64{1} << 40).toInt64(), qint64{1} << 40);
  EXPECT_EQ(vt::Variant(-7).toInt(), -7);
  EXPECT_EQ(vt::Variant(-7).toNullableInt().value(), -7);
  EXPECT_TRUE(vt::Variant(vt::null).toNullableInt().isNull());
  // The plain integer read flattens null to 0; the nullable read keeps the difference.
  EXPECT_EQ(vt::Variant(vt::null).toInt64(), 0);
  EXPECT_EQ(vt::Variant(2.5).toNullableInt().value(), 2);
  // A tie goes to the even neighbour: 45293 is odd, so 45293.5 rounds up.
  EXPECT_EQ(vt::Variant::Date(45293.5).toNullableInt().value(), 45294);
  EXPECT_EQ(vt::Variant(QStringLiteral("12")).toNullableInt().value(), 12);
}

}  // namespace
