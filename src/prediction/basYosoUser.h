#pragma once
// basYosoUser: the user prediction ("ユーザー予想"): its built-in theories,
// followed in basData::UserTheoryList by the theories the user registers;
// the theory of a race (chosen on the main window or from the automatic
// table); the prediction index 1..100 with the ranks; and the tickets of
// the user's rank patterns.
//
// The user predictor (prediction/raceprediction.h) calls SelectUserTheory
// and CalcYosoUser for every race it scores, with the race's date, venue
// and grade; the ticket dispatchers of basYosoCommon call the five builders
// afterwards.

#include "prediction/YosoRecords.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosorows.h"

namespace basYosoUser {

using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshuArray;

inline constexpr int kBuiltinTheoryCount = 14;

// Empties basData::UserTheoryList, fills positions 1..14 with the built-in
// theories and sets basData::intBuiltinTheoryCount to 14. The ratios are
// left to NormalizeTheory.
void MakeUserTheory();

// Rule periods of the automatic theory table (ルール区分).
inline constexpr int kRuleBeforeSTenji = 1;  // Ｓ展実施以前
inline constexpr int kRuleNoSTenjiData = 2;  // Ｓ展データ未提供
inline constexpr int kRuleSD = 3;            // Ｓ展ＳＤルール
inline constexpr int kRuleCurrent = 4;       // 現行ルール

// The rule period of a race from its meeting's start-exhibition rule
// (S展示ルール 1..3) and its date (a day serial): rule 1 is period 4 from
// 2004-04-28 on and 1 before; rule 2 is period 2 before 2003-08-01 and 3
// from then on; rule 3 is period 4. Any other rule (null included) raises
// the index-out-of-range error.
int GetRulePeriod(const vt::Variant& varSTenjiRule, double datDate);

// The UserTheoryList position of the race's theory by `settings`: the one
// chosen on the main window (intTheory - 1) or, when that is 1 (automatic
// choice), intUseTheory of the race's rule period (from the row's
// S展示ルール and 日付), grade (Rグレードコード) and venue (場コード).
// `rsKaisaiRace` is the race's row of Ｑ開催＆レース. A rule, grade or venue
// outside the table raises the index-out-of-range error; a null date,
// grade or venue the invalid-use-of-null error.
// `settings`: the prediction settings it reads.
qint16 SelectUserTheory(const basYosoCommon::YosoRows& rsKaisaiRace,
                        const prediction::ScoringSettings& settings);
inline qint16 SelectUserTheory(vt::Recordset& rsKaisaiRace, const prediction::ScoringSettings& settings) {
  return SelectUserTheory(basYosoCommon::RecordsetRows(rsKaisaiRace), settings);
}

// The prediction index of every boat under the theory at the UserTheoryList
// position intSelectTheory of `settings`, for the race of `facts`: each boat that is not absent
// scores 20 x its theory score (basYosoCommon::GetTheoryScore; the
// theory's constant does not count); a boat whose factors without a value
// carry at least intInvalidPercent % of the theory's weight is
// excluded. The scored boats are ranked on the unrounded scores
// (YosoJuni), centred on 50 and made whole numbers 1..100 (YosoShisu).
// Absent and excluded boats get null YosoShisu and YosoJuni. The five
// probabilities are null for every boat. A theory position outside
// UserTheoryList raises the index-out-of-range error.
// `settings`: the prediction settings it reads.
void CalcYosoUser(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intSelectTheory,
                  const prediction::ScoringSettings& settings);

// The tickets of the rank patterns of the ticket rules `rules` (the
// predictor's; tests leave them to the rules in force): ticket position p holds the combination whose
// predicted ranks give pattern p (for the unordered kinds the ranks ascending, the boats ascending in the
// Kumiban); positions whose pattern is 0, matches no combination or repeats an earlier one stay empty. Every
// ticket of the kind is marked refunded (Henkan) when intHatubai is not 1, and a ticket when one of its boats
// has a finish code (Chakujun) of 13 or more. Kakuritsu stays 0.
void YosoNirentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                  const prediction::TicketRules& rules);
void YosoNirenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                   const prediction::TicketRules& rules);
void YosoKakurenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                     const prediction::TicketRules& rules);
void YosoSanrentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                   const prediction::TicketRules& rules);
void YosoSanrenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                    const prediction::TicketRules& rules);

}  // namespace basYosoUser
