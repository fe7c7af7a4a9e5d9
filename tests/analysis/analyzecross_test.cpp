// The cross tables of finished races (items 1, 5 to 9): their layouts, the
// exact statement of item 1, and what a run writes on small fixtures: counts
// over column or grand-total shares with their bars, the empty cells of the
// same course, technique 0 in its own row, the entrants that never count,
// and race conditions on the meeting.

#include "analysis/analyzecross.h"

#include <ostream>

#include "analyze_fixture.h"

namespace {

using namespace testing_analyze;

// ---- Layouts ----

struct LayoutCase {
  // The analysis item; the row and column numbers below include the caption row and caption
  // column.
  qint16 item;
  int rows, cols;
  // Cells that the layout writes: (row, col, text).
  std::vector<std::tuple<int, int, QString>> cells;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "item " << c.item; }

// AnalyzeTest is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CrossLayoutTest : public AnalyzeTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(CrossLayoutTest, LaysOutCaptionsAndExportWidths) {
  const LayoutCase& c = GetParam();
  // InitResultGrid chooses the layout by this number, so it has to be set first.
  state_.DataNumber = c.item;
  analyze::InitResultGrid(state_);
  EXPECT_EQ(grid_.Rows(), c.rows);
  EXPECT_EQ(grid_.Cols(), c.cols);
  EXPECT_EQ(grid_.FixedRows(), 1);
  EXPECT_EQ(grid_.FixedCols(), 1);
  EXPECT_EQ(grid_.TextMatrix(0, 0), u"分析\r\nデータ"_s);
  for (const auto& [r, col, text] : c.cells) EXPECT_EQ(grid_.TextMatrix(r, col), text) << r << "," << col;
  for (int r = 0; r < grid_.Rows(); ++r) EXPECT_EQ(grid_.RowHeight(r), 630);
  EXPECT_EQ(grid_.ColData(0), c.item == 9 ? 10 : 6);
  EXPECT_EQ(grid_.ColWidth(0), c.item == 9 ? 1260 : 900);
  EXPECT_EQ(grid_.ColData(1), 6);
  // Each column has a spacing of 1 except the caption column at the left, which has 0.
  std::vector<int> spacing(static_cast<size_t>(c.cols), 1);
  spacing[0] = 0;
  EXPECT_EQ(state_.ColumnSpacing, spacing);
}

// A caption row, six places or courses and a total make 8 rows. Item 8 also has a total column,
// hence 8 columns. Item 9 has a caption, seven techniques, the unknown one and a total, which
// makes 10 rows.
INSTANTIATE_TEST_SUITE_P(
    Items, CrossLayoutTest,
    testing::Values(
        LayoutCase{1, 8, 7, {{1, 0, u"1着"_s}, {6, 0, u"6着"_s}, {7, 0, u"合計"_s}, {0, 1, u"1ｺｰｽ"_s}}},
        LayoutCase{5, 8, 7, {{1, 0, u"1ｺｰｽ"_s}, {0, 6, u"6号艇"_s}}},
        LayoutCase{6, 8, 7, {{1, 0, u"1号艇"_s}, {0, 6, u"6ｺｰｽ"_s}}},
        LayoutCase{7, 8, 7, {{2, 0, u"2着\r\n2ｺｰｽ"_s}, {0, 3, u"1着\r\n3ｺｰｽ"_s}, {7, 0, u"合計"_s}}},
        LayoutCase{8, 8, 8, {{0, 7, u"合計"_s}, {7, 0, u"合計"_s}}},
        LayoutCase{9,
                   10,
                   8,
                   {{1, 0, u"逃げ"_s},
                    {3, 0, u"まくり差し"_s},
                    {7, 0, u"つけまい"_s},
                    {8, 0, u"不明"_s},
                    {9, 0, u"合計"_s},
                    {0, 7, u"合計"_s},
                    {0, 1, u"1ｺｰｽ"_s}}}));

// ---- The statement ----

TEST_F(AnalyzeTest, Item1RunsOneGroupedQueryOverThePeriod) {
  // The place range 1 to 6 keeps out codes such as 13 for a flying start. The id limits are the
  // fixture's period, 1 to 31 January 2024.
  state_.DataNumber = 1;
  EXPECT_EQ(
      analyze::MakeCrossSQL(state_),
      u"SELECT 着順, 進入コース, Count(進入コース) AS 回数 FROM Ｔ出走選手 INNER JOIN Ｔレース ON "
      u"Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ WHERE (競走成績 = True) And (着順 Between 1 And 6) And "
      u"(Ｔレース.レースＩＤ Between 452920000 And 453229999) GROUP BY 着順, 進入コース;"_s);
}

TEST_F(AnalyzeTest, RaceConditionsFollowThePeriod) {
  state_.DataNumber = 9;
  // Selects the fixture's venue, which must appear as 場コード = 4. The condition arrives as a
  // subquery on the race ids that repeats the period, placed after the item's own conditions and
  // before the grouping.
  race_.SetJokenList(1, kJyo, true);
  race_.MakeSQL();
  EXPECT_EQ(analyze::MakeCrossSQL(state_),
            u"SELECT 決まり手コード, 進入コース, Count(決まり手コード) AS 回数 FROM Ｔ出走選手 INNER JOIN "
            u"Ｔレース ON "
            u"Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ WHERE (着順 = 1) And (競走成績 = True) And "
            u"(Ｔレース.レースＩＤ Between 452920000 And 453229999) And (Ｔレース.レースＩＤ In (SELECT "
            u"Ｔレース.レースＩＤ FROM Ｔレース WHERE (Ｔレース.レースＩＤ Between 452920000 And 453229999) And "
            u"(Ｔレース.場コード = 4))) GROUP BY 決まり手コード, 進入コース"_s);
}

// ---- Runs ----

TEST_F(AnalyzeTest, Item1ShowsEachPlaceAsAShareOfItsCourse) {
  // Course 1 wins twice and is second once.
  Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  Race(2, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 5, 6});
  // The id is kept because the place code is changed afterwards. Course 1 now has places 1, 2 and
  // 1.
  const qint32 third = Race(3, {1, 2, 3, 4, 5, 0}, {1, 3, 2, 4, 5, 0});
  // A flying start (code 13) in course 4 does not count; the absent boat 6
  // has neither course nor place.
  SetEntrant(third, 4, {{u"着順"_s, 13}});
  // Neither an unfinished race nor one outside the period counts.
  Race(4, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {{u"競走成績"_s, false}});
  // One day after the period's end. Its places are reversed, so counting it would change the
  // figures below.
  Race(1, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {}, vt::ToSerial(2024, 2, 1));

  Run(1);
  const CellLook won = Look(grid_, 1, 1);
  EXPECT_EQ(won.text, u"2\r\n 66.7%"_s);
  // The bar takes a whole percentage: 2 of 3 is 66.7% in the text and 67 here.
  EXPECT_EQ(won.flood, 67);
  EXPECT_EQ(won.floodColor, 0xFFAAFFu);
  EXPECT_EQ(Look(grid_, 2, 1).text, u"1\r\n 33.3%"_s);
  EXPECT_EQ(Look(grid_, 6, 1).text, u"0\r\n  0.0%"_s);
  // Course 4 has three entrants, but the one with code 13 is left out of the share's base as well,
  // so two fourth places make 100%.
  EXPECT_EQ(Look(grid_, 4, 4).text, u"2\r\n100.0%"_s);
  EXPECT_EQ(Look(grid_, 7, 4).text, u"2\r\n100.0%"_s);
  EXPECT_EQ(Look(grid_, 7, 6).text, u"2\r\n100.0%"_s);
  // The total row's bar has the grid's own colour.
  const CellLook total = Look(grid_, 7, 1);
  EXPECT_EQ(total.text, u"3\r\n100.0%"_s);
  EXPECT_EQ(total.floodColor, grid_.BackColor());
}

TEST_F(AnalyzeTest, APeriodWithoutRacesShowsZerosEverywhere) {
  // The day before the period begins, so nothing is found and the shares have a base of zero; they
  // must still show 0.0%.
  Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {}, vt::ToSerial(2023, 12, 31));
  // One item with shares of a column and one with shares of the grand total, as each has its own
  // base.
  for (qint16 item : {1, 8}) {
    Run(item);
    for (int r = 1; r < grid_.Rows(); ++r) {
      for (int c = 1; c < grid_.Cols(); ++c) {
        // Item 8 leaves the same-course cells empty instead of writing a zero.
        if (item == 8 && r == c) continue;
        EXPECT_EQ(Look(grid_, r, c).text, u"0\r\n  0.0%"_s) << item << ": " << r << "," << c;
      }
    }
  }
}

TEST_F(AnalyzeTest, Items5And6CrossBoatAndCourseWithoutFixedEntryRaces) {
  Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  Race(2, {1, 3, 2, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  // A fixed-entry race with the courses reversed: if it counted, boat 6 would show up in course 1
  // and the 100% cells below would drop.
  Race(3, {6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6}, {{u"進入固定"_s, true}});

  Run(5);  // rows: course, columns: boat
  EXPECT_EQ(Look(grid_, 1, 1).text, u"2\r\n100.0%"_s);
  EXPECT_EQ(Look(grid_, 2, 1).text, u"0\r\n  0.0%"_s);
  // Boat 2 started once from course 2 and once from course 3, so its column splits 1 of 2.
  EXPECT_EQ(Look(grid_, 3, 2).text, u"1\r\n 50.0%"_s);
  EXPECT_EQ(Look(grid_, 6, 6).text, u"2\r\n100.0%"_s);

  Run(6);  // rows: boat, columns: course
  EXPECT_EQ(Look(grid_, 2, 3).text, u"1\r\n 50.0%"_s);
  EXPECT_EQ(Look(grid_, 3, 3).text, u"1\r\n 50.0%"_s);
  EXPECT_EQ(Look(grid_, 7, 3).text, u"2\r\n100.0%"_s);
}

TEST_F(AnalyzeTest, Item7LeavesTheSameCourseEmptyAndItem8AddsTotals) {
  // Winner's course against runner-up's: 1-2 twice, 2-1 once, 1-3 once.
  Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  Race(2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  // Boat 2 wins and boat 1 is second, and as the boats keep their own courses this is the pair
  // 2-1.
  Race(3, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 5, 6});
  Race(4, {1, 2, 3, 4, 5, 6}, {1, 3, 2, 4, 5, 6});

  Run(7);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(Look(grid_, k, k).text, QString()) << k;
  // Item 7 takes shares within the winner's column: course 1 won three times, twice ahead of
  // course 2, so 2 / 3.
  EXPECT_EQ(Look(grid_, 2, 1).text, u"2\r\n 66.7%"_s);  // runner-up from 2 when 1 won
  EXPECT_EQ(Look(grid_, 1, 2).text, u"1\r\n100.0%"_s);
  EXPECT_EQ(Look(grid_, 7, 1).text, u"3\r\n100.0%"_s);

  Run(8);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(Look(grid_, k, k).text, QString()) << k;
  // The same pair under item 8 is a share of all four races, 2 / 4, and the totals follow the same
  // base: course 1 won 3 / 4.
  EXPECT_EQ(Look(grid_, 2, 1).text, u"2\r\n 50.0%"_s);
  EXPECT_EQ(Look(grid_, 2, 7).text, u"2\r\n 50.0%"_s);  // row total
  EXPECT_EQ(Look(grid_, 7, 1).text, u"3\r\n 75.0%"_s);  // column total
  const CellLook corner = Look(grid_, 7, 7);
  EXPECT_EQ(corner.text, u"4\r\n100.0%"_s);
  EXPECT_EQ(corner.floodColor, grid_.BackColor());
  // Only the corner takes the grid's own colour; a column total of item 8 keeps the coloured bar,
  // unlike the total row of item 1.
  EXPECT_EQ(Look(grid_, 7, 1).floodColor, 0xFFAAFFu);
}

TEST_F(AnalyzeTest, Item9CountsAnUnknownTechniqueInItsOwnRow) {
  const qint32 a = Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  const qint32 b = Race(2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  const qint32 c = Race(3, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 5, 6});
  SetEntrant(a, 1, {{u"決まり手コード"_s, 1}});
  SetEntrant(b, 1, {{u"決まり手コード"_s, 0}});
  // In this race the winner is boat 2, so the technique goes to that entrant and lands in column
  // 2.
  SetEntrant(c, 2, {{u"決まり手コード"_s, 4}});

  Run(9);
  EXPECT_EQ(Look(grid_, 1, 1).text, u"1\r\n 33.3%"_s);  // 逃げ
  // Code 0 cannot use its number as a row, since row 0 holds the captions, so it goes to row 8
  // after the seven techniques. Its share is of all three wins, not of the two from course 1.
  EXPECT_EQ(Look(grid_, 8, 1).text, u"1\r\n 33.3%"_s);  // 不明
  EXPECT_EQ(Look(grid_, 4, 2).text, u"1\r\n 33.3%"_s);  // 差し
  EXPECT_EQ(Look(grid_, 8, 7).text, u"1\r\n 33.3%"_s);
  // The column total adds the known and the unknown technique: 2 of 3 wins came from course 1.
  EXPECT_EQ(Look(grid_, 9, 1).text, u"2\r\n 66.7%"_s);
  EXPECT_EQ(Look(grid_, 9, 7).text, u"3\r\n100.0%"_s);
}

TEST_F(AnalyzeTest, ASeriesConditionCountsOnlyRacesOfMatchingMeetings) {
  rows_.Meeting(101, kJyo, kDay, 1, {{u"分類コード"_s, 1}});
  rows_.Meeting(102, 5, kDay, 1, {{u"分類コード"_s, 2}});
  Race(1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
  // The same finish at venue 5, whose meeting is of another series.
  const qint32 other = rows_.Race(kDay, 5, 1, {{u"競走成績"_s, true}});
  for (int t = 1; t <= 6; ++t) rows_.Entrant(other, t, 5000 + t, {{u"進入コース"_s, t}, {u"着順"_s, t}});

  race_.SetJokenList(3, 1, true);
  race_.MakeSQL();
  state_.DataNumber = 1;
  const QString sql = analyze::MakeCrossSQL(state_);
  // The series code belongs to the meeting, so the statement has to reach it from the race through
  // the day table and then the meeting table.
  EXPECT_TRUE(sql.contains(u"INNER JOIN Ｔ開催日"_s)) << sql.toStdString();
  EXPECT_TRUE(sql.contains(u"INNER JOIN Ｔ開催情報"_s)) << sql.toStdString();

  Run(1);
  // The count is the telling part: if the race at venue 5 were let in, the share would still be
  // 100.0% but the count would be 2.
  EXPECT_EQ(Look(grid_, 1, 1).text, u"1\r\n100.0%"_s);
  EXPECT_EQ(Look(grid_, 7, 1).text, u"1\r\n100.0%"_s);
}

}  // namespace
