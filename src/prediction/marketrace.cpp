/*
 * Turns a race's payout rows and stored final odds into the market's chance of the combination
 * that came in, and a prediction's order chances into sums to set beside it. AddWinningRow gathers
 * the winners, ReadStoredOdds looks up their chances in the odds, and MarketChanceOfWinning uses
 * such a chance only if OneWinning finds the same combination in the rows, else it reads the
 * payout. The functions keep nothing between calls, so all of a race's rows must go through
 * AddWinningRow before ReadStoredOdds runs.
 */
#include "prediction/marketrace.h"

#include <algorithm>
#include <cmath>

namespace market {

double OverroundOf(int intRensho) {
  for (const UsualOverround& u : kUsualOverrounds) {
    if (u.rensho == intRensho) return u.overround;
  }
  return 0;
}

// For 単勝 at 250 yen this gives 100 / (250 × 1.36), about 0.294. The overround test also keeps the
// division from a zero divisor.
double ChanceFromPayout(int intRensho, qint64 lngPayout) {
  const double overround = OverroundOf(intRensho);
  if (!(overround > 0) || lngPayout < 100) return 0;
  return 100.0 / (static_cast<double>(lngPayout) * overround);
}

int ShoshikiOfRensho(int intRensho) {
  const odds::BetKind* kind = odds::FindBetKind(intRensho);
  return kind != nullptr ? kind->shoshiki : 0;
}

// The floor of 1e-12 limits one race to about -27.6, so a single miss cannot turn a sum into minus
// infinity.
double LogOf(double p) { return std::log(std::max(1e-12, p)); }

std::array<bool, 6> RefundedBoats(const basYosoCommon::YosoSenshuArray& senshu) {
  std::array<bool, 6> back{};
  for (size_t i = 0; i < 6; ++i) {
    // A null finish code becomes 0 and so counts as refunded.
    const int c = senshu[i].Chakujun.valueOr(0);
    back[i] = senshu[i].Ketsujo || c == 0 || c >= 13;
  }
  return back;
}

bool PaidBack(int intRensho, int kumiban, const std::array<bool, 6>& refunded) {
  int count = 0;
  // From 単勝 on, the combination is the boat number itself; the unused places stay 0 and the range
  // test below passes over them.
  const std::array<int, 3> boats = intRensho >= odds::kTansho
                                       ? std::array<int, 3>{kumiban, 0, 0}
                                       : odds::KumibanBoats(static_cast<qint16>(kumiban), &count);
  return std::any_of(boats.begin(), boats.end(),
                     [&refunded](int b) { return b >= 1 && b <= 6 && refunded[static_cast<size_t>(b - 1)]; });
}

bool Pays(std::span<const PayoutRow> rows, int intShoshiki, int kumiban) {
  return std::any_of(rows.begin(), rows.end(), [&](const PayoutRow& p) {
    return p.intShoshiki == intShoshiki && p.lngKumiban == kumiban;
  });
}

std::optional<Came> OneWinning(std::span<const PayoutRow> rows, int intRensho) {
  const odds::BetKind& kind = odds::BetKindOf(intRensho);
  std::optional<Came> came;
  for (const PayoutRow& p : rows) {
    if (p.intShoshiki != kind.shoshiki) continue;
    // A second row of the kind ends the search even if the first was good, so a dead heat never
    // yields whichever row came first.
    if (came || p.lngKumiban <= 0 || p.lngPayout < 100) return std::nullopt;
    came = Came{static_cast<qint16>(p.lngKumiban), {}, p.lngPayout};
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
    // Boat numbers 1..6 become indices 0..5. Places beyond the kind's count keep 0, which is also
    // the first boat's index, so read only as many as the kind has.
    came->boats[static_cast<size_t>(i)] = boats[static_cast<size_t>(i)] - 1;
  }
  return came;
}

void AddWinningRow(KindCombinations& came, int intShoshiki, const vt::Nullable<int>& kumiban,
                   const vt::Nullable<int>& yen) {
  const odds::BetKind* kind = odds::FindBetKindOfShoshiki(intShoshiki);
  if (kind == nullptr) return;
  // Each slot must start the race at 0. The first good row stores its combination; a second row or
  // a refund makes it -1, and since only 0 accepts a combination, it then stays -1.
  qint16& k = came[static_cast<size_t>(kind->rensho - 1)];
  const bool one =
      k == 0 && kumiban.hasValue() && kumiban.value() > 0 && yen.hasValue() && yen.value() >= 100;
  k = one ? static_cast<qint16>(kumiban.value()) : qint16{-1};
}

namespace {

// The entry of a combination in its kind's table order; -1 for none.
int EntryOf(int intRensho, qint16 kumiban) {
  const int n = odds::BetKindOf(intRensho).combinations;
  for (int i = 0; i < n; ++i) {
    if (KumibanAt(intRensho, static_cast<size_t>(i)) == kumiban) return i;
  }
  return -1;
}

}  // namespace

bool ReadStoredOdds(const finalodds::StoredOdds& stored, const KindCombinations* came, Chances& chances,
                    StoredMarket& out) {
  // This return leaves `out` as it was, so the caller must not read it after false.
  if (stored.blnNoOdds) return false;
  out = StoredMarket{};
  MarketChances(stored.tables, chances);
  out.held = stored.blnHeld;
  stored.blnHeld.forEach([&](int k) {
    // FavouriteIndex gives a table position; it is stored as a combination so that it can be
    // compared with payout rows.
    const int f = FavouriteIndex(stored.tables, k);
    if (f >= 0) out.favourite[static_cast<size_t>(k - 1)] = KumibanAt(k, static_cast<size_t>(f));
  });
  if (came != nullptr) {
    for (const UsualOverround& u : kUsualOverrounds) {
      const size_t i = static_cast<size_t>(u.rensho - 1);
      // Both 0 (no row) and -1 (several rows or a refund) are left without a chance.
      const int entry = (*came)[i] > 0 ? EntryOf(u.rensho, (*came)[i]) : -1;
      if (!out.held.has(u.rensho) || !chances.blnKnown.has(u.rensho) || entry < 0) continue;
      out.came[i] = (*came)[i];
      out.cameChance[i] = chances.Table(u.rensho)[static_cast<size_t>(entry)];
    }
  }
  if (out.held.has(odds::kTansho) && chances.blnKnown.has(odds::kTansho)) {
    std::copy(chances.Tansho.begin(), chances.Tansho.end(), out.win.begin());
  } else {
    // Dropping 単勝 here keeps the all-zero `win` from passing for real chances, and can make the
    // result below false.
    out.held.set(odds::kTansho, false);
  }
  return out.held.any();
}

// The kind must be 1..7, as it indexes the array unchecked. `came` is worked out apart from `bet`,
// so test `bet` first.
FavouriteBet StoredFavourite(const StoredMarket& stored, int intRensho, std::span<const PayoutRow> rows,
                             const std::array<bool, 6>& refunded) {
  const qint16 f = stored.favourite[static_cast<size_t>(intRensho - 1)];
  if (f == 0) return {};
  return {!PaidBack(intRensho, f, refunded), Pays(rows, ShoshikiOfRensho(intRensho), f)};
}

std::optional<MarketCame> MarketChanceOfWinning(std::span<const PayoutRow> rows, int intRensho,
                                                const StoredMarket* stored) {
  const std::optional<Came> came = OneWinning(rows, intRensho);
  if (!came) return std::nullopt;
  const size_t i = static_cast<size_t>(intRensho - 1);
  // An unset `came` is 0 or less and cannot match, as OneWinning gives only combinations above 0.
  if (stored != nullptr && stored->came[i] == came->kumiban && stored->cameChance[i] > 0)
    return MarketCame{*came, stored->cameChance[i], true};
  // For a kind without a usual overround the chance here is 0, though a result is still returned.
  return MarketCame{*came, ChanceFromPayout(intRensho, came->payout), false};
}

double OrderChance(const OrderTable& o, int intRensho, const std::array<int, 3>& b) {
  const auto i = [&b](int n) { return static_cast<size_t>(b[static_cast<size_t>(n)]); };
  switch (intRensho) {
    case odds::kTansho: return o.win[i(0)];
    case odds::kNirentan: return o.exacta[i(0)][i(1)];
    case odds::kSanrentan: return o.trifecta[i(0)][i(1)][i(2)];
    default: return 0;
  }
}

double ChanceWithout(const OrderTable& o, int intRensho, const std::array<bool, 6>& out) {
  // Exactly 1, not the table's sum, so orders left unscored do not alter a race without refunds.
  if (std::none_of(out.begin(), out.end(), [](bool b) { return b; })) return 1;
  const int places = odds::BetKindOf(intRensho).boats;
  double sum = 0;
  for (size_t a = 0; a < 6; ++a) {
    if (out[a]) continue;
    if (places == 1) {
      sum += o.win[a];
      continue;
    }
    for (size_t b = 0; b < 6; ++b) {
      if (b == a || out[b]) continue;
      if (places == 2) {
        sum += o.exacta[a][b];
        continue;
      }
      for (size_t c = 0; c < 6; ++c) {
        if (c != a && c != b && !out[c]) sum += o.trifecta[a][b][c];
      }
    }
  }
  return sum;
}

void LikelihoodPair::Add(const MarketCame& read, double modelChance, double chanceWithout, bool anyRefunded) {
  const double m = LogOf(modelChance);
  ++races;
  ++(read.fromOdds ? fromOdds : fromPayout);
  if (anyRefunded) ++refundedRaces;
  model += m;
  // Subtracting logs divides the chances: 0.18 with 0.9 left for the orders without refunded boats
  // counts as 0.2.
  modelRefundsOut += anyRefunded ? m - LogOf(chanceWithout) : m;
  market += LogOf(read.market);
}

}  // namespace market
