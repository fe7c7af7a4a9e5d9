#include "analysis/markettally.h"

#include <algorithm>
#include <cmath>

#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "prediction/market.h"

using namespace Qt::StringLiterals;

namespace account {

namespace {

// The log of a chance, kept finite for a winner the prediction gave
// nothing.
double LogOf(double p) { return std::log(std::max(1e-12, p)); }

vt::Nullable<double> Mean(double sum, qint32 count) {
  return count > 0 ? vt::Nullable<double>(sum / count) : vt::Nullable<double>(vt::null);
}

// The prediction's first ticket of a kind 1..7: its first combination of
// ２連単 to ３連複, for 単勝 and 複勝 the boat it ranks first (`first`, 1..6);
// 0 for none.
int FirstTicket(const yosorun::YosoRace& race, int intRensho, int first) {
  return intRensho <= 5 ? race.Funaken.Funaken[static_cast<size_t>(intRensho - 1)][0].Kumiban : first;
}

// The boat (1..6) the prediction ranks first; 0 for none.
int FirstBoat(const yosorun::YosoRace& race) {
  int first = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (race.Senshu[i].YosoJuni == 1) first = static_cast<int>(i) + 1;
  }
  return first;
}

// Counts a race of a kind: the market's favourite came in or not, and the
// prediction's first ticket; of 単勝 also the likeliest winner.
void Count(MarketKindShukei& s, bool blnMarketHit, const yosorun::YosoRace& race, int intRensho, int first) {
  ++s.Races;
  if (blnMarketHit) ++s.MarketHits;
  const int mine = FirstTicket(race, intRensho, first);
  qint64 payout = 0;
  if (mine != 0 && race.FindPayout(ShoshikiOfRensho(intRensho), mine, payout)) ++s.ModeHits;
  if (intRensho != odds::kTansho) return;
  const int likeliest = LikeliestWinner(race.Senshu);
  if (likeliest >= 0 && race.FindPayout(ShoshikiOfRensho(intRensho), likeliest + 1, payout)) ++s.LikeliestHits;
}

vt::Nullable<double> MarketShare(const std::array<MarketKindShukei, 7>& kinds, int intRensho) {
  if (intRensho < 1 || intRensho > 7) return vt::null;
  const MarketKindShukei& s = kinds[static_cast<size_t>(intRensho - 1)];
  return Mean(s.MarketHits, s.Races);
}

vt::Nullable<double> ModeShare(const std::array<MarketKindShukei, 7>& kinds, int intRensho) {
  if (intRensho < 1 || intRensho > 7) return vt::null;
  const MarketKindShukei& s = kinds[static_cast<size_t>(intRensho - 1)];
  return Mean(s.ModeHits, s.Races);
}

}  // namespace

int ShoshikiOfRensho(int intRensho) {
  const odds::BetKind* kind = odds::FindBetKind(intRensho);
  return kind != nullptr ? kind->shoshiki : 0;
}

int LikeliestWinner(const basYosoCommon::YosoSenshuArray& senshu) {
  int likeliest = -1, first = -1;
  for (size_t i = 0; i < senshu.size(); ++i) {
    const basYosoCommon::YosoSenshu& s = senshu[i];
    if (s.Kakuritsu1.hasValue() &&
        (likeliest < 0 || s.Kakuritsu1.value() > senshu[static_cast<size_t>(likeliest)].Kakuritsu1.value()))
      likeliest = static_cast<int>(i);
    if (s.YosoJuni == 1 && first < 0) first = static_cast<int>(i);
  }
  return likeliest >= 0 ? likeliest : first;
}

int WinnerIndex(const yosorun::YosoRace& race) {
  int winner = -1;
  for (size_t i = 0; i < 6; ++i) {
    if (!race.Senshu[i].Ketsujo && race.Senshu[i].Chakujun == 1) winner = static_cast<int>(i);
  }
  return winner;
}

void MarketTally::LoadOdds(vt::Database& db, double datFrom, double datTo) {
  LoadPopularity(db, datFrom, datTo);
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

void MarketTally::LoadPopularity(vt::Database& db, double datFrom, double datTo) {
  popularity_.clear();
  // One row per race and kind: the best rank among the kind's winning
  // combinations (a dead heat has several). A row without a combination
  // (a refund) or without a rank says nothing of the favourite.
  vt::QueryDef q = db.CreateQueryDef(
      QString(),
      u"PARAMETERS RaceFrom Long, RaceTo Long; SELECT レースＩＤ, 勝式コード, Min(人気) FROM Ｔ払戻金 "
      u"WHERE レースＩＤ Between [RaceFrom] And [RaceTo] And 人気 Is Not Null And 的中舟券 > 0 "
      u"GROUP BY レースＩＤ, 勝式コード ORDER BY レースＩＤ, 勝式コード;"_s);
  q.Parameters(u"RaceFrom"_s) = basFunction::GetRaceIDFrom(datFrom);
  q.Parameters(u"RaceTo"_s) = basFunction::GetRaceIDTo(datTo);
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    const odds::BetKind* kind = odds::FindBetKindOfShoshiki(rs.Fields(1).Value().toInt());
    const vt::Nullable<int> best = rs.Fields(2).Value().toNullableInt();
    if (kind == nullptr || !best.hasValue()) continue;
    const auto id = static_cast<qint32>(rs.Fields(0).Value().toInt64());
    if (popularity_.empty() || popularity_.back().lngRaceID != id) popularity_.push_back({id, 0, 0});
    RacePopularity& r = popularity_.back();
    const auto bit = static_cast<quint8>(1u << (kind->rensho - 1));
    r.ranked |= bit;
    if (best.value() == 1) r.favourite |= bit;
  }
  rs.Close();
}

void MarketTally::TallyPopularity(const yosorun::YosoRace& race) {
  const auto it = std::lower_bound(popularity_.begin(), popularity_.end(), race.lngRaceID,
                                   [](const RacePopularity& r, qint32 id) { return r.lngRaceID < id; });
  if (it == popularity_.end() || it->lngRaceID != race.lngRaceID) return;
  ++PopularityRaces;
  const int first = FirstBoat(race);
  for (int k = 1; k <= 7; ++k) {
    const unsigned bit = 1u << (k - 1);
    if ((it->ranked & bit) == 0) continue;
    Count(PopularityKinds[static_cast<size_t>(k - 1)], (it->favourite & bit) != 0, race, k, first);
  }
}

void MarketTally::TallyRace(const yosorun::YosoRace& race) {
  TallyPopularity(race);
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

  const int first = FirstBoat(race);
  qint64 payout = 0;
  for (int k = 1; k <= 7; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    if (!r.held[i]) continue;
    Count(Kinds[i], r.favourite[i] != 0 && race.FindPayout(ShoshikiOfRensho(k), r.favourite[i], payout), race,
          k, first);
  }
}

vt::Nullable<double> MarketTally::MarketLogLikelihood() const { return Mean(MarketLogSum, WinRaces); }
vt::Nullable<double> MarketTally::ModeLogLikelihood() const { return Mean(ModeLogSum, ModeWinRaces); }

vt::Nullable<double> MarketTally::MarketFirstHit(int intRensho) const {
  return MarketShare(Kinds, intRensho);
}
vt::Nullable<double> MarketTally::ModeFirstHit(int intRensho) const { return ModeShare(Kinds, intRensho); }

vt::Nullable<double> MarketTally::MarketFirstHitByPopularity(int intRensho) const {
  return MarketShare(PopularityKinds, intRensho);
}
vt::Nullable<double> MarketTally::ModeFirstHitByPopularity(int intRensho) const {
  return ModeShare(PopularityKinds, intRensho);
}

vt::Nullable<double> MarketTally::LikeliestWinHit() const {
  const MarketKindShukei& s = Kinds[odds::kTansho - 1];
  return Mean(s.LikeliestHits, s.Races);
}
vt::Nullable<double> MarketTally::LikeliestWinHitByPopularity() const {
  const MarketKindShukei& s = PopularityKinds[odds::kTansho - 1];
  return Mean(s.LikeliestHits, s.Races);
}

}  // namespace account
