// Database::ScanParts: one SELECT per part, run together on read-only
// handles of the file when the database's own handle has nothing pending,
// else one after the other on that handle.

#include <sqlite3.h>

#include <QUrl>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/dbconnection.h"
#include "platform/dbengine.h"
#include "platform/jetfunctions.h"
#include "platform/vberror.h"

namespace vt {

namespace {

// A read-only handle on the file as it stands, used by one thread. The file
// is opened "immutable": no locks, no log. That is sound only while the
// exclusive owner writes nothing and has written everything into the file,
// which ScanParts makes sure of and keeps so until every reader is closed.
class SnapshotReader {
 public:
  SnapshotReader() = default;
  SnapshotReader(const SnapshotReader&) = delete;
  SnapshotReader& operator=(const SnapshotReader&) = delete;
  ~SnapshotReader() {
    if (stmt_) sqlite3_finalize(stmt_);
    if (db_) sqlite3_close_v2(db_);
  }

  bool Open(const QString& path, const QString& sql) {
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(uri.constData(), &db_, flags, nullptr) != SQLITE_OK) return false;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Pages are read through a mapping of the file rather than copied in;
    // big sorts spill to temporary files (kept in memory they take several
    // times longer).
    sqlite3_exec(db_, "PRAGMA cache_size=-16384; PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr);
    jetsql::RegisterFunctions(db_);
    const QByteArray utf8 = sql.toUtf8();
    return sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) ==
           SQLITE_OK;
  }

  // Steps through the rows; raises the layer's error on a failure.
  template <class Fn>
  void Run(const std::atomic<bool>& stop, Fn&& onRow) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_DONE) return;
      if (rc != SQLITE_ROW) {
        if (auto fe = jetsql::TakeFunctionError()) throw *fe;
        throw db::SqliteError(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
      }
      onRow(ScanRow(stmt_));
    }
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// Whether read-only handles on the file see exactly what `c` sees: `c`
// holds the file alone, has no transaction pending and its log has all
// gone into the file.
bool FileIsCurrent(db::Connection& c) {
  if (!c.Exclusive() || c.Path().isEmpty()) return false;
  sqlite3* h = c.Handle();
  if (!sqlite3_get_autocommit(h)) return false;
  int logged = -1, written = -1;
  if (sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &written) != SQLITE_OK)
    return false;
  return logged == written;
}

}  // namespace

void Database::ScanParts(const std::vector<QString>& selects,
                         const std::function<void(int part, const ScanRow& row)>& onRow) {
  const auto c = conn();
  std::vector<std::shared_ptr<const jetsql::Translation>> translations;
  translations.reserve(selects.size());
  for (const QString& text : selects) {
    auto tr = c->Translate(text);
    if (tr->kind != jetsql::StatementKind::Select)
      Raise(ErrDbInvalidOperation, QStringLiteral("操作が無効です。選択クエリではありません。"));
    if (!tr->parameters.empty()) {
      Raise(ErrDbTooFewParameters,
            QStringLiteral("パラメーターが少なすぎます。%1 を指定してください。").arg(tr->parameters.size()));
    }
    translations.push_back(std::move(tr));
  }
  const int parts = static_cast<int>(translations.size());

  if (parts > 1 && FileIsCurrent(*c)) {
    std::vector<std::unique_ptr<SnapshotReader>> readers;
    bool opened = true;
    for (int i = 0; i < parts && opened; ++i) {
      readers.push_back(std::make_unique<SnapshotReader>());
      opened = readers.back()->Open(c->Path(), translations[i]->sql);
    }
    if (opened) {
      std::atomic<bool> stop{false};
      std::vector<std::exception_ptr> errors(parts);
      std::vector<std::thread> threads;
      threads.reserve(parts);
      for (int i = 0; i < parts; ++i) {
        threads.emplace_back([&, i] {
          try {
            readers[i]->Run(stop, [&](const ScanRow& row) { onRow(i, row); });
          } catch (...) {
            errors[i] = std::current_exception();
            stop = true;
          }
        });
      }
      for (std::thread& t : threads) t.join();
      for (const std::exception_ptr& e : errors) {
        if (e) std::rethrow_exception(e);
      }
      return;
    }
    // A part the readers cannot run (a temporary table of this handle, no
    // more file handles, ...) runs on this handle below with the rest.
  }

  for (int i = 0; i < parts; ++i) {
    db::Stmt s = c->Prepare(translations[i]->sql);
    while (s.Step()) onRow(i, ScanRow(s.get()));
  }
}

}  // namespace vt
