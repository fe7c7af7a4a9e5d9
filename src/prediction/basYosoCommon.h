#pragma once
// basYosoCommon: the prediction of one race as every window and report
// drives it (loading the entrant rows, scoring, the tickets of each bet
// kind). It gathers the parts below the predictors that every caller needs
// (the entrant rows: basYosoEntrants.h; the factors both theory methods
// share: basYosoFactors.h; the order tables: ordertables.h; each method's
// scoring: racescoring.h) and adds the tickets, which read the prediction.
//
// Predicting one race. The race card, the results window, both print
// sheets, the back-test and the prediction search all do it so, the three
// steps in one go:
//
//   const auto predictor = session.PredictorOf();  // once, the session's it was handed
//   YosoSenshuArray senshu;                                  // the caller's records
//   const qint16 n =
//       basYosoCommon::LoadYosoSenshu(senshu, rsShusohyo, blnSTenjiInput, predictor->ScoresSoft());
//   const prediction::RacePrediction p = predictor->Predict(senshu, RecordsetRows(rsKaisaiRace));
//   basYosoCommon::RaceFunaken funaken;
//   basYosoCommon::CalcRaceFunaken(funaken, senshu, p, rsKaisaiRace, n, FunakenCaller::BeforeRace);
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
// settings meanwhile. The predictor is the session's (prediction/session.h),
// which copied the settings it reads when it was made.

#include <QString>
#include <array>
#include <memory>

#include "platform/dbrecordset.h"
#include "prediction/YosoRecords.h"
#include "prediction/basYosoEntrants.h"
#include "prediction/basYosoFactors.h"
#include "prediction/ordertables.h"
#include "prediction/racescoring.h"
#include "prediction/yosorows.h"

namespace prediction {
struct RacePrediction;
}

namespace basYosoCommon {

// ---- Predicting one race ----

// The records are loaded by LoadYosoSenshu (prediction/basYosoEntrants.h)
// with the women's adjustment of the predictor that predicts them
// (Predictor::ScoresSoft).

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

}  // namespace basYosoCommon
