/*
 * Copies the prediction settings out of basData's globals into plain values, so a holder of the
 * copy is untouched when the globals change later.
 */
#include "prediction/scoringsettings.h"

#include "platform/vberror.h"

namespace prediction {

const basData::RankPatterns& TicketRules::Patterns(int intRensho) const {
  // Bet kinds count from 1, the array from 0: kind 5 reads index 4, while 0 or 6 raises instead of
  // reading outside it.
  if (intRensho < 1 || intRensho > 5) vt::RaiseSubscript();
  return intPatterns[static_cast<size_t>(intRensho - 1)];
}

qint16 IndicatorInForce() { return basData::intYosoIndicator; }

TicketRules TicketRulesInForce() {
  TicketRules t;
  t.intChoice = basData::intChoice;
  t.intChoiceValue = basData::intChoiceValue;
  for (int k = 1; k <= 5; ++k) t.intPatterns[static_cast<size_t>(k - 1)] = basData::UserPatterns(k);
  return t;
}

ScoringSettings ScoringInForce() {
  ScoringSettings s;
  s.intIndicator = basData::intYosoIndicator;
  s.intInvalidPercent = basData::intInvalidPercent;
  s.intInvalidFactor = basData::intInvalidFactor;
  s.intAdjustWeight = basData::intAdjustWeight;
  s.intUseData = basData::intUseData;
  s.intStartExhibition = basData::intStartExhibition;
  s.intTheory = basData::intYosoTheory;
  s.intUseTheory = basData::intUseTheory;
  s.SoftTheoryList = basData::SoftTheoryList;
  s.UserTheoryList = basData::UserTheoryList;
  // A change of the ticket globals must go through TicketRulesInForce to reach both callers.
  s.tickets = TicketRulesInForce();
  return s;
}

}  // namespace prediction
