#include "common/periodparts.h"

#include <algorithm>

#include "platform/dbscan.h"

namespace basFunction {

int PeriodPartCount(qint64 days) {
  if (days < kPartsFromDays) return 1;
  return static_cast<int>(std::clamp<qint64>(vt::ScanPartCount(), 1, days));
}

}  // namespace basFunction
