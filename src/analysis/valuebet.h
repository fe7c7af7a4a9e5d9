#pragma once
// The value strategy of the back-test ("期待値買い"): in each race with
// stored final odds, bet every ticket of the chosen kinds whose expected
// value (market::Value: the chance of the prediction, or of the
// prediction and the market combined, times the final odds, 拡連複 and 複勝
// by the lower bound) reaches a threshold (market::ReachesThreshold, as the
// odds window compares); a flat stake, or a fraction of the Kelly stake of
// the bankroll before the race; within a cap per race and per day, and never
// beyond the bankroll left. Stakes are whole 100-yen tickets, as tickets are
// sold. Payouts come from the stored payouts (Ｔ払戻金), to the yen; a
// ticket with a boat refunded (a finish code 0 or from 13, as the ticket
// back-test treats it) was staked before the race like any other and is paid
// its stake back. A run whose bankroll falls below one ticket stops betting.
//
// The back-test window and vantorel-backtest share one run (Run) and its
// figures (Figures):
//
//   valuebet::Request req;  req.datFrom = ..; req.settings.dblMinEV = 1.2;
//   valuebet::Result result = valuebet::Run(req, progress);   // the race database in use
//
// The races of a day are bet in the order they close (電話投票締切時刻), as
// a bettor would. The stakes of a race are shared out before any result is
// known, in falling value (ties by kind, then combination); each is cut to
// what the race's and the day's caps and the bankroll leave, to whole 100
// yen, and dropped when nothing is left; the race is then settled. The Kelly
// share of a ticket at odds o with chance p is (p·o − 1) / (o − 1); the
// shares of a race are sized together, scaled down when they sum above 1, so
// that the race's Kelly stakes never sum above the fraction of the bankroll
// before the race.

#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/liveodds.h"
#include "data/oddstables.h"
#include "prediction/combined.h"
#include "prediction/combinedwalk.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/model.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"

namespace yosorun {
class RunProgress;
struct YosoRace;
}  // namespace yosorun

namespace valuebet {

// The kinds (bit k - 1 of RenshoCode k) the value strategy bets by default:
// 2連単 and 3連単.
inline constexpr unsigned kDefaultKinds = (1u << (odds::kNirentan - 1)) | (1u << (odds::kSanrentan - 1));

// The share of the bankroll a day may stake unless told otherwise (the
// window's and the command line's default): a first run does not spend the
// whole bankroll on its first day.
inline constexpr qint64 kDefaultDayCapPercent = 10;
// That share of `lngBankroll` in whole tickets of 100 yen, one at least.
constexpr qint64 DefaultDayCap(qint64 lngBankroll) {
  return std::max<qint64>(100, lngBankroll * kDefaultDayCapPercent / 100 / 100 * 100);
}
// The share of the bankroll a race may stake unless told otherwise: a
// tenth of the day's, so that a day's bets spread over ten races at least
// and one race that offers a hundred tickets at long odds does not take the
// whole day.
inline constexpr qint64 kDefaultRaceCapPercent = 1;
// That share of `lngBankroll` in whole tickets of 100 yen, one at least.
constexpr qint64 DefaultRaceCap(qint64 lngBankroll) {
  return std::max<qint64>(100, lngBankroll * kDefaultRaceCapPercent / 100 / 100 * 100);
}
inline constexpr qint64 kDefaultBankroll = 100000;
// The largest bankroll a run starts with, and the most staked on one race
// (a run that grew past it stakes no more than it): a run's sums of stakes
// and payouts over millions of races then stay far inside 64 bits, and a
// Kelly stake, a share of the bankroll, is a whole number of yen.
inline constexpr qint64 kMaxBankroll = 1'000'000'000;

struct Settings {
  unsigned intKinds = kDefaultKinds;
  double dblMinEV = 1.2;                                 // the least expected value bet
  bool blnKelly = false;                                 // false: a flat stake
  double dblKellyFraction = 0.25;                        // of the Kelly stake
  qint64 lngFlatStake = 100;                             // yen a ticket, flat
  qint64 lngBankroll = kDefaultBankroll;                 // yen at the start
  qint64 lngRaceCap = DefaultRaceCap(kDefaultBankroll);  // yen a race at most (0: no cap)
  qint64 lngDayCap = DefaultDayCap(kDefaultBankroll);    // yen a day at most (0: no cap)
  quint64 lngSeed = 1;                                   // of the bootstrap
  int intDraws = 1000;                                   // of the bootstrap
};

// Raises (vt::ErrInput) on settings that could bet nothing or mean nothing:
// a cap of a race or a day below one ticket (1 to 99 yen; 0 is no cap), a
// bankroll or a flat stake below one ticket, a bankroll above kMaxBankroll, a threshold that is not a
// finite number, a Kelly fraction outside (0, 1].
void CheckSettings(const Settings& settings);

// The 勝式コード of Ｔ払戻金 of a kind 1..7 (0 for any other).
int ShoshikiOf(int intRensho);
// The kind's name ("2連単", ..., "単勝", "複勝").
QString KindName(int intRensho);

// The final-odds bands of the figures per band: from 1.0 up to 2, 5, 10,
// 20, 50, 100 and above.
inline constexpr std::array<double, 7> kBandFloors = {1, 2, 5, 10, 20, 50, 100};

struct DayRow {
  double datDay = 0;    // day serial
  qint64 stake = 0;     // yen staked that day
  qint64 payout = 0;    // yen paid back (refunds included)
  qint64 bankroll = 0;  // yen at the day's end
  qint32 bets = 0, hits = 0;
};
struct BandRow {
  double lo = 0, hi = 0;  // odds from lo to below hi (hi 0: no bound)
  QString label;          // "1.0～2.0倍" .. "100倍～"
  qint32 bets = 0, hits = 0;
  qint64 stake = 0, payout = 0;
  // payout / stake; none without a stake.
  std::optional<double> Return() const;
};
struct Figures {
  qint32 races = 0;     // races with stored odds and chances looked at
  qint32 betRaces = 0;  // of them, races bet on
  qint32 bets = 0;      // tickets bet (a stake of one or more 100-yen tickets each)
  qint32 hits = 0;
  qint32 refunds = 0;  // bets paid back their stake (a boat refunded)
  qint64 stake = 0, payout = 0;
  std::optional<double> ret;         // payout / stake (回収率) at final odds; none without a stake
  std::optional<double> ciLo, ciHi;  // its 95 % interval, the days that bet resampled
  qint64 maxDrawdown = 0;            // the largest fall of the bankroll from a peak, race by race
  qint32 longestLosingRun = 0;       // bets in a row without a payout (a refund neither ends nor adds)
  qint64 finalBankroll = 0;
  // The day the bankroll fell below one ticket: no bet after it.
  std::optional<double> datBroke;
  std::vector<DayRow> days;
  std::vector<BandRow> bands;
};

// One ticket a race's look-up offered.
struct Bet {
  qint32 lngRaceID = 0;
  int intRensho = 0;
  qint16 intKumiban = 0;
  double chance = 0, odds = 0, ev = 0;  // odds: the lower bound of a range
  qint64 stake = 0, payout = 0;
  bool refund = false;  // a boat of it refunded: its stake paid back
};

// The tickets of a race worth at least a threshold, best value first (ties
// by kind, then combination), each with what it pays per 100 yen (0: lost;
// a refund 100); built once and bet by every Bettor whose threshold is not
// below it (the tickets a Bettor takes are the head of the list down to its
// threshold). What a ticket pays is read only once its stake is set.
struct Offer {
  double dblMinEV = 0;
  bool looked = false;  // some ticket of the kinds had odds
  // When betting on the race closes (a day serial with its time; +inf when
  // unknown): the races of a day are bet in this order.
  double datClosing = std::numeric_limits<double>::infinity();
  std::vector<Bet> bets;
  std::vector<qint64> perTicket;  // yen per 100 yen (0: lost)
  std::vector<bool> hit;
};

// The payout of a winning combination (勝式コード, 的中舟券 → yen per 100 yen).
using PayoutLookup = std::function<bool(int intShoshiki, int intKumiban, qint64& lngPayout)>;

// A race's offer: the chances it bets by, its final odds, the boats refunded
// (index boat - 1) and its payouts; the tickets of `intKinds` worth `dblMinEV`.
Offer MakeOffer(qint32 lngRaceID, unsigned intKinds, double dblMinEV, const market::Chances& chances,
                const odds::OddsTables& tables, const std::array<bool, 6>& refunded,
                const PayoutLookup& payout);

// The strategy race after race, in the order they are handed (the days
// ascending; within a day, ValueBook hands them in closing order).
class Bettor {
 public:
  explicit Bettor(const Settings& settings);
  // One race of `datDay`: the chances it bets by, its final odds, the boats
  // refunded (index boat - 1), and its payouts. Returns the race's bets.
  using PayoutLookup = valuebet::PayoutLookup;
  std::vector<Bet> Race(double datDay, qint32 lngRaceID, const market::Chances& chances,
                        const odds::OddsTables& tables, const std::array<bool, 6>& refunded,
                        const PayoutLookup& payout);
  // The same from a race's offer made at a threshold not above this one's.
  std::vector<Bet> Race(double datDay, const Offer& offer);
  const Settings& settings() const { return s_; }
  // The figures of every race so far (the bootstrap drawn from the seed).
  Figures Finish() const;

 private:
  void StartDay(double datDay);

  // The stakes of the race's tickets, shared out before any result: the
  // head of the offer down to the threshold, cut by the caps and the
  // bankroll; a ticket left nothing is dropped.
  std::vector<Bet> Stakes(const Offer& offer) const;
  void Settle(Bet& bet, const Offer& offer, size_t i);

  Settings s_;
  Figures f_;
  qint64 bankroll_ = 0, dayStaked_ = 0, peak_ = 0;
  qint32 losing_ = 0;
};

// The 95 % interval of Σ payout / Σ stake by the bootstrap: `draws`
// resamplings with replacement, from the seed (the same seed, the same
// interval), of the days that bet (a day without a stake tells nothing of
// the return); the 2.5th and 97.5th percentiles. None when no day bet.
std::optional<std::pair<double, double>> BootstrapReturn(const std::vector<DayRow>& days, int draws,
                                                         quint64 seed);

// ---- The threshold chosen walk-forward ----
//
// A threshold found by trying several on the same races flatters: the best
// of them over the whole period is chosen in-sample. ThresholdWalk bets a
// fixed list of candidate thresholds side by side (one Bettor each, each with
// its own bankroll and caps, fed the same races) and keeps each one's bets,
// hits, stake and payout per calendar month. Each month is then bet by the
// candidate with the best 回収率 over the months before it (among those that
// bet in one of them; a tie goes to the lower threshold); a month before which
// no candidate bet (the first, always) is not bet. The walk-forward figures
// sum the chosen candidate's figures of each month.

// The candidate thresholds: 1.0 to 2.0 by 0.1 and the user's, ascending.
std::vector<double> ThresholdCandidates(double dblUser);

struct ThresholdMonth {
  double datFrom = 0;               // the month's first day
  std::optional<double> threshold;  // chosen on the months before (none: not bet)
  qint32 bets = 0, hits = 0;
  qint64 stake = 0, payout = 0;
};
struct ThresholdFigures {
  std::vector<double> candidates;
  std::vector<ThresholdMonth> months;  // the months with races looked at, in order
  qint32 bets = 0, hits = 0;
  qint64 stake = 0, payout = 0;
  std::optional<double> Return() const {
    if (stake <= 0) return std::nullopt;
    return static_cast<double>(payout) / static_cast<double>(stake);
  }
  // The candidate with the best 回収率 over the whole period (in-sample).
  std::optional<double> bestThreshold, bestReturn;
};

class ThresholdWalk {
 public:
  ThresholdWalk(const Settings& settings, std::vector<double> candidates);
  // The lowest candidate (infinity without one): an offer made at it serves them all.
  double LowestThreshold() const;
  void Race(double datDay, const Offer& offer);
  ThresholdFigures Finish() const;

 private:
  struct Tally {
    qint32 bets = 0, hits = 0;
    qint64 stake = 0, payout = 0;
  };
  std::vector<double> candidates_;
  std::vector<Bettor> bettors_;
  std::vector<double> months_;             // first days
  std::vector<std::vector<Tally>> tally_;  // [month][candidate]
};

// A run's betting as a bettor would do it: races handed in any order within
// a day are bet, when their day ends (the first race of a later day, or
// Finish), in closing order (a race without a closing time after those with
// one; ties in the order handed), by the strategy and by the thresholds
// walked forward; `onBet` sees each bet settled.
//
//   valuebet::ValueBook book(settings, [&](const valuebet::Bet& bet) { ... });
//   book.Race(datDay, offer);  ...
//   book.Finish();  book.figures(), book.thresholds()
class ValueBook {
 public:
  ValueBook(const Settings& settings, std::function<void(const Bet&)> onBet);
  double LowestThreshold() const;
  void Race(double datDay, Offer offer);
  // Bets the last day; the figures are read after it.
  void Finish();
  Figures figures() const { return bettor_.Finish(); }
  ThresholdFigures thresholds() const;

 private:
  void BetDay();
  Bettor bettor_;
  ThresholdWalk walk_;
  std::function<void(const Bet&)> onBet_;
  double day_ = 0;
  std::vector<Offer> offers_;
};

// ---- The run the window and the command line share ----

struct Request {
  double datFrom = 0, datTo = 0;  // the days tested (day serials)
  // The predictor tested (the session's of the window or tool that runs it).
  std::shared_ptr<const prediction::Predictor> predictor;
  // Combine the prediction with the market, each month's weights fitted on
  // the `intCombinedMonths` months before it.
  bool blnCombined = false;
  int intCombinedMonths = 12;
  // In the learned mode, the races the weights are fitted on are each
  // predicted by a model fitted on the `intModelMonths` months before its
  // own month (combinedwalk.h; a model from `intModelMinRaces` races).
  int intModelMonths = combined::kModelMonths;
  int intModelMinRaces = basYosoLearn::kMinFitRaces;
  // The engine of those models: that of the learned prediction combined.
  basYosoLearn::Engine engine = basYosoLearn::kDefaultEngine;
  // When set, each race predicted with the learned model it gives
  // (walkforward::Plan::ModelOf; the plan must cover FirstFitDay(request) on).
  std::function<std::shared_ptr<const basYosoLearn::LearnModel>(qint32 lngRaceID)> modelOf;
  // The race conditions' list (RaceListSQL) of the days tested; empty: every
  // finished race of the days.
  QString strListSQL;
  Settings settings;
  int intThreads = 0;
  // Each race predicted by a learned model is explained too
  // (yosorun::RunSpec::blnExplain).
  bool blnExplain = false;
  // When set, a race it refuses is not bet on (the window's prediction
  // conditions); it is still handed to the owner.
  std::function<bool(const yosorun::YosoRace&)> takes;
};

// The market's, the prediction's and the combination's mean log chance of
// the winner on the same races (those tested with stored 単勝 odds and a
// month with weights).
struct LikelihoodFigures {
  qint32 races = 0;
  double prediction = 0, market = 0, combined = 0;
};

// The first day a run reads: with blnCombined the first day of the months
// fitted before datFrom's month, else datFrom.
double FitFrom(const Request& request);
// The first day a run predicts: with blnCombined the first day of the first
// month from FitFrom with stored final odds before datFrom's month (the
// combination reads no race without them), else datFrom. A walk-forward
// plan (modelOf) from it covers every race the run predicts. Reads the
// race database in use.
double FirstFitDay(const Request& request);

struct Result {
  Figures figures;
  std::vector<combined::Month> months;  // blnCombined: each month's weights
  LikelihoodFigures likelihood;         // blnCombined
  qint32 racesTested = 0;               // races with results predicted
  qint32 racesWithOdds = 0;             // of them, with stored final odds
  // The same bets on the races whose last live odds the odds window kept,
  // paid at final and at live odds (account::LiveOddsTally).
  account::LiveOddsReturn live;
  // The threshold chosen walk-forward among ThresholdCandidates of the
  // user's, on the same races.
  ThresholdFigures thresholds;
  bool stopped = false;
};

// Runs the value back-test on the race database in use. The predicting
// method is the one in force (soft or learned; the user method gives no
// chances and raises). With blnCombined in the learned mode every month's
// weights are fitted first as the odds window fits them
// (combined::ReadWalk, FitWalk). With blnCombined in the soft mode the races with stored odds of the
// intCombinedMonths whole months before the period are predicted first
// (their chances only); then, as the races tested come in order, each
// month's weights are fitted when its first race comes, on the races with
// odds of its months fitted read so far (those before the period, and the
// races tested before it: with race conditions, those that meet them), and
// its races are combined and their tickets built from the combined tables:
// on the predicting threads once the month's weights are fitted (the races
// of a block read after its first race), else on the calling thread, built
// again there. Raises on failure.
Result Run(const Request& request, yosorun::RunProgress& progress);

// The same with the owner's own look at every race tested (the ticket
// tally of the back-test) after the value strategy took it.
Result Run(const Request& request, yosorun::RunProgress& progress,
           const std::function<void(yosorun::YosoRace&)>& each);

}  // namespace valuebet
