#pragma once
// Saved and temporary queries of the database layer (see dbengine.h).
//
// A saved query is a name, a Jet SQL text and custom properties (such as a
// version tag), kept in the database file. Parameters come from the text's
// PARAMETERS declaration and are set by name before the query runs:
//
//   vt::QueryDef q = db.QueryDefs(u"Ｑ出走表"_s);
//   q.Parameters(u"RaceID"_s) = lngRaceID;
//   vt::Recordset rs = q.OpenRecordset();
//
// A run with a parameter still unset raises ErrDbTooFewParameters. Values
// are made fit for the declared type when the query runs (a Long parameter
// given 2.5 runs with 2, a DateTime with a day serial).
//
// Making the catalogue of a program version from a table of
// (name, SQL, version tag), replacing a query whose tag differs:
//
//   if (db.HasQueryDef(name)) {
//     vt::QueryDef old = db.QueryDefs(name);
//     if (old.HasProperty(u"UserVersion"_s) &&
//         static_cast<float>(old.Property(u"UserVersion"_s).toDouble()) == tag) continue;
//     db.DeleteQueryDef(name);
//   }
//   db.CreateQueryDef(name, sql).CreateProperty(u"UserVersion"_s, vt::DbType::Single, tag);

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/dbrecordset.h"
#include "platform/dbtypes.h"
#include "platform/variant.h"

namespace vt {

class QueryDef;

namespace db {
class Connection;
QueryDef MakeQueryDef(std::shared_ptr<Connection> conn, const QString& name, const QString& sql);
}  // namespace db

class Parameter {
 public:
  Parameter() = default;
  Parameter(QString name, DbType type) : name_(std::move(name)), type_(type) {}
  const QString& Name() const { return name_; }
  DbType Type() const { return type_; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value) { value_ = value; }
  Parameter& operator=(const Variant& value) {
    value_ = value;
    return *this;
  }

 private:
  QString name_;
  DbType type_ = DbType::Variant;
  Variant value_;
};

class QueryDef {
 public:
  QueryDef() = default;
  bool IsNothing() const { return !s_; }
  // Releases the handle's parameter values; the saved query stays.
  void Close();

  QString Name() const;  // empty for a temporary query
  QString SQL() const;
  // Changes the SQL (saved at once for a saved query); the parameters are
  // those of the new text, all unset.
  void SetSQL(const QString& sql);

  // The parameters in declaration order. A reference stays valid until
  // SetSQL. ErrDbNotInCollection for a name that is not declared.
  int ParameterCount() const;
  Parameter& Parameters(int index);
  Parameter& Parameters(const QString& name);

  // A select query's rows.
  Recordset OpenRecordset(RecordsetType type = RecordsetType::Dynaset);
  // Runs an action query; returns the rows it changed (also kept as
  // RecordsAffected()). `options` as for Database::Execute.
  qint64 Execute(int options = 0);
  qint64 RecordsAffected() const;

  // Custom properties (saved with a saved query at once). Property() of a
  // missing name raises ErrDbPropertyNotFound; CreateProperty of an
  // existing one ErrDbObjectExists.
  bool HasProperty(const QString& name) const;
  Variant Property(const QString& name) const;
  DbType PropertyType(const QString& name) const;
  void CreateProperty(const QString& name, DbType type, const Variant& value);
  void SetProperty(const QString& name, const Variant& value);
  QStringList PropertyNames() const;

 private:
  friend class Database;
  friend QueryDef db::MakeQueryDef(std::shared_ptr<db::Connection> conn, const QString& name,
                                   const QString& sql);
  struct State;
  State& state() const;
  std::shared_ptr<State> s_;
};

}  // namespace vt
