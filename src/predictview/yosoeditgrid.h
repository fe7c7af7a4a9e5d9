#pragma once
// The grids of the prediction-settings dialogs, whose cells the user edits
// through their columns' drop-down lists (a click opens the list at once).

class QLineEdit;
class QObject;
class QWidget;
namespace vt {
class FlexGrid;
}

namespace basYosoCustomaize {

// Shapes `g` as `intRows` x `intCols` with the fixed rows and columns given,
// the scroll bars `intScrollBars`, editing on and no block selection.
// Redrawing is left off: the caller fills the grid and switches it on.
void BeginEditGrid(vt::FlexGrid& g, int intRows, int intCols, int intFixedRows, int intFixedCols,
                   int intScrollBars);

// The text box "txtEdit" that a dialog lays over a grid cell to type a
// value of at most four characters: no frame, centred, white, hidden
// until placed; `filter` sees its events (the dialog's key rules).
QLineEdit* NewCellEditor(QWidget* parent, QObject* filter);

}  // namespace basYosoCustomaize
