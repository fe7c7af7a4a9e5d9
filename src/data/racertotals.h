#pragma once
// The racers' totals kept per run of 32 days: for every racer and run of
// days, over the entrants of the races with results, how many values each
// figure of the racer ranking has and their sum. A ranking over a long
// period adds up the runs that lie wholly inside it and reads the entrant
// rows only for the days at its ends, so its time grows with the racers
// rather than with the years held.
//
// Runs: days 32·k .. 32·k + 31 (day serials) form run k, whose race ids are
// k·320000 .. k·320000 + 319999. Table Ｔ選手成績区間 lists the runs with
// 済 True where Ｔ選手成績集計 holds their totals. Every write of races,
// entrants or payouts forgets the runs of its days (Forget, in the
// writer's transaction: the vendor and public imports, the deletion of old
// data, the pre-race input): 済 becomes False and their totals go. Refresh
// totals the runs forgotten (the imports call it when they end; the pre-race
// input leaves it to the next import); the reader takes only runs marked
// 済 and reads every other day from the entrants, slower but never stale.
// Both tables are made by the first Refresh of a database holding races,
// which totals every run held; a database without them is read from its
// entrants. Compaction makes them again.
//
//   racertotals::Forget(db, datDay, datDay);   // in the import of a day
//   racertotals::Refresh(db);                  // once the import is done

#include <QString>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dbengine.h"

namespace racertotals {

// What a figure totals over the entrants: values counted (Null or not),
// averaged or summed.
enum class Total { Count, Avg, Sum };
struct Figure {
  const char16_t* name;
  Total total;
  const char16_t* expr;  // over Ｔ出走選手 joined to Ｔレース
};
// The figures of the racer ranking, in the order of its select list.
inline constexpr Figure kFigures[] = {
    {u"出走回数", Total::Count, u"選手着順点"},
    {u"一着回数", Total::Count, u"IIf(着順 = 1, True, Null)"},
    {u"二着回数", Total::Count, u"IIf(着順 = 2, True, Null)"},
    {u"三着回数", Total::Count, u"IIf(着順 = 3, True, Null)"},
    {u"優勝回数", Total::Count, u"iif(競走種別コード = 1 And 着順 = 1, True, Null)"},
    {u"優出回数", Total::Count, u"iif(競走種別コード = 1, True, Null)"},
    {u"平均Ｓタイミング", Total::Avg, u"IIf(着順 <= 12, Ｓタイミング, Null)"},
    {u"平均Ｓ順位", Total::Avg, u"Ｓ順位"},
    {u"平均展示順位", Total::Avg, u"展示タイム順位"},
    {u"平均人気順位", Total::Avg, u"人気"},
    {u"勝率", Total::Avg, u"選手着順点"},
    {u"能力指数", Total::Avg, u"能力指数点"},
    {u"舟券有効数", Total::Sum, u"IIf(的中払戻金 >= 0, 有効艇数 - 1, 0)"},
    {u"払戻金合計", Total::Sum, u"的中払戻金"},
};
inline constexpr int kFigureCount = static_cast<int>(std::size(kFigures));

inline constexpr qint64 kRunDays = 32;
// The registration number under which entrants without one are totalled.
inline constexpr qint64 kNoNumber = -1;

// The tables.
QString TotalsTable();  // Ｔ選手成績集計
QString RunsTable();    // Ｔ選手成績区間

// The column of figure i's count and of its sum in Ｔ選手成績集計.
QString CountColumn(int i);
QString SumColumn(int i);

// The run of a day serial, and of a race id.
inline qint64 RunOfDay(double datDay) { return static_cast<qint64>(datDay) / kRunDays; }
inline qint64 RunOfRace(qint64 lngRaceID) { return lngRaceID / (kRunDays * 10000); }

// Whether the database keeps the totals.
bool Kept(vt::Database& db);
// Marks the runs of the days from `datFrom` to `datTo` as not totalled and
// removes their totals; nothing without the tables.
void Forget(vt::Database& db, double datFrom, double datTo);
// The races up to `datTo` were deleted: the runs before its run go, its
// run is forgotten.
void ForgetUpTo(vt::Database& db, double datTo);
// Totals the runs marked as not totalled (with the tables absent: makes
// them and totals every run that holds races; a database without races is
// left as it is). Call it in a transaction.
void Refresh(vt::Database& db);
class WrittenTotals;
// Refresh in transactions of its own, for a caller with none pending (the
// imports' end): the totals of many runs are read from the file several
// runs at once before they are written; those `written` knows (the
// import's own, when given) are taken from it instead.
void RefreshAtOnce(vt::Database& db, const WrittenTotals* written = nullptr);
// Drops the tables and makes them again from the entrants.
void Rebuild(vt::Database& db);

// The columns of a race that the figures read (Null as nullopt).
struct RaceFigureValues {
  bool 競走成績 = false;
  std::optional<qint64> 競走種別コード, 有効艇数;
};
// The columns of an entrant that the figures read (Null as nullopt).
struct EntrantFigureValues {
  std::optional<qint64> 登録番号, 着順, 選手着順点, Ｓタイミング, Ｓ順位, 展示タイム順位, 人気, 能力指数点,
      的中払戻金;
};

// The totals of the runs that an import fills from nothing, added up from
// the rows as it adds them, so that its end need not read them back from
// the file. A run counts only when it held no race and no entrant before
// its first row was added (Meet), and every row of it was then added anew
// by the writer that tells this: a row of it written in any other way (a
// day written again, a race the file holds twice) makes the writer Drop
// the run, which is then totalled from the file. Rows rolled back are
// still counted: an import that fails or is cancelled takes no totals from
// here.
class WrittenTotals {
 public:
  WrittenTotals();
  ~WrittenTotals();
  WrittenTotals(const WrittenTotals&) = delete;
  WrittenTotals& operator=(const WrittenTotals&) = delete;

  // Whether run k has been met.
  bool Met(qint64 k) const;
  // Run k is met for the first time; `empty`: it holds no race and no
  // entrant yet.
  void Meet(qint64 k, bool empty);
  // A row of run k is written otherwise than added anew by the writer.
  void Drop(qint64 k);
  // Whether run k's added rows are still being counted.
  bool Counting(qint64 k) const;
  // An entrant row of run k added anew, of a race whose row holds `race`.
  void Add(qint64 k, const RaceFigureValues& race, const EntrantFigureValues& entrant);
  // Run k's rows for Ｔ選手成績集計, in the order of its columns, as the
  // grouped totals of its entrants give them: false when the run is not
  // known here (never met, dropped, or a sum beyond 64 bits).
  bool Rows(qint64 k, std::vector<std::vector<vt::ScanValue>>& rows) const;

 private:
  struct Runs;
  std::unique_ptr<Runs> runs_;
};

// The runs marked 済 among k = first .. last.
std::vector<qint64> TotalledRuns(vt::Database& db, qint64 first, qint64 last);

// The results of a statement over a run, kept for reading again (the
// analyses' grouped rows): table Ｔ分析区間結果, by the statement's key and
// the run. A write forgets them with the run's totals, and Rebuild drops
// them, so a result read here is the one the statement gives now. Kept only
// while the database keeps the totals (Kept); statements may read Ｔレース,
// Ｔ出走選手, Ｔ払戻金 and the meetings (Ｔ開催日, Ｔ開催情報, whose writers
// forget the days they reach: ForgetResults, ForgetMeetings), no others.
QString ResultsTable();
// The results kept under `key` for the runs first .. last, by run.
std::map<qint64, QString> KeptResults(vt::Database& db, const QString& key, qint64 first, qint64 last);
// The kept results of the runs of `days` go (the totals stay): a write of
// the meetings' tables changes what statements under race conditions read
// on those days alone. Call it in the writer's transaction.
void ForgetResults(vt::Database& db, const std::vector<double>& days);
// Kept results that read the stored final odds are kept under keys that
// start with OddsKeyStart(); the writers of the final odds forget them for
// the runs of the races they change (the other results stay). Call it in
// the writer's transaction.
QString OddsKeyStart();
void ForgetOddsResults(vt::Database& db, const std::vector<double>& days);
// The days (their first column, Null skipped) an internal select gives.
std::vector<double> DaysOf(vt::Database& db, const QString& select);
// The kept results of every day of the meetings `ids` (the days Ｔ開催日
// gives them) go: a meeting row's columns reach each of its days. Call it
// after writing Ｔ開催情報 (its days are unchanged by that write).
void ForgetMeetings(vt::Database& db, const std::vector<qint64>& ids);
// Keeps results under `key`, by run (the table is made when missing);
// nothing without the totals. Call it in a transaction.
void KeepResults(vt::Database& db, const QString& key, const std::map<qint64, QString>& results);

// What the program keeps of the runs once they are totalled, beyond the
// totals (the analyses' grouped rows, kept by a layer above this one, which
// sets it at start; nothing when unset). The imports call AfterTotals when
// they end, after their last transaction; `keepGoing`, when given, is asked
// between parts of the work and stops it by returning false.
using AfterTotalsFn = std::function<void(vt::Database& db, const std::function<bool()>& keepGoing)>;
void SetAfterTotals(AfterTotalsFn fn);
void AfterTotals(vt::Database& db, const std::function<bool()>& keepGoing = {});

}  // namespace racertotals
