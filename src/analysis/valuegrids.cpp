/*
 * Turns the result of a value-betting back-test into grid texts, notes, report lines and chart
 * series. The init functions set columns, headings and row labels once; after that each fill
 * empties its grid and writes the new run by row position, so labels, cells and band rows have to
 * stay in the same order. The text report is then read back from the grids, where a blank value
 * cell means nothing to report. The notes and the chart read the result directly, and repeat that
 * returns at final odds look better than what could be had.
 */
#include "analysis/valuegrids.h"

#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace valuegrids {

namespace {

struct Column {
  QString caption;
  int width;  // twips
};

// Leaves the grid with its heading row alone; data rows are added afterwards with SetRows.
void LayOut(vt::FlexGrid& grd, const std::vector<Column>& cols) {
  grd.SetRedraw(false);
  // The fixed column is given up before the column count changes and taken back once the new count
  // stands, so the fixed columns never outnumber the columns there are.
  grd.SetFixedCols(0);
  grd.SetCols(static_cast<int>(cols.size()));
  grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetFixedCols(1);
  for (int c = 0; c < grd.Cols(); ++c) {
    grd.SetColWidth(c, cols[static_cast<size_t>(c)].width);
    grd.SetColAlignment(c, c == 0 ? vt::flexAlignLeftCenter : vt::flexAlignRightCenter);
    grd.SetTextMatrix(0, c, cols[static_cast<size_t>(c)].caption);
  }
  // The alignment call works on the selection, so the heading row is selected to centre it and the
  // selection is then shrunk back to one cell.
  grd.Select(0, 0, 0, grd.Cols() - 1);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.Select(0, 0);
  grd.SetRedraw(true);
}

QString Yen(qint64 yen) { return vt::Format(static_cast<double>(yen), u"#,##0円"_s); }
QString Count(qint64 n) { return vt::Format(static_cast<double>(n), u"#,##0"_s); }
// Takes a ratio, not a percentage: 0.8123 becomes "81.2%".
QString Percent(double r) { return vt::Format(100 * r, u"0.0"_s) + u'%'; }
QString LogLikelihood(double x) { return vt::Format(x, u"0.0000"_s); }
// At least one decimal and at most four: 1 shows as "1.0", 1.25 as "1.25".
QString Threshold(double x) { return vt::Format(x, u"0.0###"_s); }

// `rows` counts data rows without the heading. Going down to the heading row first drops the old
// rows, so the new ones start blank; FillThreshold relies on this for the cells it skips.
void SetRows(vt::FlexGrid& grd, int rows) {
  grd.SetRows(1);
  grd.SetRows(1 + rows);
}

}  // namespace

// The header's extern declaration has to be seen before this line: a const at namespace scope
// would otherwise be private to this source file.
const QString kHowOddsAreStored =
    u"最終オッズは、オッズ画面で締切後のオッズを表示したときや、「公式データのダウンロード」で最終オッズを"
    u"ダウンロードしたときに保存されます。"_s;

// The order is a contract with Fill, which writes by position: rows 1 to 14 are the strategy's
// figures, 15 to 17 the live odds, 18 to 20 the log likelihoods. A label added or moved here needs
// the same change there.
QStringList FigureLabels() {
  return {u"対象レース数"_s,
          u"購入レース数"_s,
          u"購入点数"_s,
          u"的中点数"_s,
          u"購入金額"_s,
          u"払戻金額"_s,
          u"回収率（最終オッズ）"_s,
          u"回収率の95%区間"_s,
          u"回収率（期待値を前向き選択）"_s,
          u"最良の期待値（同じレース）"_s,
          u"最大ドローダウン"_s,
          u"最長連敗"_s,
          u"最終資金"_s,
          u"資金が尽きた日"_s,
          u"直前オッズ対象レース"_s,
          u"回収率（直前オッズ）"_s,
          u"回収率（締切オッズ）"_s,
          u"対数尤度（予想）"_s,
          u"対数尤度（市場）"_s,
          u"対数尤度（予想＋市場）"_s};
}

void InitGrids(vt::FlexGrid& grdValue, vt::FlexGrid& grdValueBand, vt::FlexGrid& grdValueMonth) {
  LayOut(grdValue, {{u"項目"_s, 3000}, {u"値"_s, 2000}});
  const QStringList labels = FigureLabels();
  SetRows(grdValue, static_cast<int>(labels.size()));
  for (int r = 0; r < labels.size(); ++r) grdValue.SetTextMatrix(r + 1, 0, labels[r]);
  LayOut(grdValueBand, {{u"オッズ帯"_s, 1200},
                        {u"購入点数"_s, 950},
                        {u"的中点数"_s, 950},
                        {u"購入金額"_s, 1400},
                        {u"払戻金額"_s, 1400},
                        {u"回収率"_s, 900}});
  SetRows(grdValueBand, static_cast<int>(valuebet::kBandFloors.size()));
  for (size_t b = 0; b < valuebet::kBandFloors.size(); ++b) {
    const double lo = valuebet::kBandFloors[b];
    // A band ends where the next one starts, and 0 marks the last band, which has no upper end.
    // Floors of 1 and 10, for instance, would give "1～10倍" and "10倍～".
    const double hi = b + 1 < valuebet::kBandFloors.size() ? valuebet::kBandFloors[b + 1] : 0;
    grdValueBand.SetTextMatrix(static_cast<int>(b) + 1, 0,
                               hi > 0 ? u"%1～%2倍"_s.arg(lo).arg(hi) : u"%1倍～"_s.arg(lo));
  }
  LayOut(grdValueMonth, {{u"予想した月"_s, 1100},
                         {u"学習期間"_s, 2400},
                         {u"学習レース数"_s, 1100},
                         {u"予想の重み"_s, 1500},
                         {u"市場の重み"_s, 1500}});
}

int MinimumWidth(const vt::FlexGrid& grd, int intScrollBar) {
  int twips = 0;
  // The widths are summed in twips and converted once, so that rounding does not add up over the
  // columns.
  for (int c = 0; c < grd.Cols(); ++c) twips += grd.ColWidth(c);
  return vt::TwipsToPixels(twips) + intScrollBar + 2 * grd.frameWidth();
}

void Clear(vt::FlexGrid& grdValue, vt::FlexGrid& grdValueBand, vt::FlexGrid& grdValueMonth) {
  for (int r = 1; r < grdValue.Rows(); ++r) grdValue.SetTextMatrix(r, 1, QString());
  for (int r = 1; r < grdValueBand.Rows(); ++r) {
    for (int c = 1; c < grdValueBand.Cols(); ++c) grdValueBand.SetTextMatrix(r, c, QString());
  }
  // The months differ from run to run, so their rows go altogether, while the two grids above keep
  // their rows and labels.
  SetRows(grdValueMonth, 0);
}

void Fill(vt::FlexGrid& grdValue, vt::FlexGrid& grdValueBand, vt::FlexGrid& grdValueMonth,
          const valuebet::Result& result, bool blnValue) {
  // Several cells below are written on a condition; without this they would keep the figures of
  // the run before.
  Clear(grdValue, grdValueBand, grdValueMonth);
  const valuebet::Figures& f = result.figures;
  // The threshold chosen on the months before each month, and the best of
  // the candidates over the whole period (chosen on the same races).
  const valuebet::ThresholdFigures& wf = result.thresholds;
  if (blnValue) {
    // In the order of FigureLabels. A figure that needs a bet reads 購入なし when it has no value,
    // whereas the day the money ran out stays blank, which also keeps its row out of the report.
    const QStringList cells = {
        Count(f.races),
        Count(f.betRaces),
        Count(f.bets),
        Count(f.hits),
        Yen(f.stake),
        Yen(f.payout),
        f.ret ? Percent(*f.ret) : u"購入なし"_s,
        f.ciLo && f.ciHi ? Percent(*f.ciLo) + u" ～ "_s + Percent(*f.ciHi) : u"購入なし"_s,
        wf.Return() ? Percent(*wf.Return()) : u"購入なし"_s,
        wf.bestThreshold ? Threshold(*wf.bestThreshold) + u"（"_s + Percent(wf.bestReturn.value()) + u"）"_s
                         : u"購入なし"_s,
        Yen(f.maxDrawdown),
        Count(f.longestLosingRun),
        Yen(f.finalBankroll),
        f.datBroke ? vt::FormatDate(*f.datBroke, u"yyyy/mm/dd"_s) : QString()};
    for (int r = 0; r < cells.size(); ++r) grdValue.SetTextMatrix(r + 1, 1, cells[r]);
    // The same bets where the odds window kept the last live odds: final
    // odds overstate what could be had, by the difference of the two.
    if (result.live.Bets > 0) {
      // The row after the figures above: 14 cells make this row 15, the first of the three live
      // odds labels.
      const int first = static_cast<int>(cells.size()) + 1;
      grdValue.SetTextMatrix(first, 1, Count(result.live.Races));
      grdValue.SetTextMatrix(first + 1, 1, Percent(result.live.ReturnLive().value()));
      grdValue.SetTextMatrix(first + 2, 1, Percent(result.live.ReturnFinal().value()));
    }
    // Bounded by the grid's rows as well, since those were made from kBandFloors and not from this
    // result.
    for (size_t b = 0; b < f.bands.size() && static_cast<int>(b) + 1 < grdValueBand.Rows(); ++b) {
      const valuebet::BandRow& row = f.bands[b];
      const int r = static_cast<int>(b) + 1;
      grdValueBand.SetTextMatrix(r, 1, Count(row.bets));
      grdValueBand.SetTextMatrix(r, 2, Count(row.hits));
      grdValueBand.SetTextMatrix(r, 3, Yen(row.stake));
      grdValueBand.SetTextMatrix(r, 4, Yen(row.payout));
      // A band without a return keeps a blank cell instead of a misleading 0.0%.
      const std::optional<double> ret = row.Return();
      grdValueBand.SetTextMatrix(r, 5, ret ? Percent(*ret) : QString());
    }
  }
  if (result.likelihood.races > 0) {
    // Counted from the end of the labels: 20 labels give row 18, with 19 and 20 after it. This
    // stands outside the test of blnValue because the likelihoods do not depend on bets.
    const int first = static_cast<int>(FigureLabels().size()) - 2;
    grdValue.SetTextMatrix(first, 1, LogLikelihood(result.likelihood.prediction));
    grdValue.SetTextMatrix(first + 1, 1, LogLikelihood(result.likelihood.market));
    grdValue.SetTextMatrix(first + 2, 1, LogLikelihood(result.likelihood.combined));
  }
  SetRows(grdValueMonth, static_cast<int>(result.months.size()));
  for (size_t m = 0; m < result.months.size(); ++m) {
    const combined::Month& month = result.months[m];
    const int r = static_cast<int>(m) + 1;
    grdValueMonth.SetTextMatrix(r, 0, vt::FormatDate(month.datFrom, u"yyyy/mm"_s));
    grdValueMonth.SetTextMatrix(r, 1,
                                vt::FormatDate(month.fitFrom, u"yyyy/mm/dd"_s) + u"～"_s +
                                    vt::FormatDate(month.fitTo, u"yyyy/mm/dd"_s));
    grdValueMonth.SetTextMatrix(r, 2, Count(month.races));
    // The weights of first, second and third place.
    for (int side = 0; side < 2; ++side) {
      // Side 0 is the prediction's weights in column 3, side 1 the market's in column 4, each
      // joined into one cell such as "0.80・0.60・0.50".
      QStringList w;
      if (month.weights) {
        for (const combined::StageWeights& stage : month.weights->stage)
          w << vt::Format(side == 0 ? stage.prediction : stage.market, u"0.00"_s);
      }
      grdValueMonth.SetTextMatrix(r, 3 + side, month.weights ? w.join(u'・') : u"学習せず"_s);
    }
  }
}

QString NoBetReason(const valuebet::Result& result) {
  if (result.figures.bets > 0) return {};
  // Tested before the general message, which would otherwise blame the threshold when there were
  // no odds to compare with it.
  if (result.racesWithOdds == 0) {
    return u"期間の予想した%1レースには、最終オッズが保存されていません。"_s.arg(Count(result.racesTested)) +
           kHowOddsAreStored;
  }
  return u"最終オッズのある%1レースに、選んだ勝式で期待値が基準以上の買い目はありませんでした。"_s.arg(
      Count(result.racesWithOdds));
}

QString FinalOddsNote(const valuebet::Result& result) {
  if (result.figures.stake <= 0) return NoBetReason(result);
  QString note =
      u"※回収率は最終オッズによるものです。締切間際の投票でオッズは下がるため、実際に買えるオッズでの回収率はこれより低くなります。"_s;
  const account::LiveOddsReturn& live = result.live;
  // The arguments go in with a single arg() call, which replaces them in one pass, so the percent
  // signs inside the inserted texts cannot be taken for place markers.
  if (live.Bets > 0) {
    note += u"直前オッズを保存した%1レースでは、直前オッズで%2（最終オッズで%3）です。"_s.arg(
        Count(live.Races), Percent(live.ReturnLive().value()), Percent(live.ReturnFinal().value()));
  }
  return note;
}

QStringList ReportLines(const vt::FlexGrid& grdValue, const vt::FlexGrid& grdValueBand,
                        const vt::FlexGrid& grdValueMonth, const vt::FlexGrid* grdValueThreshold,
                        const QString& strNote) {
  QStringList lines{u"□ 期待値買い □"_s};
  for (int r = 1; r < grdValue.Rows(); ++r) {
    // Rows left blank by Fill are dropped here, so the report needs no knowledge of which parts
    // were run.
    if (!grdValue.TextMatrix(r, 1).isEmpty())
      lines << grdValue.TextMatrix(r, 0) + u"　"_s + grdValue.TextMatrix(r, 1);
  }
  if (!strNote.isEmpty()) lines << strNote;
  for (const vt::FlexGrid* grd : {&grdValueBand, grdValueThreshold, &grdValueMonth}) {
    // Cell (1, 1) tells whether a grid was filled: the fills write it for every row they fill,
    // even as "0" or 選べず. The row count is checked first, as a grid of headings has no row 1.
    if (grd == nullptr || grd->Rows() < 2 || grd->TextMatrix(1, 1).isEmpty()) continue;
    // Starts at row 0 so that the headings are printed above the figures.
    for (int r = 0; r < grd->Rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < grd->Cols(); ++c) cells << grd->TextMatrix(r, c);
      lines << cells.join(u"　"_s);
    }
  }
  return lines;
}

// Apart from InitGrids and Fill, which do not touch this grid; a window that shows it calls these
// three functions as well.
void InitThresholdGrid(vt::FlexGrid& grd) {
  LayOut(grd, {{u"月"_s, 900},
               {u"選んだ期待値"_s, 1700},
               {u"購入点数"_s, 950},
               {u"的中点数"_s, 950},
               {u"購入金額"_s, 1400},
               {u"払戻金額"_s, 1400},
               {u"回収率"_s, 900}});
}

void ClearThreshold(vt::FlexGrid& grd) { SetRows(grd, 0); }

void FillThreshold(vt::FlexGrid& grd, const valuebet::Result& result) {
  const valuebet::ThresholdFigures& wf = result.thresholds;
  SetRows(grd, static_cast<int>(wf.months.size()));
  for (size_t m = 0; m < wf.months.size(); ++m) {
    const valuebet::ThresholdMonth& month = wf.months[m];
    const int r = static_cast<int>(m) + 1;
    grd.SetTextMatrix(r, 0, vt::FormatDate(month.datFrom, u"yyyy/mm"_s));
    if (!month.threshold) {
      // No month bet before it: nothing to choose by.
      grd.SetTextMatrix(r, 1, u"選べず（買わず）"_s);
      continue;
    }
    grd.SetTextMatrix(r, 1, Threshold(*month.threshold));
    grd.SetTextMatrix(r, 2, Count(month.bets));
    grd.SetTextMatrix(r, 3, Count(month.hits));
    grd.SetTextMatrix(r, 4, Yen(month.stake));
    grd.SetTextMatrix(r, 5, Yen(month.payout));
    // Without a stake there is nothing to divide by and the cell stays blank. The casts keep the
    // fraction: a payout of 8,000 on 10,000 gives 80.0%, where integer division would give 0.
    grd.SetTextMatrix(r, 6,
                      month.stake > 0
                          ? Percent(static_cast<double>(month.payout) / static_cast<double>(month.stake))
                          : QString());
  }
}

// A null result, or one without bets, leaves the series and bands empty.
void FillChart(bankrollchart::BankrollChart& chart, const valuebet::Result* result) {
  std::vector<bankrollchart::BankrollSeries> series;
  std::vector<bankrollchart::OddsBandFigure> bands;
  if (result != nullptr && result->figures.bets > 0) {
    bankrollchart::BankrollSeries line{u"期待値買い"_s, {}};
    for (const valuebet::DayRow& d : result->figures.days)
      line.days.push_back({d.datDay, d.stake, d.payout, d.bankroll});
    // The bankroll before the first day: its end less what the day paid
    // back, plus what it staked.
    if (!line.days.empty()) {
      const bankrollchart::BankrollDay& first = line.days.front();
      // A first day that ends at 98,000 after staking 5,000 and paying back 3,000 started from
      // 98,000 - 3,000 + 5,000 = 100,000.
      line.start = first.bankroll - first.payout + first.stake;
    }
    series.push_back(std::move(line));
    for (const valuebet::BandRow& b : result->figures.bands) bands.push_back({b.label, b.stake, b.payout});
  }
  // Handed over even when empty, so that the picture of an earlier run does not stay.
  chart.SetBankroll(series);
  chart.SetBands(bands);
  // The bands' 回収率 are at final odds, which overstate what could be had.
  QString note;
  if (!bands.empty()) {
    note = u"最終オッズによる回収率：実際に買えるオッズではこれより低くなります"_s;
    // Bands are gathered from a result that is not null, so it can be read here without another
    // test.
    if (result->live.Bets > 0)
      note += u"（直前オッズでは全体で%1）"_s.arg(Percent(result->live.ReturnLive().value()));
  }
  chart.SetBandNote(note);
  // NoBetReason is empty for a run that bet, so a reason is passed just when a run has nothing to
  // draw.
  chart.SetEmptyReason(result != nullptr ? NoBetReason(*result) : QString());
}

}  // namespace valuegrids
