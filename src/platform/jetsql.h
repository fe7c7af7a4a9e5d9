#pragma once
// The Jet SQL dialect on SQLite: names and the translator.
//
// The program writes its SQL in the dialect of its original database engine
// (saved queries, the condition objects' fragments, the upgrade's and the
// tools' statements). Translate() turns such a text into one SQLite
// statement. It works on tokens, so string literals are never changed, and
// it rewrites what SQLite spells or evaluates differently:
//
//  - names: [bracketed] or bare; table, column, alias and parameter names
//    are compared without regard to the width of Latin letters and digits
//    (CanonicalName folds full-width ones, so `レースＩＤ` and `レースID`
//    are one column) and to letter case; every name is emitted quoted;
//  - "double-quoted" texts are string literals; True is -1, False 0;
//    #m/d/yyyy [h:nn[:ss]]# (or #yyyy/m/d#) is a date, emitted as its day
//    serial;
//  - operators with the dialect's precedence, highest first: ^, unary -,
//    * and /, \ (integer division), Mod, + and -, & (concatenation), the
//    comparisons, Not, And, Or. `/` always divides in floating point; `\`
//    and Mod round both operands to whole numbers first; `&` treats Null
//    as an empty text (Null & Null is Null). A comparison or logical
//    expression used as a value gives -1 / 0;
//  - functions: IIf and Switch (as CASE), IsNull, Format / Format$,
//    Left$ / Right$ / Mid$ (and without $), Len, InStr, Trim, LTrim, RTrim,
//    Val, Int, Abs, Now, Date, Year, Month, Day, DateAdd, DateDiff, and the
//    aggregates Count, Sum, Avg, Min, Max. The functions are registered on
//    every connection of the layer (jetfunctions.h);
//  - statements: PARAMETERS declarations (parameters become ?1..?n, in the
//    order of `parameters`), SELECT [DISTINCT | DISTINCTROW] [TOP n] ...
//    [INTO table] FROM with nested parenthesised INNER / LEFT / RIGHT joins,
//    WHERE, GROUP BY, HAVING, ORDER BY, UNION; INSERT INTO; UPDATE of one
//    table or of inner joins (rewritten as UPDATE ... FROM, the target being
//    the table whose columns SET names); DELETE [*] FROM, also of joins;
//    DROP TABLE.
//
// What the dialect has and the program does not use (Like, TRANSFORM,
// TOP n PERCENT, updates through outer joins, queries named as tables)
// raises ErrDbNotSupported.

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

#include "platform/dbtypes.h"

namespace vt::jetsql {

// The name with full-width Latin letters and digits (U+FF10..FF19,
// U+FF21..FF3A, U+FF41..FF5A) folded to their half-width forms; every other
// character stays. Tables and columns are created under these names.
QString CanonicalName(QStringView name);
// The key under which names are compared: canonical and case-folded.
QString NameKey(QStringView name);
inline bool SameName(QStringView a, QStringView b) { return NameKey(a) == NameKey(b); }

// The type of a PARAMETERS declaration ("DateTime", "Byte", "Short",
// "Long", "Text", ...); DbType::Variant for an unknown name.
DbType ParameterType(QStringView typeName);

struct Parameter {
  QString name;  // as declared
  DbType type = DbType::Variant;
};

enum class StatementKind { Select, SelectInto, Insert, Update, Delete, DropTable };

// A table of the FROM part of a SELECT (canonical names; alias empty when
// the table has none).
struct Source {
  QString table;
  QString alias;
};

struct Translation {
  QString sql;  // one SQLite statement; parameters as ?1..?n
  StatementKind kind = StatementKind::Select;
  std::vector<Parameter> parameters;
  // SelectInto: the table created; DropTable: the table dropped.
  QString table;
  // With Options::addRowids on a plain SELECT over tables (one SELECT, no
  // DISTINCT, grouping or aggregate): the tables of its FROM part, and the
  // select list ends with one extra column per table, the row id of that
  // table's row (null on the empty side of an outer join).
  std::vector<Source> rowidSources;
};

// Whether `table` has a column `column` (canonical names): lets an UPDATE
// over joins find the table of a column that SET names without its table.
using ColumnLookup = std::function<bool(const QString& table, const QString& column)>;

struct Options {
  bool addRowids = false;
  ColumnLookup columnLookup;
};

// Raises ErrDbSyntax (with the place of the fault) on a text that is not a
// statement of the dialect, ErrDbNotSupported on a construct listed above.
Translation Translate(const QString& jetSql, const Options& options = {});

}  // namespace vt::jetsql
