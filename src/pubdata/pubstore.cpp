/*
 * Turns a stored race day back into the program and results structures that the public files give,
 * and writes a newly built day over the stored one. Reading gathers the rows of several tables by
 * venue and race number, then hands out one source per venue; values the files do not carry travel
 * beside them as kept values. The link between both directions is the table kBookTable, which
 * records per day and venue which files came and which races were cancelled. Writing expects that
 * table to exist, so EnsureBookTable has to run before WriteDay. WriteDay opens no transaction
 * itself: that a day goes in whole rests on its caller.
 */
#include "pubdata/pubstore.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <set>

#include "common/basData.h"
#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/racertotals.h"
#include "platform/dbscan.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

QString Num(qint64 n) { return QString::number(n); }

// Keeps null apart from 0, which a plain Int() read into a number could not show; OptOf does the
// same for the fields of the results structures.
NullInt NullOf(const vt::ScanRow& row, int c) {
  if (row.IsNull(c)) return vt::null;
  return static_cast<qint32>(row.Int(c));
}
std::optional<int> OptOf(const vt::ScanRow& row, int c) {
  if (row.IsNull(c)) return std::nullopt;
  return static_cast<int>(row.Int(c));
}

// The columns of the stored entrant rows read back, in this order.
const QString kEntrantColumns =
    u"レースＩＤ, 艇番, 登録番号, 住所コード, 前検体重, 級コード, 勝率, 二連率, 当地勝率, 当地二連率, "
    u"番組表モーター番号, モーター番号, モーター二連率, 番組表ボート番号, ボート番号, ボート二連率, 展示タイム, 着順, "
    u"着順詳細, 進入コース, Ｓタイミング, Ｓ順位, レースタイム, 決まり手コード, 選手着順点, ＭＢ着順点, 事故点, "
    u"能力指数点, 体重, 体重調整, チルト, プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, "
    u"ギアケース, キャブレター, 電気一式, キャリアボデー, Ｓ展示コース, Ｓ展示Ｓタイミング, 欠場, 開催参加日"_s;
// Counted from 0 in kEntrantColumns, as are the bare column numbers in LoadStoredDay: a column put
// in or taken out of the list shifts every number after it.
constexpr int kSanka = 43;  // the column of 開催参加日

// A stored venue-day, as its rows say.
struct StoredVenue {
  // These flags and the cancelled races come from kBookTable, while `rows` comes from Ｔ開催日. The
  // two can differ: a venue-day cancelled whole has its record but no rows.
  bool program = false, results = false, pending = false;
  std::vector<int> cancelled;
  bool rows = false;  // it has a Ｔ開催日 row
  qint32 kaisaiId = 0;
  int nichiji = 0;
  QString title;
  // Keyed by race number, so the races leave in ascending order. A race enters resultRaces only
  // when its row is marked as having results; the other map takes it either way.
  std::map<int, ProgramRace> programRaces;
  std::map<int, ResultRace> resultRaces;
};

}  // namespace

// One row per day and venue. A table that exists is left as it is, without a look at its columns,
// so a column added here would not reach databases that already have the table.
void EnsureBookTable(vt::Database& db) {
  if (db.HasTable(kBookTable)) return;
  vt::TableDef t;
  t.name = kBookTable;
  auto add = [&t](const char16_t* name, vt::DbType type) {
    vt::FieldDef f;
    f.name = QString::fromUtf16(name);
    f.type = type;
    t.fields.push_back(f);
  };
  add(u"日付", vt::DbType::Date);
  add(u"場コード", vt::DbType::Byte);
  add(u"番組表", vt::DbType::Boolean);
  add(u"競走成績", vt::DbType::Boolean);
  add(u"中止レース", vt::DbType::Long);
  add(u"保留", vt::DbType::Boolean);
  vt::IndexDef key;
  key.name = u"主キー"_s;
  // Day and venue together are the key, so a venue-day can be recorded once only; WriteDay deletes
  // the day's rows before it adds them anew.
  key.primary = key.unique = true;
  key.fields = QStringList{u"日付"_s, u"場コード"_s};
  t.indexes.push_back(key);
  db.CreateTable(t);
}

std::vector<int> PublicDays(vt::Database& db) {
  std::vector<int> days;
  // Without the table no public file has been recorded here: the answer is an empty list, not an
  // error from the query.
  if (!db.HasTable(kBookTable)) return days;
  db.ScanParts({u"SELECT DISTINCT 日付 FROM "_s + kBookTable + u" ORDER BY 日付;"_s},
               [&](int, const vt::ScanRow& row) { days.push_back(static_cast<int>(row.Double(0))); });
  return days;
}

std::map<int, std::vector<int>> PublicVenueDays(vt::Database& db, int from) {
  std::map<int, std::vector<int>> days;
  if (!db.HasTable(kBookTable)) return days;
  db.ScanParts({u"SELECT 日付, 場コード FROM "_s + kBookTable + u" WHERE 日付 >= #"_s +
                vt::FormatDate(from, u"yyyy/mm/dd"_s) + u"# ORDER BY 日付, 場コード;"_s},
               [&](int, const vt::ScanRow& row) {
                 // `from` itself is included. The query's order puts the venues of a day in
                 // ascending order in its list.
                 days[static_cast<int>(row.Double(0))].push_back(static_cast<int>(row.Int(1)));
               });
  return days;
}

// Ends in one of three ways. A vendor's day comes back with `vendor` set and no venue sources. A
// day without Ｔ開催日 rows gives its recorded venues, with sources only for those cancelled whole.
// Any other day is read in full. The steps build on each other: the races make the entries in
// resultRaces and `kept` that the entrants, the pre-race input and the payouts then look up.
StoredDay LoadStoredDay(vt::Database& db, BuildContext& ctx, int day) {
  StoredDay out;
  const qint32 from = basFunction::GetRaceIDFrom(day);
  const qint32 to = basFunction::GetRaceIDTo(day);
  const QString date = u"#"_s + vt::FormatDate(day, u"yyyy/mm/dd"_s) + u"#"_s;
  std::map<int, StoredVenue> venues;

  bool book = false;
  if (db.HasTable(kBookTable)) {
    vt::Recordset rs = db.OpenRecordset(u"SELECT 場コード, 番組表, 競走成績, 中止レース, 保留 FROM "_s + kBookTable +
                                            u" WHERE 日付 = "_s + date + u";"_s,
                                        vt::RecordsetType::ForwardOnly);
    while (!rs.Eof()) {
      // A record alone makes the day count as held, even if no venue has rows: `out.any` is book
      // or rows.
      book = true;
      StoredVenue& v = venues[static_cast<int>(rs.Fields(0).Value().toInt64())];
      v.program = rs.Fields(1).Value().toBool();
      v.results = rs.Fields(2).Value().toBool();
      const qint64 mask = rs.Fields(3).Value().toNullableInt64().valueOr(0);
      // Bit r stands for race r, and bit 0 is unused: a mask of 4098 is 2 + 4096, so races 1 and
      // 12 were cancelled. A null mask means none. WriteDay sets the bits the same way.
      for (int r = 1; r < 32; ++r) {
        if (mask & (qint64(1) << r)) v.cancelled.push_back(r);
      }
      v.pending = rs.Fields(4).Value().toBool();
      rs.MoveNext();
    }
    rs.Close();
  }
  // The day's import status: a vendor's edition is above 0.
  {
    vt::Recordset rs = db.OpenRecordset(u"SELECT 版 FROM Ｔ登録レース情報 WHERE 日付 = "_s + date + u";"_s,
                                        vt::RecordsetType::ForwardOnly);
    // A day without a status row, or with a null edition, does not count as a vendor's here; the
    // check of rows against the record further down may still make it one.
    if (!rs.Eof() && rs.Fields(0).Value().toNullableInt().valueOr(0) > 0) out.vendor = true;
    rs.Close();
  }
  bool rows = false;
  {
    // The LEFT JOIN keeps a venue-day whose meeting row is missing; an inner join would drop it,
    // and the day could then seem to have no rows.
    vt::Recordset rs = db.OpenRecordset(
        u"SELECT Ｔ開催日.場コード, Ｔ開催日.開催ＩＤ, 日次, 開催名 FROM Ｔ開催日 LEFT JOIN Ｔ開催情報 ON "
        u"Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE Ｔ開催日.日付 = "_s +
            date + u";"_s,
        vt::RecordsetType::ForwardOnly);
    while (!rs.Eof()) {
      rows = true;
      const int jyo = static_cast<int>(rs.Fields(0).Value().toInt64());
      StoredVenue& v = venues[jyo];
      v.rows = true;
      v.kaisaiId = static_cast<qint32>(rs.Fields(1).Value().toInt64());
      v.nichiji = static_cast<int>(rs.Fields(2).Value().toInt64());
      v.title = rs.Fields(3).Value().toString();
      // Kept for the vendor's days too, since it is filled before the early return.
      out.kaisaiIds[jyo] = v.kaisaiId;
      rs.MoveNext();
    }
    rs.Close();
  }
  if (rows && !book) out.vendor = true;  // races held without a record of public files
  out.any = book || rows;
  // There are no races to read, or they are the vendor's and must not be taken for the public
  // files' own.
  if (out.vendor || !rows) {
    for (auto& [jyo, v] : venues) {
      if (out.vendor) break;
      VenueSource& s = out.venues.emplace_back();
      s.jyo = jyo;
      s.pending = v.pending;
      // A venue that is only pending, or has no cancelled race, leaves with its flag and no
      // sources.
      if (v.results && !v.cancelled.empty()) {
        // A venue-day cancelled whole: nothing but the record of it, and
        // of its program when that came.
        s.results.emplace();
        s.results->jyo = jyo;
        s.results->date = day;
        s.results->cancelled = v.cancelled;
        if (v.program) {
          s.program.emplace();
          s.program->jyo = jyo;
          s.program->date = day;
        }
      }
    }
    return out;
  }

  // The races.
  const QString range = Num(from) + u" And "_s + Num(to);
  db.ScanParts({u"SELECT レースＩＤ, 競走名, 進入固定, 距離, 電話投票締切時刻, 天候コード, 風位コード, 風速, 波高, "
                u"単勝発売, 複勝発売, 二連単発売, 二連複発売, 拡連複発売, 三連単発売, 三連複発売, 競走成績, "
                u"Ｓ展示入力, 風向コード, 気温, 水温 FROM Ｔレース WHERE レースＩＤ Between "_s +
                range + u";"_s},
               [&](int, const vt::ScanRow& row) {
                 // The race ID carries venue and race number, so one scan over the day's range
                 // serves all venues.
                 const auto id = static_cast<qint32>(row.Int(0));
                 StoredVenue& v = venues[basFunction::RaceIDJyo(id)];
                 const int number = basFunction::RaceIDRace(id);
                 // Texts are read through a record set below.
                 ProgramRace& p = v.programRaces[number];
                 p.number = number;
                 p.fixedEntry = row.Int(2) != 0;
                 p.distance = static_cast<int>(row.Int(3));
                 // The deadline is a date serial in days: 0.4375 past the day is 630 minutes, so
                 // 10:30. It is rounded because a minute is no exact binary fraction of a day, and
                 // cutting off could give 10:29.
                 const int minutes = static_cast<int>(basFunction::RoundOff((row.Double(4) - day) * 1440));
                 p.deadlineHour = minutes / 60;
                 p.deadlineMinute = minutes % 60;
                 // The row's own mark decides whether results came; without it the race gets no
                 // entry in resultRaces, and the later steps skip its finishes and payouts.
                 if (row.Int(16) != 0) {
                   ResultRace& r = v.resultRaces[number];
                   r.number = number;
                   r.fixedEntry = p.fixedEntry;
                   r.distance = p.distance;
                   r.weather = static_cast<int>(row.Int(5));
                   r.windDirection = static_cast<int>(row.Int(6));
                   r.windSpeed = static_cast<int>(row.Int(7));
                   r.wave = static_cast<int>(row.Int(8));
                   for (int k = 0; k < kBetKindCount; ++k) r.sale[static_cast<size_t>(k)] = static_cast<int>(row.Int(9 + k));
                   // The race row does not tell it: an entrant row with a 決まり手コード sets it to true
                   // below.
                   r.established = false;
                 }
                 // Filled for races with and without results, with null kept as null, so that a
                 // value never entered stays apart from an entered 0.
                 KeptRace& kept = out.kept[id];
                 kept.sTenjiInput = row.Int(17) != 0;
                 kept.weather = NullOf(row, 5);
                 kept.windDirection = NullOf(row, 6);
                 kept.windSpeed = NullOf(row, 7);
                 kept.wave = NullOf(row, 8);
                 kept.windCourse = NullOf(row, 18);
                 kept.airTemperature = NullOf(row, 19);
                 kept.waterTemperature = NullOf(row, 20);
               });
  {
    vt::Recordset rs = db.OpenRecordset(u"SELECT レースＩＤ, 競走名 FROM Ｔレース WHERE レースＩＤ Between "_s + range +
                                            u";"_s,
                                        vt::RecordsetType::ForwardOnly);
    while (!rs.Eof()) {
      const auto id = static_cast<qint32>(rs.Fields(0).Value().toInt64());
      StoredVenue& v = venues[basFunction::RaceIDJyo(id)];
      const int number = basFunction::RaceIDRace(id);
      const QString name = rs.Fields(1).Value().toString();
      v.programRaces[number].name = name;
      // Looked up with find, as indexing with [] would make a results entry for a race that has
      // none.
      if (auto r = v.resultRaces.find(number); r != v.resultRaces.end()) r->second.name = name;
      rs.MoveNext();
    }
    rs.Close();
  }
  // The meeting days held before this one, by venue: their races tell on
  // which of them a racer raced.
  std::map<int, std::set<int>> heldNichiji;
  // Venues without rows are passed over, as their meeting ID is still 0. The days come from the
  // meeting book in `ctx`, and this day and later ones are left out.
  for (auto& [jyo, v] : venues) {
    if (!v.rows) continue;
    for (const auto& [d, held] : ctx.book.Days(jyo, v.kaisaiId)) {
      if (d < day) heldNichiji[jyo].insert(held.nichiji);
    }
  }
  // The entrants.
  db.ScanParts(
      {u"SELECT "_s + kEntrantColumns + u" FROM Ｔ出走選手 WHERE レースＩＤ Between "_s + range +
       u" ORDER BY レースＩＤ, 艇番;"_s},
      [&](int, const vt::ScanRow& row) {
        const auto id = static_cast<qint32>(row.Int(0));
        StoredVenue& v = venues[basFunction::RaceIDJyo(id)];
        const int number = basFunction::RaceIDRace(id);
        const int b = static_cast<int>(row.Int(1));
        // The boat number indexes arrays of six, so a row outside 1 to 6 is dropped here, before
        // any use of the index.
        if (b < 1 || b > 6) return;
        const auto i = static_cast<size_t>(b - 1);
        const int toban = static_cast<int>(row.Int(2));
        // The program's part: only where the program's racer raced (the
        // weight of the inspection is the program's own).
        ProgramEntrant& p = v.programRaces[number].entrants[i];
        p.teiban = b;
        // A null 前検体重 marks a boat whose racer is not the program's: its program entrant keeps the
        // boat number alone, while the results and kept parts below are still filled.
        if (!row.IsNull(4)) {
          p.toban = toban;
          p.shibu = row.IsNull(3) ? QString() : basData::GetShibuName(vt::Variant(row.Int(3)));
          p.weight = static_cast<int>(row.Int(4));
          p.kyu = static_cast<int>(row.Int(5));
          p.winRate = static_cast<int>(row.Int(6));
          // The table holds the rate ten times coarser than the program does: 345 comes back as
          // 3450, so the last digit is 0. The same goes for the other 二連率 columns below.
          p.twoRate = static_cast<int>(row.Int(7)) * 10;
          p.localWinRate = static_cast<int>(row.Int(8));
          p.localTwoRate = static_cast<int>(row.Int(9)) * 10;
          p.motor = static_cast<int>(row.Int(10));
          p.motorTwoRate = static_cast<int>(row.Int(12)) * 10;  // null: 0.00, the renewal's mark
          p.boat = static_cast<int>(row.Int(13));
          p.boatTwoRate = static_cast<int>(row.Int(15)) * 10;
          if (const RacerInfo* info = ctx.racers.Find(toban)) p.name = info->name;
          // The meeting day the racer joined, as the program's results so
          // far would show it: for a day not held only, as the races of a
          // day held tell it themselves (a race cancelled since no longer
          // counts).
          p.konsetu = QByteArray(12, ' ');
          // Two characters stand for each of six meeting days. If the racer joined on day 2, this
          // is day 4 and day 2 is not held, character 2 * 2 - 2 = 2 becomes '1'. If day 2 is held,
          // the field stays blank.
          const int sanka = static_cast<int>(row.Int(kSanka));
          const auto held = heldNichiji.find(basFunction::RaceIDJyo(id));
          if (sanka >= 1 && sanka < v.nichiji && sanka <= 6 &&
              !(held != heldNichiji.end() && held->second.count(sanka))) {
            p.konsetu[2 * sanka - 2] = '1';
          }
        }
        // Finishing data is taken only where the race row was marked as having results. The racer,
        // motor and boat here are those that raced, from columns 2, 11 and 14; the program's motor
        // and boat are columns 10 and 13.
        if (auto r = v.resultRaces.find(number); r != v.resultRaces.end()) {
          ResultRace& rr = r->second;
          ResultEntrant& e = rr.entrants[i];
          // A null finish becomes 0 here; the kept value below still holds the null.
          e.finish = row.IsNull(17) ? 0 : static_cast<int>(row.Int(17));
          e.teiban = b;
          e.toban = toban;
          if (const RacerInfo* info = ctx.racers.Find(toban)) e.name = info->name;
          e.motor = static_cast<int>(row.Int(11));
          e.boat = static_cast<int>(row.Int(14));
          e.tenji = OptOf(row, 16);
          e.course = OptOf(row, 19);
          e.st = OptOf(row, 20);
          e.raceTime = OptOf(row, 22);
          // One entrant row with this code is enough to make the race established.
          if (!row.IsNull(23)) {
            rr.established = true;
            rr.kimarite = static_cast<int>(row.Int(23));
          }
        }
        // Made for each boat read, with or without results. It holds the stored codes unconverted,
        // and the racer's number tells whose values they are.
        KeptEntrant k;
        k.toban = toban;
        k.tenjiTime = NullOf(row, 16);
        k.chakujun = NullOf(row, 17);
        k.chakujunShosai = NullOf(row, 18);
        k.course = NullOf(row, 19);
        k.st = NullOf(row, 20);
        k.sJuni = NullOf(row, 21);
        k.raceTime = NullOf(row, 22);
        k.kimarite = NullOf(row, 23);
        k.senshuTen = NullOf(row, 24);
        k.mbTen = NullOf(row, 25);
        k.jikoTen = NullOf(row, 26);
        k.noryokuTen = NullOf(row, 27);
        k.taiju = NullOf(row, 28);
        k.taijuChosei = NullOf(row, 29);
        k.tilt = NullOf(row, 30);
        k.propeller = NullOf(row, 31);
        // Columns 32 to 39 are the eight parts, from ピストンリング to キャリアボデー, in the same order as in
        // the query of Ｔ入力参照 below.
        for (int part = 0; part < 8; ++part) k.parts[static_cast<size_t>(part)] = NullOf(row, 32 + part);
        k.sTenjiCourse = NullOf(row, 40);
        k.sTenjiST = NullOf(row, 41);
        k.ketsujo = !row.IsNull(42) && row.Int(42) != 0;
        out.kept[id].boats[i] = k;
      });
  // The pre-race input of the races whose day is not complete yet: what the
  // input dialog saved stands in the pre-race reference, beside the entrant
  // row (which keeps what the results and earlier races gave). The
  // reference's values go first; where it has none, the entrant row's stay.
  db.ScanParts({u"SELECT レースＩＤ, 艇番, 体重, 体重調整, 展示タイム, チルト, プロペラ, ピストンリング, ピストン, "
                u"シリンダ, クランクシャフト, ギアケース, キャブレター, 電気一式, キャリアボデー, 欠場 FROM Ｔ入力参照 "
                u"WHERE レースＩＤ Between "_s +
                range + u";"_s},
               [&](int, const vt::ScanRow& row) {
                 const auto found = out.kept.find(static_cast<qint32>(row.Int(0)));
                 const int b = static_cast<int>(row.Int(1));
                 // The reference only adds to entrants already read: a row whose race or boat has
                 // no kept entry is ignored and makes none.
                 if (found == out.kept.end() || b < 1 || b > 6) return;
                 std::optional<KeptEntrant>& k = found->second.boats[static_cast<size_t>(b - 1)];
                 if (!k) return;
                 // Overwrites only with a value that is there: a null in the reference leaves what
                 // the entrant row gave.
                 auto take = [&row](NullInt& value, int c) {
                   if (!row.IsNull(c)) value = static_cast<qint32>(row.Int(c));
                 };
                 take(k->taiju, 2);
                 take(k->taijuChosei, 3);
                 take(k->tenjiTime, 4);
                 take(k->tilt, 5);
                 take(k->propeller, 6);
                 for (int part = 0; part < 8; ++part) take(k->parts[static_cast<size_t>(part)], 7 + part);
                 // Absence is the dialog's own: its row says it either way.
                 k->ketsujo = !row.IsNull(15) && row.Int(15) != 0;
               });
  // The payouts.
  db.ScanParts({u"SELECT レースＩＤ, 勝式コード, 的中舟券, 払戻金, 人気 FROM Ｔ払戻金 WHERE レースＩＤ Between "_s +
                range + u" ORDER BY レースＩＤ, 勝式コード, 点目;"_s},
               [&](int, const vt::ScanRow& row) {
                 const auto id = static_cast<qint32>(row.Int(0));
                 StoredVenue& v = venues[basFunction::RaceIDJyo(id)];
                 const auto r = v.resultRaces.find(basFunction::RaceIDRace(id));
                 // Payouts of a race not marked as having results have nowhere to go and are left
                 // out. Those taken keep the query's order, by kind of bet and then 点目.
                 if (r == v.resultRaces.end()) return;
                 ResultPayout& p = r->second.payouts.emplace_back();
                 p.shoshiki = static_cast<int>(row.Int(1));
                 p.ticket = static_cast<int>(row.Int(2));
                 p.amount = static_cast<int>(row.Int(3));
                 p.popularity = OptOf(row, 4);
               });

  // The venues' sources, as far as the record says which files they took in.
  for (auto& [jyo, v] : venues) {
    // `venues` is a map by venue code, so the sources come out in ascending order of venue.
    VenueSource& s = out.venues.emplace_back();
    s.jyo = jyo;
    s.pending = v.pending;
    // A venue-day cancelled whole has no rows: a program without races
    // keeps the record that its program came.
    const bool cancelledWhole = !v.rows && v.results && !v.cancelled.empty();
    // A recorded program without rows and without a whole cancellation gives no program source.
    // When cancelled whole, the source has no races and only says that the program came.
    if (v.program && (v.rows || cancelledWhole)) {
      ProgramVenue& p = s.program.emplace();
      p.jyo = jyo;
      p.title = v.title;
      p.day = v.nichiji;
      p.date = day;
      for (auto& [number, race] : v.programRaces) p.races.push_back(race);
    }
    // Results count even without rows if races were cancelled, so that a venue-day cancelled whole
    // is not lost when the day is built again.
    if (v.results && (v.rows || !v.cancelled.empty())) {
      ResultVenue& r = s.results.emplace();
      r.jyo = jyo;
      r.title = v.title;
      r.day = v.nichiji;
      r.date = day;
      r.cancelled = v.cancelled;
      for (auto& [number, race] : v.resultRaces) r.races.push_back(race);
    }
  }
  return out;
}

// Brings the stored day to the state of `built`: removals first, then meetings, racers and race
// rows, then the nulls, the record of the files and the day's status, and last the meetings
// changed by the removals. `venues` must name every venue of the day, since the record is replaced
// whole. Returns the numbers of the racers whose rows were added or changed.
std::vector<int> WriteDay(vt::Database& db, const BuiltDay& built, const std::vector<VenueSource>& venues,
                          basImport::ImportHost& host, basImport::OpenRaceTables& tables) {
  std::vector<int> racers;
  const int day = built.day;
  const QString date = u"#"_s + vt::FormatDate(day, u"yyyy/mm/dd"_s) + u"#"_s;

  // What is no more: whole venue-days, then single races.
  auto deleteRaces = [&db](qint32 from, qint32 to) {
    const QString range = u" WHERE レースＩＤ Between "_s + Num(from) + u" And "_s + Num(to) + u";"_s;
    // The rows that belong to a race go before the race itself, so none is left without its race
    // on the way.
    for (const char16_t* table : {u"Ｔ払戻金", u"Ｔ入力参照", u"Ｔ出走選手", u"Ｔレース"}) {
      db.Execute(u"DELETE FROM "_s + QString::fromUtf16(table) + range);
    }
    // And what the race day's run kept of them.
    finalodds::DeleteRaceDayRows(db, from, to);
  };
  for (int jyo : built.removedVenues) {
    // Race numbers 0 to 99 span the whole venue-day, whichever races it holds; a single race is
    // removed by giving its ID as both ends.
    deleteRaces(basFunction::MakeRaceID(day, jyo, 0), basFunction::MakeRaceID(day, jyo, 99));
    db.Execute(u"DELETE FROM Ｔ開催日 WHERE 日付 = "_s + date + u" And 場コード = "_s + Num(jyo) + u";"_s);
  }
  for (qint32 id : built.removedRaces) deleteRaces(id, id);

  // The meetings.
  if (!built.meetings.empty()) {
    vt::Recordset rs = db.OpenRecordset(u"Ｔ開催情報"_s);
    rs.SetIndex(u"主キー"_s);
    for (const MeetingRow& m : built.meetings) {
      // A meeting already held is edited in place: its ID is not added twice, and columns not
      // named below keep their values.
      rs.Seek(u"=", {m.kaisaiId});
      if (rs.NoMatch()) {
        rs.AddNew();
        rs.Fields(u"開催ＩＤ"_s) = m.kaisaiId;
      } else {
        rs.Edit();
      }
      rs.Fields(u"場コード"_s) = m.jyo;
      rs.Fields(u"初日"_s) = vt::Variant::Date(m.shonichi);
      rs.Fields(u"グレードコード"_s) = m.grade;
      rs.Fields(u"分類コード"_s) = m.bunrui;
      rs.Fields(u"女子限定"_s) = m.joshi;
      rs.Fields(u"Ｓ展示ルール"_s) = 3;
      rs.Fields(u"開催名"_s) = m.title;
      rs.Fields(u"日数"_s) = m.nissu ? vt::Variant(*m.nissu) : vt::Variant(vt::null);
      // Held within 1 to 255: 0 is stored as 1, and 300 as 255. The UPDATE for recounted meetings
      // further down applies the same limits, and the two must agree.
      rs.Fields(u"期間"_s) = std::clamp(m.kikan, 1, 255);
      rs.Fields(u"準優制"_s) = m.junyu;
      rs.Update();
    }
    rs.Close();
  }

  // The racers known only from race days: their rows made, or brought up
  // to date where the files tell more; a handbook's row stays as it is.
  if (!built.racers.empty()) {
    vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s);
    rs.SetIndex(u"主キー"_s);
    for (const auto& [toban, r] : built.racers) {
      // A code of 0 means unknown and is stored as null; `holds` compares by the same rule.
      const vt::Variant kyu = r.kyu ? vt::Variant(r.kyu) : vt::Variant(vt::null);
      const vt::Variant shibu = r.shibu ? vt::Variant(r.shibu) : vt::Variant(vt::null);
      rs.Seek(u"=", {toban});
      if (rs.NoMatch()) {
        rs.AddNew();
        rs.Fields(u"登録番号"_s) = toban;
      } else {
        // A filled 更新年 marks a row that came from a handbook. The check stands before Edit, so
        // moving on leaves no edit open.
        if (!rs.Fields(u"更新年"_s).Value().isNull()) continue;
        // A code held as it is (0: null).
        auto holds = [&rs](const QString& field, int code) {
          const vt::Variant v = rs.Fields(field).Value();
          return code ? !v.isNull() && v.toInt64() == code : v.isNull();
        };
        // A row that already says the same is not rewritten, and its racer stays out of the
        // returned list.
        if (rs.Fields(u"名前"_s).Value().toString() == r.name && holds(u"最新級コード"_s, r.kyu) &&
            holds(u"支部コード"_s, r.shibu)) {
          continue;
        }
        rs.Edit();
      }
      rs.Fields(u"名前"_s) = r.name;
      rs.Fields(u"最新級コード"_s) = kyu;
      rs.Fields(u"支部コード"_s) = shibu;
      rs.Update();
      racers.push_back(toban);
    }
    rs.Close();
  }

  // A day whose venues were all cancelled may have no race rows to write; its record and status
  // are still written below.
  if (!built.prepared.file.days.empty()) {
    basImport::WriteRaceRows(db, built.prepared, host, tables);
  }

  // What the files do not tell: null.
  auto nullEntrants = [&db](const std::vector<std::pair<qint32, int>>& which, const char16_t* column) {
    // Grouped by race so that each race takes one UPDATE: boats 1 and 3 give "In (1,3)". It has to
    // follow WriteRaceRows, which writes the rows that are changed here.
    std::map<qint32, QStringList> byRace;
    for (const auto& [id, b] : which) byRace[id] << Num(b);
    for (const auto& [id, boats] : byRace) {
      db.Execute(u"UPDATE Ｔ出走選手 SET "_s + QString::fromUtf16(column) + u" = Null WHERE レースＩＤ = "_s +
                 Num(id) + u" And 艇番 In ("_s + boats.join(u',') + u");"_s);
    }
  };
  nullEntrants(built.unknownSex, u"性別コード");
  nullEntrants(built.unknownKen, u"住所コード");
  // An empty list would give "In ()", which is not valid SQL.
  if (!built.noDeadline.empty()) {
    QStringList ids;
    for (qint32 id : built.noDeadline) ids << Num(id);
    db.Execute(u"UPDATE Ｔレース SET 電話投票締切時刻 = Null WHERE レースＩＤ In ("_s + ids.join(u',') + u");"_s);
  }

  // The record of the files.
  db.Execute(u"DELETE FROM "_s + kBookTable + u" WHERE 日付 = "_s + date + u";"_s);
  {
    vt::Recordset rs = db.OpenRecordset(kBookTable);
    for (const VenueSource& v : venues) {
      // A venue with no file and nothing pending gets no row, so PublicDays and PublicVenueDays do
      // not list it.
      if (!v.program && !v.results && !v.pending) continue;
      // Cancelled races 11 and 12 give 2048 + 4096 = 6144, which LoadStoredDay takes apart again.
      // Numbers outside 1 to 31 have no bit and are left out.
      qint64 mask = 0;
      if (v.results) {
        for (int r : v.results->cancelled) {
          if (r >= 1 && r < 32) mask |= qint64(1) << r;
        }
      }
      rs.AddNew();
      rs.Fields(u"日付"_s) = vt::Variant::Date(day);
      rs.Fields(u"場コード"_s) = v.jyo;
      rs.Fields(u"番組表"_s) = v.program.has_value();
      rs.Fields(u"競走成績"_s) = v.results.has_value();
      rs.Fields(u"中止レース"_s) = mask;
      // Pending is stored only while neither file has come; with a program or results at hand the
      // flag is written as false.
      rs.Fields(u"保留"_s) = v.pending && !v.program && !v.results;
      rs.Update();
    }
    rs.Close();
  }

  // The day's import status.
  const vtx::RaceFileHeader& h = built.prepared.file.header;
  // Edition 0 keeps the day a public one: LoadStoredDay takes any edition above 0 for the vendor's
  // and would then give no sources for it.
  basImport::SetImportStatus(db, u"Ｔ登録レース情報"_s, {vt::Variant::Date(day)}, {u"日付"_s}, 1,
                             {{u"版"_s, 0}, {u"番組表内容"_s, h.番組表内容}, {u"競走成績内容"_s, h.競走成績内容}});

  // The meetings that lost a venue-day and hold others.
  for (const MeetingRow& m : built.recountedMeetings) {
    // Only the columns that depend on the number of days are rewritten; title, grade and the
    // others stay, which is why these meetings do not pass through the loop above.
    db.Execute(u"UPDATE Ｔ開催情報 SET 日数 = "_s + (m.nissu ? Num(*m.nissu) : u"Null"_s) + u", 期間 = "_s +
               Num(std::clamp(m.kikan, 1, 255)) + u", 準優制 = "_s + (m.junyu ? u"True"_s : u"False"_s) +
               u" WHERE 開催ＩＤ = "_s + Num(m.kaisaiId) + u";"_s);
  }
  // The meetings that lost their last venue-day.
  for (qint32 id : built.orphanMeetings) db.Execute(u"DELETE FROM Ｔ開催情報 WHERE 開催ＩＤ = "_s + Num(id) + u";"_s);
  // The meetings' columns reach each of their days, also those of other
  // runs (a meeting without days left reaches none).
  std::vector<qint64> meetings;
  for (const MeetingRow& m : built.meetings) meetings.push_back(m.kaisaiId);
  for (const MeetingRow& m : built.recountedMeetings) meetings.push_back(m.kaisaiId);
  // Called once the meeting rows hold their new values, for both the meetings written and those
  // recounted.
  racertotals::ForgetMeetings(db, meetings);
  return racers;
}

}  // namespace pubdata
