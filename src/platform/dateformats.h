#pragma once
// How the program writes a day, one way for each kind of place:
//
// - a day in a window, in a date box, a label, a list or a grid cell, a
//   period ("2024/06/01 ～ 2024/06/30") and a message: "2024/06/01", the
//   same in a box the user edits as in the text beside it;
// - a day that heads what a window or a page is about (a race's title
//   "2024年06月01日 桐生 01R", the day of a meeting's entrants, a printed
//   page's head): "2024年06月01日";
// - files and exports keep the forms their readers expect (the vendor's
//   files, the lists' keys, the database's literals), written where they
//   are made.

#include <QString>

namespace vt {

// A date box's display format (Qt's pattern, for QDateEdit).
inline const QString kDateBoxFormat = QStringLiteral("yyyy/MM/dd");

// A day in a window's text (vt::Format's pattern).
inline const QString kDayFormat = QStringLiteral("yyyy/mm/dd");

// A day heading a window or a page (vt::Format's pattern).
inline const QString kDayHeadingFormat = QStringLiteral("yyyy年mm月dd日");

}  // namespace vt
