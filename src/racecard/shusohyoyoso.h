#pragma once
// The race card's prediction: the steps of one load that run the engine for
// the race and show its marks and indices in the entrant grid, place the
// boats of the course-entry picture, and fill the ticket grid with the
// recommended tickets of one bet kind; and the rules of the bet-kind button
// and menu. Plain functions on the open record sets and the state of the
// race shown (shusohyodata.h) and on vt::FlexGrid; none needs a window.
//
// In the load chain they follow the motor and boat marks:
//   shusohyo::CalcYoso(data, state, *PredictionSession()->PredictorOf());
//   shusohyo::ShowYosoMark(grdShusohyo, state);
//   const shusohyo::CoursePicture course = shusohyo::GetCoursePicture(data);  // drawn by the window
//   cmdFunaken->setText(shusohyo::ShowFunaken(grdFunaken, state));
//
// Bet kinds are RenshoCode 1 ２連単, 2 ２連複, 3 拡連複, 4 ３連単, 5 ３連複
// (6 単勝, 7 複勝 only as sold flags). The steps raise the engine's and the
// database's errors and report nothing.

#include <QString>
#include <array>

#include "racecard/shusohyodata.h"

namespace prediction {
class Predictor;
}

namespace vt {
class FlexGrid;
}

namespace shusohyo {

// The prediction of the race: loads the six boats from rsShusohyo (with the
// race's Ｓ展示入力), scores them in the method chosen on the main window,
// and for each of the kinds 1..5 on sale builds its tickets (when enough
// boats start: ２連単 always, ２連複 and ３連単 from 3, 拡連複 and ３連複 from
// 4) into the kind's ticket array and its race hit probability into
// FunakenKakuritsu (null when not built), the chance of every ticket into
// YosoChances (the chances of the prediction by `predictor`, the session's the window was handed).
// blnHatubai says which of the kinds 1..7 are on sale; the kinds not on sale keep empty tickets and a
// null probability.
void CalcYoso(ShusohyoData& data, ShusohyoState& state, const prediction::Predictor& predictor);

// The ticket array of kind 1..5; any other kind raises ErrSubscript.
const basYosoCommon::YosoFunakenArray& FunakenOf(const ShusohyoState& state, int intRensho);

// Columns 1 ("印") and 2 ("指数") of the entrant grid: nothing for a boat
// without an entrant; "欠" for an entrant that does not start; otherwise,
// for a boat with an index, the configured mark of its predicted rank (an
// empty mark item shows nothing) and the index as a whole number over a bar
// in &H99CCCC filled from the right edge.
void ShowYosoMark(vt::FlexGrid& grdShusohyo, const ShusohyoState& state);
// The mark and index cells of one boat: nothing for a boat without an
// index; otherwise in column `col` (MS UI Gothic, 10 points) the configured
// mark of its predicted rank as it stands (an empty mark item shows
// nothing), and in column `col` + 1 the index as a whole number over a bar
// of its share in &H99CCCC filled from the right edge.
void PutYosoMark(vt::FlexGrid& grd, int row, int col, const basYosoCommon::YosoSenshu& senshu);
// A boat's number on the boat's colours in cell (row, col).
void PutTeiban(vt::FlexGrid& grd, int row, int col, int intTeiban);

// --- The course-entry picture

// Where the boats of the picture go, in twips on the picture box.
struct CourseIcon {
  bool blnVisible = false;  // a boat without a course stays hidden
  int Left = 0;             // 540 (start-exhibition rule 3), 780 (inner start group), 300 (others)
  int Top = 0;              // (26 x course + 18) x 15
  QString Tag;              // the slot: "0", "1", "2"; "" while hidden
  QString strShisu;         // the entry index printed beside the boat; "" when none is printed
};
struct CoursePicture {
  // The start-exhibition view (setting on and the race has start-exhibition
  // input): the picture shows the start-exhibition courses under its title.
  bool blnStartTenji = false;
  std::array<CourseIcon, 6> icons;  // boat n at [n - 1]
};
// The placement of the six boats from the entrant rows: the course is
// Ｓ展示コース in the start-exhibition view, else 予想進入コース. The entry
// index (進入指数) is printed only when the race's 進入固定 is False (a null
// 進入固定 prints none).
CoursePicture GetCoursePicture(ShusohyoData& data);

// The horizontal printing position of an entry index: 105 twips inside the
// right edge of a picture `intScaleWidth` wide; the vertical one is the
// icon's Top + 15.
inline int ShisuLeft(int intScaleWidth, int intTextWidth) { return intScaleWidth - intTextWidth - 105; }

// --- The ticket grid and the bet-kind choice

// The ticket grid: 10 rows of 7 columns without fixed cells, white on dark
// grey; row 0 under the bet-kind button, row 1 the hit probability, rows
// 2..9 the tickets 1..8.
void InitFunakenGrid(vt::FlexGrid& grdFunaken);
// The tickets of state.intFunakenRensho, which falls back first to ２連単
// and then to ２連複 when the kind is not on sale (the fallback becomes the
// choice). In the soft prediction row 1 shows "的中確率" and the race hit
// probability, and every ticket its own; the user prediction shows no
// probabilities. Returns the caption of the bet-kind button.
QString ShowFunaken(vt::FlexGrid& grdFunaken, ShusohyoState& state);

// The kind the bet-kind button moves to: the next kind on sale after
// state.intFunakenRensho in the order 1, 2, 3, 4, 5, 1, ...; the kind
// itself when no other kind is on sale (also when none at all is).
qint16 NextFunakenRensho(const ShusohyoState& state);

// The bet-kind menu: its five items in menu order with their kinds.
inline constexpr std::array<qint16, 5> kFunakenMenuKinds = {4, 5, 1, 2, 3};
// The caption of a kind 1..5 in the menu and on the button ("２連勝単式",
// "２連勝複式", "拡連複", "３連勝単式", "３連勝複式"); "" for another kind.
QString FunakenCaption(int intRensho);

}  // namespace shusohyo
