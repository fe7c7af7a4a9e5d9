/*
 * Drives a FlexGrid through its calls and through simulated mouse and key events, then checks what
 * it stores, where its cells lie and what it paints. Setters such as SetText and SetCellBackColor
 * act on the range last given to Select, and the results are read back through Model(), CellRect
 * or a grabbed image. The merge rules run from a table of cases through one parameterised body,
 * while plain tests make a grid of their own. Tests on ShownGridTest share a set-up that shows the
 * window first, because painting and clicks need a laid-out viewport. Sizes are set in twips and
 * measured in pixels, 15 twips to the pixel.
 */
#include "platform/flexgrid.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;
using vt::FlexCellRange;
using vt::FlexGrid;

// Takes the column count from the first row, so `rows` must not be empty and no later row may be
// longer than the first. The fixed rows and columns are left as they are: a fresh grid keeps one
// of each.
void fill(FlexGrid& g, const std::vector<std::vector<QString>>& rows) {
  g.SetRows(static_cast<int>(rows.size()));
  g.SetCols(static_cast<int>(rows.front().size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) g.SetTextMatrix(int(r), int(c), rows[r][c]);
  }
}

// The point is in the grid's own coordinates, frame included, as CellRect gives them; the image
// must therefore come from g.grab() and not from the viewport.
QColor pixel(const QImage& img, QPoint p) { return img.pixelColor(p); }

// ---------------------------------------------------------------------------
// Merging

struct MergeCase {
  // Becomes the test's name once other characters are turned into '_', so two cases must still
  // differ after that.
  std::string name;
  int mode;
  int fixedRows;
  std::vector<std::vector<QString>> texts;
  // Each flag is given to all rows or all columns of the grid alike.
  bool mergeRows, mergeCols;
  int row, col;
  // In the order row1, col1, row2, col2: {0, 1, 0, 2} is row 0, columns 1 to 2.
  FlexCellRange expected;
};
// googletest finds this by argument lookup and shows the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTest : public testing::TestWithParam<MergeCase> {};
TEST_P(MergeTest, MergedRangeOfACell) {
  const MergeCase& c = GetParam();
  FlexGrid g;
  fill(g, c.texts);
  // A new grid has one fixed column; without this, column 0 would count as a header in the cases
  // that treat it as data.
  g.SetFixedCols(0);
  g.SetFixedRows(c.fixedRows);
  g.SetMergeCells(c.mode);
  // Merging needs both the mode and the flag of the row or column. The flags belong to rows and
  // columns that exist, so they are set after fill has sized the grid.
  for (int r = 0; r < g.Rows(); ++r) g.SetMergeRow(r, c.mergeRows);
  for (int k = 0; k < g.Cols(); ++k) g.SetMergeCol(k, c.mergeCols);
  const FlexCellRange got = g.Model()->MergedRange(c.row, c.col);
  EXPECT_EQ(got, c.expected) << "got rows " << got.row1 << ".." << got.row2 << " cols " << got.col1 << ".."
                             << got.col2;
  // Every cell of the block reports the same block.
  for (int r = got.row1; r <= got.row2; ++r) {
    for (int k = got.col1; k <= got.col2; ++k) EXPECT_EQ(g.Model()->MergedRange(r, k), got) << r << "," << k;
  }
}

// Rows 0 and 1 serve as headers, rows 2 and 3 as data. Equal texts are placed to tempt a merge:
// the first caption repeats downwards, the second across, the "A" cells form a 2 x 2 data block,
// and the last column carries the same text from the headers into row 2, where the merge has to
// stop.
const std::vector<std::vector<QString>> kHeader = {{u"艇\r\n番"_s, u"予想"_s, u"予想"_s, u"名"_s},
                                                   {u"艇\r\n番"_s, u"印"_s, u"指数"_s, u"名"_s},
                                                   {u"1"_s, u"A"_s, u"A"_s, u"名"_s},
                                                   {u"2"_s, u"A"_s, u"A"_s, u"x"_s}};
// The pair on restricted columns shows the difference in numbers: column 1 holds "X" in rows 0 to
// 2, but column 0 changes from "A" to "B" at row 2, so restricted merging gives rows 0..1 and free
// merging rows 0..2. In the last case row 0 has its run in columns 0..1 and row 1 in columns 0..2;
// the runs differ, so nothing joins downwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    testing::Values(
        MergeCase{"group caption across", vt::flexMergeFixedOnly, 2, kHeader, true, true, 0, 2, {0, 1, 0, 2}},
        MergeCase{"caption over both header rows",
                  vt::flexMergeFixedOnly,
                  2,
                  kHeader,
                  true,
                  true,
                  1,
                  0,
                  {0, 0, 1, 0}},
        MergeCase{"fixed only leaves data apart",
                  vt::flexMergeFixedOnly,
                  2,
                  kHeader,
                  true,
                  true,
                  2,
                  1,
                  {2, 1, 2, 1}},
        MergeCase{"free joins a data block", vt::flexMergeFree, 2, kHeader, true, true, 3, 2, {2, 1, 3, 2}},
        MergeCase{"header never joins data", vt::flexMergeFree, 2, kHeader, true, true, 2, 3, {2, 3, 2, 3}},
        MergeCase{"never", vt::flexMergeNever, 2, kHeader, true, true, 0, 1, {0, 1, 0, 1}},
        MergeCase{"row flags off", vt::flexMergeFree, 2, kHeader, false, true, 0, 1, {0, 1, 0, 1}},
        MergeCase{"column flags off", vt::flexMergeFree, 2, kHeader, true, false, 0, 0, {0, 0, 0, 0}},
        MergeCase{"restrict columns follows the left column",
                  vt::flexMergeRestrictColumns,
                  0,
                  {{u"A"_s, u"X"_s}, {u"A"_s, u"X"_s}, {u"B"_s, u"X"_s}},
                  false,
                  true,
                  0,
                  1,
                  {0, 1, 1, 1}},
        MergeCase{"free column merge ignores the left column",
                  vt::flexMergeFree,
                  0,
                  {{u"A"_s, u"X"_s}, {u"A"_s, u"X"_s}, {u"B"_s, u"X"_s}},
                  false,
                  true,
                  2,
                  1,
                  {0, 1, 2, 1}},
        MergeCase{"restrict rows needs the row above merged",
                  vt::flexMergeRestrictRows,
                  0,
                  {{u"A"_s, u"B"_s}, {u"X"_s, u"X"_s}},
                  true,
                  false,
                  1,
                  0,
                  {1, 0, 1, 0}},
        MergeCase{"restrict rows under a merged row",
                  vt::flexMergeRestrictAll,
                  0,
                  {{u"Y"_s, u"Y"_s}, {u"X"_s, u"X"_s}},
                  true,
                  false,
                  1,
                  1,
                  {1, 0, 1, 1}},
        MergeCase{"a run merges down only onto the same run",
                  vt::flexMergeFree,
                  0,
                  {{u"A"_s, u"A"_s, u"C"_s}, {u"A"_s, u"A"_s, u"A"_s}},
                  true,
                  true,
                  0,
                  0,
                  {0, 0, 0, 1}}),
    [](const testing::TestParamInfo<MergeCase>& i) {
      // googletest takes only letters, digits and '_' in such names. The cast matters because
      // isalnum is undefined for a negative char.
      std::string s;
      for (char ch : i.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return s;
    });

// ---------------------------------------------------------------------------
// Cells, current cell, selection

TEST(FlexGridTest, StartsAsTwoByTwoWithOneFixedRowAndColumn) {
  FlexGrid g;
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.Cols(), 2);
  EXPECT_EQ(g.FixedRows(), 1);
  EXPECT_EQ(g.FixedCols(), 1);
  // The current cell starts at the first cell that is not fixed; ACurrentCellChangeCanBeRefused
  // counts on (1, 1) as its starting point.
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);
}

TEST(FlexGridTest, ResizingKeepsTextsAndCellsOutsideRaise) {
  FlexGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.SetTextMatrix(2, 2, u"x"_s);
  // Growing in both directions must leave the text at its own row and column, and the new cells
  // read as empty.
  g.SetCols(5);
  g.SetRows(10);
  EXPECT_EQ(g.TextMatrix(2, 2), u"x"_s);
  EXPECT_EQ(g.TextMatrix(9, 4), QString());
  try {
    (void)g.TextMatrix(10, 0);
    // Reached only if the read did not raise. The try block is used in place of EXPECT_THROW so
    // that the error's number can be checked too.
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrSubscript);
  }
  // Ten rows are numbered 0 to 9, so 10 is the first that does not exist. The refused call leaves
  // Row at 1, which is still a valid row after the grid shrinks to two.
  EXPECT_THROW(g.SetRow(10), vt::VbError);
  g.SetRows(2);
  EXPECT_EQ(g.Row(), 1);
}

TEST(FlexGridTest, RepeatFillWritesEveryCellOfTheSelection) {
  FlexGrid g;
  g.SetRows(4);
  g.SetCols(4);
  // The arguments are row, column, row, column: row 0, columns 1 to 3. No fill style has been set
  // yet, so filling the whole selection is the default.
  g.Select(0, 1, 0, 3);
  g.SetText(u"予想"_s);
  g.SetCellBackColor(0x99CCCC);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(g.TextMatrix(0, c), u"予想"_s);
    EXPECT_EQ(g.Model()->CellFormat(0, c).backColor, 0x99CCCCu);
  }
  EXPECT_EQ(g.TextMatrix(0, 0), QString());
  // Row and Col shrink the selection to the current cell.
  g.SetRow(2);
  g.SetCol(2);
  EXPECT_EQ(g.Selection(), (FlexCellRange{2, 2, 2, 2}));
  g.SetCellFontBold(true);
  EXPECT_TRUE(g.Model()->CellFormat(2, 2).bold);
  // The neighbour was never formatted: -1 marks bold as not set for the cell, as distinct from
  // off.
  EXPECT_EQ(g.Model()->CellFormat(2, 3).bold, -1);
  // With single fill only the current cell changes.
  g.SetFillStyle(vt::flexFillSingle);
  // The selection covers nine cells, but the current cell is its first corner, (1, 1); the
  // opposite corner keeps 0, the value of a colour not set.
  g.Select(1, 1, 3, 3);
  g.SetCellForeColor(0x0000CC);
  EXPECT_EQ(g.Model()->CellFormat(1, 1).foreColor, 0x0000CCu);
  EXPECT_EQ(g.Model()->CellFormat(3, 3).foreColor, 0u);
}

TEST(FlexGridTest, BordersFollowTheOutlineOfTheSelection) {
  FlexGrid g;
  g.SetRows(4);
  g.SetCols(4);
  g.Select(1, 1, 3, 2);
  // The last two widths are those of the right and bottom sides, held in borderWidth[2] and [3].
  // The selection is taken as one block of rows 1..3 and columns 1..2, so only column 2 gets the
  // right line and only row 3 the bottom one; (3, 2) lies on both edges.
  g.CellBorder(0xC0C0C0, -1, -1, 2, 1);
  EXPECT_EQ(g.Model()->CellFormat(1, 2).borderWidth[2], 2);  // right edge
  EXPECT_EQ(g.Model()->CellFormat(1, 1).borderWidth[2], 0);  // inside: untouched
  EXPECT_EQ(g.Model()->CellFormat(3, 1).borderWidth[3], 1);  // bottom edge
  EXPECT_EQ(g.Model()->CellFormat(1, 1).borderWidth[3], 0);
  EXPECT_EQ(g.Model()->CellFormat(3, 2).borderColor[3], 0xC0C0C0u);
}

TEST(FlexGridTest, NoticesWaitForRedraw) {
  FlexGrid g;
  g.SetRows(10);
  g.SetCols(3);
  // The spies are attached after the first sizing, so its notices are not counted.
  QSignalSpy data(g.Model(), &QAbstractItemModel::dataChanged);
  QSignalSpy reset(g.Model(), &QAbstractItemModel::modelReset);
  QSignalSpy cells(&g, &FlexGrid::CellChanged);
  g.SetRedraw(false);
  g.SetRows(100);
  // Rows 1 to 99 make 99 changes. CellChanged goes out at once even with redraw off; it is the
  // notices of the model that are held back.
  for (int r = 1; r < 100; ++r) g.SetTextMatrix(r, 1, QString::number(r));
  g.SetTextMatrix(5, 1, u"5"_s);  // unchanged: no notice
  EXPECT_EQ(data.count(), 0);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(cells.count(), 99);
  g.SetRedraw(true);
  // One reset stands for the new rows and all the texts together, so a view reads the model again
  // once and not 99 times.
  EXPECT_EQ(reset.count(), 1);
}

TEST(FlexGridTest, RowsAsItemsAndRowData) {
  FlexGrid g;
  g.SetCols(3);
  // Leaves the header row alone, so the items added next start at row 1.
  g.SetRows(1);
  g.AddItem(u"指定項目\t集計条件"_s);
  // Tabs split an item into cells. The grid has three columns, so the fourth part, "extra", has no
  // cell to go to.
  g.AddItem(u"a\tb\tc\textra"_s);
  // With a row number the item is inserted there and pushes the two earlier ones down to rows 2
  // and 3.
  g.AddItem(u"first"_s, 1);
  ASSERT_EQ(g.Rows(), 4);
  EXPECT_EQ(g.TextMatrix(1, 0), u"first"_s);
  EXPECT_EQ(g.TextMatrix(2, 1), u"集計条件"_s);
  EXPECT_EQ(g.TextMatrix(3, 2), u"c"_s);
  g.SetRowData(3, 4012);
  EXPECT_EQ(g.FindRow(4012), 3);
  EXPECT_EQ(g.FindRow(4013), -1);
  // The data belongs to the row and not to its number: with row 1 gone, the row holding 4012 is
  // found at 2.
  g.RemoveItem(1);
  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.FindRow(4012), 2);
  EXPECT_THROW(g.RemoveItem(0), vt::VbError);  // a fixed row
}

TEST(FlexGridTest, SortMovesWholeRows) {
  FlexGrid g;
  fill(g, {{u"順位"_s, u"値"_s}, {u"a"_s, u"3"_s}, {u"b"_s, u"10"_s}, {u"c"_s, u"3"_s}, {u"d"_s, u"7.5"_s}});
  // Data, colour and height are each set on known rows, so the checks below can tell whether they
  // travel with the texts. Row 2, "b", carries 200, the colour and the height of 480.
  for (int r = 1; r <= 4; ++r) g.SetRowData(r, r * 100);
  g.Select(2, 1);
  g.SetCellBackColor(0x66FFFF);
  g.SetRowHeight(2, 480);
  // Descending by value; equal values keep their order.
  g.Sort([&](int a, int b) {
    const double x = g.ValueMatrix(a, 1), y = g.ValueMatrix(b, 1);
    return x > y ? -1 : x < y ? 1 : 0;
  });
  EXPECT_EQ(g.TextMatrix(1, 0), u"b"_s);
  EXPECT_EQ(g.TextMatrix(2, 0), u"d"_s);
  EXPECT_EQ(g.TextMatrix(3, 0), u"a"_s);
  EXPECT_EQ(g.TextMatrix(4, 0), u"c"_s);
  EXPECT_EQ(g.RowData(1), 200);
  EXPECT_EQ(g.Model()->CellFormat(1, 1).backColor, 0x66FFFFu);
  EXPECT_EQ(g.RowHeight(1), 480);
  EXPECT_EQ(g.TextMatrix(0, 0), u"順位"_s);
}

TEST(FlexGridTest, ValueMatrixReadsTheLeadingNumber) {
  FlexGrid g;
  fill(g, {{u"1,234円"_s, u" 12.5%"_s, u"abc"_s, u"-0.05"_s}});
  // Commas between digits and leading blanks are skipped, reading stops at the first character
  // that is not part of the number, and a text without a number gives 0.
  EXPECT_EQ(g.ValueMatrix(0, 0), 1234);
  EXPECT_EQ(g.ValueMatrix(0, 1), 12.5);
  EXPECT_EQ(g.ValueMatrix(0, 2), 0);
  EXPECT_EQ(g.ValueMatrix(0, 3), -0.05);
}

TEST(FlexGridTest, ClearScrollableKeepsTheHeaders) {
  FlexGrid g;
  fill(g, {{u"h"_s, u"h2"_s}, {u"x"_s, u"y"_s}});
  g.Select(1, 1);
  g.SetCellBackColor(0xFF);
  g.Select(0, 1);
  g.SetCellBackColor(0xFF);
  // Called without a second argument, it clears texts and formats alike. In this 2 x 2 grid with
  // one fixed row and column, (1, 1) is the only cell that scrolls.
  g.Clear(vt::flexClearScrollable);
  EXPECT_EQ(g.TextMatrix(0, 1), u"h2"_s);
  EXPECT_EQ(g.TextMatrix(1, 0), u"x"_s);  // fixed column
  EXPECT_EQ(g.TextMatrix(1, 1), QString());
  EXPECT_EQ(g.Model()->CellFormat(1, 1).backColor, 0u);
  EXPECT_EQ(g.Model()->CellFormat(0, 1).backColor, 0xFFu);
  // Now the fixed cells are included, but only their formats go; the caption in (0, 1) has to
  // survive.
  g.Clear(vt::flexClearEverywhere, vt::flexClearFormatting);
  EXPECT_EQ(g.Model()->CellFormat(0, 1).backColor, 0u);
  EXPECT_EQ(g.TextMatrix(0, 1), u"h2"_s);
}

TEST(FlexGridTest, RowHeightsInTwips) {
  FlexGrid g;
  g.SetRows(3);
  EXPECT_EQ(g.RowHeight(1), vt::PixelsToTwips(g.CellRect(1, 0).height()));
  g.SetRowHeight(1, 360);
  EXPECT_EQ(g.RowHeight(1), 360);
  // 360 twips / 15 = 24 pixels; in the same way the column of 900 below is 60 pixels wide.
  EXPECT_EQ(g.CellRect(1, 0).height(), 24);
  // A minimum above a height already set wins when the height is read: row 1 goes from 360 to 480
  // without being set again.
  g.SetRowHeightMin(480);
  EXPECT_EQ(g.RowHeight(1), 480);
  g.SetRowHidden(2, true);
  EXPECT_EQ(g.CellRect(2, 0).height(), 0);
  EXPECT_EQ(g.RowHeight(2), 480);  // hidden rows keep their height
  g.SetColWidth(1, 900);
  EXPECT_EQ(g.ColWidth(1), 900);
  EXPECT_EQ(g.CellRect(1, 1).width(), 60);
}

// ---------------------------------------------------------------------------
// On screen

class ShownGridTest : public testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test goes on to click or grab
  // a window that never appeared. The colours differ from one another so that a single pixel tells
  // which part of the grid painted it.
  void SetUp() override {
    g.resize(400, 260);
    g.SetBackColor(0xFFFFFF);
    g.SetBackColorFixed(0xC0C0C0);
    g.SetGridColor(0xE0E0E0);
    g.SetGridColorFixed(0x404040);
    g.SetBackColorBkg(0x808080);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  }
  // CellRect counts from the corner of the grid, mouse events sent to the viewport count from the
  // viewport's corner; subtracting its position accounts for the frame between them.
  QPoint center(int r, int c) const { return g.CellRect(r, c).center() - g.viewport()->pos(); }
  // googletest builds a new fixture for each test, so no test sees another's cells or connections.
  FlexGrid g;
};

TEST_F(ShownGridTest, RendersMergedHeaderFloodBarsAndColours) {
  g.SetRedraw(false);
  g.SetRows(5);
  g.SetCols(4);
  g.SetFixedRows(2);
  g.SetFixedCols(0);
  for (int r = 0; r < 5; ++r) g.SetRowHeight(r, 300);  // 20 pixels
  for (int c = 0; c < 4; ++c) g.SetColWidth(c, 900);   // 60 pixels
  // Merging goes by equal texts, so a caption meant to span cells is written into each of them;
  // the repeat fill does that in one call.
  g.Select(0, 0, 1, 0);
  g.SetText(u"艇\r\n番"_s);
  g.Select(0, 1, 0, 2);
  g.SetText(u"予想"_s);
  g.SetTextMatrix(1, 1, u"印"_s);
  g.SetTextMatrix(1, 2, u"指数"_s);
  g.Select(0, 3, 1, 3);
  g.SetText(u"選手名"_s);
  g.SetMergeCells(vt::flexMergeFixedOnly);
  for (int r = 0; r < 5; ++r) g.SetMergeRow(r, true);
  for (int c = 0; c < 4; ++c) g.SetMergeCol(c, true);
  g.Select(2, 2);
  g.SetText(u"73"_s);
  g.SetCellFloodColor(0x99CCCC);
  g.SetCellFloodPercent(73);
  g.Select(3, 2);
  g.SetCellFloodColor(0x00CC00);
  g.SetCellFloodPercent(-50);
  g.Select(2, 3);
  g.SetCellBackColor(0x0000FF);
  g.SetCellForeColor(0xFFFFFF);
  g.Select(4, 1);
  g.SetCellBackColor(0xFF0000);
  g.SetRedraw(true);

  // What the model holds.
  const auto* m = g.Model();
  // The role packs the range into a QRect with x as the column and y as the row: column 1, row 0,
  // two columns wide, one row high.
  EXPECT_EQ(m->data(m->index(0, 1), vt::FlexGridModel::MergedRangeRole).toRect(), QRect(1, 0, 2, 1));
  EXPECT_EQ(m->data(m->index(1, 0), vt::FlexGridModel::MergedRangeRole).toRect(), QRect(0, 0, 1, 2));
  EXPECT_EQ(m->data(m->index(2, 2), vt::FlexGridModel::FloodPercentRole).toInt(), 73);
  // Grid colours are numbers with blue in the high byte and red in the low one: 0x99CCCC is red
  // CC, green CC, blue 99.
  EXPECT_EQ(m->data(m->index(2, 2), vt::FlexGridModel::FloodColorRole).value<QColor>(),
            QColor(0xCC, 0xCC, 0x99));
  EXPECT_EQ(m->data(m->index(3, 2), vt::FlexGridModel::FloodPercentRole).toInt(), -50);
  EXPECT_EQ(m->data(m->index(2, 3), Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0, 0));
  EXPECT_EQ(m->data(m->index(2, 3), Qt::ForegroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(m->data(m->index(2, 2), Qt::DisplayRole).toString(), u"73"_s);

  // What the screen shows.
  const QImage img = g.grab().toImage();
  const QColor fixedBack(0xC0, 0xC0, 0xC0), fixedLine(0x40, 0x40, 0x40), white(Qt::white);
  // Merged across: no line between the two "予想" cells; a line between "印" and "指数".
  const QRect r01 = g.CellRect(0, 1), r11 = g.CellRect(1, 1);
  // A cell's grid line is its own last pixel column and last pixel row. Sampling the right edge
  // one pixel below the top avoids the line of the row as well as the text.
  EXPECT_EQ(pixel(img, {r01.right(), r01.top() + 1}), fixedBack);
  EXPECT_EQ(pixel(img, {r11.right(), r11.top() + 1}), fixedLine);
  // Merged down: no line under the first row of "艇番"; a line under "予想".
  const QRect r00 = g.CellRect(0, 0);
  EXPECT_EQ(pixel(img, {r00.left() + 1, r00.bottom()}), fixedBack);
  EXPECT_EQ(pixel(img, {r01.left() + 1, r01.bottom()}), fixedLine);
  // The flood bar covers 73 % of the cell from the left, the rest is white.
  const QRect r22 = g.CellRect(2, 2);
  // The bar is a share of 59 pixels, the cell's 60 less the grid line, rounded to the nearest: (59
  // * 73 + 50) / 100 = 43. Offsets 1 and 42 must be coloured and offset 44 white.
  const int barWidth = (59 * 73 + 50) / 100;
  EXPECT_EQ(pixel(img, {r22.left() + 1, r22.top() + 1}), QColor(0xCC, 0xCC, 0x99));
  EXPECT_EQ(pixel(img, {r22.left() + barWidth - 1, r22.top() + 1}), QColor(0xCC, 0xCC, 0x99));
  EXPECT_EQ(pixel(img, {r22.left() + barWidth + 1, r22.top() + 1}), white);
  // A negative percentage fills from the right edge.
  const QRect r32 = g.CellRect(3, 2);
  // Two pixels in from the edge keeps clear of the grid line.
  EXPECT_EQ(pixel(img, {r32.right() - 2, r32.top() + 1}), QColor(0, 0xCC, 0));
  EXPECT_EQ(pixel(img, {r32.left() + 2, r32.top() + 1}), white);
  // Back colours.
  EXPECT_EQ(pixel(img, {g.CellRect(2, 3).left() + 1, g.CellRect(2, 3).top() + 1}), QColor(0xFF, 0, 0));
  EXPECT_EQ(pixel(img, {g.CellRect(4, 1).left() + 1, g.CellRect(4, 1).top() + 1}), QColor(0, 0, 0xFF));
  // The text of the red cell is drawn in its white text colour.
  const QRect r23 = g.CellRect(2, 3).adjusted(1, 1, -2, -2);
  // Counts pixels by their blue part. The cell's pure red has none, so only the white text can
  // raise the count, softened edges of the letters included.
  auto whitish = [](const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y).blue() > 0x80;
    }
    return n;
  };
  EXPECT_EQ(whitish(img, r23), 0);
  g.Select(2, 3);
  g.SetText(u"名前"_s);
  // Grabbed afresh, since `img` is a copy taken before the text was written.
  EXPECT_GT(whitish(g.grab().toImage(), r23), 0);
}

TEST_F(ShownGridTest, PicturesBordersAndAFixedColumnWhileScrollingSideways) {
  g.SetRedraw(false);
  g.SetRows(4);
  g.SetCols(30);
  for (int c = 0; c < 30; ++c) g.SetColWidth(c, 900);
  for (int r = 0; r < 4; ++r) g.SetRowHeight(r, 300);
  // Small enough to check by its corners. Aligned right and top, it covers the pixels right - 6 to
  // right - 1 and top to top + 5, the last pixel column being left to the grid line.
  QPixmap memo(6, 6);
  memo.fill(QColor(0xFF, 0, 0));
  g.Select(2, 1);
  g.SetCellPictureAlignment(vt::flexPicAlignRightTop);
  g.SetCellPicture(memo);
  g.Select(2, 2);
  g.CellBorder(0x00FF00, -1, -1, 2, -1);
  g.SetRedraw(true);
  QImage img = g.grab().toImage();
  const QRect r21 = g.CellRect(2, 1), r22 = g.CellRect(2, 2);
  EXPECT_EQ(pixel(img, {r21.right() - 1, r21.top()}), QColor(0xFF, 0, 0));  // inside the grid line
  EXPECT_EQ(pixel(img, {r21.right() - 6, r21.top() + 5}), QColor(0xFF, 0, 0));
  EXPECT_EQ(pixel(img, {r21.right() - 7, r21.top()}), QColor(Qt::white));
  EXPECT_EQ(pixel(img, {r21.right() - 1, r21.top() + 6}), QColor(Qt::white));
  // A border of width 2 covers the grid line's pixel and one more inside the cell, so right - 2 is
  // background again.
  EXPECT_EQ(pixel(img, {r22.right(), r22.top() + 3}), QColor(0, 0xFF, 0));
  EXPECT_EQ(pixel(img, {r22.right() - 1, r22.top() + 3}), QColor(0, 0xFF, 0));
  EXPECT_EQ(pixel(img, {r22.right() - 2, r22.top() + 3}), QColor(Qt::white));
  // Scrolled sideways, column 0 stays in place and column 10 follows it.
  const QRect fixed = g.CellRect(2, 0);
  // Thirty columns of 60 pixels are far wider than the 400-pixel grid, so column 10 can really
  // come first.
  g.SetLeftCol(10);
  EXPECT_EQ(g.LeftCol(), 10);
  EXPECT_EQ(g.CellRect(2, 0), fixed);
  EXPECT_EQ(g.CellRect(2, 10).left(), fixed.right() + 1);
  // The custom pointer is the hand unless the view gives another.
  g.SetMousePointer(vt::flexCustom);
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
  g.SetMousePointer(vt::flexDefault);
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ShownGridTest, MouseEventsCarryCellAndButton) {
  g.SetRows(6);
  g.SetCols(4);
  // The rows and columns start at -2, which no cell has, so a handler that never ran cannot pass
  // for a correct answer.
  int upRow = -2, upCol = -2, upButton = 0, downRow = -2, clicks = 0;
  // The handlers ask for MouseRow and MouseCol while the signal is being sent, which is how a
  // receiver learns the cell: the signal itself carries the button but no row or column.
  QObject::connect(&g, &FlexGrid::MouseUp, [&](int button, int, QPoint) {
    upRow = g.MouseRow();
    upCol = g.MouseCol();
    upButton = button;
  });
  QObject::connect(&g, &FlexGrid::MouseDown, [&](int, int, QPoint) { downRow = g.MouseRow(); });
  QObject::connect(&g, &FlexGrid::Click, [&] { ++clicks; });

  QTest::mouseClick(g.viewport(), Qt::RightButton, {}, center(3, 2));
  EXPECT_EQ(upRow, 3);
  EXPECT_EQ(upCol, 2);
  EXPECT_EQ(upButton, vt::vbRightButton);
  EXPECT_EQ(downRow, 3);
  // A right click sends MouseDown and MouseUp but no Click.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(g.Row(), 1);  // the right button does not move the current cell

  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(4, 1));
  EXPECT_EQ(upRow, 4);
  EXPECT_EQ(upCol, 1);
  EXPECT_EQ(upButton, vt::vbLeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.Col(), 1);

  // Header cells report the mouse too, although the current cell is not meant to go there.
  QTest::mouseClick(g.viewport(), Qt::MiddleButton, {}, center(0, 3));
  EXPECT_EQ(upRow, 0);
  EXPECT_EQ(upCol, 3);
  EXPECT_EQ(upButton, vt::vbMiddleButton);

  QTest::mouseMove(g.viewport(), center(5, 3));
  // Lets a move that is still queued arrive, so that the position is read after it.
  QApplication::processEvents();
  EXPECT_EQ(g.MouseRow(), 5);
  EXPECT_EQ(g.MouseCol(), 3);
}

TEST_F(ShownGridTest, ACurrentCellChangeCanBeRefused) {
  g.SetRows(6);
  g.SetCols(4);
  // One entry per accepted move: old row, old column, new row, new column.
  std::vector<std::array<int, 4>> after;
  QObject::connect(&g, &FlexGrid::BeforeRowColChange,
                   [&](int, int, int, int newCol, bool* cancel) { *cancel = newCol == 3; });
  QObject::connect(&g, &FlexGrid::AfterRowColChange, [&](int r0, int c0, int r1, int c1) {
    after.push_back({r0, c0, r1, c1});
  });
  // The row alone would have been allowed, but a refusal drops the whole move: Row stays at 1 and
  // AfterRowColChange is not sent.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(2, 3));
  EXPECT_EQ(g.Row(), 1);
  EXPECT_TRUE(after.empty());
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(2, 2));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], (std::array<int, 4>{1, 1, 2, 2}));
  g.setFocus();
  // The keys pass through the same question as the mouse: down from (2, 2) is accepted, right into
  // column 3 is not.
  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_EQ(g.Row(), 3);
  QTest::keyClick(&g, Qt::Key_Right);
  EXPECT_EQ(g.Col(), 2);  // column 3 refused
}

TEST_F(ShownGridTest, FiftyThousandRowsScrollByTopRow) {
  g.SetRedraw(false);
  g.SetCols(3);
  // One fixed row and 50000 that scroll.
  g.SetRows(50001);
  for (int r = 1; r < g.Rows(); ++r) g.SetTextMatrix(r, 1, QString::number(r));
  g.SetRedraw(true);
  g.SetTopRow(30000);
  EXPECT_EQ(g.TopRow(), 30000);
  EXPECT_EQ(g.CellRect(30000, 1).top(), g.CellRect(0, 1).bottom() + 1);
  int row = -1;
  QObject::connect(&g, &FlexGrid::MouseDown, [&](int, int, QPoint) { row = g.MouseRow(); });
  // Clicks next to the top row, so the row found under the mouse must include the scrolled
  // distance.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(30001, 1));
  EXPECT_EQ(row, 30001);
  EXPECT_EQ(g.Row(), 30001);
  // Asking for the last row on top shows the last page.
  g.SetTopRow(g.Rows() - 1);
  EXPECT_LT(g.TopRow(), g.Rows() - 1);
  EXPECT_LE(g.CellRect(g.Rows() - 1, 1).bottom(), g.viewport()->geometry().bottom());
  // The scroll bar counts from the first row that scrolls. With one fixed row its value is TopRow
  // - 1, which is why 99 below brings up row 100.
  EXPECT_EQ(g.verticalScrollBar()->value(), g.TopRow() - 1);
  // The scroll bar moves the rows.
  g.verticalScrollBar()->setValue(99);
  EXPECT_EQ(g.TopRow(), 100);
  g.ShowCell(40000, 1);
  EXPECT_GE(40000, g.TopRow());
  EXPECT_LE(g.CellRect(40000, 1).bottom(), g.viewport()->geometry().bottom());
}

// A grid without fixed rows or columns, a little smaller than its cells,
// shows its first row and column, and scrolls from there.
TEST(ShownSmallGridTest, WithoutFixedCellsTheFirstRowAndColumnShowFirst) {
  // Sized first, five pixels short of its cells each way, then laid out (as
  // a window builds its grids); no scroll bars, as the small grids have.
  const QSize shown(3 * 60 - 5, 4 * 20 - 5);
  FlexGrid g;
  g.SetScrollBars(vt::flexScrollBarNone);
  // Adds the frame on both sides so that the viewport itself measures 175 x 75 pixels; the later
  // assertion on its size makes sure of it.
  g.resize(shown + 2 * QSize(g.frameWidth(), g.frameWidth()));
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  g.SetRedraw(false);
  g.SetRows(4);
  g.SetCols(3);
  // The grid was shown with its default fixed row and column, when scrolling began at row 1 and
  // column 1. Taking them away has to bring row 0 and column 0 into view.
  g.SetFixedRows(0);
  g.SetFixedCols(0);
  for (int r = 0; r < 4; ++r) g.SetRowHeight(r, 300);  // 20 pixels
  for (int c = 0; c < 3; ++c) g.SetColWidth(c, 900);   // 60 pixels
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) g.SetTextMatrix(r, c, QString::number(r * 10 + c));
  }
  g.SetRedraw(true);
  QApplication::processEvents();
  ASSERT_EQ(g.viewport()->size(), shown);

  EXPECT_EQ(g.TopRow(), 0);
  EXPECT_EQ(g.LeftCol(), 0);
  EXPECT_EQ(g.CellRect(0, 0).topLeft(), g.viewport()->geometry().topLeft());
  // The last row and column are reached by scrolling one step.
  g.SetTopRow(3);
  g.SetLeftCol(2);
  EXPECT_EQ(g.TopRow(), 1);
  EXPECT_EQ(g.LeftCol(), 1);
  g.SetTopRow(0);
  g.SetLeftCol(0);
  EXPECT_EQ(g.TopRow(), 0);
  EXPECT_EQ(g.LeftCol(), 0);

  // Fixed rows given and taken away: the first row that scrolls shows first.
  g.SetFixedRows(2);
  EXPECT_EQ(g.TopRow(), 2);
  g.SetFixedRows(0);
  EXPECT_EQ(g.TopRow(), 0);
}

TEST_F(ShownGridTest, CheckBoxesToggleByClickWhenEditable) {
  g.SetRows(3);
  g.SetCols(3);
  // Puts a box into rows 1 and 2 at once through the repeat fill. The spy is made afterwards, so
  // this does not count as a change.
  g.Select(1, 2, 2, 2);
  g.SetCellChecked(vt::flexUnchecked);
  QSignalSpy changed(&g, &FlexGrid::CellChanged);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(1, 2));
  EXPECT_EQ(g.Model()->CellFormat(1, 2).checked, vt::flexUnchecked);  // not editable
  g.SetEditable(true);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(1, 2));
  EXPECT_EQ(g.Model()->CellFormat(1, 2).checked, vt::flexChecked);
  // Two clicks so far but one change: the click on the grid that was not editable sent nothing.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 1);
  EXPECT_EQ(changed[0][1].toInt(), 2);
  bool refuse = true;
  // The box is checked by now, so an accepted click would clear it; that it stays checked shows
  // that the refusal worked.
  QObject::connect(&g, &FlexGrid::StartEdit, [&](int, int, bool* cancel) { *cancel = refuse; });
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(1, 2));
  EXPECT_EQ(g.Model()->CellFormat(1, 2).checked, vt::flexChecked);
}

TEST_F(ShownGridTest, ComboListTakesTheChosenKey) {
  g.SetRows(3);
  g.SetCols(4);
  // Entries are separated by '|', each as "#key;text". The cell stores the key and shows the text,
  // so "0" is displayed as a single blank.
  g.SetColComboList(3, u"#0; |#1;1ｺｰｽ|#2;2ｺｰｽ|#3;3ｺｰｽ"_s);
  g.SetTextMatrix(1, 3, u"0"_s);
  EXPECT_EQ(g.Model()->DisplayText(1, 3), u" "_s);
  g.SetEditable(true);
  int changes = 0, after = 0;
  QObject::connect(&g, &FlexGrid::ChangeEdit, [&] { ++changes; });
  QObject::connect(&g, &FlexGrid::AfterEdit, [&](int r, int c) {
    ++after;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 3);
  });
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, center(1, 3));
  QComboBox* editor = g.EditWindow();
  // Fatal, because the lines below use the pointer.
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->count(), 4);
  EXPECT_EQ(editor->currentIndex(), 0);
  // Picks the third entry, key 2, in the open list as a user would; setting the combo box's own
  // index would bypass the list. Return then accepts it.
  editor->view()->setCurrentIndex(editor->model()->index(2, 0));
  QTest::keyClick(editor->view(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(g.TextMatrix(1, 3), u"2"_s);
  EXPECT_EQ(g.Model()->DisplayText(1, 3), u"2ｺｰｽ"_s);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(after, 1);
  // The editor lives only while the cell is being edited.
  EXPECT_EQ(g.EditWindow(), nullptr);
}

TEST(FlexGridEditTest, EscapeKeepsTheCellAndAClosingGridTakesItsListAlong) {
  // On the heap, because the test deletes the grid in the middle of an edit.
  auto* g = new FlexGrid;
  g->resize(300, 200);
  g->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
  g->SetRows(3);
  g->SetCols(3);
  // A list without "#key;" stores and shows the entry itself, so "B" opens at index 1.
  g->SetColComboList(2, u"A|B|C"_s);
  g->SetTextMatrix(1, 2, u"B"_s);
  g->SetEditable(true);
  int after = 0;
  QObject::connect(g, &FlexGrid::AfterEdit, [&](int, int) { ++after; });
  g->Select(1, 2);
  g->EditCell();
  ASSERT_NE(g->EditWindow(), nullptr);
  EXPECT_EQ(g->EditWindow()->currentIndex(), 1);
  QTest::keyClick(g->EditWindow()->view(), Qt::Key_Escape);
  QApplication::processEvents();
  // AfterEdit is sent when an edit is given up as well; a receiver cannot take it to mean that the
  // text changed.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(g->TextMatrix(1, 2), u"B"_s);
  EXPECT_EQ(g->EditWindow(), nullptr);
  // Opened again so that the list is on screen at the moment the grid is destroyed.
  g->EditCell();
  ASSERT_NE(g->EditWindow(), nullptr);
  delete g;
  QApplication::processEvents();  // nothing left behind reaches the deleted grid
}

}  // namespace

// A text its column cuts short shows whole where the mouse rests on it; a
// text that fits shows no tooltip; a grid with a tooltip of its own keeps it.
TEST_F(ShownGridTest, RestingOnACutTextShowsItWhole) {
  g.SetRows(3);
  g.SetCols(3);
  g.SetColWidth(1, 900);  // 60 pixels
  const QString title = QStringLiteral("ヴィーナスシリーズ第２３戦北九州下関フェニックス杯");
  g.SetTextMatrix(1, 1, title);
  g.SetTextMatrix(2, 1, QStringLiteral("予選"));
  // Sends the event that a resting mouse causes and returns the tooltip then showing, or an empty
  // text. The previous tooltip must be gone first, since Qt may hide it with a delay and its text
  // would be taken for this cell's.
  auto rest = [this](int r, int c) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    const QPoint at = center(r, c);
    QHelpEvent e(QEvent::ToolTip, at, g.viewport()->mapToGlobal(at));
    QApplication::sendEvent(g.viewport(), &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(g.CutText(1, 1), title);
  EXPECT_EQ(rest(1, 1), title);
  EXPECT_EQ(g.CutText(2, 1), QString());
  EXPECT_EQ(rest(2, 1), QString());
  // 6000 twips are 400 pixels, enough for the whole title, so there is nothing left to explain.
  g.SetColWidth(1, 6000);
  EXPECT_EQ(rest(1, 1), QString());
  g.SetColWidth(1, 900);
  // Back at 60 pixels the title is cut again, yet the grid's own text comes first.
  g.SetToolTipText(QStringLiteral("展示タイム"));
  EXPECT_EQ(rest(1, 1), QStringLiteral("展示タイム"));
  // Tooltips belong to the application and not to the grid, so this one is taken down before the
  // next test.
  QToolTip::hideText();
}

// Filling columns share out the room the grid has beyond their widths, by
// their widths, the last to the grid's edge; their widths as set stay, and
// a grid narrower than its columns scrolls as before.
TEST(FlexGridTest, FillingColumnsShareTheRoomLeft) {
  vt::FlexGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.SetScrollBars(vt::flexScrollBarNone);
  for (int c = 0; c < 3; ++c) g.SetColWidth(c, c == 0 ? 3000 : 1500);  // 200, 100, 100 px
  g.resize(700, 100);
  const int room = g.viewport()->width();
  // The columns take 400 pixels as set; without room beyond that there would be nothing to share
  // out.
  ASSERT_GT(room, 500);
  // The right edge of a column within the viewport.
  const auto right = [&g](int c) { return g.CellRect(0, c).right() + 1 - g.viewport()->x(); };
  EXPECT_EQ(right(2), 400);  // as set
  g.SetFillColumns(true);
  // Each column gets its share of the room, rounded down, and the last one takes what remains.
  // With a room of 698 that is 349, 174 and 175.
  EXPECT_EQ(g.CellRect(0, 0).width(), 200 * room / 400);
  EXPECT_EQ(g.CellRect(0, 1).width(), 100 * room / 400);
  EXPECT_EQ(right(2), room);
  EXPECT_EQ(g.ColWidth(0), 3000);
  g.SetColHidden(1, true);
  // A hidden column leaves the sum, so the shares are now out of 300: 200 * 698 / 300 = 465 for
  // the first, the rest for the last.
  EXPECT_EQ(g.CellRect(0, 0).width(), 200 * room / 300);
  EXPECT_EQ(right(2), room);
  g.SetColHidden(1, false);
  // Narrower than its columns: as set, to scroll.
  g.SetColWidth(0, 15 * (room + 10));
  EXPECT_EQ(g.CellRect(0, 0).width(), room + 10);
  EXPECT_EQ(g.CellRect(0, 1).width(), 100);
}
