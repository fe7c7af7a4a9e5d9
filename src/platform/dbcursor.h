#pragma once
// Internal to the database layer: what a vt::Recordset handle drives (a
// table cursor or a query cursor), and how dbengine and dbquerydef open
// them.

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

#include "platform/dbconnection.h"
#include "platform/dbtypes.h"
#include "platform/jetsql.h"
#include "platform/variant.h"

namespace vt {
class RowBuffer;
}

namespace vt::db {

class RecordsetImpl {
 public:
  virtual ~RecordsetImpl() = default;
  virtual void Close() = 0;
  virtual QString Name() const = 0;
  virtual RecordsetType Type() const = 0;
  virtual bool Updatable() const = 0;

  virtual bool Bof() const = 0;
  virtual bool Eof() const = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveLast() = 0;
  virtual void MoveNext() = 0;
  virtual void MovePrevious() = 0;
  virtual qint64 RecordCount() = 0;

  virtual int FieldCount() const = 0;
  virtual int FieldIndex(const QString& name) = 0;
  virtual QString FieldName(int index) const = 0;
  virtual DbType FieldType(int index) const = 0;
  virtual int FieldSize(int index) const = 0;
  virtual Variant Value(int index) = 0;
  // The value Value(index) gives where the set holds it as it is, valid
  // until the set moves or changes; null where Value makes it anew.
  virtual const Variant* Stored(int index);
  // Value of every field, appended in field order.
  virtual void AppendValues(std::vector<Variant>& out);
  virtual void SetValue(int index, const Variant& value) = 0;
  // SetValue of a whole number, of Null; these check the index themselves
  // (ErrDbNotInCollection).
  virtual void SetNumber(int index, qint64 value);
  virtual void SetNull(int index);
  // The edit buffer lent for writing whole numbers (none by default).
  virtual RowBuffer EditBuffer();

  virtual QString Index() const;
  virtual void SetIndex(const QString& name);
  virtual void Seek(QStringView comparison, const std::vector<Variant>& keys);
  virtual bool NoMatch() const;

  virtual void AddNew() = 0;
  virtual void Edit() = 0;
  virtual void Update() = 0;
  virtual void CancelUpdate() = 0;
  virtual void Delete() = 0;
  virtual EditMode GetEditMode() const = 0;
};

std::shared_ptr<RecordsetImpl> OpenTableCursor(std::shared_ptr<Connection> conn,
                                               std::shared_ptr<const TableInfo> table);
std::shared_ptr<RecordsetImpl> OpenQueryCursor(std::shared_ptr<Connection> conn,
                                               std::shared_ptr<const jetsql::Translation> tr,
                                               const std::vector<Variant>& parameterValues,
                                               RecordsetType type, const QString& name);

// Name quoted for SQLite.
QString QuoteName(const QString& name);

}  // namespace vt::db
