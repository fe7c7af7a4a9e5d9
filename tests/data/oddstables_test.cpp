// The odds tables: their combinations, popularity ranks and the two sorts.

#include "data/oddstables.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "odds/odds_fixture.h"

namespace testing_odds {
namespace {

using odds::OddsData;

// A table of a few entries with the given odds ("n" null, "e" Empty).
std::vector<OddsData> Entries(std::initializer_list<std::pair<int, const char*>> list) {
  std::vector<OddsData> out;
  for (const auto& [kumiban, odds] : list) {
    OddsData d;
    // The largest combination used is 654, so the narrowing to qint16 loses nothing.
    d.Kumiban = static_cast<qint16>(kumiban);
    const QString o = QString::fromLatin1(odds);
    // For "e" neither branch assigns, so Odds keeps its default-constructed state, which the sort
    // test reads back as "empty". Null has to be set explicitly.
    if (o == u"n") {
      d.Odds = vt::null;
    } else if (o != u"e") {
      d.Odds = o.toDouble();
    }
    out.push_back(d);
  }
  return out;
}

// Turns the table's order into one list, so a sort is checked with a single comparison and a
// failure prints the whole order.
QStringList Kumiban(const std::vector<OddsData>& t) {
  QStringList out;
  for (const OddsData& d : t) out << QString::number(d.Kumiban);
  return out;
}

TEST(OddsTables, StartInAscendingCombinationOrderAndEmpty) {
  odds::OddsTables t;
  // Set before InitOddsTable so that the isEmpty check below proves the call clears old odds, not
  // merely that a new table starts without them.
  t.Odds3Tan[5].Odds = 3.0;
  odds::InitOddsTable(t);
  EXPECT_EQ(t.Odds2Tan[0].Kumiban, 12);
  // Five pairs start with boat 1 (12 to 16), so index 5 is the first with boat 2 in front. With
  // order counting there are 6 * 5 = 30 pairs, the last at 29.
  EXPECT_EQ(t.Odds2Tan[5].Kumiban, 21);
  EXPECT_EQ(t.Odds2Tan[29].Kumiban, 65);
  // Without order, 21 is the same pair as 12, so after 12 to 16 the next entry is 23.
  EXPECT_EQ(t.Odds2Fuku[5].Kumiban, 23);
  EXPECT_EQ(t.OddsWide[14].Kumiban, 56);
  // 123, 124, 125 and 126 fill 0 to 3, then comes 132. Each first boat has 5 * 4 = 20 entries, so
  // boat 2 begins at 20.
  EXPECT_EQ(t.Odds3Tan[4].Kumiban, 132);
  EXPECT_EQ(t.Odds3Tan[20].Kumiban, 213);
  EXPECT_EQ(t.Odds3Tan[119].Kumiban, 654);
  // Ten sets contain boat 1, so index 10 is the first without it, 234. There are 20 sets in all.
  EXPECT_EQ(t.Odds3Fuku[4].Kumiban, 134);
  EXPECT_EQ(t.Odds3Fuku[10].Kumiban, 234);
  EXPECT_EQ(t.Odds3Fuku[19].Kumiban, 456);
  EXPECT_EQ(t.OddsFukusho[5].Kumiban, 6);
  EXPECT_TRUE(t.Odds3Tan[5].Odds.isEmpty());
  EXPECT_TRUE(t.Odds3Tan[5].Ninki.isEmpty());
  EXPECT_EQ(t.Table(8).size(), 0u);
}

TEST(OddsTables, EqualOddsShareARankAndTheNextIsSkipped) {
  // Two entries at 1.5 share rank 1, so 2.0 gets rank 3. Null, zero and Empty odds all end with a
  // null rank, not with a last place.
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
    // The remainders are tested in this order, so an index matching two of them takes the first.
    if (i % 17 == 3) {
      t[i].Odds = vt::null;
    } else if (i % 23 == 5) {
      t[i].Odds = 0.0;
    } else if (i % 29 != 7) {  // some stay Empty
      // 37 and 50 share no factor, so the values run through 50 steps from 1.0 to 5.9 and repeat
      // every 50 entries. Entries 0, 50 and 100 all get 1.0 and share rank 1, which puts 1.1
      // (entries 23 and 73) at rank 4.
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
    // An assertion that stops the test, because value() is read on the next line.
    ASSERT_TRUE(e.Ninki.hasValue()) << e.Kumiban;
    EXPECT_EQ(e.Ninki.value(), 1 + below) << e.Kumiban;
  }
}

TEST(OddsTables, PopularityOrderPutsZeroAndEmptyBetweenOddsAndNull) {
  // 14 and 16 tie at 1.5 and stay in combination order, followed by 2.0 and 10. Then come zero
  // (15) and Empty (23), and the nulls 12 and 21 close the list.
  std::vector<OddsData> t = Entries(
      {{12, "n"}, {13, "2.0"}, {14, "1.5"}, {15, "0"}, {16, "1.5"}, {21, "n"}, {23, "e"}, {24, "10"}});
  odds::SortOddsByNinki(t);
  EXPECT_EQ(Kumiban(t),
            (QStringList{u"14"_s, u"16"_s, u"13"_s, u"24"_s, u"15"_s, u"23"_s, u"12"_s, u"21"_s}));
  // Back by combination, all four fields moving together.
  odds::SortOddsByKumiban(t);
  EXPECT_EQ(Kumiban(t),
            (QStringList{u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s, u"21"_s, u"23"_s, u"24"_s}));
  // Index 1 is combination 13 with its 2.0 and index 6 is 23, still Empty, so the odds travelled
  // with their combinations through both sorts.
  EXPECT_EQ(Show(t[1].Odds), u"2"_s);
  EXPECT_EQ(Show(t[6].Odds), u"empty"_s);
}

}  // namespace
}  // namespace testing_odds

// ---- Lists of bet kinds as the user writes them ----

using namespace Qt::StringLiterals;

struct KindListCase {
  const char* label;
  const char16_t* list;
  // The kinds (RenshoCode) read; none: refused.
  std::optional<std::vector<int>> kinds;
  // What the refusal names.
  const char16_t* names = u"";
};
// GoogleTest finds this by its parameter type and prints the label in place of the raw bytes of
// the struct.
void PrintTo(const KindListCase& c, std::ostream* os) { *os << c.label; }

class BetKindListTest : public testing::TestWithParam<KindListCase> {};

TEST_P(BetKindListTest, ReadsOrRefusesNamingTheWord) {
  const KindListCase& c = GetParam();
  QString error;
  const std::optional<unsigned> kinds = odds::ParseBetKindList(QString::fromUtf16(c.list), &error);
  if (c.kinds) {
    unsigned expected = 0;
    // The expected kinds are combined as bits, so neither their order nor a repeated kind changes
    // the result.
    for (int r : *c.kinds) expected |= odds::BetKindBit(r);
    ASSERT_TRUE(kinds.has_value()) << error.toStdString();
    EXPECT_EQ(*kinds, expected);
    EXPECT_TRUE(error.isEmpty());
  } else {
    EXPECT_FALSE(kinds.has_value());
    EXPECT_TRUE(error.contains(QString::fromUtf16(c.names))) << error.toStdString();
  }
}

using odds::kFukusho, odds::kKakurenfuku, odds::kNirenfuku, odds::kNirentan, odds::kSanrenfuku,
    odds::kSanrentan, odds::kTansho;
using Kinds = std::vector<int>;

// Blanks around a part are dropped, but one inside it makes the whole part an unknown word.
// Full-width and half-width digits read alike, while a refusal quotes the word as it was typed. A
// list with nothing in it is refused differently from an empty part between or after commas.
INSTANTIATE_TEST_SUITE_P(
    Cases, BetKindListTest,
    testing::Values(
        KindListCase{"one kind", u"3連単", Kinds{kSanrentan}},
        KindListCase{"every kind in any order", u"複勝,単勝,拡連複,2連複,2連単,3連複,3連単",
                     Kinds{kNirentan, kNirenfuku, kKakurenfuku, kSanrentan, kSanrenfuku, kTansho, kFukusho}},
        KindListCase{"the Japanese comma", u"3連単、単勝", Kinds{kSanrentan, kTansho}},
        KindListCase{"both commas and blanks", u" ３連単 、単勝, 複勝 ",
                     Kinds{kSanrentan, kTansho, kFukusho}},
        KindListCase{"full-width digits and comma", u"２連単，３連複", Kinds{kNirentan, kSanrenfuku}},
        KindListCase{"a kind twice counts once", u"3連単,３連単", Kinds{kSanrentan}},
        KindListCase{"nothing", u"", std::nullopt, u"no bet kind"},
        KindListCase{"blanks only", u"  ", std::nullopt, u"no bet kind"},
        KindListCase{"a trailing comma", u"3連単,", std::nullopt, u"an empty part in '3連単,'"},
        KindListCase{"two commas", u"3連単,,単勝", std::nullopt, u"an empty part"},
        KindListCase{"an empty part between Japanese commas", u"3連単、 、単勝", std::nullopt,
                     u"an empty part"},
        KindListCase{"a comma alone", u",", std::nullopt, u"an empty part"},
        KindListCase{"an unknown kind", u"3連単,4連単", std::nullopt, u"'4連単' is not a bet kind"},
        KindListCase{"an unknown kind as written", u"単勝、４連単", std::nullopt,
                     u"'４連単' is not a bet kind"},
        KindListCase{"a shorthand", u"3t", std::nullopt, u"'3t' is not a bet kind"},
        KindListCase{"a kind with a word after it", u"3連単 単勝", std::nullopt, u"'3連単 単勝'"}));

TEST(BetKindList, TheRefusalListsTheKindsInTheOrderOfTexts) {
  QString error;
  // Any unknown kind will do here; only the list closing the message is compared, including its
  // order.
  ASSERT_FALSE(odds::ParseBetKindList(u"4連単"_s, &error));
  EXPECT_TRUE(error.endsWith(u"(3連単, 3連複, 2連単, 2連複, 拡連複, 単勝, 複勝)"_s)) << error.toStdString();
}
