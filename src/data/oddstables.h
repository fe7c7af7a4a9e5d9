#pragma once
// The odds of one race: seven tables, one per bet kind (RenshoCode 1..7),
// each entry a combination with its odds, the upper bound of the odds range
// (拡連複, 複勝) and its popularity rank. An odds value is a number, null
// (no odds) or Empty (never read: shows as a blank, compares like 0).
//
// Every table starts in ascending order of combination (InitOddsTable);
// the popularity view sorts them in place and the page reader sorts them
// back before it reads a table, since both address entries by position.

#include <QtGlobal>
#include <array>
#include <span>

#include "platform/nullable.h"

namespace odds {

// The amount boxes' bounds ("実行" checks against the up-downs' maximum).
inline constexpr qint32 kMaxTohyogaku = 9999900;
// The highest odds a payout can hold: the largest stake at these odds pays
// at most 9.2 × 10^18 yen, what a payout (a whole number of yen) holds.
inline constexpr double kMaxOdds = static_cast<double>(9'200'000'000'000'000'000 / kMaxTohyogaku);

// Bet kinds (RenshoCode).
inline constexpr int kNirentan = 1;     // ２連単
inline constexpr int kNirenfuku = 2;    // ２連複
inline constexpr int kKakurenfuku = 3;  // 拡連複
inline constexpr int kSanrentan = 4;    // ３連単
inline constexpr int kSanrenfuku = 5;   // ３連複
inline constexpr int kTansho = 6;       // 単勝
inline constexpr int kFukusho = 7;      // 複勝

struct OddsData {
  qint16 Kumiban = 0;            // a boat, a*10+b or a*100+b*10+c
  vt::Nullable<double> Odds;     // the odds; 拡連複 / 複勝 the lower bound
  vt::Nullable<double> OddsMax;  // 拡連複 / 複勝 the upper bound
  vt::Nullable<qint16> Ninki;    // popularity rank (SetNinki)
};

struct OddsTables {
  std::array<OddsData, 30> Odds2Tan;
  std::array<OddsData, 15> Odds2Fuku;
  std::array<OddsData, 15> OddsWide;
  std::array<OddsData, 120> Odds3Tan;
  std::array<OddsData, 20> Odds3Fuku;
  std::array<OddsData, 6> OddsTansho;
  std::array<OddsData, 6> OddsFukusho;

  // The table of a kind 1..7; an empty span for any other kind.
  std::span<OddsData> Table(int intRensho);
  std::span<const OddsData> Table(int intRensho) const;
};

// Empties every field of every entry and numbers the combinations in
// ascending order: ２連単 12, 13, .., 65; ２連複 and 拡連複 12, .., 56; ３連単
// 123, 124, .., 654; ３連複 123, .., 456; 単勝 and 複勝 1..6.
void InitOddsTable(OddsTables& tables);

// The boats of a combination, first boat first (123 gives 1, 2, 3).
std::array<int, 3> KumibanBoats(qint16 intKumiban, int* count);
// Whether a combination holds the boat.
bool KumibanHas(qint16 intKumiban, int intTeiban);

// Popularity: each entry with odds above 0 ranks 1 + the number of entries
// with odds above 0 and below its own (equal odds share a rank, the next
// rank is skipped); any other entry (null, Empty, 0) has a null rank.
void SetNinki(std::span<OddsData> table);
// Exchange sorts of a whole table. By combination: ascending Kumiban. By
// popularity: odds above 0 ascending (ties by combination), then odds of 0
// or Empty, then null odds, each group by ascending combination.
void SortOddsByKumiban(std::span<OddsData> table);
void SortOddsByNinki(std::span<OddsData> table);

}  // namespace odds
