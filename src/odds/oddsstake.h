#pragma once
// The stake calculator's arithmetic over the ticket list (common/tohyofunaken.h):
// composite odds, the stake total, what a ticket pays if it hits, and the
// four ways of distributing an amount in 100-yen units over the tickets
// marked as distribution targets. Everything works in place on the list it
// is given; nothing is stored elsewhere.
//
// A ticket has odds only when Odds holds a number above 0 (Empty, null and 0
// mean none) and a stake only when Tohyogaku holds a number above 0.

#include <QString>
#include <QtGlobal>
#include <vector>

#include "common/tohyofunaken.h"
#include "data/oddstables.h"

class QLineEdit;

namespace odds {

using TicketList = std::vector<basData::TohyoFunaken>;


// The methods of optPack(1..4).
enum PackMethod : int {
  kDouRieki = 1,      // 同利益配分 (総投票額)
  kMokuhyoRieki = 2,  // 同利益配分 (目標利益額)
  kDougakuTotal = 3,  // 同じ投票額 (総投票額)
  kDougakuItem = 4,   // 同じ投票額 (1点投票額)
};

bool HasOdds(const basData::TohyoFunaken& t);
bool HasStake(const basData::TohyoFunaken& t);

// Composite odds of all tickets, of the targets and of the non-targets that
// have odds: 1 / the sum of 1 / odds, 0 when the group has no odds.
struct GoseiOdds {
  double all = 0;
  double target = 0;
  double nonTarget = 0;
};
GoseiOdds CalcGoseiOdds(const TicketList& list);
// "0.00", an empty text for 0.
QString FormatGoseiOdds(double dblOdds);

// The sum of every stake above 0, targets and non-targets; one beyond what
// a payout holds raises ErrOverflow.
qint64 CalcTohyoSum(const TicketList& list);

// What a ticket with a stake and odds gives if it hits: the payout (stake x
// odds to the nearest yen, halves to even), the profit over the stake total
// and the return rate in percent. A payout beyond 9.2 × 10^18 yen raises
// ErrOverflow "オーバーフローしました。".
struct HitFigures {
  bool valid = false;  // the ticket has a stake and odds
  qint64 payout = 0;
  qint64 profit = 0;
  double rate = 0;
};
HitFigures CalcHitFigures(const basData::TohyoFunaken& t, qint64 lngTohyoSum);

// Checks an amount box ("数値が正しく入力されていません。", "有効な値の範囲を
// 超えています。" for anything outside 100..9,999,900, the box selected), cuts
// it down to a multiple of 100, writes that back and returns it.
qint32 ReadTohyogaku(QLineEdit& txt);

// Distributes `lngAmount` (the total for methods 1 and 3, the target profit
// for 2, the stake per ticket for 4) over the targets: clears the target
// stakes (and, with `blnGenpen`, the non-targets' for their stake return),
// then runs the method. Failures raise ErrInput; what was cleared and
// placed before a failure stays.
void DistributeStakes(TicketList& list, int intMethod, bool blnGenpen, qint32 lngAmount);

}  // namespace odds
