#pragma once
// The grids of the motor/boat data window, without a window: the layouts of
// the total grid grdTotal (two header rows, the data row 2, 15 columns) and
// of the per-meeting grid grdKaisai (one header row, 15 columns, column 0
// hidden holding the meeting ID), and their fills from one aggregation
// (mbstatistics.h). Also the column layout that every motor/boat grid uses.
//
// Every column keeps its export width (the Shift-JIS bytes the text export
// gives it) as its ColData and its export alignment as its ColAlignment. A
// figure whose condition fails leaves its cell empty.

#include <QString>
#include <span>
#include <vector>

#include "motorboat/mbstatistics.h"

namespace vt {
class FlexGrid;
}

namespace mbgrids {

// A column: its header in the first and the last header row (equal texts of
// neighbouring cells show as one cell; CR LF breaks a line), screen width in
// twips (0: not set), export width in Shift-JIS bytes, alignment.
struct Column {
  QString top, bottom;
  int width = 0;
  int exportWidth = 0;
  int alignment = 4;  // vt::flexAlignCenterCenter
};

// A column whose header is one text over all header rows, and one of a
// group caption over its own text.
inline Column Both(const QString& text, int width, int exportWidth, int alignment = 4) {
  return {text, text, width, exportWidth, alignment};
}
inline Column Sub(const QString& top, const QString& bottom, int width, int exportWidth, int alignment = 4) {
  return {top, bottom, width, exportWidth, alignment};
}

// Flood colours of the bars of first places, the first two and the first
// three.
inline constexpr quint32 kBarIchaku = 0x66CCFF;
inline constexpr quint32 kBarNiren = 0xFFCCCC;
inline constexpr quint32 kBarSanren = 0xCCFF99;

// Sets the columns of a grid of `fixedRows` header rows (1 or 2): their
// number, widths, export widths, alignments and header texts, the header
// cells centred. Drawing is left as it was.
void LayoutColumns(vt::FlexGrid& grd, int fixedRows, std::span<const Column> columns);

void InitTotalGrid(vt::FlexGrid& grdTotal);
void InitKaisaiGrid(vt::FlexGrid& grdKaisai);

// Writes the data row of grdTotal (which must be empty) from the totals.
void ShowTotal(vt::FlexGrid& grdTotal, const mbdata::MBSeiseki& s);

// Gives grdKaisai one row per row of the aggregation, each racer sought in
// Ｔ選手情報 (its name, sex colour and mark colour; the registration number
// when missing), and scrolls to the newest meeting. `links` receives the
// aggregation's links with SenshuID set for the racers found. Raises the
// database's errors.
void ShowKaisai(vt::FlexGrid& grdKaisai, const mbdata::MBSeiseki& s, std::vector<mbdata::KaisaiLink>& links);

// The per-meeting rows of a racer take the back colour of their new mark in
// the racer cell (column 3); mark 0 gives the grid's default colour.
void UpdateKaisaiRacerMark(vt::FlexGrid& grdKaisai, const std::vector<mbdata::KaisaiLink>& links,
                           int intSenshuID, int intMark);

// The two grids emptied: the data row of grdTotal without text and format,
// grdKaisai cut to its header row.
void ClearGrids(vt::FlexGrid& grdTotal, vt::FlexGrid& grdKaisai);

// The per-meeting grid's cell that leads to another window: column 2 of a
// row with a race date (the meeting's entrants), column 3 of a row whose
// racer is known (the racer's data).
bool IsKaisaiLinkCell(const std::vector<mbdata::KaisaiLink>& links, int intRow, int intCol);

}  // namespace mbgrids
