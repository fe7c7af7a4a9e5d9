#pragma once
// The prediction and the market combined ("予想＋市場"): a second
// conditional logit over the boats of a race whose features per boat are
// the log of the prediction's chance and the log of the market's, fitted
// by maximum likelihood on past races with stored final odds.
//
// Three stages, as the learned prediction's chain: the winner over the
// boats that start (the market's chance from the final 単勝 odds), second
// place over the boats left given the winner (the market's from 2連単: the
// exacta's chance of the pair over all pairs with that winner), third over
// the boats left given the first two (from 3連単 the same way). The
// combined chance of a finishing order is the product of the three; it
// fills basYosoDefault's exacta and trifecta tables, so that every ticket
// builder and every chance of market.h serves it as it serves the others.
//
//   combined::Orders mine, theirs, both;
//   combined::PredictionOrders(predictionChances, mine);
//   combined::MarketOrders(marketChances, theirs);
//   combined::Combine(weights, mine, theirs, both);
//   combined::FillTables(both, senshu);   // the thread's tables and the records
//
// A boat the market gives no chance (no odds) or the prediction gives none
// is kept at a floor of kFloor, so that one missing number does not rule a
// starter out; a stage whose market chances are unknown (its kind without
// odds) uses the prediction's alone.

#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "prediction/YosoRecords.h"
#include "prediction/basYosoDefault.h"
#include "prediction/market.h"

namespace combined {

// The least chance a boat's log reads.
inline constexpr double kFloor = 1e-6;
// The fewest races a month's weights are fitted on.
inline constexpr int kMinFitRaces = 200;

// A race's finishing orders stage by stage, by boat index (boat number -
// 1): first[i] the chance that i wins, second[i][j] that j is second when
// i won, third[i][j][k] that k is third when i and j came first and second.
// `starts[i]`: the boat starts; `known[s]`: the stage's chances are known.
struct Orders {
  std::array<bool, 6> starts{};
  std::array<bool, 3> known{};
  std::array<double, 6> first{};
  std::array<std::array<double, 6>, 6> second{};
  std::array<std::array<std::array<double, 6>, 6>, 6> third{};
};

// The prediction's orders from its chances of every 3連単 (and 2連単 when
// its 3連単 is not known): false when neither is known. A boat starts when
// the prediction gives it a chance of winning above 0.
bool PredictionOrders(const market::Chances& prediction, Orders& out);
// The market's orders from its chances (MarketChances): the winner from
// 単勝, second from 2連単, third from 3連単; a stage whose kind is not known
// is not known. A boat starts when its 単勝 (or, without 単勝, any 2連単 or
// 3連単 with it) has odds.
void MarketOrders(const market::Chances& market, Orders& out);
// The market's orders from the race's odds `tables` (market::MarketChances,
// then MarketOrders).
void MarketOrdersOf(const odds::OddsTables& tables, Orders& out);
// Both sides of a race's combination: the prediction's orders from its
// chances and the market's from the odds `tables`; false, the market's not
// read, when the prediction knows no finishing order.
bool SidesOf(const market::Chances& prediction, const odds::OddsTables& tables, Orders& mine, Orders& theirs);

// The weights of one stage: of the log of the prediction's chance and of
// the market's.
struct StageWeights {
  double prediction = 1;
  double market = 0;
  bool operator==(const StageWeights&) const = default;
};
struct Weights {
  std::array<StageWeights, 3> stage;
  bool operator==(const Weights&) const = default;
};

// The boats that start by either side (whose first stage is known): a boat
// the prediction leaves unscored still runs when the market prices it.
std::array<bool, 6> Starters(const Orders& prediction, const Orders& market);

// The combined orders over the Starters of both sides. A stage the
// market does not know is the prediction's, one the prediction does not
// know the market's; known is set for the stages either knows.
void Combine(const Weights& w, const Orders& prediction, const Orders& market, Orders& out);

// The chance of every finishing order of `o` written into the race's order
// tables `nirentan` and `sanrentan` (null for a boat that does not start)
// and the records' probabilities (Kakuritsu1..3,
// Rentai2/3, YosoShisu by the soft indicator `intIndicator` (the
// prediction's), YosoJuni), as the learned
// prediction writes them. Does nothing unless the first stage is known.
void FillTables(const Orders& o, basYosoCommon::YosoSenshuArray& senshu,
                basYosoDefault::NirentanTable& nirentan, basYosoDefault::SanrentanTable& sanrentan,
                qint16 intIndicator);
// The chance of every ticket of `o` (market::ChancesFromOrders of the
// tables FillTables writes).
void OrderChances(const Orders& o, market::Chances& out);

// ---- The fit ----

// One race of the fit: per stage the candidates' logs of the prediction's
// and the market's chance (floored), and the boat that took the place (-1
// unknown: the stage and those after it are not fitted on the race).
struct FitRace {
  double date = 0;  // day serial
  std::array<std::array<bool, 6>, 3> in{};
  std::array<std::array<double, 6>, 3> logP{}, logQ{};
  std::array<int, 3> place{-1, -1, -1};
};
// The race's rows of the fit from both orders over the Starters of both
// and the boats that finished first, second and third (-1 unknown). A stage either side does not know
// gets no candidates.
FitRace MakeFitRace(double date, const Orders& prediction, const Orders& market,
                    const std::array<int, 3>& place);

// Maximum likelihood weights of each stage over the races (Newton's method
// on the two weights, a tiny ridge towards 0 for stability); a stage with
// no race keeps the prediction alone (1, 0). `races` in the out figure: the
// races the first stage was fitted on.
Weights Fit(const std::vector<const FitRace*>& races, int* fitted = nullptr);
// The mean log-likelihood of the places of the races under the weights, for
// stage `stage` (races without it skipped; 0 when none).
double MeanLogLikelihood(const Weights& w, const std::vector<const FitRace*>& races, int stage);

// ---- Walking forward ----

// One calendar month tested: its weights fitted on the races with stored
// odds of the months just before it (never on its own); none when fewer
// than kMinFitRaces.
struct Month {
  double datFrom = 0, datTo = 0;  // the part of the month tested
  double fitFrom = 0, fitTo = 0;  // the months fitted
  int races = 0;                  // races fitted on
  std::optional<Weights> weights;
};
// Fits a month on those of `races` that fall in its months fitted (its
// races and weights set; no weights under `minRaces`).
void FitMonth(Month& month, const std::vector<FitRace>& races, int minRaces = kMinFitRaces);
// The months of [datFrom, datTo], each with the `intFitMonths` months before
// it, fitted on those of `races` that fall in them.
std::vector<Month> FitMonths(double datFrom, double datTo, int intFitMonths,
                             const std::vector<FitRace>& races, int minRaces = kMinFitRaces);
// The month of a day, or null.
const Month* MonthOf(const std::vector<Month>& months, double day);

}  // namespace combined
