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

// The log of a chance, kept finite for a winner the prediction gave
// nothing.
double LogOf(double p) { return std::log(std::max(1e-12, p)); }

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

// Whether a combination of a kind has a boat whose tickets are paid back.
bool PaidBack(int intRensho, int kumiban, const std::array<bool, 6>& refunded) {
  int count = 0;
  const std::array<int, 3> boats = intRensho >= odds::kTansho
                                       ? std::array<int, 3>{kumiban, 0, 0}
                                       : odds::KumibanBoats(static_cast<qint16>(kumiban), &count);
  return std::any_of(boats.begin(), boats.end(),
                     [&refunded](int b) { return b >= 1 && b <= 6 && refunded[static_cast<size_t>(b - 1)]; });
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
  if (!blnFavourite || mine == 0) {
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

// A kind's one winning combination and its payout by the race's payout
// rows; null when the kind has none (不成立, a missing row), several (a
// dead heat), or a refund (特払い: no combination, or 70 yen).
struct Came {
  qint16 kumiban = 0;
  std::array<int, 3> boats{};  // 0..5, first place first
  qint64 payout = 0;
};
std::optional<Came> OneWinning(const yosorun::YosoRace& race, int intRensho) {
  const odds::BetKind& kind = odds::BetKindOf(intRensho);
  std::optional<Came> came;
  for (const yosorun::PayoutRow* p = race.payoutBegin; p != race.payoutEnd; ++p) {
    if (p->intShoshiki != kind.shoshiki) continue;
    if (came || p->lngKumiban <= 0 || p->lngPayout < 100) return std::nullopt;
    came = Came{static_cast<qint16>(p->lngKumiban), {}, p->lngPayout};
  }
  if (!came) return std::nullopt;
  int count = 0;
  const std::array<int, 3> boats = odds::KumibanBoats(came->kumiban, &count);
  if (count != kind.boats) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    if (boats[static_cast<size_t>(i)] < 1 || boats[static_cast<size_t>(i)] > 6) return std::nullopt;
    for (int j = 0; j < i; ++j) {
      if (boats[static_cast<size_t>(i)] == boats[static_cast<size_t>(j)]) return std::nullopt;
    }
    came->boats[static_cast<size_t>(i)] = boats[static_cast<size_t>(i)] - 1;
  }
  return came;
}

// The prediction's chance of a finishing order of 単勝, ２連単 or ３連単
// (null: 0).
double ModelChance(const prediction::OrderChances& o, int intRensho, const std::array<int, 3>& b) {
  const auto of = [](const basYosoCommon::NullDouble& p) { return p.hasValue() ? p.value() : 0.0; };
  const auto i = [&b](int n) { return static_cast<size_t>(b[static_cast<size_t>(n)]); };
  switch (intRensho) {
    case odds::kTansho: return of(o.win[i(0)]);
    case odds::kNirentan: return of(o.exacta[i(0)][i(1)]);
    case odds::kSanrentan: return of(o.trifecta[i(0)][i(1)][i(2)]);
    default: return 0;
  }
}

// The prediction's chance of the kind's combinations (its win, exacta or
// trifecta chances) without a boat of `out`: 1 when none is out.
double ChanceWithout(const prediction::OrderChances& o, int intRensho, const std::array<bool, 6>& out) {
  if (std::none_of(out.begin(), out.end(), [](bool b) { return b; })) return 1;
  const auto of = [](const basYosoCommon::NullDouble& p) { return p.hasValue() ? p.value() : 0.0; };
  const int places = odds::BetKindOf(intRensho).boats;
  double sum = 0;
  for (size_t a = 0; a < 6; ++a) {
    if (out[a]) continue;
    if (places == 1) {
      sum += of(o.win[a]);
      continue;
    }
    for (size_t b = 0; b < 6; ++b) {
      if (b == a || out[b]) continue;
      if (places == 2) {
        sum += of(o.exacta[a][b]);
        continue;
      }
      for (size_t c = 0; c < 6; ++c) {
        if (c != a && c != b && !out[c]) sum += of(o.trifecta[a][b][c]);
      }
    }
  }
  return sum;
}

// The entry of a combination in its kind's table order; -1 for none.
int EntryOf(int intRensho, qint16 kumiban) {
  const int n = odds::BetKindOf(intRensho).combinations;
  for (int i = 0; i < n; ++i) {
    if (market::KumibanAt(intRensho, static_cast<size_t>(i)) == kumiban) return i;
  }
  return -1;
}

}  // namespace

double OverroundOf(int intRensho) {
  for (const UsualOverround& u : kUsualOverrounds) {
    if (u.rensho == intRensho) return u.overround;
  }
  return 0;
}

double ChanceFromPayout(int intRensho, qint64 lngPayout) {
  const double overround = OverroundOf(intRensho);
  if (!(overround > 0) || lngPayout < 100) return 0;
  return 100.0 / (static_cast<double>(lngPayout) * overround);
}

vt::Nullable<double> MarketTally::MeanOf(double sum, qint32 races) { return Mean(sum, races); }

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

std::array<bool, 6> RefundedBoats(const basYosoCommon::YosoSenshuArray& senshu) {
  std::array<bool, 6> back{};
  for (size_t i = 0; i < 6; ++i) {
    const int c = senshu[i].Chakujun.valueOr(0);
    back[i] = senshu[i].Ketsujo || c == 0 || c >= 13;
  }
  return back;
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
  // race (-1: several, or a refund); the stored odds give the market's
  // chance of it.
  std::unordered_map<qint32, std::array<qint16, odds::kBetKindCount>> came;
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
      const odds::BetKind* kind = odds::FindBetKindOfShoshiki(rs.Fields(1).Value().toInt());
      if (kind == nullptr) continue;
      qint16& k =
          came[static_cast<qint32>(rs.Fields(0).Value().toInt64())][static_cast<size_t>(kind->rensho - 1)];
      const vt::Nullable<int> kumiban = rs.Fields(2).Value().toNullableInt();
      const vt::Nullable<int> yen = rs.Fields(3).Value().toNullableInt();
      const bool one =
          k == 0 && kumiban.hasValue() && kumiban.value() > 0 && yen.hasValue() && yen.value() >= 100;
      k = one ? static_cast<qint16>(kumiban.value()) : qint16{-1};
    }
    rs.Close();
  }
  market::Chances chances;
  finalodds::ScanRaces(db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo),
                       [&](const finalodds::StoredOdds& stored) {
                         if (stored.blnNoOdds) return;
                         RaceOdds r;
                         r.lngRaceID = stored.lngRaceID;
                         market::MarketChances(stored.tables, chances);
                         r.held = stored.blnHeld;
                         stored.blnHeld.forEach([&](int k) {
                           const int f = market::FavouriteIndex(stored.tables, k);
                           if (f >= 0)
                             r.favourite[static_cast<size_t>(k - 1)] =
                                 market::KumibanAt(k, static_cast<size_t>(f));
                         });
                         if (const auto c = came.find(stored.lngRaceID); c != came.end()) {
                           for (const UsualOverround& u : kUsualOverrounds) {
                             const size_t i = static_cast<size_t>(u.rensho - 1);
                             const int entry = c->second[i] > 0 ? EntryOf(u.rensho, c->second[i]) : -1;
                             if (!r.held.has(u.rensho) || !chances.blnKnown.has(u.rensho) || entry < 0)
                               continue;
                             r.came[i] = c->second[i];
                             r.cameChance[i] = chances.Table(u.rensho)[static_cast<size_t>(entry)];
                           }
                         }
                         if (r.held.has(odds::kTansho) && chances.blnKnown.has(odds::kTansho)) {
                           std::copy(chances.Tansho.begin(), chances.Tansho.end(), r.win.begin());
                         } else {
                           r.held.set(odds::kTansho, false);
                         }
                         if (!r.held.any()) return;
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
  struct Read {
    Came came;
    double market = 0;
    bool fromOdds = false;
  };
  std::array<std::optional<Read>, odds::kBetKindCount> read;
  for (const UsualOverround& u : kUsualOverrounds) {
    const size_t i = static_cast<size_t>(u.rensho - 1);
    const std::optional<Came> came = OneWinning(race, u.rensho);
    if (!came) {
      for (LikelihoodFigures* f : figures) ++f->Kinds[i].LeftOut;
      continue;
    }
    read[i] = Read{*came, ChanceFromPayout(u.rensho, came->payout), false};
    if (stored != nullptr && stored->came[i] == came->kumiban && stored->cameChance[i] > 0)
      read[i] = Read{*came, stored->cameChance[i], true};
  }
  const prediction::RacePrediction& p = race.Prediction;
  if (!p.orders) return;
  // The starters refunded (an absent boat has no chance to take out).
  std::array<bool, 6> refunded = RefundedBoats(race.Senshu);
  for (size_t i = 0; i < 6; ++i) refunded[i] = refunded[i] && p.starters[i];
  const bool anyRefunded = std::any_of(refunded.begin(), refunded.end(), [](bool b) { return b; });
  // The log of the prediction's chance of `boats` of a kind given that no
  // refunded boat placed.
  const auto refundsOut = [&](int rensho, double model) {
    return anyRefunded ? model - LogOf(ChanceWithout(*p.orders, rensho, refunded)) : model;
  };
  for (const UsualOverround& u : kUsualOverrounds) {
    const size_t i = static_cast<size_t>(u.rensho - 1);
    if (!read[i]) continue;
    const double model = LogOf(ModelChance(*p.orders, u.rensho, read[i]->came.boats));
    const double market = LogOf(read[i]->market);
    const double modelOut = refundsOut(u.rensho, model);
    for (LikelihoodFigures* f : figures) {
      KindLikelihood& k = f->Kinds[i];
      ++k.Races;
      ++(read[i]->fromOdds ? k.FromOdds : k.FromPayout);
      k.ModelLogSum += model;
      k.MarketLogSum += market;
      if (anyRefunded) ++k.RefundedRaces;
      k.ModelRefundsOutLogSum += modelOut;
      if (!read[i]->fromOdds) continue;
      k.OddsModelLogSum += model;
      k.OddsModelRefundsOutLogSum += modelOut;
      k.OddsMarketLogSum += market;
    }
  }
  // ３連単 split at its winner, the market's first place by the 単勝 pool.
  const std::optional<Read>& order = read[odds::kSanrentan - 1];
  const std::optional<Read>& win = read[odds::kTansho - 1];
  if (!order || !win || win->came.boats[0] != order->came.boats[0]) return;
  const double modelFirst = LogOf(ModelChance(*p.orders, odds::kTansho, order->came.boats));
  const double modelOrder = LogOf(ModelChance(*p.orders, odds::kSanrentan, order->came.boats));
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
  const RaceOdds& r = *it;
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
  qint64 payout = 0;
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    if (!r.held.has(k)) continue;
    // A favourite with a boat paid back was no bet either.
    Count(Kinds[i], r.favourite[i] != 0 && !PaidBack(k, r.favourite[i], refunded),
          r.favourite[i] != 0 && race.FindPayout(ShoshikiOfRensho(k), r.favourite[i], payout), race, k,
          first);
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
