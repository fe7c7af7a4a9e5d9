// The market beside the back-test: the market's log-likelihood of the
// winner and the hits of its favourites, and the prediction's on the same
// races, counted by hand on races with and without stored final odds.

#include "analysis/markettally.h"

#include <QFile>
#include <cmath>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "analysis/yosorun.h"
#include "analyze_fixture.h"
#include "data/oddspage.h"
#include "data/oddstables.h"
#include "data/sitepage.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/fitting.h"
#include "support/storedodds.h"
#include "support/testpaths.h"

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
  // Final odds as the tests store them: ３連単 1-2-3 at 5.0 and the 119
  // others at 200.0, 単勝 boat 1 at 2.0 and the others at 8.0, and when
  // given ２連単 1-2 at `exacta` (0: without odds) and the others at 30.0.
  static odds::OddsTables FinalOdds(std::optional<double> exacta = std::nullopt) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    testsupport::FillKind(t, odds::kSanrentan, {{123, 5.0}}, 200.0);
    testsupport::FillKind(t, odds::kTansho, {{1, 2.0}}, 8.0);
    if (exacta) testsupport::FillKind(t, odds::kNirentan, {{12, *exacta}}, 30.0);
    return t;
  }
  // A winning combination as Ｔ払戻金 holds it: 勝式コード, 的中舟券 (null or 0
  // for a refund), yen and 人気 (null where not given).
  struct Paid {
    int shoshiki;
    vt::Variant kumiban;
    qint32 yen;
    vt::Variant ninki;
  };
  // Writes the rows of a race and returns them as the run reads them (a
  // refund's missing combination as 0).
  std::vector<yosorun::PayoutRow> Pay(qint32 id, const std::vector<Paid>& rows) {
    std::vector<yosorun::PayoutRow> out;
    std::map<int, int> tenme;
    for (const Paid& r : rows) {
      Win(id, r.shoshiki, ++tenme[r.shoshiki], r.kumiban, r.yen, r.ninki);
      out.push_back({static_cast<qint16>(r.shoshiki), r.kumiban.toInt(), static_cast<qint64>(r.yen)});
    }
    return out;
  }
  // Gives a tested race the prediction's chances: to win by boat 1..6, and
  // of the orders listed (12: ２連単 1-2, 123: ３連単 1-2-3); the other
  // orders are not scored.
  static void Predicted(yosorun::YosoRace& race, const std::array<double, 6>& win,
                        const std::vector<std::pair<int, double>>& orders) {
    prediction::OrderChances& o = race.Prediction.orders.emplace();
    for (size_t i = 0; i < 6; ++i) o.win[i] = win[i];
    for (const auto& [kumiban, p] : orders) {
      if (kumiban < 100) {
        o.exacta[static_cast<size_t>(kumiban / 10 - 1)][static_cast<size_t>(kumiban % 10 - 1)] = p;
      } else {
        o.trifecta[static_cast<size_t>(kumiban / 100 - 1)][static_cast<size_t>(kumiban / 10 % 10 - 1)]
                  [static_cast<size_t>(kumiban % 10 - 1)] = p;
      }
    }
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

// The market's chance of what came in from the payouts alone: 1 / (payout
// / 100 × the kind's overround), beside the prediction's on the same races,
// per kind and per month. Worked by hand:
//   R1 (January): 単勝 1 250 yen, 1 / (2.5 × 1.36) = 1 / 3.4; ２連単 1-2 400
//     yen, 1 / (4 × 1.345) = 1 / 5.38; ３連単 1-2-3 800 yen, 1 / (8 × 1.3375)
//     = 1 / 10.7. The prediction: win 0.5, 1-2 0.2, 1-2-3 0.08.
//   R2 (January): 単勝 3 1000 yen, 1 / 13.6 (the prediction 0.1); a dead heat
//     for second pays ２連単 3-1 and 3-2, ３連単 3-1-2 and 3-2-1: both kinds
//     left out.
//   R3 (February): 単勝 2 180 yen, 1 / 2.448; ２連単 2-1 600 yen, 1 / 8.07;
//     ３連単 2-1-3 2000 yen, 1 / 26.75. The prediction: 0.3, 0.1, 0.02.
//   R4 (February): 単勝 4 500 yen, 1 / 6.8 (the prediction 0.15); ２連単 not
//     established (no row); ３連単 特払い (a row without a combination, 70
//     yen): both left out.
// ３連単 split at its winner: the first place by the win chances (the
// market's by the 単勝 payout), the places after it the rest of the order's
// log: the market 1-2-3 after 1: log(3.4 / 10.7), 2-1-3 after 2:
// log(2.448 / 26.75).
TEST_F(MarketTallyTest, TheMarketsChanceOfWhatCameInFromThePayoutsBesideThePrediction) {
  const qint32 r1 = Race(1, {}, {}), r2 = Race(2, {}, {});
  const qint32 r3 = Race(1, {}, {}, {}, vt::ToSerial(2024, 2, 7)),
               r4 = Race(2, {}, {}, {}, vt::ToSerial(2024, 2, 7));
  const vt::Variant null = vt::null;
  auto p1 = Pay(r1, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});
  auto p2 = Pay(r2, {{1, 3, 1000, null},
                     {21, 31, 900, null},
                     {21, 32, 1500, null},
                     {31, 312, 3000, null},
                     {31, 321, 4000, null}});
  auto p3 = Pay(r3, {{1, 2, 180, null}, {21, 21, 600, null}, {31, 213, 2000, null}});
  auto p4 = Pay(r4, {{1, 4, 500, null}, {31, null, 70, null}});

  account::MarketTally m;
  m.LoadOdds(db(), vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29));
  yosorun::YosoRace race = Tested(r1, 1, 1, 0.5, 123, p1);
  Predicted(race, {0.5, 0.2, 0.1, 0.1, 0.05, 0.05}, {{12, 0.2}, {123, 0.08}});
  m.TallyRace(race);
  race = Tested(r2, 3, 3, 0.1, 123, p2);
  Predicted(race, {0.4, 0.3, 0.1, 0.1, 0.05, 0.05}, {{31, 0.03}, {32, 0.02}, {312, 0.01}});
  m.TallyRace(race);
  race = Tested(r3, 2, 1, 0.3, 123, p3);
  Predicted(race, {0.4, 0.3, 0.1, 0.1, 0.05, 0.05}, {{21, 0.1}, {213, 0.02}});
  m.TallyRace(race);
  race = Tested(r4, 4, 1, 0.15, 123, p4);
  Predicted(race, {0.4, 0.3, 0.1, 0.15, 0.025, 0.025}, {});
  m.TallyRace(race);

  const auto& kinds = m.Likelihood.Kinds;
  const account::KindLikelihood& win = kinds[odds::kTansho - 1];
  const account::KindLikelihood& exacta = kinds[odds::kNirentan - 1];
  const account::KindLikelihood& trifecta = kinds[odds::kSanrentan - 1];
  EXPECT_EQ(win.Races, 4);
  EXPECT_EQ(win.LeftOut, 0);
  EXPECT_EQ(win.FromPayout, 4);
  EXPECT_NEAR(win.ModelLogSum, std::log(0.5 * 0.1 * 0.3 * 0.15), 1e-12);
  EXPECT_NEAR(win.MarketLogSum, -std::log(3.4 * 13.6 * 2.448 * 6.8), 1e-12);
  EXPECT_EQ(exacta.Races, 2);
  EXPECT_EQ(exacta.LeftOut, 2);
  EXPECT_NEAR(exacta.ModelLogSum, std::log(0.2 * 0.1), 1e-12);
  EXPECT_NEAR(exacta.MarketLogSum, -std::log(5.38 * 8.07), 1e-12);
  EXPECT_EQ(trifecta.Races, 2);
  EXPECT_EQ(trifecta.LeftOut, 2);
  EXPECT_EQ(trifecta.FromOdds, 0);
  EXPECT_NEAR(account::MarketTally::MeanOf(trifecta.ModelLogSum, trifecta.Races).value(),
              std::log(0.08 * 0.02) / 2, 1e-12);
  EXPECT_NEAR(account::MarketTally::MeanOf(trifecta.MarketLogSum, trifecta.Races).value(),
              -std::log(10.7 * 26.75) / 2, 1e-12);
  EXPECT_EQ(trifecta.SplitRaces, 2);
  EXPECT_NEAR(trifecta.ModelFirstSum, std::log(0.5 * 0.3), 1e-12);
  EXPECT_NEAR(trifecta.ModelAfterSum, std::log(0.08 / 0.5 * 0.02 / 0.3), 1e-12);
  EXPECT_NEAR(trifecta.MarketFirstSum, -std::log(3.4 * 2.448), 1e-12);
  EXPECT_NEAR(trifecta.MarketAfterSum, std::log(3.4 / 10.7 * 2.448 / 26.75), 1e-12);

  // Per month: each month two races of 単勝, one of the others and one left out.
  ASSERT_EQ(m.LikelihoodMonths.size(), 2u);
  const account::LikelihoodFigures& january = m.LikelihoodMonths.at(vt::ToSerial(2024, 1, 1));
  const account::LikelihoodFigures& february = m.LikelihoodMonths.at(vt::ToSerial(2024, 2, 1));
  EXPECT_NEAR(january.Kinds[odds::kTansho - 1].MarketLogSum, -std::log(3.4 * 13.6), 1e-12);
  EXPECT_NEAR(february.Kinds[odds::kTansho - 1].ModelLogSum, std::log(0.3 * 0.15), 1e-12);
  for (const account::LikelihoodFigures* f : {&january, &february}) {
    EXPECT_EQ(f->Kinds[odds::kTansho - 1].Races, 2);
    EXPECT_EQ(f->Kinds[odds::kSanrentan - 1].Races, 1);
    EXPECT_EQ(f->Kinds[odds::kSanrentan - 1].LeftOut, 1);
    EXPECT_EQ(f->Kinds[odds::kNirentan - 1].LeftOut, 1);
  }
  EXPECT_NEAR(february.Kinds[odds::kSanrentan - 1].MarketAfterSum, std::log(2.448 / 26.75), 1e-12);
  // No kind but those with an overround is read.
  EXPECT_EQ(kinds[odds::kSanrenfuku - 1], account::KindLikelihood{});
}

// A boat that flew or started late has its tickets paid back, and the pool
// pays what came in from the rest: the payout reads the market's chance
// given that the boat could not place. The prediction's chance is read the
// same way beside it: over the sum of the kind's combinations without the
// boat. R1: boat 5 flies (code 13), boat 6 is absent (not a starter).
//   単勝 1: 0.4 / (1 - 0.2) = 0.5;
//   ２連単 1-2: 0.1 / (0.1 + 0.05), the orders with boat 5 (1-5, 5-1) out;
//   ３連単 1-2-3: 0.04 / (0.04 + 0.02), the orders with boat 5 out.
// R2: no boat refunded (boat 6 absent alone): the chances as they are.
TEST_F(MarketTallyTest, TheModelsChanceGivenTheRefundedBoatsOutBesideThePayouts) {
  const qint32 r1 = Race(1, {}, {}), r2 = Race(2, {}, {});
  const vt::Variant null = vt::null;
  auto p1 = Pay(r1, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});
  auto p2 = Pay(r2, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});
  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  for (const qint32 id : {r1, r2}) {
    yosorun::YosoRace race = Tested(id, 1, 1, 0.4, 123, id == r1 ? p1 : p2);
    Predicted(
        race, {0.4, 0.2, 0.1, 0.1, 0.2, 0},
        {{12, 0.1}, {15, 0.1}, {51, 0.05}, {21, 0.05}, {123, 0.04}, {152, 0.02}, {213, 0.02}, {512, 0.02}});
    for (size_t i = 0; i < 5; ++i) race.Prediction.starters[i] = true;
    race.Senshu[5].Ketsujo = true;
    if (id == r1) race.Senshu[4].Chakujun = 13;
    m.TallyRace(race);
  }
  const auto& kinds = m.Likelihood.Kinds;
  const account::KindLikelihood& win = kinds[odds::kTansho - 1];
  const account::KindLikelihood& exacta = kinds[odds::kNirentan - 1];
  const account::KindLikelihood& trifecta = kinds[odds::kSanrentan - 1];
  for (const account::KindLikelihood* k : {&win, &exacta, &trifecta}) {
    EXPECT_EQ(k->Races, 2);
    EXPECT_EQ(k->RefundedRaces, 1);
  }
  EXPECT_NEAR(win.ModelLogSum, 2 * std::log(0.4), 1e-12);
  EXPECT_NEAR(win.ModelRefundsOutLogSum, std::log(0.5) + std::log(0.4), 1e-12);
  EXPECT_NEAR(exacta.ModelRefundsOutLogSum, std::log(0.1 / 0.15) + std::log(0.1), 1e-12);
  EXPECT_NEAR(trifecta.ModelRefundsOutLogSum, std::log(0.04 / 0.06) + std::log(0.04), 1e-12);
  // The market's figures are the payouts' either way.
  EXPECT_NEAR(trifecta.MarketLogSum, -2 * std::log(10.7), 1e-12);
  EXPECT_EQ(trifecta.SplitRaces, 2);
  EXPECT_NEAR(trifecta.ModelFirstRefundsOutSum, std::log(0.5) + std::log(0.4), 1e-12);
  EXPECT_NEAR(trifecta.ModelAfterRefundsOutSum, std::log((0.04 / 0.06) / 0.5) + std::log(0.04 / 0.4), 1e-12);
  EXPECT_NEAR(trifecta.ModelAfterSum, 2 * std::log(0.04 / 0.4), 1e-12);
}

// Where a kind's final odds are stored, the market's chance of what came
// in is its share of the whole table's 1 / odds, not its payout's: R1's
// ３連単 1-2-3 at 5.0 and the 119 others at 200.0 give it 0.2 / (0.2 + 119
// / 200) = 0.2 / 0.795; its 単勝 (boat 1 2.0, boats 2 to 6 8.0) gives the
// winner 0.5 / 1.125, the market's first place of the split. ２連単 1-2 is
// stored without odds: its payout stands in. R2 has no odds stored.
TEST_F(MarketTallyTest, TheStoredFinalOddsReplaceThePayoutWhereStored) {
  const qint32 r1 = Race(1, {}, {}), r2 = Race(2, {}, {});
  const vt::Variant null = vt::null;
  const odds::OddsTables t = FinalOdds(0.0);
  testsupport::StoreOdds(db(), r1, t, {odds::kSanrentan, odds::kTansho, odds::kNirentan});
  auto p1 = Pay(r1, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});
  auto p2 = Pay(r2, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});

  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  for (const auto& [id, pays] : {std::pair{r1, p1}, std::pair{r2, p2}}) {
    yosorun::YosoRace race = Tested(id, 1, 1, 0.5, 123, pays);
    Predicted(race, {0.5, 0.2, 0.1, 0.1, 0.05, 0.05}, {{12, 0.2}, {123, 0.08}});
    m.TallyRace(race);
  }
  const auto& kinds = m.Likelihood.Kinds;
  const account::KindLikelihood& trifecta = kinds[odds::kSanrentan - 1];
  EXPECT_EQ(trifecta.Races, 2);
  EXPECT_EQ(trifecta.FromOdds, 1);
  EXPECT_EQ(trifecta.FromPayout, 1);
  EXPECT_NEAR(trifecta.MarketLogSum, std::log(0.2 / 0.795) - std::log(10.7), 1e-12);
  EXPECT_NEAR(trifecta.MarketFirstSum, std::log(0.5 / 1.125) - std::log(3.4), 1e-12);
  EXPECT_NEAR(trifecta.MarketAfterSum, std::log(0.2 / 0.795) - std::log(0.5 / 1.125) + std::log(3.4 / 10.7),
              1e-12);
  EXPECT_EQ(kinds[odds::kTansho - 1].FromOdds, 1);
  const account::KindLikelihood& exacta = kinds[odds::kNirentan - 1];
  EXPECT_EQ(exacta.FromOdds, 0);
  EXPECT_EQ(exacta.FromPayout, 2);
  EXPECT_NEAR(exacta.MarketLogSum, -2 * std::log(5.38), 1e-12);
}

// The learned fit's month kept out reads the market as the tally does: the
// same races, with stored odds (R1) and payouts only (R2, boat 5 flew),
// give the same sums, to the last bit, and the first ticket stands beside
// the favourite on the same races.
TEST_F(MarketTallyTest, TheLearnedFitsMonthKeptOutCountsAsTheTally) {
  const qint32 r1 = Race(1, {}, {}), r2 = Race(2, {}, {});
  const vt::Variant null = vt::null;
  testsupport::StoreOdds(db(), r1, FinalOdds(), {odds::kSanrentan, odds::kTansho});
  auto p1 = Pay(r1, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});
  auto p2 = Pay(r2, {{1, 1, 300, null}, {21, 12, 500, null}, {31, 123, 900, null}});
  const std::array<double, 6> win = {0.5, 0.2, 0.1, 0.1, 0.05, 0.05};

  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  const std::vector<basYosoLearn::fitting::MarketRace> month =
      basYosoLearn::fitting::ReadMarketRaces(db(), kDay, kDay);
  ASSERT_EQ(month.size(), 2u);
  basYosoLearn::HoldoutFigures learned, soft;
  for (const auto& [id, pays] : {std::pair{r1, p1}, std::pair{r2, p2}}) {
    yosorun::YosoRace race = Tested(id, 1, 1, 0.5, 123, pays);
    Predicted(race, win, {{12, 0.2}, {15, 0.04}, {123, 0.08}, {152, 0.01}});
    race.Prediction.starters.fill(true);
    std::array<bool, 6> flew{};
    if (id == r2) {
      race.Senshu[4].Chakujun = 13;
      flew[4] = true;
    }
    m.TallyRace(race);

    basYosoLearn::FitRace fit;
    fit.lngRaceID = id;
    fit.features.starters = 6;
    for (int k = 0; k < 6; ++k) fit.features.boat[static_cast<size_t>(k)] = k;
    fit.place = {0, 1, 2};
    basYosoLearn::RaceProbabilities p;
    p.starters = 6;
    p.first = win;
    p.second[0][1] = 0.2;
    p.second[0][4] = 0.04;
    p.third[0][1][2] = 0.08;
    p.third[0][4][1] = 0.01;
    basYosoLearn::fitting::AddMarketRace(p, {}, fit, id == r1 ? &month[0] : &month[1], flew, learned, soft);
  }
  const auto& kinds = m.Likelihood.Kinds;
  for (const auto& [rensho, pair] :
       {std::pair{odds::kTansho, &learned.marketWin}, std::pair{odds::kNirentan, &learned.marketNirentan},
        std::pair{odds::kSanrentan, &learned.marketSanrentan}}) {
    const account::KindLikelihood& k = kinds[static_cast<size_t>(rensho - 1)];
    EXPECT_EQ(k.Races, 2) << rensho;
    EXPECT_EQ(pair->races, k.Races) << rensho;
    EXPECT_EQ(pair->fromOdds, k.FromOdds) << rensho;
    EXPECT_EQ(pair->fromPayout, k.FromPayout) << rensho;
    EXPECT_EQ(pair->refundedRaces, 1) << rensho;
    EXPECT_EQ(pair->refundedRaces, k.RefundedRaces) << rensho;
    EXPECT_EQ(pair->model, k.ModelLogSum) << rensho;
    EXPECT_EQ(pair->modelRefundsOut, k.ModelRefundsOutLogSum) << rensho;
    EXPECT_EQ(pair->market, k.MarketLogSum) << rensho;
  }
  EXPECT_EQ(learned.marketSanrentan.fromOdds, 1);
  // The first ticket 1-2-3 beside the favourite by the stored odds (R1: both
  // came in); R2 has neither odds nor popularity.
  const account::MarketKindShukei& s = m.Kinds[odds::kSanrentan - 1];
  EXPECT_EQ(s.Races, 1);
  EXPECT_EQ(learned.marketFirstTrifecta.races, s.Races);
  EXPECT_EQ(learned.marketFirstTrifecta.modelHits, s.ModeHits);
  EXPECT_EQ(learned.marketFirstTrifecta.marketHits, s.MarketHits);
}

// The prediction's figures beside the market's stand on the market's races
// and no others. Stored final odds of R1 and R2: ３連単 1-2-3 at 5.0, the
// 119 others 200.0 (1-2-3 0.2 / 0.795, any other 0.005 / 0.795); ２連単 1-2
// at 3.0, the 29 others 30.0 (1 / 3 + 29 / 30 = 1.3); 単勝 boat 1 2.0, the
// others 8.0 (boat 1 0.5 / 1.125, boat 2 0.125 / 1.125). R3 has none: its
// payouts are read.
//   R1: 1-2-3 came in (the favourite, 人気 1); boat 5 flew (code 13), boat 6
//     is absent. The prediction's first tickets 1-2-3 and 1-2 came in.
//   R2: 2-1-3 came in (人気 7); the prediction has no ３連単 ticket, its
//     ２連単 1-2 missed, and it gives the winner no chance to win.
//   R3: 1-2-3 came in, paid 800 yen (1 / 10.7), ２連単 400 (1 / 5.38).
//   R4: boat 3 flew (its ３連単 and ２連単 odds alone stored, no chances
//     predicted): the market's favourite 1-2-3 is paid back, no bet, beside
//     the prediction's 1-2-4; its favourite 1-2 stands, but the
//     prediction's 1-3 is paid back.
// The prediction's chances are those of the refund test above: 1-2 0.1, 2-1
// 0.05, 1-2-3 0.04, 2-1-3 0.02; given boat 5 out, 1-2 0.1 / 0.15 and
// 1-2-3 0.04 / 0.06.
TEST_F(MarketTallyTest, ThePredictionsFiguresStandOnTheMarketsRacesAndTheRefundsAreReadOut) {
  const qint32 r1 = Race(1, {}, {}), r2 = Race(2, {}, {}), r3 = Race(3, {}, {}), r4 = Race(4, {}, {});
  const vt::Variant null = vt::null;
  const odds::OddsTables t = FinalOdds(3.0);
  for (const qint32 id : {r1, r2})
    testsupport::StoreOdds(db(), id, t, {odds::kSanrentan, odds::kNirentan, odds::kTansho});
  auto p1 = Pay(r1, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, 1}});
  auto p2 = Pay(r2, {{1, 2, 600, null}, {21, 21, 2000, null}, {31, 213, 5000, 7}});
  auto p3 = Pay(r3, {{1, 1, 250, null}, {21, 12, 400, null}, {31, 123, 800, null}});
  testsupport::StoreOdds(db(), r4, t, {odds::kSanrentan, odds::kNirentan});
  auto p4 = Pay(r4, {{21, 21, 500, null}, {31, 214, 3000, null}});

  account::MarketTally m;
  m.LoadOdds(db(), kDay, kDay);
  for (const auto& [id, pays] : {std::pair{r1, p1}, std::pair{r2, p2}, std::pair{r3, p3}}) {
    yosorun::YosoRace race = Tested(id, id == r2 ? 2 : 1, 1, 0.4, id == r2 ? 0 : 123, pays);
    race.Funaken.Funaken[odds::kNirentan - 1][0].Kumiban = 12;
    Predicted(
        race, {0.4, 0.2, 0.1, 0.1, 0.2, 0},
        {{12, 0.1}, {15, 0.1}, {51, 0.05}, {21, 0.05}, {123, 0.04}, {152, 0.02}, {213, 0.02}, {512, 0.02}});
    for (size_t i = 0; i < 5; ++i) race.Prediction.starters[i] = true;
    race.Senshu[5].Ketsujo = true;
    if (id == r1) race.Senshu[4].Chakujun = 13;
    if (id == r2) race.Senshu[1].Kakuritsu1 = basYosoCommon::NullDouble();
    m.TallyRace(race);
  }
  yosorun::YosoRace flown = Tested(r4, 2, 2, 0.4, 123, p4);
  flown.Senshu[2].Chakujun = 13;
  flown.Funaken.Funaken[odds::kSanrentan - 1][0].Kumiban = 124;
  flown.Funaken.Funaken[odds::kNirentan - 1][0].Kumiban = 13;
  flown.Funaken.Funaken[odds::kNirentan - 1][0].Henkan = true;
  m.TallyRace(flown);

  // ３連単's first ticket: R2 has odds but no ticket, R4 no favourite, so
  // they stand out of the market's figure as well as the prediction's.
  const account::MarketKindShukei& order = m.Kinds[odds::kSanrentan - 1];
  EXPECT_EQ(order.Races, 1);
  EXPECT_EQ(order.LeftOut, 2);
  EXPECT_DOUBLE_EQ(m.MarketFirstHit(odds::kSanrentan).value(), 1.0);
  EXPECT_DOUBLE_EQ(m.ModeFirstHit(odds::kSanrentan).value(), 1.0);
  // ２連単: R1 and R2 have a favourite and a ticket, R4 no ticket.
  EXPECT_EQ(m.Kinds[odds::kNirentan - 1], (account::MarketKindShukei{2, 1, 1, 0, 1}));
  // By popularity the same: R2's ranked ３連単 has no ticket beside it.
  const account::MarketKindShukei& ranked = m.PopularityKinds[odds::kSanrentan - 1];
  EXPECT_EQ(ranked.Races, 1);
  EXPECT_EQ(ranked.LeftOut, 1);
  EXPECT_DOUBLE_EQ(m.MarketFirstHitByPopularity(odds::kSanrentan).value(), 1.0);

  // The winner's log-likelihood: the market's on both races with 単勝 odds,
  // and beside the prediction's on R1 alone, where it gives the winner a
  // chance.
  EXPECT_EQ(m.WinRaces, 2);
  EXPECT_EQ(m.ModeWinRaces, 1);
  EXPECT_NEAR(m.MarketLogLikelihood().value(), (std::log(0.5 / 1.125) + std::log(0.125 / 1.125)) / 2, 1e-12);
  EXPECT_NEAR(m.MarketLogLikelihoodBesideMode().value(), std::log(0.5 / 1.125), 1e-12);
  EXPECT_NEAR(m.ModeLogLikelihood().value(), std::log(0.4), 1e-12);

  // The orders on every race, and on R1 and R2, whose market is read from
  // the final odds: as measured, with boat 5 out of R1, and the market's.
  const account::KindLikelihood& trifecta = m.Likelihood.Kinds[odds::kSanrentan - 1];
  EXPECT_EQ(trifecta.Races, 3);
  EXPECT_EQ(trifecta.FromOdds, 2);
  EXPECT_EQ(trifecta.RefundedRaces, 1);
  EXPECT_NEAR(trifecta.ModelRefundsOutLogSum, std::log(0.04 / 0.06) + std::log(0.02) + std::log(0.04), 1e-12);
  EXPECT_NEAR(trifecta.OddsModelLogSum, std::log(0.04) + std::log(0.02), 1e-12);
  EXPECT_NEAR(trifecta.OddsModelRefundsOutLogSum, std::log(0.04 / 0.06) + std::log(0.02), 1e-12);
  EXPECT_NEAR(trifecta.OddsMarketLogSum, std::log(0.2 / 0.795) + std::log(0.005 / 0.795), 1e-12);
  EXPECT_NEAR(trifecta.MarketLogSum, trifecta.OddsMarketLogSum - std::log(10.7), 1e-12);
  const account::KindLikelihood& exacta = m.Likelihood.Kinds[odds::kNirentan - 1];
  EXPECT_EQ(exacta.FromOdds, 2);
  EXPECT_NEAR(exacta.OddsModelLogSum, std::log(0.1) + std::log(0.05), 1e-12);
  EXPECT_NEAR(exacta.OddsModelRefundsOutLogSum, std::log(0.1 / 0.15) + std::log(0.05), 1e-12);
  EXPECT_NEAR(exacta.OddsMarketLogSum, std::log(1 / 3.0 / 1.3) + std::log(1 / 30.0 / 1.3), 1e-12);
  // One month: its figures the run's.
  ASSERT_EQ(m.LikelihoodMonths.size(), 1u);
  EXPECT_EQ(m.LikelihoodMonths.begin()->second, m.Likelihood);
}

// The usual overround of ３連単 and ２連単 is what the program's reader of
// the odds pages adds up over real final pages (beside the checkout, not
// part of the project: skipped when they are not there).
TEST(UsualOverround, IsTheSumOfOneOverTheOddsOfARealFinalPage) {
  struct Case {
    const char16_t* file;
    int page;
    int rensho;
  };
  for (const Case& c : {Case{u"odds3t-final-20170919-19-11-boat6-scratched.html", 1, odds::kSanrentan},
                        Case{u"odds2tf-final-20260405-04-01.html", 3, odds::kNirentan}}) {
    const QString path = testsupport::SharedPath(u"official-pages/"_s + QString::fromUtf16(c.file));
    SCOPED_TRACE(path.toStdString());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      GTEST_SKIP() << "the real odds pages are not there: " << path.toStdString();
    odds::OddsTables t;
    odds::InitOddsTable(t);
    odds::OddsPageFacts facts;
    odds::BetKindSet onSale;
    onSale = odds::BetKindSet::All();
    odds::ReadOddsTable(c.page, sitepage::Page(odds::DecodeOddsPage(f.readAll(), QString())), onSale, t,
                        facts);
    double sum = 0;
    for (const odds::OddsData& d : t.Table(c.rensho)) {
      if (d.Odds.hasValue() && d.Odds.value() > 0) sum += 1 / d.Odds.value();
    }
    EXPECT_NEAR(sum, account::OverroundOf(c.rensho), 0.01);
  }
  EXPECT_EQ(account::OverroundOf(odds::kSanrentan), 1.3375);
  // A kind without a measured overround reads no chance from its payout;
  // nor does a refund of 70 yen.
  EXPECT_EQ(account::ChanceFromPayout(odds::kSanrenfuku, 1000), 0.0);
  EXPECT_EQ(account::ChanceFromPayout(odds::kSanrentan, 70), 0.0);
}

}  // namespace
