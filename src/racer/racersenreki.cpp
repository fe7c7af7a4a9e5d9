/*
 * Turns one racer's past races into the rows of a history grid. ReadSenreki runs the stored query
 * for a racer and a span of dates and builds one line per race, whose cells already hold the
 * finished text, colour and boldness; PrintSenreki only copies them below the two header rows.
 * WriteSenreki exports what the grid holds, so the grid has to be filled first. A column's number
 * means the same thing in the cells, the column table, the links and the tooltips, so moving a
 * column means changing all of them.
 */
#include "racer/racersenreki.h"

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "data/finalodds.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"

namespace racersenreki {

namespace {

using namespace Qt::StringLiterals;
using namespace racergrids;
using vt::Variant;

// An OLE colour keeps red in its lowest byte, so this is a dark red and not a blue.
constexpr vt::OleColor kRed = 0x0000CC;

// A number as its plain digits; null gives "".
QString Plain(const Variant& v) { return v.isNull() ? QString() : QString::number(v.toInt64()); }

bool AtLeastOne(const Variant& v) { return !v.isNull() && v.toDouble() >= 1; }

bool IsOneOf(const Variant& v, std::initializer_list<int> codes) {
  if (v.isNull()) return false;
  const qint64 n = v.toInt64();
  for (int c : codes) {
    if (n == c) return true;
  }
  return false;
}

// The fields of Ｑ選手戦歴 the lines read, found once.
struct Fields {
  // Looks each field up by name once per recordset, so that the loop over the races reads by index
  // alone. The indexes hold only for the recordset they were taken from.
  explicit Fields(const vt::Recordset& rs) {
    const auto f = [&rs](const char16_t* name) { return rs.RequireFieldIndex(QString::fromUtf16(name)); };
    raceID = f(u"レースＩＤ");
    teiban = f(u"艇番");
    weight = f(u"体重");
    weightAdjust = f(u"体重調整");
    tenji = f(u"展示タイム");
    tenjiJuni = f(u"展示タイム順位");
    tilt = f(u"チルト");
    propeller = f(u"プロペラ");
    // The order is that of the grid's columns from 18 on: FillCells writes part i to cell 18 + i,
    // under the caption at the same place in kColumns.
    const char16_t* partNames[] = {u"ピストンリング", u"ピストン",     u"シリンダ", u"クランクシャフト",
                                   u"ギアケース",     u"キャブレター", u"電気一式", u"キャリアボデー"};
    for (size_t i = 0; i < parts.size(); ++i) parts[i] = f(partNames[i]);
    chakujun = f(u"着順");
    chakujunShosai = f(u"着順詳細");
    course = f(u"進入コース");
    sTiming = f(u"Ｓタイミング");
    sJuni = f(u"Ｓ順位");
    raceTime = f(u"レースタイム");
    kimarite = f(u"決まり手コード");
    ninki = f(u"人気");
    yosoIchi = f(u"予想進入位置");
    grade = f(u"Ｒグレードコード");
    raceName = f(u"競走名");
    shubetu = f(u"競走種別コード");
    fixed = f(u"進入固定");
    raceWoman = f(u"Ｒ女子限定");
    sTenjiInput = f(u"Ｓ展示入力");
    kaisaiID = f(u"開催ＩＤ");
    nichiji = f(u"日次");
    woman = f(u"女子限定");
    sTenjiRule = f(u"Ｓ展示ルール");
    kaisaiName = f(u"開催名");
  }
  int raceID, teiban, weight, weightAdjust, tenji, tenjiJuni, tilt, propeller;
  std::array<int, 8> parts{};
  int chakujun, chakujunShosai, course, sTiming, sJuni, raceTime, kimarite, ninki, yosoIchi;
  int grade, raceName, shubetu, fixed, raceWoman, sTenjiInput, kaisaiID, nichiji, woman, sTenjiRule,
      kaisaiName;
};

// Columns 1 to 25 of a row.
void FillCells(const vt::Recordset& rs, const Fields& f, qint32 lngRaceID,
               const finalodds::WinPopularity& ninki, SenrekiLine& line) {
  auto v = [&rs](int i) { return rs.Fields(i).Value(); };
  auto& c = line.cells;
  c[1] = {basData::GetGradeName(static_cast<int>(v(f.grade).toInt64())).left(2),
          basData::GetFlagColor(v(f.woman).toBool())};
  c[2].strText = v(f.kaisaiName).toString();
  c[3].strText = vt::FormatDate(basFunction::RaceIDDate(lngRaceID), u"yy/mm/dd"_s);
  // Date, race number and venue are all worked out from the race ID, not read from fields of their
  // own.
  c[4].strText = vt::Format(v(f.nichiji), u"0日"_s);
  c[5] = {vt::Format(basFunction::RaceIDRace(lngRaceID), u" 0R"_s).right(3),
          basData::GetFlagColor(v(f.raceWoman).toBool())};
  c[6] = {v(f.raceName).toString(), basData::GetShubetuColor(static_cast<int>(v(f.shubetu).toInt64()))};
  c[7].strText = Plain(v(f.teiban));
  // The course takes its colour from the predicted entry position only when the meeting's rule is
  // 2 and the race has its start exhibition entered; otherwise it is near black. Bold marks a race
  // with fixed entry.
  const bool tenjiRule = v(f.sTenjiRule).toInt64() == 2 && v(f.sTenjiInput).toBool();
  c[8] = {Plain(v(f.course)), tenjiRule ? basData::GetTenjiColor(v(f.yosoIchi)) : basData::kNearBlack,
          v(f.fixed).toBool()};
  c[9].strText = FormatSTiming(v(f.sTiming), v(f.sJuni));
  const Variant shosai = v(f.chakujunShosai), chakujun = v(f.chakujun);
  // A detailed result of 0 or more takes precedence; a null or negative one falls back to the
  // plain finishing code. The red depends on the plain code in both cases.
  c[10] = {!shosai.isNull() && shosai.toDouble() >= 0 ? basData::GetChakujunMark(shosai)
                                                      : basData::GetChakujunText(chakujun),
           IsOneOf(chakujun, {11, 12, 13, 15, 17}) ? kRed : 0, true};
  c[11].strText = basData::GetKimariteName(v(f.kimarite), true);
  c[12].strText = basFunction::FormatRaceTime(v(f.raceTime));
  c[13].strText =
      vt::Format(Scaled(v(f.tenji), 100), u"0.00"_s) + u' ' + basFunction::GetMaruNumber(v(f.tenjiJuni));
  c[14].strText = Plain(ninki.Ninki(v(f.ninki), lngRaceID, v(f.teiban)));
  const Variant adjust = v(f.weightAdjust);
  // Red marks any weight adjustment other than zero, negative ones included.
  c[15] = {vt::Format(Scaled(v(f.weight), 10), u"00.0"_s),
           !adjust.isNull() && adjust.toDouble() != 0 ? kRed : 0};
  // The three sections serve positive, negative and zero values; zero gets a space where the
  // others have their sign, so the digits stay in line.
  c[16].strText = vt::Format(Scaled(v(f.tilt), 10), u"+0.0;-0.0; 0.0"_s);
  const Variant propeller = v(f.propeller);
  c[17] = {basData::GetPropellerText(propeller), basData::GetPropellerColor(propeller),
           basData::IsPropellerFlag(propeller)};
  // The first two parts show their number, the others only a mark: a 3 for part 0 puts "3" in cell
  // 18, a 1 for part 2 puts the circle in cell 20. Null or anything below 1 leaves the cell empty,
  // which ToolTipOf takes as nothing to explain.
  for (size_t i = 0; i < f.parts.size(); ++i) {
    const Variant part = v(f.parts[i]);
    if (!AtLeastOne(part)) continue;
    c[18 + i].strText = i < 2 ? Plain(part) : u"〇"_s;
  }
}

const Column kColumns[kCols] = {
    {840, 6, kCenter, u"ﾚｰｽ場"},
    {660, 4, kCenter, u"開催\r\n種別"},
    {2800, 18, kLeft, u"開催名"},  // the longest meeting names whole
    {1080, 8, kCenter, u"日付"},
    {540, 3, kCenter, u"日\r\n次"},
    {540, 3, kCenter, u"Ｒ"},
    {1360, 12, kLeft, u"競走名"},
    {420, 2, kCenter, u"艇\r\n番"},
    {420, 2, kCenter, u"進\r\n入"},
    {840, 7, kCenter, u"ｽﾀｰﾄ\r\nﾀｲﾐﾝｸﾞ"},
    {480, 2, kCenter, u"着\r\n順"},
    {680, 6, kCenter, u"決ま\r\nり手"},
    {960, 6, kCenter, u"レース\r\nタイム"},
    {960, 7, kCenter, u"展示\r\nタイム"},
    {420, 2, kCenter, u"人\r\n気"},
    {660, 4, kCenter, u"当日\r\n体重"},
    {660, 4, kCenter, u"ﾁﾙﾄ\r\n調整"},
    {360, 2, kCenter, u"ペ\r\nラ"},
    {360, 2, kCenter, u"リ"},
    {360, 2, kCenter, u"ピ"},
    {360, 2, kCenter, u"シ"},
    {360, 2, kCenter, u"ク"},
    {360, 2, kCenter, u"ギ"},
    {360, 2, kCenter, u"キ"},
    {360, 2, kCenter, u"電"},
    {360, 2, kCenter, u"ボ"},
};

constexpr int kTiltCol = 16;
constexpr int kPropellerCol = 17;
constexpr int kFirstPartCol = 18;

}  // namespace

// The added day keeps the span from counting one day of the month twice: 3 months up to 15 June
// start on 16 March. Both ends belong to the span.
Kikan SpanKikan(int intSpan, double datToday) { return {vt::AddMonths(datToday, -intSpan) + 1, datToday}; }

// A negative timing is a start before time, shown with F and without its sign: -5 gives "F.05",
// with blanks where other starts show their place. A null timing goes the ordinary way.
QString FormatSTiming(const vt::Variant& vntTiming, const vt::Variant& vntJuni) {
  if (!vntTiming.isNull() && vntTiming.toDouble() < 0) {
    return u'F' + vt::Format(-vntTiming.toDouble() / 100, u".00"_s) + u"   "_s;
  }
  return vt::Format(Scaled(vntTiming, 100), u" .00"_s) + u' ' + basFunction::GetMaruNumber(vntJuni);
}

std::vector<SenrekiLine> ReadSenreki(vt::Database& db, int intSenshuID, double datFrom, double datTo) {
  vt::QueryDef qdf = db.QueryDefs(u"Ｑ選手戦歴"_s);
  qdf.Parameters(u"SenshuID"_s) = intSenshuID;
  // The dates become bounds on the race ID, and the odds below are loaded for the same bounds, so
  // they cover the races the query returns.
  qdf.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(datFrom);
  qdf.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(datTo);
  // A race whose row holds no 人気 shows the boat's rank by the final 単勝
  // odds.
  const finalodds::WinPopularity ninki = finalodds::WinPopularity::Load(
      db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo));
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const Fields f(rs);
  std::vector<SenrekiLine> lines;
  Variant previous;  // the meeting of the row before
  QString venue;
  bool band = false;
  for (; !rs.Eof(); rs.MoveNext()) {
    // The reference is good for this pass only, as the next emplace_back may move the lines.
    SenrekiLine& line = lines.emplace_back();
    line.lngRaceID = static_cast<qint32>(rs.Fields(f.raceID).Value().toInt64());
    const Variant kaisai = rs.Fields(f.kaisaiID).Value();
    // A meeting is recognised by a change from the row before, so this relies on the query
    // returning its races together. The size test makes the first row open a meeting whatever its
    // ID is.
    if (lines.size() == 1 || kaisai != previous) {
      const QString name = basData::GetJyoName(basFunction::RaceIDJyo(line.lngRaceID));
      // The grid merges equal texts in a column, so two meetings in a row at one venue would look
      // like one. The second gets a trailing space, and a third the bare name again, since that
      // differs from the spaced one.
      venue = name == venue ? name + u' ' : name;
      band = !band;
    }
    previous = kaisai;
    line.blnBand = band;
    line.cells[0].strText = venue;
    FillCells(rs, f, line.lngRaceID, ninki, line);
  }
  rs.Close();
  qdf.Close();
  return lines;
}

// ------------------------------------------------------------------ grid

void InitGrid(vt::FlexGrid& g) {
  Begin(g, {2, kCols, 2, 0, 320, vt::kSysAppWorkspace, true});
  SetColumns(g, kColumns, false);
  g.Select(0, 0, 1, kCols - 1);
  g.SetCellAlignment(kCenter);
  for (int c = 0; c < kCols; ++c) {
    const QString caption = QString::fromUtf16(kColumns[c].header);
    // Captions before the parts fill both header rows; those of the parts stand in row 1 only,
    // leaving row 0 for their common heading.
    if (c < kFirstPartCol) {
      Put(g, 0, c, caption, 1, c);
    } else {
      g.SetTextMatrix(1, c, caption);
    }
  }
  Put(g, 0, kFirstPartCol, u"部品交換"_s, 0, kCols - 1);
  g.SetMergeCells(vt::flexMergeRestrictColumns);
  // Merging by column applies to data rows too, which is how a venue's name appears once for its
  // meeting.
  for (int c = 0; c < kCols; ++c) g.SetMergeCol(c, true);
  g.SetMergeRow(0, true);
  End(g);
}

void ClearGrid(vt::FlexGrid& g) {
  g.SetRows(2);
  g.update();
}

void PrintSenreki(vt::FlexGrid& g, const std::vector<SenrekiLine>& lines) {
  g.SetRedraw(false);
  g.SetRows(2 + static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 2;
    const SenrekiLine& line = lines[i];
    // The band covers the whole row and changes with the meeting, not with each race.
    if (line.blnBand) PaintBlock(g, row, 0, row, kCols - 1, kBandColor);
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = line.cells[static_cast<size_t>(c)];
      g.SetTextMatrix(row, c, cell.strText);
      // A colour of 0 means the cell keeps the grid's own, so plain cells skip the selection that
      // colour and boldness need.
      if (cell.lngFore == 0 && !cell.blnBold) continue;
      g.Select(row, c);
      if (cell.lngFore != 0) g.SetCellForeColor(cell.lngFore);
      if (cell.blnBold) g.SetCellFontBold(true);
    }
  }
  // The rule beside the tilt column sets the race's figures apart from the propeller and parts. It
  // runs to the last row, so it is drawn after the row count is set.
  g.Select(0, kTiltCol, g.Rows() - 1, kTiltCol);
  g.CellBorder(vt::kSysButtonShadow, -1, -1, 1, -1);
  g.Select(0, 0);
  g.SetRedraw(true);
}

Link LinkOf(int intRow, int intCol, int intLines) {
  if (intRow < 2 || intRow - 2 >= intLines) return Link::None;
  if (intCol == 3 || intCol == 4) return Link::Member;
  if (intCol >= 5 && intCol <= 14) return Link::Seiseki;
  return Link::None;
}

QString ToolTipOf(const vt::FlexGrid& g, int intRow, int intCol) {
  // The bounds come first because the cell's text is read next.
  if (intRow < 0 || intCol < 0 || intRow >= g.Rows() || intCol >= g.Cols()) return {};
  const bool filled = intRow >= 2 && !g.TextMatrix(intRow, intCol).isEmpty();
  if (intCol == kPropellerCol && (intRow < 2 || filled)) {
    return u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], "
           u"[〇：選手持ちペラ交換]"_s;
  }
  // Row 0 holds only the heading shared by the parts, so it gets no tip. Part numbers start at 1:
  // column 18 asks for part 1, column 25 for part 8.
  if (intCol >= kFirstPartCol && (intRow == 1 || filled)) return basData::GetBuhinName(intCol - 17);
  return {};
}

// ------------------------------------------------------------------ export

void WriteSenreki(const QString& strFileName, int intSaveType, const QString& strCaption, double datFrom,
                  double datTo, const vt::FlexGrid& g) {
  vt::TextFileWriter f(strFileName);
  // Type 1 puts the caption and period above the grid's text, type 2 writes the grid alone as CSV;
  // any other type writes nothing to the file.
  if (intSaveType == 1) {
    f.Print(u"【 "_s + strCaption + u" 】"_s);
    f.Print();
    f.Print(u"表示期間 : "_s + vt::FormatDate(datFrom, u"yyyy/mm/dd"_s) + u" ～ "_s +
            vt::FormatDate(datTo, u"yyyy/mm/dd"_s));
    f.Print();
    basDataSave::WriteGridText(f, g, OneBlankGaps(kCols));
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(f, g);
  }
  f.Close();
}

}  // namespace racersenreki
