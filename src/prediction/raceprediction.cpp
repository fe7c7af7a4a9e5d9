#include "prediction/raceprediction.h"

#include <utility>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/racedaystatus.h"
#include "platform/dbengine.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoEntrants.h"
#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/racescoring.h"

namespace prediction {

RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu) {
  RacePrediction p;
  for (size_t i = 0; i < senshu.size(); ++i) {
    const basYosoCommon::YosoSenshu& s = senshu[i];
    p.starters[i] = !s.Ketsujo;
    p.win[i] = vt::null;
    p.shisu[i] = s.YosoShisu;
    p.juni[i] = s.YosoJuni;
  }
  for (auto& row : p.exacta) row.fill(vt::null);
  for (auto& table : p.trifecta) {
    for (auto& row : table) row.fill(vt::null);
  }
  return p;
}

RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu,
                          const basYosoDefault::NirentanTable& nirentan,
                          const basYosoDefault::SanrentanTable& sanrentan) {
  RacePrediction p = FromScored(senshu);
  p.blnOrders = true;
  for (size_t i = 0; i < senshu.size(); ++i) p.win[i] = senshu[i].Kakuritsu1;
  // The scorings never write an order with a repeated boat: the tables may
  // hold anything there, which is no part of the race.
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = 0; j < 6; ++j) {
      if (j == i) continue;
      p.exacta[i][j] = nirentan[i][j];
      for (size_t k = 0; k < 6; ++k) {
        if (k != i && k != j) p.trifecta[i][j][k] = sanrentan[i][j][k];
      }
    }
  }
  market::ChancesFromOrders(p.trifecta, p.exacta, p.chances);
  return p;
}

namespace {

RacePrediction ScoredSoft(basYosoCommon::YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts) {
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoCommon::ScoreSoft(senshu, facts, nirentan, sanrentan);
  return FromScored(senshu, nirentan, sanrentan);
}

RacePrediction ScoredUser(basYosoCommon::YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts,
                          const basYosoCommon::YosoRows& rsKaisaiRace) {
  basYosoCommon::ScoreUser(senshu, facts, rsKaisaiRace);
  return FromScored(senshu);
}

RacePrediction ScoredLearned(const basYosoLearn::LearnModel& model, basYosoCommon::YosoSenshuArray& senshu,
                             const basYosoCommon::YosoRows& rsKaisaiRace) {
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoCommon::ScoreLearned(model, senshu, rsKaisaiRace, nirentan, sanrentan);
  return FromScored(senshu, nirentan, sanrentan);
}

}  // namespace

RacePrediction SoftPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                      const basYosoCommon::YosoRows& rsKaisaiRace) const {
  return ScoredSoft(senshu, basYosoCommon::GetRaceFacts(rsKaisaiRace));
}

RacePrediction UserPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                      const basYosoCommon::YosoRows& rsKaisaiRace) const {
  return ScoredUser(senshu, basYosoCommon::GetRaceFacts(rsKaisaiRace), rsKaisaiRace);
}

LearnedPredictor::LearnedPredictor(std::shared_ptr<const basYosoLearn::LearnModel> model)
    : model_(std::move(model)) {}

RacePrediction LearnedPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                         const basYosoCommon::YosoRows& rsKaisaiRace) const {
  basYosoCommon::GetRaceFacts(rsKaisaiRace);  // raises for a null date, venue or grade
  return ScoredLearned(*model_, senshu, rsKaisaiRace);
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
  combined::FillTables(both, senshu, mine.exacta, mine.trifecta);
  return FromScored(senshu, mine.exacta, mine.trifecta);
}

bool RaceMethod::ScoresSoft() const {
  return intYosoMode == 1 || (intYosoMode == basYosoLearn::kLearnMode && !model);
}

RaceMethod MethodInForce() { return MethodWithModel(basYosoLearn::CurrentModel()); }

RaceMethod MethodWithModel(std::shared_ptr<const basYosoLearn::LearnModel> model) {
  RaceMethod method;
  method.intYosoMode = basData::intYosoMode;
  if (method.intYosoMode == basYosoLearn::kLearnMode) method.model = std::move(model);
  return method;
}

QString MethodName(const RaceMethod& method, const basYosoCommon::YosoSenshuArray& senshu) {
  if (method.intYosoMode == basYosoLearn::kLearnMode) {
    return basYosoLearn::MethodCaption(method.model.get(), senshu);
  }
  return method.ScoresSoft() ? QStringLiteral("ソフト予想") : QStringLiteral("ユーザー予想");
}

RacePrediction PredictBy(const RaceMethod& method, basYosoCommon::YosoSenshuArray& senshu,
                         const basYosoCommon::YosoRows& rsKaisaiRace) {
  const basYosoCommon::RaceFacts facts = basYosoCommon::GetRaceFacts(rsKaisaiRace);
  // Named before the scoring, which may rewrite the records.
  const QString name = MethodName(method, senshu);
  const bool tenji = basYosoLearn::TenjiKnown(senshu);
  RacePrediction p = method.model          ? ScoredLearned(*method.model, senshu, rsKaisaiRace)
                     : method.ScoresSoft() ? ScoredSoft(senshu, facts)
                                           : ScoredUser(senshu, facts, rsKaisaiRace);
  p.strMethod = name;
  p.blnTenji = tenji;
  return p;
}

RacePrediction PredictInForce(basYosoCommon::YosoSenshuArray& senshu,
                              const basYosoCommon::YosoRows& rsKaisaiRace) {
  return PredictBy(MethodInForce(), senshu, rsKaisaiRace);
}

QString EntrantQueryName(vt::Database& db, double datRace) {
  return basData::IsKakuteiDay(db, datRace) ? QStringLiteral("Ｑ出走表") : QStringLiteral("Ｑ確定前出走表");
}

namespace {

// The race's row of Ｑ開催＆レース, and its records loaded from the entrant
// query the race card reads for `method`; false (no boat starting) for a
// race the database does not hold.
bool LoadRace(qint32 lngRaceID, const RaceMethod& method, vt::Recordset& rsKaisaiRace,
              basYosoCommon::YosoSenshuArray& senshu) {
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
                                rsKaisaiRace.Fields(QStringLiteral("Ｓ展示入力")).Value().toBool(),
                                method.ScoresSoft());
  return true;
}

}  // namespace

RacePrediction PredictRace(qint32 lngRaceID) {
  const RaceMethod method = MethodInForce();
  vt::Recordset rsKaisaiRace;
  basYosoCommon::YosoSenshuArray senshu{};
  if (!LoadRace(lngRaceID, method, rsKaisaiRace, senshu)) return FromScored(senshu);
  return PredictBy(method, senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

std::optional<learnexplain::RaceExplanation> ExplainBy(const RaceMethod& method,
                                                       const basYosoCommon::YosoSenshuArray& senshu,
                                                       const basYosoCommon::YosoRows& rsKaisaiRace) {
  if (method.intYosoMode != basYosoLearn::kLearnMode || !method.model) return std::nullopt;
  // The racers' course figures as the prediction reads them: records loaded
  // for the explanation alone (a race asked for by its number) have none yet.
  basYosoCommon::YosoSenshuArray records = senshu;
  basYosoLearn::MakeCourseFigures(*method.model, records, rsKaisaiRace);
  return learnexplain::ExplainRace(*method.model, records, basYosoLearn::ShinnyuKotei(rsKaisaiRace),
                                   basYosoLearn::Venue(rsKaisaiRace));
}

std::optional<learnexplain::RaceExplanation> ExplainInForce(const basYosoCommon::YosoSenshuArray& senshu,
                                                            const basYosoCommon::YosoRows& rsKaisaiRace) {
  return ExplainBy(MethodInForce(), senshu, rsKaisaiRace);
}

std::optional<learnexplain::RaceExplanation> ExplainRace(qint32 lngRaceID) {
  const RaceMethod method = MethodInForce();
  vt::Recordset rsKaisaiRace;
  basYosoCommon::YosoSenshuArray senshu{};
  if (!LoadRace(lngRaceID, method, rsKaisaiRace, senshu)) return std::nullopt;
  return ExplainBy(method, senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

}  // namespace prediction
