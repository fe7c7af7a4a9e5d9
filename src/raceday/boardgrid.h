#pragma once
// The fill of the board "本日のレース" into its grid: a header row of the
// board's columns over one row per race (the race's ID as the row's data),
// the cells as board::RowTexts gives them. The best value and the best
// tickets of a race whose best ticket reaches the threshold are drawn in
// the odds window's highlight colour, bold; a race whose betting has closed
// is greyed.

#include <vector>

#include "platform/olecolor.h"
#include "raceday/board.h"

namespace vt {
class FlexGrid;
}

namespace board {

// The colour of the text of a race that closed.
inline constexpr vt::OleColor kColorClosed = 0x808080;

// Sets up the grid's columns (once) and fills it with the rows.
void FillBoardGrid(vt::FlexGrid& grd, const std::vector<BoardRow>& rows);
// The race of a grid row (0 for the header or no row).
qint32 RaceOfGridRow(const vt::FlexGrid& grd, int intRow);
// Marks the header of the column the rows are sorted by with the order's
// arrow ("▲" lowest first, "▼" highest first).
void ShowSortMark(vt::FlexGrid& grd, int intColumn, bool blnAscending);

}  // namespace board
