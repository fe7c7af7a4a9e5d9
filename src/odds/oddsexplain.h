#pragma once
// The odds window's table of why the learned prediction rates each boat as
// it does (racecard/shusohyoexplain.h), beside the 単勝 and 複勝 odds: a
// block before the exhibition over one after it, each a row of the six
// boats over a row per theme.
//
//   odds::InitExplainGrid(grd);   // once
//   odds::ShowExplain(grd, shusohyo::MakeExplainTable(card.Explanation(lngRaceID)));

#include "racecard/shusohyoexplain.h"

namespace vt {
class FlexGrid;
}

namespace odds {

// The rows of the grid: a block's heading row ("展示前" / "展示後" and the
// boats), then one row per theme.
inline int ExplainRow(int intPhase, int intTheme) {
  return intPhase * (learnexplain::kThemeCount + 1) + 1 + intTheme;
}
// Its size in twips.
inline constexpr int kExplainWidth = 1500 + 6 * 420 + 30;
inline constexpr int kExplainHeight = 2 * (learnexplain::kThemeCount + 1) * 300 + 30;

void InitExplainGrid(vt::FlexGrid& grd);
// The values by boat (column 1..6) and theme; negative ones in blue.
void ShowExplain(vt::FlexGrid& grd, const shusohyo::ExplainTable& table);

}  // namespace odds
