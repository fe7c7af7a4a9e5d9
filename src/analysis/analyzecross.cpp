/*
 * Counts finished races into small two-way tables with one grouped query per item. Each tally
 * function supplies a rule that turns the query's first two columns into a table entry, and the
 * shared Tally runs the statement in parts and adds up the counts. The rule depends on the column
 * order of the statement chosen by the item number, so the two must be changed together.
 */
#include "analysis/analyzecross.h"

#include "platform/dbscan.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

const QString kEntrantFrom =
    u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s;

// The range 1 to 6 also serves for finishing places and boat numbers, and keeps the computed entry
// inside the table.
bool Course(int v) { return v >= 1 && v <= 6; }

// Runs the statement in parts and adds each row's 回数 (its third column)
// at the entry that `cell` finds from its first two (0: the row is not
// counted).
template <class Cell>
CrossCounts Tally(AnalyzeQuery& state, Cell cell) {
  PartTallies<CrossCounts> parts(state, CrossCounts{});
  parts.Scan(MakeCrossSQL, [cell](CrossCounts& counts, const vt::ScanRow& row) {
    const int entry = cell(FieldInt(row, 0), FieldInt(row, 1));
    // The highest entry is row 8, column 6, which is 48 and the last index of the array.
    if (entry > 0) counts[static_cast<size_t>(entry)] += FieldInt(row, 2);
  });
  return parts.Total();
}

}  // namespace

// Each WHERE text ends in "And", so a condition has to follow it.
QString MakeCrossSQL(AnalyzeQuery& state) {
  switch (state.DataNumber) {
    case 1:
      return MakeAnalyzeSQL(state, u"SELECT 着順, 進入コース, Count(進入コース) AS 回数 "_s + kEntrantFrom,
                            u"WHERE (競走成績 = True) And (着順 Between 1 And 6) And "_s, u" "_s,
                            u"GROUP BY 着順, 進入コース;"_s);
    case 5:
    case 6:
      return MakeAnalyzeSQL(state, u"SELECT 艇番, 進入コース, Count(進入コース) AS 回数 "_s + kEntrantFrom,
                            u"WHERE (競走成績 = True) And (進入固定 = False) And "_s, u" "_s,
                            u"GROUP BY 艇番, 進入コース;"_s);
    // The entrant table is joined to itself to pair winner and runner-up of a race. Two boats
    // sharing second place give two pairs; a race without a second place gives none.
    case 7:
    case 8:
      return MakeAnalyzeSQL(
          state,
          u"SELECT 一着.進入コース AS 一着進入コース, 二着.進入コース AS 二着進入コース, "
          u"Count(一着.進入コース) AS 回数 "
          u"FROM (Ｔ出走選手 AS 一着 INNER JOIN Ｔ出走選手 AS 二着 ON 一着.レースＩＤ = 二着.レースＩＤ ) "
          u"INNER JOIN Ｔレース ON 一着.レースＩＤ = Ｔレース.レースＩＤ"_s,
          u"WHERE (一着.着順 = 1) And (二着.着順 = 2) And (競走成績 = True) And "_s, u" "_s,
          u"GROUP BY 一着.進入コース, 二着.進入コース;"_s);
    default:  // 9
      return MakeAnalyzeSQL(
          state, u"SELECT 決まり手コード, 進入コース, Count(決まり手コード) AS 回数 "_s + kEntrantFrom,
          u"WHERE (着順 = 1) And (競走成績 = True) And "_s, u" "_s, u"GROUP BY 決まり手コード, 進入コース"_s);
  }
}

CrossCounts TallyCourseChakujun(AnalyzeQuery& state) {
  // 着順, 進入コース
  return Tally(state, [](int r, int c) { return Course(r) && Course(c) ? CrossEntry(r, c) : 0; });
}

// Both items share one statement and differ only in which value is the row. Boat 2 from course 4
// goes to entry 20 for item 5 and to entry 10 for item 6.
CrossCounts TallyTeibanCourse(AnalyzeQuery& state) {
  const bool byTeiban = state.DataNumber == 6;
  return Tally(state, [byTeiban](int teiban, int course) {
    if (!Course(teiban) || !Course(course)) return 0;
    return byTeiban ? CrossEntry(teiban, course) : CrossEntry(course, teiban);
  });
}

// The query delivers the winner's course first, but the table has the runner-up's as its row,
// hence the swap: winner 1 and runner-up 2 give entry 7.
CrossCounts TallyNichakuCourse(AnalyzeQuery& state) {
  return Tally(state, [](int first, int second) {
    return Course(first) && Course(second) ? CrossEntry(second, first) : 0;
  });
}

CrossCounts TallyKimarite(AnalyzeQuery& state) {
  return Tally(state, [](int code, int course) {
    // Code 0 is counted in row 8, after codes 1 to 7; used as a row itself it would give entries
    // of 0 or below, which Tally drops.
    if (!Course(course) || code < 0 || code > 7) return 0;
    return CrossEntry(code == 0 ? 8 : code, course);
  });
}

}  // namespace analyze
