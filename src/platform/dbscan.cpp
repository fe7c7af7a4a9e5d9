// Database::ScanParts: one SELECT per part, run together on read-only
// handles of the file when the database's own handle has nothing pending,
// else one after the other on that handle.

#include "platform/dbscan.h"

#include <sqlite3.h>

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>

#include "platform/dbconnection.h"
#include "platform/dbengine.h"
#include "platform/jetfunctions.h"
#include "platform/processors.h"

namespace vt {

bool ScanRow::IsNull(int column) const {
  if (kept_) return (*kept_)[static_cast<size_t>(column)].kind == ScanValue::Null;
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 ScanRow::Int(int column) const {
  if (kept_) {
    const ScanValue& v = (*kept_)[static_cast<size_t>(column)];
    if (v.kind == ScanValue::Int) return v.i;
    if (v.kind == ScanValue::Null) return 0;
    // As SQLite converts a real: cut toward zero, held within 64 bits.
    if (!(v.d > -9223372036854775808.0)) return std::numeric_limits<qint64>::min();
    if (!(v.d < 9223372036854775808.0)) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(v.d);
  }
  return sqlite3_column_int64(stmt_, column);
}

double ScanRow::Double(int column) const {
  if (kept_) {
    const ScanValue& v = (*kept_)[static_cast<size_t>(column)];
    return v.kind == ScanValue::Int ? static_cast<double>(v.i) : v.kind == ScanValue::Real ? v.d : 0.0;
  }
  return sqlite3_column_double(stmt_, column);
}

ScanValue ScanRow::Value(int column) const {
  if (kept_) return (*kept_)[static_cast<size_t>(column)];
  ScanValue v;
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
      v.kind = ScanValue::Int;
      v.i = sqlite3_column_int64(stmt_, column);
      break;
    default:
      // A text or a blob is kept as SQLite reads it as a number.
      v.kind = ScanValue::Real;
      v.d = sqlite3_column_double(stmt_, column);
      break;
  }
  return v;
}

int ScanRow::ColumnCount() const {
  return kept_ ? static_cast<int>(kept_->size()) : sqlite3_column_count(stmt_);
}

std::vector<ScanValue> ScanRow::Keep() const {
  if (kept_) return *kept_;
  const int n = ColumnCount();
  std::vector<ScanValue> values(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) values[static_cast<size_t>(c)] = Value(c);
  return values;
}

QString ScanRowsToText(const std::vector<std::vector<ScanValue>>& rows) {
  QString text;
  for (const std::vector<ScanValue>& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += u' ';
      const ScanValue& v = row[c];
      if (v.kind == ScanValue::Null) {
        text += u'n';
      } else if (v.kind == ScanValue::Int) {
        text += u'i' + QString::number(v.i);
      } else {
        text += u'r' + QString::number(v.d, 'g', 17);
      }
    }
    text += u'\n';
  }
  return text;
}

bool ScanRowsFromText(const QString& text, std::vector<std::vector<ScanValue>>& rows) {
  rows.clear();
  const QStringList lines = text.split(u'\n');
  if (lines.isEmpty() || !lines.back().isEmpty()) return false;
  for (qsizetype l = 0; l + 1 < lines.size(); ++l) {
    std::vector<ScanValue>& row = rows.emplace_back();
    for (const QString& item : lines[l].split(u' ')) {
      ScanValue v;
      bool ok = true;
      if (item == QStringLiteral("n")) {
      } else if (item.startsWith(u'i')) {
        v.kind = ScanValue::Int;
        v.i = item.mid(1).toLongLong(&ok);
      } else if (item.startsWith(u'r')) {
        v.kind = ScanValue::Real;
        v.d = item.mid(1).toDouble(&ok);
      } else {
        ok = false;
      }
      if (!ok) return false;
      row.push_back(v);
    }
  }
  return true;
}

int ScanPartCount() { return std::clamp(ProcessorCount(), 1, 8); }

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
