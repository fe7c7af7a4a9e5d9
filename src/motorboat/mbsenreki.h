#pragma once
// The grid of the motor/boat history window, without a window: its layout
// for a motor (25 columns: the race, then the propeller and the parts
// exchanged) or a boat (16 columns), two header rows, one row per race of
// the saved query Ｑモーター戦歴 / Ｑボート戦歴 from row 2 on, oldest first.
// The rows of a meeting form a group; groups alternate between the band
// colour and the plain background and merge their meeting cells.
//
// Every row keeps a link record (what a click on it opens); data row r has
// links[r - 2].

#include <QString>
#include <vector>

namespace vt {
class FlexGrid;
}

namespace mbsenreki {

inline constexpr int kFirstDataRow = 2;

struct SenrekiLink {
  double RaceDate = 0;    // the race day
  qint16 SenshuID = 0;    // the racer, when found in Ｔ選手情報; else 0
  double Shonichi = 0;    // 初日 of the meeting
  quint8 SankaNichi = 0;  // 開催参加日: the racer's first day of the meeting
  qint32 RaceID = 0;
};

// Columns of a motor grid and of a boat grid.
inline constexpr int kMotorCols = 25;
inline constexpr int kBoatCols = 16;

void InitGrid(vt::FlexGrid& grdSenreki, qint16 intMotorBoat);

// The grid back to its two header rows, the links emptied.
void ClearGrid(vt::FlexGrid& grdSenreki, std::vector<SenrekiLink>& links);

// Fills the empty grid with the races of motor (1) or boat (2) `intNumber`
// of venue `intJyo` from `datFrom` to `datTo` (day serials) and scrolls to
// the newest. Raises the database's errors; rows added before a failure
// stay.
void ShowSenreki(vt::FlexGrid& grdSenreki, std::vector<SenrekiLink>& links, qint16 intMotorBoat,
                 qint16 intJyo, qint16 intNumber, double datFrom, double datTo);

// Whether the cell leads to another window (the hand pointer): the racer
// (column 2) of a row whose racer is known, or columns 3 to 14 of any row.
bool IsLinkCell(const std::vector<SenrekiLink>& links, int intRow, int intCol);

// The tooltip of a cell: the propeller legend over column 16, the part's
// name over columns 17 to 24 (headers and filled cells); "" elsewhere.
QString ToolTip(const vt::FlexGrid& grdSenreki, int intRow, int intCol);

// The racer cells of a racer take the back colour of the new mark; mark 0
// gives back the row's band colour.
void UpdateMarkRacer(vt::FlexGrid& grdSenreki, const std::vector<SenrekiLink>& links, int intSenshuID,
                     int intMark);

}  // namespace mbsenreki
