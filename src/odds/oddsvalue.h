#pragma once
// The value of the tickets of the race the odds window shows: the chosen
// prediction's chance of a combination (market::Chances, from the race
// card) times its odds, for live and final odds alike; the tickets whose
// value reaches a threshold, and their taking into the ticket list, from
// which the stake calculator works.
//
// A value and its threshold are market::Value and market::ReachesThreshold
// (compared as it shows, to two decimals: 0.996 counts as 1.00), the same as
// the value back-test's: the cells in colour and the tickets listed agree
// with the numbers the user reads and with the tickets the back-test bets.

#include <QString>
#include <vector>

#include "data/oddstables.h"
#include "platform/nullable.h"
#include "prediction/market.h"

namespace odds {

// The threshold of the value when the setting holds no number above 0.
inline constexpr double kDefaultValueThreshold = 1.0;

// The value of an entry of kind k's table: chance × odds and, for 拡連複
// and 複勝, chance × the upper bound as `high` (null for the other kinds).
// Both null when the prediction does not know the kind or the entry has no
// odds above 0 (scratched, not on sale, not read).
struct TicketValue {
  vt::Nullable<double> value;
  vt::Nullable<double> high;
};
TicketValue ValueOf(const market::Chances& chances, int intRensho, const OddsData& entry);

// A ticket whose value reaches the threshold.
struct ValueTicket {
  int intRensho = 0;
  qint16 intKumiban = 0;
  double dblOdds = 0;    // the odds (the lower bound)
  double dblChance = 0;  // the prediction's chance
  double dblValue = 0;   // chance × odds
};
// The tickets of every kind whose value reaches `dblThreshold`, by kind
// (1..7), then by combination, whatever order the tables are in.
std::vector<ValueTicket> ValueTickets(const market::Chances& chances, const OddsTables& tables,
                                      double dblThreshold);
// Adds the tickets that are not listed to the ticket list as distribution
// targets (listed ones stay as they are); returns how many it added.
int SelectValueTickets(const std::vector<ValueTicket>& tickets);

// The threshold: the option basData::intOddsValue (hundredths), else
// kDefaultValueThreshold.
double ValueThreshold();

}  // namespace odds
