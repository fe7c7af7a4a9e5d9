#pragma once
// The odds of one race: a table per bet kind (RenshoCode 1..kBetKindCount),
// each entry a combination with its odds, the upper bound of the odds range
// (拡連複, 複勝) and its popularity rank. An odds value is a number, null
// (no odds) or Empty (never read: shows as a blank, compares like 0).
//
// Every table starts in ascending order of combination (InitOddsTable);
// the popularity view sorts them in place and the page reader sorts them
// back before it reads a table, since both address entries by position.

#include <QString>
#include <QtGlobal>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "platform/nullable.h"

namespace odds {

// The amount boxes' bounds ("実行" checks against the up-downs' maximum).
inline constexpr qint32 kMaxTohyogaku = 9999900;
// The highest odds a payout can hold: the largest stake at these odds pays
// at most 9.2 × 10^18 yen, what a payout (a whole number of yen) holds.
inline constexpr double kMaxOdds = static_cast<double>(9'200'000'000'000'000'000 / kMaxTohyogaku);
// The highest odds the program takes, one bound for the page reader and
// the odds store: the site shows at most 9999 (odds of 1000 and more
// whole). A page with more is refused as unreadable, and the store refuses
// more, so that whatever the reader takes is stored and nothing else is.
inline constexpr double kMaxSiteOdds = 9999.9;
static_assert(kMaxSiteOdds <= kMaxOdds);

// Bet kinds (RenshoCode).
inline constexpr int kNirentan = 1;     // ２連単
inline constexpr int kNirenfuku = 2;    // ２連複
inline constexpr int kKakurenfuku = 3;  // 拡連複
inline constexpr int kSanrentan = 4;    // ３連単
inline constexpr int kSanrenfuku = 5;   // ３連複
inline constexpr int kTansho = 6;       // 単勝
inline constexpr int kFukusho = 7;      // 複勝

// The one table of the bet kinds: what every part of the program knows of
// a kind is here, never spelled out elsewhere.
struct BetKind {
  int rensho;                  // RenshoCode 1..7 (the odds' tables, the stored odds' 勝式コード)
  int shoshiki;                // 勝式コード of the payouts (Ｔ払戻金): 21, 22, 23, 31, 32, 1, 2
  const char16_t* name;        // as the user names it: "3連単"
  const char16_t* wideName;    // as the windows show it: "３連単"
  const char16_t* saleColumn;  // the race row's sale flag: "三連単発売"
  int page;                    // the official odds page that carries it (1..5)
  int combinations;            // of six boats: 30, 15, 15, 120, 20, 6, 6
  int boats;                   // in a combination: 1, 2 or 3
  bool ordered;                // whether the order of the boats counts (単勝 counts as ordered)
  bool range;                  // odds shown as a range (拡連複, 複勝)
};

// The kinds by RenshoCode (index rensho - 1).
inline constexpr auto kBetKinds = std::to_array<BetKind>({
    {1, 21, u"2連単", u"２連単", u"二連単発売", 3, 30, 2, true, false},
    {2, 22, u"2連複", u"２連複", u"二連複発売", 3, 15, 2, false, false},
    {3, 23, u"拡連複", u"拡連複", u"拡連複発売", 4, 15, 2, false, true},
    {4, 31, u"3連単", u"３連単", u"三連単発売", 1, 120, 3, true, false},
    {5, 32, u"3連複", u"３連複", u"三連複発売", 2, 20, 3, false, false},
    {6, 1, u"単勝", u"単勝", u"単勝発売", 5, 6, 1, true, false},
    {7, 2, u"複勝", u"複勝", u"複勝発売", 5, 6, 1, true, true},
});
// How many kinds there are: the table's rows, RenshoCode 1..kBetKindCount.
// What is kept per kind (a table, a total, a flag) is an array of this size
// indexed rensho - 1, or a BetKindSet; a loop over the kinds runs from 1 to
// it, or over kBetKinds.
inline constexpr int kBetKindCount = static_cast<int>(kBetKinds.size());
static_assert(kBetKinds[kBetKindCount - 1].rensho == kBetKindCount);
inline const std::array<BetKind, kBetKindCount>& BetKinds() { return kBetKinds; }
// The kind of a code 1..kBetKindCount (no other).
constexpr const BetKind& BetKindOf(int intRensho) { return kBetKinds[static_cast<size_t>(intRensho - 1)]; }
// A kind 1..kBetKindCount; null for any other code.
const BetKind* FindBetKind(int intRensho);
// The kind whose payouts carry the 勝式コード; null for none.
const BetKind* FindBetKindOfShoshiki(int intShoshiki);
// The kinds in the order of the official site's pages (３連単, ３連複, ２連単,
// ２連複, 拡連複, 単勝, 複勝), the order of the kinds in texts.
const std::array<int, kBetKindCount>& BetKindsInPageOrder();
// The kinds an official odds page (1..5) carries, in its order; none for
// another page.
std::vector<int> BetKindsOfPage(int intPage);
// The name of a kind as the user names it ("3連単"); empty for no kind.
QString BetKindName(int intRensho);
// The name as the windows show it ("３連単"); empty for no kind.
QString BetKindWideName(int intRensho);

// A kind's bit in a set of kinds: 1 << (rensho - 1).
constexpr unsigned BetKindBit(int intRensho) { return 1u << (intRensho - 1); }

// A set of bet kinds (RenshoCode 1..kBetKindCount): those on sale, held,
// read, stored or asked for. Empty by default.
//
//   odds::BetKindSet held;
//   held.set(odds::kSanrentan);
//   if (held.has(k)) ...;  held.any();  held.count();
//   held.forEach([](int intRensho) { ... });  // in RenshoCode order
class BetKindSet {
 public:
  constexpr BetKindSet() = default;
  // Every kind, and the kinds listed.
  static constexpr BetKindSet All() { return FromBits(kAllBits); }
  static constexpr BetKindSet Of(std::initializer_list<int> intRensho) {
    BetKindSet s;
    for (const int k : intRensho) s.set(k);
    return s;
  }
  // The set of a set of bits (BetKindBit); bits of no kind are left out.
  static constexpr BetKindSet FromBits(unsigned intBits) {
    BetKindSet s;
    s.bits_ = intBits & kAllBits;
    return s;
  }
  constexpr unsigned bits() const { return bits_; }

  // Whether the set holds the kind (false for a code of no kind).
  constexpr bool has(int intRensho) const {
    return intRensho >= 1 && intRensho <= kBetKindCount && (bits_ & BetKindBit(intRensho)) != 0;
  }
  // Puts the kind in the set, or (`on` false) takes it out; a code of no
  // kind changes nothing.
  constexpr void set(int intRensho, bool on = true) {
    if (intRensho < 1 || intRensho > kBetKindCount) return;
    bits_ = on ? bits_ | BetKindBit(intRensho) : bits_ & ~BetKindBit(intRensho);
  }
  constexpr bool any() const { return bits_ != 0; }
  constexpr int count() const {
    int n = 0;
    for (unsigned b = bits_; b != 0; b &= b - 1) ++n;
    return n;
  }
  // Calls `fn(rensho)` for each kind of the set, in RenshoCode order.
  template <class Fn>
  constexpr void forEach(Fn&& fn) const {
    for (int k = 1; k <= kBetKindCount; ++k) {
      if (has(k)) fn(k);
    }
  }
  constexpr bool operator==(const BetKindSet&) const = default;

 private:
  static constexpr unsigned kAllBits = (1u << kBetKindCount) - 1;
  unsigned bits_ = 0;
};

// The kinds of a list as the user writes it (the import's --odds-kinds, the
// race day's and the back-test's --kinds): the kinds' names ("3連単",
// "拡連複", "単勝"; digits and commas half- or full-width) separated by ","
// or "、", blanks around a name left out; a kind named twice counts once.
// The set as bits (BetKindBit), or null when the list names no kind, has
// an empty part ("3連単,,単勝", a comma at an end) or a word that is no
// kind: `strError` then says why, naming the word ("'4連単' is not a bet
// kind (3連単, ...)").
std::optional<unsigned> ParseBetKindList(const QString& strList, QString* strError = nullptr);
// The names of the kinds named in a list, as the user writes them:
// "3連単, 3連複, 2連単, 2連複, 拡連複, 単勝, 複勝" (the order of texts).
QString BetKindListHelp();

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

  // The table of a kind 1..kBetKindCount; an empty span for any other kind.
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
