/*
 * Lays out the result grid for each family of analysis items and writes the tallied figures into
 * it. A layout function fixes rows, columns, captions and export widths; later an Analyze function
 * hands the result of its Tally function straight to a Show function. The two halves share no row
 * map: a Show function relies on its tally having the same rows in the same order as the layout,
 * so a change to one side must be made on the other. Coloured cells are written through
 * basFunction helpers that take no position, which is why a Select comes before them.
 */
#include "analysis/analyzegrids.h"

#include <algorithm>
#include <array>

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

// ---- Cross tables ----

namespace {

constexpr vt::OleColor kCrossColor = 0xFFAAFF;

// The 0 is the digit placeholder of vt::Format, so Format(3, kCourse) gives "3ｺｰｽ".
const QString kCourse = u"0ｺｰｽ"_s;
const QString kTeiban = u"0号艇"_s;

}  // namespace

// Rows are the header, the data rows and one total row: 8 for most items, 10 for item 9 with its
// eight techniques. The caption column is fixed, so data cells start at row 1, column 1, and the
// Show functions can use boat, course or place numbers as grid positions directly.
void InitCrossGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  const qint16 item = state.DataNumber;
  // A column for the row totals is laid out just for items 8 and 9, whose shares are taken of the
  // grand total; a share within a column gives no meaningful sum across a row.
  const bool total = item == 8 || item == 9;
  const int dataRows = item == 9 ? 8 : 6;
  grd.SetRows(dataRows + 2);
  grd.SetCols(total ? 8 : 7);
  grd.SetFixedCols(1);
  for (int r = 0; r < grd.Rows(); ++r) grd.SetRowHeight(r, 630);
  for (int c = 0; c < grd.Cols(); ++c) {
    grd.SetColWidth(c, 900);
    grd.SetColData(c, 6);
    // This appends, where the other layouts assign the whole list, so ColumnSpacing has to be
    // empty on entry or the entries no longer line up with the columns.
    state.ColumnSpacing.push_back(c == 0 ? 0 : 1);
  }
  // The captions of item 9 are names rather than a digit with a suffix, so column 0 gets more room
  // on screen and in the export.
  if (item == 9) {
    grd.SetColWidth(0, 1260);
    grd.SetColData(0, 10);
  }

  QString rowFormat, colFormat, rowLead, colLead;
  switch (item) {
    case 1:
      rowFormat = u"0着"_s;
      colFormat = kCourse;
      break;
    case 5:
      rowFormat = kCourse;
      colFormat = kTeiban;
      break;
    case 6:
      rowFormat = kTeiban;
      colFormat = kCourse;
      break;
    case 7:
    case 8:
      // The two leads make two-line captions: row 3 reads "2着" over "3ｺｰｽ" and column 1 reads "1着"
      // over "1ｺｰｽ". The winner's course runs across, the runner-up's runs down.
      rowFormat = colFormat = kCourse;
      rowLead = u"2着\r\n"_s;
      colLead = u"1着\r\n"_s;
      break;
    default:  // 9
      // rowFormat stays empty here because the row captions below come from GetKimariteName
      // instead.
      colFormat = kCourse;
      break;
  }
  for (int c = 1; c <= 6; ++c) grd.SetTextMatrix(0, c, colLead + vt::Format(c, colFormat));
  for (int r = 1; r <= dataRows; ++r) {
    // Item 9: the techniques 1 .. 7, then 0 (不明).
    grd.SetTextMatrix(r, 0, item == 9 ? basData::GetKimariteName(r % 8) : rowLead + vt::Format(r, rowFormat));
  }
  if (total) grd.SetTextMatrix(0, 7, u"合計"_s);
  grd.SetTextMatrix(dataRows + 1, 0, u"合計"_s);
}

void AnalyzeCourseChakujun(AnalyzeState& state) { ShowCrossResult(state, TallyCourseChakujun(state)); }

void AnalyzeTeibanCourse(AnalyzeState& state) { ShowCrossResult(state, TallyTeibanCourse(state)); }

// Both items count the same pairs of courses and differ in the denominator alone: item 7 divides
// by the column's total, item 8 by the grand total.
void AnalyzeNichakuCourse(AnalyzeState& state) {
  const CrossCounts counts = TallyNichakuCourse(state);
  if (state.DataNumber == 7) {
    ShowCrossResult(state, counts);
  } else {
    ShowCrossTotalResult(state, counts);
  }
}

void AnalyzeKimarite(AnalyzeState& state) { ShowCrossTotalResult(state, TallyKimarite(state)); }

// Each column is a distribution of its own: with 30 of 120 in column 2, the cell shows 30 and its
// share of 120. The totals must be complete before the first cell is written, hence the separate
// loop ahead of the drawing.
void ShowCrossResult(AnalyzeState& state, const CrossCounts& counts) {
  vt::FlexGrid& grd = state.grdResult;
  std::array<qint32, 7> total{};
  for (int c = 1; c <= 6; ++c) {
    for (int r = 1; r <= 6; ++r) total[c] += counts[CrossEntry(r, c)];
  }
  grd.SetRedraw(false);
  // Row 7 is the total row. It passes the column total as both count and denominator and takes the
  // grid's own background instead of the bar colour. As c ends at 6, the r == c test for item 7
  // cannot skip it.
  for (int r = 1; r <= 7; ++r) {
    for (int c = 1; c <= 6; ++c) {
      // A boat is never first and second: item 7 leaves those cells empty.
      if (state.DataNumber == 7 && r == c) continue;
      // The helper writes to the selected cell, so the selection must move before every call.
      grd.Select(r, c);
      basFunction::SetCountOverPercentCell(grd, r <= 6 ? kCrossColor : grd.BackColor(),
                                           r <= 6 ? counts[CrossEntry(r, c)] : total[c], total[c]);
    }
  }
  grd.SetRedraw(true);
}

void ShowCrossTotalResult(AnalyzeState& state, const CrossCounts& counts) {
  vt::FlexGrid& grd = state.grdResult;
  // The number of data rows is read back from the layout: 10 - 2 = 8 for item 9, 8 - 2 = 6 for
  // item 8. rowTotal has room for index 8, the most that InitCrossGrid lays out.
  const int dataRows = grd.Rows() - 2;
  std::array<qint32, 9> rowTotal{};
  std::array<qint32, 7> colTotal{};
  qint32 all = 0;
  for (int r = 1; r <= dataRows; ++r) {
    for (int c = 1; c <= 6; ++c) {
      const qint32 n = counts[CrossEntry(r, c)];
      rowTotal[r] += n;
      colTotal[c] += n;
      all += n;
    }
  }
  grd.SetRedraw(false);
  for (int r = 1; r <= dataRows + 1; ++r) {
    for (int c = 1; c <= 7; ++c) {
      const bool totalRow = r == dataRows + 1, totalCol = c == 7;
      // Item 8 leaves the diagonal empty. The test for the total row is needed because that row is
      // number 7 and the total column is 7 too: without it the grand total in the corner would be
      // skipped as a diagonal cell.
      if (state.DataNumber == 8 && r == c && !totalRow) continue;
      qint32 value;
      // The corner belongs to both the total row and the total column, so it has to be tested
      // first; otherwise it would read colTotal[7], one past the end of that array.
      if (totalRow && totalCol) {
        value = all;
      } else if (totalRow) {
        value = colTotal[c];
      } else if (totalCol) {
        value = rowTotal[r];
      } else {
        value = counts[CrossEntry(r, c)];
      }
      grd.Select(r, c);
      // Row and column totals are also shares of the grand total, so they keep the bar colour; the
      // corner alone is drawn plain.
      basFunction::SetCountOverPercentCell(grd, totalRow && totalCol ? grd.BackColor() : kCrossColor, value,
                                           all);
    }
  }
  grd.SetRedraw(true);
}

// ---- Data items ----

namespace {

// The items whose "不定値" row starts hidden.
bool HidesUndefined(qint16 item) {
  // SetDataRows hides the row at layout and ShowDataResult reveals it once the tally has starts in
  // it. The other data items show it from the beginning.
  return item == 2 || item == 3 || item == 4 || item == 170 || item == 171 || item == 172;
}

// The three arrays below run in parallel by column, and ShowDataResult writes to fixed column
// numbers 1 to 12. A new or moved column has to be changed in all of these places.
constexpr int kDataCols = 13;
constexpr int kDataWidths[kDataCols] = {1380, 1020, 900, 900, 900, 900, 900, 900, 1020, 900, 900, 1140, 1140};
constexpr int kDataBytes[kDataCols] = {10, 7, 6, 6, 6, 6, 6, 6, 7, 6, 6, 8, 7};
constexpr const char16_t* kDataHeaders[kDataCols] = {
    nullptr,           u"出走\r\n回数",   u"１着\r\n回数", u"２着\r\n回数",     u"３着\r\n回数",
    u"１着率",         u"２連率",         u"３連率",       u"総流し\r\n舟券数", u"舟券\r\n的中数",
    u"舟券\r\n的中率", u"平均\r\n払戻金", u"回収率",
};

constexpr vt::OleColor kFirstColor = 0x66CCFF;
constexpr vt::OleColor kTopTwoColor = 0xFFCCCC;
constexpr vt::OleColor kTopThreeColor = 0xCCFF99;

}  // namespace

// The columns are made first because the grid arrives without any, and SetDataKubun at the end
// writes its labels into column 0.
void InitDataGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  grd.SetCols(kDataCols);
  grd.SetFixedCols(1);
  state.ColumnSpacing.assign(kDataCols, 1);
  state.ColumnSpacing[0] = 0;
  for (int c = 0; c < kDataCols; ++c) {
    grd.SetColWidth(c, kDataWidths[c]);
    grd.SetColData(c, kDataBytes[c]);
    // Column 0 has no header here: its top cell is the corner that InitResultGrid fills
    // afterwards.
    if (kDataHeaders[c] != nullptr) grd.SetTextMatrix(0, c, QString::fromUtf16(kDataHeaders[c]));
  }
  SetDataKubun(state);
}

void SetDataKubun(AnalyzeState& state) {
  const DataKubun& kubun = GetDataKubun(state.DataNumber);
  SetDataRows(state, kubun);
  // This has to follow SetDataRows, which writes a label from the bucket table into the same cell.
  // kubun.Rows is the last real bucket; the "不定値" row comes after it.
  if (state.DataNumber == 3) state.grdResult.SetTextMatrix(kubun.Rows, 0, u"0.00 ～ "_s);
}

// The grid gets the header, one row per bucket and the "不定値" row. With 5 buckets that is 7 rows:
// buckets in rows 1 to 5, undefined values in row 6.
void SetDataRows(AnalyzeState& state, const DataKubun& kubun) {
  vt::FlexGrid& grd = state.grdResult;
  grd.SetRows(kubun.Rows + 2);
  for (int r = 1; r <= kubun.Rows; ++r) grd.SetTextMatrix(r, 0, DataLabel(kubun, r));
  const int undefined = kubun.Rows + 1;
  if (HidesUndefined(state.DataNumber)) grd.SetRowHidden(undefined, true);
  grd.SetTextMatrix(undefined, 0, u"不定値"_s);
}

void AnalyzeData(AnalyzeState& state) { ShowDataResult(state, TallyData(state)); }

// A tally index is also the grid row, so the vector must be as long as the grid has rows for its
// last entry to fall on the "不定値" row.
void ShowDataResult(AnalyzeState& state, const std::vector<DataShukei>& tally) {
  vt::FlexGrid& grd = state.grdResult;
  const int rows = static_cast<int>(tally.size());
  grd.SetRedraw(false);
  for (int r = 1; r < rows; ++r) {
    const DataShukei& t = tally[static_cast<size_t>(r)];
    grd.SetTextMatrix(r, 1, QString::number(t.Starts));
    // Without starts there is nothing to divide by: the row shows 0 in column 1 and its other
    // cells stay as they were.
    if (t.Starts == 0) continue;
    grd.SetTextMatrix(r, 2, QString::number(t.First));
    grd.SetTextMatrix(r, 3, QString::number(t.Second));
    grd.SetTextMatrix(r, 4, QString::number(t.Third));
    grd.Select(r, 5);
    // The three bars are cumulative. With 10 starts, 2 firsts, 3 seconds and 1 third they stand at
    // 20, 50 and 60 percent.
    basFunction::SetPercentBarCell(grd, kFirstColor, t.First, t.Starts);
    grd.Select(r, 6);
    basFunction::SetPercentBarCell(grd, kTopTwoColor, t.First + t.Second, t.Starts);
    grd.Select(r, 7);
    basFunction::SetPercentBarCell(grd, kTopThreeColor, t.First + t.Second + t.Third, t.Starts);
    grd.SetTextMatrix(r, 8, QString::number(t.Tickets));
    SetHitCells(grd, r, 9, t.Tickets, t.Hits, t.Payout);
  }
  // The last entry holds the undefined values. Its row may have been hidden at layout and must
  // appear as soon as something was counted there. The size test keeps the index valid for a tally
  // with no data rows.
  if (rows >= 2 && tally[static_cast<size_t>(rows - 1)].Starts > 0) grd.SetRowHidden(rows - 1, false);
  grd.SetRedraw(true);
}

// ---- Payout distributions ----

namespace {

constexpr vt::OleColor kPayoutColor = 0xFFAAFF;

}  // namespace

void InitHaraimodoshiGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  const int bands = HaraimodoshiBands(state.DataNumber);
  // An item without payout bands is refused with an error, before a grid of just a header and a
  // total could be laid out.
  if (bands == 0) vt::RaiseSubscript();
  grd.SetRows(bands + 2);
  grd.SetCols(3);
  grd.SetFixedCols(1);
  constexpr int kWidths[] = {2100, 2100, 1260};
  constexpr int kBytes[] = {16, 16, 9};
  for (int c = 0; c < 3; ++c) {
    grd.SetColWidth(c, kWidths[c]);
    grd.SetColData(c, kBytes[c]);
  }
  state.ColumnSpacing = {0, 1, 1};
  grd.SetTextMatrix(0, 1, u"回数 (比率)"_s);
  grd.SetTextMatrix(0, 2, u"平均\r\n払戻金"_s);
  for (int b = 1; b <= bands; ++b) grd.SetTextMatrix(b, 0, HaraimodoshiLabel(state.DataNumber, b));
  grd.SetTextMatrix(bands + 1, 0, u"合　計"_s);
}

void AnalyzeHaraimodoshi(AnalyzeState& state) { ShowHaraimodoshiResult(state, TallyHaraimodoshi(state)); }

// The shares need the sum over all bands, so a first pass totals them. The drawing loop then goes
// one step past the last band and uses that extra row for the total: with 8 bands, rows 1 to 8
// read the vector and row 9 reads `total`.
void ShowHaraimodoshiResult(AnalyzeState& state, const std::vector<HaraimodoshiShukei>& bands) {
  vt::FlexGrid& grd = state.grdResult;
  const int last = static_cast<int>(bands.size()) - 1;
  HaraimodoshiShukei total;
  for (int b = 1; b <= last; ++b) {
    total.Count += bands[b].Count;
    total.Sum += bands[b].Sum;
  }
  grd.SetRedraw(false);
  for (int i = 1; i <= last + 1; ++i) {
    const HaraimodoshiShukei& row = i <= last ? bands[i] : total;
    grd.Select(i, 1);
    basFunction::SetCountPercentCell(grd, i <= last ? kPayoutColor : grd.BackColor(), row.Count, total.Count);
    // The average is the sum over the count, for example 12340 / 10 shown as "1,234円". A band
    // without payouts keeps its average cell empty, which also avoids a division by zero.
    if (row.Count != 0) {
      grd.SetTextMatrix(i, 2, vt::Format(static_cast<double>(row.Sum) / row.Count, u"#,##0円"_s));
    }
  }
  grd.SetRedraw(true);
}

// ---- Combinations and popularity ----

void InitKumibanGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  // The labels fix the number of rows. They come in the order of the tally, but start at index 0
  // where the grid and the tally start at 1, hence the r - 1 below.
  const std::vector<QString> labels = KumibanLabels(state.DataNumber);
  const bool ninki = KumibanByNinki(state.DataNumber);
  const int rows = static_cast<int>(labels.size());
  grd.SetRows(rows + 2);
  grd.SetCols(6);
  grd.SetFixedCols(1);
  constexpr int kWidths[] = {1140, 1140, 1020, 900, 1140, 1140};
  // The export width of column 0 depends on the label: "120人気" takes 7 with a kanji counted as
  // two, whereas "1-2-3" fits in 6.
  const int bytes[] = {ninki ? 7 : 6, 8, 7, 6, 8, 7};
  for (int c = 0; c < 6; ++c) {
    grd.SetColWidth(c, kWidths[c]);
    grd.SetColData(c, bytes[c]);
  }
  grd.SetTextMatrix(0, 1, u"舟券数"_s);
  grd.SetTextMatrix(0, 2, u"的中数"_s);
  grd.SetTextMatrix(0, 3, u"的中率"_s);
  grd.SetTextMatrix(0, 4, u"平均\r\n払戻金"_s);
  grd.SetTextMatrix(0, 5, u"回収率"_s);
  grd.SetTextMatrix(rows + 1, 0, u"合　計"_s);
  for (int r = 1; r <= rows; ++r) grd.SetTextMatrix(r, 0, labels[static_cast<size_t>(r - 1)]);
  state.ColumnSpacing = {0, 1, 1, 1, 1, 1};
}

void AnalyzeDeme(AnalyzeState& state) { ShowKumibanResult(state, TallyDeme(state)); }

void AnalyzeNinki(AnalyzeState& state) { ShowKumibanResult(state, TallyNinki(state)); }

// Element 0 is a placeholder, so the vector holds one element more than there are table rows. The
// total is summed from the rows themselves and written on the extra pass of the loop, below the
// last of them.
void ShowKumibanResult(AnalyzeState& state, const std::vector<KumibanShukei>& tally) {
  vt::FlexGrid& grd = state.grdResult;
  const int rows = static_cast<int>(tally.size()) - 1;
  KumibanShukei total;
  for (int r = 1; r <= rows; ++r) {
    total.Tickets += tally[static_cast<size_t>(r)].Tickets;
    total.Hits += tally[static_cast<size_t>(r)].Hits;
    total.Payout += tally[static_cast<size_t>(r)].Payout;
  }
  grd.SetRedraw(false);
  for (int r = 1; r <= rows + 1; ++r) {
    const KumibanShukei& t = r <= rows ? tally[static_cast<size_t>(r)] : total;
    grd.SetTextMatrix(r, 1, QString::number(t.Tickets));
    // A row without tickets stops at the "0" in column 1, because SetHitCells passes the tickets
    // on as the denominator of its rates.
    if (t.Tickets == 0) continue;
    SetHitCells(grd, r, 2, t.Tickets, t.Hits, t.Payout);
  }
  grd.SetRedraw(true);
}

// ---- The market ----

void InitMarketGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  // One header row, then for each kind its bands and one total row. Two kinds with 3 and 4 bands
  // would make 1 + 4 + 5 = 10 rows.
  int rows = 1;
  for (int k = 0; k < odds::kBetKindCount; ++k) rows += MarketKindBands(k) + 1;
  grd.SetRows(rows);
  grd.SetCols(8);
  grd.SetFixedCols(2);
  constexpr int kWidths[] = {1020, 1260, 1020, 1140, 1020, 900, 1140, 1140};
  constexpr int kBytes[] = {6, 10, 7, 8, 7, 6, 8, 7};
  for (int c = 0; c < 8; ++c) {
    grd.SetColWidth(c, kWidths[c]);
    grd.SetColData(c, kBytes[c]);
  }
  grd.SetTextMatrix(0, 1, u"人気"_s);
  grd.SetTextMatrix(0, 2, u"レース数"_s);
  grd.SetTextMatrix(0, 3, u"舟券数"_s);
  grd.SetTextMatrix(0, 4, u"的中数"_s);
  grd.SetTextMatrix(0, 5, u"的中率"_s);
  grd.SetTextMatrix(0, 6, u"平均\r\n払戻金"_s);
  grd.SetTextMatrix(0, 7, u"回収率"_s);
  int r = 1;
  for (int k = 0; k < odds::kBetKindCount; ++k) {
    // r runs on across the kinds while b restarts at 0, and the pass with b equal to the band
    // count is the kind's total row. ShowMarketResult repeats this walk exactly; if the two loops
    // differ, figures land beside the wrong labels.
    for (int b = 0; b <= MarketKindBands(k); ++b, ++r) {
      if (b == 0) grd.SetTextMatrix(r, 0, MarketKindName(k));
      grd.SetTextMatrix(r, 1, b < MarketKindBands(k) ? NinkiBandLabel(b) : u"合　計"_s);
    }
  }
  state.ColumnSpacing = {0, 1, 1, 1, 1, 1, 1, 1};
}

void AnalyzeMarket(AnalyzeState& state) { ShowMarketResult(state, TallyMarket(state)); }

void ShowMarketResult(AnalyzeState& state, const MarketTable& table) {
  vt::FlexGrid& grd = state.grdResult;
  grd.SetRedraw(false);
  int r = 1;
  for (int k = 0; k < odds::kBetKindCount; ++k) {
    const int bands = MarketKindBands(k);
    for (int b = 0; b <= bands; ++b, ++r) {
      // The total of a kind sits at the fixed index kNinkiBands, however few bands the kind shows.
      // A kind with 4 bands reads entries 0 to 3 and then jumps to kNinkiBands.
      const MarketShukei& s = table[static_cast<size_t>(k)][static_cast<size_t>(b < bands ? b : kNinkiBands)];
      grd.SetTextMatrix(r, 2, QString::number(s.Races));
      grd.SetTextMatrix(r, 3, QString::number(s.Tickets));
      if (s.Tickets == 0) continue;
      SetHitCells(grd, r, 4, s.Tickets, s.Hits, s.Payout);
    }
  }
  grd.SetRedraw(true);
}

// ---- Entry courses ----

namespace {

constexpr vt::OleColor kCourseColor = 0xFF99CC;

}  // namespace

// The eight rows are the header, the six courses and the total, so a course number is its grid row
// and the total is row 7, as ShowShinnyuYosoResult expects.
void InitShinnyuYosoGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  grd.SetRows(8);
  grd.SetCols(5);
  grd.SetFixedCols(1);
  constexpr int kWidths[] = {1020, 1020, 1020, 900, 900};
  constexpr int kBytes[] = {6, 7, 7, 6, 6};
  for (int c = 0; c < 5; ++c) {
    grd.SetColWidth(c, kWidths[c]);
    grd.SetColData(c, kBytes[c]);
  }
  state.ColumnSpacing = {0, 1, 1, 1, 2};
  grd.SetTextMatrix(0, 1, u"出走\r\n回数"_s);
  grd.SetTextMatrix(0, 2, u"的中数"_s);
  grd.SetTextMatrix(0, 3, u"的中率"_s);
  grd.SetTextMatrix(0, 4, u"進入\r\n誤差"_s);
  for (int k = 1; k <= 6; ++k) grd.SetTextMatrix(k, 0, vt::Format(k, u"0ｺｰｽ"_s));
  grd.SetTextMatrix(7, 0, u"合　計"_s);
}

void AnalyzeShinnyuYoso(AnalyzeState& state) { ShowShinnyuYosoResult(state, TallyShinnyuYoso(state)); }

void ShowShinnyuYosoResult(AnalyzeState& state, const ShinnyuYosoCounts& courses) {
  vt::FlexGrid& grd = state.grdResult;
  ShinnyuYosoShukei total;
  double weighted = 0;
  for (int k = 1; k <= 6; ++k) {
    total.Starts += courses[k].Starts;
    total.Hits += courses[k].Hits;
    // Error is a mean, so multiplying by the starts gives back the sum of errors. With 0.5 over 10
    // starts and 0.2 over 30, the total is (5 + 6) / 40 = 0.275, not the plain mean 0.35.
    weighted += courses[k].Error * courses[k].Starts;
  }
  // With no starts at all the division is left out, and the total row below then stops after its
  // 0.
  if (total.Starts != 0) total.Error = weighted / total.Starts;

  grd.SetRedraw(false);
  for (int k = 1; k <= 7; ++k) {
    const ShinnyuYosoShukei& row = k <= 6 ? courses[k] : total;
    grd.SetTextMatrix(k, 1, QString::number(row.Starts));
    if (row.Starts == 0) continue;
    grd.SetTextMatrix(k, 2, QString::number(row.Hits));
    grd.Select(k, 3);
    basFunction::SetPercentBarCell(grd, kCourseColor, row.Hits, row.Starts);
    grd.SetTextMatrix(k, 4, vt::Format(row.Error, u"0.0000"_s));
  }
  grd.SetRedraw(true);
}

// ---- Shared cells ----

namespace {

constexpr vt::OleColor kHitColor = 0xFF99CC;

}  // namespace

// Fills the four columns c to c + 3, which end at the last column of each calling grid: 9 to 12, 2
// to 5 and 4 to 7. The callers leave out rows without tickets, so `tickets` is not zero here.
void SetHitCells(vt::FlexGrid& grd, int r, int c, qint64 tickets, qint64 hits, qint64 payout) {
  grd.SetTextMatrix(r, c, QString::number(hits));
  grd.Select(r, c + 1);
  basFunction::SetPercentBarCell(grd, kHitColor, hits, tickets);
  // The average divides by the hits, which can be zero even though there were tickets, so it needs
  // its own test. With 10 hits and a payout of 15000 it reads "1,500円".
  grd.SetTextMatrix(r, c + 2,
                    hits != 0 ? vt::Format(static_cast<double>(payout) / hits, u"#,##0円"_s) : u"0円"_s);
  grd.Select(r, c + 3);
  basFunction::SetRecoveryCell(grd, payout, tickets);
}

}  // namespace analyze
