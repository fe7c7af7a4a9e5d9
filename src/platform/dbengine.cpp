/*
 * Carries out the public calls on databases, workspaces and the engine by turning them into SQL
 * text or cursor openings on a db::Connection. Nearly all Database methods first pass through
 * conn(), which raises on an empty or closed handle. Table definitions become CREATE statements,
 * sources become a table cursor or a translated query, and saved queries are rows of
 * vt_sys_queries. Code that changes the schema ends with SchemaChanged(), so that the connection
 * does not go on with old table descriptions. A workspace only remembers the connections opened
 * through it and repeats transactions and closing on those still open.
 */
#include "platform/dbengine.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dbconnection.h"
#include "platform/dbcursor.h"
#include "platform/jetsql.h"
#include "platform/vberror.h"

namespace vt {

namespace {

// Writes a value as text for a DEFAULT clause, where no parameter can be bound. Quotes inside a
// text are doubled, so O'Brien becomes 'O''Brien'; kinds not listed become NULL.
QString SqlLiteral(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Integer: return QString::number(v.toInt64());
    case Variant::Type::Double:
    // 17 significant digits bring back the very same double: 0.1 is written as
    // 0.10000000000000001. A date goes in as its serial number.
    case Variant::Type::Date: return QString::number(v.toDouble(), 'g', 17);
    case Variant::Type::String: return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    default: return QStringLiteral("NULL");
  }
}

QString ColumnSql(const FieldDef& f, bool key, bool rowidKey) {
  const QString name = jetsql::CanonicalName(f.name);
  QString sql = db::QuoteName(name) + u' ' + db::DeclaredType(f.type, f.size);
  // The key clause belongs to the column itself here, and CreateTable then adds no PRIMARY KEY
  // clause of its own. Such a column gets no DEFAULT.
  if (rowidKey) return sql + QStringLiteral(" NOT NULL PRIMARY KEY");
  // SQLite lets Null into the columns of an ordinary primary key unless they are declared NOT
  // NULL, so key fields get it even when not marked required.
  if (key || f.required) sql += QStringLiteral(" NOT NULL");
  // A Boolean field holds No in a new row unless told otherwise.
  const Variant d = f.type == DbType::Boolean && f.defaultValue.isEmpty()
                        ? Variant(false)
                        : db::Coerce(f.defaultValue, f.type, f.size, name);
  // Without the clause SQLite fills in Null by itself, so a Null default needs no text.
  if (!d.isNull()) sql += QStringLiteral(" DEFAULT ") + SqlLiteral(d);
  return sql;
}

// The statement that makes a (non-primary) index of a table.
QString IndexSql(const QString& table, const IndexDef& ix) {
  QStringList cols;
  for (const QString& f : ix.fields) cols << db::QuoteName(jetsql::CanonicalName(f));
  // SQLite keeps index names in one space for the whole database, not per table. The table's name
  // goes in front, so index "Name" of "Orders" is stored as "Orders.Name" and another table may
  // have a "Name" too.
  return QStringLiteral("CREATE ") + (ix.unique ? QStringLiteral("UNIQUE ") : QString()) +
         QStringLiteral("INDEX ") + db::QuoteName(table + u'.' + jetsql::CanonicalName(ix.name)) +
         QStringLiteral(" ON ") + db::QuoteName(table) + QStringLiteral(" (") +
         cols.join(QStringLiteral(", ")) + u')';
}

// The name of a text that is a bare (or bracketed) name rather than SQL.
bool NameOfSource(const QString& source, QString* name) {
  const QString t = source.trimmed();
  // Brackets allow spaces: [My Table] gives My Table. Text with a second opening bracket, such as
  // [a].[b], is not taken as one name and fails the test for bare names below as well.
  if (t.size() > 2 && t.startsWith(u'[') && t.endsWith(u']') && t.count(u'[') == 1) {
    *name = t.mid(1, t.size() - 2);
    return true;
  }
  if (t.isEmpty()) return false;
  for (const QChar c : t) {
    // One of these characters makes the text SQL: "Orders" is a name, "SELECT * FROM Orders" is
    // not. On false, `name` is left as it was.
    if (c.isSpace() || c == u'(' || c == u';' || c == u'[') return false;
  }
  *name = t;
  return true;
}

// Held for the whole process and handed back by DBEngine's getters; Workspace::Open passes neither
// on to the connection.
QString g_systemDB, g_defaultUser;

}  // namespace

// ------------------------------------------------------------------ Database

std::shared_ptr<db::Connection> Database::conn() const {
  // The two failures differ: a handle never opened is "Nothing", a closed one is an invalid
  // object. The shared pointer returned keeps the connection alive while the caller works with it.
  if (!conn_) db::RaiseNothing();
  conn_->CheckOpen();
  return conn_;
}

bool Database::IsNothing() const { return !conn_; }

Database Database::OpenReader() const {
  const auto c = conn();
  Database out;
  // The result is then an empty handle, to be tested with IsNothing(): an exclusive connection
  // shares its file with no second one, and without a path there is no file to open again.
  if (c->Exclusive() || c->Path().isEmpty()) return out;
  // Opened past the workspace, so the workspace's transactions and its Close() do not reach this
  // connection.
  out.conn_ = db::Connection::Open(c->Path(), false, true, false);
  return out;
}

QString Database::Name() const { return conn()->Path(); }

WriteMark Database::Writes() const {
  const auto c = conn();
  // The change count covers rows written through this connection, while data_version moves when
  // another connection commits. Both compare only within one connection, which is why its serial
  // number goes along.
  return {c->Serial(), static_cast<qint64>(sqlite3_total_changes64(c->Handle())),
          c->Scalar(QStringLiteral("PRAGMA data_version")).toInt64()};
}

void Database::Close() {
  // Does not go through conn(), which would raise for an empty or already closed handle.
  if (conn_) conn_->Close();
}

void Database::ReleaseCache() {
  // Only the pages no statement holds: a record set open reads on.
  sqlite3_db_release_memory(conn()->Handle());
  // What SQLite gave back lies between the rows read: freed to the system
  // page by page.
  malloc_trim(0);
}

qint64 Database::Execute(const QString& sql, int /*options*/) {
  const auto c = conn();
  const auto tr = c->Translate(sql);
  // No parameter values are given, so a statement that needs some raises ErrDbTooFewParameters.
  // When Execute raises, the count of the previous run stays.
  c->recordsAffected = c->Execute(*tr, {});
  return c->recordsAffected;
}

qint64 Database::RecordsAffected() const { return conn()->recordsAffected; }

Recordset Database::OpenRecordset(const QString& source) {
  QString name;
  // Only the name of a table opens as Table; the name of a saved query and SQL text both go on as
  // a dynaset.
  if (NameOfSource(source, &name) && conn()->Table(name)) return OpenRecordset(source, RecordsetType::Table);
  return OpenRecordset(source, RecordsetType::Dynaset);
}

Recordset Database::OpenRecordset(const QString& source, RecordsetType type) {
  const auto c = conn();
  QString name;
  if (NameOfSource(source, &name)) {
    // Tables are looked up before saved queries, so a table wins over a query of the same name. A
    // text that passes for a name is never tried as SQL: if neither is found, it raises.
    if (const auto t = c->Table(name)) {
      if (type == RecordsetType::Table) return Recordset(db::OpenTableCursor(c, t));
      // The stored name is used, not the one typed. Row ids are requested for a dynaset only, here
      // and for SQL text below.
      const auto tr =
          c->Translate(QStringLiteral("SELECT * FROM [") + t->name + u']', type == RecordsetType::Dynaset);
      return Recordset(db::OpenQueryCursor(c, tr, {}, type, t->name));
    }
    if (HasQueryDef(name)) return QueryDefs(name).OpenRecordset(type);
    Raise(ErrDbTableNotFound,
          QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(name));
  }
  if (type == RecordsetType::Table) {
    Raise(ErrDbInvalidOperation,
          QStringLiteral("操作が無効です。SQL ステートメントはテーブルとして開けません。"));
  }
  const auto tr = c->Translate(source, type == RecordsetType::Dynaset);
  return Recordset(db::OpenQueryCursor(c, tr, {}, type, source));
}

// ------------------------------------------------------------------ saved queries

QueryDef Database::CreateQueryDef(const QString& name, const QString& sql) {
  const auto c = conn();
  // Checked before anything is stored, and for a query without a name too, which is returned
  // without being saved.
  c->CheckSql(sql);
  if (!name.isEmpty()) {
    if (HasQueryDef(name)) db::RaiseObjectExists(name);
    c->EnsureSystemTables();
    // Cursors must hear of the write before it happens, since they may hold statements or
    // positions that it disturbs.
    c->BeforeWrite();
    c->Run(QStringLiteral("INSERT INTO vt_sys_queries (key, name, sql) VALUES (?1, ?2, ?3)"),
           {Variant(jetsql::NameKey(name)), Variant(name), Variant(sql)});
  }
  return db::MakeQueryDef(c, name, sql);
}

QueryDef Database::QueryDefs(const QString& name) const {
  const auto c = conn();
  if (c->HasSystemTables()) {
    db::Stmt s = c->Prepare(QStringLiteral("SELECT name, sql FROM vt_sys_queries WHERE key = ?1"));
    db::Binder b(s);
    b.Bind(1, Variant(jetsql::NameKey(name)));
    if (s.Step()) {
      const QString stored = db::ReadColumn(s.get(), 0, DbType::Text).toString();
      const QString sql = db::ReadColumn(s.get(), 1, DbType::Text).toString();
      // Ends the read before the query object is made; a statement still standing on its row would
      // keep the read on the database open.
      s.Release();
      return db::MakeQueryDef(c, stored, sql);
    }
  }
  db::RaiseNotInCollection(name);
}

bool Database::HasQueryDef(const QString& name) const {
  const auto c = conn();
  // Asking creates nothing: a database without the layer's tables simply has no saved queries.
  if (!c->HasSystemTables()) return false;
  return c->Scalar(QStringLiteral("SELECT count(*) FROM vt_sys_queries WHERE key = ?1"),
                   {Variant(jetsql::NameKey(name))})
             .toInt64() > 0;
}

QStringList Database::QueryDefNames() const {
  const auto c = conn();
  QStringList names;
  if (!c->HasSystemTables()) return names;
  // SQLite gives new rows rising row ids, so the names come in the order in which the queries were
  // added.
  db::Stmt s = c->Prepare(QStringLiteral("SELECT name FROM vt_sys_queries ORDER BY rowid"));
  while (s.Step()) names << db::ReadColumn(s.get(), 0, DbType::Text).toString();
  return names;
}

void Database::DeleteQueryDef(const QString& name) {
  const auto c = conn();
  if (!HasQueryDef(name)) db::RaiseNotInCollection(name);
  // The query and its properties go together or not at all. Properties left behind under the key
  // would turn up again on a later query of the same name.
  c->BeginTrans();
  try {
    const QString key = jetsql::NameKey(name);
    db::Properties(c.get(), key).RemoveAll();
    c->Run(QStringLiteral("DELETE FROM vt_sys_queries WHERE key = ?1"), {Variant(key)});
    c->CommitTrans();
  } catch (...) {
    c->Rollback();
    throw;
  }
}

// ------------------------------------------------------------------ tables

QStringList Database::TableNames() const { return conn()->TableNames(); }

bool Database::HasTable(const QString& name) const {
  const auto t = conn()->Table(name);
  // Hides the tables of the layer and of SQLite. DeleteTable relies on this test, so it refuses to
  // drop them; TableDefs and HasField look names up without it.
  return t && !t->name.startsWith(u"vt_sys_") && !t->name.startsWith(u"sqlite_");
}

bool Database::HasField(const QString& table, const QString& field) const {
  const auto t = conn()->Table(table);
  return t && t->Column(field) >= 0;
}

TableDef Database::TableDefs(const QString& name) const {
  const auto t = conn()->Table(name);
  if (!t) db::RaiseNotInCollection(name);
  TableDef def;
  def.name = t->name;
  for (const db::ColumnInfo& c : t->columns) {
    FieldDef f;
    f.name = c.name;
    f.type = c.type;
    f.size = c.size;
    f.required = c.notNull;
    // A field without a default keeps an Empty defaultValue rather than a Null one.
    if (!c.defaultValue.isNull()) f.defaultValue = c.defaultValue;
    def.fields.push_back(f);
  }
  for (const db::IndexInfo& i : t->indexes) {
    IndexDef ix;
    ix.name = i.name;
    ix.primary = i.primary;
    ix.unique = i.unique;
    // Indexes hold column positions, turned back into names here. The primary key comes out as an
    // index marked primary, which is where CreateTable looks for it.
    for (int c : i.columns) ix.fields << t->columns[static_cast<size_t>(c)].name;
    def.indexes.push_back(ix);
  }
  return def;
}

void Database::CreateTable(const TableDef& def) {
  const auto c = conn();
  const QString table = jetsql::CanonicalName(def.name);
  QStringList keyFields;
  for (const IndexDef& ix : def.indexes) {
    if (ix.primary) keyFields = ix.fields;
  }
  QStringList keyKeys;
  for (const QString& k : keyFields) keyKeys << jetsql::NameKey(k);
  // A key of exactly one Long field is declared on its column. Any other key, such as one Text
  // field or two Long fields, becomes a PRIMARY KEY clause after the columns, in the order of the
  // index's fields.
  bool rowidKey = false;
  if (keyFields.size() == 1) {
    for (const FieldDef& f : def.fields) {
      if (jetsql::NameKey(f.name) == keyKeys.front() && f.type == DbType::Long) rowidKey = true;
    }
  }
  QStringList parts;
  for (const FieldDef& f : def.fields) {
    const bool key = keyKeys.contains(jetsql::NameKey(f.name));
    parts << ColumnSql(f, key, key && rowidKey);
  }
  if (!keyFields.isEmpty() && !rowidKey) {
    QStringList cols;
    for (const QString& k : keyFields) cols << db::QuoteName(jetsql::CanonicalName(k));
    parts << QStringLiteral("PRIMARY KEY (") + cols.join(QStringLiteral(", ")) + u')';
  }
  // SQLite can roll back CREATE statements, so a failing index takes the new table with it and no
  // half-made table stays.
  c->BeginTrans();
  try {
    c->Run(QStringLiteral("CREATE TABLE ") + db::QuoteName(table) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + u')');
    for (const IndexDef& ix : def.indexes) {
      if (!ix.primary) c->Run(IndexSql(table, ix));
    }
    c->CommitTrans();
  } catch (...) {
    c->Rollback();
    // Needed after the rollback too: table descriptions loaded during the attempt would describe
    // something that no longer exists.
    c->SchemaChanged();
    throw;
  }
  c->SchemaChanged();
}

void Database::CreateIndex(const QString& table, const IndexDef& index) {
  const auto c = conn();
  const auto t = c->Table(table);
  if (!t) db::RaiseNotInCollection(table);
  for (const db::IndexInfo& i : t->indexes) {
    // Compared by the layer's rules for names, against the names without the table prefix, so that
    // a duplicate raises the layer's own error before SQLite sees the statement.
    if (jetsql::SameName(i.name, index.name)) db::RaiseObjectExists(index.name);
  }
  c->BeforeWrite();
  try {
    c->Run(IndexSql(t->name, index));
  } catch (...) {
    c->SchemaChanged();
    throw;
  }
  c->SchemaChanged();
}

void Database::AppendField(const QString& table, const FieldDef& field) {
  const auto c = conn();
  const auto t = c->Table(table);
  if (!t) db::RaiseNotInCollection(table);
  if (t->Column(field.name) >= 0) db::RaiseObjectExists(field.name);
  c->BeforeWrite();
  // Both key flags are false because SQLite cannot add a primary key column to an existing table.
  // On a table with rows it also refuses a NOT NULL column without a default, so a required field
  // needs one there.
  c->Run(QStringLiteral("ALTER TABLE ") + db::QuoteName(t->name) + QStringLiteral(" ADD COLUMN ") +
         ColumnSql(field, false, false));
  c->SchemaChanged();
}

void Database::DeleteTable(const QString& name) {
  const auto c = conn();
  if (!HasTable(name)) db::RaiseNotInCollection(name);
  const auto t = c->Table(name);
  c->BeforeWrite();
  c->Run(QStringLiteral("DROP TABLE ") + db::QuoteName(t->name));
  c->SchemaChanged();
}

// ------------------------------------------------------------------ properties

bool Database::HasProperty(const QString& name) const {
  // The temporary shared pointer from conn() lives until the end of the statement, so the bare
  // pointer is valid for the whole call. The same holds for the property methods below.
  return db::Properties(conn().get(), QString()).Has(name);
}
DbType Database::PropertyType(const QString& name) const {
  return db::Properties(conn().get(), QString()).Type(name);
}
Variant Database::Property(const QString& name) const {
  return db::Properties(conn().get(), QString()).Value(name);
}
void Database::CreateProperty(const QString& name, DbType type, const Variant& value) {
  db::Properties(conn().get(), QString()).Create(name, type, value);
}
void Database::SetProperty(const QString& name, const Variant& value) {
  db::Properties(conn().get(), QString()).Set(name, value);
}
QStringList Database::PropertyNames() const { return db::Properties(conn().get(), QString()).Names(); }

void Database::BeginTrans() { conn()->BeginTrans(); }
void Database::CommitTrans() { conn()->CommitTrans(); }
void Database::Rollback() { conn()->Rollback(); }
void Database::BeginBulkWrite() { conn()->BeginBulkWrite(); }
bool Database::EndBulkWrite() {
  // Also after the database was closed: there is nothing left to carry.
  return conn_ && conn_->IsOpen() && conn_->EndBulkWrite();
}

namespace {

// SQLite's own number: positive counts pages, negative counts KiB, so -2000 means 2000 KiB. 0 when
// it cannot be read.
qint64 CacheSetting(sqlite3* db) {
  qint64 out = 0;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    out = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return out;
}

void SetCacheSetting(sqlite3* db, qint64 setting) {
  const QByteArray sql = "PRAGMA cache_size=" + QByteArray::number(setting);
  sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

CacheLimit::CacheLimit(Database db, int kib) : db_(std::move(db)) {
  sqlite3* h = db_.conn()->Handle();
  // Read before the limit is set, in SQLite's own form, so that the destructor can put it back
  // whether it was pages or KiB. The limit itself is at least 1 KiB: a negative `kib` would
  // otherwise turn into a count of pages.
  before_ = CacheSetting(h);
  // Lowered, the cache gives back at once what is over the limit.
  SetCacheSetting(h, -std::max(1, kib));
}

CacheLimit::~CacheLimit() {
  // A database closed meanwhile has nothing to restore.
  if (db_.IsNothing() || !db_.conn_->IsOpen()) return;
  SetCacheSetting(db_.conn_->Handle(), before_);
  // Goes through conn(), which raises on a closed database; the test above keeps that from
  // happening inside a destructor.
  db_.ReleaseCache();
}

BulkWrite::BulkWrite(Database db) : db_(std::move(db)) { db_.BeginBulkWrite(); }
BulkWrite::~BulkWrite() {
  try {
    End();
  } catch (...) {
    // Ending raises nothing worth more than the work it ends.
  }
}
bool BulkWrite::End() {
  if (ended_) return false;
  // Set before the call, so that the destructor does not end it again if EndBulkWrite raises. Bulk
  // writes are counted, and a second end would close one that belongs to an outer writer.
  ended_ = true;
  return db_.EndBulkWrite();
}

// ------------------------------------------------------------------ Workspace

struct Workspace::State {
  // Weak, so the workspace keeps no database open once its last handle is gone.
  std::vector<std::weak_ptr<db::Connection>> databases;

  // Gives the connections still open, in the order they were opened, and drops the others from the
  // list. The shared pointers returned keep each one alive while the caller goes through them.
  std::vector<std::shared_ptr<db::Connection>> Open() {
    std::vector<std::shared_ptr<db::Connection>> out;
    std::vector<std::weak_ptr<db::Connection>> keep;
    for (const auto& w : databases) {
      if (auto c = w.lock(); c && c->IsOpen()) {
        out.push_back(c);
        keep.push_back(w);
      }
    }
    databases = std::move(keep);
    return out;
  }
};

Workspace DefaultWorkspace() {
  // Made at the first call and then kept; the copies returned share one state, so all of them see
  // the same open databases.
  static Workspace ws = [] {
    Workspace w;
    w.state_ = std::make_shared<Workspace::State>();
    return w;
  }();
  return ws;
}

Database Workspace::Open(const QString& name, bool exclusive, bool readOnly, bool create) {
  if (!state_) db::RaiseNothing();
  Database db;
  db.conn_ = db::Connection::Open(name, exclusive, readOnly, create);
  // Called only to clear closed databases from the list, which would otherwise grow with each
  // opening; the result is not needed.
  state_->Open();
  state_->databases.push_back(db.conn_);
  return db;
}

Database Workspace::OpenDatabase(const QString& name, bool exclusive, bool readOnly,
                                 const QString& /*connect*/) {
  return Open(name, exclusive, readOnly, false);
}

Database Workspace::CreateDatabase(const QString& name, const QString& /*locale*/) {
  return Open(name, true, false, true);
}

void Workspace::ForEachOpen(void (db::Connection::*fn)()) {
  if (!state_) db::RaiseNothing();
  // One database after the other, not as a unit: if one raises, the loop ends there, with those
  // before it already done.
  for (const auto& c : state_->Open()) (c.get()->*fn)();
}

void Workspace::BeginTrans() { ForEachOpen(&db::Connection::BeginTrans); }
void Workspace::CommitTrans() { ForEachOpen(&db::Connection::CommitTrans); }
void Workspace::Rollback() { ForEachOpen(&db::Connection::Rollback); }
void Workspace::Close() {
  // An empty workspace has nothing to close, whereas the transaction calls raise on it.
  if (state_) ForEachOpen(&db::Connection::Close);
}

// ------------------------------------------------------------------ DBEngine

Workspace DBEngine::Workspaces(int index) {
  if (index != 0) db::RaiseNotInCollection(QString::number(index));
  return DefaultWorkspace();
}

void DBEngine::SetSystemDB(const QString& path) { g_systemDB = path; }
QString DBEngine::SystemDB() { return g_systemDB; }
void DBEngine::SetDefaultUser(const QString& user) { g_defaultUser = user; }
QString DBEngine::DefaultUser() { return g_defaultUser; }
void DBEngine::SetDefaultPassword(const QString& /*password*/) {}

namespace {

void RemoveDatabaseFiles(const QString& path) {
  // The side files go too: SQLite could take a leftover log or journal for that of a new database
  // under the same name. Files that are not there are passed over.
  for (const QString& suffix :
       {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
    QFile::remove(path + suffix);
  }
}

bool Sync(const QString& path, int flags) {
  // Serves files and directories alike; the caller adds O_DIRECTORY for the latter.
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool g_failBeforeRename = false;

}  // namespace

void DBEngine::CompactDatabase(const QString& source, const QString& destination, const QString& /*locale*/,
                               int /*options*/, const QString& /*connect*/) {
  // Stands outside the try block on purpose: the handler deletes the destination, which must not
  // happen to a file that was there before.
  if (QFileInfo::exists(destination)) {
    Raise(ErrDbDatabaseExists, QStringLiteral("データベース '%1' は既に存在します。").arg(destination));
  }
  try {
    auto c = db::Connection::Open(source, true, false, false);
    // Writes a compact copy to the new file and leaves the source as it is.
    c->Run(QStringLiteral("VACUUM INTO ?1"), {Variant(destination)});
    c->Close();
  } catch (...) {
    RemoveDatabaseFiles(destination);
    throw;
  }
}

void CompactDatabaseInPlace(const QString& path, const QString& workPath) {
  // A file left by an interrupted run would make CompactDatabase raise ErrDbDatabaseExists.
  // Whatever bears this name is deleted, so `workPath` must never name something worth keeping.
  RemoveDatabaseFiles(workPath);
  try {
    DBEngine::CompactDatabase(path, workPath);
    {
      // The work file must open and read whole before it may replace the database.
      auto c = db::Connection::Open(workPath, true, false, false);
      const QString check = c->Scalar(QStringLiteral("PRAGMA quick_check")).toString();
      // Closed before the answer is judged, so that the handler deletes files no connection holds
      // any more.
      c->Close();
      if (check != u"ok") {
        Raise(ErrDbUnrecognizedFormat,
              QStringLiteral("データベースの形式 '%1' を認識できません。").arg(workPath));
      }
    }
    // The contents must be on disk before the rename; otherwise a power failure could leave the
    // database's name on a file that was not fully written.
    if (!Sync(workPath, O_RDONLY)) {
      Raise(ErrDbIo, QStringLiteral("ディスクまたはネットワークのエラーです。\r\n'%1'").arg(workPath));
    }
    if (g_failBeforeRename) {
      // Works for one call only, so the next compaction runs through.
      g_failBeforeRename = false;
      Raise(ErrDbDiskFull, QStringLiteral("ディスクの空き領域が不足しています。"));
    }
    // Replaces the old file in one step: until it succeeds, `path` is still the old database, so
    // each failure before it costs only the work file. Both paths must be on the same file system.
    if (::rename(QFile::encodeName(workPath).constData(), QFile::encodeName(path).constData()) != 0) {
      Raise(ErrDbIo, QStringLiteral("ディスクまたはネットワークのエラーです。\r\n%1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
  } catch (...) {
    RemoveDatabaseFiles(workPath);
    throw;
  }
  // The result is not looked at, since the database has already been replaced by then.
  Sync(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);  // the new name on disk
}

void SetCompactFailBeforeRenameForTest(bool fail) { g_failBeforeRename = fail; }

}  // namespace vt
