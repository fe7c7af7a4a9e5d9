#pragma once
// Pieces that the windows of one race share (the race card and the results
// window): their grids and header labels, the sizes that show a grid whole,
// and the rule of their "↑" / "↓" buttons after a load.

#include <QString>

#include "platform/olecolor.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vt {
class FlexGrid;
}

namespace racewindow {

// A grid without scroll bars, named `name`, on `parent` (may be null).
vt::FlexGrid* MakeGrid(QWidget* parent, const QString& name);
// A header label: centred text in `fore` on dark grey (&H404040), in
// `strFont` of `points` points.
QLabel* MakeHeaderLabel(QWidget* parent, const QString& name, vt::OleColor fore, double points,
                        const QString& strFont = QStringLiteral("Meiryo UI"));
// The height and width in twips that show all of a grid's rows (columns)
// with its border.
int GridHeight(const vt::FlexGrid& grd);
int GridWidth(const vt::FlexGrid& grd);

// Places the header of a race window below its command bar: the date,
// venue and race-number labels side by side from the left, two grid rows
// high, and right of them the meeting row over the race row. Returns the
// bottom of the header in twips.
int PlaceRaceHeader(QLabel& lblDate, QLabel& lblJyo, QLabel& lblRNumber, vt::FlexGrid& grdKaisai,
                    vt::FlexGrid& grdRace);

// After a load: "↑" is enabled exactly when the previous race exists and
// "↓" when the next one does. A user stepping with the keyboard keeps a
// usable button focused: when the focused arrow has no race left in its
// direction, the other arrow takes the focus; a race without either
// neighbour gives the focus to "開催リスト".
void SetNavigationButtons(QWidget& form, QPushButton& cmdSelect, QPushButton& cmdPrevios, QPushButton& cmdNext,
                          bool blnPrevios, bool blnNext);

}  // namespace racewindow
