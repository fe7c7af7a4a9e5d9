#pragma once
// Final odds of a generated market for races already in a race database,
// for the tests and benchmarks of the value back-test: a market that knows
// the finish to a degree (`skill`) and is otherwise noise, its 単勝, 2連単
// and 3連単 odds those of a Plackett–Luce race of its strengths after a
// take of 25 %, and, when asked, the payouts of those kinds at those odds.
//
//   valuetest::WriteMarket(db, from, to, {.skill = 1.5, .seed = 3, .payouts = true});

#include <QtGlobal>
#include <array>

#include "platform/dbengine.h"
#include "prediction/market.h"

namespace valuetest {

struct MarketSpec {
  double skill = 1.5;    // the weight of the finish in the market's log strengths
  double noise = 0.7;    // the spread of its noise
  quint64 seed = 1;
  bool payouts = false;  // write Ｔ払戻金 rows of 単勝, 2連単 and 3連単
};

// Every race of the days from..to with entrants' finishes (着順 1..6; a
// boat with 0 or from 13 does not start) gets the three kinds' final odds
// (finalodds::StoreRace), in one transaction. Returns the races written.
int WriteMarket(vt::Database& db, double datFrom, double datTo, const MarketSpec& spec);

// The chances of every ticket (market::ChancesFromOrders) of a Plackett–Luce
// race of boats 1 to 6 by `strengths`: every finishing order has its chance,
// and each 2連単 order that of its first two boats.
void PlackettLuceChances(const std::array<double, 6>& strengths, market::Chances& out);

}  // namespace valuetest
