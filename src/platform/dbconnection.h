#pragma once
// Internal to the database layer (dbengine, dbrecordset, dbquerydef): the
// SQLite connection behind one vt::Database, the prepared statements it
// keeps for reuse, the tables as the layer sees them, the conversions
// between SQLite values and vt::Variant, and the mapping of SQLite's
// failures to the layer's numbered errors. Callers of the layer use
// dbengine.h, dbrecordset.h and dbquerydef.h instead.

#include <QHash>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/dbtypes.h"
#include "platform/jetsql.h"
#include "platform/variant.h"
#include "platform/vberror.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vt::db {

struct ColumnInfo {
  QString name;  // as stored (canonical)
  DbType type = DbType::Variant;
  int size = 0;  // the most characters of a Text column, 0 = any
  bool notNull = false;
  int keyPosition = 0;   // 1-based position in the primary key, 0 = not a key column
  Variant defaultValue;  // what a new row holds when nothing is assigned
};

struct IndexInfo {
  QString name;              // "主キー" for the primary key
  std::vector<int> columns;  // positions in TableInfo::columns, in index order
  bool primary = false;
  bool unique = false;
  bool nullable = false;  // some column of the index may hold Null
};

struct TableInfo {
  QString name;  // as stored
  std::vector<ColumnInfo> columns;
  QHash<QString, int> columnByKey;  // jetsql::NameKey -> position
  std::vector<IndexInfo> indexes;
  int rowidAlias = -1;  // the column that is SQLite's row id (a single Long key), or -1

  int Column(const QString& name) const;  // -1 when missing
  const IndexInfo* Index(const QString& name) const;
  const IndexInfo* PrimaryKey() const;
};

// The declared SQL type of a field type, and back.
QString DeclaredType(DbType type, int size);
DbType TypeOfDeclaration(const QString& declared, int* size = nullptr);

// A value as SQLite returns it, typed by the field's type (dates as
// vt::DateValue, Booleans as -1 / 0).
Variant ReadColumn(sqlite3_stmt* stmt, int column, DbType type);
// The same into `out`, in place where it holds that kind of value already
// (a row read over the row before it).
void ReadColumnInto(sqlite3_stmt* stmt, int column, DbType type, Variant& out);
// A value made fit for a field or parameter of the type: numbers rounded
// (halves to even) and range-checked, texts checked against the size,
// Booleans -1 / 0, dates as serials; Null and Empty give Null. `name` names
// the field in the error texts.
Variant Coerce(const Variant& value, DbType type, int size, const QString& name);

// ErrDbNumericOverflow for the field `name`.
[[noreturn]] void RaiseOverflow(const QString& name);

// Coerce of the whole number `i`, when the type takes it as a whole number
// (Byte, Integer and Long, range-checked): into `out`, without a Variant on
// the way. False for the types that convert it (a Boolean reads back as
// True or False, not as the number assigned).
inline bool WholeNumberFor(DbType type, qint64 i, const QString& name, qint64* out) {
  const WholeRange range = WholeRangeOf(type);
  if (!range.IsWhole()) return false;
  if (!range.Holds(i)) RaiseOverflow(name);
  *out = i;
  return true;
}

class Connection;

// A prepared statement lent by a connection; goes back to the connection's
// pool (reset, bindings cleared) when released or destroyed.
class Stmt {
 public:
  Stmt() = default;
  Stmt(Connection* conn, sqlite3_stmt* stmt, QString key) : conn_(conn), stmt_(stmt), key_(std::move(key)) {}
  Stmt(Stmt&& o) noexcept { *this = std::move(o); }
  Stmt& operator=(Stmt&& o) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { Release(); }

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  void Release();
  // Resets the statement for another run (bindings are to be given again).
  void Reset();
  // Steps once: true on a row, false at the end; raises on failure.
  bool Step();

 private:
  friend class Binder;
  Connection* conn_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  QString key_;
  std::vector<QByteArray> keep_;  // bytes of bound texts, kept until release
};

// Binds values to a statement (1-based); the bytes of texts stay with the
// statement until it is released.
class Binder {
 public:
  explicit Binder(Stmt& stmt) : stmt_(stmt.get()), keep_(&stmt.keep_) {}
  void Bind(int index, const Variant& value);

 private:
  sqlite3_stmt* stmt_;
  std::vector<QByteArray>* keep_;
};

// Something that holds statements or positions on a connection (a record
// set): told before the connection changes data and before it closes.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Told only while HeedsWrites(): a writer of many rows writes with
  // several record sets open, and most of them stand on nothing a write
  // disturbs.
  virtual void BeforeWrite() = 0;
  virtual void ConnectionClosing() = 0;
  bool HeedsWrites() const { return heedsWrites_; }

 protected:
  bool heedsWrites_ = true;
};

class Connection {
 public:
  // Opens (or, with `create`, creates) a database file; raises the layer's
  // errors (file missing, in use, not a database, ...).
  static std::shared_ptr<Connection> Open(const QString& path, bool exclusive, bool readOnly, bool create);
  ~Connection();

  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  void CheckOpen() const;  // raises ErrDbObjectInvalid when closed
  sqlite3* Handle() const { return db_; }
  const QString& Path() const { return path_; }
  // This connection's number among those the process opened (from 1).
  quint64 Serial() const { return serial_; }
  bool ReadOnly() const { return readOnly_; }
  bool Exclusive() const { return exclusive_; }

  // Statements: prepared once per text and kept.
  Stmt Prepare(const QString& sql);
  void ReturnToPool(sqlite3_stmt* stmt, const QString& key);
  // Runs a statement without result rows; returns the rows it changed.
  qint64 Run(const QString& sql, const std::vector<Variant>& args = {});
  // The first column of the first row (Null when there is none).
  Variant Scalar(const QString& sql, const std::vector<Variant>& args = {});

  // Tables.
  std::shared_ptr<const TableInfo> Table(const QString& name);  // null when there is none
  QStringList TableNames();
  void SchemaChanged();

  // Writes: every change of data first tells the cursors.
  void BeforeWrite();
  quint64 Generation() const { return generation_; }
  void Register(Cursor* c) { cursors_.push_back(c); }
  void Unregister(Cursor* c) {
    const auto it = std::find(cursors_.begin(), cursors_.end(), c);
    if (it == cursors_.end()) return;
    *it = cursors_.back();
    cursors_.pop_back();
  }

  // Transactions (nested ones as save points).
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  int TransactionDepth() const { return transactionDepth_; }

  // A writer of many transactions in a row (the import of many files):
  // meanwhile the log goes into the file once at the end (or every
  // kBulkLogBytes) instead of every thousand pages. Nested calls count; the
  // outermost end carries the log into the file and onto the disk, and
  // answers whether all of it went (false for the inner ends, or when
  // something still reading or a transaction still open held it back).
  void BeginBulkWrite();
  bool EndBulkWrite();

  // The layer's tables of its own (properties and saved queries).
  void EnsureSystemTables();
  bool HasSystemTables();

  // Jet SQL: translated once per text (and kind of use) and kept.
  std::shared_ptr<const jetsql::Translation> Translate(const QString& jetSql, bool addRowids = false);
  // Runs a translated action query with its parameter values (in the order
  // of the translation's parameters); returns the rows it changed (the rows
  // of the new table for SELECT ... INTO). Raises ErrDbCannotExecuteSelect
  // for a select query and ErrDbTooFewParameters when a value is missing.
  qint64 Execute(const jetsql::Translation& tr, const std::vector<Variant>& parameterValues);
  // Raises when the text is not a statement the layer can run on this
  // database (syntax, unknown tables, fields or functions): what a saved
  // query's text is checked for.
  void CheckSql(const QString& jetSql);
  // Binds parameter values (made fit for their declared types).
  static void BindParameters(Binder& binder, const jetsql::Translation& tr,
                             const std::vector<Variant>& parameterValues);

  // Raises the error of a failed SQLite call, or the error that one of the
  // dialect's functions raised during it.
  [[noreturn]] void Fail(int rc) const;

  qint64 recordsAffected = 0;  // of the last Database::Execute

 private:
  Connection() = default;
  void LoadTableNames();
  void EndTransactionLevel();

  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  QString path_;
  bool readOnly_ = false;
  bool exclusive_ = false;
  QHash<QString, std::vector<sqlite3_stmt*>> pool_;
  int pooled_ = 0;
  std::unordered_set<sqlite3_stmt*> all_;
  QHash<QString, QString> tableNames_;  // NameKey -> stored name
  bool tableNamesLoaded_ = false;
  QHash<QString, std::shared_ptr<const TableInfo>> tables_;
  QHash<QString, std::shared_ptr<const jetsql::Translation>> translations_[2];
  // Told of every write, row after row: kept side by side.
  std::vector<Cursor*> cursors_;
  quint64 generation_ = 0;
  quint64 serial_ = 0;
  int transactionDepth_ = 0;
  int bulkDepth_ = 0;
  bool bulkApplied_ = false;
  int systemTables_ = -1;  // unknown / 0 / 1
};

// The custom properties of the database or of one saved query, kept in the
// layer's table vt_sys_properties under an owner ("" the database, else the
// query's name key); without a connection (a temporary query) they are kept
// in memory.
class Properties {
 public:
  Properties(Connection* conn, QString owner) : conn_(conn), owner_(std::move(owner)) {}

  bool Has(const QString& name) const { return Find(name).has_value(); }
  DbType Type(const QString& name) const;                               // ErrDbPropertyNotFound when missing
  Variant Value(const QString& name) const;                             // ErrDbPropertyNotFound when missing
  void Create(const QString& name, DbType type, const Variant& value);  // ErrDbObjectExists when present
  void Set(const QString& name, const Variant& value);                  // keeps the type
  QStringList Names() const;
  void RemoveAll();

 private:
  struct Prop {
    QString name;
    DbType type;
    Variant value;
  };
  std::optional<Prop> Find(const QString& name) const;

  Connection* conn_;
  QString owner_;
  std::vector<Prop> memory_;
};

// Errors shared by the layer's objects.
[[noreturn]] void RaiseNothing();        // a handle that is "Nothing"
[[noreturn]] void RaiseObjectInvalid();  // a closed object
[[noreturn]] void RaiseNotInCollection(const QString& name);
[[noreturn]] void RaiseObjectExists(const QString& name);

// The error of a SQLite result code (with SQLite's message) as the layer
// reports it; `path` names the file for the errors of opening.
VbError SqliteError(int rc, const QString& message, const QString& path = QString());

}  // namespace vt::db
