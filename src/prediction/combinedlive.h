#pragma once
// The prediction and the market combined for the race shown now
// (prediction/combined.h): its weights, and the combined chances of a race
// from the prediction's chances and the odds the odds window has just
// shown, live or final.
//
// No combined model is stored: a race's weights are fitted when first
// asked for, as the back-test fits its month's (valuebet::Run) on the
// months just before the race's month (kLiveFitMonths of them, never the
// race's own), on the races with results and stored final odds of the race
// database in use, each predicted by the learned model in force as the race
// card predicts it (the with-exhibition model once the race's exhibition is
// known). The learned prediction alone is read so: the soft method's
// chances of a year of races would take the back-test's run. Fitted
// weights are kept for the session, per database, model, month and count
// of stored odds of the months fitted (more odds stored since: fitted
// again).
//
//   const combined::LiveModel& live = combined::LiveModelFor(datRaceDay);
//   if (live.weights) combined::CombinedChances(*live.weights, mine, tables, both);

#include <QString>
#include <memory>
#include <optional>

#include "data/oddstables.h"
#include "prediction/basYosoLearn.h"
#include "prediction/combined.h"
#include "prediction/market.h"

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
  // "学習予想でのみ使用可", "学習予想のモデルなし", "オッズのあるレース n/m"
  // (n races with final odds of the m needed); "" with weights.
  QString strReason;
  // The learned model the chances were scored by (null without one).
  std::shared_ptr<const basYosoLearn::LearnModel> model;
};

// Fits the weights for a race of `datDay` with `model` on the race database
// in use (no cache): the races with results and stored final odds of the
// `intMonths` whole months before the day's month. No weights under
// `minRaces` such races.
LiveModel FitLive(const std::shared_ptr<const basYosoLearn::LearnModel>& model, double datDay,
                  int intMonths = kLiveFitMonths, int minRaces = kMinFitRaces);

// The weights a race of `datDay` is combined by now: none unless the
// learned mode (basData::intYosoMode) is in force with a model; fitted by
// FitLive with that model once, then kept for the session.
LiveModel LiveModelFor(double datDay);
// Forgets the weights kept (tests).
void ForgetLiveModels();
// How many fits LiveModelFor has run this session (tests).
int LiveFitCount();

// The combined chances of a race from the prediction's chances and the odds
// `tables` (market::MarketChances): false, and `out` knowing no kind, when
// the prediction knows no finishing order. A stage the odds do not price
// (no 単勝 yet, no 2連単) is the prediction's alone.
bool CombinedChances(const Weights& w, const market::Chances& prediction, const odds::OddsTables& tables,
                     market::Chances& out);

}  // namespace combined
