#pragma once
// What predicting a race reads of the prediction settings, as one value: a
// predictor copies it once from the settings in force when it is made
// (prediction::MakePredictor) and scores every race and builds its tickets
// by that copy, so that a prediction follows the settings its predictor was
// made with, not what the settings dialog or the main window's selectors
// hold later.

#include <array>

#include "prediction/YosoRecords.h"
#include "prediction/YosoSettings.h"

namespace prediction {

// The rules the recommended tickets are built by (basYosoCommon::YosoNirentan
// .. YosoSanrenfuku and the builders below them).
struct TicketRules {
  // 1: the most probable tickets, intChoiceValue of them; 2: while their
  // sum stays within intChoiceValue percent; 3: by the rank patterns.
  qint16 intChoice = 1;
  std::array<qint16, 5> intChoiceValue{5, 3, 2, 8, 4};  // per bet kind 1..5
  // The rank patterns of bet kinds 1..5 (the user's tickets, and the soft
  // method's under intChoice 3).
  std::array<basData::RankPatterns, 5> intPatterns{};

  const basData::RankPatterns& Patterns(int intRensho) const;
  bool operator==(const TicketRules&) const = default;
};

// Everything the scoring of the soft, the user's and the learned method
// reads besides the race, and the ticket rules.
struct ScoringSettings {
  qint16 intIndicator = 2;  // the soft indicator 1..3 behind YosoShisu (0: none)
  qint16 intInvalidPercent = 40;
  std::array<qint16, 5> intInvalidFactor{10, 7, 30, 20, 0};
  qint16 intAdjustWeight = 1;
  qint16 intUseData = 1;
  qint16 intStartExhibition = 0;
  // The user's theory: 1 the automatic choice by intUseTheory, n the theory
  // at UserTheoryList position n - 1.
  qint16 intTheory = 1;
  basData::UseTheoryTable intUseTheory{};
  basYosoCommon::TheoryList SoftTheoryList;  // normalised
  basYosoCommon::TheoryList UserTheoryList;  // normalised
  TicketRules tickets;

  bool operator==(const ScoringSettings&) const = default;
};

// The settings in force now (basData's prediction settings, theories and
// the main window's indicator and theory), copied.
ScoringSettings ScoringInForce();
// The ticket rules in force now, copied.
TicketRules TicketRulesInForce();
// The soft indicator in force now (the main window's selector).
qint16 IndicatorInForce();

}  // namespace prediction
