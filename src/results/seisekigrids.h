#pragma once
// The results window's grids: their layouts (set up once when the window
// loads) and the fill steps of one load, which read the open record sets of
// SeisekiData and the state (seisekidata.h) and write into vt::FlexGrid
// objects with their drawing suspended. None of them needs a window.
//
// Grids: the meeting and race header rows grdKaisai and grdRace (the race
// card's layout, shusohyo::InitKaisaiRaceGrid), the weather row
// grdCondition (six labels, each followed by its value) and the result grid
// grdSeiseki (18 columns, two header rows, the entrants in finishing order
// in rows 2..7, each row's boat number as its RowData). Every column of
// grdSeiseki keeps its export width (Shift-JIS bytes) as its ColData and
// the alignment the export uses as its ColAlignment.

#include "racecard/shusohyogrids.h"
#include "results/seisekidata.h"

namespace vt {
class FlexGrid;
}

namespace seiseki {

// Columns of the result grid that the notices and links use.
inline constexpr int kNameCol = 4;
inline constexpr int kMotorCol = 9;
inline constexpr int kBoatCol = 10;
inline constexpr int kHayamiCol = 17;

// --- Layouts.
void InitConditionGrid(vt::FlexGrid& grdCondition);
void InitSeisekiGrid(vt::FlexGrid& grdSeiseki);

// The clear step of a load: texts, formats and row values of the six data
// rows go (column 0 too, so that a race with fewer entrants shows no finish
// of the race before), and the one-pixel right borders of columns 0, 1 and
// 16 are drawn again over all eight rows.
void ClearSeisekiGrid(vt::FlexGrid& grdSeiseki);

// --- Fill steps of one load, in the order the load runs them.

// The meeting and race rows (the race card's) and the weather values; keeps
// 初日, グレードコード and 電話投票締切時刻 in state.kaisai. A null in a
// field that the header converts (場コード, Ｒグレードコード, 競走種別コード,
// 天候コード, 風位コード, グレードコード, 女子限定, 進入固定, 初日,
// 電話投票締切時刻, Ｓ展示入力) raises invalid use of null; a null distance,
// length, day, wind speed, wave height or temperature leaves its cell
// empty. Returns the captions of the three header labels.
shusohyo::KaisaiRaceLabels ShowKaisaiRace(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace,
                                          vt::FlexGrid& grdCondition, SeisekiData& data, SeisekiState& state);
// The result rows from the entrant rows (columns 0..16) and state.Shusso;
// column 7's header reads "住所" for a race before 2014-04-01, "支部" from
// then on. A null 艇番, 級コード, モーター番号, ボート番号 or 開催参加日, or
// for a racer with a Ｔ選手情報 row a null 登録番号, マーク or 性別コード,
// raises invalid use of null.
void ShowSenshu(vt::FlexGrid& grdSeiseki, SeisekiData& data, SeisekiState& state);
// Each racer's other race on the venue-day (Ｑ早見): " 5R" in column 17 and
// its RaceID in HayamiRaceID. A race without entrants has nothing to show.
void ShowHayami(vt::FlexGrid& grdSeiseki, SeisekiData& data, SeisekiState& state);
// The mark colours and the memo icons of the motor (column 9) and boat
// (column 10) number cells of the six rows, for the venue and the use
// periods of the race day (SetChangeDates); a row without a motor or boat
// finds nothing and gets the default colour and no icon.
void ShowMarkMB(vt::FlexGrid& grdSeiseki, SeisekiData& data, const SeisekiState& state);
void ShowMemoMB(vt::FlexGrid& grdSeiseki, SeisekiData& data, const SeisekiState& state);
// The prediction's mark (column 2) and index (column 3) in the row of each
// boat that has an index (found by its RowData).
void ShowYosoMark(vt::FlexGrid& grdSeiseki, const SeisekiState& state);

// --- Cell texts.

// The start timing of column 14 from Ｓタイミング (1/100 s) and Ｓ順位: a
// flying start -5 as "F.05" and three blanks, 15 with rank 3 as " .15 ③";
// "" for a null timing.
QString STimingText(const vt::Variant& vntTiming, const vt::Variant& vntRank);

}  // namespace seiseki
