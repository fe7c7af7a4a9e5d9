#pragma once
// What the analyses of the race-data analysis window work on, without the
// window: its result grid, its condition objects, the current item, the
// blanks that the text export puts before each column, and the period of a
// run; and the two steps every analysis shares: building its one SQL text
// over the period and the race conditions, and reading the grouped rows.
//
//   analyze::AnalyzeState state{grdResult, JokenRace, JokenData};
//   state.DataNumber = 13;
//   analyze::InitResultGrid(state);            // analyzedispatch.h
//   state.datFrom = ...; state.datTo = ...;    // day serials
//   analyze::RunAnalysis(state);
//
// The analyses read basData::RaceDatabase and raise its errors; they report
// nothing.

#include <QString>
#include <functional>
#include <vector>

#include "common/clsJoken.h"

namespace vt {
class FlexGrid;
class Recordset;
}  // namespace vt

namespace analyze {

struct AnalyzeState {
  vt::FlexGrid& grdResult;
  clsJokenRace& JokenRace;
  clsJokenData& JokenData;
  qint16 DataNumber = 1;
  // Blanks before each column of grdResult in the text export; set by the
  // item's layout.
  std::vector<int> ColumnSpacing;
  // The period of a run: first and last day.
  double datFrom = 0;
  double datTo = 0;
};

// One analysis statement: `strSelectFrom` (SELECT .. FROM ..) with the joins
// the race conditions need (clsJokenRace::AddSQLTable), then `strWhere`, the
// RaceID range of the period (basFunction::MakeRaceIDWhere),
// `strAfterPeriod`, "And " & the race conditions & " " when any is set, and
// `strGroupBy`.
QString MakeAnalyzeSQL(AnalyzeState& state, QString strSelectFrom, const QString& strWhere,
                       const QString& strAfterPeriod, const QString& strGroupBy);

// Runs a SELECT as a temporary query on the race database, hands every row
// to `row` and closes the record set and the query, also when it fails.
void ReadAnalyzeRows(const QString& strSQL, const std::function<void(const vt::Recordset&)>& row);

// A whole number of a row's column; -1 for null.
int FieldInt(const vt::Recordset& rs, const QString& strName);

// The hit cells of result row `r` from column `c` on: the hits, their rate
// over the valid tickets as a bar, the average payout of a hit ("0円"
// without hits) and the return over the tickets.
void SetHitCells(vt::FlexGrid& grd, int r, int c, qint64 tickets, qint64 hits, qint64 payout);

}  // namespace analyze
