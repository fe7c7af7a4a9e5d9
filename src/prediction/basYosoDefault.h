#pragma once
// basYosoDefault: the built-in probability method ("ソフト予想"): its 21
// fixed theories and the race level that picks one of them per indicator.

#include "prediction/YosoRecords.h"

namespace basYosoDefault {

// Race level band 1..7 of the race being scored (1: the strongest field,
// mean 勝率 of the five best starters 700 or more; 7: below 450). Set by
// GetRaceLevel, kept until the next race is scored.
extern qint16 intRaceLevel;

inline constexpr int kLevelBands = 7;

// Fills basData::SoftTheoryList with the 21 built-in theories (position
// (indicator - 1) * 7 + band); the ratios are left to NormalizeTheory.
void MakeDefaultTheory();

// Sets intRaceLevel from the 勝率 of the starters (absent boats, null and
// non-positive rates do not count).
void GetRaceLevel(const basYosoCommon::YosoSenshuArray& senshu);

// The level value behind the band: the mean 勝率 of the five best starters,
// rounded half up; 0 when no starter has a positive rate.
float GetRaceLevelValue(const basYosoCommon::YosoSenshuArray& senshu);

}  // namespace basYosoDefault
