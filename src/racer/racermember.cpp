/*
 * Gathers the entrants of one venue-day, shows them in a grid and serves the links, web menu and
 * export of that list. ReadMember folds the query's rows into one MemberRow per racer, and
 * PrintMember lays these out below the two header rows that InitGrid must have made before.
 * ReadMarkMB, LinkKind and LinkArgs work on the smaller MemberSenshu records, where index 0 of
 * Bango is the motor and index 1 the boat. Column numbers are written out in the column table, the
 * printing, the sorting and the links, so moving a column means changing all of them.
 */
#include "racer/racermember.h"

#include <QUrl>
#include <QUrlQuery>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "data/usekikan.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"

namespace racermember {

namespace {

using namespace Qt::StringLiterals;
using namespace racergrids;
using vt::Variant;

// Colours of a motor's points above and below zero. An OLE colour holds red in its lowest byte, so
// this one is a dark blue and the next a red.
constexpr vt::OleColor kPlus = 0x660000;
constexpr vt::OleColor kMinus = 0x0000CC;

// The list's columns; the first header row's text of a column under a
// group, else the column's own caption in both rows.
const Column kColumns[kCols] = {
    {1560, 12, kLeft, u"選手名"},   {780, 4, kCenter, u"登録\r\n番号"}, {540, 3, kCenter, u"期"},
    {420, 2, kCenter, u"年\r\n齢"}, {660, 4, kCenter, u"支部"},         {420, 2, kCenter, u"級\r\n別"},
    {900, 6, kRight, u"１着率"},    {900, 6, kRight, u"２連率"},        {900, 6, kRight, u"３連率"},
    {900, 5, kCenter, u"勝率"},     {540, 3, kCenter, u"No."},          {900, 6, kRight, u"２連率"},
    {900, 5, kCenter, u"勝率"},     {900, 6, kCenter, u"評価Ｐ"},       {540, 3, kCenter, u"No."},
    {900, 6, kRight, u"２連率"},    {540, 3, kCenter, u"１"},           {540, 3, kCenter, u"２"},
};
// Columns `first` to `last`, both included, that share one caption in the upper header row.
struct Group {
  int first, last;
  const char16_t* caption;
};
constexpr Group kGroups[] = {
    {6, 9, u"全国近況"}, {10, 13, u"モーター"}, {14, 15, u"ボート"}, {16, 17, u"出走"}};
// The column whose caption PrintMember rewrites according to the date.
constexpr int kJushoCol = 4;

// The official site's pages of a venue-day, by item key.
struct WebPage {
  const char16_t* key;
  const char16_t* path;
};
// The keys must match those in WebItems; both WebItemEnabled and WebItemTarget search this table
// without regard to case.
constexpr WebPage kOfficialPages[] = {{u"WebMember", u"/owpc/pc/race/raceindex"},
                                      {u"WebHaito", u"/owpc/pc/race/resultlist"},
                                      {u"WebZenken", u"/owpc/pc/race/rankingmotor"},
                                      {u"WebTokuten", u"/owpc/pc/race/pointrank"}};
// The broadcast site's page of a venue's races.
constexpr char16_t kCastPage[] = u"/race/index.html";
// The official site has pages of venue-days from 2003-07-22 on.
constexpr double kFirstWebDay = 37823;

// Venue numbers go into addresses and link keys with two digits, 4 as "04".
QString TwoDigits(int n) { return vt::Format(n, u"00"_s); }

QString PageUrl(const QString& strSite, const QString& strPath,
                const QList<std::pair<QString, QString>>& query) {
  QUrl url(strSite);
  // Appends to the path the site address already has, where setting `strPath` alone would drop it.
  url.setPath(url.path() + strPath);
  QUrlQuery q;
  for (const auto& [key, value] : query) q.addQueryItem(key, value);
  url.setQuery(q);
  return url.toString();
}

void Bar(vt::FlexGrid& g, int row, int col, vt::OleColor colour, const Variant& value) {
  // The bar call names no cell and works on the selected one, so the selection has to come first.
  g.Select(row, col);
  basFunction::SetPercentBarCell(g, colour, value, 1000);
}

void Rate(vt::FlexGrid& g, int row, int col, const Variant& value) {
  // A null rate leaves the cell as it is, rather than showing a rate of zero.
  if (value.isNull()) return;
  g.Select(row, col);
  g.SetCellFontBold(true);
  // The value counts hundredths: 650 is passed on as 6.5.
  g.SetText(basFunction::FormatRate(value.toDouble() / 100));
}

void Race(vt::FlexGrid& g, int row, int col, const Variant& number, const Variant& woman) {
  g.Select(row, col);
  // The leading blank and the cut to three characters align the numbers: 5 gives " 5R" and 12
  // gives "12R".
  g.SetText(vt::Format(number, u" 0R"_s).right(3));
  g.SetCellForeColor(basData::GetFlagColor(woman.toBool()));
}

int RowOf(const vt::FlexGrid& g, int intRecord) { return g.FindRow(intRecord); }

}  // namespace

// ------------------------------------------------------------------ header

Kaisai ReadKaisai(vt::Database& db, double datDate, int intJyo) {
  vt::QueryDef qdf = db.QueryDefs(u"Ｑ開催"_s);
  qdf.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(datDate);
  qdf.Parameters(u"Jyo"_s) = intJyo;
  vt::Recordset rs = qdf.OpenRecordset();
  // No row means that the venue has no meeting on that day. Recordset and query are closed before
  // the raise, because control does not come back here after it.
  if (rs.Eof()) {
    rs.Close();
    qdf.Close();
    vt::Raise(vt::ErrFailure, vt::FormatDate(datDate, vt::kDayHeadingFormat + u' ') + basData::GetJyoName(intJyo) +
                                  u" の開催データがありません。"_s);
  }
  auto v = [&rs](const char16_t* name) { return rs.Fields(QString::fromUtf16(name)).Value(); };
  Kaisai k;
  k.intGrade = static_cast<int>(v(u"グレードコード").toInt64());
  k.blnWoman = v(u"女子限定").toBool();
  k.strName = v(u"開催名").toString();
  k.intNichiji = static_cast<int>(v(u"日次").toInt64());
  k.datShonichi = v(u"初日").toDouble();
  k.intKikan = static_cast<int>(v(u"期間").toInt64());
  rs.Close();
  qdf.Close();
  return k;
}

QString FormatCaption(double datDate, int intJyo) {
  // The date and venue are put together as in the message of ReadKaisai, so both name a venue-day
  // in the same way.
  return u"出場選手 : "_s + vt::FormatDate(datDate, vt::kDayHeadingFormat + u' ') + basData::GetJyoName(intJyo);
}

// ------------------------------------------------------------------ entrants

std::vector<MemberRow> ReadMember(vt::Database& db, double datDate, int intJyo) {
  vt::QueryDef qdf = db.QueryDefs(u"Ｑ出場選手"_s);
  qdf.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(datDate);
  qdf.Parameters(u"Jyo"_s) = intJyo;
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  // Field positions are found once before the loop; a field the query does not have shows up here
  // and not in the middle of the list.
  const auto f = [&rs](const char16_t* name) { return rs.RequireFieldIndex(QString::fromUtf16(name)); };
  const int fRace = f(u"レースＩＤ"), fID = f(u"登録番号"), fJusho = f(u"住所コード"), fKyu = f(u"級コード"),
            fSanka = f(u"開催参加日"), fShoritu = f(u"勝率"), fRate1 = f(u"一着率"), fRate2 = f(u"二連率"),
            fRate3 = f(u"三連率"), fMotor = f(u"モーター番号"), fMotorShoritu = f(u"モーター勝率"),
            fMotorRate2 = f(u"モーター二連率"), fMotorPoint = f(u"モーター評価ポイント"),
            fBoat = f(u"ボート番号"), fBoatRate2 = f(u"ボート二連率"), fRNumber = f(u"競走番号"),
            fRWoman = f(u"Ｒ女子限定"), fSeiseki = f(u"競走成績"), fName = f(u"名前"),
            fYoseiki = f(u"養成期"), fBirth = f(u"生年月日"), fSeibetu = f(u"性別コード"),
            fMark = f(u"マーク");
  std::vector<MemberRow> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    auto v = [&rs](int i) { return rs.Fields(i).Value(); };
    const int id = static_cast<int>(v(fID).toInt64());
    const MemberShusso race{static_cast<qint32>(v(fRace).toInt64()), v(fSeiseki).toBool()};
    // Only neighbouring rows are joined, so the query has to deliver the rows of one racer
    // together. Two rows for 4012 give one record with Shusso[0] and Shusso[1]; a third would
    // overwrite the second.
    if (!rows.empty() && rows.back().intSenshuID == id) {
      // The racer's second race of the day.
      MemberRow& row = rows.back();
      row.rec.Shusso[1] = race;
      row.vntRNumber[1] = v(fRNumber);
      row.vntRWoman[1] = v(fRWoman);
      continue;
    }
    MemberRow& row = rows.emplace_back();
    row.intSenshuID = id;
    row.vntName = v(fName);
    // The record gets its racer number only if a name was found, and LinkKind offers the racer
    // link only for a number above 0. The row's own intSenshuID is set either way, so the number
    // can still be printed.
    if (!row.vntName.isNull()) row.rec.SenshuID = id;
    // Motor first, boat second: ReadMarkMB, PrintMember and LinkArgs rely on this order.
    row.rec.Bango = {static_cast<int>(v(fMotor).toInt64()), static_cast<int>(v(fBoat).toInt64())};
    row.rec.SankaBi = static_cast<int>(v(fSanka).toInt64());
    row.rec.Shusso[0] = race;
    row.vntYoseiki = v(fYoseiki);
    row.vntBirth = v(fBirth);
    row.vntSeibetu = v(fSeibetu);
    row.vntMark = v(fMark);
    row.vntJusho = v(fJusho);
    row.vntKyu = v(fKyu);
    row.vntShoritu = v(fShoritu);
    row.vntRate1 = v(fRate1);
    row.vntRate2 = v(fRate2);
    row.vntRate3 = v(fRate3);
    row.vntMotorShoritu = v(fMotorShoritu);
    row.vntMotorRate2 = v(fMotorRate2);
    row.vntMotorPoint = v(fMotorPoint);
    row.vntBoatRate2 = v(fBoatRate2);
    row.vntRNumber[0] = v(fRNumber);
    row.vntRWoman[0] = v(fRWoman);
  }
  rs.Close();
  qdf.Close();
  return rows;
}

MarkMB ReadMarkMB(vt::Database& db, int intJyo, double datDate, const std::vector<MemberSenshu>& records) {
  MarkMB m;
  // The kinds are 1 for motors and 2 for boats, one above their index in Bango and in the marks.
  m.datMotorChange = basFunction::GetMBChangeDate(static_cast<qint16>(intJyo), 1, datDate);
  m.datBoatChange = basFunction::GetMBChangeDate(static_cast<qint16>(intJyo), 2, datDate);
  // One pair for each record, in the same order. It starts at 0, which stays where the table holds
  // no mark for a number.
  m.marks.assign(records.size(), {0, 0});
  vt::Recordset rs = db.OpenRecordset(u"Ｔモーターボートマーク"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  const int fMark = rs.RequireFieldIndex(u"マーク"_s);
  for (int k = 0; k < 2; ++k) {
    const double change = k == 0 ? m.datMotorChange : m.datBoatChange;
    for (size_t i = 0; i < records.size(); ++i) {
      // The key is venue, kind, change date and number, in the order of the primary index. With
      // the change date in it, a mark does not pass to the new motor that gets the same number
      // after a change.
      rs.Seek(u"=", {intJyo, k + 1, vt::Variant::Date(change), records[i].Bango[static_cast<size_t>(k)]});
      if (!rs.NoMatch())
        m.marks[i][static_cast<size_t>(k)] = static_cast<int>(rs.Fields(fMark).Value().toInt64());
    }
  }
  rs.Close();
  return m;
}

// ------------------------------------------------------------------ grids

void InitKaisaiGrid(vt::FlexGrid& g) {
  Begin(g, {1, 5, 0, 0, 300, vt::kSysButtonFace, false});
  // Widths for grade, name, period, day of the meeting and number of entrants; PrintKaisai fills
  // the first four and PrintCount the last.
  const int widths[] = {990, 4800, 2340, 870, 1260};
  for (int c = 0; c < 5; ++c) {
    g.SetColWidth(c, widths[c]);
    g.SetColAlignment(c, kCenter);
  }
  End(g);
}

void InitGrid(vt::FlexGrid& g) {
  Begin(g, {2, kCols, 2, 0, 320, vt::kSysAppWorkspace, false});
  g.SetScrollBars(vt::flexScrollBarBoth);
  SetColumns(g, kColumns, false);
  g.Select(0, 0, 1, kCols - 1);
  g.SetCellAlignment(kCenter);
  // First each caption goes into both header rows, then the groups overwrite the upper one: column
  // 6 ends with 全国近況 above １着率. In the opposite order the group captions would be lost.
  for (int c = 0; c < kCols; ++c) Put(g, 0, c, QString::fromUtf16(kColumns[c].header), 1, c);
  for (const Group& group : kGroups) Put(g, 0, group.first, QString::fromUtf16(group.caption), 0, group.last);
  MergeHeaders(g);
  End(g);
}

void PrintKaisai(vt::FlexGrid& g, const Kaisai& k) {
  // The colour applies to the selected cell, so the grade cell is selected before its text and
  // colour are set.
  g.Select(0, 0);
  g.SetText(basData::GetGradeName(k.intGrade));
  g.SetCellForeColor(basData::GetFlagColor(k.blnWoman));
  g.SetTextMatrix(0, 1, k.strName);
  // The first day counts as part of the period, hence the minus 1: six days from the 10th end on
  // the 15th.
  g.SetTextMatrix(0, 2,
                  vt::FormatDate(k.datShonichi, u"mm月dd日"_s) + u" ～ "_s +
                      vt::FormatDate(k.datShonichi + k.intKikan - 1, u"mm月dd日"_s));
  g.SetTextMatrix(0, 3, vt::Format(k.intNichiji, u"第0日"_s));
  g.Select(0, 0);
}

void PrintCount(vt::FlexGrid& g, int intCount) {
  g.SetTextMatrix(0, 4, u"出場"_s + vt::Format(intCount, u"0名"_s));
}

void ClearGrid(vt::FlexGrid& g) {
  // Keeps the two header rows and drops the entrants below them.
  g.SetRows(2);
  g.update();
}

void PrintMember(vt::FlexGrid& g, const std::vector<MemberRow>& rows, double datDate) {
  // The earlier redraw state is put back at the end, so a caller that has already switched drawing
  // off keeps it off.
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  // Written on each fill, because the same grid may show days on both sides of 2014-04-01.
  Put(g, 0, kJushoCol, datDate >= vt::ToSerial(2014, 4, 1) ? u"支部"_s : u"住所"_s, 1, kJushoCol);
  g.SetRows(2 + static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 2;
    const MemberRow& row = rows[i];
    // The record's number, counted from 1. Once SortGrid has moved the rows, a row's position no
    // longer tells which record it shows.
    g.SetRowData(r, static_cast<qint64>(i) + 1);
    // Without a name the cells for name, term and age stay empty and uncoloured, while the number
    // and the rates are still printed.
    if (!row.vntName.isNull()) {
      g.Select(r, 0);
      g.SetText(row.vntName.toString());
      g.SetCellBackColor(basData::GetMarkColor(static_cast<int>(row.vntMark.toInt64())));
      g.SetCellForeColor(basData::GetSeibetuColor(static_cast<int>(row.vntSeibetu.toInt64())));
      g.SetTextMatrix(r, 2, FixedNumber(row.vntYoseiki, 3));
      const vt::Nullable<double> birth = row.vntBirth.toNullableDouble();
      // The age on the day of the races, not today's.
      g.SetTextMatrix(r, 3, vt::Format(basFunction::GetAge(birth, datDate), u"0"_s));
    }
    g.SetTextMatrix(r, 1, FixedNumber(row.intSenshuID, 4));
    g.SetTextMatrix(r, 4, basData::GetShibuName(row.vntJusho));
    g.SetTextMatrix(r, 5, basData::GetKyubetuName(static_cast<int>(row.vntKyu.toInt64())));
    Bar(g, r, 6, kBar1, row.vntRate1);
    Bar(g, r, 7, kBar2, row.vntRate2);
    Bar(g, r, 8, kBar3, row.vntRate3);
    Rate(g, r, 9, row.vntShoritu);
    // A number of 0 stands for no motor and leaves the cell empty; the boat is handled alike
    // below.
    g.SetTextMatrix(r, kMotorCol, row.rec.Bango[0] > 0 ? FixedNumber(row.rec.Bango[0], 3) : QString());
    Bar(g, r, 11, kBar2, row.vntMotorRate2);
    Rate(g, r, 12, row.vntMotorShoritu);
    if (!row.vntMotorPoint.isNull()) {
      const double point = row.vntMotorPoint.toDouble();
      g.Select(r, 13);
      // Hundredths with an explicit sign: 125 gives "+1.25", -50 gives "-0.50", and zero gets a
      // blank in place of the sign to keep the width.
      g.SetText(vt::Format(point / 100, u"+0.00;-0.00; 0.00"_s));
      g.SetCellForeColor(point > 0 ? kPlus : (point < 0 ? kMinus : 0));
    }
    g.SetTextMatrix(r, kBoatCol, row.rec.Bango[1] > 0 ? FixedNumber(row.rec.Bango[1], 3) : QString());
    Bar(g, r, 15, kBar2, row.vntBoatRate2);
    for (int k = 0; k < 2; ++k) {
      // A race ID of 0 marks an unused place, so a racer with one race has an empty second cell.
      if (row.rec.Shusso[static_cast<size_t>(k)].RaceID == 0) continue;
      Race(g, r, 16 + k, row.vntRNumber[static_cast<size_t>(k)], row.vntRWoman[static_cast<size_t>(k)]);
    }
  }
  g.Select(0, 0);
  g.SetRedraw(redraw);
}

void ColourMB(vt::FlexGrid& g, int intRecord, int intMBIndex, int intMark) {
  const int row = RowOf(g, intRecord);
  // A record that is not in the list yields a row above the data, and the test keeps the headers
  // from being coloured.
  if (row < g.FixedRows()) return;
  g.Select(row, intMBIndex == 0 ? kMotorCol : kBoatCol);
  g.SetCellBackColor(basData::GetMarkColor(intMark));
}

void ColourName(vt::FlexGrid& g, int intRecord, int intMark) {
  const int row = RowOf(g, intRecord);
  // The same guard as in ColourMB.
  if (row < g.FixedRows()) return;
  g.Select(row, 0);
  g.SetCellBackColor(basData::GetMarkColor(intMark));
}

void SortGrid(vt::FlexGrid& g, int lngSortCol, int intSortOrder) {
  // With header rows alone there is nothing to sort.
  if (g.Rows() <= g.FixedRows()) return;
  // Name, branch and class are compared as text, the other columns as numbers.
  const bool text = lngSortCol == 0 || lngSortCol == 4 || lngSortCol == 5;
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  SortRows(g, {lngSortCol, text, intSortOrder == 1, 1, false});
  g.SetRedraw(redraw);
}

// ------------------------------------------------------------------ links

QStringView LinkKind(const MemberSenshu& m, int intCol) {
  // Each test pairs a column with the number its view needs; a cell without that number falls
  // through to the empty result, which means no link. LinkArgs splits the columns in the same way,
  // so the two must change together.
  if (intCol == 0 && m.SenshuID > 0) return ViewOpeners::kRacerData;
  if (intCol >= 10 && intCol <= 13 && m.Bango[0] > 0) return ViewOpeners::kMotorBoatData;
  if ((intCol == 14 || intCol == 15) && m.Bango[1] > 0) return ViewOpeners::kMotorBoatData;
  if (intCol == 16 || intCol == 17) {
    const MemberShusso& s = m.Shusso[static_cast<size_t>(intCol - 16)];
    // A race that already has results opens the kSeiseki view, one without them the kShusohyo
    // view.
    if (s.RaceID > 0) return s.Seiseki ? ViewOpeners::kSeiseki : ViewOpeners::kShusohyo;
  }
  return {};
}

ViewOpeners::OpenArgs LinkArgs(const MemberSenshu& m, int intCol, int intJyo, double datShonichi) {
  // Tests no numbers itself and is meant for a cell to which LinkKind gave a kind; a column
  // outside the ranges returns the arguments as they were created.
  ViewOpeners::OpenArgs a;
  if (intCol == 0) {
    a.intSenshuID = m.SenshuID;
    a.datKikanFrom = basFunction::GetDataStartMonth(datShonichi);
    // Ends the period on the day before the racer joined. SankaBi counts from 1, so 1 gives the
    // day before the opening and 3 gives the second day of the meeting.
    a.datKikanTo = datShonichi + m.SankaBi - 2;
  } else if (intCol >= 10 && intCol <= 15) {
    const int kind = intCol <= 13 ? 1 : 2;
    const double change = basFunction::GetMBChangeDate(static_cast<qint16>(intJyo), kind, datShonichi);
    a.intMotorBoat = kind;
    a.intJyo = intJyo;
    a.intNumber = m.Bango[static_cast<size_t>(kind - 1)];
    a.datChange = change;
    // The period runs from the last change of motors or boats to the day before the opening, so
    // the meeting itself is left out.
    a.datKikanFrom = change;
    a.datKikanTo = datShonichi - 1;
  } else if (intCol == 16 || intCol == 17) {
    a.lngRaceID = m.Shusso[static_cast<size_t>(intCol - 16)].RaceID;
  }
  return a;
}

// ------------------------------------------------------------------ web menu

const std::vector<WebItem>& WebItems() {
  // Built on the first call and kept, so the returned reference stays valid. Each pair is a
  // caption and a key. WebItemEnabled accepts a key it does not know, and WebItemTarget answers
  // one with an empty text, so a misspelt key would give an enabled item that leads nowhere.
  static const std::vector<WebItem> items = {{u"Web情報", u"Web"},
                                             {u"レース一覧", u"WebMember"},
                                             {u"結果一覧", u"WebHaito"},
                                             {u"前検タイム・MB順位", u"WebZenken"},
                                             {u"得点率一覧", u"WebTokuten"},
                                             {u"-", u"WebBar"},
                                             {u"ボートレース場サイト", u"WebHP"},
                                             {u"ライブ中継 : レース場", u"WebLive"},
                                             {u"ライブ中継 : レース中継サイト", u"WebCAST"}};
  return items;
}

bool WebItemEnabled(QStringView strKey, double datDate, int intGrade) {
  for (const WebPage& p : kOfficialPages) {
    if (strKey.compare(p.key, Qt::CaseInsensitive) != 0) continue;
    // The constant 37823 is 2003-07-21, the last day without pages, which is why the comparison
    // includes it.
    if (datDate <= kFirstWebDay) return false;
    // The points page is also off for the grades 4 and 5; the other official pages depend on the
    // date alone.
    return !(strKey.compare(u"WebTokuten", Qt::CaseInsensitive) == 0 && (intGrade == 4 || intGrade == 5));
  }
  // Keys outside the table, such as those of the venue's site and the live pictures, do not depend
  // on the date.
  return true;
}

QString WebItemTarget(QStringView strKey, int intJyo, double datDate, bool* blnLinkKey) {
  *blnLinkKey = false;
  // Official pages take venue and day as parameters: venue 4 on 2014-04-01 gives
  // "jcd=04&hd=20140401".
  for (const WebPage& p : kOfficialPages) {
    if (strKey.compare(p.key, Qt::CaseInsensitive) != 0) continue;
    return PageUrl(basMenu::GetSiteAddress(basMenu::kSiteOfficial), QString::fromUtf16(p.path),
                   {{u"jcd"_s, TwoDigits(intJyo)}, {u"hd"_s, vt::FormatDate(datDate, u"yyyymmdd"_s)}});
  }
  if (strKey.compare(u"WebCAST", Qt::CaseInsensitive) == 0) {
    return basMenu::SitePageOrVenue(basMenu::kSiteCast,
                                    QString::fromUtf16(kCastPage) + u"?jo="_s + TwoDigits(intJyo), intJyo);
  }
  *blnLinkKey = true;
  // With the flag set, the result is a key such as "LinkHP04" and not an address, so the caller
  // must test the flag before using the text.
  if (strKey.compare(u"WebHP", Qt::CaseInsensitive) == 0) return u"LinkHP"_s + TwoDigits(intJyo);
  if (strKey.compare(u"WebLive", Qt::CaseInsensitive) == 0) return u"LinkLive"_s + TwoDigits(intJyo);
  *blnLinkKey = false;
  // An unknown key gives an empty text with the flag cleared again.
  return {};
}

// ------------------------------------------------------------------ export

void WriteMember(const QString& strFileName, int intSaveType, const QString& strCaption,
                 const vt::FlexGrid& grdKaisai, const vt::FlexGrid& grdMember) {
  vt::TextFileWriter f(strFileName);
  // Type 1 writes a readable text with caption, meeting line and aligned list; type 2 writes the
  // list alone as CSV. With another value nothing is printed into the file.
  if (intSaveType == 1) {
    f.Print(u"【 "_s + strCaption + u" 】"_s);
    f.Print();
    QStringList cells;
    // Takes the texts as the grid shows them, so PrintKaisai and PrintCount must have run before
    // the export.
    for (int c = 0; c < grdKaisai.Cols(); ++c) cells << grdKaisai.TextMatrix(0, c);
    f.Print(cells.join(u"   "_s));
    f.Print();
    basDataSave::WriteGridText(f, grdMember, OneBlankGaps(kCols));
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(f, grdMember);
  }
  f.Close();
}

}  // namespace racermember
