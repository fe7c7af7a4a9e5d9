#pragma once
// What the files of the learned prediction's fit share (fitting.cpp reads
// the races and measures the month kept out; each engine's file fits its
// stages on them: linearfit.cpp, treesfit.cpp, blend.cpp; walkforward.cpp
// fits the months of a walk forward): not for use outside the fit.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/model.h"
#include "prediction/learn/treestages.h"
#include "prediction/marketrace.h"

namespace basYosoLearn {

namespace fitting {

// The most Newton iterations of a stage.
inline constexpr int kMaxIterations = 30;
// The L2 weight of the coefficients (the whole fit's, not per race; how it
// was chosen: docs/learning.md).
inline constexpr double kPenalty = 10.0;
// Reading takes the first 20 steps, each stage of the fit kMaxIterations.
inline constexpr int kFitSteps = 20 + 12 * kMaxIterations;

// The threads a fit runs on (FitSpec::threads).
int FitThreads(int asked);

// The races of `races` whose features are the second model's.
std::vector<const FitRace*> TenjiRaces(const std::vector<const FitRace*>& races);

// Raises that the fit was cancelled.
[[noreturn]] void Cancelled();

// The soft prediction of a hold-out race, as the back-test would count it.
struct SoftResult {
  bool scored = false;
  bool winHit = false;       // its ◎ won
  bool trifectaHit = false;  // its most probable 3連単 came in
  double winnerProbability = 0;
  // Its chance of each boat to win (0 for none) and whether it gives the
  // winner one; its most probable 3連単 as a combination.
  std::array<double, 6> win{};
  bool winnerKnown = false;
  qint16 firstTrifecta = 0;
};

// What the market needs of a race of the month kept out, read with the
// races: its payout rows (単勝, ２連単, ３連単), the kinds whose winning
// combination carries its popularity and those where it was the market's
// favourite (人気 1; bit RenshoCode - 1), and its stored final odds.
struct MarketRace {
  qint32 lngRaceID = 0;
  std::vector<market::PayoutRow> payouts;
  quint8 ranked = 0, favourite = 0;
  std::optional<finalodds::StoredOdds> stored;
};

struct Loaded {
  std::vector<FitRace> races;
  std::vector<SoftResult> soft;  // filled for the hold-out races
  // The boats whose tickets were paid back (market::RefundedBoats), filled
  // for the hold-out races.
  std::vector<std::array<bool, 6>> refunded;
  std::vector<MarketRace> market;  // the hold-out races', ascending by race
};

// Reads the races with results of the fit's period (and of `strRaceWhere`,
// a condition on レースＩＤ of Ｔレース), the soft prediction's figures of
// those from `datHoldout` on, in `stepTotal` steps of the progress.
Loaded ReadRaces(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                 const QString& strRaceWhere = {});

// What the market needs of the races from `datFrom` to `datTo` (MarketRace):
// one query of the payouts and one of the stored final odds.
std::vector<MarketRace> ReadMarketRaces(vt::Database& db, double datFrom, double datTo);

// One of the fits of a larger one: its steps as the `size` `of`ths of the
// whole from `from`.
class PartProgress final : public FitProgress {
 public:
  PartProgress(FitProgress& whole, int from, int size, int of)
      : whole_(whole), from_(from), size_(size), of_(of) {}
  void Step(int done, int total) override { whole_.Step(from_ * total + size_ * done, of_ * total); }
  bool Cancelled() override { return whole_.Cancelled(); }

 private:
  FitProgress& whole_;
  int from_, size_, of_;
};

// How the fit of a month of a walk forward tells its progress and is
// stopped: `step` at each Newton iteration, `poll(rounds grown, rounds in
// all)` as the trees grow, `going` between the places' temperatures; each
// returns false to stop.
struct MonthControl {
  std::function<bool(int)> step;
  std::function<bool(int, int)> poll;
  std::function<bool()> going;
};

}  // namespace fitting

// The races a fit read, and what it fits them for.
struct FitData {
  // Not an aggregate: FitModel({from, to, engine}, ...) stays the FitSpec's
  // wherever this type is complete.
  FitData() = default;
  FitSpec spec;
  double datHoldout = 0;
  QString database;  // the file name of the race database read
  fitting::Loaded loaded;
};

namespace fitting {

// What the engines' fits of a period share (fitting.cpp).

// The month kept out's races (indices in the data's races) and the rest, as
// fitted.
void SplitHoldout(const FitData& data, std::vector<const FitRace*>& fit, std::vector<size_t>& holdout);
// Raises, with the reason, when `fit` races before the month kept out are
// too few to fit on.
void NeedFitRaces(const FitData& data, size_t fit);
// A model of the fit's period and database, of penalty kPenalty, no stages
// fitted yet.
LearnModel PeriodModel(const FitData& data);
// The figures of the month kept out by `predictor(k)`, the model that
// predicts its k-th race.
void MeasureHoldout(const FitData& data, const std::vector<size_t>& holdout,
                    const std::function<const LearnModel&(size_t)>& predictor, FitReport& report);
// A race of the month kept out beside the market (`m`: what was read of it,
// null for nothing; `refunded`: its boats paid back): the learned chances
// `p` counted into `learned`'s market figures, the soft prediction's
// result into `soft`'s.
void AddMarketRace(const RaceProbabilities& p, const SoftResult& softResult, const FitRace& r,
                   const MarketRace* m, const std::array<bool, 6>& refunded, HoldoutFigures& learned,
                   HoldoutFigures& soft);
// The month kept out's figures, kept in the model.
void KeepFigures(const FitReport& report, LearnModel& m);
// The model fitted on every race read: its races and figures kept, the
// progress told its end.
void FinishFit(const FitData& data, FitReport& report, FitProgress& progress, LearnModel& m);

}  // namespace fitting

}  // namespace basYosoLearn
