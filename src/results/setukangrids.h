#pragma once
// The series window's grids, filled from the loaded records
// (setukandata.h) without a window: the list of all six entrants (tabs
// "成績" and "タイム", one block of four rows per boat, slot s in column
// s + 2, totals in column 18) and the per-boat totals and history grids
// (tabs "１号艇".."６号艇", slot s in row s + 1). Each procedure suspends the
// grid's drawing and redraws once at its end.

#include <QPixmap>
#include <QString>
#include <array>

#include "platform/olecolor.h"
#include "results/setukandata.h"

namespace vt {
class FlexGrid;
}

namespace setukan {

inline constexpr int kTotalCol = 18;
inline constexpr vt::OleColor kChangedColor = 0x0000CC;

// The race card's look of one entrant's cells, copied into the list: the
// name cell's colours and memo icon, the motor and boat cells' mark colour
// and memo icon. All 0 / null without a race card.
struct CardLook {
  vt::OleColor nameBack = 0;
  vt::OleColor nameFore = 0;
  QPixmap nameMemo;
  vt::OleColor motorBack = 0;
  QPixmap motorMemo;
  vt::OleColor boatBack = 0;
  QPixmap boatMemo;
};
using CardLooks = std::array<CardLook, 6>;

// --- The list (grdList)

// The first row of boat b's block.
inline int BlockRow(int b) { return 4 * b - 2; }
// The boat of a row of the list (0 for the header rows).
inline int BoatOfRow(int row) { return row < 2 ? 0 : (row + 2) / 4; }

void InitListGrid(vt::FlexGrid& grdList);
// Empties the race and total cells and writes the titles of tab
// `intSelectedTab` (1 "成績", 2 "タイム", others none), band colours and lines.
void SetListHeader(vt::FlexGrid& grdList, int intSelectedTab);
// The name, motor and boat cells with the race card's look; a motor or boat
// that differs from the one of the entrant's latest earlier race is drawn
// in kChangedColor.
void ShowListSenshu(vt::FlexGrid& grdList, const SetukanState& state, const CardLooks& looks);
// The race and total cells of tab 1 or 2 in the layout of the race's day
// (eight columns of days from day 8); nothing on another tab.
void ShowList(vt::FlexGrid& grdList, const SetukanState& state, int intSelectedTab);

// --- Texts shared by the list and the export (Null or out of range: "")

// Start timing in hundredths: 15 "15", 5 "05", -3 "-03" (from -99).
QString STText(const vt::Variant& vntST);
// Exhibition time: 678 "78", 702 "7.02", 600 "00".
QString TenjiTimeText(const vt::Variant& vntTime);
// Race time without its minutes, from above 100.0 s: 1085 "48.5", 1213 "01.3".
QString RaceTimeText(const vt::Variant& vntTime);
// The finish mark of the detail code, else the finish's text; "" when
// neither is 0 or more.
QString ChakujunText(const SetukanRace& race);
bool HasChakujun(const SetukanRace& race);
// The finishes shown in red: S1, S2, F, L1, K1.
bool IsRedChakujun(const vt::Variant& vntChakujun);

// --- The per-boat grids

void InitTeibanGrids(vt::FlexGrid& grdTeibanTotal, vt::FlexGrid& grdTeibanSenreki);
void ClearTeibanGrids(vt::FlexGrid& grdTeibanTotal, vt::FlexGrid& grdTeibanSenreki);
// Row heights, hidden rows and height (twips, returned) of the history
// grid for the race's day.
int SetSenrekiLayout(vt::FlexGrid& grdTeibanSenreki, qint16 intNitiji);
void ShowTeibanTotal(vt::FlexGrid& grdTeibanTotal, const SetukanSenshu& senshu);
void ShowTeibanSenreki(vt::FlexGrid& grdTeibanSenreki, const SetukanState& state, int b);

// The name label's colours for a racer's mark and gender code (Null counts
// as 0). A marked racer of another gender code gets the text colour of a
// marked racer of code 1.
struct LabelColors {
  vt::OleColor back = 0;
  vt::OleColor fore = 0;
};
LabelColors MarkRacerColors(const vt::Variant& vntMark, const vt::Variant& vntSeibetu);

// The tooltip of history cell (row, col) holding `text`; "" for none.
QString SenrekiToolTip(int row, int col, const QString& text);

}  // namespace setukan
