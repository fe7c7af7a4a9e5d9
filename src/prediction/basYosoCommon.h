#pragma once
// basYosoCommon: the prediction of one race as every window and report
// drives it (loading the entrant rows, scoring, the tickets of each bet
// kind), and what both prediction methods share: the facts of the race
// being predicted, the normalisation of theory weights, the 32 prediction
// factors with their grade means, weight rates and tables.
//
// Predicting one race. The race card, the results window, both print
// sheets, the back-test and the prediction search all do it so, the three
// steps in one go:
//
//   const auto predictor = prediction::PredictorInForce();   // once, from the one factory
//   YosoSenshuArray senshu;                    // the caller's records
//   const qint16 n = basYosoCommon::LoadYosoSenshu(senshu, rsShusohyo, blnSTenjiInput,
//   predictor->ScoresSoft()); const prediction::RacePrediction p = predictor->Predict(senshu,
//   RecordsetRows(rsKaisaiRace)); basYosoCommon::RaceFunaken funaken; basYosoCommon::CalcRaceFunaken(funaken,
//   senshu, p, rsKaisaiRace, n, FunakenCaller::BeforeRace);
//
// (FunakenCaller::AfterRace for the results window and the back-test; the
// print sheets ask for their kinds only), then read YosoShisu, YosoJuni and the probabilities of the records
// and the tickets. `rsShusohyo` holds the race's entrant rows, from one of the saved entrant queries
// (Ｑ出走表 or Ｑ確定前出走表 for the race card and the print sheets, Ｑ競走成績 for the results window,
// Ｑ予想集計用出走表 for the back-test, Ｑ確定前予想集計用出走表 for the prediction search); `rsKaisaiRace`
// is the race's row of Ｑ開催＆レース; `blnSTenjiInput` is its S展示入力. Instead of CalcRaceFunaken a caller
// may call the dispatcher of each bet kind it needs (YosoNirentan .. YosoSanrenfuku) itself, in the order
// ２連単, ２連複, 拡連複, ３連単, ３連複, for the kinds on sale and, before the race, only with enough
// starters (GetMinStarters). The rows may also come from memory (YosoRows, prediction/yosorows.h): a
// run over many races reads the rows of a block of races at once and predicts them.
//
// Nothing of a race is kept between calls: the race's facts, its level band
// or theory, its order tables and its learned model travel with it (the
// records, RaceFacts, the RacePrediction, the Predictor). Several threads
// may therefore predict races at once, as long as nobody changes the
// settings meanwhile. The predictor is made from the main window's mode
// (basData::intYosoMode) when it is taken; the indicator and theory in
// force are the selectors intYosoIndicator and intYosoTheory.
//
// Factors (FactorCode): 1..25 except 9 are data factors (racer, motor, boat,
// meeting and exhibition figures); 9 and 26..32 are course factors (course
// win rate, boat number, entry course, entry correction, venue).

#include <QString>
#include <array>
#include <memory>

#include "platform/dbrecordset.h"
#include "prediction/YosoRecords.h"
#include "prediction/basYosoDefault.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {
struct LearnModel;
}
namespace prediction {
struct RacePrediction;
}

namespace basYosoCommon {

// ---- Predicting one race ----

// Clears the six records and fills them from the race's entrant rows (from
// the first row to the last; the rows are left after the last one):
// record 艇番 - 1 gets the row's 45 columns the engine reads (see
// YosoSenshu). The course columns are S展示コース, S展示コース勝率 and
// S展示コース出走回数 when start-exhibition courses are in force
// (basData::intStartExhibition is 1, `blnSTenjiInput` is true and the
// normal database is in use), else 予想進入コース, 予想コース勝率 and
// 予想コース出走回数. When the soft method scores the race (Predictor::ScoresSoft) a
// woman (性別コード 2) has 43 taken off her 勝率 and 2 off her 能力指数; the
// learned mode reads the figures as they stand, with 性別コード (Seibetu)
// as a feature of its own, in its fit as in its prediction. JikoRitsu
// is 事故点合計 per start of the term to two decimals (0 without starts).
// TenjiTime is null with the eve-edition database; a null 着順 is 0. A
// boat for which the rows hold no row does not start: its record is
// cleared and marked absent (Ketsujo), so it gets no mark and no ticket;
// a race without entrant rows has six such boats and no starter.
// Returns the number of rows whose 欠場 is false. The women's adjustment
// follows the predictor in force (prediction::Predictor::ScoresSoft); a
// caller that predicts by a predictor of its own says the adjustment of
// that predictor itself.
// Raises: index out of range for a 艇番 outside 1..6; invalid use of null
// for a null in a column read as a count or flag (or a null 事故点合計 with
// starts); overflow for a count beyond its type; the layer's
// not-in-collection error for a missing column.
qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput);
// The same with the women's adjustment said outright (the learned fit).
qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput,
                      bool blnWomanAdjust);
// The indexes of the entrant columns LoadYosoSenshu reads, kept by a caller
// that loads many races' rows of the same columns (the TableRows of one
// RowTable, RowTable::ColumnsId) so that they are looked up by name once.
// One lookup serves one thread at a time.
class EntrantLookup {
 public:
  EntrantLookup();
  ~EntrantLookup();
  EntrantLookup(const EntrantLookup&) = delete;
  EntrantLookup& operator=(const EntrantLookup&) = delete;

 private:
  friend qint16 LoadYosoSenshu(YosoSenshuArray&, YosoRows&, bool, bool, EntrantLookup&);
  struct State;
  std::unique_ptr<State> state_;
};
qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput, bool blnWomanAdjust,
                      EntrantLookup& lookup);
inline qint16 LoadYosoSenshu(YosoSenshuArray& senshu, vt::Recordset& rsShusohyo, bool blnSTenjiInput) {
  RecordsetRows rows(rsShusohyo);
  return LoadYosoSenshu(senshu, rows, blnSTenjiInput);
}
inline qint16 LoadYosoSenshu(YosoSenshuArray& senshu, vt::Recordset& rsShusohyo, bool blnSTenjiInput,
                             bool blnWomanAdjust) {
  RecordsetRows rows(rsShusohyo);
  return LoadYosoSenshu(senshu, rows, blnSTenjiInput, blnWomanAdjust);
}

// The parts of a race's scoring, for the predictors of each mode
// (prediction/raceprediction.h): the race's facts from its row, then the
// scoring of one method, which writes YosoShisu, YosoJuni and the five
// probabilities of all six records (ScoreSoft also fills the race's order
// tables `nirentan` and `sanrentan`; ScoreLearned the same tables from the
// model's chances). A null date, venue or grade raises invalid use of null;
// the scorings raise as they document.
RaceFacts GetRaceFacts(const YosoRows& rsKaisaiRace);
void ScoreSoft(YosoSenshuArray& senshu, const RaceFacts& facts, basYosoDefault::NirentanTable& nirentan,
               basYosoDefault::SanrentanTable& sanrentan);
void ScoreUser(YosoSenshuArray& senshu, const RaceFacts& facts, const YosoRows& rsKaisaiRace);
void ScoreLearned(const basYosoLearn::LearnModel& model, YosoSenshuArray& senshu,
                  const YosoRows& rsKaisaiRace, basYosoDefault::NirentanTable& nirentan,
                  basYosoDefault::SanrentanTable& sanrentan);

// The ticket dispatchers of the bet kinds ２連単, ２連複, 拡連複, ３連単 and
// ３連複 (RenshoCode 1..5), for the race of `senshu` predicted as
// `prediction`: in the soft and the learned method (from the prediction's
// order tables) the
// builder by probability (basData::intChoice 1 or 2) or by the user's rank
// patterns (intChoice 3) of basYosoDefault, whose race hit probability of
// the kind they return; in the user method the builder of basYosoUser, and
// null. `intHatubai` is the sale flag passed to the builder (1: sold
// normally; any other value refunds every ticket). They check neither the
// sale nor the number of starters. In the soft method with any other
// intChoice (a settings file edited by hand) the tickets are emptied and
// the result is unset (Empty).
NullDouble YosoNirentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                        const prediction::RacePrediction& prediction, qint16 intHatubai);
NullDouble YosoNirenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                         const prediction::RacePrediction& prediction, qint16 intHatubai);
NullDouble YosoKakurenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                           const prediction::RacePrediction& prediction, qint16 intHatubai);
NullDouble YosoSanrentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                         const prediction::RacePrediction& prediction, qint16 intHatubai);
NullDouble YosoSanrenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                          const prediction::RacePrediction& prediction, qint16 intHatubai);

// The fewest starters with which the race card, both print sheets and the
// prediction search build bet kind intRensho 1..5: ２連単 0 (always), ２連複
// and ３連単 3, 拡連複 and ３連複 4. Raises index out of range outside 1..5.
int GetMinStarters(int intRensho);

// The sale flag of bet kind intRensho 1..5 in the race's row of
// Ｑ開催＆レース (二連単発売 .. 三連複発売); 0 when null.
qint16 GetHatubai(const YosoRows& rsKaisaiRace, int intRensho);
inline qint16 GetHatubai(vt::Recordset& rsKaisaiRace, int intRensho) {
  return GetHatubai(RecordsetRows(rsKaisaiRace), intRensho);
}

// Who asks for the tickets of a race: before the race (race card, print
// sheets, prediction search) a kind on sale is built with the sale flag 1
// when enough boats start; after it (results window, back-test) every kind
// on sale is built with the race's own sale flag, so that the tickets of a
// kind whose sale failed come out refunded.
enum class FunakenCaller { BeforeRace, AfterRace };

// The tickets of one race per bet kind, index RenshoCode - 1.
struct RaceFunaken {
  std::array<YosoFunakenArray, 5> Funaken;
  // Race hit probability of the kind in percent; null when the kind was not
  // built (not on sale, too few starters, not asked for, the user method).
  std::array<NullDouble, 5> Kakuritsu;
  // The kind is on sale in the race (its sale flag is neither 0 nor null).
  std::array<bool, 5> Hatubai{};
};
inline constexpr unsigned kAllRensho = 0x1F;  // bit RenshoCode - 1 per kind

// The third step of a race's prediction, from the race's records and its
// prediction: for each bet kind of `intKinds`
// in the order ２連単, ２連複, 拡連複, ３連単, ３連複, the kind's dispatcher as
// `caller` says, with `intStarters` the count LoadYosoSenshu returned. A
// kind not built keeps eight empty tickets.
void CalcRaceFunaken(RaceFunaken& result, const YosoSenshuArray& senshu,
                     const prediction::RacePrediction& prediction, const YosoRows& rsKaisaiRace,
                     int intStarters, FunakenCaller caller, unsigned intKinds = kAllRensho);
inline void CalcRaceFunaken(RaceFunaken& result, const YosoSenshuArray& senshu,
                            const prediction::RacePrediction& prediction, vt::Recordset& rsKaisaiRace,
                            int intStarters, FunakenCaller caller, unsigned intKinds = kAllRensho) {
  CalcRaceFunaken(result, senshu, prediction, RecordsetRows(rsKaisaiRace), intStarters, caller, intKinds);
}

// ---- Shared by both methods ----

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

// Fills the course and venue tables of the race of `facts`, the means of
// its grade (the grade fields stay as they were for a grade outside 1..5),
// then the fields fixed for every grade.
void SetGradeAverage(GradeAverage& avg, const RaceFacts& facts);

// The factor value of one boat: a standardised number, or null when the
// factor is invalid for the boat (too few starts behind it) or the code is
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
// factors 17..22 by their counts when intAdjustWeight is 1, else 1),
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
// day `datDate` (from intUseData); 0 when intUseData names none.
int GetDataPeriod(double datDate);

// Predicted ranks from the unrounded prediction index of both methods:
// YosoJuni = 1 + the boats with a greater YosoShisu + the boats with an equal
// YosoShisu and a lower boat number; null for a null YosoShisu, and a boat
// with a null YosoShisu counts for nobody.
void RankYosoShisu(YosoSenshuArray& senshu);

// A prediction index from its unrounded value: rounded half up
// (basFunction::RoundOff) and limited to 1..100.
double LimitShisu(double value);

SingleTable GetTeibanTable();
SingleTable GetCourseTable(double datDate);           // for the data period; all 0 without one
SingleTable GetJyoTable(double datDate, int intJyo);  // for the period and the venue; all 0 outside
SingleTable GetShinnyuTable(int intHeikinShinnyu);    // all 0 above 600

}  // namespace basYosoCommon
