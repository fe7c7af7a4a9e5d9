/*
 * Sets the return of the same bets at final odds beside their return at live odds. LoadOdds fills
 * races_ from the stored odds, and AddBet then looks up each bet there by race, kind and
 * combination and adds its stake and both payouts to result_. Load before adding, since a bet
 * whose race is not in races_ is turned away. Both lookups are binary searches and need races and
 * cells in ascending order.
 */
#include "analysis/liveodds.h"

#include <algorithm>
#include <span>

#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"

namespace account {

namespace {

// Odds as whole tenths, as the site writes them.
qint64 Tenths(double dblOdds) { return static_cast<qint64>(basFunction::RoundOff(dblOdds * 10.0)); }

vt::Nullable<double> Ratio(qint64 lngPayout, qint64 lngStake) {
  if (lngStake <= 0) return vt::null;
  return static_cast<double>(lngPayout) / static_cast<double>(lngStake);
}

double OddsOf(const odds::OddsData& d) { return d.Odds.hasValue() ? d.Odds.value() : 0.0; }

}  // namespace

vt::Nullable<double> LiveOddsReturn::ReturnFinal() const { return Ratio(PayoutFinal, Stake); }
vt::Nullable<double> LiveOddsReturn::ReturnLive() const { return Ratio(PayoutLive, Stake); }

// Works in tenths: a payout of 250 with live 1.5 and final 2.0 gives 250 * 15 / 20 = 187, cut to
// 180.
qint64 LivePayout(qint64 lngPayout, double dblLiveOdds, double dblFinalOdds) {
  const qint64 live = Tenths(dblLiveOdds);
  const qint64 final = Tenths(dblFinalOdds);
  // Missing odds arrive as 0; the payout then stays as it is, and the division below never meets a
  // zero.
  if (live <= 0 || final <= 0) return lngPayout;
  // In whole numbers: no rounding of a product lands a payout under its
  // 10 yen.
  const qint64 scaled = lngPayout * live / final / 10 * 10;
  return std::max<qint64>(scaled, 100);
}

void LiveOddsTally::LoadOdds(vt::Database& db, qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  races_.clear();
  finalodds::ScanLiveAndFinalRaces(
      db, lngRaceIDFrom, lngRaceIDTo,
      [&](const finalodds::StoredOdds& live, const finalodds::StoredOdds& final) {
        RaceOdds race;
        race.lngRaceID = live.lngRaceID;
        bool any = false;
        for (int k = 1; k <= odds::kBetKindCount; ++k) {
          const size_t i = static_cast<size_t>(k - 1);
          // A kind skipped here keeps an empty vector, which AddBet takes as not held.
          if (!live.blnHeld.has(k) || !final.blnHeld.has(k)) continue;
          const std::span<const odds::OddsData> l = live.tables.Table(k);
          const std::span<const odds::OddsData> f = final.tables.Table(k);
          // Both come in combination order, of the same combinations.
          std::vector<Cell>& cells = race.kinds[i];
          cells.reserve(l.size());
          for (size_t c = 0; c < l.size() && c < f.size(); ++c)
            cells.push_back({l[c].Kumiban, OddsOf(l[c]), OddsOf(f[c])});
          any = true;
        }
        if (any) races_.push_back(std::move(race));
      });
}

bool LiveOddsTally::AddBet(const LiveOddsBet& bet) {
  if (bet.intRensho < 1 || bet.intRensho > 7) return false;
  const auto it = std::lower_bound(races_.begin(), races_.end(), bet.lngRaceID,
                                   [](const RaceOdds& r, qint32 id) { return r.lngRaceID < id; });
  if (it == races_.end() || it->lngRaceID != bet.lngRaceID) return false;
  const std::vector<Cell>& cells = it->kinds[static_cast<size_t>(bet.intRensho - 1)];
  if (cells.empty()) return false;

  // Further bets on the same race must not raise Races again.
  if (!it->counted) {
    it->counted = true;
    ++result_.Races;
  }
  ++result_.Bets;
  result_.Stake += bet.lngStake;
  // Comes before the hit test, so a refund never counts as a hit and its lngPayout is ignored.
  if (bet.blnRefund) {
    ++result_.Refunds;
    result_.PayoutFinal += bet.lngStake;
    result_.PayoutLive += bet.lngStake;
    return true;
  }
  // A miss still counts: its stake is already in the sum.
  if (bet.lngPayout <= 0) return true;
  ++result_.Hits;
  const auto cell = std::lower_bound(cells.begin(), cells.end(), bet.intKumiban,
                                     [](const Cell& c, qint16 k) { return c.kumiban < k; });
  qint64 live = bet.lngPayout;
  if (cell != cells.end() && cell->kumiban == bet.intKumiban)
    live = LivePayout(bet.lngPayout, cell->live, cell->final);
  // Multiplies before dividing: 300 yen at 1,250 per 100 pays 3,750.
  result_.PayoutFinal += bet.lngPayout * bet.lngStake / 100;
  result_.PayoutLive += live * bet.lngStake / 100;
  return true;
}

}  // namespace account
