#pragma once
// The learned prediction's tree engine: per place (first, second, third)
// gradient-boosted trees (platform/boostedtrees.h) score each boat still in
// the running from its features, and a race's chances at that place are
// the softmax of the candidates' scores divided by a temperature, as the
// conditional logit's are of its linear scores: they add up to one per race
// and stay calibrated once the temperature is fitted on races the trees
// were not grown on.
//
// The trees read columns of their own, made from the race's features
// (basYosoLearn's RaceFeatures) by AppendColumns: fewer than the linear
// model needs, since a tree splits where a linear model needs a column per
// value or product (the course and the venue as one column each, an
// unknown figure as NaN, no course x figure products), and the trees find
// the interactions themselves. Trees grown before they had their own
// columns read the linear model's features and predict as they did.
// Second and third
// place are learned for themselves: their trees also read the course of the
// boat that won (and, for third, of the one that came second), so that the
// inner boats that lose the first turn and the boats that cut inside can
// follow patterns of their own. Trees fitted since also read, after those
// courses, relations of the candidate to the placed boats and to the boats
// left (RelationNames; those fitted now: FittedRelations): where he starts
// from the placed boats' courses and how many of the boats left start
// inside him. A tree reads one boat's row: a relation to the other boats
// left is one it cannot make from their columns.
//
//   learntrees::TreeStage stages[3];
//   for (int s = 0; s < 3; ++s)
//     learntrees::FitStage(races, s, learntrees::OwnLayout(tenji), settings, threads, step, stages[s]);
//   learntrees::FitTemperatures(stages, heldOut);
//   learntrees::ChainProbabilities(stages, race, probabilities);

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/boostedtrees.h"
#include "prediction/learn/features.h"

namespace learntrees {

using basYosoLearn::FitRace;
using basYosoLearn::RaceFeatures;
using basYosoLearn::RaceProbabilities;
// One place's trees over `features` features of the boats (and, from
// second place on, the courses of the boats placed before: Columns()): the
// boat's score is the sum
// of its leaves, its chance the softmax of the scores over the boats left
// divided by the temperature.
struct TreeStage {
  std::shared_ptr<const vt::trees::Booster> booster;  // null: not fitted
  double temperature = 1;
  // From second place on: the temperature grows by this share for each unit
  // of log by which the winner was less likely than one in six (0: it does
  // not), since a race that an outsider won tends to stay open behind him.
  double surprise = 0;
  int features = 0;  // columns before the placed boats' courses
  // The trees read their own columns (ColumnNames: `features`
  // of them), else the first `features` of the linear model's features.
  bool own = false;
  // From second place on, of trees of their own columns: the relations
  // (RelationNames, a bit each) read after the placed boats' courses, those
  // of the place (RelationColumns). 0: none, as trees fitted before.
  unsigned relations = 0;
};

// The chances of a race's finishing orders that trees grown on another
// model's chances start from (that model's, RaceProbabilities as its chain
// gives them): at each place a candidate's score is the log of his chance
// there by that model, given the boats placed before, plus the trees'
// leaves, so that the trees learn only what that model leaves out. Empty:
// the trees alone. It is asked along the race's order as far as known
// (`first`, `second`; -1 not known): only the first place's chances, the
// second's after `first` and the third's after both are read, and the
// others may be left out.
using BaseChances = std::function<void(const RaceFeatures&, int first, int second, RaceProbabilities&)>;

struct TreeSettings {
  int rounds = 300;
  int maxDepth = 4;
  double learningRate = 0.05;
  double lambda = 5;
  double minChildWeight = 5;
  double subsample = 0.8;
  double colsample = 0.8;
  int maxBins = 256;  // the bins of a column's values the splits choose among
  unsigned seed = 1;
  // The races, about, whose rows find the cut points of a place's bins
  // (every so many of them; 0: every race's rows): the library's pass that
  // finds them over a year's rows cost as much as forty rounds.
  int cutRaces = 0;
};

// The columns the trees of `stage` read: the boat's `features`, then one a
// boat placed before (its course 1..6, NaN unknown), then the relations of
// `relations` the place reads (RelationColumns).
int Columns(int features, int stage, unsigned relations = 0);

// The candidate's relations a later place's trees may read, a bit each in
// this order, with their names as the model file gives them: his course
// minus the winner's (and, at third place, minus the second's), the boats
// left that start inside him, his rank among the boats left by win rate,
// 2連対率, motor 2連対率 and exhibition time (1 the best; NaN when his figure
// is not known), his win rate minus the winner's (and the second's), and his
// figures minus the best of the other boats left. The exhibition's columns
// are NaN in the first model's rows. Only what is known before the race.
const std::vector<QString>& RelationNames();
// The relations a later place's trees read when fitted now: the courses
// from the placed boats' and the boats left inside him.
unsigned FittedRelations();
// The bit of a relation of RelationNames by its name; 0 when none is.
unsigned RelationBit(const QString& name);
// The relations of `relations` that place `stage` reads (second place not
// those to the second), and their number.
unsigned StageRelations(unsigned relations, int stage);
int RelationColumns(unsigned relations, int stage);

// The trees' own columns of the first model (before the exhibition) or of
// the second, with their names (for the explanations): the course (1..6),
// the race's fixed entry, the class (1 A1 .. 4 B2), the venue and the
// number of A-class rivals each as one column, and every figure of the
// linear model's features as one column, NaN where it is not known.
const std::vector<QString>& ColumnNames(bool tenji);
// Whether `features` own columns are those of trees grown before the
// racer's rates from his course were read, or before his recent form, the
// course outside his number, his weight and his motor's showing too: the
// first of ColumnNames, which such trees read.
bool EarlierColumns(int features, bool tenji);
// Appends the own columns of `starter` of the race for the first model or
// the second (`tenji`; the first model also reads a race known with the
// exhibition). Raises when the race's features are not the learned
// prediction's.
void AppendColumns(const RaceFeatures& race, int starter, bool tenji, std::vector<float>& out);

// What the rows of a place's trees hold before the placed boats' courses.
struct Layout {
  int features = 0;
  bool own = false;        // ColumnNames; else the first `features` of the linear model's features
  unsigned relations = 0;  // read after the placed boats' courses (TreeStage::relations)
};
// The own columns of the first model or the second.
Layout OwnLayout(bool tenji);

// A boat's course as its features hold it (1..6), 0 when not known.
int CourseOf(const RaceFeatures& race, int starter);
// The course of each starter (CourseOf), 0 past the last: made once for a
// race's rows.
std::array<int, 6> StarterCourses(const RaceFeatures& race);

// Appends the rows the trees of place `placed.size()` read of the race
// when the starters `placed` (in order of place) took the places before: a
// row per starter left, in their order, its columns of `layout`, the placed
// boats' courses and the relations. Returns the starters in row order.
std::vector<int> AppendStageRows(const RaceFeatures& race, const std::vector<int>& placed, Layout layout,
                                 std::vector<float>& out);

// Grows the trees of place `stage` (0 first, 1 second, 2 third) over the
// races whose places up to it are known, `settings.rounds` rounds on
// `threads` threads; `step(round)` is told each round and stops the fit
// (returning false) when it returns false. The temperature is left at 1.
// The trees read the rows of `layout`.
// Grown on another model's chances when `baseScores` holds their scores
// of the place's rows (BaseRowScores); none when empty.
bool FitStage(const std::vector<const FitRace*>& races, int stage, Layout layout,
              const TreeSettings& settings, int threads, const std::function<bool(int)>& step, TreeStage& out,
              const std::vector<float>& baseScores = {});

// The scores by `base` of the rows of the three places' trees over the
// races (in FitStage's order of them: each race whose places up to it are
// known, its starters left in their order), each race's chances read once
// for the three.
std::array<std::vector<float>, 3> BaseRowScores(const std::vector<const FitRace*>& races,
                                                const BaseChances& base);

// The temperature that gives the races (not those the trees were grown on)
// the highest likelihood of their places at `stage`; 1 when none can tell.
double FitTemperature(const TreeStage& stage, const std::vector<const FitRace*>& races, int place);

// Fits the three places' temperatures on the races (not those the trees
// were grown on): each place's by FitTemperature, and then at it each
// later place's surprise (TreeStage::surprise) that gives the place the
// highest likelihood with the winner's chance by the first place's trees
// (at its fitted temperature): after an outsider's win the later places are
// more open than after a favourite's, which the temperatures alone do not
// say (docs/learning.md).
// `going` is asked before each place: once it says no, the fit ends there
// and returns false, the temperatures then partly fitted. Trees grown on
// `base`'s chances are tempered with them: the temperature divides the sum.
bool FitTemperatures(
    TreeStage (&stages)[3], const std::vector<const FitRace*>& races,
    const std::function<bool()>& going = [] { return true; }, const BaseChances& base = {});

// The temperature of a later place's trees after a winner whose chance was
// `winnerChance`.
double TemperatureAfter(const TreeStage& stage, double winnerChance);

// The chance of each starter to take place `stage` when the starters in
// `placed` (starter indices, in order of place: `stage` of them) took the
// places before: the softmax of the scores over the starters left, from
// second place on at the temperature after a winner of chance `winnerChance`
// (by the first place; not read for the first place itself). By trees grown
// on another model's chances, `base` gives those chances of the race along
// the places before (as ChainProbabilities adds them).
void StageChances(const TreeStage& stage, const RaceFeatures& race, const std::vector<int>& placed,
                  std::array<double, 6>& out, double winnerChance, const RaceProbabilities* base = nullptr);

// The finishing orders of the race by the three stages' trees, as
// basYosoLearn::ChainProbabilities gives them for the linear model; by
// trees grown on another model's chances, with `base` those chances of the
// race (each place's scores the log of the base's chance there plus the
// trees', divided by the temperature).
void ChainProbabilities(const TreeStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p,
                        const RaceProbabilities* base = nullptr);

// What moved each starter's score to win: per starter (row by row) the
// contribution of each column of the first place's trees and last their
// bias, divided by the temperature, so that a starter's row adds up to the
// score whose softmax is its chance.
std::vector<float> WinContributions(const TreeStage& stage, const RaceFeatures& race);

}  // namespace learntrees
