// The soft method's recommended tickets of the five bet kinds, by
// probability or by the user's rank patterns, from the exacta and trifecta
// tables of the race.
#include <algorithm>

#include "common/basFunction.h"
#include "prediction/YosoFunakenBuild.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"

namespace basYosoDefault {

namespace {

using basYosoCommon::YosoFunakenData;
using namespace yosofunaken;

// By probability: the list is kept in falling order; a candidate goes
// before the first ticket with a smaller probability (so it needs one above
// 0, and of two equal ones the earlier stays ahead); the eighth falls off.
// The candidate is compared as the Single it is stored as, so that a tie
// stays a tie whichever way the Single rounded.
void Insert(YosoFunakenArray& funaken, qint16 kumiban, const NullDouble& p, bool henkan) {
  if (p.isNull()) return;
  const float value = static_cast<float>(p.value());
  for (size_t k = 0; k < funaken.size(); ++k) {
    if (funaken[k].Kakuritsu < value) {
      for (size_t m = funaken.size() - 1; m > k; --m) funaken[m] = funaken[m - 1];
      funaken[k] = YosoFunakenData{kumiban, value, henkan};
      return;
    }
  }
}

// The six orders of three boats.
template <class F>
void ForEachOrder(int a, int b, int c, F&& f) {
  f(a, b, c);
  f(a, c, b);
  f(b, a, c);
  f(b, c, a);
  f(c, a, b);
  f(c, b, a);
}

// The probabilities of the candidates, from the order tables of the race.
struct SoftRates {
  const OrderRates& rates;

  NullDouble Nirentan(int a, int b) const { return rates.Nirentan[a][b]; }
  NullDouble Nirenfuku(int a, int b) const { return rates.Nirentan[a][b] + rates.Nirentan[b][a]; }
  // Both boats in the top three: the present, non-negative trifecta entries
  // of every third boat; null when there is none.
  NullDouble Kakurenfuku(int a, int b) const {
    double sum = 0;
    bool any = false;
    for (int c = 0; c < 6; ++c) {
      if (c == a || c == b) continue;
      ForEachOrder(a, b, c, [&](int x, int y, int z) {
        const NullDouble& p = rates.Sanrentan[x][y][z];
        if (p >= 0.0) {
          sum += p.value();
          any = true;
        }
      });
    }
    return any ? NullDouble(sum) : NullDouble(vt::null);
  }
  NullDouble Sanrentan(int a, int b, int c) const { return rates.Sanrentan[a][b][c]; }
  NullDouble Sanrenfuku(int a, int b, int c) const {
    NullDouble sum = 0.0;
    ForEachOrder(a, b, c, [&](int x, int y, int z) { sum = sum + rates.Sanrentan[x][y][z]; });
    return sum;
  }
};
using Nirentan = yosofunaken::Nirentan<SoftRates>;
using Nirenfuku = yosofunaken::Nirenfuku<SoftRates>;
using Kakurenfuku = yosofunaken::Kakurenfuku<SoftRates>;
using Sanrentan = yosofunaken::Sanrentan<SoftRates>;
using Sanrenfuku = yosofunaken::Sanrenfuku<SoftRates>;

// What a builder does with each candidate.
struct ByProbability {
  YosoFunakenArray& funaken;
  void operator()(qint16 kumiban, int, const NullDouble& p, bool henkan) const {
    Insert(funaken, kumiban, p, henkan);
  }
};

// Every builder: eight empty tickets, each candidate offered to `fill`,
// then the finishing of the kind.
template <class Candidates, class Filler>
NullDouble Build(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                 qint16 intHatubai, const prediction::TicketRules& rules, const Filler& fill) {
  Fill<Candidates>(funaken, senshu, SoftRates{rates}, intHatubai, fill);
  if constexpr (Candidates::kKind == kKakurenfuku) {
    return FinishKakurenfuku(funaken, rates.Sanrentan, rules);
  } else {
    return FinishFunaken(funaken, Candidates::kKind, rules);
  }
}

// A ticket's probability as a percent in tenths (the Single times 1000,
// rounded half up).
double Tenths(float kakuritsu) { return basFunction::RoundOff(static_cast<double>(kakuritsu * 1000.0f)); }

// Boats of the Kumiban of a 拡連複 ticket as a bit set (bit 0 = boat 1).
unsigned PairBits(qint16 kumiban) { return (1u << (kumiban / 10 - 1)) | (1u << (kumiban % 10 - 1)); }

// The probability that a finish hits at least one of the first `count`
// tickets, over the trifecta entries that are present and not negative;
// `any` tells whether any entry was counted.
float UnionProbability(const SanrentanTable& sanrentan, const unsigned (&pairs)[8], int count, bool& any) {
  float sum = 0;
  any = false;
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      if (b == a) continue;
      for (int c = 0; c < 6; ++c) {
        if (c == a || c == b) continue;
        const NullDouble& p = sanrentan[a][b][c];
        if (!(p >= 0.0)) continue;
        const unsigned finish = (1u << a) | (1u << b) | (1u << c);
        bool hit = false;
        for (int t = 0; t < count && !hit; ++t) hit = pairs[t] != 0 && (pairs[t] & finish) == pairs[t];
        if (!hit) continue;
        sum = static_cast<float>(sum + p.value());
        any = true;
      }
    }
  }
  return sum;
}

}  // namespace

NullDouble FinishFunaken(YosoFunakenArray& funaken, int intRenshoCode, const prediction::TicketRules& rules) {
  if (intRenshoCode < 1 || intRenshoCode > 5) vt::RaiseSubscript();
  const int value = rules.intChoiceValue[static_cast<size_t>(intRenshoCode - 1)];
  const double limit = value * 10.0;
  double total = 0;
  bool added = false;
  size_t stop = funaken.size();
  for (size_t i = 0; i < funaken.size(); ++i) {
    YosoFunakenData& t = funaken[i];
    if (t.Kumiban == 0) continue;
    const double p = Tenths(t.Kakuritsu);
    t.Kakuritsu = static_cast<float>(p / 10);
    if (rules.intChoice == 2) {
      // Within the limit; the first ticket stays whatever its size.
      if (i != 0 && total + p > limit) {
        stop = i;
        break;
      }
    } else if (static_cast<int>(i) + 1 > value) {
      stop = i;
      break;
    }
    total += p;
    added = true;
  }
  for (size_t i = stop; i < funaken.size(); ++i) funaken[i] = YosoFunakenData{};
  if (!added) return vt::null;
  return total / 10;
}

NullDouble FinishKakurenfuku(YosoFunakenArray& funaken, const SanrentanTable& sanrentan,
                             const prediction::TicketRules& rules) {
  unsigned pairs[8];
  for (size_t i = 0; i < funaken.size(); ++i)
    pairs[i] = funaken[i].Kumiban == 0 ? 0 : PairBits(funaken[i].Kumiban);
  const int value = rules.intChoiceValue[kKakurenfuku - 1];
  int n;
  float total = 0;
  bool formed = false;
  if (rules.intChoice == 2) {
    // Tickets are added while the union stays within the limit; the first
    // always counts.
    const float limit = static_cast<float>(value) / 100.0f;
    n = 8;
    for (int m = 1; m <= 8; ++m) {
      bool any;
      const float s = UnionProbability(sanrentan, pairs, m, any);
      if (s <= limit || m == 1) {
        total = s;
        formed = true;
      } else {
        n = m - 1;
        break;
      }
    }
  } else {
    n = value;
    total = UnionProbability(sanrentan, pairs, std::clamp(n, 0, 8), formed);
  }
  for (size_t i = 0; i < funaken.size(); ++i) {
    YosoFunakenData& t = funaken[i];
    if (t.Kumiban == 0) continue;
    if (static_cast<int>(i) + 1 > n) {
      t = YosoFunakenData{};
    } else {
      t.Kakuritsu = static_cast<float>(Tenths(t.Kakuritsu) / 10);
    }
  }
  if (!formed) return vt::null;
  return basFunction::RoundOff(static_cast<double>(total * 1000.0f)) / 10;
}

NullDouble YosoNirentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                        qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Nirentan>(funaken, senshu, rates, intHatubai, rules, ByProbability{funaken});
}
NullDouble YosoNirenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                         qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Nirenfuku>(funaken, senshu, rates, intHatubai, rules, ByProbability{funaken});
}
NullDouble YosoKakurenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                           qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Kakurenfuku>(funaken, senshu, rates, intHatubai, rules, ByProbability{funaken});
}
NullDouble YosoSanrentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                         qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Sanrentan>(funaken, senshu, rates, intHatubai, rules, ByProbability{funaken});
}
NullDouble YosoSanrenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const OrderRates& rates,
                          qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Sanrenfuku>(funaken, senshu, rates, intHatubai, rules, ByProbability{funaken});
}

NullDouble YosoNirentanPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                               const OrderRates& rates, qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Nirentan>(funaken, senshu, rates, intHatubai, rules, ByPattern{funaken, rules.Patterns(1)});
}
NullDouble YosoNirenfukuPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                const OrderRates& rates, qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Nirenfuku>(funaken, senshu, rates, intHatubai, rules, ByPattern{funaken, rules.Patterns(2)});
}
NullDouble YosoKakurenfukuPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                  const OrderRates& rates, qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Kakurenfuku>(funaken, senshu, rates, intHatubai, rules,
                            ByPattern{funaken, rules.Patterns(3)});
}
NullDouble YosoSanrentanPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                const OrderRates& rates, qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Sanrentan>(funaken, senshu, rates, intHatubai, rules, ByPattern{funaken, rules.Patterns(4)});
}
NullDouble YosoSanrenfukuPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                                 const OrderRates& rates, qint16 intHatubai,
    const prediction::TicketRules& rules) {
  return Build<Sanrenfuku>(funaken, senshu, rates, intHatubai, rules, ByPattern{funaken, rules.Patterns(5)});
}

}  // namespace basYosoDefault
