// The values of a predicted race that the prediction conditions test: by
// predicted rank, not by boat number; absent boats hold no rank and count
// no index; the probabilities in the order of the conditions.

#include "prediction/jokenyoso.h"

#include <gtest/gtest.h>

namespace {

using basYosoCommon::NullDouble;
using basYosoCommon::YosoSenshuArray;

// Boat 1 absent; boats 2..6 ranked 4, 1, 5, 2, 3 with their courses.
YosoSenshuArray FiveStarters() {
  YosoSenshuArray senshu;
  const int juni[] = {0, 4, 1, 5, 2, 3};
  const double shisu[] = {0, 40, 62, 35, 50, 45.5};
  const int course[] = {0, 1, 2, 4, 3, 5};
  for (int b = 0; b < 6; ++b) {
    auto& s = senshu[static_cast<size_t>(b)];
    s.Teiban = static_cast<quint8>(b + 1);
    if (b == 0) {
      s.Ketsujo = true;
      s.YosoShisu.setNull();
      s.YosoJuni.setNull();
      continue;
    }
    s.YosoShisu = shisu[b];
    s.YosoJuni = juni[b];
    s.Course = course[b];
  }
  return senshu;
}

const std::array<NullDouble, 5> kKakuritsu = {NullDouble(21.5), NullDouble(30.0), NullDouble(vt::null),
                                              NullDouble(8.2), NullDouble(12.0)};

TEST(JokenYosoValuesTest, TakesTheBoatsByPredictedRank) {
  const JokenYosoValues v = basYosoCommon::GetJokenYosoValues(FiveStarters(), kKakuritsu);
  EXPECT_DOUBLE_EQ(v[0].value(), 62);  // rank 1: boat 3
  EXPECT_DOUBLE_EQ(v[1].value(), 50);
  EXPECT_DOUBLE_EQ(v[2].value(), 45.5);
  EXPECT_DOUBLE_EQ(v[3].value(), 40);
  EXPECT_DOUBLE_EQ(v[4].value(), 35);
  EXPECT_TRUE(v[5].isNull());  // nobody holds rank 6
  EXPECT_DOUBLE_EQ(v[6].value(), 12);
  EXPECT_DOUBLE_EQ(v[7].value(), 4.5);
  EXPECT_DOUBLE_EQ(v[8].value(), 3);      // boat number of rank 1
  EXPECT_DOUBLE_EQ(v[9].value(), 2);      // its course
  EXPECT_DOUBLE_EQ(v[10].value(), 5);     // boats with an index
  EXPECT_DOUBLE_EQ(v[11].value(), 8.2);   // ３連単
  EXPECT_DOUBLE_EQ(v[12].value(), 12.0);  // ３連複
  EXPECT_DOUBLE_EQ(v[13].value(), 21.5);  // ２連単
  EXPECT_DOUBLE_EQ(v[14].value(), 30.0);  // ２連複
  EXPECT_TRUE(v[15].isNull());            // 拡連複 not built
}

TEST(JokenYosoValuesTest, AMissingRankMakesItsDifferenceNull) {
  YosoSenshuArray senshu = FiveStarters();
  senshu[4].YosoJuni.setNull();  // rank 2 held by nobody
  senshu[4].YosoShisu.setNull();
  const JokenYosoValues v = basYosoCommon::GetJokenYosoValues(senshu, kKakuritsu);
  EXPECT_TRUE(v[1].isNull());
  EXPECT_TRUE(v[6].isNull());
  EXPECT_TRUE(v[7].isNull());
  EXPECT_DOUBLE_EQ(v[10].value(), 4);
}

TEST(JokenYosoValuesTest, ARaceWhoseRankOneIndexIs62) {
  const JokenYosoValues v = basYosoCommon::GetJokenYosoValues(FiveStarters(), kKakuritsu);
  clsJokenYoso joken;
  joken.SetJokenText(1, 1, QStringLiteral("60"));
  joken.SetJokenText(1, 2, QStringLiteral("70"));
  EXPECT_TRUE(joken.CheckJokenYoso(v));
  joken.SetJokenText(1, 1, QStringLiteral("63"));
  EXPECT_FALSE(joken.CheckJokenYoso(v));
  // A condition on the kind that was not built rejects the race.
  joken.SetJokenText(1, 1, QString());
  joken.SetJokenText(16, 1, QStringLiteral("0"));
  joken.SetJokenText(16, 2, QStringLiteral("100"));
  EXPECT_FALSE(joken.CheckJokenYoso(v));
}

}  // namespace
