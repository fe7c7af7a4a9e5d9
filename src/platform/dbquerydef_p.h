#pragma once
// Internal to the database layer: the state behind a vt::QueryDef handle.

#include <memory>
#include <optional>
#include <vector>

#include "platform/dbconnection.h"
#include "platform/dbquerydef.h"

namespace vt {

struct QueryDef::State {
  std::shared_ptr<db::Connection> conn;
  QString name;  // empty: a temporary query
  QString sql;
  std::vector<Parameter> params;
  qint64 affected = 0;
  std::optional<db::Properties> props;  // in the file for a saved query, in memory for a temporary one

  void ResetParameters();
  std::vector<Variant> Values() const;
};

namespace db {

// A handle on a query (saved under `name`, or temporary when it is empty).
QueryDef MakeQueryDef(std::shared_ptr<Connection> conn, const QString& name, const QString& sql);
// Raises when the text is not a statement the layer can run on this
// database (syntax, unknown tables, fields or functions).
void CheckQuerySql(Connection& conn, const QString& sql);

}  // namespace db

}  // namespace vt
