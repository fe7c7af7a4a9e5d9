/*
 * Builds the day's list of marked race entries: the query text, the column layout of the grid, the
 * filled rows, and a key entry per row for links and counts. LayoutOf is the single source of the
 * column order; the header setup, the column map and the link lookup all read it, so they agree
 * only while they are given the same view and sort. FillMarkerGrid adds rows and cells but no
 * columns, so the grid has to be laid out first. It reads the query result by field name, which
 * ties it to the field lists of the two SQL builders. No state is kept between calls.
 */
#include "marks/markerdata.h"

#include <QSet>
#include <cmath>

#include "common/basData.h"
#include "common/basFunctionDisplay.h"
#include "data/usekikan.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/variant.h"
#include "platform/vbformat.h"

namespace markerdata {

using namespace Qt::StringLiterals;

namespace {

struct LogicalColumn {
  int width;      // twips
  int textWidth;  // Shift-JIS bytes in the text export
  int alignment;
};
// Indexed by Logical, so the entries must stay in the order of that enum: entry 2 is kName, 1560
// twips wide and left-aligned. A new enum value needs its entry at the same place here.
constexpr LogicalColumn kLogical[] = {
    {840, 6, vt::flexAlignCenterCenter},  {660, 4, vt::flexAlignCenterCenter},
    {1560, 12, vt::flexAlignLeftCenter},  {660, 4, vt::flexAlignCenterCenter},
    {540, 3, vt::flexAlignCenterCenter},  {1360, 12, vt::flexAlignLeftCenter},
    {1140, 8, vt::flexAlignCenterCenter},
};

struct FixedColumn {
  const char16_t* caption;
  int width;
  int textWidth;
};
// Entry i stands at grid column 7 + i in every layout, so 着順, entry 3, is column 10.
// FillMarkerGrid writes to these column numbers directly, so a change of order here has to be made
// there too.
constexpr FixedColumn kFixed[] = {
    {u"艇\r\n番", 420, 2}, {u"進\r\n入", 420, 2},          {u"ｽﾀｰﾄ\r\nﾀｲﾐﾝｸﾞ", 840, 7},
    {u"着\r\n順", 480, 2}, {u"決ま\r\nり手", 680, 6},      {u"レース\r\nタイム", 960, 6},
    {u"人\r\n気", 420, 2}, {u"２連勝\r\n払戻金", 1140, 7},
};

// Only the name and number captions depend on the view. A value outside the enum gives an empty
// text.
QString Caption(Logical l, int intViewMode) {
  switch (l) {
    case kVenue: return u"ﾚｰｽ場"_s;
    case kKind: return u"開催\r\n種別"_s;
    case kName: return intViewMode == 1 ? u"選手名"_s : u"使用選手名"_s;
    case kNumber:
      return intViewMode == 1 ? u"登録\r\n番号"_s : intViewMode == 2 ? u"ﾓｰﾀｰ\r\nNo."_s : u"ﾎﾞｰﾄ\r\nNo."_s;
    case kRace: return u"Ｒ"_s;
    case kRaceName: return u"競走名"_s;
    case kDeadline: return u"締切\r\n時刻"_s;
  }
  return {};
}

// The logical columns at grid columns 0..6, and how many from the left merge.
struct Layout {
  std::array<Logical, 7> order;
  int merged;  // columns 0 .. merged - 1
};
// Sort 3 has a layout of its own only in the racer view. With motors or boats it ends at the venue
// layout, although SortClause still orders those rows by mark. Unknown sorts fall back to the
// venue layout as well.
Layout LayoutOf(int intViewMode, int intSortMode) {
  if (intViewMode == 1) {
    if (intSortMode == 2) return {{kDeadline, kVenue, kKind, kRace, kRaceName, kName, kNumber}, 5};
    if (intSortMode == 3) return {{kName, kNumber, kVenue, kKind, kRace, kRaceName, kDeadline}, 3};
    return {{kVenue, kKind, kName, kNumber, kRace, kRaceName, kDeadline}, 4};
  }
  if (intSortMode == 2) return {{kDeadline, kVenue, kKind, kRace, kRaceName, kNumber, kName}, 5};
  return {{kVenue, kKind, kNumber, kName, kRace, kRaceName, kDeadline}, 4};
}

void SetMarkerColumns(vt::FlexGrid& grd, int intViewMode, int intSortMode) {
  grd.SetRedraw(false);
  grd.SetCols(15);
  grd.SetFixedCols(0);
  // The header row has to exist before it can be made fixed and given its height. Data rows
  // already in the grid are kept.
  if (grd.Rows() < 1) grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetRowHeight(0, 630);
  for (int c = 0; c < 8; ++c) {
    grd.SetColWidth(7 + c, kFixed[c].width);
    grd.SetColData(7 + c, kFixed[c].textWidth);
  }
  // Centre is the default for all columns; column 14 and the layout loop below then override it,
  // so this has to run before them.
  for (int c = 0; c < 15; ++c) grd.SetColAlignment(c, vt::flexAlignCenterCenter);
  grd.SetColAlignment(14, vt::flexAlignRightCenter);
  for (int c = 0; c < 15; ++c) {
    grd.Select(0, c);
    grd.SetCellAlignment(vt::flexAlignCenterCenter);
  }
  for (int c = 0; c < 8; ++c) grd.SetTextMatrix(0, 7 + c, QString::fromUtf16(kFixed[c].caption));
  const Layout layout = LayoutOf(intViewMode, intSortMode);
  for (int c = 0; c < 7; ++c) {
    const LogicalColumn& l = kLogical[layout.order[c]];
    grd.SetColWidth(c, l.width);
    // The export width travels with the logical column: in the racer view kName brings its 12 to
    // column 2 under sort 1, but to column 0 under sort 3.
    grd.SetColData(c, l.textWidth);
    grd.SetColAlignment(c, l.alignment);
    grd.SetTextMatrix(0, c, Caption(layout.order[c], intViewMode));
  }
  // Sets the false columns too, which clears merging left by an earlier layout. Going from sort 1
  // to sort 3 in the racer view, column 3 changes from merged to unmerged.
  for (int c = 0; c < 15; ++c) grd.SetMergeCol(c, c < layout.merged);
  grd.SetMergeCells(vt::flexMergeFree);
  grd.SetRedraw(true);
}

QString Ymd(double serial) { return vt::FormatDate(serial, u"yyyy/mm/dd"_s); }

// `key` is the qualified racer, motor or boat number column. It keeps entries of one item together
// within a venue, which the merged cells and the reuse of the name in FillMarkerGrid build on.
// Under sort 2 the deadline leads and the race number is not a sort key.
QString SortClause(int intSortMode, const QString& key) {
  switch (intSortMode) {
    case 2: return u"ORDER BY 電話投票締切時刻, Ｔレース.場コード, "_s + key + u";"_s;
    case 3: return u"ORDER BY マーク, Ｔレース.場コード, "_s + key + u", 競走番号;"_s;
    default: return u"ORDER BY Ｔレース.場コード, "_s + key + u", 競走番号;"_s;
  }
}

// The brackets close after the third join and the text ends in a space, so each SQL builder can
// append one more INNER JOIN directly. As these are all inner joins, an entry without its race,
// day or meeting row does not appear.
const QString kFromJoins =
    u"FROM (((Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN "
    u"Ｔ開催日 ON "
    u"(Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報 ON "
    u"Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ) "_s;

const QString kRaceFields =
    u"Ｔレース.場コード, 競走番号, Ｒグレードコード, 電話投票締切時刻, 競走名, 競走種別コード, 進入固定, "
    u"Ｒ女子限定, "
    u"二連単発売, 競走成績, Ｓ展示入力, 女子限定, Ｓ展示ルール"_s;

// Ends in a comma, unlike kRaceFields, so it must come before another field. Both queries put
// kRaceFields right after it.
const QString kEntryFields =
    u"着順, 進入コース, Ｓタイミング, Ｓ順位, レースタイム, 決まり手コード, 的中払戻金, 人気, 予想進入位置, "_s;

// A number right-aligned in `width` characters.
QString Padded(const vt::Variant& v, int width) {
  // The pattern puts width - 1 spaces before the digits, and right() cuts the surplus: 34 in width
  // 3 becomes "  34", then " 34". A number longer than the width would lose its leading digits.
  return vt::Format(v, QString(width - 1, u' ') + u'0').right(width);
}

// The timing is stored in hundredths. A negative one is shown with F and without its rank, so -5
// gives "F.05" and three spaces; 15 gives " .15", a space and the rank sign. A null or empty
// timing leaves only the space and the rank.
QString TimingText(const vt::Variant& timing, const vt::Variant& rank) {
  if (!timing.isNull() && !timing.isEmpty() && timing.toDouble() < 0) {
    return u"F"_s + vt::Format(std::fabs(timing.toDouble()) / 100, u".00"_s) + u"   "_s;
  }
  const QString number =
      timing.isNull() || timing.isEmpty() ? QString() : vt::Format(timing.toDouble() / 100, u" .00"_s);
  return number + u' ' + basFunction::GetMaruNumber(rank);
}

// A colour of 0 means "leave as it is", so plain black cannot be requested through this function.
// The colour and bold setters act on the selected cell, hence the Select, which plain text does
// not need.
void Cell(vt::FlexGrid& grd, int row, int col, const QString& text, vt::OleColor fore = 0,
          vt::OleColor back = 0, bool bold = false) {
  grd.SetTextMatrix(row, col, text);
  if (fore == 0 && back == 0 && !bold) return;
  grd.Select(row, col);
  if (fore != 0) grd.SetCellForeColor(fore);
  if (back != 0) grd.SetCellBackColor(back);
  if (bold) grd.SetCellFontBold(true);
}

}  // namespace

// The inverse of the layout's order: in the racer view with sort 2, order[0] is kDeadline, so
// map[kDeadline] is 0 and map[kVenue] is 1.
ColumnMap MarkerColumnMap(int intViewMode, int intSortMode) {
  const Layout layout = LayoutOf(intViewMode, intSortMode);
  ColumnMap map{};
  for (int c = 0; c < 7; ++c) map[layout.order[c]] = c;
  return map;
}

// The range check must come before the array access; it also gives the fixed columns 7 to 14 and
// negative columns no link. With sort 1, column 2 is the name in the racer view (Racer) but the
// number in the motor view (MotorBoat).
Link LinkOfColumn(int intViewMode, int intSortMode, int intCol) {
  if (intCol < 0 || intCol > 6) return Link::None;
  switch (LayoutOf(intViewMode, intSortMode).order[intCol]) {
    case kName: return Link::Racer;
    case kNumber: return intViewMode == 1 ? Link::None : Link::MotorBoat;
    case kRace:
    case kRaceName: return Link::Race;
    default: return Link::None;
  }
}

void SetMarkerColumnsRacer(vt::FlexGrid& grd, int intSortMode) { SetMarkerColumns(grd, 1, intSortMode); }

void SetMarkerColumnsMB(vt::FlexGrid& grd, int intViewMode, int intSortMode) {
  SetMarkerColumns(grd, intViewMode, intSortMode);
}

// The racer's name, sex and mark come with each row here, so FillMarkerGrid needs no seek in the
// racer view.
QString MakeMarkRacerSQL(double datMarkerDate, int intSortMode) {
  return u"SELECT Ｔ出走選手.レースＩＤ, 艇番, Ｔ出走選手.登録番号, "_s + kEntryFields + kRaceFields +
         u", "_s + u"名前, Ｔ選手情報.性別コード, マーク "_s + kFromJoins +
         u"INNER JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号 "_s +
         u"WHERE (Ｔレース.日付 = #"_s + Ymd(datMarkerDate) + u"#) And (マーク <> 0) "_s +
         SortClause(intSortMode, u"Ｔ出走選手.登録番号"_s);
}

// マーク in this result is the motor's or boat's mark, not the racer's, which is why FillMarkerGrid
// seeks the racer separately. The alias 番号 lets it read motor and boat numbers under one name.
QString MakeMarkMBSQL(double datMarkerDate, int intMBCode, int intSortMode) {
  const QString p = intMBCode == 1 ? u"Ｔ出走選手.モーター番号"_s : u"Ｔ出走選手.ボート番号"_s;
  QString venues;
  for (int i = 1; i <= 24; ++i) {
    if (i > 1) venues += u" Or "_s;
    // Numbers are used again in later periods, so a mark row counts only if its date equals the
    // start of the venue's current period. Each venue has its own start, hence one venue and date
    // pair per venue, joined by Or and bracketed as a group in the WHERE clause.
    const double start = basFunction::GetMBChangeDate(static_cast<qint16>(i), intMBCode, datMarkerDate);
    venues +=
        u"((Ｔモーターボートマーク.場コード = %1) And (Ｔモーターボートマーク.日付 = #%2#))"_s.arg(i).arg(
            Ymd(start));
  }
  return u"SELECT マーク, Ｔ出走選手.レースＩＤ, 艇番, 登録番号, "_s + p + u" AS 番号, "_s + kEntryFields +
         kRaceFields + u" "_s + kFromJoins +
         u"INNER JOIN Ｔモーターボートマーク ON (Ｔレース.場コード = Ｔモーターボートマーク.場コード) And ("_s +
         p + u" = Ｔモーターボートマーク.番号) "_s + u"WHERE (Ｔレース.日付 = #"_s + Ymd(datMarkerDate) +
         u"#) And "_s + u"(ＭＢコード = "_s + QString::number(intMBCode) + u") And ("_s + venues + u") "_s +
         SortClause(intSortMode, p);
}

// Rows are written from row 1 on, below the header, and entries are appended to the list without
// clearing it. The place of a row's entry therefore depends on what the list held before the call.
void FillMarkerGrid(vt::FlexGrid& grd, vt::Recordset& rsResult, vt::Recordset& rsSenshu, int intViewMode,
                    int intSortMode, std::vector<MarkerEntry>& MarkerEntryList) {
  const ColumnMap map = MarkerColumnMap(intViewMode, intSortMode);
  const bool racerView = intViewMode == 1;
  auto f = [&](const QString& name) { return rsResult.Fields(name).Value(); };
  grd.SetRedraw(false);
  int previousID = 0;
  QString name, previousName;
  int mark = 0, sex = 0;
  int n = 0;
  while (!rsResult.Eof()) {
    ++n;
    grd.SetRows(n + 1);
    const int id = f(u"登録番号"_s).toInt();
    MarkerEntry e;
    e.SenshuID = static_cast<qint16>(id);
    e.RaceID = f(u"レースＩＤ"_s).toInt();
    e.Seiseki = f(u"競走成績"_s).toBool();
    if (!racerView) {
      e.Jyo = static_cast<quint8>(f(u"場コード"_s).toInt());
      e.Number = static_cast<quint8>(f(u"番号"_s).toInt());
    }
    MarkerEntryList.push_back(e);

    Cell(grd, n, map[kVenue], basData::GetJyoName(f(u"場コード"_s).toInt()));
    Cell(grd, n, map[kKind], basData::GetGradeName(f(u"Ｒグレードコード"_s).toInt()).left(2),
         basData::GetFlagColor(f(u"女子限定"_s).toBool()));

    // Consecutive rows of one racer reuse the name, mark and sex, which saves a seek per row in
    // the motor and boat views.
    if (id != previousID) {
      // Holds the name as it was shown, with any added space. Three different racers called X in a
      // row thus become "X", "X " and "X", and each still differs from its neighbour.
      previousName = name;
      if (racerView) {
        name = f(u"名前"_s).toString();
        mark = f(u"マーク"_s).toInt();
        sex = f(u"性別コード"_s).toInt();
      } else {
        rsSenshu.Seek(u"=", {id});
        // An entry whose racer has no row is still listed, with an empty name and with mark and
        // sex 0.
        if (rsSenshu.NoMatch()) {
          name.clear();
          mark = 0;
          sex = 0;
        } else {
          name = rsSenshu.Fields(u"名前"_s).Value().toString();
          mark = rsSenshu.Fields(u"マーク"_s).Value().toInt();
          sex = rsSenshu.Fields(u"性別コード"_s).Value().toInt();
        }
      }
      // Two racers of one name side by side stay apart in the merged column,
      // and so do two racers without a row of their own (empty names).
      if (n > 1 && name == previousName) name += u' ';
    }
    Cell(grd, n, map[kName], name, basData::GetSeibetuColor(sex), basData::GetMarkColor(mark));
    if (racerView) {
      Cell(grd, n, map[kNumber], Padded(id, 4));
    } else {
      // Two marks can show in one row: this cell takes the motor's or boat's own, the name cell
      // the racer's.
      Cell(grd, n, map[kNumber], Padded(f(u"番号"_s), 3), 0, basData::GetMarkColor(f(u"マーク"_s).toInt()));
    }
    // Race 5 gives " 5R"; race 12 gives " 12R", cut to "12R", so both are three characters wide.
    Cell(grd, n, map[kRace], vt::Format(f(u"競走番号"_s), u" 0R"_s).right(3),
         basData::GetFlagColor(f(u"Ｒ女子限定"_s).toBool()));
    Cell(grd, n, map[kRaceName], f(u"競走名"_s).toString(),
         basData::GetShubetuColor(f(u"競走種別コード"_s).toInt()));
    Cell(grd, n, map[kDeadline], vt::Format(f(u"電話投票締切時刻"_s), u"hh時nn分"_s));

    Cell(grd, n, 7, vt::Format(f(u"艇番"_s), u"0"_s));
    // The course is coloured by 予想進入位置 only when both conditions hold; otherwise it gets the fixed
    // near-black. Bold marks 進入固定 independently of this.
    const bool tenji = f(u"Ｓ展示ルール"_s).toInt() == 2 && f(u"Ｓ展示入力"_s).toBool();
    Cell(grd, n, 8, vt::Format(f(u"進入コース"_s), u"0"_s),
         tenji ? basData::GetTenjiColor(f(u"予想進入位置"_s)) : basData::kNearBlack, 0,
         f(u"進入固定"_s).toBool());
    Cell(grd, n, 9, TimingText(f(u"Ｓタイミング"_s), f(u"Ｓ順位"_s)));
    Cell(grd, n, 10, basData::GetChakujunText(f(u"着順"_s)), 0, 0, true);
    Cell(grd, n, 11, basData::GetKimariteName(f(u"決まり手コード"_s), true));
    Cell(grd, n, 12, basFunction::FormatRaceTime(f(u"レースタイム"_s)));
    Cell(grd, n, 13, vt::Format(f(u"人気"_s), u"0"_s));
    Cell(grd, n, 14, vt::Format(f(u"的中払戻金"_s), u"#,##0円"_s),
         basData::GetHatubaiColor(f(u"二連単発売"_s).toInt() != 0));
    previousID = id;
    rsResult.MoveNext();
  }
  grd.SetRedraw(true);
}

// Counts every element of the list, so it must hold nothing but entries of the current fill. Racer
// entries 4012, 4012 and 4100 give 2 distinct and 3 rows.
MarkerCount CountMarker(const std::vector<MarkerEntry>& MarkerEntryList, int intViewMode) {
  QSet<qint64> keys;
  for (const MarkerEntry& e : MarkerEntryList) {
    // Venue and number share one key without overlap because Number fits in the low 16 bits: venue
    // 12 with number 34 gives 12 * 65536 + 34 = 786466.
    keys.insert(intViewMode == 1 ? e.SenshuID : (static_cast<qint64>(e.Jyo) << 16 | e.Number));
  }
  return {static_cast<int>(keys.size()), static_cast<int>(MarkerEntryList.size())};
}

}  // namespace markerdata
