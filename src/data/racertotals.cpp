#include "data/racertotals.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "common/basFunction.h"
#include "platform/dbscan.h"

namespace racertotals {

namespace {

using namespace Qt::StringLiterals;

const QString kTotals = u"Ｔ選手成績集計"_s;
const QString kRuns = u"Ｔ選手成績区間"_s;
const QString kResults = u"Ｔ分析区間結果"_s;

QString Num(qint64 v) { return QString::number(v); }

void MakeTables(vt::Database& db) {
  vt::TableDef runs;
  runs.name = kRuns;
  runs.fields.push_back({u"区間"_s, vt::DbType::Long});
  runs.fields.push_back({u"済"_s, vt::DbType::Boolean});
  runs.indexes.push_back({u"主キー"_s, {u"区間"_s}, true, true});
  db.CreateTable(runs);

  vt::TableDef totals;
  totals.name = kTotals;
  totals.fields.push_back({u"区間"_s, vt::DbType::Long});
  totals.fields.push_back({u"登録番号"_s, vt::DbType::Integer});
  for (int i = 0; i < kFigureCount; ++i) {
    totals.fields.push_back({CountColumn(i), vt::DbType::Long});
    if (kFigures[i].total != Total::Count) totals.fields.push_back({SumColumn(i), vt::DbType::Long});
  }
  totals.indexes.push_back({u"主キー"_s, {u"区間"_s, u"登録番号"_s}, true, true});
  db.CreateTable(totals);

  // Every run that holds races is to be totalled.
  db.Execute(u"INSERT INTO "_s + kRuns + u" (区間, 済) SELECT DISTINCT レースＩＤ \\ "_s +
             Num(kRunDays * 10000) + u", False FROM Ｔレース;"_s);
}

// The select list and source of run k's totals: the run, the racer (or
// kNoNumber), then each figure's count and, but for counts, its sum, in the
// order of the table's columns.
struct RunTotals {
  QString columns;
  QString select;
};
// The source and condition of run k's entrants, those of races with
// results.
QString RunEntrantsOf(qint64 k) {
  return u" FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"
         u" WHERE (競走成績 = True) And "_s +
         basFunction::MakeRaceIDWhere(static_cast<double>(k * kRunDays),
                                      static_cast<double>(k * kRunDays + kRunDays - 1));
}

RunTotals RunTotalsOf(qint64 k) {
  RunTotals t;
  t.columns = u"区間, 登録番号"_s;
  QString values =
      Num(k) + u", IIf(Ｔ出走選手.登録番号 Is Null, "_s + Num(kNoNumber) + u", Ｔ出走選手.登録番号)"_s;
  for (int i = 0; i < kFigureCount; ++i) {
    const QString expr = QString::fromUtf16(kFigures[i].expr);
    t.columns += u", "_s + CountColumn(i);
    values += u", Count("_s + expr + u')';
    if (kFigures[i].total != Total::Count) {
      t.columns += u", "_s + SumColumn(i);
      values += u", Sum("_s + expr + u')';
    }
  }
  t.select = u"SELECT "_s + values + RunEntrantsOf(k) + u" GROUP BY Ｔ出走選手.登録番号"_s;
  return t;
}

// The entrants of run k that the totals count, one row each: whether the
// racer's number is Null, the number, then each figure's value.
QString RunEntrantRowsOf(qint64 k) {
  QString values = u"Ｔ出走選手.登録番号 Is Null, Ｔ出走選手.登録番号"_s;
  for (int i = 0; i < kFigureCount; ++i) values += u", "_s + QString::fromUtf16(kFigures[i].expr);
  return u"SELECT "_s + values + RunEntrantsOf(k);
}

// Run k's totals added up from its entrants' rows (RunEntrantRowsOf) as
// the grouped select of RunTotalsOf gives them: a racer after racer in the
// order of the group (Null first), Count the values that are not Null, Sum
// those values (Null when there are none). The rows are kept in the order
// of the table's columns, as ScanParts would read the grouped select.
// Adding up here spares SQLite the sort of the group, most of the read's
// cost; a run with a value that is not a whole number, or a sum beyond 64
// bits, is left to SQLite (`exact` false), which totals it its own way.
class RunTally {
 public:
  void Add(const vt::ScanRow& row) {
    if (!exact_) return;
    Sums& sums = row.Int(0) != 0 ? noNumber_ : racers_[row.Int(1)];
    for (int i = 0; i < kFigureCount; ++i) {
      const vt::ScanValue v = row.Value(i + 2);
      if (v.kind == vt::ScanValue::Null) continue;
      if (v.kind != vt::ScanValue::Int) {
        exact_ = false;
        return;
      }
      if (!Count(sums, i, v.i)) return;
    }
    if (&sums == &noNumber_) anyNoNumber_ = true;
  }
  // An entrant's figures given apart: its number (nullopt: none) and each
  // figure's value (nullopt: Null), as Add would read them from its row.
  void Add(const std::optional<qint64>& number,
           const std::array<std::optional<qint64>, kFigureCount>& values) {
    if (!exact_) return;
    Sums& sums = number ? racers_[*number] : noNumber_;
    for (int i = 0; i < kFigureCount; ++i) {
      const std::optional<qint64>& v = values[static_cast<size_t>(i)];
      if (v && !Count(sums, i, *v)) return;
    }
    if (&sums == &noNumber_) anyNoNumber_ = true;
  }
  bool Exact() const { return exact_; }
  std::vector<std::vector<vt::ScanValue>> Rows(qint64 k) const {
    std::vector<std::pair<qint64, const Sums*>> racers;
    racers.reserve(racers_.size() + 1);
    for (const auto& [number, sums] : racers_) racers.emplace_back(number, &sums);
    std::sort(racers.begin(), racers.end());
    if (anyNoNumber_) racers.insert(racers.begin(), {kNoNumber, &noNumber_});
    std::vector<std::vector<vt::ScanValue>> rows;
    rows.reserve(racers.size());
    auto whole = [](qint64 v) { return vt::ScanValue{vt::ScanValue::Int, v, 0}; };
    for (const auto& [number, sums] : racers) {
      std::vector<vt::ScanValue>& row = rows.emplace_back();
      row.push_back(whole(k));
      row.push_back(whole(number));
      for (int i = 0; i < kFigureCount; ++i) {
        const Sum& s = (*sums)[static_cast<size_t>(i)];
        row.push_back(whole(s.count));
        if (kFigures[i].total != Total::Count) row.push_back(s.count > 0 ? whole(s.sum) : vt::ScanValue{});
      }
    }
    return rows;
  }

 private:
  struct Sum {
    qint64 count = 0;
    qint64 sum = 0;
  };
  using Sums = std::array<Sum, kFigureCount>;
  // Adds figure i's value; false, and the tally no longer exact, past 64 bits.
  bool Count(Sums& sums, int i, qint64 v) {
    Sum& s = sums[static_cast<size_t>(i)];
    if (__builtin_add_overflow(s.sum, v, &s.sum)) {
      exact_ = false;
      return false;
    }
    ++s.count;
    return true;
  }
  // By number; the entrants without one apart (their group comes first).
  std::unordered_map<qint64, Sums> racers_;
  Sums noNumber_{};
  bool anyNoNumber_ = false;
  bool exact_ = true;
};

// Each figure's value for an entrant, as its expression in kFigures gives
// it over the entrant's and its race's columns (a comparison with Null is
// not true, and IIf then takes its other value).
std::array<std::optional<qint64>, kFigureCount> FigureValues(const RaceFigureValues& r,
                                                             const EntrantFigureValues& e) {
  static_assert(kFigureCount == 14, "one value for each figure of kFigures, in its order");
  using V = std::optional<qint64>;
  auto is = [](const V& v, qint64 x) { return v && *v == x; };
  auto mark = [](bool counted) { return counted ? V(1) : V(); };
  return {
      e.選手着順点,
      mark(is(e.着順, 1)),
      mark(is(e.着順, 2)),
      mark(is(e.着順, 3)),
      mark(is(r.競走種別コード, 1) && is(e.着順, 1)),
      mark(is(r.競走種別コード, 1)),
      e.着順 && *e.着順 <= 12 ? e.Ｓタイミング : V(),
      e.Ｓ順位,
      e.展示タイム順位,
      e.人気,
      e.選手着順点,
      e.能力指数点,
      e.的中払戻金 && *e.的中払戻金 >= 0 ? (r.有効艇数 ? V(*r.有効艇数 - 1) : V()) : V(0),
      e.的中払戻金,
  };
}

void MarkTotalled(vt::Database& db, qint64 k) {
  db.Execute(u"UPDATE "_s + kRuns + u" SET 済 = True WHERE 区間 = "_s + Num(k) + u';');
}

// The totals of run k from the entrants.
void TotalRun(vt::Database& db, qint64 k) {
  db.Execute(u"DELETE FROM "_s + kTotals + u" WHERE 区間 = "_s + Num(k) + u';');
  const RunTotals t = RunTotalsOf(k);
  db.Execute(u"INSERT INTO "_s + kTotals + u" ("_s + t.columns + u") "_s + t.select + u';');
  MarkTotalled(db, k);
}

// The runs marked as not totalled, ascending.
std::vector<qint64> PendingRuns(vt::Database& db) {
  std::vector<qint64> pending;
  vt::Recordset rs = db.OpenRecordset(u"SELECT 区間 FROM "_s + kRuns + u" WHERE 済 = False ORDER BY 区間;"_s,
                                      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) pending.push_back(rs.Fields(0).Value().toInt64());
  rs.Close();
  return pending;
}

// Runs `body` in a transaction of its own.
template <class Fn>
void InTransaction(vt::Database& db, Fn&& body) {
  db.BeginTrans();
  try {
    body();
    db.CommitTrans();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

// Makes the tables where there are none and races to total; false for a
// database without races, left as it is.
bool EnsureTables(vt::Database& db) {
  if (Kept(db)) return true;
  vt::Recordset any =
      db.OpenRecordset(u"SELECT TOP 1 レースＩＤ FROM Ｔレース;"_s, vt::RecordsetType::ForwardOnly);
  const bool none = any.Eof();
  any.Close();
  if (none) return false;
  MakeTables(db);
  return true;
}

}  // namespace

QString TotalsTable() { return kTotals; }
QString RunsTable() { return kRuns; }

QString CountColumn(int i) { return u"件数"_s + QString::number(i + 1).rightJustified(2, u'0'); }
QString SumColumn(int i) { return u"合計"_s + QString::number(i + 1).rightJustified(2, u'0'); }

bool Kept(vt::Database& db) { return db.HasTable(kRuns) && db.HasTable(kTotals); }

void Forget(vt::Database& db, double datFrom, double datTo) {
  if (!Kept(db)) return;
  const qint64 first = RunOfDay(std::floor(datFrom)), last = RunOfDay(std::floor(datTo));
  if (last < first) return;
  const QString range = u" WHERE 区間 Between "_s + Num(first) + u" And "_s + Num(last) + u';';
  db.Execute(u"DELETE FROM "_s + kTotals + range);
  db.Execute(u"DELETE FROM "_s + kRuns + range);
  if (db.HasTable(kResults)) db.Execute(u"DELETE FROM "_s + kResults + range);
  for (qint64 k = first; k <= last; ++k) {
    db.Execute(u"INSERT INTO "_s + kRuns + u" (区間, 済) VALUES ("_s + Num(k) + u", False);"_s);
  }
}

void ForgetUpTo(vt::Database& db, double datTo) {
  if (!Kept(db)) return;
  const QString before = u" WHERE 区間 < "_s + Num(RunOfDay(std::floor(datTo))) + u';';
  db.Execute(u"DELETE FROM "_s + kTotals + before);
  db.Execute(u"DELETE FROM "_s + kRuns + before);
  if (db.HasTable(kResults)) db.Execute(u"DELETE FROM "_s + kResults + before);
  Forget(db, datTo, datTo);
}

void Refresh(vt::Database& db) {
  if (!EnsureTables(db)) return;
  for (const qint64 k : PendingRuns(db)) TotalRun(db, k);
}

struct WrittenTotals::Runs {
  // By run; nothing for a run dropped or not empty when met.
  std::unordered_map<qint64, std::optional<RunTally>> byRun;
};

WrittenTotals::WrittenTotals() : runs_(std::make_unique<Runs>()) {}
WrittenTotals::~WrittenTotals() = default;

bool WrittenTotals::Met(qint64 k) const { return runs_->byRun.contains(k); }

void WrittenTotals::Meet(qint64 k, bool empty) {
  auto& run = runs_->byRun[k];
  if (empty) run.emplace();
}

void WrittenTotals::Drop(qint64 k) { runs_->byRun[k].reset(); }

bool WrittenTotals::Counting(qint64 k) const {
  const auto found = runs_->byRun.find(k);
  return found != runs_->byRun.end() && found->second && found->second->Exact();
}

void WrittenTotals::Add(qint64 k, const RaceFigureValues& race, const EntrantFigureValues& entrant) {
  // Only the entrants of races with results count.
  if (!race.競走成績) return;
  const auto found = runs_->byRun.find(k);
  if (found == runs_->byRun.end() || !found->second) return;
  found->second->Add(entrant.登録番号, FigureValues(race, entrant));
}

bool WrittenTotals::Rows(qint64 k, std::vector<std::vector<vt::ScanValue>>& rows) const {
  if (!Counting(k)) return false;
  rows = runs_->byRun.at(k)->Rows(k);
  return true;
}

void RefreshAtOnce(vt::Database& db, const WrittenTotals* written) {
  bool any = false;
  std::vector<qint64> pending;
  InTransaction(db, [&] {
    any = EnsureTables(db);
    if (any) pending = PendingRuns(db);
    // One run (the day of a daily update): totalled here as Refresh
    // totals it.
    if (pending.size() <= 1) {
      for (const qint64 k : pending) TotalRun(db, k);
      pending.clear();
    }
  });
  if (pending.empty()) return;
  // The totals of many runs (an import of months or years): read from the
  // file as committed, several runs at once, then written in one
  // transaction, row for row as TotalRun writes them. Nothing writes the
  // races between the two: the database is this handle's alone.
  using Rows = std::vector<std::vector<vt::ScanValue>>;
  std::vector<Rows> read(pending.size());
  // The runs the import added up as it wrote them need no reading.
  std::vector<size_t> unknown;  // of `pending`
  for (size_t i = 0; i < pending.size(); ++i) {
    if (!written || !written->Rows(pending[i], read[i])) unknown.push_back(i);
  }
  const size_t step = static_cast<size_t>(std::max(1, vt::ScanPartCount()));
  for (size_t from = 0; from < unknown.size(); from += step) {
    const size_t to = std::min(unknown.size(), from + step);
    std::vector<QString> selects;
    for (size_t u = from; u < to; ++u) selects.push_back(RunEntrantRowsOf(pending[unknown[u]]) + u';');
    std::vector<RunTally> tallies(to - from);
    db.ScanParts(selects,
                 [&](int part, const vt::ScanRow& row) { tallies[static_cast<size_t>(part)].Add(row); });
    // The runs SQLite is to total itself, read the same way.
    std::vector<QString> grouped;
    std::vector<size_t> runs;
    for (size_t u = from; u < to; ++u) {
      const size_t i = unknown[u];
      const RunTally& tally = tallies[u - from];
      if (tally.Exact()) {
        read[i] = tally.Rows(pending[i]);
      } else {
        grouped.push_back(RunTotalsOf(pending[i]).select + u';');
        runs.push_back(i);
      }
    }
    if (!grouped.empty()) {
      db.ScanParts(grouped, [&](int part, const vt::ScanRow& row) {
        read[runs[static_cast<size_t>(part)]].push_back(row.Keep());
      });
    }
  }
  InTransaction(db, [&] {
    vt::Recordset rs = db.OpenRecordset(kTotals, vt::RecordsetType::Table);
    std::vector<int> fields;
    for (const QString& name : RunTotalsOf(0).columns.split(u", "_s))
      fields.push_back(rs.RequireFieldIndex(name));
    for (size_t i = 0; i < pending.size(); ++i) {
      db.Execute(u"DELETE FROM "_s + kTotals + u" WHERE 区間 = "_s + Num(pending[i]) + u';');
      for (const std::vector<vt::ScanValue>& row : read[i]) {
        rs.AddNew();
        for (size_t c = 0; c < fields.size() && c < row.size(); ++c) {
          const vt::ScanValue& v = row[c];
          switch (v.kind) {
            case vt::ScanValue::Null: rs.SetField(fields[c], vt::null); break;
            case vt::ScanValue::Int: rs.SetField(fields[c], v.i); break;
            case vt::ScanValue::Real: rs.SetField(fields[c], vt::Variant(v.d)); break;
          }
        }
        rs.Update();
      }
      MarkTotalled(db, pending[i]);
    }
    rs.Close();
  });
}

void Rebuild(vt::Database& db) {
  if (db.HasTable(kResults)) db.DeleteTable(kResults);
  if (db.HasTable(kTotals)) db.DeleteTable(kTotals);
  if (db.HasTable(kRuns)) db.DeleteTable(kRuns);
  Refresh(db);
}

std::vector<qint64> TotalledRuns(vt::Database& db, qint64 first, qint64 last) {
  std::vector<qint64> runs;
  if (!Kept(db) || last < first) return runs;
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT 区間 FROM "_s + kRuns + u" WHERE 済 = True And 区間 Between "_s + Num(first) +
                           u" And "_s + Num(last) + u" ORDER BY 区間;"_s,
                       vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) runs.push_back(rs.Fields(0).Value().toInt64());
  rs.Close();
  return runs;
}

QString ResultsTable() { return kResults; }

namespace {
// Deletes the kept results of the runs of `days` that `andWhere` (empty:
// all) chooses.
void DeleteResultsOfDays(vt::Database& db, const std::vector<double>& days, const QString& andWhere) {
  if (days.empty() || !db.HasTable(kResults)) return;
  std::set<qint64> runs;
  for (const double day : days) runs.insert(RunOfDay(std::floor(day)));
  QStringList list;
  for (const qint64 k : runs) list << Num(k);
  db.Execute(u"DELETE FROM "_s + kResults + u" WHERE 区間 In ("_s + list.join(u", "_s) + u')' + andWhere +
             u';');
}
}  // namespace

void ForgetResults(vt::Database& db, const std::vector<double>& days) {
  DeleteResultsOfDays(db, days, QString());
}

QString OddsKeyStart() { return u"(オッズ)"_s; }

void ForgetOddsResults(vt::Database& db, const std::vector<double>& days) {
  DeleteResultsOfDays(db, days,
                      u" And Left(文, "_s + Num(OddsKeyStart().size()) + u") = '"_s + OddsKeyStart() + u'\'');
}

std::vector<double> DaysOf(vt::Database& db, const QString& select) {
  std::vector<double> days;
  vt::Recordset rs = db.OpenRecordset(select, vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    const vt::Variant v = rs.Fields(0).Value();
    if (!v.isNull()) days.push_back(v.toDateSerial());
  }
  rs.Close();
  return days;
}

void ForgetMeetings(vt::Database& db, const std::vector<qint64>& ids) {
  if (ids.empty() || !db.HasTable(kResults)) return;
  QStringList list;
  for (const qint64 id : std::set<qint64>(ids.begin(), ids.end())) list << Num(id);
  // The meetings' days through their index; the runs of the days are told
  // apart by ForgetResults.
  ForgetResults(
      db, DaysOf(db, u"SELECT 日付 FROM Ｔ開催日 WHERE 開催ＩＤ In ("_s + list.join(u", "_s) + u");"_s));
}

std::map<qint64, QString> KeptResults(vt::Database& db, const QString& key, qint64 first, qint64 last) {
  std::map<qint64, QString> results;
  if (!Kept(db) || !db.HasTable(kResults) || last < first) return results;
  vt::QueryDef q =
      db.CreateQueryDef(QString(),
                        u"PARAMETERS Stmt LongText, RunFrom Long, RunTo Long; "
                        u"SELECT 区間, 結果 FROM "_s +
                            kResults + u" WHERE 文 = [Stmt] And 区間 Between [RunFrom] And [RunTo];"_s);
  q.Parameters(u"Stmt"_s) = key;
  q.Parameters(u"RunFrom"_s) = first;
  q.Parameters(u"RunTo"_s) = last;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) results[rs.Fields(0).Value().toInt64()] = rs.Fields(1).Value().toString();
  rs.Close();
  q.Close();
  return results;
}

void KeepResults(vt::Database& db, const QString& key, const std::map<qint64, QString>& results) {
  if (!Kept(db) || results.empty()) return;
  if (!db.HasTable(kResults)) {
    vt::TableDef t;
    t.name = kResults;
    t.fields.push_back({u"文"_s, vt::DbType::Memo});
    t.fields.push_back({u"区間"_s, vt::DbType::Long});
    t.fields.push_back({u"結果"_s, vt::DbType::Memo});
    t.indexes.push_back({u"主キー"_s, {u"文"_s, u"区間"_s}, true, true});
    // What a write forgets, by run.
    t.indexes.push_back({u"区間"_s, {u"区間"_s}, false, false});
    db.CreateTable(t);
  }
  vt::Recordset rs = db.OpenRecordset(kResults, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  for (const auto& [run, text] : results) {
    rs.Seek(u"=", {key, run});
    if (rs.NoMatch()) {
      rs.AddNew();
      rs.Fields(u"文"_s) = key;
      rs.Fields(u"区間"_s) = run;
    } else {
      rs.Edit();
    }
    rs.Fields(u"結果"_s) = text;
    rs.Update();
  }
  rs.Close();
}

namespace {
AfterTotalsFn& AfterTotalsHook() {
  static AfterTotalsFn fn;
  return fn;
}
}  // namespace

void SetAfterTotals(AfterTotalsFn fn) { AfterTotalsHook() = std::move(fn); }

void AfterTotals(vt::Database& db, const std::function<bool()>& keepGoing) {
  if (AfterTotalsHook()) AfterTotalsHook()(db, keepGoing);
}

}  // namespace racertotals
