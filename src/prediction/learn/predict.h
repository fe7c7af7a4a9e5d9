#pragma once
// The learned prediction of a race: the records and order tables a model
// fills, by whichever engine it holds, and the finishing orders and what
// moved them behind those (explain.h explains them).

#include <vector>

#include "prediction/YosoRecords.h"
#include "prediction/learn/features.h"
#include "prediction/learn/model.h"
#include "prediction/ordertables.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {

using basYosoCommon::YosoRows;
using basYosoCommon::YosoSenshuArray;

// Which of the model's two predicts a race: the first (before the
// exhibition), or the second once the race's exhibition is known and the
// model has one fitted.
bool UsesTenjiModel(const LearnModel& model, const YosoSenshuArray& senshu);

// Scores the six records of a race with `model`: Kakuritsu1..3,
// Rentai2/3, YosoShisu (by the soft indicator `intIndicator` 1..3 as the
// soft method does; null for any other) and YosoJuni, and fills the race's
// order tables `nirentan` and `sanrentan` (null for a boat that does not
// start). The learned predictor calls it with its model and its indicator.
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, const YosoRows& rsKaisaiRace,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   qint16 intIndicator);
// The same with a given model (the fit's hold-out, tests);
// `blnShinnyuKotei`: a fixed-entry race (the race's 進入固定).
// `intJyo`: the race's venue (0 not known: the race reads as one of no
// venue's).
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, qint16 intIndicator);
// The records only, the order tables left aside.
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo,
                   qint16 intIndicator);
// The same of a race of known wind and waves (the second model reads them)
// and kind (both models read it).
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, const RaceDetails& details, qint16 intIndicator);
// The race's 進入固定 from its row of Ｑ開催＆レース (null: false).
bool ShinnyuKotei(const YosoRows& rsKaisaiRace);
// The race's venue (場コード) from its row of Ｑ開催＆レース (null: 0).
int Venue(const YosoRows& rsKaisaiRace);
// The race's wind and waves and its kind from its row of Ｑ開催＆レース (a
// null or missing column: not known).
RaceDetails RaceDetailsOf(const YosoRows& rsKaisaiRace);

// The finishing orders of a race by `model`, of any engine: the
// with-exhibition model's when the race's features are those (race.tenji)
// and it was fitted, else the first's.
void ModelProbabilities(const LearnModel& model, const RaceFeatures& race, RaceProbabilities& p);
// What moved each starter's score to win, by a model of either engine: the
// model that predicts the race (its features FeatureNames(tenji), or the
// columns its trees read), and per starter (row by row) the part of each of
// its features, then a bias, so that the softmax of a starter's row sums is
// its chance to win (the linear engine's parts are feature times
// coefficient and its bias 0; the trees' are learntrees::WinContributions;
// a blend's the linear engine's features, then the trees' columns and
// bias, each engine's times its power to win); the model's calibration
// (calibrate.h) adds its part to each starter's bias.
struct WinTerms {
  bool tenji = false;
  int features = 0;
  std::vector<double> terms;  // starters x (features + 1)
};
WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race);

// The starter the race card marks ◎ for these probabilities: the highest
// prediction index of basData::intYosoIndicator (1 first place, 2 the first
// two, 3 the first three), the lower boat on a tie.
int MarkedStarter(const RaceProbabilities& p);

}  // namespace basYosoLearn
