/*
 * Holds the prediction settings and theory lists as globals that start at zero or empty. Callers
 * use them directly or move most of them as one value through GetPredictionSettings and
 * SetPredictionSettings, which both reach the rank patterns by bet kind through UserPatterns.
 */
#include "prediction/YosoSettings.h"

#include "platform/vberror.h"

namespace basData {

qint16 intDefaultMode = 0;
qint16 intDefaultView = 0;
qint16 intInvalidPercent = 0;
qint16 intStartExhibition = 0;
std::array<qint16, 5> intInvalidFactor{};
qint16 intAdjustWeight = 0;
qint16 intUseData = 0;

qint16 intDefaultIndicator = 0;
qint16 intChoice = 0;
std::array<qint16, 5> intChoiceValue{};

UseTheoryTable intUseTheory{};
RankPatterns intUserExacta{};
RankPatterns intUserQuinella{};
RankPatterns intUserQuinellaPlace{};
RankPatterns intUserTrifecta{};
RankPatterns intUserTrio{};

basYosoCommon::TheoryList SoftTheoryList;
basYosoCommon::TheoryList UserTheoryList;
// Splits UserTheoryList: with a count of 10, position 11 is the first registered theory.
qint16 intBuiltinTheoryCount = 0;

qint16 intYosoMode = 0;
qint16 intYosoIndicator = 0;
qint16 intYosoTheory = 0;

// Returns the global itself, not a copy, so assigning to the result changes the setting.
RankPatterns& UserPatterns(int intRensho) {
  switch (intRensho) {
    case 1: return intUserExacta;
    case 2: return intUserQuinella;
    case 3: return intUserQuinellaPlace;
    case 4: return intUserTrifecta;
    case 5: return intUserTrio;
    default: vt::RaiseSubscript();
  }
}

PredictionSettings GetPredictionSettings() {
  PredictionSettings s;
  s.intDefaultMode = intDefaultMode;
  s.intDefaultView = intDefaultView;
  s.intInvalidPercent = intInvalidPercent;
  s.intStartExhibition = intStartExhibition;
  s.intInvalidFactor = intInvalidFactor;
  s.intAdjustWeight = intAdjustWeight;
  s.intUseData = intUseData;
  s.intDefaultIndicator = intDefaultIndicator;
  s.intChoice = intChoice;
  s.intChoiceValue = intChoiceValue;
  // Kind 4, the trifecta, lands at index 3.
  for (int k = 1; k <= 5; ++k) s.intUserPatterns[static_cast<size_t>(k - 1)] = UserPatterns(k);
  return s;
}

// Stores values without range checks and leaves intUseTheory, the theory lists and the live
// selectors alone, so a new intDefaultMode does not switch intYosoMode.
void SetPredictionSettings(const PredictionSettings& s) {
  intDefaultMode = s.intDefaultMode;
  intDefaultView = s.intDefaultView;
  intInvalidPercent = s.intInvalidPercent;
  intStartExhibition = s.intStartExhibition;
  intInvalidFactor = s.intInvalidFactor;
  intAdjustWeight = s.intAdjustWeight;
  intUseData = s.intUseData;
  intDefaultIndicator = s.intDefaultIndicator;
  intChoice = s.intChoice;
  intChoiceValue = s.intChoiceValue;
  for (int k = 1; k <= 5; ++k) UserPatterns(k) = s.intUserPatterns[static_cast<size_t>(k - 1)];
}

}  // namespace basData
