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
// A row is written whole in the caller's transaction and a second write of
// the same race and kind replaces it with the same bytes, so that a second
// run changes nothing. The vendor's and the public import never touch these
// rows; deleting races (dbdelete) deletes their odds.

#include <QtGlobal>
#include <array>
#include <functional>
#include <vector>

#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "platform/nullable.h"

namespace finalodds {

inline const QString kTable = QStringLiteral("Ｔ最終オッズ");

// The race's record (勝式コード 0).
inline constexpr int kRaceRecord = 0;

// A race's stored final odds.
struct StoredOdds {
  qint32 lngRaceID = 0;
  bool blnNoOdds = false;          // the site has no odds of the race (cancelled, no sales)
  std::array<bool, 7> blnHeld{};   // kind k - 1: its odds are stored
  vt::Nullable<double> datUpdate;  // the page's update time (a day serial with the time), null unknown
  odds::OddsTables tables;         // the kinds held; the others as InitOddsTable leaves them
};

// Makes the table in a database that has none (a database made before it
// existed gets it when it is first written to); does nothing otherwise.
void EnsureTable(vt::Database& db);
bool HasTable(const vt::Database& db);

// Writes the kinds `blnKinds` of a race from `tables` (each table in any
// order: rows are packed by combination), replacing what was stored of
// those kinds; the other kinds stay. Raises ErrFailure when an odds value
// cannot be packed (negative, or more than the packing holds), writing
// nothing. Runs in the caller's transaction.
void StoreRace(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
               const std::array<bool, 7>& blnKinds, const vt::Nullable<double>& datUpdate);
// Records that the site has no odds of the race.
void StoreNoOdds(vt::Database& db, qint32 lngRaceID);

// One race's stored odds; false when nothing is stored of it.
bool LoadRace(vt::Database& db, qint32 lngRaceID, StoredOdds& out);

// Every race with stored rows among the race IDs from..to, ascending by
// race, in one query.
void ScanRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo,
               const std::function<void(const StoredOdds&)>& onRace);

// The kinds held of each race among the race IDs from..to (bit k - 1 for
// kind k; bit 7 for the race's record of no odds): what a download need not
// ask for again.
std::vector<std::pair<qint32, quint8>> HeldKinds(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);

// Deletes the rows of the races among the race IDs from..to.
void DeleteRaces(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);

}  // namespace finalodds
