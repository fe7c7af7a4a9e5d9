/*
 * Lays out the weather row and the result grid of the results window and fills them from the open
 * record sets. ShowSenshu ties record, state and grid together by position: record k goes to
 * state.Shusso[k - 1] and to grid row k + 1, below the two header rows. The later steps build on
 * what it leaves behind: ShowMarkMB and ShowMemoMB make their seek keys from the motor and boat
 * numbers in Shusso, and ShowYosoMark finds a boat by the row data. ShowSenshu therefore has to
 * run before them, and ClearSeisekiGrid before a new race is filled in.
 */
#include "results/seisekigrids.h"

#include <array>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "data/finalodds.h"
#include "platform/flexgrid.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "racecard/shusohyocells.h"
#include "racecard/shusohyocommands.h"
#include "racecard/shusohyoyoso.h"

namespace seiseki {

namespace {

using namespace Qt::StringLiterals;

constexpr int kCentre = vt::flexAlignCenterCenter;

// Race days from which column 7 names the branch (2014-04-01).
constexpr double kShibuFrom = 41730;
// OLE colours are 0xBBGGRR, so the low byte is the red part.
constexpr vt::OleColor kRed = 0x0000CC;

// A value the step cannot go on without.
vt::Variant Required(const vt::Recordset& rs, const QString& field) {
  vt::Variant v = vt::RowValue(rs, field);
  // Raising here stops the step at the field itself instead of letting a null reach a conversion
  // later on.
  if (v.isNull()) vt::RaiseInvalidNull();
  return v;
}

// Leaves the cell selected. The SetCell... calls that follow a Put depend on this, as they format
// the current selection.
void Put(vt::FlexGrid& grd, int row, int col, const QString& text) {
  grd.Select(row, col);
  grd.SetText(text);
}

// A number right-aligned in `n` characters: the last n characters of the
// number behind n - 1 blanks; null gives "".
QString Right(const vt::Variant& v, int n) {
  if (v.isNull()) return {};
  // With n = 3 the pattern is two blanks and a 0: 7 becomes "  7", and 75 becomes "  75", of which
  // right(3) keeps " 75". A number with more than n digits loses its leading ones.
  return vt::Format(v, QString(n - 1, u' ') + u'0').right(n);
}

// A scaled figure divided by `scale` in `pattern`; null gives "".
QString Scaled(const vt::Variant& v, double scale, const QString& pattern) {
  if (v.isNull()) return {};
  return vt::Format(v.toDouble() / scale, pattern);
}

// Null and 0 both count as "not entered", so the caller leaves the cell blank.
bool Positive(const vt::Variant& v) { return !v.isNull() && v.toDouble() > 0; }

// Finish codes shown in red: S1, S2, F, L1, K1.
bool RedChakujun(const vt::Variant& v) {
  if (v.isNull()) return false;
  const qint64 c = v.toInt64();
  return c == 11 || c == 12 || c == 13 || c == 15 || c == 17;
}

// Calls fn(row, col, key) for the motor number cell of the six rows, then
// for their boat number cells, with the key (場コード, ＭＢコード, 日付,
// 番号) of that motor's (boat's) row in the mark and memo tables.
template <class Fn>
void ForEachMBCell(const SeisekiState& state, Fn fn) {
  // The loop value is also the ＭＢコード of the key: 1 for motors, 2 for boats.
  for (const qint32 mb : {1, 2}) {
    const bool motor = mb == 1;
    // Motors and boats are exchanged on different days, so each has its own date in the key. The
    // same number in another period of use is another motor.
    const vt::Variant change = vt::Variant::Date(motor ? state.ChangeMotor : state.ChangeBoat);
    // Runs over six rows even when the race has fewer entrants; the key then holds whatever number
    // Shusso has for that place.
    for (int k = 1; k <= 6; ++k) {
      const SeisekiShusso& s = state.Shusso[static_cast<size_t>(k - 1)];
      fn(k + 1, motor ? kMotorCol : kBoatCol,
         std::vector<vt::Variant>{state.intJyo, mb, change, motor ? s.MotorNumber : s.BoatNumber});
    }
  }
}

}  // namespace

// The twelve columns are six pairs: label i stands in column 2 * i and its value in 2 * i + 1.
// ShowKaisaiRace writes to columns 1, 3, 5, 7, 9 and 11 and has to change along with this layout.
void InitConditionGrid(vt::FlexGrid& grdCondition) {
  vt::FlexGrid& grd = grdCondition;
  static const char16_t* const kLabels[] = {u"天候", u"風向", u"風速", u"波高", u"気温", u"水温"};
  grd.SetRedraw(false);
  grd.SetCols(12);
  grd.SetRows(1);
  grd.SetFixedRows(0);
  grd.SetFixedCols(0);
  for (int c = 0; c < 12; ++c) {
    // Column 3 is the widest because it takes the wind direction and, in brackets, the wind
    // position; 9 and 11 take the temperatures.
    grd.SetColWidth(c, c == 3 ? 1790 : (c == 9 || c == 11) ? 900 : 660);
    grd.SetColAlignment(c, kCentre);
  }
  for (int i = 0; i < 6; ++i) {
    Put(grd, 0, 2 * i, QString::fromUtf16(kLabels[i]));
    grd.SetCellBackColor(vt::kSysButtonFace);
  }
  // Put moves the selection about while filling, so neither a highlight nor a focus frame may show
  // where it ends.
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetRedraw(true);
}

void InitSeisekiGrid(vt::FlexGrid& grdSeiseki) {
  using shusohyo::GridColumn;
  // For a column with the same caption in both header rows. The two prediction columns are written
  // out instead, as they share the upper caption and differ in the lower one.
  const auto both = [](const QString& text, int width, int bytes, int align = kCentre) {
    return GridColumn{text, text, width, bytes, align};
  };
  const QString yoso = u"予想"_s;
  const GridColumn columns[] = {
      both(u"着\r\n順"_s, 540, 2),
      both(u"艇\r\n番"_s, 420, 2),
      {yoso, u"印"_s, 420, 2, kCentre},
      {yoso, u"指数"_s, 780, 3, vt::flexAlignRightCenter},
      both(u"選手名"_s, 1560, 12, vt::flexAlignLeftCenter),
      both(u"登録\r\n番号"_s, 660, 4),
      both(u"期"_s, 540, 3),
      both(u"支部"_s, 660, 4),
      both(u"級\r\n別"_s, 420, 2),
      both(u"ﾓｰﾀｰ\r\nNo."_s, 540, 4),
      both(u"ﾎﾞｰﾄ\r\nNo."_s, 540, 4),
      both(u"展示\r\nタイム"_s, 1020, 7),
      both(u"Ｓ\r\n展"_s, 420, 2),
      both(u"進\r\n入"_s, 420, 2),
      both(u"ｽﾀｰﾄ\r\nﾀｲﾐﾝｸﾞ"_s, 900, 7),
      both(u"レース\r\nタイム"_s, 900, 6),
      both(u"人\r\n気"_s, 420, 2),
      both(u"早\r\n見"_s, 540, 3),
  };
  shusohyo::LayoutHeaderGrid(grdSeiseki, columns, 0);
  grdSeiseki.SetWordWrap(true);
  // Gives the new grid the same borders and row data as it has after the clear step of a load.
  ClearSeisekiGrid(grdSeiseki);
}

void ClearSeisekiGrid(vt::FlexGrid& grdSeiseki) {
  shusohyo::ClearDataRows(grdSeiseki, 0, {0, 1, 16});
  // A boat number left from the race before would let ShowYosoMark find a row that is now empty; 0
  // matches none of the boats 1 to 6.
  for (int r = 2; r < grdSeiseki.Rows(); ++r) grdSeiseki.SetRowData(r, 0);
}

shusohyo::KaisaiRaceLabels ShowKaisaiRace(vt::FlexGrid& grdKaisai, vt::FlexGrid& grdRace,
                                          vt::FlexGrid& grdCondition, SeisekiData& data,
                                          SeisekiState& state) {
  const vt::Recordset& rs = data.race.rsKaisaiRace;
  // Checked before anything is written, so a null here leaves all three grids as they were. 風向コード
  // is not in the list because a missing direction is allowed below.
  for (const char16_t* field :
       {u"場コード", u"Ｒグレードコード", u"競走種別コード", u"天候コード", u"風位コード", u"グレードコード",
        u"女子限定", u"進入固定", u"初日", u"Ｓ展示入力"}) {
    Required(rs, QString::fromUtf16(field));
  }
  const shusohyo::KaisaiRaceLabels labels = shusohyo::ShowKaisaiRace(grdKaisai, grdRace, rs, state.kaisai);

  vt::FlexGrid& grd = grdCondition;
  grd.SetRedraw(false);
  grd.SetTextMatrix(0, 1, basData::GetTenkoName(vt::RowValue(rs, u"天候コード"_s).toInt()));
  const vt::Variant fuko = vt::RowValue(rs, u"風向コード"_s);
  // A null direction or one below 1 leaves this part empty; the bracketed wind position is still
  // written after it.
  const QString wind = !fuko.isNull() && fuko.toInt() >= 1 ? basData::GetFukoName(fuko.toInt()) : QString();
  grd.SetTextMatrix(0, 3,
                    wind + u" ("_s + basData::GetFuiName(vt::RowValue(rs, u"風位コード"_s).toInt()) + u")"_s);
  // The backslash makes the m a literal; in a VB format a bare m stands for the month or minute.
  grd.SetTextMatrix(0, 5, vt::Format(vt::RowValue(rs, u"風速"_s), u"0\\m"_s));
  grd.SetTextMatrix(0, 7, vt::Format(vt::RowValue(rs, u"波高"_s), u"0\\㎝"_s));
  // Temperatures are stored in tenths of a degree: 215 is shown as "21.5℃".
  grd.SetTextMatrix(0, 9, Scaled(vt::RowValue(rs, u"気温"_s), 10, u"0.0\\℃"_s));
  grd.SetTextMatrix(0, 11, Scaled(vt::RowValue(rs, u"水温"_s), 10, u"0.0\\℃"_s));
  grd.SetRedraw(true);
  return labels;
}

QString STimingText(const vt::Variant& vntTiming, const vt::Variant& vntRank) {
  if (vntTiming.isNull()) return {};
  const double t = vntTiming.toDouble();
  // The F marks the negative timing and the three blanks fill the place of the rank, which is not
  // shown for such a start. A timing of 0 takes the normal path and gives " .00".
  if (t < 0) return u"F"_s + vt::Format(-t / 100, u".00"_s) + u"   "_s;
  return vt::Format(t / 100, u" .00"_s) + u' ' + basFunction::GetMaruNumber(vntRank);
}

// Reads on from the current record without a MoveFirst, so rsShusohyo must stand on its first
// record. It is left at its end, and a later reader has to move back first.
void ShowSenshu(vt::FlexGrid& grdSeiseki, SeisekiData& data, SeisekiState& state) {
  vt::FlexGrid& grd = grdSeiseki;
  const vt::Recordset& rsK = data.race.rsKaisaiRace;
  grd.SetRedraw(false);
  // Both header rows carry the caption of column 7, so both cells are selected and changed
  // together.
  grd.Select(0, 7, 1, 7);
  grd.SetText(vt::RowValue(rsK, u"日付"_s).toDouble() < kShibuFrom ? u"住所"_s : u"支部"_s);
  // The && means that Ｓ展示入力 is read, and a null in it raised, only under rule 2.
  const bool blnTenjiColor =
      vt::RowValue(rsK, u"Ｓ展示ルール"_s).toNullableInt() == 2 && vt::CBool(Required(rsK, u"Ｓ展示入力"_s));

  // A row without its 人気 shows the boat's rank by the final 単勝 odds.
  finalodds::WinPopularity ninki;
  if (data.odds.blnHeld.has(odds::kTansho)) ninki.Add(state.lngRaceID, data.odds.tables.OddsTansho);

  vt::Recordset& rs = data.race.rsShusohyo;
  for (int k = 1; !rs.Eof(); ++k, rs.MoveNext()) {
    // Tested before Shusso is indexed, which has room for six entrants.
    if (k > 6) vt::RaiseSubscript();  // more rows than boats
    const int r = k + 1;
    const qint16 teiban = vt::CInt(vt::RowValue(rs, u"艇番"_s));
    // The row's link to its boat: rows stand in record order, not by boat number, and ShowYosoMark
    // looks for this value.
    grd.SetRowData(r, teiban);
    SeisekiShusso& s = state.Shusso[static_cast<size_t>(k - 1)];
    // Kept in the state as well as shown, since ForEachMBCell takes its keys from there.
    s.MotorNumber = vt::CByte(vt::RowValue(rs, u"モーター番号"_s));
    s.BoatNumber = vt::CByte(vt::RowValue(rs, u"ボート番号"_s));
    s.SankaBi = vt::CByte(vt::RowValue(rs, u"開催参加日"_s));

    const vt::Variant chakujun = vt::RowValue(rs, u"着順"_s);
    const vt::Variant shosai = vt::RowValue(rs, u"着順詳細"_s);
    // The detailed code wins when it is present and not negative, 0 included; otherwise the text
    // comes from 着順.
    Put(grd, r, 0,
        !shosai.isNull() && shosai.toDouble() >= 0 ? basData::GetChakujunMark(shosai)
                                                   : basData::GetChakujunText(chakujun));
    grd.SetCellFontBold(true);
    // The colour follows 着順 even when the text came from 着順詳細.
    grd.SetCellForeColor(RedChakujun(chakujun) ? kRed : 0);

    shusohyo::PutTeiban(grd, r, 1, teiban);
    grd.SetCellFontBold(true);

    const vt::Variant id = vt::RowValue(rs, u"登録番号"_s);
    const vt::Variant name = vt::RowValue(rs, u"名前"_s);
    // A null name means that there is no racer row to read. SenshuID is then not set here and
    // columns 4 and 6 keep their cleared state, while the registration number below is still
    // written.
    if (!name.isNull()) {
      s.SenshuID = vt::CInt(id);
      Put(grd, r, kNameCol, name.toString());
      grd.SetCellBackColor(basData::GetMarkColor(vt::CInt(vt::RowValue(rs, u"マーク"_s))));
      // A racer whose sex is not known is written as a man.
      grd.SetCellForeColor(
          basData::GetSeibetuColor(vt::RowValue(rs, u"性別コード"_s).toNullableInt().valueOr(0)));
      shusohyo::SetMemoIcon(grd, r, kNameCol, !vt::RowValue(rs, u"メモ"_s).toString().isEmpty());
      grd.SetTextMatrix(r, 6, Right(vt::RowValue(rs, u"養成期"_s), 3));
    }
    grd.SetTextMatrix(r, 5, Right(id, 4));
    grd.SetTextMatrix(r, 7, basData::GetShibuName(vt::RowValue(rs, u"住所コード"_s)));
    grd.SetTextMatrix(r, 8, basData::GetKyubetuName(vt::CInt(vt::RowValue(rs, u"級コード"_s))));
    grd.SetTextMatrix(r, kMotorCol, Right(s.MotorNumber, 3));
    grd.SetTextMatrix(r, kBoatCol, Right(s.BoatNumber, 3));

    const vt::Variant tenji = vt::RowValue(rs, u"展示タイム"_s);
    // Stored in hundredths of a second: 678 with its rank is shown as "6.78" and the circled rank.
    if (Positive(tenji)) {
      grd.SetTextMatrix(r, 11,
                        Scaled(tenji, 100, u"0.00"_s) + u' ' +
                            basFunction::GetMaruNumber(vt::RowValue(rs, u"展示タイム順位"_s)));
    }
    const vt::Variant course = vt::RowValue(rs, u"Ｓ展示コース"_s);
    if (Positive(course)) {
      // Put, not SetTextMatrix, because the colour call after it needs this cell selected.
      Put(grd, r, 12, vt::Format(course, QString()));
      grd.SetCellForeColor(
          basData::GetTenjiColor(blnTenjiColor ? vt::RowValue(rs, u"予想進入位置"_s) : vt::null));
    }
    grd.SetTextMatrix(r, 13, vt::Format(vt::RowValue(rs, u"進入コース"_s), QString()));
    grd.SetTextMatrix(r, 14, STimingText(vt::RowValue(rs, u"Ｓタイミング"_s), vt::RowValue(rs, u"Ｓ順位"_s)));
    grd.SetTextMatrix(r, 15, basFunction::FormatRaceTime(vt::RowValue(rs, u"レースタイム"_s)));
    grd.SetTextMatrix(
        r, 16, vt::Format(ninki.Ninki(vt::RowValue(rs, u"人気"_s), state.lngRaceID, teiban), QString()));
  }
  grd.SetRedraw(true);
}

void ShowHayami(vt::FlexGrid& grdSeiseki, SeisekiData& data, SeisekiState& state) {
  // MoveFirst needs at least one record.
  if (!data.HasEntrants()) return;
  vt::Recordset& rs = data.race.rsShusohyo;
  grdSeiseki.SetRedraw(false);
  // ShowSenshu has left the record set at its end.
  rs.MoveFirst();
  for (int k = 1; !rs.Eof(); ++k, rs.MoveNext()) {
    if (k > 6) vt::RaiseSubscript();
    const qint32 other = data.race.FindHayami(vt::RowValue(rs, u"登録番号"_s), state.lngRaceID);
    // The loop header still advances k and the record together, so a racer without another race
    // does not shift the rows after it.
    if (other == 0) continue;
    state.Shusso[static_cast<size_t>(k - 1)].HayamiRaceID = other;
    grdSeiseki.SetTextMatrix(k + 1, kHayamiCol, shusohyo::HayamiText(other));
  }
  // FindHayami is done with this set once the loop ends. An empty one takes its place so that no
  // closed set stays in data.
  if (!data.race.rsHayami.IsNothing()) {
    data.race.rsHayami.Close();
    data.race.rsHayami = vt::Recordset();
  }
  grdSeiseki.SetRedraw(true);
}

void ShowMarkMB(vt::FlexGrid& grdSeiseki, SeisekiData& data, const SeisekiState& state) {
  vt::Recordset& rsMark = data.race.rsMarkMB;
  grdSeiseki.SetRedraw(false);
  ForEachMBCell(state, [&](int row, int col, const std::vector<vt::Variant>& key) {
    rsMark.Seek(u"=", key);
    // No match counts as mark 0, and its colour is written too, so a mark colour set earlier does
    // not stay in the cell.
    const int mark = rsMark.NoMatch() ? 0 : vt::RowValue(rsMark, u"マーク"_s).toInt();
    grdSeiseki.Select(row, col);
    grdSeiseki.SetCellBackColor(basData::GetMarkColor(mark));
  });
  grdSeiseki.SetRedraw(true);
}

void ShowMemoMB(vt::FlexGrid& grdSeiseki, SeisekiData& data, const SeisekiState& state) {
  vt::Recordset& rsMemo = data.race.rsMemoMB;
  grdSeiseki.SetRedraw(false);
  ForEachMBCell(state, [&](int row, int col, const std::vector<vt::Variant>& key) {
    rsMemo.Seek(u"=", key);
    // Here the mere presence of a row means a memo; for the racer ShowSenshu tests whether the
    // memo text is empty.
    shusohyo::SetMemoIcon(grdSeiseki, row, col, !rsMemo.NoMatch());
  });
  grdSeiseki.SetRedraw(true);
}

// YosoSenshuList is indexed by boat number, unlike Shusso, which is indexed by row. The row of
// each boat must therefore be looked up.
void ShowYosoMark(vt::FlexGrid& grdSeiseki, const SeisekiState& state) {
  grdSeiseki.SetRedraw(false);
  for (int b = 1; b <= 6; ++b) {
    const int row = grdSeiseki.FindRow(b);
    // This boat number is not among the entrants.
    if (row < 0) continue;
    shusohyo::PutYosoMark(grdSeiseki, row, 2, state.YosoSenshuList[static_cast<size_t>(b - 1)]);
  }
  grdSeiseki.SetRedraw(true);
}

}  // namespace seiseki
