#pragma once
// The race day's board "本日のレース", without widgets: one row per race of a
// day in the order of its betting close, with its prediction (the marks of
// its first three, as the settings name them (basData::GetYosoMark) like the
// race card's, and the first's chance of the prediction the day's owner of
// predictions holds, and the method's name, which says whether it stood on
// the exhibition), the odds it is valued at (the last live odds the odds
// window or the day's run kept, or the final odds once stored), the best few
// tickets by value at those odds whether they reach the user's threshold or
// not, and the tickets listed: those whose value reached the threshold at the
// race's last live odds before its close (odds::ValueTickets, as the odds
// window's value view lists them), kept in the race database
// (raceday/daytickets.h) so that the board, vantorel-today and a run started
// again settle the same ones. Before the close a reading of the day lists
// them anew at the last live odds (the prediction or the weights may have
// changed) and keeps the list; from the close the list kept stands, whatever
// comes after: the final odds value its tickets again beside their listed
// value, never in their place. A race without live odds lists nothing. The
// values are of the prediction combined with the odds valued where the
// combination with the market has weights for it (raceday/dayvalue.h), else
// of the prediction alone; the board says which.
// A race whose results are in shows its finish and what its listed tickets paid (a ticket refunded, of a boat
// flown, late or absent or of a kind not established, its stake; of a kind
// without a winner, 特払い, 70 yen); the day's tally adds them up at 100
// yen a ticket. A race whose result the day's schedule took from the
// official site shows its finish and what it paid at once, by the result
// page's payouts (raceday/dayrun.h), which the results file replaces when
// it is imported; a result page whose payouts were not taken shows the
// finish alone, its payouts waiting for the results file.
//
//   raceday::DayPredictions predictions(vt::Today());
//   board::Board b = board::LoadBoard(vt::Today(), vt::Now(), odds::ValueThreshold(), predictions);
//   for (const board::BoardRow& r : board::FilterRows(b.rows, 0, 0)) ... board::RowTexts(r) ...
//
// The day is read with one query per table (races, stored live odds, final
// odds, lists, finishes, payouts). The predictions are those of the day's owner
// (raceday/dayprediction.h), which the day's run shares: a race is
// predicted again only when its inputs or the prediction in force changed.
// The load raises the database's errors and reports nothing; it writes
// only the lists it makes (raceday::ListTickets).

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "data/oddstables.h"
#include "odds/oddsvalue.h"
#include "platform/nullable.h"
#include "raceday/dayvalue.h"

namespace raceday {
class DayPredictions;
}

namespace board {

// How many of the best tickets by value a row shows.
inline constexpr int kBestTickets = 3;
// The stake of a listed ticket in the tally, in yen.
inline constexpr qint64 kTicketStake = 100;

// The odds a row is valued at.
enum class OddsSource { None, Live, Final };

// A ticket among the best by value, and whether it reaches the threshold.
struct BestTicket {
  odds::ValueTicket ticket;
  bool blnReaches = false;
};

struct BoardRow {
  qint32 lngRaceID = 0;
  int intJyo = 0;
  int intRNumber = 0;
  vt::Nullable<double> datShimekiri;     // the betting close (day serial with the time), null unknown
  vt::Nullable<int> intMinutesLeft;      // whole minutes to the close (rounded down); null unknown
  bool blnClosed = false;                // betting closed: the close passed, the results in or no sales
  int intGrade = 0;                      // the meeting's グレードコード
  std::array<int, 3> intMarks{};         // the boats predicted first, second, third (0 none)
  vt::Nullable<double> dblHonmeiChance;  // the first's chance of winning
  bool blnExhibition = false;            // the prediction used the exhibition (Ｓ展示入力)
  // The method that predicted the race, as the race card names it
  // (prediction::MethodName): "学習・展示後", "ソフト予想", ...
  QString strMethod;
  // Why the race could not be predicted (the prediction's error text;
  // empty when it was): the race then has no marks, chances nor tickets,
  // and the other races are predicted as ever.
  QString strPredictionError;
  OddsSource oddsSource = OddsSource::None;
  vt::Nullable<double> datOdds;  // the update time of the odds valued, null unknown
  // The values are of the prediction combined with the odds valued (else of
  // the prediction alone).
  bool blnMarket = false;
  // The tickets listed: every ticket whose value reached the threshold at
  // the race's last live odds before its close, as the odds window's value
  // view lists them for the same odds (by kind, then combination), their
  // values those listed; none without live odds.
  std::vector<odds::ValueTicket> tickets;
  // Once the final odds are stored: each listed ticket's value at them (by
  // the prediction held now; null: the ticket has no final odds), beside
  // its listed value.
  std::vector<vt::Nullable<double>> finalValues;
  // The best tickets by value (up to kBestTickets), highest first, at the
  // odds valued (the final odds once stored: oddsSource says which).
  std::vector<BestTicket> best;
  bool blnResult = false;      // the race's results are in (競走成績)
  bool blnWebResult = false;   // its finish taken from the result page (競走成績WEB)
  bool blnWebPayouts = false;  // and its payouts (Ｔ払戻金 rows, or kinds all 不成立 or 特払い)
  std::array<int, odds::kBetKindCount> intHatubai{};  // each kind's sale flag by RenshoCode - 1 (0 unknown)
  bool blnNoSales = false;         // the site has no odds of the race (cancelled, no sales)
  std::array<int, 3> intFinish{};  // the boats 1st, 2nd, 3rd (0 unknown)
  int intHits = 0;                 // listed tickets that came in
  qint64 curStake = 0;             // of the listed tickets, once what the race paid is known
  qint64 curReturn = 0;            // what they paid, refunds included
};

// The day's own tally: the listed tickets of the races whose payouts are in.
struct Tally {
  int intRaces = 0;    // races settled with at least one listed ticket
  int intTickets = 0;  // tickets staked
  int intHits = 0;
  qint64 curStake = 0;
  qint64 curReturn = 0;
};

struct Board {
  double datDay = 0;
  double datNow = 0;
  double dblThreshold = odds::kDefaultValueThreshold;
  std::vector<BoardRow> rows;  // by close, then venue, then race
  Tally tally;
  // What the values of the day's predictions are of (the weights of the
  // combination with the market, or why there are none).
  raceday::ValuesBasis values;
};

// The board of the day's races in basData::RaceDatabase at `datNow` (the
// program's clock), valued at `dblThreshold`, each race with the
// prediction `predictions` holds of it (brought up to date first: only the
// races whose inputs changed are predicted again). A race whose prediction
// fails (a field the prediction needs is missing) keeps its row without
// one.
// The weights of the combination come from `weights` (by default those the
// session keeps: the board fits them off its thread).
Board LoadBoard(double datDay, double datNow, double dblThreshold, raceday::DayPredictions& predictions,
                const raceday::WeightsSource& weights = raceday::KeptWeights);
// The same board of the races whose payouts are known alone, with the same
// tally (vantorel-today's tally).
Board LoadSettled(double datDay, double datNow, double dblThreshold, raceday::DayPredictions& predictions,
                  const raceday::WeightsSource& weights = raceday::KeptWeights);
// The minutes left and whether betting closed, by the clock at `datNow`,
// without reading the day again.
void UpdateClock(Board& board, double datNow);
// Whether the database in use holds races on the day (one query).
bool HasRacesOn(double datDay);
// The race among `rows` whose betting closes next (the earliest close of
// those not closed by the clock of the board), 0 when none is left.
qint32 NextToClose(const std::vector<BoardRow>& rows);

// The rows of a venue and a grade (0: every venue, every grade), in order.
std::vector<BoardRow> FilterRows(const std::vector<BoardRow>& rows, int intJyo, int intGrade);

// The board's columns.
enum Column {
  kColShimekiri,  // 締切 hh:nn
  kColJyo,        // 場
  kColRace,       // R
  kColLeft,       // 残り
  kColGrade,      // グレード
  kColMarks,      // the settings' marks of the first three (◎○▲ by default)
  kColChance,     // ◎確率
  kColBasis,      // 予想: the method's name (学習・展示後, ソフト予想, ..) / 予想不可
  kColOddsTime,   // オッズ: 直前 hh:nn / 確定 hh:nn, ＋市場 after it when the values combine them
  kColTickets,    // 期待値上位: the best by value ("確定 " before them at the final odds)
  kColValue,      // 期待値 (the best)
  kColListed,     // 買い目: the tickets listed, each with its listed value (and its final one)
  kColResult,     // 結果
  kColHit,        // 的中
  kColumnCount
};
struct ColumnInfo {
  const char16_t* caption;
  int width;      // twips
  int alignment;  // flexAlignLeftCenter .. as the grid takes it
};
extern const std::array<ColumnInfo, kColumnCount> kColumns;
// A column's caption as the grid shows it: kColumns' but the marks'
// column, which shows the settings' marks.
QString ColumnCaption(int intColumn);

// The texts of a row as the board shows them, by column.
QStringList RowTexts(const BoardRow& row);
// A ticket as the board names it: "3連単 1-2-3", "2連複 1=2", "単勝 1".
QString TicketText(int intRensho, qint16 intKumiban);
// What the values are of, as the line above the grid says it: "期待値：予想＋
// 市場（各レースの最新オッズと組み合わせ、480 レースで学習）", "期待値：予想のみ
// （学習予想でのみ使用可）".
QString ValuesCaption(const raceday::ValuesBasis& basis);
// The tally as the status line says it: "的中 1/4　投資 400円　払戻 1,230円".
QString TallyText(const Tally& tally);

// Sorts rows by a column, ascending or descending; rows of equal keys keep
// their order. Unknown values (no close, no chance, ..) go last either way.
void SortRows(std::vector<BoardRow>& rows, int intColumn, bool blnAscending);

}  // namespace board
