/*
 * Builds and fills the grid of the races one motor or boat ran in a period, and answers what a
 * window asks about its cells. InitGrid must run first, since it fixes the columns that the other
 * functions address by number. ShowSenreki then steps through a saved query once and adds a grid
 * row and a link record together, so both describe the same race. IsLinkCell and UpdateMarkRacer
 * rely on that pairing, and ClearGrid empties both sides before the next fill. All state between
 * calls lives in the caller's grid and links.
 */
#include "motorboat/mbsenreki.h"

#include <array>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "motorboat/mbgrids.h"
#include "motorboat/mbstatistics.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

namespace mbsenreki {

using namespace Qt::StringLiterals;

namespace {

constexpr int kLeft = vt::flexAlignLeftCenter;
// OLE colours keep blue in the high byte and red in the low one: 0xCCFFFF is a light yellow and
// 0xCC a dark red. The top bit of kButtonShadow marks an index into the system colours instead of
// a mixed colour.
constexpr vt::OleColor kBand = 0xCCFFFF;
constexpr vt::OleColor kRed = 0xCC;
constexpr vt::OleColor kButtonShadow = 0x80000010;

// The start: a flying start "F.05   ", else " .15 ①" (the timing and the
// start rank), both seven bytes wide for timings under a second.
QString StartText(const vt::Variant& vntTiming, const vt::Variant& vntJuni) {
  // The timing is held in hundredths of a second and is negative for a flying start: -5 becomes
  // "F.05" and three blanks, 15 becomes " .15 " and the circled rank. A flying start shows no
  // rank.
  const vt::Nullable<double> st = vntTiming.toNullableDouble();
  if (st < 0) return u"F"_s + vt::Format(-st.value() / 100, u".00"_s) + u"   "_s;
  return vt::Format(st / 100, u" .00"_s) + u" "_s + basFunction::GetMaruNumber(vntJuni);
}

// A part exchanged shows its count (piston rings, pistons) or "〇".
// The meeting name's column at its narrowest, in twips.
constexpr int kKaisaiNameWidth = 2800;

QString PartText(const vt::Variant& value, bool blnCount) {
  // A value that does not pass as 1 or more gives an empty text, which ToolTip in turn reads as
  // "nothing exchanged here".
  if (!(value.toNullableInt64() >= 1)) return {};
  return blnCount ? QString::number(value.toInt64()) : u"〇"_s;
}

}  // namespace

void InitGrid(vt::FlexGrid& grdSenreki, qint16 intMotorBoat) {
  using mbgrids::Both;
  // The position in this list is the column number used by ShowSenreki, IsLinkCell and ToolTip, so
  // an entry inserted or moved here means changing the numbers there. The 16 entries make the boat
  // grid; a motor adds the propeller and eight parts, 16 + 1 + 8 = 25.
  std::vector<mbgrids::Column> columns = {
      Both(u"開催\r\n種別"_s, 660, 4),
      Both(u"開催名"_s, kKaisaiNameWidth, 18, kLeft),  // widened to the longest name shown
      Both(u"使用選手名"_s, 1560, 12, kLeft),
      Both(u"日付"_s, 1080, 8),
      Both(u"日\r\n次"_s, 540, 3),
      Both(u"Ｒ"_s, 540, 3),
      Both(u"競走名"_s, 1360, 12, kLeft),
      Both(u"艇\r\n番"_s, 420, 2),
      Both(u"進\r\n入"_s, 420, 2),
      Both(u"ｽﾀｰﾄ\r\nﾀｲﾐﾝｸﾞ"_s, 840, 7),
      Both(u"着\r\n順"_s, 480, 2),
      Both(u"決ま\r\nり手"_s, 680, 6),
      Both(u"レース\r\nタイム"_s, 960, 6),
      Both(u"展示\r\nタイム"_s, 960, 7),
      Both(u"人\r\n気"_s, 420, 2),
      Both(u"ﾁﾙﾄ\r\n調整"_s, 660, 4),
  };
  if (intMotorBoat == 1) {
    columns.push_back(Both(u"ペ\r\nラ"_s, 360, 2));
    // These stand in the same order as the part fields read in ShowSenreki and as the part numbers
    // 1 to 8 that ToolTip asks names for.
    for (const QString& part : {u"リ"_s, u"ピ"_s, u"シ"_s, u"ク"_s, u"ギ"_s, u"キ"_s, u"電"_s, u"ボ"_s}) {
      columns.push_back(mbgrids::Sub(u"部品交換"_s, part, 360, 2));
    }
  }
  grdSenreki.SetRedraw(false);
  // Cutting the grid to its header rows also drops data rows left from an earlier layout.
  grdSenreki.SetRows(kFirstDataRow);
  mbgrids::LayoutColumns(grdSenreki, kFirstDataRow, columns);
  // Merging across in the first header row and down in every column, a cell
  // merging down only where the cells to its left merge too.
  grdSenreki.SetMergeRow(0, true);
  for (int c = 0; c < grdSenreki.Cols(); ++c) grdSenreki.SetMergeCol(c, true);
  grdSenreki.SetMergeCells(vt::flexMergeRestrictAll);
  grdSenreki.SetRedraw(true);
}

void ClearGrid(vt::FlexGrid& grdSenreki, std::vector<SenrekiLink>& links) {
  // Links and rows go together: a link left behind would shift the pairing, because ShowSenreki
  // appends its records at the end of the vector.
  links.clear();
  grdSenreki.SetRows(kFirstDataRow);
}

// Fills row by row from one pass over the history query, looking each racer up by key in a second
// recordset. Expects the grid laid out by InitGrid for the same intMotorBoat, cut to its headers,
// and links empty; otherwise the columns or the row-to-link offset do not fit.
void ShowSenreki(vt::FlexGrid& grdSenreki, std::vector<SenrekiLink>& links, qint16 intMotorBoat,
                 qint16 intJyo, qint16 intNumber, double datFrom, double datTo) {
  vt::Recordset rs = mbdata::OpenMBQuery(intMotorBoat == 1 ? u"Ｑモーター戦歴"_s : u"Ｑボート戦歴"_s, intJyo,
                                         intNumber, datFrom, datTo);
  // A race whose row holds no 人気 shows the boat's rank by the final 単勝
  // odds.
  const finalodds::WinPopularity ninki = finalodds::WinPopularity::Load(
      basData::RaceDatabase, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo));
  // Opened as a table with its primary key chosen, because the Seek made for each row works on the
  // current index.
  vt::Recordset rsSenshu = basData::RaceDatabase.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rsSenshu.SetIndex(u"主キー"_s);

  // Field positions are looked up once ahead of the loop, so the rows are read by number and not
  // by name.
  const auto f = [&rs](const QString& name) { return rs.RequireFieldIndex(name); };
  const int fRaceID = f(u"レースＩＤ"_s), fKaisai = f(u"開催ＩＤ"_s), fGrade = f(u"Ｒグレードコード"_s);
  const int fShonichi = f(u"初日"_s), fSanka = f(u"開催参加日"_s), fJoshi = f(u"女子限定"_s);
  const int fName = f(u"開催名"_s), fSenshu = f(u"登録番号"_s), fNichiji = f(u"日次"_s);
  const int fRJoshi = f(u"Ｒ女子限定"_s), fShubetu = f(u"競走種別コード"_s), fKyosoName = f(u"競走名"_s);
  const int fTeiban = f(u"艇番"_s), fRule = f(u"Ｓ展示ルール"_s), fSInput = f(u"Ｓ展示入力"_s);
  const int fYosoIchi = f(u"予想進入位置"_s), fKotei = f(u"進入固定"_s), fCourse = f(u"進入コース"_s);
  const int fTiming = f(u"Ｓタイミング"_s), fSJuni = f(u"Ｓ順位"_s), fChakujun = f(u"着順"_s);
  const int fShosai = f(u"着順詳細"_s), fKimarite = f(u"決まり手コード"_s), fRaceTime = f(u"レースタイム"_s);
  const int fTenji = f(u"展示タイム"_s), fTenjiJuni = f(u"展示タイム順位"_s), fNinki = f(u"人気"_s);
  const int fTilt = f(u"チルト"_s);
  // Stays all zero for a boat; the loop below reads it only under the same motor test that fills
  // it.
  std::array<int, 9> fParts{};
  if (intMotorBoat == 1) {
    // Entry 0 is the propeller for column 16, and entry p from 1 to 8 belongs to column 16 + p.
    const QString parts[] = {u"プロペラ"_s,     u"ピストンリング"_s,   u"ピストン"_s,
                             u"シリンダ"_s,     u"クランクシャフト"_s, u"ギアケース"_s,
                             u"キャブレター"_s, u"電気一式"_s,         u"キャリアボデー"_s};
    for (size_t i = 0; i < fParts.size(); ++i) fParts[i] = f(parts[i]);
  }
  const int fSName = rsSenshu.RequireFieldIndex(u"名前"_s);
  const int fSMark = rsSenshu.RequireFieldIndex(u"マーク"_s);
  const int fSSeibetu = rsSenshu.RequireFieldIndex(u"性別コード"_s);
  const auto v = [&rs](int field) { return rs.Fields(field).Value(); };

  // Starting from 0 and false makes the first group, whose IDs are not both 0, flip to the band
  // colour; the second stays plain.
  qint64 lngPrevKaisai = 0, lngPrevGrade = 0;
  QString strGroup;
  bool blnBand = false;
  const int lastCol = grdSenreki.Cols() - 1;
  grdSenreki.SetRedraw(false);
  for (int row = kFirstDataRow; !rs.Eof(); rs.MoveNext(), ++row) {
    grdSenreki.SetRows(row + 1);
    const qint32 lngRaceID = static_cast<qint32>(v(fRaceID).toInt64());
    // The record is added along with the grid row, before any cell is filled. Its SenshuID keeps
    // the default 0 until the racer has been found below.
    SenrekiLink& link = links.emplace_back();
    link.RaceDate = basFunction::RaceIDDate(lngRaceID);
    link.Shonichi = v(fShonichi).toDouble();
    link.SankaNichi = static_cast<quint8>(v(fSanka).toInt());
    link.RaceID = lngRaceID;

    const qint64 kaisai = v(fKaisai).toInt64();
    const qint64 grade = v(fGrade).toInt64();
    // A change of either the meeting or the grade opens a new group, so one meeting with races of
    // two grades gives separate bands.
    if (kaisai != lngPrevKaisai || grade != lngPrevGrade) {
      // Two neighbouring groups of one grade stay apart by a trailing blank.
      const QString text = basData::GetGradeName(static_cast<int>(grade)).left(2);
      // The comparison is with the text last used, blank included: three neighbouring groups named
      // "X" come out as "X", "X " and "X", so no two that touch are equal and merge.
      strGroup = text == strGroup ? text + u" "_s : text;
      blnBand = !blnBand;
      lngPrevKaisai = kaisai;
      lngPrevGrade = grade;
    }
    // The band goes over the whole row before the racer's cell is coloured, since a mark colour
    // set first would be painted over. Column 0 keeps the plain row colour, which UpdateMarkRacer
    // reads back.
    if (blnBand) {
      grdSenreki.Select(row, 0, row, lastCol);
      grdSenreki.SetCellBackColor(kBand);
    }
    // The cell colours, the bold font and SetText act on the selected cell, so each Select must
    // precede them; SetTextMatrix names its own cell.
    grdSenreki.Select(row, 0);
    grdSenreki.SetCellForeColor(basData::GetFlagColor(v(fJoshi).toBool()));
    grdSenreki.SetText(strGroup);
    grdSenreki.SetTextMatrix(row, 1, v(fName).toString());

    const vt::Variant senshu = v(fSenshu);
    grdSenreki.Select(row, 2);
    rsSenshu.Seek(u"=", {senshu});
    // An unknown racer shows the bare registration number, and the link's SenshuID stays 0, which
    // keeps IsLinkCell from offering column 2 of this row.
    if (rsSenshu.NoMatch()) {
      grdSenreki.SetText(senshu.toString());
    } else {
      link.SenshuID = static_cast<qint16>(senshu.toInt());
      const int mark = rsSenshu.Fields(fSMark).Value().toInt();
      // Mark 0 means no colour of its own: the cell keeps the band or the plain background.
      if (mark != 0) grdSenreki.SetCellBackColor(basData::GetMarkColor(mark));
      grdSenreki.SetCellForeColor(basData::GetSeibetuColor(rsSenshu.Fields(fSSeibetu).Value().toInt()));
      grdSenreki.SetText(rsSenshu.Fields(fSName).Value().toString());
    }

    grdSenreki.SetTextMatrix(row, 3, vt::FormatDate(link.RaceDate, u"yy/mm/dd"_s));
    grdSenreki.SetTextMatrix(row, 4, vt::Format(v(fNichiji), u"0日"_s));
    grdSenreki.Select(row, 5);
    grdSenreki.SetCellForeColor(basData::GetFlagColor(v(fRJoshi).toBool()));
    // Taking the last three characters keeps the width even: race 5 formats as " 5R" and stays so,
    // race 12 as " 12R" and becomes "12R".
    grdSenreki.SetText(vt::Format(basFunction::RaceIDRace(lngRaceID), u" 0R"_s).right(3));
    grdSenreki.Select(row, 6);
    grdSenreki.SetCellForeColor(basData::GetShubetuColor(v(fShubetu).toInt()));
    grdSenreki.SetText(v(fKyosoName).toString());
    grdSenreki.SetTextMatrix(row, 7, v(fTeiban).toString());

    grdSenreki.Select(row, 8);
    if (v(fKotei).toBool()) grdSenreki.SetCellFontBold(true);
    // The expected position colours the cell only under rule 2 and with the exhibition start
    // entered; otherwise the course is shown near black.
    const bool blnTenji = v(fRule).toInt() == 2 && v(fSInput).toBool();
    grdSenreki.SetCellForeColor(blnTenji ? basData::GetTenjiColor(v(fYosoIchi)) : basData::kNearBlack);
    grdSenreki.SetText(v(fCourse).toString());

    grdSenreki.SetTextMatrix(row, 9, StartText(v(fTiming), v(fSJuni)));

    const vt::Variant chakujun = v(fChakujun);
    const vt::Variant shosai = v(fShosai);
    grdSenreki.Select(row, 10);
    grdSenreki.SetCellFontBold(true);
    // A null finish is taken as 0, which falls to the default and keeps the colour.
    switch (chakujun.isNull() ? 0 : chakujun.toInt()) {
      case 11:
      case 12:
      case 13:
      case 15:
      case 17: grdSenreki.SetCellForeColor(kRed); break;
      default: break;
    }
    // The detailed finish wins when it holds 0 or more; otherwise the text comes from the plain
    // finish code.
    grdSenreki.SetText(shosai.toNullableInt64() >= 0 ? basData::GetChakujunMark(shosai)
                                                     : basData::GetChakujunText(chakujun));

    grdSenreki.SetTextMatrix(row, 11, basData::GetKimariteName(v(fKimarite), true));
    grdSenreki.SetTextMatrix(row, 12, basFunction::FormatRaceTime(v(fRaceTime)));
    // Exhibition times are hundredths of a second: 678 gives "6.78", followed by a blank and the
    // circled rank.
    grdSenreki.SetTextMatrix(row, 13,
                             vt::Format(v(fTenji).toNullableDouble() / 100, u"0.00"_s) + u" "_s +
                                 basFunction::GetMaruNumber(v(fTenjiJuni)));
    grdSenreki.SetTextMatrix(row, 14, ninki.Ninki(v(fNinki), lngRaceID, v(fTeiban)).toString());
    // Tilt is held in tenths and the format has a section per sign: 5 gives "+0.5", -5 gives
    // "-0.5", and 0 gives " 0.0" with a blank where the sign would be.
    grdSenreki.SetTextMatrix(row, 15, vt::Format(v(fTilt).toNullableDouble() / 10, u"+0.0;-0.0; 0.0"_s));

    if (intMotorBoat == 1) {
      const vt::Variant propeller = v(fParts[0]);
      grdSenreki.Select(row, 16);
      grdSenreki.SetCellForeColor(basData::GetPropellerColor(propeller));
      if (basData::IsPropellerFlag(propeller)) grdSenreki.SetCellFontBold(true);
      grdSenreki.SetText(basData::GetPropellerText(propeller));
      for (int p = 1; p <= 8; ++p) {
        // Only p = 1 and 2, the piston rings and pistons in columns 17 and 18, show a count; the
        // later parts show the circle however high the value is.
        grdSenreki.SetTextMatrix(row, 16 + p, PartText(v(fParts[static_cast<size_t>(p)]), p <= 2));
      }
    }
  }
  if (intMotorBoat == 1) {
    // A line parts the race's columns from the propeller and the parts.
    grdSenreki.Select(0, 15, grdSenreki.Rows() - 1, 15);
    // The single 1 is the right edge, the side of column 15 that faces the propeller column.
    grdSenreki.CellBorder(kButtonShadow, -1, -1, 1, -1);
    // The column selected for its line is not left highlighted.
    grdSenreki.Select(0, 0);
  }
  // The meeting names whole in the program's font.
  grdSenreki.SetColWidth(1, kKaisaiNameWidth);
  grdSenreki.FitColWidth(1);
  grdSenreki.SetRedraw(true);
  // The rows run from oldest to newest, so the last one is brought into view; with headers only
  // there is nothing to scroll to.
  if (grdSenreki.Rows() > kFirstDataRow) grdSenreki.SetTopRow(grdSenreki.Rows() - 1);
  rs.Close();
  rsSenshu.Close();
}

bool IsLinkCell(const std::vector<SenrekiLink>& links, int intRow, int intCol) {
  // Header rows give a negative index and are refused; row 2 is links[0].
  const int index = intRow - kFirstDataRow;
  if (index < 0 || index >= static_cast<int>(links.size())) return false;
  return (intCol == 2 && links[static_cast<size_t>(index)].SenshuID > 0) || (intCol >= 3 && intCol <= 14);
}

QString ToolTip(const vt::FlexGrid& grdSenreki, int intRow, int intCol) {
  // Rejects what lies outside the grid as well as the boat grid, which ends at column 15.
  if (intCol < 16 || intCol > 24 || intCol >= grdSenreki.Cols() || intRow < 0 ||
      intRow >= grdSenreki.Rows()) {
    return {};
  }
  // Header row 0 counts only over the propeller, whose heading fills both header rows. Over
  // columns 17 to 24 it holds the shared heading of all parts, which names no single one.
  const bool due = (intRow == 0 && intCol == 16) || intRow == 1 ||
                   (intRow >= kFirstDataRow && !grdSenreki.TextMatrix(intRow, intCol).isEmpty());
  if (!due) return {};
  if (intCol == 16) {
    return u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], "
           u"[〇：選手持ちペラ交換]"_s;
  }
  // Column 17 asks for part 1 and column 24 for part 8.
  return basData::GetBuhinName(intCol - 16);
}

void UpdateMarkRacer(vt::FlexGrid& grdSenreki, const std::vector<SenrekiLink>& links, int intSenshuID,
                     int intMark) {
  // The smaller of the two counts bounds the loop, so neither a missing link nor a missing row is
  // touched.
  const int rows = std::min(grdSenreki.Rows() - kFirstDataRow, static_cast<int>(links.size()));
  for (int i = 0; i < rows; ++i) {
    if (links[static_cast<size_t>(i)].SenshuID != intSenshuID) continue;
    const int row = i + kFirstDataRow;
    vt::OleColor color = basData::GetMarkColor(intMark);
    // Without a mark the row's own colour is read from column 0, which never takes a mark colour,
    // so banded and plain rows each get back the right one.
    if (intMark == 0) {
      grdSenreki.Select(row, 0);
      color = grdSenreki.CellBackColor();
    }
    grdSenreki.Select(row, 2);
    grdSenreki.SetCellBackColor(color);
  }
}

}  // namespace mbsenreki
