/*
 * Turns scored race records into self-contained RacePrediction values and builds the predictors
 * that do the scoring. Each built-in predictor checks the race row, notes the method from the
 * records as loaded, scores the records in place, and copies the results out through FromScored. A
 * market combination wraps another predictor and rebuilds its finished value from combined order
 * tables. PredictRace and ExplainRace share one database loader, which needs the predictor first
 * because the predictor decides how the records are loaded. The replaceable factory is the one
 * piece of mutable state kept at file level, and MakePredictor reads it on each call.
 */
#include "prediction/raceprediction.h"

#include <utility>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/racedaystatus.h"
#include "platform/dbengine.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoEntrants.h"
#include "prediction/learn/course.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/racescoring.h"

namespace prediction {

// Copies only what every method yields, so orders stays empty and GivesChances() is false. The
// method also keeps its defaults; whoever calls this has to set it afterwards.
RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu) {
  RacePrediction p;
  for (size_t i = 0; i < senshu.size(); ++i) {
    const basYosoCommon::YosoSenshu& s = senshu[i];
    p.starters[i] = !s.Ketsujo;
    p.shisu[i] = s.YosoShisu;
    p.juni[i] = s.YosoJuni;
  }
  return p;
}

// Builds on the plain overload, then adds the orders. The win chances come from the records'
// Kakuritsu1, not from summing the tables, so the records and both tables must stem from the same
// scoring.
RacePrediction FromScored(const basYosoCommon::YosoSenshuArray& senshu,
                          const basYosoDefault::NirentanTable& nirentan,
                          const basYosoDefault::SanrentanTable& sanrentan) {
  RacePrediction p = FromScored(senshu);
  OrderChances& o = p.orders.emplace();
  for (size_t i = 0; i < senshu.size(); ++i) o.win[i] = senshu[i].Kakuritsu1;
  // Every entry is set to null first, because the loops below skip the orders with a repeated boat
  // and those entries must still read as unknown.
  for (auto& row : o.exacta) row.fill(vt::null);
  for (auto& table : o.trifecta) {
    for (auto& row : table) row.fill(vt::null);
  }
  // The scorings never write an order with a repeated boat: the tables may
  // hold anything there, which is no part of the race.
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = 0; j < 6; ++j) {
      if (j == i) continue;
      o.exacta[i][j] = nirentan[i][j];
      for (size_t k = 0; k < 6; ++k) {
        // With six boats this copies 6 × 5 × 4 = 120 of the 216 trifecta entries, as the line
        // above copies 30 of the 36 exacta entries. The rest keep the null from the fill.
        if (k != i && k != j) o.trifecta[i][j][k] = sanrentan[i][j][k];
      }
    }
  }
  // Has to follow the copying: the ticket chances are derived from the cleaned tables in the
  // value, not from the scoring's own tables, which may hold anything for a repeated boat.
  market::ChancesFromOrders(o.trifecta, o.exacta, o.chances);
  return p;
}

namespace {

RacePrediction ScoredSoft(basYosoCommon::YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts,
                          const ScoringSettings& settings) {
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoCommon::ScoreSoft(senshu, facts, settings, nirentan, sanrentan);
  return FromScored(senshu, nirentan, sanrentan);
}

// The user scoring is handed no order tables, so the value is made by the overload that leaves
// orders empty. CombinedPredictor later relies on that to pass such a prediction through
// unchanged.
RacePrediction ScoredUser(basYosoCommon::YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts,
                          const basYosoCommon::YosoRows& rsKaisaiRace, const ScoringSettings& settings) {
  basYosoCommon::ScoreUser(senshu, facts, rsKaisaiRace, settings);
  return FromScored(senshu);
}

RacePrediction ScoredLearned(const basYosoLearn::LearnModel& model, basYosoCommon::YosoSenshuArray& senshu,
                             const basYosoCommon::YosoRows& rsKaisaiRace, const ScoringSettings& settings) {
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoCommon::ScoreLearned(model, senshu, rsKaisaiRace, settings, nirentan, sanrentan);
  return FromScored(senshu, nirentan, sanrentan);
}

}  // namespace

namespace {

// What made a prediction of the records as loaded, taken before the scoring
// (which may rewrite them).
PredictionMethod MethodOfRecords(Mode mode, const basYosoLearn::LearnModel* model,
                                 std::shared_ptr<const ScoringSettings> settings,
                                 const basYosoCommon::YosoSenshuArray& senshu) {
  // strName is not set here: the built-in predictors that call this are named by MethodName from
  // the model, exhibition and mode fields.
  PredictionMethod m;
  m.mode = mode;
  m.settings = std::move(settings);
  if (model != nullptr) {
    m.blnModel = true;
    m.strEngine = basYosoLearn::EngineName(model->EngineKind());
    m.datFitFrom = model->datFrom;
    m.datFitTo = model->datTo;
    // Depends on both the model and this race's records, so one predictor can give true for one
    // race and false for the next.
    m.blnTenji = basYosoLearn::UsesTenjiModel(*model, senshu);
  } else {
    m.blnTenji = basYosoLearn::TenjiKnown(senshu);
  }
  return m;
}

}  // namespace

// Reads only the predictor, with no race at hand, so blnTenji stays false here even if a later
// prediction uses the exhibition. The market fields likewise keep their defaults.
PredictionMethod MethodOf(const Predictor& predictor) {
  const std::shared_ptr<const basYosoLearn::LearnModel> model = predictor.Model();
  PredictionMethod m;
  m.mode = predictor.PredictsIn();
  m.strName = predictor.Name();
  m.settings = predictor.Settings();
  if (model) {
    m.blnModel = true;
    m.strEngine = basYosoLearn::EngineName(model->EngineKind());
    m.datFitFrom = model->datFrom;
    m.datFitTo = model->datTo;
  }
  return m;
}

// The first match wins: a predictor's own name, then the model, then the mode. The market suffix
// is added to whichever was chosen, so a learned prediction after the exhibition that was combined
// reads 学習・展示後＋市場.
QString MethodName(const PredictionMethod& method) {
  QString name;
  if (!method.strName.isEmpty()) {
    name = method.strName;
  } else if (method.blnModel) {
    name = method.blnTenji ? QStringLiteral("学習・展示後") : QStringLiteral("学習・展示前");
  } else {
    // The learned mode without a model also arrives here, since blnModel is false, and is named as
    // the soft method that really predicted.
    name = GivesChances(method.mode) ? QStringLiteral("ソフト予想") : QStringLiteral("ユーザー予想");
  }
  if (method.blnMarket) name += QStringLiteral("＋市場");
  return name;
}

std::optional<learnexplain::RaceExplanation> Predictor::Explain(const basYosoCommon::YosoSenshuArray&,
                                                                const basYosoCommon::YosoRows&) const {
  return std::nullopt;
}

RacePrediction SoftPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                      const basYosoCommon::YosoRows& rsKaisaiRace) const {
  const basYosoCommon::RaceFacts facts = basYosoCommon::GetRaceFacts(rsKaisaiRace);
  // Taken before ScoredSoft, which may rewrite the records the exhibition check reads, and
  // assigned only after it, because scoring returns a fresh value with a default method.
  const PredictionMethod method = MethodOfRecords(mode_, nullptr, settings_, senshu);
  RacePrediction p = ScoredSoft(senshu, facts, *settings_);
  p.method = method;
  return p;
}

RacePrediction UserPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                      const basYosoCommon::YosoRows& rsKaisaiRace) const {
  const basYosoCommon::RaceFacts facts = basYosoCommon::GetRaceFacts(rsKaisaiRace);
  const PredictionMethod method = MethodOfRecords(Mode::User, nullptr, settings_, senshu);
  RacePrediction p = ScoredUser(senshu, facts, rsKaisaiRace, *settings_);
  p.method = method;
  return p;
}

std::shared_ptr<const ScoringSettings> SettingsOrInForce(std::shared_ptr<const ScoringSettings> settings) {
  // A null argument is replaced by a new copy of the settings in force at this moment, so the
  // built-in predictors hold non-null settings and can dereference them without a check.
  return settings ? settings : std::make_shared<const ScoringSettings>(ScoringInForce());
}

LearnedPredictor::LearnedPredictor(std::shared_ptr<const basYosoLearn::LearnModel> model,
                                   std::shared_ptr<const ScoringSettings> settings)
    : model_(std::move(model)), settings_(SettingsOrInForce(std::move(settings))) {}

RacePrediction LearnedPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                         const basYosoCommon::YosoRows& rsKaisaiRace) const {
  basYosoCommon::GetRaceFacts(rsKaisaiRace);  // raises for a null date, venue or grade
  const PredictionMethod method = MethodOfRecords(Mode::Learned, model_.get(), settings_, senshu);
  RacePrediction p = ScoredLearned(*model_, senshu, rsKaisaiRace, *settings_);
  p.method = method;
  return p;
}

// The caller's records are const and stay untouched; the course figures are written into a local
// copy, at the cost of copying the array for each explanation.
std::optional<learnexplain::RaceExplanation> LearnedPredictor::Explain(
    const basYosoCommon::YosoSenshuArray& senshu, const basYosoCommon::YosoRows& rsKaisaiRace) const {
  // The racers' course figures as the prediction reads them: records loaded
  // for the explanation alone (a race asked for by its number) have none yet.
  basYosoCommon::YosoSenshuArray records = senshu;
  basYosoLearn::MakeCourseFigures(*model_, records, rsKaisaiRace);
  return learnexplain::ExplainRace(*model_, records, basYosoLearn::ShinnyuKotei(rsKaisaiRace),
                                   basYosoLearn::Venue(rsKaisaiRace),
                                   basYosoLearn::RaceDetailsOf(rsKaisaiRace));
}

// Returns false with p and the records unchanged when there are no orders, when the two sides
// cannot be formed, or when the odds know none of the kinds tested below. Only after those checks
// is anything overwritten.
bool CombineWithMarket(RacePrediction& p, basYosoCommon::YosoSenshuArray& senshu, const MarketOdds& market) {
  combined::Orders mine, theirs, both;
  // The test for orders must come first, since the second operand dereferences them. SidesOf
  // supplies both sides of the combination, mine from the prediction's chances and theirs from the
  // odds tables.
  if (!p.orders || !combined::SidesOf(p.orders->chances, market.tables, mine, theirs)) return false;
  // Without odds of any kind the market changes nothing: the prediction
  // stays the method's own, and is named so.
  if (!theirs.known[0] && !theirs.known[1] && !theirs.known[2]) return false;
  // Nothing of p has changed up to here. The combined orders are written over p's own tables next,
  // and FromScored then derives the ticket chances again from them, so orders and tickets agree.
  combined::Combine(market.weights, mine, theirs, both);
  // The records' index follows the indicator the prediction was scored by.
  combined::FillTables(both, senshu, p.orders->exacta, p.orders->trifecta,
                       p.method.settings ? p.method.settings->intIndicator : ScoringSettings{}.intIndicator);
  // Kept aside because the next line replaces the whole of p, and FromScored returns a default
  // method. The engine, fit period, settings and exhibition flag are thus carried over, with only
  // the market fields changed.
  PredictionMethod method = p.method;
  // The arguments refer to tables inside p itself. That works because FromScored finishes a
  // separate value before the assignment overwrites them.
  p = FromScored(senshu, p.orders->exacta, p.orders->trifecta);
  method.blnMarket = true;
  method.datOdds = market.datOdds;
  p.method = method;
  return true;
}

bool CombineWithMarket(RacePrediction& p, const MarketOdds& market) {
  basYosoCommon::YosoSenshuArray senshu{};
  for (size_t i = 0; i < senshu.size(); ++i) senshu[i].Ketsujo = !p.starters[i];
  return CombineWithMarket(p, senshu, market);
}

// Wraps the fixed market in a source that ignores its arguments and returns a copy each time, so
// Predict has a single path for both constructors. Its odds belong to one race, yet nothing here
// checks which race is being predicted.
CombinedPredictor::CombinedPredictor(std::shared_ptr<const Predictor> inner, MarketOdds market)
    : inner_(std::move(inner)),
      source_([market = std::move(market)](const basYosoCommon::YosoRows&, const PredictionMethod&) {
        return std::optional<MarketOdds>(market);
      }) {}

CombinedPredictor::CombinedPredictor(std::shared_ptr<const Predictor> inner, MarketSource source)
    : inner_(std::move(inner)), source_(std::move(source)) {}

RacePrediction CombinedPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                          const basYosoCommon::YosoRows& rsKaisaiRace) const {
  RacePrediction p = inner_->Predict(senshu, rsKaisaiRace);
  // Returns before asking the source when there is nothing to combine. The test of source_ matters
  // too, as calling an empty std::function throws std::bad_function_call.
  if (!p.orders || !source_) return p;
  // The source sees the method of this very prediction, so its choice can depend on whether a
  // model or the exhibition was used. The result of the combination is ignored: on false, p is
  // still the inner prediction.
  if (const std::optional<MarketOdds> market = source_(rsKaisaiRace, p.method)) {
    CombineWithMarket(p, senshu, *market);
  }
  return p;
}

PredictorSettings SettingsWithModel(Mode mode, std::shared_ptr<const basYosoLearn::LearnModel> model,
                                    std::shared_ptr<const ScoringSettings> scoring) {
  PredictorSettings settings;
  settings.mode = mode;
  // A model given with another mode is dropped, so callers may pass the same model whatever the
  // mode.
  if (settings.mode == Mode::Learned) settings.model = std::move(model);
  settings.scoring = std::move(scoring);
  return settings;
}

std::shared_ptr<const Predictor> MakeBuiltInPredictor(const PredictorSettings& settings) {
  // The prediction settings are copied once, here: the predictor keeps them.
  std::shared_ptr<const ScoringSettings> scoring = SettingsOrInForce(settings.scoring);
  switch (settings.mode) {
    case Mode::Learned:
      if (settings.model) return std::make_shared<const LearnedPredictor>(settings.model, std::move(scoring));
      // The soft method takes over but keeps Mode::Learned, so PredictsIn() still reports the mode
      // that was asked for while ScoresSoft() returns true and the records are loaded for soft
      // scoring.
      return std::make_shared<const SoftPredictor>(Mode::Learned, std::move(scoring));
    case Mode::Soft: return std::make_shared<const SoftPredictor>(Mode::Soft, std::move(scoring));
    // Leaves the switch for the return below, which also serves any mode value without a case.
    case Mode::User: break;
  }
  return std::make_shared<const UserPredictor>(std::move(scoring));
}

namespace {

PredictorFactory& Factory() {
  // Created on the first call, so it exists even if another file's static initialisation asks for
  // a predictor. It starts empty, which MakePredictor takes to mean the built-in factory.
  static PredictorFactory factory;
  return factory;
}

}  // namespace

void SetPredictorFactory(PredictorFactory factory) { Factory() = std::move(factory); }

std::shared_ptr<const Predictor> MakePredictor(const PredictorSettings& settings) {
  const PredictorFactory& factory = Factory();
  return factory ? factory(settings) : MakeBuiltInPredictor(settings);
}

QString EntrantQueryName(vt::Database& db, double datRace) {
  return basData::IsKakuteiDay(db, datRace) ? QStringLiteral("Ｑ出走表") : QStringLiteral("Ｑ確定前出走表");
}

namespace {

// The race's row of Ｑ開催＆レース, and its records loaded from the entrant
// query the race card reads for `predictor`; false (no boat starting) for a
// race the database does not hold.
bool LoadRace(qint32 lngRaceID, const Predictor& predictor, vt::Recordset& rsKaisaiRace,
              basYosoCommon::YosoSenshuArray& senshu) {
  vt::Database& db = basData::RaceDatabase;
  vt::QueryDef race = db.QueryDefs(QStringLiteral("Ｑ開催＆レース"));
  race.Parameters(QStringLiteral("RaceID")) = lngRaceID;
  rsKaisaiRace = race.OpenRecordset(vt::RecordsetType::Snapshot);
  // Cleared before the row is checked, so nothing from an earlier race in the caller's array
  // survives on either path.
  senshu = {};
  if (rsKaisaiRace.Eof()) {
    for (basYosoCommon::YosoSenshu& s : senshu) s.Ketsujo = true;  // no boat starts
    return false;
  }
  // The date is taken from the race ID itself and decides which entrant query is opened, by
  // whether that day's results are complete.
  vt::QueryDef entrants = db.QueryDefs(EntrantQueryName(db, basFunction::RaceIDDate(lngRaceID)));
  entrants.Parameters(QStringLiteral("RaceID")) = lngRaceID;
  vt::Recordset rsShusohyo = entrants.OpenRecordset(vt::RecordsetType::Snapshot);
  // The exhibition flag comes from the race row, so that row must be read first. The last argument
  // ties the loaded records to this predictor; scoring them with one whose ScoresSoft() differs
  // would use the wrong adjustment.
  basYosoCommon::LoadYosoSenshu(senshu, rsShusohyo,
                                rsKaisaiRace.Fields(QStringLiteral("Ｓ展示入力")).Value().toBool(),
                                predictor.ScoresSoft());
  return true;
}

}  // namespace

RacePrediction PredictRace(qint32 lngRaceID, const Predictor& predictor) {
  vt::Recordset rsKaisaiRace;
  basYosoCommon::YosoSenshuArray senshu{};
  if (!LoadRace(lngRaceID, predictor, rsKaisaiRace, senshu)) {
    // All boats are marked absent by LoadRace, so this value has no starters and no orders. Only
    // the mode, name and settings are taken from the predictor; the model fields keep their
    // defaults because no model predicted anything.
    RacePrediction none = FromScored(senshu);
    PredictionMethod method = MethodOf(predictor);
    none.method.mode = method.mode;
    none.method.strName = method.strName;
    none.method.settings = method.settings;
    return none;
  }
  return predictor.Predict(senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

std::optional<learnexplain::RaceExplanation> ExplainRace(qint32 lngRaceID, const Predictor& predictor) {
  // Checked before loading, so a predictor without a model costs no database access.
  if (!predictor.Model()) return std::nullopt;
  vt::Recordset rsKaisaiRace;
  basYosoCommon::YosoSenshuArray senshu{};
  if (!LoadRace(lngRaceID, predictor, rsKaisaiRace, senshu)) return std::nullopt;
  return predictor.Explain(senshu, basYosoCommon::RecordsetRows(rsKaisaiRace));
}

}  // namespace prediction
