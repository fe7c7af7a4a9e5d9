#include "motorboat/mbrancking.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals_db.h"
#include "motorboat/mbgrids.h"
#include "motorboat/mbstatistics.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

namespace mbrancking {

using namespace Qt::StringLiterals;

namespace {

constexpr int kRight = vt::flexAlignRightCenter;

QString RightIn(qint64 value, int width) { return QString::number(value).rightJustified(width, u' '); }

}  // namespace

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
      Both(u"３連率"_s, 900, 6, kRight), Both(u"勝率"_s, 900, 5),
      Both(u"勝率\r\nﾎﾟｲﾝﾄ"_s, 900, 5),  Both(u"優\r\n勝"_s, 420, 2),
      Both(u"優\r\n出"_s, 420, 2),       Both(u"最速\r\nタイム"_s, 900, 6),
      Both(u"平均\r\n展示"_s, 720, 4),   Both(u"平均\r\n展順"_s, 720, 4),
      Both(u"平均\r\n人気"_s, 720, 4),   Both(u"回収率"_s, 1020, 7, kRight),
  };
  grdRancking.SetRedraw(false);
  grdRancking.SetRows(1);
  mbgrids::LayoutColumns(grdRancking, 1, columns);
  grdRancking.SetRowHeight(0, 630);
  grdRancking.SetRedraw(true);
}

QString MakeRanckingSQL(qint16 intMotorBoat, qint16 intJyo, double datFrom, double datTo,
                        clsJokenRace& JokenRace, const clsJokenData& JokenData) {
  const QString kind = mbdata::KindName(intMotorBoat);
  QString strSQL =
      u"SELECT "_s + kind + u"番号 AS 番号, Count(ＭＢ着順点) AS 出走回数, "_s +
      u"Count(IIf(着順 = 1, True, Null)) AS 一着回数, Count(IIf(着順 = 2, True, Null)) AS 二着回数, "
      u"Count(IIf(着順 = 3, True, Null)) AS 三着回数, "_s +
      u"Count(iif(競走種別コード = 1 And 着順 = 1, True, Null)) AS 優勝回数, "
      u"Count(iif(競走種別コード = 1, True, Null)) AS 優出回数, "_s +
      u"Avg(ＭＢ着順点) AS 集計勝率, Min(IIf(距離 = 1800, レースタイム, Null)) AS 最高タイム, "_s +
      u"Avg(展示タイム) AS 平均展示タイム, Avg(展示タイム順位) AS 平均展示タイム順位, Avg(人気) AS 平均人気順位, "_s +
      u"Count(iif(選手着順点 >= 0 And 勝率 >= 0, True, Null)) AS ポイント回数, "
      u"Sum(iif(選手着順点 >= 0 And 勝率 >= 0, 選手着順点, Null)) AS ポイント着順点合計, "
      u"Sum(iif(選手着順点 >= 0 And 勝率 >= 0, 勝率, Null)) AS ポイント勝率合計, "_s +
      u"Sum(IIf(的中払戻金 >= 0, 有効艇数 - 1, 0)) AS 舟券有効数, Sum(的中払戻金) AS 払戻金合計 "_s +
      // The entrants are joined to a computed race key, so the engine does
      // not carry the period over to them: it reads the venue's races of
      // the period first and seeks their entrants, instead of reading every
      // entrant of the period and dropping the other venues' (a long
      // history reads a 24th of the rows).
      u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ + 0"_s;
  strSQL = JokenRace.AddSQLTable(strSQL);
  strSQL += u"WHERE (競走成績 = True) And Ｔレース.場コード = "_s + QString::number(intJyo) + u" And "_s +
            basFunction::MakeRaceIDWhere(datFrom, datTo);
  if (!JokenRace.SQL.isEmpty()) {
    JokenRace.MakeSQL();
    strSQL += u" And "_s + JokenRace.SQL;
  }
  strSQL += u" GROUP BY "_s + kind + u"番号"_s;
  if (!JokenData.SQL.isEmpty()) {
    QString having = JokenData.SQL;
    having.replace(u"出走回数"_s, u"Count(ＭＢ着順点)"_s, Qt::CaseInsensitive);
    strSQL += u" HAVING "_s + having;
  }
  return strSQL + u";"_s;
}

namespace {

void FillRanckingGrid(vt::FlexGrid& grd, vt::Recordset& rs, qint16 intMotorBoat) {
  const auto f = [&rs](const QString& name) { return rs.RequireFieldIndex(name); };
  const int fNumber = f(u"番号"_s), fShusso = f(u"出走回数"_s), fChaku1 = f(u"一着回数"_s);
  const int fChaku2 = f(u"二着回数"_s), fChaku3 = f(u"三着回数"_s), fYusho = f(u"優勝回数"_s);
  const int fYushutsu = f(u"優出回数"_s), fShoritu = f(u"集計勝率"_s), fTime = f(u"最高タイム"_s);
  const int fTenji = f(u"平均展示タイム"_s), fTenjiJuni = f(u"平均展示タイム順位"_s),
            fNinki = f(u"平均人気順位"_s);
  const int fPointCount = f(u"ポイント回数"_s), fPointSum = f(u"ポイント着順点合計"_s);
  const int fShorituSum = f(u"ポイント勝率合計"_s), fTohyo = f(u"舟券有効数"_s), fHarai = f(u"払戻金合計"_s);
  const auto v = [&rs](int field) { return rs.Fields(field).Value(); };
  const QString suffix = mbdata::NumberSuffix(intMotorBoat);

  for (; !rs.Eof(); rs.MoveNext()) {
    const int row = grd.Rows();
    grd.SetRows(row + 1);
    const qint64 number = v(fNumber).toInt64();
    grd.SetRowData(row, number);
    grd.SetTextMatrix(row, 1, RightIn(number, 3) + suffix);
    const qint64 shusso = v(fShusso).toInt64();
    grd.SetTextMatrix(row, 2, RightIn(shusso, 4));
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
    const qint64 points = v(fPointCount).toInt64();
    if (points > 0) {
      grd.SetTextMatrix(row, 10,
                        vt::Format(mbdata::WinRatePoint(v(fPointSum).toDouble(), v(fShorituSum).toDouble(),
                                                        static_cast<double>(points)),
                                   u"+0.00;-0.00;0.00"_s));
    }
    grd.SetTextMatrix(row, 13, basFunction::FormatRaceTime(v(fTime)));
    grd.SetTextMatrix(row, 14, vt::Format(v(fTenji).toNullableDouble() / 100, u"0.00"_s));
    grd.SetTextMatrix(row, 15, vt::Format(v(fTenjiJuni).toNullableDouble(), u"0.00"_s));
    grd.SetTextMatrix(row, 16, vt::Format(v(fNinki).toNullableDouble(), u"0.00"_s));
    grd.Select(row, 17);
    basFunction::SetRecoveryCell(grd, v(fHarai), v(fTohyo));
  }
  if (grd.Rows() > 1) {
    grd.Select(1, 0, grd.Rows() - 1, 0);
    grd.SetCellFontBold(true);
  }
}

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

qint64 ShowRancking(vt::FlexGrid& grdRancking, const QString& strSQL, qint16 intMotorBoat, const MarkKey& key,
                    int intItem, int intOrder) {
  vt::QueryDef qdf = basData::RaceDatabase.CreateQueryDef(QString(), strSQL);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  grdRancking.SetRedraw(false);
  try {
    FillRanckingGrid(grdRancking, rs, intMotorBoat);
    ShowMarkMB(grdRancking, key);
    SortGrid(grdRancking, intItem, intOrder);
  } catch (...) {
    grdRancking.SetRedraw(true);
    throw;
  }
  grdRancking.SetRedraw(true);
  rs.Close();
  qdf.Close();
  return grdRancking.Rows() - 1;
}

void SortGrid(vt::FlexGrid& grdRancking, int intItem, int intOrder) {
  vt::FlexGrid& grd = grdRancking;
  if (grd.Rows() <= 1) return;
  const int col = intItem + 1;
  const bool blnAscending = intOrder == 0;
  const bool blnByText = col == kTimeColumn;
  const bool redraw = grd.Redraw();
  grd.SetRedraw(false);
  grd.Select(1, 0);
  grd.Sort(1, grd.Rows() - 1, [&](int r1, int r2) {
    const QString t1 = grd.TextMatrix(r1, col);
    const QString t2 = grd.TextMatrix(r2, col);
    if (t1 == t2) return grd.RowData(r1) < grd.RowData(r2) ? -1 : 1;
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
  int step = 1, rank = 0;
  for (int row = 1; row < grd.Rows(); ++row) {
    const QString t = grd.TextMatrix(row, col);
    if (t.compare(prev, Qt::CaseInsensitive) != 0) {
      rank += step;
      step = 1;
      prev = t;
    } else {
      ++step;
    }
    grd.SetTextMatrix(row, 0, t.isEmpty() ? QString() : QString::number(rank));
  }
  grd.SetRedraw(redraw);
}

int FindNumber(const vt::FlexGrid& grdRancking, int intNumber) { return grdRancking.FindRow(intNumber, 1); }

void UpdateMark(vt::FlexGrid& grdRancking, int intNumber, int intMark) {
  const int row = FindNumber(grdRancking, intNumber);
  if (row < 1) return;
  grdRancking.Select(row, 1);
  grdRancking.SetCellBackColor(basData::GetMarkColor(intMark));
}

}  // namespace mbrancking
