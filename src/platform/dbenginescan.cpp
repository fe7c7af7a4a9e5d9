// Database::ScanParts: one SELECT per part, run together on read-only
// handles of the file when the database's own handle has nothing pending,
// else one after the other on that handle.

#include <sqlite3.h>

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/dbconnection.h"
#include "platform/dbengine.h"
#include "platform/jetfunctions.h"
#include "platform/vberror.h"

namespace vt {

namespace {

// A read-only handle on the file as it stands, used by one thread, with the
// statements of the parts that thread runs. The file is opened "immutable":
// no locks, no log. That is sound only while the exclusive owner writes
// nothing and has written everything into the file, which ScanParts makes
// sure of and keeps so until every reader is closed.
class SnapshotReader {
 public:
  SnapshotReader() = default;
  SnapshotReader(const SnapshotReader&) = delete;
  SnapshotReader& operator=(const SnapshotReader&) = delete;
  ~SnapshotReader() {
    for (const Part& p : parts_) sqlite3_finalize(p.stmt);
    if (db_) sqlite3_close_v2(db_);
  }

  bool Open(const QString& path) {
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
    return true;
  }
  // Prepares part `part`'s statement, to run after those added before it.
  bool Add(int part, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr) != SQLITE_OK)
      return false;
    parts_.push_back({part, stmt});
    return true;
  }

  // Steps through the rows of each part in turn; raises the layer's error
  // on a failure.
  // `running`: the part being read, for the caller to name in an error.
  template <class Fn>
  void Run(const std::atomic<bool>& stop, int& running, Fn&& onRow) {
    for (const Part& p : parts_) {
      running = p.part;
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        const int rc = sqlite3_step(p.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
          if (auto fe = jetsql::TakeFunctionError()) throw *fe;
          throw db::SqliteError(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        }
        onRow(p.part, ScanRow(p.stmt));
      }
    }
  }

 private:
  struct Part {
    int part;
    sqlite3_stmt* stmt;
  };
  sqlite3* db_ = nullptr;
  std::vector<Part> parts_;  // in the order they run
};

// The most threads a scan runs at once: more parts than that share the
// threads, each thread taking its parts one after the other on one handle.
// A thread and a handle of its own per part cost more to start and end
// (the handle maps the file, reads its schema, learns the functions) than a
// small part costs to read.
constexpr int kMostReaders = 8;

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
    const int count = std::min(parts, kMostReaders);
    std::vector<std::unique_ptr<SnapshotReader>> readers;
    bool opened = true;
    for (int k = 0; k < count && opened; ++k) {
      readers.push_back(std::make_unique<SnapshotReader>());
      opened = readers.back()->Open(c->Path());
    }
    // Part i on reader i modulo their count, each reader's parts in order.
    for (int i = 0; i < parts && opened; ++i)
      opened = readers[static_cast<size_t>(i % count)]->Add(i, translations[i]->sql);
    if (opened) {
      std::atomic<bool> stop{false};
      std::vector<std::exception_ptr> errors(parts);
      std::vector<std::thread> threads;
      threads.reserve(count);
      for (int k = 0; k < count; ++k) {
        threads.emplace_back([&, k] {
          int part = k;
          try {
            readers[static_cast<size_t>(k)]->Run(stop, part, onRow);
          } catch (...) {
            errors[static_cast<size_t>(part)] = std::current_exception();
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
