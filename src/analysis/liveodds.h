#pragma once
// A back-test's bets at the odds a bettor could have had. Final odds are
// not what a bettor sees: most of the money comes in the last minutes, and
// a ticket's odds fall when many buy it, so a return at final odds
// overstates what can be had. Where the odds window kept the last live odds
// it showed of a race (data/finalodds.h, `Ｔ直前オッズ`), the same bets are
// paid again at those odds:
//
//   account::LiveOddsTally live;
//   live.LoadOdds(basData::RaceDatabase, lngRaceIDFrom, lngRaceIDTo);  // one scan of each store
//   for (const account::LiveOddsBet& bet : bets) live.AddBet(bet);
//   live.Result().ReturnFinal(), live.Result().ReturnLive()
//
// A payout per 100 yen is the odds times 100 (odds 12.5 pay 1,250 yen; the
// site writes odds of 1000 and more whole); a hit's payout at the live odds
// is its payout scaled by live / final odds, rounded down to 10 yen as
// payouts are, and never below 100 yen. 拡連複 and 複勝 scale by the lower
// bounds of their ranges. A refund returns the stake at both odds.

#include <QtGlobal>
#include <array>
#include <vector>

#include "data/oddstables.h"
#include "platform/nullable.h"

namespace vt {
class Database;
}

namespace account {

struct LiveOddsBet {
  qint32 lngRaceID = 0;
  int intRensho = 0;       // the kind, RenshoCode 1..7
  qint16 intKumiban = 0;   // the combination
  qint64 lngStake = 0;     // yen
  bool blnRefund = false;  // refunded (a scratched boat): the stake comes back
  qint64 lngPayout = 0;    // yen per 100-yen ticket when it hit; 0 when it missed
};

// The bets counted: those on races with both odds of their kind stored.
struct LiveOddsReturn {
  qint32 Races = 0;
  qint32 Bets = 0;
  qint32 Hits = 0;
  qint32 Refunds = 0;
  qint64 Stake = 0;        // yen
  qint64 PayoutFinal = 0;  // yen, refunds included
  qint64 PayoutLive = 0;
  // Payout / stake; null without a stake.
  vt::Nullable<double> ReturnFinal() const;
  vt::Nullable<double> ReturnLive() const;
  bool operator==(const LiveOddsReturn&) const = default;
};

// A hit's payout per 100 yen at the live odds, of its payout at the final
// odds.
qint64 LivePayout(qint64 lngPayout, double dblLiveOdds, double dblFinalOdds);

class LiveOddsTally {
 public:
  // Reads the races among the race IDs from..to with both live and final
  // odds stored (finalodds::ScanLiveAndFinalRaces), keeping of each only
  // the kinds held in both; replaces what an earlier call read, the counts
  // stay.
  void LoadOdds(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo);

  // Counts a bet when its race's live and final odds of its kind are
  // stored; a hit whose combination lacks odds in either is paid its final
  // payout at both. Bets may come in any order. Returns whether it counted.
  bool AddBet(const LiveOddsBet& bet);

  const LiveOddsReturn& Result() const { return result_; }

 private:
  struct Cell {
    qint16 kumiban = 0;
    double live = 0;  // 0: no odds
    double final = 0;
  };
  struct RaceOdds {
    qint32 lngRaceID = 0;
    std::array<std::vector<Cell>, odds::kBetKindCount>
        kinds;  // empty: the kind is not held in both; by combination
    bool counted = false;
  };
  std::vector<RaceOdds> races_;  // ascending by race
  LiveOddsReturn result_;
};

}  // namespace account
