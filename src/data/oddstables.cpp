#include "data/oddstables.h"

#include <utility>

namespace odds {

std::span<OddsData> OddsTables::Table(int intRensho) {
  switch (intRensho) {
    case kNirentan: return Odds2Tan;
    case kNirenfuku: return Odds2Fuku;
    case kKakurenfuku: return OddsWide;
    case kSanrentan: return Odds3Tan;
    case kSanrenfuku: return Odds3Fuku;
    case kTansho: return OddsTansho;
    case kFukusho: return OddsFukusho;
    default: return {};
  }
}

std::span<const OddsData> OddsTables::Table(int intRensho) const {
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
        tables.OddsWide[i2f].Kumiban = static_cast<qint16>(a * 10 + b);
        tables.Odds2Fuku[i2f++].Kumiban = static_cast<qint16>(a * 10 + b);
      }
      for (int c = 1; c <= 6; ++c) {
        if (c == a || c == b) continue;
        tables.Odds3Tan[i3t++].Kumiban = static_cast<qint16>(a * 100 + b * 10 + c);
        if (a < b && b < c) tables.Odds3Fuku[i3f++].Kumiban = static_cast<qint16>(a * 100 + b * 10 + c);
      }
    }
  }
}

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
  for (int i = 0; i < n; ++i) {
    if (boats[static_cast<size_t>(i)] == intTeiban) return true;
  }
  return false;
}

void SetNinki(std::span<OddsData> table) {
  for (OddsData& e : table) {
    if (e.Odds > 0) {
      qint16 rank = 1;
      for (const OddsData& o : table) {
        if (o.Odds > 0 && o.Odds < e.Odds) ++rank;
      }
      e.Ninki = rank;
    } else {
      e.Ninki = vt::null;
    }
  }
}

namespace {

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
  ExchangeSort(table, [](const OddsData& i, const OddsData& j) { return j.Kumiban < i.Kumiban; });
}

void SortOddsByNinki(std::span<OddsData> table) {
  ExchangeSort(table, [](const OddsData& i, const OddsData& j) {
    return (j.Odds > 0 && i.Odds > j.Odds) || (i.Odds == j.Odds && j.Kumiban < i.Kumiban) ||
           (j.Odds > 0 && i.Odds == 0) || (j.Odds >= 0 && i.Odds.isNull()) ||
           (i.Odds.isNull() && j.Odds.isNull() && j.Kumiban < i.Kumiban);
  });
}

}  // namespace odds
