/*
 * Turns a prediction's chances and the race's odds into ticket values, picks the tickets that
 * reach a threshold and hands them to the ticket list. ValueTickets runs each entry through
 * ValueOf and gathers the hits; SelectValueTickets then adds those not yet listed. The two steps
 * share only the vector passed between them.
 */
#include "odds/oddsvalue.h"

#include <algorithm>
#include <cmath>

#include "common/globals.h"
#include "odds/oddsticket.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

bool IsRange(int k) { return k == kKakurenfuku || k == kFukusho; }

// The entry of a combination in ascending order of combination, -1 for none.
int OrderIndex(int k, qint16 kumiban) {
  // The chances are read by position in ascending order, while an odds table may be sorted by
  // popularity, so the position comes from a separate table, built once on first use and not
  // sorted afterwards.
  static const OddsTables order = [] {
    OddsTables t;
    InitOddsTable(t);
    return t;
  }();
  const std::span<const OddsData> table = order.Table(k);
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].Kumiban == kumiban) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TicketValue ValueOf(const market::Chances& chances, int intRensho, const OddsData& entry) {
  TicketValue out;
  out.value = market::Value(chances, intRensho, entry);
  out.high = vt::null;
  if (out.value.hasValue() && IsRange(intRensho) && entry.OddsMax.hasValue() && entry.OddsMax.value() > 0) {
    // A chance of 0.2 with odds of 1.5 to 2.5 gives a value of 0.30 and, through this copy, a high
    // of 0.50.
    OddsData upper = entry;
    upper.Odds = entry.OddsMax;
    out.high = market::Value(chances, intRensho, upper);
  }
  return out;
}

std::vector<ValueTicket> ValueTickets(const market::Chances& chances, const OddsTables& tables,
                                      double dblThreshold) {
  std::vector<ValueTicket> out;
  for (int k = kNirentan; k <= kFukusho; ++k) {
    const size_t first = out.size();
    for (const OddsData& e : tables.Table(k)) {
      const TicketValue v = ValueOf(chances, k, e);
      if (!market::ReachesThreshold(v.value, dblThreshold)) continue;
      const int i = OrderIndex(k, e.Kumiban);
      out.push_back(
          {k, e.Kumiban, e.Odds.value(), chances.Table(k)[static_cast<size_t>(i)], v.value.value()});
    }
    // Sorts only from `first` on, the part this kind added, so the order by kind stands.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const ValueTicket& a, const ValueTicket& b) { return a.intKumiban < b.intKumiban; });
  }
  return out;
}

int SelectValueTickets(const std::vector<ValueTicket>& tickets) {
  int added = 0;
  for (const ValueTicket& t : tickets) {
    if (FindTohyoFunaken(t.intRensho, t.intKumiban) != 0) continue;
    AddTohyoFunaken(t.intRensho, t.intKumiban, 1);
    ++added;
  }
  return added;
}

double ValueThreshold() {
  // A setting of 120 gives 1.2.
  return basData::intOddsValue > 0 ? basData::intOddsValue / 100.0 : kDefaultValueThreshold;
}

}  // namespace odds
