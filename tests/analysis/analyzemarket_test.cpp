// The analysis of the market (item 26): the popularity bands, the layout,
// and the races, tickets, hits and payouts of each band counted by hand on
// a few races with stored final odds (a dead heat, a scratched boat, a race
// without odds, a race not finished, a kind whose sale failed).

#include "analysis/analyzemarket.h"

#include <ostream>

#include "analysis/analyzecatalog.h"
#include "analyze_fixture.h"
#include "data/oddstables.h"
#include "support/storedodds.h"

namespace {

using namespace testing_analyze;

struct BandCase {
  int ninki, band;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.ninki; }

class NinkiBandTest : public testing::TestWithParam<BandCase> {};

TEST_P(NinkiBandTest, PutsARankInItsBand) {
  EXPECT_EQ(analyze::NinkiBand(GetParam().ninki), GetParam().band);
}

INSTANTIATE_TEST_SUITE_P(Ranks, NinkiBandTest,
                         testing::Values(BandCase{0, -1}, BandCase{1, 0}, BandCase{2, 1}, BandCase{3, 1},
                                         BandCase{4, 2}, BandCase{6, 2}, BandCase{7, 3}, BandCase{10, 3},
                                         BandCase{11, 4}, BandCase{20, 4}, BandCase{21, 5}, BandCase{50, 5},
                                         BandCase{51, 6}, BandCase{120, 6}));

TEST(MarketLabelsTest, BandsReadAsTheProgramWritesRanks) {
  const QStringList want = {u"1人気"_s,      u"2～3人気"_s,   u"4～6人気"_s, u"7～10人気"_s,
                            u"11～20人気"_s, u"21～50人気"_s, u"51人気～"_s};
  for (int b = 0; b < analyze::kNinkiBands; ++b) EXPECT_EQ(analyze::NinkiBandLabel(b), want[b]) << b;
}

class MarketTest : public AnalyzeTest {
 protected:
  // Every kind on sale unless `more` says otherwise.
  qint32 SoldRace(int intRNumber, const Fields& more = {}) {
    Fields f = {{u"二連単発売"_s, 1}, {u"二連複発売"_s, 1}, {u"拡連複発売"_s, 1}, {u"三連単発売"_s, 1},
                {u"三連複発売"_s, 1}, {u"単勝発売"_s, 1},   {u"複勝発売"_s, 1}};
    f.insert(f.end(), more.begin(), more.end());
    return Race(intRNumber, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, f);
  }
  void Win(qint32 id, int intShoshiki, int intTenme, int intKumiban, qint32 lngYen) {
    AnalyzeTest::Win(id, intShoshiki, intTenme, intKumiban, lngYen, vt::null);
  }

  // The fixture, counted by hand below.
  //  R1: ３連単 123 5.0 (1人気), 132 and 213 6.0 (2人気 both), boat 6
  //      scratched (its 60 combinations without odds), the other 57 at
  //      100.0 (4人気); a dead heat for second pays 123 (500 yen) and 143
  //      (9,000 yen, 4人気). 単勝 1.5, 3.0, 5.0, 10.0, 20.0, boat 6
  //      scratched; boat 1 pays 150.
  //  R2: ３連単 456 2.0 (1人気), 123 3.0 (2人気), the other 118 at 50.0
  //      (3人気); 654 pays 5,000. 単勝 sold and paid but not stored.
  //  R3: no odds stored, paid: never counts.
  //  R4: odds stored but the race not finished: never counts.
  //  R5: odds stored, ３連単 not established (sale flag 2): not counted for
  //      ３連単; 単勝 as R1 but boat 2 pays 300.
  void Fixture() {
    const qint32 r1 = SoldRace(1);
    const qint32 r2 = SoldRace(2);
    const qint32 r3 = SoldRace(3);
    const qint32 r4 = SoldRace(4, {{u"競走成績"_s, false}});
    const qint32 r5 = SoldRace(5, {{u"三連単発売"_s, 2}});
    Win(r1, 31, 1, 123, 500);
    Win(r1, 31, 2, 143, 9000);
    Win(r1, 1, 1, 1, 150);
    Win(r2, 31, 1, 654, 5000);
    Win(r2, 1, 1, 6, 2000);
    Win(r3, 31, 1, 123, 700);
    Win(r3, 1, 1, 1, 110);
    Win(r4, 31, 1, 123, 800);
    Win(r4, 1, 1, 1, 120);
    Win(r5, 1, 1, 2, 300);

    odds::OddsTables one;
    odds::InitOddsTable(one);
    testsupport::FillKind(one, odds::kSanrentan, {{123, 5.0}, {132, 6.0}, {213, 6.0}}, 100.0);
    for (odds::OddsData& d : one.Odds3Tan) {
      if (odds::KumibanHas(d.Kumiban, 6)) d.Odds = vt::null;
    }
    testsupport::FillKind(one, odds::kTansho, {{1, 1.5}, {2, 3.0}, {3, 5.0}, {4, 10.0}, {5, 20.0}, {6, 0}},
                          0);
    testsupport::StoreOdds(db(), r1, one, {odds::kSanrentan, odds::kTansho});
    testsupport::StoreOdds(db(), r4, one, {odds::kSanrentan, odds::kTansho});
    testsupport::StoreOdds(db(), r5, one, {odds::kSanrentan, odds::kTansho});

    odds::OddsTables two;
    odds::InitOddsTable(two);
    testsupport::FillKind(two, odds::kSanrentan, {{456, 2.0}, {123, 3.0}}, 50.0);
    testsupport::StoreOdds(db(), r2, two, {odds::kSanrentan});
  }

  int Row(int intKind, int intBand) {
    int r = 1;
    for (int k = 0; k < intKind; ++k) r += analyze::MarketKindBands(k) + 1;
    return r + intBand;
  }
};

TEST_F(MarketTest, TheItemIsListedWithTheRaceAnalyses) {
  const analyze::AnalyzeItem* item = analyze::FindAnalyzeItem(analyze::kMarketItem);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Name, u"オッズ人気帯成績"_s);
  EXPECT_EQ(analyze::RaceItems().back().Number, analyze::kMarketItem);
  EXPECT_EQ(analyze::JokenMode(analyze::kMarketItem), 5);
}

TEST_F(MarketTest, TheLayoutListsEachKindsBandsAndTotal) {
  state_.DataNumber = analyze::kMarketItem;
  analyze::InitResultGrid(state_);
  // ３連単 7 bands, ３連複 5, ２連単 6, ２連複 5, 拡連複 5, 単勝 3, 複勝 3, each
  // with its total.
  ASSERT_EQ(grid_.Rows(), 1 + 8 + 6 + 7 + 6 + 6 + 4 + 4);
  ASSERT_EQ(grid_.Cols(), 8);
  EXPECT_EQ(grid_.FixedCols(), 2);
  EXPECT_EQ(grid_.TextMatrix(1, 0), u"３連単"_s);
  EXPECT_EQ(grid_.TextMatrix(1, 1), u"1人気"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 1), u"51人気～"_s);
  EXPECT_EQ(grid_.TextMatrix(8, 1), u"合　計"_s);
  EXPECT_EQ(grid_.TextMatrix(9, 0), u"３連複"_s);
  EXPECT_EQ(grid_.TextMatrix(Row(2, 5), 1), u"21～50人気"_s);
  EXPECT_EQ(grid_.TextMatrix(Row(5, 0), 0), u"単勝"_s);
  EXPECT_EQ(grid_.TextMatrix(Row(6, 3), 1), u"合　計"_s);
  EXPECT_EQ(grid_.Rows(), Row(6, 3) + 1);
  EXPECT_EQ(grid_.TextMatrix(0, 2), u"レース数"_s);
  EXPECT_EQ(grid_.TextMatrix(0, 7), u"回収率"_s);
  EXPECT_EQ(state_.ColumnSpacing.size(), 8u);
}

TEST_F(MarketTest, CountsEveryBandByHand) {
  Fixture();
  const analyze::MarketTable t = analyze::TallyMarket(state_);
  using S = analyze::MarketShukei;
  // ３連単 (kind 0): R1 and R2.
  EXPECT_EQ(t[0][0], (S{2, 2, 1, 500}));     // 123 of R1 won
  EXPECT_EQ(t[0][1], (S{2, 121, 1, 5000}));  // R1 2 tickets, R2 1 + 118; R2's 654 won
  EXPECT_EQ(t[0][2], (S{1, 57, 1, 9000}));   // R1's 57 at 4人気; 143 won in the dead heat
  for (int b = 3; b < analyze::kNinkiBands; ++b) EXPECT_EQ(t[0][b], S{}) << b;
  EXPECT_EQ(t[0][analyze::kNinkiBands], (S{2, 180, 3, 14500}));
  // 単勝 (kind 5): R1 and R5 (R2's are not stored); boat 6 has no odds.
  EXPECT_EQ(t[5][0], (S{2, 2, 1, 150}));
  EXPECT_EQ(t[5][1], (S{2, 4, 1, 300}));
  EXPECT_EQ(t[5][2], (S{2, 4, 0, 0}));
  EXPECT_EQ(t[5][analyze::kNinkiBands], (S{2, 10, 2, 450}));
  // Kinds without stored odds count nothing.
  for (const int k : {1, 2, 3, 4, 6}) EXPECT_EQ(t[k][analyze::kNinkiBands], S{}) << k;
}

TEST_F(MarketTest, TheRaceConditionsAndThePeriodNarrowTheRaces) {
  Fixture();
  state_.datTo = kDay - 1;
  EXPECT_EQ(analyze::TallyMarket(state_)[0][analyze::kNinkiBands], analyze::MarketShukei{});
  state_.datTo = kDay;
  // Another venue only.
  race_.SetJokenList(1, kJyo + 1, true);
  race_.MakeSQL();
  EXPECT_EQ(analyze::TallyMarket(state_)[0][analyze::kNinkiBands], analyze::MarketShukei{});
  race_.SetJokenList(1, kJyo, true);
  race_.MakeSQL();
  EXPECT_EQ(analyze::TallyMarket(state_)[0][analyze::kNinkiBands], (analyze::MarketShukei{2, 180, 3, 14500}));
}

TEST_F(MarketTest, ADatabaseWithoutStoredOddsShowsZeros) {
  SoldRace(1);
  Run(analyze::kMarketItem);
  EXPECT_EQ(grid_.TextMatrix(Row(0, 7), 2), u"0"_s);
  EXPECT_EQ(grid_.TextMatrix(Row(0, 7), 4), QString());
}

TEST_F(MarketTest, TheGridShowsTheCountsRatesAndReturns) {
  Fixture();
  Run(analyze::kMarketItem);
  const int r = Row(0, 0);
  EXPECT_EQ(grid_.TextMatrix(r, 2), u"2"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 3), u"2"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 4), u"1"_s);
  EXPECT_EQ(Look(grid_, r, 5).text, u"50.0%"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 6), u"500円"_s);
  EXPECT_EQ(Look(grid_, r, 7).text, u"250.0%"_s);
  // 4～6人気: 9,000 yen over 57 tickets.
  EXPECT_EQ(Look(grid_, Row(0, 2), 7).text, u"157.9%"_s);
  // A band without tickets shows its counts only.
  EXPECT_EQ(grid_.TextMatrix(Row(0, 3), 3), u"0"_s);
  EXPECT_EQ(grid_.TextMatrix(Row(0, 3), 5), QString());
  // 単勝's total: 450 yen over 10 tickets.
  EXPECT_EQ(Look(grid_, Row(5, 3), 7).text, u"45.0%"_s);
}

}  // namespace
