#pragma once
// How many parts a read of the races of a period is cut into
// (vt::Database::ScanParts): one for a short period, whose single query
// takes less time than starting the readers and tallying every row of
// their parts saves; else one per processor the program may use
// (vt::ScanPartCount), at most one per day.

#include <QtGlobal>

namespace basFunction {

// The shortest period, in days, read in more than one part.
inline constexpr qint64 kPartsFromDays = 180;

// The parts for a period of `days` days (1 for none or one day).
int PeriodPartCount(qint64 days);

}  // namespace basFunction
