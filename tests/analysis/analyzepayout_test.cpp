// The payout distributions (items 10 to 14) and the entry-course checks
// (items 175, 176): band captions, the bands a payout falls into (拡連複
// under 100 yen in the first), counts with shares and mean payouts, the
// checks' hits, rates and the total error weighted by starts.

#include "analysis/analyzepayout.h"

#include <ostream>

#include "analysis/analyzegrids.h"
#include "analysis/analyzeshinnyu.h"
#include "analyze_fixture.h"

namespace {

using namespace testing_analyze;

// ---- Band captions ----

struct LabelCase {
  // Selects the scale: the same band number starts at a different amount per item, so band 2
  // begins at 500 yen for item 10 but at 200 yen for item 12.
  qint16 item;
  // Counted from 1, which matches the grid row the band is shown in, since row 0 holds the
  // headings.
  int band;
  QString label;
};
// GoogleTest finds this overload by argument-dependent lookup and names a failing case by item and
// band instead of dumping its bytes.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << "item " << c.item << " band " << c.band; }

class HaraimodoshiLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(HaraimodoshiLabelTest, BoundsStandRightAlignedInSixCharacters) {
  EXPECT_EQ(analyze::HaraimodoshiLabel(GetParam().item, GetParam().band), GetParam().label);
}

// The cases sit at the ends of each scale and at its first steps. Band 1 starts at 100 yen, not 0,
// and an upper bound stops 10 yen below the next band. The last band is open, its upper bound
// replaced by six blanks: for item 10, band 21 starts at 20 x 500 = 10,000.
INSTANTIATE_TEST_SUITE_P(
    Bands, HaraimodoshiLabelTest,
    testing::Values(LabelCase{10, 1, u"   100～   490円"_s}, LabelCase{10, 2, u"   500～   990円"_s},
                    LabelCase{10, 3, u" 1,000～ 1,490円"_s}, LabelCase{10, 21, u"10,000～      円"_s},
                    LabelCase{11, 11, u" 5,000～      円"_s}, LabelCase{12, 1, u"   100～   190円"_s},
                    LabelCase{12, 2, u"   200～   290円"_s}, LabelCase{12, 15, u" 1,500～      円"_s},
                    LabelCase{13, 1, u"   100～   990円"_s}, LabelCase{13, 50, u"49,000～49,990円"_s},
                    LabelCase{13, 51, u"50,000～      円"_s}));

TEST_F(AnalyzeTest, PayoutLayoutHasABandPerRowAndATotal) {
  // The item must be set before the grid is initialised, because the number of rows follows from
  // it.
  state_.DataNumber = 13;
  analyze::InitResultGrid(state_);
  // One heading row, the 51 bands of item 13 and the total row.
  EXPECT_EQ(grid_.Rows(), 53);
  EXPECT_EQ(grid_.Cols(), 3);
  EXPECT_EQ(grid_.TextMatrix(0, 1), u"回数 (比率)"_s);
  EXPECT_EQ(grid_.TextMatrix(0, 2), u"平均\r\n払戻金"_s);
  EXPECT_EQ(grid_.TextMatrix(52, 0), u"合　計"_s);
  EXPECT_EQ(grid_.ColData(0), 16);
  EXPECT_EQ(grid_.ColData(2), 9);
  EXPECT_EQ(state_.ColumnSpacing, (std::vector<int>{0, 1, 1}));
}

// ---- Runs ----

TEST_F(AnalyzeTest, Item10PutsEachPayoutIntoItsBand) {
  const qint32 a = Race(1, {}, {}), b = Race(2, {}, {});
  // 480 and 500 lie on either side of the bound between bands 1 and 2, so a bound shifted by one
  // step would put both in one row.
  Payout(a, 21, 1, 480);
  Payout(b, 21, 1, 500);
  Payout(b, 21, 2, 12340);
  Payout(a, 22, 1, 300);                                              // another kind
  // Same kind and amount as the first payout: if the period were ignored, row 1 would count 2 and
  // the total 4.
  Payout(rows_.Race(vt::ToSerial(2024, 2, 1), kJyo, 1), 21, 1, 480);  // outside the period

  Run(10);
  const CellLook first = Look(grid_, 1, 1);
  EXPECT_EQ(first.text, u"1 ( 33.3%)"_s);
  // The bar's length is the share as a whole number, 33 for 33.3 %.
  EXPECT_EQ(first.flood, 33);
  EXPECT_EQ(first.floodColor, 0xFFAAFFu);
  EXPECT_EQ(grid_.TextMatrix(1, 2), u"480円"_s);
  EXPECT_EQ(Look(grid_, 2, 1).text, u"1 ( 33.3%)"_s);
  EXPECT_EQ(Look(grid_, 21, 1).text, u"1 ( 33.3%)"_s);
  EXPECT_EQ(grid_.TextMatrix(21, 2), u"12,340円"_s);
  // A band without payouts: 0, and no mean.
  EXPECT_EQ(Look(grid_, 3, 1).text, u"0 (  0.0%)"_s);
  EXPECT_EQ(grid_.TextMatrix(3, 2), QString());
  const CellLook total = Look(grid_, 22, 1);
  EXPECT_EQ(total.text, u"3 (100.0%)"_s);
  // Filled in the grid's own background colour, so the total's 100 % does not stand out as a bar.
  EXPECT_EQ(total.floodColor, grid_.BackColor());
  // The mean over the payouts themselves, not over the band means: (480 + 500 + 12,340) / 3 =
  // 4,440.
  EXPECT_EQ(grid_.TextMatrix(22, 2), u"4,440円"_s);
}

TEST_F(AnalyzeTest, Item12CountsPayoutsBelowItsFirstBandInTheFirst) {
  const qint32 a = Race(1, {}, {});
  Payout(a, 23, 1, 100);
  Payout(a, 23, 2, 190);
  Payout(a, 23, 3, 200);
  // Below the lowest caption of 100 yen, yet it must be counted, or the shares would not add up to
  // the total.
  Payout(a, 23, 4, 70);

  Run(12);
  EXPECT_EQ(Look(grid_, 1, 1).text, u"3 ( 75.0%)"_s);
  // The 70 yen enter the mean at their real amount: (100 + 190 + 70) / 3 = 120.
  EXPECT_EQ(grid_.TextMatrix(1, 2), u"120円"_s);
  EXPECT_EQ(Look(grid_, 2, 1).text, u"1 ( 25.0%)"_s);
  EXPECT_EQ(Look(grid_, 16, 1).text, u"4 (100.0%)"_s);
}

TEST_F(AnalyzeTest, APeriodWithoutPayoutsShowsZerosAndNoMeans) {
  Run(14);
  // Runs through the total row as well, where a count of 0 must give 0.0 % and an empty mean
  // rather than a division by zero.
  for (int r = 1; r < grid_.Rows(); ++r) {
    EXPECT_EQ(Look(grid_, r, 1).text, u"0 (  0.0%)"_s) << r;
    EXPECT_EQ(grid_.TextMatrix(r, 2), QString()) << r;
  }
}

// ---- Entry-course checks ----

TEST_F(AnalyzeTest, Item175ComparesThePredictedCourseWithTheCourseEntered) {
  // Boat 2 was predicted in course 2 and entered course 3 (error 1); boat
  // 6 has no prediction; boat 5 did not start.
  const qint32 a = Race(1, {1, 3, 2, 4, 0, 6}, {1, 2, 3, 4, 0, 5});
  // Stops at boat 5, so boat 6 stays without a prediction. Boat 5 gets one but has course 0, so
  // neither adds a start.
  for (int t = 1; t <= 5; ++t) SetEntrant(a, t, {{u"予想進入コース"_s, t}});
  // A race without results counts too; there every boat entered as predicted.
  const qint32 b = Race(2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {{u"競走成績"_s, false}});
  for (int t = 1; t <= 6; ++t) SetEntrant(b, t, {{u"予想進入コース"_s, t}});

  Run(175);
  EXPECT_EQ(grid_.TextMatrix(1, 1), u"2"_s);
  EXPECT_EQ(grid_.TextMatrix(1, 2), u"2"_s);
  const CellLook rate = Look(grid_, 1, 3);
  EXPECT_EQ(rate.text, u"100.0%"_s);
  EXPECT_EQ(rate.flood, 100);
  EXPECT_EQ(rate.floodColor, 0xFF99CCu);
  EXPECT_EQ(grid_.TextMatrix(1, 4), u"0.0000"_s);
  EXPECT_EQ(grid_.TextMatrix(2, 2), u"1"_s);
  EXPECT_EQ(Look(grid_, 2, 3).text, u"50.0%"_s);
  // Boat 2 was one course off in race a and right in race b: (1 + 0) / 2.
  EXPECT_EQ(grid_.TextMatrix(2, 4), u"0.5000"_s);
  EXPECT_EQ(grid_.TextMatrix(5, 1), u"1"_s);  // the boat of race b only
  EXPECT_EQ(grid_.TextMatrix(6, 1), u"1"_s);
  // Total: 10 starts, 8 hits, errors 1 + 1 over 10.
  EXPECT_EQ(grid_.TextMatrix(7, 1), u"10"_s);
  // Boats 1 and 4 of race a and all six of race b.
  EXPECT_EQ(grid_.TextMatrix(7, 2), u"8"_s);
  EXPECT_EQ(Look(grid_, 7, 3).text, u"80.0%"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 4), u"0.2000"_s);
}

TEST_F(AnalyzeTest, Item176WithoutStartExhibitionsShowsOnlyZeroStarts) {
  Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  Run(176);
  EXPECT_EQ(grid_.TextMatrix(0, 4), u"進入\r\n誤差"_s);
  EXPECT_EQ(grid_.TextMatrix(3, 0), u"3ｺｰｽ"_s);
  for (int r = 1; r <= 7; ++r) {
    EXPECT_EQ(grid_.TextMatrix(r, 1), u"0"_s) << r;
    // Without starts the hits, rate and error stay blank, unlike the payout bands, which show a
    // zero share.
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(Look(grid_, r, c).text, QString()) << r << "," << c;
  }
}

TEST_F(AnalyzeTest, TheTotalErrorWeighsEachCourseByItsStarts) {
  state_.DataNumber = 175;
  // The counts are handed straight to the display here, so the grid has to be laid out first, with
  // no run to do it.
  analyze::InitResultGrid(state_);
  analyze::ShinnyuYosoCounts courses{};
  courses[1] = {10, 6, 0.5};
  courses[2] = {30, 28, 0.1};
  analyze::ShowShinnyuYosoResult(state_, courses);
  EXPECT_EQ(grid_.TextMatrix(7, 1), u"40"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 2), u"34"_s);
  // (10 x 0.5 + 30 x 0.1) / 40 = 0.2; the plain mean of the two errors would be 0.3.
  EXPECT_EQ(grid_.TextMatrix(7, 4), u"0.2000"_s);
}

}  // namespace
