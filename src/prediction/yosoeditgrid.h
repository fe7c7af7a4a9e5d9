#pragma once
// The grids of the prediction-settings dialogs, whose cells the user edits
// through their columns' drop-down lists (a click opens the list at once).

namespace vt {
class FlexGrid;
}

namespace basYosoCustomaize {

// Shapes `g` as `intRows` x `intCols` with the fixed rows and columns given,
// the scroll bars `intScrollBars`, editing on and no block selection.
// Redrawing is left off: the caller fills the grid and switches it on.
void BeginEditGrid(vt::FlexGrid& g, int intRows, int intCols, int intFixedRows, int intFixedCols,
                   int intScrollBars);

}  // namespace basYosoCustomaize
