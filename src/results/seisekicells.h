#pragma once
// The results window's cell rules that its window wires to events: the
// effects of the four mark and memo notices on the result grid, and its
// link cells with what a click on them opens. Plain functions on the grid
// and the state of the race shown (seisekidata.h); none needs a window.

#include <QString>
#include <optional>

#include "racecard/shusohyocells.h"
#include "results/seisekidata.h"

namespace vt {
class FlexGrid;
}

namespace seiseki {

// --- Notices: each changes one cell of the first matching row (rows in
// finishing order) and nothing else.

// The name cell of the racer's row gets the mark's back colour.
void UpdateMarkRacer(vt::FlexGrid& grdSeiseki, const SeisekiState& state, int intSenshuID, int intMark);
// The name cell gets the memo icon, or loses it when the memo is empty.
void UpdateMemoRacer(vt::FlexGrid& grdSeiseki, const SeisekiState& state, int intSenshuID,
                     const QString& strMemo);
// The motor (lngMBCode 1, column 9) or boat (any other code, column 10)
// number cell, only when the notice is for this race's venue and the use
// period of the race day (datChange equals ChangeMotor / ChangeBoat).
void UpdateMarkMB(vt::FlexGrid& grdSeiseki, const SeisekiState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, int intMark);
void UpdateMemoMB(vt::FlexGrid& grdSeiseki, const SeisekiState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, const QString& strMemo);

// --- Links of the data rows: the name (column 4) of a registered racer
// opens the racer's data up to the day before the racer joined this
// meeting; the motor (9) and boat (10) numbers the motor's (boat's) data
// over its use period up to the day before the meeting; the other race
// (17) the results of that race (kind ViewOpeners::kSeiseki). None
// elsewhere.
std::optional<shusohyo::LinkTarget> SeisekiLinkTarget(const SeisekiState& state, int row, int col);

}  // namespace seiseki
