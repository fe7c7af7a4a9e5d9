// The scoring of a race by each method.
#include "prediction/racescoring.h"

#include "prediction/basYosoDefault.h"
#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoUser.h"

namespace basYosoCommon {

void ScoreSoft(YosoSenshuArray& senshu, const RaceFacts& facts, NirentanTable& nirentan,
               SanrentanTable& sanrentan) {
  const qint16 intRaceLevel = basYosoDefault::GetRaceLevel(senshu);
  basYosoDefault::CalcYosoDefault(senshu, facts, intRaceLevel);
  basYosoDefault::CalcFunakenRate(senshu, nirentan, sanrentan);
}

void ScoreUser(YosoSenshuArray& senshu, const RaceFacts& facts, const YosoRows& rsKaisaiRace) {
  const qint16 intSelectTheory = basYosoUser::SelectUserTheory(rsKaisaiRace);
  basYosoUser::CalcYosoUser(senshu, facts, intSelectTheory);
}

void ScoreLearned(const basYosoLearn::LearnModel& model, YosoSenshuArray& senshu,
                  const YosoRows& rsKaisaiRace, NirentanTable& nirentan, SanrentanTable& sanrentan) {
  basYosoLearn::MakeCourseFigures(model, senshu, rsKaisaiRace);
  basYosoLearn::CalcYosoLearn(model, senshu, rsKaisaiRace, nirentan, sanrentan);
}

}  // namespace basYosoCommon
