#include "analysis/analyzestate.h"

#include <algorithm>
#include <cmath>

#include "common/basFunction.h"
#include "common/basFunctionDisplay.h"
#include "common/globals_db.h"
#include "common/periodparts.h"
#include "platform/dayserial.h"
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

std::vector<std::pair<double, double>> PeriodParts(const AnalyzeState& state) {
  // Whole days, taken as the race ids take them.
  const qint64 first = vt::SerialDayNumber(state.datFrom, vt::DayRounding::Nearest);
  const qint64 days = vt::SerialDayNumber(state.datTo, vt::DayRounding::Nearest) - first + 1;
  const qint64 parts =
      std::min<qint64>(state.Parts > 0 ? state.Parts : basFunction::PeriodPartCount(days), days);
  if (parts <= 1) return {{state.datFrom, state.datTo}};
  std::vector<std::pair<double, double>> ranges;
  ranges.reserve(static_cast<size_t>(parts));
  for (qint64 k = 0; k < parts; ++k) {
    ranges.emplace_back(static_cast<double>(first + days * k / parts),
                        static_cast<double>(first + days * (k + 1) / parts - 1));
  }
  return ranges;
}

std::vector<QString> PartSQL(AnalyzeState& state, const std::vector<std::pair<double, double>>& parts,
                             const std::function<QString(AnalyzeState&)>& makeSQL) {
  std::vector<QString> texts;
  texts.reserve(parts.size());
  AnalyzeState part = state;
  for (const auto& [from, to] : parts) {
    part.datFrom = from;
    part.datTo = to;
    texts.push_back(makeSQL(part));
  }
  return texts;
}

void ScanAnalyzeParts(const std::vector<QString>& texts,
                      const std::function<void(int part, const vt::ScanRow& row)>& row) {
  basData::RaceDatabase.ScanParts(texts, row);
}

qint64 WholeOf(const vt::ScanRow& row, int column) {
  // Counts and sums are whole numbers far below 2^53: exact as doubles.
  return std::llrint(row.Double(column));
}

int FieldInt(const vt::ScanRow& row, int column) {
  return row.IsNull(column) ? -1 : static_cast<int>(WholeOf(row, column));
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
