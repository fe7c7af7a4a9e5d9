#pragma once
// What the race day values its tickets by: the chances of the prediction
// the day holds of a race, combined with the race's odds valued when the
// combination with the market has weights for that prediction (fitted
// walk-forward on the stored final odds, prediction/combinedlive.h), else
// the prediction's alone. The board, the day's run and vantorel-today all
// value through here, the combination itself being
// prediction::CombineWithMarket, as everywhere else.
//
//   raceday::DayValues values(raceday::KeptWeights);   // one per reading of the day
//   const raceday::RaceValues v = values.At(datDay, held.prediction, tables, datOdds);
//   ... odds::ValueTickets(v.chances, tables, threshold) ... v.blnMarket ...
//
// The weights of a day and a method (its mode, model and engine) are asked
// for once per DayValues: asking costs a query.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/oddstables.h"
#include "prediction/combinedlive.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"

namespace raceday {

// The weights a race of `datDay` predicted as `method` is combined by:
// none when they are still to be fitted (the LiveModel's weights none when
// they cannot be had, its reason saying why).
using WeightsSource = std::function<std::optional<combined::LiveModel>(
    double datDay, const prediction::PredictionMethod& method)>;

// The weights kept (by the session, or in the file beside the database by
// an earlier one), never fitting (a window fits off its thread:
// combined::LiveFit).
std::optional<combined::LiveModel> KeptWeights(double datDay, const prediction::PredictionMethod& method);
// The weights kept, else fitted now on the calling thread (vantorel-today).
std::optional<combined::LiveModel> FittedWeights(double datDay, const prediction::PredictionMethod& method);

// What the values of a race's tickets are of.
struct RaceValues {
  market::Chances chances;  // the chances its tickets are valued by
  bool blnMarket = false;   // the prediction combined with the odds valued
};

// What the day's values are of, as the user is told.
struct ValuesBasis {
  bool blnKnown = false;    // a prediction was looked at
  bool blnMarket = false;   // the weights are had: each race's odds are combined
  bool blnFitting = false;  // the weights are still to be fitted
  int intRaces = 0;         // with weights: the races with final odds fitted on
  QString strReason;        // without: why (combined::LiveModel::strReason)
  // The method of the predictions the weights were asked for.
  prediction::PredictionMethod method;
};

// "予想＋市場（各レースの最新オッズと組み合わせ、1,234 レースで学習）",
// "予想のみ（学習予想でのみ使用可）", "予想のみ（予想＋市場を学習中）".
QString BasisText(const ValuesBasis& basis);
// The same of one race valued as `values`: the basis's, but "予想のみ（着順の
//確率なし）" for a race whose prediction could not be combined.
QString ValuesText(const RaceValues& values, const ValuesBasis& basis);

class DayValues {
 public:
  explicit DayValues(WeightsSource source = KeptWeights) : source_(std::move(source)) {}

  // The weights of a race of `datDay` predicted as `method` (asked once per
  // day and method, a failure of the fit taken as no weights for its
  // reason).
  const std::optional<combined::LiveModel>& Weights(double datDay,
                                                    const prediction::PredictionMethod& method);
  // What a race of `datDay` predicted as `p` is valued by at odds `tables`
  // (of `datOdds`, 0 not known): combined when the weights are had and the
  // prediction knows its finishing orders, else the prediction's chances.
  RaceValues At(double datDay, const prediction::RacePrediction& p, const odds::OddsTables& tables,
                double datOdds);
  // What the predictions of the races of `datDay` made as `method` are
  // valued by.
  ValuesBasis Basis(double datDay, const prediction::PredictionMethod& method);
  // Forgets the weights asked for (the next race asks again).
  void Forget() { asked_.clear(); }

 private:
  struct Asked {
    double day = 0;
    prediction::PredictionMethod method;
    std::optional<combined::LiveModel> live;
  };
  WeightsSource source_;
  std::vector<Asked> asked_;
};

}  // namespace raceday
