/*
 * Looks up bet kinds by number, ticket code, page or typed name, and lays out, ranks and sorts the
 * odds table of each kind. InitOddsTable numbers the entries in ascending combination order, and
 * the page reader finds an entry by its place in that order. SortOddsByNinki breaks the order, so
 * SortOddsByKumiban has to run before entries are addressed by place again. Ranking and sorting
 * work on spans from OddsTables::Table, so they change the tables themselves.
 */
#include "data/oddstables.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace odds {

namespace {

// Kinds that share a page stand in the order their blocks are read, so a failure in the second
// block leaves the first one stored.
constexpr std::array<int, kBetKindCount> kPageOrder = {kSanrentan,   kSanrenfuku, kNirentan, kNirenfuku,
                                                       kKakurenfuku, kTansho,     kFukusho};

}  // namespace

// The kind number less 1 is the index, so kBetKinds must stay in kind number order. Any other
// number gives null.
const BetKind* FindBetKind(int intRensho) {
  return intRensho >= 1 && intRensho <= kBetKindCount ? &kBetKinds[static_cast<size_t>(intRensho - 1)]
                                                      : nullptr;
}

const BetKind* FindBetKindOfShoshiki(int intShoshiki) {
  for (const BetKind& k : kBetKinds) {
    if (k.shoshiki == intShoshiki) return &k;
  }
  return nullptr;
}

const std::array<int, kBetKindCount>& BetKindsInPageOrder() { return kPageOrder; }

// An unknown page gives an empty list, which ReadOddsTable reports as unreadable.
std::vector<int> BetKindsOfPage(int intPage) {
  std::vector<int> out;
  for (int r : kPageOrder) {
    if (BetKindOf(r).page == intPage) out.push_back(r);
  }
  return out;
}

QString BetKindName(int intRensho) {
  const BetKind* k = FindBetKind(intRensho);
  return k != nullptr ? QString::fromUtf16(k->name) : QString();
}

QString BetKindWideName(int intRensho) {
  const BetKind* k = FindBetKind(intRensho);
  return k != nullptr ? QString::fromUtf16(k->wideName) : QString();
}

// Returns the kinds as a bit set, so order and repeats in the list are lost. One bad part refuses
// the whole list; strError may be null and is written only on refusal.
std::optional<unsigned> ParseBetKindList(const QString& strList, QString* strError) {
  const auto refuse = [strError](const QString& why) {
    if (strError != nullptr) *strError = why;
    return std::nullopt;
  };
  if (strList.trimmed().isEmpty()) return refuse(u"no bet kind given ("_s + BetKindListHelp() + u')');
  static const QRegularExpression separator(u"[,、，]"_s);
  unsigned kinds = 0;
  for (const QString& part : strList.split(separator)) {
    const QString word = part.trimmed();
    if (word.isEmpty()) return refuse(u"an empty part in '"_s + strList + u"' (one kind between commas)"_s);
    // Full-width digits as the site and a Japanese keyboard write them.
    const QString name = word.normalized(QString::NormalizationForm_KC);
    // The typed word is normalized but k.name is not, so a name in the table must already be in
    // the normalized form (３ becomes 3) to match.
    const auto kind = std::find_if(kBetKinds.begin(), kBetKinds.end(),
                                   [&name](const BetKind& k) { return name == QStringView(k.name); });
    if (kind == kBetKinds.end())
      return refuse(u"'"_s + word + u"' is not a bet kind ("_s + BetKindListHelp() + u')');
    kinds |= BetKindBit(kind->rensho);
  }
  return kinds;
}

QString BetKindListHelp() {
  QStringList names;
  for (int r : kPageOrder) names << BetKindName(r);
  return names.join(u", "_s);
}

std::span<OddsData> OddsTables::Table(int intRensho) {
  switch (intRensho) {
    case kNirentan: return Odds2Tan;
    case kNirenfuku: return Odds2Fuku;
    case kKakurenfuku: return OddsWide;
    case kSanrentan: return Odds3Tan;
    case kSanrenfuku: return Odds3Fuku;
    case kTansho: return OddsTansho;
    case kFukusho: return OddsFukusho;
    // An empty span makes loops over an unknown kind do nothing.
    default: return {};
  }
}

std::span<const OddsData> OddsTables::Table(int intRensho) const {
  // The cast is sound because the other overload only forms a span and writes nothing.
  return const_cast<OddsTables*>(this)->Table(intRensho);
}

void InitOddsTable(OddsTables& tables) {
  for (int k = kNirentan; k <= kFukusho; ++k) {
    for (OddsData& d : tables.Table(k)) d = OddsData();
  }
  size_t i2t = 0, i2f = 0, i3t = 0, i3f = 0;
  for (int a = 1; a <= 6; ++a) {
    tables.OddsTansho[static_cast<size_t>(a - 1)].Kumiban = static_cast<qint16>(a);
    tables.OddsFukusho[static_cast<size_t>(a - 1)].Kumiban = static_cast<qint16>(a);
    for (int b = 1; b <= 6; ++b) {
      if (b == a) continue;
      tables.Odds2Tan[i2t++].Kumiban = static_cast<qint16>(a * 10 + b);
      if (b > a) {
        // Both tables hold the same 15 pairs, so they share one index, which advances only after
        // the second write.
        tables.OddsWide[i2f].Kumiban = static_cast<qint16>(a * 10 + b);
        tables.Odds2Fuku[i2f++].Kumiban = static_cast<qint16>(a * 10 + b);
      }
      for (int c = 1; c <= 6; ++c) {
        if (c == a || c == b) continue;
        // Boats ascend in each loop, so the numbers do too: 123 is entry 1 and 213 is entry 21,
        // the first after the 20 that begin with boat 1.
        tables.Odds3Tan[i3t++].Kumiban = static_cast<qint16>(a * 100 + b * 10 + c);
        if (a < b && b < c) tables.Odds3Fuku[i3f++].Kumiban = static_cast<qint16>(a * 100 + b * 10 + c);
      }
    }
  }
}

// Splits by size: 213 gives 2, 1, 3 and count 3; 45 gives 4, 5, 0 and count 2; zero or less gives
// count 0.
std::array<int, 3> KumibanBoats(qint16 intKumiban, int* count) {
  std::array<int, 3> boats{};
  int n = 0;
  if (intKumiban >= 100) {
    boats = {intKumiban / 100, intKumiban / 10 % 10, intKumiban % 10};
    n = 3;
  } else if (intKumiban >= 10) {
    boats = {intKumiban / 10, intKumiban % 10, 0};
    n = 2;
  } else if (intKumiban > 0) {
    boats = {intKumiban, 0, 0};
    n = 1;
  }
  if (count != nullptr) *count = n;
  return boats;
}

bool KumibanHas(qint16 intKumiban, int intTeiban) {
  int n = 0;
  const std::array<int, 3> boats = KumibanBoats(intKumiban, &n);
  // Stopping at the count keeps the padding zeros from matching boat 0.
  for (int i = 0; i < n; ++i) {
    if (boats[static_cast<size_t>(i)] == intTeiban) return true;
  }
  return false;
}

void SetNinki(std::span<OddsData> table) {
  // The entries with odds above 0 sorted by their odds: each ranks 1 + its
  // place in that order, an entry of the same odds as the one before it
  // that one's rank (a scan of a year of stored races ranks 11 million
  // entries, so not by comparing every pair).
  using Entry = std::pair<double, size_t>;
  // 120 is 6 x 5 x 4, the largest table, so the heap is used only for a longer span.
  std::array<Entry, 120> local;
  std::vector<Entry> wide;
  Entry* sorted = local.data();
  if (table.size() > local.size()) {
    wide.resize(table.size());
    sorted = wide.data();
  }
  size_t n = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    OddsData& e = table[i];
    if (e.Odds.hasValue() && e.Odds.value() > 0) {
      // The index goes along with the odds, so the rank finds its entry and the table keeps its
      // order.
      sorted[n++] = {e.Odds.value(), i};
    } else {
      e.Ninki = vt::null;
    }
  }
  std::sort(sorted, sorted + n, [](const Entry& a, const Entry& b) { return a.first < b.first; });
  qint16 rank = 0;
  for (size_t k = 0; k < n; ++k) {
    // Odds 2.0, 3.5, 3.5, 8.0 rank 1, 2, 2, 4: a tie uses up the places it covers.
    if (k == 0 || sorted[k].first != sorted[k - 1].first) rank = static_cast<qint16>(k + 1);
    table[sorted[k].second].Ninki = rank;
  }
}

namespace {

// Swaps whenever a later entry belongs before the one at i, so place i is settled after each inner
// pass. The cost is quadratic, about 7,000 comparisons for 120 entries.
template <class Before>
void ExchangeSort(std::span<OddsData> table, Before jBeforeI) {
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    for (size_t j = i + 1; j < table.size(); ++j) {
      if (jBeforeI(table[i], table[j])) std::swap(table[i], table[j]);
    }
  }
}

}  // namespace

void SortOddsByKumiban(std::span<OddsData> table) {
  // A table read back from the store is in this order already.
  if (std::is_sorted(table.begin(), table.end(),
                     [](const OddsData& a, const OddsData& b) { return a.Kumiban < b.Kumiban; })) {
    return;
  }
  ExchangeSort(table, [](const OddsData& i, const OddsData& j) { return j.Kumiban < i.Kumiban; });
}

// Sorts by the odds themselves, so SetNinki need not have run. Positive odds come first, lowest
// leading, then 0, then null; equal odds and nulls fall back to the combination number, which
// makes the result independent of the starting order.
void SortOddsByNinki(std::span<OddsData> table) {
  ExchangeSort(table, [](const OddsData& i, const OddsData& j) {
    return (j.Odds > 0 && i.Odds > j.Odds) || (i.Odds == j.Odds && j.Kumiban < i.Kumiban) ||
           (j.Odds > 0 && i.Odds == 0) || (j.Odds >= 0 && i.Odds.isNull()) ||
           (i.Odds.isNull() && j.Odds.isNull() && j.Kumiban < i.Kumiban);
  });
}

}  // namespace odds
