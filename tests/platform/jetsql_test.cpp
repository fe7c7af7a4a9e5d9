// The Jet SQL dialect on SQLite: statements as the program writes them run
// on a small database and give the results the dialect defines.

#include "platform/jetsql.h"

#include <gtest/gtest.h>

#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "support/mutations.h"

using namespace Qt::StringLiterals;

namespace {

using testing_db::Query;
using vt::DbType;

// Three small tables with full-width names, as the race tables have them.
class JetFixture : public testing::Test {
 protected:
  // gtest builds a new fixture object for each test, and with it a new TempDatabase, so a case
  // that deletes rows or drops a table leaves nothing behind for the next one.
  void SetUp() override {
    vt::Database& db = t_.Db();
    vt::TableDef parent;
    parent.name = QStringLiteral("Ｔ親");
    parent.fields = {{QStringLiteral("ＩＤ"), DbType::Long},
                     {QStringLiteral("名前"), DbType::Text, 20},
                     {QStringLiteral("値"), DbType::Integer},
                     {QStringLiteral("日付"), DbType::Date},
                     {QStringLiteral("有効"), DbType::Boolean}};
    parent.indexes = {{QStringLiteral("主キー"), {QStringLiteral("ＩＤ")}, true, true}};
    db.CreateTable(parent);
    vt::TableDef child;
    child.name = QStringLiteral("Ｔ子");
    child.fields = {{QStringLiteral("親ＩＤ"), DbType::Long},
                    {QStringLiteral("番号"), DbType::Integer},
                    {QStringLiteral("点"), DbType::Integer}};
    child.indexes = {
        {QStringLiteral("主キー"), {QStringLiteral("親ＩＤ"), QStringLiteral("番号")}, true, true}};
    db.CreateTable(child);
    vt::TableDef kind;
    kind.name = QStringLiteral("Ｔ孫");
    kind.fields = {{QStringLiteral("番号"), DbType::Integer}, {QStringLiteral("区分"), DbType::Text, 10}};
    kind.indexes = {{QStringLiteral("主キー"), {QStringLiteral("番号")}, true, true}};
    db.CreateTable(kind);
    // Row 3 of Ｔ親 sets ＩＤ alone: its text, number and date stay Null, while 有効 reads as False,
    // which is why In (True, False) finds three rows. Parent 1 has two children, parent 2 has one
    // and parent 3 has none. The expected results further down are worked out from these rows, so
    // a value changed here changes many of them.
    for (const char* sql : {
             "INSERT INTO Ｔ親 VALUES (1, 'あ', 10, #1/2/2024#, True)",
             "INSERT INTO Ｔ親 VALUES (2, 'い', 25, #3/1/2024#, False)",
             "INSERT INTO Ｔ親 (ＩＤ) VALUES (3)",
             "INSERT INTO Ｔ子 VALUES (1, 1, 5)",
             "INSERT INTO Ｔ子 VALUES (1, 2, 7)",
             "INSERT INTO Ｔ子 VALUES (2, 1, 9)",
             "INSERT INTO Ｔ孫 VALUES (1, '一')",
             "INSERT INTO Ｔ孫 VALUES (2, '二')",
         }) {
      // The rows go in through Execute in the dialect itself, so an INSERT, a date literal or a
      // True that stops working fails the tests on this fixture before their own statement runs.
      db.Execute(QString::fromUtf8(sql));
    }
  }
  vt::Database& Db() { return t_.Db(); }

 private:
  testing_db::TempDatabase t_;
};

// ------------------------------------------------------------------ queries

struct QueryCase {
  const char* what;
  const char* sql;
  // The expected result as one text: rows are joined by ; and the fields of a row by |, with Null
  // written as null. So 1|2;2|1 is two rows of two fields.
  const char* rows;
};
// gtest finds PrintTo by the type of its argument and uses it in failure messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.what << ": " << c.sql; }

class JetQueryTest : public JetFixture, public testing::WithParamInterface<QueryCase> {};

TEST_P(JetQueryTest, GivesTheDialectsResult) {
  // The whole text is compared, so the order of the rows counts: a case that returns several rows
  // needs an ORDER BY.
  EXPECT_EQ(Query(Db(), QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().rows));
}

const QueryCase kQueries[] = {
    {"IIf, a null condition takes the false branch",
     "SELECT IIf(値 > 15, 'big', 'small') AS x FROM Ｔ親 ORDER BY ＩＤ", "small;big;small"},
    {"Switch with True as the last condition",
     "SELECT Switch(値 = 10, 'ten', 値 = 25, 'tf', True, 'other') FROM Ｔ親 ORDER BY ＩＤ", "ten;tf;other"},
    {"Switch without a match gives Null", "SELECT Switch(1 = 2, 'x')", "null"},
    {"\\ binds tighter than Mod", "SELECT 452931211 \\ 100 Mod 100", "12"},
    {"* binds tighter than \\", "SELECT 7 \\ 2 * 3", "1"},
    {"Mod binds tighter than +", "SELECT 2 + 7 Mod 4", "5"},
    {"* binds tighter than Mod", "SELECT 10 Mod 4 * 2", "2"},
    {"\\ rounds its operands to even", "SELECT 7.5 \\ 2, 6.5 Mod 4, -7 \\ 2", "4|2|-3"},
    {"/ divides in floating point", "SELECT 7 / 2, Int(-7 / 2)", "3.5|-4"},
    {"unary minus and ^", "SELECT -2 ^ 2", "-4"},
    {"True is -1", "SELECT ＩＤ FROM Ｔ親 WHERE 有効 = True", "1"},
    {"True, False and a comparison as values", "SELECT True, False, (1 = 1), (1 = 2)", "-1|0|-1|0"},
    {"In (True, False)", "SELECT ＩＤ FROM Ｔ親 WHERE 有効 In (True, False) ORDER BY ＩＤ", "1;2;3"},
    {"#m/d/yyyy# is a day serial", "SELECT #1/2/2024#, #12/10/2012#", "45293|41253"},
    {"a date literal compares with a date field", "SELECT ＩＤ FROM Ｔ親 WHERE 日付 = #1/2/2024#", "1"},
    {"a date literal with a time", "SELECT #1/2/2024 18:00#", "45293.75"},
    {"& treats Null as an empty text", "SELECT 名前 & 'x' & Null & 値 FROM Ｔ親 ORDER BY ＩＤ",
     "あx10;いx25;x"},
    {"Null & Null is Null", "SELECT Null & Null", "null"},
    {"+ binds tighter than &", "SELECT 'a' & 1 + 2", "a3"},
    {"double-quoted texts are literals", "SELECT \"it's\" & \"\"\"q\"\"\"", "it's\"q\""},
    {"nested parenthesised inner joins",
     "SELECT Ｔ親.ＩＤ, 点, 区分 FROM (Ｔ親 INNER JOIN Ｔ子 ON Ｔ親.ＩＤ = Ｔ子.親ＩＤ) "
     "INNER JOIN Ｔ孫 ON Ｔ子.番号 = Ｔ孫.番号 ORDER BY 点",
     "1|5|一;1|7|二;2|9|一"},
    {"a join nested on the right side",
     "SELECT 点, 区分 FROM Ｔ親 INNER JOIN (Ｔ子 INNER JOIN Ｔ孫 ON Ｔ子.番号 = Ｔ孫.番号) "
     "ON Ｔ親.ＩＤ = Ｔ子.親ＩＤ WHERE Ｔ親.ＩＤ = 2",
     "9|一"},
    {"a parenthesised table with two joins (as the race conditions build them)",
     "SELECT 点 FROM ((Ｔ子) INNER JOIN Ｔ親 ON (Ｔ子.親ＩＤ = Ｔ親.ＩＤ) AND (Ｔ親.有効 = True)) "
     "INNER JOIN Ｔ孫 ON Ｔ孫.番号 = Ｔ子.番号 ORDER BY 点",
     "5;7"},
    {"LEFT JOIN keeps the rows without a match",
     "SELECT Ｔ親.ＩＤ, Count(Ｔ子.点) AS n FROM Ｔ親 LEFT JOIN Ｔ子 ON Ｔ親.ＩＤ = Ｔ子.親ＩＤ "
     "GROUP BY Ｔ親.ＩＤ ORDER BY Ｔ親.ＩＤ",
     "1|2;2|1;3|0"},
    {"HAVING on an aggregate", "SELECT 親ＩＤ, Sum(点) FROM Ｔ子 GROUP BY 親ＩＤ HAVING Count(点) >= 2",
     "1|12"},
    {"Count of IIf(..., True, Null)", "SELECT Count(IIf(値 > 0, True, Null)), Count(*) FROM Ｔ親", "2|3"},
    {"Avg of whole numbers is not truncated", "SELECT Avg(点) FROM Ｔ子 WHERE 親ＩＤ = 1", "6"},
    {"TOP n with ORDER BY", "SELECT TOP 2 ＩＤ FROM Ｔ親 ORDER BY ＩＤ DESC", "3;2"},
    {"DISTINCTROW, Between, Is Null and Not",
     "SELECT DISTINCTROW ＩＤ FROM Ｔ親 WHERE (ＩＤ Between 1 And 3) And Not (名前 Is Null) ORDER BY ＩＤ",
     "1;2"},
    {"a subquery in In", "SELECT ＩＤ FROM Ｔ親 WHERE ＩＤ In (SELECT 親ＩＤ FROM Ｔ子) ORDER BY ＩＤ",
     "1;2"},
    {"Format$ of a date field", "SELECT Format$(日付, \"yyyy/mm/dd\") FROM Ｔ親 WHERE ＩＤ = 1",
     "2024/01/02"},
    {"Format of a number", "SELECT Format(1234.5, \"#,##0.0\"), Format(Null, \"0\")", "1,234.5|null"},
    {"Right$, Left$, Mid$ and Len",
     "SELECT Right$('2024/01/02', 5), Left('abc', 2), Mid$('abcde', 2, 3), Len('あい')", "01/02|ab|bcd|2"},
    {"DateDiff by years, months and days",
     "SELECT DateDiff(\"yyyy\", #12/31/2023#, #1/1/2024#), DateDiff(\"m\", #1/31/2024#, #3/1/2024#), "
     "DateDiff(\"d\", #1/2/2024#, #3/1/2024#)",
     "1|2|59"},
    {"the age of the racer conditions",
     "SELECT IIf(Right$(Format$(#3/15/1990#, \"yyyy/mm/dd\"), 5) > Right$(Format$(#3/14/2024#, "
     "\"yyyy/mm/dd\"), 5), "
     "DateDiff(\"yyyy\", #3/15/1990#, #3/14/2024#) - 1, DateDiff(\"yyyy\", #3/15/1990#, #3/14/2024#))",
     "33"},
    {"DateAdd, Year, Month and Day",
     "SELECT DateAdd(\"m\", 1, #1/31/2024#), Year(#3/1/2024#), Month(日付), Day(日付) "
     "FROM Ｔ親 WHERE ＩＤ = 2",
     "45351|2024|3|1"},
    {"Int, Abs, Val and Trim", "SELECT Int(2.7), Int(-2.5), Abs(-3), Val(' 12 3abc'), Trim('  a  ') & '|'",
     "2|-3|3|123|a|"},
    {"Int of a whole number, a text and Null", "SELECT Int(7), Int(-7), Int('2.5'), Int(' -2.5'), Int(Null)",
     "7|-7|2|-3|null"},
    {"InStr", "SELECT InStr('abcABC', 'C'), InStr(4, 'abcabc', 'b'), InStr('abc', 'x')", "3|5|0"},
    {"names without regard to width and case", "SELECT [ＩＤ], ID, ｉｄ, Ｔ親.id FROM Ｔ親 WHERE ＩＤ = 2",
     "2|2|2|2"},
    {"a literal keeps its full-width letters", "SELECT 'ＩＤ' & [ＩＤ] FROM Ｔ親 WHERE ＩＤ = 1", "ＩＤ1"},
    {"UNION", "SELECT ＩＤ FROM Ｔ親 WHERE ＩＤ = 1 UNION SELECT 番号 + 10 FROM Ｔ孫 ORDER BY 1", "1;11;12"},
};
// The cases get their index as test name, so a case added in the middle renumbers those after it;
// the text in what is what identifies a case in a failure message.
INSTANTIATE_TEST_SUITE_P(Cases, JetQueryTest, testing::ValuesIn(kQueries));

// ------------------------------------------------------------------ action queries

struct ActionCase {
  const char* what;
  const char* sql;
  // The number of rows changed or written, not of joined rows: setting 有効 through the join meets
  // three parent and child pairs but counts the two parents.
  qint64 affected;
  // A SELECT run after the action. It shows which rows changed and which were left alone, which
  // the count by itself cannot tell.
  const char* check;
  const char* rows;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.what << ": " << c.sql; }

class JetActionTest : public JetFixture, public testing::WithParamInterface<ActionCase> {};

TEST_P(JetActionTest, ChangesTheRowsTheDialectChanges) {
  const ActionCase& c = GetParam();
  // RecordsAffected is read directly after Execute and before the check query, which runs on the
  // same database.
  EXPECT_EQ(Db().Execute(QString::fromUtf8(c.sql)), c.affected);
  EXPECT_EQ(Db().RecordsAffected(), c.affected);
  EXPECT_EQ(Query(Db(), QString::fromUtf8(c.check)), QString::fromUtf8(c.rows));
}

// The children start with the points 5, 7 and 9. The first UPDATE adds the 10 of parent 1 to its
// two children, giving 15 and 17, and leaves the 9 of parent 2, whose 有効 is False. In the third
// UPDATE parent 1 gets False from both its children, parent 2 gets True from its 9, and parent 3
// has no child and keeps its 0. In the Switch case the 9 is set to itself and still counts, hence
// 2.
const ActionCase kActions[] = {
    {"DELETE * FROM", "DELETE * FROM Ｔ子 WHERE 点 > 6", 2, "SELECT 点 FROM Ｔ子", "5"},
    {"DELETE of the rows of one table of a join",
     "DELETE Ｔ子.* FROM Ｔ子 INNER JOIN Ｔ親 ON Ｔ子.親ＩＤ = Ｔ親.ＩＤ WHERE Ｔ親.有効 = False", 1,
     "SELECT 点 FROM Ｔ子 ORDER BY 点", "5;7"},
    {"UPDATE with an inner join",
     "UPDATE Ｔ子 INNER JOIN Ｔ親 ON Ｔ子.親ＩＤ = Ｔ親.ＩＤ SET Ｔ子.点 = Ｔ子.点 + Ｔ親.値 WHERE Ｔ親.有効 "
     "= True",
     2, "SELECT 点 FROM Ｔ子 ORDER BY 親ＩＤ, 番号", "15;17;9"},
    {"UPDATE with a join whose SET names a field of the second table",
     "UPDATE Ｔ親 INNER JOIN Ｔ子 ON Ｔ親.ＩＤ = Ｔ子.親ＩＤ SET 点 = 点 * 2 WHERE (Ｔ親.日付 <= #1/2/2024#)",
     2, "SELECT 点 FROM Ｔ子 ORDER BY 親ＩＤ, 番号", "10;14;9"},
    {"UPDATE of the first table through a join (as the upgrade does)",
     "UPDATE Ｔ親 INNER JOIN Ｔ子 ON Ｔ親.ＩＤ = Ｔ子.親ＩＤ SET 有効 = IIf(点 = 9, True, False)", 2,
     "SELECT 有効 FROM Ｔ親 ORDER BY ＩＤ", "0;-1;0"},
    {"UPDATE with nested joins and Switch",
     "UPDATE (Ｔ子 INNER JOIN Ｔ親 ON Ｔ子.親ＩＤ = Ｔ親.ＩＤ) INNER JOIN Ｔ孫 ON Ｔ子.番号 = Ｔ孫.番号 "
     "SET Ｔ子.点 = Switch([点] = 5, 0 ,[点] = 7, 2, True, [点]) WHERE (Ｔ孫.区分 = '一')",
     2, "SELECT 点 FROM Ｔ子 ORDER BY 親ＩＤ, 番号", "0;7;9"},
    {"SELECT ... INTO a new table", "SELECT 親ＩＤ, Count(*) AS 数 INTO Ｔ集計 FROM Ｔ子 GROUP BY 親ＩＤ", 2,
     "SELECT 数 FROM Ｔ集計 ORDER BY 親ＩＤ", "2;1"},
    {"INSERT INTO with a double-quoted text", "INSERT INTO Ｔ孫 (番号, 区分) VALUES (3, \"三\")", 1,
     "SELECT 区分 FROM Ｔ孫 WHERE 番号 = 3", "三"},
    {"UPDATE with & and Is Not Null", "UPDATE Ｔ親 SET 名前 = 名前 & \"!\" WHERE 名前 Is Not Null", 2,
     "SELECT 名前 FROM Ｔ親 ORDER BY ＩＤ", "あ!;い!;null"},
    {"DROP TABLE", "DROP TABLE Ｔ孫", 0, "SELECT Count(*) FROM Ｔ子", "3"},
};
// SetUp runs again for each case, so the cases are independent of their order and DROP TABLE may
// stand anywhere in the list.
INSTANTIATE_TEST_SUITE_P(Cases, JetActionTest, testing::ValuesIn(kActions));

// ------------------------------------------------------------------ parameters

TEST_F(JetFixture, NamedParametersAreSetByName) {
  // Brackets are optional around a parameter's name, both where it is declared and where it is
  // used: Nen has none in either place, and 日 is declared without and used with them.
  vt::QueryDef q = Db().CreateQueryDef(
      QString(),
      QStringLiteral("PARAMETERS [最小] Long, Nen Short, 日 DateTime; SELECT ＩＤ FROM Ｔ親 "
                     "WHERE 値 >= [最小] And ＩＤ <> Nen And (日付 < [日] Or 日付 Is Null) ORDER BY ＩＤ"));
  ASSERT_EQ(q.ParameterCount(), 3);
  // Positions count from zero, so 1 is Nen, the second one declared. Its type Short is reported as
  // DbType::Integer.
  EXPECT_EQ(q.Parameters(1).Type(), DbType::Integer);
  q.Parameters(QStringLiteral("最小")) = 9.5;  // a Long: rounds to 10 (halves to even)
  // Parameters are looked up without regard to case: NEN sets the one declared as Nen.
  q.Parameters(QStringLiteral("NEN")) = 3;
  // Day 45400 lies after both dates in the table (45293 and 45352), so the date condition passes
  // rows 1 and 2 and the result depends on 最小.
  q.Parameters(QStringLiteral("日")) = vt::Variant::Date(45400);
  EXPECT_EQ(testing_db::Rows(q.OpenRecordset()), QStringLiteral("1;2"));
  // The same QueryDef is opened again with one value changed and the other two kept. Row 1 with
  // its 10 now falls below 11, and row 2 with its 25 stays.
  q.Parameters(QStringLiteral("最小")) = 11;
  EXPECT_EQ(testing_db::Rows(q.OpenRecordset()), QStringLiteral("2"));
}

TEST_F(JetFixture, AnUnsetParameterIsRefused) {
  vt::QueryDef q = Db().CreateQueryDef(
      QString(), QStringLiteral("PARAMETERS RaceIDFrom Long, RaceIDTo Long; DELETE * FROM Ｔ子 "
                                "WHERE 親ＩＤ Between [RaceIDFrom] And [RaceIDTo]"));
  q.Parameters(QStringLiteral("RaceIDFrom")) = 1;
  // FAIL returns from the test at once, so the statements after the catch run only when Execute
  // has raised.
  try {
    q.Execute();
    FAIL() << "ran without RaceIDTo";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrDbTooFewParameters);
  }
  // After the refusal the QueryDef can still be used and RaceIDFrom keeps its 1. Between 1 And 1
  // then deletes both children of parent 1, and the count of 2 shows that the refused run had not
  // deleted them already.
  q.Parameters(QStringLiteral("RaceIDTo")) = 1;
  EXPECT_EQ(q.Execute(), 2);
  EXPECT_EQ(q.RecordsAffected(), 2);
}

// ------------------------------------------------------------------ faults

struct FaultCase {
  const char* sql;
  qint32 number;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.sql; }

class JetFaultTest : public JetFixture, public testing::WithParamInterface<FaultCase> {};

TEST_P(JetFaultTest, RaisesTheLayersError) {
  try {
    // The statement is run and not just translated, because a missing table or a division by zero
    // is a matter of the database or of the evaluation, not of the syntax.
    Query(Db(), QString::fromUtf8(GetParam().sql));
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), GetParam().number) << e.Description().toStdString();
  }
}

// One alias may follow a table, so in x y the second word is left over and is a syntax error. The
// date literal has a month and a day that do not exist in either order. Like is refused as not
// supported and not handed to SQLite, whose LIKE has other wildcards and would take the * as a
// plain character.
const FaultCase kFaults[] = {
    {"SELECT 'abc FROM Ｔ親", vt::ErrDbSyntax},
    {"SELECT ＩＤ FROM Ｔ親 WHERE", vt::ErrDbSyntax},
    {"SELECT ＩＤ FROM Ｔ親 x y", vt::ErrDbSyntax},
    {"SELECT #13/45/2024#", vt::ErrDbSyntax},
    {"SELECT ＩＤ FROM Ｔ親 WHERE 名前 Like 'a*'", vt::ErrDbNotSupported},
    {"SELECT Foo(1)", vt::ErrDbUnknownFunction},
    {"SELECT ＩＤ FROM Ｔ無し", vt::ErrDbTableNotFound},
    {"SELECT 無い列 FROM Ｔ親", vt::ErrDbUnknownName},
    {"SELECT 1 \\ 0", vt::ErrDivisionByZero},
    {"SELECT Left('abc', -1)", 5},
};
INSTANTIATE_TEST_SUITE_P(Cases, JetFaultTest, testing::ValuesIn(kFaults));

TEST_F(JetFixture, ASelectQueryIsNotExecuted) {
  try {
    // The table exists and the SELECT is valid, so the error can only come from the kind of
    // statement: Execute takes action queries, and a SELECT has to be opened or queried.
    Db().Execute(QStringLiteral("SELECT * FROM Ｔ親"));
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrDbCannotExecuteSelect);
  }
}

// ------------------------------------------------------------------ names

TEST(JetNames, FoldsFullWidthLatinLettersAndDigitsOnly) {
  // CanonicalName keeps the case of the letters (ｓ becomes s, not S) and leaves other full-width
  // signs such as ＆ as they are. SameName also disregards case, but a half-width and a full-width
  // katakana remain two different names.
  EXPECT_EQ(vt::jetsql::CanonicalName(u"レースＩＤ"), QStringLiteral("レースID"));
  EXPECT_EQ(vt::jetsql::CanonicalName(u"２連回数ｓ"), QStringLiteral("2連回数s"));
  EXPECT_EQ(vt::jetsql::CanonicalName(u"Ｑ開催＆レース"), QStringLiteral("Q開催＆レース"));
  EXPECT_TRUE(vt::jetsql::SameName(u"平均Ｓタイミング", u"平均sタイミング"));
  EXPECT_FALSE(vt::jetsql::SameName(u"ｱ", u"ア"));
}

TEST(JetNames, TranslationLeavesLiteralsAlone) {
  const auto tr =
      vt::jetsql::Translate(QStringLiteral("SELECT [レースＩＤ] FROM Ｔレース WHERE 名前 = 'ＩＤ[x]'"));
  // Names in brackets and bare names both come out folded and in double quotes, while the literal
  // keeps its full-width letters and its brackets. The comparison gets parentheses of its own, so
  // the grouping never rests on SQLite's precedence.
  EXPECT_EQ(tr.sql, QStringLiteral("SELECT \"レースID\" FROM \"Tレース\" WHERE (\"名前\" = 'ＩＤ[x]')"));
}

// ------------------------------------------------------------------ nesting

// A text nested beyond the translator's bound (a saved query lives in the
// database file, which may come from anywhere) is a syntax error, never a
// stack overflow.
struct NestingCase {
  // Serves the failure message and, with other characters replaced, the test's name, so it has to
  // stay unique after that replacement.
  const char* name;
  QString sql;
};
void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

QString Repeat(const char* piece, int n) { return QString::fromUtf8(piece).repeated(n); }

// No database is needed here: Translate works on the text alone, so the bound has to hold before
// SQLite sees a statement.
class JetNestingTest : public testing::TestWithParam<NestingCase> {};

TEST_P(JetNestingTest, BeyondTheBoundIsASyntaxError) {
  try {
    vt::jetsql::Translate(GetParam().sql);
    FAIL() << "translated";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrDbSyntax);
    // The number alone would not be enough, since the unclosed parentheses would be a syntax error
    // at any depth. The description shows that the bound on nesting was what stopped the
    // translation.
    EXPECT_TRUE(e.Description().contains(QStringLiteral("式の入れ子が深すぎます。")))
        << e.Description().toStdString();
  }
}

// Each text nests through a different construct of the grammar, such as signs, Not, function
// calls, subqueries, joins and powers, because a bound missing on one of these paths would not
// show in the others.
INSTANTIATE_TEST_SUITE_P(
    Texts, JetNestingTest,
    testing::Values(NestingCase{"parentheses", u"SELECT "_s + Repeat("(", 3000) + u"1"_s + Repeat(")", 3000)},
                    NestingCase{"unclosed parentheses", u"SELECT "_s + Repeat("(", 100000)},
                    NestingCase{"unary minus", u"SELECT "_s + Repeat("-", 30000) + u"1"_s},
                    NestingCase{"unary plus and minus", u"SELECT "_s + Repeat("+-", 15000) + u"1"_s},
                    NestingCase{"not", u"SELECT ＩＤ FROM Ｔ親 WHERE "_s + Repeat("Not ", 30000) + u"有効"_s},
                    NestingCase{"function arguments",
                                u"SELECT "_s + Repeat("Abs(", 3000) + u"1"_s + Repeat(")", 3000)},
                    NestingCase{"subqueries", u"SELECT * FROM "_s + Repeat("(SELECT * FROM ", 3000) +
                                                  u"Ｔ親"_s + Repeat(") AS x", 3000)},
                    NestingCase{"joins in parentheses",
                                u"SELECT * FROM "_s + Repeat("(", 3000) + u"Ｔ親"_s + Repeat(")", 3000)},
                    NestingCase{"powers of negatives", u"SELECT "_s + Repeat("2^-", 30000) + u"1"_s}),
    [](const testing::TestParamInfo<NestingCase>& p) {
      // gtest accepts only letters, digits and underscores in a test name, so "unary minus"
      // becomes unary_minus.
      std::string s = p.param.name;
      for (char& ch : s) {
        // The cast is needed because std::isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return s;
    });

TEST_F(JetFixture, DeepButBoundedNestingRuns) {
  // The other side of the bound: forty levels must still run and give the right value. The two
  // minus signs cancel to 7, and the forty Nots, an even number, leave the condition as it was, so
  // row 2 is found.
  EXPECT_EQ(Query(Db(), u"SELECT "_s + Repeat("(", 40) + u"-(-7)"_s + Repeat(")", 40)), u"7"_s);
  EXPECT_EQ(Query(Db(), u"SELECT ＩＤ FROM Ｔ親 WHERE "_s + Repeat("Not ", 40) + u"(ＩＤ = 2)"_s), u"2"_s);
}

// Long chains of Or and And keep the grouping of the dialect's left-to-right
// evaluation.
TEST(JetChains, OrAndAndGroupFromTheLeft) {
  // And binds tighter than Or, so c, d and e are grouped first, and the Or chain is then closed
  // from the left around a, b, that group and f. The names need not exist, as Translate does not
  // look them up.
  EXPECT_EQ(vt::jetsql::Translate(u"SELECT 1 WHERE a OR b OR c AND d AND e OR f"_s).sql,
            u"SELECT 1 WHERE (((\"a\" OR \"b\") OR ((\"c\" AND \"d\") AND \"e\")) OR \"f\")"_s);
  // As a value the result is negated, because SQLite gives 1 for true and the dialect gives -1. In
  // the WHERE above only the truth matters, and no minus is added.
  EXPECT_EQ(vt::jetsql::Translate(u"SELECT a OR b"_s).sql, u"SELECT (-(\"a\" OR \"b\"))"_s);
}

// ------------------------------------------------------------------ mutations

// Each variant of queries the program saves translates or raises one of the
// translator's errors: never a crash, a hang or another error.
TEST(JetMutations, VariantsTranslateOrRaiseTheTranslatorsError) {
  // The query puts many constructs into one text (parameters, nested joins, functions, In,
  // Between, a date literal, an exponent, grouping), so that a change at almost any place meets a
  // different part of the translator.
  const QByteArray valid =
      "PARAMETERS SenshuID Short, RaceIDFrom Long, RaceIDTo Long; SELECT Ｔ出走選手.レースＩＤ, 艇番, "
      "Iif(IsNull([着順]), 0, 着順) AS 順, Format$(Ｔレース.日付, 'yyyy/mm/dd') AS 日, Left$(競走名, 3), "
      "Count(*) FROM ((Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) "
      "LEFT JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード)) "
      "WHERE (登録番号 = [SenshuID]) And (Ｔ出走選手.レースＩＤ Between [RaceIDFrom] And [RaceIDTo]) "
      "And Not (進入コース In (1, 2, -3)) Or (Ｔレース.日付 >= #5/1/2024# And 距離 \\ 2 Mod 3 <> 1.5e2) "
      "GROUP BY Ｔ出走選手.レースＩＤ, 艇番 HAVING Count(*) > 0 ORDER BY Ｔ出走選手.レースＩＤ DESC;";
  // If the unchanged query were refused, its variants would mostly fail for the same reason and
  // the loop would prove little.
  ASSERT_NO_THROW(vt::jetsql::Translate(QString::fromUtf8(valid)));
  int translated = 0, refused = 0;
  for (const QByteArray& variant :
       testsupport::Mutations(valid, 3000, 19, {"(",          ")",
                                                "'",          "\"",
                                                "#",          "[",
                                                "]",          " Not ",
                                                "-",          " Or ",
                                                " And ",      "SELECT ",
                                                ",",          " In (",
                                                "^",          "Iif(",
                                                "#1/2/2024#", "!",
                                                ".",          " UNION SELECT 1",
                                                " FROM ",     "(SELECT * FROM Ｔ親)",
                                                "*"})) {
    try {
      // A change may cut a character of several bytes; fromUtf8 puts a replacement character
      // there, so the translator still gets a valid QString.
      vt::jetsql::Translate(QString::fromUtf8(variant));
      ++translated;
    } catch (const vt::VbError& e) {
      const qint32 n = e.Number();
      // The assertion ends the test at the first wrong error and prints the variant that caused
      // it. An exception of another type is not caught here and fails the test through gtest.
      ASSERT_TRUE(n == vt::ErrDbSyntax || n == vt::ErrDbNotSupported || n == vt::ErrDbUnknownFunction)
          << n << " " << e.what() << "\n"
          << variant.toStdString();
      ++refused;
    }
  }
  // Both outcomes must occur, or the loop could pass with every variant refused or with none.
  EXPECT_GT(translated, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
