#pragma once
// The race card's grids: their layouts (set up once when the window
// loads) and the fill steps of one load, which read the open record sets of
// ShusohyoData and the state (shusohyodata.h) and write into vt::FlexGrid
// objects with their drawing suspended. None of them needs a window: a
// test or a benchmark makes the grids alone.
//
// Grids: the meeting and race header rows grdKaisai and grdRace (one row of
// four cells each); the entrant grid grdShusohyo (19 columns, two header
// rows, the boat of number n in row n + 1); the four tab grids grdSeiseki
// (recent results), grdCourse (course entries), grdMotorBoat (motor and
// boat) and grdInputData (pre-race data, and the final 単勝 odds of a past
// race), 8 rows each, rows 2..7 the boats
// 1..6. Every column of the five boat grids keeps its export width (the
// Shift-JIS bytes the text export gives it) as its ColData; its
// ColAlignment is the one the export uses too.
//
// A null figure leaves its cell empty. The steps raise the database's
// errors and report nothing.

#include <QString>
#include <span>

#include "racecard/shusohyodata.h"

namespace vt {
class FlexGrid;
}

namespace shusohyo {

// A column of a grid with two header rows: its texts in rows 0 and 1
// (equal neighbours show as one cell; a text with CR LF on two lines),
// screen width in twips, export width in Shift-JIS bytes, alignment.
struct GridColumn {
  QString top, bottom;
  int width = 0;
  int exportWidth = 0;
  int alignment = 4;  // vt::flexAlignCenterCenter
};
// Lays out a grid of two header rows over six data rows (rows 2..7) from
// its columns, the first `intFixedCols` of them fixed: widths, export
// widths (ColData), alignments, the headers centred, equal neighbouring
// header cells merged (only fixed cells merge), no highlight and no focus
// rectangle.
void LayoutHeaderGrid(vt::FlexGrid& grd, std::span<const GridColumn> columns, int intFixedCols);
// The same with the first column fixed and the six boats' numbers in it,
// bold on the boats' colours.
void LayoutBoatGrid(vt::FlexGrid& grd, std::span<const GridColumn> columns);

// --- Layouts: shape, widths, export widths, alignments, headers, the
// boat-number column 0 (bold on the boat's colours) and merging of equal
// neighbouring header cells.
void InitKaisaiRaceGrid(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace);
void InitShusohyoGrid(vt::FlexGrid& grdShusohyo);
void InitSeisekiGrid(vt::FlexGrid& grdSeiseki);
void InitCourseGrid(vt::FlexGrid& grdCourse);
void InitMotorBoatGrid(vt::FlexGrid& grdMotorBoat);
void InitInputDataGrid(vt::FlexGrid& grdInputData);

// --- Fill steps of one load, in the order the load runs them.

// The captions of the three header labels.
struct KaisaiRaceLabels {
  QString lblDate;     // race date, "yyyy/mm/dd"
  QString lblJyo;      // venue name
  QString lblRNumber;  // race number, "0R"
};
// What the header rows keep of the race's meeting.
struct KaisaiRaceFacts {
  double datShonichi = 0;  // the meeting's first day
  qint16 intGradeCode = 0;
  qint16 intNichiji = 0;    // day of the meeting
  double datShimekiri = 0;  // closing time of telephone betting, as stored
};
// The meeting row (grade, name, length, day) and the race row (name, entry
// mode, distance, closing time) from the race's row of Ｑ開催＆レース; keeps
// the facts above. A null length, day, distance or closing time leaves its
// cell empty, and so does a null entry mode. Returns the label captions.
KaisaiRaceLabels ShowKaisaiRace(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace,
                                const vt::Recordset& rsKaisaiRace, KaisaiRaceFacts& facts);
// The same from rsKaisaiRace into datShonichi, intGradeCode, intNichiji and
// datShimekiri of `state`.
KaisaiRaceLabels ShowKaisaiRace(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace, ShusohyoData& data,
                                ShusohyoState& state);
// The entrant grid from rsShusohyo's current row to its end (columns 3..17;
// 1 and 2 belong to the prediction, 18 to ShowHayami), and per boat
// intTeibanSenshuID, SenshuInfo and strSenshuName. Column 7's header reads
// "住所" for a race before 2014-04-01, "支部" from then on.
void ShowSenshu(vt::FlexGrid& grdShusohyo, ShusohyoData& data, ShusohyoState& state);
// Each racer's other race that day at this venue (Ｑ早見): its number in
// column 18 (" 9R", "12R") and its RaceID in SenshuInfo. Raises
// ErrDbNoCurrentRecord when the race has no entrant rows.
void ShowHayami(vt::FlexGrid& grdShusohyo, ShusohyoData& data, ShusohyoState& state);
// The four tab grids, from rsShusohyo, rsKaisaiRace and state.CourseShukei.
// grdInputData is filled only while the normal database is in use.
void ShowDataGrids(vt::FlexGrid& grdSeiseki, vt::FlexGrid& grdCourse, vt::FlexGrid& grdMotorBoat,
                   vt::FlexGrid& grdInputData, ShusohyoData& data, const ShusohyoState& state);
// The mark colours and memo icons of the motor and boat number cells of
// grdMotorBoat, for the venue and use periods in `state` (SetChangeDates).
void ShowMarkMB(vt::FlexGrid& grdMotorBoat, ShusohyoData& data, const ShusohyoState& state);
void ShowMemoMB(vt::FlexGrid& grdMotorBoat, ShusohyoData& data, const ShusohyoState& state);
// The race's final 単勝 odds (state.TanshoOdds) in the last column of
// grdInputData, "1.8" ("1234" from 1000 on); blank where none are stored.
inline constexpr int kTanshoOddsCol = 15;
void ShowTanshoOdds(vt::FlexGrid& grdInputData, const ShusohyoState& state);

}  // namespace shusohyo
