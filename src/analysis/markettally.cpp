#include "analysis/markettally.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/market.h"

using namespace Qt::StringLiterals;

namespace account {

namespace {

using market::LogOf;

vt::Nullable<double> Mean(double sum, qint32 count) {
  return count > 0 ? vt::Nullable<double>(sum / count) : vt::Nullable<double>(vt::null);
}

// The prediction's first ticket of a kind 1..7: its first combination of
// ２連単 to ３連複, for 単勝 and 複勝 the boat it ranks first (`first`, 1..6);
// 0 for none, and for a ticket paid back (a boat of it flew or started
// late), which was no bet.
int FirstTicket(const yosorun::YosoRace& race, int intRensho, int first) {
  if (intRensho <= 5) {
    const basYosoCommon::YosoFunakenData& t = race.Funaken.Funaken[static_cast<size_t>(intRensho - 1)][0];
    return t.Henkan ? 0 : t.Kumiban;
  }
  return first != 0 && RefundedBoats(race.Senshu)[static_cast<size_t>(first - 1)] ? 0 : first;
}

// The boat (1..6) the prediction ranks first; 0 for none.
int FirstBoat(const yosorun::YosoRace& race) {
  int first = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (race.Senshu[i].YosoJuni == 1) first = static_cast<int>(i) + 1;
  }
  return first;
}

// Counts a race of a kind where the market has a favourite
// (`blnFavourite`): the favourite came in or not, and the prediction's first
// ticket; of 単勝 also the likeliest winner. Without a favourite or a first
// ticket the race is left out of both.
void Count(MarketKindShukei& s, bool blnFavourite, bool blnMarketHit, const yosorun::YosoRace& race,
           int intRensho, int first) {
  const int mine = FirstTicket(race, intRensho, first);
  if (!market::HitStands(blnFavourite, mine)) {
    ++s.LeftOut;
    return;
  }
  ++s.Races;
  if (blnMarketHit) ++s.MarketHits;
  qint64 payout = 0;
  if (mine != 0 && race.FindPayout(ShoshikiOfRensho(intRensho), mine, payout)) ++s.ModeHits;
  if (intRensho != odds::kTansho) return;
  const int likeliest = LikeliestWinner(race.Senshu);
  if (likeliest >= 0 && race.FindPayout(ShoshikiOfRensho(intRensho), likeliest + 1, payout))
    ++s.LikeliestHits;
}

vt::Nullable<double> MarketShare(const std::array<MarketKindShukei, odds::kBetKindCount>& kinds,
                                 int intRensho) {
  if (intRensho < 1 || intRensho > 7) return vt::null;
  const MarketKindShukei& s = kinds[static_cast<size_t>(intRensho - 1)];
  return Mean(s.MarketHits, s.Races);
}

vt::Nullable<double> ModeShare(const std::array<MarketKindShukei, odds::kBetKindCount>& kinds,
                               int intRensho) {
  if (intRensho < 1 || intRensho > 7) return vt::null;
  const MarketKindShukei& s = kinds[static_cast<size_t>(intRensho - 1)];
  return Mean(s.ModeHits, s.Races);
}

// The first of the month of a race, as a day serial.
double MonthOf(qint32 lngRaceID) {
  const double day = static_cast<double>(lngRaceID / 10000);
  return vt::DateSerial(vt::Year(day), vt::Month(day), 1);
}

// The prediction's chances of the orders by boat, 0 where it scored none.
market::OrderTable OrdersOf(const prediction::OrderChances& o) {
  const auto of = [](const basYosoCommon::NullDouble& p) { return p.hasValue() ? p.value() : 0.0; };
  market::OrderTable t;
  for (size_t a = 0; a < 6; ++a) {
    t.win[a] = of(o.win[a]);
    for (size_t b = 0; b < 6; ++b) {
      t.exacta[a][b] = of(o.exacta[a][b]);
      for (size_t c = 0; c < 6; ++c) t.trifecta[a][b][c] = of(o.trifecta[a][b][c]);
    }
  }
  return t;
}

// The race's payout rows.
std::span<const market::PayoutRow> RowsOf(const yosorun::YosoRace& race) {
  return {race.payoutBegin, race.payoutEnd};
}

}  // namespace

vt::Nullable<double> MarketTally::MeanOf(double sum, qint32 races) { return Mean(sum, races); }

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
  // The one winning combination of each kind scored against the market, by
  // race; the stored odds give the market's chance of it.
  std::unordered_map<qint32, market::KindCombinations> came;
  {
    vt::QueryDef q = db.CreateQueryDef(
        QString(),
        u"PARAMETERS RaceFrom Long, RaceTo Long; SELECT レースＩＤ, 勝式コード, 的中舟券, 払戻金 "
        u"FROM Ｔ払戻金 WHERE レースＩＤ Between [RaceFrom] And [RaceTo] And 勝式コード In (%1, %2, %3);"_s
            .arg(ShoshikiOfRensho(kUsualOverrounds[0].rensho))
            .arg(ShoshikiOfRensho(kUsualOverrounds[1].rensho))
            .arg(ShoshikiOfRensho(kUsualOverrounds[2].rensho)));
    q.Parameters(u"RaceFrom"_s) = basFunction::GetRaceIDFrom(datFrom);
    q.Parameters(u"RaceTo"_s) = basFunction::GetRaceIDTo(datTo);
    vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
      market::AddWinningRow(came[static_cast<qint32>(rs.Fields(0).Value().toInt64())],
                            rs.Fields(1).Value().toInt(), rs.Fields(2).Value().toNullableInt(),
                            rs.Fields(3).Value().toNullableInt());
    }
    rs.Close();
  }
  market::Chances chances;
  finalodds::ScanRaces(
      db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo),
      [&](const finalodds::StoredOdds& stored) {
        RaceOdds r;
        r.lngRaceID = stored.lngRaceID;
        const auto c = came.find(stored.lngRaceID);
        if (market::ReadStoredOdds(stored, c != came.end() ? &c->second : nullptr, chances, r.market))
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
  std::array<MarketKindShukei, odds::kBetKindCount>& month = PopularityMonths[MonthOf(race.lngRaceID)];
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    const unsigned bit = 1u << (k - 1);
    if ((it->ranked & bit) == 0) continue;
    Count(PopularityKinds[static_cast<size_t>(k - 1)], true, (it->favourite & bit) != 0, race, k, first);
    Count(month[static_cast<size_t>(k - 1)], true, (it->favourite & bit) != 0, race, k, first);
  }
}

void MarketTally::TallyLikelihood(const yosorun::YosoRace& race, const RaceOdds* stored) {
  std::array<LikelihoodFigures*, 2> figures = {&Likelihood, &LikelihoodMonths[MonthOf(race.lngRaceID)]};
  // Of each kind its combination that came in and the market's chance of it.
  using Read = market::MarketCame;
  std::array<std::optional<Read>, odds::kBetKindCount> read;
  for (const UsualOverround& u : kUsualOverrounds) {
    const size_t i = static_cast<size_t>(u.rensho - 1);
    read[i] =
        market::MarketChanceOfWinning(RowsOf(race), u.rensho, stored != nullptr ? &stored->market : nullptr);
    if (!read[i]) {
      for (LikelihoodFigures* f : figures) ++f->Kinds[i].LeftOut;
    }
  }
  const prediction::RacePrediction& p = race.Prediction;
  if (!p.orders) return;
  const market::OrderTable orders = OrdersOf(*p.orders);
  // The starters refunded (an absent boat has no chance to take out).
  std::array<bool, 6> refunded = RefundedBoats(race.Senshu);
  for (size_t i = 0; i < 6; ++i) refunded[i] = refunded[i] && p.starters[i];
  const bool anyRefunded = std::any_of(refunded.begin(), refunded.end(), [](bool b) { return b; });
  // The log of the prediction's chance of `boats` of a kind given that no
  // refunded boat placed.
  const auto refundsOut = [&](int rensho, double model) {
    return anyRefunded ? model - LogOf(market::ChanceWithout(orders, rensho, refunded)) : model;
  };
  for (const UsualOverround& u : kUsualOverrounds) {
    const size_t i = static_cast<size_t>(u.rensho - 1);
    if (!read[i]) continue;
    // The race's pair as the learned fit's month kept out counts it.
    market::LikelihoodPair one;
    one.Add(*read[i], market::OrderChance(orders, u.rensho, read[i]->came.boats),
            market::ChanceWithout(orders, u.rensho, refunded), anyRefunded);
    for (LikelihoodFigures* f : figures) {
      KindLikelihood& k = f->Kinds[i];
      k.Races += one.races;
      k.FromOdds += one.fromOdds;
      k.FromPayout += one.fromPayout;
      k.ModelLogSum += one.model;
      k.MarketLogSum += one.market;
      k.RefundedRaces += one.refundedRaces;
      k.ModelRefundsOutLogSum += one.modelRefundsOut;
      if (!read[i]->fromOdds) continue;
      k.OddsModelLogSum += one.model;
      k.OddsModelRefundsOutLogSum += one.modelRefundsOut;
      k.OddsMarketLogSum += one.market;
    }
  }
  // ３連単 split at its winner, the market's first place by the 単勝 pool.
  const std::optional<Read>& order = read[odds::kSanrentan - 1];
  const std::optional<Read>& win = read[odds::kTansho - 1];
  if (!order || !win || win->came.boats[0] != order->came.boats[0]) return;
  const double modelFirst = LogOf(market::OrderChance(orders, odds::kTansho, order->came.boats));
  const double modelOrder = LogOf(market::OrderChance(orders, odds::kSanrentan, order->came.boats));
  const double marketFirst = LogOf(win->market);
  const double marketOrder = LogOf(order->market);
  const double firstOut = refundsOut(odds::kTansho, modelFirst);
  const double orderOut = refundsOut(odds::kSanrentan, modelOrder);
  for (LikelihoodFigures* f : figures) {
    KindLikelihood& k = f->Kinds[odds::kSanrentan - 1];
    ++k.SplitRaces;
    k.ModelFirstSum += modelFirst;
    k.ModelAfterSum += modelOrder - modelFirst;
    k.ModelFirstRefundsOutSum += firstOut;
    k.ModelAfterRefundsOutSum += orderOut - firstOut;
    k.MarketFirstSum += marketFirst;
    k.MarketAfterSum += marketOrder - marketFirst;
  }
}

void MarketTally::TallyRace(const yosorun::YosoRace& race) {
  TallyPopularity(race);
  const auto it = std::lower_bound(races_.begin(), races_.end(), race.lngRaceID,
                                   [](const RaceOdds& r, qint32 id) { return r.lngRaceID < id; });
  const bool found = it != races_.end() && it->lngRaceID == race.lngRaceID;
  TallyLikelihood(race, found ? &*it : nullptr);
  if (!found) return;
  const market::StoredMarket& r = it->market;
  ++OddsRaces;

  const int winner = WinnerIndex(race);
  if (r.held.has(odds::kTansho) && winner >= 0 && !(r.win[static_cast<size_t>(winner)] > 0)) {
    // The winner's odds are none or 0.0 (特払い): the market gave no chance
    // to read; the race stays out of both figures.
    ++WinRacesLeftOut;
  } else if (r.held.has(odds::kTansho) && winner >= 0) {
    ++WinRaces;
    MarketLogSum += LogOf(r.win[static_cast<size_t>(winner)]);
    const basYosoCommon::NullDouble& p = race.Senshu[static_cast<size_t>(winner)].Kakuritsu1;
    if (p.hasValue()) {
      ++ModeWinRaces;
      ModeLogSum += LogOf(p.value());
      MarketBesideModeLogSum += LogOf(r.win[static_cast<size_t>(winner)]);
    }
  }

  const int first = FirstBoat(race);
  const std::array<bool, 6> refunded = RefundedBoats(race.Senshu);
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    if (!r.held.has(k)) continue;
    // A favourite with a boat paid back was no bet either.
    const market::FavouriteBet favourite = market::StoredFavourite(r, k, RowsOf(race), refunded);
    Count(Kinds[i], favourite.bet, favourite.came, race, k, first);
  }
}

vt::Nullable<double> MarketTally::MarketLogLikelihood() const { return Mean(MarketLogSum, WinRaces); }
vt::Nullable<double> MarketTally::ModeLogLikelihood() const { return Mean(ModeLogSum, ModeWinRaces); }
vt::Nullable<double> MarketTally::MarketLogLikelihoodBesideMode() const {
  return Mean(MarketBesideModeLogSum, ModeWinRaces);
}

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
