/*
 * Gives a race's rows one reading interface, whether they come from an open record set or from
 * memory. RowTable takes its columns once, then collects rows as one flat run of values, and
 * TableRows walks a slice of it. Both raise the database layer's errors, so a reader need not know
 * which it has.
 */
#include "prediction/yosorows.h"

#include <atomic>

#include "platform/dbtypes.h"
#include "platform/jetsql.h"
#include "platform/vberror.h"

namespace basYosoCommon {

namespace {

[[noreturn]] void RaiseNoCurrentRecord() {
  vt::Raise(vt::ErrDbNoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
}

[[noreturn]] void RaiseNotInCollection(const QString& strName) {
  vt::Raise(
      vt::ErrDbNotInCollection,
      QStringLiteral("要求された名前または序数は、このコレクションにありません。\r\n(%1)").arg(strName));
}

}  // namespace

void RecordsetRows::MoveFirst() {
  // A set without rows has nothing to move to.
  if (rs_.Bof() && rs_.Eof()) return;
  rs_.MoveFirst();
}

RowTable RowTable::Columns(const vt::Recordset& rs) {
  static std::atomic<quint64> made{0};
  RowTable t;
  const int n = rs.FieldCount();
  t.columns_ = n;
  // Counting up before use keeps 0 for a table made empty; the atomic gives tables made on several
  // threads different numbers.
  t.id_ = ++made;
  // A name that comes twice stands for its first column.
  for (int i = n - 1; i >= 0; --i) {
    const QString name = rs.Fields(i).Name();
    // Insert replaces an equal key's value, so a name at columns 3 and 0 ends as 0.
    t.names_.insert(name, i);
    t.keys_.insert(vt::jetsql::NameKey(name), i);
  }
  return t;
}

int RowTable::ColumnIndex(const QString& strName) const {
  // The columns are mostly asked for as the database spells them.
  if (auto it = names_.constFind(strName); it != names_.constEnd()) return *it;
  return keys_.value(vt::jetsql::NameKey(strName), -1);
}

int RowTable::RequireColumn(const QString& strName) const {
  const int i = ColumnIndex(strName);
  if (i < 0) RaiseNotInCollection(strName);
  return i;
}

void RowTable::AppendRow(const vt::Recordset& rs) { rs.AppendValues(values_); }

void TableRows::MoveNext() {
  if (Eof()) RaiseNoCurrentRecord();
  ++row_;
}

vt::Variant TableRows::Value(int intColumn) const {
  if (Eof()) RaiseNoCurrentRecord();
  // At checks nothing: an index one past the last column would read the next row's first value.
  if (intColumn < 0 || intColumn >= table_->ColumnCount()) RaiseNotInCollection(QString::number(intColumn));
  return table_->At(row_, intColumn);
}

}  // namespace basYosoCommon
