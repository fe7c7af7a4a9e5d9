// The ticket list as the odds window changes it: the click rule, the order
// of the list, the predicted tickets, the odds handed to the stake
// calculator, and which ticket a cell of a grid names.

#include "odds/oddsticket.h"

#include <gtest/gtest.h>

#include <ostream>

#include "odds/odds_fixture.h"
#include "data/oddstables.h"

namespace testing_odds {
namespace {

using basData::intTohyoFunakenCount;
using basData::TohyoFunakenList;

// A click on a ticket in a state: what the list holds after, and the colour
// of the ticket.
struct ClickCase {
  int before;  // 0 not listed, 1 a target, 2 not a target
  int button;
  int after;
  vt::OleColor color;
};
void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << "state " << c.before << ", button " << c.button << " -> state " << c.after;
}

class TicketClick : public TicketListTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(TicketClick, AddsRemovesOrReflagsByButton) {
  const ClickCase& c = GetParam();
  odds::AddTohyoFunaken(odds::kNirentan, 21, 1);  // another ticket stays as it is
  if (c.before != 0) odds::AddTohyoFunaken(odds::kSanrentan, 123, c.before);
  const bool changed = odds::ClickTohyoFunaken(odds::kSanrentan, 123, c.button);
  EXPECT_EQ(changed, c.button != 4);
  EXPECT_EQ(odds::FindTohyoFunaken(odds::kSanrentan, 123), c.after);
  EXPECT_EQ(odds::GetTohyoColor(odds::kSanrentan, 123), c.color);
  EXPECT_EQ(odds::FindTohyoFunaken(odds::kNirentan, 21), 1);
  EXPECT_EQ(intTohyoFunakenCount, c.after == 0 ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(StatesAndButtons, TicketClick,
                         testing::Values(ClickCase{0, 1, 1, 0xFFCCFF}, ClickCase{0, 2, 2, 0x99FFFF},
                                         ClickCase{1, 1, 0, 0}, ClickCase{1, 2, 2, 0x99FFFF},
                                         ClickCase{2, 1, 1, 0xFFCCFF}, ClickCase{2, 2, 0, 0},
                                         ClickCase{0, 4, 0, 0}, ClickCase{1, 4, 1, 0xFFCCFF},
                                         ClickCase{2, 4, 2, 0x99FFFF}));

TEST_F(TicketListTest, ACellWithoutATicketChangesNothing) {
  EXPECT_FALSE(odds::ClickTohyoFunaken(odds::kSanrentan, 0, 1));
  EXPECT_FALSE(odds::ClickTohyoFunaken(0, 123, 1));
  EXPECT_EQ(intTohyoFunakenCount, 0);
}

TEST_F(TicketListTest, KeepsKindThenCombinationOrder) {
  odds::AddTohyoFunaken(odds::kSanrentan, 123, 1);
  odds::AddTohyoFunaken(odds::kNirentan, 21, 2);
  odds::AddTohyoFunaken(odds::kNirentan, 12, 1);
  odds::AddTohyoFunaken(odds::kFukusho, 3, 1);
  odds::AddTohyoFunaken(odds::kSanrenfuku, 124, 1);
  EXPECT_EQ(Listed(), (QStringList{u"1:12*"_s, u"1:21"_s, u"4:123*"_s, u"5:124*"_s, u"7:3*"_s}));
  EXPECT_EQ(intTohyoFunakenCount, 5);
  const basData::TohyoFunaken& t = TohyoFunakenList.front();
  EXPECT_TRUE(t.Tohyogaku.isNull());
  EXPECT_TRUE(t.Odds.isEmpty());
}

TEST_F(TicketListTest, RemovingTheLastTicketReleasesTheList) {
  odds::AddTohyoFunaken(odds::kTansho, 2, 1);
  odds::RemoveTohyoFunaken(odds::kTansho, 3);  // not listed: nothing
  odds::SetHaibunTaisho(odds::kTansho, 3, 2);
  EXPECT_EQ(intTohyoFunakenCount, 1);
  odds::RemoveTohyoFunaken(odds::kTansho, 2);
  EXPECT_EQ(intTohyoFunakenCount, 0);
  EXPECT_TRUE(TohyoFunakenList.empty());
  EXPECT_EQ(TohyoFunakenList.capacity(), 0u);
}

class TablesTest : public TicketListTest {
 protected:
  TablesTest() {
    odds::InitOddsTable(tables);
    for (int k = 1; k <= 7; ++k) {
      for (odds::OddsData& d : tables.Table(k)) d.Odds = d.Kumiban / 10.0;
    }
  }
  odds::OddsTables tables;
  FakeRaceCard card;
};

TEST_F(TablesTest, PredictedTicketsLookAtAllEightSlots) {
  // Slots 1 and 3 hold tickets, slot 2 is empty, slot 4 has no odds, slot 5
  // is listed already as a non-target, slot 8 follows three empty slots.
  card.yoso[odds::kSanrentan - 1] = {123, 0, 132, 213, 214, 0, 0, 645};
  odds::AddTohyoFunaken(odds::kSanrentan, 214, 2);
  tables.Odds3Tan[20].Odds = vt::null;  // 213
  odds::SelectYosoFunaken(tables, card, odds::kSanrentan);
  EXPECT_EQ(Listed(), (QStringList{u"4:123*"_s, u"4:132*"_s, u"4:214"_s, u"4:645*"_s}));
}

TEST_F(TablesTest, OddsOfACombinationWhateverTheOrderOfItsTable) {
  tables.OddsWide[3].Odds = vt::Nullable<double>();  // 15: Empty
  odds::SortOddsByNinki(tables.Odds2Tan);
  EXPECT_EQ(Show(odds::GetOdds(tables, odds::kNirentan, 21)), u"2.1"_s);
  EXPECT_EQ(Show(odds::GetOdds(tables, odds::kKakurenfuku, 15)), u"empty"_s);
  EXPECT_EQ(Show(odds::GetOdds(tables, odds::kSanrentan, 11)), u"null"_s);
  EXPECT_EQ(Show(odds::GetOdds(tables, 8, 1)), u"null"_s);

  // Copied into the list: a ticket whose odds went away gets null.
  odds::AddTohyoFunaken(odds::kNirentan, 21, 1);
  odds::AddTohyoFunaken(odds::kSanrenfuku, 123, 2);
  tables.Odds3Fuku[0].Odds = vt::null;
  odds::UpdateBetOdds(tables);
  EXPECT_EQ(Show(TohyoFunakenList[0].Odds), u"2.1"_s);
  EXPECT_EQ(Show(TohyoFunakenList[1].Odds), u"null"_s);
}

// The kind of a cell of the per-boat grid, by its block.
struct TeibanCell {
  int row, col, rensho;
};
void PrintTo(const TeibanCell& c, std::ostream* os) { *os << "(" << c.row << ", " << c.col << ")"; }

class TeibanBlocks : public testing::TestWithParam<TeibanCell> {};

TEST_P(TeibanBlocks, NameTheirKind) {
  EXPECT_EQ(odds::RenshoOfCell(odds::OddsGrid::grdTeiban, GetParam().row, GetParam().col), GetParam().rensho);
}

INSTANTIATE_TEST_SUITE_P(Cells, TeibanBlocks,
                         testing::Values(TeibanCell{5, 3, 4}, TeibanCell{20, 11, 4}, TeibanCell{3, 15, 5},
                                         TeibanCell{13, 14, 3}, TeibanCell{20, 13, 6}, TeibanCell{1, 18, 1},
                                         TeibanCell{15, 19, 2}, TeibanCell{20, 17, 7}, TeibanCell{11, 15, 0},
                                         TeibanCell{18, 19, 0}, TeibanCell{4, 2, 0}));

TEST(OddsCellMaps, CellsOutsideAMapNameNoTicket) {
  odds::OddsCellMaps maps;
  maps.intKumibanTanFuku.Set(3, 2, 3);
  EXPECT_EQ(maps.KumibanAt(odds::OddsGrid::grdTanFuku, 3, 2), 3);
  EXPECT_EQ(odds::RenshoOfCell(odds::OddsGrid::grdTanFuku, 3, 2), odds::kFukusho);
  EXPECT_EQ(odds::RenshoOfCell(odds::OddsGrid::grdTanFuku, 3, 1), odds::kTansho);
  EXPECT_EQ(maps.KumibanAt(odds::OddsGrid::grdTanFuku, 7, 0), 0);
  EXPECT_EQ(maps.KumibanAt(odds::OddsGrid::grd3Rentan, -1, 0), 0);
  maps.Clear();
  EXPECT_EQ(maps.KumibanAt(odds::OddsGrid::grdTanFuku, 3, 2), 0);
}

}  // namespace
}  // namespace testing_odds
