#include "prediction/raceprediction.h"

#include <utility>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/racedaystatus.h"
#include "platform/dbengine.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoLearn.h"

namespace prediction {

RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu, bool blnOrders) {
  RacePrediction p;
  p.blnOrders = blnOrders;
  for (size_t i = 0; i < senshu.size(); ++i) {
    const basYosoCommon::YosoSenshu& s = senshu[i];
    p.starters[i] = !s.Ketsujo;
    p.win[i] = blnOrders ? s.Kakuritsu1 : NullDouble(vt::null);
    p.shisu[i] = s.YosoShisu;
    p.juni[i] = s.YosoJuni;
  }
  for (auto& row : p.exacta) row.fill(vt::null);
  for (auto& table : p.trifecta) {
    for (auto& row : table) row.fill(vt::null);
  }
  if (!blnOrders) return p;
  // The scorings never write an order with a repeated boat: the tables keep
  // there what an earlier race left, which is no part of this one.
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = 0; j < 6; ++j) {
      if (j == i) continue;
      p.exacta[i][j] = basYosoDefault::NirentanRate[i][j];
      for (size_t k = 0; k < 6; ++k) {
        if (k != i && k != j) p.trifecta[i][j][k] = basYosoDefault::SanrentanRate[i][j][k];
      }
    }
  }
  market::ChancesFromOrders(p.trifecta, p.exacta, p.chances);
  return p;
}

RacePrediction SoftPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                      const basYosoCommon::YosoRows& rsKaisaiRace) const {
  basYosoCommon::SetRaceFacts(rsKaisaiRace);
  basYosoCommon::ScoreSoft(senshu);
  return FromScored(senshu, true);
}

RacePrediction UserPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                      const basYosoCommon::YosoRows& rsKaisaiRace) const {
  basYosoCommon::SetRaceFacts(rsKaisaiRace);
  basYosoCommon::ScoreUser(senshu, rsKaisaiRace);
  return FromScored(senshu, false);
}

LearnedPredictor::LearnedPredictor(std::shared_ptr<const basYosoLearn::LearnModel> model)
    : model_(std::move(model)) {}

RacePrediction LearnedPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                         const basYosoCommon::YosoRows& rsKaisaiRace) const {
  basYosoCommon::SetRaceFacts(rsKaisaiRace);
  basYosoCommon::ScoreLearned(*model_, senshu, rsKaisaiRace);
  return FromScored(senshu, true);
}

CombinedPredictor::CombinedPredictor(const Predictor& inner, const combined::Weights& weights,
                                     const odds::OddsTables& tables)
    : inner_(inner), weights_(weights), tables_(tables) {}

RacePrediction CombinedPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                          const basYosoCommon::YosoRows& rsKaisaiRace) const {
  RacePrediction mine = inner_.Predict(senshu, rsKaisaiRace);
  combined::Orders p, q, both;
  if (!mine.blnOrders || !combined::PredictionOrders(mine.chances, p)) return mine;
  market::Chances theirs;
  market::MarketChances(tables_, theirs);
  combined::MarketOrders(theirs, q);
  combined::Combine(weights_, p, q, both);
  combined::FillTables(both, senshu);
  return FromScored(senshu, true);
}

RacePrediction PredictInForce(basYosoCommon::YosoSenshuArray& senshu,
                              const basYosoCommon::YosoRows& rsKaisaiRace) {
  basYosoCommon::CalcRaceYoso(senshu, rsKaisaiRace);
  return FromScored(senshu, market::PredictsOrders());
}

QString EntrantQueryName(vt::Database& db, double datRace) {
  return basData::IsKakuteiDay(db, datRace) ? QStringLiteral("Ｑ出走表") : QStringLiteral("Ｑ確定前出走表");
}

namespace {

// The race's row of Ｑ開催＆レース, and its records loaded from the entrant
// query the race card reads; false (no boat starting) for a race the
// database does not hold.
bool LoadRace(qint32 lngRaceID, vt::Recordset& rsKaisaiRace, basYosoCommon::YosoSenshuArray& senshu) {
  vt::Database& db = basData::RaceDatabase;
  vt::QueryDef race = db.QueryDefs(QStringLiteral("Ｑ開催＆レース"));
  race.Parameters(QStringLiteral("RaceID")) = lngRaceID;
  rsKaisaiRace = race.OpenRecordset(vt::RecordsetType::Snapshot);
  senshu = {};
  if (rsKaisaiRace.Eof()) {
    for (basYosoCommon::YosoSenshu& s : senshu) s.Ketsujo = true;  // no boat starts
    return false;
  }
  vt::QueryDef entrants = db.QueryDefs(EntrantQueryName(db, basFunction::RaceIDDate(lngRaceID)));
  entrants.Parameters(QStringLiteral("RaceID")) = lngRaceID;
  vt::Recordset rsShusohyo = entrants.OpenRecordset(vt::RecordsetType::Snapshot);
  basYosoCommon::LoadYosoSenshu(senshu, rsShusohyo,
                                rsKaisaiRace.Fields(QStringLiteral("Ｓ展示入力")).Value().toBool());
  return true;
}

}  // namespace

RacePrediction PredictRace(qint32 lngRaceID) {
  vt::Recordset rsKaisaiRace;
  basYosoCommon::YosoSenshuArray senshu{};
  if (!LoadRace(lngRaceID, rsKaisaiRace, senshu)) return FromScored(senshu, false);
  return PredictInForce(senshu, rsKaisaiRace);
}

std::optional<learnexplain::RaceExplanation> ExplainInForce(const basYosoCommon::YosoSenshuArray& senshu,
                                                            const basYosoCommon::YosoRows& rsKaisaiRace) {
  const basYosoLearn::LearnModel* model = basYosoCommon::RaceLearnModel();
  if (basData::intYosoMode != basYosoLearn::kLearnMode || model == nullptr) return std::nullopt;
  return learnexplain::ExplainRace(*model, senshu, basYosoLearn::ShinnyuKotei(rsKaisaiRace));
}

std::optional<learnexplain::RaceExplanation> ExplainRace(qint32 lngRaceID) {
  vt::Recordset rsKaisaiRace;
  basYosoCommon::YosoSenshuArray senshu{};
  if (!LoadRace(lngRaceID, rsKaisaiRace, senshu)) return std::nullopt;
  return ExplainInForce(senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

}  // namespace prediction
