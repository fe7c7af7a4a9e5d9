// Database::KeptValue / KeepValue: values kept in the layer's table
// vt_sys_kept, each thrown away by triggers on the tables it was worked out
// from as soon as any of their rows is written. KeptValueBelow /
// KeepValueBelow: the same in vt_sys_kept_below, beside the bound of the
// rows that count, whose triggers throw the value away only for a row
// below it.

#include <sqlite3.h>

#include <array>

#include "platform/dbconnection.h"
#include "platform/dbcursor.h"
#include "platform/dbengine.h"

namespace vt {

namespace {

constexpr std::array<const char*, 3> kWrites = {"INSERT", "UPDATE", "DELETE"};

// The stored names of the tables; ErrDbNotInCollection for one missing.
QStringList StoredNames(db::Connection& c, const QStringList& tables) {
  QStringList names;
  for (const QString& t : tables) {
    const auto info = c.Table(t);
    if (!info) db::RaiseNotInCollection(t);
    names << info->name;
  }
  return names;
}

// The trigger of `key` on a write of `table`.
QString TriggerName(const QString& key, const QString& table, const char* write) {
  return QStringLiteral("vt_sys_kept %1 %2 %3").arg(key, QLatin1String(write), table);
}

QString Literal(const QString& text) {
  return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Whether the table of kept values `store` is there with every trigger of
// `key` on its tables, named by `name`: a table made again has none.
template <class Name>
bool WatchedIn(db::Connection& c, const QString& store, Name name, const QString& key,
               const QStringList& tables) {
  if (c.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1"),
               {Variant(store)})
          .toInt64() == 0) {
    return false;
  }
  for (const QString& table : tables) {
    for (const char* write : kWrites) {
      const Variant found = c.Scalar(
          QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name = ?1 AND "
                         "tbl_name = ?2"),
          {Variant(name(key, table, write)), Variant(table)});
      if (found.toInt64() == 0) return false;
    }
  }
  return true;
}

bool Watched(db::Connection& c, const QString& key, const QStringList& tables) {
  return WatchedIn(c, QStringLiteral("vt_sys_kept"), TriggerName, key, tables);
}

// The trigger of `key` on a write of `table`, of the values kept below a
// bound.
QString BelowTriggerName(const QString& key, const QString& table, const char* write) {
  return QStringLiteral("vt_sys_kept_below %1 %2 %3").arg(key, QLatin1String(write), table);
}

// The stored name of `column` of each table; ErrDbNotInCollection for one
// missing.
QStringList StoredColumns(db::Connection& c, const QStringList& tables, const QString& column) {
  QStringList names;
  for (const QString& t : tables) {
    const auto info = c.Table(t);
    if (!info) db::RaiseNotInCollection(t);
    const int at = info->Column(column);
    if (at < 0) db::RaiseNotInCollection(column);
    names << info->columns[static_cast<size_t>(at)].name;
  }
  return names;
}

bool WatchedBelow(db::Connection& c, const QString& key, const QStringList& tables) {
  return WatchedIn(c, QStringLiteral("vt_sys_kept_below"), BelowTriggerName, key, tables);
}

}  // namespace

QByteArray Database::KeptValueBelow(const QString& key, const QStringList& tables, const QString& column,
                                    qint64 bound) const {
  const auto c = conn();
  StoredColumns(*c, tables, column);
  if (!WatchedBelow(*c, key, StoredNames(*c, tables))) return {};
  const Variant kept =
      c->Scalar(QStringLiteral("SELECT bound FROM vt_sys_kept_below WHERE key = ?1"), {Variant(key)});
  if (kept.isNull() || kept.isEmpty() || kept.toInt64() != bound) return {};
  const Variant value =
      c->Scalar(QStringLiteral("SELECT value FROM vt_sys_kept_below WHERE key = ?1"), {Variant(key)});
  return value.type() == Variant::Type::Bytes ? value.toBytes() : QByteArray();
}

void Database::KeepValueBelow(const QString& key, const QStringList& tables, const QString& column,
                              qint64 bound, const QByteArray& value) {
  const auto c = conn();
  const QStringList names = StoredNames(*c, tables);
  const QStringList columns = StoredColumns(*c, tables, column);
  c->BeforeWrite();
  c->BeginTrans();
  try {
    if (!WatchedBelow(*c, key, names)) {
      c->Run(QStringLiteral(
          "CREATE TABLE IF NOT EXISTS vt_sys_kept_below (key TEXT PRIMARY KEY, bound INTEGER, value BLOB)"));
      const QString bounds =
          QStringLiteral("(SELECT bound FROM vt_sys_kept_below WHERE key = %1)").arg(Literal(key));
      for (qsizetype t = 0; t < names.size(); ++t) {
        const QString col = db::QuoteName(columns[t]);
        for (const char* write : kWrites) {
          const QString old = QStringLiteral("OLD.%1 < %2").arg(col, bounds);
          const QString written = QStringLiteral("NEW.%1 < %2").arg(col, bounds);
          const QString when = qstrcmp(write, "INSERT") == 0   ? written
                               : qstrcmp(write, "DELETE") == 0 ? old
                                                               : old + QStringLiteral(" OR ") + written;
          c->Run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 WHEN %4 BEGIN "
                                "DELETE FROM vt_sys_kept_below WHERE key = %5; END")
                     .arg(db::QuoteName(BelowTriggerName(key, names[t], write)), QLatin1String(write),
                          db::QuoteName(names[t]), when, Literal(key)));
        }
      }
      c->SchemaChanged();
    }
    c->Run(QStringLiteral("INSERT OR REPLACE INTO vt_sys_kept_below (key, bound, value) VALUES (?1, ?2, ?3)"),
           {Variant(key), Variant(bound), Variant(value)});
    c->CommitTrans();
  } catch (...) {
    c->Rollback();
    throw;
  }
}

QByteArray Database::KeptValue(const QString& key, const QStringList& tables) const {
  const auto c = conn();
  if (!Watched(*c, key, StoredNames(*c, tables))) return {};
  const Variant value =
      c->Scalar(QStringLiteral("SELECT value FROM vt_sys_kept WHERE key = ?1"), {Variant(key)});
  return value.type() == Variant::Type::Bytes ? value.toBytes() : QByteArray();
}

void Database::KeepValue(const QString& key, const QStringList& tables, const QByteArray& value) {
  const auto c = conn();
  const QStringList names = StoredNames(*c, tables);
  c->BeforeWrite();
  c->BeginTrans();
  try {
    if (!Watched(*c, key, names)) {
      c->Run(QStringLiteral("CREATE TABLE IF NOT EXISTS vt_sys_kept (key TEXT PRIMARY KEY, value BLOB)"));
      for (const QString& table : names) {
        for (const char* write : kWrites) {
          c->Run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN "
                                "DELETE FROM vt_sys_kept WHERE key = %4; END")
                     .arg(db::QuoteName(TriggerName(key, table, write)), QLatin1String(write),
                          db::QuoteName(table), Literal(key)));
        }
      }
      c->SchemaChanged();
    }
    c->Run(QStringLiteral("INSERT OR REPLACE INTO vt_sys_kept (key, value) VALUES (?1, ?2)"),
           {Variant(key), Variant(value)});
    c->CommitTrans();
  } catch (...) {
    c->Rollback();
    throw;
  }
}

}  // namespace vt
