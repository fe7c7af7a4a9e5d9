/*
 * Turns board rows into grid cells and finds a grid row's race again through the ID stored as its
 * row data, so the lookup holds in whatever order the rows were given. A fill rewrites the header
 * without an arrow, so the sort mark has to be set after it.
 */
#include "raceday/boardgrid.h"

#include "odds/oddsviews.h"
#include "platform/flexgrid.h"

namespace board {

void FillBoardGrid(vt::FlexGrid& grd, const std::vector<BoardRow>& rows) {
  grd.SetRedraw(false);
  grd.SetFixedCols(0);
  grd.SetCols(kColumnCount);
  grd.SetRows(1 + static_cast<int>(rows.size()));
  grd.SetFixedRows(1);
  for (int c = 0; c < kColumnCount; ++c) {
    const ColumnInfo& info = kColumns[static_cast<size_t>(c)];
    grd.SetTextMatrix(0, c, ColumnCaption(c));
    grd.SetColWidth(c, info.width);
    grd.SetColAlignment(c, info.alignment);
  }
  // Drops the colours and bold of the previous fill, which would otherwise stay on rows now
  // holding other races.
  grd.Clear(vt::flexClearScrollable, vt::flexClearFormatting);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const BoardRow& row = rows[i];
    const QStringList texts = RowTexts(row);
    for (int c = 0; c < kColumnCount; ++c) grd.SetTextMatrix(r, c, texts[c]);
    grd.SetRowData(r, row.lngRaceID);
    if (row.blnClosed) {
      for (int c = 0; c < kColumnCount; ++c) {
        grd.SetRow(r);
        grd.SetCol(c);
        grd.SetCellForeColor(kColorClosed);
      }
    }
    // After the greying, so that a closed race keeps these two cells highlighted.
    if (!row.best.empty() && row.best.front().blnReaches) {
      for (const int c : {static_cast<int>(kColTickets), static_cast<int>(kColValue)}) {
        grd.SetRow(r);
        grd.SetCol(c);
        grd.SetCellForeColor(odds::kColorHighlight);
        grd.SetCellFontBold(true);
      }
    }
  }
  if (grd.Rows() > 1) grd.Select(1, 0);
  grd.SetRedraw(true);
}

void ShowSortMark(vt::FlexGrid& grd, int intColumn, bool blnAscending) {
  // Rewriting the other captions too removes the arrow of the column sorted before.
  for (int c = 0; c < kColumnCount && c < grd.Cols(); ++c) {
    QString caption = ColumnCaption(c);
    if (c == intColumn) caption += blnAscending ? u'▲' : u'▼';
    grd.SetTextMatrix(0, c, caption);
  }
}

qint32 RaceOfGridRow(const vt::FlexGrid& grd, int intRow) {
  // With three races, rows 1 to 3 pass; 0, -1 and 4 give 0.
  if (intRow < grd.FixedRows() || intRow >= grd.Rows()) return 0;
  return static_cast<qint32>(grd.RowData(intRow));
}

}  // namespace board
