#pragma once
// How many parts a read of the races of a period is cut into
// (vt::Database::ScanParts): one for a short period, whose single query
// takes less time than starting the readers and tallying every row of
// their parts saves; else one per processor the program may use
// (vt::ScanPartCount), at most one per day.

#include <QtGlobal>
#include <utility>
#include <vector>

namespace basFunction {

// The shortest period, in days, read in more than one part.
inline constexpr qint64 kPartsFromDays = 180;

// The parts for a period of `days` days (1 for none or one day).
int PeriodPartCount(qint64 days);

// The whole days `first` .. `last` cut into `parts` ranges of consecutive
// days, first .. last, as even as can be: at most one per day; one, first
// .. last, for fewer than two parts or no days.
std::vector<std::pair<qint64, qint64>> PeriodDayParts(qint64 first, qint64 last, qint64 parts);

}  // namespace basFunction
