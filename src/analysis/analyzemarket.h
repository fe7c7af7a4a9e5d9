#pragma once
// The analysis of the betting market itself (item 26 of the analysis
// catalogue): over the finished races of the period that meet the race
// conditions and whose final odds (締切時オッズ) are stored, for each bet kind
// on sale (sale flag 1) and each popularity band of its combinations by
// those odds (odds::SetNinki: 1, 2～3, 4～6, 7～10, 11～20, 21～50, 51 and
// beyond), the races, the tickets (one per combination with odds: a
// scratched boat's have none), the winning tickets, the hit rate, the mean
// payout and the return of buying every ticket of the band in every race.
// Each kind ends with its total over its bands. A race without stored odds
// of a kind does not count for the kind; a dead heat's every winning
// combination is a hit of its own band.
//
// The rows follow the payout order of the results window (３連単, ３連複,
// ２連単, ２連複, 拡連複, 単勝, 複勝), each kind its bands up to its number of
// combinations, then "合計".
//
// Reading: per quarter of the period at most, one query of the races (with
// their sale flags), one of their payouts (Ｔ払戻金) and one scan of the
// stored odds (finalodds::ScanRaces), never a query per race.

#include <QString>
#include <array>

#include "analysis/analyzestate.h"
#include "data/oddstables.h"

namespace analyze {

inline constexpr qint16 kMarketItem = 26;
inline constexpr int kNinkiBands = 7;

// The band 0..6 of a popularity rank; -1 below 1.
int NinkiBand(int intNinki);
// "1人気", "2～3人気", .., "51人気～".
QString NinkiBandLabel(int intBand);

struct MarketShukei {
  qint64 Races = 0;    // races in which the band had a ticket
  qint64 Tickets = 0;  // combinations with odds
  qint64 Hits = 0;
  qint64 Payout = 0;  // yen per 100-yen ticket, summed

  MarketShukei& operator+=(const MarketShukei& o) {
    Races += o.Races;
    Tickets += o.Tickets;
    Hits += o.Hits;
    Payout += o.Payout;
    return *this;
  }
  bool operator==(const MarketShukei&) const = default;
};

// Per kind in the grid's order: its bands, then (index kNinkiBands) its
// total, whose Races are the races with the kind's odds.
using MarketTable = std::array<std::array<MarketShukei, kNinkiBands + 1>, odds::kBetKindCount>;

// The kind of grid position 0..6: its RenshoCode and name, and how many
// bands it shows.
int MarketKindRensho(int intKind);
QString MarketKindName(int intKind);
int MarketKindBands(int intKind);

// Reads and counts the period's races (state.datFrom to state.datTo) under
// the race conditions. A long period keeps the counts of its whole runs
// of days as the other analyses keep their rows (PeriodPlan), under a key
// that the writers of the final odds forget (racertotals::OddsKeyStart).
MarketTable TallyMarket(AnalyzeQuery& state);
// The key under which TallyMarket keeps the counts of whole runs.
QString MarketKeptKey(AnalyzeQuery& state);

}  // namespace analyze
