/*
 * Keeps a query's SQL text, parameter values, last row count and custom properties in one State,
 * which copies of a QueryDef share through s_. MakeQueryDef fills the State, and ResetParameters
 * derives the parameter list from the translated SQL. The caller then sets the values, and
 * OpenRecordset or Execute translates the SQL again and passes Values() in declaration order.
 * Members here other than Close reach the State through state(), which raises on an empty handle
 * before it looks at the connection.
 */
#include "platform/dbquerydef.h"

#include <optional>

#include "platform/dbconnection.h"
#include "platform/dbcursor.h"
#include "platform/vberror.h"

namespace vt {

// The state behind a handle.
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

// A const handle still gives a mutable State, because the State is shared and not part of the
// handle. The handle is tested first, since the connection is reached through it.
QueryDef::State& QueryDef::state() const {
  if (!s_) db::RaiseNothing();
  s_->conn->CheckOpen();
  return *s_;
}

QueryDef db::MakeQueryDef(std::shared_ptr<Connection> conn, const QString& name, const QString& sql) {
  QueryDef q;
  q.s_ = std::make_shared<QueryDef::State>();
  q.s_->conn = std::move(conn);
  q.s_->name = name;
  q.s_->sql = sql;
  if (name.isEmpty()) {
    q.s_->props.emplace(nullptr, QString());
  } else {
    q.s_->props.emplace(q.s_->conn.get(), jetsql::NameKey(name));
  }
  q.s_->ResetParameters();
  return q;
}

// The old Parameter objects are destroyed here, so their values are lost and references handed out
// by Parameters() no longer hold.
void QueryDef::State::ResetParameters() {
  params.clear();
  const auto tr = conn->Translate(sql);
  for (const jetsql::Parameter& p : tr->parameters) params.emplace_back(p.name, p.type);
}

std::vector<Variant> QueryDef::State::Values() const {
  std::vector<Variant> v;
  v.reserve(params.size());
  for (const Parameter& p : params) v.push_back(p.Value());
  return v;
}

void QueryDef::Close() { s_.reset(); }

QString QueryDef::Name() const { return state().name; }
QString QueryDef::SQL() const { return state().sql; }

void QueryDef::SetSQL(const QString& sql) {
  State& s = state();
  // The check and the write to the file come before the members change, so when one of them
  // raises, the handle still has its old text and parameters.
  s.conn->CheckSql(sql);
  if (!s.name.isEmpty()) {
    s.conn->BeforeWrite();
    s.conn->Run(QStringLiteral("UPDATE vt_sys_queries SET sql = ?1 WHERE key = ?2"),
                {Variant(sql), Variant(jetsql::NameKey(s.name))});
  }
  s.sql = sql;
  s.ResetParameters();
}

int QueryDef::ParameterCount() const { return static_cast<int>(state().params.size()); }

Parameter& QueryDef::Parameters(int index) {
  State& s = state();
  if (index < 0 || index >= static_cast<int>(s.params.size()))
    db::RaiseNotInCollection(QString::number(index));
  return s.params[static_cast<size_t>(index)];
}

Parameter& QueryDef::Parameters(const QString& name) {
  State& s = state();
  const QString key = jetsql::NameKey(name);
  for (Parameter& p : s.params) {
    if (jetsql::NameKey(p.Name()) == key) return p;
  }
  db::RaiseNotInCollection(name);
}

Recordset QueryDef::OpenRecordset(RecordsetType type) {
  State& s = state();
  if (type == RecordsetType::Table) {
    Raise(ErrDbInvalidOperation, QStringLiteral("操作が無効です。クエリはテーブルとして開けません。"));
  }
  // Only a Dynaset passes true here; it is also the only type on which QueryCursor allows writes.
  const auto tr = s.conn->Translate(s.sql, type == RecordsetType::Dynaset);
  return Recordset(db::OpenQueryCursor(s.conn, tr, s.Values(), type, s.name.isEmpty() ? s.sql : s.name));
}

qint64 QueryDef::Execute(int /*options*/) {
  State& s = state();
  const auto tr = s.conn->Translate(s.sql);
  // The count is assigned after the run, so a statement that raises leaves the count of the run
  // before.
  s.affected = s.conn->Execute(*tr, s.Values());
  return s.affected;
}

qint64 QueryDef::RecordsAffected() const { return state().affected; }

// ------------------------------------------------------------------ properties

bool QueryDef::HasProperty(const QString& name) const { return state().props->Has(name); }
DbType QueryDef::PropertyType(const QString& name) const { return state().props->Type(name); }
Variant QueryDef::Property(const QString& name) const { return state().props->Value(name); }
void QueryDef::CreateProperty(const QString& name, DbType type, const Variant& value) {
  state().props->Create(name, type, value);
}
void QueryDef::SetProperty(const QString& name, const Variant& value) { state().props->Set(name, value); }
QStringList QueryDef::PropertyNames() const { return state().props->Names(); }

}  // namespace vt
