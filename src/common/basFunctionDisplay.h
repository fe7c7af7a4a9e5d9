#pragma once
// basFunction: the display shapes of numbers and names, and the grid-cell
// helpers that every view and both print sheets share. Free functions
// without state.
//
// Numbers arrive in display units (callers divide the stored scaled
// integers first). "Nullable" arguments take a vt::Variant (a vt::Nullable
// of any number converts to it): null, and for numbers Empty as 0.
//
// The grid helpers act on the grid's current cell (or, with FillStyle
// repeat, its selection), as the views select it before the call. Their
// percentages are computed in single precision; a flood bar is that value
// rounded to a whole number, halves to the even number.

#include <QString>
#include <functional>
#include <span>

#include "platform/olecolor.h"
#include "platform/variant.h"

class QCursor;
class QLabel;
class QProgressBar;
class QWidget;

namespace vt {
class FlexGrid;
class PopupMenu;
}  // namespace vt

namespace basFunction {

// A rate with two decimals in five characters: " 5.50", "10.25", and of a
// rate of 100 or more its last five characters (123.45 gives "23.45").
QString FormatRate(double dblRate);
// Tenths of a second as "m:ss.s" (1085 gives "1:48.5"); null or not above 0
// gives "".
QString FormatRaceTime(const vt::Variant& vntTime);
// A circled number (1 gives ①, 20 gives ⑳: the code page 932 character
// n - 1 places after ①); null, 0 or below gives the full-width blank "　".
QString GetMaruNumber(const vt::Variant& vntNumber);
// 1..6 as "一".."六"; any other number "".
QString GetKanjiNumber(qint16 intNumber);
// A name spread to the width of the race forms: up to 2 characters joined
// by "　　", 3 by "　 ", 4 by "　", 5 by " ", 6 or more as it is; null "".
QString SpaceName(const vt::Variant& vntName);
// The text without half-width and full-width blanks.
QString RemoveSpaces(const QString& strText);
// The longest leading part of the text whose measure by `textWidth` does
// not exceed `sngWidth` (possibly "" or the whole text); null gives "".
QString FitTextWidth(const std::function<double(const QString&)>& textWidth, const vt::Variant& vntText,
                     float sngWidth);
// The same, measured in twips in the window's font.
QString FitTextWidth(const QWidget& window, const vt::Variant& vntText, float sngWidth);

// When total > 0 and count >= 0 (a null leaves the cell as it was): text
// 100 * count / total as "0.0%", a flood bar of that share in `lngColor`.
void SetPercentBarCell(vt::FlexGrid& grdData, vt::OleColor lngColor, const vt::Variant& vntCount,
                       const vt::Variant& vntTotal);
// "count (pp.p%)" with the share right-aligned in six characters (0 when the
// total is 0) and its bar: 3 of 12 gives "3 ( 25.0%)".
void SetCountPercentCell(vt::FlexGrid& grdData, vt::OleColor lngColor, qint32 lngCount, qint32 lngTotal);
// As SetCountPercentCell, on two lines: the count, CR LF, the share.
void SetCountOverPercentCell(vt::FlexGrid& grdData, vt::OleColor lngColor, qint32 lngCount, qint32 lngTotal);
// When base > 0 and value >= 0 (nulls leave the cell as it was): value /
// base as "0.0%" in bold, red (0x6600FF) below 100 by the unrounded
// quotient, else black (0x010101).
void SetRecoveryCell(vt::FlexGrid& grdData, const vt::Variant& vntValue, const vt::Variant& vntBase);
// Counts of first, second, third places (and of the other finishes when
// four are given) right-aligned in `intWidth` characters each (a longer
// number keeps its last `intWidth` digits), joined by " - "; a width of 0
// writes each count whole, without blanks ("12 - 3 - 0 - 105").
// intCount[0] is the first place; fewer than three counts raise ErrSubscript.
void SetKumibanCell(vt::FlexGrid& grdData, qint16 intWidth, std::span<const int> intCount);

// The link pointer of a grid: a pointing hand (the grid's custom pointer)
// while the mouse is over a cell that opens another window, else the
// default arrow. A click acts on a link only while the hand shows.
const QCursor& LinkCursor();
void SetLinkPointer(vt::FlexGrid& grd, bool blnLink);

// The progress of a long job (downloads, import, data upgrade): "n/N", a
// full-width blank and the share as "(0%)" ("1/4　(25%)"; "" when the
// total is 0).
QString FormatProgress(int intDone, int intTotal);
// Shows it in the label and the share in percent on the bar (range 0 to
// 100), both repainted at once.
void ShowProgress(QLabel& lblPercent, QProgressBar& prgProgress, int intDone, int intTotal);

// The shared popup menu of marks: gives the menu the main window's picture
// list imlImages and adds the item "マーク" (key "Mark") with, below it and
// without keys, "設定なし" and "設定A" .. "設定L" on the mark pictures
// (positions 30..41). The item n places after "Mark" stands for mark
// n - 1 (0 no mark, 1..12 A..L).
void BuildMarkMenu(vt::PopupMenu& pmuMenu);

}  // namespace basFunction
