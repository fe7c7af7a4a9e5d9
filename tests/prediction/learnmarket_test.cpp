// The learned fit's month kept out beside the market, counted by hand on a
// small month: a race with stored final odds, one with payouts only, one
// with a refunded boat in the prediction's first ticket, one whose payouts
// say nothing of the favourite, one the market has nothing of; and the
// reading of the month's payouts and final odds from the race database.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/fitting.h"
#include "prediction/marketrace.h"
#include "support/racefixture.h"
#include "support/storedodds.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

using basYosoLearn::FitRace;
using basYosoLearn::HoldoutFigures;
using basYosoLearn::RaceProbabilities;
using basYosoLearn::fitting::MarketRace;
using basYosoLearn::fitting::SoftResult;

// The learned chances of every race: boat 1 the likeliest, then 2, 3, ...;
// the orders by the chances of those left (its most probable 3連単 1-2-3).
constexpr std::array<double, 6> kWin = {0.4, 0.2, 0.15, 0.1, 0.1, 0.05};
RaceProbabilities Chances() {
  RaceProbabilities p;
  p.starters = 6;
  p.first = kWin;
  for (size_t a = 0; a < 6; ++a) {
    for (size_t b = 0; b < 6; ++b) {
      if (b == a) continue;
      p.second[a][b] = kWin[a] * kWin[b] / (1 - kWin[a]);
      for (size_t c = 0; c < 6; ++c) {
        if (c == a || c == b) continue;
        p.third[a][b][c] = p.second[a][b] * kWin[c] / (1 - kWin[a] - kWin[b]);
      }
    }
  }
  return p;
}

FitRace Race(qint32 id, std::array<int, 3> place) {
  FitRace r;
  r.lngRaceID = id;
  r.features.starters = 6;
  for (int k = 0; k < 6; ++k) r.features.boat[static_cast<size_t>(k)] = k;
  r.place = place;
  return r;
}

MarketRace Paid(qint32 id, std::initializer_list<market::PayoutRow> rows, quint8 ranked = 0,
                quint8 favourite = 0) {
  return MarketRace{id, rows, ranked, favourite, std::nullopt};
}

constexpr quint8 kTrifectaBit = 1u << (odds::kSanrentan - 1);

SoftResult Soft(bool winnerKnown, qint16 ticket) {
  SoftResult s;
  s.scored = true;
  s.win = {0.3, 0.25, 0.2, 0.1, 0.1, 0.05};
  s.winnerKnown = winnerKnown;
  s.firstTrifecta = ticket;
  return s;
}

double L(double p) { return std::log(p); }

TEST(LearnMarketTest, EachFigureAndTheMarketsStandOnTheSameRaces) {
  const RaceProbabilities p = Chances();
  HoldoutFigures learned, soft;
  const std::array<bool, 6> none{};

  // 1: 1-2-3, final odds stored: 単勝 1 at 2.0, 2 at 4.0, the others 10.0;
  // ２連単 1-2 at 5.0, the others 50.0; ３連単 1-2-3 at 15.0 (the
  // favourite), the others 200.0. The soft prediction has no first ticket.
  MarketRace r1 = Paid(1, {{1, 1, 250}, {21, 12, 600}, {31, 123, 2000}});
  finalodds::StoredOdds stored;
  odds::InitOddsTable(stored.tables);
  testsupport::FillKind(stored.tables, odds::kTansho, {{1, 2.0}, {2, 4.0}}, 10.0);
  testsupport::FillKind(stored.tables, odds::kNirentan, {{12, 5.0}}, 50.0);
  testsupport::FillKind(stored.tables, odds::kSanrentan, {{123, 15.0}}, 200.0);
  for (const int k : {odds::kTansho, odds::kNirentan, odds::kSanrentan}) stored.blnHeld.set(k, true);
  r1.stored = stored;
  basYosoLearn::fitting::AddMarketRace(p, Soft(true, 0), Race(1, {0, 1, 2}), &r1, none, learned, soft);

  // 2: 2-1-3, payouts only; the ３連単 that came in was the 5th favourite.
  const MarketRace r2 = Paid(2, {{1, 2, 400}, {21, 21, 1200}, {31, 213, 5000}}, kTrifectaBit, 0);
  basYosoLearn::fitting::AddMarketRace(p, Soft(false, 213), Race(2, {1, 0, 2}), &r2, none, learned, soft);

  // 3: boat 3 flew, 1-2-4: the learned first ticket 1-2-3 was paid back
  // and stands out of both hit rates though the favourite came in.
  const MarketRace r3 = Paid(3, {{1, 1, 200}, {21, 12, 450}, {31, 124, 2500}}, kTrifectaBit, kTrifectaBit);
  std::array<bool, 6> flew{};
  flew[2] = true;
  basYosoLearn::fitting::AddMarketRace(p, Soft(true, 124), Race(3, {0, 1, 3}), &r3, flew, learned, soft);

  // 4: 1-2-3, payouts without popularity: no favourite, out of both hit
  // rates; its orders count.
  const MarketRace r4 = Paid(4, {{1, 1, 180}, {21, 12, 400}, {31, 123, 1200}});
  basYosoLearn::fitting::AddMarketRace(p, Soft(true, 123), Race(4, {0, 1, 2}), &r4, none, learned, soft);

  // 5: nothing of it read: out of everything.
  basYosoLearn::fitting::AddMarketRace(p, Soft(true, 123), Race(5, {0, 1, 2}), nullptr, none, learned, soft);

  // The winner: races 1 to 4, the first by its odds.
  const market::LikelihoodPair& w = learned.marketWin;
  EXPECT_EQ(w.races, 4);
  EXPECT_EQ(w.fromOdds, 1);
  EXPECT_EQ(w.fromPayout, 3);
  EXPECT_EQ(w.refundedRaces, 1);
  EXPECT_NEAR(w.model, L(0.4) + L(0.2) + L(0.4) + L(0.4), 1e-12);
  EXPECT_NEAR(w.market, L(0.5 / 1.15) + L(100 / (400 * 1.36)) + L(100 / (200 * 1.36)) + L(100 / (180 * 1.36)),
              1e-12);
  // With boat 3 out the winner's chance is over the others' 0.85.
  EXPECT_NEAR(w.modelRefundsOut, w.model - L(0.85), 1e-12);

  // ２連単.
  const market::LikelihoodPair& n = learned.marketNirentan;
  const double p12 = 0.4 * 0.2 / 0.6, p21 = 0.2 * 0.4 / 0.8;
  EXPECT_EQ(n.races, 4);
  EXPECT_EQ(n.fromOdds, 1);
  EXPECT_NEAR(n.model, L(p12) + L(p21) + L(p12) + L(p12), 1e-12);
  EXPECT_NEAR(
      n.market,
      L(0.2 / (0.2 + 29 / 50.0)) + L(100 / (1200 * 1.345)) + L(100 / (450 * 1.345)) + L(100 / (400 * 1.345)),
      1e-12);
  // Without boat 3: 1 less every exacta with it.
  double with3 = 0;
  for (size_t a = 0; a < 6; ++a) {
    for (size_t b = 0; b < 6; ++b) {
      if (a != b && (a == 2 || b == 2)) with3 += p.second[a][b];
    }
  }
  EXPECT_NEAR(n.modelRefundsOut, n.model - L(1 - with3), 1e-12);

  // ３連単.
  const market::LikelihoodPair& t = learned.marketSanrentan;
  EXPECT_EQ(t.races, 4);
  EXPECT_NEAR(t.model, L(p.third[0][1][2]) + L(p.third[1][0][2]) + L(p.third[0][1][3]) + L(p.third[0][1][2]),
              1e-12);
  EXPECT_NEAR(t.market,
              L((1 / 15.0) / (1 / 15.0 + 119 / 200.0)) + L(100 / (5000 * 1.3375)) + L(100 / (2500 * 1.3375)) +
                  L(100 / (1200 * 1.3375)),
              1e-12);
  double without3 = 0;
  for (size_t a = 0; a < 6; ++a) {
    for (size_t b = 0; b < 6; ++b) {
      for (size_t c = 0; c < 6; ++c) {
        if (a != b && a != c && b != c && a != 2 && b != 2 && c != 2) without3 += p.third[a][b][c];
      }
    }
  }
  EXPECT_NEAR(t.modelRefundsOut, t.model - L(without3), 1e-12);

  // The first ３連単 ticket (1-2-3) beside the favourite: races 1 (by the
  // odds: both came in) and 2 (by popularity: neither).
  const market::HitPair& h = learned.marketFirstTrifecta;
  EXPECT_EQ(h, (market::HitPair{2, 1, 1, 1, 1, 3}));

  // The soft prediction: its winner where it gives one a chance (not race
  // 2), no orders, its tickets 2-1-3 (race 2) and 1-2-4 (race 3) both in.
  EXPECT_EQ(soft.marketWin.races, 3);
  EXPECT_NEAR(soft.marketWin.model, L(0.3) + L(0.3) + L(0.3), 1e-12);
  EXPECT_NEAR(soft.marketWin.market, L(0.5 / 1.15) + L(100 / (200 * 1.36)) + L(100 / (180 * 1.36)), 1e-12);
  EXPECT_EQ(soft.marketNirentan, market::LikelihoodPair{});
  EXPECT_EQ(soft.marketSanrentan, market::LikelihoodPair{});
  EXPECT_EQ(soft.marketFirstTrifecta, (market::HitPair{2, 0, 2, 2, 1, 3}));
}

// A favourite by the stored odds with a boat paid back was no bet: the race
// stands out of both hit rates, as the back-test's tally counts it.
TEST(LearnMarketTest, AFavouritePaidBackLeavesTheRaceOut) {
  MarketRace r = Paid(1, {{1, 1, 250}, {21, 12, 600}, {31, 125, 2000}});
  finalodds::StoredOdds stored;
  odds::InitOddsTable(stored.tables);
  testsupport::FillKind(stored.tables, odds::kSanrentan, {{126, 8.0}}, 200.0);
  stored.blnHeld.set(odds::kSanrentan, true);
  r.stored = stored;
  std::array<bool, 6> flew{};
  flew[5] = true;
  HoldoutFigures learned, soft;
  basYosoLearn::fitting::AddMarketRace(Chances(), Soft(true, 123), Race(1, {0, 1, 4}), &r, flew, learned,
                                       soft);
  EXPECT_EQ(learned.marketFirstTrifecta, (market::HitPair{0, 0, 0, 0, 0, 1}));
  // The orders still count, their market by the payouts (no 単勝 or ２連単
  // odds stored; the ３連単 odds give 1-2-5 a chance).
  EXPECT_EQ(learned.marketWin.fromPayout, 1);
  EXPECT_EQ(learned.marketSanrentan.fromOdds, 1);
}

// The month's payouts and final odds as the fit reads them: one query of
// each table, the races of the month only, in race order, with the
// popularity of their winning combinations.
TEST(LearnMarketTest, ReadsTheMonthsPayoutsAndOddsInRaceOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  yosotest::UseRaceDatabase(path);
  vt::Database& db = basData::RaceDatabase;
  const double march = vt::ToSerial(2024, 3, 1), april = vt::ToSerial(2024, 4, 1);
  const qint32 a = basFunction::MakeRaceID(march, 1, 1), b = basFunction::MakeRaceID(march + 3, 2, 5),
               c = basFunction::MakeRaceID(march + 10, 4, 12), outside = basFunction::MakeRaceID(april, 1, 1);
  testing_race::RaceRows rows(db);
  const auto pay = [&rows](qint32 id, int shoshiki, int tenme, const vt::Variant& kumiban, int yen,
                           const vt::Variant& ninki) {
    rows.Payout(id, shoshiki, tenme, kumiban, yen, ninki);
  };
  pay(b, 31, 1, 243, 4210, 12);
  pay(b, 1, 1, 2, 380, 2);
  pay(a, 31, 1, 123, 1500, 1);
  pay(a, 22, 1, 12, 300, 1);  // ２連複: not read
  pay(a, 21, 1, 12, 520, vt::Variant());
  pay(outside, 1, 1, 1, 150, 1);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  testsupport::FillKind(t, odds::kTansho, {{1, 1.5}}, 10.0);
  testsupport::StoreOdds(db, a, t, {odds::kTansho});
  testsupport::StoreOdds(db, c, t, {odds::kTansho});
  testsupport::StoreOdds(db, outside, t, {odds::kTansho});

  const std::vector<MarketRace> read = basYosoLearn::fitting::ReadMarketRaces(db, march, april - 1);
  yosotest::CloseRaceDatabase();
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].lngRaceID, a);
  EXPECT_EQ(read[0].payouts.size(), 2u);
  EXPECT_EQ(read[0].ranked, kTrifectaBit);
  EXPECT_EQ(read[0].favourite, kTrifectaBit);
  ASSERT_TRUE(read[0].stored.has_value());
  EXPECT_TRUE(read[0].stored->blnHeld.has(odds::kTansho));
  EXPECT_EQ(read[1].lngRaceID, b);
  EXPECT_EQ(read[1].payouts.size(), 2u);
  EXPECT_EQ(read[1].ranked, kTrifectaBit | (1u << (odds::kTansho - 1)));
  EXPECT_EQ(read[1].favourite, 0);
  EXPECT_FALSE(read[1].stored.has_value());
  // Odds stored, nothing paid.
  EXPECT_EQ(read[2].lngRaceID, c);
  EXPECT_TRUE(read[2].payouts.empty());
  EXPECT_TRUE(read[2].stored.has_value());
}

}  // namespace
