#pragma once
// The entry-course checks (items 175 and 176 of the analysis catalogue):
// how often the predicted entry course (175, 予想進入コース) or the course of
// the start exhibition (176, Ｓ展示コース) was the course the boat entered in
// the race, per predicted course 1..6 and in total, with the mean distance
// between the two. Only boats with both courses count; the race's results
// flag is not tested.

#include <QString>
#include <array>

#include "analysis/analyzestate.h"

namespace analyze {

struct ShinnyuYosoShukei {
  qint32 Starts = 0;
  qint32 Hits = 0;
  double Error = 0;  // mean course error
};
// Courses 1..6 at index 1..6 (0 unused).
using ShinnyuYosoCounts = std::array<ShinnyuYosoShukei, 7>;

QString MakeShinnyuYosoSQL(AnalyzeQuery& state);
// The counts of the courses over the period, read in parts.
ShinnyuYosoCounts TallyShinnyuYoso(AnalyzeQuery& state);

}  // namespace analyze
