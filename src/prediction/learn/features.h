#pragma once
// The learned prediction's features: what every engine reads of a race's
// starters (the records as LoadYosoSenshu fills them), their names in the
// model file, and the chances of a race's finishing orders an engine gives.
// Below every engine (the linear stages, the trees, the blend) and the
// model file.
//
// Every figure is taken relative to the mean of the race's starters that
// have it (a softmax only sees differences between boats), on a scale near
// one; a starter without the figure gets the mean and its "不明" indicator.

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "prediction/YosoRecords.h"

namespace basYosoLearn {

using basYosoCommon::YosoSenshuArray;

// The names of the features, in the order of the coefficients.
const std::vector<QString>& FeatureNames(bool blnTenji);
// The features added after the first ones, in the order they were added
// at the end of either list: the race's lineup (the venue for the first
// course, the neighbours' figures, the first course's rivals), then the
// racer's recent form, then the course outside the boat's number (a boat
// pushed out by one moving inside it). A tree model fitted before some of
// them were added holds the first features of the list, which keep their
// places: it reads those and predicts as it did. (A linear model names its
// features and reads the missing ones as weighing 0.)
// The second model's list goes on with the race's wind and waves (known
// with the exhibition: the pre-race page shows them beside it). Both
// lists end with the racer's weight, then his motor's showing, then his
// win and top-three rates from his course, then the kind of race for the
// first course's boat, then the racer's rating, then his motor's, then his
// strength for the places after the winner's.
inline constexpr int kLineupFeatures = 29;
inline constexpr int kFormFeatures = 4;
inline constexpr int kEntryFeatures = 1;
inline constexpr int kWeightFeatures = 2;
inline constexpr int kMotorFeatures = 4;
inline constexpr int kCourseRateFeatures = 4;
inline constexpr int kRaceKindFeatures = 2;
inline constexpr int kRatingFeatures = 2;
inline constexpr int kMotorRatingFeatures = 2;
inline constexpr int kPlacingFeatures = 2;
// The wind and waves' features at the end of the list (none in the first
// model's).
int WeatherFeatureCount(bool blnTenji);
// The features of a model fitted before the lineup was added.
int EarlierFeatureCount(bool blnTenji);
// Whether `intFeatures` is the count of a model fitted before the lineup,
// the form, the course outside the boat's number, the wind and waves, the
// weight, the motor's showing, the rates from the course, the kind of race,
// the racer's rating, his motor's or his strength for the places was added.
bool EarlierFeatures(int intFeatures, bool blnTenji);
// The names of the racer's figures in his course, of his recent form, of
// his motor's showing and of his and his motor's ratings (and his
// strength for the places) among FeatureNames
// (a model that weighs none of them needs no course figures read for a
// race).
const std::vector<QString>& CourseFigureNames();

// What the race's row of Ｔレース says of it besides its venue and entry:
// its wind and waves (the pre-race input stores the pre-race page's before
// the race, the results' import the ones measured at the race) and its
// kind. Null: not known (no pre-race input yet; a kind not imported).
struct RaceDetails {
  std::optional<int> windSpeed;  // 風速, m/s
  std::optional<int> wave;       // 波高, cm
  // 競走種別コード: 1 優勝戦, 2 準優勝戦, 3 予選, 4 敗者戦 (一般 and the like)
  std::optional<int> kind;
};

// The starters of a race with their features, as the model reads them.
struct RaceFeatures {
  int starters = 0;           // boats that start, 0..6
  std::array<int, 6> boat{};  // their record index (boat number - 1), in boat order
  bool tenji = false;         // the exhibition is known (the second model's features)
  int venue = 0;              // the race's venue (場コード), 0 not known
  // starters x features of that model, row by row; kept as float, which
  // is precise enough for a fit and halves what a fit of a long period holds.
  std::vector<float> x;
  // Per starter, how much of his attacks from outside were まくり, against
  // the share of all racers (shrunk towards it: 0 for a racer of few
  // attacks or whose races were not read). Not a feature of his own: the
  // later places read it of the boats placed (learn/stages.h).
  std::array<float, 6> makuri{};
};

// The columns of the second model's features that the first model reads,
// in the first model's order: the first model predicts (and is fitted on) a
// race whose features are the second's through them.
const std::vector<int>& PreColumns();

// Whether the race's exhibition is known: every starter has an exhibition
// time.
bool TenjiKnown(const YosoSenshuArray& senshu);
// The features of the starters of a race (the records as LoadYosoSenshu
// fills them without the women's adjustment; `blnShinnyuKotei`: a
// fixed-entry race) for the first model, or for the second when
// `blnTenji`; `intJyo`: the race's venue (0 not known); `details`: the
// race's wind and waves (the second model's) and its kind (not known by
// default).
void MakeFeatures(const YosoSenshuArray& senshu, bool blnShinnyuKotei, bool blnTenji, RaceFeatures& race,
                  int intJyo, const RaceDetails& details = {});

// The finishing orders of a race, by any engine: first[i] the winner's probability of starter i, second[i][j]
// that i wins and j comes second, third[i][j][k] that i, j, k finish in that order (indices are starters of
// RaceFeatures; entries with a repeated starter are 0). With fewer than three starters the missing places are
// 0.
struct RaceProbabilities {
  int starters = 0;
  std::array<double, 6> first{};
  std::array<std::array<double, 6>, 6> second{};
  std::array<std::array<std::array<double, 6>, 6>, 6> third{};
};

// One race of the fit: its starters' features and the starters (indices in
// `features`) that came first, second and third (-1 unknown: the stages
// after it are not fitted on the race).
struct FitRace {
  RaceFeatures features;
  std::array<int, 3> place{-1, -1, -1};
  double date = 0;
  qint32 lngRaceID = 0;
};

}  // namespace basYosoLearn
