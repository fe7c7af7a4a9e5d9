#pragma once
// The tables of the race database and the making of a new, empty race
// database file.
//
// Fifteen tables: meetings (Ｔ開催情報), race days (Ｔ開催日), races (Ｔレース),
// payouts (Ｔ払戻金), entrants (Ｔ出走選手), pre-race reference values
// (Ｔ入力参照), racers (Ｔ選手情報) and their term statistics (Ｔ期別成績),
// motor and boat renewals, marks and memos (Ｔモーターボート変更日,
// Ｔモーターボートマーク, Ｔモーターボートメモ), the import status of the
// data files (Ｔ登録レース情報, Ｔ登録開催情報, Ｔ登録選手情報) and the
// settings kept in the database (Ｔシステム設定). Every table has the
// primary index `主キー`; Ｔ選手情報 also `フリガナ`, Ｔ出走選手 also
// `登録番号` (登録番号, レースＩＤ), Ｔレース also `日付` (日付, 場コード),
// Ｔ期別成績 also `登録番号` (登録番号, 年, 期).
//
// Values as the writers assign them: Byte, Integer (16-bit), Long (32-bit)
// and the scaled whole numbers of the data files, dates as day serials,
// Booleans -1 / 0 (false in a new row). Every field that is not part of a
// key may be Null, except that a new racer row holds the mark 0 and the
// empty memo (the state of "no mark", "no memo").

#include <QString>
#include <vector>

#include "platform/dbengine.h"

namespace raceschema {

// The data version of a database made by this program version (database
// property `UserVersion`, a Single).
inline constexpr float kUserVersion = 2.3f;
// `UserMode`: 1 the normal database, 2 the eve-edition database.
inline constexpr int kModeNormal = 1;
inline constexpr int kModeEve = 2;

// The fifteen table definitions, in the order above.
const std::vector<vt::TableDef>& Tables();

// Creates the fifteen tables in an open database.
void CreateTables(vt::Database& db);

// Writes a new empty race database file at `strPath` with the tables, the
// saved queries (clsDBObject) and the properties `UserMode` (`intUserMode`)
// and `UserVersion` (2.3). The
// file appears whole or not at all; an existing file is never overwritten
// (ErrDbDatabaseExists).
void CreateRaceDatabase(const QString& strPath, int intUserMode);

// The row "最適化レース数" of `Ｔシステム設定`: the number of races the
// database held at its last compaction ("0" after a data upgrade). Read:
// no row or an empty value gives 0. Write: the row is added when missing.
qint64 ReadCompactRaceCount(vt::Database& db);
void WriteCompactRaceCount(vt::Database& db, qint64 lngCount);

}  // namespace raceschema
