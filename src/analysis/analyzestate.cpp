/*
 * Turns an analysis into SQL text, cuts its period into day ranges and feeds the rows of each
 * range to a callback by part number. PeriodPlan decides the cut once, in its constructor, and
 * each Scan then builds one statement per part. When whole runs of days are kept, Scan first hands
 * out stored rows, reads the remaining parts from the tables in batches, and stores what the whole
 * runs gave. parts_ and runs_ are filled in step, so one index serves both.
 */
#include "analysis/analyzestate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "analysis/rowgroups.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "common/periodparts.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace analyze {

QString MakeAnalyzeSQL(AnalyzeQuery& state, QString strSelectFrom, const QString& strWhere,
                       const QString& strAfterPeriod, const QString& strGroupBy) {
  const QString period = basFunction::MakeRaceIDWhere(state.datFrom, state.datTo);
  if (state.JokenRace.SQL.isEmpty()) {
    return state.JokenRace.AddSQLTable(strSelectFrom) + strWhere + period + strAfterPeriod + strGroupBy;
  }
  // The races the conditions choose first, by their ids: the statement then
  // reads only their rows instead of every row of the period.
  const QString races = state.JokenRace.ChosenRacesSQL(period);
  // The range appears twice, inside the race subquery and in the outer statement. The blank after
  // strSelectFrom separates it from strWhere, since this branch does not pass it through
  // AddSQLTable.
  return strSelectFrom + u' ' + strWhere + period + strAfterPeriod + u"And (Ｔレース.レースＩＤ In ("_s +
         races + u")) "_s + strGroupBy;
}

std::vector<std::pair<double, double>> PeriodParts(const AnalyzeQuery& state) {
  // Whole days, taken as the race ids take them.
  const qint64 first = vt::SerialDayNumber(state.datFrom, vt::DayRounding::Nearest);
  const qint64 last = vt::SerialDayNumber(state.datTo, vt::DayRounding::Nearest);
  // Both end days count, so a single day gives 1. Capping the parts at this number leaves no part
  // without a day: Parts 8 over 3 days gives 3. A reversed period gives 0 or less and returns
  // below before any cutting.
  const qint64 days = last - first + 1;
  const qint64 parts =
      std::min<qint64>(state.Parts > 0 ? state.Parts : basFunction::PeriodPartCount(days), days);
  if (parts <= 1) return {{state.datFrom, state.datTo}};
  std::vector<std::pair<double, double>> ranges;
  ranges.reserve(static_cast<size_t>(parts));
  for (const auto& [from, to] : basFunction::PeriodDayParts(first, last, parts)) {
    ranges.emplace_back(static_cast<double>(from), static_cast<double>(to));
  }
  return ranges;
}

std::vector<QString> PartSQL(AnalyzeQuery& state, const std::vector<std::pair<double, double>>& parts,
                             const std::function<QString(AnalyzeQuery&)>& makeSQL) {
  std::vector<QString> texts;
  texts.reserve(parts.size());
  // The copy still refers to the caller's condition objects, and only its dates change from part
  // to part. The caller's own period stays as it was.
  AnalyzeQuery part = state;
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

namespace {

// Reads the statements of some parts; with `grouped`, their rows before
// grouping, grouped here per part.
void ReadParts(const std::vector<QString>& texts, const GroupedRows* grouped,
               const std::function<void(int part, const vt::ScanRow& row)>& row) {
  if (grouped == nullptr) {
    ScanAnalyzeParts(texts, row);
    return;
  }
  // The array in the callback below has room for kMaxRowMeasures values, so a longer list must be
  // refused before any row is read.
  if (grouped->sums.size() > kMaxRowMeasures) vt::RaiseSubscript();
  std::vector<RowGroups> groups(texts.size());
  const size_t measures = grouped->sums.size();
  // Column 0 is the group key and the measures follow from column 1. Each part fills its own
  // RowGroups, and the vector is not resized during the scan, so the threads need no lock.
  ScanAnalyzeParts(texts, [&](int part, const vt::ScanRow& r) {
    std::array<vt::ScanValue, kMaxRowMeasures> values;
    for (size_t m = 0; m < measures; ++m) values[m] = r.Value(1 + static_cast<int>(m));
    groups[static_cast<size_t>(part)].Find(r.Value(0)).Add(std::span(values.data(), measures));
  });
  for (size_t part = 0; part < groups.size(); ++part) {
    for (const std::vector<vt::ScanValue>& values : groups[part].Rows(grouped->sums)) {
      row(static_cast<int>(part), vt::ScanRow(values));
    }
  }
}

}  // namespace

PeriodRuns::PeriodRuns(const AnalyzeQuery& state)
    : first(vt::SerialDayNumber(state.datFrom, vt::DayRounding::Nearest)),
      last(vt::SerialDayNumber(state.datTo, vt::DayRounding::Nearest)) {
  using racertotals::kRunDays;
  // Only runs lying wholly inside the period count, so the first is rounded up and the last down.
  // If a run had 10 days, days 25 to 58 would give runs 3 and 4, days 30 to 49. Integer division
  // truncates towards zero, so a negative first day takes the empty range 0 to -1 instead.
  firstRun = first >= 0 ? (first + kRunDays - 1) / kRunDays : 0;
  lastRun = first >= 0 ? (last + 1) / kRunDays - 1 : -1;
  // A statement's key is its text, which holds its race and count
  // conditions; the writers of the meetings the race conditions read
  // forget the days they reach.
  keep = state.Parts == 0 && lastRun - firstRun + 1 >= (state.KeepEveryRun ? 1 : kKeptFromRuns) &&
         racertotals::Kept(basData::RaceDatabase);
}

QString KeptKey(const AnalyzeQuery& state, const std::function<QString(AnalyzeQuery&)>& makeSQL) {
  // With both dates at 0, the same statement over different periods gives the same key, and a run
  // kept by one analysis period serves another.
  AnalyzeQuery probe = state;
  probe.datFrom = probe.datTo = 0;
  return makeSQL(probe);
}

void KeepRunRows(const QString& key, const std::map<qint64, QString>& fresh) {
  if (fresh.empty()) return;
  try {
    // One transaction covers all runs of the call. Only a vt::VbError is swallowed here; other
    // exceptions still reach the caller.
    basImport::InTransaction(basData::RaceDatabase,
                             [&] { racertotals::KeepResults(basData::RaceDatabase, key, fresh); });
  } catch (const vt::VbError&) {
    // A database that cannot keep them (read only) gives the same figures
    // the next time, read from its tables.
  }
}

PeriodPlan::PeriodPlan(AnalyzeQuery& state) : state_(state) {
  const PeriodRuns runs(state);
  const qint64 first = runs.first, last = runs.last, firstRun = runs.firstRun, lastRun = runs.lastRun;
  using racertotals::kRunDays;
  keep_ = runs.keep;
  if (!keep_) {
    parts_ = PeriodParts(state);
    // With -1 for every part, nothing is looked up or kept, but runs_ still matches parts_ in
    // length.
    runs_.assign(parts_.size(), -1);
    return;
  }
  // The days before the first whole run form a part of their own, as do those after the last. With
  // 10-day runs and days 25 to 58, the parts are 25-29, 30-39, 40-49 and 50-58.
  if (firstRun * kRunDays > first) {
    parts_.emplace_back(state.datFrom, static_cast<double>(firstRun * kRunDays - 1));
    runs_.push_back(-1);
  }
  for (qint64 k = firstRun; k <= lastRun; ++k) {
    parts_.emplace_back(static_cast<double>(k * kRunDays), static_cast<double>(k * kRunDays + kRunDays - 1));
    runs_.push_back(k);
  }
  if ((lastRun + 1) * kRunDays <= last) {
    parts_.emplace_back(static_cast<double>((lastRun + 1) * kRunDays), state.datTo);
    runs_.push_back(-1);
  }
}

void PeriodPlan::Scan(const std::function<QString(AnalyzeQuery&)>& makeSQL,
                      const std::function<void(int part, const vt::ScanRow& row)>& row,
                      const GroupedRows* grouped) {
  // The texts may ask for ungrouped rows, while the key further down always comes from makeSQL.
  // What is kept are the rows after grouping, so they fit that key whichever way they were read.
  const std::vector<QString> texts = PartSQL(state_, parts_, grouped ? grouped->rowsSQL : makeSQL);
  if (!keep_) {
    ReadParts(texts, grouped, row);
    return;
  }
  const QString key = KeptKey(state_, makeSQL);
  // Dereferencing the search result is valid because keep_ requires at least one whole run, so
  // some entry is 0 or more.
  const qint64 firstRun = *std::find_if(runs_.begin(), runs_.end(), [](qint64 k) { return k >= 0; });
  const qint64 lastRun = *std::find_if(runs_.rbegin(), runs_.rend(), [](qint64 k) { return k >= 0; });
  const std::map<qint64, QString> kept =
      racertotals::KeptResults(basData::RaceDatabase, key, firstRun, lastRun);

  std::vector<int> toRead;
  std::vector<std::vector<vt::ScanValue>> rows;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const auto found = runs_[i] >= 0 ? kept.find(runs_[i]) : kept.end();
    // A run with no kept text, or with text that does not parse, is read from the tables. None of
    // its rows has been handed out by then, so nothing is counted twice.
    if (found == kept.end() || !vt::ScanRowsFromText(found->second, rows)) {
      toRead.push_back(static_cast<int>(i));
      continue;
    }
    for (const std::vector<vt::ScanValue>& values : rows) row(static_cast<int>(i), vt::ScanRow(values));
  }

  // The rest from the tables, as many parts at once as there are processors.
  std::vector<std::vector<std::vector<vt::ScanValue>>> read(parts_.size());
  // At least 1, or the loop below would not advance.
  const size_t atOnce = static_cast<size_t>(std::max(1, vt::ScanPartCount()));
  for (size_t from = 0; from < toRead.size(); from += atOnce) {
    const size_t to = std::min(toRead.size(), from + atOnce);
    std::vector<QString> batch;
    for (size_t j = from; j < to; ++j) batch.push_back(texts[static_cast<size_t>(toRead[j])]);
    ReadParts(batch, grouped, [&](int j, const vt::ScanRow& r) {
      // The scan numbers parts within the batch, so the number is mapped back through toRead. With
      // 4 at once, part 1 of the second batch is toRead[5].
      const int part = toRead[from + static_cast<size_t>(j)];
      if (runs_[static_cast<size_t>(part)] >= 0) read[static_cast<size_t>(part)].push_back(r.Keep());
      row(part, r);
    });
  }

  std::map<qint64, QString> fresh;
  // A whole run that gave no rows still gets an entry, so its emptiness is kept too. This follows
  // the last batch, so a scan that raises keeps nothing.
  for (const int part : toRead) {
    const qint64 run = runs_[static_cast<size_t>(part)];
    if (run >= 0) fresh[run] = vt::ScanRowsToText(read[static_cast<size_t>(part)]);
  }
  KeepRunRows(key, fresh);
}

qint64 WholeOf(const vt::ScanRow& row, int column) {
  // Counts and sums are whole numbers far below 2^53: exact as doubles.
  return std::llrint(row.Double(column));
}

int FieldInt(const vt::ScanRow& row, int column) {
  // -1 keeps Null apart from a real 0, which WholeOf alone would not.
  return row.IsNull(column) ? -1 : static_cast<int>(WholeOf(row, column));
}

}  // namespace analyze
