#pragma once
// The frame of every ticket builder, soft and user: the candidate
// combinations of each bet kind in their enumeration order, with their
// Kumiban, the rank code of their predicted ranks and their refund, and
// what a builder does with them (by probability, by rank patterns). The
// probability of a candidate comes from the builder's Rates: the soft
// method's exacta and trifecta tables, or none at all in the user method.

#include <algorithm>
#include <iterator>

#include "prediction/YosoRecords.h"
#include "prediction/YosoSettings.h"

namespace yosofunaken {

using basYosoCommon::NullDouble;
using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoFunakenData;
using basYosoCommon::YosoSenshuArray;

enum Kind { kNirentan = 1, kNirenfuku = 2, kKakurenfuku = 3, kSanrentan = 4, kSanrenfuku = 5 };

// What the builders of one race share: the refund of each boat's tickets
// and its predicted rank (0: none).
struct RaceView {
  bool refund[6];
  int rank[6];

  RaceView(const YosoSenshuArray& senshu, qint16 intHatubai) {
    for (size_t i = 0; i < 6; ++i) {
      // Flying or late start, or absent (finish code 13 and above); a race
      // not sold normally refunds every ticket.
      refund[i] = intHatubai != 1 || senshu[i].Chakujun >= 13;
      const basYosoCommon::NullInt& juni = senshu[i].YosoJuni;
      rank[i] = juni.isNull() ? 0 : juni.value();
    }
  }
  bool Refund(int a, int b) const { return refund[a] || refund[b]; }
  bool Refund(int a, int b, int c) const { return refund[a] || refund[b] || refund[c]; }
};

// Boat numbers (0-based) as a Kumiban.
inline qint16 Kumiban(int a, int b) { return static_cast<qint16>(10 * (a + 1) + b + 1); }
inline qint16 Kumiban(int a, int b, int c) {
  return static_cast<qint16>(100 * (a + 1) + 10 * (b + 1) + c + 1);
}

// Rank codes; 0 when a boat has no rank.
inline int RankCode(const RaceView& v, int a, int b) {
  if (v.rank[a] == 0 || v.rank[b] == 0) return 0;
  return 10 * v.rank[a] + v.rank[b];
}
inline int RankCodeUnordered(const RaceView& v, int a, int b) {
  if (v.rank[a] == 0 || v.rank[b] == 0) return 0;
  return 10 * std::min(v.rank[a], v.rank[b]) + std::max(v.rank[a], v.rank[b]);
}
inline int RankCode(const RaceView& v, int a, int b, int c) {
  if (v.rank[a] == 0 || v.rank[b] == 0 || v.rank[c] == 0) return 0;
  return 100 * v.rank[a] + 10 * v.rank[b] + v.rank[c];
}
inline int RankCodeUnordered(const RaceView& v, int a, int b, int c) {
  if (v.rank[a] == 0 || v.rank[b] == 0 || v.rank[c] == 0) return 0;
  int r[3] = {v.rank[a], v.rank[b], v.rank[c]};
  std::sort(std::begin(r), std::end(r));
  return 100 * r[0] + 10 * r[1] + r[2];
}

// The candidates of each kind in enumeration order: Each calls
// f(kumiban, rank code, probability, refund) for every one, the
// probability taken from `rates` (boat numbers 0-based).
template <class Rates>
struct Nirentan {
  static constexpr int kKind = kNirentan;
  template <class F>
  static void Each(const RaceView& v, const Rates& rates, F&& f) {
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 6; ++b) {
        if (b != a) f(Kumiban(a, b), RankCode(v, a, b), rates.Nirentan(a, b), v.Refund(a, b));
      }
    }
  }
};
template <class Rates>
struct Nirenfuku {
  static constexpr int kKind = kNirenfuku;
  template <class F>
  static void Each(const RaceView& v, const Rates& rates, F&& f) {
    for (int a = 0; a < 5; ++a) {
      for (int b = a + 1; b < 6; ++b) {
        f(Kumiban(a, b), RankCodeUnordered(v, a, b), rates.Nirenfuku(a, b), v.Refund(a, b));
      }
    }
  }
};
template <class Rates>
struct Kakurenfuku {
  static constexpr int kKind = kKakurenfuku;
  template <class F>
  static void Each(const RaceView& v, const Rates& rates, F&& f) {
    for (int a = 0; a < 5; ++a) {
      for (int b = a + 1; b < 6; ++b) {
        f(Kumiban(a, b), RankCodeUnordered(v, a, b), rates.Kakurenfuku(a, b), v.Refund(a, b));
      }
    }
  }
};
template <class Rates>
struct Sanrentan {
  static constexpr int kKind = kSanrentan;
  template <class F>
  static void Each(const RaceView& v, const Rates& rates, F&& f) {
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 6; ++b) {
        if (b == a) continue;
        for (int c = 0; c < 6; ++c) {
          if (c != a && c != b) {
            f(Kumiban(a, b, c), RankCode(v, a, b, c), rates.Sanrentan(a, b, c), v.Refund(a, b, c));
          }
        }
      }
    }
  }
};
template <class Rates>
struct Sanrenfuku {
  static constexpr int kKind = kSanrenfuku;
  template <class F>
  static void Each(const RaceView& v, const Rates& rates, F&& f) {
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 5; ++b) {
        for (int c = b + 1; c < 6; ++c) {
          f(Kumiban(a, b, c), RankCodeUnordered(v, a, b, c), rates.Sanrenfuku(a, b, c), v.Refund(a, b, c));
        }
      }
    }
  }
};

// By patterns: the candidate goes to the first position whose pattern is
// its rank code. A candidate without a probability (a pair that has no
// trifecta entry when only two boats are scored) gets no ticket.
inline void Place(YosoFunakenArray& funaken, const basData::RankPatterns& patterns, int code, qint16 kumiban,
                  const NullDouble& p, bool henkan) {
  if (code == 0 || p.isNull()) return;
  for (size_t k = 0; k < patterns.size(); ++k) {
    if (patterns[k] == code) {
      funaken[k] = YosoFunakenData{kumiban, static_cast<float>(p.value()), henkan};
      return;
    }
  }
}

struct ByPattern {
  YosoFunakenArray& funaken;
  const basData::RankPatterns& patterns;
  void operator()(qint16 kumiban, int code, const NullDouble& p, bool henkan) const {
    Place(funaken, patterns, code, kumiban, p, henkan);
  }
};

// Eight empty tickets, then each candidate of the kind offered to `fill`.
template <class Candidates, class Rates, class Filler>
void Fill(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, const Rates& rates, qint16 intHatubai,
          const Filler& fill) {
  funaken.fill(YosoFunakenData{});
  Candidates::Each(RaceView(senshu, intHatubai), rates, fill);
}

}  // namespace yosofunaken
