#include "racer/racerrancking.h"

#include <QStringList>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"

namespace racerrancking {

namespace {

using namespace Qt::StringLiterals;
using namespace racergrids;
using vt::Variant;


const Column kColumns[kCols] = {
    {780, 4, kCenter, u"順位"},         {1560, 12, kLeft, u"選手名"},
    {780, 4, kCenter, u"登録\r\n番号"}, {660, 4, kCenter, u"出走\r\n回数"},
    {660, 4, kCenter, u"１着\r\n回数"}, {660, 4, kCenter, u"２着\r\n回数"},
    {660, 4, kCenter, u"３着\r\n回数"}, {900, 6, kRight, u"１着率"},
    {900, 6, kRight, u"２連率"},        {900, 6, kRight, u"３連率"},
    {900, 5, kCenter, u"勝率"},         {540, 2, kCenter, u"能\r\n力"},
    {540, 3, kCenter, u"優\r\n勝"},     {540, 3, kCenter, u"優\r\n出"},
    {660, 4, kCenter, u"平均\r\nＳＴ"}, {720, 4, kCenter, u"平均\r\nＳ順"},
    {720, 4, kCenter, u"平均\r\n展順"}, {720, 4, kCenter, u"平均\r\n人気"},
    {1020, 7, kRight, u"回収率"},
};

}  // namespace

const QStringList& SortItems() {
  static const QStringList items = {
      u"選手名"_s,       u"登録番号"_s,     u"出走回数"_s, u"１着回数"_s,         u"２着回数"_s,
      u"３着回数"_s,     u"１着率"_s,       u"２連対率"_s, u"３連対率"_s,         u"勝率"_s,
      u"能力指数"_s,     u"優勝回数"_s,     u"優出回数"_s, u"平均Ｓタイミング"_s, u"平均Ｓ順位"_s,
      u"平均展示順位"_s, u"平均人気順位"_s, u"回収率"_s};
  return items;
}

std::vector<racerdata::KikanItem> ListShukeiKikan(vt::Database& db) {
  std::vector<racerdata::KikanItem> items;
  vt::Recordset rs = db.OpenRecordset(u"Ｑ期別成績リスト"_s, vt::RecordsetType::ForwardOnly);
  const int fYear = rs.RequireFieldIndex(u"年"_s), fKi = rs.RequireFieldIndex(u"期"_s);
  for (; !rs.Eof(); rs.MoveNext()) {
    const int code =
        static_cast<int>(rs.Fields(fYear).Value().toInt64() * 10 + rs.Fields(fKi).Value().toInt64());
    items.push_back({racerdata::FormatKiCode(code), code});
  }
  rs.Close();
  return items;
}

QString MakeRanckingSQL(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu,
                        clsJokenRace& JokenRace, const clsJokenData& JokenData) {
  QString strSQL =
      u"SELECT Ｔ出走選手.登録番号, Count(選手着順点) AS 出走回数, "
      u"Count(IIf(着順 = 1, True, Null)) AS 一着回数, Count(IIf(着順 = 2, True, Null)) AS 二着回数, "
      u"Count(IIf(着順 = 3, True, Null)) AS 三着回数, "
      u"Count(iif(競走種別コード = 1 And 着順 = 1, True, Null)) AS 優勝回数, "
      u"Count(iif(競走種別コード = 1, True, Null)) AS 優出回数, "
      u"Avg(IIf(着順 <= 12, Ｓタイミング, Null)) AS 平均Ｓタイミング, Avg(Ｓ順位) AS 平均Ｓ順位, "
      u"Avg(展示タイム順位) AS 平均展示順位, Avg(人気) AS 平均人気順位, Avg(選手着順点) AS 勝率, "
      u"Avg(能力指数点) AS 能力指数, "
      u"Sum(IIf(的中払戻金 >= 0, 有効艇数 - 1, 0)) AS 舟券有効数, Sum(的中払戻金) AS 払戻金合計 "
      u"FROM "_s;
  strSQL += u"Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s;
  strSQL = JokenRace.AddSQLTable(strSQL);
  strSQL += u"WHERE (競走成績 = True) And "_s + basFunction::MakeRaceIDWhere(datFrom, datTo);
  if (!JokenRace.SQL.isEmpty()) {
    JokenRace.MakeSQL();
    strSQL += u" And "_s + JokenRace.SQL;
  }
  if (!JokenSenshu.SQL.isEmpty()) {
    strSQL +=
        u" And (Ｔ出走選手.登録番号 IN (SELECT 登録番号 FROM Ｔ選手情報 WHERE "_s + JokenSenshu.SQL + u"))"_s;
  }
  strSQL += u" GROUP BY Ｔ出走選手.登録番号"_s;
  if (!JokenData.SQL.isEmpty()) {
    // The count of starts is an aggregate here.
    strSQL += u" HAVING "_s +
              QString(JokenData.SQL).replace(u"出走回数"_s, u"Count(選手着順点)"_s, Qt::CaseInsensitive);
  }
  return strSQL + u';';
}

QString MakeKibetsuRanckingSQL(int intKiCode, const clsJokenSenshu& JokenSenshu,
                               const clsJokenData& JokenData) {
  QString strSQL =
      u"SELECT Ｔ期別成績.登録番号, 勝率, 能力指数, 平均Ｓタイミング, 平均Ｓ順位, 平均展示タイム順位, "
      u"平均人気順位, 回収率, 出走回数, 一着回数, 二着回数, 三着回数, 優勝回数, 優出回数, "
      u"名前, 性別コード, マーク "
      u"FROM Ｔ期別成績 INNER JOIN Ｔ選手情報 ON Ｔ期別成績.登録番号 = Ｔ選手情報.登録番号 "_s;
  strSQL += u"WHERE (Ｔ期別成績.年 = "_s + QString::number(intKiCode / 10) + u") And (Ｔ期別成績.期 = "_s +
            QString::number(intKiCode % 10) + u')';
  if (!JokenSenshu.SQL.isEmpty()) strSQL += u" And "_s + JokenSenshu.SQL;
  if (!JokenData.SQL.isEmpty()) strSQL += u" And "_s + JokenData.SQL;
  return strSQL + u';';
}

std::vector<RanckingRow> ReadRancking(vt::Database& db, const QString& strSQL, bool blnKibetsu) {
  vt::QueryDef qdf = db.CreateQueryDef(QString(), strSQL);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const auto f = [&rs](const char16_t* name) { return rs.RequireFieldIndex(QString::fromUtf16(name)); };
  const int fID = f(u"登録番号"), fShusso = f(u"出走回数"), fChaku1 = f(u"一着回数"),
            fChaku2 = f(u"二着回数"), fChaku3 = f(u"三着回数"), fShoritu = f(u"勝率"),
            fNouryoku = f(u"能力指数"), fYusho = f(u"優勝回数"), fYushutu = f(u"優出回数"),
            fSTiming = f(u"平均Ｓタイミング"), fSJuni = f(u"平均Ｓ順位"),
            fTenji = f(blnKibetsu ? u"平均展示タイム順位" : u"平均展示順位"), fNinki = f(u"平均人気順位");
  const int fKaishu = f(blnKibetsu ? u"回収率" : u"払戻金合計");
  const int fBase = blnKibetsu ? -1 : f(u"舟券有効数");
  const int fName = blnKibetsu ? f(u"名前") : -1, fSeibetu = blnKibetsu ? f(u"性別コード") : -1,
            fMark = blnKibetsu ? f(u"マーク") : -1;
  // Names by the racer's key, not by a join.
  vt::Recordset racers;
  int rName = -1, rSeibetu = -1, rMark = -1;
  if (!blnKibetsu) {
    racers = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
    racers.SetIndex(u"主キー"_s);
    rName = racers.RequireFieldIndex(u"名前"_s);
    rSeibetu = racers.RequireFieldIndex(u"性別コード"_s);
    rMark = racers.RequireFieldIndex(u"マーク"_s);
  }
  const double scale = blnKibetsu ? 100 : 1;  // the term's averages are kept × 100
  std::vector<RanckingRow> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    auto v = [&rs](int i) { return rs.Fields(i).Value(); };
    RanckingRow& row = rows.emplace_back();
    row.intSenshuID = static_cast<int>(v(fID).toInt64());
    if (blnKibetsu) {
      row.blnFound = true;
      row.strName = v(fName).toString();
      row.intMark = static_cast<int>(v(fMark).toInt64());
      row.intSeibetu = static_cast<int>(v(fSeibetu).toInt64());
    } else {
      racers.Seek(u"=", {row.intSenshuID});
      if (!racers.NoMatch()) {
        row.blnFound = true;
        row.strName = racers.Fields(rName).Value().toString();
        row.intMark = static_cast<int>(racers.Fields(rMark).Value().toInt64());
        row.intSeibetu = static_cast<int>(racers.Fields(rSeibetu).Value().toInt64());
      }
    }
    row.lngShusso = v(fShusso).toInt64();
    row.vntChaku1 = v(fChaku1);
    row.vntChaku2 = v(fChaku2);
    row.vntChaku3 = v(fChaku3);
    row.vntShoritu = Scaled(v(fShoritu), scale);
    row.vntNouryoku = v(fNouryoku);
    row.vntYusho = v(fYusho);
    row.vntYushutu = v(fYushutu);
    row.vntSTiming = v(fSTiming);
    row.vntSJuni = Scaled(v(fSJuni), scale);
    row.vntTenjiJuni = Scaled(v(fTenji), scale);
    row.vntNinki = Scaled(v(fNinki), scale);
    row.vntKaishu = v(fKaishu);
    row.vntKaishuBase = blnKibetsu ? Variant(10) : v(fBase);
  }
  if (!racers.IsNothing()) racers.Close();
  rs.Close();
  qdf.Close();
  return rows;
}

// ------------------------------------------------------------------ grid

void InitGrid(vt::FlexGrid& g) {
  Begin(g, {1, kCols, 1, 0, 320, vt::kSysAppWorkspace, true});
  g.SetRowHeight(0, 630);
  SetColumns(g, kColumns, true);
  End(g);
}

void InitJokenGrid(vt::FlexGrid& g) {
  Begin(g, {1, 2, 1, 0, 0, vt::kSysAppWorkspace, true});
  g.SetRowHeight(0, 300);
  g.SetColWidth(0, 1100);
  g.SetColWidth(1, 9800);
  g.SetColAlignment(0, kCenter);
  g.SetColAlignment(1, kLeft);
  Put(g, 0, 0, u"指定項目"_s);
  Put(g, 0, 1, u"集計条件"_s);
  g.SetCellAlignment(kCenter);
  End(g);
}

void ClearGrid(vt::FlexGrid& g) {
  g.SetRows(1);
  g.update();
}

void PrintRancking(vt::FlexGrid& g, const std::vector<RanckingRow>& rows) {
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  g.SetRows(1 + static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const RanckingRow& row = rows[i];
    if (row.blnFound) {
      g.SetRowData(r, row.intSenshuID);
      g.Select(r, 1);
      g.SetText(row.strName);
      g.SetCellBackColor(basData::GetMarkColor(row.intMark));
      g.SetCellForeColor(basData::GetSeibetuColor(row.intSeibetu));
    }
    g.SetTextMatrix(r, 2, FixedNumber(row.intSenshuID, 4));
    g.SetTextMatrix(r, 3, FixedNumber(row.lngShusso, 4));
    if (row.lngShusso > 0) {
      g.SetTextMatrix(r, 4, FixedNumber(row.vntChaku1, 4));
      g.SetTextMatrix(r, 5, FixedNumber(row.vntChaku2, 4));
      g.SetTextMatrix(r, 6, FixedNumber(row.vntChaku3, 4));
      const qint64 c1 = row.vntChaku1.toInt64(), c2 = row.vntChaku2.toInt64(), c3 = row.vntChaku3.toInt64();
      const std::pair<vt::OleColor, qint64> bars[] = {{kBar1, c1}, {kBar2, c1 + c2}, {kBar3, c1 + c2 + c3}};
      for (int k = 0; k < 3; ++k) {
        g.Select(r, 7 + k);
        basFunction::SetPercentBarCell(g, bars[k].first, bars[k].second, row.lngShusso);
      }
      if (!row.vntShoritu.isNull()) {
        g.Select(r, 10);
        g.SetCellFontBold(true);
        g.SetText(basFunction::FormatRate(row.vntShoritu.toDouble()));
      }
      g.SetTextMatrix(r, 11, vt::Format(row.vntNouryoku, u"0"_s));
      g.SetTextMatrix(r, 12, FixedNumber(row.vntYusho, 3));
      g.SetTextMatrix(r, 13, FixedNumber(row.vntYushutu, 3));
    }
    g.SetTextMatrix(r, 14, vt::Format(Scaled(row.vntSTiming, 100), u".00"_s));
    g.SetTextMatrix(r, 15, vt::Format(row.vntSJuni, u"0.00"_s));
    g.SetTextMatrix(r, 16, vt::Format(row.vntTenjiJuni, u"0.00"_s));
    g.SetTextMatrix(r, 17, vt::Format(row.vntNinki, u"0.00"_s));
    g.Select(r, 18);
    basFunction::SetRecoveryCell(g, row.vntKaishu, row.vntKaishuBase);
  }
  if (!rows.empty()) {
    g.Select(1, 0, g.Rows() - 1, 0);
    g.SetCellFontBold(true);
  }
  g.Select(0, 0);
  g.SetRedraw(redraw);
}

void SortGrid(vt::FlexGrid& g, int lngSortCol, int intSortOrder) {
  if (g.Rows() <= 1) return;
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  SortRows(g, {lngSortCol, lngSortCol == 1, intSortOrder == 1, 2, true});
  QString previous = u"*"_s;
  int rank = 0, step = 1;
  for (int r = 1; r < g.Rows(); ++r) {
    const QString text = g.TextMatrix(r, lngSortCol);
    if (text.compare(previous, Qt::CaseInsensitive) != 0) {
      rank += step;
      step = 1;
      previous = text;
    } else {
      ++step;
    }
    g.SetTextMatrix(r, 0, text.isEmpty() ? QString() : QString::number(rank));
  }
  g.SetRedraw(redraw);
}

std::optional<int> SearchNumber(const QString& strText) {
  try {
    return vt::CInt(strText);
  } catch (const vt::VbError&) {
    return std::nullopt;
  }
}

int FindSenshuRow(const vt::FlexGrid& g, int intSenshuID) {
  const QString text = FixedNumber(intSenshuID, 4);
  for (int r = 1; r < g.Rows(); ++r) {
    if (g.TextMatrix(r, 2) == text) return r;
  }
  return -1;
}

// ------------------------------------------------------------------ export

void WriteRancking(const QString& strFileName, int intSaveType, const RanckingText& t,
                   const vt::FlexGrid& grdJoken, const vt::FlexGrid& grdRancking) {
  vt::TextFileWriter f(strFileName);
  if (intSaveType == 1) {
    f.Print(u"【 "_s + t.strCaption + u" 】"_s);
    f.Print();
    basDataSave::WriteJokenHeader(f, t.datFrom, t.datTo, grdJoken);
    f.Print();
    f.Print(u"□ 順位データ □"_s);
    f.Print(t.strSortItem + u"（"_s + t.strSortOrder + u"）"_s);
    f.Print();
    f.Print(u"□ 集計結果 □"_s);
    basDataSave::WriteGridText(f, grdRancking, OneBlankGaps(kCols));
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(f, grdRancking);
  }
  f.Close();
}

}  // namespace racerrancking
