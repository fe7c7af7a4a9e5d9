/*
 * Builds the board of a day's races from the shared race database and turns its rows into cell
 * texts, sort orders and a tally of stakes and returns. Load does the reading: it queries the
 * races, finishes, payouts and refunds for a span of race ids, then takes each row through
 * prediction, clock, odds, listed tickets, best tickets and settlement, in an order where later
 * steps use fields set by earlier ones. LoadBoard, LoadSettled and DayTally call it with different
 * Reading settings. DayTally also keeps each race's sums between calls and reads the whole day
 * again when its write mark no longer matches. Filtering, sorting, clock updates and text output
 * work on rows already loaded.
 */
#include "raceday/board.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "platform/flexalign.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"
#include "raceday/dayprediction.h"
#include "raceday/daytickets.h"
#include "raceday/racepredict.h"

using namespace Qt::StringLiterals;

namespace board {

// The entries stand in the order of the kCol... indices: ColumnCaption picks an entry by column
// index and RowTexts fills its list by the same indices, so a column moved here must move there
// too. The caption of the marks column is not taken from this table, since ColumnCaption builds it
// from the configured marks.
const std::array<ColumnInfo, kColumnCount> kColumns = {{
    {u"締切", 700, vt::flexAlignCenterCenter},
    {u"場", 800, vt::flexAlignLeftCenter},
    {u"R", 500, vt::flexAlignCenterCenter},
    {u"残り", 700, vt::flexAlignRightCenter},
    {u"グレード", 800, vt::flexAlignLeftCenter},
    {u"◎○▲", 1300, vt::flexAlignLeftCenter},
    {u"◎確率", 800, vt::flexAlignRightCenter},
    {u"予想", 1250, vt::flexAlignLeftCenter},
    {u"オッズ", 1600, vt::flexAlignLeftCenter},
    {u"期待値上位", 5600, vt::flexAlignLeftCenter},
    {u"期待値", 700, vt::flexAlignRightCenter},
    {u"買い目", 3000, vt::flexAlignLeftCenter},
    {u"結果", 800, vt::flexAlignCenterCenter},
    {u"的中", 1300, vt::flexAlignLeftCenter},
}};

namespace {

// One winning combination of a race (a row of Ｔ払戻金).
struct Payout {
  // Holds 勝式コード, which is a different numbering from the intRensho of a ticket; Settle translates
  // through BetKindOf before it compares the two.
  int intShoshiki = 0;
  int intKumiban = 0;
  qint64 curPayout = 0;  // yen per 100-yen ticket
};

// Whether the race's finish is known: from the results file, or from the
// result page the schedule took.
bool FinishKnown(const BoardRow& row) { return row.blnResult || row.blnWebResult; }

// Whether what the race paid is known: from the results file, or from the
// result page's payouts.
bool Settled(const BoardRow& row) { return row.blnResult || (row.blnWebResult && row.blnWebPayouts); }

// A kind's sale flags (the race row's ..発売) that settle every ticket of it.
constexpr int kSaleFuseiritsu = 2;  // not established: the stake paid back
constexpr int kSaleTokubarai = 3;   // no winning ticket: 70 yen a ticket
constexpr qint64 kTokubaraiYen = 70;

// The races read: the day's, or one race of it.
struct Span {
  // Both ends belong to the span, as SQL Between includes them. One race is written as the same id
  // twice.
  qint32 from = 0, to = 0;
};

Span DaySpan(double datDay) { return {basFunction::GetRaceIDFrom(datDay), basFunction::GetRaceIDTo(datDay)}; }

// The table name is put before the column because the callers' queries may join several tables
// that each have レースＩＤ. A span of one race becomes an equality test instead of a Between.
QString SpanWhere(const Span& span, const QString& strTable) {
  if (span.from == span.to) return strTable + u".レースＩＤ = "_s + QString::number(span.from);
  return strTable + u".レースＩＤ Between "_s + QString::number(span.from) + u" And "_s +
         QString::number(span.to);
}

QString DayRaceWhere(double datDay, const QString& strTable) { return SpanWhere(DaySpan(datDay), strTable); }

// The day's races with their close, grade and state, in one query.
std::vector<BoardRow> ReadRaces(vt::Database& db, double datDay, const Span& span) {
  QString sql =
      u"SELECT Ｔレース.レースＩＤ, Ｔレース.場コード, Ｔレース.競走番号, Ｔレース.電話投票締切時刻, "
      u"Ｔレース.Ｓ展示入力, Ｔレース.競走成績, Ｔ開催情報.グレードコード, Ｔレース.競走成績WEB"_s;
  // The sale flags follow the eight fixed columns, so the flag of the k-th bet kind is field 8 +
  // k. Settle looks flags up by intRensho - 1, so BetKinds() has to list the kinds in intRensho
  // order, starting at 1. A column added to the fixed list shifts the 8 used below.
  for (const odds::BetKind& k : odds::BetKinds()) sql += u", Ｔレース."_s + QString::fromUtf16(k.saleColumn);
  // Left joins keep a race whose day or meeting row is absent; its grade then comes back null and
  // is stored as 0.
  sql +=
      u" FROM (Ｔレース LEFT JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付) AND "
      u"(Ｔレース.場コード = Ｔ開催日.場コード)) LEFT JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = "
      u"Ｔ開催情報.開催ＩＤ "
      u"WHERE "_s +
      SpanWhere(span, u"Ｔレース"_s) + u";"_s;
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  std::vector<BoardRow> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    BoardRow r;
    r.lngRaceID = static_cast<qint32>(rs.Fields(0).Value().toInt64());
    r.intJyo = static_cast<int>(rs.Fields(1).Value().toInt64());
    r.intRNumber = static_cast<int>(rs.Fields(2).Value().toInt64());
    const vt::Variant close = rs.Fields(3).Value();
    if (!close.isNull() && !close.isEmpty()) {
      // A serial counts days and carries the time as its fraction: 14:24 stored alone reads as
      // 0.6, and adding datDay gives a moment that SetClock can compare with the current time.
      double serial = close.toDateSerial();
      // A close stored as the time alone is of the race's day.
      if (serial < 1) serial += datDay;
      r.datShimekiri = serial;
    } else {
      r.datShimekiri = vt::null;
    }
    r.blnExhibition = rs.Fields(4).Value().toBool();
    r.blnResult = rs.Fields(5).Value().toBool();
    const vt::Variant grade = rs.Fields(6).Value();
    r.intGrade = grade.isNull() || grade.isEmpty() ? 0 : static_cast<int>(grade.toInt64());
    r.blnWebResult = rs.Fields(7).Value().toBool();
    for (size_t k = 0; k < r.intHatubai.size(); ++k) {
      const vt::Variant flag = rs.Fields(8 + static_cast<int>(k)).Value();
      // A null flag becomes 0, which matches neither of the two special sale flags, so tickets of
      // that kind are settled by the payouts.
      r.intHatubai[k] = flag.isNull() || flag.isEmpty() ? 0 : static_cast<int>(flag.toInt64());
    }
    rows.push_back(std::move(r));
  }
  rs.Close();
  return rows;
}

// The boats 1st to 3rd of the day's races whose results are in.
std::unordered_map<qint32, std::array<int, 3>> ReadFinishes(vt::Database& db, const Span& span) {
  // The condition on 着順 also protects the array access below: a place outside 1 to 3 would index
  // past the three slots.
  const QString sql = u"SELECT Ｔ出走選手.レースＩＤ, 艇番, 着順 FROM Ｔ出走選手 WHERE "_s +
                      SpanWhere(span, u"Ｔ出走選手"_s) + u" And 着順 Between 1 And 3;"_s;
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  std::unordered_map<qint32, std::array<int, 3>> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    const qint32 id = static_cast<qint32>(rs.Fields(0).Value().toInt64());
    const int boat = static_cast<int>(rs.Fields(1).Value().toInt64());
    const int place = static_cast<int>(rs.Fields(2).Value().toInt64());
    // A race seen for the first time starts with three zeros, and a place nobody holds stays 0.
    // Two boats sharing 1st followed by a 3rd give {first read, 0, third}, which is why readers of
    // intFinish skip zeros.
    std::array<int, 3>& f = out[id];
    // Boats of a dead heat share a place: the first one read keeps it.
    if (f[static_cast<size_t>(place - 1)] == 0) f[static_cast<size_t>(place - 1)] = boat;
  }
  rs.Close();
  return out;
}

// The boats of the day's races whose tickets are refunded (返還): flown,
// late or absent (着順詳細 F, L, 欠, 返), as the results file and the result
// page give them.
std::unordered_map<qint32, std::array<bool, 6>> ReadRefunds(vt::Database& db, const Span& span) {
  const QString sql = u"SELECT Ｔ出走選手.レースＩＤ, 艇番 FROM Ｔ出走選手 WHERE "_s +
                      SpanWhere(span, u"Ｔ出走選手"_s) + u" And 着順詳細 In (11, 12, 21, 22);"_s;
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  std::unordered_map<qint32, std::array<bool, 6>> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    const int boat = static_cast<int>(rs.Fields(1).Value().toInt64());
    // Checked before the access, so a boat number outside 1 to 6 neither writes past the array nor
    // creates an entry for the race.
    if (boat >= 1 && boat <= 6)
      out[static_cast<qint32>(rs.Fields(0).Value().toInt64())][static_cast<size_t>(boat - 1)] = true;
  }
  rs.Close();
  return out;
}

// A race gets an entry only when at least one of its rows has both a combination and an amount.
// Load relies on this: it takes the presence of an entry as proof that the payouts are known.
std::unordered_map<qint32, std::vector<Payout>> ReadPayouts(vt::Database& db, const Span& span) {
  const QString sql = u"SELECT Ｔ払戻金.レースＩＤ, 勝式コード, 的中舟券, 払戻金 FROM Ｔ払戻金 WHERE "_s +
                      SpanWhere(span, u"Ｔ払戻金"_s) + u";"_s;
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  std::unordered_map<qint32, std::vector<Payout>> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    const vt::Variant kumiban = rs.Fields(2).Value(), payout = rs.Fields(3).Value();
    if (kumiban.isNull() || payout.isNull()) continue;
    out[static_cast<qint32>(rs.Fields(0).Value().toInt64())].push_back(
        {static_cast<int>(rs.Fields(1).Value().toInt64()), static_cast<int>(kumiban.toInt64()),
         payout.toInt64()});
  }
  rs.Close();
  return out;
}

// Turns the rank held per boat into the boat held per rank. With boat 4 predicted 1st, intMarks[0]
// becomes 4 and the chance is read from win[3]. If two boats share a rank, the lower number keeps
// it. The marks must still be zero on entry, because a filled slot is not overwritten.
void SetPrediction(BoardRow& row, const prediction::RacePrediction& p) {
  for (size_t boat = 0; boat < 6; ++boat) {
    if (!p.juni[boat].hasValue()) continue;
    const int rank = p.juni[boat].value();
    if (rank >= 1 && rank <= 3 && row.intMarks[static_cast<size_t>(rank - 1)] == 0) {
      row.intMarks[static_cast<size_t>(rank - 1)] = static_cast<int>(boat) + 1;
    }
  }
  row.dblHonmeiChance = vt::null;
  if (row.intMarks[0] != 0 && p.orders) {
    const auto& win = p.orders->win[static_cast<size_t>(row.intMarks[0] - 1)];
    if (win.hasValue()) row.dblHonmeiChance = win.value();
  }
}

// The best tickets by value at the odds valued and, at the final odds, the
// listed tickets' values there.
void SetBest(BoardRow& row, const market::Chances& chances, const odds::OddsTables& tables,
             double dblThreshold) {
  // Every valued ticket (a value is never below 0), by kind then
  // combination.
  std::vector<odds::ValueTicket> all = odds::ValueTickets(chances, tables, 0.0);
  // Needs row.tickets to be final already, since finalValues is matched to it by position. At live
  // odds finalValues is left as it was, and RowTexts prints no final value for a ticket beyond its
  // size.
  if (row.oddsSource == OddsSource::Final) {
    // Starts as null for each listed ticket, so one that has no value at the final odds keeps null
    // and is shown as "-".
    row.finalValues.assign(row.tickets.size(), vt::null);
    for (size_t i = 0; i < row.tickets.size(); ++i) {
      for (const odds::ValueTicket& t : all) {
        if (t.intRensho == row.tickets[i].intRensho && t.intKumiban == row.tickets[i].intKumiban) {
          row.finalValues[i] = t.dblValue;
          break;
        }
      }
    }
  }
  // The best few first; equal values keep the order of the kinds and
  // combinations (their place in `all`).
  std::vector<size_t> order(all.size());
  // Positions are sorted instead of the tickets themselves, which leaves `all` in its original
  // order for the tie-break.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Fewer valued tickets than kBestTickets, even none, simply give a shorter list; without the
  // minimum the middle iterator would pass the end.
  const size_t best = std::min(order.size(), static_cast<size_t>(kBestTickets));
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(best), order.end(),
                    [&all](size_t a, size_t b) {
                      // partial_sort is not stable, so the position has to decide between equal
                      // values; otherwise tied tickets could change places.
                      return all[a].dblValue > all[b].dblValue ||
                             (all[a].dblValue == all[b].dblValue && a < b);
                    });
  row.best.clear();
  for (size_t i = 0; i < best; ++i) {
    const odds::ValueTicket& t = all[order[i]];
    // Tickets below the threshold are listed as well, and the flag records which ones reach it.
    row.best.push_back({t, market::ReachesThreshold(t.dblValue, dblThreshold)});
  }
}

// Works the closed state out afresh from the result, the no-sales flag and the time, so it can be
// called repeatedly with a new datNow. blnNoSales must be set before the call. A race without a
// close time is closed only by one of the two flags.
void SetClock(BoardRow& row, double datNow) {
  row.blnClosed = row.blnResult || row.blnNoSales;
  if (row.datShimekiri.hasValue()) {
    // Rounded to whole seconds first, because date serials are fractions of a day: two minutes
    // left could come out as 119.9999 seconds and be floored to 1 minute instead of 2. With 90
    // seconds left the result is 1; 30 seconds after the close it is -1, and the row is closed.
    const double seconds = std::round((row.datShimekiri.value() - datNow) * 86400.0);
    row.intMinutesLeft = static_cast<int>(std::floor(seconds / 60.0));
    row.blnClosed = row.blnClosed || seconds <= 0;
  } else {
    row.intMinutesLeft = vt::null;
  }
}

// A ticket of a kind not established, or with a boat refunded, is paid its
// stake back, a ticket of a kind without a winner 70 yen: neither is a hit.
void Settle(BoardRow& row, const std::vector<Payout>* payouts, const std::array<bool, 6>* refunded) {
  // An unsettled race keeps its stake, return and hits untouched, so AddToTally and RowTexts
  // repeat this test before they use them. The return and the hits are added up in place, so a row
  // must be settled only once after it is read.
  if (!Settled(row)) return;
  row.curStake = kTicketStake * static_cast<qint64>(row.tickets.size());
  for (const odds::ValueTicket& t : row.tickets) {
    const int sale = row.intHatubai[static_cast<size_t>(t.intRensho - 1)];
    bool refund = sale == kSaleFuseiritsu;
    if (refunded != nullptr) {
      // One refunded boat anywhere in the combination is enough to refund the ticket.
      for (int b = 1; b <= 6; ++b)
        refund = refund || ((*refunded)[static_cast<size_t>(b - 1)] && odds::KumibanHas(t.intKumiban, b));
    }
    // The refund is tested before the 70-yen rule, so a ticket with a refunded boat gets its whole
    // stake back even when its kind had no winner. For example, one refunded ticket, one of a kind
    // without a winner and one that pays 1,230 return kTicketStake + 70 + 1,230 yen, with one hit.
    if (refund) {
      row.curReturn += kTicketStake;
      continue;
    }
    if (sale == kSaleTokubarai) {
      row.curReturn += kTokubaraiYen;
      continue;
    }
    // Without payout rows the ticket brings nothing, while its stake has already been counted
    // above.
    if (payouts == nullptr) continue;
    const int shoshiki = odds::BetKindOf(t.intRensho).shoshiki;
    bool hit = false;
    for (const Payout& p : *payouts) {
      if (p.intShoshiki == shoshiki && p.intKumiban == t.intKumiban) {
        row.curReturn += p.curPayout;
        hit = true;
        break;
      }
    }
    if (hit) ++row.intHits;
  }
}

}  // namespace

namespace {

// A settled row's part of the day's tally.
void AddToTally(Tally& tally, const BoardRow& row) {
  // A settled race without listed tickets adds nothing, not even to intRaces. ReadDay and Settle
  // use intRaces == 0 to recognise a race that has no part in the tally.
  if (!Settled(row) || row.tickets.empty()) return;
  ++tally.intRaces;
  tally.intTickets += static_cast<int>(row.tickets.size());
  tally.intHits += row.intHits;
  tally.curStake += row.curStake;
  tally.curReturn += row.curReturn;
}

// What a reading of the board reads.
struct Reading {
  // The callers fill this struct by position, for example {DaySpan(datDay_), true, true}, so the
  // order of the fields matters.
  Span span;                    // the races read
  bool blnSettledOnly = false;  // the races settled alone (the others neither predicted nor kept)
  // For the tally alone: the rows without their best tickets nor the
  // values at their final odds, and the stored odds read only where a
  // row's list or clock needs them.
  bool blnTally = false;
};

// The stored odds of the races read, scanned when first asked for.
class SpanOdds {
 public:
  SpanOdds(vt::Database& db, const Span& span, bool blnFinal) : db_(db), span_(span), final_(blnFinal) {}
  const finalodds::StoredOdds* Find(qint32 lngRaceID) {
    // Marked as read before the scan, so a missing table or an empty span is looked up once and
    // later calls go straight to the empty map.
    if (!read_) {
      read_ = true;
      // Should the scan deliver a race twice, the later record replaces the earlier one.
      const auto take = [this](const finalodds::StoredOdds& s) { odds_[s.lngRaceID] = s; };
      if (final_ ? finalodds::HasTable(db_) : finalodds::HasLiveTable(db_)) {
        if (final_) {
          finalodds::ScanRaces(db_, span_.from, span_.to, take);
        } else {
          finalodds::ScanLiveRaces(db_, span_.from, span_.to, take);
        }
      }
    }
    const auto it = odds_.find(lngRaceID);
    // The pointer leads into the map. It stays valid for the life of this object, since the map is
    // no longer changed after the first call.
    return it == odds_.end() ? nullptr : &it->second;
  }

 private:
  vt::Database& db_;
  Span span_;
  bool final_;
  bool read_ = false;
  std::unordered_map<qint32, finalodds::StoredOdds> odds_;
};

// The board of the races `what` reads.
Board Load(double datDay, double datNow, double dblThreshold, const Reading& what,
           raceday::DayPredictions& predictions, const raceday::WeightsSource& weights) {
  vt::Database& db = basData::RaceDatabase;
  Board b;
  b.datDay = datDay;
  b.datNow = datNow;
  b.dblThreshold = dblThreshold;
  b.rows = ReadRaces(db, datDay, what.span);
  // Returns before the predictions are updated or the other tables read; the tally then stays as
  // Board sets it up.
  if (b.rows.empty()) return b;
  predictions.Update(db);

  // Creating the two readers costs no query; each table is scanned at its first Find, if there is
  // one.
  SpanOdds live(db, what.span, false), final(db, what.span, true);
  const std::map<qint32, raceday::ListedTickets> listed =
      raceday::ReadListed(db, what.span.from, what.span.to, dblThreshold);
  const auto finishes = ReadFinishes(db, what.span);
  const auto payouts = ReadPayouts(db, what.span);
  const auto refunds = ReadRefunds(db, what.span);
  // The weights of the combination, asked for once: the day's races are
  // predicted by one predictor.
  raceday::DayValues values(weights);
  // The first race with a showable method supplies the basis for the whole board. A tally has no
  // use for it and leaves the loop at once.
  for (const BoardRow& row : b.rows) {
    if (what.blnTally) break;
    const std::shared_ptr<const raceday::HeldPrediction> held = predictions.Find(row.lngRaceID);
    if (held != nullptr && !raceday::MethodShown(held->prediction).isEmpty()) {
      b.values = values.Basis(datDay, held->prediction.method);
      break;
    }
  }

  std::vector<BoardRow> rows;
  for (BoardRow& row : b.rows) {
    // blnWebPayouts has to be worked out before the first call of Settled below, which reads it. A
    // sale flag of 2 or 3 counts as well, because such a kind can be settled without any payout
    // row.
    const auto pay = payouts.find(row.lngRaceID);
    // The payouts of the result page: its rows of Ｔ払戻金, or a kind
    // settled by its sale flag.
    row.blnWebPayouts =
        pay != payouts.end() || std::any_of(row.intHatubai.begin(), row.intHatubai.end(), [](int sale) {
          return sale == kSaleFuseiritsu || sale == kSaleTokubarai;
        });
    if (what.blnSettledOnly && !Settled(row)) continue;
    if (const auto f = finishes.find(row.lngRaceID); f != finishes.end() && FinishKnown(row)) {
      row.intFinish = f->second;
    }

    // Stands in for a missing prediction, so that the reference below has something to refer to;
    // the row then gets no marks and no chance.
    static const prediction::RacePrediction kNone;
    const std::shared_ptr<const raceday::HeldPrediction> held = predictions.Find(row.lngRaceID);
    // Refers into the object `held` owns, so `held` must live as long as this reference is used,
    // here to the end of the loop pass.
    const prediction::RacePrediction& p = held != nullptr ? held->prediction : kNone;
    // A race whose rows do not make a prediction (a figure missing) goes
    // on without one.
    if (held != nullptr) row.strPredictionError = held->strError;
    SetPrediction(row, p);
    row.strMethod = raceday::MethodShown(p);

    // A race with its results is closed whatever its final odds say.
    const finalodds::StoredOdds* f = what.blnTally && row.blnResult ? nullptr : final.Find(row.lngRaceID);
    // Set before SetClock, which counts a race without sales as closed. When a tally skips the
    // final odds of a race with results, the flag stays false, but blnResult closes the row
    // anyway.
    row.blnNoSales = f != nullptr && f->blnNoOdds;
    SetClock(row, datNow);

    // The odds valued: the final odds once stored, else the last live odds.
    const auto time = [](const finalodds::StoredOdds& o) {
      // A missing update time becomes 0.0, as the valuation takes a plain number.
      return o.datUpdate.hasValue() ? o.datUpdate.value() : 0.0;
    };
    const auto k = listed.find(row.lngRaceID);
    const raceday::ListedTickets* kept = k == listed.end() ? nullptr : &k->second;
    // The tally reads a race's live odds only where they list its tickets.
    const finalodds::StoredOdds* l =
        what.blnTally && kept != nullptr && row.blnClosed ? nullptr : live.Find(row.lngRaceID);
    const finalodds::StoredOdds* odds = nullptr;
    // A final record that only says there are no odds is passed over, and the race falls back to
    // its live odds if it has some.
    if (f != nullptr && !f->blnNoOdds) {
      odds = f;
      row.oddsSource = OddsSource::Final;
    } else if (l != nullptr) {
      odds = l;
      row.oddsSource = OddsSource::Live;
    }
    std::optional<raceday::RaceValues> atLive;  // valued at the live odds, once

    // The tickets listed at the last live odds: valued anew before the
    // close (and kept), the list kept after it.
    if (l != nullptr && held != nullptr && held->strError.isEmpty() && (kept == nullptr || !row.blnClosed)) {
      // Reached for an open race, and for a closed one that has no kept list. The second case is
      // valued at the last live odds too, but ListTickets is then called with false as its fourth
      // argument.
      atLive = values.At(datDay, p, l->tables, time(*l));
      raceday::ListedTickets valued;
      valued.datOdds = l->datUpdate;
      // Uses the caller's threshold, unlike SetBest, which asks for every value from 0 up; the
      // listed tickets and the best tickets can therefore differ.
      valued.tickets = odds::ValueTickets(atLive->chances, l->tables, dblThreshold);
      // Only the read-only error is absorbed here. Another database error leaves Load, and the
      // caller gets no board.
      try {
        row.tickets =
            raceday::ListTickets(db, row.lngRaceID, dblThreshold, !row.blnClosed, kept, valued).tickets;
      } catch (const vt::VbError& e) {
        // A database opened read-only shows the list it cannot keep.
        if (e.Number() != vt::ErrDbReadOnly) throw;
        row.tickets = !row.blnClosed || kept == nullptr ? valued.tickets : kept->tickets;
      }
    } else if (kept != nullptr) {
      row.tickets = kept->tickets;
    }

    // Comes after the listed tickets are settled on, since SetBest matches the final values to
    // them.
    if (odds != nullptr && !what.blnTally) {
      row.datOdds = odds->datUpdate;
      // Reuses the valuation made for the list when the same live odds are shown, and values again
      // when the final odds have taken over.
      const raceday::RaceValues v =
          (atLive && odds == l) ? *atLive : values.At(datDay, p, odds->tables, time(*odds));
      row.blnMarket = v.blnMarket;
      SetBest(row, v.chances, odds->tables, dblThreshold);
    }

    const auto refund = refunds.find(row.lngRaceID);
    // Needs the final ticket list and the payout flag, both set above in this pass.
    Settle(row, pay == payouts.end() ? nullptr : &pay->second,
           refund == refunds.end() ? nullptr : &refund->second);
    // Has to come before the move on the next line, which empties the row's lists.
    AddToTally(b.tally, row);
    rows.push_back(std::move(row));
  }
  // Replaces the rows read with those kept, so races skipped as unsettled disappear from the
  // board.
  b.rows = std::move(rows);
  SortRows(b.rows, kColShimekiri, true);
  return b;
}

}  // namespace

Board LoadBoard(double datDay, double datNow, double dblThreshold, raceday::DayPredictions& predictions,
                const raceday::WeightsSource& weights) {
  // Leaves both flags of Reading at false: unsettled races are kept and the best tickets are
  // worked out.
  return Load(datDay, datNow, dblThreshold, {DaySpan(datDay)}, predictions, weights);
}

Board LoadSettled(double datDay, double datNow, double dblThreshold, raceday::DayPredictions& predictions,
                  const raceday::WeightsSource& weights) {
  // Drops unsettled races but, unlike the tally reading, still fills in the best tickets and the
  // values at the final odds.
  return Load(datDay, datNow, dblThreshold, {DaySpan(datDay), true}, predictions, weights);
}

// Compares the connection and the count of others' writes, not writes made through this
// connection. A race whose result this connection has stored must therefore be handed to Settle,
// or the sums keep their old figures.
bool DayTally::Stale() const {
  const vt::WriteMark now = basData::RaceDatabase.Writes();
  return !mark_ || mark_->connection != now.connection || mark_->others != now.others;
}

Tally DayTally::Sums() const {
  Tally sums;
  for (const auto& [id, part] : parts_) {
    sums.intRaces += part.intRaces;
    sums.intTickets += part.intTickets;
    sums.intHits += part.intHits;
    sums.curStake += part.curStake;
    sums.curReturn += part.curReturn;
  }
  return sums;
}

Board DayTally::ReadDay(double datNow, raceday::DayPredictions& predictions,
                        const raceday::WeightsSource& weights) {
  // Taken before the reading so that a write arriving meanwhile is not missed. If `others` is 5
  // here and 6 afterwards, the mark keeps 5 and the next Stale returns true.
  const vt::WriteMark before = basData::RaceDatabase.Writes();
  Board b = Load(datDay_, datNow, dblThreshold_, {DaySpan(datDay_), true, true}, predictions, weights);
  parts_.clear();
  for (const BoardRow& row : b.rows) AddToTally(parts_[row.lngRaceID], row);
  // The loop above creates an entry even for a settled race without tickets; these empty parts are
  // removed again.
  std::erase_if(parts_, [](const auto& part) { return part.second.intRaces == 0; });
  // Another connection's writes while the day was read are read next time.
  mark_ = basData::RaceDatabase.Writes();
  mark_->others = before.others;
  return b;
}

// Brings one race of the tally up to date and returns a board with at most that race's row and the
// sums of the whole day. When the held parts are stale it reads the day again instead of the
// single race.
Board DayTally::Settle(qint32 lngRaceID, double datNow, raceday::DayPredictions& predictions,
                       const raceday::WeightsSource& weights) {
  Board b;
  if (Stale()) {
    b = ReadDay(datNow, predictions, weights);
  } else {
    const vt::WriteMark before = basData::RaceDatabase.Writes();
    b = Load(datDay_, datNow, dblThreshold_, {{lngRaceID, lngRaceID}, true, true}, predictions, weights);
    Tally part;
    for (const BoardRow& row : b.rows) AddToTally(part, row);
    if (part.intRaces > 0) {
      // The part is replaced and not added to, so settling the same race twice does not count it
      // twice. If the race no longer counts, its old part is erased below.
      parts_[lngRaceID] = part;
    } else {
      parts_.erase(lngRaceID);
    }
    // Load summed the one race it read; the board is to carry the day's sums.
    b.tally = Sums();
    mark_ = basData::RaceDatabase.Writes();
    mark_->others = before.others;
  }
  // After a reading of the whole day the other races are still in the rows. Removing them leaves
  // the tally as it is.
  std::erase_if(b.rows, [lngRaceID](const BoardRow& row) { return row.lngRaceID != lngRaceID; });
  return b;
}

// Returns the day's sums with no rows on either path, and goes to the database for the races only
// when the parts are stale.
Board DayTally::Day(double datNow, raceday::DayPredictions& predictions,
                    const raceday::WeightsSource& weights) {
  Board b;
  if (Stale()) {
    b = ReadDay(datNow, predictions, weights);
    b.rows.clear();
    return b;
  }
  b.datDay = datDay_;
  b.datNow = datNow;
  b.dblThreshold = dblThreshold_;
  b.tally = Sums();
  return b;
}

// Moves the clock only: odds, tickets and settlement stay as loaded, even for a race that closes
// at this moment.
void UpdateClock(Board& board, double datNow) {
  board.datNow = datNow;
  for (BoardRow& row : board.rows) SetClock(row, datNow);
}

bool HasRacesOn(double datDay) {
  vt::Recordset rs =
      basData::RaceDatabase.OpenRecordset(u"SELECT TOP 1 Ｔレース.レースＩＤ FROM Ｔレース WHERE "_s +
                                              DayRaceWhere(datDay, u"Ｔレース"_s) + u";"_s,
                                          vt::RecordsetType::ForwardOnly);
  const bool any = !rs.Eof();
  rs.Close();
  return any;
}

// Relies on blnClosed as SetClock last left it. Races without a close time are passed over, equal
// closes go to the lower race id, and 0 means that no race is left to close.
qint32 NextToClose(const std::vector<BoardRow>& rows) {
  const BoardRow* next = nullptr;
  for (const BoardRow& r : rows) {
    if (r.blnClosed || !r.datShimekiri.hasValue()) continue;
    if (next == nullptr || r.datShimekiri.value() < next->datShimekiri.value() ||
        (r.datShimekiri.value() == next->datShimekiri.value() && r.lngRaceID < next->lngRaceID)) {
      next = &r;
    }
  }
  return next == nullptr ? 0 : next->lngRaceID;
}

// 0 stands for no restriction. Since a race without a known grade also holds grade 0, such races
// cannot be picked out by grade; they appear only when the grade is left open.
std::vector<BoardRow> FilterRows(const std::vector<BoardRow>& rows, int intJyo, int intGrade) {
  std::vector<BoardRow> out;
  for (const BoardRow& r : rows) {
    if ((intJyo == 0 || r.intJyo == intJyo) && (intGrade == 0 || r.intGrade == intGrade)) out.push_back(r);
  }
  return out;
}

// An unknown kind gives an empty text. Boats of an ordered kind are joined with "-", as in 1-2-3,
// and those of an unordered kind with "=", as in 1=2=3.
QString TicketText(int intRensho, qint16 intKumiban) {
  const odds::BetKind* kind = odds::FindBetKind(intRensho);
  if (kind == nullptr) return {};
  int count = 0;
  const std::array<int, 3> boats = odds::KumibanBoats(intKumiban, &count);
  QString text = odds::BetKindName(intRensho) + u' ';
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += kind->ordered ? u'-' : u'=';
    text += QString::number(boats[static_cast<size_t>(i)]);
  }
  return text;
}

namespace {

QString ValueText(double dblValue) { return vt::Format(market::ShownValue(dblValue), u"0.00"_s); }

QString Yen(qint64 curYen) { return vt::Format(curYen, u"#,##0"_s) + u"円"_s; }

}  // namespace

QStringList RowTexts(const BoardRow& row) {
  QStringList t;
  // Fills the list to its full width first, so that the assignments by column index are valid and
  // a column with nothing to show stays blank.
  for (int c = 0; c < kColumnCount; ++c) t << QString();
  t[kColShimekiri] =
      row.datShimekiri.hasValue() ? vt::Format(row.datShimekiri.value(), u"hh:nn"_s) : QString();
  t[kColJyo] = basData::GetJyoName(row.intJyo);
  t[kColRace] = vt::Format(row.intRNumber, u"0"_s) + u'R';
  // The closed state goes before the minutes, which are zero or negative once the close has
  // passed.
  if (row.blnClosed) {
    t[kColLeft] = u"締切"_s;
  } else if (row.intMinutesLeft.hasValue()) {
    t[kColLeft] = vt::Format(row.intMinutesLeft.value(), u"0"_s) + u"分"_s;
  }
  t[kColGrade] = basData::GetGradeName(row.intGrade);
  QStringList marks;
  for (size_t i = 0; i < 3; ++i) {
    if (row.intMarks[i] != 0)
      marks << basData::GetYosoMark(static_cast<int>(i) + 1) + QString::number(row.intMarks[i]);
  }
  t[kColMarks] = marks.join(u' ');
  if (row.dblHonmeiChance.hasValue()) {
    // The chance is held as a fraction: 0.456 is shown as 45.6%.
    t[kColChance] = vt::Format(row.dblHonmeiChance.value() * 100, u"0.0"_s) + u'%';
  }
  // An error in the prediction goes before the method name; with neither an error nor a first mark
  // the cell stays empty.
  if (!row.strPredictionError.isEmpty()) {
    t[kColBasis] = u"予想不可"_s;
  } else if (row.intMarks[0] != 0) {
    t[kColBasis] = row.strMethod;
  }
  // Puts together texts such as "直前 14:05＋市場"; the time is left out when the odds carry none.
  if (row.oddsSource != OddsSource::None) {
    QString odds = row.oddsSource == OddsSource::Final ? u"確定"_s : u"直前"_s;
    if (row.datOdds.hasValue()) odds += u' ' + vt::Format(row.datOdds.value(), u"hh:nn"_s);
    if (row.blnMarket) odds += u"＋市場"_s;
    t[kColOddsTime] = odds;
  }
  QStringList best;
  for (const BestTicket& b : row.best) {
    best << TicketText(b.ticket.intRensho, b.ticket.intKumiban) + u" ("_s + ValueText(b.ticket.dblValue) +
                u')';
  }
  t[kColTickets] = best.join(u"  "_s);
  // Best at the final odds, after the race: not what was listed.
  if (!best.isEmpty() && row.oddsSource == OddsSource::Final) t[kColTickets] = u"確定 "_s + t[kColTickets];
  // The list is sorted by value, highest first, so its front holds the best value.
  if (!row.best.empty()) t[kColValue] = ValueText(row.best.front().ticket.dblValue);
  QStringList listed;
  for (size_t i = 0; i < row.tickets.size(); ++i) {
    const odds::ValueTicket& l = row.tickets[i];
    QString text = TicketText(l.intRensho, l.intKumiban) + u' ' + ValueText(l.dblValue);
    // finalValues is either empty or as long as the tickets, so at live odds no bracket is added,
    // and at final odds each ticket gets one.
    if (i < row.finalValues.size()) {
      text += u"（確定 "_s +
              (row.finalValues[i].hasValue() ? ValueText(row.finalValues[i].value()) : u"-"_s) + u"）"_s;
    }
    listed << text;
  }
  t[kColListed] = listed.join(u"  "_s);
  // Zeros are left out of the order, so a finish held as {3, 0, 5} reads "3-5".
  if (FinishKnown(row) && row.intFinish[0] != 0) {
    QStringList finish;
    for (int boat : row.intFinish) {
      if (boat != 0) finish << QString::number(boat);
    }
    t[kColResult] = finish.join(u'-');
  } else if (row.blnNoSales) {
    t[kColResult] = u"中止"_s;
  }
  if (Settled(row) && !row.tickets.empty()) {
    // Money can come back without a hit, from refunds or the 70-yen rule; that shows as × with the
    // amount, and × alone means nothing was returned.
    t[kColHit] = row.intHits > 0     ? u"○ "_s + Yen(row.curReturn)
                 : row.curReturn > 0 ? u"× "_s + Yen(row.curReturn)
                                     : u"×"_s;
  }
  return t;
}

// The index is not checked, so intColumn must lie between 0 and kColumnCount - 1.
QString ColumnCaption(int intColumn) {
  if (intColumn == kColMarks) {
    QString marks;
    for (int rank = 1; rank <= 3; ++rank) marks += basData::GetYosoMark(rank);
    return marks;
  }
  return QString::fromUtf16(kColumns[static_cast<size_t>(intColumn)].caption);
}

QString ValuesCaption(const raceday::ValuesBasis& basis) { return u"期待値："_s + raceday::BasisText(basis); }

QString TallyText(const Tally& tally) {
  return u"的中 "_s + QString::number(tally.intHits) + u'/' + QString::number(tally.intTickets) +
         u"　投資 "_s + Yen(tally.curStake) + u"　払戻 "_s + Yen(tally.curReturn);
}

namespace {

// The key a row sorts by in a column; null: unknown.
vt::Nullable<double> SortKey(const BoardRow& r, int intColumn) {
  switch (intColumn) {
    case kColShimekiri:
    // The time left sorts by the close itself, which gives the same order as the minutes,
    // separates races within one minute and also orders closed rows.
    case kColLeft: return r.datShimekiri.hasValue() ? vt::Nullable<double>(r.datShimekiri.value()) : vt::null;
    case kColJyo: return r.intJyo;
    case kColRace: return r.intRNumber;
    case kColGrade: return r.intGrade;
    case kColMarks: return r.intMarks[0] != 0 ? vt::Nullable<double>(r.intMarks[0]) : vt::null;
    case kColChance:
      return r.dblHonmeiChance.hasValue() ? vt::Nullable<double>(r.dblHonmeiChance.value()) : vt::null;
    // Sorts by whether the race has its exhibition input, not by the method text shown in the
    // cell.
    case kColBasis: return r.intMarks[0] != 0 ? vt::Nullable<double>(r.blnExhibition ? 1 : 0) : vt::null;
    case kColOddsTime: return r.datOdds.hasValue() ? vt::Nullable<double>(r.datOdds.value()) : vt::null;
    case kColTickets:
    // Both ticket columns sort by the number of listed tickets, although the first of them
    // displays the best ones.
    case kColListed: return static_cast<double>(r.tickets.size());
    case kColValue: return r.best.empty() ? vt::null : vt::Nullable<double>(r.best.front().ticket.dblValue);
    case kColResult:
      // Makes one number of the first three boats: 3-1-5 becomes 315, so rows order by winner,
      // then second, then third.
      return FinishKnown(r) && r.intFinish[0] != 0
                 ? vt::Nullable<double>(r.intFinish[0] * 100 + r.intFinish[1] * 10 + r.intFinish[2])
                 : vt::null;
    case kColHit:
      return Settled(r) && !r.tickets.empty() ? vt::Nullable<double>(static_cast<double>(r.curReturn))
                                              : vt::null;
    default: return vt::null;
  }
}

}  // namespace

void SortRows(std::vector<BoardRow>& rows, int intColumn, bool blnAscending) {
  if (intColumn == kColShimekiri && blnAscending) {
    // The board's own order: by close, then venue and race.
    std::stable_sort(rows.begin(), rows.end(), [](const BoardRow& a, const BoardRow& b) {
      // Rows without a close time go to the end, and the race id settles equal closes.
      if (a.datShimekiri.hasValue() != b.datShimekiri.hasValue()) return a.datShimekiri.hasValue();
      if (a.datShimekiri.hasValue() && a.datShimekiri.value() != b.datShimekiri.value()) {
        return a.datShimekiri.value() < b.datShimekiri.value();
      }
      return a.lngRaceID < b.lngRaceID;
    });
    return;
  }
  std::stable_sort(rows.begin(), rows.end(), [intColumn, blnAscending](const BoardRow& a, const BoardRow& b) {
    const vt::Nullable<double> x = SortKey(a, intColumn), y = SortKey(b, intColumn);
    // Tested before the direction is considered, so rows without a key stay at the end in
    // descending order too.
    if (x.hasValue() != y.hasValue()) return x.hasValue();
    // Two unknown keys count as equal, and the stable sort leaves those rows in their previous
    // order.
    if (!x.hasValue()) return false;
    // Both directions use a strict comparison. Negating the ascending test instead would make
    // equal rows each come before the other, which std::stable_sort does not allow.
    return blnAscending ? x.value() < y.value() : x.value() > y.value();
  });
}

}  // namespace board
