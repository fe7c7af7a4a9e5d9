#pragma once
// The payout distributions (items 10 to 14 of the analysis catalogue): the
// paid-out amounts of one bet kind over the period and race conditions, in
// bands of 100, 500 or 1,000 yen, with the number of paid combinations per
// band, its share and the band's mean payout. Every stored payout of the
// period counts, whether or not the race's results are recorded.
//
//   item  kind    勝式コード  band of a payout p     step  bands
//   10    ２連単  21          p \ 500 + 1            500   21
//   11    ２連複  22          p \ 500 + 1            500   11
//   12    拡連複  23          p \ 100                100   15
//   13    ３連単  31          p \ 1000 + 1           1000  51
//   14    ３連複  32          p \ 500 + 1            500   11
//
// A band above the last is counted in the last ("10,000～      円"). Item
// 12's bands begin at 100 yen: a payout below 100 yen (band 0) is counted in
// the first band, so that the total agrees with the bands.

#include <QString>
#include <vector>

#include "analysis/analyzestate.h"

namespace analyze {

// The tally of one band, or of all of them.
struct HaraimodoshiShukei {
  qint32 Count = 0;  // paid combinations
  qint64 Sum = 0;    // their payouts, yen per 100-yen ticket

  HaraimodoshiShukei& operator+=(const HaraimodoshiShukei& o) {
    Count += o.Count;
    Sum += o.Sum;
    return *this;
  }
};

// The number of bands of item 10..14 (0 for any other item).
int HaraimodoshiBands(qint16 DataNumber);
// The caption of band `intBand` (1..bands) of the item: the bounds right-
// aligned in 6 characters, "～" between them and "円" after ("   100～   490円").
QString HaraimodoshiLabel(qint16 DataNumber, int intBand);

QString MakeHaraimodoshiSQL(AnalyzeQuery& state);
// The tallies of the bands over the period (index 1..bands; 0 unused).
std::vector<HaraimodoshiShukei> TallyHaraimodoshi(AnalyzeQuery& state);

}  // namespace analyze
