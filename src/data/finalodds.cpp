/*
 * Keeps race odds in two database tables of one layout, one for final odds and one for odds seen
 * before the close, with a row for a race and bet kind. A row's odds are a run of 4-byte tenths in
 * the order of InitOddsTable, so position alone ties a value to its combination. Writers pack and
 * check the values first, then open a transaction, make the table if it is missing and write.
 * Readers pass through Load or Scan, which hand the rows to TakeRow and leave out damaged ones.
 * KeepFetched picks the store for freshly read odds, and WinPopularity ranks the boats by the
 * final 単勝 rows.
 */
#include "data/finalodds.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace finalodds {

namespace {

// Written in place of the tenths when a combination has no odds, which keeps that case apart from
// a stored 0 (odds 0.0). FromTenths turns it back into null.
constexpr quint32 kNoOdds = 0xFFFFFFFFu;
// The most tenths kept: the reader's bound, well within what a packed value
// holds (kNoOdds is taken).
constexpr double kMaxTenths = static_cast<double>(static_cast<qint64>(odds::kMaxSiteOdds * 10.0 + 0.5));
// If the bound reached the marker, the highest odds would be read back as null.
static_assert(kMaxTenths < static_cast<double>(kNoOdds));

// Ensure makes the columns from these names, while the SQL texts below spell the same names out; a
// renamed column has to change in both places.
const QString kFieldRace = u"レースＩＤ"_s;
const QString kFieldKind = u"勝式コード"_s;
const QString kFieldOdds = u"オッズ"_s;
const QString kFieldUpdate = u"更新時間"_s;

// A store's statements, one text each, so that each is prepared once and
// kept; the final and the live store differ only in their table and in the
// name their messages give the odds.
struct Statements {
  QString table;
  QString what;  // "最終オッズ", "直前オッズ"
  QString selectRace, selectRange, selectKinds, insert, update, deleteKind, deleteKinds, deleteRace,
      deleteRange;
};

// Only the exact text "[T]" is replaced, so parameters such as [RaceID] and [RaceTo] pass through
// untouched. The readers take the selected columns by position (Fields(0), Fields(1) and so on),
// so their order in a SELECT must match the code that reads it.
Statements MakeStatements(const QString& table, const QString& what) {
  Statements s;
  s.table = table;
  s.what = what;
  const auto t = [&](QString sql) { return sql.replace(u"[T]"_s, table); };
  s.selectRace =
      t(u"PARAMETERS RaceID Long; SELECT 勝式コード, オッズ, 更新時間 FROM [T] WHERE レースＩＤ = [RaceID] "
        u"ORDER BY 勝式コード;"_s);
  // The order by race is what lets Scan collect a race from neighbouring rows; HeldKinds needs the
  // same of selectKinds.
  s.selectRange =
      t(u"PARAMETERS RaceFrom Long, RaceTo Long; SELECT レースＩＤ, 勝式コード, オッズ, 更新時間 FROM [T] "
        u"WHERE レースＩＤ BETWEEN [RaceFrom] AND [RaceTo] ORDER BY レースＩＤ, 勝式コード;"_s);
  s.selectKinds =
      t(u"PARAMETERS RaceFrom Long, RaceTo Long; SELECT レースＩＤ, 勝式コード FROM [T] "
        u"WHERE レースＩＤ BETWEEN [RaceFrom] AND [RaceTo] ORDER BY レースＩＤ, 勝式コード;"_s);
  s.insert =
      t(u"PARAMETERS RaceID Long, Kind Byte, Odds LongBinary, UpdateTime DateTime; INSERT INTO [T] "
        u"(レースＩＤ, 勝式コード, オッズ, 更新時間) VALUES ([RaceID], [Kind], [Odds], [UpdateTime]);"_s);
  s.update = t(
      u"PARAMETERS RaceID Long, Kind Byte, Odds LongBinary, UpdateTime DateTime; UPDATE [T] "
      u"SET オッズ = [Odds], 更新時間 = [UpdateTime] WHERE レースＩＤ = [RaceID] AND 勝式コード = [Kind];"_s);
  s.deleteKind =
      t(u"PARAMETERS RaceID Long, Kind Byte; DELETE * FROM [T] WHERE レースＩＤ = [RaceID] AND "
        u"勝式コード = [Kind];"_s);
  // Rows of a kind of 0 or below stay. StoreNoOdds relies on this: it skips the insert when the
  // race record is already there.
  s.deleteKinds =
      t(u"PARAMETERS RaceID Long; DELETE * FROM [T] WHERE レースＩＤ = [RaceID] AND 勝式コード > 0;"_s);
  s.deleteRace = t(u"PARAMETERS RaceID Long; DELETE * FROM [T] WHERE レースＩＤ = [RaceID];"_s);
  s.deleteRange =
      t(u"PARAMETERS RaceFrom Long, RaceTo Long; DELETE * FROM [T] WHERE レースＩＤ BETWEEN [RaceFrom] AND "
        u"[RaceTo];"_s);
  return s;
}

// Built on the first call and kept until the program ends, so the references handed out here and
// by Live stay valid and the texts stay the same.
const Statements& Final() {
  static const Statements s = MakeStatements(kTable, u"最終オッズ"_s);
  return s;
}
const Statements& Live() {
  static const Statements s = MakeStatements(kLiveTable, u"直前オッズ"_s);
  return s;
}

// These two kinds have a lower and an upper odds value for a combination, so an entry takes 8
// bytes instead of 4.
bool IsRange(int intRensho) { return intRensho == odds::kKakurenfuku || intRensho == odds::kFukusho; }

// The tables as InitOddsTable leaves them: the order of the packing.
const odds::OddsTables& Blank() {
  // Shared and read-only: Pack compares against it, and WinPopularity::Load copies from it before
  // filling in odds.
  static const odds::OddsTables blank = [] {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    return t;
  }();
  return blank;
}

// Used both for a value outside the range and for a combination that is not where the packing
// order expects it.
[[noreturn]] void RaiseRefused(const Statements& st, int intRensho, int intKumiban) {
  vt::Raise(
      vt::ErrFailure,
      u"%1を保存できません（勝式 %2、組番 %3 のオッズが範囲外です）。"_s.arg(st.what).arg(intRensho).arg(
          intKumiban));
}

// Lowest byte first, whatever the machine's own byte order: odds 12.3 are 123 tenths and become 7B
// 00 00 00. GetWord must read in the same order, or stored odds change their meaning.
void PutWord(QByteArray& out, quint32 v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
  out.append(static_cast<char>((v >> 16) & 0xFF));
  out.append(static_cast<char>((v >> 24) & 0xFF));
}

// Reads through unsigned char because a plain char may be signed, and a byte from 0x80 up would
// then spill into the higher bits. The caller must make sure that four bytes are there;
// UnpackTable does so by its length check.
quint32 GetWord(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<quint32>(u[0]) | static_cast<quint32>(u[1]) << 8 | static_cast<quint32>(u[2]) << 16 |
         static_cast<quint32>(u[3]) << 24;
}

// An odds value as tenths; null and Empty (never read) are no odds.
quint32 Tenths(const Statements& st, const vt::Nullable<double>& v, int intRensho, int intKumiban) {
  if (!v.hasValue()) return kNoOdds;
  // Rounding removes the binary error of the product, so 12.3 gives exactly 123.
  const double t = std::nearbyint(v.value() * 10.0);
  // The input's own sign is tested as well because a small negative value is lost in rounding:
  // -0.04 becomes -0.4 tenths, then -0, which is not below 0. NaN and infinity fail the first
  // test, before the cast to an integer.
  if (!std::isfinite(t) || t < 0 || t > kMaxTenths || v.value() < 0) RaiseRefused(st, intRensho, intKumiban);
  return static_cast<quint32>(t);
}

// The inverse of Tenths: 123 becomes 12.3.
vt::Nullable<double> FromTenths(quint32 t) {
  if (t == kNoOdds) return vt::null;
  return static_cast<double>(t) / 10.0;
}

// A kind's table packed in the order of InitOddsTable; raises when a value
// cannot be packed or the table does not hold the kind's combinations.
QByteArray Pack(const Statements& st, const odds::OddsTables& tables, int intRensho) {
  const std::span<const odds::OddsData> blank = Blank().Table(intRensho);
  // Sorts a copy, so the caller's table keeps the order it has.
  std::vector<odds::OddsData> sorted(tables.Table(intRensho).begin(), tables.Table(intRensho).end());
  odds::SortOddsByKumiban(sorted);
  const bool range = IsRange(intRensho);
  QByteArray out;
  // For example, the six 単勝 entries take 24 bytes.
  out.reserve(static_cast<qsizetype>(sorted.size() * (range ? 8 : 4)));
  for (size_t i = 0; i < sorted.size(); ++i) {
    const odds::OddsData& d = sorted[i];
    // No combination number is stored, so an entry in the wrong place would come back as the odds
    // of another combination. The whole save is refused instead.
    if (d.Kumiban != blank[i].Kumiban) RaiseRefused(st, intRensho, d.Kumiban);
    PutWord(out, Tenths(st, d.Odds, intRensho, d.Kumiban));
    if (range) PutWord(out, Tenths(st, d.OddsMax, intRensho, d.Kumiban));
  }
  return out;
}

// Unpacks a stored value into a table of the kind (in combination order)
// and ranks it; false, the table untouched, when the bytes are not of the
// kind's length.
bool UnpackTable(const QByteArray& bytes, int intRensho, std::span<odds::OddsData> table) {
  const bool range = IsRange(intRensho);
  const qsizetype width = range ? 8 : 4;
  // Must come before the sort, which already changes the table. For 単勝 the length has to be 6 × 4
  // = 24 bytes.
  if (bytes.size() != static_cast<qsizetype>(table.size()) * width) return false;
  // Brings entry i under word i, the order in which Pack wrote them.
  odds::SortOddsByKumiban(table);
  const char* p = bytes.constData();
  for (odds::OddsData& d : table) {
    d.Odds = FromTenths(GetWord(p));
    // For the other kinds OddsMax keeps what the caller's table held.
    if (range) d.OddsMax = FromTenths(GetWord(p + 4));
    p += width;
  }
  // The ranks are not stored; they are worked out again here, once the odds of all entries are in
  // place.
  odds::SetNinki(table);
  return true;
}

// Unpacks a stored value into the kind's table; false, the table untouched,
// when the value is not the kind's packing (not a binary value, or not of
// its length).
bool Unpack(const vt::Variant& value, int intRensho, odds::OddsTables& tables) {
  if (value.type() != vt::Variant::Type::Bytes) return false;
  return UnpackTable(value.toBytes(), intRensho, tables.Table(intRensho));
}

// A stored whole number (a race, a kind), -1 when the field holds anything
// else (null, a text, a fraction).
qint64 WholeOf(const vt::Variant& v) {
  // Callers drop negative results, so -1 needs no separate error path: TakeRow notes such a kind
  // as damaged, while Scan and HeldKinds pass over the row.
  if (v.type() == vt::Variant::Type::Integer) return v.toInt64();
  if (v.type() != vt::Variant::Type::Double) return -1;
  const double d = v.toDouble();
  // The range is checked before the cast, since converting a double that does not fit is
  // undefined. 3.0 gives 3, 3.5 gives -1.
  return std::isfinite(d) && d == std::floor(d) && d >= 0 && d <= 2147483647.0 ? static_cast<qint64>(d) : -1;
}

vt::Variant TimeValue(const vt::Nullable<double>& dat) {
  return dat.hasValue() ? vt::Variant::Date(dat.value()) : vt::Variant(vt::null);
}

// Serves only the comparison in StoreRace and does not check the range; times that are handed to
// readers go through StoredTime.
vt::Nullable<double> TimeOf(const vt::Variant& v) {
  if (v.isNull() || v.isEmpty()) return vt::null;
  return v.toDouble();
}

// A stored update time: null unknown; false when the field holds no time
// of a day serial's range.
bool StoredTime(const vt::Variant& v, vt::Nullable<double>* time) {
  *time = vt::null;
  // A missing time is valid: StoreNoOdds writes null, and so does a save without an update time.
  if (v.isNull() || v.isEmpty()) return true;
  if (v.type() != vt::Variant::Type::Date && v.type() != vt::Variant::Type::Double &&
      v.type() != vt::Variant::Type::Integer)
    return false;
  const double t = v.toDouble();
  if (!std::isfinite(t) || t < vt::kSerialMin || t > vt::kSerialMax) return false;
  *time = t;
  return true;
}

// Notes a damaged row of the race: it is left out, the read goes on.
void Damaged(const Statements& st, StoredOdds& out, const QString& what) {
  // The race is named from `out`, so Begin must have set its ID before.
  out.damaged << basFunction::FormatRaceID(out.lngRaceID) + u": 保存された"_s + st.what + what;
}

// Adds a stored row to the race's odds; a row that cannot be read is left
// out and noted in `damaged`.
void TakeRow(const Statements& st, StoredOdds& out, const vt::Variant& kind, const vt::Variant& odds,
             const vt::Variant& update) {
  // The race record has to be tested before the range of kinds. It carries no odds, so it only
  // sets the flag and never reaches Unpack.
  const qint64 k = WholeOf(kind);
  if (k == kRaceRecord) {
    out.blnNoOdds = true;
    return;
  }
  // Keeps the narrowing cast and the table lookup below within the kinds 1 to 7.
  if (k < 1 || k > 7) {
    Damaged(st, out, u"の勝式コード ("_s + kind.toString() + u") が正しくありません。"_s);
    return;
  }
  const int intKind = static_cast<int>(k);
  if (!Unpack(odds, intKind, out.tables)) {
    Damaged(st, out, u"（勝式 %1）の値が正しくありません。"_s.arg(intKind));
    return;
  }
  // Set only after the odds were unpacked, so a kind marked as held has its values in the tables.
  // A bad update time further down does not take the mark away.
  out.blnHeld.set(intKind);
  vt::Nullable<double> t;
  if (!StoredTime(update, &t)) Damaged(st, out, u"（勝式 %1）の更新時間が正しくありません。"_s.arg(intKind));
  // The race gets the latest time among its kinds: 45000.50 followed by 45000.75 leaves 45000.75,
  // and a kind without a time changes nothing.
  if (t.hasValue() && (!out.datUpdate.hasValue() || t.value() > out.datUpdate.value())) out.datUpdate = t;
}

// Clears everything an earlier race left, the damage notes too, because Scan uses one object for
// all its races. The tables need their combination numbers before a row arrives, as UnpackTable
// sorts by them.
void Begin(StoredOdds& out, qint32 lngRaceID) {
  out = StoredOdds();
  out.lngRaceID = lngRaceID;
  out.datUpdate = vt::null;
  odds::InitOddsTable(out.tables);
}

vt::QueryDef Query(vt::Database& db, const QString& sql) { return db.CreateQueryDef(QString(), sql); }

void Run(vt::Database& db, const QString& sql,
         std::initializer_list<std::pair<const char16_t*, vt::Variant>> args) {
  // Arguments are bound by name, written without the brackets the SQL uses, so their order in the
  // list is free.
  vt::QueryDef q = Query(db, sql);
  for (const auto& [name, value] : args) q.Parameters(QString::fromUtf16(name)) = value;
  q.Execute();
}

// Makes a store's table in a database that has none.
void Ensure(vt::Database& db, const Statements& st) {
  // Safe to call before each write: an existing table is left as it is.
  if (db.HasTable(st.table)) return;
  vt::TableDef def;
  def.name = st.table;
  def.fields = {
      {kFieldRace, vt::DbType::Long, 0, true, {}},
      {kFieldKind, vt::DbType::Byte, 0, true, {}},
      {kFieldOdds, vt::DbType::LongBinary, 0, false, {}},
      {kFieldUpdate, vt::DbType::Date, 0, false, {}},
  };
  // The index covers race and kind together. StoreRace counts on one row for such a pair when it
  // chooses between an update and an insert.
  def.indexes = {{u"主キー"_s, {kFieldRace, kFieldKind}, true, true}};
  db.CreateTable(def);
}

// The kinds `blnKinds` packed (empty for the others), before anything is
// written: a refused value writes nothing. False when no kind is asked for.
bool PackKinds(const Statements& st, const odds::OddsTables& tables, const odds::BetKindSet& blnKinds,
               const vt::Nullable<double>& datUpdate, std::array<QByteArray, odds::kBetKindCount>& packed) {
  // Kind k goes to packed[k - 1], and the callers read it back with the same shift. Pack raises on
  // the first bad value, at a point where StoreRace and StoreLiveRace have not yet opened their
  // transaction.
  bool any = false;
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    if (!blnKinds.has(k)) continue;
    packed[static_cast<size_t>(k - 1)] = Pack(st, tables, k);
    any = true;
  }
  // Checked even when no kind was asked for, so a NaN or infinite time raises in that case too.
  if (datUpdate.hasValue() && !std::isfinite(datUpdate.value())) {
    vt::Raise(vt::ErrFailure, u"%1を保存できません（更新時間が正しくありません）。"_s.arg(st.what));
  }
  return any;
}

bool Load(vt::Database& db, const Statements& st, qint32 lngRaceID, StoredOdds& out) {
  // Comes before the table check, so that `out` is a valid empty race even when the result is
  // false.
  Begin(out, lngRaceID);
  if (!db.HasTable(st.table)) return false;
  vt::QueryDef q = Query(db, st.selectRace);
  q.Parameters(u"RaceID"_s) = lngRaceID;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  // True means that a row exists, not that it has usable odds: a race record or a damaged row
  // counts as well. What can be used shows in `blnHeld`, `blnNoOdds` and `damaged`.
  bool found = false;
  for (; !rs.Eof(); rs.MoveNext()) {
    found = true;
    TakeRow(st, out, rs.Fields(0).Value(), rs.Fields(1).Value(), rs.Fields(2).Value());
  }
  rs.Close();
  return found;
}

// Gathers the rows of a race and calls `onRace` once they are complete. The object passed is
// reused for the next race, so a callback that wants to keep it must copy it.
void Scan(vt::Database& db, const Statements& st, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
          const std::function<void(const StoredOdds&)>& onRace) {
  if (!db.HasTable(st.table)) return;
  vt::QueryDef q = Query(db, st.selectRange);
  q.Parameters(u"RaceFrom"_s) = lngRaceIDFrom;
  q.Parameters(u"RaceTo"_s) = lngRaceIDTo;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  StoredOdds race;
  bool open = false;
  for (; !rs.Eof(); rs.MoveNext()) {
    // The key is a whole number: a row without one belongs to no race.
    const qint64 id = WholeOf(rs.Fields(0).Value());
    if (id <= 0) continue;
    // A change of ID closes the race before it. With rows for races 7, 7 and 8, race 7 is reported
    // on reaching 8, and race 8 after the loop.
    if (!open || id != race.lngRaceID) {
      if (open) onRace(race);
      Begin(race, static_cast<qint32>(id));
      open = true;
    }
    TakeRow(st, race, rs.Fields(1).Value(), rs.Fields(2).Value(), rs.Fields(3).Value());
  }
  rs.Close();
  // The last race has no following row to close it; without this call it would be lost.
  if (open) onRace(race);
}

}  // namespace

// A database may lack either table. The readers then find nothing, and the table is made by the
// first write or by the Ensure functions.
bool HasTable(const vt::Database& db) { return db.HasTable(kTable); }
void EnsureTable(vt::Database& db) { Ensure(db, Final()); }
bool HasLiveTable(const vt::Database& db) { return db.HasTable(kLiveTable); }
void EnsureLiveTable(vt::Database& db) { Ensure(db, Live()); }

// Merges into what is stored: kinds outside `blnKinds` keep their rows. Storing the same odds with
// the same time again writes nothing and leaves the results of the analyses alone.
void StoreRace(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
               const odds::BetKindSet& blnKinds, const vt::Nullable<double>& datUpdate) {
  const Statements& st = Final();
  std::array<QByteArray, odds::kBetKindCount> packed;
  // With no kind asked for, even a stored race record stays.
  if (!PackKinds(st, tables, blnKinds, datUpdate, packed)) return;

  basImport::InTransaction(db, [&] {
    Ensure(db, st);
    // What is stored of the race: a row that holds the same already stays
    // untouched.
    std::array<bool, 8> stored{};
    std::array<bool, 8> same{};
    {
      // The inner block ends the query and its recordset before the writes to the same table
      // begin.
      vt::QueryDef q = Query(db, st.selectRace);
      q.Parameters(u"RaceID"_s) = lngRaceID;
      vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
      for (; !rs.Eof(); rs.MoveNext()) {
        const qint64 kind = WholeOf(rs.Fields(0).Value());
        if (kind < 0 || kind > 7) continue;
        const size_t k = static_cast<size_t>(kind);
        stored[k] = true;
        if (kind == kRaceRecord || !blnKinds.has(k)) continue;
        // Both the bytes and the time must match, so unchanged odds with a newer update time are
        // written again. A null odds field or a different length simply fails to match and is
        // replaced.
        same[k] = rs.Fields(1).Value().toBytes() == packed[k - 1] &&
                  TimeOf(rs.Fields(2).Value()).same(datUpdate.hasValue() ? datUpdate : vt::null);
      }
      rs.Close();
    }
    // The site gives odds of the race after all.
    if (stored[kRaceRecord]) Run(db, st.deleteKind, {{u"RaceID", lngRaceID}, {u"Kind", kRaceRecord}});
    // Dropping the race record is a change in itself, even if no kind had to be written.
    bool changed = stored[kRaceRecord];
    for (int k = 1; k <= odds::kBetKindCount; ++k) {
      const size_t i = static_cast<size_t>(k);
      if (!blnKinds.has(i) || same[i]) continue;
      // A row that exists is updated even if its odds were unreadable, which repairs a damaged row
      // of that kind.
      Run(db, stored[i] ? st.update : st.insert,
          {{u"RaceID", lngRaceID},
           {u"Kind", k},
           {u"Odds", packed[i - 1]},
           {u"UpdateTime", TimeValue(datUpdate)}});
      changed = true;
    }
    // What the analyses kept of the race's days from the odds.
    if (changed) racertotals::ForgetOddsResults(db, {basFunction::RaceIDDate(lngRaceID)});
  });
}

// Replaces the stored odds of the race by its race record, a row with null odds and null time.
// Calling it again changes nothing.
void StoreNoOdds(vt::Database& db, qint32 lngRaceID) {
  const Statements& st = Final();
  basImport::InTransaction(db, [&] {
    Ensure(db, st);
    bool recorded = false;
    bool kinds = false;
    {
      vt::QueryDef q = Query(db, st.selectRace);
      q.Parameters(u"RaceID"_s) = lngRaceID;
      vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
      for (; !rs.Eof(); rs.MoveNext()) {
        if (WholeOf(rs.Fields(0).Value()) == kRaceRecord) {
          recorded = true;
        } else {
          // A row with an unreadable kind counts here too, not only the kinds 1 to 7.
          kinds = true;
        }
      }
      rs.Close();
    }
    // The site's last word on the race: no odds of any kind.
    if (kinds) Run(db, st.deleteKinds, {{u"RaceID", lngRaceID}});
    if (!recorded) {
      Run(db, st.insert,
          {{u"RaceID", lngRaceID},
           {u"Kind", kRaceRecord},
           {u"Odds", vt::Variant(vt::null)},
           {u"UpdateTime", vt::Variant(vt::null)}});
    }
    // If there were no odds rows to remove, no analysis result can have changed.
    if (kinds) racertotals::ForgetOddsResults(db, {basFunction::RaceIDDate(lngRaceID)});
  });
}

bool LoadRace(vt::Database& db, qint32 lngRaceID, StoredOdds& out) {
  return Load(db, Final(), lngRaceID, out);
}

void ScanRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
               const std::function<void(const StoredOdds&)>& onRace) {
  Scan(db, Final(), lngRaceIDFrom, lngRaceIDTo, onRace);
}

// Gives one entry per race in ascending order, with bit k - 1 set for kind k: kinds 1 and 3 give 1
// + 4 = 5. Only the keys are read, so a row with damaged odds still counts as held.
std::vector<std::pair<qint32, quint8>> HeldKinds(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  std::vector<std::pair<qint32, quint8>> out;
  if (!HasTable(db)) return out;
  vt::QueryDef q = Query(db, Final().selectKinds);
  q.Parameters(u"RaceFrom"_s) = lngRaceIDFrom;
  q.Parameters(u"RaceTo"_s) = lngRaceIDTo;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    const qint64 wholeId = WholeOf(rs.Fields(0).Value());
    const qint64 kind = WholeOf(rs.Fields(1).Value());
    if (wholeId <= 0 || kind < 0 || kind > 7) continue;
    const qint32 id = static_cast<qint32>(wholeId);
    const quint8 bit = kind == kRaceRecord ? kHeldNoOddsBit : static_cast<quint8>(1u << (kind - 1));
    // Comparing with the last entry is enough because the rows come ordered by race.
    if (out.empty() || out.back().first != id) out.emplace_back(id, quint8{0});
    out.back().second |= bit;
  }
  rs.Close();
  return out;
}

// Ends without a semicolon, so it can stand inside another statement. A race appears once for each
// of its kinds, not just once.
QString RacesWithOddsSQL() {
  return u"SELECT レースＩＤ FROM "_s + kTable + u" WHERE 勝式コード > "_s + QString::number(kRaceRecord);
}

// Counts rows, not races: a race held with seven kinds adds 7, and one with only a race record
// adds 0.
qint64 CountOddsRows(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  if (db.IsNothing() || !HasTable(db)) return 0;
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT Count(*) FROM "_s + kTable + u" WHERE 勝式コード > "_s +
                           QString::number(kRaceRecord) + u" And レースＩＤ Between "_s +
                           QString::number(lngRaceIDFrom) + u" And "_s + QString::number(lngRaceIDTo) + u';',
                       vt::RecordsetType::ForwardOnly);
  const qint64 n = rs.Eof() ? 0 : rs.Fields(0).Value().toInt64();
  rs.Close();
  return n;
}

// Unlike CountOddsRows, a race known only by its race record counts here. One row is enough for
// the answer, hence TOP 1.
bool AnyRaceStored(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  if (db.IsNothing() || !HasTable(db)) return false;
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT TOP 1 レースＩＤ FROM "_s + kTable + u" WHERE レースＩＤ Between "_s +
                           QString::number(lngRaceIDFrom) + u" And "_s + QString::number(lngRaceIDTo) + u';',
                       vt::RecordsetType::ForwardOnly);
  const bool any = !rs.Eof();
  rs.Close();
  return any;
}

// Uses the same bits as HeldKinds but for the whole table, and without a bit for the race record.
unsigned StoredKinds(vt::Database& db) {
  if (db.IsNothing() || !HasTable(db)) return 0;
  vt::Recordset rs = db.OpenRecordset(u"SELECT DISTINCT 勝式コード FROM "_s + kTable +
                                          u" WHERE 勝式コード > "_s + QString::number(kRaceRecord) + u';',
                                      vt::RecordsetType::ForwardOnly);
  unsigned kinds = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    const qint64 k = rs.Fields(0).Value().toInt64();
    // The range check keeps the shift from going below 0 or past the known kinds.
    if (k >= 1 && k <= odds::kBetKindCount) kinds |= 1u << (k - 1);
  }
  rs.Close();
  return kinds;
}

// Clears the range in both stores. No transaction is opened here, so the two deletes take effect
// together only inside one of the caller's.
void DeleteRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  for (const Statements* st : {&Final(), &Live()}) {
    if (!db.HasTable(st->table)) continue;
    Run(db, st->deleteRange, {{u"RaceFrom", lngRaceIDFrom}, {u"RaceTo", lngRaceIDTo}});
  }
}

void StoreLiveRace(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
                   const odds::BetKindSet& blnKinds, const vt::Nullable<double>& datUpdate) {
  const Statements& st = Live();
  std::array<QByteArray, odds::kBetKindCount> packed;
  // Leaves before the delete below, so a call without any kind keeps the live odds stored earlier.
  if (!PackKinds(st, tables, blnKinds, datUpdate, packed)) return;
  basImport::InTransaction(db, [&] {
    Ensure(db, st);
    // The odds shown last replace whatever was shown before, every kind.
    Run(db, st.deleteRace, {{u"RaceID", lngRaceID}});
    // Plain inserts suffice because the race has no rows left at this point.
    for (int k = 1; k <= odds::kBetKindCount; ++k) {
      const size_t i = static_cast<size_t>(k);
      if (!blnKinds.has(i)) continue;
      Run(db, st.insert,
          {{u"RaceID", lngRaceID},
           {u"Kind", k},
           {u"Odds", packed[i - 1]},
           {u"UpdateTime", TimeValue(datUpdate)}});
    }
  });
}

bool LoadLiveRace(vt::Database& db, qint32 lngRaceID, StoredOdds& out) {
  return Load(db, Live(), lngRaceID, out);
}

void ScanLiveRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
                   const std::function<void(const StoredOdds&)>& onRace) {
  Scan(db, Live(), lngRaceIDFrom, lngRaceIDTo, onRace);
}

void ScanLiveAndFinalRaces(
    vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
    const std::function<void(const StoredOdds& live, const StoredOdds& final)>& onRace) {
  // The races seen live are few beside those of the final store: they are
  // kept, the final store is scanned once and joined to them by race.
  std::vector<StoredOdds> live;
  // Copies each race, as Scan reuses its object. The list comes out in ascending order, which the
  // join below depends on.
  ScanLiveRaces(db, lngRaceIDFrom, lngRaceIDTo, [&](const StoredOdds& race) { live.push_back(race); });
  if (live.empty()) return;
  size_t next = 0;
  // Both sides ascend, so `next` only moves forward. With live races 5 and 9 and final races 5, 6
  // and 9, race 6 finds no partner and 5 and 9 are reported. A live race without final odds is
  // passed over, as is one whose final store says there are none.
  ScanRaces(db, live.front().lngRaceID, live.back().lngRaceID, [&](const StoredOdds& race) {
    while (next < live.size() && live[next].lngRaceID < race.lngRaceID) ++next;
    if (next < live.size() && live[next].lngRaceID == race.lngRaceID && !race.blnNoOdds)
      onRace(live[next], race);
  });
}

// --- Popularity by the final 単勝 odds

WinPopularity WinPopularity::Load(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  WinPopularity out;
  const Statements& st = Final();
  if (db.IsNothing() || !db.HasTable(st.table)) return out;
  // No order is asked for, since Add files the ranks by race ID.
  vt::QueryDef q = Query(
      db, u"PARAMETERS RaceFrom Long, RaceTo Long, Kind Byte; SELECT レースＩＤ, オッズ FROM "_s + st.table +
              u" WHERE 勝式コード = [Kind] AND レースＩＤ BETWEEN [RaceFrom] AND [RaceTo];"_s);
  q.Parameters(u"RaceFrom"_s) = lngRaceIDFrom;
  q.Parameters(u"RaceTo"_s) = lngRaceIDTo;
  q.Parameters(u"Kind"_s) = odds::kTansho;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    // A fresh copy for each row, so nothing carries over from the race before; it also brings the
    // combination numbers that UnpackTable sorts by.
    std::array<odds::OddsData, 6> tansho = Blank().OddsTansho;
    const vt::Variant value = rs.Fields(1).Value();
    // A damaged row gives no popularity; the race's other rows are read as
    // usual wherever the odds themselves are shown.
    if (value.type() != vt::Variant::Type::Bytes || !UnpackTable(value.toBytes(), odds::kTansho, tansho))
      continue;
    out.Add(static_cast<qint32>(rs.Fields(0).Value().toInt64()), tansho);
  }
  rs.Close();
  return out;
}

// Ranks its own copy of at most six entries, so the caller passes odds only and its data stays as
// it is. Adding a race a second time replaces its ranks.
void WinPopularity::Add(qint32 lngRaceID, std::span<const odds::OddsData> tansho) {
  std::array<odds::OddsData, 6> boats{};
  const size_t n = std::min(tansho.size(), boats.size());
  std::copy_n(tansho.begin(), n, boats.begin());
  odds::SetNinki(std::span<odds::OddsData>(boats.data(), n));
  std::array<qint16, 6>& ranks = ranks_[lngRaceID];
  ranks = {};
  for (size_t i = 0; i < n; ++i) {
    const odds::OddsData& d = boats[i];
    // Stored by boat, not by position in the list: if boat 3 is the favourite, ranks[2] becomes 1.
    // A boat without a rank gets 0, which Rank returns as null.
    if (d.Kumiban >= 1 && d.Kumiban <= 6) ranks[static_cast<size_t>(d.Kumiban - 1)] = d.Ninki.valueOr(0);
  }
}

vt::Nullable<qint16> WinPopularity::Rank(qint32 lngRaceID, int intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) return vt::null;
  const auto it = ranks_.find(lngRaceID);
  // A race that was not loaded and a boat without a rank look the same to the caller: both give
  // null.
  if (it == ranks_.end() || it->second[static_cast<size_t>(intTeiban - 1)] == 0) return vt::null;
  return it->second[static_cast<size_t>(intTeiban - 1)];
}

// A popularity already stored wins; the rank from the odds only fills a gap. The result is null
// when the boat is missing too or has no rank.
vt::Variant WinPopularity::Ninki(const vt::Variant& vntStored, qint32 lngRaceID,
                                 const vt::Variant& vntTeiban) const {
  if (!vntStored.isNull() && !vntStored.isEmpty()) return vntStored;
  if (vntTeiban.isNull() || vntTeiban.isEmpty()) return vt::Variant(vt::null);
  const vt::Nullable<qint16> rank = Rank(lngRaceID, static_cast<int>(vntTeiban.toInt64()));
  return rank.hasValue() ? vt::Variant(static_cast<int>(rank.value())) : vt::Variant(vt::null);
}

// Betting still open sends the odds to the live store, whatever `blnPagesFinal` says. Closed
// betting with final pages sends them to the final store. Closed betting with mixed pages keeps
// nothing and returns false.
bool KeepFetched(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
                 const odds::BetKindSet& blnKindsRead, bool blnClosed, bool blnPagesFinal,
                 const vt::Nullable<double>& datUpdate) {
  if (!blnKindsRead.any()) return false;
  // Page 1 tells whether betting has closed; only pages that all say so
  // are final odds (a run across the close is neither).
  const bool final = blnClosed && blnPagesFinal;
  if (blnClosed && !final) return false;
  // A time of 0 is taken as unknown and stored as null, not as a real day serial.
  const vt::Nullable<double> update = datUpdate.hasValue() && datUpdate.value() != 0 ? datUpdate : vt::null;
  // Encloses the store functions, which run their own InTransaction inside it. A value refused
  // while packing also lands in the catch, so this transaction is ended before the error goes on
  // to the caller.
  db.BeginTrans();
  try {
    if (final) {
      StoreRace(db, lngRaceID, tables, blnKindsRead, update);
    } else {
      StoreLiveRace(db, lngRaceID, tables, blnKindsRead, update);
    }
  } catch (...) {
    db.Rollback();
    throw;
  }
  db.CommitTrans();
  // True means that the odds were accepted, even when StoreRace found the same rows already there
  // and wrote nothing.
  return true;
}

}  // namespace finalodds
