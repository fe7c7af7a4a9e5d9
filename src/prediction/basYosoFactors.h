#pragma once
// What the soft and the user's methods share: the 32 prediction factors
// with their grade means, weight rates and tables, the normalisation of
// theory weights, and the ranks and limits of the prediction index (which
// the learned prediction writes as well).
//
// Factors (FactorCode): 1..25 except 9 are data factors (racer, motor, boat,
// meeting and exhibition figures); 9 and 26..32 are course factors (course
// win rate, boat number, entry course, entry correction, venue).

#include <QString>
#include <array>

#include "prediction/YosoRecords.h"
#include "prediction/scoringsettings.h"

namespace basYosoCommon {

inline constexpr int kFactorCount = 32;

constexpr bool IsDataFactor(int intCode) { return intCode <= 25 && intCode != 9; }

// The factor's name as the theory editor lists it; empty outside 1..32.
QString GetFactorName(int intCode);

// The factors the built-in theories draw on, in slot order, and a built-in
// theory made from one weight per factor (kNotInTheory: the factor is left
// out; the others fill slots 1..n, the rest stay empty).
inline constexpr std::array<int, 12> kBuiltinCodes = {1, 2, 7, 14, 17, 19, 22, 23, 25, 26, 30, 32};
inline constexpr int kNotInTheory = -1;
YosoTheory MakeBuiltinTheory(const char16_t* name, const std::array<int, 12>& weights, int constant);

// Ratio of every slot (Weight / sum of the sixteen weights, stored as
// Single), ConstRatio and DataRatio of every theory of the list, in place.
// A theory whose weights sum to 0 raises the division-by-zero error; the
// theories after it keep what they had.
void NormalizeTheory(TheoryList& list);

// Fills the course and venue tables of the race of `facts` (of the data
// period of `settings`' intUseData), the means of its grade (the grade
// fields stay as they were for a grade outside 1..5), the fields fixed for
// every grade, and the minimum counts and the weighting of `settings`.
void SetGradeAverage(GradeAverage& avg, const RaceFacts& facts, const prediction::ScoringSettings& settings);
// The same by the settings in force (tests of the factors).
void SetGradeAverage(GradeAverage& avg, const RaceFacts& facts);

// The factor value of one boat: a standardised number, or null when the
// factor is invalid for the boat (too few starts behind it, by the minimum
// counts of `avg`) or the code is
// not 1..32. The z-scores and factor 22 are computed in double precision;
// factors 24..32 are Singles. A boat number or an entry course outside 1..6
// raises the index-out-of-range error.
NullDouble GetFactorValue(const YosoSenshu& senshu, const GradeAverage& avg, int intCode);

// Weight rate of the meeting factors 17..22 by the meeting count that goes
// with the code (starts for 17 and 18, timed starts for 19 and 20,
// exhibitions for 21 and 22); 0 for any other code.
float GetFactorWeightRate(int intCode, int intCount);

// The score of one boat under a theory, without the theory's constant, in
// single precision: the course factors' values times their Ratio, plus the
// data factors' values times their Ratio and their weight rate (the meeting
// factors 17..22 by their counts when avg.AdjustWeight is 1, else 1),
// rescaled so that the data factors together keep the theory's DataRatio;
// a factor without a value adds nothing. `excluded` tells whether the
// factors without a value carry at least `invalid` (a share 0..1) of the
// theory's weight. Both methods score with it.
//
// The factors set in `fieldMissing` (by code) are not counted among a boat's
// missing ones: those that most of the race's boats lack (FieldMissing), as
// every boat does on the first days a database holds, tell nothing of one
// boat against the others, and leave no starting boat unscored.
using FactorMask = std::array<bool, kFactorCount + 1>;
float GetTheoryScore(const YosoSenshu& senshu, const GradeAverage& avg, const YosoTheory& theory,
                     float invalid, bool& excluded, const FactorMask& fieldMissing = {});
// The factors of `theory` (by code) that have no value for at least half of
// the boats that start, added to `mask`: figures that the race as a whole
// lacks, not one boat.
void AddFieldMissing(FactorMask& mask, const YosoSenshuArray& senshu, const GradeAverage& avg,
                     const YosoTheory& theory);

// Six entries, positions 1..6 at 0..5.
using SingleTable = std::array<float, 6>;

// Linear interpolation between the entries around a 1-based position,
// clamped to entries 1 and 6; single precision throughout.
float InterpolateTable(const SingleTable& table, float position);

// The data period 1..3 of the course and venue tables for a race of the
// day `datDate` (from the setting intUseData); 0 when intUseData names none.
int GetDataPeriod(double datDate, int intUseData);
int GetDataPeriod(double datDate);  // by the setting in force

// Predicted ranks from the unrounded prediction index of both methods:
// YosoJuni = 1 + the boats with a greater YosoShisu + the boats with an equal
// YosoShisu and a lower boat number; null for a null YosoShisu, and a boat
// with a null YosoShisu counts for nobody.
void RankYosoShisu(YosoSenshuArray& senshu);

// A prediction index from its unrounded value: rounded half up
// (basFunction::RoundOff) and limited to 1..100.
double LimitShisu(double value);

SingleTable GetTeibanTable();
// For the data period of intUseData; all 0 without one (without it: the
// setting in force).
SingleTable GetCourseTable(double datDate, int intUseData);
SingleTable GetCourseTable(double datDate);
// For the period and the venue; all 0 outside.
SingleTable GetJyoTable(double datDate, int intJyo, int intUseData);
SingleTable GetJyoTable(double datDate, int intJyo);
SingleTable GetShinnyuTable(int intHeikinShinnyu);    // all 0 above 600

}  // namespace basYosoCommon
