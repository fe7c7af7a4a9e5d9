/*
 * Chooses between a prediction's own chances and those combined with the market, and words that
 * choice for the user. At and Basis both go through Weights, which remembers its answers, so a
 * race's values and the text about them rest on the same weights until Forget.
 */
#include "raceday/dayvalue.h"

#include <cmath>

#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace raceday {

std::optional<combined::LiveModel> KeptWeights(double datDay, const prediction::PredictionMethod& method) {
  return combined::KeptLiveModel(datDay, method);
}

std::optional<combined::LiveModel> FittedWeights(double datDay, const prediction::PredictionMethod& method) {
  return combined::LiveModelFor(datDay, method);
}

QString BasisText(const ValuesBasis& basis) {
  if (basis.blnMarket) {
    return u"予想＋市場（各レースの最新オッズと組み合わせ、"_s + vt::Format(basis.intRaces, u"#,##0"_s) +
           u" レースで学習）"_s;
  }
  if (basis.blnFitting) return u"予想のみ（予想＋市場を学習中）"_s;
  if (basis.strReason.isEmpty()) return u"予想のみ"_s;
  return u"予想のみ（"_s + basis.strReason + u"）"_s;
}

QString ValuesText(const RaceValues& values, const ValuesBasis& basis) {
  if (!values.blnMarket && basis.blnMarket) return u"予想のみ（着順の確率なし）"_s;
  return BasisText(basis);
}

const std::optional<combined::LiveModel>& DayValues::Weights(double datDay,
                                                             const prediction::PredictionMethod& method) {
  const double day = std::floor(datDay);
  for (const Asked& a : asked_) {
    if (a.day == day && combined::SameLiveWeights(a.method, method)) return a.live;
  }
  Asked a{day, method, std::nullopt};
  try {
    a.live = source_(day, method);
  } catch (const vt::VbError& e) {
    // The values stay the prediction's, saying why.
    a.live = combined::LiveModel{};
    a.live->strReason = e.Description();
  }
  // The answer is remembered even when it is none yet, so weights fitted later are seen only after
  // Forget or by a new DayValues. The reference returned points into asked_: a later call that
  // adds an entry can invalidate it.
  asked_.push_back(std::move(a));
  return asked_.back().live;
}

RaceValues DayValues::At(double datDay, const prediction::RacePrediction& p, const odds::OddsTables& tables,
                         double datOdds) {
  RaceValues out;
  out.chances = p.TicketChances();
  // Tested before Weights, so a race without finishing orders costs no query; out already holds
  // the prediction's own chances for this and the next two returns.
  if (!p.orders) return out;
  const std::optional<combined::LiveModel>& live = Weights(datDay, p.method);
  if (!live || !live->weights) return out;
  prediction::RacePrediction both = p;
  if (!prediction::CombineWithMarket(both, {*live->weights, tables, datOdds})) return out;
  out.chances = both.TicketChances();
  out.blnMarket = true;
  return out;
}

ValuesBasis DayValues::Basis(double datDay, const prediction::PredictionMethod& method) {
  ValuesBasis basis;
  basis.blnKnown = true;
  basis.method = method;
  const std::optional<combined::LiveModel>& live = Weights(datDay, method);
  // No model at all means the weights are still to be fitted; a model without weights means they
  // cannot be had, which includes a failure caught in Weights.
  if (!live) {
    basis.blnFitting = true;
  } else if (live->weights) {
    basis.blnMarket = true;
    basis.intRaces = live->races;
  } else {
    basis.strReason = live->strReason;
  }
  return basis;
}

}  // namespace raceday
