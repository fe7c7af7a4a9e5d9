/*
 * Fills four result grids from the tallies held in an AccountState and prints the same grids as a
 * text report. A grid is first laid out with labelled rows for the chosen view, then a Show
 * function fills it; where there are several rows, row r reads tally element r - 1. InitGrids has
 * to come first and layout before filling, because the grid's row count bounds the array index.
 * ResultValid ties the parts together: ShowResults sets it, ClearResult drops it, and while it is
 * set a change of view refills the grid at once.
 */
#include "analysis/accountgrids.h"

#include <algorithm>
#include <vector>

#include "analysis/yosowindow.h"
#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunctionDisplay.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"

using namespace Qt::StringLiterals;

namespace account {

namespace {

struct Column {
  QString caption;
  int width;  // twips
  int bytes;  // in the text report
};

// A grid of one header row (630 twips, centred) with these columns, data
// right-aligned, column 0 centred.
void LayOut(vt::FlexGrid& grd, const std::vector<Column>& cols, int fixedCols) {
  grd.SetRedraw(false);
  // Fixed columns drop to 0 first, so the new column count is not below the number of fixed ones,
  // whatever the grid held before.
  grd.SetFixedCols(0);
  grd.SetCols(static_cast<int>(cols.size()));
  grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetFixedCols(fixedCols);
  grd.SetRowHeight(0, 630);
  for (int c = 0; c < grd.Cols(); ++c) {
    const Column& col = cols[static_cast<size_t>(c)];
    grd.SetColWidth(c, col.width);
    grd.SetColData(c, col.bytes);
    grd.SetColAlignment(c, c == 0 ? vt::flexAlignCenterCenter : vt::flexAlignRightCenter);
    grd.SetTextMatrix(0, c, col.caption);
  }
  grd.Select(0, 0, 0, grd.Cols() - 1);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.Select(0, 0);
  grd.SetRedraw(true);
}

// The grid cut to its header row, then `rows` data rows labelled in column 0.
void SetRowLabels(vt::FlexGrid& grd, const QStringList& labels) {
  grd.SetRedraw(false);
  // Cutting to the header first throws the old data rows away with their contents; setting the new
  // count directly would keep figures of the former view in the rows both have.
  grd.SetRows(1);
  grd.SetRows(1 + static_cast<int>(labels.size()));
  for (int r = 0; r < labels.size(); ++r) grd.SetTextMatrix(r + 1, 0, labels[r]);
  grd.SetRedraw(true);
}

// Mean payout per winning ticket: 4,560 yen over 4 hits gives "1,140円". No hits give "0円" instead
// of a division by zero.
QString Average(qint64 lngPayout, qint32 lngHits) {
  return lngHits == 0 ? u"0円"_s : vt::Format(static_cast<double>(lngPayout) / lngHits, u"#,##0円"_s);
}

// "valid(   total)" with the total right-aligned in `width` characters.
QString CountOf(qint32 valid, qint32 total, int width) {
  return QString::number(valid) + u'(' + QString::number(total).rightJustified(width) + u')';
}

// The helper takes no row or column, so the cell is handed over by selecting it.
void PercentCell(vt::FlexGrid& grd, int row, int col, vt::OleColor color, qint32 count, qint32 total) {
  grd.Select(row, col);
  basFunction::SetPercentBarCell(grd, color, count, total);
}

// The base is a number of tickets. As a ticket stakes 100 yen, payout divided by tickets is
// already the percentage paid back: 7,500 yen on 100 tickets is 75%.
void RecoveryCell(vt::FlexGrid& grd, int row, int col, qint64 payout, qint32 base) {
  grd.Select(row, col);
  basFunction::SetRecoveryCell(grd, static_cast<double>(payout), base);
}

// Columns 5 to 7 are cumulative over the starts: 120 starts with 30, 24 and 18 boats in the first
// three places stand for 25%, 45% and 60%. Columns 10 and 12 are measured against the wheel's
// tickets instead.
void ShowSenshuRow(vt::FlexGrid& grd, int row, const SenshuShukei& s) {
  grd.SetTextMatrix(row, 1, QString::number(s.StartCount));
  // A group without starts shows its 0 and nothing else. The other cells are left untouched, not
  // blanked, so the row must be empty when this is called.
  if (s.StartCount == 0) return;
  grd.SetTextMatrix(row, 2, QString::number(s.FirstCount));
  grd.SetTextMatrix(row, 3, QString::number(s.SecondCount));
  grd.SetTextMatrix(row, 4, QString::number(s.ThirdCount));
  PercentCell(grd, row, 5, 0x66CCFF, s.FirstCount, s.StartCount);
  PercentCell(grd, row, 6, 0xFFCCCC, s.FirstCount + s.SecondCount, s.StartCount);
  PercentCell(grd, row, 7, 0xCCFF99, s.FirstCount + s.SecondCount + s.ThirdCount, s.StartCount);
  grd.SetTextMatrix(row, 8, QString::number(s.WheelCount));
  grd.SetTextMatrix(row, 9, QString::number(s.HitCount));
  PercentCell(grd, row, 10, 0xFF99CC, s.HitCount, s.WheelCount);
  grd.SetTextMatrix(row, 11, Average(s.Payout, s.HitCount));
  RecoveryCell(grd, row, 12, s.Payout, s.WheelCount);
}

// raceView switches columns 1 to 3 from tickets to races. Average payout and recovery rate stay
// per ticket in both cases, since stakes and payouts belong to tickets.
void ShowKenGroupRow(vt::FlexGrid& grd, int row, const FunakenShukei& s, bool raceView) {
  if (raceView) {
    grd.SetTextMatrix(row, 1, CountOf(s.ValidRaceCount, s.RaceCount, 6));
    if (s.ValidRaceCount == 0) return;
    grd.SetTextMatrix(row, 2, QString::number(s.HitRaceCount));
    PercentCell(grd, row, 3, 0x66FF99, s.HitRaceCount, s.ValidRaceCount);
  } else {
    grd.SetTextMatrix(row, 1, CountOf(s.ValidTicketCount, s.TicketCount, 6));
    if (s.ValidTicketCount == 0) return;
    grd.SetTextMatrix(row, 2, QString::number(s.HitTicketCount));
    PercentCell(grd, row, 3, 0xFF99CC, s.HitTicketCount, s.ValidTicketCount);
  }
  grd.SetTextMatrix(row, 4, Average(s.Payout, s.HitTicketCount));
  RecoveryCell(grd, row, 5, s.Payout, s.ValidTicketCount);
}

// Row order mirrors the tally arrays: 6 ranks, or the indexes 100 down to 1. Row 39 is labelled
// 101 - 39 = 62, matching ShisuShukei position 38.
void InitSenshuRows(AccountState& state) {
  vt::FlexGrid& grd = state.grdSenshu;
  QStringList labels;
  if (state.SenshuView == 0) {
    for (int r = 1; r <= 6; ++r) labels << basData::GetYosoMark(r) + u" ("_s + QString::number(r) + u"位)"_s;
  } else {
    for (int i = 1; i <= 100; ++i) labels << QString::number(101 - i).rightJustified(3);
  }
  SetRowLabels(grd, labels);
}

// The user method's rank patterns of a kind.
const basData::RankPatterns& UserRankPatterns(int intRensho) {
  // The order follows RenshoCode 1 to 5. The index is not checked here, so intRensho must be a
  // chosen kind and not 0.
  const basData::RankPatterns* const patterns[5] = {&basData::intUserExacta, &basData::intUserQuinella,
                                                    &basData::intUserQuinellaPlace, &basData::intUserTrifecta,
                                                    &basData::intUserTrio};
  return *patterns[intRensho - 1];
}

QStringList SlotLabels(int intRensho, bool blnChances) {
  QStringList labels;
  if (blnChances) {
    int rows = 0;
    if (basData::intChoice == 1 || basData::intChoice == 3) {
      rows = basData::intChoiceValue[static_cast<size_t>(intRensho - 1)];
    } else if (basData::intChoice == 2) {
      rows = 8;
    }
    // The clamp keeps a setting above 8 from making rows that ShowKenGroup would read past the end
    // of SlotShukei. A choice other than 1, 2 or 3 leaves no rows.
    for (int i = 1; i <= std::clamp(rows, 0, 8); ++i) labels << QString::number(i) + u"点目"_s;
  } else {
    // Rows up to the last pattern in use; a slot without one has no label.
    const basData::RankPatterns& patterns = UserRankPatterns(intRensho);
    for (int i = 1; i <= 8; ++i) {
      // An unused slot gets an empty label only once a later one is in use. With patterns 1 and 3
      // alone the labels are "1点目", "" and "3点目", so row 3 still shows slot 3.
      if (patterns[static_cast<size_t>(i - 1)] == 0) continue;
      while (labels.size() < i) labels << QString();
      labels[i - 1] = QString::number(i) + u"点目"_s;
    }
  }
  return labels;
}

void InitKenHaitoRows(AccountState& state) {
  QStringList labels;
  if (state.SelRensho != 0) {
    for (int b = 1; b <= Bands(state.SelRensho).payoutRows; ++b) labels << PayoutLabel(state.SelRensho, b);
  }
  SetRowLabels(state.grdKenHaito, labels);
}

// The rows must have been laid out for the current SenshuView: 100 index rows read against the 6
// ranks would run past the array.
void ShowSenshuResult(AccountState& state) {
  vt::FlexGrid& grd = state.grdSenshu;
  grd.SetRedraw(false);
  for (int r = 1; r < grd.Rows(); ++r) {
    const SenshuShukei& s = state.SenshuView == 0 ? state.tally.RankShukei[static_cast<size_t>(r - 1)]
                                                  : state.tally.ShisuShukei[static_cast<size_t>(r - 1)];
    ShowSenshuRow(grd, r, s);
  }
  grd.SetRedraw(true);
}

void ShowKenTotal(AccountState& state) {
  vt::FlexGrid& grd = state.grdKenTotal;
  grd.SetRedraw(false);
  // The one data row serves whichever kind is chosen and is not laid out anew, so the last kind's
  // figures are cleared first. With no kind chosen the row then stays blank.
  grd.Clear(vt::flexClearScrollable, vt::flexClearEverything);
  if (state.SelRensho != 0) {
    const FunakenShukei& s = state.tally.KindShukei[static_cast<size_t>(state.SelRensho - 1)];
    grd.SetTextMatrix(1, 0, CountOf(s.ValidRaceCount, s.RaceCount, 6));
    grd.SetTextMatrix(1, 1, CountOf(s.ValidTicketCount, s.TicketCount, 7));
    // A valid ticket implies a valid race, so this one test covers both denominators below.
    if (s.ValidTicketCount != 0) {
      grd.SetTextMatrix(1, 2, QString::number(s.HitRaceCount));
      grd.SetTextMatrix(1, 3, QString::number(s.HitTicketCount));
      PercentCell(grd, 1, 4, 0x66FF99, s.HitRaceCount, s.ValidRaceCount);
      PercentCell(grd, 1, 5, 0xFF99CC, s.HitTicketCount, s.ValidTicketCount);
      grd.SetTextMatrix(1, 6, Average(s.Payout, s.HitTicketCount));
      RecoveryCell(grd, 1, 7, s.Payout, s.ValidTicketCount);
    }
  }
  grd.SetRedraw(true);
}

void ShowKenGroup(AccountState& state) {
  if (state.SelRensho == 0) return;
  vt::FlexGrid& grd = state.grdKenGroup;
  const auto k = static_cast<size_t>(state.SelRensho - 1);
  grd.SetRedraw(false);
  for (int r = 1; r < grd.Rows(); ++r) {
    const auto i = static_cast<size_t>(r - 1);
    switch (state.KenGroupView) {
      case 0: ShowKenGroupRow(grd, r, state.tally.SlotShukei[k][i], false); break;
      case 1: ShowKenGroupRow(grd, r, state.tally.TicketBandShukei[k][i], false); break;
      default: ShowKenGroupRow(grd, r, state.tally.RaceBandShukei[k][i], true); break;
    }
  }
  grd.SetRedraw(true);
}

// Each hit ticket is counted in exactly one payout band, so the kind's hit tickets are the base
// and the shares down the column add up to 100%.
void ShowKenHaito(AccountState& state) {
  if (state.SelRensho == 0) return;
  vt::FlexGrid& grd = state.grdKenHaito;
  const auto k = static_cast<size_t>(state.SelRensho - 1);
  grd.SetRedraw(false);
  for (int r = 1; r < grd.Rows(); ++r) {
    grd.Select(r, 1);
    basFunction::SetCountPercentCell(grd, 0xFFAAFF,
                                     state.tally.PayoutBandCount[k][static_cast<size_t>(r - 1)],
                                     state.tally.KindShukei[k].HitTicketCount);
  }
  grd.SetRedraw(true);
}

// Blanks before each column in the report: none before column 0.
std::vector<int> Spacing(const vt::FlexGrid& grd) {
  std::vector<int> spacing(static_cast<size_t>(grd.Cols()), 1);
  spacing[0] = 0;
  return spacing;
}

}  // namespace

QStringList SenshuViews() { return {u"予想順位"_s, u"予想指数"_s}; }
QStringList KenGroupViews() { return {u"舟券予想順位"_s, u"舟券的中確率"_s, u"レース的中確率"_s}; }

void InitGrids(AccountState& state) {
  LayOut(state.grdSenshu,
         {{u"集計\r\nデータ"_s, 1140, 8},
          {u"出走\r\n回数"_s, 900, 6},
          {u"１着\r\n回数"_s, 900, 6},
          {u"２着\r\n回数"_s, 900, 6},
          {u"３着\r\n回数"_s, 900, 6},
          {u"１着率"_s, 900, 6},
          {u"２連率"_s, 900, 6},
          {u"３連率"_s, 900, 6},
          {u"総流し\r\n舟券数"_s, 1020, 7},
          {u"舟券\r\n的中数"_s, 900, 6},
          {u"舟券\r\n的中率"_s, 900, 6},
          {u"平均\r\n払戻金"_s, 1140, 8},
          {u"回収率"_s, 1140, 7}},
         1);
  // Column 0 holds counts here, not labels, so this grid has no fixed column and clearing the
  // scrollable part empties it as well.
  LayOut(state.grdKenTotal,
         {{u"有効レース数\r\n(予想レース数)"_s, 1860, 14},
          {u"有効舟券数\r\n(予想舟券数)"_s, 2100, 16},
          {u"レース\r\n的中数"_s, 900, 6},
          {u"舟券\r\n的中数"_s, 900, 6},
          {u"レース\r\n的中率"_s, 900, 6},
          {u"舟券\r\n的中率"_s, 900, 6},
          {u"平均\r\n払戻金"_s, 1140, 8},
          {u"回収率"_s, 1140, 7}},
         0);
  // LayOut leaves just the header; ShowKenTotal writes to row 1 without creating it.
  state.grdKenTotal.SetRows(2);
  // The three empty captions depend on KenGroupView and are written by InitKenGroupRows.
  LayOut(state.grdKenGroup,
         {{u"集計\r\nデータ"_s, 1380, 9},
          {QString(), 1860, 14},
          {QString(), 900, 6},
          {QString(), 900, 6},
          {u"平均\r\n払戻金"_s, 1140, 8},
          {u"回収率"_s, 1140, 7}},
         1);
  LayOut(state.grdKenHaito, {{u"払戻金区分"_s, 2100, 16}, {u"的中数 (比率)"_s, 1980, 15}}, 1);
  InitSenshuRows(state);
  InitKenGroupRows(state);
  InitKenHaitoRows(state);
}

void SelectSenshuView(AccountState& state, int intView) {
  state.SenshuView = intView;
  InitSenshuRows(state);
  if (state.ResultValid) ShowSenshuResult(state);
}

// SelRensho has to be set before the rows are laid out, as both Init functions and the three fills
// read it rather than the position.
void SelectFunaken(AccountState& state, int intPosition) {
  state.FunakenPosition = intPosition;
  state.SelRensho = yosowindow::RenshoOfPosition(intPosition);
  InitKenGroupRows(state);
  InitKenHaitoRows(state);
  if (state.ResultValid) {
    ShowKenTotal(state);
    ShowKenGroup(state);
    ShowKenHaito(state);
  }
}

void SelectKenGroupView(AccountState& state, int intView) {
  state.KenGroupView = intView;
  InitKenGroupRows(state);
  if (state.ResultValid) ShowKenGroup(state);
}

// The slot labels depend on blnChances and the choice settings, and ShowResults does not lay out
// rows. A change in either therefore calls for this function before the next fill.
void InitKenGroupRows(AccountState& state) {
  vt::FlexGrid& grd = state.grdKenGroup;
  const bool raceView = state.KenGroupView == 2;
  grd.SetTextMatrix(0, 1, raceView ? u"有効レース数\r\n(予想レース数)"_s : u"有効舟券数\r\n(予想舟券数)"_s);
  grd.SetTextMatrix(0, 2, raceView ? u"レース\r\n的中数"_s : u"舟券\r\n的中数"_s);
  grd.SetTextMatrix(0, 3, raceView ? u"レース\r\n的中率"_s : u"舟券\r\n的中率"_s);
  QStringList labels;
  if (state.SelRensho != 0) {
    const BandTable& b = Bands(state.SelRensho);
    switch (state.KenGroupView) {
      case 0: labels = SlotLabels(state.SelRensho, state.tally.blnChances); break;
      case 1:
        for (int d = 1; d <= b.ticketRows; ++d)
          labels << ProbabilityLabel(b.ticketFirst, b.ticketStep, b.ticketRows, d);
        break;
      default:
        // Race bands are 1.0 point wide for each kind, matching the fixed divisor in RaceBand.
        for (int d = 1; d <= b.raceRows; ++d) labels << ProbabilityLabel(b.raceFirst, 1.0, b.raceRows, d);
        break;
    }
  }
  SetRowLabels(grd, labels);
}

void ShowResults(AccountState& state) {
  ShowSenshuResult(state);
  ShowKenTotal(state);
  ShowKenGroup(state);
  ShowKenHaito(state);
  state.ResultValid = true;
}

void ClearResult(AccountState& state) {
  for (vt::FlexGrid* grd : {&state.grdKenTotal, &state.grdKenGroup, &state.grdKenHaito, &state.grdSenshu}) {
    grd->SetRedraw(false);
    // Only the scrollable part is cleared, so the fixed header row and label column keep their
    // text.
    grd->Clear(vt::flexClearScrollable, vt::flexClearEverything);
    grd->SetRedraw(true);
  }
  state.tally.Clear();
  state.ResultValid = false;
}

QString WinHitText(const WinShukei& win) {
  if (win.Races <= 0) return {};
  const auto percent = [&win](qint32 hits) -> QString {
    // Multiplying by 100.0 first makes the division floating point: 1,100 hits in 2,000 races give
    // "55.0%".
    return vt::Format(100.0 * hits / win.Races, u"0.0"_s) + u'%';
  };
  return u"１着的中　最有力艇 "_s + percent(win.LikeliestHits) + u"　予想指数の◎ "_s + percent(win.MarkHits) +
         u"（"_s + vt::Format(win.Races, u"#,##0"_s) + u"レース）"_s;
}

QString WinHitTip() {
  return u"最有力艇：１着の確率がいちばん高い艇（確率のない予想では予想順位１位の艇）。\n"
         u"予想指数の◎：予想指数（設定）で１位の艇。指数が２連対率や３連対率なら最有力艇と違うことがあります。"_s;
}

// Prints the grids themselves: selecting a view refills its grid, which is then written out. This
// relies on ResultValid, since without it the Select functions lay out rows but fill in no
// figures.
void WriteAccountResults(vt::TextFileWriter& file, AccountState& state) {
  const int senshuView = state.SenshuView;
  const int funaken = state.FunakenPosition;
  const int kenGroupView = state.KenGroupView;

  file.Print(u"□ レース予想 □"_s);
  if (const QString win = WinHitText(state.tally.Win); !win.isEmpty()) file.Print(win);
  const QStringList senshu = SenshuViews();
  for (int v = 0; v < senshu.size(); ++v) {
    SelectSenshuView(state, v);
    if (v > 0) file.Print();
    file.Print(u"《 "_s + senshu[v] + u" 》"_s);
    basDataSave::WriteGridText(file, state.grdSenshu, Spacing(state.grdSenshu));
  }
  SelectSenshuView(state, senshuView);

  file.Print();
  file.Print(u"□ 舟券予想 □"_s);
  const QStringList kinds = yosowindow::FunakenItems();
  for (int p = 0; p < kinds.size(); ++p) {
    SelectFunaken(state, p);
    if (p > 0) file.Print();
    file.Print(u"《 "_s + kinds[p] + u" 》"_s);
    basDataSave::WriteGridText(file, state.grdKenTotal, Spacing(state.grdKenTotal));
    for (int v = 0; v < KenGroupViews().size(); ++v) {
      SelectKenGroupView(state, v);
      file.Print();
      basDataSave::WriteGridText(file, state.grdKenGroup, Spacing(state.grdKenGroup));
    }
    file.Print();
    basDataSave::WriteGridText(file, state.grdKenHaito, Spacing(state.grdKenHaito));
  }
  // KenGroupView is put back by plain assignment because SelectFunaken lays out and refills the
  // breakdown anyway. It has to come first, so that this happens in the restored view.
  state.KenGroupView = kenGroupView;
  SelectFunaken(state, funaken);
}

}  // namespace account
