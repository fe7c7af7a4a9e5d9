/*
 * Builds the empty tables of the odds window: sizes, column widths, headers, boat numbers and
 * colours, ready for odds to be written in. LayoutOddsView picks the builders by view mode. A
 * builder switches drawing off and clears its grid, selects ranges and formats them, sets the
 * merging and ends with End, which switches drawing on again. The selection is the shared state: a
 * text or colour goes to whatever was selected last. Views 0, 1 and 4 use the same six grids, so a
 * builder must set again whatever another view changed there.
 */
#include "odds/oddslayouts.h"

#include "common/basData.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

// OLE colours keep blue in the high byte and red in the low one: this is a grey, and 0xFFC0C0
// below is a light blue.
constexpr vt::OleColor kSeparator = 0xC0C0C0;
constexpr vt::OleColor kTeibanSeparator = 0xFFC0C0;

// Width and height are in twips and have to be kept in step with the rows and columns by hand,
// since InitOddsGridLook turns the scroll bars off. The 6370 of InitGrid3Rentan, for one, is a
// header of 320, 20 rows of 300 and 50 over.
void SetSize(vt::FlexGrid& grd, int width, int height) {
  grd.resize(vt::TwipsToPixels(width), vt::TwipsToPixels(height));
}
void SetLeftTop(vt::FlexGrid& grd, int left, int top) {
  // A negative top keeps the grid's present y; the callers for grdTanFuku pass -1 and move it
  // sideways only.
  grd.move(vt::TwipsToPixels(left), top < 0 ? grd.y() : vt::TwipsToPixels(top));
}

// Common steps: drawing off, then texts and formats cleared.
void Begin(vt::FlexGrid& grd, int rows, int cols) {
  // Drawing stays off from here until End, so a layout that starts with Begin must also reach End.
  grd.SetRedraw(false);
  // With the repeat style a text or format set on the current cell goes to the whole selection.
  // Title, Filler and BlockHeader depend on this to treat a range in one call.
  grd.SetFillStyle(vt::flexFillRepeat);
  grd.Clear(vt::flexClearEverywhere, vt::flexClearEverything);
  if (rows > 0) grd.SetRows(rows);
  if (cols > 0) grd.SetCols(cols);
  // Comes after the counts are set, so that added rows get the height too. Header rows are raised
  // to 320 afterwards by the layouts that have them.
  for (int r = 0; r < grd.Rows(); ++r) grd.SetRowHeight(r, 300);
}
void End(vt::FlexGrid& grd) { grd.SetRedraw(true); }

void Column(vt::FlexGrid& grd, int col, int width, int alignment) {
  grd.SetColWidth(col, width);
  grd.SetColAlignment(col, alignment);
}

// The i-th (from 1) boat of 1..6 that is not one of `skip`.
int NthOther(int n, std::initializer_list<int> skip) {
  // For n = 2 and skip {1, 3}: boat 1 is passed over, boat 2 brings n to 1, boat 3 is passed over,
  // and boat 4 brings n to 0 and is the result.
  for (int b = 1; b <= 6; ++b) {
    bool skipped = false;
    for (int s : skip) skipped = skipped || s == b;
    if (skipped) continue;
    if (--n == 0) return b;
  }
  // Reached when n is below 1 or greater than the number of boats left; 0 is no boat.
  return 0;
}

void Boat(vt::FlexGrid& grd, int row, int col, int b) {
  grd.Select(row, col);
  SetBoatCell(grd, b);
}

void ThirdBoat(vt::FlexGrid& grd, int row, int col, int b) {
  grd.Select(row, col);
  grd.SetText(QString::number(b));
  grd.SetCellBackColor(kColorThirdBoat);
  grd.SetCellForeColor(basData::kWhite);
  grd.SetCellFontBold(true);
}

void Title(vt::FlexGrid& grd, int row, int col, int colSel, const QString& text) {
  // The text goes into each cell of the range, and the row merging that the caller turns on then
  // draws these equal cells as one caption.
  grd.Select(row, col, row, colSel);
  grd.SetCellBackColor(kColorTitle);
  grd.SetCellForeColor(basData::kWhite);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.SetText(text);
}

void Filler(vt::FlexGrid& grd, int row, int col, int rowSel, int colSel, const QString& text = QString()) {
  grd.Select(row, col, rowSel, colSel);
  grd.SetCellBackColor(kColorFiller);
  if (!text.isEmpty()) grd.SetText(text);
}

// A block header of the normal view: the block's cells in boat i's colours
// with a blank, the boat cell first with a right border in its colour.
void BlockHeader(vt::FlexGrid& grd, int row, int col, int colSel, int i) {
  grd.Select(row, col, row, colSel);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.SetCellBackColor(basData::GetTeibanColor(i));
  grd.SetCellForeColor(basData::GetTeibanForeColor(i));
  grd.SetText(u" "_s);
  // Must follow the fill of the block, which would overwrite the number with the blank. It also
  // leaves the boat cell alone selected, so the border below goes on that cell and not round the
  // block.
  Boat(grd, row, col, i);
  grd.CellBorder(basData::GetTeibanColor(i), -1, -1, 1, -1);
}

void NoMerging(vt::FlexGrid& grd) {
  // Begin clears texts and formats but not the merge flags. Without this, flags set by the other
  // view of the same grid would join neighbouring cells that happen to be equal.
  for (int r = 0; r < grd.Rows(); ++r) grd.SetMergeRow(r, false);
  for (int c = 0; c < grd.Cols(); ++c) grd.SetMergeCol(c, false);
  grd.SetMergeCells(vt::flexMergeNever);
}

// Columns and header row of the three-column blocks of ３連単 and ３連複.
void ThreeColumnBlocks(vt::FlexGrid& grd) {
  // Boat i's block starts at column 3 * i - 3, so boat 4 has columns 9 and 10 for the other two
  // boats and 11 for the odds.
  for (int i = 1; i <= 6; ++i) {
    Column(grd, 3 * i - 3, 320, vt::flexAlignCenterCenter);
    Column(grd, 3 * i - 2, 320, vt::flexAlignCenterCenter);
    Column(grd, 3 * i - 1, 1140, vt::flexAlignRightCenter);
  }
  grd.SetRowHeight(0, 320);
  for (int i = 1; i <= 6; ++i) BlockHeader(grd, 0, 3 * i - 3, 3 * i - 1, i);
}

void Layout2Ren(vt::FlexGrid& grd, bool fuku) {
  Begin(grd, 7, 12);
  SetSize(grd, 10660, 2175);
  for (int i = 1; i <= 6; ++i) {
    Column(grd, 2 * i - 2, 320, vt::flexAlignCenterCenter);
    Column(grd, 2 * i - 1, 1460, vt::flexAlignRightCenter);
  }
  grd.SetRowHeight(0, 320);
  grd.SetRowHeight(1, 320);
  Title(grd, 0, 0, 11, fuku ? u"２ 連 勝 複 式"_s : u"２ 連 勝 単 式"_s);
  for (int i = 1; i <= 6; ++i) {
    BlockHeader(grd, 1, 2 * i - 2, 2 * i - 1, i);
    for (int r = 2; r <= 6; ++r) {
      // Rows 2..6 take the five other boats in rising order. With `fuku` a pair counts once, under
      // its lower boat: block 3 has fillers for 1 and 2 and live rows for 4, 5 and 6.
      const int j = NthOther(r - 1, {i});
      if (!fuku || i < j) {
        Boat(grd, r, 2 * i - 2, j);
      } else {
        Filler(grd, r, 2 * i - 2, r, 2 * i - 1);
      }
    }
  }
  grd.SetMergeRow(0, true);
  grd.SetMergeCells(vt::flexMergeFree);
  End(grd);
}

// A grid of the popularity view: its columns, title and bold boat columns.
struct NinkiColumn {
  int width;
  // A boat column is centred and bold; the others hold odds or the like and are right-aligned.
  bool boat;
};
// `firstRow` is the first row below the title, 0 for a grid without one; the bold starts there.
// Drawing is still off on return, so the caller adds its title and merging and then calls End.
void LayoutNinki(vt::FlexGrid& grd, int rows, int width, int height, std::initializer_list<NinkiColumn> cols,
                 int firstRow) {
  Begin(grd, rows, static_cast<int>(cols.size()));
  SetSize(grd, width, height);
  int c = 0;
  for (const NinkiColumn& col : cols) {
    Column(grd, c, col.width, col.boat ? vt::flexAlignCenterCenter : vt::flexAlignRightCenter);
    if (col.boat) {
      grd.Select(firstRow, c, rows - 1, c);
      grd.SetCellFontBold(true);
    }
    ++c;
  }
}

}  // namespace

void SetBoatCell(vt::FlexGrid& grd, int intTeiban) {
  grd.SetText(QString::number(intTeiban));
  grd.SetCellBackColor(basData::GetTeibanColor(intTeiban));
  grd.SetCellForeColor(basData::GetTeibanForeColor(intTeiban));
  grd.SetCellFontBold(true);
}

void InitOddsGridLook(vt::FlexGrid& grd) {
  grd.setFont(vt::DialogFont());
  grd.SetScrollBars(vt::flexScrollBarNone);
  grd.SetAllowSelection(false);
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetGridLines(vt::flexGridFlat);
  grd.SetGridColor(0xE0E0E0);
  grd.SetBackColor(basData::kWhite);
  grd.SetForeColor(basData::kNearBlack);
  // No fixed rows or columns: the headers of the odds grids are ordinary cells, coloured like the
  // rest. LayoutAnalyze sets three fixed rows for its own grids.
  grd.SetFixedRows(0);
  grd.SetFixedCols(0);
}

void InitTimeGrid(vt::FlexGrid& grdTime) {
  grdTime.SetRedraw(false);
  grdTime.SetRows(1);
  grdTime.SetCols(4);
  const int widths[] = {1140, 1140, 1140, 900};
  for (int c = 0; c < 4; ++c) Column(grdTime, c, widths[c], vt::flexAlignCenterCenter);
  for (int c : {0, 2}) {
    grdTime.Select(0, c);
    grdTime.SetCellBackColor(vt::kSysButtonFace);
  }
  grdTime.SetTextMatrix(0, 0, u"算出時刻"_s);
  grdTime.SetTextMatrix(0, 2, u"締切まで"_s);
  grdTime.SetRedraw(true);
}

void ShowTimeCaptions(vt::FlexGrid& grdTime, bool blnStoredFinal) {
  const QString label = u"締切時オッズ"_s;
  grdTime.SetRedraw(false);
  if (blnStoredFinal) {
    // An empty cell 1 means no update time was kept, so all four cells get the label and merge
    // into one. With a time there, only cells 2 and 3 do, and the time stays readable.
    if (grdTime.TextMatrix(0, 1).isEmpty()) {
      grdTime.SetTextMatrix(0, 0, label);
      grdTime.SetTextMatrix(0, 1, label);
    }
    grdTime.SetTextMatrix(0, 2, label);
    grdTime.SetTextMatrix(0, 3, label);
  } else {
    // Only a cell that still holds the label is emptied, so a time or countdown already written
    // survives.
    if (grdTime.TextMatrix(0, 1) == label) grdTime.SetTextMatrix(0, 1, QString());
    if (grdTime.TextMatrix(0, 3) == label) grdTime.SetTextMatrix(0, 3, QString());
    grdTime.SetTextMatrix(0, 0, u"算出時刻"_s);
    grdTime.SetTextMatrix(0, 2, u"締切まで"_s);
  }
  // Merging is on for the label only; otherwise equal texts next to each other would be drawn as
  // one cell.
  grdTime.SetMergeRow(0, blnStoredFinal);
  grdTime.SetMergeCells(blnStoredFinal ? vt::flexMergeFree : vt::flexMergeNever);
  grdTime.SetRedraw(true);
}

void InitSelectMenu(vt::PopupMenu& pmu) {
  pmu.Clear();
  // The number AddItem returns is the parent for the items below it, so a parent has to be added
  // before its children; 0 puts an item at the top level.
  const int select = pmu.AddItem(u"投票選択"_s, 0, -1, u"Select"_s);
  const int yoso = pmu.AddItem(u"予想目を選択"_s, select, -1, u"SelectYoso"_s);
  pmu.AddItem(u"３連勝単式"_s, yoso, -1, u"SelectYoso3Tan"_s);
  pmu.AddItem(u"３連勝複式"_s, yoso, -1, u"SelectYoso3Fuku"_s);
  pmu.AddItem(u"２連勝単式"_s, yoso, -1, u"SelectYoso2Tan"_s);
  pmu.AddItem(u"２連勝複式"_s, yoso, -1, u"SelectYoso2Fuku"_s);
  pmu.AddItem(u"拡大２連勝複式"_s, yoso, -1, u"SelectYosoWide"_s);
  pmu.AddItem(u"期待値が基準以上の目を選択"_s, select, -1, u"SelectValue"_s);
  pmu.AddItem(u"-"_s, select, -1, u"MenuBar1"_s);
  pmu.AddItem(u"選択を全て削除"_s, select, -1, u"SelectClear"_s);
}

void InitGrid3Rentan(OddsGrids& g) {
  vt::FlexGrid& grd = *g.grd3Rentan;
  Begin(grd, 21, 18);
  SetSize(grd, 10660, 6370);
  ThreeColumnBlocks(grd);
  for (int i = 1; i <= 6; ++i) {
    for (int r = 1; r <= 20; ++r) {
      // Each second boat j takes four rows, one for each third boat k, which makes 5 * 4 = 20
      // rows. In block 1, row 7 gives j as the 2nd other boat, 3, and k as the 3rd boat besides 1
      // and 3, which is 5: the ticket 1-3-5.
      const int j = NthOther((r + 3) / 4, {i});
      const int k = NthOther((r - 1) % 4 + 1, {i, j});
      Boat(grd, r, 3 * i - 3, j);
      ThirdBoat(grd, r, 3 * i - 2, k);
    }
  }
  // Lines under the last row of each second boat; row 20 ends the grid and needs none.
  for (int r : {4, 8, 12, 16}) {
    grd.Select(r, 0, r, 17);
    grd.CellBorder(kSeparator, -1, -1, -1, 1);
  }
  // Clears old flags first, since the merging set next must be the only one in force: the header
  // row, and the second-boat columns, where four equal numbers become one tall cell.
  NoMerging(grd);
  grd.SetMergeRow(0, true);
  for (int c = 0; c <= 15; c += 3) grd.SetMergeCol(c, true);
  grd.SetMergeCells(vt::flexMergeFree);
  End(grd);
}

void InitGrid3Renfuku(OddsGrids& g) {
  vt::FlexGrid& grd = *g.grd3Renfuku;
  Begin(grd, 11, 18);
  SetSize(grd, 10660, 3370);
  ThreeColumnBlocks(grd);
  for (int i = 1; i <= 6; ++i) {
    int r = 1;
    // The ten pairs j < k out of 2..6 run down the rows, the same pair on the same row in each
    // block. Block i keeps those with i < j, so that a combination appears once: block 1 has all
    // ten, block 3 only rows 8 to 10 (3-4-5, 3-4-6, 3-5-6), blocks 5 and 6 none.
    for (int j = 2; j <= 5; ++j) {
      for (int k = j + 1; k <= 6; ++k, ++r) {
        if (i < j) {
          Boat(grd, r, 3 * i - 3, j);
          ThirdBoat(grd, r, 3 * i - 2, k);
        } else {
          Filler(grd, r, 3 * i - 3, r, 3 * i - 1);
          // As many blanks as j, so the column merging joins the fillers of one j but not those of
          // the next: rows 1..4 hold two blanks, rows 5..7 three.
          grd.SetTextMatrix(r, 3 * i - 3, QString(j, u' '));
        }
      }
    }
  }
  NoMerging(grd);
  grd.SetMergeRow(0, true);
  grd.SetMergeRow(1, true);
  for (int c = 0; c <= 15; c += 3) grd.SetMergeCol(c, true);
  grd.SetMergeCells(vt::flexMergeFree);
  End(grd);
}

void InitGrid2RentanRenfuku(OddsGrids& g) {
  Layout2Ren(*g.grd2Rentan, false);
  Layout2Ren(*g.grd2Renfuku, true);
  // The popularity view puts this grid elsewhere, so its place has to be set again here.
  SetLeftTop(*g.grd2Renfuku, 120, 2805);
}

void InitGridWideTanFuku(OddsGrids& g) {
  vt::FlexGrid& w = *g.grdWide;
  Begin(w, 13, 6);
  SetSize(w, 6210, 4000);
  for (int c = 0; c < 6; c += 2) {
    Column(w, c, 320, vt::flexAlignCenterCenter);
    Column(w, c + 1, 1740, vt::flexAlignRightCenter);
  }
  w.SetRowHeight(0, 320);
  w.SetRowHeight(1, 320);
  w.SetRowHeight(7, 320);
  Title(w, 0, 0, 5, u"拡 大 連 勝 複 式"_s);
  for (int i = 1; i <= 6; ++i) {
    // The blocks stand in two bands of three, with header rows 1 and 7. Boat 5 gets s = 7 and c =
    // 2 * (4 % 3) = 2, so its partners are in rows 8..12 of column 2, and only boat 6, in row 12,
    // is not a filler.
    const int s = i <= 3 ? 1 : 7;
    const int c = 2 * ((i - 1) % 3);
    BlockHeader(w, s, c, c + 1, i);
    for (int n = 1; n <= 5; ++n) {
      const int j = NthOther(n, {i});
      if (i < j) {
        Boat(w, s + n, c, j);
      } else {
        Filler(w, s + n, c, s + n, c + 1);
      }
    }
  }
  w.SetMergeRow(0, true);
  w.SetMergeCells(vt::flexMergeFree);
  End(w);

  vt::FlexGrid& t = *g.grdTanFuku;
  Begin(t, 7, 3);
  SetLeftTop(t, 6830, -1);
  SetSize(t, 3240, 2160);
  Column(t, 0, 320, vt::flexAlignCenterCenter);
  Column(t, 1, 1140, vt::flexAlignRightCenter);
  Column(t, 2, 1740, vt::flexAlignRightCenter);
  t.SetRowHeight(0, 320);
  // Used for the colours of the whole row; the two captions differ and are written to their own
  // columns below.
  Title(t, 0, 0, 2, QString());
  t.SetTextMatrix(0, 1, u"単 勝 式"_s);
  t.SetTextMatrix(0, 2, u"複 勝 式"_s);
  for (int r = 1; r <= 6; ++r) Boat(t, r, 0, r);
  End(t);
}

void InitNinkiGrid3Rentan(OddsGrids& g) {
  vt::FlexGrid& grd = *g.grd3Rentan;
  // Six groups of three boats and their odds, 20 rows each, have room for all 6 * 5 * 4 = 120
  // ordered tickets. There is no title, so the data start in row 0.
  LayoutNinki(grd, 20, 10660, 6050,
              {{300, true}, {300, true}, {300, true}, {870, false}, {300, true}, {300, true}, {300, true},
               {870, false}, {300, true}, {300, true}, {300, true}, {870, false}, {300, true}, {300, true},
               {300, true}, {870, false}, {300, true}, {300, true}, {300, true}, {870, false}, {300, true},
               {300, true}, {300, true}, {870, false}},
              0);
  NoMerging(grd);
  End(grd);
}

void InitNinkiGrid3Renfuku(OddsGrids& g) {
  vt::FlexGrid& grd = *g.grd3Renfuku;
  // One group of 20 rows is enough: three boats out of six, in any order, make 20 combinations.
  LayoutNinki(grd, 20, 2090, 6050, {{300, true}, {300, true}, {300, true}, {1140, false}}, 0);
  NoMerging(grd);
  End(grd);
}

void InitNinkiGrid2RentanRenfuku(OddsGrids& g) {
  vt::FlexGrid& t = *g.grd2Rentan;
  // Two groups of 15 rows below the title hold the 6 * 5 = 30 ordered pairs; unordered ones are 15
  // and need a single group. These grids merge row 0 alone in both views, so NoMerging is not
  // called.
  LayoutNinki(t, 16, 3530, 4860,
              {{300, true}, {300, true}, {1140, false}, {300, true}, {300, true}, {1140, false}}, 1);
  t.SetRowHeight(0, 320);
  // The title has to follow LayoutNinki, which clears the grid.
  Title(t, 0, 0, 5, u"２ 連 勝 単 式"_s);
  t.SetMergeRow(0, true);
  t.SetMergeCells(vt::flexMergeFree);
  End(t);

  vt::FlexGrid& f = *g.grd2Renfuku;
  LayoutNinki(f, 16, 1790, 4860, {{300, true}, {300, true}, {1140, false}}, 1);
  SetLeftTop(f, 4150, 130);
  f.SetRowHeight(0, 320);
  Title(f, 0, 0, 2, u"２ 連 勝 複 式"_s);
  f.SetMergeRow(0, true);
  f.SetMergeCells(vt::flexMergeFree);
  End(f);
}

void InitNinkiGridWideTanFuku(OddsGrids& g) {
  vt::FlexGrid& w = *g.grdWide;
  LayoutNinki(w, 16, 2390, 4860, {{300, true}, {300, true}, {1740, false}}, 1);
  w.SetRowHeight(0, 320);
  Title(w, 0, 0, 2, u"拡 大 連 勝 複 式"_s);
  w.SetMergeRow(0, true);
  w.SetMergeCells(vt::flexMergeFree);
  End(w);

  vt::FlexGrid& t = *g.grdTanFuku;
  // Two lists side by side, a boat and its odds in columns 0 and 1 and again in 2 and 3, with six
  // rows for the six boats. Their titles differ, so merging row 0 keeps the halves apart.
  LayoutNinki(t, 7, 3530, 2160, {{300, true}, {1140, false}, {300, true}, {1740, false}}, 1);
  SetLeftTop(t, 3010, -1);
  t.SetRowHeight(0, 320);
  Title(t, 0, 0, 1, u"単 勝 式"_s);
  Title(t, 0, 2, 3, u"複 勝 式"_s);
  t.SetMergeRow(0, true);
  t.SetMergeCells(vt::flexMergeFree);
  End(t);
}

void InitTeibanGrid(OddsGrids& g) {
  vt::FlexGrid& grd = *g.grdTeiban;
  Begin(grd, 21, 20);
  SetSize(grd, 10660, 6370);
  // Five groups of four columns: three narrow ones for boats and a wide one for odds. The last
  // wide column is smaller, so that the groups add up to 10620 within the width of 10660.
  for (int base = 0; base <= 16; base += 4) {
    for (int c = base; c < base + 3; ++c) Column(grd, c, 300, vt::flexAlignCenterCenter);
    Column(grd, base + 3, base == 16 ? 1080 : 1260, vt::flexAlignRightCenter);
  }
  grd.SetRowHeight(0, 320);

  Title(grd, 0, 0, 11, u"３ 連 単"_s);
  Title(grd, 0, 12, 15, u"３ 連 複"_s);
  Title(grd, 0, 16, 19, u"２ 連 単"_s);
  Title(grd, 12, 12, 15, u"拡 連 複"_s);
  Title(grd, 12, 16, 19, u"２ 連 複"_s);
  Title(grd, 19, 12, 15, u"単 勝"_s);
  Title(grd, 19, 16, 19, u"複 勝"_s);

  // Odds areas of several columns show as one right-aligned cell.
  const int areas[][4] = {{1, 18, 10, 19}, {13, 14, 17, 15}, {13, 18, 17, 19}, {20, 13, 20, 15}, {20, 17, 20, 19}};
  for (const auto& a : areas) {
    // Each entry is top row, left column, bottom row, right column. The same blank in all columns
    // is what merges them; a text written to one cell alone would split the area again.
    grd.Select(a[0], a[1], a[2], a[3]);
    grd.SetCellAlignment(vt::flexAlignRightCenter);
    grd.SetText(u" "_s);
  }
  const int bold[][4] = {{1, 0, 20, 2}, {1, 4, 20, 6},   {1, 8, 20, 10},  {1, 12, 10, 14}, {1, 16, 10, 17},
                         {13, 12, 17, 13}, {13, 16, 17, 17}, {20, 12, 20, 12}, {20, 16, 20, 16}};
  for (const auto& b : bold) {
    grd.Select(b[0], b[1], b[2], b[3]);
    grd.SetCellFontBold(true);
  }
  // Equal text across columns 12..19 turns each of these rows into one grey bar between the
  // sections.
  for (int r : {11, 18}) Filler(grd, r, 12, r, 19, u"  "_s);
  grd.Select(0, 11, 20, 11);
  grd.CellBorder(kTeibanSeparator, -1, -1, 2, -1);
  // The line right of column 15 is drawn section by section, leaving out rows 11 and 18 so that it
  // does not cut the grey bars.
  for (const auto& rows : {std::pair{0, 10}, std::pair{12, 17}, std::pair{19, 20}}) {
    grd.Select(rows.first, 15, rows.second, 15);
    grd.CellBorder(kTeibanSeparator, -1, -1, 2, -1);
  }
  // Merging goes along the rows only, for titles, odds areas and bars; down the columns, equal
  // numbers in neighbouring rows stay separate cells.
  for (int r = 0; r < grd.Rows(); ++r) grd.SetMergeRow(r, true);
  for (int c = 0; c < grd.Cols(); ++c) grd.SetMergeCol(c, false);
  grd.SetMergeCells(vt::flexMergeFree);
  End(grd);
}

namespace {

struct AnalyzeColumn {
  int width;
  bool centred;
  const char16_t* row1;
  const char16_t* row2;
  vt::OleColor back;  // rows 3..8, 0 none
};

// Draws three header rows and one row for each boat, and leaves drawing off: the caller may still
// change cells and must call End.
void LayoutAnalyze(vt::FlexGrid& grd, const QString& title, std::initializer_list<AnalyzeColumn> cols) {
  grd.SetRedraw(false);
  grd.SetFillStyle(vt::flexFillRepeat);
  grd.Clear(vt::flexClearEverywhere, vt::flexClearEverything);
  grd.SetRows(9);
  grd.SetCols(static_cast<int>(cols.size()));
  // The fixed rows are what limits the merging to the headers: flexMergeFixedOnly below leaves the
  // boat rows alone, though column 0 is flagged too.
  grd.SetFixedRows(3);
  grd.SetBackColorFixed(vt::kSysButtonFace);
  grd.SetForeColorFixed(vt::kSysButtonText);
  grd.SetRowHeightMin(320);
  for (int r = 0; r < 9; ++r) grd.SetRowHeight(r, 320);
  const int last = static_cast<int>(cols.size()) - 1;
  int c = 0;
  for (const AnalyzeColumn& col : cols) {
    Column(grd, c, col.width, col.centred ? vt::flexAlignCenterCenter : vt::flexAlignRightCenter);
    grd.SetTextMatrix(1, c, QString::fromUtf16(col.row1));
    grd.SetTextMatrix(2, c, QString::fromUtf16(col.row2));
    if (col.back != 0) {
      grd.Select(3, c, 8, c);
      grd.SetCellBackColor(col.back);
    }
    ++c;
  }
  // Comes after the columns, whose right alignment would otherwise show in the headers as well.
  grd.Select(0, 0, 2, last);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.Select(0, 0, 0, last);
  grd.SetText(title);
  // Replaces the empty texts the loop put in column 0; the same text in rows 1 and 2 merges into
  // one cell.
  grd.Select(1, 0, 2, 0);
  grd.SetText(u"艇\r\n番"_s);
  for (int b = 1; b <= 6; ++b) Boat(grd, b + 2, 0, b);
  grd.SetMergeRow(0, true);
  grd.SetMergeRow(1, true);
  grd.SetMergeCol(0, true);
  grd.SetMergeCells(vt::flexMergeFixedOnly);
}

}  // namespace

void InitAnalyzeGrids(OddsGrids& g) {
  vt::FlexGrid& a1 = *g.grdAnalyze1;
  LayoutAnalyze(a1, u"舟 券 投 票 率"_s,
                {{420, true, u"", u"", 0},
                 {420, true, u"３ 連 単", u"人", 0},
                 {900, false, u"３ 連 単", u"１着", 0},
                 {900, false, u"３ 連 単", u"２連対", 0},
                 {900, false, u"３ 連 単", u"３連対", 0},
                 {420, true, u"２ 連 単", u"人", 0},
                 {900, false, u"２ 連 単", u"１着", 0},
                 {900, false, u"２ 連 単", u"２連対", 0},
                 {420, true, u"２ 連 複", u"人", 0},
                 {900, false, u"２ 連 複", u"２連対", 0},
                 {420, true, u"３ 連 複", u"人", 0},
                 {900, false, u"３ 連 複", u"３連対", 0},
                 {900, false, u"経過時間  ：    分", u"３連単", 0},
                 {900, false, u"経過時間  ：    分", u"２連単", 0}});
  // Overwrites the end of the title that LayoutAnalyze spread over row 0, so the last two columns
  // merge under a caption of their own.
  a1.Select(0, 12, 0, 13);
  a1.SetText(u"投 票 率 変 化"_s);
  End(a1);

  vt::FlexGrid& a2 = *g.grdAnalyze2;
  // The colour goes by the second header text, so the same kind of result looks alike under each
  // bet kind; 0 leaves the boat column to its own colours.
  LayoutAnalyze(a2, u"合 成 オ ッ ズ"_s,
                {{420, true, u"", u"", 0},
                 {900, false, u"３ 連 単", u"１着", 0x99CCFF},
                 {900, false, u"３ 連 単", u"２着", 0xCC99FF},
                 {900, false, u"３ 連 単", u"３着", 0xFF99CC},
                 {900, false, u"３ 連 単", u"２連対", 0xFFCCCC},
                 {900, false, u"３ 連 単", u"３連対", 0xCCFF99},
                 {900, false, u"２ 連 単", u"１着", 0x99CCFF},
                 {900, false, u"２ 連 単", u"２着", 0xCC99FF},
                 {900, false, u"２ 連 単", u"２連対", 0xFFCCCC},
                 {900, false, u"２連複", u"２連対", 0xFFCCCC},
                 {900, false, u"３連複", u"３連対", 0xCCFF99}});
  End(a2);
}

void LayoutOddsView(OddsGrids& g, int intViewMode) {
  switch (intViewMode) {
    case 0:
    case 4:  // the value view has the normal view's layout
      InitGrid3Rentan(g);
      InitGrid3Renfuku(g);
      InitGrid2RentanRenfuku(g);
      InitGridWideTanFuku(g);
      break;
    case 1:
      InitNinkiGrid3Rentan(g);
      InitNinkiGrid3Renfuku(g);
      InitNinkiGrid2RentanRenfuku(g);
      InitNinkiGridWideTanFuku(g);
      break;
    case 2: InitTeibanGrid(g); break;
    case 3: InitAnalyzeGrids(g); break;
    // An unknown mode leaves the grids as they are.
    default: break;
  }
}

}  // namespace odds
