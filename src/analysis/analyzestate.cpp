#include "analysis/analyzestate.h"

#include "common/basFunction.h"
#include "common/basFunctionDisplay.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

QString MakeAnalyzeSQL(AnalyzeState& state, QString strSelectFrom, const QString& strWhere,
                       const QString& strAfterPeriod, const QString& strGroupBy) {
  QString strSQL = state.JokenRace.AddSQLTable(strSelectFrom);
  strSQL += strWhere + basFunction::MakeRaceIDWhere(state.datFrom, state.datTo) + strAfterPeriod;
  if (!state.JokenRace.SQL.isEmpty()) {
    state.JokenRace.MakeSQL();
    strSQL += u"And "_s + state.JokenRace.SQL + u' ';
  }
  return strSQL + strGroupBy;
}

void ReadAnalyzeRows(const QString& strSQL, const std::function<void(const vt::Recordset&)>& row) {
  vt::QueryDef qdf = basData::RaceDatabase.CreateQueryDef(QString(), strSQL);
  vt::Recordset rs;
  try {
    rs = qdf.OpenRecordset(vt::RecordsetType::Dynaset);
    while (!rs.Eof()) {
      row(rs);
      rs.MoveNext();
    }
  } catch (...) {
    if (!rs.IsNothing()) rs.Close();
    qdf.Close();
    throw;
  }
  rs.Close();
  qdf.Close();
}

int FieldInt(const vt::Recordset& rs, const QString& strName) {
  const vt::Variant v = rs.Fields(strName).Value();
  return v.isNull() ? -1 : v.toInt();
}

namespace {
constexpr vt::OleColor kHitColor = 0xFF99CC;
}  // namespace

void SetHitCells(vt::FlexGrid& grd, int r, int c, qint64 tickets, qint64 hits, qint64 payout) {
  grd.SetTextMatrix(r, c, QString::number(hits));
  grd.Select(r, c + 1);
  basFunction::SetPercentBarCell(grd, kHitColor, hits, tickets);
  grd.SetTextMatrix(r, c + 2,
                    hits != 0 ? vt::Format(static_cast<double>(payout) / hits, u"#,##0円"_s) : u"0円"_s);
  grd.Select(r, c + 3);
  basFunction::SetRecoveryCell(grd, payout, tickets);
}

}  // namespace analyze
