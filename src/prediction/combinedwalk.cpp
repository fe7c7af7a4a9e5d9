/*
 * Works out, month by month, the weights that combine a learned model's chances with the market's.
 * ReadWalk gathers the input from the race database into a WalkData: the months wanted, the months
 * that need a model, the races and the market's orders. FitWalk then starts from that data alone:
 * it fits the models walk-forward, predicts the races by the model of their own month and has
 * FitMonth weigh the predictions against the market. Both report to a FitProgress, through which a
 * caller can also stop them.
 */
#include "prediction/combinedwalk.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/dbengine.h"
#include "platform/processors.h"
#include "platform/vberror.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/walkforward.h"

using namespace Qt::StringLiterals;

namespace combined {

namespace {

size_t U(int i) { return static_cast<size_t>(i); }

// The pointer belongs to the entry of `models`, which must outlive its use. Null when no month
// covers the day or its month has no model.
const basYosoLearn::LearnModel* ModelOfDay(const std::vector<basYosoLearn::WalkMonth>& models, double day) {
  for (const basYosoLearn::WalkMonth& m : models) {
    if (day >= m.datFrom && day <= m.datTo) return m.model.get();
  }
  return nullptr;
}

// A race of the fit as its month's model predicts it; place[0] -1 when the
// race is not fitted on (no model, no market, no chance of an order).
FitRace PredictedRace(const basYosoLearn::FitRace& race, const basYosoLearn::LearnModel* model,
                      const Orders* market) {
  FitRace out;
  if (model == nullptr || market == nullptr) return out;
  market::Chances mine;
  ModelChances(*model, race.features, mine);
  Orders p;
  if (!PredictionOrders(mine, p)) return out;
  // race.place holds positions among the starters, the orders go by boat number: place[0] = 2 with
  // boat[2] = 4 becomes 4. A negative place stays -1.
  std::array<int, 3> place{-1, -1, -1};
  for (size_t st = 0; st < 3; ++st) {
    if (race.place[st] >= 0) place[st] = race.features.boat[U(race.place[st])];
  }
  return MakeFitRace(race.date, p, *market, place);
}

// The races of the fit predicted, in the order read: tens of µs a race by
// the learned model, worked out on several threads.
std::vector<FitRace> PredictedRaces(const WalkData& data,
                                    const std::vector<basYosoLearn::WalkMonth>& models) {
  // One slot per race up front: each thread writes only its own range, so no lock is needed and
  // the order read is kept.
  std::vector<FitRace> made(data.races.size());
  const int threads = std::clamp(vt::ProcessorCount(), 1, 4);
  std::vector<std::exception_ptr> errors(U(threads));
  const auto work = [&](size_t part, size_t from, size_t to) {
    try {
      for (size_t i = from; i < to; ++i) {
        const basYosoLearn::FitRace& race = data.races[i];
        const auto it = data.market.find(race.lngRaceID);
        made[i] = PredictedRace(race, ModelOfDay(models, race.date),
                                it == data.market.end() ? nullptr : &it->second);
      }
    } catch (...) {
      // An exception leaving a thread's function would end the program, so each part keeps its own
      // for the caller.
      errors[part] = std::current_exception();
    }
  };
  // Rounded up so that no race is left over: 10 races on 4 threads give chunks of 3, the last
  // holding 1. With 5 races the last range would start at 6, hence the clamping of both ends.
  const size_t chunk = (made.size() + U(threads) - 1) / U(threads);
  {
    // The jthreads join at the end of this block, before `errors` and `made` are read.
    std::vector<std::jthread> others;
    for (size_t t = 1; t < U(threads); ++t)
      others.emplace_back(work, t, std::min(made.size(), t * chunk), std::min(made.size(), (t + 1) * chunk));
    work(0, 0, std::min(made.size(), chunk));
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  std::erase_if(made, [](const FitRace& r) { return r.place[0] < 0; });
  return made;
}

// A step of 100, then raises when the progress says stop.
void Step(basYosoLearn::FitProgress& progress, int done) {
  // Step comes first: it may run the window's events, and a cancel made there is seen at once.
  progress.Step(done, 100);
  if (progress.Cancelled()) vt::Raise(vt::ErrFailure, u"学習を中止しました。"_s);
}

}  // namespace

void ModelChances(const basYosoLearn::LearnModel& model, const basYosoLearn::RaceFeatures& race,
                  market::Chances& out) {
  basYosoLearn::RaceProbabilities p;
  basYosoLearn::ModelProbabilities(model, race, p);
  basYosoDefault::NirentanTable n;
  basYosoDefault::SanrentanTable s;
  // Cells of boats not starting, or of one boat named twice, stay null. The model's chances go by
  // position among the starters, the tables by boat number: with boats 1, 3, 4, p.second[0][2]
  // lands in n[1][4].
  for (auto& row : n) row.fill(vt::null);
  for (auto& table : s) {
    for (auto& row : table) row.fill(vt::null);
  }
  const int count = race.starters;
  for (int i = 0; i < count; ++i) {
    const auto a = U(race.boat[U(i)]);
    for (int j = 0; j < count; ++j) {
      if (j == i) continue;
      const auto b = U(race.boat[U(j)]);
      n[a][b] = p.second[U(i)][U(j)];
      for (int k = 0; k < count; ++k) {
        if (k == i || k == j) continue;
        s[a][b][U(race.boat[U(k)])] = p.third[U(i)][U(j)][U(k)];
      }
    }
  }
  market::ChancesFromOrders(s, n, out);
}

std::shared_ptr<const WalkData> ReadWalk(double datFrom, double datTo, int intMonths, int intModelMonths,
                                         basYosoLearn::FitProgress& progress) {
  auto data = std::make_shared<WalkData>();
  for (const basYosoLearn::WalkMonth& m : basYosoLearn::WalkForwardMonths(datFrom, datTo, intMonths))
    data->months.push_back({m.datFrom, m.datTo, m.fitFrom, m.fitTo, 0, std::nullopt});
  if (data->months.empty()) return data;
  const double fitFrom = data->months.front().fitFrom, fitTo = data->months.back().fitTo;
  // Each month fitted on needs a model of its own: for a day in March and 12 months, those are the
  // months from last March to February.
  data->models = basYosoLearn::WalkForwardMonths(fitFrom, fitTo, intModelMonths);
  vt::Database& db = basData::RaceDatabase;
  if (db.IsNothing() || !finalodds::HasTable(db)) return data;
  // A first step before the reading: the window answers (and may stop it)
  // from the start.
  Step(progress, 0);
  // The races of the models' fits and of the months fitted, read as a fit
  // reads them (the first 20 of 100 steps).
  const double readFrom = std::min(fitFrom, basYosoLearn::WalkForwardSpan(data->models).datFrom);
  data->races = basYosoLearn::ReadFitRaces({readFrom, fitTo}, QString(), progress);
  std::unordered_map<qint32, bool> fitted;
  for (const basYosoLearn::FitRace& r : data->races) {
    // Earlier races serve only to fit the models and need no odds.
    if (r.date >= fitFrom) fitted.emplace(r.lngRaceID, true);
  }
  // Then their odds, the next 10 steps.
  size_t read = 0;
  finalodds::ScanRaces(db, basFunction::GetRaceIDFrom(fitFrom), basFunction::GetRaceIDTo(fitTo),
                       [&](const finalodds::StoredOdds& stored) {
                         if (stored.blnNoOdds || !fitted.contains(stored.lngRaceID)) return;
                         // The entry is created only here, so a race without odds has none and
                         // PredictedRace gets a null market.
                         MarketOrdersOf(stored.tables, data->market[stored.lngRaceID]);
                         if (++read % 500 == 0)
                           Step(progress,
                                20 + static_cast<int>(10 * read / std::max<size_t>(1, fitted.size())));
                       });
  Step(progress, 30);
  return data;
}

std::vector<Month> FitWalk(const WalkData& data, basYosoLearn::Engine engine,
                           basYosoLearn::FitProgress& progress, int minRaces, int modelMinRaces) {
  // A copy, since the data is shared and const while the fit puts its models into the months.
  std::vector<basYosoLearn::WalkMonth> models = data.models;
  basYosoLearn::FitWalkForward(models, data.races, progress, modelMinRaces, engine);
  const std::vector<FitRace> races = PredictedRaces(data, models);
  std::vector<Month> months = data.months;
  for (Month& m : months) FitMonth(m, races, minRaces);
  return months;
}

}  // namespace combined
