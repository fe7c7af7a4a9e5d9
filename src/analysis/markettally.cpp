#include "analysis/markettally.h"

#include <algorithm>
#include <cmath>

#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "prediction/market.h"

namespace account {

namespace {

// The log of a chance, kept finite for a winner the prediction gave
// nothing.
double LogOf(double p) { return std::log(std::max(1e-12, p)); }

vt::Nullable<double> Mean(double sum, qint32 count) {
  return count > 0 ? vt::Nullable<double>(sum / count) : vt::Nullable<double>(vt::null);
}


}  // namespace

int ShoshikiOfRensho(int intRensho) {
  const odds::BetKind* kind = odds::FindBetKind(intRensho);
  return kind != nullptr ? kind->shoshiki : 0;
}

int WinnerIndex(const yosorun::YosoRace& race) {
  int winner = -1;
  for (size_t i = 0; i < 6; ++i) {
    if (!race.Senshu[i].Ketsujo && race.Senshu[i].Chakujun == 1) winner = static_cast<int>(i);
  }
  return winner;
}

void MarketTally::LoadOdds(vt::Database& db, double datFrom, double datTo) {
  races_.clear();
  if (!finalodds::HasTable(db)) return;
  market::Chances chances;
  finalodds::ScanRaces(db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo),
                       [&](const finalodds::StoredOdds& stored) {
                         if (stored.blnNoOdds) return;
                         RaceOdds r;
                         r.lngRaceID = stored.lngRaceID;
                         market::MarketChances(stored.tables, chances);
                         for (int k = 1; k <= 7; ++k) {
                           const size_t i = static_cast<size_t>(k - 1);
                           if (!stored.blnHeld[i]) continue;
                           r.held[i] = true;
                           const int f = market::FavouriteIndex(stored.tables, k);
                           if (f >= 0) r.favourite[i] = market::KumibanAt(k, static_cast<size_t>(f));
                         }
                         if (r.held[odds::kTansho - 1] && chances.blnKnown[odds::kTansho - 1]) {
                           std::copy(chances.Tansho.begin(), chances.Tansho.end(), r.win.begin());
                         } else {
                           r.held[odds::kTansho - 1] = false;
                         }
                         if (std::find(r.held.begin(), r.held.end(), true) == r.held.end()) return;
                         races_.push_back(r);
                       });
  std::sort(races_.begin(), races_.end(),
            [](const RaceOdds& a, const RaceOdds& b) { return a.lngRaceID < b.lngRaceID; });
}

void MarketTally::TallyRace(const yosorun::YosoRace& race) {
  const auto it = std::lower_bound(races_.begin(), races_.end(), race.lngRaceID,
                                   [](const RaceOdds& r, qint32 id) { return r.lngRaceID < id; });
  if (it == races_.end() || it->lngRaceID != race.lngRaceID) return;
  const RaceOdds& r = *it;
  ++OddsRaces;

  const int winner = WinnerIndex(race);
  if (r.held[odds::kTansho - 1] && winner >= 0 && !(r.win[static_cast<size_t>(winner)] > 0)) {
    // The winner's odds are none or 0.0 (特払い): the market gave no chance
    // to read; the race stays out of both figures.
    ++WinRacesLeftOut;
  } else if (r.held[odds::kTansho - 1] && winner >= 0) {
    ++WinRaces;
    MarketLogSum += LogOf(r.win[static_cast<size_t>(winner)]);
    const basYosoCommon::NullDouble& p = race.Senshu[static_cast<size_t>(winner)].Kakuritsu1;
    if (p.hasValue()) {
      ++ModeWinRaces;
      ModeLogSum += LogOf(p.value());
    }
  }

  // The boat the prediction ranks first, for 単勝 and 複勝.
  int first = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (race.Senshu[i].YosoJuni == 1) first = static_cast<int>(i) + 1;
  }
  qint64 payout = 0;
  for (int k = 1; k <= 7; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    if (!r.held[i]) continue;
    MarketKindShukei& s = Kinds[i];
    ++s.Races;
    const int shoshiki = ShoshikiOfRensho(k);
    if (r.favourite[i] != 0 && race.FindPayout(shoshiki, r.favourite[i], payout)) ++s.MarketHits;
    const int mine = k <= 5 ? race.Funaken.Funaken[i][0].Kumiban : first;
    if (mine != 0 && race.FindPayout(shoshiki, mine, payout)) ++s.ModeHits;
  }
}

vt::Nullable<double> MarketTally::MarketLogLikelihood() const { return Mean(MarketLogSum, WinRaces); }
vt::Nullable<double> MarketTally::ModeLogLikelihood() const { return Mean(ModeLogSum, ModeWinRaces); }

vt::Nullable<double> MarketTally::MarketFirstHit(int intRensho) const {
  if (intRensho < 1 || intRensho > 7) return vt::null;
  const MarketKindShukei& s = Kinds[static_cast<size_t>(intRensho - 1)];
  return Mean(s.MarketHits, s.Races);
}

vt::Nullable<double> MarketTally::ModeFirstHit(int intRensho) const {
  if (intRensho < 1 || intRensho > 7) return vt::null;
  const MarketKindShukei& s = Kinds[static_cast<size_t>(intRensho - 1)];
  return Mean(s.ModeHits, s.Races);
}

}  // namespace account
