// The market's chance of every ticket from the odds, the prediction's from
// its finishing-order tables, and a ticket's value: chance times odds.

#include "prediction/market.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "data/oddspage.h"
#include "data/sitepage.h"
#include "prediction/YosoSettings.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;

constexpr double kEps = 1e-12;

// The entry of a combination in table order.
size_t IndexOf(int k, qint16 kumiban) {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  const auto table = t.Table(k);
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].Kumiban == kumiban) return i;
  ADD_FAILURE() << "no combination " << kumiban << " of kind " << k;
  return 0;
}

double ChanceOf(const market::Chances& c, int k, qint16 kumiban) { return c.Table(k)[IndexOf(k, kumiban)]; }

double Sum(const market::Chances& c, int k) {
  double s = 0;
  for (double p : c.Table(k)) s += p;
  return s;
}

odds::OddsData& Entry(odds::OddsTables& t, int k, qint16 kumiban) {
  for (odds::OddsData& d : t.Table(k))
    if (d.Kumiban == kumiban) return d;
  throw std::runtime_error("no such combination");
}

// Tables with no odds read at all (every value Empty).
odds::OddsTables Unread() {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  return t;
}

// 単勝 1.5, 3.0, 6.0, boat 4 scratched (null), 10.0, 15.0: 1 / odds are
// 2/3, 1/3, 1/6, 1/10, 1/15, adding up to 4/3, so the chances are 0.5,
// 0.25, 0.125, 0, 0.075, 0.05. 複勝 lower bounds 1, 2, 4, null, 8, 8 (1 /
// odds add up to 2: the chances are 1 / odds as they stand) with upper
// bounds twice as high. 拡連複 every pair 5.0 - 7.0, but the pairs of boat
// 4 null.
odds::OddsTables MarketFixture() {
  odds::OddsTables t = Unread();
  const double tansho[6] = {1.5, 3.0, 6.0, 0, 10.0, 15.0};
  const double fukusho[6] = {1.0, 2.0, 4.0, 0, 8.0, 8.0};
  for (size_t b = 0; b < 6; ++b) {
    t.OddsTansho[b].Odds = b == 3 ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(tansho[b]);
    t.OddsFukusho[b].Odds = b == 3 ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(fukusho[b]);
    t.OddsFukusho[b].OddsMax = b == 3 ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(2 * fukusho[b]);
  }
  for (odds::OddsData& d : t.OddsWide) {
    const bool scratched = odds::KumibanHas(d.Kumiban, 4);
    d.Odds = scratched ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(5.0);
    d.OddsMax = scratched ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(7.0);
  }
  return t;
}

TEST(MarketChances, OneOverTheOddsAddsUpToTheKindsWinningCombinations) {
  market::Chances c;
  market::MarketChances(MarketFixture(), c);

  const double tansho[6] = {0.5, 0.25, 0.125, 0, 0.075, 0.05};
  const double fukusho[6] = {1.0, 0.5, 0.25, 0, 0.125, 0.125};
  for (qint16 b = 1; b <= 6; ++b) {
    EXPECT_NEAR(ChanceOf(c, odds::kTansho, b), tansho[b - 1], kEps) << "単勝 " << b;
    EXPECT_NEAR(ChanceOf(c, odds::kFukusho, b), fukusho[b - 1], kEps) << "複勝 " << b;
  }
  // Ten pairs without boat 4, sharing three winning pairs.
  for (const odds::OddsData& d : Unread().OddsWide) {
    EXPECT_NEAR(ChanceOf(c, odds::kKakurenfuku, d.Kumiban), odds::KumibanHas(d.Kumiban, 4) ? 0.0 : 0.3, kEps)
        << "拡連複 " << d.Kumiban;
  }
  EXPECT_NEAR(Sum(c, odds::kTansho), 1.0, kEps);
  EXPECT_NEAR(Sum(c, odds::kFukusho), 2.0, kEps);
  EXPECT_NEAR(Sum(c, odds::kKakurenfuku), 3.0, kEps);

  // Kinds without any odds are not known and have no chances.
  const std::pair<int, bool> known[] = {{odds::kNirentan, false},   {odds::kNirenfuku, false},
                                        {odds::kKakurenfuku, true}, {odds::kSanrentan, false},
                                        {odds::kSanrenfuku, false}, {odds::kTansho, true},
                                        {odds::kFukusho, true}};
  for (const auto& [k, isKnown] : known) {
    EXPECT_EQ(c.blnKnown.has(k), isKnown) << "kind " << k;
    if (!isKnown) {
      EXPECT_EQ(Sum(c, k), 0.0) << "kind " << k;
    }
  }
}

TEST(MarketChances, ATableSortedByPopularityGivesTheChancesInCombinationOrder) {
  odds::OddsTables t = Unread();
  // ３連単: 123 the favourite at 4.0, 654 at 400, the rest 100 (two null).
  for (odds::OddsData& d : t.Odds3Tan) d.Odds = 100.0;
  Entry(t, odds::kSanrentan, 123).Odds = 4.0;
  Entry(t, odds::kSanrentan, 654).Odds = 400.0;
  Entry(t, odds::kSanrentan, 246).Odds = vt::null;
  Entry(t, odds::kSanrentan, 351).Odds = 0.0;  // not on sale: no odds
  market::Chances inOrder, sorted;
  market::MarketChances(t, inOrder);
  odds::SetNinki(t.Table(odds::kSanrentan));
  odds::SortOddsByNinki(t.Table(odds::kSanrentan));
  ASSERT_EQ(t.Odds3Tan[0].Kumiban, 123);
  market::MarketChances(t, sorted);

  // 1/4 + 1/400 + 116/100 = 1.4125.
  const double sum = 0.25 + 0.0025 + 1.16;
  EXPECT_NEAR(ChanceOf(sorted, odds::kSanrentan, 123), 0.25 / sum, kEps);
  EXPECT_NEAR(ChanceOf(sorted, odds::kSanrentan, 654), 0.0025 / sum, kEps);
  EXPECT_NEAR(ChanceOf(sorted, odds::kSanrentan, 124), 0.01 / sum, kEps);
  EXPECT_EQ(ChanceOf(sorted, odds::kSanrentan, 246), 0.0);
  EXPECT_EQ(ChanceOf(sorted, odds::kSanrentan, 351), 0.0);
  EXPECT_EQ(sorted.Sanrentan, inOrder.Sanrentan);
  EXPECT_NEAR(Sum(sorted, odds::kSanrentan), 1.0, kEps);

  // The favourite by table order, whatever order the table is in.
  EXPECT_EQ(market::FavouriteIndex(t, odds::kSanrentan), static_cast<int>(IndexOf(odds::kSanrentan, 123)));
}

TEST(MarketChances, TheFavouriteIsTheFirstCombinationAtTheSmallestOdds) {
  odds::OddsTables t = MarketFixture();
  EXPECT_EQ(market::FavouriteIndex(t, odds::kTansho), 0);
  // 拡連複: all at 5.0; the first pair without boat 4 is 12.
  EXPECT_EQ(market::FavouriteIndex(t, odds::kKakurenfuku), 0);
  Entry(t, odds::kKakurenfuku, 12).Odds = vt::null;
  EXPECT_EQ(market::FavouriteIndex(t, odds::kKakurenfuku), static_cast<int>(IndexOf(odds::kKakurenfuku, 13)));
  // 複勝 boat 1 at 1.0 ties with boat 6 made 1.0: the first one.
  Entry(t, odds::kFukusho, 6).Odds = 1.0;
  odds::SortOddsByNinki(t.Table(odds::kFukusho));
  EXPECT_EQ(market::FavouriteIndex(t, odds::kFukusho), 0);
  // No odds: none; a kind outside 1..7: none.
  EXPECT_EQ(market::FavouriteIndex(t, odds::kSanrentan), -1);
  EXPECT_EQ(market::FavouriteIndex(t, 8), -1);
}

// A real final ３連単 page with boat 6 scratched (beside the checkout, not
// part of the project: skipped when it is not there). The site keeps about
// a quarter of the pool, so 1 / odds add up to about 4/3; the market's
// chances of the sixty combinations sold add up to 1.
TEST(MarketChances, OfARealFinalPageWithAScratchedBoat) {
  const QString path =
      testsupport::SharedPath(u"official-pages/odds3t-final-20170919-19-11-boat6-scratched.html"_s);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "the real odds pages are not there: " << path.toStdString();
  odds::OddsTables t = Unread();
  odds::OddsPageFacts facts;
  odds::BetKindSet onSale;
  onSale = odds::BetKindSet::All();
  odds::ReadOddsTable(1, sitepage::Page(odds::DecodeOddsPage(f.readAll(), QString())), onSale, t, facts);

  double inverse = 0, smallest = 0;
  int sold = 0;
  for (const odds::OddsData& d : t.Odds3Tan) {
    if (!d.Odds.hasValue() || !(d.Odds.value() > 0)) continue;
    inverse += 1 / d.Odds.value();
    if (smallest == 0 || d.Odds.value() < smallest) smallest = d.Odds.value();
    ++sold;
  }
  ASSERT_EQ(sold, 60);
  EXPECT_NEAR(inverse, 1.3375, 0.01);

  market::Chances c;
  market::MarketChances(t, c);
  EXPECT_NEAR(Sum(c, odds::kSanrentan), 1.0, kEps);
  for (const odds::OddsData& d : Unread().Odds3Tan) {
    if (odds::KumibanHas(d.Kumiban, 6)) {
      EXPECT_EQ(ChanceOf(c, odds::kSanrentan, d.Kumiban), 0.0) << d.Kumiban;
    }
  }
  const int favourite = market::FavouriteIndex(t, odds::kSanrentan);
  ASSERT_GE(favourite, 0);
  EXPECT_NEAR(c.Sanrentan[static_cast<size_t>(favourite)], 1 / smallest / inverse, kEps);
  // Bought at the market's own chances, every ticket is worth 1 / inverse:
  // what the pool pays back.
  for (const odds::OddsData& d : t.Odds3Tan) {
    const vt::Nullable<double> v = market::Value(c, odds::kSanrentan, d);
    if (ChanceOf(c, odds::kSanrentan, d.Kumiban) > 0) {
      EXPECT_NEAR(v.value(), 1 / inverse, 1e-12) << d.Kumiban;
    }
  }
}

// A prediction of three finishing orders: 1-2-3 at 0.5, 3-1-5 at 0.3 and
// 6-5-4 at 0.2, every other order null.
struct Orders {
  basYosoDefault::SanrentanTable s{};
  basYosoDefault::NirentanTable n{};
  Orders() {
    for (auto& t : s)
      for (auto& row : t) row.fill(vt::null);
    for (auto& row : n) row.fill(vt::null);
    Put(1, 2, 3, 0.5);
    Put(3, 1, 5, 0.3);
    Put(6, 5, 4, 0.2);
  }
  void Put(int a, int b, int c, double p) {
    s[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)][static_cast<size_t>(c - 1)] = p;
    n[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)] = p;
  }
};

struct KindSums {
  const char* name;
  int kind;
  std::vector<std::pair<qint16, double>> chances;  // every other combination 0
};

class ChancesFromOrders : public testing::TestWithParam<KindSums> {};

TEST_P(ChancesFromOrders, EveryKindIsTheSumOfTheOrdersThatPayIt) {
  const KindSums& p = GetParam();
  const Orders o;
  market::Chances c;
  market::ChancesFromOrders(o.s, o.n, c);
  EXPECT_TRUE(c.blnKnown.has(p.kind));
  double expectedSum = 0;
  const odds::OddsTables unread = Unread();  // Table() gives a reference into it: it must outlive the loop
  for (const odds::OddsData& d : unread.Table(p.kind)) {
    double expected = 0;
    for (const auto& [k, v] : p.chances) {
      if (k == d.Kumiban) expected = v;
    }
    expectedSum += expected;
    EXPECT_NEAR(ChanceOf(c, p.kind, d.Kumiban), expected, kEps) << p.name << " " << d.Kumiban;
  }
  EXPECT_NEAR(Sum(c, p.kind), expectedSum, kEps);
  EXPECT_NEAR(expectedSum, market::WinningCombinations(p.kind), kEps);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChancesFromOrders,
    testing::Values(
        KindSums{"Sanrentan", odds::kSanrentan, {{123, 0.5}, {315, 0.3}, {654, 0.2}}},
        KindSums{"Sanrenfuku", odds::kSanrenfuku, {{123, 0.5}, {135, 0.3}, {456, 0.2}}},
        KindSums{"Nirentan", odds::kNirentan, {{12, 0.5}, {31, 0.3}, {65, 0.2}}},
        KindSums{"Nirenfuku", odds::kNirenfuku, {{12, 0.5}, {13, 0.3}, {56, 0.2}}},
        KindSums{"Kakurenfuku",
                 odds::kKakurenfuku,
                 {{12, 0.5}, {13, 0.8}, {23, 0.5}, {15, 0.3}, {35, 0.3}, {45, 0.2}, {46, 0.2}, {56, 0.2}}},
        KindSums{"Tansho", odds::kTansho, {{1, 0.5}, {3, 0.3}, {6, 0.2}}},
        KindSums{"Fukusho", odds::kFukusho, {{1, 0.8}, {2, 0.5}, {3, 0.3}, {5, 0.2}, {6, 0.2}}}),
    [](const testing::TestParamInfo<KindSums>& i) { return std::string(i.param.name); });

TEST(ChancesFromOrdersTables, KindsOfATableWithoutAnyEntryAreNotKnown) {
  Orders o;
  for (auto& row : o.n) row.fill(vt::null);
  market::Chances c;
  market::ChancesFromOrders(o.s, o.n, c);
  for (int k : {odds::kSanrentan, odds::kSanrenfuku, odds::kKakurenfuku}) EXPECT_TRUE(c.blnKnown.has(k)) << k;
  for (int k : {odds::kNirentan, odds::kNirenfuku, odds::kTansho, odds::kFukusho}) {
    EXPECT_FALSE(c.blnKnown.has(k)) << k;
    EXPECT_EQ(Sum(c, k), 0.0) << k;
  }
}

TEST(TicketValue, IsTheChanceTimesTheOddsOrTheLowerBound) {
  const Orders o;
  market::Chances mine;
  market::ChancesFromOrders(o.s, o.n, mine);
  odds::OddsTables t = MarketFixture();
  for (odds::OddsData& d : t.Odds3Tan) d.Odds = 50.0;
  Entry(t, odds::kSanrentan, 123).Odds = 2.4;
  Entry(t, odds::kSanrentan, 315).Odds = vt::null;  // scratched
  Entry(t, odds::kSanrentan, 654).Odds = 0.0;       // not on sale
  odds::SortOddsByNinki(t.Table(odds::kSanrentan));

  const auto value = [&](int k, qint16 kumiban) {
    const vt::Nullable<double> v = market::Value(mine, k, Entry(t, k, kumiban));
    return v.hasValue() ? QString::number(v.value(), 'f', 6) : u"null"_s;
  };
  EXPECT_EQ(value(odds::kSanrentan, 123), u"1.200000"_s);
  EXPECT_EQ(value(odds::kSanrentan, 124), u"0.000000"_s);  // odds without chance
  EXPECT_EQ(value(odds::kSanrentan, 315), u"null"_s);
  EXPECT_EQ(value(odds::kSanrentan, 654), u"null"_s);
  // 単勝 1 at 1.5 with chance 0.5; 複勝 3 at 4.0 - 8.0 with chance 0.3 by
  // its lower bound; 拡連複 13 at 5.0 with chance 0.8; 46 scratched.
  EXPECT_EQ(value(odds::kTansho, 1), u"0.750000"_s);
  EXPECT_EQ(value(odds::kFukusho, 3), u"1.200000"_s);
  EXPECT_EQ(value(odds::kKakurenfuku, 13), u"4.000000"_s);
  EXPECT_EQ(value(odds::kKakurenfuku, 46), u"null"_s);
  // A kind without odds, a combination the kind does not have, a kind
  // outside 1..7.
  EXPECT_EQ(value(odds::kNirentan, 12), u"null"_s);
  odds::OddsData stray;
  stray.Kumiban = 7;
  stray.Odds = 3.0;
  EXPECT_TRUE(market::Value(mine, odds::kTansho, stray).isNull());
  EXPECT_TRUE(market::Value(mine, 0, Entry(t, odds::kTansho, 1)).isNull());

  // A prediction that knows nothing has no value.
  market::Chances none;
  EXPECT_TRUE(market::Value(none, odds::kTansho, Entry(t, odds::kTansho, 1)).isNull());
}

// A value reaches a threshold as it shows, to two decimals: the odds window
// colours and lists, and the value back-test bets, the same tickets.
struct ThresholdCase {
  double value;
  double threshold;
  bool reaches;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) {
  *os << c.value << " at " << c.threshold << (c.reaches ? " reaches" : " falls short");
}

class ReachesThreshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(ReachesThreshold, AsTheValueShows) {
  const ThresholdCase& c = GetParam();
  EXPECT_EQ(market::ReachesThreshold(c.value, c.threshold), c.reaches);
  EXPECT_EQ(market::ReachesThreshold(vt::Nullable<double>(c.value), c.threshold), c.reaches);
}

INSTANTIATE_TEST_SUITE_P(Values, ReachesThreshold,
                         testing::Values(ThresholdCase{0.996, 1.0, true},  // shows 1.00
                                         ThresholdCase{0.995, 1.0, true},  // a half goes up
                                         ThresholdCase{0.9949, 1.0, false}, ThresholdCase{1.2, 1.2, true},
                                         ThresholdCase{0.2 * 6.0, 1.2, true},  // 1.2000000000000002
                                         ThresholdCase{1.1949, 1.2, false}, ThresholdCase{2.5, 1.2, true}));

TEST(ReachesThresholdNull, NoValueNeverReaches) {
  EXPECT_FALSE(market::ReachesThreshold(vt::Nullable<double>(vt::null), 0.0));
  EXPECT_FALSE(market::ReachesThreshold(std::numeric_limits<double>::quiet_NaN(), 0.0));
}

}  // namespace
