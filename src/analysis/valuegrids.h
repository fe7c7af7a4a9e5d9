#pragma once
// The value strategy's grids of the back-test window (frmAccount's tab
// "期待値買い") without the window: the figures grdValue (項目, 値), the
// figures per odds band grdValueBand and the months of the combination
// grdValueMonth, the months of the threshold chosen walk-forward
// grdValueThreshold, their layouts, fills from a run's result, and the lines
// of the text report.
//
//   valuegrids::InitGrids(grdValue, grdValueBand, grdValueMonth);   // once
//   valuegrids::Fill(grdValue, grdValueBand, grdValueMonth, result, blnValue);
//   valuegrids::Clear(grdValue, grdValueBand, grdValueMonth);

#include <QStringList>

#include "analysis/bankrollchart.h"
#include "analysis/valuebet.h"

namespace vt {
class FlexGrid;
}

namespace valuegrids {

// The row labels of grdValue.
QStringList FigureLabels();

void InitGrids(vt::FlexGrid& grdValue, vt::FlexGrid& grdValueBand, vt::FlexGrid& grdValueMonth);
// A run's figures (`blnValue`: the value strategy was tallied; without it
// only the combination's rows are filled).
void Fill(vt::FlexGrid& grdValue, vt::FlexGrid& grdValueBand, vt::FlexGrid& grdValueMonth,
          const valuebet::Result& result, bool blnValue);
// The width a grid needs to show its columns whole beside a vertical scroll
// bar `intScrollBar` pixels wide.
int MinimumWidth(const vt::FlexGrid& grd, int intScrollBar);
// The value cells emptied; the labels stay.
void Clear(vt::FlexGrid& grdValue, vt::FlexGrid& grdValueBand, vt::FlexGrid& grdValueMonth);

// What the window says beside the figures: their 回収率 are at final odds,
// which overstate what could be had, and, where the odds window kept the last
// live odds of races bet, the return at those. Without a bet, why
// (NoBetReason).
QString FinalOddsNote(const valuebet::Result& result);
// Why a run bet nothing: no race of the period has final odds stored (and
// how they come to be stored), or none of the kinds chosen reached the
// threshold; empty when it bet.
QString NoBetReason(const valuebet::Result& result);
// How final odds come to be stored.
extern const QString kHowOddsAreStored;

// The report's block "□ 期待値買い □": every filled row of the three grids,
// then the note (FinalOddsNote). With `grdValueThreshold`, its months after
// the bands.
QStringList ReportLines(const vt::FlexGrid& grdValue, const vt::FlexGrid& grdValueBand,
                        const vt::FlexGrid& grdValueMonth, const vt::FlexGrid* grdValueThreshold = nullptr,
                        const QString& strNote = {});

// The grid of the threshold chosen walk-forward (grdValueThreshold): a row a
// month with the threshold chosen on the months before it and what it bet
// that month ("選べず（買わず）" where no month bet before it).
void InitThresholdGrid(vt::FlexGrid& grd);
void FillThreshold(vt::FlexGrid& grd, const valuebet::Result& result);
void ClearThreshold(vt::FlexGrid& grd);

// The picture of a value run (the strategy's bankroll over the days, its
// 回収率 by odds band, noted as at final odds); an empty picture without one.
void FillChart(bankrollchart::BankrollChart& chart, const valuebet::Result* result);

}  // namespace valuegrids
