// The odds window's grid layouts, read as the fills read them: the odds
// cells walked block by block and row by row (grey cells skipped) name every
// combination of a kind once, in ascending order; merges, sizes and
// positions of the views.

#include "odds/oddslayouts.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "common/basData.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"

namespace {

using namespace Qt::StringLiterals;

// Lays out ten real grids the way the odds window does and then reads texts, colours, merges and
// sizes back from them. The fixture creates the grids and hands them over through `grids`; a test
// calls LayoutOddsView with a view number before it looks at a cell. For the normal view, Walked
// describes the expected blocks, Walk turns them into "combination@row,col" entries, and the
// result is compared with a list built by plain counting. Laying out a second view works on the
// same grids, so settings of the view before can remain.
class Layouts : public testing::Test {
 protected:
  Layouts() {
    // The list holds the addresses of the pointer members, so that the loop can fill each pointer
    // in; a list of the pointers themselves would only hand out copies.
    for (vt::FlexGrid** g :
         {&grids.grdTime, &grids.grd3Rentan, &grids.grd3Renfuku, &grids.grd2Rentan, &grids.grd2Renfuku,
          &grids.grdWide, &grids.grdTanFuku, &grids.grdTeiban, &grids.grdAnalyze1, &grids.grdAnalyze2}) {
      owned.push_back(std::make_unique<vt::FlexGrid>());
      *g = owned.back().get();
      odds::InitOddsGridLook(**g);
    }
  }
  // Owns the grids, while `grids` holds plain pointers to them. Growth of the vector moves the
  // unique_ptrs but not the grids, so pointers taken earlier stay valid.
  std::vector<std::unique_ptr<vt::FlexGrid>> owned;
  odds::OddsGrids grids;
};

// Reads the colour through the current cell and therefore leaves the grid's selection at r, c.
vt::OleColor Back(vt::FlexGrid& g, int r, int c) {
  g.Select(r, c);
  return g.CellBackColor();
}

// A block of a normal-view grid: its first boat, its rows, the columns of the
// boats after the first and its odds column.
struct Block {
  int first;
  // Both ends are included.
  int row1, row2;
  std::vector<int> boatCols;
  int oddsCol;
};

// The odds cells in walking order: "combination@row,col".
QStringList Walk(vt::FlexGrid& g, const std::vector<Block>& blocks) {
  QStringList out;
  for (const Block& b : blocks) {
    for (int r = b.row1; r <= b.row2; ++r) {
      // A grey odds cell marks a row without a combination of its own, such as 2-1-3 in a kind
      // where order does not count.
      if (Back(g, r, b.oddsCol) == odds::kColorFiller) continue;
      QString k = QString::number(b.first);
      // The first boat comes from the block, the others from the grid's texts. Row 5 of block 1 of
      // grd3Rentan holds 3 and 2, which gives "132@5,2". Cells shown merged must thus still hold
      // their text in every row.
      for (int c : b.boatCols) k += g.TextMatrix(r, c);
      out << k + u'@' + QString::number(r) + u',' + QString::number(b.oddsCol);
    }
  }
  return out;
}

// Every combination of `boats` boats, ordered or not, ascending.
QStringList AllCombinations(int boats, bool ordered) {
  QStringList out;
  // 666 is the highest number three boats can form. Shorter combinations are picked by their
  // length, and counting upwards gives the ascending order.
  for (int k = 1; k <= 666; ++k) {
    const QString s = QString::number(k);
    if (s.size() != boats || s.contains(u'0') || s.contains(u'7') || s.contains(u'8') || s.contains(u'9')) {
      continue;
    }
    bool ok = true;
    for (int i = 0; i + 1 < boats; ++i) {
      // Compares every pair of digits: none may repeat, and without order they must also rise, so
      // 123 stands for all six of its arrangements. Three boats give 120 ordered and 20 unordered
      // combinations; for one boat the loops do not run.
      for (int j = i + 1; j < boats; ++j) ok = ok && s[i] != s[j] && (ordered || s[i] < s[j]);
    }
    if (ok) out << s;
  }
  return out;
}

QStringList Combinations(const QStringList& walked) {
  QStringList out;
  for (const QString& w : walked) out << w.section(u'@', 0, 0);
  return out;
}

struct WalkCase {
  const char* grid;
  int boats;
  bool ordered;
  // The number of odds cells that are not grey, checked apart from the combinations themselves.
  int cells;
};
// Lets a failed case show its grid's name instead of the bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.grid; }

class NormalWalk : public Layouts, public testing::WithParamInterface<WalkCase> {
 protected:
  QStringList Walked(const std::string& name) {
    odds::LayoutOddsView(grids, 0);
    std::vector<Block> blocks;
    if (name == "grd3Rentan" || name == "grd3Renfuku") {
      // Each first boat takes three columns: second boat, third boat, odds. Block 2 is columns 3,
      // 4 and 5.
      for (int i = 1; i <= 6; ++i)
        blocks.push_back({i, 1, name == "grd3Rentan" ? 20 : 10, {3 * i - 3, 3 * i - 2}, 3 * i - 1});
      return Walk(name == "grd3Rentan" ? *grids.grd3Rentan : *grids.grd3Renfuku, blocks);
    }
    if (name == "grd2Rentan" || name == "grd2Renfuku") {
      // Two columns for each first boat, with the odds in the right one; row 1 holds the block's
      // header, so the walk starts at row 2.
      for (int i = 1; i <= 6; ++i) blocks.push_back({i, 2, 6, {2 * i - 2}, 2 * i - 1});
      return Walk(name == "grd2Rentan" ? *grids.grd2Rentan : *grids.grd2Renfuku, blocks);
    }
    if (name == "grdWide") {
      for (int i = 1; i <= 6; ++i) {
        // Blocks 1 to 3 stand above blocks 4 to 6, with their headers in rows 1 and 7. Block 5
        // gives s = 7 and c = 2, so its boats are in column 2 and its odds in column 3 of rows 8
        // to 12.
        const int s = i <= 3 ? 1 : 7;
        const int c = 2 * ((i - 1) % 3);
        blocks.push_back({i, s + 1, s + 5, {c}, c + 1});
      }
      return Walk(*grids.grdWide, blocks);
    }
    // grdTanFuku: the boat column names the ticket of both odds columns.
    QStringList out;
    // The column is the outer loop, so boats 1 to 6 come once for column 1 and then again for
    // column 2, as the doubled expectation needs.
    for (int c : {1, 2}) {
      for (int r = 1; r <= 6; ++r)
        out << grids.grdTanFuku->TextMatrix(r, 0) + u'@' + QString::number(r) + u',' + QString::number(c);
    }
    return out;
  }
};

TEST_P(NormalWalk, NamesEveryCombinationInAscendingOrder) {
  const WalkCase& c = GetParam();
  const QStringList walked = Walked(c.grid);
  EXPECT_EQ(walked.size(), c.cells);
  QStringList expected = AllCombinations(c.boats, c.ordered);
  if (c.boats == 1) expected += expected;  // 単勝, then 複勝
  // Comparing the whole lists also catches a repeated combination or a wrong order, which the
  // count alone would miss.
  EXPECT_EQ(Combinations(walked), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, NormalWalk,
    testing::Values(WalkCase{"grd3Rentan", 3, true, 120}, WalkCase{"grd3Renfuku", 3, false, 20},
                    WalkCase{"grd2Rentan", 2, true, 30}, WalkCase{"grd2Renfuku", 2, false, 15},
                    WalkCase{"grdWide", 2, false, 15}, WalkCase{"grdTanFuku", 1, true, 12}),
    [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.grid); });

TEST_F(Layouts, NamedCellsHoldTheirCombinations) {
  odds::LayoutOddsView(grids, 0);
  auto at = [](const QStringList& walked, const QString& cell) {
    for (const QString& w : walked) {
      // The '@' is part of the match, so that "5,2" does not also find a cell such as "15,2".
      if (w.endsWith(u'@' + cell)) return w.section(u'@', 0, 0);
    }
    return QString();
  };
  std::vector<Block> b3;
  for (int i = 1; i <= 6; ++i) b3.push_back({i, 1, 20, {3 * i - 3, 3 * i - 2}, 3 * i - 1});
  EXPECT_EQ(at(Walk(*grids.grd3Rentan, b3), u"5,2"_s), u"132"_s);
  EXPECT_EQ(at(Walk(*grids.grd3Rentan, b3), u"1,5"_s), u"213"_s);
  // The same columns serve the other three-boat grid, which has only 10 rows.
  for (Block& b : b3) b.row2 = 10;
  // In block 2 the rows 1 to 4 belong to second boat 1 and are grey, because those combinations
  // are listed under boat 1; 234 is therefore the first ticket, in row 5.
  EXPECT_EQ(at(Walk(*grids.grd3Renfuku, b3), u"5,5"_s), u"234"_s);
  EXPECT_EQ(grids.grdWide->TextMatrix(11, 0), u"5"_s);
  EXPECT_EQ(Back(*grids.grdWide, 11, 1), 0);
  EXPECT_EQ(grids.grdWide->TextMatrix(7, 0), u"4"_s);  // the header of block 4
  // Rows 8 to 10 of grdWide hold no combination in any block.
  for (int r = 8; r <= 10; ++r) {
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Back(*grids.grdWide, r, c), odds::kColorFiller) << r << "," << c;
  }
  // An empty block keeps its header.
  EXPECT_EQ(grids.grd2Renfuku->TextMatrix(1, 10), u"6"_s);
  EXPECT_EQ(Back(*grids.grd2Renfuku, 1, 10), basData::GetTeibanColor(6));
}

vt::FlexCellRange Merged(vt::FlexGrid& g, int r, int c) { return g.Model()->MergedRange(r, c); }
vt::FlexCellRange Cells(int r1, int c1, int r2, int c2) { return {r1, c1, r2, c2}; }

TEST_F(Layouts, MergesShowGroupsOnceAndKeepFiguresApart) {
  odds::LayoutOddsView(grids, 0);
  vt::FlexGrid& f3 = *grids.grd3Renfuku;
  // Block 3's grey second-boat cells: one per second boat.
  EXPECT_EQ(Merged(f3, 1, 6), Cells(1, 6, 4, 6));
  // Block 3 pairs the boats 1, 2, 4, 5 and 6: second boat 1 has four rows, 2 has three (1-2 is
  // already counted), 4 has two and 5 has one. That puts the group of boat 2 in rows 5 to 7.
  EXPECT_EQ(Merged(f3, 5, 6), Cells(5, 6, 7, 6));
  EXPECT_EQ(Merged(f3, 8, 6), Cells(8, 6, 9, 6));  // 3-4-5 and 3-4-6
  // Row 1's empty grey cells of a block show as one; row 2's do not.
  EXPECT_EQ(Merged(f3, 1, 7), Cells(1, 7, 1, 8));
  EXPECT_EQ(Merged(f3, 2, 7), Cells(2, 7, 2, 7));
  // A second boat of ３連単 shows once over its four rows, within its column.
  vt::FlexGrid& t3 = *grids.grd3Rentan;
  EXPECT_EQ(Merged(t3, 5, 0), Cells(5, 0, 8, 0));
  EXPECT_EQ(Merged(t3, 1, 3), Cells(1, 3, 4, 3));
  EXPECT_EQ(Merged(t3, 0, 1), Cells(0, 1, 0, 2));  // the name cells of the header

  odds::LayoutOddsView(grids, 3);
  vt::FlexGrid& a1 = *grids.grdAnalyze1;
  EXPECT_EQ(Merged(a1, 1, 0), Cells(1, 0, 2, 0));
  EXPECT_EQ(Merged(a1, 0, 0), Cells(0, 0, 0, 11));
  EXPECT_EQ(Merged(a1, 1, 12), Cells(1, 12, 1, 13));
  // Equal texts next to each other are what free merging would join, so the figures are made equal
  // on purpose before checking that each cell stays single.
  for (int r = 3; r <= 8; ++r) {
    a1.SetTextMatrix(r, 1, u"1"_s);
    a1.SetTextMatrix(r, 2, u"20.0%"_s);
    a1.SetTextMatrix(r, 3, u"20.0%"_s);
  }
  for (int r = 3; r <= 8; ++r) {
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Merged(a1, r, c), Cells(r, c, r, c)) << r << "," << c;
  }
  EXPECT_EQ(grids.grdAnalyze2->TextMatrix(1, 9), u"２連複"_s);
  EXPECT_EQ(Back(*grids.grdAnalyze2, 5, 3), 0xFF99CC);
}

TEST_F(Layouts, ViewsSetTheirSizesAndPositions) {
  const auto at = [](vt::FlexGrid& g) { return QPoint(vt::PixelsToTwips(g.x()), vt::PixelsToTwips(g.y())); };
  const auto near = [](QPoint p, int left, int top) {
    // Positions are kept in whole pixels, so converting back to twips can miss the set value by
    // less than one pixel.
    return std::abs(p.x() - left) < vt::kTwipsPerPixel && std::abs(p.y() - top) < vt::kTwipsPerPixel;
  };
  // A top chosen by the test shows that the layouts move this grid sideways only.
  grids.grdTanFuku->move(0, 40);
  odds::LayoutOddsView(grids, 1);
  EXPECT_TRUE(near(at(*grids.grd2Renfuku), 4150, 130));
  EXPECT_EQ(grids.grd2Renfuku->width(), vt::TwipsToPixels(1790));
  EXPECT_TRUE(near(at(*grids.grdTanFuku), 3010, vt::PixelsToTwips(40)));
  EXPECT_EQ(grids.grd3Rentan->Cols(), 24);
  EXPECT_EQ(grids.grd3Rentan->MergeCells(), vt::flexMergeNever);

  // Going back to the normal view has to undo what the popularity view set, such as the merging
  // switched off on grd3Rentan.
  odds::LayoutOddsView(grids, 0);
  EXPECT_TRUE(near(at(*grids.grd2Renfuku), 120, 2805));
  EXPECT_EQ(grids.grd2Renfuku->width(), vt::TwipsToPixels(10660));
  EXPECT_TRUE(near(at(*grids.grdTanFuku), 6830, vt::PixelsToTwips(40)));  // top unchanged
  EXPECT_EQ(grids.grdWide->height(), vt::TwipsToPixels(4000));
  // grdTanFuku sets no merging: the popularity view's row 0 stays merged.
  EXPECT_TRUE(grids.grdTanFuku->MergeRow(0));
  EXPECT_EQ(grids.grdTanFuku->MergeCells(), vt::flexMergeFree);
  EXPECT_EQ(grids.grd3Rentan->MergeCells(), vt::flexMergeFree);
  EXPECT_TRUE(grids.grd3Rentan->MergeCol(3));
  EXPECT_FALSE(grids.grd3Rentan->MergeCol(4));
}

TEST_F(Layouts, ByBoatFrameBandsAndWideOddsCells) {
  odds::LayoutOddsView(grids, 2);
  vt::FlexGrid& g = *grids.grdTeiban;
  EXPECT_EQ(Merged(g, 11, 12), Cells(11, 12, 11, 19));
  // Asking at column 15 returns the whole range from column 12, whichever of its cells is named.
  EXPECT_EQ(Merged(g, 18, 15), Cells(18, 12, 18, 19));
  EXPECT_EQ(Back(g, 11, 19), odds::kColorFiller);
  EXPECT_EQ(Merged(g, 3, 18), Cells(3, 18, 3, 19));
  EXPECT_EQ(Merged(g, 20, 14), Cells(20, 13, 20, 15));
  EXPECT_EQ(Merged(g, 0, 5), Cells(0, 0, 0, 11));
  EXPECT_EQ(g.TextMatrix(19, 16), u"複 勝"_s);
  g.Select(3, 18);
  EXPECT_EQ(g.CellAlignment(), vt::flexAlignRightCenter);
}

TEST_F(Layouts, SelectMenuOffersThePredictionsAndTheClear) {
  // Declared before the menu, so that it is destroyed after it.
  QWidget owner;
  vt::PopupMenu pmu(&owner);
  odds::InitSelectMenu(pmu);
  const int select = pmu.IndexOf(u"Select"_s);
  QStringList top, yoso;
  for (int i : pmu.Children(select)) top << pmu.Caption(i);
  for (int i : pmu.Children(pmu.IndexOf(u"SelectYoso"_s))) yoso << pmu.Key(i);
  EXPECT_EQ(top,
            (QStringList{u"予想目を選択"_s, u"期待値が基準以上の目を選択"_s, u"-"_s, u"選択を全て削除"_s}));
  EXPECT_EQ(yoso, (QStringList{u"SelectYoso3Tan"_s, u"SelectYoso3Fuku"_s, u"SelectYoso2Tan"_s,
                               u"SelectYoso2Fuku"_s, u"SelectYosoWide"_s}));
}

}  // namespace
