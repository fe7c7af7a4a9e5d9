#pragma once
// basYosoDefault: the built-in probability method ("ソフト予想"): its 21
// fixed theories and the race level that picks one of them per indicator,
// the probabilities of every boat, the exacta and trifecta tables and the
// recommended tickets of the five bet kinds.
//
// One race is predicted in this order:
//   const qint16 level = GetRaceLevel(senshu);
//   CalcYosoDefault(senshu, facts, level);         // probabilities, index, rank of every boat
//   CalcFunakenRate(senshu, nirentan, sanrentan);  // the race's order tables
// and then, per bet kind on sale, one ticket builder: the builder "by
// probability" (YosoNirentan .. YosoSanrenfuku) when the ticket rules'
// intChoice is 1 or 2, the builder "by rank patterns" (YosoNirentanPattern
// .. YosoSanrenfukuPattern) when it is 3.

#include "prediction/YosoRecords.h"
#include "prediction/ordertables.h"
#include "prediction/scoringsettings.h"

namespace basYosoDefault {

using basYosoCommon::NullDouble;
using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshuArray;

inline constexpr int kLevelBands = 7;

// Fills basData::SoftTheoryList with the 21 built-in theories (position
// (indicator - 1) * 7 + band); the ratios are left to NormalizeTheory.
void MakeDefaultTheory();

// The race level band 1..7 from the 勝率 of the starters (absent boats, null
// and non-positive rates do not count): 1 the strongest field, mean 勝率 of
// the five best starters 700 or more; 7 below 450.
qint16 GetRaceLevel(const basYosoCommon::YosoSenshuArray& senshu);

// The level value behind the band: the mean 勝率 of the five best starters,
// rounded half up; 0 when no starter has a positive rate.
float GetRaceLevelValue(const basYosoCommon::YosoSenshuArray& senshu);

// ---- Probabilities ----

// Scores every boat under the three theories of the race's level band
// `intRaceLevel`, centres the
// scores and calibrates the probabilities of finishing within the first 1,
// 2 and 3 so that the field's totals come to 1, 2 and 3. Writes Kakuritsu1,
// Kakuritsu2, Kakuritsu3, Rentai2, Rentai3, YosoShisu (the probability of
// the indicator of `settings` x 100, rounded, 1..100) and YosoJuni of all
// six records; null for an absent boat and for a boat left unscored because
// the missing factors of the chosen indicator's theory carry at least
// intInvalidPercent % of its weight. Reads the race's `facts` (grade,
// venue, date) and of `settings` the soft theories (normalised),
// intInvalidPercent, intInvalidFactor, intAdjustWeight, intUseData and the
// indicator. A factor error (boat or course outside 1..6) and an
// intRaceLevel outside 1..7 raise. Without `settings`: those in force (the
// learned fit's comparison, tests).
void CalcYosoDefault(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intRaceLevel,
                     const prediction::ScoringSettings& settings);
void CalcYosoDefault(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intRaceLevel);

// Probability of being within the first k (k = 1, 2, 3) for a boat whose
// score lies x above the field's centre when n boats are scored, from the
// model constants of the level band intRaceLevel: null when x is null or
// n < k, 1 when n = k, otherwise at most 0.95, 0.98, 0.99.
NullDouble GetWinRate(qint16 intRaceLevel, qint16 n, const NullDouble& x);
NullDouble GetRentaiRate2(qint16 intRaceLevel, qint16 n, const NullDouble& x);
NullDouble GetRentaiRate3(qint16 intRaceLevel, qint16 n, const NullDouble& x);

// ---- Exacta and trifecta tables ----

// The race's order tables (prediction/ordertables.h), as this method's
// builders name them.
using basYosoCommon::NirentanTable;
using basYosoCommon::OrderRates;
using basYosoCommon::SanrentanTable;

// Fills both tables from Kakuritsu1, Kakuritsu2, Kakuritsu3 and Rentai2 of
// the records written by CalcYosoDefault (the records are not changed).
void CalcFunakenRate(const YosoSenshuArray& senshu, NirentanTable& nirentan, SanrentanTable& sanrentan);

// ---- Recommended tickets ----
//
// Every builder reads the candidates' probabilities from the race's order
// tables `rates`, empties the eight tickets, fills them, marks as refunded
// (Henkan) every ticket when intHatubai (the kind's sale state; 1 = sold
// normally, callers without one pass 1) is not 1 or when a boat of the
// ticket has a finish code (Chakujun) of 13 or more, and returns the race
// hit probability of the kind in percent with one decimal, or null. The
// ticket probabilities (Kakuritsu) are then percents with one decimal. They
// follow the ticket rules `rules` (the predictor's; tests leave them to the
// rules in force).
//
// By probability: the most probable combinations in falling order (of two
// equal ones the first enumerated stays ahead), cut by rules.intChoice
// and intChoiceValue of the kind (1: that many tickets; 2: while the
// running sum stays within that many percent, the first ticket always).
NullDouble YosoNirentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                        qint16 intHatubai, const prediction::TicketRules& rules);
NullDouble YosoNirenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                         qint16 intHatubai, const prediction::TicketRules& rules);
NullDouble YosoKakurenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                           qint16 intHatubai, const prediction::TicketRules& rules);
NullDouble YosoSanrentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                         qint16 intHatubai, const prediction::TicketRules& rules);
NullDouble YosoSanrenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                          qint16 intHatubai, const prediction::TicketRules& rules);

// By rank patterns: ticket position p holds the combination whose predicted
// ranks (YosoJuni) give the kind's pattern p (the rules' rank patterns of
// the kind); a pattern that matches nothing leaves its position empty,
// and positions after intChoiceValue of the kind are emptied.
NullDouble YosoNirentanPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                               const OrderRates& rates, qint16 intHatubai,
                               const prediction::TicketRules& rules);
NullDouble YosoNirenfukuPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                const OrderRates& rates, qint16 intHatubai,
                                const prediction::TicketRules& rules);
NullDouble YosoKakurenfukuPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                  const OrderRates& rates, qint16 intHatubai,
                                  const prediction::TicketRules& rules);
NullDouble YosoSanrentanPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                const OrderRates& rates, qint16 intHatubai,
                                const prediction::TicketRules& rules);
NullDouble YosoSanrenfukuPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                 const OrderRates& rates, qint16 intHatubai,
                                 const prediction::TicketRules& rules);

// The finishing of a filled list (probabilities 0..1): rounds each to a
// percent with one decimal, applies the count or the limit of
// rules.intChoice / intChoiceValue and returns the race hit probability
// (the sum of the kept tickets' percents; null when none is kept).
// intRenshoCode is 1, 2, 4 or 5.
NullDouble FinishFunaken(YosoFunakenArray& funaken, int intRenshoCode, const prediction::TicketRules& rules);
// The same for 拡連複, whose tickets overlap: the race hit probability is
// that of the union of the kept tickets over the trifecta table `sanrentan`
// (null when no finish is counted under a count; under a limit at least 0.0).
NullDouble FinishKakurenfuku(YosoFunakenArray& funaken, const SanrentanTable& sanrentan,
                             const prediction::TicketRules& rules);

}  // namespace basYosoDefault
