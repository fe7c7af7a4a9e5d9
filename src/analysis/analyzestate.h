#pragma once
// What the analyses of the race-data analysis window work on, without the
// window: its result grid, its condition objects, the current item, the
// blanks that the text export puts before each column, and the period of a
// run; and the two steps every analysis shares: building its one SQL text
// over the period and the race conditions, and reading the grouped rows.
//
// The analyses whose statements only count and sum read the period in
// parts at once: consecutive day ranges, each with its own statement over
// its own race ids, whose rows go into one tally per part; the tallies are
// then added up in part order (PartTallies). A period read whole is one
// part. A long period of a database that keeps the racers' totals
// (data/racertotals.h) is cut at their runs of days instead: the grouped
// rows of each whole run are kept in the database, under the statement's
// text (which holds its race and count conditions), the first time they
// are read and read from there afterwards, until a write to the run's days
// or to a meeting held on them forgets them.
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
#include <map>
#include <utility>
#include <vector>

#include "common/clsJoken.h"
#include "platform/dbscan.h"

namespace vt {
class FlexGrid;
}  // namespace vt

namespace analyze {

// What a statement of the analyses is built from: the item, the conditions
// and the period, without the window's grid.
struct AnalyzeQuery {
  clsJokenRace& JokenRace;
  clsJokenData& JokenData;
  qint16 DataNumber = 1;
  // The period of a run: first and last day.
  double datFrom = 0;
  double datTo = 0;
  // Into how many parts a run cuts the period at most; 0: as many as are
  // worth making for its length on this machine (basFunction::PeriodPartCount).
  int Parts = 0;
  // Keep the rows of the whole runs of days however few the period holds
  // (else only from kKeptFromRuns on).
  bool KeepEveryRun = false;
};

struct AnalyzeState : AnalyzeQuery {
  AnalyzeState(vt::FlexGrid& grd, clsJokenRace& race, clsJokenData& data)
      : AnalyzeQuery{race, data}, grdResult(grd) {}
  vt::FlexGrid& grdResult;
  // Blanks before each column of grdResult in the text export; set by the
  // item's layout.
  std::vector<int> ColumnSpacing;
};

// One analysis statement: `strSelectFrom` (SELECT .. FROM .., which joins
// Ｔレース), then `strWhere`, the RaceID range of the period
// (basFunction::MakeRaceIDWhere), `strAfterPeriod`, and `strGroupBy`. Under
// race conditions the races they choose come first, as "And (Ｔレース.レースＩＤ
// In (SELECT .. FROM Ｔレース with the joins the conditions need
// (clsJokenRace::AddSQLTable) WHERE the range And the conditions)) ".
QString MakeAnalyzeSQL(AnalyzeQuery& state, QString strSelectFrom, const QString& strWhere,
                       const QString& strAfterPeriod, const QString& strGroupBy);

// ---- Reading in parts ----

// The period cut into consecutive day ranges (first and last day) of
// nearly equal length: state.Parts of them (basFunction::PeriodPartCount when 0),
// but no more than the period has days. A period of one part, or one whose
// last day lies before its first, is the state's period itself.
std::vector<std::pair<double, double>> PeriodParts(const AnalyzeQuery& state);

// The statement that `makeSQL` builds for each part of the period.
std::vector<QString> PartSQL(AnalyzeQuery& state, const std::vector<std::pair<double, double>>& parts,
                             const std::function<QString(AnalyzeQuery&)>& makeSQL);

// Runs one SELECT per part on the race database, the parts at once where
// it can (vt::Database::ScanParts), and hands every row to `row` with the
// number of its part; `row` may run on several threads at once, never
// twice at once for the same part.
void ScanAnalyzeParts(const std::vector<QString>& texts,
                      const std::function<void(int part, const vt::ScanRow& row)>& row);

// A whole number of a part's row by its place in the select list, as the
// record sets read it (a real number rounds half to even): Null reads as 0
// in WholeOf and as -1 in FieldInt.
qint64 WholeOf(const vt::ScanRow& row, int column);
int FieldInt(const vt::ScanRow& row, int column);

// A statement that groups by one key and only counts and sums may be read
// as its rows before grouping, grouped here (rowgroups.h): `rowsSQL` gives
// the key and each measure's value row by row, `sums` says which measures
// are summed (the others counted). The rows are those the grouped
// statement gives, without its sort.
struct GroupedRows {
  std::function<QString(AnalyzeQuery&)> rowsSQL;
  std::vector<bool> sums;
};

// The whole runs of days a period holds (racertotals.h; none when the last
// run is before the first) and whether their rows are kept: a run of the
// analyses' own (Parts 0) over kKeptFromRuns runs or more (or one with
// KeepEveryRun), on a database with the racers' totals.
struct PeriodRuns {
  explicit PeriodRuns(const AnalyzeQuery& state);
  qint64 first = 0, last = 0;  // the period's days
  qint64 firstRun = 0, lastRun = -1;
  bool keep = false;
};

// The key of a statement's kept rows: its text over no period.
QString KeptKey(const AnalyzeQuery& state, const std::function<QString(AnalyzeQuery&)>& makeSQL);

// Keeps the texts of runs under `key` in one transaction; a database that
// cannot keep them (read only) keeps nothing and raises nothing.
void KeepRunRows(const QString& key, const std::map<qint64, QString>& fresh);

// The parts of a period and how each statement over them is read: each
// part's rows go to `row` with the part's number (several parts at once on
// their own threads, never one part twice at once). The parts of whole
// runs give their kept rows where there are any, the others are read from
// the tables, and what a whole run gave is kept.
class PeriodPlan {
 public:
  explicit PeriodPlan(AnalyzeQuery& state);
  size_t size() const { return parts_.size(); }
  // Whether the parts are runs of days whose rows are kept.
  bool KeepsRuns() const { return keep_; }
  void Scan(const std::function<QString(AnalyzeQuery&)>& makeSQL,
            const std::function<void(int part, const vt::ScanRow& row)>& row,
            const GroupedRows* grouped = nullptr);

 private:
  AnalyzeQuery& state_;
  std::vector<std::pair<double, double>> parts_;
  std::vector<qint64> runs_;  // the run of each part, -1 for a part that is no whole run
  bool keep_ = false;
};

// The fewest whole runs of days in a period whose rows are kept.
inline constexpr qint64 kKeptFromRuns = 6;

// One tally per part of the period. Each Scan runs a statement over every
// part and gives its rows to the part's own tally; Total adds the tallies
// up in part order, element by element (the elements add with +=).
//
//   PartTallies<std::vector<DataShukei>> parts(state, std::vector<DataShukei>(rows));
//   parts.Scan(MakeDataSQL, [](std::vector<DataShukei>& tally, const vt::ScanRow& row) { ... });
//   return parts.Total();
template <class Tally>
class PartTallies {
 public:
  PartTallies(AnalyzeQuery& state, const Tally& empty) : plan_(state), tallies_(plan_.size(), empty) {}

  template <class Row>
  void Scan(const std::function<QString(AnalyzeQuery&)>& makeSQL, Row row, const GroupedRows* grouped = nullptr) {
    plan_.Scan(
        makeSQL, [&](int part, const vt::ScanRow& r) { row(tallies_[static_cast<size_t>(part)], r); }, grouped);
  }

  Tally Total() const {
    Tally total = tallies_.front();
    for (size_t part = 1; part < tallies_.size(); ++part) {
      for (size_t i = 0; i < total.size(); ++i) total[i] += tallies_[part][i];
    }
    return total;
  }

 private:
  PeriodPlan plan_;
  std::vector<Tally> tallies_;
};

}  // namespace analyze
