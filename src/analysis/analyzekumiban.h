#pragma once
// The combination and popularity analyses (items 15 to 24 of the analysis
// catalogue): for one bet kind over the finished races of the period that
// had it on sale (sale flag 1), per combination (15 to 19: "1-2", "1-2-3")
// or per popularity rank of the winning ticket (20 to 24: "  1人気"), how
// many valid tickets there were, how often it won, the hit rate, the mean
// payout and the return of buying it in every race; the last row "合　計"
// sums the table.
//
//   items   kind    勝式コード  rows
//   15, 20  ２連単  21          30
//   16, 21  ２連複  22          15
//   17, 22  拡連複  23          15
//   18, 23  ３連単  31          120
//   19, 24  ３連複  32          20
//
// Combinations: a race with six valid boats makes every combination a
// valid ticket (counted once per race); in a smaller field a combination
// counts only when each of its boats has a 着順 of 12 or less. Popularity:
// a race of n valid boats makes the ranks 1 to its number of tickets (２連単
// n(n-1), ２連複 and 拡連複 n(n-1)/2, ３連単 n(n-1)(n-2), ３連複
// n(n-1)(n-2)/6) valid once each. Hits and payouts come from Ｔ払戻金, every
// winning combination its own hit (拡連複 has several per race).
//
// A winning combination or popularity rank without a row of the table, or
// a payout row without its combination, ends the run with ErrFailure
// naming it; the grid stays as the run found it.

#include <QString>
#include <vector>

#include "analysis/analyzestate.h"

namespace analyze {

// The tally of one table row.
struct KumibanShukei {
  qint32 Tickets = 0;  // valid tickets
  qint32 Hits = 0;
  qint64 Payout = 0;  // yen per 100-yen ticket, summed

  KumibanShukei& operator+=(const KumibanShukei& o) {
    Tickets += o.Tickets;
    Hits += o.Hits;
    Payout += o.Payout;
    return *this;
  }
};

// The 1-based table row of a combination number (a × 10 + b, or a × 100 +
// b × 10 + c for the three-boat kinds; the unordered kinds ascending) of
// the kind 21, 22, 23, 31 or 32; 0 when the table has no such row (boats
// repeated or outside 1 to 6, an unordered kind given descending, any
// other kind).
int GetKumibanIndex(int intShoshiki, int intKumiban);

// Whether the item (15 to 24) counts popularity ranks (20 to 24) rather
// than combinations.
bool KumibanByNinki(qint16 DataNumber);
// The captions of the item's table rows in order ("1-2", "1-2-3" in the
// order of GetKumibanIndex, or "  1人気"): as many as the table has rows.
std::vector<QString> KumibanLabels(qint16 DataNumber);
QString MakeKumibanTicketSQL(AnalyzeQuery& state);  // 15 to 19: the six-boat races; 20 to 24: races per field
QString MakeKumibanSmallSQL(AnalyzeQuery& state);   // 15 to 19: the smaller fields' combinations
QString MakeKumibanHitSQL(AnalyzeQuery& state);     // the winning combinations or popularity ranks
// The tallies of the table rows over the period (index 1..rows; 0 unused).
std::vector<KumibanShukei> TallyDeme(AnalyzeQuery& state);   // 15 to 19
std::vector<KumibanShukei> TallyNinki(AnalyzeQuery& state);  // 20 to 24

}  // namespace analyze
