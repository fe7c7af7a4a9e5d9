/*
 * Connects an item number to the function that lays out its grid and the one that fills it. Both
 * entry points look the number up in the same range table, so layout and run cannot come from
 * different rows. InitResultGrid resets the grid before the item's layout and applies the common
 * alignment and corner caption after it.
 */
#include "analysis/analyzedispatch.h"

#include <algorithm>

#include "analysis/analyzegrids.h"
#include "analysis/analyzemarket.h"
#include "platform/flexgrid.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

// By item number; the ranges do not overlap and are those of the
// statements (analyzestatements.cpp).
constexpr AnalyzeDispatch kDispatch[] = {
    {1, 1, InitCrossGrid, AnalyzeCourseChakujun},
    {2, 4, InitDataGrid, AnalyzeData},
    {5, 6, InitCrossGrid, AnalyzeTeibanCourse},
    {7, 8, InitCrossGrid, AnalyzeNichakuCourse},
    {9, 9, InitCrossGrid, AnalyzeKimarite},
    {10, 14, InitHaraimodoshiGrid, AnalyzeHaraimodoshi},
    {15, 19, InitKumibanGrid, AnalyzeDeme},
    {20, 24, InitKumibanGrid, AnalyzeNinki},
    {25, 25, InitDataGrid, AnalyzeData},
    {kMarketItem, kMarketItem, InitMarketGrid, AnalyzeMarket},
    {101, 174, InitDataGrid, AnalyzeData},
    {175, 176, InitShinnyuYosoGrid, AnalyzeShinnyuYoso},
};

}  // namespace

std::span<const AnalyzeDispatch> DispatchTable() { return kDispatch; }

// Both ends of a range belong to it: 104 finds the row 101 to 174. Null means that no range holds
// the number.
const AnalyzeDispatch* FindDispatch(qint16 DataNumber) {
  const auto* it = std::find_if(std::begin(kDispatch), std::end(kDispatch), [DataNumber](const auto& d) {
    return DataNumber >= d.First && DataNumber <= d.Last;
  });
  return it == std::end(kDispatch) ? nullptr : it;
}

void InitResultGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  grd.SetRedraw(false);
  // Fixed columns go to 0 before the columns themselves, so that there are never more fixed
  // columns than columns.
  grd.SetFixedCols(0);
  grd.SetCols(0);
  grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetRowHeight(0, 630);
  state.ColumnSpacing.clear();

  const AnalyzeDispatch* entry = FindDispatch(state.DataNumber);
  if (entry != nullptr && entry->Layout != nullptr) {
    entry->Layout(state);
  } else {
    // No layout yet: the caption cell alone.
    grd.SetCols(1);
    grd.SetFixedCols(1);
    state.ColumnSpacing = {0};
  }

  // Runs after the layout because only then is the column count known; column 0 is then set again
  // to centred.
  for (int c = 0; c < grd.Cols(); ++c) grd.SetColAlignment(c, vt::flexAlignRightCenter);
  grd.SetColAlignment(0, vt::flexAlignCenterCenter);
  // The caption row is selected for the centring, then the selection shrinks to the corner cell.
  grd.Select(0, 0, 0, grd.Cols() - 1);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.Select(0, 0);
  grd.SetTextMatrix(0, 0, u"分析\r\nデータ"_s);
  grd.SetRedraw(true);
}

// Empties the scrollable cells only, so the captions in the fixed row and columns remain.
void ClearResult(vt::FlexGrid& grdResult) {
  grdResult.SetRedraw(false);
  grdResult.Clear(vt::flexClearScrollable, vt::flexClearEverything);
  grdResult.SetRedraw(true);
}

// Does nothing for a number without a table row or a run function.
void RunAnalysis(AnalyzeState& state) {
  const AnalyzeDispatch* entry = FindDispatch(state.DataNumber);
  if (entry != nullptr && entry->Run != nullptr) entry->Run(state);
}

}  // namespace analyze
