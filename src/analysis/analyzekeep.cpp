/*
 * Works out the grouped rows of the analyses for whole runs of days and stores them, so that later
 * queries need not go back to the tables. RunsToKeep finds the totalled runs that carry no mark,
 * KeepAnalysesOfRuns cuts them into short consecutive spans, and KeepRuns handles one span: first
 * the items with statements of their own, then the market, then the data items together with the
 * marks. Because the marks come last, a span that fails midway is picked up again next time. The
 * queries read the global basData::RaceDatabase, which must therefore be switched to the given
 * database first.
 */
#include "analysis/analyzekeep.h"

#include <algorithm>
#include <array>
#include <set>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzedata.h"
#include "analysis/analyzemarket.h"
#include "analysis/analyzestate.h"
#include "analysis/analyzestatements.h"
#include "analysis/rowgroups.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

using racertotals::kRunDays;

// The data items, in catalogue order.
std::vector<qint16> DataItemNumbers() {
  // The order of this list matters: the position of an item is also its column in the combined
  // statement and its index in the rows that DataItemRows returns.
  std::vector<qint16> items;
  for (const AnalyzeItem& item : AnalyzeItems()) {
    if (IsDataItem(item.Number)) items.push_back(item.Number);
  }
  return items;
}

// The analyses read the program's race database: `db` is it while they
// run.
class UseRaceDatabase {
 public:
  // The destructor puts the earlier database back even when an analysis throws. Copying is deleted
  // because a second object would restore it a second time, at the wrong moment.
  explicit UseRaceDatabase(vt::Database& db) : saved_(basData::RaceDatabase) { basData::RaceDatabase = db; }
  ~UseRaceDatabase() { basData::RaceDatabase = saved_; }
  UseRaceDatabase(const UseRaceDatabase&) = delete;
  UseRaceDatabase& operator=(const UseRaceDatabase&) = delete;

 private:
  vt::Database saved_;
};

// A query without conditions over runs first .. last (not to be copied:
// the query refers to its own conditions).
struct PlainQuery {
  // race and data must stay declared before query: members are initialised in this order, and
  // query is built from the other two.
  clsJokenRace race;
  clsJokenData data;
  AnalyzeQuery query{race, data};
  PlainQuery(qint16 item, qint64 first, qint64 last) {
    query.DataNumber = item;
    // Run k covers the days k * kRunDays to k * kRunDays + kRunDays - 1. If a run had 10 days,
    // runs 3 to 4 would give days 30 to 49.
    query.datFrom = static_cast<double>(first * kRunDays);
    query.datTo = static_cast<double>(last * kRunDays + kRunDays - 1);
  }
  PlainQuery(const PlainQuery&) = delete;
  PlainQuery& operator=(const PlainQuery&) = delete;
};

QString KeyOf(qint16 item, StatementFn make) {
  // Runs 0 to -1 give a period from day 0 to day -1, which is empty. The key thus stands for the
  // statement alone and is the same whatever runs are being kept.
  const PlainQuery q(item, 0, -1);
  return KeptKey(q.query, make);
}

// ---- The data items in one pass ----

// Every data item's rows of each run, as ScanRowsToText keeps them, by item.
std::vector<std::map<qint64, QString>> DataItemRows(const std::vector<qint16>& items,
                                                    const std::vector<qint64>& runs) {
  const std::vector<bool>& sums = DataGroupedRows().sums;
  const size_t measures = sums.size();
  // The scan below copies the measures into an array of fixed size, so a larger number has to stop
  // here before it writes past the end.
  if (measures > kMaxRowMeasures) vt::RaiseSubscript();
  std::vector<std::map<qint64, QString>> kept(items.size());
  // At least 1, since the loop advances by this number and would not end with 0.
  const size_t atOnce = static_cast<size_t>(std::max(1, vt::ScanPartCount()));
  for (size_t from = 0; from < runs.size(); from += atOnce) {
    const size_t to = std::min(runs.size(), from + atOnce);
    std::vector<QString> texts;
    std::vector<std::vector<RowGroups>> groups(to - from);
    for (size_t j = from; j < to; ++j) {
      // The query needs some item number and takes the first; the buckets of all the items come
      // from the list given to MakeDataRowsSQL. The item list must not be empty.
      PlainQuery q(items.front(), runs[j], runs[j]);
      texts.push_back(MakeDataRowsSQL(q.query, items));
      groups[j - from].resize(items.size());
    }
    // The columns are one bucket per item, then the measures. With 3 items, columns 0 to 2 are
    // buckets and measure 0 is column 3.
    const int first = static_cast<int>(items.size());
    basData::RaceDatabase.ScanParts(texts, [&](int part, const vt::ScanRow& row) {
      std::array<vt::ScanValue, kMaxRowMeasures> values;
      for (size_t m = 0; m < measures; ++m) values[m] = row.Value(first + static_cast<int>(m));
      // A part stands for one run and adds to that run's groups alone, so the runs of a batch do
      // not mix. Each row is added once per item, under that item's bucket.
      std::vector<RowGroups>& partGroups = groups[static_cast<size_t>(part)];
      for (int i = 0; i < first; ++i) {
        partGroups[static_cast<size_t>(i)].Find(row.Value(i)).Add(std::span(values.data(), measures));
      }
    });
    for (size_t j = from; j < to; ++j) {
      for (size_t i = 0; i < items.size(); ++i) {
        // Every run gets an entry, even one without rows; DataItemRowsOfRun depends on this when
        // it calls at(run).
        kept[i][runs[j]] = vt::ScanRowsToText(groups[j - from][i].Rows(sums));
      }
    }
  }
  return kept;
}

// ---- Which runs ----

std::vector<qint64> RunsToKeep(vt::Database& db) {
  if (!racertotals::Kept(db)) return {};
  vt::Recordset rs = db.OpenRecordset(u"SELECT Max(レースＩＤ) FROM Ｔレース;"_s, vt::RecordsetType::ForwardOnly);
  const vt::Variant newest = rs.Eof() ? vt::Variant() : rs.Fields(0).Value();
  rs.Close();
  // Max over an empty table yields a null, not an empty result, so both cases are turned into
  // "nothing to keep".
  if (newest.isNull()) return {};
  const qint64 newestRun = racertotals::RunOfDay(basFunction::RaceIDDate(newest.toInt()));
  const std::vector<qint64> totalled = racertotals::TotalledRuns(db, 0, newestRun - 1);
  const std::map<qint64, QString> marked = racertotals::KeptResults(db, KeptRunsMark(), 0, newestRun - 1);
  std::vector<qint64> runs;
  // The order of the totalled runs is carried over. KeepAnalysesOfRuns needs it ascending to
  // recognise consecutive runs.
  for (const qint64 k : totalled) {
    if (!marked.contains(k)) runs.push_back(k);
  }
  return runs;
}

// Keeps runs (ascending) in one go.
void KeepRuns(vt::Database& db, const std::vector<qint64>& runs) {
  // The other items: their own statements over the span of the runs (runs
  // kept before in between are read from what was kept).
  std::set<QString> done;
  for (const ItemStatements& entry : StatementTable()) {
    // The data items are left to the single pass further down. Only the first number of the entry
    // is tested, so an entry must not mix data items with others.
    if (IsDataItem(entry.First)) continue;
    for (qint16 item = entry.First; item <= entry.Last; ++item) {
      if (FindAnalyzeItem(item) == nullptr) continue;
      for (const StatementFn make : entry.Statements) {
        if (make == nullptr) break;
        // Items whose statement comes out the same without conditions share a key, and a second
        // scan would only repeat the first.
        if (!done.insert(KeyOf(item, make)).second) continue;
        PlainQuery q(item, runs.front(), runs.back());
        q.query.KeepEveryRun = true;
        // The rows are thrown away by the empty callback: the scan is made for what it keeps along
        // the way, as KeepEveryRun asks.
        PeriodPlan(q.query).Scan(make, [](int, const vt::ScanRow&) {});
      }
    }
  }

  // The market's counts (runs without stored odds cost a look).
  {
    PlainQuery q(kMarketItem, runs.front(), runs.back());
    q.query.KeepEveryRun = true;
    TallyMarket(q.query);
  }

  const std::vector<qint16> items = DataItemNumbers();
  const std::vector<std::map<qint64, QString>> rows = DataItemRows(items, runs);
  std::map<qint64, QString> marks;
  // The text of a mark is empty because RunsToKeep only looks whether a run has an entry.
  for (const qint64 k : runs) marks[k] = QString();
  // Rows and marks are written in one transaction, so a run cannot be marked while the rows of its
  // data items are missing.
  basImport::InTransaction(db, [&] {
    for (size_t i = 0; i < items.size(); ++i) racertotals::KeepResults(db, KeyOf(items[i], MakeDataSQL), rows[i]);
    racertotals::KeepResults(db, KeptRunsMark(), marks);
  });
}

}  // namespace

QString KeptRunsMark() { return u"(全項目)"_s; }

std::vector<QString> ItemKeys(qint16 item) {
  std::vector<QString> keys;
  if (item == kMarketItem) {
    // The market is not read through the statement table and has a key function of its own.
    PlainQuery q(item, 0, -1);
    keys.push_back(MarketKeptKey(q.query));
    return keys;
  }
  const ItemStatements* entry = FindStatements(item);
  if (entry == nullptr) return keys;
  for (const StatementFn make : entry->Statements) {
    if (make == nullptr) break;
    keys.push_back(KeyOf(item, make));
  }
  return keys;
}

std::map<QString, QString> DataItemRowsOfRun(vt::Database& db, qint64 run) {
  UseRaceDatabase use(db);
  const std::vector<qint16> items = DataItemNumbers();
  const std::vector<std::map<qint64, QString>> rows = DataItemRows(items, {run});
  std::map<QString, QString> byKey;
  for (size_t i = 0; i < items.size(); ++i) byKey[KeyOf(items[i], MakeDataSQL)] = rows[i].at(run);
  return byKey;
}

std::vector<qint64> KeepAnalysesOfRuns(vt::Database& db, const std::function<bool()>& keepGoing, int fewest) {
  UseRaceDatabase use(db);
  const std::vector<qint64> runs = RunsToKeep(db);
  // `fewest` is compared with all the runs still open, not with the size of one span.
  if (runs.empty() || static_cast<qint64>(runs.size()) < fewest) return {};
  // A few runs at a time, each few a span of consecutive runs.
  const size_t few = static_cast<size_t>(std::max(1, vt::ScanPartCount())) * 2;
  std::vector<qint64> kept;
  for (size_t from = 0; from < runs.size();) {
    // Asked between spans, so a span once begun is finished. An empty function counts as consent.
    if (keepGoing && !keepGoing()) break;
    // A span grows while the run numbers follow on and it is below the limit. Runs 3, 4, 5 and 9
    // become 3 to 5 and then 9, because KeepRuns scans from its first to its last run as one
    // period.
    size_t to = from + 1;
    while (to < runs.size() && to - from < few && runs[to] == runs[to - 1] + 1) ++to;
    const std::vector<qint64> some(runs.begin() + static_cast<std::ptrdiff_t>(from),
                                   runs.begin() + static_cast<std::ptrdiff_t>(to));
    KeepRuns(db, some);
    kept.insert(kept.end(), some.begin(), some.end());
    from = to;
  }
  return kept;
}

void KeepAnalysesAfterTotals(vt::Database& db, const std::function<bool()>& keepGoing) {
  // A vt::VbError ends the work without failing the caller; an exception of another type still
  // passes through.
  try {
    KeepAnalysesOfRuns(db, keepGoing, kKeepAheadFrom);
  } catch (const vt::VbError&) {
    // Nothing is lost: the analyses read the runs not kept from the tables.
  }
}

}  // namespace analyze
