#pragma once
// The database layer: the program's race databases are SQLite files that
// every part of the program reads and writes through these objects, shaped
// as the program's original database objects were:
//
//   vt::Workspace ws = vt::DBEngine::Workspaces(0);
//   vt::Database db = ws.OpenDatabase(path, true);          // exclusive
//   db.Execute(u"DELETE * FROM Ｔ払戻金 WHERE レースＩＤ = 1"_s);
//   vt::Recordset rs = db.OpenRecordset(u"Ｔ出走選手"_s);    // a table
//   rs.SetIndex(u"主キー"_s);
//   rs.Seek(u"="_s, {lngRaceID, intTeiban});
//   if (rs.NoMatch()) { rs.AddNew(); ... } else { rs.Edit(); ... }
//   rs.Fields(u"体重"_s) = 520;
//   rs.Update();
//
// The objects are handles: copies share one open database (record set,
// query); a default-constructed handle is "Nothing". Closing a database
// closes its record sets; using a closed object raises ErrDbObjectInvalid.
// Every failure raises vt::VbError with the numbers of dbtypes.h.
//
// SQL is written in the Jet dialect and translated (jetsql.h). Names of
// tables, fields, indexes, queries and properties are matched without
// regard to letter case and to the width of Latin letters and digits;
// tables and fields are stored under their canonical names
// (jetsql::CanonicalName: `Ｔレース` is stored as "Tレース"), so compare
// table names with jetsql::SameName or use HasTable.
//
// Files: one database is one SQLite file. An exclusive opening locks the
// file for the handle (flock) and keeps SQLite's exclusive lock, so a second
// process, or a second handle of this one, is refused with ErrDbInUse until
// the handle is closed. Journal: write-ahead log with synchronous=NORMAL, so
// that a crash or power loss at any moment (also in the middle of an import)
// leaves a consistent file; a closed database has no side files.
//
// The engine's workgroup file, user and passwords (DBEngine settings, the
// ";PWD=" of a connect string) have no meaning for these files: they are
// accepted and otherwise unused.
//
// Custom database properties (UserMode, UserVersion) and saved queries live
// in tables of the layer's own (vt_sys_...), which TableNames does not list.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dbquerydef.h"
#include "platform/dbrecordset.h"
#include "platform/dbscan.h"
#include "platform/dbtypes.h"
#include "platform/variant.h"

namespace vt {

namespace db {
class Connection;
}

// A field of a table, for creating tables and reading them back.
struct FieldDef {
  QString name;
  DbType type = DbType::Text;
  int size = 0;           // Text: the most characters (0 = any)
  bool required = false;  // Null not allowed (key fields always are)
  Variant defaultValue;   // what a new row holds when nothing is assigned (Empty = Null)
};

struct IndexDef {
  QString name;  // "主キー" for the primary key
  QStringList fields;
  bool primary = false;
  bool unique = false;
};

struct TableDef {
  QString name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
};

// Database::Writes.
struct WriteMark {
  quint64 connection = 0;  // the connection's number in the process
  qint64 rows = 0;         // the rows it wrote
  qint64 others = 0;       // the file's count of the other connections' commits
  bool operator==(const WriteMark&) const = default;
};

class Database {
 public:
  Database() = default;
  bool IsNothing() const;
  // The file's path.
  QString Name() const;
  // A mark of the writes the database has seen: it changes whenever a row
  // is written, through this database or any other connection to its file.
  // Two equal marks: nothing was written in between.
  WriteMark Writes() const;
  // Closes the database and every record set opened on it; an open
  // transaction is rolled back. Closing a closed database does nothing.
  void Close();

  // Runs an action query (UPDATE, DELETE, INSERT, SELECT ... INTO, DROP
  // TABLE) in one piece; returns the rows it changed, also kept as
  // RecordsAffected(). `options` (dbFailOnError) is accepted: a statement
  // that fails never leaves part of its changes behind.
  qint64 Execute(const QString& sql, int options = 0);
  qint64 RecordsAffected() const;

  // A record set on a table (by name: a table-type set unless `type` says
  // otherwise), a saved query (by name) or an SQL text (a dynaset unless
  // `type` says otherwise).
  Recordset OpenRecordset(const QString& source);
  Recordset OpenRecordset(const QString& source, RecordsetType type);

  // Runs one SELECT per part, the parts at once where it can, and gives
  // every row to `onRow` with the number of its part (see dbscan.h).
  void ScanParts(const std::vector<QString>& selects,
                 const std::function<void(int part, const ScanRow& row)>& onRow);

  // A second handle on this database's file, read only, for another
  // thread to read from while this database goes on (a handle is used by
  // one thread at a time). It sees what is committed in the file, not this
  // database's transaction pending; it is closed when the last copy of it
  // goes. Nothing (IsNothing) when this database holds its file alone
  // (opened exclusively), where no second handle may open it.
  Database OpenReader() const;

  // Saved queries. An empty name makes a temporary query that is not
  // saved. A name in use raises ErrDbObjectExists; a missing one
  // ErrDbNotInCollection. The SQL is checked when the query is created.
  QueryDef CreateQueryDef(const QString& name, const QString& sql);
  QueryDef QueryDefs(const QString& name) const;
  bool HasQueryDef(const QString& name) const;
  QStringList QueryDefNames() const;  // in creation order
  void DeleteQueryDef(const QString& name);

  // Tables.
  QStringList TableNames() const;  // stored (canonical) names, sorted
  bool HasTable(const QString& name) const;
  bool HasField(const QString& table, const QString& field) const;
  // The stored definition; ErrDbNotInCollection when there is no such table.
  TableDef TableDefs(const QString& name) const;
  void CreateTable(const TableDef& def);
  // Adds a field at the end of a table (existing rows hold its default).
  void AppendField(const QString& table, const FieldDef& field);
  // Adds an index (not the primary key) to a table that has rows or not;
  // ErrDbObjectExists when the table has an index of that name.
  void CreateIndex(const QString& table, const IndexDef& index);
  void DeleteTable(const QString& name);

  // Custom properties of the database. Property() of a missing name raises
  // ErrDbPropertyNotFound; CreateProperty of an existing one
  // ErrDbObjectExists. Values are kept in their type: a Single property
  // reads back as the double of the float (compare it as a float).
  bool HasProperty(const QString& name) const;
  Variant Property(const QString& name) const;
  DbType PropertyType(const QString& name) const;
  void CreateProperty(const QString& name, DbType type, const Variant& value);
  void SetProperty(const QString& name, const Variant& value);
  QStringList PropertyNames() const;

  // A value worked out from some tables' rows, kept in the database for as
  // long as those rows stay as they were: any row of the tables written
  // (added, changed or deleted, by this program or another) throws it away
  // in the same transaction, through triggers on the tables. KeptValue
  // gives the value kept under `key` for `tables`, or an empty array when
  // none is (never kept, thrown away, or the triggers gone: a table made
  // again). KeepValue keeps it in the transaction that is open.
  QByteArray KeptValue(const QString& key, const QStringList& tables) const;
  void KeepValue(const QString& key, const QStringList& tables, const QByteArray& value);
  // The same for the rows of the tables whose number `column` is below
  // `bound`: a value kept under `key` with its bound, thrown away by a
  // write of a row below the bound alone (the row as it was or as it is
  // written), so that rows written above it (a race day's own, above the
  // days before) keep it. KeptValueBelow gives the value kept for `bound`
  // (a value kept for another bound is none). A key names one column of
  // its tables; KeepValueBelow keeps it in the transaction that is open.
  QByteArray KeptValueBelow(const QString& key, const QStringList& tables, const QString& column,
                            qint64 bound) const;
  void KeepValueBelow(const QString& key, const QStringList& tables, const QString& column, qint64 bound,
                      const QByteArray& value);

  // Gives back the memory of the pages the database keeps after reading
  // them (up to 64 MB), but for those a record set still open stands on:
  // what is read next is read from the file. For a caller that has read a
  // large part of the file and needs the memory for other work meanwhile.
  void ReleaseCache();

  // Transactions; nested ones commit into the enclosing one.
  void BeginTrans();
  void CommitTrans();
  void Rollback();

  // Many transactions in a row (see BulkWrite).
  void BeginBulkWrite();
  bool EndBulkWrite();

 private:
  friend class Workspace;
  friend class CacheLimit;
  std::shared_ptr<db::Connection> conn() const;
  std::shared_ptr<db::Connection> conn_;
};

// For the time it lives, `db` keeps at most `kib` KiB of the pages it reads
// (64 MiB as opened). For a long read that meets each page about once and
// keeps much of what it reads: it reads as fast with a small cache, and
// leaves no tens of megabytes of cached pages between the rows it kept.
// At its end the database's cache is as before, and the pages read
// meanwhile are given back (ReleaseCache).
class CacheLimit {
 public:
  CacheLimit(Database db, int kib);
  ~CacheLimit();
  CacheLimit(const CacheLimit&) = delete;
  CacheLimit& operator=(const CacheLimit&) = delete;

 private:
  Database db_;
  qint64 before_ = 0;  // the setting as SQLite gives it (below 0: KiB; else pages)
};

// For the time it lives, a writer of many transactions in a row on `db`
// (the import of many files): the log of the commits goes into the file
// once at the end rather than every few commits. Afterwards the database
// writes as usual.
class BulkWrite {
 public:
  explicit BulkWrite(Database db);
  ~BulkWrite();  // End() unless done
  BulkWrite(const BulkWrite&) = delete;
  BulkWrite& operator=(const BulkWrite&) = delete;
  // Ends the writing: carries the log into the file and syncs both. True
  // when every commit is then on the disk (false when something still
  // reading or a transaction still open held the log back, or the
  // database was closed meanwhile).
  bool End();

 private:
  Database db_;
  bool ended_ = false;
};

class Workspace {
 public:
  Workspace() = default;
  bool IsNothing() const { return !state_; }

  // Opens a database file. `exclusive`: no other process or handle may
  // open it meanwhile; `readOnly`: writes raise ErrDbReadOnly; `connect`:
  // ";PWD=..." is accepted and unused. Raises ErrDbFileNotFound,
  // ErrDbInUse, ErrDbCannotOpen (no write permission, also for a read-only
  // opening) or
  // ErrDbUnrecognizedFormat.
  Database OpenDatabase(const QString& name, bool exclusive = false, bool readOnly = false,
                        const QString& connect = QString());
  // Creates an empty database file (ErrDbDatabaseExists when it exists),
  // opened exclusively. `locale` is accepted and unused.
  Database CreateDatabase(const QString& name, const QString& locale = QString());

  // A transaction over every database open through this workspace.
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  // Closes every database opened through this workspace.
  void Close();

 private:
  friend Workspace DefaultWorkspace();
  void ForEachOpen(void (db::Connection::*fn)());
  Database Open(const QString& name, bool exclusive, bool readOnly, bool create);
  struct State;
  std::shared_ptr<State> state_;
};

namespace DBEngine {

// The program's one workspace (the engine's first one).
Workspace Workspaces(int index);

// The engine's settings, made before the first workspace is taken. They
// concern the original engine's user accounts: kept for those who read
// them, used for nothing.
void SetSystemDB(const QString& path);
QString SystemDB();
void SetDefaultUser(const QString& user);
QString DefaultUser();
void SetDefaultPassword(const QString& password);

// Compacts the (closed) database `source` into the new file `destination`
// (ErrDbDatabaseExists when it exists). The source stays as it was; a
// failure leaves no destination file. `locale`, `options` and `connect`
// are accepted and unused.
void CompactDatabase(const QString& source, const QString& destination, const QString& locale = QString(),
                     int options = 0, const QString& connect = QString());

}  // namespace DBEngine

// Compacts the (closed) database `path` in place: into `workPath` (a file
// left there from before is removed first), checked, written to disk and
// then renamed over `path` in one step. The old file is never removed
// before the new one is complete: a failure at any point removes the work
// file and leaves `path` as it was, and the error is raised.
void CompactDatabaseInPlace(const QString& path, const QString& workPath);

// Test seam: the next CompactDatabaseInPlace fails after the work file is
// complete and before it replaces the database, as a full disk or a crash
// there would.
void SetCompactFailBeforeRenameForTest(bool fail);

}  // namespace vt
