// The stake calculator's arithmetic: the four distributions with their
// failures, the amount check, composite odds and the if-hit figures.

#include "odds/oddsstake.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <ostream>

#include "odds/odds_fixture.h"
#include "support/raised.h"

namespace testing_odds {
namespace {

// Tickets written as "*2.0" (a target with odds 2.0), "5.0" (not a target),
// "*null", "*empty" or "*0" (targets without odds), "=300" after a ticket
// for a stake it starts with.
odds::TicketList Tickets(const QString& text) {
  // Checks the stake arithmetic on ticket lists written as short strings. Tickets builds the list,
  // the functions under test change or sum it, and Stakes turns the stakes back into a string, so
  // a case reads as text before and text after. Failures are caught by Raised as a number and a
  // message, and the list is still examined afterwards, because some failures leave changed stakes
  // behind. For example, "*2.0=500" becomes a target with odds 2.0 and a stake of 500.
  odds::TicketList list;
  qint16 k = 1;
  for (QString item : text.split(u' ', Qt::SkipEmptyParts)) {
    basData::TohyoFunaken t;
    t.Rensho = 6;
    // A running number, only there to keep the tickets apart; the arithmetic tests do not need
    // real combinations.
    t.Kumiban = k++;
    const qsizetype eq = item.indexOf(u'=');
    if (eq >= 0) {
      t.Tohyogaku = item.mid(eq + 1).toDouble();
      // The stake is cut off first, so that the rest can be compared with the words or read as
      // odds.
      item.truncate(eq);
    }
    t.HaibunTaisho = item.startsWith(u'*');
    if (t.HaibunTaisho) item.remove(0, 1);
    // "null" and "empty" give two different missing values: Null is assigned, while Empty is what
    // the field holds when nothing is assigned.
    if (item == u"null"_s) {
      t.Odds = vt::null;
    } else if (item != u"empty"_s) {
      t.Odds = item.toDouble();
    }
    list.push_back(t);
  }
  return list;
}

QString Stakes(const odds::TicketList& list) {
  QStringList out;
  for (const basData::TohyoFunaken& t : list) {
    // A missing stake is shown as the word for its state, so a cleared stake differs from a stake
    // of 0.
    out << (t.Tohyogaku.hasValue() ? QString::number(t.Tohyogaku.value(), 'f', 0) : Show(t.Tohyogaku));
  }
  return out.join(u' ');
}

struct PackCase {
  const char* name;
  // 1 is equal profit, 2 a target profit, 3 equal stakes, and 4 the same amount on each ticket.
  int method;
  // With this on, tickets that are not targets get a stake that pays the total back: 2000 at odds
  // 5.0 takes 400 and leaves 1600 for the targets.
  bool genpen;
  QString amount;    // typed into the box
  QString tickets;   // see Tickets
  QString stakes;    // after the run
  QString message;   // the failure, empty for none
  // Reading the amount also rewrites the box: 12345 becomes 12300. An amount that is refused stays
  // as typed.
  QString boxAfter;  // the box's text after the run
};
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

const QString kNoTarget = u"'配分対象' が選択されていません。"_s;
// Built from kNoTarget, which must be defined above it, as constants of one file are initialised
// in their order.
const QString kNoTargetOdds = kNoTarget + u"\r\n(オッズがない場合は対象となりません。)"_s;
const QString kRange = u"投票額が指定可能な範囲を超えています。"_s;
const QString kTooLittle = u"総投票額が少な過ぎるため配分できません。"_s;

class Distribution : public testing::TestWithParam<PackCase> {};

TEST_P(Distribution, PlacesHundredsOrFails) {
  const PackCase& c = GetParam();
  odds::TicketList list = Tickets(c.tickets);
  QLineEdit txtPack;
  txtPack.setText(c.amount);
  // Reading and distributing share one call, so a refused amount skips the distribution and the
  // stakes stay untouched.
  const auto [number, message] = testsupport::Raised([&] {
    const qint32 A = odds::ReadTohyogaku(txtPack);
    odds::DistributeStakes(list, c.method, c.genpen, A);
  });
  EXPECT_EQ(message, c.message);
  EXPECT_EQ(number, c.message.isEmpty() ? 0 : vt::ErrInput);
  // Checked after failures as well: a distribution that finds no usable target has already cleared
  // the targets' stakes.
  EXPECT_EQ(Stakes(list), c.stakes);
  EXPECT_EQ(txtPack.text(), c.boxAfter);
  EXPECT_LE(odds::CalcTohyoSum(list), odds::kMaxTohyogaku);
}

// Equal profit shares the amount by 1/odds: 1000 over 2.0, 4.0 and 8.0 is 571, 286 and 143, placed
// as 600, 300 and 100. A target profit counts the targets' stakes alone: 700 at 3.0 pays 2100,
// less 700 + 400 leaves 1000, and the other ticket's 500 is ignored. Odds of 1.5 and 2.0 combine
// to 0.86, so no stake can win. Methods 3 and 4 also stake targets without odds, and for method 4
// the cap applies to the sum: three times 3333300 passes, three times 5000000 does not.
INSTANTIATE_TEST_SUITE_P(
    Methods, Distribution,
    testing::Values(
        PackCase{"EqualProfitRemainderToTheFurthestBelow",
                 1,
                 false,
                 u"1000"_s,
                 u"*2.0 *4.0 *8.0"_s,
                 u"600 300 100"_s,
                 {},
                 u"1000"_s},
        PackCase{"EqualProfitWithStakeReturn",
                 1,
                 true,
                 u"2000"_s,
                 u"*2.0 *4.0 *8.0 5.0"_s,
                 u"900 500 200 400"_s,
                 {},
                 u"2000"_s},
        PackCase{"EqualProfitZeroStakeTakesAHundred",
                 1,
                 false,
                 u"200"_s,
                 u"*1.5 *50.0"_s,
                 u"100 100"_s,
                 {},
                 u"200"_s},
        PackCase{"EqualProfitSkipsTargetsWithoutOddsAndKeepsOtherStakes",
                 1,
                 false,
                 u"1000"_s,
                 u"*2.0=500 *null=300 4.0=700"_s,
                 u"1000 null 700"_s,
                 {},
                 u"1000"_s},
        PackCase{"OnlyTargetsWithoutOddsLeaveStakesCleared", 1, false, u"1000"_s,
                 u"*null=100 *empty *0=200 3.0=300"_s, u"null null null 300"_s, kNoTargetOdds, u"1000"_s},
        PackCase{"StakeReturnAboveTheTotal", 1, true, u"1000"_s, u"*2.0=100 1.0=900 null=500"_s,
                 u"null 1000 null"_s, u"元返し分の投票額が総投票額を超えました。"_s, u"1000"_s},
        PackCase{"EqualProfitTooLittle", 1, false, u"200"_s, u"*2.0 *4.0 *8.0"_s, u"null null null"_s,
                 kTooLittle, u"200"_s},
        PackCase{"AmountCutToHundreds",
                 1,
                 false,
                 u"12345"_s,
                 u"*2.0 *4.0 *8.0"_s,
                 u"7000 3500 1800"_s,
                 {},
                 u"12300"_s},
        PackCase{
            "TargetProfit", 2, false, u"1000"_s, u"*3.0 *6.0 2.0=500"_s, u"700 400 500"_s, {}, u"1000"_s},
        PackCase{"TargetProfitCompositeOddsTooLow", 2, false, u"1000"_s, u"*1.5 *2.0"_s, u"null null"_s,
                 u"配分対象の合成オッズが1倍以下なので、\r\n目標利益を達成できません。"_s, u"1000"_s},
        PackCase{"EqualStakesLeaveTheRestUnplaced",
                 3,
                 false,
                 u"1000"_s,
                 u"*2.0 *null *8.0"_s,
                 u"300 300 300"_s,
                 {},
                 u"1000"_s},
        PackCase{"EqualStakesNoTargetHasNoSecondLine", 3, false, u"1000"_s, u"2.0=100"_s, u"100"_s, kNoTarget,
                 u"1000"_s},
        PackCase{"StakePerTicketBeyondTheCap", 4, false, u"5000000"_s, u"*2.0 *3.0 *4.0"_s,
                 u"null null null"_s, kRange, u"5000000"_s},
        PackCase{"StakePerTicketUpToTheCap",
                 4,
                 false,
                 u"3333300"_s,
                 u"*2.0 *null *4.0"_s,
                 u"3333300 3333300 3333300"_s,
                 {},
                 u"3333300"_s},
        PackCase{"AmountBelowTheRangeChangesNothing", 1, false, u"50"_s, u"*2.0=500"_s, u"500"_s,
                 u"有効な値の範囲を超えています。"_s, u"50"_s},
        PackCase{"AmountThatIsNoNumber", 3, false, QString(), u"*2.0=500"_s, u"500"_s,
                 u"数値が正しく入力されていません。"_s, QString()}),
    [](const testing::TestParamInfo<PackCase>& i) { return std::string(i.param.name); });

// A profit the cap cannot reach: the steps stop within the cap and fail,
// the stakes reached stay.
TEST(TargetProfit, BeyondTheCapFailsWithinIt) {
  odds::TicketList list = Tickets(u"*2.0 *3.0"_s);
  const auto [number, message] =
      testsupport::Raised([&] { odds::DistributeStakes(list, odds::kMokuhyoRieki, false, 9999900); });
  EXPECT_EQ(message, kRange);
  const qint64 total = odds::CalcTohyoSum(list);
  EXPECT_LE(total, odds::kMaxTohyogaku);
  // Less than one step of 100 is left below the cap, so the steps really went as far as they
  // could.
  EXPECT_GT(total, odds::kMaxTohyogaku - 100);
  // Equal profit as far as it went.
  EXPECT_NEAR(list[0].Tohyogaku.value() * 2.0, list[1].Tohyogaku.value() * 3.0, 300);
}

TEST(CompositeOdds, ByGroupEmptyWithoutOdds) {
  odds::TicketList list = Tickets(u"*2.0 *4.0 *8.0 null"_s);
  const odds::GoseiOdds g = odds::CalcGoseiOdds(list);
  // 1 / (1/2 + 1/4 + 1/8) = 1.14. The ticket with Null odds adds nothing, and as the only one that
  // is no target it leaves its group without a figure.
  EXPECT_EQ(odds::FormatGoseiOdds(g.target), u"1.14"_s);
  EXPECT_EQ(odds::FormatGoseiOdds(g.all), u"1.14"_s);
  EXPECT_EQ(odds::FormatGoseiOdds(g.nonTarget), QString());
  list = Tickets(u"*2.0 *0 4.0 1.0"_s);
  const odds::GoseiOdds h = odds::CalcGoseiOdds(list);
  // 1 / (1/2 + 1/4 + 1/1) = 0.57. Odds of 0 are left out rather than divided by, so the targets
  // come to 2.00.
  EXPECT_EQ(odds::FormatGoseiOdds(h.all), u"0.57"_s);
  EXPECT_EQ(odds::FormatGoseiOdds(h.target), u"2.00"_s);
  EXPECT_EQ(odds::FormatGoseiOdds(h.nonTarget), u"0.80"_s);
}

struct HitCase {
  QString ticket;
  // The stakes of the whole list, which the profit and the rate are measured against, not only
  // this ticket's stake.
  qint64 sum;
  bool valid;
  qint64 payout;
  qint64 profit;
  double rate;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.ticket.toStdString() << " of " << c.sum; }

class HitFigures : public testing::TestWithParam<HitCase> {};

TEST_P(HitFigures, PayoutProfitAndReturnRate) {
  const HitCase& c = GetParam();
  const odds::HitFigures h = odds::CalcHitFigures(Tickets(c.ticket).front(), c.sum);
  EXPECT_EQ(h.valid, c.valid);
  // Without odds or a stake the other figures have no meaning and are not compared.
  if (!c.valid) return;
  EXPECT_EQ(h.payout, c.payout);
  EXPECT_EQ(h.profit, c.profit);
  EXPECT_DOUBLE_EQ(h.rate, c.rate);
}

// 600 at 2.0 pays 1200; less the total of 1000 that is a profit of 200 and a rate of 120. The
// payout is rounded before the rate is taken: 337.5 becomes 338, and 338 of 400 is 84.5, where the
// unrounded payout would give 84.375.
INSTANTIATE_TEST_SUITE_P(Tickets, HitFigures,
                         testing::Values(HitCase{u"*2.0=600"_s, 1000, true, 1200, 200, 120},
                                         HitCase{u"1.5=200"_s, 1000, true, 300, -700, 30},
                                         // Halves go to the even yen.
                                         HitCase{u"*1.125=100"_s, 100, true, 112, 12, 112},
                                         HitCase{u"*1.125=300"_s, 400, true, 338, -62, 84.5},
                                         HitCase{u"*null=300"_s, 300, false, 0, 0, 0},
                                         HitCase{u"*0=300"_s, 300, false, 0, 0, 0},
                                         HitCase{u"*2.0"_s, 300, false, 0, 0, 0}));

// The highest stake at the highest odds a page gives still pays; beyond
// that the payout (and a stake total beyond it) is an overflow, never a
// wrapped figure.
TEST(HitFigures, APayoutBeyondWhatItHoldsOverflows) {
  odds::TicketList list = Tickets(u"*2.0"_s);
  list[0].Tohyogaku = odds::kMaxTohyogaku;
  list[0].Odds = odds::kMaxOdds;
  const odds::HitFigures h = odds::CalcHitFigures(list[0], 100);
  // Close below the highest value of a signed 64-bit integer, about 9.22e18, so the figure still
  // fits.
  EXPECT_GT(h.payout, 9199999999999000000);
  EXPECT_EQ(h.profit, h.payout - 100);

  list[0].Odds = 12345678901234567890.0;
  EXPECT_EQ(testsupport::Raised([&] { odds::CalcHitFigures(list[0], 100); }).first, vt::ErrOverflow);
  list[0].Tohyogaku = 1e300;
  EXPECT_EQ(testsupport::Raised([&] { odds::CalcTohyoSum(list); }).first, vt::ErrOverflow);
  // Each stake fits into 64 bits by itself; only their sum of 1.8e19 does not.
  list = Tickets(u"*2.0=9e18 *2.0=9e18"_s);
  EXPECT_EQ(testsupport::Raised([&] { odds::CalcTohyoSum(list); }).first, vt::ErrOverflow);
}

TEST(TohyoSum, AddsEveryStakeAboveZero) {
  // 600 + 400 + 100: neither missing odds nor being no target keeps a stake out, while a stake of
  // 0 and a missing one add nothing.
  EXPECT_EQ(odds::CalcTohyoSum(Tickets(u"*2.0=600 3.0=400 *null=100 *1.0=0 5.0"_s)), 1100);
  EXPECT_EQ(odds::CalcTohyoSum({}), 0);
}

}  // namespace
}  // namespace testing_odds
