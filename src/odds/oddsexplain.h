#pragma once
// The odds window's tab "予想根拠": why the learned prediction rates each
// boat as it does (racecard/shusohyoexplain.h), a block per model (before
// the exhibition over after it), each a heading row, a row of the items'
// captions (基準, the five themes, 合計, １着率) and a row per boat.
//
//   odds::InitExplainGrid(grd);   // once
//   odds::ShowExplain(grd, shusohyo::MakeExplainTable(card.Explanation(lngRaceID), method));

#include "racecard/shusohyoexplain.h"

namespace vt {
class FlexGrid;
}

namespace odds {

// The rows of the grid: a block's heading, its captions (on two lines where
// one is too narrow), then boat 1..6.
inline constexpr int kExplainBlockRows = 8;
inline int ExplainHeadingRow(int intPhase) { return intPhase * kExplainBlockRows; }
inline int ExplainRow(int intPhase, int intTeiban) { return ExplainHeadingRow(intPhase) + 1 + intTeiban; }
// The column of an item (shusohyo::kExplainBase ..); column 0 holds the boats.
inline int ExplainCol(int intItem) { return 1 + intItem; }
// Its size in twips.
inline constexpr int kExplainBoatWidth = 600;
inline constexpr int kExplainItemWidth = 1200;
inline constexpr int kExplainRowHeight = 300, kExplainCaptionHeight = 540;
inline constexpr int kExplainWidth = kExplainBoatWidth + shusohyo::kExplainItems * kExplainItemWidth + 30;
inline constexpr int kExplainHeight =
    2 * ((kExplainBlockRows - 1) * kExplainRowHeight + kExplainCaptionHeight) + 30;
// An item's caption as its cell shows it: a theme's on two lines, cut after
// its "・" or its third letter ("モーター・\r\nボート", "選手の\r\n調子").
QString ExplainCaptionCell(int intItem);

void InitExplainGrid(vt::FlexGrid& grd);
// The headings and the values by boat and item; negative ones in blue, the
// totals and chances bold.
void ShowExplain(vt::FlexGrid& grd, const shusohyo::ExplainTable& table);

}  // namespace odds
