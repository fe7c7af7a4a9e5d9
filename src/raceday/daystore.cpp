/*
 * Reads the race day's state from the race database and writes back what the site's pages gave.
 * ReadDayRaces and ReadTenji tell what is already stored, so a run started again can go on from
 * there; SaveExhibition, StoreResult, StoreLatePayouts, StoreCancelled and KeepOdds store each
 * step of a race. A result may be stored before its payouts: the race then reads as waiting for
 * them until StoreLatePayouts brings them. Results, payouts and cancellations are each written in
 * one transaction, so a failure leaves the race as it was.
 */
#include "raceday/daystore.h"

#include <algorithm>

#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prerace/inputdata.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

// A field's value as a nullable number for a Byte or Integer column.
void Put(vt::Recordset& rs, const QString& name, const prerace::NullInt& value) {
  rs.SetField(rs.RequireFieldIndex(name), value);
}

// Both ends belong to the range. The text starts with a space because it is joined straight onto
// the column's name.
QString DayRange(double datDay) {
  return u" Between "_s + QString::number(basFunction::GetRaceIDFrom(datDay)) + u" And "_s +
         QString::number(basFunction::GetRaceIDTo(datDay));
}

// `write` in one transaction, rolled back when it raises.
void InTransaction(vt::Database& db, const std::function<void()>& write) {
  // Begun outside the try, so that a failure to begin does not roll back a transaction that was
  // never opened. The error is raised again after the rollback, so the caller still learns of it.
  db.BeginTrans();
  try {
    write();
  } catch (...) {
    db.Rollback();
    throw;
  }
  db.CommitTrans();
}

// The payouts of the result page as the results file stores them: the
// race's rows of Ｔ払戻金 (点目 counting each kind's combinations) and each
// kind's sale flag (1 paid, 2 不成立, 3 特払い). Replaces what the race held.
void StorePayouts(vt::Database& db, qint32 id, const prerace::RacePayouts& payouts) {
  // Must run inside the caller's transaction, as both callers do: the old rows are deleted first,
  // and a failure further on would otherwise leave the race with part of its payouts.
  const QString race = QString::number(id);
  db.Execute(u"DELETE FROM Ｔ払戻金 WHERE レースＩＤ = "_s + race + u";"_s);
  vt::Recordset rs = db.OpenRecordset(u"SELECT * FROM Ｔ払戻金 WHERE レースＩＤ = "_s + race + u";"_s,
                                      vt::RecordsetType::Dynaset);
  int tenme = 0, last = -1;
  for (const prerace::PagePayout& p : payouts.payouts) {
    // Rows of kinds 3, 3, 5 get 1, 2, 1. This holds only while the rows of one kind stand next to
    // each other in the list; a kind that came back later would start at 1 again.
    tenme = p.intShoshiki == last ? tenme + 1 : 1;
    last = p.intShoshiki;
    rs.AddNew();
    rs.Fields(u"レースＩＤ"_s) = id;
    rs.Fields(u"勝式コード"_s) = p.intShoshiki;
    rs.Fields(u"点目"_s) = tenme;
    rs.Fields(u"的中舟券"_s) = p.intKumiban;
    rs.Fields(u"払戻金"_s) = p.lngPayout;
    Put(rs, u"人気"_s, p.Ninki);
    rs.Update();
  }
  rs.Close();
  QString sets;
  // Every kind's flag is set in a single UPDATE, also for kinds that have no payout row, since 2
  // and 3 are told by the flag alone.
  for (const odds::BetKind& k : odds::BetKinds()) {
    sets += (sets.isEmpty() ? QString() : u", "_s) + QString::fromUtf16(k.saleColumn) + u" = "_s +
            QString::number(payouts.intHatubai[static_cast<size_t>(k.rensho - 1)]);
  }
  db.Execute(u"UPDATE Ｔレース SET "_s + sets + u" WHERE レースＩＤ = "_s + race + u";"_s);
}

}  // namespace

std::vector<StoredRace> ReadDayRaces(vt::Database& db, double datDay) {
  // The fields are read by position below: 0 the race, 1 the close, 2 the results file's flag, 3
  // the web result's flag, then the sale columns from 4 on. A column added in between shifts them
  // all.
  QString sql = u"SELECT レースＩＤ, 電話投票締切時刻, 競走成績, 競走成績WEB"_s;
  for (const odds::BetKind& kind : odds::BetKinds()) sql += u", "_s + QString::fromUtf16(kind.saleColumn);
  sql += u" FROM Ｔレース WHERE レースＩＤ"_s + DayRange(datDay) + u" ORDER BY レースＩＤ;"_s;
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  std::vector<StoredRace> races;
  for (; !rs.Eof(); rs.MoveNext()) {
    StoredRace race;
    race.lngRaceID = rs.Fields(0).Value().toNullableInt().valueOr(0);
    const vt::Variant close = rs.Fields(1).Value();
    // A race without a stored close keeps the default of StoredRace.
    if (!close.isNull() && !close.isEmpty()) {
      double serial = close.toDateSerial();
      // A date serial counts days, with the time as its fraction: 0.625 is 15:00 with no day, so
      // the day is added. A serial of 1 or more already carries its date.
      if (serial < 1) serial += datDay;  // a time of day alone
      race.close = vt::SerialToDateTime(serial).toMSecsSinceEpoch();
    }
    const bool file = rs.Fields(2).Value().toBool(), web = rs.Fields(3).Value().toBool();
    race.blnResult = file || web;
    bool settledKind = false;
    for (int r = 1; r <= odds::kBetKindCount; ++r) {
      const vt::Variant flag = rs.Fields(3 + r).Value();
      const int sale = flag.isNull() ? 0 : flag.toNullableInt().valueOr(0);
      // An unknown (null) flag counts as on sale, so only a stored 0 takes a kind off. A kind
      // flagged 2 or 3 was on sale and stays in the set.
      race.hatubai.set(r, flag.isNull() || sale != 0);
      settledKind = settledKind || sale == 2 || sale == 3;  // 不成立, 特払い
    }
    // Payouts are due only for a result that came from the web alone. A flag of 2 or 3 shows they
    // were stored already: a race in which no kind paid has no row for the query below to find,
    // and would otherwise wait for ever.
    race.blnPayoutsDue = web && !file && !settledKind;
    races.push_back(race);
  }
  rs.Close();
  // The races with payouts stored are not waiting for them.
  vt::Recordset paid = db.OpenRecordset(
      u"SELECT DISTINCT レースＩＤ FROM Ｔ払戻金 WHERE レースＩＤ"_s + DayRange(datDay) + u";"_s,
      vt::RecordsetType::ForwardOnly);
  for (; !paid.Eof(); paid.MoveNext()) {
    const qint32 id = paid.Fields(0).Value().toNullableInt().valueOr(0);
    for (StoredRace& race : races)
      if (race.lngRaceID == id) race.blnPayoutsDue = false;
  }
  paid.Close();
  return races;
}

// Calls `onRace` once for each race that has at least one starting boat; a race with no rows, or
// with every boat withdrawn, is not reported. The rows are grouped by the change of race number,
// so the ORDER BY is needed.
void ReadTenji(vt::Database& db, double datDay, const std::function<void(qint32, bool)>& onRace) {
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT レースＩＤ, 展示タイム, チルト FROM Ｔ入力参照 WHERE (レースＩＤ"_s +
                           DayRange(datDay) + u") And (欠場 = False) ORDER BY レースＩＤ;"_s,
                       vt::RecordsetType::ForwardOnly);
  // Of each race's boats that start: whether every one has its time, none
  // has, and every one has its tilt.
  qint32 race = 0;
  bool allTimes = true, noTime = true, allTilts = true;
  const auto told = [&] {
    // Six times give true; five of six give false, as neither all nor none are there. No time at
    // all gives true only if every boat has its tilt, which is how a cancelled exhibition looks.
    // Race 0 stands for no race yet, before the first row or in an empty day.
    if (race != 0) onRace(race, allTimes || (noTime && allTilts));
  };
  for (; !rs.Eof(); rs.MoveNext()) {
    const qint32 id = rs.Fields(0).Value().toNullableInt().valueOr(0);
    if (id != race) {
      told();
      race = id;
      allTimes = noTime = allTilts = true;
    }
    const bool time = !rs.Fields(1).Value().isNull(), tilt = !rs.Fields(2).Value().isNull();
    allTimes = allTimes && time;
    noTime = noTime && !time;
    allTilts = allTilts && tilt;
  }
  // The last race has no following row to close it, so it is reported here.
  told();
  rs.Close();
}

// Loads the stored input first and changes only what the page gives, then saves the whole. Results
// and NotYet both return before Save is called.
Exhibition SaveExhibition(vt::Database& db, qint32 lngRaceID, const sitepage::Page& page) {
  prerace::InputData input(db);
  input.OpenInputData(lngRaceID);
  input.LoadInputData();
  if (input.ReadOnly()) return Exhibition::Results;
  prerace::BeforeInfoTable table;
  // An exhibition that was cancelled is saved as the page shows it (the
  // tilts, the parts, the start exhibition), without exhibition times.
  if (!prerace::ReadBeforeInfo(page, input.Race().STenjiRule, table) && !table.blnTenjiChushi)
    return Exhibition::NotYet;
  std::array<prerace::InputCells, 6> cells;
  for (int b = 1; b <= 6; ++b) {
    const prerace::BeforeBoat& boat = table.boats[static_cast<size_t>(b - 1)];
    prerace::InputCells& c = cells[static_cast<size_t>(b - 1)];
    // Starts from the stored cells, so that those the page does not give go back unchanged.
    c = input.Row(b).cells;
    c.Ketsujo = boat.blnKetsujo;
    c.STenjiCourse = boat.intSTenjiCourse;
    // A boat without a time, as in a cancelled exhibition, gets 0.
    c.TenjiTime = boat.strTenji.isEmpty() ? 0 : boat.strTenji.toDouble();
    prerace::CopyBeforeBoat(boat, input.Senshu(b));
  }
  input.Conditions() = table.conditions;
  input.Save(cells);
  return Exhibition::Saved;
}

// The finish, the web flag and the payouts go in together. With `payouts` null the finish is
// stored alone, and ReadDayRaces then reports the race as waiting for them, unless the results
// file has come or a kind is already flagged 2 or 3.
void StoreResult(vt::Database& db, qint32 lngRaceID, const std::array<prerace::InputZenhan, 6>& boats,
                 const std::array<int, 6>& chakujun, const prerace::RacePayouts* payouts) {
  InTransaction(db, [&] {
    const QString race = QString::number(lngRaceID);
    vt::Recordset rs = db.OpenRecordset(u"SELECT * FROM Ｔ出走選手 WHERE レースＩＤ = "_s + race + u";"_s,
                                        vt::RecordsetType::Dynaset);
    const int teiban = rs.RequireFieldIndex(u"艇番"_s);
    for (; !rs.Eof(); rs.MoveNext()) {
      const int b = rs.Fields(teiban).Value().toNullableInt().valueOr(0);
      // Keeps the index into the six boats within range; such a row is left as it is.
      if (b < 1 || b > 6) continue;
      const prerace::InputZenhan& z = boats[static_cast<size_t>(b - 1)];
      rs.Edit();
      const int place = chakujun[static_cast<size_t>(b - 1)];
      // 0 means no finish was read and is stored as Null; other codes go in as they are, 13
      // included.
      Put(rs, u"着順"_s, place == 0 ? prerace::NullInt::Null() : prerace::NullInt(place));
      Put(rs, u"着順詳細"_s, z.ChakujunShosai);
      Put(rs, u"進入コース"_s, z.ShinnyuCourse);
      Put(rs, u"Ｓタイミング"_s, z.STiming);
      Put(rs, u"Ｓ順位"_s, z.SJuni);
      Put(rs, u"レースタイム"_s, z.RaceTime);
      Put(rs, u"決まり手コード"_s, z.Kimarite);
      rs.Update();
    }
    rs.Close();
    db.Execute(u"UPDATE Ｔレース SET 競走成績WEB = True WHERE レースＩＤ = "_s + race + u";"_s);
    if (payouts != nullptr) StorePayouts(db, lngRaceID, *payouts);
  });
}

// True only when the payouts were written. The flag is read inside the same transaction as the
// write, so the check and the write belong together.
bool StoreLatePayouts(vt::Database& db, qint32 lngRaceID, const prerace::RacePayouts& payouts) {
  bool stored = false;
  InTransaction(db, [&] {
    // The results file, imported since, holds the race's payouts.
    vt::Recordset rs = db.OpenRecordset(
        u"SELECT 競走成績WEB FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(lngRaceID) + u";"_s,
        vt::RecordsetType::ForwardOnly);
    const bool web = !rs.Eof() && rs.Fields(0).Value().toBool();
    rs.Close();
    // Leaves only the lambda: the transaction is committed with nothing written, and `stored`
    // stays false. A race that is not in the table ends here too.
    if (!web) return;
    StorePayouts(db, lngRaceID, payouts);
    stored = true;
  });
  return stored;
}

void StoreCancelled(vt::Database& db, qint32 lngRaceID) {
  InTransaction(db, [&] { finalodds::StoreNoOdds(db, lngRaceID); });
}

// Expects a fetch started with Begin and filled by ReadOddsPage. The set of kinds read goes along
// with the tables, since a kind whose block failed is missing from it.
void KeepOdds(vt::Database& db, qint32 lngRaceID, const OddsFetch& fetch, bool blnFinal) {
  // Live odds as the last live odds; the final odds' pages were all final
  // (page 1 among them or not) when every one carried the marker.
  finalodds::KeepFetched(db, lngRaceID, fetch.tables, fetch.read,
                         blnFinal ? fetch.allFinal : fetch.facts.blnKakuteiOdds, fetch.allFinal,
                         fetch.facts.datOddsUpdate);
}

}  // namespace raceday
