// The layouts of the racer data window's statistics grids: headers, export
// widths (the writer reads them as column data), alignments, labels.
#include "racer/racergrids.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/flexgrid.h"

namespace {

using namespace Qt::StringLiterals;

// One expected grid layout, compared whole by the parameterized test below. A change to a grid's
// columns has to be made in all the per-column lists of its case, because each list is compared by
// position from column 0.
struct LayoutCase {
  const char* name;
  // A std::function takes both the plain init functions and the lambdas that wrap an init function
  // with two grids.
  std::function<void(vt::FlexGrid&)> init;
  // The row count includes the fixed header rows: 7 rows with 1 fixed leave 6 rows for data.
  int rows, cols, fixedRows;
  QStringList header0, header1;  // header1 empty: one header row
  // The element type is that of the vector filled from ColData, since EXPECT_EQ compares the two
  // vectors directly.
  std::vector<qint64> exportWidths;
  std::vector<int> widths;
  // Column indexes in ascending order, as the loop collects them. Only flexAlignRightCenter
  // counts; a column with another alignment is simply absent, so the list does not tell which one
  // it has.
  std::vector<int> rightColumns;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be shown as raw bytes instead of the grid's name.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class GridLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Builds a fresh grid per case, collects its columns into lists and compares these at the end, so
// that a failure shows the whole row of headers or widths and not a single cell.
TEST_P(GridLayoutTest, HasItsHeadersWidthsAndAlignments) {
  const LayoutCase& c = GetParam();
  vt::FlexGrid g;
  c.init(g);
  EXPECT_EQ(g.Rows(), c.rows);
  EXPECT_EQ(g.Cols(), c.cols);
  EXPECT_EQ(g.FixedRows(), c.fixedRows);
  QStringList h0, h1;
  std::vector<qint64> exportWidths;
  std::vector<int> widths, right;
  for (int col = 0; col < g.Cols(); ++col) {
    h0 << g.TextMatrix(0, col);
    // Row 1 is read only where the case expects a second header row. Otherwise h1 stays empty and
    // equals the empty header1, although the grid has a data row there.
    if (!c.header1.isEmpty()) h1 << g.TextMatrix(1, col);
    exportWidths.push_back(g.ColData(col));
    widths.push_back(g.ColWidth(col));
    if (g.ColAlignment(col) == vt::flexAlignRightCenter) right.push_back(col);
  }
  EXPECT_EQ(h0, c.header0);
  EXPECT_EQ(h1, c.header1);
  EXPECT_EQ(exportWidths, c.exportWidths);
  EXPECT_EQ(widths, c.widths);
  EXPECT_EQ(right, c.rightColumns);
  // Two header rows merge equal header texts, and only those.
  EXPECT_EQ(g.MergeCells(), c.header1.isEmpty() ? vt::flexMergeNever : vt::flexMergeFixedOnly);
}

// Both header rows of the first result grid start with these six texts. Equal texts above each
// other are what lets the two header cells of a column merge into one.
const QStringList kPlaces = {u"１着"_s, u"２着"_s, u"３着"_s, u"４着"_s, u"５着"_s, u"６着"_s};

// The grade and venue grids share nine of their ten headers; only the first column, which names
// what the rows are grouped by, differs.
QStringList FactorHeaders(const QString& first) {
  return {first,       u"出走\r\n回数"_s, u"着順成績\r\n1着-2着-3着"_s,
          u"１着率"_s, u"２連率"_s,       u"３連率"_s,
          u"勝率"_s,   u"平均\r\nＳＴ"_s, u"平均\r\nＳ順"_s,
          u"回収率"_s};
}

// The row counts follow from the labels: the venue grid has 25 rows, one header and 24 venues, and
// the boat number grid has 8, two headers and six boats.
INSTANTIATE_TEST_SUITE_P(
    Grids, GridLayoutTest,
    testing::Values(
        LayoutCase{"grdTotal",
                   racergrids::InitGridTotal,
                   2,
                   12,
                   1,
                   {u"出走\r\n回数"_s, u"１着率"_s, u"２連率"_s, u"３連率"_s, u"勝率"_s, u"能力\r\n指数"_s,
                    u"平均\r\nＳＴ"_s, u"平均\r\nＳ順"_s, u"平均\r\n展順"_s, u"平均\r\n進入"_s,
                    u"平均\r\n人気"_s, u"回収率"_s},
                   {},
                   {4, 6, 6, 6, 5, 4, 4, 4, 4, 4, 10, 7},
                   {600, 840, 840, 840, 780, 660, 660, 700, 700, 700, 1200, 1020},
                   {1, 2, 3, 11}},
        LayoutCase{"grdFactorSeiseki(1)",
                   [](vt::FlexGrid& g) {
                     // InitGridSeiseki sets up two grids in one call. The one not under test is a
                     // local that is dropped afterwards, and the position of g in the call decides
                     // which of the two layouts is checked.
                     vt::FlexGrid other;
                     racergrids::InitGridSeiseki(g, other);
                   },
                   3,
                   14,
                   2,
                   kPlaces + QStringList{u"失格"_s, u"失格"_s, u"失格"_s, u"Ｆ"_s, u"Ｌ"_s, u"Ｌ"_s,
                                         u"欠場"_s, u"欠場"_s},
                   kPlaces + QStringList{u"Ｓ０"_s, u"Ｓ１"_s, u"Ｓ２"_s, u"Ｆ"_s, u"L０"_s, u"Ｌ１"_s,
                                         u"Ｋ０"_s, u"Ｋ１"_s},
                   std::vector<qint64>(14, 4),
                   std::vector<int>(14, 660),
                   {}},
        LayoutCase{"grdFactorSeiseki(2)",
                   [](vt::FlexGrid& g) {
                     // Here g is the second argument, which gets the five-column layout instead of
                     // the one with fourteen columns.
                     vt::FlexGrid other;
                     racergrids::InitGridSeiseki(other, g);
                   },
                   3,
                   5,
                   2,
                   {u"優勝戦"_s, u"優勝戦"_s, u"事故"_s, u"事故"_s, u"級別\r\n審査"_s},
                   {u"優勝"_s, u"出走"_s, u"点"_s, u"率"_s, u"級別\r\n審査"_s},
                   {9, 9, 4, 5, 4},
                   {1140, 1140, 780, 780, 660},
                   {}},
        LayoutCase{"grdFactorKimarite",
                   racergrids::InitGridKimarite,
                   7,
                   4,
                   1,
                   {u"決まり手"_s, u"回数(比率)"_s, u"決まり手"_s, u"回数(比率)"_s},
                   {},
                   {10, 13, 10, 13},
                   {1070, 1500, 1070, 1500},
                   {1, 3}},
        LayoutCase{"grdFactorCourse",
                   racergrids::InitGridCourse,
                   7,
                   10,
                   1,
                   {u"進\r\n入"_s, u"進入回数\r\n(比率)"_s, u"出走\r\n回数"_s, u"着順成績\r\n1着-2着-3着"_s,
                    u"１着率"_s, u"２連率"_s, u"３連率"_s, u"勝率"_s, u"平均\r\nＳＴ"_s, u"平均\r\nＳ順"_s},
                   {},
                   {2, 13, 4, 15, 6, 6, 6, 5, 4, 4},
                   {420, 1500, 660, 1620, 900, 900, 900, 900, 660, 660},
                   {1, 4, 5, 6}},
        LayoutCase{"grdFactorTeiban",
                   racergrids::InitGridTeiban,
                   8,
                   13,
                   2,
                   {u"艇\r\n番"_s, u"出走\r\n回数"_s, u"着順成績\r\n1着-2着-3着"_s, u"１着率"_s, u"２連率"_s,
                    u"勝率"_s, u"進入コース"_s, u"進入コース"_s, u"進入コース"_s, u"進入コース"_s,
                    u"進入コース"_s, u"進入コース"_s, u"回収率"_s},
                   {u"艇\r\n番"_s, u"出走\r\n回数"_s, u"着順成績\r\n1着-2着-3着"_s, u"１着率"_s, u"２連率"_s,
                    u"勝率"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"回収率"_s},
                   {2, 4, 15, 6, 6, 5, 3, 3, 3, 3, 3, 3, 7},
                   {420, 660, 1620, 900, 900, 900, 470, 470, 470, 470, 470, 470, 1020},
                   {}},
        LayoutCase{"grdFactorGrade",
                   racergrids::InitGridGrade,
                   7,
                   10,
                   1,
                   FactorHeaders(u"開催"_s),
                   {},
                   {6, 4, 15, 6, 6, 6, 5, 4, 4, 7},
                   {900, 660, 1620, 900, 900, 900, 900, 660, 660, 1020},
                   {3, 4, 5, 9}},
        LayoutCase{"grdFactorJyo",
                   racergrids::InitGridJyo,
                   25,
                   10,
                   1,
                   FactorHeaders(u"レース場"_s),
                   {},
                   {8, 4, 15, 6, 6, 6, 5, 4, 4, 7},
                   {900, 660, 1620, 900, 900, 900, 900, 660, 660, 1020},
                   {3, 4, 5, 9}}));

// The cell properties read the current cell, so the cell has to be selected first. The selection
// stays there afterwards, which is why the grid cannot be const.
vt::OleColor Back(vt::FlexGrid& g, int row, int col) {
  g.Select(row, col);
  return g.CellBackColor();
}

TEST(GridLabels, RowLabelsAndTheirColours) {
  vt::FlexGrid k;
  racergrids::InitGridKimarite(k);
  EXPECT_EQ(k.TextMatrix(3, 0), u"まくり差し"_s);
  EXPECT_EQ(k.TextMatrix(1, 2), u"つけまい"_s);
  EXPECT_EQ(k.TextMatrix(2, 2), u"不明"_s);
  // The right-hand label column has texts in rows 1 and 2. The cells checked below them, in rows 3
  // and 6, are expected in grey, while the value cell beside a label reads 0.
  EXPECT_EQ(Back(k, 2, 2), 0xF6F6F6u);
  EXPECT_EQ(Back(k, 3, 2), 0x808080u);
  EXPECT_EQ(Back(k, 6, 3), 0x808080u);
  EXPECT_EQ(Back(k, 2, 3), 0u);

  vt::FlexGrid t;
  racergrids::InitGridTeiban(t);
  // With two header rows the first boat stands in row 2, so row 3 belongs to boat 2.
  EXPECT_EQ(t.TextMatrix(3, 0), u"2"_s);
  EXPECT_EQ(Back(t, 3, 0), 0x444444u);
  t.Select(3, 0);
  EXPECT_EQ(t.CellForeColor(), 0xFFFFFFu);
  EXPECT_TRUE(t.CellFontBold());

  vt::FlexGrid g;
  racergrids::InitGridGrade(g);
  EXPECT_EQ(g.TextMatrix(2, 0), u"ＧⅠ"_s);
  EXPECT_EQ(g.TextMatrix(6, 0), u"女子戦"_s);
  g.Select(6, 0);
  // An OLE colour keeps red in its lowest byte, so 0x0000CC is a red and not a blue.
  EXPECT_EQ(g.CellForeColor(), 0x0000CCu);
  EXPECT_EQ(g.ScrollBars(), vt::flexScrollBarVertical);

  vt::FlexGrid j;
  racergrids::InitGridJyo(j);
  // The first and the last venue together fix the order and the offset: venue number and row
  // number are the same, because there is one header row.
  EXPECT_EQ(j.TextMatrix(1, 0), u"桐生"_s);
  EXPECT_EQ(j.TextMatrix(24, 0), u"大村"_s);

  vt::FlexGrid r;
  racergrids::InitGridRanck(r);
  EXPECT_EQ(r.TextMatrix(0, 0), u"級別"_s);
  EXPECT_EQ(r.TextMatrix(1, 0), u"能力"_s);
  // Font size and colours are also properties of the current cell; one Select serves the three
  // checks after it.
  r.Select(1, 1);
  EXPECT_DOUBLE_EQ(r.CellFontSize(), 10);
  EXPECT_EQ(r.CellForeColor(), 0xFFFFFFu);
  EXPECT_EQ(r.CellBackColor(), 0x808080u);
}

}  // namespace
