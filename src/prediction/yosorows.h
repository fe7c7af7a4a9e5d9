#pragma once
// The rows from which a race is predicted: its row of Ｑ開催＆レース (the
// race facts and sale flags) and its entrant rows (the columns of
// Ｑ予想集計用出走表). basYosoCommon::LoadYosoSenshu and the predictors
// (prediction/raceprediction.h) read them through YosoRows, whatever holds
// them:
//
//  - RecordsetRows: a record set open on one race, as the race card, the
//    results window and the print sheets open their saved queries race by
//    race;
//  - TableRows: a slice of a RowTable, rows that a run over many races (the
//    back-test, the prediction search) read for a block of races with one
//    query per kind of row, each race's rows side by side.
//
//   basYosoCommon::RowTable entrants = basYosoCommon::RowTable::Columns(rs);
//   while (!rs.Eof()) { entrants.AppendRow(rs); rs.MoveNext(); }
//   basYosoCommon::TableRows rows(entrants, first, count);   // one race's rows
//   basYosoCommon::LoadYosoSenshu(senshu, rows, blnSTenjiInput);
//
// Columns are named as everywhere in the database: without regard to the
// width of Latin letters and digits, nor to letter case. A RowTable is read
// by any number of threads at once once it is filled; nothing else here is
// shared.

#include <QHash>
#include <QString>
#include <vector>

#include "platform/dbrecordset.h"
#include "platform/variant.h"

namespace basYosoCommon {

class YosoRows {
 public:
  virtual ~YosoRows() = default;

  // The index of a column; a missing one raises the database layer's
  // not-in-collection error (ErrDbNotInCollection).
  virtual int RequireColumn(const QString& strName) const = 0;
  // The index of a column, -1 when the rows have none such.
  virtual int FindColumn(const QString& strName) const = 0;
  // A number that stands for the rows' columns (their names and order):
  // rows with the same number have the same columns, so that a reader may
  // keep the indexes it looked up. 0: not known.
  virtual quint64 ColumnsId() const { return 0; }
  // To the first row; with no rows, Eof() is true and nothing is raised.
  virtual void MoveFirst() = 0;
  virtual bool Eof() const = 0;
  virtual void MoveNext() = 0;
  // A column of the current row; without a current row the layer's
  // no-current-record error (ErrDbNoCurrentRecord).
  virtual vt::Variant Value(int intColumn) const = 0;

  vt::Variant Value(const QString& strName) const { return Value(RequireColumn(strName)); }
};

// The rows of an open record set; the record set moves with it.
class RecordsetRows final : public YosoRows {
 public:
  explicit RecordsetRows(vt::Recordset& rs) : rs_(rs) {}

  int RequireColumn(const QString& strName) const override { return rs_.RequireFieldIndex(strName); }
  int FindColumn(const QString& strName) const override { return rs_.FieldIndex(strName); }
  void MoveFirst() override;
  bool Eof() const override { return rs_.Eof(); }
  void MoveNext() override { rs_.MoveNext(); }
  vt::Variant Value(int intColumn) const override { return rs_.Fields(intColumn).Value(); }
  using YosoRows::Value;

 private:
  vt::Recordset& rs_;
};

// Rows in memory with the columns of the record set they were read from.
class RowTable {
 public:
  RowTable() = default;
  // An empty table with the columns of `rs`, in its order.
  static RowTable Columns(const vt::Recordset& rs);

  int ColumnCount() const { return columns_; }
  // Unique to the columns of a Columns() call (0 for a table made empty):
  // its copies share it.
  quint64 ColumnsId() const { return id_; }
  int RowCount() const { return ColumnCount() == 0 ? 0 : static_cast<int>(values_.size()) / ColumnCount(); }
  // -1 when there is no such column.
  int ColumnIndex(const QString& strName) const;
  int RequireColumn(const QString& strName) const;

  // Appends the current row of `rs` (a record set with this table's
  // columns).
  void AppendRow(const vt::Recordset& rs);
  const vt::Variant& At(int intRow, int intColumn) const {
    return values_[static_cast<size_t>(intRow) * static_cast<size_t>(columns_) +
                   static_cast<size_t>(intColumn)];
  }
  // Drops the rows; the columns stay.
  void ClearRows() { values_.clear(); }

 private:
  int columns_ = 0;
  quint64 id_ = 0;
  QHash<QString, int> names_;  // as the record set spells them
  QHash<QString, int> keys_;   // by vt::jetsql::NameKey
  std::vector<vt::Variant> values_;
};

// Rows `intFirst` .. `intFirst + intCount - 1` of a table.
class TableRows final : public YosoRows {
 public:
  TableRows(const RowTable& table, int intFirst, int intCount)
      : table_(&table), first_(intFirst), end_(intFirst + intCount), row_(intFirst) {}

  int RequireColumn(const QString& strName) const override { return table_->RequireColumn(strName); }
  int FindColumn(const QString& strName) const override { return table_->ColumnIndex(strName); }
  quint64 ColumnsId() const override { return table_->ColumnsId(); }
  void MoveFirst() override { row_ = first_; }
  bool Eof() const override { return row_ >= end_; }
  void MoveNext() override;
  vt::Variant Value(int intColumn) const override;
  using YosoRows::Value;

 private:
  const RowTable* table_;
  int first_, end_, row_;
};

}  // namespace basYosoCommon
