#pragma once
// The result grids of the prediction back-test (frmAccount) without the
// window: their layouts, the rows of the view chosen in each view box, the
// fills from the kept tallies, the clearing of results and the text report.
//
//   account::AccountState state{grdSenshu, grdKenTotal, grdKenGroup, grdKenHaito};
//   account::InitGrids(state);                  // once
//   account::SelectFunaken(state, 2);           // a view box changed: rows laid out, refilled
//   ... a run fills state.tally ...
//   account::ShowResults(state);                // all four grids, ResultValid set
//
// The view boxes: cboSenshu 0 "予想順位", 1 "予想指数"; cboFunaken 0..4
// "３連勝単式", "３連勝複式", "２連勝単式", "２連勝複式", "拡連複" (RenshoCode 4,
// 5, 1, 2, 3); cboKenGroup 0 "舟券予想順位", 1 "舟券的中確率", 2
// "レース的中確率". Each grid column keeps its width in the text report
// (Shift-JIS bytes) as its ColData.

#include <QString>
#include <QStringList>

#include "analysis/accounttally.h"

namespace vt {
class FlexGrid;
class TextFileWriter;
}  // namespace vt

namespace account {

// The texts of the three view boxes.
QStringList SenshuViews();
QStringList KenGroupViews();

struct AccountState {
  vt::FlexGrid& grdSenshu;
  vt::FlexGrid& grdKenTotal;
  vt::FlexGrid& grdKenGroup;
  vt::FlexGrid& grdKenHaito;
  Tally tally;
  int SenshuView = 0;
  int FunakenPosition = -1;  // -1: no kind chosen
  qint16 SelRensho = 0;      // the RenshoCode of FunakenPosition; 0 none
  int KenGroupView = 0;
  bool ResultValid = false;
};

// The fixed layouts of the four result grids.
void InitGrids(AccountState& state);

// A view box changed: the grid's rows of the new view, refilled while
// ResultValid.
void SelectSenshuView(AccountState& state, int intView);
void SelectFunaken(AccountState& state, int intPosition);
void SelectKenGroupView(AccountState& state, int intView);

// The rows of the ticket breakdown for the current settings and view.
void InitKenGroupRows(AccountState& state);
// Fills every grid from the tallies and sets ResultValid.
void ShowResults(AccountState& state);
// Empties the result cells (the row labels stay), zeroes the tallies and
// clears ResultValid.
void ClearResult(AccountState& state);

// The winner against the prediction (Tally::Win), as the tab "レース予想"
// shows it above its grid: "１着的中　最有力艇 55.0%　予想指数の◎ 54.5%
// （9,458レース）"; empty before a run or without a race.
QString WinHitText(const WinShukei& win);
// What its two figures are, for its tool tip.
QString WinHitTip();

// The report after its condition block: "□ レース予想 □" with the winner
// against the prediction (WinHitText) and grdSenshu in each view,
// "□ 舟券予想 □" with each kind's summary, breakdowns and payout bands. The
// views are chosen in turn and put back as they were.
void WriteAccountResults(vt::TextFileWriter& file, AccountState& state);

}  // namespace account
