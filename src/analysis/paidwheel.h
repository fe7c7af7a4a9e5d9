#pragma once
// A boat's total wheel (有効艇数 - 1 tickets) enters a return rate only when
// its hit payout (的中払戻金) is known and not negative; a wheel without one
// keeps its tickets, hits and payout out alike. The data-item analyses test
// it in their SQL, the back-test on the entrant rows it reads.

#include <QString>

#include "platform/nullable.h"

namespace paidwheel {

// The test as a condition of the analyses' SQL (Null is not paid).
inline QString PaidSQL() { return QStringLiteral("的中払戻金 >= 0"); }

// The test on a payout as read.
inline bool IsPaid(const vt::Nullable<qint64>& lngHitPayout) {
  return lngHitPayout.hasValue() && lngHitPayout.value() >= 0;
}

}  // namespace paidwheel
