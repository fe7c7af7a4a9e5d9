#pragma once
// The marked entries of a day: the SQL that finds every entry whose racer
// (racer view) or whose motor or boat in its current use period (motor and
// boat views) carries a mark, the five column layouts of the grid, its fill
// with one link entry per row, and the counts. Used by frmMarker.
//
// Views: 1 racers ("選手"), 2 motors ("モーター"), 3 boats ("ボート"); the
// MBCode of the motor and boat views is the view - 1. Sorts: 1 by venue
// ("レース場"), 2 by betting deadline ("電投締切時刻"), 3 by mark
// ("マーク種類").

#include <QString>
#include <array>
#include <vector>

#include "platform/dbengine.h"

namespace vt {
class FlexGrid;
}

namespace markerdata {

// The keys of one grid row (entry n for row n).
struct MarkerEntry {
  qint16 SenshuID = 0;
  quint8 Jyo = 0;     // motor and boat views only
  quint8 Number = 0;  // motor and boat views only
  qint32 RaceID = 0;
  bool Seiseki = false;  // the race has results
};

// The seven columns whose place depends on the layout.
enum Logical { kVenue, kKind, kName, kNumber, kRace, kRaceName, kDeadline };
// The grid column (0..6) of each logical column.
using ColumnMap = std::array<int, 7>;
ColumnMap MarkerColumnMap(int intViewMode, int intSortMode);

// What a grid column opens in the layout.
enum class Link { None, Racer, MotorBoat, Race };
Link LinkOfColumn(int intViewMode, int intSortMode, int intCol);

// Lays the grid out for the view and sort (15 columns, one header row).
void SetMarkerColumnsRacer(vt::FlexGrid& grd, int intSortMode);
void SetMarkerColumnsMB(vt::FlexGrid& grd, int intViewMode, int intSortMode);

QString MakeMarkRacerSQL(double datMarkerDate, int intSortMode);
// Looks up the current use start of each of the 24 venues once.
QString MakeMarkMBSQL(double datMarkerDate, int intMBCode, int intSortMode);

// Appends a grid row and an entry per row of the query result; in the motor
// and boat views the racers are sought in `rsSenshu` (Ｔ選手情報 on 主キー).
void FillMarkerGrid(vt::FlexGrid& grd, vt::Recordset& rsResult, vt::Recordset& rsSenshu, int intViewMode,
                    int intSortMode, std::vector<MarkerEntry>& MarkerEntryList);

// 出場 (distinct racers, or motors/boats by venue and number) and 出走 (rows).
struct MarkerCount {
  int intShutsujo = 0;
  int intShusso = 0;
};
MarkerCount CountMarker(const std::vector<MarkerEntry>& MarkerEntryList, int intViewMode);

}  // namespace markerdata
