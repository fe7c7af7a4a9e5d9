// The data window's grids filled from the database: the total row and the
// rows by meeting and racer with their texts, colours and links, an empty
// period, and the racers' mark colours.

#include "motorboat/mbgrids.h"

#include <gtest/gtest.h>

#include "common/basData.h"
#include "mbfixture.h"
#include "platform/flexgrid.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

// Fills the data window's two grids from the fixture's races and checks their cells. The
// constructor lays the grids out once, and Show then reads the records, sums them and passes the
// one result to both grids, filling links beside the per-meeting grid. Entry i of links belongs to
// grid row i + 1, because row 0 is the header. The tests add their races before calling Show,
// since a later row would not be seen.
class DataGridTest : public MotorBoatTest {
 protected:
  DataGridTest() {
    mbgrids::InitTotalGrid(grdTotal);
    mbgrids::InitKaisaiGrid(grdKaisai);
  }
  void Show(double datFrom, double datTo) {
    const auto records = mbdata::ReadMBSeiseki(1, kJyo, kNumber, datFrom, datTo);
    const mbdata::MBSeiseki s = mbdata::CalcMBSeiseki(records);
    mbgrids::ShowTotal(grdTotal, s);
    mbgrids::ShowKaisai(grdKaisai, s, links);
  }
  vt::FlexGrid grdTotal, grdKaisai;
  std::vector<mbdata::KaisaiLink> links;
};

TEST_F(DataGridTest, TheTotalRowOfAMonth) {
  TheRaces();
  Show(kUseStart, vt::ToSerial(2024, 5, 31));
  // Three starts give 25 / 3 = 8.33 points. The mean win rate is 6.07 when rounded, and 8.33 -
  // 6.07 = 2.26, while the unrounded difference of 2.267 would give 2.27. The payouts, 1680, are
  // set against 500 per start: 1680 / 1500 = 112.0%.
  EXPECT_EQ(RowTexts(grdTotal, 2), (QStringList{u"2"_s, u"3"_s, u"2 - 0 - 0 - 1"_s, u"66.7%"_s, u"66.7%"_s,
                                                u"66.7%"_s, u"8.33"_s, u"+2.26"_s, u"1"_s, u"1"_s,
                                                u"1:48.5"_s, u"6.78"_s, u"2.00"_s, u"2.00"_s, u"112.0%"_s}));
  EXPECT_TRUE(Look(grdTotal, 2, 6).bold);
  const CellLook recovery = Look(grdTotal, 2, 14);
  EXPECT_TRUE(recovery.bold);
  // A near-black that differs from 0, the value a cell without a colour of its own returns.
  EXPECT_EQ(recovery.fore, 0x010101u);
  // The flood properties belong to the current cell, so it is selected first.
  grdTotal.Select(2, 3);
  EXPECT_EQ(grdTotal.CellFloodColor(), 0x66CCFFu);
  EXPECT_EQ(grdTotal.CellFloodPercent(), 67);
  // The headers stay as laid out.
  EXPECT_EQ(grdTotal.TextMatrix(0, 8), u"優勝戦"_s);
  EXPECT_EQ(grdTotal.TextMatrix(1, 9), u"走"_s);
}

TEST_F(DataGridTest, OneRowPerMeetingAndRacerWithTheRacersColoursAndLinks) {
  TheRaces();
  Show(kUseStart, vt::ToSerial(2024, 5, 31));
  ASSERT_EQ(grdKaisai.Rows(), 3);
  // Two starts: points 15 / 2 = 7.50, which is 1.00 above the win rate 6.50; popularity (2 + 1) /
  // 2 = 1.50; payouts 450 / 1000 = 45.0%.
  EXPECT_EQ(RowTexts(grdKaisai, 1),
            (QStringList{u"1001"_s, u"一般"_s, u"江戸川さつき杯"_s, u"江戸川花子"_s, u"A1"_s, u" 6.50"_s,
                         u" 2"_s, u"1 - 0 - 0"_s, u"50.0%"_s, u" 7.50"_s, u"+1.00"_s, u"1:48.5"_s, u"2.00"_s,
                         u"1.50"_s, u"45.0%"_s}));
  const CellLook racer = Look(grdKaisai, 1, 3);
  EXPECT_EQ(racer.back, 0x66FFFFu);  // mark B
  EXPECT_EQ(racer.fore, 0xCCu);      // a woman
  EXPECT_EQ(Look(grdKaisai, 1, 14).fore, 0x6600FFu);
  EXPECT_TRUE(Look(grdKaisai, 1, 9).bold);

  // A racer missing from Ｔ選手情報: the number in the default colours.
  EXPECT_EQ(RowTexts(grdKaisai, 2),
            (QStringList{u"1002"_s, u"ＧⅢ"_s, u"ＧⅢ江戸川カップ"_s, u"3100"_s, u"A2"_s, u" 5.20"_s, u" 1"_s,
                         u"1 - 0 - 0"_s, u"100.0%"_s, u"10.00"_s, u"+4.80"_s, u"1:48.8"_s, u"2.00"_s,
                         u"3.00"_s, u"246.0%"_s}));
  EXPECT_EQ(Look(grdKaisai, 2, 3).back, 0u);
  EXPECT_EQ(Look(grdKaisai, 2, 3).fore, 0u);

  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].SenshuID, 4012);
  EXPECT_EQ(links[0].Shonichi, kMeetingA);
  EXPECT_EQ(links[0].SankaNichi, 1);
  // Zero stands for a racer without a row in the table, although the cell shows 3100; that is why
  // cell (2, 3) is no link while the meeting's name in (2, 2) is.
  EXPECT_EQ(links[1].SenshuID, 0);
  EXPECT_EQ(links[1].RaceDate, kMeetingB + 2);
  EXPECT_TRUE(mbgrids::IsKaisaiLinkCell(links, 1, 3));
  EXPECT_TRUE(mbgrids::IsKaisaiLinkCell(links, 2, 2));
  EXPECT_FALSE(mbgrids::IsKaisaiLinkCell(links, 2, 3));
  EXPECT_FALSE(mbgrids::IsKaisaiLinkCell(links, 0, 2));
  EXPECT_FALSE(mbgrids::IsKaisaiLinkCell(links, 1, 4));
}

TEST_F(DataGridTest, EachMeetingColumnMergesEqualNeighboursOnItsOwn) {
  TheRaces();
  // A second ＧⅢ meeting right after the first, with two racers.
  const double meetingC = vt::ToSerial(2024, 5, 27);
  rows_.Meeting(1003, kJyo, meetingC, 2, {{u"グレードコード"_s, 4}, {u"開催名"_s, u"三節目"_s}});
  const testing_race::Fields g3 = {{u"Ｒグレードコード"_s, 4}};
  Entrant(Race(meetingC, 3, g3), 4, 4012, {{u"ＭＢ着順点"_s, 7}});
  Entrant(Race(meetingC + 1, 5, g3), 2, 3100, {{u"ＭＢ着順点"_s, 6}});
  Show(kUseStart, vt::ToSerial(2024, 5, 31));
  // One header, one row each for 1001 and 1002, and two for 1003, whose two racers get a row each.
  ASSERT_EQ(grdKaisai.Rows(), 5);
  const auto merged = [&](int row, int col) {
    const vt::FlexCellRange r = grdKaisai.Model()->MergedRange(row, col);
    return std::pair(r.row1, r.row2);
  };
  // The grade of the two neighbouring ＧⅢ meetings is one cell, though the
  // meetings differ; their names stay apart; the rows of one meeting share
  // its three cells; the other columns never merge.
  EXPECT_EQ(grdKaisai.TextMatrix(2, 1), grdKaisai.TextMatrix(3, 1));
  EXPECT_EQ(merged(2, 1), std::pair(2, 4));
  EXPECT_EQ(merged(2, 2), std::pair(2, 2));
  EXPECT_EQ(merged(2, 0), std::pair(2, 2));
  // Just the last row is compared, since the grade's range starts at row 2 and the other two at
  // row 3.
  for (int c = 0; c <= 2; ++c) EXPECT_EQ(merged(3, c).second, 4) << c;
  EXPECT_EQ(merged(1, 1), std::pair(1, 1));
  EXPECT_EQ(merged(3, 4), std::pair(3, 3));
}

TEST_F(DataGridTest, APeriodWithoutRacesShowsOnlyTheTwoCounts) {
  TheRaces();
  // The end lies before the start, so no race can fall within the period.
  Show(vt::ToSerial(2024, 6, 1), vt::ToSerial(2024, 5, 31));
  QStringList expected(15);
  expected[0] = u"0"_s;
  expected[1] = u"0"_s;
  EXPECT_EQ(RowTexts(grdTotal, 2), expected);
  EXPECT_EQ(grdKaisai.Rows(), 1);
  EXPECT_TRUE(links.empty());
}

TEST_F(DataGridTest, ARacersMarkRecoloursEveryRowOfTheRacerAndMarkZeroGivesTheDefault) {
  TheRaces();
  const double meetingC = vt::ToSerial(2024, 5, 27);
  rows_.Meeting(1003, kJyo, meetingC, 2, {{u"グレードコード"_s, 5}, {u"開催名"_s, u"三節目"_s}});
  Entrant(Race(meetingC, 3), 4, 4012, {{u"ＭＢ着順点"_s, 7}});
  Show(kUseStart, vt::ToSerial(2024, 5, 31));
  ASSERT_EQ(grdKaisai.Rows(), 4);

  // Racer 4012 is in rows 1 and 3 with 3100 between them. The links supply the racer's number,
  // since the grid shows a name.
  mbgrids::UpdateKaisaiRacerMark(grdKaisai, links, 4012, 5);
  EXPECT_EQ(Look(grdKaisai, 1, 3).back, basData::GetMarkColor(5));
  EXPECT_EQ(Look(grdKaisai, 2, 3).back, 0u);
  EXPECT_EQ(Look(grdKaisai, 3, 3).back, basData::GetMarkColor(5));
  mbgrids::UpdateKaisaiRacerMark(grdKaisai, links, 4012, 0);
  EXPECT_EQ(Look(grdKaisai, 1, 3).back, 0u);
  EXPECT_EQ(Look(grdKaisai, 3, 3).back, 0u);
}

TEST_F(DataGridTest, ClearingEmptiesTheTotalRowAndCutsThePerMeetingGrid) {
  TheRaces();
  Show(kUseStart, vt::ToSerial(2024, 5, 31));
  mbgrids::ClearGrids(grdTotal, grdKaisai);
  EXPECT_EQ(RowTexts(grdTotal, 2), QStringList(15));
  // Clearing resets the bold type of the total row as well as its texts.
  EXPECT_FALSE(Look(grdTotal, 2, 6).bold);
  EXPECT_EQ(grdTotal.Rows(), 3);
  EXPECT_EQ(grdTotal.TextMatrix(0, 0), u"使用\r\n開催"_s);
  EXPECT_EQ(grdKaisai.Rows(), 1);
}

}  // namespace
