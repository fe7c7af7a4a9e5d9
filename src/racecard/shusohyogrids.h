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
// boat) and grdInputData (pre-race data), 8 rows each, rows 2..7 the boats
// 1..6. Every column of the five boat grids keeps its export width (the
// Shift-JIS bytes the text export gives it) as its ColData; its
// ColAlignment is the one the export uses too.
//
// A null figure leaves its cell empty. The steps raise the database's
// errors and report nothing.

#include <QString>

#include "racecard/shusohyodata.h"

namespace vt {
class FlexGrid;
}

namespace shusohyo {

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
// The meeting row (grade, name, length, day) and the race row (name, entry
// mode, distance, closing time) from rsKaisaiRace; keeps datShonichi,
// intGradeCode, intNichiji and datShimekiri in `state`. Returns the label
// captions.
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

}  // namespace shusohyo
