#pragma once
// The catalogue of the race-data analysis: the 102 items that the analysis
// window runs, by number, with the name shown in its "分析データ" box and
// printed in its export, the one-line description of the chooser, and
// whether the item takes the count condition (the condition dialog's
// "分析データ" page).
//
//   1 .. 26    race analyses (the chooser's tab "レース結果分析"; row r is
//              item r)
//   101 .. 176 data items (tab "予想データ分析"; row r is item 100 + r):
//              23 groups of three from 101 (a value, its rank among the
//              race's boats, its difference from the race's average), then
//              the seven items 170 .. 176

#include <QString>
#include <span>

namespace analyze {

struct AnalyzeItem {
  qint16 Number = 0;
  QString Name;
  QString Description;
  bool Count = false;  // takes the count condition
};

// Every item in number order.
std::span<const AnalyzeItem> AnalyzeItems();
// The 26 race analyses and the 76 data items, in the chooser's row order.
std::span<const AnalyzeItem> RaceItems();
std::span<const AnalyzeItem> DataItems();
// The item of a number; null for a number outside the catalogue.
const AnalyzeItem* FindAnalyzeItem(qint16 intNumber);

// Whether the item takes the count condition; a number outside the
// catalogue does.
bool TakesCount(qint16 DataNumber);
// The condition dialog's mode for the item: 3 with the count page, 5 without.
qint16 JokenMode(qint16 DataNumber);

}  // namespace analyze
