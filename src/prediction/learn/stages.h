#pragma once
// The linear engine's second and third place: a conditional logit over the
// boats left, with coefficients of its own, that reads beside each boat's
// features where the boats placed before it started. Per boat placed, one
// column for each pair of its course and the candidate's: after a win from
// course 1 the boat of course 2 (the 差し) or of course 3, after a win from
// course 2 the boat of course 3 or 4 (the まくり差し) follow patterns the
// winner's strengths cannot express. After those columns, per boat placed,
// the candidate's relations to it (RelationColumns): his figures by the side
// of its course he starts from, his win rate against its, and the share of
// the attacks from outside won by まくり, its and his (a boat that wins by
// まくり takes the boats inside it wide: the boats outside it follow).
// These stages have no temperature: one fitted on the last month of the fit
// did not read the months after it better (docs/learning.md).
//
//   basYosoLearn::PlacedColumns(stage)            // the columns after the features
//   basYosoLearn::LaterPlaces(stages, race, p);   // p.first given: second, third

#include <QString>
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "prediction/learn/features.h"

namespace basYosoLearn {

// One softmax stage: a coefficient per feature and, for second and third
// place, per column of the placed boats' courses after them (the last
// `placed` coefficients: PlacedCourseColumns). A stage without placed
// columns scores as the chain of version 2 did.
struct LearnStage {
  std::vector<double> coef;
  int placed = 0;
};

// The L2 weights of the later stages' coefficients (the whole fit's; the
// first place keeps the fit's 10, fitting.h): kPlacedPenalty over the
// features, kPlacedCoursePenalty over the placed boats' courses. Both are
// drawn towards zero, not towards the first place's coefficients: second and
// third place do not follow the winner's pattern. How these weights were
// chosen: docs/learning.md.
inline constexpr double kPlacedPenalty = 60.0;
inline constexpr double kPlacedCoursePenalty = 30.0;

// The columns of the placed boats' courses that stage `stage` (1 second, 2
// third; 0 none) reads after the features: one for each boat placed before
// it and each pair of that boat's course and another course.
int PlacedCourseColumns(int stage);
// Their names, as the model file gives them ("1着1コース×2コース": the
// candidate in course 2 after the winner from course 1).
const std::vector<QString>& PlacedCourseNames(int stage);

// The scores of the starters from their features by a stage of any place:
// its coefficients before the placed columns, over the features the race
// holds (a race known with the exhibition read by the first model through
// PreColumns()).
std::array<double, 6> FeatureScores(const LearnStage& stage, const RaceFeatures& race);

// The columns a later stage fitted by this version reads after the
// features: those of the placed boats' courses, then per boat placed the
// candidate's relations to it (his figures by the side of its course he
// starts from, his win rate against its). A stage of an earlier version
// holds the courses' alone (PlacedCourseColumns) and reads as it did.
int RelationColumns(int stage);
int PlacedColumns(int stage);
// Their names, as the model file gives them: PlacedCourseNames, then the
// relations ("1着の外隣×勝率": the candidate just outside the winner's
// course, by his win rate); of a stage of `columns` placed columns, by
// default today's. A stage fitted before the placed boat's まくり share was
// added reads ten relations per boat placed, in the same order.
const std::vector<QString>& PlacedNames(int stage, int columns = -1);
// Whether a stage of second or third place may read `columns` placed
// columns: the courses alone, with the relations of before, or today's.
bool PlacedColumnsKnown(int stage, int columns);

// Whether the later stages read the placed boats' courses: else the chain of
// version 2 scores them.
bool HasPlacedStages(const LearnStage (&stages)[3]);

// Whether a later stage weighs a まくり share (RaceFeatures::makuri): like
// the course figures, it is read from the racers' races before the race's
// day, which a race predicted alone reads only for a model that needs them.
bool WeighsMakuriShare(const LearnStage (&stages)[3]);

// Puts into `row` (PlacedCourseColumns(stage) values) the placed columns of
// starter `r` when the starters placed[0 .. stage) took the places before.
void PutPlacedCourses(const RaceFeatures& race, std::span<const int> placed, int r, double* row);

// Puts into `row` the `columns` placed columns (PlacedCourseColumns or
// PlacedColumns of the stage) of starter `r` by a stage of the first model
// or of the with-exhibition one (`tenji`, which alone reads the exhibition
// time).
void PutPlacedColumns(const RaceFeatures& race, std::span<const int> placed, int r, int columns, bool tenji,
                      double* row);
// The same with the course of each starter (learntrees::StarterCourses) made once
// for the race's rows.
void PutPlacedColumns(const RaceFeatures& race, const std::array<int, 6>& courses,
                      std::span<const int> placed, int r, int columns, bool tenji, double* row);

// The chance of each starter to take the place after the starters `placed`
// (in order of place; 1 or 2 of them), by the stage of that place: the
// softmax over the starters left (0 for the others).
void PlacedStageChances(const LearnStage& stage, const RaceFeatures& race, std::span<const int> placed,
                        std::array<double, 6>& out);

// The finishing orders of a race by the chain of three stages: the
// winner's softmax, then second and third place over the boats left.
void ChainProbabilities(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p);
// The same along one order: p.first, p.second after `first` and p.third
// after `first` and `second` (-1: every one), the same entries as the whole
// chain's, the others 0.
void ChainAlong(const LearnStage (&stages)[3], const RaceFeatures& race, int first, int second,
                RaceProbabilities& p);

// Fills p.second and p.third from p.first by the stages of second and third
// place: every order, or (`first` >= 0) those after `first` alone, and
// (`second` >= 0 as well) the thirds after `first` and `second` alone, the
// others left as they were; the entries made are the same either way.
void LaterPlaces(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p,
                 int first = -1, int second = -1);

}  // namespace basYosoLearn
