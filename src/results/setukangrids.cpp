/*
 * Shapes and fills the grids of the series window from a SetukanState: one list with four rows per
 * boat, and for a single boat a totals row and a history of its races. The Init functions build
 * the fixed frame. Before new values are shown, SetListHeader or ClearTeibanGrids must empty the
 * variable cells, because the Show functions skip many missing values and would leave old ones
 * standing. Cell formatting works on the selected cell, so the order of Select, text and colour
 * calls matters.
 */
#include "results/setukangrids.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basFunctionDisplay.h"
#include "platform/flexgrid.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"
#include "racecard/shusohyogrids.h"
#include "results/seisekigrids.h"

namespace setukan {

namespace {

using namespace Qt::StringLiterals;

constexpr int kCentre = vt::flexAlignCenterCenter;
constexpr int kListRows = 26;
constexpr int kListCols = 19;
constexpr vt::OleColor kLine = vt::kSysButtonShadow;
// One background per boat's block. OLE colours keep blue in the high byte, so 0xCCCCFF is a light
// red and 0xFFFFCC a light cyan.
constexpr std::array<vt::OleColor, 6> kBand = {0xFFFFFF, 0xECECEC, 0xCCCCFF, 0xFFFFCC, 0xCCFFFF, 0xCCFFCC};

const QString kTitle1 = u"成績 （１行目：進入コース　２行目：Ｓタイミング　３行目：Ｓ順位　４行目：着順）"_s;
const QString kTitle2 =
    u"成績 （１行目：展示タイム　２行目：展示順位　３行目：レースタイム　４行目：着順）"_s;

bool Has(const vt::Variant& v) { return v.isNumeric(); }
bool Above(const vt::Variant& v, double n) { return Has(v) && v.toDouble() > n; }
bool AtLeast(const vt::Variant& v, double n) { return Has(v) && v.toDouble() >= n; }

void Put(vt::FlexGrid& grd, int row, int col, const QString& text) {
  grd.Select(row, col);
  grd.SetText(text);
}

// A number as its decimal text; Null "".
QString Number(const vt::Variant& v) { return Has(v) ? QString::number(v.toInt64()) : QString(); }

// The day labels of the list's row 1 (columns 3..17).
QString DayLabel(int col) {
  // Two columns share a day: 3 and 4 give 1, 5 and 6 give 2, while 17 alone gives 8. Equal texts
  // let the merging header row show one label per day; days 7 and 8 get a leading blank.
  const int d = (col - 1) / 2;
  return (d >= 7 ? u" "_s : QString()) + QString::number(d) + u"日"_s;
}

// Right-hand lines of one column over all rows, with the lines under the
// boat blocks.
void ColumnLine(vt::FlexGrid& grd, int col) {
  for (int r = 0; r < grd.Rows(); ++r) {
    grd.Select(r, col);
    // True for rows 5, 9, 13, 17 and 21, the last rows of the blocks of boats 1 to 5; the call on
    // these cells names the bottom line as well.
    const bool under = r >= 5 && r <= 21 && (r - 5) % 4 == 0;
    grd.CellBorder(kLine, -1, -1, 1, under ? 1 : -1);
  }
}

// Divides as double. The count must not be 0, which the callers check first. The scale turns
// stored hundredths into units: a sum of 45 over 3 starts with scale 100 gives 0.15.
double Quotient(qint16 sum, qint16 n, double scale = 1) { return static_cast<double>(sum) / n / scale; }

}  // namespace

// ---------------------------------------------------------------- texts

QString STText(const vt::Variant& vntST) {
  // 15 becomes "15" and a flying start of -3 becomes "-03"; Null and anything below -99 give an
  // empty text.
  return AtLeast(vntST, -99) ? vt::Format(vntST.toInt64(), u"00"_s) : QString();
}

QString TenjiTimeText(const vt::Variant& vntTime) {
  if (!Above(vntTime, 0)) return {};
  const qint64 t = vntTime.toInt64();
  // The leading figure is dropped only where the rest fits two digits: 685 leaves 85 and prints
  // "85", while 712 leaves 112 and prints in full as "7.12".
  if (t % 600 > 99) return vt::Format(static_cast<double>(t) / 100, u"0.00"_s);
  return vt::Format(t % 600, u"00"_s);
}

QString RaceTimeText(const vt::Variant& vntTime) {
  // The text is seconds without the minutes: 1105 leaves 505 and prints "50.5". Times of 1000 or
  // less count as missing.
  if (!Above(vntTime, 1000)) return {};
  return vt::Format(static_cast<double>(vntTime.toInt64() % 600) / 10, u"00.0"_s);
}

bool HasChakujun(const SetukanRace& race) {
  return AtLeast(race.Chakujun, 0) || AtLeast(race.ChakujunShosai, 0);
}

QString ChakujunText(const SetukanRace& race) {
  if (AtLeast(race.ChakujunShosai, 0)) return basData::GetChakujunMark(race.ChakujunShosai);
  if (AtLeast(race.Chakujun, 0)) return basData::GetChakujunText(race.Chakujun);
  return {};
}

// Callers pass Chakujun, even where ChakujunText takes its text from ChakujunShosai; a Null is not
// red.
bool IsRedChakujun(const vt::Variant& v) {
  if (!Has(v)) return false;
  const qint64 c = v.toInt64();
  return c == 11 || c == 12 || c == 13 || c == 15 || c == 17;
}

// ---------------------------------------------------------------- list

void InitListGrid(vt::FlexGrid& grd) {
  grd.SetRedraw(false);
  grd.SetCols(kListCols);
  grd.SetRows(kListRows);
  grd.SetFixedRows(2);
  grd.SetFixedCols(0);
  grd.SetRowHeight(0, 320);
  grd.SetRowHeight(1, 320);
  for (int r = 2; r < kListRows; ++r) grd.SetRowHeight(r, 255);
  for (int c = 0; c < kListCols; ++c) {
    // Columns 16 and 17, the second race of day 7 and the first of day 8, start with width 0;
    // ShowList opens them when the meeting reaches day 8.
    grd.SetColWidth(c, c == 0           ? 420
                       : c == 1         ? 1560
                       : c == 2         ? 630
                       : c == kTotalCol ? 960
                       : c <= 15        ? 690
                                        : 0);
    grd.SetColAlignment(c, c == 1 ? vt::flexAlignLeftCenter : kCentre);
  }
  grd.Select(0, 0, 1, kListCols - 1);
  grd.SetCellAlignment(kCentre);
  for (int r = 0; r < 2; ++r) {
    grd.SetTextMatrix(r, 0, u"艇\r\n番"_s);
    grd.SetTextMatrix(r, 1, u"選手名"_s);
  }
  grd.SetTextMatrix(0, 2, u"ﾓｰﾀｰ"_s);
  grd.SetTextMatrix(1, 2, u"ﾎﾞｰﾄ"_s);
  grd.SetTextMatrix(0, kTotalCol, u"ﾄｰﾀﾙ"_s);
  for (int c = 3; c <= 17; ++c) grd.SetTextMatrix(1, c, DayLabel(c));
  for (int b = 1; b <= 6; ++b) {
    const int r = BlockRow(b);
    grd.Select(r, 0, r + 3, 0);
    grd.SetText(QString::number(b));
    grd.SetCellBackColor(basData::GetTeibanColor(b));
    grd.SetCellForeColor(basData::GetTeibanForeColor(b));
    grd.SetCellFontBold(true);
    grd.Select(r, 1, r + 3, 1);
    // One blank for boat 1, two for boat 2 and so on: the texts must differ, or the cells of
    // neighbouring boats would merge.
    grd.SetText(QString(b, u' '));
    grd.Select(r, 2, r + 1, 2);
    // Motor and boat cells differ by a blank for the same reason.
    grd.SetText(u" "_s);
    grd.Select(r + 2, 2, r + 3, 2);
    grd.SetText(u"  "_s);
  }
  grd.Select(2, 0);
  grd.SetWordWrap(true);
  grd.SetMergeCells(vt::flexMergeRestrictAll);
  grd.SetMergeRow(0, true);
  grd.SetMergeRow(1, true);
  for (int c = 0; c <= 2; ++c) grd.SetMergeCol(c, true);
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetRedraw(true);
}

void SetListHeader(vt::FlexGrid& grd, int intSelectedTab) {
  grd.SetRedraw(false);
  grd.Select(2, 3, kListRows - 1, kTotalCol);
  // This also wipes the band colours and lines, so they are laid again below; the slot and total
  // cells stay empty until ShowList.
  grd.Clear(vt::flexClearSelection, vt::flexClearEverything);
  const QString title = intSelectedTab == 1 ? kTitle1 : intSelectedTab == 2 ? kTitle2 : QString();
  const QString total = intSelectedTab == 1 ? u"勝率"_s : intSelectedTab == 2 ? u"２連率"_s : QString();
  for (int c = 3; c <= 17; ++c) grd.SetTextMatrix(0, c, title);
  grd.SetTextMatrix(1, kTotalCol, total);
  for (int b = 1; b <= 6; ++b) {
    const int r = BlockRow(b);
    if (b < 6) {
      grd.Select(r + 3, 0, r + 3, kTotalCol);
      grd.CellBorder(kLine, -1, -1, -1, 1);
    }
    grd.Select(r, 3, r + 3, kTotalCol);
    grd.SetCellBackColor(kBand[static_cast<size_t>(b - 1)]);
  }
  ColumnLine(grd, 0);
  ColumnLine(grd, 2);
  grd.Select(2, 0);
  grd.SetRedraw(true);
}

void ShowListSenshu(vt::FlexGrid& grd, const SetukanState& state, const CardLooks& looks) {
  grd.SetRedraw(false);
  for (int b = 1; b <= 6; ++b) {
    const CardLook& look = looks[static_cast<size_t>(b - 1)];
    const SetukanShusso& shusso = state.ShussoOf(b);
    const int r = BlockRow(b);
    grd.Select(r, 1, r + 3, 1);
    grd.SetText(QString(b, u' ') + u"\r\n"_s + state.SenshuName[static_cast<size_t>(b - 1)] + u"\r\n "_s);
    grd.SetCellPictureAlignment(vt::flexPicAlignRightTop);
    grd.SetCellBackColor(look.nameBack);
    grd.SetCellForeColor(look.nameFore);
    grd.SetCellPicture(look.nameMemo);

    // Only the latest earlier race tells a change.
    const SetukanRace* latest = nullptr;
    // Searches down from slot 17, beyond the 15 shown, so a race on day 9 counts too. The pointer
    // stays null when no slot is filled, and then nothing is marked as changed.
    for (int s = kSlots; s >= 1 && latest == nullptr; --s) {
      if (state.RaceOf(b, s).RNumber != 0) latest = &state.RaceOf(b, s);
    }
    grd.Select(r, 2, r + 1, 2);
    grd.SetText(QString::number(shusso.MotorNumber));
    grd.SetCellPictureAlignment(vt::flexPicAlignRightTop);
    grd.SetCellBackColor(look.motorBack);
    grd.SetCellPicture(look.motorMemo);
    grd.SetCellForeColor(latest != nullptr && latest->MotorNumber != shusso.MotorNumber ? kChangedColor : 0);
    grd.Select(r + 2, 2, r + 3, 2);
    // The blanks keep this text different from the motor's, so motor 34 and boat 34 do not merge.
    grd.SetText(u' ' + QString::number(shusso.BoatNumber) + u' ');
    grd.SetCellPictureAlignment(vt::flexPicAlignRightTop);
    grd.SetCellBackColor(look.boatBack);
    grd.SetCellPicture(look.boatMemo);
    grd.SetCellForeColor(latest != nullptr && latest->BoatNumber != shusso.BoatNumber ? kChangedColor : 0);
  }
  grd.Select(2, 0);
  grd.SetRedraw(true);
}

namespace {

// Slot s goes to column s + 2, so slot 15 lands in column 17. Any tab but 1 is filled as tab 2.
void ShowListRows(vt::FlexGrid& grd, const SetukanState& state, int tab) {
  for (int b = 1; b <= 6; ++b) {
    const int r = BlockRow(b);
    for (int s = 1; s <= kShownSlots; ++s) {
      const SetukanRace& race = state.RaceOf(b, s);
      const int c = s + 2;
      if (tab == 1) {
        if (Above(race.Course, 0)) {
          Put(grd, r, c, Number(race.Course));
          grd.SetCellFontBold(race.ShinnyuKotei);
          grd.SetCellForeColor(basData::GetTenjiColor(race.YosoIchi));
        }
        if (AtLeast(race.ST, -99)) Put(grd, r + 1, c, STText(race.ST));
        if (Above(race.SJuni, 0)) Put(grd, r + 2, c, Number(race.SJuni));
      } else {
        if (Above(race.TenjiTime, 0)) Put(grd, r, c, TenjiTimeText(race.TenjiTime));
        if (Above(race.TenjiJuni, 0)) Put(grd, r + 1, c, Number(race.TenjiJuni));
        if (Above(race.RaceTime, 1000)) Put(grd, r + 2, c, RaceTimeText(race.RaceTime));
      }
      if (HasChakujun(race)) {
        grd.Select(r + 3, c);
        grd.SetCellFontBold(true);
        if (race.KyosoShubetu == 1 || race.KyosoShubetu == 2) {
          grd.SetCellBackColor(basData::GetShubetuBackColor(race.KyosoShubetu));
        }
        if (IsRedChakujun(race.Chakujun)) grd.SetCellForeColor(kChangedColor);
        grd.SetText(ChakujunText(race));
      }
    }
  }
}

// An average is written only where its count is above 0, which both avoids a division by zero and
// leaves the cell blank for a racer without such races.
void ShowListTotal(vt::FlexGrid& grd, const SetukanState& state, int tab) {
  const int c = kTotalCol;
  for (int b = 1; b <= 6; ++b) {
    const SetukanSenshu& s = state.SenshuOf(b);
    const int r = BlockRow(b);
    if (tab == 1) {
      if (s.CourseKaisu > 0) Put(grd, r, c, vt::Format(Quotient(s.CourseGokei, s.CourseKaisu), u"0.00"_s));
      if (s.STKaisu > 0) Put(grd, r + 1, c, vt::Format(Quotient(s.STGokei, s.STKaisu, 100), u".00"_s));
      if (s.SJuniKaisu > 0) Put(grd, r + 2, c, vt::Format(Quotient(s.SJuniGokei, s.SJuniKaisu), u"0.00"_s));
      if (s.ShussoKaisu > 0) {
        Put(grd, r + 3, c, vt::Format(Quotient(s.ChakujunTenGokei, s.ShussoKaisu), u"0.00"_s));
        grd.SetCellFontBold(true);
      }
    } else {
      if (s.TenjiTimeKaisu > 0) {
        Put(grd, r, c, vt::Format(Quotient(s.TenjiTimeGokei, s.TenjiTimeKaisu, 100), u"0.00"_s));
      }
      if (s.TenjiJuniKaisu > 0) {
        Put(grd, r + 1, c, vt::Format(Quotient(s.TenjiJuniGokei, s.TenjiJuniKaisu), u"0.00"_s));
      }
      if (s.BestTime != kNoBestTime) Put(grd, r + 2, c, basFunction::FormatRaceTime(s.BestTime));
      if (s.ShussoKaisu > 0) {
        // The bar call is given no row or column, so the cell has to be selected first. With 2
        // firsts and 1 second in 6 starts it receives 3 of 6.
        grd.Select(r + 3, c);
        grd.SetCellFontBold(false);
        basFunction::SetPercentBarCell(grd, 0xFFCCCC, s.ChakuKaisu[0] + s.ChakuKaisu[1], s.ShussoKaisu);
      }
    }
  }
}

}  // namespace

void ShowList(vt::FlexGrid& grd, const SetukanState& state, int intSelectedTab) {
  if (intSelectedTab > 2) return;
  grd.SetRedraw(false);
  const bool eight = state.Nitiji >= 8;
  // From day 8 two more slot columns are shown, and the others narrow so that the sum stays the
  // same: 1530 + 15 x 600 and 1560 + 13 x 690 are both 10530.
  grd.SetColWidth(1, eight ? 1530 : 1560);
  for (int c = 3; c <= 17; ++c) grd.SetColWidth(c, eight ? 600 : c <= 15 ? 690 : 0);
  ColumnLine(grd, eight ? 17 : 15);
  ShowListRows(grd, state, intSelectedTab);
  ShowListTotal(grd, state, intSelectedTab);
  grd.Select(2, 0);
  grd.SetRedraw(true);
}

// ---------------------------------------------------------------- per boat

namespace {

using shusohyo::GridColumn;

// The shape, headers and export widths of a per-boat grid of `rows` rows
// (two of them headers).
void Layout(vt::FlexGrid& grd, int rows, std::span<const GridColumn> columns) {
  shusohyo::LayoutHeaderGrid(grd, columns, 0);
  grd.SetRedraw(false);
  grd.SetRows(rows);
  grd.SetWordWrap(true);
}

GridColumn Both(const QString& text, int width, int exportWidth, int alignment = kCentre) {
  return {text, text, width, exportWidth, alignment};
}

void SenrekiLines(vt::FlexGrid& grd) {
  for (int r = 0; r <= 16; ++r) {
    for (const int c : {0, 12}) {
      grd.Select(r, c);
      grd.CellBorder(kLine, -1, -1, 1, -1);
    }
  }
}

}  // namespace

void InitTeibanGrids(vt::FlexGrid& total, vt::FlexGrid& senreki) {
  const QString tenji = u"平均展示"_s;
  const GridColumn totals[] = {
      Both(u"出走\r\n回数"_s, 660, 4),
      Both(u"着順成績\r\n1 - 2 - 3 - 着外"_s, 1740, 16),
      Both(u"１着率"_s, 900, 6, vt::flexAlignRightCenter),
      Both(u"２連率"_s, 900, 6, vt::flexAlignRightCenter),
      Both(u"３連率"_s, 900, 6, vt::flexAlignRightCenter),
      Both(u"勝率"_s, 900, 5),
      Both(u"平均\r\nＳＴ"_s, 660, 4),
      Both(u"平均\r\nＳ順"_s, 780, 4),
      Both(u"最速\r\nタイム"_s, 1020, 6),
      {tenji, u"ﾀｲﾑ"_s, 780, 4},
      {tenji, u"順位"_s, 780, 4},
      Both(u"平均\r\n人気"_s, 780, 4),
  };
  Layout(total, 3, totals);
  total.SetRedraw(true);

  const QString buhin = u"部品交換"_s;
  std::vector<GridColumn> history = {
      Both(u"日\r\n次"_s, 540, 3),
      Both(u"Ｒ"_s, 540, 3),
      Both(u"競走名"_s, 1360, 12, vt::flexAlignLeftCenter),
      Both(u"艇\r\n番"_s, 420, 2),
      Both(u"進\r\n入"_s, 420, 2),
      Both(u"ｽﾀｰﾄ\r\nﾀｲﾐﾝｸﾞ"_s, 840, 7),
      Both(u"着\r\n順"_s, 480, 2),
      Both(u"決ま\r\nり手"_s, 680, 6),
      Both(u"レース\r\nタイム"_s, 960, 6),
      Both(u"展示\r\nタイム"_s, 960, 7),
      Both(u"人\r\n気"_s, 420, 2),
      Both(u"当日\r\n体重"_s, 660, 4),
      Both(u"ﾁﾙﾄ\r\n調整"_s, 660, 4),
      Both(u"変\r\n更"_s, 360, 2),
      Both(u"ペ\r\nラ"_s, 360, 2),
  };
  for (const char16_t* p : {u"リ", u"ピ", u"シ", u"ク", u"ギ", u"キ", u"電", u"ボ"}) {
    history.push_back({buhin, QString::fromUtf16(p), 360, 2});
  }
  Layout(senreki, 17, history);
  // Row r shows slot r - 1, so rows 2 and 3 are day 1 and row 16 is day 8.
  for (int r = 2; r <= 16; ++r) senreki.SetTextMatrix(r, 0, QString::number(r / 2) + u"日"_s);
  // Rows 15 and 16 (slots 14 and 15) stay hidden until SetSenrekiLayout is given a meeting day of
  // 8 or more.
  senreki.SetRowHidden(15, true);
  senreki.SetRowHidden(16, true);
  senreki.SetMergeCells(vt::flexMergeRestrictColumns);
  for (int r = 1; r < senreki.Rows(); ++r) senreki.SetMergeRow(r, false);
  SenrekiLines(senreki);
  senreki.SetRedraw(true);
}

void ClearTeibanGrids(vt::FlexGrid& total, vt::FlexGrid& senreki) {
  total.SetRedraw(false);
  total.Select(2, 0, 2, total.Cols() - 1);
  total.Clear(vt::flexClearSelection, vt::flexClearEverything);
  total.Select(2, 0);
  total.SetRedraw(true);
  senreki.SetRedraw(false);
  // Starts at column 1 because the day labels in column 0 are written only by InitTeibanGrids. The
  // lines go with the cleared formatting, hence the call of SenrekiLines after it.
  senreki.Select(2, 1, 16, senreki.Cols() - 1);
  senreki.Clear(vt::flexClearSelection, vt::flexClearEverything);
  SenrekiLines(senreki);
  senreki.Select(2, 0);
  senreki.SetRedraw(true);
}

int SetSenrekiLayout(vt::FlexGrid& grd, qint16 intNitiji) {
  const bool eight = intNitiji >= 8;
  if (eight) {
    // The minimum is lowered first so that the rows can go down to 280. All 17 rows then take 2 x
    // 320 + 15 x 280 = 4840, close to the 15 x 320 = 4800 of the shorter layout.
    grd.SetRowHeightMin(280);
    for (int r = 0; r <= 16; ++r) grd.SetRowHeight(r, r < 2 ? 320 : 280);
  } else {
    grd.SetRowHeightMin(320);
    for (int r = 0; r <= 16; ++r) grd.SetRowHeight(r, 320);
  }
  grd.SetRowHidden(15, !eight);
  grd.SetRowHidden(16, !eight);
  return eight ? 4950 : 4770;
}

void ShowTeibanTotal(vt::FlexGrid& grd, const SetukanSenshu& s) {
  grd.SetTextMatrix(2, 0, QString::number(s.ShussoKaisu));
  if (s.ShussoKaisu != 0) {
    grd.Select(2, 1);
    const std::array<int, 4> counts = {s.ChakuKaisu[0], s.ChakuKaisu[1], s.ChakuKaisu[2], s.ChakuKaisu[3]};
    basFunction::SetKumibanCell(grd, 0, counts);
    grd.Select(2, 2);
    // The three rates build on each other: 1st, 1st and 2nd, 1st to 3rd, each over the number of
    // starts. With 2, 1 and 1 in 8 starts the bars get 2, 3 and 4 of 8.
    basFunction::SetPercentBarCell(grd, 0x66CCFF, s.ChakuKaisu[0], s.ShussoKaisu);
    grd.Select(2, 3);
    basFunction::SetPercentBarCell(grd, 0xFFCCCC, s.ChakuKaisu[0] + s.ChakuKaisu[1], s.ShussoKaisu);
    grd.Select(2, 4);
    basFunction::SetPercentBarCell(grd, 0xCCFF99, s.ChakuKaisu[0] + s.ChakuKaisu[1] + s.ChakuKaisu[2],
                                   s.ShussoKaisu);
    if (s.ShussoKaisu > 0) {
      Put(grd, 2, 5, vt::Format(Quotient(s.ChakujunTenGokei, s.ShussoKaisu), u"0.00"_s));
      grd.SetCellFontBold(true);
    }
  }
  if (s.STKaisu > 0) grd.SetTextMatrix(2, 6, vt::Format(Quotient(s.STGokei, s.STKaisu, 100), u".00"_s));
  if (s.SJuniKaisu > 0) grd.SetTextMatrix(2, 7, vt::Format(Quotient(s.SJuniGokei, s.SJuniKaisu), u"0.00"_s));
  if (s.BestTime != kNoBestTime) grd.SetTextMatrix(2, 8, basFunction::FormatRaceTime(s.BestTime));
  if (s.TenjiTimeKaisu > 0) {
    grd.SetTextMatrix(2, 9, vt::Format(Quotient(s.TenjiTimeGokei, s.TenjiTimeKaisu, 100), u"0.00"_s));
  }
  if (s.TenjiJuniKaisu > 0) {
    grd.SetTextMatrix(2, 10, vt::Format(Quotient(s.TenjiJuniGokei, s.TenjiJuniKaisu), u"0.00"_s));
  }
  if (s.NinkiKaisu > 0) grd.SetTextMatrix(2, 11, vt::Format(Quotient(s.NinkiGokei, s.NinkiKaisu), u"0.00"_s));
  grd.Select(2, 0);
}

// Writes each filled slot s of boat b (1 to 6) into row s + 1. Empty slots are skipped without
// clearing their row.
void ShowTeibanSenreki(vt::FlexGrid& grd, const SetukanState& state, int b) {
  grd.SetRedraw(false);
  // The motor and boat of the last filled slot, 0 before the first one. They carry over empty
  // slots, so a change is seen even after a day without a race.
  int motor = 0;
  int boat = 0;
  for (int s = 1; s <= kShownSlots; ++s) {
    const SetukanRace& race = state.RaceOf(b, s);
    if (race.RNumber == 0) continue;
    const int r = s + 1;
    // Taking the last three characters lines up the numbers: 7 gives " 7R" and 12 gives "12R".
    grd.SetTextMatrix(r, 1, vt::Format(static_cast<int>(race.RNumber), u" 0R"_s).right(3));
    Put(grd, r, 2, race.KyosoName);
    grd.SetCellForeColor(basData::GetShubetuColor(race.KyosoShubetu));
    Put(grd, r, 3, QString::number(race.Teiban));
    grd.SetCellBackColor(basData::GetTeibanColor(race.Teiban));
    grd.SetCellForeColor(basData::GetTeibanForeColor(race.Teiban));
    grd.SetCellFontBold(true);
    Put(grd, r, 4, Number(race.Course));
    grd.SetCellFontBold(race.ShinnyuKotei);
    grd.SetCellForeColor(basData::GetTenjiColor(race.YosoIchi));
    const QString st = Has(race.ST) ? seiseki::STimingText(race.ST, race.SJuni)
                                    : u' ' + basFunction::GetMaruNumber(race.SJuni);
    grd.SetTextMatrix(r, 5, st);
    if (HasChakujun(race)) {
      Put(grd, r, 6, ChakujunText(race));
      grd.SetCellFontBold(true);
      if (IsRedChakujun(race.Chakujun)) grd.SetCellForeColor(kChangedColor);
    }
    grd.SetTextMatrix(r, 7, basData::GetKimariteName(race.Kimarite, true));
    grd.SetTextMatrix(r, 8, basFunction::FormatRaceTime(race.RaceTime));
    grd.SetTextMatrix(
        r, 9,
        (Has(race.TenjiTime) ? vt::Format(race.TenjiTime.toDouble() / 100, u"0.00"_s) : QString()) + u' ' +
            basFunction::GetMaruNumber(race.TenjiJuni));
    grd.SetTextMatrix(r, 10, Number(race.Ninki));
    // Put is used even for an empty weight, because the colour on the next line needs this cell
    // selected. 525 prints as "52.5".
    Put(grd, r, 11, Has(race.Taiju) ? vt::Format(race.Taiju.toDouble() / 10, u"00.0"_s) : QString());
    if (Has(race.TaijuChosei) && race.TaijuChosei.toDouble() != 0) grd.SetCellForeColor(kChangedColor);
    // The format has sections for positive, negative and zero: 5 gives "+0.5", -5 gives "-0.5" and
    // 0 gives " 0.0".
    grd.SetTextMatrix(
        r, 12, Has(race.Tilt) ? vt::Format(race.Tilt.toDouble() / 10, u"+0.0;-0.0; 0.0"_s) : QString());
    QString change;
    // With motor 23 in the filled slot before and 41 here, the cell gets "M"; the first race has
    // nothing to compare with and stays blank.
    if (race.MotorNumber != motor && motor != 0) change += u'M';
    if (race.BoatNumber != boat && boat != 0) change += u'B';
    grd.SetTextMatrix(r, 13, change);
    Put(grd, r, 14, basData::GetPropellerText(race.Propeller));
    grd.SetCellFontBold(basData::IsPropellerFlag(race.Propeller));
    grd.SetCellForeColor(basData::GetPropellerColor(race.Propeller));
    for (int j = 1; j <= 8; ++j) {
      const int v = race.Buhin[static_cast<size_t>(j - 1)];
      if (v == 0) continue;
      // The first two parts show their stored number, the others only a mark that they were
      // exchanged.
      grd.SetTextMatrix(r, 14 + j, j <= 2 ? QString::number(v) : u"〇"_s);
    }
    motor = race.MotorNumber;
    boat = race.BoatNumber;
  }
  grd.Select(2, 0);
  grd.SetRedraw(true);
}

// A mark above 0 decides the first colour, and then only gender 2 is told apart in the second;
// without a mark, gender 1, gender 2 and any other value each get their own second colour. Null
// counts as 0.
LabelColors MarkRacerColors(const vt::Variant& vntMark, const vt::Variant& vntSeibetu) {
  const int mark = Has(vntMark) ? vntMark.toInt() : 0;
  const int seibetu = Has(vntSeibetu) ? vntSeibetu.toInt() : 0;
  if (mark <= 0) {
    return {0x888000, seibetu == 1 ? 0xFFFFDDu : seibetu == 2 ? 0xDDDDFFu : 0xFFFFFFu};
  }
  return {basData::GetMarkColor(mark), seibetu == 2 ? 0x0000CCu : 0x660000u};
}

QString SenrekiToolTip(int row, int col, const QString& text) {
  if (col < 13 || col > 22) return {};
  // The upper header over columns 15 to 22 names no single part, so there only the lower header
  // and filled cells get a tip.
  if (row == 0 && col > 14) return {};
  if (row >= 2 && text.isEmpty()) return {};
  if (col == 13) return u"M：モーター変更  B：ボート変更"_s;
  if (col == 14) {
    return u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], [〇：選手持ちペラ交換]"_s;
  }
  return basData::GetBuhinName(col - 14);
}

}  // namespace setukan
