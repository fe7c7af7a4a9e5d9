#include "platform/dbconnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>

#include "platform/dayserial.h"
#include "platform/jetfunctions.h"
#include "platform/jetsql.h"
#include "platform/vberror.h"

namespace vt::db {

// ---------------------------------------------------------------- tables

int TableInfo::Column(const QString& name) const {
  const auto it = columnByKey.constFind(jetsql::NameKey(name));
  return it == columnByKey.constEnd() ? -1 : *it;
}

const IndexInfo* TableInfo::Index(const QString& name) const {
  const QString key = jetsql::NameKey(name);
  for (const IndexInfo& i : indexes) {
    if (jetsql::NameKey(i.name) == key) return &i;
  }
  return nullptr;
}

const IndexInfo* TableInfo::PrimaryKey() const {
  for (const IndexInfo& i : indexes) {
    if (i.primary) return &i;
  }
  return nullptr;
}

QString DeclaredType(DbType type, int size) {
  switch (type) {
    case DbType::Boolean: return QStringLiteral("BOOLEAN");
    case DbType::Byte: return QStringLiteral("TINYINT");
    case DbType::Integer: return QStringLiteral("SMALLINT");
    case DbType::Long: return QStringLiteral("INTEGER");
    case DbType::Currency: return QStringLiteral("CURRENCY");
    case DbType::Single: return QStringLiteral("FLOAT");
    case DbType::Double: return QStringLiteral("DOUBLE");
    case DbType::Date: return QStringLiteral("DATETIME");
    case DbType::Text: return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("VARCHAR");
    case DbType::Memo: return QStringLiteral("LONGTEXT");
    case DbType::Binary:
    case DbType::LongBinary: return QStringLiteral("BLOB");
    case DbType::Variant: return QString();
  }
  return QString();
}

DbType TypeOfDeclaration(const QString& declared, int* size) {
  static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)\s*\))?\s*$)"));
  const auto m = re.match(declared);
  const QString base = m.hasMatch() ? m.captured(1).toUpper() : declared.toUpper();
  if (size) *size = m.hasMatch() ? m.captured(2).toInt() : 0;
  if (base == u"BOOLEAN") return DbType::Boolean;
  if (base == u"TINYINT") return DbType::Byte;
  if (base == u"SMALLINT") return DbType::Integer;
  if (base == u"INTEGER" || base == u"INT" || base == u"BIGINT") return DbType::Long;
  if (base == u"CURRENCY") return DbType::Currency;
  if (base == u"FLOAT") return DbType::Single;
  if (base == u"DOUBLE" || base == u"REAL" || base == u"NUM") return DbType::Double;
  if (base == u"DATETIME") return DbType::Date;
  if (base == u"VARCHAR") return DbType::Text;
  if (base == u"LONGTEXT" || base == u"TEXT") return DbType::Memo;
  if (base == u"BLOB") return DbType::LongBinary;
  return DbType::Variant;
}

// ---------------------------------------------------------------- values

Variant ReadColumn(sqlite3_stmt* stmt, int column, DbType type) {
  Variant v;
  ReadColumnInto(stmt, column, type, v);
  return v;
}

void ReadColumnInto(sqlite3_stmt* stmt, int column, DbType type, Variant& out) {
  // A whole number, a real and Null, the most of the values read, are
  // stored as Variant's constructors store them; the rest are made.
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const qint64 v = sqlite3_column_int64(stmt, column);
      switch (type) {
        case DbType::Boolean: out = Variant(v != 0); return;
        case DbType::Date: out = Variant::Date(static_cast<double>(v)); return;
        case DbType::Single:
        case DbType::Double:
        case DbType::Currency: VariantAccess::Set(out, static_cast<double>(v)); return;
        default: VariantAccess::Set(out, v); return;
      }
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(stmt, column);
      switch (type) {
        case DbType::Boolean: out = Variant(d != 0); return;
        case DbType::Date: out = Variant::Date(d); return;
        default: VariantAccess::Set(out, d); return;
      }
    }
    case SQLITE_TEXT:
      out = Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                      sqlite3_column_bytes(stmt, column)));
      return;
    case SQLITE_BLOB:
      out = Variant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                               sqlite3_column_bytes(stmt, column)));
      return;
    default: VariantAccess::Set(out, vt::null); return;
  }
}

void RaiseOverflow(const QString& name) {
  Raise(ErrDbNumericOverflow, QStringLiteral("フィールド '%1' の値が範囲を超えています。").arg(name));
}

namespace {

// The journal a save point keeps in memory in one piece (see
// BeginBulkWrite): 4096 pages of 4 KB, more than an import's file changes
// in a database of many years, and under the size from which the C library
// maps each allocation anew.
constexpr int kSavePointJournalBytes = 16 * 1024 * 1024;

qint64 WholeNumber(const Variant& v, const QString& name) {
  try {
    return v.toInt64();
  } catch (const VbError& e) {
    if (e.Number() == ErrOverflow) RaiseOverflow(name);
    Raise(ErrDbConversion, QStringLiteral("フィールド '%1' のデータ型の変換エラーです。").arg(name));
  }
}

double Number(const Variant& v, const QString& name) {
  try {
    return v.toDouble();
  } catch (const VbError&) {
    Raise(ErrDbConversion, QStringLiteral("フィールド '%1' のデータ型の変換エラーです。").arg(name));
  }
}

}  // namespace

Variant Coerce(const Variant& value, DbType type, int size, const QString& name) {
  if (const qint64* i = VariantAccess::GetIf<qint64>(value)) {
    // The common case of whole numbers, without the general conversions.
    qint64 x = 0;
    if (WholeNumberFor(type, *i, name, &x)) return Variant(x);
  }
  if (value.isNull() || value.isEmpty()) return Variant(vt::null);
  switch (type) {
    case DbType::Boolean: return Variant(Number(value, name) != 0);
    case DbType::Byte:
    case DbType::Integer:
    case DbType::Long: {
      const qint64 x = WholeNumber(value, name);
      const qint64 lo = type == DbType::Byte ? 0 : type == DbType::Integer ? -32768 : -2147483648LL;
      const qint64 hi = type == DbType::Byte ? 255 : type == DbType::Integer ? 32767 : 2147483647LL;
      if (x < lo || x > hi) RaiseOverflow(name);
      return Variant(x);
    }
    case DbType::Currency: return Variant(std::nearbyint(Number(value, name) * 10000) / 10000);
    case DbType::Single: {
      const double d = Number(value, name);
      if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) RaiseOverflow(name);
      return Variant(static_cast<double>(static_cast<float>(d)));
    }
    case DbType::Double: return Variant(Number(value, name));
    case DbType::Date: {
      if (value.type() == Variant::Type::String) {
        double s = 0;
        if (ParseDate(value.toString(), &s)) return Variant::Date(s);
        Raise(ErrDbConversion, QStringLiteral("フィールド '%1' のデータ型の変換エラーです。").arg(name));
      }
      return Variant::Date(Number(value, name));
    }
    case DbType::Text:
    case DbType::Memo: {
      QString s = value.toString();
      if (size > 0 && s.size() > size) {
        Raise(ErrDbFieldTooSmall,
              QStringLiteral("フィールド '%1' が小さすぎて、追加しようとしたデータを格納できません。")
                  .arg(name));
      }
      return Variant(std::move(s));
    }
    case DbType::Binary:
    case DbType::LongBinary: return Variant(value.toBytes());
    case DbType::Variant: return value;
  }
  return value;
}

void Binder::Bind(int index, const Variant& v) {
  if (const qint64* i = VariantAccess::GetIf<qint64>(v)) {
    sqlite3_bind_int64(stmt_, index, *i);
    return;
  }
  switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null: sqlite3_bind_null(stmt_, index); break;
    case Variant::Type::Integer: sqlite3_bind_int64(stmt_, index, v.toInt64()); break;
    case Variant::Type::Double:
    case Variant::Type::Date: sqlite3_bind_double(stmt_, index, v.toDouble()); break;
    case Variant::Type::String:
      keep_->push_back(v.toString().toUtf8());
      sqlite3_bind_text(stmt_, index, keep_->back().constData(), static_cast<int>(keep_->back().size()),
                        SQLITE_STATIC);
      break;
    case Variant::Type::Bytes:
      keep_->push_back(v.toBytes());
      sqlite3_bind_blob(stmt_, index, keep_->back().constData(), static_cast<int>(keep_->back().size()),
                        SQLITE_STATIC);
      break;
  }
}

// ---------------------------------------------------------------- errors

VbError SqliteError(int rc, const QString& message, const QString& path) {
  const int primary = rc & 0xFF;
  const QString file = path.isEmpty() ? QString() : QStringLiteral("'%1' ").arg(path);
  switch (rc) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
      return VbError(ErrDbDuplicateKey,
                     QStringLiteral("インデックス、主キー、またはリレーションシップで値が重複しているため、"
                                    "テーブルを変更できませんでした。"));
    case SQLITE_CONSTRAINT_NOTNULL: {
      QString field = message.section(u':', 1).trimmed();
      field = field.section(u'.', -1);
      return VbError(ErrDbNullNotAllowed,
                     QStringLiteral("フィールド '%1' には Null 値を入れることはできません。").arg(field));
    }
    default: break;
  }
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return VbError(
          path.isEmpty() ? ErrDbLocked : ErrDbInUse,
          path.isEmpty()
              ? QStringLiteral("データベースがロックされているため、更新できませんでした。")
              : QStringLiteral("ファイル %1は既に使用されているため、使用できませんでした。").arg(file));
    case SQLITE_READONLY:
      return VbError(ErrDbReadOnly,
                     QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return VbError(ErrDbUnrecognizedFormat,
                     QStringLiteral("データベースの形式 %1を認識できません。").arg(file));
    case SQLITE_FULL: return VbError(ErrDbDiskFull, QStringLiteral("ディスクの空き領域が不足しています。"));
    case SQLITE_IOERR: return VbError(ErrDbIo, QStringLiteral("ディスクまたはネットワークのエラーです。"));
    case SQLITE_CANTOPEN:
      return VbError(ErrDbCannotOpen, QStringLiteral("ファイル %1を開けません。").arg(file));
    case SQLITE_NOMEM: return VbError(ErrOutOfMemory, QStringLiteral("メモリが不足しています。"));
    case SQLITE_CONSTRAINT:
      return VbError(
          ErrDbEngine,
          QStringLiteral("制約に違反するため、テーブルを変更できませんでした。\r\n(%1)").arg(message));
    case SQLITE_ERROR:
      if (message.startsWith(u"no such table: ")) {
        return VbError(
            ErrDbTableNotFound,
            QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(message.mid(15)));
      }
      if (message.startsWith(u"no such column: ")) {
        return VbError(
            ErrDbUnknownName,
            QStringLiteral("'%1' は有効なフィールド名または式として認識できません。").arg(message.mid(16)));
      }
      if (message.startsWith(u"table ") && message.endsWith(u" already exists")) {
        return VbError(
            ErrDbTableExists,
            QStringLiteral("テーブル %1は既に存在します。").arg(message.mid(6, message.size() - 21) + u' '));
      }
      break;
    default: break;
  }
  return VbError(ErrDbEngine, QStringLiteral("データベース エンジンのエラーです。\r\n(%1)").arg(message));
}

void Connection::Fail(int rc) const {
  if (auto fe = jetsql::TakeFunctionError()) throw *fe;
  const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
  const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
  throw SqliteError(code, message);
}

// ---------------------------------------------------------------- statements

Stmt& Stmt::operator=(Stmt&& o) noexcept {
  if (this != &o) {
    Release();
    conn_ = o.conn_;
    stmt_ = o.stmt_;
    key_ = std::move(o.key_);
    keep_ = std::move(o.keep_);
    o.conn_ = nullptr;
    o.stmt_ = nullptr;
  }
  return *this;
}

void Stmt::Release() {
  if (stmt_ && conn_) conn_->ReturnToPool(stmt_, key_);
  stmt_ = nullptr;
  conn_ = nullptr;
  keep_.clear();
}

void Stmt::Reset() {
  if (stmt_) sqlite3_reset(stmt_);
  keep_.clear();
}

bool Stmt::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = sqlite3_db_handle(stmt_);
  const int code = sqlite3_extended_errcode(db);
  const QString message = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_reset(stmt_);
  if (auto fe = jetsql::TakeFunctionError()) throw *fe;
  throw SqliteError(code != SQLITE_OK ? code : rc, message);
}

Stmt Connection::Prepare(const QString& sql) {
  CheckOpen();
  auto it = pool_.find(sql);
  if (it != pool_.end() && !it->empty()) {
    sqlite3_stmt* s = it->back();
    it->pop_back();
    --pooled_;
    return Stmt(this, s, sql);
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                                    SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    if (s) sqlite3_finalize(s);
    Fail(rc);
  }
  all_.insert(s);
  return Stmt(this, s, sql);
}

void Connection::ReturnToPool(sqlite3_stmt* s, const QString& key) {
  if (!db_ || !all_.contains(s)) return;  // finalized by Close
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  // A few of each text are kept, and not too many texts: SQL made on the
  // fly (with its values written in) is not worth keeping for long.
  if (pooled_ >= 400) {
    for (auto& list : pool_) {
      for (sqlite3_stmt* p : list) {
        all_.erase(p);
        sqlite3_finalize(p);
      }
    }
    pool_.clear();
    pooled_ = 0;
  }
  auto& free = pool_[key];
  if (free.size() < 4) {
    free.push_back(s);
    ++pooled_;
  } else {
    all_.erase(s);
    sqlite3_finalize(s);
  }
}

qint64 Connection::Run(const QString& sql, const std::vector<Variant>& args) {
  Stmt s = Prepare(sql);
  Binder b(s);
  for (size_t i = 0; i < args.size(); ++i) b.Bind(static_cast<int>(i) + 1, args[i]);
  while (s.Step()) {
  }
  return sqlite3_changes64(db_);
}

Variant Connection::Scalar(const QString& sql, const std::vector<Variant>& args) {
  Stmt s = Prepare(sql);
  Binder b(s);
  for (size_t i = 0; i < args.size(); ++i) b.Bind(static_cast<int>(i) + 1, args[i]);
  if (!s.Step()) return Variant(vt::null);
  return ReadColumn(s.get(), 0, DbType::Variant);
}

// ---------------------------------------------------------------- opening

std::shared_ptr<Connection> Connection::Open(const QString& path, bool exclusive, bool readOnly,
                                             bool create) {
  // SQLite's count of the memory it uses takes one lock of the whole
  // process on every allocation, which makes threads reading at once
  // (ScanParts) wait for each other; nothing reads that count.
  static std::once_flag configured;
  std::call_once(configured, [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // The journal of a save point, where temporary storage is in files,
    // stays in memory in one piece up to this size (see BeginBulkWrite).
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kSavePointJournalBytes);
  });
  const QFileInfo info(path);
  if (create) {
    if (info.exists())
      Raise(ErrDbDatabaseExists, QStringLiteral("データベース '%1' は既に存在します。").arg(path));
  } else if (!info.exists() || info.isDir()) {
    Raise(ErrDbFileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(path));
  }

  static std::atomic<quint64> opened{0};
  std::shared_ptr<Connection> c(new Connection());
  c->serial_ = ++opened;
  c->path_ = path;
  c->readOnly_ = readOnly;
  c->exclusive_ = exclusive;

  // The file is locked for this handle before SQLite touches it, so that a
  // second process (or a second handle of this one) is refused at once.
  const QByteArray native = QFile::encodeName(path);
  const int flags = O_CLOEXEC | O_RDWR | (create ? (O_CREAT | O_EXCL) : 0);
  c->lockFd_ = ::open(native.constData(), flags, 0644);
  if (c->lockFd_ < 0) {
    if (errno == EEXIST)
      Raise(ErrDbDatabaseExists, QStringLiteral("データベース '%1' は既に存在します。").arg(path));
    Raise(ErrDbCannotOpen, QStringLiteral("ファイル '%1' を開けません。\r\n%2")
                               .arg(path, errno == EACCES || errno == EROFS
                                              ? QStringLiteral("ファイルに書き込むことができません。")
                                              : QString::fromLocal8Bit(strerror(errno))));
  }
  if (::flock(c->lockFd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(c->lockFd_);
    c->lockFd_ = -1;
    Raise(ErrDbInUse,
          QStringLiteral("ファイル '%1' は既に使用されているため、使用できませんでした。").arg(path));
  }

  // A read-only handle is a read-write one that refuses changes (query_only):
  // SQLite's own read-only handles cannot open a file that keeps a
  // write-ahead log.
  const int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(native.constData(), &c->db_, openFlags, nullptr);
  auto failOpen = [&](int code) {
    const QString message = c->db_ ? QString::fromUtf8(sqlite3_errmsg(c->db_)) : QString();
    const int ext = c->db_ ? sqlite3_extended_errcode(c->db_) : code;
    VbError e = SqliteError(ext != SQLITE_OK ? ext : code, message, path);
    c->Close();
    if (create) QFile::remove(path);
    throw e;
  };
  if (rc != SQLITE_OK) failOpen(rc);
  sqlite3_extended_result_codes(c->db_, 1);
  // A double-quoted name that is no column must not turn into a text.
  sqlite3_db_config(c->db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(c->db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

  // Exclusive handles keep SQLite's own lock for as long as they are open
  // (the write-ahead log then lives in memory, with no shared-memory file).
  // WAL with synchronous=NORMAL: a commit is atomic and a crash or power
  // loss at any moment leaves the file consistent (at worst without the
  // last commits); checkpoints are synced.
  QStringList pragmas;
  if (exclusive) pragmas << QStringLiteral("PRAGMA locking_mode=EXCLUSIVE");
  pragmas << QStringLiteral("PRAGMA journal_mode=WAL");
  pragmas << QStringLiteral("PRAGMA synchronous=NORMAL") << QStringLiteral("PRAGMA cache_size=-65536")
          << QStringLiteral("PRAGMA temp_store=MEMORY") << QStringLiteral("PRAGMA foreign_keys=OFF");
  // A page freed goes to the free list as it is, not overwritten with zeros
  // first (the distribution's SQLite zeroes it by default): a row deleted
  // with a long value (the history kept, some megabytes) would otherwise
  // write every page of it once more, to the log and at the checkpoint.
  pragmas << QStringLiteral("PRAGMA secure_delete=OFF");
  // The handle reads its pages into its own cache, not through a mapping of
  // the file: a page first touched through a mapping costs a page fault,
  // dearer than the read of it on a virtual machine, and the handle's
  // reads are mostly seeks of a few pages each (a day's racers, the
  // history kept, the rows an import writes beside). The readers of big
  // parts of the file at once (ScanParts) map it, reading it through.
  if (exclusive) pragmas << QStringLiteral("BEGIN EXCLUSIVE") << QStringLiteral("COMMIT");
  if (readOnly) pragmas << QStringLiteral("PRAGMA query_only=1");
  for (const QString& p : pragmas) {
    rc = sqlite3_exec(c->db_, p.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) failOpen(rc);
  }
  if (sqlite3_db_readonly(c->db_, "main") == 1) {
    c->Close();
    Raise(ErrDbCannotOpen,
          QStringLiteral("ファイル '%1' を開けません。\r\nファイルに書き込むことができません。").arg(path));
  }
  jetsql::RegisterFunctions(c->db_);
  if (create) c->EnsureSystemTables();
  return c;
}

Connection::~Connection() { Close(); }

void Connection::CheckOpen() const {
  if (!db_) RaiseObjectInvalid();
}

void RaiseNothing() {
  Raise(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
}
void RaiseObjectInvalid() {
  Raise(ErrDbObjectInvalid, QStringLiteral("オブジェクトが無効か、設定されていません。"));
}
void RaiseNotInCollection(const QString& name) {
  Raise(ErrDbNotInCollection,
        QStringLiteral("要求された名前または序数は、このコレクションにありません。\r\n(%1)").arg(name));
}
void RaiseObjectExists(const QString& name) {
  Raise(ErrDbObjectExists, QStringLiteral("オブジェクト '%1' は既に存在します。").arg(name));
}

void Connection::Close() {
  if (db_) {
    const auto cursors = cursors_;
    for (Cursor* c : cursors) c->ConnectionClosing();
    cursors_.clear();
    for (sqlite3_stmt* s : all_) sqlite3_finalize(s);
    all_.clear();
    pool_.clear();
    pooled_ = 0;
    if (transactionDepth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    transactionDepth_ = 0;
    bulkDepth_ = 0;
    bulkApplied_ = false;
    sqlite3_close(db_);
    db_ = nullptr;
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
  tables_.clear();
  tableNames_.clear();
  tableNamesLoaded_ = false;
}

// ---------------------------------------------------------------- schema

void Connection::LoadTableNames() {
  tableNames_.clear();
  Stmt s = Prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
  while (s.Step()) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    tableNames_.insert(jetsql::NameKey(name), name);
  }
  tableNamesLoaded_ = true;
}

QStringList Connection::TableNames() {
  CheckOpen();
  if (!tableNamesLoaded_) LoadTableNames();
  QStringList names;
  for (const QString& n : std::as_const(tableNames_)) {
    if (n.startsWith(u"sqlite_") || n.startsWith(u"vt_sys_")) continue;
    names << n;
  }
  names.sort();
  return names;
}

namespace {

Variant ParseDefault(const QString& text) {
  if (text.isEmpty() || text.compare(u"NULL", Qt::CaseInsensitive) == 0) return Variant(vt::null);
  if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\'')) {
    QString s = text.mid(1, text.size() - 2);
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
    return Variant(s);
  }
  bool ok = false;
  const qint64 i = text.toLongLong(&ok);
  if (ok) return Variant(i);
  const double d = text.toDouble(&ok);
  if (ok) return Variant(d);
  return Variant(vt::null);
}

QString Text(sqlite3_stmt* s, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return t ? QString::fromUtf8(t) : QString();
}

}  // namespace

std::shared_ptr<const TableInfo> Connection::Table(const QString& name) {
  CheckOpen();
  const QString key = jetsql::NameKey(name);
  if (auto it = tables_.constFind(key); it != tables_.constEnd()) return *it;
  if (!tableNamesLoaded_) LoadTableNames();
  const auto nameIt = tableNames_.constFind(key);
  if (nameIt == tableNames_.constEnd()) return nullptr;

  auto info = std::make_shared<TableInfo>();
  info->name = *nameIt;
  const QString quoted = u'"' + QString(info->name).replace(u'"', QStringLiteral("\"\"")) + u'"';
  {
    Stmt s = Prepare(QStringLiteral("PRAGMA table_info(") + quoted + u')');
    while (s.Step()) {
      ColumnInfo c;
      c.name = Text(s.get(), 1);
      c.type = TypeOfDeclaration(Text(s.get(), 2), &c.size);
      c.notNull = sqlite3_column_int(s.get(), 3) != 0;
      c.defaultValue = Coerce(ParseDefault(Text(s.get(), 4)), c.type, 0, c.name);
      c.keyPosition = sqlite3_column_int(s.get(), 5);
      info->columnByKey.insert(jetsql::NameKey(c.name), static_cast<int>(info->columns.size()));
      info->columns.push_back(c);
    }
  }
  IndexInfo pk;
  pk.name = QStringLiteral("主キー");
  pk.primary = pk.unique = true;
  for (int pos = 1;; ++pos) {
    int found = -1;
    for (size_t i = 0; i < info->columns.size(); ++i) {
      if (info->columns[i].keyPosition == pos) found = static_cast<int>(i);
    }
    if (found < 0) break;
    pk.columns.push_back(found);
  }
  if (!pk.columns.empty()) info->indexes.push_back(pk);
  if (pk.columns.size() == 1) {
    // A single INTEGER key is SQLite's row id.
    Stmt d = Prepare(QStringLiteral("SELECT type FROM pragma_table_info(?1) WHERE pk = 1"));
    Binder b(d);
    b.Bind(1, Variant(info->name));
    if (d.Step() && Text(d.get(), 0).compare(u"INTEGER", Qt::CaseInsensitive) == 0)
      info->rowidAlias = pk.columns[0];
  }
  {
    struct Listed {
      QString name;
      bool unique;
    };
    std::vector<Listed> listed;
    Stmt s = Prepare(QStringLiteral("PRAGMA index_list(") + quoted + u')');
    while (s.Step()) {
      if (Text(s.get(), 3) != u"c") continue;  // the primary key and constraints are not named indexes
      listed.push_back({Text(s.get(), 1), sqlite3_column_int(s.get(), 2) != 0});
    }
    s.Release();
    for (const Listed& l : listed) {
      IndexInfo ix;
      const QString prefix = info->name + u'.';
      ix.name = l.name.startsWith(prefix) ? l.name.mid(prefix.size()) : l.name;
      ix.unique = l.unique;
      Stmt cols = Prepare(QStringLiteral("PRAGMA index_info(\"") +
                          QString(l.name).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\")"));
      while (cols.Step()) {
        const int c = info->Column(Text(cols.get(), 2));
        if (c >= 0) {
          ix.columns.push_back(c);
          if (!info->columns[static_cast<size_t>(c)].notNull) ix.nullable = true;
        }
      }
      info->indexes.push_back(ix);
    }
  }
  tables_.insert(key, info);
  return info;
}

void Connection::SchemaChanged() {
  tables_.clear();
  translations_[0].clear();
  translations_[1].clear();
  tableNamesLoaded_ = false;
  systemTables_ = -1;
  ++generation_;
}

void Connection::BeforeWrite() {
  CheckOpen();
  if (readOnly_)
    Raise(ErrDbReadOnly,
          QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
  for (Cursor* c : cursors_) {
    if (c->HeedsWrites()) c->BeforeWrite();
  }
  ++generation_;
}

bool Connection::HasSystemTables() {
  if (systemTables_ < 0) {
    systemTables_ =
        Scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'vt_sys_queries'")).toInt64() >
                0
            ? 1
            : 0;
  }
  return systemTables_ == 1;
}

void Connection::EnsureSystemTables() {
  if (HasSystemTables()) return;
  BeforeWrite();
  // Keys are jetsql::NameKey of the names; a property's owner is "" for the
  // database and the key of its query otherwise.
  Run(
      QStringLiteral("CREATE TABLE IF NOT EXISTS vt_sys_queries ("
                     "key TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, sql TEXT NOT NULL)"));
  Run(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS vt_sys_properties ("
      "owner TEXT NOT NULL, key TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, value, "
      "PRIMARY KEY (owner, key))"));
  SchemaChanged();
  systemTables_ = 1;
}

// ---------------------------------------------------------------- Jet SQL

void Connection::CheckSql(const QString& jetSql) {
  const auto tr = Translate(jetSql);
  Prepare(tr->sql);  // names, tables and functions are checked by SQLite here
}

std::shared_ptr<const jetsql::Translation> Connection::Translate(const QString& jetSql, bool addRowids) {
  CheckOpen();
  auto& cache = translations_[addRowids ? 1 : 0];
  if (auto it = cache.constFind(jetSql); it != cache.constEnd()) return *it;
  jetsql::Options options;
  options.addRowids = addRowids;
  options.columnLookup = [this](const QString& table, const QString& column) {
    const auto t = Table(table);
    return t && t->Column(column) >= 0;
  };
  auto tr = std::make_shared<const jetsql::Translation>(jetsql::Translate(jetSql, options));
  if (cache.size() > 500) cache.clear();
  cache.insert(jetSql, tr);
  return tr;
}

void Connection::BindParameters(Binder& binder, const jetsql::Translation& tr,
                                const std::vector<Variant>& values) {
  int missing = 0;
  for (size_t i = 0; i < tr.parameters.size(); ++i) {
    if (i >= values.size() || values[i].isEmpty()) ++missing;
  }
  if (missing > 0) {
    Raise(ErrDbTooFewParameters,
          QStringLiteral("パラメーターが少なすぎます。%1 を指定してください。").arg(missing));
  }
  for (size_t i = 0; i < tr.parameters.size(); ++i) {
    const jetsql::Parameter& p = tr.parameters[i];
    binder.Bind(static_cast<int>(i) + 1, Coerce(values[i], p.type, 0, p.name));
  }
}

qint64 Connection::Execute(const jetsql::Translation& tr, const std::vector<Variant>& values) {
  CheckOpen();
  if (tr.kind == jetsql::StatementKind::Select) {
    Raise(ErrDbCannotExecuteSelect, QStringLiteral("選択クエリは実行できません。"));
  }
  BeforeWrite();
  qint64 changes = 0;
  {
    Stmt s = Prepare(tr.sql);
    Binder b(s);
    BindParameters(b, tr, values);
    while (s.Step()) {
    }
    changes = sqlite3_changes64(db_);
  }
  switch (tr.kind) {
    case jetsql::StatementKind::SelectInto:
      SchemaChanged();
      changes = Scalar(QStringLiteral("SELECT count(*) FROM \"") +
                       QString(tr.table).replace(u'"', QStringLiteral("\"\"")) + u'"')
                    .toInt64();
      break;
    case jetsql::StatementKind::DropTable:
      SchemaChanged();
      changes = 0;
      break;
    default: break;
  }
  return changes;
}

// ---------------------------------------------------------------- properties

std::optional<Properties::Prop> Properties::Find(const QString& name) const {
  if (!conn_) {
    for (const Prop& p : memory_) {
      if (jetsql::SameName(p.name, name)) return p;
    }
    return std::nullopt;
  }
  if (!conn_->HasSystemTables()) return std::nullopt;
  Stmt s = conn_->Prepare(
      QStringLiteral("SELECT name, type, value FROM vt_sys_properties WHERE owner = ?1 AND key = ?2"));
  Binder b(s);
  b.Bind(1, Variant(owner_));
  b.Bind(2, Variant(jetsql::NameKey(name)));
  if (!s.Step()) return std::nullopt;
  Prop p;
  p.name = ReadColumn(s.get(), 0, DbType::Text).toString();
  p.type = static_cast<DbType>(sqlite3_column_int(s.get(), 1));
  p.value = ReadColumn(s.get(), 2, p.type);
  return p;
}

DbType Properties::Type(const QString& name) const {
  const auto p = Find(name);
  if (!p) Raise(ErrDbPropertyNotFound, QStringLiteral("プロパティ '%1' が見つかりません。").arg(name));
  return p->type;
}

Variant Properties::Value(const QString& name) const {
  const auto p = Find(name);
  if (!p) Raise(ErrDbPropertyNotFound, QStringLiteral("プロパティ '%1' が見つかりません。").arg(name));
  return p->value;
}

void Properties::Create(const QString& name, DbType type, const Variant& value) {
  if (Has(name)) RaiseObjectExists(name);
  const Variant v = Coerce(value, type, 0, name);
  if (!conn_) {
    memory_.push_back({name, type, v});
    return;
  }
  conn_->EnsureSystemTables();
  conn_->BeforeWrite();
  conn_->Run(
      QStringLiteral(
          "INSERT INTO vt_sys_properties (owner, key, name, type, value) VALUES (?1, ?2, ?3, ?4, ?5)"),
      {Variant(owner_), Variant(jetsql::NameKey(name)), Variant(name), Variant(static_cast<int>(type)), v});
}

void Properties::Set(const QString& name, const Variant& value) {
  const Variant v = Coerce(value, Type(name), 0, name);
  if (!conn_) {
    for (Prop& p : memory_) {
      if (jetsql::SameName(p.name, name)) p.value = v;
    }
    return;
  }
  conn_->BeforeWrite();
  conn_->Run(QStringLiteral("UPDATE vt_sys_properties SET value = ?1 WHERE owner = ?2 AND key = ?3"),
             {v, Variant(owner_), Variant(jetsql::NameKey(name))});
}

QStringList Properties::Names() const {
  QStringList names;
  if (!conn_) {
    for (const Prop& p : memory_) names << p.name;
    return names;
  }
  if (!conn_->HasSystemTables()) return names;
  Stmt s =
      conn_->Prepare(QStringLiteral("SELECT name FROM vt_sys_properties WHERE owner = ?1 ORDER BY rowid"));
  Binder b(s);
  b.Bind(1, Variant(owner_));
  while (s.Step()) names << ReadColumn(s.get(), 0, DbType::Text).toString();
  return names;
}

void Properties::RemoveAll() {
  if (!conn_) {
    memory_.clear();
    return;
  }
  if (!conn_->HasSystemTables()) return;
  conn_->BeforeWrite();
  conn_->Run(QStringLiteral("DELETE FROM vt_sys_properties WHERE owner = ?1"), {Variant(owner_)});
}

// ---------------------------------------------------------------- transactions

void Connection::BeginTrans() {
  BeforeWrite();
  if (transactionDepth_ == 0) {
    Run(QStringLiteral("BEGIN"));
  } else {
    Run(QStringLiteral("SAVEPOINT vt_sp%1").arg(transactionDepth_));
  }
  ++transactionDepth_;
}

namespace {

// The log a bulk writer lets grow before it goes into the file, and the
// usual point (SQLite's default) in pages.
constexpr qint64 kBulkLogBytes = 512 * 1024 * 1024;
constexpr int kUsualCheckpointPages = 1000;

}  // namespace

void Connection::BeginBulkWrite() {
  CheckOpen();
  if (bulkDepth_++ > 0 || readOnly_) return;
  // The checkpoints that would copy the pages of every few commits into
  // the file, over and over for the pages many commits share, wait.
  const qint64 pageSize = Scalar(QStringLiteral("PRAGMA page_size")).toInt64();
  const qint64 pages = kBulkLogBytes / std::max<qint64>(pageSize, 512);
  Scalar(QStringLiteral("PRAGMA wal_autocheckpoint=") + QString::number(pages));
  // A bulk writer's save points (one per file of an import) copy every
  // page they change that was there before; with temporary storage in
  // memory SQLite keeps those copies in pieces of 1 KB, allocated and freed
  // page by page, which costs more than the copies. In files, they go into
  // one piece of kSavePointJournalBytes in memory, and only a save point
  // larger than that goes to a file. Inside a transaction that has used
  // temporary storage the setting cannot change, and stays.
  sqlite3_exec(db_, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
  bulkApplied_ = true;
}

bool Connection::EndBulkWrite() {
  if (bulkDepth_ == 0 || --bulkDepth_ > 0 || !bulkApplied_ || !db_) return false;
  bulkApplied_ = false;
  // The log goes into the file now, and both are synced; when something
  // still reads or a transaction is open the usual checkpoints carry it
  // later.
  bool whole = false;
  if (transactionDepth_ == 0) {
    int logged = -1, written = -1;
    whole =
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, &logged, &written) == SQLITE_OK &&
        logged == written;
  }
  const QByteArray usual =
      "PRAGMA wal_autocheckpoint=" + QByteArray::number(kUsualCheckpointPages) + "; PRAGMA temp_store=MEMORY";
  sqlite3_exec(db_, usual.constData(), nullptr, nullptr, nullptr);
  return whole;
}

void Connection::EndTransactionLevel() {
  CheckOpen();
  if (transactionDepth_ == 0) {
    Raise(ErrDbNoTransaction,
          QStringLiteral("トランザクションを開始せずに、コミットまたはロールバックを実行しました。"));
  }
  BeforeWrite();
}

void Connection::CommitTrans() {
  EndTransactionLevel();
  if (transactionDepth_ == 1) {
    Run(QStringLiteral("COMMIT"));
  } else {
    Run(QStringLiteral("RELEASE vt_sp%1").arg(transactionDepth_ - 1));
  }
  --transactionDepth_;
}

void Connection::Rollback() {
  EndTransactionLevel();
  if (transactionDepth_ == 1) {
    Run(QStringLiteral("ROLLBACK"));
  } else {
    Run(QStringLiteral("ROLLBACK TO vt_sp%1").arg(transactionDepth_ - 1));
    Run(QStringLiteral("RELEASE vt_sp%1").arg(transactionDepth_ - 1));
  }
  --transactionDepth_;
  SchemaChanged();
}

}  // namespace vt::db
