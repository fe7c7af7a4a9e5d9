#pragma once
// The market's final odds (締切時オッズ) of past races, kept in the race
// database beside the races they belong to.
//
// `Ｔ最終オッズ` holds a row per race and bet kind (勝式コード 1..7, the
// RenshoCode of data/oddstables.h): the kind's every combination packed
// into one binary value in the order of InitOddsTable (ascending
// combination), each odds a little-endian unsigned 32-bit number of tenths
// (the site writes odds to a tenth; 1000 and more whole), 拡連複 and 複勝 two
// numbers a combination (the range's lower and upper bound). 0xFFFFFFFF
// marks a combination without odds (a scratched boat's, a kind not on
// sale). A row with 勝式コード 0 records a race the site has no odds of (the
// race cancelled, or no sales): such a race is never asked for again.
//
// Fields: レースＩＤ (Long), 勝式コード (Byte), オッズ (LongBinary: the packed
// odds; Null in the race's record), 更新時間 (Date: the page's update time,
// Null unknown); primary key 主キー (レースＩＤ, 勝式コード). About 1.3 KB a
// race with every kind (70 MB a year of 55,000 races).
//
// A row is written whole in the caller's transaction; a row that already
// holds the same bytes is left as it is, so that a second run changes
// nothing, and a row of another kind is never touched, so that the order
// of the kinds does not matter. The vendor's and the public import never
// touch these rows; deleting races (dbdelete) deletes their odds.
//
// `Ｔ直前オッズ`, of the same fields, key and packing, holds the last live
// odds the odds window showed of a race (before its betting closed): the
// window writes the kinds it read after every completed fetch, replacing
// all the race's earlier live odds; never a row of 勝式コード 0. Beside the
// final odds they tell what a bettor could have had: the money that comes
// in the last minutes moves the odds (ScanLiveAndFinalRaces).

#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "platform/nullable.h"
#include "platform/variant.h"

namespace finalodds {

inline const QString kTable = QStringLiteral("Ｔ最終オッズ");
inline const QString kLiveTable = QStringLiteral("Ｔ直前オッズ");

// The race's record (勝式コード 0).
inline constexpr int kRaceRecord = 0;

// A race's stored final odds.
struct StoredOdds {
  qint32 lngRaceID = 0;
  bool blnNoOdds = false;          // the site has no odds of the race (cancelled, no sales)
  odds::BetKindSet blnHeld;        // the kinds whose odds are stored
  vt::Nullable<double> datUpdate;  // the page's update time (a day serial with the time), null unknown
  odds::OddsTables tables;         // the kinds held; the others as InitOddsTable leaves them
  // The race's stored rows that could not be read ("2024/06/27 01 12R:
  // 保存された最終オッズ（勝式 4）の値が正しくありません。"): a kind's row is
  // left out (not held), an update time that is none is taken as unknown.
  QStringList damaged;
};

// Makes the table in a database that has none (a database made before it
// existed gets it when it is first written to); does nothing otherwise.
void EnsureTable(vt::Database& db);
bool HasTable(const vt::Database& db);

// Writes the kinds `blnKinds` of a race from `tables` (each table in any
// order: rows are packed by combination), replacing what was stored of
// those kinds; the other kinds stay, and a record of no odds goes (the site
// has odds of the race after all). Odds are kept to the tenth (rounded to
// the nearest); null and Empty odds are kept as no odds. Raises ErrFailure
// when an odds value cannot be packed (negative, not a number, or more
// than odds::kMaxSiteOdds, 9999.9, the page reader's bound) or a table does not hold its kind's combinations,
// writing nothing. Runs in the caller's transaction (and in one of its
// own, nested in it, so that a failure leaves nothing of the race).
void StoreRace(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
               const odds::BetKindSet& blnKinds, const vt::Nullable<double>& datUpdate);
// Records that the site has no odds of the race; the race's stored kinds
// go (the site's last word wins). A second call changes nothing.
void StoreNoOdds(vt::Database& db, qint32 lngRaceID);

// One race's stored odds; false when nothing is stored of it (also in a
// database without the table). A damaged row (a value not of its kind's
// length or not binary, a kind that is no kind, an update time that is no
// time) never fails the read: it is left out and named in `damaged`. The kinds held come in combination order
// with their popularity ranks (SetNinki); `datUpdate` is the latest update
// time of the kinds held.
bool LoadRace(vt::Database& db, qint32 lngRaceID, StoredOdds& out);

// Every race with stored rows among the race IDs from..to, ascending by
// race, in one query; each as LoadRace gives it.
void ScanRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
               const std::function<void(const StoredOdds&)>& onRace);

// The kinds held of each race among the race IDs from..to (bit k - 1 for
// kind k, kHeldKindsBits; kHeldNoOddsBit for the race's record of no odds):
// what a download need not ask for again.
inline constexpr quint8 kHeldKindsBits = 0x7f;
inline constexpr quint8 kHeldNoOddsBit = 0x80;
std::vector<std::pair<qint32, quint8>> HeldKinds(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);

// The races with final odds of some kind stored (not a record of no odds),
// as a statement for "レースＩＤ In (...)".
QString RacesWithOddsSQL();
// The stored rows of final odds of a kind (not records of no odds) among the
// race IDs from..to: a count that grows whenever odds of another race or
// kind are stored. 0 in a database without the table.
qint64 CountOddsRows(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);
// Whether any race among the race IDs from..to has stored rows (odds or a
// record of none); false in a database without the table.
bool AnyRaceStored(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);

// The kinds of which final odds of some race are stored (bit k - 1 for kind
// k); 0 in a database without the table.
unsigned StoredKinds(vt::Database& db);

// Deletes the rows of the races among the race IDs from..to, of the final
// and of the live odds.
void DeleteRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);

// --- The last live odds shown (`Ｔ直前オッズ`)

bool HasLiveTable(const vt::Database& db);
void EnsureLiveTable(vt::Database& db);
// Replaces the race's live odds by the kinds `blnKinds` of `tables` (the
// race's kinds not given go too), in one transaction nested in the
// caller's; packed and refused as StoreRace does, writing nothing then.
// Nothing happens when no kind is given.
void StoreLiveRace(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
                   const odds::BetKindSet& blnKinds, const vt::Nullable<double>& datUpdate);
// Keeps odds fetched from the site's pages of a race, by what they say:
// odds before the betting closed (`blnClosed` false: page 1 carried no
// final marker) as the race's last live odds (StoreLiveRace), odds after
// it as final odds (StoreRace) only when every page read carried the
// final marker (`blnPagesFinal`); pages partly final (a fetch across the
// close) are neither and are not kept. `blnKindsRead` are the kinds the
// pages read; nothing is kept when none was read (the site had no odds).
// `datUpdate` 0 or null is kept as unknown. One transaction, nested in the
// caller's; raises as the store does, writing nothing then. True when
// something was written.
bool KeepFetched(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
                 const odds::BetKindSet& blnKindsRead, bool blnClosed, bool blnPagesFinal,
                 const vt::Nullable<double>& datUpdate);
// As LoadRace and ScanRaces, of the live odds.
bool LoadLiveRace(vt::Database& db, qint32 lngRaceID, StoredOdds& out);
void ScanLiveRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
                   const std::function<void(const StoredOdds&)>& onRace);
// Every race among the race IDs from..to with both live and final odds
// stored (not a record of no odds), ascending, with the two: one scan of
// each table, joined in memory.
void ScanLiveAndFinalRaces(
    vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
    const std::function<void(const StoredOdds& live, const StoredOdds& final)>& onRace);

// --- Popularity (人気) by the final 単勝 odds

// The popularity of the boats of races as the site ranks it: a boat's rank
// by the race's final 単勝 odds, 1 for the lowest; boats of the same odds
// share a rank and the next rank is skipped (odds::SetNinki). A boat
// without 単勝 odds (scratched, 単勝 not on sale) and a race without stored
// 単勝 odds have none. For the entrants' 人気 where their rows hold none:
//
//   const finalodds::WinPopularity ninki = finalodds::WinPopularity::Load(db, from, to);
//   cell = ninki.Ninki(row 人気, lngRaceID, row 艇番);
class WinPopularity {
 public:
  // The stored 単勝 odds of the races among the race IDs from..to, in one
  // query; none in a database without the table. Raises ErrFailure as
  // LoadRace does on a stored value of the wrong length.
  static WinPopularity Load(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);
  // Adds (or replaces) a race from its 単勝 table, in any order, as read
  // already (StoredOdds::tables.OddsTansho).
  void Add(qint32 lngRaceID, std::span<const odds::OddsData> tansho);
  // The boat's rank in the race; null when it has none.
  vt::Nullable<qint16> Rank(qint32 lngRaceID, int intTeiban) const;
  // An entrant's popularity: `vntStored` (the row's own 人気) when it holds
  // a value, else the boat's rank; null when neither is known.
  vt::Variant Ninki(const vt::Variant& vntStored, qint32 lngRaceID, const vt::Variant& vntTeiban) const;

 private:
  std::unordered_map<qint32, std::array<qint16, 6>> ranks_;  // by race; 0 for none
};

}  // namespace finalodds
