/*
 * Lays out the grids of the racer data window and prints the profile, the class history and the
 * statistics into them. The layout functions fix the row and column numbers that the print
 * functions, and the text export, address directly, so they have to run first and the two sides
 * must change together. Statistics arrive by two paths: PrintShukei derives rates and averages
 * from the sums of a period, while PrintKibetsu unscales the stored figures of one term. Both
 * leave cells untouched where there is nothing to divide by, so ClearStatistics has to come before
 * a new print. Cell formatting goes through the grid's selection, which is why a Select precedes
 * it.
 */
#include "racer/racergrids.h"

#include <Qt>
#include <algorithm>
#include <span>
#include <utility>

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"

namespace racergrids {

namespace {

using namespace Qt::StringLiterals;
using vt::FlexGrid;
using vt::OleColor;

constexpr OleColor kLabelBack = 0xF6F6F6;  // row labels of the statistics grids
constexpr OleColor kEmptyGrey = 0x808080;  // cells that hold nothing, terms without data
constexpr OleColor kAccidentGrey = 0x999999;
// The low byte of an OLE colour is red and the high byte blue, the reverse of the usual RGB
// notation.
constexpr OleColor kWomenRed = 0x0000CC;
// Flood colours of the rates and shares.
constexpr OleColor kBarShare = 0xFFAAFF;

// ------------------------------------------------------------------ layout helpers

// The label column of a statistics grid: texts on the label colour.
void Labels(FlexGrid& g, int firstRow, const QStringList& texts) {
  // The last row is inclusive: 24 venue names from row 1 end at row 24.
  const int last = firstRow + static_cast<int>(texts.size()) - 1;
  PaintBlock(g, firstRow, 0, last, 0, kLabelBack);
  for (int i = 0; i < texts.size(); ++i) g.SetTextMatrix(firstRow + i, 0, texts[i]);
}

// The right border of column 1 of the technique grid, between its pairs.
void KimariteBorder(FlexGrid& g) {
  g.Select(0, 1, g.Rows() - 1, 1);
  // Only the right edge gets a width; -1 stands for the edges that are not set here.
  // ClearStatistics calls this again because clearing column 1 takes the border with it.
  g.CellBorder(vt::kSysButtonShadow, -1, -1, 1, -1);
}

// The common layout of the grade and venue grids, which differ in their rows, the heading and
// export width of the first column and the surrounding colour. It does not call End, so that the
// caller can still format cells and then end the layout itself.
void InitFactorGrid(FlexGrid& g, int rows, const char16_t* header, int exportWidth, OleColor surround,
                    const QStringList& labels) {
  Begin(g, {rows, 10, 1, 0, 320, surround, true});
  g.SetRowHeight(0, 630);
  // A column is given by its width in twips, its width in characters for the text export, its
  // alignment and its heading. PrintFactorRow relies on this order.
  const Column cols[] = {
      {900, exportWidth, kCenter, header},
      {660, 4, kCenter, u"出走\r\n回数"},
      {1620, 15, kCenter, u"着順成績\r\n1着-2着-3着"},
      {900, 6, kRight, u"１着率"},
      {900, 6, kRight, u"２連率"},
      {900, 6, kRight, u"３連率"},
      {900, 5, kCenter, u"勝率"},
      {660, 4, kCenter, u"平均\r\nＳＴ"},
      {660, 4, kCenter, u"平均\r\nＳ順"},
      {1020, 7, kRight, u"回収率"},
  };
  SetColumns(g, cols, true);
  Labels(g, 1, labels);
}

// ------------------------------------------------------------------ fill helpers

void Cell(FlexGrid& g, int row, int col) { g.Select(row, col); }

// Bold and text both apply to the selected cell, so the selection has to come first.
void Bold(FlexGrid& g, int row, int col, const QString& text) {
  g.Select(row, col);
  g.SetCellFontBold(true);
  g.SetText(text);
}

// The cast comes before the division to keep the fraction: 7 over 2 gives 3.5, not 3. The count
// must not be 0, which the callers test beforehand.
double Avg(const racershukei::Average& a) { return static_cast<double>(a.lngSum) / a.lngCount; }

// The three rates of a start count, from column `col` on.
void Rates(FlexGrid& g, int row, int col, const std::array<qint32, 3>& chaku, qint32 starts, int count) {
  // The rates are cumulative: 3 firsts, 2 seconds and 1 third in 10 starts give the sums 3, 5 and
  // 6, so 30, 50 and 60 percent. `count` drops rates from the end for a grid with fewer rate
  // columns.
  const qint32 sums[] = {chaku[0], chaku[0] + chaku[1], chaku[0] + chaku[1] + chaku[2]};
  const OleColor colors[] = {kBar1, kBar2, kBar3};
  for (int i = 0; i < count; ++i) {
    Cell(g, row, col + i);
    basFunction::SetPercentBarCell(g, colors[i], sums[i], starts);
  }
}

void Kumiban(FlexGrid& g, int row, int col, const std::array<qint32, 3>& chaku) {
  Cell(g, row, col);
  const int counts[] = {chaku[0], chaku[1], chaku[2]};
  basFunction::SetKumibanCell(g, 3, counts);
}

void Recovery(FlexGrid& g, int row, int col, const vt::Variant& value, const vt::Variant& base) {
  Cell(g, row, col);
  basFunction::SetRecoveryCell(g, value, base);
}

// Starts, places, rates, 勝率, start averages and return of a row of the
// grade and venue grids.
void PrintFactorRow(FlexGrid& g, int row, const racershukei::SeisekiFactor& f) {
  // The number of starts is written even when it is 0. The other cells each depend on their own
  // count, so a row may show starts and rates but no start average.
  g.SetTextMatrix(row, 1, QString::number(f.lngShusso));
  if (f.lngShusso > 0) {
    Kumiban(g, row, 2, f.lngChaku);
    Rates(g, row, 3, f.lngChaku, f.lngShusso, 3);
    Bold(g, row, 6, basFunction::FormatRate(static_cast<double>(f.lngPoint) / f.lngShusso));
  }
  // Start timings are summed in hundredths of a second: a sum of 48 over 3 starts averages 16 and
  // shows as ".16".
  if (f.sTiming.lngCount > 0) g.SetTextMatrix(row, 7, vt::Format(Avg(f.sTiming) / 100, u".00"_s));
  if (f.sJuni.lngCount > 0) g.SetTextMatrix(row, 8, vt::Format(Avg(f.sJuni), u"0.00"_s));
  if (f.lngKaishuBase > 0) Recovery(g, row, 9, f.lngKaishu, f.lngKaishuBase);
}

void AccidentColour(FlexGrid& g, double datTo) {
  // The last day of the period decides: one that ends on 30 April 2005 keeps the normal text
  // colour, one that ends on 1 May 2005 or later gets grey accident points and rate.
  if (datTo < GreyAccidentFrom()) return;
  g.Select(2, 2, 2, 3);
  g.SetCellForeColor(kAccidentGrey);
}

// A count with its big-race part in brackets; the count alone when that
// part is not known.
QString CountWithKinen(qint32 count, const vt::Nullable<qint32>& kinen) {
  // A known 0 is not the same as an unknown part: 5 finals with 0 big-race ones show as "5 (0)",
  // with an unknown part as "5".
  if (!kinen.hasValue()) return QString::number(count);
  return QString::number(count) + u" ("_s + QString::number(kinen.value()) + u')';
}

// The technique cells (逃げ .. つけまい, then 不明), each a count with its
// share of the wins; a count that is not known leaves its cell empty.
void PrintKimariteCounts(FlexGrid& g, qint32 win, const std::array<vt::Nullable<qint32>, 8>& counts) {
  g.SetRedraw(false);
  for (int t = 0; t < 8; ++t) {
    // The first six techniques go down column 1 in rows 1 to 6; indexes 6 and 7 go to rows 1 and 2
    // of column 3, since t - 5 gives 1 and 2. The names set by InitGridKimarite stand in the same
    // order.
    if (t < 6) {
      Cell(g, t + 1, 1);
    } else {
      Cell(g, t - 5, 3);
    }
    const vt::Nullable<qint32>& n = counts[static_cast<size_t>(t)];
    if (n.hasValue()) {
      basFunction::SetCountPercentCell(g, kBarShare, n.value(), win);
    } else {
      // Text and bar are both reset, so that nothing of an earlier print stays beside a count that
      // is not known.
      g.SetText(QString());
      g.SetCellFloodPercent(0);
    }
  }
  g.Select(0, 0);
  g.SetRedraw(true);
}

// A scaled figure of the term table divided by `scale`, "" when null.
QString Scaled(const vt::Nullable<double>& v, double scale, const QString& pattern) {
  // A null stays null through the division and formats as an empty text, so callers need no test
  // of their own.
  return vt::Format(v / scale, pattern);
}

}  // namespace

// ------------------------------------------------------------------ layouts

void InitGridProfile(FlexGrid& g) {
  // There are no fixed rows here; the labels are ordinary cells in columns 0 and 2, set off only
  // by the button colour.
  Begin(g, {4, 4, 0, 0, 300, vt::kSysButtonFace});
  const int widths[] = {1070, 1800, 1070, 1800};
  for (int c = 0; c < 4; ++c) {
    g.SetColWidth(c, widths[c]);
    g.SetColAlignment(c, kCenter);
  }
  PaintBlock(g, 0, 0, 3, 0, vt::kSysButtonFace);
  PaintBlock(g, 0, 2, 3, 2, vt::kSysButtonFace);
  // These labels stand until PrintProfile runs, which overwrites all 16 cells, labels included,
  // because the label of the first row depends on the racer.
  const QStringList left = {u"支部"_s, u"出身地"_s, u"年齢"_s, u"生年月日"_s};
  const QStringList right = {u"養成期"_s, u"身長"_s, u"体重"_s, u"血液型"_s};
  for (int r = 0; r < 4; ++r) {
    g.SetTextMatrix(r, 0, left[r]);
    g.SetTextMatrix(r, 2, right[r]);
  }
  End(g);
}

void InitGridUpdate(FlexGrid& grdUpdate, FlexGrid& grdMemo) {
  // The text export reads rows 0 to 2 of this grid, label and value, by number, so their order is
  // also the order in the file.
  FlexGrid& g = grdUpdate;
  Begin(g, {3, 2, 0, 0, 300, vt::kSysButtonFace});
  g.SetColWidth(0, 1170);
  g.SetColWidth(1, 1500);
  g.SetColAlignment(0, kCenter);
  g.SetColAlignment(1, kCenter);
  PaintBlock(g, 0, 0, 2, 0, vt::kSysButtonFace);
  g.SetTextMatrix(0, 0, u"最終登録"_s);
  g.SetTextMatrix(1, 0, u"マーク日付"_s);
  g.SetTextMatrix(2, 0, u"メモ日付"_s);
  End(g);

  Begin(grdMemo, {1, 1, 0, 1, 310, vt::kSysButtonFace});
  grdMemo.SetColWidth(0, 1070);
  grdMemo.SetColAlignment(0, kCenter);
  grdMemo.SetTextMatrix(0, 0, u"メモ"_s);
  End(grdMemo);
}

void InitGridRanck(FlexGrid& g) {
  Begin(g, {2, 5, 0, 1, 300, vt::kSysButtonFace});
  const int widths[] = {880, 540, 420, 420, 420};
  for (int c = 0; c < 5; ++c) {
    g.SetColWidth(c, widths[c]);
    g.SetColAlignment(c, kCenter);
  }
  // The white bold text is set here once; PrintRanck changes only the texts and back colours.
  // Until then the four terms show as grey, empty cells.
  g.Select(0, 1, 1, 4);
  g.SetCellBackColor(kEmptyGrey);
  g.SetCellForeColor(basData::kWhite);
  g.SetCellFontBold(true);
  // Column 1 is the newest term and stands out by a larger font and a wider column.
  g.Select(0, 1, 1, 1);
  g.SetCellFontSize(10);
  g.SetTextMatrix(0, 0, u"級別"_s);
  g.SetTextMatrix(1, 0, u"能力"_s);
  End(g);
}

void InitGridTotal(FlexGrid& g) {
  Begin(g, {2, 12, 1, 0, 320, vt::kSysAppWorkspace});
  g.SetRowHeight(0, 630);
  // Both total printers write by these positions: rates in 1 to 3, 勝率 in 4, ability in 5, timing
  // in 6, the other averages in 7 to 10 and the return in 11. 人気 gets 10 characters in the export
  // because "3.20(10走)" takes that many, 走 counting as two.
  const Column cols[] = {
      {600, 4, kCenter, u"出走\r\n回数"},   {840, 6, kRight, u"１着率"},
      {840, 6, kRight, u"２連率"},          {840, 6, kRight, u"３連率"},
      {780, 5, kCenter, u"勝率"},           {660, 4, kCenter, u"能力\r\n指数"},
      {660, 4, kCenter, u"平均\r\nＳＴ"},   {700, 4, kCenter, u"平均\r\nＳ順"},
      {700, 4, kCenter, u"平均\r\n展順"},   {700, 4, kCenter, u"平均\r\n進入"},
      {1200, 10, kCenter, u"平均\r\n人気"}, {1020, 7, kRight, u"回収率"},
  };
  SetColumns(g, cols, true);
  End(g);
}

void InitGridSeiseki(FlexGrid& g1, FlexGrid& g2) {
  Begin(g1, {3, 14, 2, 0, 320, vt::kSysAppWorkspace});
  for (int c = 0; c < 14; ++c) {
    g1.SetColWidth(c, 660);
    // The export width, which the other statistics grids give in their column tables, is stored by
    // hand here.
    g1.SetColData(c, 4);
    g1.SetColAlignment(c, kCenter);
  }
  const QString places[] = {u"１着"_s, u"２着"_s, u"３着"_s, u"４着"_s, u"５着"_s, u"６着"_s};
  // The last two arguments of Put are the last row and column of the heading's block: a place
  // covers both heading rows, while 失格 below covers columns 6 to 8 of the first row only.
  for (int c = 0; c < 6; ++c) Put(g1, 0, c, places[c], 1, c);
  Put(g1, 0, 6, u"失格"_s, 0, 8);
  // Columns 6 to 13 follow the order of the accident counts (S0, S1, S2, F, L0, L1, K0, K1), which
  // lets the printers write them in one loop at 6 + c.
  g1.SetTextMatrix(1, 6, u"Ｓ０"_s);
  g1.SetTextMatrix(1, 7, u"Ｓ１"_s);
  g1.SetTextMatrix(1, 8, u"Ｓ２"_s);
  Put(g1, 0, 9, u"Ｆ"_s, 1, 9);
  Put(g1, 0, 10, u"Ｌ"_s, 0, 11);
  g1.SetTextMatrix(1, 10, u"L０"_s);
  g1.SetTextMatrix(1, 11, u"Ｌ１"_s);
  Put(g1, 0, 12, u"欠場"_s, 0, 13);
  g1.SetTextMatrix(1, 12, u"Ｋ０"_s);
  g1.SetTextMatrix(1, 13, u"Ｋ１"_s);
  MergeHeaders(g1);
  End(g1);

  Begin(g2, {3, 5, 2, 0, 320, vt::kSysAppWorkspace});
  const Column cols[] = {{1140, 9, kCenter, nullptr},
                         {1140, 9, kCenter, nullptr},
                         {780, 4, kCenter, nullptr},
                         {780, 5, kCenter, nullptr},
                         {660, 4, kCenter, nullptr}};
  // The columns carry no headings of their own, as these span two rows and are placed with Put
  // below.
  SetColumns(g2, cols, false);
  Put(g2, 0, 0, u"優勝戦"_s, 0, 1);
  g2.SetTextMatrix(1, 0, u"優勝"_s);
  g2.SetTextMatrix(1, 1, u"出走"_s);
  Put(g2, 0, 2, u"事故"_s, 0, 3);
  g2.SetTextMatrix(1, 2, u"点"_s);
  g2.SetTextMatrix(1, 3, u"率"_s);
  Put(g2, 0, 4, u"級別\r\n審査"_s, 1, 4);
  MergeHeaders(g2);
  End(g2);
}

void InitGridKimarite(FlexGrid& g) {
  Begin(g, {7, 4, 1, 0, 320, vt::kSysAppWorkspace});
  g.SetRowHeight(0, 630);
  const Column cols[] = {{1070, 10, kCenter, u"決まり手"},
                         {1500, 13, kRight, u"回数(比率)"},
                         {1070, 10, kCenter, u"決まり手"},
                         {1500, 13, kRight, u"回数(比率)"}};
  SetColumns(g, cols, true);
  PaintBlock(g, 1, 0, 6, 0, kLabelBack);
  PaintBlock(g, 1, 2, 2, 2, kLabelBack);
  // The right half has only two techniques, so its rows 3 to 6 are greyed out; ClearStatistics
  // leaves this block alone.
  PaintBlock(g, 3, 2, 6, 3, kEmptyGrey);
  for (int k = 1; k <= 6; ++k) g.SetTextMatrix(k, 0, basData::GetKimariteName(k));
  g.SetTextMatrix(1, 2, basData::GetKimariteName(7));
  // The unknown technique has code 0 but is listed last, after code 7, just as the counts are
  // ordered.
  g.SetTextMatrix(2, 2, basData::GetKimariteName(0));
  KimariteBorder(g);
  End(g);
}

void InitGridCourse(FlexGrid& g) {
  Begin(g, {7, 10, 1, 0, 320, vt::kSysAppWorkspace});
  g.SetRowHeight(0, 630);
  // Column 1, the entries with their share, is printed in a second pass, since the share needs the
  // sum over all six courses.
  const Column cols[] = {
      {420, 2, kCenter, u"進\r\n入"},     {1500, 13, kRight, u"進入回数\r\n(比率)"},
      {660, 4, kCenter, u"出走\r\n回数"}, {1620, 15, kCenter, u"着順成績\r\n1着-2着-3着"},
      {900, 6, kRight, u"１着率"},        {900, 6, kRight, u"２連率"},
      {900, 6, kRight, u"３連率"},        {900, 5, kCenter, u"勝率"},
      {660, 4, kCenter, u"平均\r\nＳＴ"}, {660, 4, kCenter, u"平均\r\nＳ順"},
  };
  SetColumns(g, cols, true);
  Labels(g, 1, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s});
  End(g);
}

void InitGridTeiban(FlexGrid& g) {
  Begin(g, {8, 13, 2, 0, 320, vt::kSysAppWorkspace});
  const Column cols[] = {
      {420, 2, kCenter, u"艇\r\n番"},
      {660, 4, kCenter, u"出走\r\n回数"},
      {1620, 15, kCenter, u"着順成績\r\n1着-2着-3着"},
      {900, 6, kCenter, u"１着率"},
      {900, 6, kCenter, u"２連率"},
      {900, 5, kCenter, u"勝率"},
      {470, 3, kCenter, nullptr},
      {470, 3, kCenter, nullptr},
      {470, 3, kCenter, nullptr},
      {470, 3, kCenter, nullptr},
      {470, 3, kCenter, nullptr},
      {470, 3, kCenter, nullptr},
      {1020, 7, kCenter, u"回収率"},
  };
  SetColumns(g, cols, false);
  g.Select(0, 0, 1, 12);
  g.SetCellAlignment(kCenter);
  // Only columns with a heading in the table may be in this list. Columns 6 to 11 have none: they
  // share 進入コース in the first row and get the course numbers 1 to 6 in the second.
  for (int c : {0, 1, 2, 3, 4, 5, 12}) Put(g, 0, c, QString::fromUtf16(cols[c].header), 1, c);
  Put(g, 0, 6, u"進入コース"_s, 0, 11);
  for (int c = 6; c <= 11; ++c) g.SetTextMatrix(1, c, QString::number(c - 5));
  for (int n = 1; n <= 6; ++n) {
    // Two heading rows put boat n in row n + 1, so boat 1 is in row 2; PrintShukei uses the same
    // offset.
    g.Select(n + 1, 0);
    g.SetCellBackColor(basData::GetTeibanColor(n));
    g.SetCellForeColor(basData::GetTeibanForeColor(n));
    g.SetCellFontBold(true);
    g.SetText(QString::number(n));
  }
  MergeHeaders(g);
  End(g);
}

void InitGridGrade(FlexGrid& g) {
  QStringList labels;
  for (int k = 1; k <= 5; ++k) labels << basData::GetGradeName(k);
  // The women's races form a sixth row below the five grades, so the factors to print must come in
  // that order too.
  labels << u"女子戦"_s;
  InitFactorGrid(g, 7, u"開催", 6, vt::kSysAppWorkspace, labels);
  g.Select(6, 0);
  g.SetCellForeColor(kWomenRed);
  End(g);
}

void InitGridJyo(FlexGrid& g) {
  QStringList labels;
  // With one heading row, the row number equals the venue number.
  for (int j = 1; j <= 24; ++j) labels << basData::GetJyoName(j);
  InitFactorGrid(g, 25, u"レース場", 8, vt::kSysButtonShadow, labels);
  End(g);
}

// ------------------------------------------------------------------ profile

void PrintProfile(FlexGrid& g, const racerdata::ProfileCells& cells) {
  g.SetRedraw(false);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) g.SetTextMatrix(r, c, cells[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  }
  g.SetRedraw(true);
}

OleColor GetKyuColor(int intKyu) {
  // Classes run from 1 to 4; 0, a term without a class, falls to the grey of an empty cell.
  switch (intKyu) {
    case 1: return 0x00C0C0;
    case 2: return 0xC0C000;
    case 3: return 0x00CCFF;
    case 4: return 0x3300FF;
    default: return kEmptyGrey;
  }
}

OleColor GetNouryokuColor(const vt::Nullable<double>& sngNouryoku) {
  // The limits are tested from the highest down and the first match decides: 67 misses 70 and
  // takes the colour of 65. Grey remains for an index that meets none of them, not even 0.
  if (sngNouryoku >= 70) return 0x990033;
  if (sngNouryoku >= 65) return 0xCC0066;
  if (sngNouryoku >= 55) return 0xCC3366;
  if (sngNouryoku >= 50) return 0xCC6666;
  if (sngNouryoku >= 0) return 0xCC9966;
  return kEmptyGrey;
}

void PrintRanck(FlexGrid& g, const std::array<racerdata::Grade, 4>& grades) {
  g.SetRedraw(false);
  for (int j = 1; j <= 4; ++j) {
    // Index 0, the newest term, goes to column 1, the one with the larger font.
    const racerdata::Grade& grade = grades[static_cast<size_t>(j - 1)];
    g.Select(0, j);
    g.SetText(basData::GetKyubetuName(grade.intKyu));
    g.SetCellBackColor(GetKyuColor(grade.intKyu));
    g.Select(1, j);
    g.SetText(vt::Format(grade.sngNouryoku, u"0"_s));
    g.SetCellBackColor(GetNouryokuColor(grade.sngNouryoku));
  }
  g.Select(0, 0);
  g.SetRedraw(true);
}

// ------------------------------------------------------------------ statistics

double GreyAccidentFrom() { return vt::ToSerial(2005, 5, 1); }

void ClearStatistics(const StatGrids& g) {
  // These three have no label column, so everything below the headings can go. The clearing also
  // takes formatting such as the grey of the accident cells, which a later period might not need.
  for (FlexGrid* grid : {g.grdTotal, g.grdSeiseki1, g.grdSeiseki2}) {
    grid->SetRedraw(false);
    grid->Clear(vt::flexClearScrollable, vt::flexClearEverything);
    grid->Select(0, 0);
    grid->SetRedraw(true);
  }
  for (FlexGrid* grid : {g.grdCourse, g.grdTeiban, g.grdGrade, g.grdJyo}) {
    grid->SetRedraw(false);
    // The selection starts at column 1 to keep the row labels, and at FixedRows because the boat
    // grid has two heading rows and the others one.
    grid->Select(grid->FixedRows(), 1, grid->Rows() - 1, grid->Cols() - 1);
    grid->Clear(vt::flexClearSelection, vt::flexClearEverything);
    grid->Select(0, 0);
    grid->SetRedraw(true);
  }
  FlexGrid& k = *g.grdKimarite;
  k.SetRedraw(false);
  // Clears just the two count blocks, so the technique names in columns 0 and 2 and the grey block
  // keep their looks.
  k.Select(1, 1, 6, 1);
  k.Clear(vt::flexClearSelection, vt::flexClearEverything);
  k.Select(1, 3, 2, 3);
  k.Clear(vt::flexClearSelection, vt::flexClearEverything);
  KimariteBorder(k);
  k.Select(0, 0);
  k.SetRedraw(true);
}

void PrintKimarite(FlexGrid& g, const racershukei::SeisekiKimarite& k) {
  std::array<vt::Nullable<qint32>, 8> counts;
  // The counts of a period are all known; they are copied into nullable ones only to share the
  // printer with the term table. The target holds eight, so the source must not hold more.
  std::copy(k.lngKimarite.begin(), k.lngKimarite.end(), counts.begin());
  PrintKimariteCounts(g, k.lngWin, counts);
}

// Expects cleared grids. `intKimariteCourse` narrows the technique grid alone to an entry course,
// while `datTo` serves only to colour the accident cells.
void PrintShukei(const StatGrids& g, const racershukei::SeisekiShukei& s, int intKimariteCourse,
                 double datTo) {
  const racershukei::SeisekiTotal& t = s.total;

  // Totals.
  FlexGrid& total = *g.grdTotal;
  total.SetRedraw(false);
  total.SetTextMatrix(1, 0, QString::number(t.lngShusso));
  // Without starts the rates and 勝率 stay blank, which also avoids a division by 0.
  if (t.lngShusso > 0) {
    Rates(total, 1, 1, {t.lngChaku[0], t.lngChaku[1], t.lngChaku[2]}, t.lngShusso, 3);
    // 勝率 is points per start: 65 points in 10 starts show as "6.50".
    Bold(total, 1, 4, vt::Format(static_cast<double>(t.lngPoint) / t.lngShusso, u"0.00"_s));
  }
  if (t.nouryoku.lngCount > 0) total.SetTextMatrix(1, 5, vt::Format(Avg(t.nouryoku), u"0"_s));
  if (t.sTiming.lngCount > 0) total.SetTextMatrix(1, 6, vt::Format(Avg(t.sTiming) / 100, u".00"_s));
  // The order matches columns 7 to 10. These averages are not scaled, unlike the timing above.
  const racershukei::Average* averages[] = {&t.sJuni, &t.tenjiJuni, &t.course, &t.ninki};
  for (int i = 0; i < 4; ++i) {
    if (averages[i]->lngCount > 0) total.SetTextMatrix(1, 7 + i, vt::Format(Avg(*averages[i]), u"0.00"_s));
  }
  // 人気 is known of the starts whose odds are stored: fewer than all, the
  // average says over how many ("3.20(10走)").
  if (t.ninki.lngCount > 0 && t.ninki.lngCount < t.lngShusso)
    total.SetTextMatrix(1, 10,
                        total.TextMatrix(1, 10) + u"("_s + QString::number(t.ninki.lngCount) + u"走)"_s);
  if (t.lngKaishuBase > 0) Recovery(total, 1, 11, t.lngKaishu, t.lngKaishuBase);
  total.Select(0, 0);
  total.SetRedraw(true);

  // Details.
  FlexGrid& d1 = *g.grdSeiseki1;
  d1.SetRedraw(false);
  for (int c = 0; c < 6; ++c) d1.SetTextMatrix(2, c, QString::number(t.lngChaku[static_cast<size_t>(c)]));
  for (int c = 0; c < 8; ++c) d1.SetTextMatrix(2, 6 + c, QString::number(t.lngJiko[static_cast<size_t>(c)]));
  d1.Select(0, 0);
  d1.SetRedraw(true);
  FlexGrid& d2 = *g.grdSeiseki2;
  d2.SetRedraw(false);
  if (t.lngShusso > 0) {
    d2.SetTextMatrix(2, 0, CountWithKinen(t.lngYusho, t.lngKinenYusho));
    d2.SetTextMatrix(2, 1, CountWithKinen(t.lngYushutu, t.lngKinenYushutu));
    AccidentColour(d2, datTo);
    d2.SetTextMatrix(2, 2, QString::number(t.lngJikoten));
    // The accident rate is points per start, so 30 points in 50 starts show as "0.60".
    d2.SetTextMatrix(2, 3, vt::Format(static_cast<double>(t.lngJikoten) / t.lngShusso, u"0.00"_s));
  }
  // The period has no class review.
  d2.SetTextMatrix(2, 4, u"-"_s);
  d2.Select(0, 0);
  d2.SetRedraw(true);

  PrintKimarite(*g.grdKimarite, racershukei::KimariteOf(s.kimarite, intKimariteCourse));

  // Entry courses.
  FlexGrid& course = *g.grdCourse;
  course.SetRedraw(false);
  qint32 entries = 0;
  // The sum has to be complete before the first share is printed: 20 entries of 50 are 40 percent.
  for (const racershukei::SeisekiFactor& f : s.course) entries += f.lngShinnyu;
  for (int i = 1; i <= 6; ++i) {
    const racershukei::SeisekiFactor& f = s.course[static_cast<size_t>(i - 1)];
    course.SetTextMatrix(i, 2, QString::number(f.lngShusso));
    if (f.lngShusso > 0) {
      Kumiban(course, i, 3, f.lngChaku);
      Rates(course, i, 4, f.lngChaku, f.lngShusso, 3);
      Bold(course, i, 7, basFunction::FormatRate(static_cast<double>(f.lngPoint) / f.lngShusso));
    }
    if (f.sTiming.lngCount > 0) course.SetTextMatrix(i, 8, vt::Format(Avg(f.sTiming) / 100, u".00"_s));
    if (f.sJuni.lngCount > 0) course.SetTextMatrix(i, 9, vt::Format(Avg(f.sJuni), u"0.00"_s));
  }
  for (int i = 1; i <= 6; ++i) {
    Cell(course, i, 1);
    basFunction::SetCountPercentCell(course, kBarShare, s.course[static_cast<size_t>(i - 1)].lngShinnyu,
                                     entries);
  }
  course.Select(0, 0);
  course.SetRedraw(true);

  // Boat numbers.
  FlexGrid& teiban = *g.grdTeiban;
  teiban.SetRedraw(false);
  for (int n = 1; n <= 6; ++n) {
    const racershukei::SeisekiFactor& f = s.teiban[static_cast<size_t>(n - 1)];
    const int row = n + 1;
    teiban.SetTextMatrix(row, 1, QString::number(f.lngShusso));
    if (f.lngShusso > 0) {
      Kumiban(teiban, row, 2, f.lngChaku);
      // The boat grid has two rate columns only; a third rate would land in column 5, the place of
      // 勝率.
      Rates(teiban, row, 3, f.lngChaku, f.lngShusso, 2);
      Bold(teiban, row, 5, basFunction::FormatRate(static_cast<double>(f.lngPoint) / f.lngShusso));
    }
    for (int c = 0; c < 6; ++c)
      teiban.SetTextMatrix(row, 6 + c, QString::number(f.lngCourse[static_cast<size_t>(c)]));
    if (f.lngKaishuBase > 0) Recovery(teiban, row, 12, f.lngKaishu, f.lngKaishuBase);
  }
  teiban.Select(0, 0);
  teiban.SetRedraw(true);

  // Grades and venues.
  for (auto [grid, rows] : {std::pair{g.grdGrade, std::span<const racershukei::SeisekiFactor>(s.grade)},
                            std::pair{g.grdJyo, std::span<const racershukei::SeisekiFactor>(s.jyo)}}) {
    grid->SetRedraw(false);
    // Spans let the two lists, which differ in length, share one loop. Entry i goes to row i + 1,
    // so a list must not be longer than the rows laid out for it.
    for (size_t i = 0; i < rows.size(); ++i) PrintFactorRow(*grid, static_cast<int>(i) + 1, rows[i]);
    grid->Select(0, 0);
    grid->SetRedraw(true);
  }
}

// Prints one term from its stored row and fills the same grids as a period does, except those for
// boats, grades and venues, which it does not touch.
void PrintKibetsu(const StatGrids& g, const racerdata::KibetsuSeiseki& k, double datTo) {
  const int starts = k.intShusso;
  const std::array<qint32, 3> top3 = {k.intChaku[0], k.intChaku[1], k.intChaku[2]};

  FlexGrid& total = *g.grdTotal;
  total.SetRedraw(false);
  total.SetTextMatrix(1, 0, QString::number(starts));
  if (starts > 0) {
    Rates(total, 1, 1, top3, starts, 3);
    // Rates and averages are stored times 100, so 650 shows as "6.50" and a timing of 16 as ".16".
    Bold(total, 1, 4, Scaled(k.intShoritu, 100, u"0.00"_s));
  }
  total.SetTextMatrix(1, 5, vt::Format(k.intNouryoku, u"0"_s));
  total.SetTextMatrix(1, 6, Scaled(k.intSTiming, 100, u".00"_s));
  const vt::Nullable<double>* averages[] = {&k.intSJuni, &k.intTenjiJuni, &k.intShinnyu, &k.intNinki};
  for (int i = 0; i < 4; ++i) total.SetTextMatrix(1, 7 + i, Scaled(*averages[i], 100, u"0.00"_s));
  // The return is stored per mille; a base of 10 brings 750 to 75 percent. It may be null, hence
  // the Variant.
  if (starts > 0) Recovery(total, 1, 11, vt::Variant(k.intKaishu), 10);
  total.Select(0, 0);
  total.SetRedraw(true);

  FlexGrid& d1 = *g.grdSeiseki1;
  d1.SetRedraw(false);
  for (int c = 0; c < 6; ++c) d1.SetTextMatrix(2, c, QString::number(k.intChaku[static_cast<size_t>(c)]));
  for (int c = 0; c < 8; ++c) d1.SetTextMatrix(2, 6 + c, QString::number(k.intJiko[static_cast<size_t>(c)]));
  d1.Select(0, 0);
  d1.SetRedraw(true);
  FlexGrid& d2 = *g.grdSeiseki2;
  d2.SetRedraw(false);
  if (starts > 0) {
    d2.SetTextMatrix(2, 0, CountWithKinen(k.intYusho, k.intKinenYusho));
    d2.SetTextMatrix(2, 1, CountWithKinen(k.intYushutu, k.intKinenYushutu));
    AccidentColour(d2, datTo);
    // Accident points the racer file did not deliver leave both cells empty.
    d2.SetTextMatrix(2, 2, vt::Format(k.intJikoten, u"0"_s));
    // The stored points are a total, not a scaled figure, so the rate is still divided here; null
    // points give an empty rate.
    d2.SetTextMatrix(2, 3, vt::Format(k.intJikoten / starts, u"0.00"_s));
  }
  // A term has a class to show here, where a period prints "-".
  d2.SetTextMatrix(2, 4, basData::GetKyubetuName(k.intKyu));
  d2.Select(0, 0);
  d2.SetRedraw(true);

  // The wins that the shares refer to are the first places of the term.
  PrintKimariteCounts(*g.grdKimarite, k.intChaku[0], k.intKimarite);

  FlexGrid& course = *g.grdCourse;
  course.SetRedraw(false);
  qint32 entries = 0;
  for (int i = 1; i <= 6; ++i) {
    const racerdata::KibetsuCourse& c = k.course[static_cast<size_t>(i - 1)];
    entries += c.intShinnyu;
    course.SetTextMatrix(i, 2, QString::number(c.intShusso));
    if (c.intShusso > 0) {
      const std::array<qint32, 3> chaku = {c.intChaku[0], c.intChaku[1], c.intChaku[2]};
      Kumiban(course, i, 3, chaku);
      Rates(course, i, 4, chaku, c.intShusso, 3);
      // A missing 勝率 is tested for here because FormatRate is given a plain number.
      Bold(course, i, 7,
           c.intShoritu.hasValue() ? basFunction::FormatRate(c.intShoritu.value() / 100) : QString());
    }
    // The start averages depend on entries, not starts, so a course with entries but 0 starts can
    // still show them.
    if (c.intShinnyu > 0) {
      course.SetTextMatrix(i, 8, Scaled(c.intSTiming, 100, u".00"_s));
      course.SetTextMatrix(i, 9, Scaled(c.intSJuni, 100, u"0.00"_s));
    }
  }
  // A second pass, as `entries` is complete only after the loop above.
  for (int i = 1; i <= 6; ++i) {
    Cell(course, i, 1);
    basFunction::SetCountPercentCell(course, kBarShare, k.course[static_cast<size_t>(i - 1)].intShinnyu,
                                     entries);
  }
  course.Select(0, 0);
  course.SetRedraw(true);
}

}  // namespace racergrids
