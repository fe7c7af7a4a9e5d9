#pragma once
// The layouts of the odds window's grids: each rebuilds its grids from
// scratch (texts, formats, sizes) with drawing off, writes the headers,
// boat numbers, titles and the grey cells of impossible combinations
// (0x999999, which the fills read to skip a cell), and leaves every odds
// cell empty for the fills (odds/oddsviews.h). What a layout does not set
// again (merge flags, a position it does not give) stays from the last one.
//
// View "通常オッズ": InitGrid3Rentan, InitGrid3Renfuku, InitGrid2RentanRenfuku,
// InitGridWideTanFuku; "人気順オッズ": the four InitNinkiGrid...; "艇番別オ
// ッズ": InitTeibanGrid; "オッズ分析": InitAnalyzeGrids. InitTimeGrid and
// InitSelectMenu run once when the window is made.

#include "platform/olecolor.h"

namespace vt {
class FlexGrid;
class PopupMenu;
}  // namespace vt

namespace odds {

inline constexpr vt::OleColor kColorFiller = 0x999999;  // a cell of no combination
inline constexpr vt::OleColor kColorTitle = 0xCC6666;
inline constexpr vt::OleColor kColorThirdBoat = 0xFFAAAA;

// The grids of the odds window.
struct OddsGrids {
  vt::FlexGrid* grdTime = nullptr;
  vt::FlexGrid* grd3Rentan = nullptr;
  vt::FlexGrid* grd3Renfuku = nullptr;
  vt::FlexGrid* grd2Rentan = nullptr;
  vt::FlexGrid* grd2Renfuku = nullptr;
  vt::FlexGrid* grdWide = nullptr;
  vt::FlexGrid* grdTanFuku = nullptr;
  vt::FlexGrid* grdTeiban = nullptr;
  vt::FlexGrid* grdAnalyze1 = nullptr;
  vt::FlexGrid* grdAnalyze2 = nullptr;
};

// The look every grid of the window has from the start: no scroll bars, no
// selection or focus mark, flat grid lines in 0xE0E0E0, white cells with
// black text.
void InitOddsGridLook(vt::FlexGrid& grd);

// grdTime: one row of four centred cells, "算出時刻" and "締切まで" on the
// button face in cells 0 and 2; cells 1 and 3 are the window's.
void InitTimeGrid(vt::FlexGrid& grdTime);
// grdTime for the odds shown: final odds read from the race database
// (`blnStoredFinal`) are labelled "締切時オッズ" in place of the caption
// "締切まで" and the countdown, and in place of the time and its caption too
// when no update time was kept (equal neighbouring cells are drawn as one);
// any other odds get back the captions "算出時刻" and "締切まで" (the
// countdown cell emptied of the label), the time cell as it is.
void ShowTimeCaptions(vt::FlexGrid& grdTime, bool blnStoredFinal);
// The menu of "投票選択" (key Select): "予想目を選択" (SelectYoso) with
// "３連勝単式", "３連勝複式", "２連勝単式", "２連勝複式", "拡大２連勝複式"
// (SelectYoso3Tan, SelectYoso3Fuku, SelectYoso2Tan, SelectYoso2Fuku,
// SelectYosoWide), "期待値が基準以上の目を選択" (SelectValue: the tickets
// whose value reaches the threshold), a separator (MenuBar1) and "選択を全て
// 削除" (SelectClear).
void InitSelectMenu(vt::PopupMenu& pmu);

void InitGrid3Rentan(OddsGrids& g);
void InitGrid3Renfuku(OddsGrids& g);
void InitGrid2RentanRenfuku(OddsGrids& g);
void InitGridWideTanFuku(OddsGrids& g);
void InitNinkiGrid3Rentan(OddsGrids& g);
void InitNinkiGrid3Renfuku(OddsGrids& g);
void InitNinkiGrid2RentanRenfuku(OddsGrids& g);
void InitNinkiGridWideTanFuku(OddsGrids& g);
void InitTeibanGrid(OddsGrids& g);
void InitAnalyzeGrids(OddsGrids& g);

// The layouts of a view (0..4; the value view 4 has those of view 0) in
// their order.
void LayoutOddsView(OddsGrids& g, int intViewMode);

// Writes boat b's number in the current cell (or block) in its boat colours,
// bold.
void SetBoatCell(vt::FlexGrid& grd, int intTeiban);

}  // namespace odds
