#pragma once
// The dispatch of the race-data analysis by item number: for each range of
// items of the catalogue (analyzecatalog.h) the layout of the result grid
// (made when the item is chosen) and the analysis a run executes. An item
// whose layout or analysis is not in the table shows only the header row
// of the grid and runs nothing.
//
// The layouts work on a grid that InitResultGrid has reduced to its header
// row (1 row, no columns, the header 630 twips high); they set the rows,
// columns, widths, captions, export widths (ColData) and ColumnSpacing, and
// InitResultGrid then aligns every column right, column 0 and the header
// row centred, and writes "分析" CR LF "データ" into the top-left cell.
//
// An analysis runs after the period was checked and the result cleared: it
// builds and runs its query (analyzestate.h) and writes the cells with
// drawing suspended. The statements an item reads in parts are
// analyzestatements.h's, over the same ranges of items.

#include <span>

#include "analysis/analyzestate.h"

namespace vt {
class FlexGrid;
}

namespace analyze {

using LayoutFn = void (*)(AnalyzeState& state);
using RunFn = void (*)(AnalyzeState& state);

struct AnalyzeDispatch {
  qint16 First;
  qint16 Last;
  LayoutFn Layout;  // null: the header row only
  RunFn Run;        // null: a run does nothing
};

std::span<const AnalyzeDispatch> DispatchTable();
// The entry of an item, null for a number that no entry covers.
const AnalyzeDispatch* FindDispatch(qint16 DataNumber);

// The result grid laid out for state.DataNumber; every earlier cell goes.
void InitResultGrid(AnalyzeState& state);
// Text and formatting of every cell below the header row and right of the
// caption column removed.
void ClearResult(vt::FlexGrid& grdResult);
// Runs the analysis of state.DataNumber over its period and conditions.
void RunAnalysis(AnalyzeState& state);

}  // namespace analyze
