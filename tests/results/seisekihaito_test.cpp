// The payout grid from Ｔ払戻金 and the sale flags of the race, with the
// hit marks of the predicted tickets, and the prediction columns of the
// result grid.

#include "results/seisekihaito.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basData.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "racecard/racecard_fixture.h"
#include "results/seiseki_fixture.h"
#include "results/seisekigrids.h"

namespace testing_results {
namespace {

using namespace Qt::StringLiterals;
using testing_race::Fields;

class HaitoTest : public testing_racecard::RaceCardTest {
 protected:
  HaitoTest() { seiseki::InitHaitoGrid(grd_); }

  // The race with every kind sold unless `race` says otherwise and boats 1
  // to 6 finishing in order unless `chakujun` says otherwise.
  qint32 Race(const Fields& race = {}, std::array<int, 6> chakujun = {1, 2, 3, 4, 5, 6}) {
    Fields facts = {{u"二連単発売"_s, 1}, {u"二連複発売"_s, 1}, {u"拡連複発売"_s, 1}, {u"三連単発売"_s, 1},
                    {u"三連複発売"_s, 1}, {u"単勝発売"_s, 1},   {u"複勝発売"_s, 1}};
    facts.insert(facts.end(), race.begin(), race.end());
    const qint32 id = TheRace(facts);
    for (int b = 1; b <= 6; ++b) rows_.Entrant(id, b, 4000 + b, {{u"着順"_s, chakujun[b - 1]}});
    return id;
  }
  void Payout(qint32 lngRaceID, int intShoshiki, int intTenme, int intKumiban, int lngYen,
              const vt::Variant& ninki = vt::null) {
    AddPayout(db(), lngRaceID, intShoshiki, intTenme, intKumiban, lngYen, ninki);
  }
  // Fills the grid for the race with the predicted tickets in `state`.
  void Show(qint32 lngRaceID) {
    state_.lngRaceID = lngRaceID;
    seiseki::SeisekiData data;
    data.OpenRaceData(lngRaceID);
    seiseki::ShowHaito(grd_, data, state_);
  }
  // Columns 2 to 4 of a row, as one text.
  QString Boats(int row) {
    return grd_.TextMatrix(row, 2) + grd_.TextMatrix(row, 3) + grd_.TextMatrix(row, 4);
  }

  vt::FlexGrid grd_;
  seiseki::SeisekiState state_;
};

TEST_F(HaitoTest, EveryKindKeepsItsRowsWithoutPayouts) {
  Show(Race());
  ASSERT_EQ(grd_.Rows(), 11);
  const QStringList kinds = {u"３連単"_s, u"３連複"_s, u"２連単"_s, u"２連複"_s, u"拡連複"_s, u"拡連複"_s,
                             u"拡連複"_s, u"単勝"_s,   u"複勝"_s,   u"複勝"_s,   u"返還"_s};
  for (int r = 0; r < 11; ++r) {
    EXPECT_EQ(grd_.TextMatrix(r, 0), kinds[r]) << r;
    EXPECT_EQ(Boats(r), QString()) << r;
  }
}

// The text a sale state puts into the first row of ３連単.
struct SaleCase {
  int hatubai;
  QString state;
  QString yen;
};
void PrintTo(const SaleCase& c, std::ostream* os) { *os << "三連単発売 " << c.hatubai; }

class HaitoSale : public HaitoTest, public testing::WithParamInterface<SaleCase> {};

TEST_P(HaitoSale, ShowsTheStateOverTheBoats) {
  Show(Race({{u"三連単発売"_s, GetParam().hatubai}}));
  EXPECT_EQ(grd_.TextMatrix(0, 2), GetParam().state);
  EXPECT_EQ(grd_.TextMatrix(0, 4), GetParam().state);
  EXPECT_EQ(grd_.TextMatrix(0, 5), GetParam().yen);
  EXPECT_EQ(grd_.TextMatrix(0, 8), GetParam().yen);
  EXPECT_EQ(grd_.TextMatrix(0, 0), u"３連単"_s);
}

INSTANTIATE_TEST_SUITE_P(States, HaitoSale,
                         testing::Values(SaleCase{0, QString(), QString()}, SaleCase{1, QString(), QString()},
                                         SaleCase{2, u"不成立"_s, QString()},
                                         SaleCase{3, u"特払い"_s, u"70円"_s},
                                         SaleCase{4, u"発売なし"_s, QString()}));

TEST_F(HaitoTest, AWinningTicketThatWasPredictedCarriesItsPlace) {
  const qint32 id = Race({}, {1, 3, 2, 4, 5, 6});
  Payout(id, 31, 1, 132, 4560, 4);
  state_.Funaken[3][0].Kumiban = 123;
  state_.Funaken[3][1].Kumiban = 132;
  Show(id);
  EXPECT_EQ(Boats(0), u"132"_s);
  grd_.Select(0, 3);
  EXPECT_EQ(grd_.CellBackColor(), basData::GetTeibanColor(3));
  EXPECT_EQ(grd_.CellForeColor(), basData::GetTeibanForeColor(3));
  EXPECT_EQ(grd_.TextMatrix(0, 5), u"4,560円"_s);
  EXPECT_EQ(grd_.TextMatrix(0, 8), u"4,560円"_s);
  EXPECT_EQ(grd_.TextMatrix(0, 9), u"(4)"_s);
  grd_.Select(0, 10);
  EXPECT_EQ(grd_.Text(), u"★ (2)"_s);
  EXPECT_EQ(grd_.CellForeColor(), 0x00FFFFu);
}

TEST_F(HaitoTest, AnUnorderedTicketHitsWhateverBoatWon) {
  const qint32 id = Race({}, {3, 2, 4, 5, 1, 6});  // boat 5 won
  Payout(id, 22, 1, 25, 890, 3);
  state_.Funaken[1][4].Kumiban = 25;
  Show(id);
  EXPECT_EQ(grd_.TextMatrix(3, 0), u"２連複"_s);
  EXPECT_EQ(Boats(3), u"2-5"_s);
  EXPECT_EQ(grd_.TextMatrix(3, 10), u"★ (5)"_s);
}

TEST_F(HaitoTest, EveryLineShowsInItsOrderWhateverItsNumber) {
  const qint32 id = Race();
  // A third ３連単 line after a dead heat, a fourth 複勝 and a sixth 拡連複,
  // stored out of order; a line numbered 0 is left out.
  Payout(id, 31, 3, 125, 3000, 9);
  Payout(id, 31, 1, 123, 1000, 1);
  Payout(id, 31, 2, 124, 2000, 5);
  Payout(id, 31, 0, 126, 9999, 20);
  for (int t = 1; t <= 6; ++t) Payout(id, 23, t, 10 + t, 100 * t, t);
  for (int t = 1; t <= 4; ++t) Payout(id, 2, t, t, 110 + t);
  state_.Funaken[3][6].Kumiban = 125;
  Show(id);
  // ３連単 3, ３連複 1, ２連単 1, ２連複 1, 拡連複 6, 単勝 1, 複勝 4, 返還 1.
  ASSERT_EQ(grd_.Rows(), 18);
  EXPECT_EQ(Boats(0), u"123"_s);
  EXPECT_EQ(Boats(1), u"124"_s);
  EXPECT_EQ(Boats(2), u"125"_s);
  EXPECT_EQ(grd_.TextMatrix(2, 10), u"★ (7)"_s);
  EXPECT_EQ(grd_.TextMatrix(3, 0), u"３連複"_s);
  EXPECT_EQ(grd_.TextMatrix(11, 0), u"拡連複"_s);
  EXPECT_EQ(Boats(11), u"1-6"_s);
  EXPECT_EQ(grd_.TextMatrix(16, 0), u"複勝"_s);
  EXPECT_EQ(grd_.TextMatrix(16, 3), u"4"_s);
  EXPECT_EQ(grd_.TextMatrix(17, 0), u"返還"_s);
}

TEST_F(HaitoTest, RefundedBoatsInTheOrderOfTheRows) {
  Show(Race({}, {1, 2, 13, 3, 4, 16}));
  EXPECT_EQ(grd_.TextMatrix(10, 0), u"返還"_s);
  EXPECT_EQ(grd_.TextMatrix(10, 2), u"3"_s);
  EXPECT_EQ(grd_.TextMatrix(10, 3), u"6"_s);
  EXPECT_EQ(grd_.TextMatrix(10, 4), QString());
}

TEST_F(HaitoTest, ANullSaleFlagFailsTheLoad) {
  const qint32 id = Race({{u"単勝発売"_s, vt::null}});
  EXPECT_THROW(Show(id), vt::VbError);
}

// The prediction columns of the result grid.
class YosoMarkTest : public testing::Test {
 protected:
  YosoMarkTest() {
    basData::strMarking = {u"◎"_s, u"○"_s, u"▲"_s, u"△"_s, QString(), QString()};
    seiseki::InitSeisekiGrid(grd_);
    for (int r = 2; r <= 7; ++r) grd_.SetRowData(r, 8 - r);  // boat 6 first
  }
  ~YosoMarkTest() override { basData::strMarking = saved_; }
  vt::FlexGrid grd_;
  std::array<QString, 6> saved_ = basData::strMarking;
};

TEST_F(YosoMarkTest, MarkAndIndexInTheRowOfTheBoat) {
  seiseki::SeisekiState state;
  for (basYosoCommon::YosoSenshu& s : state.YosoSenshuList) s.YosoShisu.setNull();
  state.YosoSenshuList[1].YosoShisu = 73;
  state.YosoSenshuList[1].YosoJuni = 1;
  state.YosoSenshuList[2].YosoShisu = 12;
  state.YosoSenshuList[2].YosoJuni = 5;
  seiseki::ShowYosoMark(grd_, state);
  // Boat 2 stands in row 6.
  EXPECT_EQ(grd_.TextMatrix(6, 2), u"◎"_s);
  grd_.Select(6, 3);
  EXPECT_EQ(grd_.Text(), u"73"_s);
  EXPECT_EQ(grd_.CellFloodColor(), 0x99CCCCu);
  EXPECT_EQ(grd_.CellFloodPercent(), -73);
  // The fifth mark is empty: boat 3's mark cell stays empty.
  EXPECT_EQ(grd_.TextMatrix(5, 2), QString());
  EXPECT_EQ(grd_.TextMatrix(5, 3), u"12"_s);
  // Boats without an index (boat 1) keep both cells empty.
  EXPECT_EQ(grd_.TextMatrix(7, 2), QString());
  EXPECT_EQ(grd_.TextMatrix(7, 3), QString());
}

}  // namespace
}  // namespace testing_results
