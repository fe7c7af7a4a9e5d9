#pragma once
// The result grid of each item of the race-data analysis: the layout made
// when the item is chosen (analyzedispatch.h, InitResultGrid) and the run
// that tallies the period and writes the cells. What each item reads and
// counts is its own file's, without the grid: analyzecross.h (items 1,
// 5 to 9), analyzedata.h (2 to 4, 25, 101 to 174), analyzepayout.h (10 to
// 14), analyzekumiban.h (15 to 24), analyzemarket.h (26), analyzeshinnyu.h
// (175, 176); those headers also say what the grids show.

#include <vector>

#include "analysis/analyzecross.h"
#include "analysis/analyzedata.h"
#include "analysis/analyzekumiban.h"
#include "analysis/analyzemarket.h"
#include "analysis/analyzepayout.h"
#include "analysis/analyzeshinnyu.h"
#include "analysis/analyzestate.h"

namespace vt {
class FlexGrid;
}  // namespace vt

namespace analyze {

// ---- Cross tables ----
void InitCrossGrid(AnalyzeState& state);
void AnalyzeCourseChakujun(AnalyzeState& state);  // item 1
void AnalyzeTeibanCourse(AnalyzeState& state);    // items 5, 6
void AnalyzeNichakuCourse(AnalyzeState& state);   // items 7, 8
void AnalyzeKimarite(AnalyzeState& state);        // item 9
// Items 1, 5, 6, 7: the share of each column's total.
void ShowCrossResult(AnalyzeState& state, const CrossCounts& counts);
// Items 8, 9: the share of the grand total, with the row and column totals.
void ShowCrossTotalResult(AnalyzeState& state, const CrossCounts& counts);

// ---- Data items ----
// 13 columns with their headers, widths and export widths, then the rows
// of the item's bucket table.
void InitDataGrid(AnalyzeState& state);
// The rows and labels of the current item's bucket table (item 3's last
// bucket row reads "0.00 ～ ").
void SetDataKubun(AnalyzeState& state);
void SetDataRows(AnalyzeState& state, const DataKubun& kubun);
void AnalyzeData(AnalyzeState& state);
// Writes the tallies of grid rows 1..(rows - 1) (index 0 unused).
void ShowDataResult(AnalyzeState& state, const std::vector<DataShukei>& tally);

// ---- Payout distributions ----
void InitHaraimodoshiGrid(AnalyzeState& state);
void AnalyzeHaraimodoshi(AnalyzeState& state);
// Writes the bands (index 1..bands; 0 unused) and their total.
void ShowHaraimodoshiResult(AnalyzeState& state, const std::vector<HaraimodoshiShukei>& bands);

// ---- Combinations and popularity ----
void InitKumibanGrid(AnalyzeState& state);
void AnalyzeDeme(AnalyzeState& state);   // 15 to 19
void AnalyzeNinki(AnalyzeState& state);  // 20 to 24
// Writes the table rows (index 1..rows; 0 unused) and their total.
void ShowKumibanResult(AnalyzeState& state, const std::vector<KumibanShukei>& tally);

// ---- The market ----
void InitMarketGrid(AnalyzeState& state);
void AnalyzeMarket(AnalyzeState& state);
void ShowMarketResult(AnalyzeState& state, const MarketTable& table);

// ---- Entry courses ----
void InitShinnyuYosoGrid(AnalyzeState& state);
void AnalyzeShinnyuYoso(AnalyzeState& state);
// Writes the six courses and the total: its error is the courses' mean
// errors weighted by their starts.
void ShowShinnyuYosoResult(AnalyzeState& state, const ShinnyuYosoCounts& courses);

// The hit cells of result row `r` from column `c` on: the hits, their rate
// over the valid tickets as a bar, the average payout of a hit ("0円"
// without hits) and the return over the tickets.
void SetHitCells(vt::FlexGrid& grd, int r, int c, qint64 tickets, qint64 hits, qint64 payout);

}  // namespace analyze
