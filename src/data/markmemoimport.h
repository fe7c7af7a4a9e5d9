#pragma once
// The import of marks and memos into the database in use (frmToolImport)
// from another database file of the program or from a backup file (.mmb,
// markmemofile.h). The whole source is read and checked first; then every
// change is written in one transaction, so that a failure leaves the
// user's marks and memos exactly as they were.
//
// What each method does with an entry of the source (the same for marks
// and memos):
//   method       racer unset / set        motor-boat row missing / there   entries only here
//   置き換え     written / written        added / added                    cleared, rows deleted
//   追加と更新   written / overwritten    added / overwritten              kept
//   追加         written / kept           added / kept                     kept
// A racer's mark 0 (or Null) and memo "" (or Null) count as unset. The
// set dates are copied as they are.

#include <QString>
#include <optional>
#include <vector>

#include "platform/dbengine.h"

namespace markmemoimport {

enum Method { kReplace = 0, kAddUpdate = 1, kAdd = 2 };

enum class SourceKind { Database, Backup };

// A racer's mark (a number) or memo (a text) with the date it was set
// (Null when unknown).
struct RacerEntry {
  int intSenshuID = 0;
  vt::Variant value;
  vt::Variant datSet;
};

// A motor's or boat's mark or memo under its key.
struct MBEntry {
  int intJyo = 0;
  qint32 lngMBCode = 0;  // 1 motor, 2 boat
  double datUse = 0;     // use-start date
  int intNumber = 0;
  vt::Variant value;
  vt::Variant datSet;
};

// The marks or the memos of a source, racers first, then motors and boats
// in key order. `blnMotorBoat` false: the source has no motor and boat part
// (an old database file), and those of this database stay as they are.
struct ItemSet {
  std::vector<RacerEntry> racers;
  std::vector<MBEntry> motorBoats;
  bool blnMotorBoat = true;
};

// The items chosen, read from a source.
struct Source {
  std::optional<ItemSet> marks;
  std::optional<ItemSet> memos;
};

// Checks the path typed or chosen: not empty, an existing file (not a
// folder), ending in ".mdb" or ".mmb" (any case), and not the database in
// use `strDatabaseInUse` (by any name: links and ".." resolved). Each
// refusal raises ErrInput with its text.
SourceKind CheckSourcePath(const QString& strPath, const QString& strDatabaseInUse);

// Reads the chosen items of the source. A database file is opened
// read-only and must have the table Ｔ登録レース情報, a backup file one of
// its sections (else ErrInput). A value of the backup that is no number,
// date or mark where one is needed raises ErrFailure naming it; the run of
// a kind stops at its first missing or empty number.
Source ReadSource(const QString& strPath, SourceKind kind, bool blnMark, bool blnMemo);

// ErrFailure with the advice to import every racer first, when a racer of
// the source has no row in `db`'s Ｔ選手情報.
void CheckRacers(vt::Database& db, const Source& src);

// Writes the source into `db` by `method`, marks before memos, in one
// transaction: all of it, or on failure nothing (the failure is raised).
void ImportSource(vt::Database& db, const Source& src, Method method);

// The error of a racer of the source that this database lacks.
[[noreturn]] void RaiseRacerNotFound();

}  // namespace markmemoimport
