#include "prediction/market.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"

namespace market {

namespace {

// The combinations of every kind in table order.
const odds::OddsTables& Order() {
  static const odds::OddsTables tables = [] {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    return t;
  }();
  return tables;
}

// The entry of a combination in table order, -1 for none: kind k - 1, then
// the combination (at most 654).
int IndexOf(int k, qint16 kumiban) {
  static const auto index = [] {
    std::array<std::array<qint16, 700>, odds::kBetKindCount> t{};
    for (auto& row : t) row.fill(-1);
    for (int kind = 1; kind <= odds::kBetKindCount; ++kind) {
      const std::span<const odds::OddsData> order = Order().Table(kind);
      for (size_t i = 0; i < order.size(); ++i)
        t[static_cast<size_t>(kind - 1)][static_cast<size_t>(order[i].Kumiban)] = static_cast<qint16>(i);
    }
    return t;
  }();
  if (k < 1 || k > odds::kBetKindCount || kumiban < 0 || kumiban >= 700) return -1;
  return index[static_cast<size_t>(k - 1)][static_cast<size_t>(kumiban)];
}

double Of(const vt::Nullable<double>& p) { return p.hasValue() ? p.value() : 0.0; }

// The boats (index 0..5; 0 where the combination has fewer) of every entry
// of every kind in table order, worked out once.
struct EntryBoats {
  size_t a = 0, b = 0, c = 0;
};
const std::array<std::vector<EntryBoats>, odds::kBetKindCount>& TableBoats() {
  static const auto boats = [] {
    std::array<std::vector<EntryBoats>, odds::kBetKindCount> out;
    for (int k = 1; k <= odds::kBetKindCount; ++k) {
      for (const odds::OddsData& d : Order().Table(k)) {
        int count = 0;
        const std::array<int, 3> x = odds::KumibanBoats(d.Kumiban, &count);
        out[static_cast<size_t>(k - 1)].push_back({static_cast<size_t>(x[0] - 1),
                                                   count > 1 ? static_cast<size_t>(x[1] - 1) : 0,
                                                   count > 2 ? static_cast<size_t>(x[2] - 1) : 0});
      }
    }
    return out;
  }();
  return boats;
}

// The odds of an entry when they are above 0, else 0.
double PositiveOdds(const odds::OddsData& d) {
  return d.Odds.hasValue() && d.Odds.value() > 0 ? d.Odds.value() : 0.0;
}

}  // namespace

int WinningCombinations(int intRensho) {
  if (intRensho == odds::kKakurenfuku) return 3;
  if (intRensho == odds::kFukusho) return 2;
  return 1;
}

std::span<double> Chances::Table(int intRensho) {
  switch (intRensho) {
    case odds::kNirentan: return Nirentan;
    case odds::kNirenfuku: return Nirenfuku;
    case odds::kKakurenfuku: return Kakurenfuku;
    case odds::kSanrentan: return Sanrentan;
    case odds::kSanrenfuku: return Sanrenfuku;
    case odds::kTansho: return Tansho;
    case odds::kFukusho: return Fukusho;
    default: return {};
  }
}

std::span<const double> Chances::Table(int intRensho) const {
  return const_cast<Chances*>(this)->Table(intRensho);
}

void MarketChances(const odds::OddsTables& tables, Chances& out) {
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    const std::span<double> chances = out.Table(k);
    const std::span<const odds::OddsData> table = tables.Table(k);
    // Entries are matched by combination: a table sorted by popularity is
    // read as well as one in table order.
    std::fill(chances.begin(), chances.end(), 0.0);
    double sum = 0;
    for (const odds::OddsData& d : table) {
      const double o = PositiveOdds(d);
      if (o > 0) sum += 1.0 / o;
    }
    out.blnKnown.set(k, sum > 0);
    if (!(sum > 0)) continue;
    const double scale = WinningCombinations(k) / sum;
    for (const odds::OddsData& d : table) {
      const double o = PositiveOdds(d);
      if (!(o > 0)) continue;
      const int i = IndexOf(k, d.Kumiban);
      if (i >= 0) chances[static_cast<size_t>(i)] = scale / o;
    }
  }
}

void ChancesFromOrders(const basYosoDefault::SanrentanTable& s, const basYosoDefault::NirentanTable& n,
                       Chances& out) {
  bool knownS = false, knownN = false;
  for (size_t a = 0; a < 6; ++a) {
    for (size_t b = 0; b < 6; ++b) {
      if (b == a) continue;
      if (n[a][b].hasValue()) knownN = true;
      for (size_t c = 0; c < 6; ++c) {
        if (c != a && c != b && s[a][b][c].hasValue()) knownS = true;
      }
    }
  }
  // The chance that the boats of a set of three finish first to third in any
  // order.
  auto anyOrder = [&s](size_t a, size_t b, size_t c) {
    return Of(s[a][b][c]) + Of(s[a][c][b]) + Of(s[b][a][c]) + Of(s[b][c][a]) + Of(s[c][a][b]) +
           Of(s[c][b][a]);
  };
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    const std::span<double> chances = out.Table(k);
    const std::vector<EntryBoats>& order = TableBoats()[static_cast<size_t>(k - 1)];
    const bool fromN =
        k == odds::kNirentan || k == odds::kNirenfuku || k == odds::kTansho || k == odds::kFukusho;
    out.blnKnown.set(k, fromN ? knownN : knownS);
    for (size_t i = 0; i < order.size(); ++i) {
      const size_t a = order[i].a, b = order[i].b, c = order[i].c;
      double p = 0;
      switch (k) {
        case odds::kSanrentan: p = Of(s[a][b][c]); break;
        case odds::kSanrenfuku: p = anyOrder(a, b, c); break;
        case odds::kNirentan: p = Of(n[a][b]); break;
        case odds::kNirenfuku: p = Of(n[a][b]) + Of(n[b][a]); break;
        case odds::kKakurenfuku:
          for (size_t x = 0; x < 6; ++x) {
            if (x != a && x != b) p += anyOrder(a, b, x);
          }
          break;
        case odds::kTansho:
          for (size_t x = 0; x < 6; ++x) {
            if (x != a) p += Of(n[a][x]);
          }
          break;
        case odds::kFukusho:
          for (size_t x = 0; x < 6; ++x) {
            if (x != a) p += Of(n[a][x]) + Of(n[x][a]);
          }
          break;
        default: break;
      }
      chances[i] = p;
    }
  }
}

vt::Nullable<double> Value(const Chances& chances, int intRensho, const odds::OddsData& entry) {
  if (!chances.blnKnown.has(intRensho)) return vt::null;
  const double o = PositiveOdds(entry);
  const int i = IndexOf(intRensho, entry.Kumiban);
  if (!(o > 0) || i < 0) return vt::null;
  return chances.Table(intRensho)[static_cast<size_t>(i)] * o;
}

double ShownValue(double dblValue) {
  return vt::Decimal::FromDouble(dblValue).rounded(2, vt::Decimal::Rounding::HalfAwayFromZero).toDouble();
}

bool ReachesThreshold(double dblValue, double dblThreshold) {
  if (!std::isfinite(dblValue)) return false;
  // The value shown is within half a hundredth of the value: one further
  // than a hundredth from the threshold is on its side either way, without
  // the decimal rounding (the board and the run value every ticket of a
  // race, most of them far from the threshold).
  // A value of 0 or more is shown as 0 or more: a threshold of 0 (every
  // ticket valued) is reached by each.
  if (dblThreshold <= 0 && dblValue >= 0) return true;
  if (std::isfinite(dblThreshold) && std::abs(dblValue) < 1e9 && std::abs(dblThreshold) < 1e9) {
    if (dblValue - dblThreshold > 0.01) return true;
    if (dblThreshold - dblValue > 0.01) return false;
  }
  return ShownValue(dblValue) >= dblThreshold;
}

bool ReachesThreshold(const vt::Nullable<double>& value, double dblThreshold) {
  return value.hasValue() && ReachesThreshold(value.value(), dblThreshold);
}

qint16 KumibanAt(int intRensho, size_t index) {
  const std::span<const odds::OddsData> order = Order().Table(intRensho);
  return index < order.size() ? order[index].Kumiban : 0;
}

int FavouriteIndex(const odds::OddsTables& tables, int intRensho) {
  int best = -1;
  double bestOdds = 0;
  for (const odds::OddsData& d : tables.Table(intRensho)) {
    const double o = PositiveOdds(d);
    const int i = IndexOf(intRensho, d.Kumiban);
    if (i < 0 || !(o > 0)) continue;
    if (best < 0 || o < bestOdds || (o == bestOdds && i < best)) {
      best = i;
      bestOdds = o;
    }
  }
  return best;
}

}  // namespace market
