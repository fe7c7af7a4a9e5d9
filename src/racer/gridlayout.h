#pragma once
// The layout pieces that the racer windows' grids share: the look of a list
// or statistics grid (white cells, light lines, no highlight, no focus
// rectangle, not editable), texts written over a block of cells, and
// columns given as a table of width, export width, alignment and header.
//
//   racergrids::Begin(g, {rows, cols, fixedRows, 0, 320, vt::kSysAppWorkspace, true});
//   racergrids::SetColumns(g, kColumns, true);  // widths, ColData, alignments, one header row
//   racergrids::End(g);                         // drawing on again

#include <QString>
#include <cstddef>
#include <vector>

#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/variant.h"

namespace racergrids {

inline constexpr int kLeft = vt::flexAlignLeftCenter;
inline constexpr int kCenter = vt::flexAlignCenterCenter;
inline constexpr int kRight = vt::flexAlignRightCenter;

// The flood colours of the first place, top-two and top-three rates.
inline constexpr vt::OleColor kBar1 = 0x66CCFF;
inline constexpr vt::OleColor kBar2 = 0xFFCCCC;
inline constexpr vt::OleColor kBar3 = 0xCCFF99;

struct Shape {
  int rows, cols, fixedRows, fixedCols, minHeight;
  vt::OleColor surround;
  bool verticalScroll = false;
};

// The look every grid of the racer windows shares, and its shape; drawing
// is suspended until End.
void Begin(vt::FlexGrid& g, const Shape& s);
// Selects the top-left cell and draws again.
void End(vt::FlexGrid& g);

// A text into every cell of a block, which the merging shows once.
void Put(vt::FlexGrid& g, int row, int col, const QString& text, int rowSel = -1, int colSel = -1);
void PaintBlock(vt::FlexGrid& g, int row, int col, int rowSel, int colSel, vt::OleColor back);

// A column of a grid: width, export width, alignment, header.
struct Column {
  int width;
  int exportWidth;
  int alignment;
  const char16_t* header;  // a two-line header holds CR LF
};

// Widths, export widths and alignments of the columns, and with
// `oneHeaderRow` the headers of a grid with one header row, centred.
void SetColumns(vt::FlexGrid& g, const Column* cols, size_t n, bool oneHeaderRow);
template <size_t n>
void SetColumns(vt::FlexGrid& g, const Column (&cols)[n], bool oneHeaderRow) {
  SetColumns(g, cols, n, oneHeaderRow);
}

// A whole number right-aligned in `width` characters, of which the last
// `width` remain ("   0" cut to 4: 4321, " 123"); null gives "".
QString FixedNumber(const vt::Variant& v, int width);
// A stored value in display units (v / divisor); null stays null.
vt::Variant Scaled(const vt::Variant& v, double divisor);

// The blanks before the columns of a text export: none before the first,
// one before each of the others.
std::vector<int> OneBlankGaps(int intCols);

// Merging of equal header texts, across and down, among the header cells.
void MergeHeaders(vt::FlexGrid& g);

// How the list windows sort their data rows by a column.
struct SortRule {
  int intCol = 0;
  bool blnText = false;       // compare the texts (without regard to case), else the numbers they show
  bool blnAscending = true;   // the direction of differing values
  int intIDCol = 0;           // the registration number that orders equal texts, ascending
  bool blnEmptyLast = false;  // empty cells after all others, in both directions
};
// Sorts the data rows (rows move with their row data). Equal texts, and
// differing texts of one number, keep the order of their registration
// numbers in both directions: one strict order, whatever the data.
void SortRows(vt::FlexGrid& g, const SortRule& rule);

}  // namespace racergrids
