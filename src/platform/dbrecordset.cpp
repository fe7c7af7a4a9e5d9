/*
 * Walks and edits the rows of SQLite tables and queries behind one Recordset interface. A
 * Recordset forwards to a RecordsetImpl, either a TableCursor or a QueryCursor; both build on the
 * edit buffer of CursorBase, filled between AddNew or Edit and Update. TableCursor holds a
 * position (rowid and index key) and finds rows with LIMIT 1 queries, whereas QueryCursor runs one
 * statement and keeps the rows it has read, or just the latest for ForwardOnly. Both register with
 * the connection, so that a coming write or the closing of the connection can reach them through
 * BeforeWrite and ConnectionClosing.
 */
#include "platform/dbrecordset.h"

#include <sqlite3.h>

#include <QHash>
#include <array>
#include <optional>
#include <unordered_map>

#include "platform/dbcursor.h"
#include "platform/vberror.h"

namespace vt {

namespace db {

namespace {

// The raising helpers are noreturn, so that callers such as SeekOpOf or RecordsetImpl::Index can
// end in a raise with no return statement after it.
[[noreturn]] void NoCurrentRecord() {
  Raise(ErrDbNoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
}
[[noreturn]] void NotSupportedHere() {
  Raise(ErrDbNotSupported, QStringLiteral("この種類のオブジェクトではこの操作を実行できません。"));
}
[[noreturn]] void NoEdit() {
  Raise(ErrDbUpdateWithoutEdit,
        QStringLiteral("AddNew または Edit を実行せずに、Update または CancelUpdate を実行しました。"));
}
[[noreturn]] void ReadOnlySet() {
  Raise(ErrDbReadOnly,
        QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
}
[[noreturn]] void RecordDeleted() {
  Raise(ErrDbRecordDeleted, QStringLiteral("レコードは削除されています。"));
}
[[noreturn]] void KeyNull() {
  Raise(ErrDbKeyNull, QStringLiteral("インデックスまたは主キーに Null 値を入れることはできません。"));
}
[[noreturn]] void InvalidArgument() { Raise(ErrDbInvalidArgument, QStringLiteral("引数が無効です。")); }

enum class SeekOp { Eq, Ge, Gt, Le, Lt };

// Blanks around the operator are ignored, so " >= " is Ge. Any other text, the empty one included,
// raises ErrDbInvalidArgument.
SeekOp SeekOpOf(QStringView s) {
  const QString t = s.toString().trimmed();
  if (t == u"=") return SeekOp::Eq;
  if (t == u">=") return SeekOp::Ge;
  if (t == u">") return SeekOp::Gt;
  if (t == u"<=") return SeekOp::Le;
  if (t == u"<") return SeekOp::Lt;
  InvalidArgument();
}

// The condition that a tuple of columns compares with a tuple of values
// (?1..?n) as `op` in the order of an index (Null before every value).
// `nullable`: some column may hold Null; then the comparison is spelled
// out column by column for the Null pattern of `values`.
QString Compare(const QStringList& cols, const std::vector<Variant>& values, SeekOp op, bool nullable) {
  const qsizetype n = cols.size();
  auto p = [](qsizetype i) -> QString { return QStringLiteral("?") + QString::number(i + 1); };
  // Without Nulls a single comparison is enough. SQLite compares row values from left to right:
  // two columns with Gt give (a, b) > (?1, ?2), in which (2, 0) counts as greater than (1, 9).
  if (!nullable) {
    const QString o = op == SeekOp::Eq   ? QStringLiteral("=")
                      : op == SeekOp::Ge ? QStringLiteral(">=")
                      : op == SeekOp::Gt ? QStringLiteral(">")
                      : op == SeekOp::Le ? QStringLiteral("<=")
                                         : QStringLiteral("<");
    if (n == 1) return cols[0] + u' ' + o + u' ' + p(0);
    QStringList ps;
    for (qsizetype i = 0; i < n; ++i) ps << p(i);
    return u'(' + cols.join(QStringLiteral(", ")) + QStringLiteral(") ") + o + QStringLiteral(" (") +
           ps.join(QStringLiteral(", ")) + u')';
  }
  // A SQL comparison with Null gives Null and not true, so equality and order are spelled out from
  // here on, with Null as the lowest value. A Null gets no parameter in the text, while the other
  // parameters keep the number of their position.
  auto isNull = [&](qsizetype i) { return values[static_cast<size_t>(i)].isNull(); };
  auto eq = [&](qsizetype i) -> QString {
    if (isNull(i)) return cols[i] + QStringLiteral(" IS NULL");
    return cols[i] + QStringLiteral(" = ") + p(i);
  };
  auto gt = [&](qsizetype i) -> QString {
    if (isNull(i)) return cols[i] + QStringLiteral(" IS NOT NULL");
    return cols[i] + QStringLiteral(" > ") + p(i);
  };
  // Nothing sorts below Null, hence the constant 0, which is false. Below a real value come the
  // smaller values and also Null.
  auto lt = [&](qsizetype i) -> QString {
    if (isNull(i)) return QStringLiteral("0");
    return u'(' + cols[i] + QStringLiteral(" < ") + p(i) + QStringLiteral(" OR ") + cols[i] +
           QStringLiteral(" IS NULL)");
  };
  QStringList allEq;
  for (qsizetype i = 0; i < n; ++i) allEq << eq(i);
  if (op == SeekOp::Eq) return allEq.join(QStringLiteral(" AND "));
  const bool greater = op == SeekOp::Ge || op == SeekOp::Gt;
  // Each term holds the first i columns equal and lets column i decide. For columns a, b with the
  // values (Null, 5), Gt gives ((a IS NOT NULL) OR (a IS NULL AND b > ?2)), and Ge adds the term
  // (a IS NULL AND b = ?2).
  QStringList terms;
  for (qsizetype i = 0; i < n; ++i) {
    QStringList conj = allEq.mid(0, i);
    conj << (greater ? gt(i) : lt(i));
    terms << u'(' + conj.join(QStringLiteral(" AND ")) + u')';
  }
  if (op == SeekOp::Ge || op == SeekOp::Le) terms << u'(' + allEq.join(QStringLiteral(" AND ")) + u')';
  return u'(' + terms.join(QStringLiteral(" OR ")) + u')';
}

// ------------------------------------------------------------------ both kinds

// What every cursor keeps: open or closed, BOF and EOF, and the edit buffer
// (the values assigned since AddNew or Edit).
class CursorBase : public RecordsetImpl, public Cursor {
 public:
  bool Bof() const override {
    CheckOpen();
    return bof_;
  }
  bool Eof() const override {
    CheckOpen();
    return eof_;
  }
  void CancelUpdate() override {
    CheckOpen();
    if (mode_ == EditMode::None) NoEdit();
    mode_ = EditMode::None;
  }
  EditMode GetEditMode() const override { return mode_; }
  // A new row needs no current row, so this works in an empty set too, whereas Edit asks for one
  // through RequireRow.
  void AddNew() override {
    CheckWritable();
    CheckCanAdd();
    BeginEdit(EditMode::Add);
  }
  void Edit() override {
    CheckWritable();
    RequireRow();
    BeginEdit(EditMode::Edit);
  }

 protected:
  void CheckOpen() const {
    if (closed_) RaiseObjectInvalid();
  }
  virtual void CheckWritable() const = 0;
  // The default lets every add pass; QueryCursor narrows it to queries with exactly one source
  // table.
  virtual void CheckCanAdd() const {}
  // Raises when there is no current row to edit.
  virtual void RequireRow() = 0;
  // The four arrays run in parallel with one entry for each field, and the assigning methods index
  // them without a range check. Each cursor calls this once, in its constructor.
  void SizeBuffer(size_t fields) {
    buffer_.resize(fields);
    number_.resize(fields);
    held_.resize(fields);
    dirty_.assign(fields, 0);
  }
  // Starting an edit while another is under way drops the values assigned so far, with no error.
  void BeginEdit(EditMode mode) {
    mode_ = mode;
    std::fill(dirty_.begin(), dirty_.end(), 0);
  }
  // The flags stay until the next edit clears them: nothing reads them
  // outside an edit.
  void EndEdit() { mode_ = EditMode::None; }
  // The value a field reads during an edit: what was assigned, or for a new
  // row its default; nothing when the stored row decides.
  std::optional<Variant> Buffered(size_t k, const Variant& defaultValue) const {
    if (mode_ == EditMode::None) return std::nullopt;
    if (dirty_[k]) return Assigned(k);
    if (mode_ == EditMode::Add) return defaultValue;
    return std::nullopt;
  }
  // The value assigned to field k (made fit for it).
  Variant Assigned(size_t k) const {
    switch (held_[k]) {
      case Held::Number: return Variant(number_[k]);
      case Held::Null: return Variant(vt::null);
      case Held::Value: break;
    }
    return buffer_[k];
  }
  bool AssignedNull(size_t k) const {
    // The second test covers a Null that came out of Coerce and so lies in buffer_.
    return held_[k] == Held::Null || (held_[k] == Held::Value && buffer_[k].isNull());
  }
  // Binds the values assigned to the fields `fields` to parameters 1, 2, …
  // of a statement; the number of the last.
  int BindAssigned(Binder& b, sqlite3_stmt* stmt, const std::vector<size_t>& fields) const {
    // The buffer's arrays stay where they are while binding.
    const Held* held = held_.data();
    const qint64* number = number_.data();
    int n = 0;
    for (const size_t k : fields) {
      ++n;
      switch (held[k]) {
        case Held::Number: sqlite3_bind_int64(stmt, n, number[k]); break;
        case Held::Null: sqlite3_bind_null(stmt, n); break;
        case Held::Value: b.Bind(n, buffer_[k]); break;
      }
    }
    return n;
  }
  // Chooses how the value is kept: a qint64 goes to AssignNumber, Null and Empty both become Null,
  // and the rest is coerced to the field's type.
  void Assign(int i, const Variant& value, const ColumnInfo& field) {
    if (const qint64* n = VariantAccess::GetIf<qint64>(value)) {
      AssignNumber(i, *n, field);
    } else if (value.isNull() || value.isEmpty()) {
      AssignNull(i);
    } else {
      if (mode_ == EditMode::None) NoEdit();
      const size_t k = static_cast<size_t>(i);
      // Coerce runs before the flags are touched, so a value that makes it raise leaves the field
      // as it was, assigned or not.
      buffer_[k] = Coerce(value, field.type, field.size, field.name);
      held_[k] = Held::Value;
      dirty_[k] = 1;
    }
  }
  void AssignNumber(int i, qint64 value, const ColumnInfo& field) {
    if (mode_ == EditMode::None) NoEdit();
    const size_t k = static_cast<size_t>(i);
    // The number is stored straight into number_ when the field takes it as a whole number.
    // Otherwise it goes through Coerce like the other kinds of value.
    if (WholeNumberFor(field.type, value, field.name, &number_[k])) {
      held_[k] = Held::Number;
    } else {
      buffer_[k] = Coerce(Variant(value), field.type, field.size, field.name);
      held_[k] = Held::Value;
    }
    dirty_[k] = 1;
  }
  void AssignNull(int i) {
    if (mode_ == EditMode::None) NoEdit();
    const size_t k = static_cast<size_t>(i);
    held_[k] = Held::Null;
    dirty_[k] = 1;
  }

  bool closed_ = false;
  bool bof_ = true, eof_ = true;
  EditMode mode_ = EditMode::None;
  // The edit buffer: for each field assigned since AddNew or Edit (dirty_),
  // its value as made fit for the field. Whole numbers and Null, most of
  // what a writer of many rows assigns, are kept as they are (number_,
  // held_); other values in buffer_.
  enum class Held : char { Value, Number, Null };
  std::vector<Variant> buffer_;
  std::vector<qint64> number_;
  std::vector<Held> held_;
  std::vector<char> dirty_;
};

// ------------------------------------------------------------------ tables

class TableCursor final : public CursorBase {
 public:
  TableCursor(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> table)
      : conn_(std::move(conn)), t_(std::move(table)) {
    // A write concerns the cursor only while a statement stands on its row.
    heedsWrites_ = false;
    conn_->Register(this);
    quoted_ = QuoteName(t_->name);
    SizeBuffer(t_->columns.size());
    for (const ColumnInfo& c : t_->columns) {
      quotedCols_ << QuoteName(c.name);
      whole_.push_back(WholeRangeOf(c.type));
    }
    // No destructor runs for an object whose constructor throws. Close must therefore take the
    // cursor off the connection here, or the connection would go on knowing an object that is
    // gone.
    try {
      MoveFirst();
    } catch (...) {
      Close();
      throw;
    }
  }
  ~TableCursor() override { Close(); }

  // Can run twice, as the destructor calls it again after an explicit Close; closed_ ends the
  // second call.
  void Close() override {
    if (closed_) return;
    DropStatements();
    conn_->Unregister(this);
    closed_ = true;
  }
  void BeforeWrite() override { ResetLive(); }
  // Does not unregister, as the connection itself is closing. With closed_ set, a later Close
  // returns at once and no longer touches the connection.
  void ConnectionClosing() override {
    DropStatements();
    closed_ = true;
  }

  QString Name() const override { return t_->name; }
  RecordsetType Type() const override { return RecordsetType::Table; }
  bool Updatable() const override { return !conn_->ReadOnly(); }

  void MoveFirst() override { MoveEnd(false); }
  void MoveLast() override { MoveEnd(true); }

  void MoveNext() override {
    CheckOpen();
    mode_ = EditMode::None;
    // In front of the first row of a table with rows, the next row is the first. In an empty table
    // MoveEnd has set both flags, so the test fails and the next line raises.
    if (pos_ == Pos::Bof && !eof_) return MoveFirst();
    if (pos_ != Pos::Row && pos_ != Pos::Deleted) NoCurrentRecord();
    Step(true);
  }

  void MovePrevious() override {
    CheckOpen();
    mode_ = EditMode::None;
    // The mirror of MoveNext: from behind the last row, going back lands on the last row.
    if (pos_ == Pos::Eof && !bof_) return MoveLast();
    if (pos_ != Pos::Row && pos_ != Pos::Deleted) NoCurrentRecord();
    Step(false);
  }

  qint64 RecordCount() override {
    CheckOpen();
    // Counting scans the table, so the result is kept for as long as the connection's generation
    // stays the same. A negative count_ means that nothing has been counted yet.
    if (countGen_ != conn_->Generation() || count_ < 0) {
      count_ = conn_->Scalar(QStringLiteral("SELECT count(*) FROM ") + quoted_).toInt64();
      countGen_ = conn_->Generation();
    }
    return count_;
  }

  int FieldCount() const override { return static_cast<int>(t_->columns.size()); }
  int FieldIndex(const QString& name) override {
    // Callers name the same fields row after row, mostly with the same
    // string objects: those are found by the address of their text first.
    // (The slot shares the text, which keeps it alive and unchanged, so the
    // same address and length mean the same name; texts made with
    // QString::fromRawData over a buffer that is then changed would defeat
    // this, and the program makes none.)
    const quintptr address = reinterpret_cast<quintptr>(name.constData());
    // The multiplication mixes the bits of the address and the shift keeps the top kFastBits of
    // them, so the slot number lies in 0 to 255. Two names that fall on the same slot only push
    // each other out; spelled_ still finds both.
    FastSlot& slot = fast_[(address * 0x9E3779B97F4A7C15ull) >> (64 - kFastBits)];
    if (slot.data == name.constData() && slot.name.size() == name.size()) return slot.index;
    int i;
    if (auto it = spelled_.constFind(name); it != spelled_.constEnd()) {
      i = *it;
    } else {
      // Reached once for each exact spelling that exists. A name that is not found is not
      // remembered, so it is looked up again the next time.
      i = t_->Column(name);
      if (i < 0) return -1;
      spelled_.insert(name, i);
    }
    slot.data = name.constData();
    slot.name = name;
    slot.index = i;
    return i;
  }
  QString FieldName(int i) const override { return col(i).name; }
  DbType FieldType(int i) const override { return col(i).type; }
  int FieldSize(int i) const override { return col(i).size; }

  Variant Value(int i) override {
    CheckOpen();
    // In an AddNew the buffer has an answer for each field, assigned value or default, so a new
    // row can be read with no current row.
    if (std::optional<Variant> b = Buffered(static_cast<size_t>(i), col(i).defaultValue)) return *b;
    CurrentRow();
    // Select() puts the rowid in column 0, so field i is column i + 1 of the statement.
    return ReadColumn(live_, i + 1, col(i).type);
  }

  void SetValue(int i, const Variant& v) override {
    CheckOpen();
    Assign(i, v, col(i));
  }
  void SetNumber(int i, qint64 v) override {
    // A writer of many rows assigns whole numbers to whole-number columns
    // of a row being edited above all: that goes straight in.
    const size_t k = static_cast<size_t>(i);
    // A negative index turns into a huge size_t and fails the first test, so it ends in
    // SetNumberChecked, which raises. The same path handles a closed cursor, a missing edit and a
    // number outside the column's range.
    if (k < whole_.size() && mode_ != EditMode::None && !closed_ && whole_[k].Holds(v)) {
      number_[k] = v;
      held_[k] = Held::Number;
      dirty_[k] = 1;
      return;
    }
    SetNumberChecked(i, v);
  }
  // The rest, with its checks and errors (apart, so that the common case
  // above stays short).
  [[gnu::noinline]] void SetNumberChecked(int i, qint64 v) {
    if (static_cast<size_t>(i) >= dirty_.size()) RaiseNotInCollection(QString::number(i));
    CheckOpen();
    AssignNumber(i, v, col(i));
  }
  void SetNull(int i) override {
    if (static_cast<size_t>(i) >= dirty_.size()) RaiseNotInCollection(QString::number(i));
    CheckOpen();
    AssignNull(i);
  }
  RowBuffer EditBuffer() override {
    // The buffer points into the cursor's own arrays, which keep their size after the constructor,
    // so values placed there are the ones Update writes. Outside an edit the caller gets an empty
    // buffer.
    if (mode_ == EditMode::None || closed_) return {};
    // The cast of held_ to char* below relies on these sizes and codes, so a change to Held that
    // breaks the match stops the build.
    static_assert(sizeof(Held) == 1 && static_cast<char>(Held::Number) == RowBuffer::kNumber &&
                  static_cast<char>(Held::Null) == RowBuffer::kNull);
    return RowBuffer(whole_.size(), whole_.data(), number_.data(), reinterpret_cast<char*>(held_.data()),
                     dirty_.data());
  }

  QString Index() const override { return index_ ? index_->name : QString(); }

  void SetIndex(const QString& name) override {
    CheckOpen();
    const IndexInfo* ix = t_->Index(name);
    if (!ix)
      Raise(ErrDbNoIndex, QStringLiteral("'%1' はこのテーブルのインデックスではありません。").arg(name));
    index_ = ix;
    // live_ points to a statement owned by queries_, so it is reset before the map is cleared. The
    // cached texts carry the ORDER BY and the key columns of the former index and cannot serve the
    // new one.
    ResetLive();
    queries_.clear();
    MoveFirst();
  }

  // Takes the first matching row in index order for =, >= and >, and the last one for <= and <,
  // where the descending order puts it in front. With 10, 20, 30 in the index, >= 25 finds 30 and
  // < 25 finds 20. When there are fewer keys than index columns, only the leading columns are
  // compared.
  void Seek(QStringView comparison, const std::vector<Variant>& keys) override {
    CheckOpen();
    if (!index_) {
      Raise(ErrDbInvalidOperation, QStringLiteral("現在のインデックスがないため、この操作は無効です。"));
    }
    const SeekOp op = SeekOpOf(comparison);
    if (keys.empty() || keys.size() > index_->columns.size()) InvalidArgument();
    // An edit under way ends only after the operator and the number of keys are accepted; if
    // either raises, the edit goes on.
    mode_ = EditMode::None;
    std::vector<Variant> values;
    values.reserve(keys.size());
    quint64 nullMask = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
      const ColumnInfo& c = t_->columns[static_cast<size_t>(index_->columns[j])];
      values.push_back(Coerce(keys[j], c.type, 0, c.name));
      if (values.back().isNull()) nullMask |= quint64{1} << j;
    }
    // There is one statement for each operator, key count and, where Nulls can occur, Null
    // pattern, since the text from Compare depends on them. For >= with two keys, the second Null,
    // this is bit 63, 1 shifted by 56, 2 shifted by 48 and the mask 2. Bit 63 keeps the numbers
    // apart from those of MoveEnd, Step and CurrentRow.
    const quint64 cacheKey = (quint64{1} << 63) | (static_cast<quint64>(op) << 56) |
                             (static_cast<quint64>(keys.size()) << 48) | (index_->nullable ? nullMask : 0);
    Query& q = queries_[cacheKey];
    if (q.sql.isEmpty()) {
      QStringList cols;
      for (size_t j = 0; j < keys.size(); ++j) cols << quotedCols_[index_->columns[j]];
      const bool desc = op == SeekOp::Le || op == SeekOp::Lt;
      q.sql = Select() + QStringLiteral(" WHERE ") + Compare(cols, values, op, index_->nullable) +
              OrderBy(desc) + QStringLiteral(" LIMIT 1");
    }
    if (Locate(q, values)) {
      noMatch_ = false;
    } else {
      // A failed search leaves no place to move on from: with Pos::None both MoveNext and
      // MovePrevious raise. MoveFirst, MoveLast or another Seek can set a position again.
      noMatch_ = true;
      pos_ = Pos::None;
      bof_ = false;
      eof_ = true;
    }
  }

  bool NoMatch() const override {
    CheckOpen();
    return noMatch_;
  }

  void Update() override {
    CheckOpen();
    if (mode_ == EditMode::None) NoEdit();
    // The primary key is checked before anything is written. A new row must have each key column
    // assigned, and in both modes a Null assigned to a key column raises.
    const IndexInfo* pk = t_->PrimaryKey();
    if (pk) {
      for (int c : pk->columns) {
        const size_t k = static_cast<size_t>(c);
        if ((mode_ == EditMode::Add && !dirty_[k]) || (dirty_[k] && AssignedNull(k))) KeyNull();
      }
    }
    // An edit that assigned nothing ends here; WriteSql would otherwise build an UPDATE with an
    // empty SET list.
    if (mode_ == EditMode::Edit && std::find(dirty_.begin(), dirty_.end(), 1) == dirty_.end()) {
      mode_ = EditMode::None;
      return;
    }
    conn_->BeforeWrite();
    // The statement of the fields written; an import writes the same
    // fields row after row.
    if (!lastWrite_ || lastWriteMode_ != mode_ || lastWriteDirty_ != dirty_) {
      // The cache key is a letter for the mode followed by the dirty flags. An AddNew that assigns
      // the first and third of three columns gives 'a', 1, 0, 1, so rows with the same fields
      // share one prepared statement.
      QByteArray key(reinterpret_cast<const char*>(dirty_.data()), static_cast<qsizetype>(dirty_.size()));
      key.prepend(mode_ == EditMode::Add ? 'a' : 'e');
      Query& q = writes_[key];
      if (q.sql.isEmpty()) q.sql = WriteSql(mode_ == EditMode::Add);
      if (!q.stmt) q.stmt = conn_->Prepare(q.sql);
      // Adding entries to an unordered_map does not move the existing ones, so this pointer holds
      // until DropStatements clears writes_.
      lastWrite_ = &q.stmt;
      lastWriteMode_ = mode_;
      lastWriteDirty_ = dirty_;
      lastWriteFields_.clear();
      for (size_t k = 0; k < dirty_.size(); ++k) {
        if (dirty_[k]) lastWriteFields_.push_back(k);
      }
    }
    {
      // At rest: every write ends with a reset, a failed step too.
      Stmt& s = *lastWrite_;
      Binder b(s);
      sqlite3_stmt* stmt = s.get();
      int n = BindAssigned(b, stmt, lastWriteFields_);
      if (mode_ == EditMode::Edit) b.Bind(++n, Variant(rowid_));
      while (s.Step()) {
      }
      s.Reset();
    }
    if (mode_ == EditMode::Edit) {
      // The position must follow the row. If a row in an index of 10, 20, 30 is changed from 10 to
      // 25, key_ becomes 25 and MoveNext goes to 30, not to 20. After an AddNew none of this runs,
      // and the cursor stays at the row it was on.
      if (index_) {
        for (size_t j = 0; j < index_->columns.size(); ++j) {
          const size_t c = static_cast<size_t>(index_->columns[j]);
          if (dirty_[c]) key_[j] = Assigned(c);
        }
      }
      // Writing the column that stands for the rowid gives the row a new rowid. With the old one,
      // CurrentRow would find nothing and report the row as deleted.
      if (t_->rowidAlias >= 0 && dirty_[static_cast<size_t>(t_->rowidAlias)]) {
        rowid_ = Assigned(static_cast<size_t>(t_->rowidAlias)).toInt64();
      }
    }
    EndEdit();
  }

  void Delete() override {
    CheckWritable();
    CurrentRow();
    mode_ = EditMode::None;
    conn_->BeforeWrite();
    conn_->Run(QStringLiteral("DELETE FROM ") + quoted_ + QStringLiteral(" WHERE rowid = ?1"),
               {Variant(rowid_)});
    // key_ and rowid_ are kept, so a move still starts from the place of the deleted row, while
    // reading it raises.
    pos_ = Pos::Deleted;
  }

 private:
  // Row is the only state in which fields can be read. Deleted still has a place to step from, and
  // None, left by a failed Seek, has none.
  enum class Pos { Bof, Eof, Row, Deleted, None };

  void CheckWritable() const override {
    CheckOpen();
    if (conn_->ReadOnly()) ReadOnlySet();
  }
  void RequireRow() override { CurrentRow(); }
  const ColumnInfo& col(int i) const { return t_->columns[static_cast<size_t>(i)]; }

  QString Select() const { return QStringLiteral("SELECT rowid, * FROM ") + quoted_; }

  // Tells whether the rowid must be added to make the order of the rows definite. A unique index
  // that allows Null is not enough, because SQLite accepts several rows with Null in a unique
  // index.
  bool Tiebreak() const { return !index_ || !index_->unique || index_->nullable; }

  // The direction goes on each part, the rowid too, so the descending order is the exact reverse
  // of the ascending one. Step relies on this to meet the same rows in both directions.
  QString OrderBy(bool desc) const {
    const QString d = desc ? QStringLiteral(" DESC") : QString();
    QStringList parts;
    if (index_) {
      for (int c : index_->columns) parts << quotedCols_[c] + d;
    }
    if (Tiebreak()) parts << QStringLiteral("rowid") + d;
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
  }

  // Parameters count the dirty fields only, in the order of lastWriteFields_. With the first and
  // third of three columns dirty, an add gives (c1, c3) VALUES (?1, ?2), and an edit gives SET c1
  // = ?1, c3 = ?2 WHERE rowid = ?3.
  QString WriteSql(bool add) const {
    QStringList cols, params;
    int n = 0;
    for (size_t k = 0; k < dirty_.size(); ++k) {
      if (!dirty_[k]) continue;
      ++n;
      if (add) {
        cols << quotedCols_[static_cast<qsizetype>(k)];
        params << u'?' + QString::number(n);
      } else {
        cols << quotedCols_[static_cast<qsizetype>(k)] + QStringLiteral(" = ?") + QString::number(n);
      }
    }
    if (add) {
      // SQL does not allow an empty column list, so a new row with nothing assigned needs this
      // form.
      if (cols.isEmpty()) return QStringLiteral("INSERT INTO ") + quoted_ + QStringLiteral(" DEFAULT VALUES");
      return QStringLiteral("INSERT INTO ") + quoted_ + QStringLiteral(" (") +
             cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
             params.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral("UPDATE ") + quoted_ + QStringLiteral(" SET ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE rowid = ?") + QString::number(n + 1);
  }

  // A statement of the cursor's own, prepared once.
  struct Query {
    QString sql;
    Stmt stmt;
  };

  void ResetLive() {
    if (live_) sqlite3_reset(live_);
    SetLive(nullptr);
  }
  // Each change of live_ goes through here, which keeps heedsWrites_ true just while a statement
  // stands on the row.
  void SetLive(sqlite3_stmt* s) {
    live_ = s;
    heedsWrites_ = s != nullptr;
  }

  void DropStatements() {
    // The plain pointers are cleared before the maps that own the statements they point to.
    SetLive(nullptr);
    lastWrite_ = nullptr;
    queries_.clear();
    writes_.clear();
  }

  // Runs a positioning query; its row, when there is one, becomes current
  // (the statement stays on it, so its fields are read from there).
  bool Locate(Query& q, const std::vector<Variant>& args) {
    // The statement on the current row may be the very one about to run. SQLite refuses to bind
    // values to a statement in the middle of a run, so both resets come before the binding.
    ResetLive();
    if (!q.stmt) q.stmt = conn_->Prepare(q.sql);
    q.stmt.Reset();
    Binder b(q.stmt);
    for (size_t i = 0; i < args.size(); ++i) b.Bind(static_cast<int>(i) + 1, args[i]);
    if (!q.stmt.Step()) {
      // A miss leaves rowid_, key_ and pos_ untouched; each caller decides what it means, such as
      // the end of the table or a deleted row.
      q.stmt.Reset();
      return false;
    }
    sqlite3_stmt* s = q.stmt.get();
    rowid_ = sqlite3_column_int64(s, 0);
    // The index key is taken from the row just read, as Step compares with it. Without an index
    // the key is empty and the rowid alone gives the order.
    if (index_) {
      key_.resize(index_->columns.size());
      for (size_t j = 0; j < key_.size(); ++j) {
        const int c = index_->columns[j];
        key_[j] = ReadColumn(s, c + 1, col(c).type);
      }
    } else {
      key_.clear();
    }
    // The statement is left standing on its row, since Value reads the fields from it. The
    // generation noted here lets CurrentRow notice a later write.
    SetLive(s);
    liveGen_ = conn_->Generation();
    pos_ = Pos::Row;
    bof_ = eof_ = false;
    return true;
  }

  void MoveEnd(bool last) {
    CheckOpen();
    mode_ = EditMode::None;
    // The small numbers 1, 2 and 5 (in CurrentRow) name the fixed queries; Step and Seek use
    // numbers with bits set from 56 upwards.
    Query& q = queries_[last ? 2 : 1];
    if (q.sql.isEmpty()) q.sql = Select() + OrderBy(last) + QStringLiteral(" LIMIT 1");
    if (!Locate(q, {})) {
      // No row at either end means an empty table, so both flags are set and no error is raised.
      pos_ = last ? Pos::Eof : Pos::Bof;
      bof_ = eof_ = true;
    }
  }

  // Finds the neighbour by value and not by a running query, so rows added or removed between two
  // moves are taken into account. With a non-unique index and the row at key 5, rowid 12, a step
  // forward asks for the first row with (key, rowid) > (5, 12), so further rows with key 5 come
  // before key 6.
  void Step(bool forward) {
    std::vector<Variant> values = key_;
    if (Tiebreak()) values.push_back(Variant(rowid_));
    quint64 nullMask = 0;
    const bool nullable = index_ && index_->nullable;
    if (nullable) {
      for (size_t j = 0; j < values.size(); ++j) {
        if (values[j].isNull()) nullMask |= quint64{1} << j;
      }
    }
    // Compare writes a different text for each Null pattern, so the pattern is part of the number;
    // 3 and 4 in the upper bits tell forward from back.
    const quint64 cacheKey = (quint64{forward ? 3u : 4u} << 56) | nullMask;
    Query& q = queries_[cacheKey];
    if (q.sql.isEmpty()) {
      QStringList cols;
      if (index_) {
        for (int c : index_->columns) cols << quotedCols_[c];
      }
      // The column list must match `values` one for one, so the rowid is added under the same
      // condition as above.
      if (Tiebreak()) cols << QStringLiteral("rowid");
      q.sql = Select() + QStringLiteral(" WHERE ") +
              Compare(cols, values, forward ? SeekOp::Gt : SeekOp::Lt, nullable) + OrderBy(!forward) +
              QStringLiteral(" LIMIT 1");
    }
    if (Locate(q, values)) return;
    if (forward) {
      pos_ = Pos::Eof;
      eof_ = true;
      bof_ = false;
    } else {
      pos_ = Pos::Bof;
      bof_ = true;
      eof_ = false;
    }
  }

  // Makes sure the current row can be read (read again after a change).
  void CurrentRow() {
    if (pos_ == Pos::Deleted) RecordDeleted();
    if (pos_ != Pos::Row) NoCurrentRecord();
    // After a write the standing statement may show old values, and BeforeWrite may have reset it.
    // In both cases the row is read again by its rowid.
    if (live_ && liveGen_ == conn_->Generation()) return;
    const std::vector<Variant> keep = key_;
    Query& q = queries_[5];
    if (q.sql.isEmpty()) q.sql = Select() + QStringLiteral(" WHERE rowid = ?1");
    if (!Locate(q, {Variant(rowid_)})) {
      key_ = keep;
      // The row went away by some other statement. It gets the same state as after Delete, so
      // moving on from its place still works.
      pos_ = Pos::Deleted;
      RecordDeleted();
    }
  }

  std::shared_ptr<Connection> conn_;
  std::shared_ptr<const TableInfo> t_;
  QString quoted_;
  QStringList quotedCols_;
  const IndexInfo* index_ = nullptr;
  Pos pos_ = Pos::Bof;
  bool noMatch_ = false;
  qint64 rowid_ = 0;
  std::vector<Variant> key_;
  sqlite3_stmt* live_ = nullptr;  // a statement of queries_ standing on the current row
  quint64 liveGen_ = 0;
  QHash<QString, int> spelled_;
  // Holding the QString here, and not only its address, keeps the text alive, so the address
  // cannot be given to another name while the slot refers to it.
  struct FastSlot {
    const QChar* data = nullptr;
    QString name;
    int index = -1;
  };
  // Room for the names of a few dozen call sites; small, as an import opens
  // cursors by the thousand.
  static constexpr int kFastBits = 8;
  std::array<FastSlot, 1 << kFastBits> fast_;
  std::unordered_map<quint64, Query> queries_;
  std::unordered_map<QByteArray, Query> writes_;
  Stmt* lastWrite_ = nullptr;
  EditMode lastWriteMode_ = EditMode::None;
  std::vector<char> lastWriteDirty_;
  std::vector<size_t> lastWriteFields_;  // the fields it writes, in order
  std::vector<WholeRange> whole_;        // of each field
  qint64 count_ = -1;
  quint64 countGen_ = 0;
};

// ------------------------------------------------------------------ queries

class QueryCursor final : public CursorBase {
 public:
  QueryCursor(std::shared_ptr<Connection> conn, std::shared_ptr<const jetsql::Translation> tr,
              const std::vector<Variant>& params, RecordsetType type, QString name)
      : conn_(std::move(conn)), tr_(std::move(tr)), type_(type), name_(std::move(name)) {
    if (tr_->kind != jetsql::StatementKind::Select) {
      Raise(ErrDbInvalidOperation, QStringLiteral("操作が無効です。選択クエリではありません。"));
    }
    stmt_ = conn_->Prepare(tr_->sql);
    Binder b(stmt_);
    Connection::BindParameters(b, *tr_, params);
    sqlite3_stmt* s = stmt_.get();
    const int count = sqlite3_column_count(s);
    // The hidden rowid columns, one for each source, come after the visible ones. Three visible
    // fields from two sources give a count of 5, visible_ 3 and the rowids at 3 and 4, where
    // Update and Delete look for them.
    hidden_ = static_cast<int>(tr_->rowidSources.size());
    visible_ = count - hidden_;
    for (const jetsql::Source& src : tr_->rowidSources) sources_.push_back(conn_->Table(src.table));
    for (int i = 0; i < count; ++i) {
      Col c;
      c.name = QString::fromUtf8(sqlite3_column_name(s, i));
      const char* decl = sqlite3_column_decltype(s, i);
      // SQLite gives no declared type for an expression, so such a column is read as Variant.
      c.type = decl ? TypeOfDeclaration(QString::fromUtf8(decl), &c.size) : DbType::Variant;
      if (i >= visible_) c.type = DbType::Long;
      // SQLite answers with the real table and column behind a result column, whatever alias the
      // query uses, and with null for an expression. These functions exist only in a SQLite built
      // with SQLITE_ENABLE_COLUMN_METADATA.
      const char* table = sqlite3_column_table_name(s, i);
      const char* origin = sqlite3_column_origin_name(s, i);
      if (i < visible_ && table && origin) {
        c.table = QString::fromUtf8(table);
        const QString key = jetsql::NameKey(c.table);
        int found = -1, matches = 0;
        for (size_t k = 0; k < tr_->rowidSources.size(); ++k) {
          if (jetsql::NameKey(tr_->rowidSources[k].table) == key) {
            found = static_cast<int>(k);
            ++matches;
          }
        }
        // When a table appears twice among the sources, its name does not tell which of the two
        // rows a column comes from. Such a column keeps source -1 and cannot be assigned.
        if (matches == 1 && sources_[static_cast<size_t>(found)]) {
          const TableInfo& t = *sources_[static_cast<size_t>(found)];
          const int column = t.Column(QString::fromUtf8(origin));
          if (column >= 0) {
            const ColumnInfo& ci = t.columns[static_cast<size_t>(column)];
            c.source = found;
            c.column = column;
            c.size = ci.size;
            c.defaultValue = ci.defaultValue;
          }
        }
      }
      if (i < visible_) {
        // The first column with a name keeps it. If two tables both show RaceID, the plain name
        // finds the first column, and the second is reached with its table name in front, as in
        // B.RaceID.
        const QString key = jetsql::NameKey(c.name);
        if (!byKey_.contains(key)) byKey_.insert(key, i);
        if (!c.table.isEmpty()) {
          const QString qualified = jetsql::NameKey(QString(c.table + u'.' + c.name));
          if (!byKey_.contains(qualified)) byKey_.insert(qualified, i);
        }
      }
      cols_.push_back(c);
    }
    SizeBuffer(static_cast<size_t>(visible_));
    conn_->Register(this);
    try {
      // The first row is read on opening, since Bof and Eof must have their answer before any
      // move.
      if (Fetch()) {
        pos_ = 0;
        bof_ = eof_ = false;
      } else {
        bof_ = eof_ = true;
      }
    } catch (...) {
      // As in TableCursor, the destructor does not run after a throw here, so Close must take the
      // cursor off the connection.
      Close();
      throw;
    }
  }
  ~QueryCursor() override { Close(); }

  void Close() override {
    if (closed_) return;
    stmt_.Release();
    conn_->Unregister(this);
    closed_ = true;
  }
  void BeforeWrite() override {
    // The rest of the rows are read now, so the set keeps the rows the
    // query gave before the change.
    if (type_ != RecordsetType::ForwardOnly) {
      // Once the query is finished, Fetch returns false at once, so later writes cost nothing
      // here. A ForwardOnly set is left out because it holds a single row, and reading on would
      // lose rows the caller has not visited.
      while (Fetch()) {
      }
    }
  }
  void ConnectionClosing() override {
    stmt_.Release();
    closed_ = true;
  }

  QString Name() const override { return name_; }
  RecordsetType Type() const override { return type_; }
  // One visible field that can be written is enough; SetValue still raises for the others.
  bool Updatable() const override {
    if (type_ != RecordsetType::Dynaset || conn_->ReadOnly()) return false;
    for (int i = 0; i < visible_; ++i) {
      if (cols_[static_cast<size_t>(i)].source >= 0) return true;
    }
    return false;
  }

  void MoveNext() override {
    CheckOpen();
    mode_ = EditMode::None;
    if (eof_) NoCurrentRecord();
    bof_ = false;
    if (forwardOnly()) {
      if (Fetch()) {
        ++pos_;
      } else {
        eof_ = true;
      }
      return;
    }
    // With rows 0 to 2 in memory, the cursor on row 1 and row 2 deleted, the search runs to 3, the
    // end of what was read. Fetch then adds row 3, the loop tests it and the cursor stops there.
    // From in front of the first row, pos_ is -1 and the search starts at 0.
    qint64 next = pos_ + 1;
    while (true) {
      while (next < size() && deleted_[static_cast<size_t>(next)]) ++next;
      if (next < size() || !Fetch()) break;
    }
    if (next < size()) {
      pos_ = next;
    } else {
      // One past the last row, so that MovePrevious begins its search at the last one.
      pos_ = size();
      eof_ = true;
    }
  }

  void MovePrevious() override {
    CheckOpen();
    if (forwardOnly()) NotSupportedHere();
    mode_ = EditMode::None;
    if (bof_) NoCurrentRecord();
    eof_ = false;
    // Only rows in memory are searched, which is enough, as each row before the current one has
    // been read already.
    qint64 prev = pos_ - 1;
    while (prev >= 0 && deleted_[static_cast<size_t>(prev)]) --prev;
    if (prev >= 0) {
      pos_ = prev;
    } else {
      pos_ = -1;
      bof_ = true;
    }
  }

  void MoveFirst() override {
    CheckOpen();
    mode_ = EditMode::None;
    if (forwardOnly()) {
      // Rows already passed are not kept, so the call can be met only while the set still stands
      // on its first row.
      if (pos_ == 0 && !eof_) return;
      NotSupportedHere();
    }
    qint64 i = 0;
    while (true) {
      while (i < size() && deleted_[static_cast<size_t>(i)]) ++i;
      if (i < size() || !Fetch()) break;
    }
    // Raises when no row is left, whereas TableCursor sets Bof and Eof for an empty table and
    // returns.
    if (i >= size()) NoCurrentRecord();
    pos_ = i;
    bof_ = eof_ = false;
  }

  void MoveLast() override {
    CheckOpen();
    if (forwardOnly()) NotSupportedHere();
    mode_ = EditMode::None;
    // The last row is known only when the query has been read to its end, so this loads the whole
    // result into memory.
    while (Fetch()) {
    }
    qint64 i = size() - 1;
    while (i >= 0 && deleted_[static_cast<size_t>(i)]) --i;
    if (i < 0) NoCurrentRecord();
    pos_ = i;
    bof_ = eof_ = false;
  }

  qint64 RecordCount() override {
    CheckOpen();
    // Counts the rows read so far, not those the query will give: just after opening a set of 100
    // rows the answer is 1. After MoveLast it is complete, less the rows deleted through this
    // cursor.
    return forwardOnly() ? fetched_ : size() - deletedCount_;
  }

  int FieldCount() const override { return visible_; }
  int FieldIndex(const QString& name) override {
    // Exact spellings seen before are found first, which saves making the NameKey for each row; a
    // name that is not found is not kept.
    if (auto it = spelled_.constFind(name); it != spelled_.constEnd()) return *it;
    const auto it = byKey_.constFind(jetsql::NameKey(name));
    if (it == byKey_.constEnd()) return -1;
    spelled_.insert(name, *it);
    return *it;
  }
  QString FieldName(int i) const override { return cols_[static_cast<size_t>(i)].name; }
  DbType FieldType(int i) const override { return cols_[static_cast<size_t>(i)].type; }
  int FieldSize(int i) const override { return cols_[static_cast<size_t>(i)].size; }

  Variant Value(int i) override {
    CheckOpen();
    const size_t k = static_cast<size_t>(i);
    if (std::optional<Variant> b = Buffered(k, cols_[k].defaultValue)) return *b;
    return CurrentRow()[k];
  }
  const Variant* Stored(int i) override {
    CheckOpen();
    // During an edit the value may lie in the buffer or be a default, so the caller is sent to
    // Value instead.
    if (mode_ != EditMode::None) return nullptr;
    // Points into the stored row and avoids a copy. In a ForwardOnly set the next Fetch overwrites
    // the value, so it must be used before the cursor moves.
    return &CurrentRow()[static_cast<size_t>(i)];
  }
  void AppendValues(std::vector<Variant>& out) override {
    CheckOpen();
    if (mode_ != EditMode::None) {
      // An edit needs the buffered value of each field, which the general version gets one by one
      // through Value.
      RecordsetImpl::AppendValues(out);
      return;
    }
    const std::vector<Variant>& row = CurrentRow();
    // Stops at visible_, so the hidden rowids do not reach the caller.
    out.insert(out.end(), row.begin(), row.begin() + visible_);
  }

  void SetValue(int i, const Variant& v) override {
    CheckOpen();
    if (mode_ == EditMode::None) NoEdit();
    const Col& c = cols_[static_cast<size_t>(i)];
    // Expressions and columns with no single source table cannot be written. Update relies on this
    // check, as it uses the source of each dirty field as an index.
    if (c.source < 0) {
      Raise(ErrDbFieldNotUpdatable, QStringLiteral("フィールド '%1' を更新できません。").arg(c.name));
    }
    // The value is fitted to the column of the table itself, not to the type the query reports.
    Assign(i, v, sources_[static_cast<size_t>(c.source)]->columns[static_cast<size_t>(c.column)]);
  }

  void Update() override {
    CheckOpen();
    if (mode_ == EditMode::None) NoEdit();
    // The columns to write, by table of the query.
    std::vector<std::vector<int>> bySource(sources_.size());
    for (int i = 0; i < visible_; ++i) {
      if (dirty_[static_cast<size_t>(i)])
        bySource[static_cast<size_t>(cols_[static_cast<size_t>(i)].source)].push_back(i);
    }
    for (size_t src = 0; src < sources_.size(); ++src) {
      const IndexInfo* pk = sources_[src]->PrimaryKey();
      if (!pk) continue;
      for (int kc : pk->columns) {
        // Looks for the key column among the fields assigned in this edit. In an edit, a key that
        // was not assigned keeps its stored value and passes; in a new row it raises, just like an
        // assigned Null.
        int shown = -1;
        for (int i : bySource[src]) {
          if (cols_[static_cast<size_t>(i)].column == kc) shown = i;
        }
        if (shown >= 0 && AssignedNull(static_cast<size_t>(shown))) KeyNull();
        if (mode_ == EditMode::Add && shown < 0) KeyNull();
      }
    }
    conn_->BeforeWrite();
    if (mode_ == EditMode::Add) {
      // CheckCanAdd let AddNew through only for a single source, so source 0 is the table to
      // insert into.
      const TableInfo& t = *sources_[0];
      QStringList cols, params;
      std::vector<Variant> args;
      for (int i : bySource[0]) {
        cols << QuoteName(t.columns[static_cast<size_t>(cols_[static_cast<size_t>(i)].column)].name);
        args.push_back(Assigned(static_cast<size_t>(i)));
        params << u'?' + QString::number(args.size());
      }
      QString sql = QStringLiteral("INSERT INTO ") + QuoteName(t.name);
      if (cols.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
      } else {
        sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               params.join(QStringLiteral(", ")) + u')';
      }
      conn_->Run(sql, args);
      // The stored copy of the new row is put together here and not read back: assigned values,
      // defaults for other fields of the table, and Null for fields without a source, such as
      // expressions.
      std::vector<Variant> row(static_cast<size_t>(visible_ + hidden_), Variant(vt::null));
      for (int i = 0; i < visible_; ++i) {
        const size_t k = static_cast<size_t>(i);
        row[k] = dirty_[k] ? Assigned(k) : cols_[k].source == 0 ? cols_[k].defaultValue : Variant(vt::null);
      }
      // The rowid of the insert goes into the hidden column, so that a later Edit or Delete can
      // find the row. It must be taken before another insert on this connection replaces it.
      row[static_cast<size_t>(visible_)] =
          Variant(static_cast<qint64>(sqlite3_last_insert_rowid(conn_->Handle())));
      // The row is added behind those already read and pos_ does not move, so the cursor stays
      // where it was before AddNew.
      rows_.push_back(std::move(row));
      deleted_.push_back(0);
    } else {
      // Taken only after BeforeWrite, which may add rows to rows_ and so move its elements; an
      // earlier reference could be left dangling.
      std::vector<Variant>& row = CurrentRow();
      for (size_t src = 0; src < sources_.size(); ++src) {
        if (bySource[src].empty()) continue;
        const Variant& rowid = row[static_cast<size_t>(visible_) + src];
        // In an outer join a side without a match has a Null rowid: there is no row in that table
        // to update.
        if (rowid.isNull()) {
          Raise(ErrDbFieldNotUpdatable, QStringLiteral("フィールド '%1' を更新できません。")
                                            .arg(cols_[static_cast<size_t>(bySource[src].front())].name));
        }
        const TableInfo& t = *sources_[src];
        QStringList sets;
        std::vector<Variant> args;
        for (int i : bySource[src]) {
          args.push_back(Assigned(static_cast<size_t>(i)));
          sets << QuoteName(t.columns[static_cast<size_t>(cols_[static_cast<size_t>(i)].column)].name) +
                      QStringLiteral(" = ?") + QString::number(args.size());
        }
        // The rowid is the last argument, so its parameter number is the size of the list: two
        // fields set give WHERE rowid = ?3.
        args.push_back(rowid);
        conn_->Run(QStringLiteral("UPDATE ") + QuoteName(t.name) + QStringLiteral(" SET ") +
                       sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?") +
                       QString::number(args.size()),
                   args);
      }
      // The row shows what was written (also in other columns of the same field).
      for (int i = 0; i < visible_; ++i) {
        if (!dirty_[static_cast<size_t>(i)]) continue;
        const Col& c = cols_[static_cast<size_t>(i)];
        // The inner loop also meets column i itself, so the assigned field and any second column
        // showing the same table field get the value by one test.
        for (int j = 0; j < visible_; ++j) {
          const Col& d = cols_[static_cast<size_t>(j)];
          if (d.source == c.source && d.column == c.column)
            row[static_cast<size_t>(j)] = Assigned(static_cast<size_t>(i));
        }
      }
    }
    mode_ = EditMode::None;
    std::fill(dirty_.begin(), dirty_.end(), 0);
  }

  void CancelUpdate() override {
    CheckOpen();
    if (mode_ == EditMode::None) NoEdit();
    mode_ = EditMode::None;
  }

  void Delete() override {
    CheckWritable();
    std::vector<Variant>& row = CurrentRow();
    // With several sources it would be unclear which table should lose its row, so only a query
    // over one source can delete.
    if (tr_->rowidSources.size() != 1) NotSupportedHere();
    mode_ = EditMode::None;
    // A copy and not a reference, because BeforeWrite may read further rows into rows_ and move
    // the row this comes from.
    const Variant rowid = row[static_cast<size_t>(visible_)];
    conn_->BeforeWrite();
    conn_->Run(
        QStringLiteral("DELETE FROM ") + QuoteName(sources_[0]->name) + QStringLiteral(" WHERE rowid = ?1"),
        {rowid});
    // The row is only marked and stays in rows_, so the positions of the other rows do not shift
    // and a move can go on from here.
    deleted_[static_cast<size_t>(pos_)] = 1;
    ++deletedCount_;
  }

 private:
  struct Col {
    QString name;
    DbType type = DbType::Variant;
    int size = 0;
    QString table;    // the table the column comes from, when it is a table's column
    int source = -1;  // index into rowidSources when it can be written
    int column = -1;  // its position in that table
    Variant defaultValue;
  };

  bool forwardOnly() const { return type_ == RecordsetType::ForwardOnly; }
  qint64 size() const { return static_cast<qint64>(rows_.size()); }

  void CheckWritable() const override {
    CheckOpen();
    if (type_ != RecordsetType::Dynaset || conn_->ReadOnly()) ReadOnlySet();
  }
  void CheckCanAdd() const override {
    if (tr_->rowidSources.size() != 1) NotSupportedHere();
  }
  void RequireRow() override { CurrentRow(); }

  // Each read of a stored row comes through here or through the same tests, so standing at either
  // end raises ErrDbNoCurrentRecord and a deleted row raises ErrDbRecordDeleted. A ForwardOnly set
  // has just one row in memory, which is why pos_ is not used as an index for it.
  std::vector<Variant>& CurrentRow() {
    if (bof_ || eof_) NoCurrentRecord();
    if (forwardOnly()) return rows_.back();
    if (deleted_[static_cast<size_t>(pos_)]) RecordDeleted();
    return rows_[static_cast<size_t>(pos_)];
  }

  // Reads one more row of the query; false at its end.
  bool Fetch() {
    if (!stmt_) return false;
    if (!stmt_.Step()) {
      // Releasing the statement marks the end for good. SQLite would start a finished query over
      // if it were stepped again, and the rows would come twice.
      stmt_.Release();
      return false;
    }
    if (forwardOnly() && !rows_.empty()) {
      // The row read before is dropped: the new one takes its place.
      std::vector<Variant>& row = rows_.back();
      // The values are read into the existing elements, so a long ForwardOnly pass does not
      // allocate a new row vector each time.
      for (size_t i = 0; i < cols_.size(); ++i)
        ReadColumnInto(stmt_.get(), static_cast<int>(i), cols_[i].type, row[i]);
      deleted_.assign(1, 0);
      // rows_ stays at one entry in this branch, so fetched_ is what RecordCount must use for a
      // ForwardOnly set.
      ++fetched_;
      return true;
    }
    std::vector<Variant> row;
    row.reserve(cols_.size());
    for (size_t i = 0; i < cols_.size(); ++i) {
      // Goes over cols_ and not visible_, so the hidden rowids are stored with the row for later
      // writes.
      row.push_back(ReadColumn(stmt_.get(), static_cast<int>(i), cols_[i].type));
    }
    rows_.push_back(std::move(row));
    deleted_.push_back(0);
    ++fetched_;
    return true;
  }

  std::shared_ptr<Connection> conn_;
  std::shared_ptr<const jetsql::Translation> tr_;
  RecordsetType type_;
  QString name_;
  Stmt stmt_;
  int visible_ = 0, hidden_ = 0;
  std::vector<Col> cols_;
  std::vector<std::shared_ptr<const TableInfo>> sources_;
  QHash<QString, int> byKey_, spelled_;
  // Each row holds the visible fields followed by one rowid for each source; deleted_ has one flag
  // for each of these rows.
  std::vector<std::vector<Variant>> rows_;
  std::vector<char> deleted_;
  qint64 deletedCount_ = 0;
  qint64 fetched_ = 0;
  qint64 pos_ = -1;
};

}  // namespace

// A null pointer tells the caller that no stored value can be lent and that Value must be used.
// TableCursor keeps this default, since it reads fields from its statement.
const Variant* RecordsetImpl::Stored(int) { return nullptr; }

void RecordsetImpl::AppendValues(std::vector<Variant>& out) {
  const int n = FieldCount();
  for (int i = 0; i < n; ++i) out.push_back(Value(i));
}

// The general way for cursors without a faster one. The range is checked here because SetValue of
// QueryCursor uses the index as it comes.
void RecordsetImpl::SetNumber(int index, qint64 value) {
  if (index < 0 || index >= FieldCount()) RaiseNotInCollection(QString::number(index));
  SetValue(index, Variant(value));
}
void RecordsetImpl::SetNull(int index) {
  if (index < 0 || index >= FieldCount()) RaiseNotInCollection(QString::number(index));
  SetValue(index, Variant(vt::null));
}

// An empty buffer tells a writer that it must assign the fields through the ordinary calls.
RowBuffer RecordsetImpl::EditBuffer() { return {}; }

// Indexes belong to table cursors, so a query's recordset raises ErrDbNotSupported for this call
// and the three that follow.
QString RecordsetImpl::Index() const { NotSupportedHere(); }
void RecordsetImpl::SetIndex(const QString&) { NotSupportedHere(); }
void RecordsetImpl::Seek(QStringView, const std::vector<Variant>&) { NotSupportedHere(); }
bool RecordsetImpl::NoMatch() const { NotSupportedHere(); }

// Doubles each quote inside the name, so that a"b becomes "a""b" and SQLite reads it as one
// identifier. The name is copied first because replace changes the string in place.
QString QuoteName(const QString& name) {
  return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

std::shared_ptr<RecordsetImpl> OpenTableCursor(std::shared_ptr<Connection> conn,
                                               std::shared_ptr<const TableInfo> table) {
  return std::make_shared<TableCursor>(std::move(conn), std::move(table));
}

std::shared_ptr<RecordsetImpl> OpenQueryCursor(std::shared_ptr<Connection> conn,
                                               std::shared_ptr<const jetsql::Translation> tr,
                                               const std::vector<Variant>& parameterValues,
                                               RecordsetType type, const QString& name) {
  return std::make_shared<QueryCursor>(std::move(conn), std::move(tr), parameterValues, type, name);
}

}  // namespace db

// ------------------------------------------------------------------ handles

db::RecordsetImpl* Recordset::impl() const {
  if (!impl_) db::RaiseNothing();
  return impl_.get();
}

// The one call besides EditBuffer that accepts a handle without a cursor. The handle keeps its
// cursor afterwards, and later calls reach it in its closed state.
void Recordset::Close() {
  if (impl_) impl_->Close();
}
QString Recordset::Name() const { return impl()->Name(); }
RecordsetType Recordset::Type() const { return impl()->Type(); }
bool Recordset::Updatable() const { return impl()->Updatable(); }
bool Recordset::Bof() const { return impl()->Bof(); }
bool Recordset::Eof() const { return impl()->Eof(); }
void Recordset::MoveFirst() { impl()->MoveFirst(); }
void Recordset::MoveLast() { impl()->MoveLast(); }
void Recordset::MoveNext() { impl()->MoveNext(); }
void Recordset::MovePrevious() { impl()->MovePrevious(); }
qint64 Recordset::RecordCount() const { return impl()->RecordCount(); }
int Recordset::FieldCount() const { return impl()->FieldCount(); }
void Recordset::AppendValues(std::vector<Variant>& out) const { impl()->AppendValues(out); }

// The cursors' Value and SetValue do not check the index themselves, so access by number passes
// through this range test first.
db::RecordsetImpl* Recordset::FieldOf(int index) const {
  db::RecordsetImpl* rs = impl();
  if (index < 0 || index >= rs->FieldCount()) db::RaiseNotInCollection(QString::number(index));
  return rs;
}

Field Recordset::Fields(int index) const { return Field(FieldOf(index), index); }

int Recordset::IntValue(int index) const {
  db::RecordsetImpl* rs = FieldOf(index);
  // Converts straight from the stored value when the cursor can lend it; during an edit or on a
  // table cursor Stored gives null and a copy is fetched with Value.
  if (const Variant* v = rs->Stored(index)) return v->toInt();
  return rs->Value(index).toInt();
}

Nullable<int> Recordset::NullableIntValue(int index) const {
  db::RecordsetImpl* rs = FieldOf(index);
  if (const Variant* v = rs->Stored(index)) return v->toNullableInt();
  return rs->Value(index).toNullableInt();
}

void Recordset::SetField(int index, const Variant& value) { FieldOf(index)->SetValue(index, value); }
void Recordset::SetFieldNumber(int index, qint64 value) {
  if (!impl_) db::RaiseNothing();
  // FieldOf is not needed, as SetNumber checks the range itself; this saves a test for each field
  // in bulk writing. SetFieldNull does the same.
  impl_->SetNumber(index, value);
}
RowBuffer Recordset::EditBuffer() const { return impl_ ? impl_->EditBuffer() : RowBuffer(); }
void Recordset::SetFieldNull(int index) {
  if (!impl_) db::RaiseNothing();
  impl_->SetNull(index);
}

// The name is resolved once, here, so a Field kept over several rows reads by index with no
// further lookup.
Field Recordset::Fields(const QString& name) const { return Field(impl(), RequireFieldIndex(name)); }

int Recordset::FieldIndex(const QString& name) const { return impl()->FieldIndex(name); }
// Turns the -1 that FieldIndex gives for an unknown name into ErrDbNotInCollection, for callers
// that cannot go on without the field.
int Recordset::RequireFieldIndex(const QString& name) const {
  const int i = impl()->FieldIndex(name);
  if (i < 0) db::RaiseNotInCollection(name);
  return i;
}
QString Recordset::Index() const { return impl()->Index(); }
void Recordset::SetIndex(const QString& name) { impl()->SetIndex(name); }
void Recordset::Seek(QStringView comparison, const std::vector<Variant>& keys) {
  impl()->Seek(comparison, keys);
}
bool Recordset::NoMatch() const { return impl()->NoMatch(); }
void Recordset::AddNew() { impl()->AddNew(); }
void Recordset::Edit() { impl()->Edit(); }
void Recordset::Update() { impl()->Update(); }
void Recordset::CancelUpdate() { impl()->CancelUpdate(); }
void Recordset::Delete() { impl()->Delete(); }
EditMode Recordset::GetEditMode() const { return impl()->GetEditMode(); }

QString Field::Name() const { return rs_->FieldName(index_); }
DbType Field::Type() const { return rs_->FieldType(index_); }
int Field::Size() const { return rs_->FieldSize(index_); }
Variant Field::Value() const { return rs_->Value(index_); }
void Field::SetValue(const Variant& value) { rs_->SetValue(index_, value); }

}  // namespace vt
