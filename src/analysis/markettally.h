#pragma once
// The betting market beside a back-test: on the tested races whose final
// odds are stored (data/finalodds.h), how well the market read them, and
// how the prediction did on those same races.
//
//   account::MarketTally market;
//   market.LoadOdds(basData::RaceDatabase, datFrom, datTo);   // one scan of the period
//   ... for every tested race (yosorun.h), in any order:
//   market.TallyRace(race);
//
// The market's chance of a boat to win is its 1 / final 単勝 odds,
// normalised over the boats with odds (prediction/market.h); its favourite
// of a kind is the combination of the smallest odds (market::FavouriteIndex),
// which hits when it is among the race's winning combinations (Ｔ払戻金; 拡連複
// and 複勝 have several, a dead heat more). Kinds are RenshoCode 1..7.
//
// Apart from the odds, the payouts say of each winning combination its
// popularity rank by the final odds (Ｔ払戻金.人気; the public results files
// give it for ２連単 to ３連複). The market's favourite of a kind came in
// exactly when a winning combination of the kind has rank 1, so the market
// stands beside the prediction on every tested race whose payouts carry the
// rank, stored odds or not (PopularityKinds).
//
// And on every tested race, odds stored or not, the market's chance of the
// combination that came in beside the prediction's (Likelihood): the
// payout of a kind's one winning combination is its final odds × 100, so
// the market gave it 1 / (payout / 100 × the kind's usual overround), the
// sum of 1 / odds over a whole final page (kUsualOverrounds). Where the
// kind's final odds are stored, the whole table's normalised 1 / odds
// stand in its place.

#include <QtGlobal>
#include <array>
#include <map>
#include <vector>

#include "data/oddstables.h"
#include "platform/nullable.h"
#include "prediction/YosoRecords.h"
#include "prediction/marketrace.h"

namespace vt {
class Database;
}
namespace yosorun {
struct YosoRace;
}

namespace account {

// What the tally reads of each race is the market's reading of
// prediction/marketrace.h, which the learned fit's month kept out shares.
using market::ChanceFromPayout;
using market::kUsualOverrounds;
using market::OverroundOf;
using market::RefundedBoats;
using market::ShoshikiOfRensho;
using market::UsualOverround;

// The boat (index 0..5) that finished first among the starters, -1 when
// none did (the last such boat in a dead heat).
int WinnerIndex(const yosorun::YosoRace& race);

// The starter (index 0..5) the prediction gives the highest chance to win
// (Kakuritsu1; of equal chances the lower boat number); in a prediction
// without chances (a user theory's scores) the boat it ranks first
// (YosoJuni 1). -1 for none.
int LikeliestWinner(const basYosoCommon::YosoSenshuArray& senshu);

// The log of the chance of the combination that came in, of one kind, by
// the prediction and by the market on the same races.
struct KindLikelihood {
  // The tested races where both gave a chance.
  qint32 Races = 0;
  // The tested races left out of the kind: no single winning combination
  // with a payout (a dead heat, 特払い, 不成立, a missing payout row).
  qint32 LeftOut = 0;
  // How the market's chance was read: the stored final odds, or the payout.
  qint32 FromOdds = 0;
  qint32 FromPayout = 0;
  double ModelLogSum = 0;
  double MarketLogSum = 0;
  // Of those races, the ones with a boat refunded (RefundedBoats), and the
  // sum of the log of the prediction's chance as the payout reads the
  // market's: given that no refunded boat placed (the chance over the sum of
  // the kind's combinations without one). On the other races it is the
  // prediction's chance itself.
  qint32 RefundedRaces = 0;
  double ModelRefundsOutLogSum = 0;
  // ３連単 split into the first place and the places after it, on the races
  // of the kind whose winner has a market chance by the 単勝 pool too: log
  // P(winner) (the prediction's chance to win; the market's 単勝 chance of
  // the winner) and log P(order) - log P(winner).
  qint32 SplitRaces = 0;
  double ModelFirstSum = 0, ModelAfterSum = 0;
  double ModelFirstRefundsOutSum = 0, ModelAfterRefundsOutSum = 0;  // as ModelRefundsOutLogSum
  double MarketFirstSum = 0, MarketAfterSum = 0;
  // The same three figures on the races of FromOdds alone, where the
  // market's chance is read from its stored final odds.
  double OddsModelLogSum = 0, OddsModelRefundsOutLogSum = 0, OddsMarketLogSum = 0;
  bool operator==(const KindLikelihood&) const = default;
};

// A period's figures by kind (index RenshoCode - 1).
struct LikelihoodFigures {
  std::array<KindLikelihood, odds::kBetKindCount> Kinds{};
  bool operator==(const LikelihoodFigures&) const = default;
};

// The races of one kind with stored odds: how often the market's favourite
// came in, and the prediction's first ticket (２連単 to ３連複 only; 単勝 and
// 複勝 the boat it ranks first, ◎ by the setting 予想指数). Of 単勝 also how
// often the likeliest winner (LikeliestWinner) came in. Both hit rates stand
// on the same races: those where the market has a favourite and the
// prediction a first ticket; a race where one of them has none (no odds
// above 0, no ticket of the kind, or one with a boat whose tickets are paid
// back: no bet) is counted in LeftOut and nowhere else. By the payouts'
// popularity the market's favourite is not known, only whether it came in:
// there only the prediction's ticket leaves a race out.
struct MarketKindShukei {
  qint32 Races = 0;
  qint32 MarketHits = 0;
  qint32 ModeHits = 0;
  qint32 LikeliestHits = 0;  // 単勝 only
  qint32 LeftOut = 0;
  bool operator==(const MarketKindShukei&) const = default;
};

class MarketTally {
 public:
  // Reads the stored final odds of the races of the days from `datFrom` to
  // `datTo` with one query (finalodds::ScanRaces), nothing when the database
  // has no table of them, and the popularity of their winning combinations
  // with one query of the payouts (where odds are stored, one more reads the
  // combinations that came in, to keep the market's chance of each); keeps
  // of each race only what the tally needs. Replaces what an earlier call
  // read; the counts stay.
  void LoadOdds(vt::Database& db, double datFrom, double datTo);

  // A tested race: counted where LoadOdds found its odds, each kind where
  // the kind's odds are stored; by popularity, each kind whose winning
  // combinations carry their rank; and its combinations that came in
  // (Likelihood).
  void TallyRace(const yosorun::YosoRace& race);

  // Tested races with stored odds of any kind.
  qint32 OddsRaces = 0;
  // Tested races with stored 単勝 odds and a winner with odds above 0: the
  // sums of the log of the market's chance of the winner, and of the
  // prediction's (its Kakuritsu1; only where it gives one, counted in
  // ModeWinRaces). The races whose winner has no odds or odds of 0.0
  // (特払い) are left out of both and counted in WinRacesLeftOut.
  qint32 WinRaces = 0;
  qint32 WinRacesLeftOut = 0;
  double MarketLogSum = 0;
  qint32 ModeWinRaces = 0;
  double ModeLogSum = 0;
  // The market's sum on the races of ModeWinRaces, the figure the
  // prediction's stands beside.
  double MarketBesideModeLogSum = 0;
  std::array<MarketKindShukei, odds::kBetKindCount> Kinds{};

  // Tested races with a winning combination of any kind whose popularity is
  // stored, and per kind (index RenshoCode - 1) the tested races with one of
  // the kind and a first ticket of the prediction (those without one are
  // the kind's LeftOut): MarketHits counts those where a winning combination of the
  // kind was the market's favourite (人気 1), ModeHits those where the
  // prediction's first ticket of the kind (単勝 and 複勝: the boat it ranks
  // first) came in. A kind refunded at 70 yen (特払い) or not established
  // has no winning combination and leaves the race out of the kind.
  qint32 PopularityRaces = 0;
  std::array<MarketKindShukei, odds::kBetKindCount> PopularityKinds{};

  // The combination that came in, by the prediction and by the market, of
  // the kinds of kUsualOverrounds on every tested race where both give a
  // chance (a prediction with chances; see KindLikelihood for the races
  // left out), over the whole run and per month of the races (the first of
  // the month as a day serial). The prediction's chance of a combination is
  // that of its finishing order (its win, exacta and trifecta chances; an
  // order it did not score counts as 0, its log as that of 1e-12).
  LikelihoodFigures Likelihood;
  std::map<double, LikelihoodFigures> LikelihoodMonths;
  // The popularity figures (PopularityKinds) of each month.
  std::map<double, std::array<MarketKindShukei, odds::kBetKindCount>> PopularityMonths;

  // The means; null when no race counts.
  vt::Nullable<double> MarketLogLikelihood() const;
  vt::Nullable<double> ModeLogLikelihood() const;
  vt::Nullable<double> MarketLogLikelihoodBesideMode() const;  // on ModeWinRaces
  vt::Nullable<double> MarketFirstHit(int intRensho) const;
  vt::Nullable<double> ModeFirstHit(int intRensho) const;
  vt::Nullable<double> MarketFirstHitByPopularity(int intRensho) const;
  vt::Nullable<double> ModeFirstHitByPopularity(int intRensho) const;
  // How often the likeliest winner won on the races of 単勝 with stored odds
  // (the back-test's "win_hit_on_odds_races"; ModeFirstHit(kTansho) is ◎'s,
  // "mark_hit_on_odds_races"), and on those whose 単勝 payout carries its
  // popularity.
  vt::Nullable<double> LikeliestWinHit() const;
  vt::Nullable<double> LikeliestWinHitByPopularity() const;

  // The mean of a sum over a kind's races (KindLikelihood::Races or
  // SplitRaces); null without races.
  static vt::Nullable<double> MeanOf(double sum, qint32 races);

 private:
  struct RaceOdds {
    qint32 lngRaceID = 0;
    market::StoredMarket market;
  };
  std::vector<RaceOdds> races_;  // ascending by race

  // A race's kinds with a ranked winning combination, and those whose
  // favourite came in (bit RenshoCode - 1).
  struct RacePopularity {
    qint32 lngRaceID = 0;
    quint8 ranked = 0;
    quint8 favourite = 0;
  };
  std::vector<RacePopularity> popularity_;  // ascending by race

  void LoadPopularity(vt::Database& db, double datFrom, double datTo);
  void TallyPopularity(const yosorun::YosoRace& race);
  void TallyLikelihood(const yosorun::YosoRace& race, const RaceOdds* stored);
};

}  // namespace account
