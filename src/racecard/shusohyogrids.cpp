/*
 * Lays out the race card's grids and fills them from the open record sets and the state of the
 * race. The layout functions come first: they give the boat grids two header rows and six boat
 * rows, and their column order is what the filling steps address by number. ShowSenshu walks the
 * entrant rows and leaves the motor and boat numbers in the state, from which ShowMarkMB and
 * ShowMemoMB build their keys. ShowHayami and ShowDataGrids rewind that same record set and walk
 * it again, and the latter also expects the course statistics to be computed already.
 */
#include "racecard/shusohyogrids.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/dateformats.h"
#include "platform/flexgrid.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "racecard/shusohyocells.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

constexpr int kCentre = vt::flexAlignCenterCenter;
constexpr int kRight = vt::flexAlignRightCenter;
constexpr int kLeft = vt::flexAlignLeftCenter;

// Race days from which column 7 of the entrant grid names the branch
// (2014-04-01), and from which the accident rate is shown in grey
// (2005-05-01).
constexpr double kShibuFrom = 41730;
// Both limits are day serials counted from 1899-12-30, the form in which race days are read here,
// so they compare directly as doubles.
constexpr double kGreyJikoFrom = 38473;
constexpr vt::OleColor kGreyJiko = 0x999999;

// Flood colours of the percent bars.
constexpr vt::OleColor kBarIchaku = 0x66CCFF;
// OLE colours run blue, green, red, which makes this a pale blue.
constexpr vt::OleColor kBarNiren = 0xFFCCCC;
constexpr vt::OleColor kBarSanren = 0xCCFF99;

using Column = GridColumn;
// A header over both rows, and a group header over a sub-header.
Column Both(const QString& text, int width, int exportWidth, int alignment = kCentre) {
  // Equal text in both header rows is what lets LayoutHeaderGrid merge them into one tall cell, so
  // the two must stay identical.
  return {text, text, width, exportWidth, alignment};
}
Column Sub(const QString& group, const QString& text, int width, int exportWidth, int alignment = kCentre) {
  // Neighbouring columns given the same group text merge into one wide heading; a different
  // spelling would split it.
  return {group, text, width, exportWidth, alignment};
}
const QString kTeibanHeader = u"艇\r\n番"_s;

// Writes `text` into cell (row, col) and makes it current for its formats.
void Put(vt::FlexGrid& grd, int row, int col, const QString& text) {
  // Text set with SetTextMatrix does not move the current cell, so cells that get a colour or bold
  // afterwards are written through Put instead.
  grd.Select(row, col);
  grd.SetText(text);
}

// "  0" cut to its last three characters: counts and numbers right-aligned
// in three characters; null gives "".
QString CountText(const vt::Variant& v) { return vt::Format(v, u"  0"_s).right(3); }

// A scaled figure divided by `scale` in `pattern`; null gives "".
QString Scaled(const vt::Variant& v, double scale, const QString& pattern) {
  if (v.isNull()) return {};
  // An average start timing stored as 17 with scale 100 and pattern ".00" becomes ".17".
  return vt::Format(v.toDouble() / scale, pattern);
}

// A rate stored x 100 as basFunction::FormatRate, in bold; null leaves the
// cell empty.
void PutRate(vt::FlexGrid& grd, int row, int col, const vt::Variant& v) {
  // Returning before the cell is selected keeps null from changing the text, the bold or the
  // current cell. A stored 654 is passed on as 6.54.
  if (v.isNull()) return;
  Put(grd, row, col, basFunction::FormatRate(v.toDouble() / 100));
  grd.SetCellFontBold(true);
}

// A share stored per mille as a percent bar.
void PutPercentBar(vt::FlexGrid& grd, int row, int col, vt::OleColor color, const vt::Variant& v) {
  grd.Select(row, col);
  // The last argument is the stored value of a full bar: 345 of 1000 is 34.5 percent.
  basFunction::SetPercentBarCell(grd, color, v, 1000);
}

// The boat number (1..6) of an entrant row.
int BoatOf(const vt::Recordset& rs) {
  const vt::Variant v = vt::RowValue(rs, u"艇番"_s);
  // Callers use the result unchecked as an array index and a grid row, so a null or a number
  // outside 1 to 6 raises here rather than reaching memory or cells beyond the six boats.
  if (v.isNull()) vt::RaiseInvalidNull();
  const int n = v.toInt();
  if (n < 1 || n > 6) vt::RaiseSubscript();
  return n;
}

// Zero is treated like null, as a value not entered, and the callers leave the cell alone in both
// cases.
bool Positive(const vt::Variant& v) { return !v.isNull() && v.toDouble() > 0; }

// The accident rate: points per start of this term, 0 without starts, in
// " 0.00" cut to five characters.
QString JikoRitsuText(const vt::Variant& points, const vt::Variant& starts) {
  if (starts.isNull()) return {};
  float rate = 0;
  // Testing for zero starts first avoids the division and makes the points irrelevant, even when
  // null. With starts, 12 points in 50 give 0.24, shown as " 0.24".
  if (starts.toDouble() != 0) {
    if (points.isNull()) return {};
    rate = static_cast<float>(points.toDouble()) / static_cast<float>(starts.toDouble());
  }
  return vt::Format(rate, u" 0.00"_s).right(5);
}

// A start-exhibition start timing in 1/100 s: "F   " for a flying start
// without a time (-32768), "F.05" for one of 0.05 s, " .12" otherwise.
QString STimingText(const vt::Variant& v) {
  if (v.isNull()) return {};
  const qint64 t = v.toInt64();
  // The sentinel has to be caught before the negative test, which would otherwise print it as
  // "F327.68".
  if (t == -32768) return u"F   "_s;
  if (t < 0) return u"F"_s + vt::Format(-t / 100.0, u".00"_s);
  return vt::Format(t / 100.0, u" .00"_s);
}

void FillSeiseki(vt::FlexGrid& grd, int r, const vt::Recordset& rs, const CourseShukeiData& s) {
  grd.SetTextMatrix(r, 1, CountText(s.ShussoKaisu));
  // The fourth count is the remainder of the starts: 20 starts with 3 firsts, 4 seconds and 5
  // thirds leave 8 finishes outside the first three.
  const std::array<int, 4> kumiban = {s.Chaku1Kaisu, s.Chaku2Kaisu, s.Chaku3Kaisu,
                                      s.ShussoKaisu - s.Chaku1Kaisu - s.Chaku2Kaisu - s.Chaku3Kaisu};
  grd.Select(r, 2);
  basFunction::SetKumibanCell(grd, 0, kumiban);
  grd.SetTextMatrix(r, 3, Scaled(vt::RowValue(rs, u"平均Ｓタイミング"_s), 100, u".00"_s));
  grd.SetTextMatrix(r, 4, Scaled(vt::RowValue(rs, u"平均Ｓ順位"_s), 100, u"0.00"_s));
  grd.SetTextMatrix(r, 5, Scaled(vt::RowValue(rs, u"平均展示順位"_s), 100, u"0.00"_s));
  grd.Select(r, 6);
  basFunction::SetRecoveryCell(grd, vt::RowValue(rs, u"回収率"_s), 10);
  PutPercentBar(grd, r, 7, kBarNiren, vt::RowValue(rs, u"当地二連率"_s));
  PutRate(grd, r, 8, vt::RowValue(rs, u"当地勝率"_s));
}

void FillCourse(vt::FlexGrid& grd, int r, const vt::Recordset& rs, const CourseShukeiData& s,
                bool blnStartExhibition) {
  for (int c = 0; c < 6; ++c) {
    // Columns 1 to 6 count entries from any boat number and columns 7 to 12 those from this one,
    // so course 3 is in columns 3 and 9.
    grd.SetTextMatrix(r, 1 + c, QString::number(s.CourseKaisu[static_cast<size_t>(c)]));
    grd.SetTextMatrix(r, 7 + c, QString::number(s.TeibanCourseKaisu[static_cast<size_t>(c)]));
  }
  // The win rate belongs to one course: the one taken in the start exhibition when that is in use,
  // otherwise the predicted one.
  PutRate(grd, r, 13, vt::RowValue(rs, blnStartExhibition ? u"Ｓ展示コース勝率"_s : u"予想コース勝率"_s));
}

void FillMotorBoat(vt::FlexGrid& grd, int r, const vt::Recordset& rs, bool blnEve) {
  // Under blnEve the motor and boat numbers come from the programme's fields; the performance
  // figures beside them are read from the same fields either way.
  grd.SetTextMatrix(r, 1, CountText(vt::RowValue(rs, blnEve ? u"番組表モーター番号"_s : u"モーター番号"_s)));
  grd.SetTextMatrix(r, 2, CountText(vt::RowValue(rs, u"モーター出走回数"_s)));
  PutPercentBar(grd, r, 3, kBarNiren, vt::RowValue(rs, u"モーター二連率"_s));
  PutRate(grd, r, 4, vt::RowValue(rs, u"モーター勝率"_s));
  const vt::Variant point = vt::RowValue(rs, u"モーター評価ポイント"_s);
  Put(grd, r, 5, Scaled(point, 100, u"+0.00;-0.00; 0.00"_s));
  // Plus points are dark blue and minus points red, in OLE byte order. Zero and null keep the
  // cell's colour.
  if (!point.isNull() && point.toDouble() != 0) grd.SetCellForeColor(point.toDouble() > 0 ? 0x660000 : 0xCC);
  grd.SetTextMatrix(r, 6, CountText(vt::RowValue(rs, blnEve ? u"番組表ボート番号"_s : u"ボート番号"_s)));
  grd.SetTextMatrix(r, 7, CountText(vt::RowValue(rs, u"ボート出走回数"_s)));
  PutPercentBar(grd, r, 8, kBarNiren, vt::RowValue(rs, u"ボート二連率"_s));
  PutRate(grd, r, 9, vt::RowValue(rs, u"ボート勝率"_s));
}

void FillInputData(vt::FlexGrid& grd, int r, const vt::Recordset& rs) {
  const vt::Variant course = vt::RowValue(rs, u"Ｓ展示コース"_s);
  if (Positive(course)) grd.SetTextMatrix(r, 1, vt::Format(course, QString()));
  grd.SetTextMatrix(r, 2, STimingText(vt::RowValue(rs, u"Ｓ展示Ｓタイミング"_s)));
  const vt::Variant tenji = vt::RowValue(rs, u"展示タイム"_s);
  if (Positive(tenji)) {
    // A stored 678 is shown as 6.78, followed by a blank and the rank among the exhibition times.
    grd.SetTextMatrix(r, 3,
                      Scaled(tenji, 100, u"0.00"_s) + u' ' +
                          basFunction::GetMaruNumber(vt::RowValue(rs, u"展示タイム順位"_s)));
  }
  Put(grd, r, 4, Scaled(vt::RowValue(rs, u"体重"_s), 10, u"0.0"_s));
  const vt::Variant adjust = vt::RowValue(rs, u"体重調整"_s);
  // The text is the weight alone; the adjustment shows only as red, whichever its sign. This is
  // why the weight is written with Put, which leaves its cell current.
  if (!adjust.isNull() && adjust.toDouble() != 0) grd.SetCellForeColor(0xCC);
  grd.SetTextMatrix(r, 5, Scaled(vt::RowValue(rs, u"チルト"_s), 10, u"+0.0;-0.0; 0.0"_s));
  const vt::Variant propeller = vt::RowValue(rs, u"プロペラ"_s);
  Put(grd, r, 6, basData::GetPropellerText(propeller));
  grd.SetCellForeColor(basData::GetPropellerColor(propeller));
  grd.SetCellFontBold(basData::IsPropellerFlag(propeller));
  // Rings and pistons show how many were replaced, while the parts further down only get a circle.
  for (const auto& [col, field] : {std::pair{7, u"ピストンリング"_s}, std::pair{8, u"ピストン"_s}}) {
    const vt::Variant v = vt::RowValue(rs, field);
    if (!v.isNull() && v.toDouble() >= 1) grd.SetTextMatrix(r, col, vt::Format(v, QString()));
  }
  // The order must follow the part headings of InitInputDataGrid, since entry i goes to column 9 +
  // i: the cylinder to 9, the carrier body to 14.
  static const QString kParts[] = {u"シリンダ"_s,     u"クランクシャフト"_s, u"ギアケース"_s,
                                   u"キャブレター"_s, u"電気一式"_s,         u"キャリアボデー"_s};
  for (int i = 0; i < 6; ++i) {
    const vt::Variant v = vt::RowValue(rs, kParts[i]);
    if (!v.isNull() && v.toDouble() >= 1) grd.SetTextMatrix(r, 9 + i, u"○"_s);
  }
}

// Calls fn(row, col, key) for the motor number cell of every boat, then for
// the boat number cells, with the key (場コード, ＭＢコード, 日付, 番号) of the
// motor's (boat's) row in the mark and memo tables.
template <class Fn>
void ForEachMBCell(const ShusohyoState& state, Fn fn) {
  for (const qint32 mb : {1, 2}) {
    const bool motor = mb == 1;
    // The start of the use period is part of the key, so the same number in another period has its
    // own mark and memo. SetChangeDates must therefore have filled the state before this runs.
    const vt::Variant change = vt::Variant::Date(motor ? state.ChangeMotor : state.ChangeBoat);
    for (int n = 1; n <= 6; ++n) {
      const ShusohyoSenshu& s = state.SenshuInfo[static_cast<size_t>(n - 1)];
      const int number = motor ? s.MotorNumber : s.BoatNumber;
      // Seek matches the values by position, so their order has to be that of the primary key's
      // fields.
      fn(n + 1, motor ? kMotorCol : kBoatCol, std::vector<vt::Variant>{state.RaceJyo, mb, change, number});
    }
  }
}

}  // namespace

void LayoutHeaderGrid(vt::FlexGrid& grd, std::span<const GridColumn> columns, int intFixedCols) {
  const int cols = static_cast<int>(columns.size());
  grd.SetRedraw(false);
  grd.SetCols(cols);
  // Two header rows and six boats; the filling steps count on boat n being in row n + 1.
  grd.SetRows(8);
  grd.SetFixedRows(2);
  grd.SetFixedCols(intFixedCols);
  for (int c = 0; c < cols; ++c) {
    const GridColumn& col = columns[static_cast<size_t>(c)];
    grd.SetColWidth(c, col.width);
    grd.SetColData(c, col.exportWidth);
    grd.SetColAlignment(c, col.alignment);
    grd.SetTextMatrix(0, c, col.top);
    grd.SetTextMatrix(1, c, col.bottom);
  }
  grd.Select(0, 0, 1, cols - 1);
  // Applied after the column alignments, so that headings are centred even over columns whose
  // values are aligned left or right.
  grd.SetCellAlignment(kCentre);
  grd.Select(2, 0);
  // Merging is limited to fixed cells, so every row and column can be flagged below without equal
  // values of neighbouring boats running together.
  grd.SetMergeCells(vt::flexMergeFixedOnly);
  for (int r = 0; r < grd.Rows(); ++r) grd.SetMergeRow(r, true);
  for (int c = 0; c < cols; ++c) grd.SetMergeCol(c, true);
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetRedraw(true);
}

void LayoutBoatGrid(vt::FlexGrid& grd, std::span<const GridColumn> columns) {
  LayoutHeaderGrid(grd, columns, 1);
  // LayoutHeaderGrid has switched drawing on again at its end, so it is switched off a second time
  // for the boat numbers.
  grd.SetRedraw(false);
  for (int n = 1; n <= 6; ++n) {
    grd.Select(n + 1, 0);
    grd.SetText(QString::number(n));
    grd.SetCellFontBold(true);
    grd.SetCellBackColor(basData::GetTeibanColor(n));
    grd.SetCellForeColor(basData::GetTeibanForeColor(n));
  }
  grd.Select(2, 1);
  grd.SetRedraw(true);
}

void InitKaisaiRaceGrid(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace) {
  const auto layout = [](vt::FlexGrid& grd, const std::array<int, 4>& widths) {
    grd.SetRedraw(false);
    grd.SetCols(4);
    grd.SetRows(1);
    grd.SetFixedRows(0);
    grd.SetFixedCols(0);
    for (int c = 0; c < 4; ++c) {
      grd.SetColWidth(c, widths[static_cast<size_t>(c)]);
      grd.SetColAlignment(c, kCentre);
    }
    grd.SetHighLight(vt::flexHighlightNever);
    grd.SetFocusRect(vt::flexFocusNone);
    grd.SetRedraw(true);
  };
  // The widths follow the order in which ShowKaisaiRace writes the cells: grade, meeting name,
  // length in days, day of the meeting; below, race name, fixed entry, distance, closing time.
  // These grids have no header row.
  layout(grdKaisai, {990, 4800, 870, 870});
  layout(grdRace, {1470, 1110, 990, 1230});
}

void InitShusohyoGrid(vt::FlexGrid& grdShusohyo) {
  const QString yoso = u"予想"_s, jiko = u"今期事故"_s, kinkyo = u"全国近況成績"_s;
  // The position in this list is the column number used by ShowSenshu and ShowHayami: the name is
  // 3, the accident rate 13, the other race 18. Inserting a column means renumbering there.
  // Neither of them fills the mark and index columns 1 and 2.
  const Column columns[] = {
      Both(kTeibanHeader, 420, 2),
      Sub(yoso, u"印"_s, 420, 2),
      Sub(yoso, u"指数"_s, 780, 3, kRight),
      Both(u"選手名"_s, 1560, 12, kLeft),
      Both(u"登録\r\n番号"_s, 660, 4),
      Both(u"期"_s, 540, 3),
      Both(u"年\r\n齢"_s, 420, 2),
      Both(u"支部"_s, 660, 4),
      Both(u"体\r\n重"_s, 420, 2),
      Both(u"級\r\n別"_s, 420, 2),
      Both(u"能\r\n力"_s, 420, 2),
      Sub(jiko, u"F"_s, 300, 1),
      Sub(jiko, u"L"_s, 300, 1),
      Sub(jiko, u"率"_s, 780, 5),
      Sub(kinkyo, u"１着率"_s, 900, 6, kRight),
      Sub(kinkyo, u"２連率"_s, 900, 6, kRight),
      Sub(kinkyo, u"３連率"_s, 900, 6, kRight),
      Sub(kinkyo, u"勝率"_s, 900, 5),
      Both(u"早\r\n見"_s, 540, 3),
  };
  LayoutBoatGrid(grdShusohyo, columns);
  grdShusohyo.SetWordWrap(true);
}

void InitSeisekiGrid(vt::FlexGrid& grdSeiseki) {
  const QString kinkyo = u"全国近況成績"_s, tochi = u"当地成績"_s;
  // FillSeiseki writes by these positions, with the finish counts in column 2 and the recovery
  // rate in 6.
  const Column columns[] = {
      Both(kTeibanHeader, 420, 2),
      Sub(kinkyo, u"出走"_s, 540, 4),
      // Exported whole: four counts of up to three digits.
      Sub(kinkyo, u"1 - 2 - 3 - 着外"_s, 1860, 21),
      Sub(kinkyo, u"ＳＴ"_s, 540, 4),
      Sub(kinkyo, u"Ｓ順"_s, 660, 4),
      Sub(kinkyo, u"展順"_s, 660, 4),
      Sub(kinkyo, u"回収率"_s, 1140, 7, kRight),
      Sub(tochi, u"２連率"_s, 900, 6, kRight),
      Sub(tochi, u"勝率"_s, 900, 5),
  };
  LayoutBoatGrid(grdSeiseki, columns);
}

void InitCourseGrid(vt::FlexGrid& grdCourse) {
  std::vector<Column> columns{Both(kTeibanHeader, 420, 2)};
  for (const QString& group : {u"全進入コース"_s, u"艇番進入コース"_s}) {
    for (int c = 1; c <= 6; ++c) columns.push_back(Sub(group, QString::number(c), 530, 3));
  }
  // After the boat number and two groups of six this is column 13, where FillCourse puts the rate.
  columns.push_back(Both(u"コース\r\n勝率"_s, 900, 6));
  LayoutBoatGrid(grdCourse, columns);
}

void InitMotorBoatGrid(vt::FlexGrid& grdMotorBoat) {
  const QString motor = u"モーター成績"_s, boat = u"ボート成績"_s;
  // The boat's columns 6 to 9 repeat the motor's 1 to 4; only the motor has evaluation points, in
  // column 5.
  const Column columns[] = {
      Both(kTeibanHeader, 420, 2),
      Sub(motor, u"No."_s, 660, 3),
      Sub(motor, u"出走"_s, 660, 4),
      Sub(motor, u"２連率"_s, 900, 6, kRight),
      Sub(motor, u"勝率"_s, 900, 5),
      Sub(motor, u"評価Ｐ"_s, 900, 6),
      Sub(boat, u"No."_s, 660, 3),
      Sub(boat, u"出走"_s, 660, 4),
      Sub(boat, u"２連率"_s, 900, 6, kRight),
      Sub(boat, u"勝率"_s, 900, 5),
  };
  LayoutBoatGrid(grdMotorBoat, columns);
}

void InitInputDataGrid(vt::FlexGrid& grdInputData) {
  const QString sTenji = u"Ｓ展"_s;
  std::vector<Column> columns{
      Both(kTeibanHeader, 420, 2),        Sub(sTenji, u"進"_s, 420, 2),    Sub(sTenji, u"ＳＴ"_s, 660, 4),
      Both(u"展示\r\nタイム"_s, 1020, 7), Both(u"当日\r\n体重"_s, 660, 4), Both(u"ﾁﾙﾄ\r\n調整"_s, 660, 4),
      Both(u"ペ\r\nラ"_s, 420, 2),
  };
  for (const QString& part : {u"リ"_s, u"ピ"_s, u"シ"_s, u"ク"_s, u"ギ"_s, u"キ"_s, u"電"_s, u"ボ"_s}) {
    columns.push_back(Sub(u"部品交換"_s, part, 420, 2));
  }
  // This is column 15, behind the eight parts in 7 to 14. It is filled by ShowTanshoOdds, so
  // kTanshoOddsCol has to agree with its place.
  columns.push_back(Both(u"単勝\r\nオッズ"_s, 900, 6, kRight));
  LayoutBoatGrid(grdInputData, columns);
}

KaisaiRaceLabels ShowKaisaiRace(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace, ShusohyoData& data,
                                ShusohyoState& state) {
  // The facts are collected apart and copied only once the other overload has returned, so an
  // error raised while reading leaves the state's fields as they were.
  KaisaiRaceFacts facts;
  const KaisaiRaceLabels labels = ShowKaisaiRace(grdKaisai, grdRace, data.rsKaisaiRace, facts);
  state.datShonichi = facts.datShonichi;
  state.intGradeCode = facts.intGradeCode;
  state.intNichiji = facts.intNichiji;
  state.datShimekiri = facts.datShimekiri;
  return labels;
}

KaisaiRaceLabels ShowKaisaiRace(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace,
                                const vt::Recordset& rsKaisaiRace, KaisaiRaceFacts& facts) {
  const vt::Recordset& rs = rsKaisaiRace;
  KaisaiRaceLabels labels;
  labels.lblDate = vt::Format(vt::RowValue(rs, u"日付"_s), vt::kDayFormat);
  labels.lblJyo = basData::GetJyoName(vt::RowValue(rs, u"場コード"_s).toInt());
  labels.lblRNumber = vt::Format(vt::RowValue(rs, u"競走番号"_s), u"0R"_s);

  grdKaisai.SetRedraw(false);
  Put(grdKaisai, 0, 0, basData::GetGradeName(vt::RowValue(rs, u"Ｒグレードコード"_s).toInt()));
  // The women-only flag has no cell of its own; it shows as the colour of the grade.
  grdKaisai.SetCellForeColor(basData::GetFlagColor(vt::RowValue(rs, u"女子限定"_s).toBool()));
  grdKaisai.SetTextMatrix(0, 1, vt::RowValue(rs, u"開催名"_s).toString());
  const vt::Variant nissu = vt::RowValue(rs, u"日数"_s);
  if (!nissu.isNull()) grdKaisai.SetTextMatrix(0, 2, vt::Format(nissu, QString()) + u"日間"_s);
  // The 0 is a digit placeholder, so day 3 reads "第3日".
  grdKaisai.SetTextMatrix(0, 3, vt::Format(vt::RowValue(rs, u"日次"_s), u"第0日"_s));
  grdKaisai.SetRedraw(true);

  grdRace.SetRedraw(false);
  Put(grdRace, 0, 0, vt::RowValue(rs, u"競走名"_s).toString());
  grdRace.SetCellForeColor(basData::GetShubetuColor(vt::RowValue(rs, u"競走種別コード"_s).toInt()));
  const vt::Variant kotei = vt::RowValue(rs, u"進入固定"_s);
  // False and null differ here: false writes the name of an open entry, null leaves the cell
  // alone.
  if (!kotei.isNull()) {
    Put(grdRace, 0, 1, basData::GetShinyuName(kotei.toBool()));
    grdRace.SetCellForeColor(basData::GetFlagColor(kotei.toBool()));
  }
  // The m is escaped because Format would take it for a month; 1800 gives "1800m".
  grdRace.SetTextMatrix(0, 2, vt::Format(vt::RowValue(rs, u"距離"_s), u"0\\m"_s));
  // In these patterns nn stands for minutes, so a closing time of 15:07 reads "15時07分".
  grdRace.SetTextMatrix(0, 3, vt::Format(vt::RowValue(rs, u"電話投票締切時刻"_s), u"hh時nn分"_s));
  grdRace.SetRedraw(true);

  facts.datShonichi = vt::RowValue(rs, u"初日"_s).toDouble();
  // The state keeps グレードコード, a different field from the Ｒグレードコード whose name is shown in the grid.
  facts.intGradeCode = static_cast<qint16>(vt::RowValue(rs, u"グレードコード"_s).toInt());
  facts.intNichiji = static_cast<qint16>(vt::RowValue(rs, u"日次"_s).toInt());
  facts.datShimekiri = vt::RowValue(rs, u"電話投票締切時刻"_s).toDouble();
  return labels;
}

void ShowSenshu(vt::FlexGrid& grdShusohyo, ShusohyoData& data, ShusohyoState& state) {
  vt::FlexGrid& grd = grdShusohyo;
  const double datRace = vt::RowValue(data.rsKaisaiRace, u"日付"_s).toDouble();
  grd.SetRedraw(false);
  const QString jusho = datRace < kShibuFrom ? u"住所"_s : u"支部"_s;
  // Both header rows get the same word, or the merged heading would fall apart into two cells.
  grd.SetTextMatrix(0, 7, jusho);
  grd.SetTextMatrix(1, 7, jusho);

  // The loop starts at the current row and leaves the record set at its end, so a later reader has
  // to move back to the first row. Boats without a row keep their state and cells.
  for (vt::Recordset& rs = data.rsShusohyo; !rs.Eof(); rs.MoveNext()) {
    const int n = BoatOf(rs);
    const int r = n + 1;
    const auto i = static_cast<size_t>(n - 1);
    ShusohyoSenshu& s = state.SenshuInfo[i];
    const vt::Variant id = vt::RowValue(rs, u"登録番号"_s);
    // The number is kept here for every entrant, but SenshuID only below, when the racer's name
    // was found. A racer without registered data thus has a number in intTeibanSenshuID and 0 in
    // SenshuID.
    state.intTeibanSenshuID[i] = static_cast<qint16>(id.toInt());
    s.MotorNumber = static_cast<quint8>(vt::RowValue(rs, u"モーター番号"_s).toInt());
    s.BoatNumber = static_cast<quint8>(vt::RowValue(rs, u"ボート番号"_s).toInt());
    s.EntryDay = static_cast<quint8>(vt::RowValue(rs, u"開催参加日"_s).toInt());

    const vt::Variant name = vt::RowValue(rs, u"名前"_s);
    if (!name.isNull()) {
      s.SenshuID = static_cast<qint16>(id.toInt());
      state.strSenshuName[i] = name.toString();
      Put(grd, r, 3, name.toString());
      grd.SetCellBackColor(basData::GetMarkColor(vt::RowValue(rs, u"マーク"_s).toInt()));
      grd.SetCellForeColor(basData::GetSeibetuColor(vt::RowValue(rs, u"性別コード"_s).toInt()));
      if (!vt::RowValue(rs, u"メモ"_s).toString().isEmpty()) SetMemoIcon(grd, r, 3, true);
      grd.SetTextMatrix(r, 5, CountText(vt::RowValue(rs, u"養成期"_s)));
      // The age is taken on the race day, so an old race shows the racer's age at that time.
      grd.SetTextMatrix(
          r, 6,
          vt::Format(basFunction::GetAge(vt::RowValue(rs, u"生年月日"_s).toNullableDouble(), datRace),
                     QString()));
    }
    grd.SetTextMatrix(r, 4, vt::Format(id, QString()));
    grd.SetTextMatrix(r, 7, basData::GetShibuName(vt::RowValue(rs, u"住所コード"_s)));
    grd.SetTextMatrix(r, 8, vt::Format(vt::RowValue(rs, u"前検体重"_s), QString()));
    const vt::Variant kyu = vt::RowValue(rs, u"級コード"_s);
    if (!kyu.isNull()) grd.SetTextMatrix(r, 9, basData::GetKyubetuName(kyu.toInt()));
    grd.SetTextMatrix(r, 10, vt::Format(vt::RowValue(rs, u"能力指数"_s), QString()));

    for (const auto& [col, field] : {std::pair{11, u"Ｆ回数"_s}, std::pair{12, u"Ｌ回数"_s}}) {
      const vt::Variant v = vt::RowValue(rs, field);
      // No flying or late starts leave the cell blank instead of showing 0, which makes the bold
      // counts stand out.
      if (Positive(v)) {
        Put(grd, r, col, vt::Format(v, QString()));
        grd.SetCellFontBold(true);
      }
    }
    Put(grd, r, 13, JikoRitsuText(vt::RowValue(rs, u"事故点合計"_s), vt::RowValue(rs, u"今期出走回数"_s)));
    // The colour lands on the accident rate because Put has just made that cell current; nothing
    // may select another cell in between.
    if (datRace >= kGreyJikoFrom) grd.SetCellForeColor(kGreyJiko);

    PutPercentBar(grd, r, 14, kBarIchaku, vt::RowValue(rs, u"一着率"_s));
    PutPercentBar(grd, r, 15, kBarNiren, vt::RowValue(rs, u"二連率"_s));
    PutPercentBar(grd, r, 16, kBarSanren, vt::RowValue(rs, u"三連率"_s));
    PutRate(grd, r, 17, vt::RowValue(rs, u"勝率"_s));
  }
  grd.SetRedraw(true);
}

void ShowHayami(vt::FlexGrid& grdShusohyo, ShusohyoData& data, ShusohyoState& state) {
  vt::Recordset& rs = data.rsShusohyo;
  // ShowSenshu has left the record set behind its last row, so without this the loop would not
  // run.
  rs.MoveFirst();
  grdShusohyo.SetRedraw(false);
  for (; !rs.Eof(); rs.MoveNext()) {
    const qint32 other = data.FindHayami(vt::RowValue(rs, u"登録番号"_s), state.lngCurrentRaceID);
    // No other race that day leaves both the state's 0 and the cell untouched.
    if (other == 0) continue;
    const int n = BoatOf(rs);
    state.SenshuInfo[static_cast<size_t>(n - 1)].HayamiRaceID = other;
    grdShusohyo.SetTextMatrix(n + 1, 18, HayamiText(other));
  }
  // FindHayami keeps its record set open from one racer to the next, so it is closed once after
  // the last. Dropping the reference as well marks it as not open.
  if (!data.rsHayami.IsNothing()) {
    data.rsHayami.Close();
    data.rsHayami = vt::Recordset();
  }
  grdShusohyo.SetRedraw(true);
}

void ShowDataGrids(vt::FlexGrid& grdSeiseki, vt::FlexGrid& grdCourse, vt::FlexGrid& grdMotorBoat,
                   vt::FlexGrid& grdInputData, ShusohyoData& data, const ShusohyoState& state) {
  // Both the setting and the race's own flag must be on; otherwise the course grid falls back to
  // the win rate on the predicted course.
  const bool blnStartExhibition =
      basData::intStartExhibition == 1 && vt::RowValue(data.rsKaisaiRace, u"Ｓ展示入力"_s).toBool();
  const bool blnEve = basData::lngUseDatabase == 2;
  const bool blnInput = basData::lngUseDatabase == 1;
  vt::FlexGrid* const grids[] = {&grdSeiseki, &grdCourse, &grdMotorBoat, &grdInputData};
  // One pass over the entrants fills a row in each grid, so drawing is held back for all four
  // together.
  for (vt::FlexGrid* grd : grids) grd->SetRedraw(false);
  vt::Recordset& rs = data.rsShusohyo;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int n = BoatOf(rs);
    const CourseShukeiData& s = state.CourseShukei[static_cast<size_t>(n - 1)];
    FillSeiseki(grdSeiseki, n + 1, rs, s);
    FillCourse(grdCourse, n + 1, rs, s, blnStartExhibition);
    FillMotorBoat(grdMotorBoat, n + 1, rs, blnEve);
    // For other databases the input grid is still passed in but receives no values here.
    if (blnInput) FillInputData(grdInputData, n + 1, rs);
  }
  for (vt::FlexGrid* grd : grids) grd->SetRedraw(true);
}

void ShowMarkMB(vt::FlexGrid& grdMotorBoat, ShusohyoData& data, const ShusohyoState& state) {
  grdMotorBoat.SetRedraw(false);
  ForEachMBCell(state, [&](int row, int col, const std::vector<vt::Variant>& key) {
    data.rsMarkMB.Seek(u"=", key);
    // NoMatch is checked before the field is read, since a failed Seek leaves no current row. Mark
    // 0 is then painted like any other, which replaces a colour from the race shown before.
    const int mark = data.rsMarkMB.NoMatch() ? 0 : vt::RowValue(data.rsMarkMB, u"マーク"_s).toInt();
    grdMotorBoat.Select(row, col);
    grdMotorBoat.SetCellBackColor(basData::GetMarkColor(mark));
  });
  grdMotorBoat.SetRedraw(true);
}

void ShowMemoMB(vt::FlexGrid& grdMotorBoat, ShusohyoData& data, const ShusohyoState& state) {
  grdMotorBoat.SetRedraw(false);
  ForEachMBCell(state, [&](int row, int col, const std::vector<vt::Variant>& key) {
    data.rsMemoMB.Seek(u"=", key);
    // The icon is set or removed for every cell, so a memo from the previous race does not stay
    // behind. Only the row's existence counts; its text is not read.
    SetMemoIcon(grdMotorBoat, row, col, !data.rsMemoMB.NoMatch());
  });
  grdMotorBoat.SetRedraw(true);
}

void ShowTanshoOdds(vt::FlexGrid& grdInputData, const ShusohyoState& state) {
  vt::FlexGrid& grd = grdInputData;
  grd.SetRedraw(false);
  for (int n = 1; n <= 6; ++n) {
    const vt::Nullable<double>& o = state.TanshoOdds[static_cast<size_t>(n - 1)];
    QString text;
    // From 1000 on the decimal is dropped to keep the text short: 12.3 stays "12.3" and 1234.0
    // becomes "1234". A boat without odds writes an empty text, clearing the cell.
    if (o.hasValue()) text = vt::Format(o.value(), o.value() >= 1000 ? u"0"_s : u"0.0"_s);
    grd.SetTextMatrix(n + 1, kTanshoOddsCol, text);
  }
  grd.SetRedraw(true);
}

}  // namespace shusohyo
