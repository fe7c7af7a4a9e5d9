#include "prediction/combinedlive.h"

#include <QElapsedTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/dbengine.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace combined {

namespace {

// The rows of stored final odds of the races from..to: a count that grows
// whenever odds of another race or kind are stored.
qint64 StoredRows(vt::Database& db, double datFrom, double datTo) {
  return finalodds::CountOddsRows(db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo));
}

LiveKey KeyOf(double datDay, const LiveFitSpec& spec, basYosoLearn::Engine engine) {
  const basYosoLearn::WalkMonth month =
      basYosoLearn::WalkForwardMonths(datDay, datDay, spec.intMonths).front();
  vt::Database& db = basData::RaceDatabase;
  return {db.IsNothing() ? QString() : db.Name(), month.fitFrom, StoredRows(db, month.fitFrom, month.fitTo),
          engine};
}

// The engine of the model a prediction was made by: false, `reason` saying
// why, for a prediction of another mode or without a model.
bool EngineOfPrediction(const prediction::PredictionMethod& method, basYosoLearn::Engine& engine,
                        QString& reason) {
  if (method.mode != prediction::Mode::Learned) {
    reason = u"学習予想でのみ使用可"_s;
    return false;
  }
  if (!method.blnModel || !basYosoLearn::EngineFromName(method.strEngine, engine)) {
    reason = u"学習予想のモデルなし"_s;
    return false;
  }
  return true;
}

struct Kept {
  LiveKey key;
  LiveModel live;
};
std::vector<Kept>& KeptModels() {
  static std::vector<Kept> kept;
  return kept;
}
std::atomic<int> g_fits{0};
LiveFitSpec g_spec;

void Keep(const LiveKey& key, const LiveModel& live) {
  std::vector<Kept>& kept = KeptModels();
  // A session uses one database at a time: the weights of others go.
  std::erase_if(kept, [&](const Kept& old) { return old.key.database != key.database || old.key == key; });
  kept.push_back({key, live});
}

LiveModel FromMonth(const Month& month, int minRaces) {
  LiveModel out;
  out.weights = month.weights;
  out.races = month.races;
  out.minRaces = minRaces;
  out.fitFrom = month.fitFrom;
  out.fitTo = month.fitTo;
  if (!out.weights) out.strReason = u"オッズのあるレース %1/%2"_s.arg(out.races).arg(minRaces);
  return out;
}

}  // namespace

void SetLiveFitSpec(const LiveFitSpec& spec) { g_spec = spec; }
const LiveFitSpec& CurrentLiveFitSpec() { return g_spec; }

bool SameLiveWeights(const prediction::PredictionMethod& a, const prediction::PredictionMethod& b) {
  return a.mode == b.mode && a.blnModel == b.blnModel && a.strEngine == b.strEngine;
}

std::optional<LiveModel> KeptLiveModel(double datDay, const prediction::PredictionMethod& method) {
  LiveModel out;
  basYosoLearn::Engine engine = basYosoLearn::kDefaultEngine;
  if (!EngineOfPrediction(method, engine, out.strReason)) return out;
  const LiveKey key = KeyOf(datDay, g_spec, engine);
  for (const Kept& k : KeptModels()) {
    if (k.key == key) return k.live;
  }
  return std::nullopt;
}

// The fit's progress in a share of the whole, its events let run on the
// reading thread at the first step and then every 50 ms.
class LiveFit::Steps final : public basYosoLearn::FitProgress {
 public:
  Steps(LiveFit& fit, int from, int to, std::function<void()> events)
      : fit_(fit), from_(from), to_(to), events_(std::move(events)) {
    clock_.start();
  }
  void Step(int done, int total) override {
    fit_.percent_ = from_ + (to_ - from_) * std::clamp(done, 0, std::max(1, total)) / std::max(1, total);
    if (!events_ || (!first_ && clock_.elapsed() < 50)) return;
    first_ = false;
    clock_.restart();
    events_();
  }
  bool Cancelled() override { return fit_.cancel_; }

 private:
  LiveFit& fit_;
  int from_, to_;
  std::function<void()> events_;
  QElapsedTimer clock_;
  bool first_ = true;
};

LiveFit::LiveFit(double datDay, const prediction::PredictionMethod& method)
    : day_(datDay), engine_(basYosoLearn::kDefaultEngine), spec_(g_spec) {
  QString reason;
  EngineOfPrediction(method, engine_, reason);
}

LiveFit::~LiveFit() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void LiveFit::Start(const std::function<void()>& events) {
  key_ = KeyOf(day_, spec_, engine_);
  {
    Steps reading(*this, 0, 100, events);  // the reading tells 0 to 30 of 100
    data_ = ReadWalk(day_, day_, spec_.intMonths, spec_.intModelMonths, reading);
  }
  worker_ = std::thread([this] {
    try {
      Steps fitting(*this, 30, 100, {});
      std::vector<Month> months = FitWalk(*data_, key_.engine, fitting, spec_.minRaces, spec_.modelMinRaces);
      const std::lock_guard lock(mutex_);
      months_ = std::move(months);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      error_ = std::current_exception();
    }
    finished_ = true;
  });
}

void LiveFit::Cancel() { cancel_ = true; }

LiveModel LiveFit::Result() {
  if (worker_.joinable()) worker_.join();
  if (error_) std::rethrow_exception(error_);
  LiveModel out = FromMonth(months_.front(), spec_.minRaces);
  ++g_fits;
  Keep(key_, out);
  return out;
}

LiveModel LiveModelFor(double datDay, const prediction::PredictionMethod& method) {
  if (std::optional<LiveModel> kept = KeptLiveModel(datDay, method)) return *kept;
  LiveFit fit(datDay, method);
  fit.Start({});
  return fit.Result();
}

void ForgetLiveModels() { KeptModels().clear(); }

int LiveFitCount() { return g_fits; }

}  // namespace combined
