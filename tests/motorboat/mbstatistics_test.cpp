// The statistics of the data window without the database: rows by meeting
// and racer, what counts as a start and for which figure, missing values,
// wide counts, the initial period and the period message.

#include "motorboat/mbstatistics.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/globals.h"
#include "platform/dayserial.h"

namespace {

using namespace Qt::StringLiterals;
using mbdata::MBSeisekiRecord;

// A start of racer `id` in meeting `kaisai`: first place, 5 points.
MBSeisekiRecord Start(qint32 kaisai, qint16 id) {
  MBSeisekiRecord r;
  r.KaisaiID = kaisai;
  r.SenshuID = id;
  r.RaceDate = 45000 + kaisai;
  r.Shonichi = 45000 + kaisai;
  r.SankaNichi = 1;
  r.Chakujun = 1;
  r.MBPoint = 5;
  r.Kyori = 1800;
  r.RaceTime = 1100;
  return r;
}

TEST(CalcMBSeisekiTest, ARowIsARunOfOneMeetingAndOneRacerAndAMeetingCountsOnce) {
  // Meeting 1: racer A, B, then A again; meeting 2: racer A.
  const std::vector<MBSeisekiRecord> records = {Start(1, 4001), Start(1, 4001), Start(1, 4002),
                                                Start(1, 4001), Start(2, 4001)};
  const mbdata::MBSeiseki s = mbdata::CalcMBSeiseki(records);
  EXPECT_EQ(s.intKaisaiCount, 2);
  ASSERT_EQ(s.Kaisai.size(), 4u);
  EXPECT_EQ(s.Links.size(), 4u);
  EXPECT_EQ(s.Kaisai[0].SenshuID, 4001);
  EXPECT_EQ(s.Kaisai[0].Shusso, 2);
  EXPECT_EQ(s.Kaisai[1].SenshuID, 4002);
  EXPECT_EQ(s.Kaisai[2].SenshuID, 4001);
  EXPECT_EQ(s.Kaisai[3].KaisaiID, 2);
  EXPECT_EQ(s.Total.Shusso, 5);
}

TEST(CalcMBSeisekiTest, EachFigureCountsTheRacesItsOwnConditionAccepts) {
  // No motor/boat point: no start, but the final, the exhibition rank, the
  // popularity, the racer's point and the payout count.
  MBSeisekiRecord noStart = Start(1, 4001);
  noStart.MBPoint = vt::null;
  noStart.ShubetuCode = 1;
  noStart.TenjiJuni = 2;
  noStart.TenjiTime = 670;
  noStart.Ninki = 4;
  noStart.SenshuPoint = 8;
  noStart.Shoritu = 600;
  noStart.Haraimodoshi = 300;
  noStart.YukoTeisu = 6;
  // A negative point is no start either; a sixth place falls into 着外; a
  // race that is not 1800 m gives no best time.
  MBSeisekiRecord negative = Start(1, 4001);
  negative.MBPoint = -1;
  MBSeisekiRecord sixth = Start(1, 4001);
  sixth.Chakujun = 6;
  sixth.Kyori = 1200;
  sixth.RaceTime = 700;

  const std::vector<MBSeisekiRecord> records = {noStart, negative, sixth};
  const mbdata::MBSeisekiTotal t = mbdata::CalcMBSeiseki(records).Total;
  EXPECT_EQ(t.Shusso, 1);
  EXPECT_EQ(t.Chakugai(), 1);
  EXPECT_EQ(t.BestTime, mbdata::kNoBestTime);
  EXPECT_EQ(t.Yushutsu, 1);
  EXPECT_EQ(t.Yusho, 1);
  EXPECT_EQ(t.TenjiJuniCount, 1);
  EXPECT_EQ(t.TenjiTimeSum, 670);
  EXPECT_EQ(t.NinkiSum, 4);
  EXPECT_EQ(t.SenshuPointCount, 1);
  EXPECT_EQ(t.SenshuShorituSum, 600);
  EXPECT_EQ(t.TohyoSum, 5);
  EXPECT_EQ(t.HaraimodoshiSum, 300);
}

TEST(CalcMBSeisekiTest, AMissingOperandLeavesTheRaceOutOfThatFigureOnly) {
  MBSeisekiRecord r = Start(1, 4001);
  r.Haraimodoshi = 450;  // a payout without the number of valid boats
  r.YukoTeisu = vt::null;
  r.TenjiJuni = 3;  // a rank without its time
  r.TenjiTime = vt::null;
  r.RaceTime = vt::null;  // an 1800 m start without a time
  r.SenshuPoint = 10;     // a racer's point without the win rate
  r.Shoritu = vt::null;
  r.KyuCode = vt::null;
  const std::vector<MBSeisekiRecord> records = {r};
  const mbdata::MBSeiseki s = mbdata::CalcMBSeiseki(records);
  EXPECT_EQ(s.Total.Shusso, 1);
  EXPECT_EQ(s.Total.TohyoSum, 0);
  EXPECT_EQ(s.Total.HaraimodoshiSum, 0);
  EXPECT_EQ(s.Total.TenjiJuniCount, 1);
  EXPECT_EQ(s.Total.TenjiTimeCount, 0);
  EXPECT_EQ(s.Total.BestTime, mbdata::kNoBestTime);
  EXPECT_EQ(s.Total.SenshuPointCount, 0);
  EXPECT_TRUE(s.Kaisai[0].KyuCode.isNull());
}

TEST(CalcMBSeisekiTest, CountsAndSumsOfALongPeriodDoNotOverflow) {
  // More starts than a 16-bit count holds, and a point sum beyond it.
  std::vector<MBSeisekiRecord> records(40000, Start(1, 4001));
  for (MBSeisekiRecord& r : records) {
    r.SenshuPoint = 10;
    r.Shoritu = 800;
  }
  const mbdata::MBSeisekiTotal t = mbdata::CalcMBSeiseki(records).Total;
  EXPECT_EQ(t.Shusso, 40000);
  EXPECT_EQ(t.Chaku[0], 40000);
  EXPECT_EQ(t.SenshuPointSum, 400000);
  EXPECT_EQ(t.SenshuShorituSum, 32000000);
  EXPECT_DOUBLE_EQ(
      mbdata::WinRatePoint(static_cast<double>(t.SenshuPointSum), static_cast<double>(t.SenshuShorituSum),
                           static_cast<double>(t.SenshuPointCount)),
      2.0);
}

TEST(WinRatePointTest, BothAveragesAreRoundedHalfUpBeforeTheDifference) {
  // 25 / 3 * 100 = 833.3 -> 833; 1820 / 3 = 606.7 -> 607.
  EXPECT_DOUBLE_EQ(mbdata::WinRatePoint(25, 1820, 3), 2.26);
  // 7.5 * 100 = 750 exactly; 650.5 rounds up to 651, not to the even 650.
  EXPECT_DOUBLE_EQ(mbdata::WinRatePoint(15, 1301, 2), 0.99);
}

// --- The initial period --------------------------------------------------

struct KikanCase {
  const char* name;
  int link, normal, span;
  double from, to;  // the linking window's period, 0 none
  double useStart, useEnd;
  double expectFrom, expectTo;
};
void PrintTo(const KikanCase& c, std::ostream* os) { *os << c.name; }

class InitialKikanTest : public testing::TestWithParam<KikanCase> {
 protected:
  InitialKikanTest() { saved_ = {basData::intMBLink, basData::intMBNormal, basData::intMBNormalSpan}; }
  ~InitialKikanTest() override {
    basData::intMBLink = saved_[0];
    basData::intMBNormal = saved_[1];
    basData::intMBNormalSpan = saved_[2];
  }
  std::array<int, 3> saved_{};
};

TEST_P(InitialKikanTest, ThePeriodTheWindowOpensWith) {
  const KikanCase& c = GetParam();
  basData::intMBLink = c.link;
  basData::intMBNormal = c.normal;
  basData::intMBNormalSpan = c.span;
  const mbdata::Kikan k = mbdata::InitialKikan(c.useStart, c.useEnd, c.from, c.to);
  EXPECT_EQ(k.From, c.expectFrom);
  EXPECT_EQ(k.To, c.expectTo);
}

const double kStart = vt::ToSerial(2023, 6, 1);
const double kEnd = vt::ToSerial(2024, 5, 31);
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialKikanTest,
    testing::Values(
        KikanCase{"whole use period", 1, 1, 3, 0, 0, kStart, kEnd, kStart, kEnd},
        KikanCase{"last 3 months, a day the month lacks", 1, 2, 3, 0, 0, kStart, kEnd,
                  vt::ToSerial(2024, 3, 1), kEnd},
        KikanCase{"0 months start after the end", 1, 2, 0, 0, 0, kStart, kEnd, kEnd + 1, kEnd},
        KikanCase{"months reaching before the use start", 1, 2, 24, 0, 0, kStart, kEnd, kStart, kEnd},
        KikanCase{"another setting", 1, 3, 3, 0, 0, kStart, kEnd, kStart, kEnd},
        // A linked period before the use start is kept as it is.
        KikanCase{"linked period", 1, 2, 3, vt::ToSerial(2023, 1, 1), vt::ToSerial(2023, 12, 31), kStart,
                  kEnd, vt::ToSerial(2023, 1, 1), vt::ToSerial(2023, 12, 31)},
        KikanCase{"linked period not taken", 2, 1, 3, vt::ToSerial(2023, 1, 1), vt::ToSerial(2023, 12, 31),
                  kStart, kEnd, kStart, kEnd},
        KikanCase{"half a linked period", 1, 1, 3, vt::ToSerial(2023, 1, 1), 0, kStart, kEnd, kStart, kEnd}),
    [](const testing::TestParamInfo<KikanCase>& i) { return "case" + std::to_string(i.index); });

TEST(KikanMessageTest, NamesTheKindThePeriodAndTheUsePeriod) {
  EXPECT_EQ(
      mbdata::KikanMessage(1, u"集計期間"_s, vt::ToSerial(2024, 5, 1), vt::ToSerial(2024, 6, 15)),
      u"指定された期間内に新モーターへ変更されています。\r\n[集計期間] には、使用期間内 ('2024/05/01 ～ "
      u"2024/06/15') \r\nの日付を指定してください。"_s);
  EXPECT_TRUE(mbdata::KikanMessage(2, u"表示期間"_s, 0, 0).startsWith(u"指定された期間内に新ボートへ"_s));
}

}  // namespace
