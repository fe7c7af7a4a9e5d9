#pragma once
// The chance of every ticket of a race, by the market and by a prediction,
// and the value of a ticket: its chance times its odds.
//
// Chances are kept per bet kind (RenshoCode 1..7) in the order of
// odds::InitOddsTable (ascending combination). A kind pays on one
// combination a race, except 拡連複 (three: any two of the first three) and
// 複勝 (two: the first two boats): their chances add up to that number.
//
//   market::Chances mine, theirs;
//   mine = predictor.Predict(senshu, rsKaisaiRace).TicketChances();   // prediction/raceprediction.h
//   market::MarketChances(oddsTables, theirs);
//   vt::Nullable<double> v = market::Value(mine, odds::kSanrentan, oddsTables.Odds3Tan[i]);
//   if (market::ReachesThreshold(v, 1.2)) ...

#include <array>
#include <span>

#include "data/oddstables.h"
#include "platform/nullable.h"
#include "prediction/basYosoDefault.h"

namespace market {

// How many combinations of a kind pay in a race with six starters: 1, but 3
// for 拡連複 and 2 for 複勝.
int WinningCombinations(int intRensho);

struct Chances {
  std::array<double, 30> Nirentan{};
  std::array<double, 15> Nirenfuku{};
  std::array<double, 15> Kakurenfuku{};
  std::array<double, 120> Sanrentan{};
  std::array<double, 20> Sanrenfuku{};
  std::array<double, 6> Tansho{};
  std::array<double, 6> Fukusho{};
  // Whether a kind has chances at all (its odds, or a prediction of it).
  odds::BetKindSet blnKnown;

  // The chances of a kind 1..odds::kBetKindCount (an empty span for any other kind).
  std::span<double> Table(int intRensho);
  std::span<const double> Table(int intRensho) const;
};

// The market's chance of each combination: 1 / odds, scaled so that the
// kind's chances add up to WinningCombinations (拡連複 and 複勝 by the lower
// bound of their range). A combination without odds above 0 (scratched, not
// on sale, not read) has chance 0; a kind with no such odds is not known.
void MarketChances(const odds::OddsTables& tables, Chances& out);

// Every kind's chances from a prediction's finishing orders: `sanrentan`
// (first, second, third by boat number - 1) and `nirentan` (first, second),
// a null entry counting as 0. 単勝, 複勝, ２連複, 拡連複 and ３連複 are sums
// of them. A kind whose entries are all null is not known.
void ChancesFromOrders(const basYosoDefault::SanrentanTable& sanrentan,
                       const basYosoDefault::NirentanTable& nirentan, Chances& out);

// The value of a ticket: its expected return per yen staked, the chance
// times the odds (拡連複 and 複勝 by the lower bound of their range, what
// is sure to be paid). Null when the kind is not known or the entry has no
// odds above 0 (scratched, not on sale, not read). The odds window, its
// command that takes the tickets worth a threshold, and the value
// back-test all value a ticket by it.
vt::Nullable<double> Value(const Chances& chances, int intRensho, const odds::OddsData& entry);

// A value as the program shows it: rounded to two decimals, halves away from
// zero.
double ShownValue(double dblValue);
// Whether a value reaches a threshold, compared as it shows (0.996 shows
// 1.00 and reaches 1.00): the tickets chosen agree with the values the user
// reads. Null never reaches.
bool ReachesThreshold(const vt::Nullable<double>& value, double dblThreshold);
bool ReachesThreshold(double dblValue, double dblThreshold);

// The combination of entry `index` of a kind in table order (0 for none).
qint16 KumibanAt(int intRensho, size_t index);

// The entry of the smallest odds above 0 of a kind (the market's favourite;
// the first by combination at equal odds); -1 when none.
int FavouriteIndex(const odds::OddsTables& tables, int intRensho);

}  // namespace market
