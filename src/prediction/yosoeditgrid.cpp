/*
 * Gives a grid its size, fixed part and editing behaviour in one call, switching redrawing off
 * first so the steps between are not painted.
 */
#include "prediction/yosoeditgrid.h"

#include "platform/flexgrid.h"

namespace basYosoCustomaize {

void BeginEditGrid(vt::FlexGrid& g, int intRows, int intCols, int intFixedRows, int intFixedCols,
                   int intScrollBars) {
  g.SetRedraw(false);
  g.SetRows(intRows);
  g.SetCols(intCols);
  g.SetFixedRows(intFixedRows);
  g.SetFixedCols(intFixedCols);
  g.SetScrollBars(intScrollBars);
  g.SetAllowSelection(false);
  g.SetEditable(true);
}

}  // namespace basYosoCustomaize
