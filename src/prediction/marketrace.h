#pragma once
// The market beside a prediction, race by race: what a race's payouts and
// stored final odds (data/finalodds.h) say of the market's chance of the
// combination that came in and of its favourite, the boats whose tickets
// were paid back, and the prediction's chance of an order with those boats
// read out. The back-test's market tally (analysis/markettally.h) and the
// learned fit's month kept out (learn/fit.h) both count their figures
// with it, so that a figure and the market's beside it stand on the same
// races by the same rules in both:
//
//   - the log-likelihood of the combination of 単勝, ２連単 or ３連単 that
//     came in (kUsualOverrounds): on the races with one winning combination
//     of the kind with a payout of 100 yen or more (MarketChanceOfWinning);
//     the market's chance is its stored final odds' (1 / odds normalised
//     over the kind's table) where the kind's odds are stored and give the
//     combination odds above 0, else the payout's over the kind's usual
//     overround (ChanceFromPayout);
//   - the hit rate of a first ticket beside the market favourite's: on the
//     races where both exist and neither has a boat paid back (HitStands);
//   - "with the refunded boats read out": the prediction's chance of the
//     order over the sum of its chances of the kind's orders without a
//     refunded boat (ChanceWithout), as the pool pays what is left once
//     those tickets are paid back.
//
// Kinds are RenshoCode 1..7; boats are indices 0..5 (boat number - 1).

#include <QtGlobal>
#include <array>
#include <optional>
#include <span>

#include "data/finalodds.h"
#include "data/oddstables.h"
#include "prediction/YosoRecords.h"
#include "prediction/market.h"

namespace market {

// The kinds whose combination that came in is scored against the market
// (RenshoCode), and the sum of 1 / odds over a whole final page of each: the
// pool's takeout and the odds rounded down to 0.1. Measured on real final
// pages of 2026 (単勝 on 764 races, ２連単 on 782, ３連単 on 785): the sum of
// 1 / odds over every combination with odds of a race's page, about the same
// on every race; the real ３連単 page beside the tests gives it again. The
// other kinds have no measured overround (0): their payouts are not read.
struct UsualOverround {
  int rensho;
  double overround;
};
inline constexpr std::array<UsualOverround, 3> kUsualOverrounds = {{
    {odds::kTansho, 1.36},
    {odds::kNirentan, 1.345},
    {odds::kSanrentan, 1.3375},
}};
// A kind's overround of kUsualOverrounds; 0 for the other kinds.
double OverroundOf(int intRensho);

// The market's chance of a combination from its payout (yen per 100-yen
// ticket): 100 / (payout × OverroundOf); 0 for a payout below 100 (a
// refund of 70 yen) or a kind without an overround.
double ChanceFromPayout(int intRensho, qint64 lngPayout);

// The 勝式コード of Ｔ払戻金 of a kind 1..7 (21, 22, 23, 31, 32, 1, 2); 0 for
// any other.
int ShoshikiOfRensho(int intRensho);

// The log of a chance, kept finite for a combination given nothing.
double LogOf(double p);

// The boats whose tickets are paid back: absent, without a finish code, or
// of a code from 13 (a flying or late start, a scratching). A pool pays the
// combinations that came in from what is left once those tickets are paid
// back: its payout reads the market's chance given that none of these
// boats could place.
std::array<bool, 6> RefundedBoats(const basYosoCommon::YosoSenshuArray& senshu);
// Whether a combination of a kind has a boat whose tickets are paid back.
bool PaidBack(int intRensho, int kumiban, const std::array<bool, 6>& refunded);

// A winning combination of a race as Ｔ払戻金 holds it.
struct PayoutRow {
  qint16 intShoshiki = 0;  // 勝式コード
  qint32 lngKumiban = 0;   // 的中舟券 (0 for a refund without one)
  qint64 lngPayout = 0;    // 払戻金, yen per 100-yen ticket
};
// Whether the race's rows pay `kumiban` of the 勝式コード.
bool Pays(std::span<const PayoutRow> rows, int intShoshiki, int kumiban);

// A kind's one winning combination and its payout; OneWinning gives none
// when the kind has none (不成立, a missing row), several (a dead heat), or
// a refund (特払い: no combination, or 70 yen).
struct Came {
  qint16 kumiban = 0;
  std::array<int, 3> boats{};  // 0..5, first place first
  qint64 payout = 0;
};
std::optional<Came> OneWinning(std::span<const PayoutRow> rows, int intRensho);

// Of each kind of kUsualOverrounds (index RenshoCode - 1), the combination
// of its one row with a combination and a payout of 100 yen or more; -1
// when the kind's rows are several or a refund, 0 when it has none. The
// combination whose stored odds give its chance (ReadStoredOdds).
using KindCombinations = std::array<qint16, odds::kBetKindCount>;
void AddWinningRow(KindCombinations& came, int intShoshiki, const vt::Nullable<int>& kumiban,
                   const vt::Nullable<int>& yen);

// A race's stored final odds as the market's figures read them.
struct StoredMarket {
  odds::BetKindSet held;  // the kinds stored with odds above 0 (単勝 also read)
  // The favourite of each kind (the combination of the smallest odds above
  // 0; FavouriteIndex), 0 when the kind is not stored or has no odds.
  std::array<qint16, odds::kBetKindCount> favourite{};
  std::array<double, 6> win{};  // the market's chance of each boat to win
  // Of the kinds of kUsualOverrounds: the kind's one winning combination
  // (`came` of ReadStoredOdds, 0 for none) and the market's chance of it by
  // the odds (0 when it has no odds above 0).
  std::array<qint16, odds::kBetKindCount> came{};
  std::array<double, odds::kBetKindCount> cameChance{};
};
// Reads a race's stored odds; false for a record of no odds or a race of
// which no kind is held. `came`: the race's winning combinations
// (AddWinningRow), null when the payouts were not read. `chances` is
// scratch room.
bool ReadStoredOdds(const finalodds::StoredOdds& stored, const KindCombinations* came, Chances& chances,
                    StoredMarket& out);

// The favourite of a kind by the stored odds: whether it was a bet (there
// is one, and none of its boats was paid back) and whether it came in.
struct FavouriteBet {
  bool bet = false;
  bool came = false;
};
FavouriteBet StoredFavourite(const StoredMarket& stored, int intRensho, std::span<const PayoutRow> rows,
                             const std::array<bool, 6>& refunded);

// The market's chance of the combination of a kind that came in: from the
// stored odds (`stored`, null for none) where they give it, else from the
// payout. None where the kind has no one winning combination (OneWinning).
struct MarketCame {
  Came came;
  double market = 0;
  bool fromOdds = false;
};
std::optional<MarketCame> MarketChanceOfWinning(std::span<const PayoutRow> rows, int intRensho,
                                                const StoredMarket* stored);

// A prediction's chances of the finishing orders by boat (0..5): to win,
// of the first two, of the first three; 0 for an order not scored.
struct OrderTable {
  std::array<double, 6> win{};
  std::array<std::array<double, 6>, 6> exacta{};
  std::array<std::array<std::array<double, 6>, 6>, 6> trifecta{};
};
// Its chance of an order of 単勝, ２連単 or ３連単 (0 for another kind).
double OrderChance(const OrderTable& o, int intRensho, const std::array<int, 3>& boats);
// Its chance of the kind's orders without a boat of `out`: 1 when none is
// out.
double ChanceWithout(const OrderTable& o, int intRensho, const std::array<bool, 6>& out);

// A first ticket's hit rate beside the market favourite's stands on a race
// where the market has a favourite that was a bet (`blnFavourite`: none
// with a boat paid back) and the prediction a first ticket (`ticket`, 0 for
// none or one paid back): both or neither.
inline bool HitStands(bool blnFavourite, int ticket) { return blnFavourite && ticket != 0; }

// A prediction's figure beside the market's on the same races: the sums of
// the races counted, and how the market's was read on them.
struct LikelihoodPair {
  qint32 races = 0;
  qint32 fromOdds = 0, fromPayout = 0;
  qint32 refundedRaces = 0;    // of them, the races with a boat refunded
  double model = 0;            // sum of the log of the prediction's chance
  double modelRefundsOut = 0;  // the same with the refunded boats read out
  double market = 0;           // sum of the log of the market's chance
  // Adds a race of `read` (the market's chance of the combination that
  // came in) with the prediction's chance of it, and its chance of the
  // kind's orders without the refunded boats (1 when none was refunded).
  void Add(const MarketCame& read, double modelChance, double chanceWithout, bool anyRefunded);
  bool operator==(const LikelihoodPair&) const = default;
};
struct HitPair {
  qint32 races = 0;
  qint32 fromOdds = 0, fromPopularity = 0;  // how the favourite was known
  qint32 modelHits = 0, marketHits = 0;
  qint32 leftOut = 0;  // races of the kind where one of the two had none
  bool operator==(const HitPair&) const = default;
};

}  // namespace market
