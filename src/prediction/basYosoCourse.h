#pragma once
// basYosoCourse: the predicted course entry of one race (進入指数,
// 予想進入コース, 予想進入位置), from the racers' entry-course habits or from
// the courses taken in the start exhibition, and the pairwise course-taking
// model behind it. No state, no database: the caller (the pre-race input)
// fills the records (ShinnyuSenshu, ShinnyuRace in YosoRecords.h), calls
// YosoCourse and stores what it wrote.
//
// Every model compares the boats two at a time: for a pair of an inner and
// an outer boat, p is the estimate that the inner boat takes a course
// inside the outer one; a boat's score sums what it wins in its pairs, and
// the boats are ranked by score.

#include "prediction/YosoRecords.h"

namespace basYosoCourse {

// ---- The pairwise model ----
//
// Pair code: 10 x the place of the inner boat + the place of the outer one
// (12, 13, .., 56); the places are frame positions in the general model and
// places in the start-exhibition order in the start-exhibition models. A
// pair code the table does not hold gives 0. Values of averages are entry
// courses x 100; abilities are ability indices. Single coefficients, the
// sum formed in extended precision, the result a Single.

// The general model (no start-exhibition courses): the linear formula of
// the two adjusted averages and the two abilities, clipped to 0..1.
float GetShinnyuRate(int intPair, qint16 intInner, qint16 intOuter, qint16 intInnerAbility,
                     qint16 intOuterAbility);

// The same situation at venue 3: a quadratic of d = outer - inner (16-bit),
// d cut to the row's cap; not clipped.
float GetShinnyuRateJyo3(int intPair, qint16 intInner, qint16 intOuter);

// The start-exhibition models: the linear formula of the two averages in
// coefficient set intSet (0, 3, 4, 5 or 6), the crossed or the not-crossed
// half of the row (crossed: the outer boat has the smaller boat number),
// clipped to 0..1.
float GetShinnyuRateSTenji(int intSet, int intPair, qint16 intInner, qint16 intOuter, bool blnCrossed);

// ---- The predicted course entry ----

// Predicts the course entry of the race and writes ShinnyuShisu,
// YosoCourse and YosoIchi of the six boats (positions = boat numbers):
//  - fixed entry (ShinnyuKotei): the boats that start take courses 1, 2, ..
//    in boat order;
//  - else without start-exhibition courses (STenjiInput false): the
//    general model over the boats that start, from the average entry
//    course of each boat's frame (WakuShinnyu; the frame's own course for
//    a boat without one, so that every starter gets a course);
//  - else under start-exhibition rule 3: the start-exhibition order over
//    the boats with a start-exhibition course;
//  - else under rule 2: the same within each start group, the caller
//    giving every boat with a start-exhibition course its group in
//    YosoIchi (1 or 2; a boat given none gets no course and no index);
//  - else (rule 1 or another value) the boats keep the course and index
//    the caller left.
// A boat that starts without a start-exhibition course comes after those
// that have one. Then, except under rule 2 with start-exhibition courses
// (where YosoIchi is the caller's), the start groups are derived: YosoIchi
// 1 for the boats in the courses up to the size of group 1, 2 for the
// others, null without a course. Absent boats and boats outside the model
// get null values. Missing data never raises.
void YosoCourse(ShinnyuSenshuArray& senshu, ShinnyuRace& race);

// One score per boat (null: outside the model).
using ShinnyuScores = std::array<vt::Nullable<float>, 6>;

// The ranking of the boats of a model of n boats: a boat with a score gets
// YosoCourse = 1 + the boats with a greater score + the boats with an equal
// score and a smaller boat number, and ShinnyuShisu = 10 x (n - score)
// rounded half up; a boat without a score gets null values.
void RankShinnyuScore(ShinnyuSenshuArray& senshu, const ShinnyuScores& score, int n);

}  // namespace basYosoCourse
