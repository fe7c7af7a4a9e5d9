// Values kept in the database for as long as the rows they were worked out
// from stay as they were (Database::KeptValue / KeepValue).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <ostream>

#include "platform/dbengine.h"
#include "support/dbtesting.h"

namespace {

using vt::DbType;

const QString kKey = QStringLiteral("test.sums");
const QByteArray kValue("\x00\x01 worked out\xff", 15);

void MakeTable(vt::Database& db, const QString& name) {
  vt::TableDef t;
  t.name = name;
  t.fields = {{QStringLiteral("ＩＤ"), DbType::Long}, {QStringLiteral("値"), DbType::Long}};
  t.indexes = {{QStringLiteral("主キー"), {QStringLiteral("ＩＤ")}, true, true}};
  db.CreateTable(t);
  db.Execute(QStringLiteral("INSERT INTO %1 (ＩＤ, 値) VALUES (1, 10)").arg(name));
  db.Execute(QStringLiteral("INSERT INTO %1 (ＩＤ, 値) VALUES (2, 20)").arg(name));
}

class KeptValueTest : public testing::Test {
 protected:
  KeptValueTest() : db_(test_.Db()) {
    // The value is worked out from Ｔ甲 and Ｔ乙 (named with the other width
    // of their letters); Ｔ丙 is another table.
    for (const char16_t* t : {u"Ｔ甲", u"T乙", u"Ｔ丙"}) MakeTable(db_, QString::fromUtf16(t));
  }
  const QStringList tables_ = {QStringLiteral("Ｔ甲"), QStringLiteral("Ｔ乙")};
  testing_db::TempDatabase test_;
  vt::Database& db_;
};

TEST_F(KeptValueTest, IsReadBackAsKeptAcrossAReopeningUntilReplaced) {
  EXPECT_TRUE(db_.KeptValue(kKey, tables_).isEmpty());
  db_.KeepValue(kKey, tables_, kValue);
  test_.Reopen();
  EXPECT_EQ(db_.KeptValue(kKey, tables_), kValue);
  db_.KeepValue(kKey, tables_, QByteArray("newer"));
  EXPECT_EQ(db_.KeptValue(kKey, tables_), QByteArray("newer"));
  // Another key is apart.
  EXPECT_TRUE(db_.KeptValue(QStringLiteral("test.other"), tables_).isEmpty());
}

TEST_F(KeptValueTest, KeptInATransactionRolledBackIsNotKept) {
  db_.BeginTrans();
  db_.KeepValue(kKey, tables_, kValue);
  db_.Rollback();
  EXPECT_TRUE(db_.KeptValue(kKey, tables_).isEmpty());
}

struct Change {
  const char* name;
  const char* what;
  const char* sql;  // Jet SQL
  bool kept;        // the value is still there afterwards
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class KeptValueChangeTest : public KeptValueTest, public testing::WithParamInterface<Change> {};

// Any row written of a table it was worked out from, in whatever way,
// throws the value away; other tables' rows leave it.
TEST_P(KeptValueChangeTest, ThrowsTheValueAwayWhenAnyRowOfItsTablesIsWritten) {
  db_.KeepValue(kKey, tables_, kValue);
  db_.Execute(QString::fromUtf8(GetParam().sql));
  test_.Reopen();
  EXPECT_EQ(db_.KeptValue(kKey, tables_), GetParam().kept ? kValue : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, KeptValueChangeTest,
    testing::Values(Change{"Added", "a row added", "INSERT INTO Ｔ甲 (ＩＤ, 値) VALUES (3, 30)", false},
                    Change{"Changed", "a row changed", "UPDATE Ｔ乙 SET 値 = 21 WHERE ＩＤ = 2", false},
                    Change{"ChangedToTheSame", "a row changed to what it held",
                           "UPDATE Ｔ甲 SET 値 = 10 WHERE ＩＤ = 1", false},
                    Change{"Deleted", "a row deleted", "DELETE * FROM Ｔ乙 WHERE ＩＤ = 1", false},
                    Change{"NoRowMatched", "no row matched", "DELETE * FROM Ｔ甲 WHERE ＩＤ = 9", true},
                    Change{"AnotherTable", "another table's row", "UPDATE Ｔ丙 SET 値 = 0", true}),
    [](const testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// A table dropped and made again has none of the triggers: the value kept
// before is not given (its rows may be anything now).
TEST_F(KeptValueTest, IsNotGivenOnceATableIsMadeAgain) {
  db_.KeepValue(kKey, tables_, kValue);
  db_.Execute(QStringLiteral("DROP TABLE Ｔ乙"));
  MakeTable(db_, QStringLiteral("Ｔ乙"));
  EXPECT_TRUE(db_.KeptValue(kKey, tables_).isEmpty());
  // Kept again, it is watched again.
  db_.KeepValue(kKey, tables_, kValue);
  EXPECT_EQ(db_.KeptValue(kKey, tables_), kValue);
  db_.Execute(QStringLiteral("DELETE * FROM Ｔ乙"));
  EXPECT_TRUE(db_.KeptValue(kKey, tables_).isEmpty());
}

TEST_F(KeptValueTest, AWriteRolledBackLeavesTheValue) {
  db_.KeepValue(kKey, tables_, kValue);
  db_.BeginTrans();
  db_.Execute(QStringLiteral("DELETE * FROM Ｔ甲"));
  db_.Rollback();
  EXPECT_EQ(db_.KeptValue(kKey, tables_), kValue);
}

// A value kept for the rows below a bound of their ＩＤ (rows 1 and 2 of
// Ｔ甲 and Ｔ乙 are below 5): a write of a row below it throws the value
// away, as it was or as it is written; a write above it leaves it.
struct BelowChange {
  const char* name;
  const char* sql;  // Jet SQL
  bool kept;        // the value is still there afterwards
};
void PrintTo(const BelowChange& c, std::ostream* os) { *os << c.name; }

class KeptValueBelowTest : public KeptValueTest, public testing::WithParamInterface<BelowChange> {
 protected:
  const QString column_ = QStringLiteral("ID");  // Ｉ Ｄ in the other width
};

TEST_P(KeptValueBelowTest, ThrowsTheValueAwayWhenARowBelowTheBoundIsWritten) {
  db_.KeepValueBelow(kKey, tables_, column_, 5, kValue);
  EXPECT_EQ(db_.KeptValueBelow(kKey, tables_, column_, 5), kValue);
  db_.Execute(QString::fromUtf8(GetParam().sql));
  test_.Reopen();
  EXPECT_EQ(db_.KeptValueBelow(kKey, tables_, column_, 5), GetParam().kept ? kValue : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, KeptValueBelowTest,
    testing::Values(BelowChange{"AddedBelow", "INSERT INTO Ｔ甲 (ＩＤ, 値) VALUES (3, 30)", false},
                    BelowChange{"AddedAbove", "INSERT INTO Ｔ乙 (ＩＤ, 値) VALUES (7, 70)", true},
                    BelowChange{"AddedAtTheBound", "INSERT INTO Ｔ甲 (ＩＤ, 値) VALUES (5, 50)", true},
                    BelowChange{"ChangedBelow", "UPDATE Ｔ乙 SET 値 = 21 WHERE ＩＤ = 2", false},
                    BelowChange{"MovedFromBelow", "UPDATE Ｔ甲 SET ＩＤ = 9 WHERE ＩＤ = 1", false},
                    BelowChange{"DeletedBelow", "DELETE * FROM Ｔ乙 WHERE ＩＤ = 1", false},
                    BelowChange{"AnotherTable", "UPDATE Ｔ丙 SET 値 = 0", true}),
    [](const testing::TestParamInfo<BelowChange>& p) { return std::string(p.param.name); });

TEST_F(KeptValueTest, AValueKeptBelowOneBoundIsNoneForAnother) {
  const QString column = QStringLiteral("ＩＤ");
  db_.KeepValueBelow(kKey, tables_, column, 5, kValue);
  EXPECT_TRUE(db_.KeptValueBelow(kKey, tables_, column, 6).isEmpty());
  // Kept for the other bound, the rows below it count.
  db_.KeepValueBelow(kKey, tables_, column, 2, QByteArray("lower"));
  db_.Execute(QStringLiteral("UPDATE Ｔ甲 SET 値 = 21 WHERE ＩＤ = 2"));
  EXPECT_EQ(db_.KeptValueBelow(kKey, tables_, column, 2), QByteArray("lower"));
  db_.Execute(QStringLiteral("UPDATE Ｔ甲 SET 値 = 11 WHERE ＩＤ = 1"));
  EXPECT_TRUE(db_.KeptValueBelow(kKey, tables_, column, 2).isEmpty());
  // The values kept whole are apart.
  EXPECT_TRUE(db_.KeptValue(kKey, tables_).isEmpty());
}

}  // namespace

namespace {

// The mark of the writes a database has seen moves with every row written
// through it or through another connection to its file, and with nothing
// else: a read, or a write of no row. A connection opened later marks
// apart.
TEST(WriteMarkTest, MovesWithEveryRowWrittenThroughItOrAnotherConnection) {
  testing_db::TempDatabase test;
  MakeTable(test.Db(), QStringLiteral("Ｔ甲"));
  test.Db().Close();
  vt::Database a = vt::DBEngine::Workspaces(0).OpenDatabase(test.Path());
  vt::Database b = vt::DBEngine::Workspaces(0).OpenDatabase(test.Path());
  const auto start = a.Writes();
  vt::Recordset rs = a.OpenRecordset(QStringLiteral("SELECT Sum(値) FROM Ｔ甲"));
  EXPECT_EQ(rs.Fields(0).Value().toInt(), 30);
  rs.Close();
  a.Execute(QStringLiteral("UPDATE Ｔ甲 SET 値 = 0 WHERE ＩＤ = 99"));
  EXPECT_EQ(a.Writes(), start);
  a.Execute(QStringLiteral("UPDATE Ｔ甲 SET 値 = 11 WHERE ＩＤ = 1"));
  const auto own = a.Writes();
  EXPECT_NE(own, start);
  b.Execute(QStringLiteral("UPDATE Ｔ甲 SET 値 = 21 WHERE ＩＤ = 2"));
  EXPECT_NE(a.Writes(), own);
  EXPECT_EQ(a.Writes(), a.Writes());
  // Another connection counts apart, even where its counts are the same.
  b.Close();
  vt::Database c = vt::DBEngine::Workspaces(0).OpenDatabase(test.Path());
  EXPECT_NE(c.Writes().connection, a.Writes().connection);
  a.Close();
  c.Close();
}

}  // namespace
