#pragma once
// The scoring of a race by each method, above the methods and below the
// predictors that choose one of them (prediction/raceprediction.h).

#include "prediction/YosoRecords.h"
#include "prediction/ordertables.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {
struct LearnModel;
}

namespace basYosoCommon {

// The parts of a race's scoring, for the predictors of each mode
// (prediction/raceprediction.h): once the race's facts are read
// (GetRaceFacts, prediction/basYosoEntrants.h), the scoring of one method, which writes YosoShisu, YosoJuni
// and the five probabilities of all six records (ScoreSoft also fills the race's order tables `nirentan` and
// `sanrentan`; ScoreLearned the same tables from the model's chances). The scorings raise as they document.
// Each reads the settings it scores by from `settings` (the predictor's).
void ScoreSoft(YosoSenshuArray& senshu, const RaceFacts& facts, const prediction::ScoringSettings& settings,
               NirentanTable& nirentan, SanrentanTable& sanrentan);
void ScoreUser(YosoSenshuArray& senshu, const RaceFacts& facts, const YosoRows& rsKaisaiRace,
               const prediction::ScoringSettings& settings);
void ScoreLearned(const basYosoLearn::LearnModel& model, YosoSenshuArray& senshu,
                  const YosoRows& rsKaisaiRace, const prediction::ScoringSettings& settings,
                  NirentanTable& nirentan, SanrentanTable& sanrentan);

}  // namespace basYosoCommon
