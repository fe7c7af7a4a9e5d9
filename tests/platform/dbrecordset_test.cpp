// Record sets: keyed positioning on table-type sets, stepping, editing with
// the fields' rules, and dynasets over queries.

#include "platform/dbrecordset.h"

#include <gtest/gtest.h>

#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using testing_db::Query;
using vt::DbType;
using vt::Variant;

using testing_db::ErrorOf;
// A table with a three-field key (year, term, number), as the term
// statistics have.
class KeyedTable : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the table is made afresh each time
  // and rows changed by one test are not seen by the next.
  void SetUp() override {
    vt::TableDef t;
    t.name = QStringLiteral("Ｔ期");
    t.fields = {{QStringLiteral("年"), DbType::Integer},
                {QStringLiteral("期"), DbType::Byte},
                {QStringLiteral("番号"), DbType::Integer},
                {QStringLiteral("値"), DbType::Text, 5}};
    // The key order is year, then term, then number. Under it the five rows below read a, b, c, d,
    // e, and the expected neighbours in these tests rest on that order.
    t.indexes = {{QStringLiteral("主キー"),
                  {QStringLiteral("年"), QStringLiteral("期"), QStringLiteral("番号")},
                  true,
                  true}};
    Db().CreateTable(t);
    // Stored out of key order on purpose.
    for (const char* row :
         {"2024, 2, 1, 'd'", "2023, 2, 5, 'a'", "2025, 1, 1, 'e'", "2024, 1, 7, 'c'", "2024, 1, 3, 'b'"}) {
      // The INSERT names no columns, so the values go in by position. A field added to or moved
      // within t.fields needs the same change in the row texts.
      Db().Execute(QStringLiteral("INSERT INTO Ｔ期 VALUES (%1)").arg(QString::fromUtf8(row)));
    }
  }
  vt::Database& Db() { return t_.Db(); }
  // Opens the table by name and selects its key index, which Seek needs and which makes the Move
  // calls follow key order. Callers position the set with Seek or a Move before they read a stored
  // row.
  vt::Recordset OpenKeyed() {
    vt::Recordset rs = Db().OpenRecordset(QStringLiteral("Ｔ期"));
    rs.SetIndex(QStringLiteral("主キー"));
    return rs;
  }
  // Gives the position as text so that one comparison covers both a row and the two ends. The ends
  // are tested first because reading a field there would raise an error instead of giving a value.
  static QString Current(const vt::Recordset& rs) {
    if (rs.Bof()) return QStringLiteral("BOF");
    if (rs.Eof()) return QStringLiteral("EOF");
    return rs.Fields(QStringLiteral("値")).Value().toString();
  }

 private:
  testing_db::TempDatabase t_;
};

// One Seek and the rows expected around its result. The texts in next and previous may also be the
// markers BOF and EOF that Current returns; when found is nullptr the test returns before it looks
// at either of them.
struct SeekCase {
  const char* op;
  std::vector<Variant> keys;
  const char* found;  // nullptr: NoMatch
  const char* next;
  const char* previous;
};
// GoogleTest finds this overload through the argument's namespace and uses it to show the case in
// a failure message, so it has to stay in the same namespace as SeekCase.
void PrintTo(const SeekCase& c, std::ostream* os) {
  *os << "Seek \"" << c.op << "\" {";
  for (const Variant& k : c.keys) *os << k.toString().toStdString() << ",";
  *os << "}";
}

// KeyedTable is already a testing::Test, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base.
class SeekTest : public KeyedTable, public testing::WithParamInterface<SeekCase> {};

// Checks the found row and both its neighbours, which shows that Seek leaves the set standing
// inside the index and not merely on a matching row.
TEST_P(SeekTest, PositionsInIndexOrder) {
  const SeekCase& c = GetParam();
  vt::Recordset rs = OpenKeyed();
  rs.Seek(QString::fromUtf8(c.op), c.keys);
  if (!c.found) {
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_TRUE(rs.Eof());
    // After a failed Seek there is no row to read, even though the set may have stood on one
    // before. Reading a field raises an error and does not return an old value.
    EXPECT_EQ(ErrorOf([&] { rs.Fields(QStringLiteral("値")).Value(); }), vt::ErrDbNoCurrentRecord);
    return;
  }
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_EQ(Current(rs), QString::fromUtf8(c.found));
  rs.MoveNext();
  EXPECT_EQ(Current(rs), QString::fromUtf8(c.next));
  // MoveNext has left the found row, so the same Seek is repeated before stepping back. For ">"
  // with {2024, 1} the first pass goes from d to e, and the second from d to c.
  rs.Seek(QString::fromUtf8(c.op), c.keys);
  rs.MovePrevious();
  EXPECT_EQ(Current(rs), QString::fromUtf8(c.previous));
}

// Only as many key fields are compared as the case gives. With {2024, 1} both b and c count as
// equal: "=" and ">=" stop at the first of them, b, "<=" at the last, c, and ">" at the first row
// after them, d. The not-found cases ask for a missing key or for something beyond the first or
// last row.
const SeekCase kSeeks[] = {
    {"=", {2024, 1, 7}, "c", "d", "b"},
    {"=", {2024, 1, 4}, nullptr, nullptr, nullptr},
    {"=", {2024, 1}, "b", "c", "a"},                         // the first row of a key prefix
    {"=", {QStringLiteral("2024"), 1.0, 7}, "c", "d", "b"},  // keys made fit for the key fields
    {">=", {2024, 1, 4}, "c", "d", "b"},
    {">=", {2024}, "b", "c", "a"},
    {">=", {2025, 1, 1}, "e", "EOF", "d"},
    {">=", {2026}, nullptr, nullptr, nullptr},
    {">", {2024, 1, 7}, "d", "e", "c"},
    {">", {2024, 1}, "d", "e", "c"},  // past every row of the prefix
    {">", {2025, 1, 1}, nullptr, nullptr, nullptr},
    {"<=", {2024, 1, 4}, "b", "c", "a"},
    {"<=", {2024, 1}, "c", "d", "b"},  // the last row of the prefix
    {"<", {2024, 1, 3}, "a", "b", "BOF"},
    {"<", {2023, 2, 5}, nullptr, nullptr, nullptr},
};
// Each array element becomes a test of its own, numbered by its place in the array, so inserting a
// case in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, SeekTest, testing::ValuesIn(kSeeks));

// The rows were inserted as d, a, e, c, b, so reading a to e shows that the steps follow the index
// and not the order of storage.
TEST_F(KeyedTable, StepsThroughTheIndexBothWays) {
  vt::Recordset rs = OpenKeyed();
  QStringList forward, backward;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) forward << Current(rs);
  EXPECT_EQ(forward.join(u','), QStringLiteral("a,b,c,d,e"));
  // The loop ends with the set already past the last row. One step onto EOF is allowed, but a
  // further MoveNext is an error; MoveLast then brings the set back onto a row.
  EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), vt::ErrDbNoCurrentRecord);
  for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) backward << Current(rs);
  EXPECT_EQ(backward.join(u','), QStringLiteral("e,d,c,b,a"));
  EXPECT_EQ(rs.RecordCount(), 5);
}

// Three different refusals: a Seek with no index selected, an index name the table lacks, and an
// operator that is not known. The last uses a keyed set, so that the missing index cannot be the
// cause.
TEST_F(KeyedTable, SeekNeedsAnIndex) {
  vt::Recordset rs = Db().OpenRecordset(QStringLiteral("Ｔ期"));
  EXPECT_EQ(ErrorOf([&] { rs.Seek(u"=", {2024, 1, 7}); }), vt::ErrDbInvalidOperation);
  EXPECT_EQ(ErrorOf([&] { rs.SetIndex(QStringLiteral("無い")); }), vt::ErrDbNoIndex);
  EXPECT_EQ(ErrorOf([&] { OpenKeyed().Seek(u"=<", {2024}); }), vt::ErrDbInvalidArgument);
}

TEST_F(KeyedTable, AddsWhenTheSeekFindsNothingAndEditsOtherwise) {
  vt::Recordset rs = OpenKeyed();
  rs.Seek(u"=", {2024, 1, 7});
  rs.Edit();
  rs.Fields(QStringLiteral("値")) = QStringLiteral("C");
  rs.Update();
  // Update leaves the set on the edited row, and the field now reads the stored value without
  // another Seek.
  EXPECT_EQ(Current(rs), QStringLiteral("C"));

  rs.Seek(u"=", {2024, 1, 5});
  ASSERT_TRUE(rs.NoMatch());
  rs.AddNew();
  rs.Fields(QStringLiteral("年")) = 2024;
  rs.Fields(QStringLiteral("期")) = 1;
  rs.Fields(QStringLiteral("番号")) = 5;
  rs.Fields(QStringLiteral("値")) = QStringLiteral("new");
  rs.Update();
  // Update after AddNew does not move to the added row, so it has to be sought before its
  // neighbours can be checked. Key 2024, 1, 5 falls between b (number 3) and C (number 7).
  rs.Seek(u"=", {2024, 1, 5});
  ASSERT_FALSE(rs.NoMatch());
  rs.MovePrevious();
  EXPECT_EQ(Current(rs), QStringLiteral("b"));
  // Query gives the rows joined by semicolons. Reading through a separate SELECT shows that the
  // edit and the addition reached the table and not only this record set.
  EXPECT_EQ(Query(Db(), QStringLiteral("SELECT 値 FROM Ｔ期 ORDER BY 年, 期, 番号")),
            QStringLiteral("a;b;new;C;d;e"));
}

TEST_F(KeyedTable, AddNewLeavesTheCurrentRowWhereItWas) {
  vt::Recordset rs = OpenKeyed();
  rs.Seek(u"=", {2024, 2, 1});
  rs.AddNew();
  // Between AddNew and Update the fields belong to the new row. Null here shows that the value d
  // of the row the set stands on does not shine through.
  EXPECT_TRUE(rs.Fields(QStringLiteral("値")).Value().isNull());
  rs.Fields(QStringLiteral("年")) = 2020;
  rs.Fields(QStringLiteral("期")) = 1;
  rs.Fields(QStringLiteral("番号")) = 1;
  rs.Update();
  // The new key 2020, 1, 1 sorts before all the others, yet the set still stands on d; only the
  // count goes from 5 to 6.
  EXPECT_EQ(Current(rs), QStringLiteral("d"));
  EXPECT_EQ(rs.RecordCount(), 6);
}

// Changing the year from 2023 to 2026 takes row a from the front of the index to its end. The set
// goes with it, so the row before it is now e, where before the edit there was none.
TEST_F(KeyedTable, AKeyChangedByEditMovesTheRow) {
  vt::Recordset rs = OpenKeyed();
  rs.Seek(u"=", {2023, 2, 5});
  rs.Edit();
  rs.Fields(QStringLiteral("年")) = 2026;
  rs.Update();
  EXPECT_EQ(Current(rs), QStringLiteral("a"));
  rs.MovePrevious();
  EXPECT_EQ(Current(rs), QStringLiteral("e"));
}

TEST_F(KeyedTable, KeyFaultsAreRefused) {
  vt::Recordset rs = OpenKeyed();
  rs.AddNew();
  rs.Fields(QStringLiteral("年")) = 2024;
  rs.Fields(QStringLiteral("期")) = 1;
  // The number was not assigned, and a key field may not be Null. The refusal leaves the addition
  // open with its values, so the next line can fill in the number and try again.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vt::ErrDbKeyNull);
  rs.Fields(QStringLiteral("番号")) = 7;
  // The key 2024, 1, 7 already belongs to row c. This refusal too leaves the addition open, which
  // is why CancelUpdate is needed to end it.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vt::ErrDbDuplicateKey);
  rs.CancelUpdate();
  // With the addition cancelled there is no buffer to write to, so assigning a field and calling
  // Update are refused with the same error.
  EXPECT_EQ(ErrorOf([&] { rs.Fields(QStringLiteral("値")) = QStringLiteral("x"); }),
            vt::ErrDbUpdateWithoutEdit);
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vt::ErrDbUpdateWithoutEdit);
  EXPECT_EQ(Query(Db(), QStringLiteral("SELECT Count(*) FROM Ｔ期")), QStringLiteral("5"));
}

TEST_F(KeyedTable, DeleteLeavesNoCurrentRowUntilTheNextMove) {
  vt::Recordset rs = OpenKeyed();
  rs.Seek(u"=", {2024, 1, 7});
  rs.Delete();
  // A deleted current row has its own error, different from the one for standing on no row at all.
  EXPECT_EQ(ErrorOf([&] { rs.Fields(QStringLiteral("値")).Value(); }), vt::ErrDbRecordDeleted);
  rs.MoveNext();
  // The set keeps its place in the index after the deletion: the step goes from where c was to d,
  // and does not start again from the first row.
  EXPECT_EQ(Current(rs), QStringLiteral("d"));
  EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_F(KeyedTable, SeesChangesMadeMeanwhile) {
  vt::Recordset rs = OpenKeyed();
  rs.Seek(u"=", {2024, 1, 3});
  Db().Execute(QStringLiteral("UPDATE Ｔ期 SET 値 = 'B' WHERE 番号 = 3"));
  // The set has not moved since the UPDATE, yet it reads the new value, so a table-type set may
  // not hold on to field values it read before another statement changed them.
  EXPECT_EQ(Current(rs), QStringLiteral("B"));
  // Number 7 belongs to row c alone, the next row in the index after b. The step that follows must
  // pass over it and land on d.
  Db().Execute(QStringLiteral("DELETE * FROM Ｔ期 WHERE 番号 = 7"));
  rs.MoveNext();
  EXPECT_EQ(Current(rs), QStringLiteral("d"));
}

// A record set standing on a row lets go of it before a table is dropped
// (SQLite refuses that while a statement reads), and reads on afterwards.
TEST_F(KeyedTable, AStandingRecordSetLetsATableBeDropped) {
  // The table to be dropped has nothing to do with the one being read, so only the open record set
  // could stand in the way.
  vt::TableDef other;
  other.name = QStringLiteral("Ｔ他");
  other.fields = {{QStringLiteral("番号"), DbType::Long}};
  Db().CreateTable(other);
  vt::Recordset rs = OpenKeyed();
  rs.Seek(u"=", {2024, 1, 3});
  // ErrorOf gives 0 when the call raises nothing, so this asserts that the drop goes through while
  // the set stands on row b.
  EXPECT_EQ(ErrorOf([&] { Db().DeleteTable(QStringLiteral("Ｔ他")); }), 0);
  // The position must outlive the drop: the set still reads b, and the next step goes on to c as
  // if nothing had happened.
  EXPECT_EQ(Current(rs), QStringLiteral("b"));
  rs.MoveNext();
  EXPECT_EQ(Current(rs), QStringLiteral("c"));
}

TEST_F(KeyedTable, NamesAreMatchedWithoutRegardToWidth) {
  vt::Recordset rs = Db().OpenRecordset(QStringLiteral("Ｔ期"));
  EXPECT_EQ(rs.FieldIndex(QStringLiteral("値")), 3);
  // The table was created with a full-width Ｔ and is opened here with a half-width one. No type is
  // asked for, and a plain table name gives a table-type set.
  EXPECT_EQ(Db().OpenRecordset(QStringLiteral("T期")).Type(), vt::RecordsetType::Table);
  EXPECT_EQ(ErrorOf([&] { rs.Fields(QStringLiteral("無い")); }), vt::ErrDbNotInCollection);
  // FieldIndex answers an unknown name with -1, so its callers must test the result;
  // RequireFieldIndex raises an error instead.
  EXPECT_EQ(rs.FieldIndex(QStringLiteral("無い")), -1);
  EXPECT_EQ(ErrorOf([&] { rs.RequireFieldIndex(QStringLiteral("無い")); }), vt::ErrDbNotInCollection);
}

// ------------------------------------------------------------------ field rules

struct AssignCase {
  // One assignment to a field of the given type. The size matters to the Text cases and is 0 for
  // the others. A case has either a stored text with error 0, or nullptr with the error expected.
  DbType type;
  int size;
  Variant value;
  const char* stored;  // as the field reads back; nullptr when refused
  qint32 error;
};
void PrintTo(const AssignCase& c, std::ostream* os) {
  *os << "type " << static_cast<int>(c.type) << " <- " << c.value.toString().toStdString();
}

// Each case runs in a database of its own, so the fixture needs no set-up.
class AssignTest : public testing::TestWithParam<AssignCase> {};

// By name, and by the index a writer of many rows finds once: the same rules,
// and the field reads the same before and after the row is stored.
TEST_P(AssignTest, MakesTheValueFitTheField) {
  const AssignCase& c = GetParam();
  for (const bool byIndex : {false, true}) {
    SCOPED_TRACE(byIndex ? "SetField" : "Fields");
    // Made anew inside the loop because both passes add a row with key 1, which a shared table
    // would refuse the second time as a duplicate.
    testing_db::TempDatabase t;
    vt::TableDef def;
    def.name = QStringLiteral("T");
    def.fields = {{QStringLiteral("k"), DbType::Long}, {QStringLiteral("f"), c.type, c.size}};
    def.indexes = {{QStringLiteral("主キー"), {QStringLiteral("k")}, true, true}};
    t.Db().CreateTable(def);
    vt::Recordset rs = t.Db().OpenRecordset(QStringLiteral("T"));
    rs.AddNew();
    rs.Fields(QStringLiteral("k")) = 1;
    const int f = rs.FieldIndex(QStringLiteral("f"));
    const qint32 err = ErrorOf([&] {
      if (byIndex) {
        rs.SetField(f, c.value);
      } else {
        rs.Fields(QStringLiteral("f")) = c.value;
      }
    });
    EXPECT_EQ(err, c.error);
    // A refused value leaves nothing to store or read back, so the pass ends here with the
    // addition still open, and the loop goes on to the other way of assigning.
    if (!c.stored) continue;
    // Null gets a visible word, so that it cannot be taken for an empty text in the comparisons.
    auto shown = [](const Variant& v) { return v.isNull() ? QStringLiteral("null") : v.toString(); };
    // Read while the row is still in the edit buffer. Conversion happens on assignment and not on
    // storing: 2.5 given to an Integer field must read as 2 already here.
    const Variant before = rs.Fields(f).Value();
    rs.Update();
    // Update does not move to the added row. The table holds just this one, so MoveFirst finds it.
    rs.MoveFirst();
    const Variant v = rs.Fields(QStringLiteral("f")).Value();
    EXPECT_EQ(shown(v), QString::fromUtf8(c.stored));
    EXPECT_EQ(shown(before), shown(v));
    EXPECT_EQ(before.type(), v.type());
    // A date's text is its day number, such as 45293, which a plain number would match as well.
    // Only the type tells them apart.
    if (c.type == DbType::Date) {
      EXPECT_EQ(v.type(), Variant::Type::Date);
    }
  }
}

TEST_F(KeyedTable, SetFieldTakesWholeNumbersAndNullablesAndChecksTheIndex) {
  vt::Recordset rs = OpenKeyed();
  rs.AddNew();
  // The overloads take whole numbers of several widths and Nullables, and each field still checks
  // the range for its own type.
  rs.SetField(0, qint16{2030});
  rs.SetField(1, vt::Nullable<quint8>(1));
  rs.SetField(2, 9);
  rs.SetField(3, vt::Nullable<qint32>(vt::null));
  // The table has four fields, counted from 0, so 4 and -1 are the nearest indexes outside it.
  // Null is refused there as a number is: the index is checked whatever the value.
  EXPECT_EQ(ErrorOf([&] { rs.SetField(4, 1); }), vt::ErrDbNotInCollection);
  EXPECT_EQ(ErrorOf([&] { rs.SetField(-1, vt::null); }), vt::ErrDbNotInCollection);
  // A refused number leaves the field as it was. The term keeps the 1 assigned above, and the Seek
  // for 2030, 1, 9 finds the row by it.
  EXPECT_EQ(ErrorOf([&] { rs.SetField(1, 256); }), vt::ErrDbNumericOverflow);
  rs.Update();
  rs.Seek(u"=", {2030, 1, 9});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_TRUE(rs.Fields(QStringLiteral("値")).Value().isNull());
  // A key made Null through a Nullable is refused like any other.
  rs.Edit();
  rs.SetField(2, vt::Nullable<qint16>(vt::null));
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vt::ErrDbKeyNull);
}

// A whole number goes into a row only while one is being added or edited,
// and not into a closed record set.
TEST_F(KeyedTable, AWholeNumberIsRefusedOutsideAnEdit) {
  vt::Recordset rs = OpenKeyed();
  // The state of the set decides which error comes: no edit begun and an edit cancelled give the
  // same one, while a closed set gives another.
  EXPECT_EQ(ErrorOf([&] { rs.SetField(2, 9); }), vt::ErrDbUpdateWithoutEdit);
  rs.AddNew();
  rs.CancelUpdate();
  EXPECT_EQ(ErrorOf([&] { rs.SetField(2, 9); }), vt::ErrDbUpdateWithoutEdit);
  rs.Close();
  EXPECT_EQ(ErrorOf([&] { rs.SetField(2, 9); }), vt::ErrDbObjectInvalid);
}

// The edit buffer lent to writers of many whole numbers takes what SetField
// would take as it is, and leaves the rest (no edit, another type, out of
// range, no such field) to SetField, which decides.
TEST_F(KeyedTable, TheEditBufferTakesOnlyWholeNumbersItsFieldsHold) {
  vt::Recordset rs = OpenKeyed();
  // Asking for the buffer outside an edit raises nothing. It gives one that is not lent and whose
  // Put calls return false, so a writer can fall back to SetField, which raises the error.
  EXPECT_FALSE(rs.EditBuffer().PutNumber(2, 9));  // no edit
  EXPECT_FALSE(rs.EditBuffer().PutNull(3));
  EXPECT_FALSE(rs.EditBuffer().Lent());

  rs.AddNew();
  vt::RowBuffer b = rs.EditBuffer();
  ASSERT_TRUE(b.Lent());
  // PutHeld gives no result to test, so the caller must know beforehand that the field exists and
  // holds the number. PutNumber makes those checks and reports them.
  b.PutHeld(0, 2030);  // a number the caller knows 年 holds
  EXPECT_TRUE(b.PutNumber(1, 2));
  EXPECT_FALSE(b.PutNumber(1, 256));  // 期 is a Byte
  EXPECT_FALSE(b.PutNumber(1, -1));
  EXPECT_FALSE(b.PutNumber(3, 12));  // 値 is a text
  EXPECT_FALSE(b.PutNumber(4, 1));   // no such field
  EXPECT_FALSE(b.PutNumber(-1, 1));
  EXPECT_FALSE(b.PutNull(4));
  // 32767 is the largest number an Integer field holds, so the upper limit itself must be taken.
  EXPECT_TRUE(b.PutNumber(2, 32767));
  EXPECT_TRUE(b.PutNull(3));
  // The refused 256 and -1 must not have touched the field: it still reads the 2 put before them.
  EXPECT_EQ(rs.Fields(QStringLiteral("期")).Value().toInt64(), 2);  // the edit buffer reads it
  rs.Update();

  rs.Seek(u"=", {2030, 2, 32767});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_TRUE(rs.Fields(QStringLiteral("値")).Value().isNull());
  rs.Edit();
  // PutNull looks at the field and not at the key, so Null goes into the year here. The key rule
  // is applied later, when the whole row is stored.
  EXPECT_TRUE(rs.EditBuffer().PutNull(0));  // a Null key is refused by Update, as by SetField
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vt::ErrDbKeyNull);
  rs.CancelUpdate();
  rs.Close();
  EXPECT_FALSE(rs.EditBuffer().PutNumber(2, 9));
}

// The edit buffer reads back a whole number or Null assigned in the edit,
// as the field reads it; a field not assigned in this edit (its default, or
// the stored row) or given a value of another kind is left to the field.
TEST_F(KeyedTable, TheEditBufferReadsBackOnlyTheWholeNumbersAndNullsOfTheEdit) {
  vt::Recordset rs = OpenKeyed();
  // A value that no case stores. If it is still there after a call, Held did not write to its
  // output argument.
  qint64 v = -7;
  EXPECT_EQ(rs.EditBuffer().Held(0, v), 0);  // no edit
  rs.AddNew();
  vt::RowBuffer b = rs.EditBuffer();
  b.PutHeld(0, 2030);
  rs.SetField(1, 2);  // through the field's checks, kept as a number too
  ASSERT_TRUE(b.PutNull(2));
  EXPECT_EQ(b.Held(3, v), 0);  // not assigned: the field's default decides
  EXPECT_EQ(v, -7);
  // Assigning a text goes through the field. Held must then answer 0 for it although it was
  // assigned, because only whole numbers and Nulls are read back from the buffer.
  rs.SetField(3, vt::Variant(QStringLiteral("x")));
  // In held, 0 stands for "ask the field". The value counts only in the kNumber cases; in the
  // others the output argument has to stay as it was.
  struct {
    int field;
    char held;
    qint64 value;
  } const cases[] = {
      {0, vt::RowBuffer::kNumber, 2030},
      {1, vt::RowBuffer::kNumber, 2},
      {2, vt::RowBuffer::kNull, 0},
      {3, 0, 0},   // a text
      {4, 0, 0},   // no such field
      {-1, 0, 0},  // nor this
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    qint64 held = -7;
    ASSERT_EQ(b.Held(c.field, held), c.held);
    if (c.held == vt::RowBuffer::kNumber) {
      EXPECT_EQ(held, c.value);
      EXPECT_EQ(rs.Fields(c.field).Value().toInt64(), held);
    } else {
      // Null too leaves the output alone, so a caller must look at the returned kind before using
      // the number.
      EXPECT_EQ(held, -7);
      if (c.held == vt::RowBuffer::kNull) {
        EXPECT_TRUE(rs.Fields(c.field).Value().isNull());
      }
    }
  }
  // Field 2 is part of the key and was set to Null above. Without a number in it Update would be
  // refused.
  rs.SetField(2, 9);
  rs.Update();

  // Editing another stored row: its fields are the row's until assigned,
  // whatever the last edit left in the buffer.
  rs.Seek(u"=", {2024, 1, 7});
  ASSERT_FALSE(rs.NoMatch());
  rs.Edit();
  vt::RowBuffer e = rs.EditBuffer();
  // The previous edit put 2030 into this field. An answer of kNumber here would hand that old
  // number to a different row.
  EXPECT_EQ(e.Held(0, v), 0);
  rs.SetField(2, vt::null);
  EXPECT_EQ(e.Held(2, v), vt::RowBuffer::kNull);
  rs.CancelUpdate();
}

// Booleans are kept as -1 and 0, so 5 reads back as -1. Text size counts characters and not bytes:
// five kana fit in 5, six digits do not. 0.1 in a Single shows the nearest four-byte value, and
// 2024/01/02 becomes day number 45293.
const AssignCase kAssignments[] = {
    {DbType::Byte, 0, 255, "255", 0},
    {DbType::Byte, 0, 256, nullptr, vt::ErrDbNumericOverflow},
    {DbType::Byte, 0, -1, nullptr, vt::ErrDbNumericOverflow},
    {DbType::Integer, 0, 2.5, "2", 0},  // halves to even
    {DbType::Integer, 0, 3.5, "4", 0},
    {DbType::Integer, 0, -32769, nullptr, vt::ErrDbNumericOverflow},
    {DbType::Long, 0, QStringLiteral("12"), "12", 0},
    {DbType::Long, 0, QStringLiteral("abc"), nullptr, vt::ErrDbConversion},
    {DbType::Long, 0, vt::Variant(vt::null), "null", 0},
    {DbType::Boolean, 0, 5, "-1", 0},
    {DbType::Boolean, 0, true, "-1", 0},
    {DbType::Boolean, 0, 0, "0", 0},
    {DbType::Date, 0, QStringLiteral("2024/01/02"), "45293", 0},
    {DbType::Date, 0, Variant::Date(45293.75), "45293.75", 0},
    {DbType::Text, 5, QStringLiteral("あいうえお"), "あいうえお", 0},
    {DbType::Text, 5, QStringLiteral("123456"), nullptr, vt::ErrDbFieldTooSmall},
    {DbType::Text, 5, 12, "12", 0},
    {DbType::Single, 0, 0.1, "0.100000001490116", 0},
    {DbType::Double, 0, 0.1, "0.1", 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, AssignTest, testing::ValuesIn(kAssignments));

// ------------------------------------------------------------------ indexes with Null

TEST(NullableIndex, NullsComeFirstInBothDirections) {
  testing_db::TempDatabase t;
  vt::TableDef def;
  def.name = QStringLiteral("Ｔ選手");
  def.fields = {{QStringLiteral("番号"), DbType::Integer}, {QStringLiteral("かな"), DbType::Text, 10}};
  // The second index allows both Null and repeated values, unlike the key, and the rows below have
  // two of each: Null in 2 and 5, イ in 1 and 4.
  def.indexes = {{QStringLiteral("主キー"), {QStringLiteral("番号")}, true, true},
                 {QStringLiteral("かな"), {QStringLiteral("かな")}, false, false}};
  t.Db().CreateTable(def);
  for (const char* row : {"1, 'イ'", "2, Null", "3, 'ア'", "4, 'イ'", "5, Null"}) {
    t.Db().Execute(QStringLiteral("INSERT INTO Ｔ選手 VALUES (%1)").arg(QString::fromUtf8(row)));
  }
  vt::Recordset rs = t.Db().OpenRecordset(QStringLiteral("Ｔ選手"));
  rs.SetIndex(QStringLiteral("かな"));
  QStringList forward, backward;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    forward << rs.Fields(QStringLiteral("番号")).Value().toString();
  for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious())
    backward << rs.Fields(QStringLiteral("番号")).Value().toString();
  // The Nulls stand at the front of the index, then ア, then イ. Read backward they come last, and
  // rows with equal values are reversed as well, so the two lists mirror each other exactly.
  EXPECT_EQ(forward.join(u','), QStringLiteral("2,5,3,1,4"));
  EXPECT_EQ(backward.join(u','), QStringLiteral("4,1,3,5,2"));
  rs.Seek(u">=", {QStringLiteral("イ")});
  // Rows 1 and 4 both hold イ; Seek stops at the first of them in index order.
  EXPECT_EQ(rs.Fields(QStringLiteral("番号")).Value().toInt(), 1);
}

// ------------------------------------------------------------------ dynasets

class DynasetTest : public testing::Test {
 protected:
  // Two races and three entries: race 101 has boats 1 and 2 with weights 500 and 510, race 102 has
  // boat 1 with 520. The weights all differ, so sorting by weight gives one definite order.
  void SetUp() override {
    vt::TableDef race;
    race.name = QStringLiteral("Ｔレース");
    race.fields = {{QStringLiteral("レースＩＤ"), DbType::Long},
                   {QStringLiteral("名"), DbType::Text, 10},
                   {QStringLiteral("競走成績"), DbType::Boolean}};
    race.indexes = {{QStringLiteral("主キー"), {QStringLiteral("レースＩＤ")}, true, true}};
    Db().CreateTable(race);
    vt::TableDef entry;
    entry.name = QStringLiteral("Ｔ出走");
    entry.fields = {{QStringLiteral("レースＩＤ"), DbType::Long},
                    {QStringLiteral("艇番"), DbType::Integer},
                    {QStringLiteral("体重"), DbType::Integer}};
    entry.indexes = {
        {QStringLiteral("主キー"), {QStringLiteral("レースＩＤ"), QStringLiteral("艇番")}, true, true}};
    Db().CreateTable(entry);
    for (const char* sql :
         {"INSERT INTO Ｔレース VALUES (101, 'a', False)", "INSERT INTO Ｔレース VALUES (102, 'b', True)",
          "INSERT INTO Ｔ出走 VALUES (101, 1, 500)", "INSERT INTO Ｔ出走 VALUES (101, 2, 510)",
          "INSERT INTO Ｔ出走 VALUES (102, 1, 520)"}) {
      Db().Execute(QString::fromUtf8(sql));
    }
  }
  vt::Database& Db() { return t_.Db(); }

 private:
  testing_db::TempDatabase t_;
};

TEST_F(DynasetTest, EditsTheTablesBehindAJoin) {
  // By falling weight the rows are 520 of race 102, then 510 and 500 of race 101. The set has to
  // know the table and row behind each column to write an edit back.
  vt::Recordset rs = Db().OpenRecordset(QStringLiteral(
      "SELECT Ｔ出走.レースＩＤ, 艇番, Ｔ出走.体重, 名, 競走成績, 体重 * 2 AS 倍 "
      "FROM Ｔ出走 INNER JOIN Ｔレース ON Ｔ出走.レースＩＤ = Ｔレース.レースＩＤ ORDER BY 体重 DESC"));
  EXPECT_EQ(rs.FieldCount(), 6);  // the row ids stay hidden
  ASSERT_TRUE(rs.Updatable());
  EXPECT_EQ(rs.Fields(QStringLiteral("体重")).Value().toInt(), 520);
  rs.Edit();
  rs.Fields(QStringLiteral("体重")) = 525;
  // This column comes from the race table and the weight from the entry table, so a single Update
  // writes to both.
  rs.Fields(QStringLiteral("競走成績")) = false;
  // A computed column has no stored field behind it. The refusal does not end the edit, and the
  // Update below still stores the other two values.
  EXPECT_EQ(ErrorOf([&] { rs.Fields(QStringLiteral("倍")) = 1; }), vt::ErrDbFieldNotUpdatable);
  rs.Update();
  EXPECT_EQ(rs.Fields(QStringLiteral("Ｔ出走.体重")).Value().toInt(), 525);
  rs.MoveNext();
  rs.Edit();
  // The second row belongs to race 101, so the name changes from a to A there, while b of race 102
  // stays as it is.
  rs.Fields(QStringLiteral("名")) = QStringLiteral("A");
  rs.Update();
  EXPECT_EQ(Query(Db(), QStringLiteral("SELECT 体重 FROM Ｔ出走 ORDER BY レースＩＤ, 艇番")),
            QStringLiteral("500;510;525"));
  EXPECT_EQ(Query(Db(), QStringLiteral("SELECT 名, 競走成績 FROM Ｔレース ORDER BY レースＩＤ")),
            QStringLiteral("A|0;b|0"));
}

TEST_F(DynasetTest, KeepsItsRowsWhenTheTableChangesWhileReading) {
  // Raising each weight while walking the rows in weight order must visit
  // every row once.
  vt::Recordset rs = Db().OpenRecordset(QStringLiteral("SELECT 体重 FROM Ｔ出走 ORDER BY 体重"));
  int visited = 0;
  while (!rs.Eof()) {
    rs.Edit();
    // The first step turns 500 into 600, which now sorts after 510 and 520. A set that followed
    // the order as it changes would meet that row again; this one keeps the three rows it was
    // opened with.
    rs.Fields(0) = rs.Fields(0).Value().toInt() + 100;
    rs.Update();
    rs.MoveNext();
    ++visited;
  }
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(Query(Db(), QStringLiteral("SELECT 体重 FROM Ｔ出走 ORDER BY 体重")),
            QStringLiteral("600;610;620"));
}

TEST_F(DynasetTest, MovesBackAndCountsTheRowsRead) {
  vt::Recordset rs = Db().OpenRecordset(QStringLiteral("SELECT 艇番 FROM Ｔ出走 ORDER BY 体重"));
  // The count of a query's set covers the rows read so far: 1 after opening, and 3 once MoveLast
  // has read to the end. Code that needs the full number must move to the end first.
  EXPECT_EQ(rs.RecordCount(), 1);
  rs.MoveLast();
  EXPECT_EQ(rs.RecordCount(), 3);
  rs.MovePrevious();
  rs.MovePrevious();
  // The last row also has boat number 1, so the BOF check after one more step is what shows that
  // two steps back had reached the first row.
  EXPECT_EQ(rs.Fields(QStringLiteral("艇番")).Value().toInt(), 1);
  rs.MovePrevious();
  EXPECT_TRUE(rs.Bof());
  rs.MoveFirst();
  EXPECT_FALSE(rs.Bof());
}

TEST_F(DynasetTest, AddsAndDeletesRowsOfAOneTableQuery) {
  vt::Recordset rs = Db().OpenRecordset(QStringLiteral("SELECT * FROM Ｔ出走 WHERE レースＩＤ = 101"));
  rs.AddNew();
  // The field name is written here with a half-width ID and still finds the full-width field.
  rs.Fields(QStringLiteral("レースID")) = 101;
  rs.Fields(QStringLiteral("艇番")) = 3;
  rs.Update();
  rs.MoveFirst();
  rs.Delete();
  // The added row stands at the end of the set. Two rows matched the query, one was added and one
  // deleted, which leaves the count at 2.
  rs.MoveLast();
  EXPECT_EQ(rs.Fields(QStringLiteral("艇番")).Value().toInt(), 3);
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(Query(Db(), QStringLiteral("SELECT 艇番 FROM Ｔ出走 WHERE レースＩＤ = 101 ORDER BY 艇番")),
            QStringLiteral("2;3"));
}

TEST_F(DynasetTest, SnapshotsAndForwardOnlySetsAreReadOnly) {
  vt::Recordset snap =
      Db().OpenRecordset(QStringLiteral("SELECT * FROM Ｔ出走"), vt::RecordsetType::Snapshot);
  // A snapshot refuses at Edit itself, before any field can be assigned.
  EXPECT_EQ(ErrorOf([&] { snap.Edit(); }), vt::ErrDbReadOnly);
  vt::Recordset fwd = Db().OpenRecordset(QStringLiteral("SELECT 艇番 FROM Ｔ出走 ORDER BY 体重"),
                                         vt::RecordsetType::ForwardOnly);
  // In order of weight, 500, 510 and 520, the boat numbers are 1, 2 and 1. Going forward works to
  // the end; only the step back is refused.
  EXPECT_EQ(testing_db::Rows(fwd), QStringLiteral("1;2;1"));
  EXPECT_EQ(ErrorOf([&] { fwd.MovePrevious(); }), vt::ErrDbNotSupported);
}

// Whole rows for readers that keep them: the fields of the current row in
// order, without the hidden row ids of a join, on each kind of query set.
class AppendValuesTest : public DynasetTest, public testing::WithParamInterface<vt::RecordsetType> {};

TEST_P(AppendValuesTest, AppendsTheFieldsOfEachRow) {
  vt::Recordset rs = Db().OpenRecordset(
      QStringLiteral(
          "SELECT Ｔ出走.レースＩＤ, 艇番, Ｔ出走.体重, 名, 競走成績, 体重 * 2 AS 倍 "
          "FROM Ｔ出走 INNER JOIN Ｔレース ON Ｔ出走.レースＩＤ = Ｔレース.レースＩＤ ORDER BY 体重 DESC"),
      GetParam());
  // The element put in beforehand shows that AppendValues adds to the vector and neither clears
  // nor overwrites what the caller has in it.
  std::vector<Variant> values{Variant(QStringLiteral("前"))};
  QStringList rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    const size_t before = values.size();
    rs.AppendValues(values);
    // Six values are the six selected columns; hidden row ids would make it more. The vector is
    // not emptied between rows, so it grows by six with each one.
    ASSERT_EQ(values.size(), before + 6);
    QStringList row;
    for (size_t i = before; i < values.size(); ++i) row << values[i].toString();
    rows << row.join(u'|');
  }
  EXPECT_EQ(values.front().toString(), QStringLiteral("前"));
  EXPECT_EQ(rows.join(u';'), QStringLiteral("102|1|520|b|-1|1040;101|2|510|a|0|1020;101|1|500|a|0|1000"));
}

// The same query and the same expected rows for each of the three kinds, so a difference between
// them shows up as a failure under one kind only.
INSTANTIATE_TEST_SUITE_P(Kinds, AppendValuesTest,
                         testing::Values(vt::RecordsetType::Dynaset, vt::RecordsetType::Snapshot,
                                         vt::RecordsetType::ForwardOnly));

TEST_F(DynasetTest, AppendValuesGivesTheEditedRowAsItsFieldsDo) {
  vt::Recordset query = Db().OpenRecordset(QStringLiteral("SELECT 艇番, 体重 FROM Ｔ出走 ORDER BY 体重"));
  vt::Recordset table = Db().OpenRecordset(QStringLiteral("Ｔ出走"));
  for (vt::Recordset* rs : {&query, &table}) {
    // Both sets can be edited right after opening, since they already stand on their first row.
    rs->Edit();
    rs->Fields(QStringLiteral("体重")) = 499;
    std::vector<Variant> values;
    rs->AppendValues(values);
    ASSERT_EQ(values.size(), static_cast<size_t>(rs->FieldCount()));
    for (int i = 0; i < rs->FieldCount(); ++i) {
      EXPECT_EQ(values[static_cast<size_t>(i)].toString(), rs->Fields(i).Value().toString()) << i;
    }
    // The weight is column 1 in the query and column 2 in the table, so its place is looked up by
    // name.
    EXPECT_EQ(values[static_cast<size_t>(rs->RequireFieldIndex(QStringLiteral("体重")))].toInt(), 499);
    // Dropping the edit keeps 499 out of the stored rows, so the table's turn starts from
    // unchanged data.
    rs->CancelUpdate();
  }
}

// The typed reads of a field are its Value's conversions, on every kind of
// set, for Null, whole numbers, reals and numeric text, and during an edit;
// with the same errors out of range and past the last row.
QString NullableText(const vt::Nullable<int>& v) {
  // A Nullable has three states, and value() is read only when it is neither Null nor Empty. The
  // words keep those two apart in a comparison.
  return v.isNull()    ? QStringLiteral("null")
         : v.isEmpty() ? QStringLiteral("empty")
                       : QString::number(v.value());
}

TEST_F(DynasetTest, TypedReadsAreTheValuesConversions) {
  // The computed columns supply the awkward kinds: Null, reals with a fraction, such as 510 / 4.0
  // = 127.5, which lies halfway between two whole numbers, and a number held as text.
  const QString sql = QStringLiteral(
      "SELECT 艇番, 体重, NULL AS 無, 体重 / 4.0 AS 実, 体重 / 3.0 AS 割, '12' AS 文字 FROM Ｔ出走 ORDER BY "
      "体重");
  std::vector<vt::Recordset> sets;
  for (const vt::RecordsetType type :
       {vt::RecordsetType::Dynaset, vt::RecordsetType::Snapshot, vt::RecordsetType::ForwardOnly})
    sets.push_back(Db().OpenRecordset(sql, type));
  // The table-type set has only the three stored fields, so the loop below goes by FieldCount and
  // not by a fixed number.
  sets.push_back(Db().OpenRecordset(QStringLiteral("Ｔ出走")));
  for (vt::Recordset& rs : sets) {
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const Variant v = rs.Fields(i).Value();
        EXPECT_EQ(rs.IntValue(i), v.toInt()) << i;
        EXPECT_EQ(NullableText(rs.NullableIntValue(i)), NullableText(v.toNullableInt())) << i;
      }
    }
    // Without this check a set that returned no rows would pass the comparisons by skipping them.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(ErrorOf([&] { rs.IntValue(0); }), ErrorOf([&] { rs.Fields(0).Value(); }));
    EXPECT_EQ(ErrorOf([&] { rs.NullableIntValue(0); }), vt::ErrDbNoCurrentRecord);
    // The set is past its last row here, yet a wrong index gives the error for the index and not
    // the one for the missing row: the index is judged first.
    EXPECT_EQ(ErrorOf([&] { rs.IntValue(rs.FieldCount()); }), vt::ErrDbNotInCollection);
    EXPECT_EQ(ErrorOf([&] { rs.NullableIntValue(-1); }), vt::ErrDbNotInCollection);
  }
  // During an edit, the value assigned.
  vt::Recordset query = Db().OpenRecordset(QStringLiteral("SELECT 艇番, 体重 FROM Ｔ出走 ORDER BY 体重"));
  query.Edit();
  query.Fields(1) = 499;
  EXPECT_EQ(query.IntValue(1), 499);
  EXPECT_EQ(NullableText(query.NullableIntValue(1)), QStringLiteral("499"));
  query.Fields(1) = vt::null;
  EXPECT_EQ(NullableText(query.NullableIntValue(1)), QStringLiteral("null"));
  query.CancelUpdate();
  // With the edit cancelled the typed read goes back to the stored weight of the first row, 500.
  EXPECT_EQ(query.IntValue(1), 500);
}

TEST_F(DynasetTest, ClosingTheDatabaseClosesItsRecordSets) {
  vt::Recordset table = Db().OpenRecordset(QStringLiteral("Ｔ出走"));
  vt::Recordset query = Db().OpenRecordset(QStringLiteral("SELECT * FROM Ｔ出走"));
  // Both sets are still open at this point. Closing the database invalidates them, so later calls
  // raise an error and do not reach a closed connection.
  Db().Close();
  EXPECT_EQ(ErrorOf([&] { table.MoveNext(); }), vt::ErrDbObjectInvalid);
  EXPECT_EQ(ErrorOf([&] { query.MoveNext(); }), vt::ErrDbObjectInvalid);
  // A set that was never opened gives a different error from one that was closed along with its
  // database.
  EXPECT_EQ(ErrorOf([&] { vt::Recordset().MoveNext(); }), 91);
}

// A forward-only set reads each row into the values of the row before it:
// every value, of every type, the same as a set that keeps its rows reads,
// whatever the column held in the row before (a number after Null, Null
// after a number).
TEST(ForwardOnlyRows, ReadOverTheRowBeforeAsAKeptSetReadsThem) {
  testing_db::TempDatabase t;
  vt::TableDef def;
  def.name = QStringLiteral("Ｔ値");
  def.fields = {{QStringLiteral("番号"), DbType::Long, 0, true}, {QStringLiteral("整数"), DbType::Long},
                {QStringLiteral("実数"), DbType::Double},        {QStringLiteral("真偽"), DbType::Boolean},
                {QStringLiteral("日付"), DbType::Date},          {QStringLiteral("名"), DbType::Text, 10},
                {QStringLiteral("値"), DbType::LongBinary}};
  def.indexes = {{QStringLiteral("主キー"), {QStringLiteral("番号")}, true, true}};
  t.Db().CreateTable(def);
  // Full rows and rows of Nulls alternate, so each column after the key goes from a value to Null
  // and back. The last row adds zero, a negative fraction, an empty text and empty bytes.
  const std::vector<std::vector<Variant>> rows = {
      {1, 5, 2.5, true, Variant::Date(45293.5), QStringLiteral("a"), QByteArray("xy")},
      {2, vt::null, vt::null, vt::null, vt::null, vt::null, vt::null},
      {3, -7, 3.0, false, Variant::Date(45294), QStringLiteral("b"), QByteArray("z")},
      {4, vt::null, vt::null, vt::null, vt::null, vt::null, vt::null},
      {5, 0, -0.25, true, Variant::Date(1), QString(), QByteArray()}};
  {
    // The inner block ends the writing set before the two readers are opened.
    vt::Recordset table = t.Db().OpenRecordset(QStringLiteral("Ｔ値"));
    for (const std::vector<Variant>& row : rows) {
      table.AddNew();
      for (size_t i = 0; i < row.size(); ++i) table.Fields(static_cast<int>(i)) = row[i];
      table.Update();
    }
  }
  const QString sql = QStringLiteral("SELECT * FROM Ｔ値 ORDER BY 番号");
  vt::Recordset kept = t.Db().OpenRecordset(sql, vt::RecordsetType::Snapshot);
  vt::Recordset forward = t.Db().OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  int read = 0;
  // The two sets advance together, with the kept one deciding when to stop. Both must run over the
  // same ordered query, or the comparison would pair different rows.
  for (; !kept.Eof(); kept.MoveNext(), forward.MoveNext(), ++read) {
    ASSERT_FALSE(forward.Eof());
    for (int i = 0; i < kept.FieldCount(); ++i) {
      const Variant a = kept.Fields(i).Value(), b = forward.Fields(i).Value();
      // The type is compared besides the value, so that a real 3.0 read back as a whole number 3
      // would be noticed even if the two count as equal.
      EXPECT_EQ(a.type(), b.type()) << read << ' ' << i;
      EXPECT_TRUE(a == b) << read << ' ' << i << ' ' << a.toString().toStdString();
    }
  }
  // The loop watches only the kept set, so a surplus row in the forward-only one would show up
  // here.
  EXPECT_TRUE(forward.Eof());
  EXPECT_EQ(read, 5);
}

TEST(LongBinary, BytesPassThroughParametersAndRecordSetsUnchanged) {
  testing_db::TempDatabase t;
  vt::TableDef def;
  def.name = QStringLiteral("Ｔ値");
  def.fields = {{QStringLiteral("番号"), DbType::Long, 0, true}, {QStringLiteral("値"), DbType::LongBinary}};
  def.indexes = {{QStringLiteral("主キー"), {QStringLiteral("番号")}, true, true}};
  t.Db().CreateTable(def);
  EXPECT_EQ(t.Db().TableDefs(QStringLiteral("Ｔ値")).fields[1].type, DbType::LongBinary);

  // Every byte value, zeros among them, and an empty value.
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  // This makes 256 + 4 + 3 = 263 bytes. The zeros at the end would be lost if the value were
  // handled anywhere as a zero-terminated string.
  all.append(QByteArray(4, '\xFF')).append(QByteArray(3, '\0'));
  vt::QueryDef q = t.Db().CreateQueryDef(
      QString(), QStringLiteral("PARAMETERS N Long, V LongBinary; INSERT INTO Ｔ値 (番号, 値) VALUES ([N], [V]);"));
  q.Parameters(QStringLiteral("N")) = 1;
  q.Parameters(QStringLiteral("V")) = all;
  q.Execute();
  // The same query definition runs again with new parameter values, and nothing of the long value
  // from the first run may remain in the empty one.
  q.Parameters(QStringLiteral("N")) = 2;
  q.Parameters(QStringLiteral("V")) = QByteArray();
  q.Execute();
  {
    vt::Recordset rs = t.Db().OpenRecordset(QStringLiteral("Ｔ値"));
    rs.AddNew();
    rs.Fields(QStringLiteral("番号")) = 3;
    // The last ten bytes are FD, FE and FF from the sequence, the four added FF and the three
    // zeros, so this shorter value ends in zeros as well.
    rs.Fields(QStringLiteral("値")) = all.right(10);
    rs.Update();
  }
  // Reopening makes the checks below read what was stored, not what an open set still holds.
  t.Reopen();

  vt::QueryDef r = t.Db().CreateQueryDef(
      QString(), QStringLiteral("PARAMETERS V LongBinary; SELECT 番号, 値 FROM Ｔ値 WHERE 値 = [V];"));
  // The comparison takes the whole value, zeros included, so of the three rows only number 1
  // matches.
  r.Parameters(QStringLiteral("V")) = all;
  vt::Recordset found = r.OpenRecordset(vt::RecordsetType::ForwardOnly);
  ASSERT_FALSE(found.Eof());
  EXPECT_EQ(found.Fields(0).Value().toInt(), 1);
  EXPECT_EQ(found.Fields(1).Value().type(), Variant::Type::Bytes);
  EXPECT_EQ(found.Fields(1).Value().toBytes(), all);
  found.Close();
  // LEN counts bytes here: 263, 0 and 10. The 0 for row 2 also shows that an empty value was
  // stored as empty and not as Null.
  EXPECT_EQ(Query(t.Db(), QStringLiteral("SELECT 番号, LEN(値) FROM Ｔ値 ORDER BY 番号")),
            QStringLiteral("1|263;2|0;3|10"));
  vt::Recordset table = t.Db().OpenRecordset(QStringLiteral("Ｔ値"));
  table.SetIndex(QStringLiteral("主キー"));
  table.Seek(u"=", {3});
  ASSERT_FALSE(table.NoMatch());
  // The value written through a record set's field comes back byte for byte, as the ones passed as
  // parameters did.
  EXPECT_EQ(table.Fields(QStringLiteral("値")).Value().toBytes(), all.right(10));
}

}  // namespace
