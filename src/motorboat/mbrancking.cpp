/*
 * Ranks the motors or boats of one venue over a period and shows them in a grid. The figures come
 * either from one grouped query (MakeRanckingSQL, ShowRancking) or from plain rows read in parts
 * and totalled here (ReadInParts); ShowPeriodRancking chooses. Both ways yield the same
 * RanckingValues rows, which ShowValues writes, colours by mark and sorts. The table kFigures
 * drives both, so its order binds the query, the totals and the fill. InitRanckingGrid has to run
 * before each fill, as rows are only appended.
 */
#include "motorboat/mbrancking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals_db.h"
#include "common/periodparts.h"
#include "motorboat/mbgrids.h"
#include "motorboat/mbstatistics.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

namespace mbrancking {

using namespace Qt::StringLiterals;

namespace {

constexpr int kRight = vt::flexAlignRightCenter;

// Pads with blanks on the left: 7 in width 3 gives "  7". A longer number keeps all its digits.
QString RightIn(qint64 value, int width) { return QString::number(value).rightJustified(width, u' '); }

}  // namespace

// The position in this list is the intItem of SortGrid, which sorts column intItem + 1: １着率 is
// item 5 and column 6. The order must therefore follow the columns of InitRanckingGrid, whose
// column 0, the rank, has no item.
QStringList RanckingItems(qint16 intMotorBoat) {
  return {mbdata::KindName(intMotorBoat) + u"Ｎｏ．"_s,
          u"出走回数"_s,
          u"１着回数"_s,
          u"２着回数"_s,
          u"３着回数"_s,
          u"１着率"_s,
          u"２連対率"_s,
          u"３連対率"_s,
          u"勝率"_s,
          u"勝率ポイント"_s,
          u"優勝回数"_s,
          u"優出回数"_s,
          u"最高タイム"_s,
          u"平均展示タイム"_s,
          u"平均展示順位"_s,
          u"平均人気順位"_s,
          u"回収率"_s};
}

void InitRanckingGrid(vt::FlexGrid& grdRancking, qint16 intMotorBoat) {
  using mbgrids::Both;
  const mbgrids::Column columns[] = {
      Both(u"順\r\n位"_s, 540, 2),       Both(mbdata::KindName(intMotorBoat) + u"\r\nＮｏ．"_s, 1140, 7),
      Both(u"出走\r\n回数"_s, 660, 4),   Both(u"１着\r\n回数"_s, 660, 4),
      Both(u"２着\r\n回数"_s, 660, 4),   Both(u"３着\r\n回数"_s, 660, 4),
      Both(u"１着率"_s, 900, 6, kRight), Both(u"２連率"_s, 900, 6, kRight),
      Both(u"３連率"_s, 900, 6, kRight), Both(u"勝率"_s, 780, 5),
      Both(u"勝率\r\nﾎﾟｲﾝﾄ"_s, 900, 5),  Both(u"優\r\n勝"_s, 420, 2),
      Both(u"優\r\n出"_s, 420, 2),       Both(u"最速\r\nタイム"_s, 900, 6),
      Both(u"平均\r\n展示"_s, 720, 4),   Both(u"平均\r\n展順"_s, 720, 4),
      Both(u"平均\r\n人気"_s, 1020, 10), Both(u"回収率"_s, 1020, 7, kRight),
  };
  grdRancking.SetRedraw(false);
  // Cutting the grid to its header removes the rows of an earlier ranking, which FillRanckingGrid
  // would otherwise leave above the new ones.
  grdRancking.SetRows(1);
  mbgrids::LayoutColumns(grdRancking, 1, columns);
  grdRancking.SetRowHeight(0, 630);
  grdRancking.SetRedraw(true);
}

namespace {

// What the ranking totals per number, in its select list's order after the
// number: the aggregate, the value it totals and its name.
enum class Agg { Count, Avg, Min, Sum };
// `expr` is used in two ways: inside its aggregate in the grouped query, and bare in ReadInParts,
// where it is read as an integer or Null. `name` is the field name by which ReadValues finds the
// result.
struct Figure {
  Agg agg;
  const char16_t* expr;
  const char16_t* name;
};
// Entry i becomes value i + 1 of a RanckingValues row, and the enum in FillRanckingGrid repeats
// this order. Conditions are written as IIf with Null because Count skips Null: Count(IIf(着順 = 1,
// True, Null)) counts the first places alone. The first entry must stay 出走回数, since ReadInParts
// applies the start-count condition to it.
constexpr Figure kFigures[] = {
    {Agg::Count, u"ＭＢ着順点", u"出走回数"},
    {Agg::Count, u"IIf(着順 = 1, True, Null)", u"一着回数"},
    {Agg::Count, u"IIf(着順 = 2, True, Null)", u"二着回数"},
    {Agg::Count, u"IIf(着順 = 3, True, Null)", u"三着回数"},
    {Agg::Count, u"iif(競走種別コード = 1 And 着順 = 1, True, Null)", u"優勝回数"},
    {Agg::Count, u"iif(競走種別コード = 1, True, Null)", u"優出回数"},
    {Agg::Avg, u"ＭＢ着順点", u"集計勝率"},
    {Agg::Min, u"IIf(距離 = 1800, レースタイム, Null)", u"最高タイム"},
    {Agg::Avg, u"展示タイム", u"平均展示タイム"},
    {Agg::Avg, u"展示タイム順位", u"平均展示タイム順位"},
    {Agg::Avg, u"人気", u"平均人気順位"},
    {Agg::Count, u"人気", u"人気回数"},
    {Agg::Count, u"iif(選手着順点 >= 0 And 勝率 >= 0, True, Null)", u"ポイント回数"},
    {Agg::Sum, u"iif(選手着順点 >= 0 And 勝率 >= 0, 選手着順点, Null)", u"ポイント着順点合計"},
    {Agg::Sum, u"iif(選手着順点 >= 0 And 勝率 >= 0, 勝率, Null)", u"ポイント勝率合計"},
    {Agg::Sum, u"IIf(的中払戻金 >= 0, 有効艇数 - 1, 0)", u"舟券有効数"},
    {Agg::Sum, u"的中払戻金", u"払戻金合計"},
};
constexpr int kFigureCount = static_cast<int>(std::size(kFigures));

// "FROM … WHERE …" over the venue's entrants of the period.
QString RanckingSource(qint16 intJyo, double datFrom, double datTo, clsJokenRace& JokenRace) {
  // The entrants are joined to a computed race key, so the engine does
  // not carry the period over to them: it reads the venue's races of the
  // period first and seeks their entrants, instead of reading every
  // entrant of the period and dropping the other venues' (a long history
  // reads a 24th of the rows).
  QString strSQL =
      u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ + 0"_s;
  strSQL = JokenRace.AddSQLTable(strSQL);
  strSQL += u"WHERE (競走成績 = True) And Ｔレース.場コード = "_s + QString::number(intJyo) + u" And "_s +
            basFunction::MakeRaceIDWhere(datFrom, datTo);
  if (!JokenRace.SQL.isEmpty()) {
    JokenRace.MakeSQL();
    strSQL += u" And "_s + JokenRace.SQL;
  }
  return strSQL;
}

}  // namespace

// Gives one row per number, with the figures under their names from kFigures.
QString MakeRanckingSQL(qint16 intMotorBoat, qint16 intJyo, double datFrom, double datTo,
                        clsJokenRace& JokenRace, const clsJokenData& JokenData) {
  const QString kind = mbdata::KindName(intMotorBoat);
  QString strSQL = u"SELECT "_s + kind + u"番号 AS 番号"_s;
  for (const Figure& f : kFigures) {
    const QString fn = f.agg == Agg::Count ? u"Count"_s
                       : f.agg == Agg::Avg ? u"Avg"_s
                       : f.agg == Agg::Min ? u"Min"_s
                                           : u"Sum"_s;
    strSQL += u", "_s + fn + u'(' + QString::fromUtf16(f.expr) + u") AS "_s + QString::fromUtf16(f.name);
  }
  strSQL += u' ' + RanckingSource(intJyo, datFrom, datTo, JokenRace) + u" GROUP BY "_s + kind + u"番号"_s;
  if (!JokenData.SQL.isEmpty()) {
    QString having = JokenData.SQL;
    // HAVING needs the aggregate and not the name of the condition's item: 出走回数 >= 10 becomes
    // Count(ＭＢ着順点) >= 10.
    having.replace(u"出走回数"_s, u"Count(ＭＢ着順点)"_s, Qt::CaseInsensitive);
    strSQL += u" HAVING "_s + having;
  }
  return strSQL + u";"_s;
}

namespace {

// A number's values: the number, then the figures.
using RanckingValues = std::array<vt::Variant, 1 + kFigureCount>;

// Copies all rows into memory, so the recordset can be closed before the grid is filled. Fields
// are looked up by name once, not per row.
std::vector<RanckingValues> ReadValues(vt::Recordset& rs) {
  std::array<int, 1 + kFigureCount> fields{};
  fields[0] = rs.RequireFieldIndex(u"番号"_s);
  for (int i = 0; i < kFigureCount; ++i)
    fields[i + 1] = rs.RequireFieldIndex(QString::fromUtf16(kFigures[i].name));
  std::vector<RanckingValues> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    RanckingValues& row = rows.emplace_back();
    for (size_t i = 0; i < fields.size(); ++i) row[i] = rs.Fields(fields[i]).Value();
  }
  return rows;
}

void FillRanckingGrid(vt::FlexGrid& grd, const std::vector<RanckingValues>& rows, qint16 intMotorBoat) {
  // Indexes into RanckingValues: the number, then kFigures in its order, up to fHarai = 17.
  // Nothing checks the match, so a figure added to the table needs its place here too.
  enum : int {
    fNumber,
    fShusso,
    fChaku1,
    fChaku2,
    fChaku3,
    fYusho,
    fYushutsu,
    fShoritu,
    fTime,
    fTenji,
    fTenjiJuni,
    fNinki,
    fNinkiCount,
    fPointCount,
    fPointSum,
    fShorituSum,
    fTohyo,
    fHarai
  };
  const QString suffix = mbdata::NumberSuffix(intMotorBoat);

  for (const RanckingValues& values : rows) {
    const auto v = [&values](int field) { return values[static_cast<size_t>(field)]; };
    const int row = grd.Rows();
    grd.SetRows(row + 1);
    const qint64 number = v(fNumber).toInt64();
    // The row data carries the bare number along when rows are sorted. ShowMarkMB uses it as part
    // of the key and SortGrid to settle ties, where the text with its suffix would not do.
    grd.SetRowData(row, number);
    grd.SetTextMatrix(row, 1, RightIn(number, 3) + suffix);
    const qint64 shusso = v(fShusso).toInt64();
    grd.SetTextMatrix(row, 2, RightIn(shusso, 4));
    // A number without starts leaves these cells empty, and SortGrid puts empty cells last and
    // gives them no rank.
    if (shusso > 0) {
      const qint64 c1 = v(fChaku1).toInt64(), c2 = v(fChaku2).toInt64(), c3 = v(fChaku3).toInt64();
      grd.SetTextMatrix(row, 3, RightIn(c1, 4));
      grd.SetTextMatrix(row, 4, RightIn(c2, 4));
      grd.SetTextMatrix(row, 5, RightIn(c3, 4));
      grd.Select(row, 6);
      basFunction::SetPercentBarCell(grd, mbgrids::kBarIchaku, c1, shusso);
      grd.Select(row, 7);
      basFunction::SetPercentBarCell(grd, mbgrids::kBarNiren, c1 + c2, shusso);
      grd.Select(row, 8);
      basFunction::SetPercentBarCell(grd, mbgrids::kBarSanren, c1 + c2 + c3, shusso);
      grd.Select(row, 9);
      grd.SetCellFontBold(true);
      grd.SetText(basFunction::FormatRate(v(fShoritu).toDouble()));
      grd.SetTextMatrix(row, 11, RightIn(v(fYusho).toInt64(), 2));
      grd.SetTextMatrix(row, 12, RightIn(v(fYushutsu).toInt64(), 2));
    }
    // Only starts with both a racer's score and a rate count here, so this can be 0 although there
    // are starts.
    const qint64 points = v(fPointCount).toInt64();
    if (points > 0) {
      grd.SetTextMatrix(row, 10,
                        vt::Format(mbdata::WinRatePoint(v(fPointSum).toDouble(), v(fShorituSum).toDouble(),
                                                        static_cast<double>(points)),
                                   u"+0.00;-0.00;0.00"_s));
    }
    grd.SetTextMatrix(row, 13, basFunction::FormatRaceTime(v(fTime)));
    // The average is in hundredths: 678 is shown as 6.78.
    grd.SetTextMatrix(row, 14, vt::Format(v(fTenji).toNullableDouble() / 100, u"0.00"_s));
    grd.SetTextMatrix(row, 15, vt::Format(v(fTenjiJuni).toNullableDouble(), u"0.00"_s));
    // 人気 is known of the starts whose odds are stored: fewer than all, the
    // average says over how many ("3.20(10走)").
    QString ninki = vt::Format(v(fNinki).toNullableDouble(), u"0.00"_s);
    const qint64 ninkiCount = v(fNinkiCount).toInt64();
    if (ninkiCount > 0 && ninkiCount < shusso) ninki += u"("_s + QString::number(ninkiCount) + u"走)"_s;
    grd.SetTextMatrix(row, kNinkiColumn, ninki);
    grd.Select(row, 17);
    basFunction::SetRecoveryCell(grd, v(fHarai), v(fTohyo));
  }
  // With the header alone there is no row 1 to select.
  if (grd.Rows() > 1) {
    grd.Select(1, 0, grd.Rows() - 1, 0);
    grd.SetCellFontBold(true);
  }
}

// Seeks each row's number in the marks of the given venue, kind and use start. A number without a
// mark gets the colour of mark 0. Needs the row data that FillRanckingGrid has set.
void ShowMarkMB(vt::FlexGrid& grd, const MarkKey& key) {
  vt::Recordset rs =
      basData::RaceDatabase.OpenRecordset(u"Ｔモーターボートマーク"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  const int fMark = rs.RequireFieldIndex(u"マーク"_s);
  for (int row = 1; row < grd.Rows(); ++row) {
    rs.Seek(u"=", {key.Jyo, key.MotorBoat, vt::Variant::Date(key.UseStart), grd.RowData(row)});
    grd.Select(row, 1);
    grd.SetCellBackColor(basData::GetMarkColor(rs.NoMatch() ? 0 : rs.Fields(fMark).Value().toInt()));
  }
  rs.Close();
}

}  // namespace

namespace {

// The common last step of both ways of reading. Marks need the numbers in the row data, and the
// sort needs the figures, so the fill comes first. Drawing is turned on again on failure too,
// before the error goes on. Returns the number of ranked rows.
qint64 ShowValues(vt::FlexGrid& grdRancking, const std::vector<RanckingValues>& rows, qint16 intMotorBoat,
                  const MarkKey& key, int intItem, int intOrder) {
  grdRancking.SetRedraw(false);
  try {
    FillRanckingGrid(grdRancking, rows, intMotorBoat);
    ShowMarkMB(grdRancking, key);
    SortGrid(grdRancking, intItem, intOrder);
  } catch (...) {
    grdRancking.SetRedraw(true);
    throw;
  }
  grdRancking.SetRedraw(true);
  return grdRancking.Rows() - 1;
}

// The rows of the ranking query (the same figures), read in `parts` runs of
// days at once (Database::ScanParts) and added up per number here; the
// start-count condition `lngMin` .. `lngMax` when `having`.
std::vector<RanckingValues> ReadInParts(qint16 intMotorBoat, qint16 intJyo, double datFrom, double datTo,
                                        clsJokenRace& JokenRace, int parts, bool having, qint64 lngMin,
                                        qint64 lngMax) {
  // The bare expressions without aggregates: field 0 is the number, field i + 1 is figure i.
  QString strSelect = u"SELECT "_s + mbdata::KindName(intMotorBoat) + u"番号"_s;
  for (const Figure& f : kFigures) strSelect += u", "_s + QString::fromUtf16(f.expr);
  // Whole days, taken as the race ids take them.
  std::vector<QString> texts;
  for (const auto& [from, to] :
       basFunction::PeriodDayParts(vt::SerialDayNumber(datFrom, vt::DayRounding::Nearest),
                                   vt::SerialDayNumber(datTo, vt::DayRounding::Nearest), parts)) {
    texts.push_back(strSelect + u' ' +
                    RanckingSource(intJyo, static_cast<double>(from), static_cast<double>(to), JokenRace) +
                    u';');
  }
  // A number's totals per figure: the values that are not Null, their sum
  // and their least. One tally per part, by number (Null first).
  struct Totals {
    // Averages of parts cannot be averaged again, so sum and count are kept: 2 starts with sum 10
    // and 1 start with sum 8 give 18 / 3 = 6, whereas the mean of 5 and 8 would be 6.5.
    std::array<qint64, kFigureCount> n{}, sum{}, least{};
  };
  // Stands for a Null number as map key; being the least qint64, it sorts before the others.
  constexpr qint64 kNoNumber = std::numeric_limits<qint64>::min();
  std::vector<std::map<qint64, Totals>> tallies(texts.size());
  basData::RaceDatabase.ScanParts(texts, [&](int part, const vt::ScanRow& row) {
    // Each part writes only to its own map, so parts read at the same time do not share one.
    Totals& t = tallies[static_cast<size_t>(part)][row.IsNull(0) ? kNoNumber : row.Int(0)];
    for (size_t i = 0; i < static_cast<size_t>(kFigureCount); ++i) {
      const int c = static_cast<int>(i) + 1;
      // Null values are left out of count, sum and minimum, as the SQL aggregates do.
      if (row.IsNull(c)) continue;
      const qint64 v = row.Int(c);
      // While n is 0, `least` holds just its initial 0, which would otherwise win against every
      // positive time.
      t.least[i] = t.n[i] == 0 ? v : std::min(t.least[i], v);
      ++t.n[i];
      t.sum[i] += v;
    }
  });
  std::map<qint64, Totals> total;
  for (const auto& tally : tallies) {
    for (const auto& [number, t] : tally) {
      // A number met for the first time takes over the part's totals whole; only later parts are
      // added to it.
      auto [at, fresh] = total.try_emplace(number, t);
      if (fresh) continue;
      Totals& sum = at->second;
      for (size_t i = 0; i < sum.n.size(); ++i) {
        // A part without values for this figure has a meaningless `least` of 0 and must not enter
        // the minimum.
        if (t.n[i] == 0) continue;
        sum.least[i] = sum.n[i] == 0 ? t.least[i] : std::min(sum.least[i], t.least[i]);
        sum.n[i] += t.n[i];
        sum.sum[i] += t.sum[i];
      }
    }
  }
  std::vector<RanckingValues> rows;
  for (const auto& [number, t] : total) {
    // Can be tested only on the final totals: 6 starts in one part and 7 in another make 13 and
    // meet a minimum of 10 that neither part reaches alone.
    if (having && (t.n[0] < lngMin || t.n[0] > lngMax)) continue;  // 出走回数
    RanckingValues& row = rows.emplace_back();
    row[0] = number == kNoNumber ? vt::Variant(vt::null) : vt::Variant(number);
    for (size_t i = 0; i < t.n.size(); ++i) {
      const bool none = t.n[i] == 0;
      vt::Variant& v = row[i + 1];
      // Follows SQL for a figure without values: Count gives 0, the others Null, so the fill
      // treats the rows of both ways alike.
      switch (kFigures[i].agg) {
        case Agg::Count: v = vt::Variant(t.n[i]); break;
        case Agg::Avg:
          v = none ? vt::Variant(vt::null)
                   : vt::Variant(static_cast<double>(t.sum[i]) / static_cast<double>(t.n[i]));
          break;
        case Agg::Min: v = none ? vt::Variant(vt::null) : vt::Variant(t.least[i]); break;
        case Agg::Sum: v = none ? vt::Variant(vt::null) : vt::Variant(t.sum[i]); break;
      }
    }
  }
  return rows;
}

}  // namespace

// Lets the database do the totalling. The rows are read completely and the query is closed before
// the grid changes, so an error in the query leaves the grid untouched.
qint64 ShowRancking(vt::FlexGrid& grdRancking, const QString& strSQL, qint16 intMotorBoat, const MarkKey& key,
                    int intItem, int intOrder) {
  vt::QueryDef qdf = basData::RaceDatabase.CreateQueryDef(QString(), strSQL);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const std::vector<RanckingValues> rows = ReadValues(rs);
  rs.Close();
  qdf.Close();
  return ShowValues(grdRancking, rows, intMotorBoat, key, intItem, intOrder);
}

qint64 ShowPeriodRancking(vt::FlexGrid& grdRancking, qint16 intMotorBoat, qint16 intJyo, double datFrom,
                          double datTo, clsJokenRace& JokenRace, const clsJokenData& JokenData,
                          const MarkKey& key, int intItem, int intOrder, int intParts) {
  if (intParts == kChooseParts) {
    // Both end days count, and times of day are dropped: 45000.0 to 45006.5 is 45006 - 45000 + 1 =
    // 7 days.
    intParts = basFunction::PeriodPartCount(static_cast<qint64>(std::floor(datTo) - std::floor(datFrom)) + 1);
  }
  // The start-count condition is applied to the added-up counts; a text
  // that is not the condition's own range goes to the database as it is.
  const bool having = !JokenData.SQL.isEmpty();
  // Only a condition whose text equals CountSQL's can be replaced by its two bounds. One with no
  // upper bound goes to the grouped query as well, since lngMax would have no value to take.
  if (intParts <= 1 ||
      (having && (JokenData.To(1).isEmpty() || JokenData.SQL != JokenData.CountSQL(u"出走回数"_s)))) {
    return ShowRancking(grdRancking,
                        MakeRanckingSQL(intMotorBoat, intJyo, datFrom, datTo, JokenRace, JokenData),
                        intMotorBoat, key, intItem, intOrder);
  }
  // Without a condition the bounds are not looked at, so the zeros have no effect.
  const qint64 lngMin = having ? JokenData.From(1).toLongLong() : 0;
  const qint64 lngMax = having ? JokenData.To(1).toLongLong() : 0;
  return ShowValues(
      grdRancking,
      ReadInParts(intMotorBoat, intJyo, datFrom, datTo, JokenRace, intParts, having, lngMin, lngMax),
      intMotorBoat, key, intItem, intOrder);
}

void SortGrid(vt::FlexGrid& grdRancking, int intItem, int intOrder) {
  vt::FlexGrid& grd = grdRancking;
  if (grd.Rows() <= 1) return;
  const int col = intItem + 1;
  const bool blnAscending = intOrder == 0;
  // The time column is compared as the text it shows, the other columns by their numeric value.
  const bool blnByText = col == kTimeColumn;
  // The average popularity is sorted and ranked by its figure, whatever
  // count of starts it says.
  const auto figure = [&grd, col](int row) -> QString {
    // "3.20(10走)" is cut to "3.20" and so shares its rank with a plain "3.20".
    const QString t = grd.TextMatrix(row, col);
    return col == kNinkiColumn ? t.section(u'(', 0, 0) : t;
  };
  // ShowValues calls this with drawing already off, so the state found is restored instead of
  // drawing being switched on.
  const bool redraw = grd.Redraw();
  grd.SetRedraw(false);
  grd.Select(1, 0);
  grd.Sort(1, grd.Rows() - 1, [&](int r1, int r2) {
    const QString t1 = figure(r1);
    const QString t2 = figure(r2);
    // Equal figures go by ascending number in both directions, which keeps the order the same on
    // each sort.
    if (t1 == t2) return grd.RowData(r1) < grd.RowData(r2) ? -1 : 1;
    // Tested before the direction is looked at, so rows without a figure end up last in ascending
    // and descending order alike.
    if (t1.isEmpty()) return 1;
    if (t2.isEmpty()) return -1;
    bool less = false, greater = false;
    if (blnByText) {
      less = t1 < t2;
      greater = t1 > t2;
    } else {
      const double v1 = grd.ValueMatrix(r1, col), v2 = grd.ValueMatrix(r2, col);
      less = v1 < v2;
      greater = v1 > v2;
    }
    if (blnAscending) return less ? -1 : 1;
    return greater ? -1 : 1;
  });
  // Competition ranks: equal texts share one, the next text takes its place.
  QString prev = u"*"_s;
  // `step` counts the rows that share the current rank: 7.10, 6.50, 6.50, 6.20 get 1, 2, 2, 4, as
  // the second 6.50 raises step to 2 and the next text adds it to rank.
  int step = 1, rank = 0;
  for (int row = 1; row < grd.Rows(); ++row) {
    const QString t = figure(row);
    if (t.compare(prev, Qt::CaseInsensitive) != 0) {
      rank += step;
      step = 1;
      prev = t;
    } else {
      ++step;
    }
    // Empty figures stand at the end, so leaving out their rank makes no gap in the ranks above.
    grd.SetTextMatrix(row, 0, t.isEmpty() ? QString() : QString::number(rank));
  }
  grd.SetRedraw(redraw);
}

int FindNumber(const vt::FlexGrid& grdRancking, int intNumber) { return grdRancking.FindRow(intNumber, 1); }

// Recolours the number's cell only; marks play no part in the sort, so the rows stay in place. A
// number that is not in the ranking is ignored.
void UpdateMark(vt::FlexGrid& grdRancking, int intNumber, int intMark) {
  const int row = FindNumber(grdRancking, intNumber);
  if (row < 1) return;
  grdRancking.Select(row, 1);
  grdRancking.SetCellBackColor(basData::GetMarkColor(intMark));
}

}  // namespace mbrancking
