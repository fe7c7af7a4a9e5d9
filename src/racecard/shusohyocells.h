#pragma once
// The race card's cell rules that its window wires to events: the effects
// of the four mark and memo notices, the link cells of the entrant grid and
// the motor/boat grid with what a click on them opens, and the tooltips of
// the pre-race grid. Plain functions on the grids and the state of the race
// shown (shusohyodata.h); none needs a window.
//
// The window's mouse handling of a link grid:
//   MouseMove:  shusohyo::SetLinkPointer(*grd, shusohyo::IsSenshuLink(state, grd->MouseRow(),
//                                                                     grd->MouseCol()));
//   Click:      if (grd->MousePointer() != vt::flexCustom) return;   // acts only on a link
//               shusohyo::SetLinkPointer(*grd, false);
//               if (auto t = shusohyo::SenshuLinkTarget(state, grd->MouseRow(), grd->MouseCol())) {
//                 if (t->strKind == ViewOpeners::kShusohyo) ShowForm(t->args.lngRaceID);
//                 else ViewOpeners::Open(t->strKind, t->args);
//               }

#include <QCursor>
#include <QPixmap>
#include <QString>
#include <QStringView>
#include <optional>

#include "common/basFunctionDisplay.h"
#include "common/viewopeners.h"
#include "racecard/shusohyodata.h"

namespace vt {
class FlexGrid;
}

namespace shusohyo {

// The columns of the motor and boat numbers in the motor/boat grid.
inline constexpr int kMotorCol = 1;
inline constexpr int kBoatCol = 6;

// The memo icon: a small red corner drawn in the top-right corner of a
// cell whose racer, motor or boat has a memo.
const QPixmap& MemoIcon();
// Puts the memo icon on cell (row, col), or removes the cell's picture.
void SetMemoIcon(vt::FlexGrid& grd, int row, int col, bool blnMemo);

// The link pointer of the views' grids (basFunction).
using basFunction::LinkCursor;
using basFunction::SetLinkPointer;

// --- Notices: each changes one cell of the first matching boat and nothing
// else; a racer, motor or boat not in the race changes nothing.

// The name cell of the racer's boat gets the mark's back colour (mark 0:
// the grid's default).
void UpdateMarkRacer(vt::FlexGrid& grdShusohyo, const ShusohyoState& state, int intSenshuID, int intMark);
// The name cell gets the memo icon, or loses it when the memo is empty.
void UpdateMemoRacer(vt::FlexGrid& grdShusohyo, const ShusohyoState& state, int intSenshuID,
                     const QString& strMemo);
// The motor (lngMBCode 1) or boat (any other code) number cell, only when
// the notice is for this race's venue and the use period of the race day
// (datChange equals ChangeMotor / ChangeBoat).
void UpdateMarkMB(vt::FlexGrid& grdMotorBoat, const ShusohyoState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, int intMark);
void UpdateMemoMB(vt::FlexGrid& grdMotorBoat, const ShusohyoState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, const QString& strMemo);

// --- Links.

// What a click on a link cell opens: the window kind (ViewOpeners::kRacerData,
// kMotorBoatData, or kShusohyo for the race card itself) and its arguments.
struct LinkTarget {
  QStringView strKind;
  ViewOpeners::OpenArgs args;
};

// Entrant grid: the name (column 3) of a registered racer, and the other
// race (column 18) of a racer who has one.
bool IsSenshuLink(const ShusohyoState& state, int row, int col);
// The racer's data over the statistics period up to the day before the
// racer's first day in this meeting; or the other race's race card.
std::optional<LinkTarget> SenshuLinkTarget(const ShusohyoState& state, int row, int col);

// Motor/boat grid: the motor columns 1..5 of a boat with a motor number,
// the boat columns 6..9 of a boat with a boat number.
bool IsMotorBoatLink(const ShusohyoState& state, int row, int col);
// The motor's (boat's) data over its current use period up to the day
// before the meeting.
std::optional<LinkTarget> MotorBoatLinkTarget(const ShusohyoState& state, int row, int col);

// --- Tooltips of the pre-race grid.

// The tooltip of cell (row, col): the propeller legend in column 6 and the
// part's name in columns 7..14, on the lower header row always, on the
// upper one only for column 6, on a boat's row only when the cell holds
// text; "" elsewhere.
QString InputDataToolTip(const vt::FlexGrid& grdInputData, int row, int col);

// The cell whose tooltip is set; (0, 0) at first.
struct TipCell {
  int row = 0;
  int col = 0;
};
// On a mouse move over (row, col): sets the grid's tooltip unless the
// mouse is still in the cell of `lngTipCell`, which it then remembers.
void UpdateInputDataToolTip(vt::FlexGrid& grdInputData, TipCell& lngTipCell, int row, int col);

}  // namespace shusohyo
