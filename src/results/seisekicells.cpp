/*
 * Applies mark and memo notices to single cells of the result grid and works out what a click on a
 * cell opens. Both rest on one mapping: row record k, from 1 to 6, is element k - 1 of the state
 * and grid row k + 1. The notice functions first look the racer, motor or boat up in the state and
 * leave the grid alone when nothing matches; the link lookup reads the state only.
 */
#include "results/seisekicells.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "data/usekikan.h"
#include "platform/flexgrid.h"
#include "results/seisekigrids.h"

namespace seiseki {

namespace {

// k must be 1 to 6 and is not checked here: k = 1 reads element 0, which is shown on grid row 2.
const SeisekiShusso& Row(const SeisekiState& state, int k) {
  return state.Shusso[static_cast<size_t>(k - 1)];
}

// The first row of the racer, or 0 (also for 0, which stands for no
// registered racer).
int RowOfRacer(const SeisekiState& state, int intSenshuID) {
  if (intSenshuID == 0) return 0;
  for (int k = 1; k <= 6; ++k) {
    if (Row(state, k).SenshuID == intSenshuID) return k;
  }
  return 0;
}

// The number cell of the motor (boat) `intNumber` of the race's venue and
// use period: its row record and column; row 0 when the notice is not for
// this race (number 0 stands for none).
struct MBCell {
  int k = 0;
  int col = 0;
};
// Without a match the default MBCell comes back, and its k = 0 tells the callers to do nothing.
// SetChangeDates must have run for the race, because both change dates in the state are 0 until
// then.
MBCell FindMBCell(const SeisekiState& state, qint32 lngMBCode, int intJyo, int intNumber, double datChange) {
  const bool motor = lngMBCode == 1;
  if (intNumber == 0) return {};
  // The dates are compared exactly, so a notice for the same number in another use period is
  // dropped.
  if (intJyo != state.intJyo || datChange != (motor ? state.ChangeMotor : state.ChangeBoat)) return {};
  for (int k = 1; k <= 6; ++k) {
    if ((motor ? Row(state, k).MotorNumber : Row(state, k).BoatNumber) == intNumber) {
      return {k, motor ? kMotorCol : kBoatCol};
    }
  }
  return {};
}

}  // namespace

void UpdateMarkRacer(vt::FlexGrid& grdSeiseki, const SeisekiState& state, int intSenshuID, int intMark) {
  if (const int k = RowOfRacer(state, intSenshuID)) {
    // SetCellBackColor takes no position and works on the selected cell, so Select has to come
    // first.
    grdSeiseki.Select(k + 1, kNameCol);
    grdSeiseki.SetCellBackColor(basData::GetMarkColor(intMark));
  }
}

void UpdateMemoRacer(vt::FlexGrid& grdSeiseki, const SeisekiState& state, int intSenshuID,
                     const QString& strMemo) {
  if (const int k = RowOfRacer(state, intSenshuID)) {
    shusohyo::SetMemoIcon(grdSeiseki, k + 1, kNameCol, !strMemo.isEmpty());
  }
}

void UpdateMarkMB(vt::FlexGrid& grdSeiseki, const SeisekiState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, int intMark) {
  const MBCell cell = FindMBCell(state, lngMBCode, intJyo, intNumber, datChange);
  if (cell.k == 0) return;
  grdSeiseki.Select(cell.k + 1, cell.col);
  grdSeiseki.SetCellBackColor(basData::GetMarkColor(intMark));
}

void UpdateMemoMB(vt::FlexGrid& grdSeiseki, const SeisekiState& state, qint32 lngMBCode, int intJyo,
                  int intNumber, double datChange, const QString& strMemo) {
  const MBCell cell = FindMBCell(state, lngMBCode, intJyo, intNumber, datChange);
  if (cell.k != 0) shusohyo::SetMemoIcon(grdSeiseki, cell.k + 1, cell.col, !strMemo.isEmpty());
}

std::optional<shusohyo::LinkTarget> SeisekiLinkTarget(const SeisekiState& state, int row, int col) {
  // Keeps Row within its six elements: grid row 2 becomes record 1 and grid row 7 becomes record
  // 6.
  if (row < 2 || row > 7) return std::nullopt;
  const SeisekiShusso& s = Row(state, row - 1);
  const double datShonichi = state.kaisai.datShonichi;
  shusohyo::LinkTarget t;
  if (col == kNameCol && s.SenshuID > 0) {
    t.strKind = ViewOpeners::kRacerData;
    t.args.intSenshuID = s.SenshuID;
    t.args.datKikanFrom = basFunction::GetDataStartMonth(datShonichi);
    // SankaBi counts from 1 on the first day: 1 gives datShonichi - 1, and 3 gives datShonichi +
    // 1, the meeting's second day.
    t.args.datKikanTo = datShonichi + s.SankaBi - 2;
  } else if ((col == kMotorCol && s.MotorNumber != 0) || (col == kBoatCol && s.BoatNumber != 0)) {
    const int mb = col == kMotorCol ? 1 : 2;
    // Looked up for the meeting's first day, whereas ChangeMotor and ChangeBoat in the state are
    // taken for the race day.
    const double datChange = basFunction::GetMBChangeDate(state.intJyo, mb, datShonichi);
    t.strKind = ViewOpeners::kMotorBoatData;
    t.args.intMotorBoat = mb;
    t.args.intJyo = state.intJyo;
    t.args.intNumber = mb == 1 ? s.MotorNumber : s.BoatNumber;
    t.args.datChange = datChange;
    t.args.datKikanFrom = datChange;
    t.args.datKikanTo = datShonichi - 1;
  } else if (col == kHayamiCol && s.HayamiRaceID > 0) {
    t.strKind = ViewOpeners::kSeiseki;
    t.args.lngRaceID = s.HayamiRaceID;
  } else {
    return std::nullopt;
  }
  return t;
}

}  // namespace seiseki
