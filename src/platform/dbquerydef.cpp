#include "platform/dbquerydef.h"

#include "platform/dbconnection.h"
#include "platform/dbcursor.h"
#include "platform/dbquerydef_p.h"
#include "platform/vberror.h"

namespace vt {

namespace {

[[noreturn]] void NotInCollection(const QString& name) {
  Raise(ErrDbNotInCollection,
        QStringLiteral("要求された名前または序数は、このコレクションにありません。\r\n(%1)").arg(name));
}

[[noreturn]] void PropertyNotFound(const QString& name) {
  Raise(ErrDbPropertyNotFound, QStringLiteral("プロパティ '%1' が見つかりません。").arg(name));
}

}  // namespace

QueryDef::State& QueryDef::state() const {
  if (!s_) Raise(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
  s_->conn->CheckOpen();
  return *s_;
}

QueryDef db::MakeQueryDef(std::shared_ptr<Connection> conn, const QString& name, const QString& sql) {
  QueryDef q;
  q.s_ = std::make_shared<QueryDef::State>();
  q.s_->conn = std::move(conn);
  q.s_->name = name;
  q.s_->sql = sql;
  q.s_->ResetParameters();
  return q;
}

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
  db::CheckQuerySql(*s.conn, sql);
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
  if (index < 0 || index >= static_cast<int>(s.params.size())) NotInCollection(QString::number(index));
  return s.params[static_cast<size_t>(index)];
}

Parameter& QueryDef::Parameters(const QString& name) {
  State& s = state();
  const QString key = jetsql::NameKey(name);
  for (Parameter& p : s.params) {
    if (jetsql::NameKey(p.Name()) == key) return p;
  }
  NotInCollection(name);
}

Recordset QueryDef::OpenRecordset(RecordsetType type) {
  State& s = state();
  if (type == RecordsetType::Table) {
    Raise(ErrDbInvalidOperation, QStringLiteral("操作が無効です。クエリはテーブルとして開けません。"));
  }
  const auto tr = s.conn->Translate(s.sql, type == RecordsetType::Dynaset);
  return Recordset(db::OpenQueryCursor(s.conn, tr, s.Values(), type, s.name.isEmpty() ? s.sql : s.name));
}

qint64 QueryDef::Execute(int /*options*/) {
  State& s = state();
  const auto tr = s.conn->Translate(s.sql);
  s.affected = s.conn->Execute(*tr, s.Values());
  return s.affected;
}

qint64 QueryDef::RecordsAffected() const { return state().affected; }

// ------------------------------------------------------------------ properties

bool QueryDef::HasProperty(const QString& name) const {
  const State& s = state();
  if (s.name.isEmpty()) {
    for (const auto& p : s.tempProps) {
      if (jetsql::SameName(p.name, name)) return true;
    }
    return false;
  }
  if (!s.conn->HasSystemTables()) return false;
  return s.conn
             ->Scalar(
                 QStringLiteral("SELECT count(*) FROM vt_sys_query_properties WHERE query = ?1 AND key = ?2"),
                 {Variant(jetsql::NameKey(s.name)), Variant(jetsql::NameKey(name))})
             .toInt64() > 0;
}

DbType QueryDef::PropertyType(const QString& name) const {
  const State& s = state();
  if (s.name.isEmpty()) {
    for (const auto& p : s.tempProps) {
      if (jetsql::SameName(p.name, name)) return p.type;
    }
    PropertyNotFound(name);
  }
  if (!HasProperty(name)) PropertyNotFound(name);
  return static_cast<DbType>(
      s.conn
          ->Scalar(QStringLiteral("SELECT type FROM vt_sys_query_properties WHERE query = ?1 AND key = ?2"),
                   {Variant(jetsql::NameKey(s.name)), Variant(jetsql::NameKey(name))})
          .toInt());
}

Variant QueryDef::Property(const QString& name) const {
  const State& s = state();
  if (s.name.isEmpty()) {
    for (const auto& p : s.tempProps) {
      if (jetsql::SameName(p.name, name)) return p.value;
    }
    PropertyNotFound(name);
  }
  const DbType type = PropertyType(name);
  return db::Coerce(
      s.conn->Scalar(
          QStringLiteral("SELECT value FROM vt_sys_query_properties WHERE query = ?1 AND key = ?2"),
          {Variant(jetsql::NameKey(s.name)), Variant(jetsql::NameKey(name))}),
      type, 0, name);
}

void QueryDef::CreateProperty(const QString& name, DbType type, const Variant& value) {
  State& s = state();
  if (HasProperty(name)) {
    Raise(ErrDbObjectExists, QStringLiteral("オブジェクト '%1' は既に存在します。").arg(name));
  }
  const Variant v = db::Coerce(value, type, 0, name);
  if (s.name.isEmpty()) {
    s.tempProps.push_back({name, type, v});
    return;
  }
  s.conn->EnsureSystemTables();
  s.conn->BeforeWrite();
  s.conn->Run(QStringLiteral("INSERT INTO vt_sys_query_properties (query, key, name, type, value) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)"),
              {Variant(jetsql::NameKey(s.name)), Variant(jetsql::NameKey(name)), Variant(name),
               Variant(static_cast<int>(type)), v});
}

void QueryDef::SetProperty(const QString& name, const Variant& value) {
  State& s = state();
  const DbType type = PropertyType(name);
  const Variant v = db::Coerce(value, type, 0, name);
  if (s.name.isEmpty()) {
    for (auto& p : s.tempProps) {
      if (jetsql::SameName(p.name, name)) p.value = v;
    }
    return;
  }
  s.conn->BeforeWrite();
  s.conn->Run(QStringLiteral("UPDATE vt_sys_query_properties SET value = ?1 WHERE query = ?2 AND key = ?3"),
              {v, Variant(jetsql::NameKey(s.name)), Variant(jetsql::NameKey(name))});
}

QStringList QueryDef::PropertyNames() const {
  const State& s = state();
  QStringList names;
  if (s.name.isEmpty()) {
    for (const auto& p : s.tempProps) names << p.name;
    return names;
  }
  if (!s.conn->HasSystemTables()) return names;
  db::Stmt st = s.conn->Prepare(
      QStringLiteral("SELECT name FROM vt_sys_query_properties WHERE query = ?1 ORDER BY rowid"));
  db::Binder b(st);
  b.Bind(1, Variant(jetsql::NameKey(s.name)));
  while (st.Step()) names << db::ReadColumn(st.get(), 0, DbType::Text).toString();
  return names;
}

}  // namespace vt
