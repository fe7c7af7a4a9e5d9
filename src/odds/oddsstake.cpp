/*
 * Works out stakes and returns over the ticket list it is handed. DistributeStakes clears the old
 * stakes, counts the tickets that can take part, sums 1 / odds over them where the method goes by
 * odds, and passes these figures to one of four methods that write Tohyogaku in place. Amounts are
 * placed in steps of 100, so the two equal-profit methods first approximate and then correct
 * ticket by ticket. The remaining functions only read the list, apart from the one that normalises
 * an amount box, and use HasOdds and HasStake to leave out tickets without a figure.
 */
#include "odds/oddsstake.h"

#include <QLineEdit>
#include <cmath>

#include "common/basFunctionCheck.h"
#include "platform/variant.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

using basData::TohyoFunaken;

constexpr double kUnit = 100;

// Reads the odds without a check, so callers test HasOdds or Takes first.
double Odds(const TohyoFunaken& t) { return t.Odds.value(); }
double Stake(const TohyoFunaken& t) { return HasStake(t) ? t.Tohyogaku.value() : 0; }

// Whole hundreds below a positive amount.
double CutHundreds(double d) { return std::floor(d / kUnit) * kUnit; }

// Targets with odds: the tickets methods 1 and 2 work on.
bool Takes(const TohyoFunaken& t) { return t.HaibunTaisho && HasOdds(t); }

[[noreturn]] void Fail(const QString& strMessage) { vt::Raise(vt::ErrInput, strMessage); }

[[noreturn]] void RaiseOverflow() { vt::Raise(vt::ErrOverflow, u"オーバーフローしました。"_s); }

// An amount in whole yen, halves to even; beyond 9.2 × 10^18 (or not a
// number) ErrOverflow.
qint64 Yen(double amount) { return vt::Variant(amount).toInt64(); }

const QString kTooLittle = u"総投票額が少な過ぎるため配分できません。"_s;
const QString kBeyondRange = u"投票額が指定可能な範囲を超えています。"_s;

// Equal profit from a total.
void CalcDouRieki(TicketList& list, bool blnGenpen, double A, int N, double S) {
  double R = 0;
  if (blnGenpen) {
    for (TohyoFunaken& t : list) {
      if (t.HaibunTaisho || !HasOdds(t)) continue;
      // The stake that gets the total back: adding 99 before the cut lifts it to the next hundred.
      // With A = 10000 and odds 3.0, 3333.3 becomes 3400, which pays 10200.
      t.Tohyogaku = std::floor((A / Odds(t) + 99) / kUnit) * kUnit;
      R += t.Tohyogaku.value();
    }
  }
  const double B = A - R;
  if (B <= 0) Fail(u"元返し分の投票額が総投票額を超えました。"_s);
  // Each target needs at least one unit, or the step that fills zero stakes could not serve them
  // all.
  if (B < N * kUnit) Fail(kTooLittle);

  std::vector<double> x(list.size(), 0);
  double P = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!Takes(list[i])) continue;
    // The exact share, inversely proportional to the odds; dividing by S makes the shares add up
    // to B. With B = 1000 and odds 2.0 and 5.0, S is 0.7 and the shares are 714.3 and 285.7, cut
    // to 700 and 200. The 100 left over goes to the second ticket, 85.7 short against 14.3, giving
    // 700 and 300.
    x[i] = B / Odds(list[i]) / S;
    list[i].Tohyogaku = CutHundreds(x[i]);
    P += list[i].Tohyogaku.value();
  }
  // The remainder, 100 at a time, to the ticket furthest below its share.
  for (auto n = static_cast<qint64>(std::llround((B - P) / kUnit)); n > 0; --n) {
    double best = 0;
    size_t found = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
      if (!Takes(list[i])) continue;
      const double d = x[i] - list[i].Tohyogaku.value();
      if (d > best) {
        best = d;
        found = i;
      }
    }
    if (found == list.size()) break;
    list[found].Tohyogaku = list[found].Tohyogaku.value() + kUnit;
  }
  // A target left at 0 takes 100 from the ticket that loses least by it.
  for (TohyoFunaken& z : list) {
    if (!Takes(z) || z.Tohyogaku.value() != 0) continue;
    double best = 0;
    TohyoFunaken* found = nullptr;
    // Walking backwards with a strict comparison lets the later ticket in the list give way on a
    // tie. Only stakes above 100 qualify, so no giver drops to 0, and the total is unchanged by
    // the move.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (!Takes(*it) || it->Tohyogaku.value() <= kUnit) continue;
      const double d = (it->Tohyogaku.value() - kUnit) * Odds(*it);
      if (d > best) {
        best = d;
        found = &*it;
      }
    }
    if (found == nullptr) break;
    z.Tohyogaku = kUnit;
    found->Tohyogaku = found->Tohyogaku.value() - kUnit;
  }
}

// Equal profit reaching a target profit. Steps stay within the stake cap; a
// target still short of the profit when the cap stops them is a failure.
void CalcMokuhyoRieki(TicketList& list, double A, int N, double S) {
  // S is the stake needed per yen of equal payout. At 1 or more the total grows at least as fast
  // as the payout, and the loop below could only run into the cap.
  if (S >= 1) Fail(u"配分対象の合成オッズが1倍以下なので、\r\n目標利益を達成できません。"_s);
  for (TohyoFunaken& t : list) {
    if (Takes(t)) t.Tohyogaku = kUnit;
  }
  double T = kUnit * N;
  // Finds the ticket with the smallest profit among those still below A; null means that every
  // target has reached it.
  const auto lowest = [&]() -> TohyoFunaken* {
    double best = 1e10;
    TohyoFunaken* found = nullptr;
    for (TohyoFunaken& t : list) {
      if (!Takes(t)) continue;
      const double profit = t.Tohyogaku.value() * Odds(t) - T;
      if (profit < A && profit < best) {
        best = profit;
        found = &t;
      }
    }
    return found;
  };
  // Each step raises one payout but lowers the profit of the other targets by 100, so all are
  // examined again. For A = 1000 and odds 3.0 and 4.0 it stops at 800 and 600: both pay 2400
  // against a total of 1400.
  for (;;) {
    TohyoFunaken* t = lowest();
    if (t == nullptr) return;
    if (T + kUnit > kMaxTohyogaku) Fail(kBeyondRange);
    t->Tohyogaku = t->Tohyogaku.value() + kUnit;
    T += kUnit;
  }
}

// Equal stakes from a total; what does not divide stays unplaced.
void CalcDougakuTotal(TicketList& list, double A, int N) {
  if (A < N * kUnit) Fail(kTooLittle);
  const double per = std::nearbyint(A / N);
  // For 1000 over three targets, 333 is cut to 300 each and 100 stays unplaced. Targets without
  // odds take part too, as the stake does not depend on odds.
  const double stake = CutHundreds(per);
  for (TohyoFunaken& t : list) {
    if (t.HaibunTaisho) t.Tohyogaku = stake;
  }
}

// The same stake on every target.
void CalcDougakuItem(TicketList& list, double A, int N) {
  if (N * A > kMaxTohyogaku) Fail(kBeyondRange);
  for (TohyoFunaken& t : list) {
    if (t.HaibunTaisho) t.Tohyogaku = A;
  }
}

}  // namespace

bool HasOdds(const TohyoFunaken& t) { return t.Odds.hasValue() && t.Odds.value() > 0; }
bool HasStake(const TohyoFunaken& t) { return t.Tohyogaku.hasValue() && t.Tohyogaku.value() > 0; }

GoseiOdds CalcGoseiOdds(const TicketList& list) {
  double all = 0, target = 0, other = 0;
  for (const TohyoFunaken& t : list) {
    if (!HasOdds(t)) continue;
    all += 1 / Odds(t);
    (t.HaibunTaisho ? target : other) += 1 / Odds(t);
  }
  // A group without odds has the sum 0 and yields 0 instead of a division by zero. Odds 2.0 and
  // 5.0 sum to 0.7, giving about 1.43.
  const auto inv = [](double s) { return s > 0 ? 1 / s : 0; };
  return {inv(all), inv(target), inv(other)};
}

QString FormatGoseiOdds(double dblOdds) { return dblOdds > 0 ? vt::Format(dblOdds, u"0.00"_s) : QString(); }

qint64 CalcTohyoSum(const TicketList& list) {
  qint64 sum = 0;
  for (const TohyoFunaken& t : list) {
    if (__builtin_add_overflow(sum, Yen(Stake(t)), &sum)) RaiseOverflow();
  }
  return sum;
}

HitFigures CalcHitFigures(const TohyoFunaken& t, qint64 lngTohyoSum) {
  HitFigures h;
  // A total of 0 or less also leaves the result invalid, which keeps the rate's division from
  // meeting zero. A stake of 300 at 5.0 in a total of 1000 gives payout 1500, profit 500 and rate
  // 150.
  if (!HasStake(t) || !HasOdds(t) || lngTohyoSum <= 0) return h;
  h.valid = true;
  h.payout = Yen(t.Tohyogaku.value() * Odds(t));
  if (__builtin_sub_overflow(h.payout, lngTohyoSum, &h.profit)) RaiseOverflow();
  h.rate = static_cast<double>(h.payout) / static_cast<double>(lngTohyoSum) * 100;
  return h;
}

qint32 ReadTohyogaku(QLineEdit& txt) {
  basFunction::CheckNumericText(txt, 100, kMaxTohyogaku);
  // Integer division drops the part below a hundred: 1250 becomes 1200.
  const qint32 lngAmount = txt.text().toInt() / 100 * 100;
  txt.setText(QString::number(lngAmount));
  return lngAmount;
}

void DistributeStakes(TicketList& list, int intMethod, bool blnGenpen, qint32 lngAmount) {
  const bool byOdds = intMethod == kDouRieki || intMethod == kMokuhyoRieki;
  // The stake return applies to method 1 alone; under the others the non-targets keep their
  // stakes.
  blnGenpen = blnGenpen && intMethod == kDouRieki;
  int N = 0;
  double S = 0;
  for (TohyoFunaken& t : list) {
    if (t.HaibunTaisho) {
      if (!byOdds) {
        ++N;
      } else if (HasOdds(t)) {
        ++N;
        S += 1 / Odds(t);
      }
      // Cleared even for a target without odds, which methods 1 and 2 then leave null, so no stake
      // of an earlier distribution survives on a target.
      t.Tohyogaku = vt::null;
    } else if (blnGenpen) {
      t.Tohyogaku = vt::null;
    }
  }
  // Past this check N is at least 1, and S is above 0 for the methods that use it, so neither
  // divisor is zero.
  if (N == 0) {
    Fail(byOdds ? u"'配分対象' が選択されていません。\r\n(オッズがない場合は対象となりません。)"_s
                : u"'配分対象' が選択されていません。"_s);
  }
  const double A = lngAmount;
  switch (intMethod) {
    case kDouRieki: CalcDouRieki(list, blnGenpen, A, N, S); break;
    case kMokuhyoRieki: CalcMokuhyoRieki(list, A, N, S); break;
    case kDougakuTotal: CalcDougakuTotal(list, A, N); break;
    case kDougakuItem: CalcDougakuItem(list, A, N); break;
    default: break;
  }
}

}  // namespace odds
