// What a completed fetch computes: scratched boats cleared, and the vote
// shares with their ranks and the snapshot of the previous update time.

#include "odds/oddscalc.h"

#include <gtest/gtest.h>

#include "odds/odds_fixture.h"
#include "platform/dayserial.h"

namespace testing_odds {
namespace {

// The tables, the shares and the scratch flags are members, so each test starts from freshly
// initialised ones, while the ticket list is global and is emptied by the base class.
class OddsCalc : public TicketListTest {
 protected:
  OddsCalc() {
    odds::InitOddsTable(tables);
    odds::ResetTohyoSums(ritsu);
  }
  // Every combination of the kinds given at the same odds.
  void Flat(std::initializer_list<int> kinds, double odds) {
    // OddsMax is filled too, because the first test expects it to be non-null wherever no
    // scratched boat takes part.
    for (int k : kinds) {
      for (odds::OddsData& d : tables.Table(k)) {
        d.Odds = odds;
        d.OddsMax = odds * 2;
      }
    }
  }
  odds::OddsTables tables;
  odds::TohyoRitsu ritsu;
  // Indexed by boat number minus one; all false means that nobody is scratched.
  std::array<bool, 6> ketsujo{};
};

TEST_F(OddsCalc, AScratchedBoatLeavesNoOddsNoTicketsAndNoRank) {
  Flat({1, 2, 3, 4, 5, 6, 7}, 10);
  ketsujo[2] = true;  // boat 3
  // Three of the four tickets contain boat 3; only 12 can survive.
  odds::AddTohyoFunaken(odds::kSanrentan, 123, 1);
  odds::AddTohyoFunaken(odds::kKakurenfuku, 13, 2);
  odds::AddTohyoFunaken(odds::kFukusho, 3, 1);
  odds::AddTohyoFunaken(odds::kNirentan, 12, 1);
  odds::SortOddsByNinki(tables.Odds3Tan);  // found by combination, whatever the order

  odds::ClearKetsujoOdds(tables, ketsujo);
  odds::SetNinkiAll(tables);
  // Without boat 3, each other boat comes first in 4 * 3 = 12 combinations at odds of 10, a share
  // of 1.2, so all five tie at rank 1.
  odds::CalcTohyoRitsu(tables, ketsujo, vt::ToSerial(2024, 5, 1) + 0.6, ritsu);

  for (int k = 1; k <= 7; ++k) {
    for (const odds::OddsData& d : tables.Table(k)) {
      const bool has3 = odds::KumibanHas(d.Kumiban, 3);
      // Comparing with has3 checks both directions: combinations with boat 3 lose their values,
      // and the others must keep theirs.
      EXPECT_EQ(d.Odds.isNull(), has3) << k << ":" << d.Kumiban;
      EXPECT_EQ(d.OddsMax.isNull(), has3) << k << ":" << d.Kumiban;
      EXPECT_EQ(d.Ninki.isNull(), has3) << k << ":" << d.Kumiban;
    }
  }
  EXPECT_EQ(Listed(), QStringList{u"1:12*"_s});
  EXPECT_EQ(Show(ritsu.intTohyoJuni3Tan[2]), u"null"_s);
  EXPECT_EQ(Show(ritsu.intTohyoJuni2Tan[2]), u"null"_s);
  EXPECT_EQ(Show(ritsu.intTohyoJuni3Fuku[2]), u"null"_s);
  EXPECT_EQ(Show(ritsu.intTohyoJuni2Fuku[2]), u"null"_s);
  // The share of a scratched boat is a plain 0; only its rank is null.
  EXPECT_EQ(ritsu.dblTohyo3Tan[2][0], 0);
  // The other boats share what is left alike.
  EXPECT_EQ(Show(ritsu.intTohyoJuni3Tan[0]), u"1"_s);
  EXPECT_EQ(Show(ritsu.intTohyoJuni3Tan[5]), u"1"_s);
}

TEST_F(OddsCalc, SharesSumTheReciprocalsOfTheOdds) {
  // Kumiban / 100 is the boat in first place, so the 20 combinations won by boat 1 stand at 5 and
  // the other 100 at 50.
  for (odds::OddsData& d : tables.Odds3Tan) d.Odds = d.Kumiban / 100 == 1 ? 5.0 : 50.0;
  tables.Odds3Tan[119].Odds = vt::null;  // 654 counts nothing
  tables.Odds3Tan[118].Odds = 0.0;       // 653 neither
  for (odds::OddsData& d : tables.Odds3Fuku) d.Odds = 4.0;
  // Boats 2 and 4 each get 1/2 + 4/20 = 0.7, the others 5/20 = 0.25.
  for (odds::OddsData& d : tables.Odds2Tan) d.Odds = d.Kumiban == 21 || d.Kumiban == 41 ? 2.0 : 20.0;
  // ２連複 not on sale: null everywhere.
  for (odds::OddsData& d : tables.Odds2Fuku) d.Odds = vt::null;

  odds::CalcTohyoRitsu(tables, ketsujo, vt::null, ritsu);
  EXPECT_DOUBLE_EQ(ritsu.dblTohyo3Tan[0][0], 20 / 5.0);
  // Boat 6 wins 20 combinations, less 654 and 653, which leaves 18.
  EXPECT_DOUBLE_EQ(ritsu.dblTohyo3Tan[5][0], 18 / 50.0);
  EXPECT_DOUBLE_EQ(ritsu.dblTohyo3Tan[0][1], 20 / 50.0);
  // The 120 combinations less the 20 of boat 1 and the two without odds leave 98 at 50.
  EXPECT_NEAR(ritsu.dblTohyoTotal3Tan, 20 / 5.0 + 98 / 50.0, 1e-9);
  EXPECT_DOUBLE_EQ(ritsu.dblTohyo3Fuku[0], 10 / 4.0);
  EXPECT_DOUBLE_EQ(ritsu.dblTohyoTotal3Fuku, 20 / 4.0);
  EXPECT_EQ(Show(ritsu.intTohyoJuni3Tan[0]), u"1"_s);
  // Boats 2 to 5 tie at 20/50 = 0.4, ahead of boat 6 with 0.36.
  EXPECT_EQ(Show(ritsu.intTohyoJuni3Tan[5]), u"6"_s);
  // Boats 2 and 4 tie at the top of ２連単: both first, the next third.
  EXPECT_EQ(Show(ritsu.intTohyoJuni2Tan[1]), u"1"_s);
  EXPECT_EQ(Show(ritsu.intTohyoJuni2Tan[3]), u"1"_s);
  EXPECT_EQ(Show(ritsu.intTohyoJuni2Tan[0]), u"3"_s);
  EXPECT_EQ(ritsu.dblTohyoTotal2Fuku, 0);
  // A total of 0 leaves nothing to rank, so the ranks are null rather than a six-way tie for
  // first.
  for (size_t b = 0; b < 6; ++b) EXPECT_EQ(Show(ritsu.intTohyoJuni2Fuku[b]), u"null"_s) << b;
}

TEST_F(OddsCalc, TheSnapshotMovesOnlyWithANewUpdateTime) {
  const double day = vt::ToSerial(2024, 5, 1);
  const auto at = [day](int h, int m) { return day + (h * 60 + m) / 1440.0; };
  Flat({1, 4}, 10);
  odds::CalcTohyoRitsu(tables, ketsujo, at(14, 35), ritsu);
  EXPECT_EQ(ritsu.datTohyoTime, at(14, 35));
  EXPECT_EQ(ritsu.intKeikaFun, 0);
  // The first update has no predecessor, so the previous share and the elapsed minutes stay 0.
  EXPECT_EQ(ritsu.dblZenkai3Tan[0], 0);
  const double first = ritsu.dblTohyo3Tan[0][0];

  Flat({1, 4}, 20);
  odds::CalcTohyoRitsu(tables, ketsujo, at(14, 40), ritsu);
  EXPECT_EQ(ritsu.intKeikaFun, 5);
  EXPECT_DOUBLE_EQ(ritsu.dblZenkai3Tan[0], first);
  // Boat 1 leads five ２連単 combinations, each at 10 in the earlier update.
  EXPECT_DOUBLE_EQ(ritsu.dblZenkai2Tan[0], 5 / 10.0);
  const double second = ritsu.dblTohyo3Tan[0][0];

  // The same time again, or none: nothing moves.
  Flat({1, 4}, 40);
  odds::CalcTohyoRitsu(tables, ketsujo, at(14, 40), ritsu);
  odds::CalcTohyoRitsu(tables, ketsujo, vt::null, ritsu);
  EXPECT_EQ(ritsu.intKeikaFun, 5);
  EXPECT_DOUBLE_EQ(ritsu.dblZenkai3Tan[0], first);
  // The current shares are still recalculated: doubling the odds from 20 to 40 halves them, though
  // the snapshot stays put.
  EXPECT_DOUBLE_EQ(ritsu.dblTohyo3Tan[0][0], second / 2);
}

}  // namespace
}  // namespace testing_odds
