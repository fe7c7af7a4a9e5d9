#pragma once
// The cross tables of finished races (items 1, 5, 6, 7, 8, 9 of the
// analysis catalogue): one grouped query each, its counts kept in a table
// of 6 columns by 6 rows (item 9: 8 rows), every cell of the grid showing a
// count over its share.
//
//   item  rows (column 0)                   columns (row 0)
//   1     finishing place 1着 .. 6着        entry course 1ｺｰｽ .. 6ｺｰｽ
//   5     entry course                      boat number 1号艇 .. 6号艇
//   6     boat number                       entry course
//   7, 8  the runner-up's course "2着" CR LF "1ｺｰｽ" ..
//                                           the winner's course "1着" CR LF ..
//   9     technique 逃げ .. つけまい, 不明  the winner's course
//
// Items 1, 5, 6, 7 show the share of the column total and end in a total
// row "合計"; items 8 and 9 show the share of the grand total and end in a
// total row and a total column "合計". Item 7 and 8 leave the cells of the
// same course for both empty. Fixed-entry races are left out of 5 and 6.

#include <QString>
#include <array>

#include "analysis/analyzestate.h"

namespace analyze {

// The counts of one run: the count of grid row r and column c (from 1) at
// CrossEntry(r, c); entry 0 is unused.
using CrossCounts = std::array<qint32, 49>;
inline constexpr int CrossEntry(int r, int c) { return (r - 1) * 6 + c; }

// The statement of item state.DataNumber (1, 5 or 6, 7 or 8, 9) over the
// state's period and race conditions.
QString MakeCrossSQL(AnalyzeQuery& state);

// Run the item's query over the period in parts and count its rows in the
// item's table (the grid's layout and fill: analyzegrids.h).
CrossCounts TallyCourseChakujun(AnalyzeQuery& state);  // item 1
CrossCounts TallyTeibanCourse(AnalyzeQuery& state);    // items 5, 6
CrossCounts TallyNichakuCourse(AnalyzeQuery& state);   // items 7, 8
CrossCounts TallyKimarite(AnalyzeQuery& state);        // item 9

}  // namespace analyze
