/*
 * Decides how many parts a period is read in and cuts its days into that many ranges.
 */
#include "common/periodparts.h"

#include <algorithm>

#include "platform/dbscan.h"

namespace basFunction {

int PeriodPartCount(qint64 days) {
  if (days < kPartsFromDays) return 1;
  return static_cast<int>(std::clamp<qint64>(vt::ScanPartCount(), 1, days));
}

std::vector<std::pair<qint64, qint64>> PeriodDayParts(qint64 first, qint64 last, qint64 parts) {
  const qint64 days = last - first + 1;
  parts = std::min(parts, days);
  if (parts <= 1) return {{first, last}};
  std::vector<std::pair<qint64, qint64>> ranges;
  ranges.reserve(static_cast<size_t>(parts));
  for (qint64 k = 0; k < parts; ++k) {
    // Each range ends the day before the next one's start, without gap or overlap: days 1..10 in 3
    // parts give 1..3, 4..6, 7..10.
    ranges.emplace_back(first + days * k / parts, first + days * (k + 1) / parts - 1);
  }
  return ranges;
}

}  // namespace basFunction
