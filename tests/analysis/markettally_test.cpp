// The market beside the back-test: the market's log-likelihood of the
// winner and the hits of its favourites, and the prediction's on the same
// races, counted by hand on races with and without stored final odds.

#include "analysis/markettally.h"

#include <cmath>
#include <list>
#include <map>
#include <vector>

#include "analysis/yosorun.h"
#include "analyze_fixture.h"
#include "data/oddstables.h"
#include "support/storedodds.h"

namespace {

using namespace testing_analyze;

class MarketTallyTest : public AnalyzeTest {
 protected:
  // A tested race: boat `winner` first, the others after it; the
  // prediction ranks boat `first` first and gives the winner the chance
  // `p`; its first ３連単 ticket is `ticket`.
  yosorun::YosoRace Tested(qint32 id, int winner, int first, double p, qint16 ticket,
                           std::vector<yosorun::PayoutRow> pays) {
    payouts_.push_back(std::move(pays));
    yosorun::YosoRace race{id, {noRows_, 0, 0}, {noRows_, 0, 0}};
    int place = 2;
    for (int b = 1; b <= 6; ++b) {
      basYosoCommon::YosoSenshu& s = race.Senshu[static_cast<size_t>(b - 1)];
      s.Chakujun = b == winner ? 1 : place++;
      s.YosoJuni = b == first ? 1 : 2;
      s.Kakuritsu1 = b == winner ? basYosoCommon::NullDouble(p) : basYosoCommon::NullDouble(0.1);
    }
    race.Funaken.Funaken[odds::kSanrentan - 1][0].Kumiban = ticket;
    race.payoutBegin = payouts_.back().data();
    race.payoutEnd = payouts_.back().data() + payouts_.back().size();
    return race;
  }
  // A winning combination as Ｔ払戻金 holds it: 勝式コード, 的中舟券 (null or 0
  // for a refund), yen and 人気 (null where not given).
  struct Paid {
    int shoshiki;
    vt::Variant kumiban;
    qint32 yen;
    vt::Variant ninki;
  };
  // Writes the rows of a race and returns them as the run reads them.
  std::vector<yosorun::PayoutRow> Pay(qint32 id, const std::vector<Paid>& rows) {
    std::vector<yosorun::PayoutRow> out;
    std::map<int, int> tenme;
    for (const Paid& r : rows) {
      Win(id, r.shoshiki, ++tenme[r.shoshiki], r.kumiban, r.yen, r.ninki);
      if (r.kumiban.toInt() > 0)
        out.push_back({static_cast<qint16>(r.shoshiki), r.kumiban.toInt(), static_cast<qint64>(r.yen)});
    }
    return out;
  }
  // A list: the races point into its elements.
  std::list<std::vector<yosorun::PayoutRow>> payouts_;
  const basYosoCommon::RowTable noRows_;
};

TEST_F(MarketTallyTest, CountsTheMarketAndTheModeOnTheRacesWithOdds) {
  const qint32 r1 = Race(1, {}, {});
  const qint32 r2 = Race(2, {}, {});
  const qint32 r3 = Race(3, {}, {});
  const qint32 r4 = Race(4, {}, {});
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // R1: 単勝 boat 1 2.0, boats 2 and 3 4.0, boats 4 to 6 scratched: the
  // market gives 0.5, 0.25, 0.25. ３連単 2-3-1 the favourite at 4.0.
  testsupport::FillKind(t, odds::kTansho, {{1, 2.0}, {2, 4.0}, {3, 4.0}}, 0);
  testsupport::FillKind(t, odds::kSanrentan, {{231, 4.0}}, 40.0);
  testsupport::StoreOdds(db(), r1, t, {odds::kTansho, odds::kSanrentan});
  // R2: 単勝 every boat 5.0 (1/6 each; the favourite is boat 1, the first
  // at equal odds). R4: stored but never tested.
  testsupport::FillKind(t, odds::kTansho, {}, 5.0);
  testsupport::StoreOdds(db(), r2, t, {odds::kTansho});
  testsupport::StoreOdds(db(), r4, t, {odds::kTansho, odds::kSanrentan});

  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  // R1: boat 2 wins; a dead heat for second pays ３連単 2-1-3 and 2-3-1:
  // the favourite came in through the second line, the prediction's 2-1-3
  // through the first.
  m.TallyRace(Tested(r1, 2, 2, 0.4, 213, {{31, 213, 600}, {31, 231, 900}, {1, 2, 400}}));
  // R2: boat 1 wins; the prediction ranks boat 3 first.
  m.TallyRace(Tested(r2, 1, 3, 0.5, 123, {{31, 123, 700}, {1, 1, 600}}));
  // R3: no odds stored.
  m.TallyRace(Tested(r3, 1, 1, 0.9, 123, {{31, 123, 700}, {1, 1, 110}}));

  EXPECT_EQ(m.OddsRaces, 2);
  EXPECT_EQ(m.WinRaces, 2);
  ASSERT_TRUE(m.MarketLogLikelihood().hasValue());
  EXPECT_NEAR(m.MarketLogLikelihood().value(), (std::log(0.25) + std::log(1.0 / 6)) / 2, 1e-12);
  ASSERT_TRUE(m.ModeLogLikelihood().hasValue());
  EXPECT_NEAR(m.ModeLogLikelihood().value(), (std::log(0.4) + std::log(0.5)) / 2, 1e-12);
  // 単勝: the market's favourite won R2 only; ◎ won R1 only; the likeliest
  // winner (the prediction's highest chance, the winner's 0.4 and 0.5
  // against 0.1) won both.
  EXPECT_EQ(m.Kinds[odds::kTansho - 1], (account::MarketKindShukei{2, 1, 1, 2}));
  EXPECT_DOUBLE_EQ(m.LikeliestWinHit().value(), 1.0);
  EXPECT_DOUBLE_EQ(m.ModeFirstHit(odds::kTansho).value(), 0.5);
  EXPECT_EQ(m.Kinds[odds::kSanrentan - 1], (account::MarketKindShukei{1, 1, 1}));
  EXPECT_DOUBLE_EQ(m.MarketFirstHit(odds::kSanrentan).value(), 1.0);
  EXPECT_TRUE(m.MarketFirstHit(odds::kNirentan).isNull());
  EXPECT_TRUE(m.MarketFirstHit(0).isNull());
}

// A winner whose 単勝 odds are 0.0 (特払い) or none gives the market no
// chance to score: the race is left out of both log-likelihoods, and
// counted.
TEST_F(MarketTallyTest, ARaceWhoseWinnerHasNoOddsIsLeftOutAndCounted) {
  const qint32 r1 = Race(1, {}, {});
  const qint32 r2 = Race(2, {}, {});
  const qint32 r3 = Race(3, {}, {});
  odds::OddsTables t;
  odds::InitOddsTable(t);
  testsupport::FillKind(t, odds::kTansho, {}, 5.0);
  t.OddsTansho[0].Odds = 0.0;
  testsupport::StoreOdds(db(), r1, t, {odds::kTansho});
  testsupport::FillKind(t, odds::kTansho, {{1, 2.0}, {2, 4.0}, {3, 4.0}}, 0);
  testsupport::StoreOdds(db(), r2, t, {odds::kTansho});
  testsupport::StoreOdds(db(), r3, t, {odds::kTansho});

  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  m.TallyRace(Tested(r1, 1, 1, 0.3, 123, {{1, 1, 100}}));  // 0.0: 特払い
  m.TallyRace(Tested(r2, 2, 2, 0.4, 213, {{1, 2, 400}}));
  m.TallyRace(Tested(r3, 5, 1, 0.2, 123, {{1, 5, 900}}));  // boat 5 scratched in the odds

  EXPECT_EQ(m.OddsRaces, 3);
  EXPECT_EQ(m.WinRaces, 1);
  EXPECT_EQ(m.WinRacesLeftOut, 2);
  EXPECT_NEAR(m.MarketLogLikelihood().value(), std::log(0.25), 1e-12);
  EXPECT_NEAR(m.ModeLogLikelihood().value(), std::log(0.4), 1e-12);
}

TEST_F(MarketTallyTest, NothingStoredLeavesEveryFigureNull) {
  const qint32 r1 = Race(1, {}, {});
  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  m.TallyRace(Tested(r1, 1, 1, 0.5, 123, {{31, 123, 700}}));
  EXPECT_EQ(m.OddsRaces, 0);
  EXPECT_TRUE(m.MarketLogLikelihood().isNull());
  EXPECT_TRUE(m.ModeLogLikelihood().isNull());
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(m.MarketFirstHit(k).isNull()) << k;
  EXPECT_TRUE(m.LikeliestWinHit().isNull());
  EXPECT_TRUE(m.LikeliestWinHitByPopularity().isNull());
}

// Without stored odds the payouts' popularity ranks say where the market's
// favourite came in: a race counts for a kind that has a winning
// combination with a rank, a dead heat's favourite through any of its
// combinations, a 特払い or a missing kind not at all; the prediction's first
// ticket is counted on the same races.
TEST_F(MarketTallyTest, ThePopularityOfTheWinningCombinationsCountsTheFavouriteWithoutOdds) {
  const vt::Variant null = vt::null;
  const qint32 r1 = Race(1, {}, {}), r2 = Race(2, {}, {}), r3 = Race(3, {}, {}), r4 = Race(4, {}, {}),
               r5 = Race(5, {}, {}), r6 = Race(6, {}, {}), r7 = Race(7, {}, {});
  // R1: the favourites of 3連単, 2連単 and 拡連複 come in.
  auto p1 =
      Pay(r1, {{31, 123, 520, 1}, {21, 12, 330, 1}, {23, 12, 150, 1}, {23, 13, 290, 3}, {23, 23, 480, 5}});
  // R2: a dead heat for second: 3連単 2-1-3 (5th) and 2-3-1 (the favourite).
  auto p2 = Pay(r2, {{31, 213, 2400, 5}, {31, 231, 1100, 1}});
  // R3: 3連単 not established: no row of it.
  auto p3 = Pay(r3, {{21, 21, 380, 1}, {1, 2, 200, null}});
  // R4: 3連単 特払い, kept as a refund row without a combination or a rank.
  auto p4 = Pay(r4, {{31, null, 70, null}, {21, 56, 9900, 4}});
  // R5: no rank given; R6: ranked but not tested.
  auto p5 = Pay(r5, {{1, 1, 150, null}, {31, 123, 600, null}});
  Pay(r6, {{31, 123, 600, 1}});
  // R7: an outsider, and a 単勝 that carries its rank.
  auto p7 = Pay(r7, {{31, 456, 98000, 87}, {1, 4, 1200, 2}});

  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  const auto tested = [&](qint32 id, int winner, int first, qint16 trifecta, qint16 exacta, qint16 wide,
                          std::vector<yosorun::PayoutRow> pays) {
    yosorun::YosoRace race = Tested(id, winner, first, 0.3, trifecta, std::move(pays));
    race.Funaken.Funaken[odds::kNirentan - 1][0].Kumiban = exacta;
    race.Funaken.Funaken[odds::kKakurenfuku - 1][0].Kumiban = wide;
    m.TallyRace(race);
  };
  tested(r1, 1, 1, 132, 13, 23, p1);  // the prediction: 3連単 and 2連単 missed, 拡連複 hit
  tested(r2, 2, 2, 213, 21, 12, p2);  // 3連単 hit through the other line
  tested(r3, 2, 2, 213, 21, 12, p3);  // 2連単 hit
  tested(r4, 5, 5, 123, 56, 56, p4);  // 2連単 hit at 4th popularity
  tested(r5, 1, 1, 123, 12, 12, p5);
  tested(r7, 4, 4, 456, 45, 45, p7);  // 3連単 and ◎ hit where the market missed

  EXPECT_EQ(m.PopularityRaces, 5);
  using K = account::MarketKindShukei;
  EXPECT_EQ(m.PopularityKinds[odds::kSanrentan - 1], (K{3, 2, 2}));
  EXPECT_EQ(m.PopularityKinds[odds::kNirentan - 1], (K{3, 2, 2}));
  EXPECT_EQ(m.PopularityKinds[odds::kKakurenfuku - 1], (K{1, 1, 1}));
  EXPECT_EQ(m.PopularityKinds[odds::kTansho - 1], (K{1, 0, 1, 1}));
  EXPECT_EQ(m.PopularityKinds[odds::kNirenfuku - 1], (K{}));
  EXPECT_NEAR(m.MarketFirstHitByPopularity(odds::kSanrentan).value(), 2.0 / 3, 1e-12);
  EXPECT_NEAR(m.ModeFirstHitByPopularity(odds::kSanrentan).value(), 2.0 / 3, 1e-12);
  EXPECT_TRUE(m.MarketFirstHitByPopularity(odds::kSanrenfuku).isNull());
  EXPECT_TRUE(m.ModeFirstHitByPopularity(8).isNull());
  // The figures of the final odds stay apart: none are stored.
  EXPECT_EQ(m.OddsRaces, 0);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(m.Kinds[static_cast<size_t>(k - 1)], K{}) << k;
}

}  // namespace
