#pragma once
// Race databases whose months differ, for the tests of a learned prediction
// that walks forward: in each month one course (the boat of the same
// number, which takes it) wins every race, the other boats following in a
// random order, so that a model fitted on a month picks that month's boat
// and one fitted on the month before picks the wrong one.

#include <QString>
#include <array>
#include <vector>

#include "platform/dbengine.h"

namespace walktest {

struct WinnerMonth {
  int year = 0;
  int month = 0;
  int winner = 1;  // the boat (and course) that wins every race of the month
  int venues = 1;  // meetings at venues 1, 2, ... on the same days
  // When given, each race's first two boats drawn from these (weight,
  // first, second) in place of `winner`.
  std::vector<std::array<int, 3>> firstTwo = {};
};

// Writes `racesPerDay` finished races a day and venue (grade 一般戦, every
// kind on sale) on days 1..`days` of each month into the race database at
// `path` (made, normal edition), the racers' figures drawn from `seed`.
void WriteWinnerMonths(const QString& path, const std::vector<WinnerMonth>& months, int days, int racesPerDay,
                       unsigned seed = 7);
// The same into the open race database `db`, beside what it holds, its
// meetings numbered from `firstMeeting`.
void WriteWinnerMonths(vt::Database& db, const std::vector<WinnerMonth>& months, int days, int racesPerDay,
                       unsigned seed, qint32 firstMeeting);

}  // namespace walktest
