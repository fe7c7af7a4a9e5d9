/*
 * Turns notices, mouse positions and clicks on the race card's grids into cell changes, link
 * targets and tooltips. A notice is first resolved to a boat of the race shown, and nothing is
 * touched when none matches. Boat n occupies grid row n + 1 throughout, and BoatOfRow is the
 * inverse that the link rules use. The link target functions call their own Is...Link test first,
 * so pointer and click follow the same rule. No race state is kept here: the caller passes in the
 * state and the remembered tooltip cell.
 */
#include "racecard/shusohyocells.h"

#include <QPainter>
#include <QPolygon>

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/flexgrid.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

constexpr int kNameCol = 3;
constexpr int kHayamiCol = 18;

// The boat of a data row (rows 2..7), or 0.
int BoatOfRow(int row) { return row >= 2 && row <= 7 ? row - 1 : 0; }

// Needs boat in 1..6, as the index is not checked; callers loop over that range or exclude a
// BoatOfRow result of 0 first.
const ShusohyoSenshu& Senshu(const ShusohyoState& state, int boat) {
  return state.SenshuInfo[static_cast<size_t>(boat - 1)];
}

// The first boat whose racer is `intSenshuID`, or 0 (also for 0, which
// stands for no registered racer).
int BoatOfRacer(const ShusohyoState& state, int intSenshuID) {
  // Boats without a racer hold 0 too, so without this test a search for 0 would find the first
  // empty boat.
  if (intSenshuID == 0) return 0;
  for (int n = 1; n <= 6; ++n) {
    if (Senshu(state, n).SenshuID == intSenshuID) return n;
  }
  return 0;
}

// The number cell of the motor (boat) `intNumber` of the race's venue and
// use period: its column and the first boat that has it; boat 0 when the
// notice is not for this race (number 0 stands for none).
struct MBCell {
  int boat = 0;
  int col = 0;
};
// Code 1 compares motor numbers against ChangeMotor, any other code boat numbers against
// ChangeBoat. A default MBCell, with boat 0, tells the caller to leave the grid alone.
MBCell FindMBCell(const ShusohyoState& state, qint32 lngMBCode, int intJyo, int intNumber, double datChange) {
  const bool motor = lngMBCode == 1;
  if (intNumber == 0) return {};
  // The number alone does not identify a motor or boat: venue and use period must match as well.
  // The dates are compared exactly, so the notice must carry the same change date as the state.
  if (intJyo != state.RaceJyo || datChange != (motor ? state.ChangeMotor : state.ChangeBoat)) return {};
  for (int n = 1; n <= 6; ++n) {
    const ShusohyoSenshu& s = Senshu(state, n);
    if ((motor ? s.MotorNumber : s.BoatNumber) == intNumber) return {n, motor ? kMotorCol : kBoatCol};
  }
  return {};
}

// The colour call works on the current cell, so the selection is moved there first and stays there
// afterwards.
void SetBackColor(vt::FlexGrid& grd, int row, int col, vt::OleColor color) {
  grd.Select(row, col);
  grd.SetCellBackColor(color);
}

const QString kPropellerTip =
    u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], [〇：選手持ちペラ交換]"_s;

}  // namespace

const QPixmap& MemoIcon() {
  static const QPixmap icon = [] {
    QPixmap pix(7, 7);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCC, 0x00, 0x00));
    // The right angle is at (7, 0), so the triangle fills the icon's top-right half. Antialiasing
    // is off to keep its slanted edge hard at this small size.
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(7, 7)}));
    return pix;
  }();
  return icon;
}

void SetMemoIcon(vt::FlexGrid& grd, int row, int col, bool blnMemo) {
  grd.Select(row, col);
  if (blnMemo) {
    grd.SetCellPicture(MemoIcon());
    grd.SetCellPictureAlignment(vt::flexPicAlignRightTop);
  } else {
    // A null pixmap takes the place of the icon and so removes it.
    grd.SetCellPicture(QPixmap());
  }
}

void UpdateMarkRacer(vt::FlexGrid& grdShusohyo, const ShusohyoState& state, int intSenshuID, int intMark) {
  // The condition is false for 0, so an unknown racer ends here. Boat 1 is on row 2, hence n + 1.
  if (const int n = BoatOfRacer(state, intSenshuID)) {
    SetBackColor(grdShusohyo, n + 1, kNameCol, basData::GetMarkColor(intMark));
  }
}

void UpdateMemoRacer(vt::FlexGrid& grdShusohyo, const ShusohyoState& state, int intSenshuID,
                     const QString& strMemo) {
  if (const int n = BoatOfRacer(state, intSenshuID))
    SetMemoIcon(grdShusohyo, n + 1, kNameCol, !strMemo.isEmpty());
}

void UpdateMarkMB(vt::FlexGrid& grdMotorBoat, const ShusohyoState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, int intMark) {
  const MBCell cell = FindMBCell(state, lngMBCode, intJyo, intNumber, datChange);
  if (cell.boat != 0) SetBackColor(grdMotorBoat, cell.boat + 1, cell.col, basData::GetMarkColor(intMark));
}

void UpdateMemoMB(vt::FlexGrid& grdMotorBoat, const ShusohyoState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, const QString& strMemo) {
  const MBCell cell = FindMBCell(state, lngMBCode, intJyo, intNumber, datChange);
  if (cell.boat != 0) SetMemoIcon(grdMotorBoat, cell.boat + 1, cell.col, !strMemo.isEmpty());
}

bool IsSenshuLink(const ShusohyoState& state, int row, int col) {
  const int n = BoatOfRow(row);
  if (n == 0) return false;
  // Each column has its own condition: a boat with a racer but no other race links at the name
  // only.
  return (col == kNameCol && Senshu(state, n).SenshuID > 0) ||
         (col == kHayamiCol && Senshu(state, n).HayamiRaceID > 0);
}

std::optional<LinkTarget> SenshuLinkTarget(const ShusohyoState& state, int row, int col) {
  if (!IsSenshuLink(state, row, col)) return std::nullopt;
  const ShusohyoSenshu& s = Senshu(state, BoatOfRow(row));
  LinkTarget t;
  if (col == kNameCol) {
    t.strKind = ViewOpeners::kRacerData;
    t.args.intSenshuID = s.SenshuID;
    t.args.datKikanFrom = basFunction::GetDataStartMonth(state.datShonichi);
    // EntryDay counts from 1. A racer in from day 1 gets the day before the meeting (first day -
    // 1); one who joins on day 3 gets first day + 1, which is day 2.
    t.args.datKikanTo = state.datShonichi + s.EntryDay - 2;
  } else {
    t.strKind = ViewOpeners::kShusohyo;
    t.args.lngRaceID = s.HayamiRaceID;
  }
  return t;
}

bool IsMotorBoatLink(const ShusohyoState& state, int row, int col) {
  const int n = BoatOfRow(row);
  if (n == 0) return false;
  // The two number columns bound the groups: 1..5 depend on the motor number and 6..9 on the boat
  // number, so one group can link while the other does not.
  return (col >= kMotorCol && col < kBoatCol && Senshu(state, n).MotorNumber != 0) ||
         (col >= kBoatCol && col <= 9 && Senshu(state, n).BoatNumber != 0);
}

std::optional<LinkTarget> MotorBoatLinkTarget(const ShusohyoState& state, int row, int col) {
  if (!IsMotorBoatLink(state, row, col)) return std::nullopt;
  const ShusohyoSenshu& s = Senshu(state, BoatOfRow(row));
  // The link test has already limited col to 1..9, so this one comparison tells motor from boat.
  const bool motor = col < kBoatCol;
  const double datChange = motor ? state.ChangeMotor : state.ChangeBoat;
  LinkTarget t;
  t.strKind = ViewOpeners::kMotorBoatData;
  t.args.intMotorBoat = motor ? 1 : 2;
  t.args.intJyo = state.RaceJyo;
  t.args.intNumber = motor ? s.MotorNumber : s.BoatNumber;
  t.args.datChange = datChange;
  // The change date serves twice: it identifies the use period and is also the first day of the
  // data shown.
  t.args.datKikanFrom = datChange;
  t.args.datKikanTo = state.datShonichi - 1;
  return t;
}

QString InputDataToolTip(const vt::FlexGrid& grdInputData, int row, int col) {
  // Positions outside the grid, such as row -1, are turned away before TextMatrix reads the cell.
  if (col < 6 || col > 14 || row < 0 || row >= grdInputData.Rows() || col >= grdInputData.Cols()) return {};
  const bool tip =
      row == 1 || (row == 0 && col == 6) || (row >= 2 && !grdInputData.TextMatrix(row, col).isEmpty());
  if (!tip) return {};
  // Column 7 asks for part 1 and column 14 for part 8.
  return col == 6 ? kPropellerTip : basData::GetBuhinName(col - 6);
}

void UpdateInputDataToolTip(vt::FlexGrid& grdInputData, TipCell& lngTipCell, int row, int col) {
  // Repeated mouse moves within one cell stop here. The initial (0, 0) does no harm, because that
  // cell has no tooltip anyway.
  if (row == lngTipCell.row && col == lngTipCell.col) return;
  grdInputData.SetToolTipText(InputDataToolTip(grdInputData, row, col));
  lngTipCell = {row, col};
}

}  // namespace shusohyo
