#pragma once
// The racer history window's data and grid: the races of one racer with
// results over a period of days (Ｑ選手戦歴, oldest first) turned into the
// texts, colours and weights of the grid's 26 columns, with the venue text
// and the band that set the meetings apart; the grid's layout and fill, its
// link cells and tooltips, and its text and CSV export.
//
//   std::vector<racersenreki::SenrekiLine> lines =
//       racersenreki::ReadSenreki(basData::RaceDatabase, 4321, datFrom, datTo);
//   racersenreki::PrintSenreki(*grdSenreki, lines);
//
// Grid rows 0 and 1 are the header; line k (from 0) is grid row k + 2.

#include <QString>
#include <array>
#include <vector>

#include "platform/dbengine.h"
#include "platform/olecolor.h"
#include "platform/variant.h"

namespace vt {
class FlexGrid;
}

namespace racersenreki {

inline constexpr int kCols = 26;
inline constexpr vt::OleColor kBandColor = 0xCCFFFF;  // every other meeting

// The period shown first when the history does not take the racer data
// window's: from the day after the date `intSpan` calendar months before
// today (the same day, or the last day of a shorter month) up to today.
struct Kikan {
  double datFrom = 0;
  double datTo = 0;
};
Kikan SpanKikan(int intSpan, double datToday);

// A cell as the grid shows it: its text, text colour (0 the grid's) and
// weight.
struct Cell {
  QString strText;
  vt::OleColor lngFore = 0;
  bool blnBold = false;
};

// One race of the history.
struct SenrekiLine {
  qint32 lngRaceID = 0;
  bool blnBand = false;  // the meeting's rows carry the band colour
  std::array<Cell, kCols> cells;
};

// The racer's races with results from `datFrom` to `datTo` (both days in),
// oldest first. A meeting that follows a meeting at the same venue gets the
// venue name with one blank after it, so that their venue cells stay
// apart; the band is on for the first meeting, off for the second, and so
// on.
std::vector<SenrekiLine> ReadSenreki(vt::Database& db, int intSenshuID, double datFrom, double datTo);

// The start timing in hundredths ("F.03   " for -3, " .15 ②" for 15 with
// start rank 2; null as " " and the rank's circled digit or full-width
// blank).
QString FormatSTiming(const vt::Variant& vntTiming, const vt::Variant& vntJuni);

// ------------------------------------------------------------------ grid

// The layout: 26 columns, two header rows, restricted merging.
void InitGrid(vt::FlexGrid& grdSenreki);
// Back to the header rows.
void ClearGrid(vt::FlexGrid& grdSenreki);
// The lines from grid row 2 on, banded, then the right border of column 16.
void PrintSenreki(vt::FlexGrid& grdSenreki, const std::vector<SenrekiLine>& lines);

// What a click on a cell opens: the entrants of the race's venue-day
// (columns 3 and 4), the race's results (5 to 14), nothing elsewhere, on a
// header, or on a row without a line.
enum class Link { None, Member, Seiseki };
Link LinkOf(int intRow, int intCol, int intLines);
// The tooltip of a cell: the propeller legend over column 17, the part's
// name over columns 18 to 25 (in the second header row, or a data cell
// that is not empty), else "".
QString ToolTipOf(const vt::FlexGrid& grdSenreki, int intRow, int intCol);

// ------------------------------------------------------------------ export

// Type 1: the caption line, the period line and the grid as a text table;
// type 2: the grid as CSV. The file is created or replaced; a failure is
// raised and leaves an existing file as it was.
void WriteSenreki(const QString& strFileName, int intSaveType, const QString& strCaption, double datFrom,
                  double datTo, const vt::FlexGrid& grdSenreki);

}  // namespace racersenreki
