// Database::KeptValue / KeepValue: values kept in the layer's table
// vt_sys_kept, each thrown away by triggers on the tables it was worked out
// from as soon as any of their rows is written.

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

// Whether the table of kept values is there with every trigger of `key` on
// its table: a table made again has none.
bool Watched(db::Connection& c, const QString& key, const QStringList& tables) {
  if (c.Scalar(
           QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'vt_sys_kept'"))
          .toInt64() == 0) {
    return false;
  }
  for (const QString& table : tables) {
    for (const char* write : kWrites) {
      const Variant found = c.Scalar(
          QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name = ?1 AND "
                         "tbl_name = ?2"),
          {Variant(TriggerName(key, table, write)), Variant(table)});
      if (found.toInt64() == 0) return false;
    }
  }
  return true;
}

}  // namespace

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
