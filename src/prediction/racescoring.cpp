// The scoring of a race by each method.
#include "prediction/racescoring.h"

#include "prediction/basYosoDefault.h"
#include "prediction/basYosoUser.h"
#include "prediction/learn/course.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"

namespace basYosoCommon {

// The race level is read from the records first, because CalcYosoDefault needs it and is then
// handed the same array to score. CalcFunakenRate gets neither facts nor settings, only the
// records, so it comes last.
void ScoreSoft(YosoSenshuArray& senshu, const RaceFacts& facts, const prediction::ScoringSettings& settings,
               NirentanTable& nirentan, SanrentanTable& sanrentan) {
  const qint16 intRaceLevel = basYosoDefault::GetRaceLevel(senshu);
  basYosoDefault::CalcYosoDefault(senshu, facts, intRaceLevel, settings);
  basYosoDefault::CalcFunakenRate(senshu, nirentan, sanrentan);
}

void ScoreUser(YosoSenshuArray& senshu, const RaceFacts& facts, const YosoRows& rsKaisaiRace,
               const prediction::ScoringSettings& settings) {
  // The theory is settled for each race from its rows and the settings copy.
  const qint16 intSelectTheory = basYosoUser::SelectUserTheory(rsKaisaiRace, settings);
  basYosoUser::CalcYosoUser(senshu, facts, intSelectTheory, settings);
}

void ScoreLearned(const basYosoLearn::LearnModel& model, YosoSenshuArray& senshu,
                  const YosoRows& rsKaisaiRace, const prediction::ScoringSettings& settings,
                  NirentanTable& nirentan, SanrentanTable& sanrentan) {
  basYosoLearn::MakeCourseFigures(model, senshu, rsKaisaiRace);
  // Of the settings only the indicator reaches the learned scoring; the ticket rules and theory
  // lists have no effect on it.
  basYosoLearn::CalcYosoLearn(model, senshu, rsKaisaiRace, nirentan, sanrentan, settings.intIndicator);
}

}  // namespace basYosoCommon
