// The odds tables: their combinations, popularity ranks and the two sorts.

#include "data/oddstables.h"

#include <gtest/gtest.h>

#include "odds/odds_fixture.h"

namespace testing_odds {
namespace {

using odds::OddsData;

// A table of a few entries with the given odds ("n" null, "e" Empty).
std::vector<OddsData> Entries(std::initializer_list<std::pair<int, const char*>> list) {
  std::vector<OddsData> out;
  for (const auto& [kumiban, odds] : list) {
    OddsData d;
    d.Kumiban = static_cast<qint16>(kumiban);
    const QString o = QString::fromLatin1(odds);
    if (o == u"n") {
      d.Odds = vt::null;
    } else if (o != u"e") {
      d.Odds = o.toDouble();
    }
    out.push_back(d);
  }
  return out;
}

QStringList Kumiban(const std::vector<OddsData>& t) {
  QStringList out;
  for (const OddsData& d : t) out << QString::number(d.Kumiban);
  return out;
}

TEST(OddsTables, StartInAscendingCombinationOrderAndEmpty) {
  odds::OddsTables t;
  t.Odds3Tan[5].Odds = 3.0;
  odds::InitOddsTable(t);
  EXPECT_EQ(t.Odds2Tan[0].Kumiban, 12);
  EXPECT_EQ(t.Odds2Tan[5].Kumiban, 21);
  EXPECT_EQ(t.Odds2Tan[29].Kumiban, 65);
  EXPECT_EQ(t.Odds2Fuku[5].Kumiban, 23);
  EXPECT_EQ(t.OddsWide[14].Kumiban, 56);
  EXPECT_EQ(t.Odds3Tan[4].Kumiban, 132);
  EXPECT_EQ(t.Odds3Tan[20].Kumiban, 213);
  EXPECT_EQ(t.Odds3Tan[119].Kumiban, 654);
  EXPECT_EQ(t.Odds3Fuku[4].Kumiban, 134);
  EXPECT_EQ(t.Odds3Fuku[10].Kumiban, 234);
  EXPECT_EQ(t.Odds3Fuku[19].Kumiban, 456);
  EXPECT_EQ(t.OddsFukusho[5].Kumiban, 6);
  EXPECT_TRUE(t.Odds3Tan[5].Odds.isEmpty());
  EXPECT_TRUE(t.Odds3Tan[5].Ninki.isEmpty());
  EXPECT_EQ(t.Table(8).size(), 0u);
}

TEST(OddsTables, EqualOddsShareARankAndTheNextIsSkipped) {
  std::vector<OddsData> t = Entries({{12, "1.5"}, {13, "1.5"}, {14, "2.0"}, {15, "n"}, {16, "0"}, {21, "e"}});
  odds::SetNinki(t);
  EXPECT_EQ(Show(t[0].Ninki), u"1"_s);
  EXPECT_EQ(Show(t[1].Ninki), u"1"_s);
  EXPECT_EQ(Show(t[2].Ninki), u"3"_s);
  EXPECT_EQ(Show(t[3].Ninki), u"null"_s);
  EXPECT_EQ(Show(t[4].Ninki), u"null"_s);
  EXPECT_EQ(Show(t[5].Ninki), u"null"_s);
}

// A whole ３連単 table with many ties and entries without odds: each rank is
// 1 + the entries with odds above 0 below its own, counted pair by pair.
TEST(OddsTables, EveryRankOfAWholeTableCountsTheOddsBelowIt) {
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  const std::span<OddsData> t = tables.Odds3Tan;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i % 17 == 3) {
      t[i].Odds = vt::null;
    } else if (i % 23 == 5) {
      t[i].Odds = 0.0;
    } else if (i % 29 != 7) {  // some stay Empty
      t[i].Odds = 1.0 + static_cast<double>((i * 37) % 50) / 10.0;
    }
  }
  odds::SetNinki(t);
  for (const OddsData& e : t) {
    if (!(e.Odds.hasValue() && e.Odds.value() > 0)) {
      EXPECT_TRUE(e.Ninki.isNull()) << e.Kumiban;
      continue;
    }
    int below = 0;
    for (const OddsData& o : t)
      below += o.Odds.hasValue() && o.Odds.value() > 0 && o.Odds.value() < e.Odds.value();
    ASSERT_TRUE(e.Ninki.hasValue()) << e.Kumiban;
    EXPECT_EQ(e.Ninki.value(), 1 + below) << e.Kumiban;
  }
}

TEST(OddsTables, PopularityOrderPutsZeroAndEmptyBetweenOddsAndNull) {
  std::vector<OddsData> t = Entries(
      {{12, "n"}, {13, "2.0"}, {14, "1.5"}, {15, "0"}, {16, "1.5"}, {21, "n"}, {23, "e"}, {24, "10"}});
  odds::SortOddsByNinki(t);
  EXPECT_EQ(Kumiban(t),
            (QStringList{u"14"_s, u"16"_s, u"13"_s, u"24"_s, u"15"_s, u"23"_s, u"12"_s, u"21"_s}));
  // Back by combination, all four fields moving together.
  odds::SortOddsByKumiban(t);
  EXPECT_EQ(Kumiban(t),
            (QStringList{u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s, u"21"_s, u"23"_s, u"24"_s}));
  EXPECT_EQ(Show(t[1].Odds), u"2"_s);
  EXPECT_EQ(Show(t[6].Odds), u"empty"_s);
}

}  // namespace
}  // namespace testing_odds
