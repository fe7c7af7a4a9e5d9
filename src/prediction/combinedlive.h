#pragma once
// The prediction and the market combined for the race shown now
// (prediction/combined.h): the weights by which the prediction shown is
// combined with the odds the odds window has just shown, live or final
// (prediction::CombineWithMarket, as every combination).
//
// A race's weights are fitted when first asked for (unless kept, below),
// by the back-test's own fit (combinedwalk.h): on the
// kLiveFitMonths months before the race's month (never the race's own),
// on the races with results and stored final odds of the race database in
// use, each predicted by a learned model fitted walk-forward on the months
// before its own month, never on the race itself. The weights then combine
// the chances of a prediction by a learned model, which is why the
// combination is had only for a prediction of the learned mode made by a
// model; the races fitted on are predicted by models of that model's engine.
// What is had is decided by the prediction shown (its PredictionMethod), not
// by the mode in force.
//
// Fitted weights are kept with what they were fitted on: the database, the
// months fitted, the rows of final odds stored in them (more odds stored
// since: fitted again), the engine, the model in force (another model
// saved: fitted again) and the session's spec. They are kept for the
// session and in a file beside the race database (KeptWeightsFilePath), so
// that a later session, the board or vantorel-today, takes them without a
// fit while they still match. The file is the program's own, rewritten
// whole after each fit; one that does not read, names another database or
// holds a value out of range is passed over without a word and the weights
// fitted again. It sits beside the database as the learned model's file
// does, since both belong to that database: the settings are shared by
// every database, and the database's tables hold the user's data.
//
// A window fits off its thread with a LiveFit (reading on its own thread,
// which alone uses the race database, fitting on a worker):
//
//   if (std::optional<combined::LiveModel> kept = combined::KeptLiveModel(datRaceDay, p.method)) ...
//   else { fit_ = std::make_shared<combined::LiveFit>(datRaceDay, p.method); fit_->Start(letEventsRun); ... }
//   if (live.weights) prediction::CombineWithMarket(p, {*live.weights, tables, datOdds});

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "data/oddstables.h"
#include "prediction/combined.h"
#include "prediction/combinedwalk.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/model.h"
#include "prediction/raceprediction.h"

namespace combined {

// The months fitted before a race's month (the back-test's default).
inline constexpr int kLiveFitMonths = 12;

// What can be had of the combination for a race.
struct LiveModel {
  std::optional<Weights> weights;  // none: the combination cannot be had
  int races = 0;                   // races with final odds fitted on
  int minRaces = kMinFitRaces;     // the fewest it takes
  double fitFrom = 0, fitTo = 0;   // the months fitted (day serials)
  // Why there are no weights, short enough for the odds window's status:
  // "学習予想でのみ使用可" (a prediction of another mode), "学習予想のモデルなし"
  // (of the learned mode without a model), "オッズのあるレース n/m" (n races
  // with final odds of the m needed); "" with weights.
  QString strReason;
};

// Whether predictions made as `a` and as `b` are combined by the same
// weights: both of the learned mode by a model of one engine, or both of
// neither.
bool SameLiveWeights(const prediction::PredictionMethod& a, const prediction::PredictionMethod& b);

// How the session fits (tests make the fits small).
struct LiveFitSpec {
  int intMonths = kLiveFitMonths;
  int intModelMonths = kModelMonths;
  int minRaces = kMinFitRaces;
  int modelMinRaces = basYosoLearn::kMinFitRaces;
};
void SetLiveFitSpec(const LiveFitSpec& spec);
const LiveFitSpec& CurrentLiveFitSpec();

// The weights of a race of `datDay` predicted as `method` without a fit:
// why there are none for a prediction other than the learned mode's by a
// model, or those the session keeps for the day's month and the model's
// engine; null when they are to be fitted.
std::optional<LiveModel> KeptLiveModel(double datDay, const prediction::PredictionMethod& method);

// What the weights of a day are fitted from: the database, the months
// fitted and the rows of final odds stored in them, the engine, the model
// in force and the settings of the fit.
struct LiveKey {
  QString database;
  double fitFrom = 0, fitTo = 0;
  qint64 rows = 0;
  // The engine of the model of the prediction shown, by which the races
  // fitted on are predicted.
  basYosoLearn::Engine engine = basYosoLearn::kDefaultEngine;
  // The SHA-256 of the model file of the model in force when it is of that
  // engine ("" otherwise).
  QString model;
  int intMonths = kLiveFitMonths, intModelMonths = kModelMonths;
  int minRaces = kMinFitRaces, modelMinRaces = basYosoLearn::kMinFitRaces;
  bool operator==(const LiveKey&) const = default;
};

// The file the weights of a race database are kept in, beside it:
// "<database file>.YosoLearnMarket.json".
QString KeptWeightsFilePath(const QString& strDatabaseFile);

// One fit of the weights of a race of `datDay` predicted as `method` (of
// the learned mode by a model) under the session's spec.
class LiveFit {
 public:
  LiveFit(double datDay, const prediction::PredictionMethod& method);
  // Cancels a fit still running and waits for its worker.
  ~LiveFit();
  LiveFit(const LiveFit&) = delete;
  LiveFit& operator=(const LiveFit&) = delete;

  // Reads the races and odds of the fit from the race database in use, on
  // the calling thread, calling `events` at the first step and then every
  // 50 ms (the window lets its events run), then fits on a worker thread.
  // Raises when the reading fails or is cancelled.
  void Start(const std::function<void()>& events);
  // Asks the fit to stop at its next step.
  void Cancel();
  bool Cancelled() const { return cancel_; }
  // The worker has ended (fitted, failed or stopped).
  bool Finished() const { return finished_; }
  // Of the whole fit, reading included: 0..100.
  int Percent() const { return percent_; }
  // Once Finished: the weights, kept for the session from now on; raises
  // the fit's error ("学習を中止しました。" when cancelled).
  LiveModel Result();

 private:
  class Steps;
  double day_;
  basYosoLearn::Engine engine_;
  LiveFitSpec spec_;
  LiveKey key_;
  std::shared_ptr<const WalkData> data_;
  std::atomic<bool> cancel_{false}, finished_{false};
  std::atomic<int> percent_{0};
  std::mutex mutex_;
  std::exception_ptr error_;
  std::vector<Month> months_;
  std::thread worker_;
};

// The weights a race of `datDay` predicted as `method` is combined by now,
// as KeptLiveModel, else fitted on the calling thread (and kept).
LiveModel LiveModelFor(double datDay, const prediction::PredictionMethod& method);
// Forgets the weights kept for the session (tests); the file stays.
void ForgetLiveModels();
// How many fits have ended this session (tests).
int LiveFitCount();

}  // namespace combined
