#pragma once
// Record sets of the database layer (see dbengine.h).
//
// Table-type sets (a table opened by name) move in the order of their
// current index (`主キー` is the primary key; other named indexes as the
// table defines them; without an index, in storage order) and position with
// Seek: "=" finds the first row whose leading index fields equal the keys
// given (fewer keys than index fields compare a prefix), ">=" and ">" the
// first row at or after, "<=" and "<" the last row at or before; NoMatch
// tells whether one was found (without one there is no current row and
// Eof() is true). Each move is one keyed lookup, so a table of millions of
// rows costs no more to step through than a small one, and changes made
// meanwhile are seen.
//
// Dynasets (a query's rows) keep the rows read so far: MovePrevious and
// MoveFirst go back without running the query again, RecordCount counts the
// rows read (all of them after MoveLast). When the database changes while a
// dynaset is not read to its end, the rest is read first, so its rows stay
// the ones the query gave. A field of a dynaset can be changed through
// Edit / Update when it is a column of a table of the query (not an
// expression, not from a grouped, DISTINCT or UNION query); AddNew and
// Delete work on queries over one table. Snapshots are dynasets that
// cannot be changed; forward-only sets keep nothing and only move forward
// (use them to read large results once).
//
// Editing as the original objects did: AddNew or Edit, assign fields,
// Update (or CancelUpdate; moving away drops the edit). Values are made fit
// for the field: numbers rounded (halves to even) and range-checked
// (ErrDbNumericOverflow), texts checked against the field size
// (ErrDbFieldTooSmall), Booleans -1 / 0, dates as day serials. After
// AddNew + Update the current row is the one that was current before.
//
// Reading a field gives a vt::Variant: Null for Null, dates as DateValue,
// Booleans as -1 / 0, numbers as Integer or Double, texts as String.

#include <QString>
#include <QStringView>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/dbtypes.h"
#include "platform/nullable.h"
#include "platform/variant.h"

namespace vt {

namespace db {
class RecordsetImpl;
}

// A field of the current row of a record set (or of the row in the edit
// buffer). Valid while its record set is.
class Field {
 public:
  QString Name() const;
  DbType Type() const;
  int Size() const;
  Variant Value() const;
  void SetValue(const Variant& value);
  Field& operator=(const Variant& value) {
    SetValue(value);
    return *this;
  }
  Field& operator=(const Field& other) {
    SetValue(other.Value());
    return *this;
  }
  Field(const Field&) = default;

 private:
  friend class Recordset;
  Field(db::RecordsetImpl* rs, int index) : rs_(rs), index_(index) {}
  db::RecordsetImpl* rs_;
  int index_;
};

// The edit buffer of a table's row being edited, for writers of many
// whole-number fields: PutNumber and PutNull assign as SetField does, and
// answer false where they cannot (no edit, a field of another type, a
// number out of the field's range, an index out of range): SetField then
// decides. Valid until the edit ends.
class RowBuffer {
 public:
  bool PutNumber(int index, qint64 value) {
    const size_t k = static_cast<size_t>(index);
    if (k >= fields_ || !range_[k].Holds(value)) return false;
    number_[k] = value;
    held_[k] = kNumber;
    dirty_[k] = 1;
    return true;
  }
  bool PutNull(int index) {
    const size_t k = static_cast<size_t>(index);
    if (k >= fields_) return false;
    held_[k] = kNull;
    dirty_[k] = 1;
    return true;
  }
  // Whether an edit lends its buffer: PutHeld needs one.
  bool Lent() const { return fields_ != 0; }
  // A whole number that field `index` (of this set) holds whatever its
  // value, as the caller knows from the field's type: no checks.
  void PutHeld(int index, qint64 value) {
    const size_t k = static_cast<size_t>(index);
    Q_ASSERT(k < fields_ && range_[k].Holds(value));
    number_[k] = value;
    held_[k] = kNumber;
    dirty_[k] = 1;
  }
  // What field `index` holds in the edit when it was given a whole number
  // (kNumber, the number put in `value`) or Null (kNull); 0 when it was not
  // assigned in this edit, or was given another kind of value: its Field
  // reads that.
  char Held(int index, qint64& value) const {
    const size_t k = static_cast<size_t>(index);
    if (k >= fields_ || !dirty_[k]) return 0;
    if (held_[k] == kNumber) value = number_[k];
    return held_[k] == kNumber || held_[k] == kNull ? held_[k] : 0;
  }
  // A whole number, or Null when it has none (Empty is stored as Null too).
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) bool Put(int index, const Nullable<T>& value) {
    return value.hasValue() ? PutNumber(index, static_cast<qint64>(value.value())) : PutNull(index);
  }

  // What the record set lends (none: every Put answers false).
  static constexpr char kNumber = 1, kNull = 2;
  RowBuffer() = default;
  RowBuffer(size_t fields, const db::WholeRange* range, qint64* number, char* held, char* dirty)
      : fields_(fields), range_(range), number_(number), held_(held), dirty_(dirty) {}

 private:
  size_t fields_ = 0;
  const db::WholeRange* range_ = nullptr;
  qint64* number_ = nullptr;
  char* held_ = nullptr;
  char* dirty_ = nullptr;
};

class Recordset {
 public:
  Recordset() = default;
  explicit Recordset(std::shared_ptr<db::RecordsetImpl> impl) : impl_(std::move(impl)) {}
  bool IsNothing() const { return !impl_; }
  void Close();

  QString Name() const;
  RecordsetType Type() const;
  bool Updatable() const;

  bool Bof() const;
  bool Eof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // Table: the rows of the table. Dynaset: the rows read so far.
  qint64 RecordCount() const;

  int FieldCount() const;
  // Fields(i).Value() of every field of the current row, appended to `out`
  // in field order: for readers that keep whole rows.
  void AppendValues(std::vector<Variant>& out) const;
  Field Fields(int index) const;              // ErrDbNotInCollection when out of range
  Field Fields(const QString& name) const;    // ErrDbNotInCollection when missing
  int FieldIndex(const QString& name) const;  // -1 when missing
  // The index of a field a caller needs: ErrDbNotInCollection when missing.
  int RequireFieldIndex(const QString& name) const;
  // Fields(index).Value().toInt() and .toNullableInt(), the same values and
  // errors, without a copy of the value where the set holds it: for readers
  // of many rows.
  int IntValue(int index) const;
  Nullable<int> NullableIntValue(int index) const;

  // Fields(index) = value, for writers of many rows who found the field's
  // index once: the same rules and errors, without a Field on the way, and
  // for a whole number or Null (also as a Nullable) without a Variant.
  void SetField(int index, const Variant& value);
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void SetField(int index, T value) {
    SetFieldNumber(index, static_cast<qint64>(value));
  }
  void SetField(int index, NullTag) { SetFieldNull(index); }
  // A whole number or Null through `buffer` (this set's EditBuffer) where
  // it can go; else SetField decides, with its rules and errors.
  template <class T>
  void SetField(RowBuffer& buffer, int index, const Nullable<T>& value) {
    if (!buffer.Put(index, value)) SetField(index, value);
  }
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void SetField(RowBuffer& buffer, int index,
                                                                            T value) {
    SetField(buffer, index, Nullable<qint64>(value));
  }
  template <class T>
  void SetField(int index, const Nullable<T>& value) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (value.hasValue()) {
        SetFieldNumber(index, static_cast<qint64>(value.value()));
      } else {
        SetFieldNull(index);  // Empty is stored as Null too
      }
    } else {
      SetField(index, Variant(value));
    }
  }

  // The edit buffer of the row being edited (see RowBuffer).
  RowBuffer EditBuffer() const;

  // Table-type sets only (ErrDbNotSupported otherwise).
  QString Index() const;
  void SetIndex(const QString& name);  // ErrDbNoIndex when the table has no such index
  void Seek(QStringView comparison, const std::vector<Variant>& keys);
  bool NoMatch() const;

  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  EditMode GetEditMode() const;

 private:
  db::RecordsetImpl* impl() const;
  db::RecordsetImpl* FieldOf(int index) const;  // the implementation, after checking the index
  void SetFieldNumber(int index, qint64 value);
  void SetFieldNull(int index);
  std::shared_ptr<db::RecordsetImpl> impl_;
};

// The current row's value of the field `name`: rs.Fields(name).Value().
inline Variant RowValue(const Recordset& rs, const QString& name) { return rs.Fields(name).Value(); }

}  // namespace vt
