// The payout grid from Ｔ払戻金 and the sale flags of the race, with the
// hit marks of the predicted tickets, and the prediction columns of the
// result grid.

#include "results/seisekihaito.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <ostream>

#include "common/basData.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "racecard/racecard_fixture.h"
#include "results/seiseki_fixture.h"
#include "results/seisekigrids.h"
#include "support/storedodds.h"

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
  // A cell of the payout rows (row 0 the first, under the heading row), and
  // how many rows there are.
  QString Cell(int row, int col) { return grd_.TextMatrix(seiseki::kHaitoFirstRow + row, col); }
  int Lines() const { return grd_.Rows() - seiseki::kHaitoFirstRow; }
  void SelectCell(int row, int col) { grd_.Select(seiseki::kHaitoFirstRow + row, col); }
  // Columns 2 to 4 of a row, as one text.
  QString Boats(int row) { return Cell(row, 2) + Cell(row, 3) + Cell(row, 4); }

  vt::FlexGrid grd_;
  seiseki::SeisekiState state_;
};

// A heading row names the columns, the final odds and their popularity
// 締切時オッズ (the odds at the close of betting), and stays over the rows
// of every race.
TEST_F(HaitoTest, AHeadingRowNamesTheColumns) {
  const auto heading = [this] {
    QStringList cells;
    for (int c = 0; c < grd_.Cols(); ++c) cells << grd_.TextMatrix(0, c);
    return cells;
  };
  const QStringList want = {u"勝式"_s,   u"勝式"_s,         u"組番"_s,        u"組番"_s,   u"組番"_s,
                            u"払戻金"_s, u"払戻金"_s,       u"払戻金"_s,      u"払戻金"_s, u"人気"_s,
                            u"的中"_s,   u"締切時オッズ"_s, u"締切時オッズ"_s};
  EXPECT_EQ(heading(), want);
  EXPECT_EQ(grd_.FixedRows(), 1);
  Show(Race());
  EXPECT_EQ(heading(), want);
  EXPECT_EQ(grd_.FixedRows(), 1);
  EXPECT_EQ(Cell(0, 0), u"３連単"_s);
  // The heading over the odds fits its two columns.
  const QFontMetrics fm(grd_.font());
  EXPECT_LE(fm.horizontalAdvance(u"締切時オッズ"_s) + 8,
            vt::TwipsToPixels(grd_.ColWidth(11)) + vt::TwipsToPixels(grd_.ColWidth(12)));
}

TEST_F(HaitoTest, EveryKindKeepsItsRowsWithoutPayouts) {
  Show(Race());
  ASSERT_EQ(Lines(), 11);
  const QStringList kinds = {u"３連単"_s, u"３連複"_s, u"２連単"_s, u"２連複"_s, u"拡連複"_s, u"拡連複"_s,
                             u"拡連複"_s, u"単勝"_s,   u"複勝"_s,   u"複勝"_s,   u"返還"_s};
  for (int r = 0; r < 11; ++r) {
    EXPECT_EQ(Cell(r, 0), kinds[r]) << r;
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
  EXPECT_EQ(Cell(0, 2), GetParam().state);
  EXPECT_EQ(Cell(0, 4), GetParam().state);
  EXPECT_EQ(Cell(0, 5), GetParam().yen);
  EXPECT_EQ(Cell(0, 8), GetParam().yen);
  EXPECT_EQ(Cell(0, 0), u"３連単"_s);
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
  SelectCell(0, 3);
  EXPECT_EQ(grd_.CellBackColor(), basData::GetTeibanColor(3));
  EXPECT_EQ(grd_.CellForeColor(), basData::GetTeibanForeColor(3));
  EXPECT_EQ(Cell(0, 5), u"4,560円"_s);
  EXPECT_EQ(Cell(0, 8), u"4,560円"_s);
  EXPECT_EQ(Cell(0, 9), u"(4)"_s);
  SelectCell(0, 10);
  EXPECT_EQ(grd_.Text(), u"★ (2)"_s);
  EXPECT_EQ(grd_.CellForeColor(), 0x00FFFFu);
}

TEST_F(HaitoTest, AnUnorderedTicketHitsWhateverBoatWon) {
  const qint32 id = Race({}, {3, 2, 4, 5, 1, 6});  // boat 5 won
  Payout(id, 22, 1, 25, 890, 3);
  state_.Funaken[1][4].Kumiban = 25;
  Show(id);
  EXPECT_EQ(Cell(3, 0), u"２連複"_s);
  EXPECT_EQ(Boats(3), u"2-5"_s);
  EXPECT_EQ(Cell(3, 10), u"★ (5)"_s);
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
  ASSERT_EQ(Lines(), 18);
  EXPECT_EQ(Boats(0), u"123"_s);
  EXPECT_EQ(Boats(1), u"124"_s);
  EXPECT_EQ(Boats(2), u"125"_s);
  EXPECT_EQ(Cell(2, 10), u"★ (7)"_s);
  EXPECT_EQ(Cell(3, 0), u"３連複"_s);
  EXPECT_EQ(Cell(11, 0), u"拡連複"_s);
  EXPECT_EQ(Boats(11), u"1-6"_s);
  EXPECT_EQ(Cell(16, 0), u"複勝"_s);
  EXPECT_EQ(Cell(16, 3), u"4"_s);
  EXPECT_EQ(Cell(17, 0), u"返還"_s);
}

TEST_F(HaitoTest, RefundedBoatsInTheOrderOfTheRows) {
  Show(Race({}, {1, 2, 13, 3, 4, 16}));
  EXPECT_EQ(Cell(10, 0), u"返還"_s);
  EXPECT_EQ(Cell(10, 2), u"3"_s);
  EXPECT_EQ(Cell(10, 3), u"6"_s);
  EXPECT_EQ(Cell(10, 4), QString());
}

TEST_F(HaitoTest, ANullSaleFlagFailsTheLoad) {
  const qint32 id = Race({{u"単勝発売"_s, vt::null}});
  EXPECT_THROW(Show(id), vt::VbError);
}

// The final odds beside the payouts.
class HaitoOddsTest : public HaitoTest {
 protected:
  // Boats 1 to 6 finish in order, with a dead heat of boats 3 and 4 for
  // third: ３連単 pays 123 and 124, 拡連複 12, 13, 23, 複勝 1 and 2.
  // Stored: ３連単 (124 the favourite, 123 sharing second with 132, the
  // others 100.0 but boat 6's, scratched), 拡連複 and 複勝 with ranges,
  // ２連単 (12 at 1234.0, every other at 5.0); not stored: ３連複, ２連複, 単勝.
  qint32 OddsRace() {
    const qint32 id = Race();
    Payout(id, 31, 1, 123, 850, 2);
    Payout(id, 31, 2, 124, 600, 1);
    Payout(id, 32, 1, 123, 300, 1);
    Payout(id, 21, 1, 12, 123400, 30);
    Payout(id, 22, 1, 12, 500, 1);
    for (const auto& [t, k] : {std::pair{1, 12}, {2, 13}, {3, 23}}) Payout(id, 23, t, k, 100 + t);
    Payout(id, 1, 1, 1, 110);
    Payout(id, 2, 1, 1, 100);
    Payout(id, 2, 2, 2, 140);
    odds::OddsTables t;
    odds::InitOddsTable(t);
    testsupport::FillKind(t, odds::kSanrentan, {{123, 8.5}, {132, 8.5}, {124, 6.0}}, 100.0);
    for (odds::OddsData& d : t.Odds3Tan) {
      if (odds::KumibanHas(d.Kumiban, 6)) d.Odds = vt::null;
    }
    testsupport::FillKind(t, odds::kKakurenfuku, {{12, 1.2, 1.5}, {13, 2.0, 2.6}, {23, 3.1, 4.0}}, 10.0);
    testsupport::FillKind(t, odds::kFukusho, {{1, 1.0, 1.1}, {2, 1.4, 2.0}}, 3.0);
    testsupport::FillKind(t, odds::kNirentan, {{12, 1234.0}}, 5.0);
    testsupport::StoreOdds(db(), id, t,
                           {odds::kSanrentan, odds::kKakurenfuku, odds::kFukusho, odds::kNirentan});
    return id;
  }
};

// A combination's odds and popularity as the data class finds them.
struct OddsCase {
  int intRensho;
  int Kumiban;
  QString odds;   // FormatHaitoOdds
  QString ninki;  // FormatHaitoNinki
};
void PrintTo(const OddsCase& c, std::ostream* os) { *os << "kind " << c.intRensho << " " << c.Kumiban; }

class HaitoOddsCases : public HaitoOddsTest, public testing::WithParamInterface<OddsCase> {};

TEST_P(HaitoOddsCases, FindsTheCombinationsOddsAndPopularity) {
  const qint32 id = OddsRace();
  const seiseki::SeisekiOdds o = seiseki::ReadFinalOdds(db(), id);
  const seiseki::HaitoOdds h = seiseki::FindHaitoOdds(o, GetParam().intRensho, GetParam().Kumiban);
  EXPECT_EQ(seiseki::FormatHaitoOdds(h), GetParam().odds);
  EXPECT_EQ(seiseki::FormatHaitoNinki(h), GetParam().ninki);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HaitoOddsCases,
                         testing::Values(OddsCase{odds::kSanrentan, 124, u"6.0倍"_s, u"1人気"_s},
                                         // equal odds share a rank, the next is skipped
                                         OddsCase{odds::kSanrentan, 123, u"8.5倍"_s, u"2人気"_s},
                                         OddsCase{odds::kSanrentan, 132, u"8.5倍"_s, u"2人気"_s},
                                         OddsCase{odds::kSanrentan, 125, u"100.0倍"_s, u"4人気"_s},
                                         // a scratched boat's combination has neither
                                         OddsCase{odds::kSanrentan, 126, QString(), QString()},
                                         OddsCase{odds::kKakurenfuku, 12, u"1.2-1.5倍"_s, u"1人気"_s},
                                         OddsCase{odds::kKakurenfuku, 23, u"3.1-4.0倍"_s, u"3人気"_s},
                                         OddsCase{odds::kFukusho, 2, u"1.4-2.0倍"_s, u"2人気"_s},
                                         // from 1000 on the site writes odds whole
                                         OddsCase{odds::kNirentan, 12, u"1234倍"_s, u"30人気"_s},
                                         OddsCase{odds::kTansho, 1, QString(), QString()},
                                         OddsCase{odds::kSanrenfuku, 123, QString(), QString()}));

TEST_F(HaitoOddsTest, EachPayoutShowsItsOddsWhereTheKindIsStored) {
  Show(OddsRace());
  // ３連単 2 rows, ３連複, ２連単, ２連複, 拡連複 3, 単勝, 複勝 2, 返還.
  ASSERT_EQ(Lines(), 12);
  const std::vector<std::array<QString, 4>> rows = {
      {u"123"_s, u"850円"_s, u"8.5倍"_s, u"2人気"_s},
      {u"124"_s, u"600円"_s, u"6.0倍"_s, u"1人気"_s},
      {u"123"_s, u"300円"_s, QString(), QString()},
      {u"1-2"_s, u"123,400円"_s, u"1234倍"_s, u"30人気"_s},
      {u"1-2"_s, u"500円"_s, QString(), QString()},
      {u"1-2"_s, u"101円"_s, u"1.2-1.5倍"_s, u"1人気"_s},
      {u"1-3"_s, u"102円"_s, u"2.0-2.6倍"_s, u"2人気"_s},
      {u"2-3"_s, u"103円"_s, u"3.1-4.0倍"_s, u"3人気"_s},
      {u"1"_s, u"110円"_s, QString(), QString()},
      {u"1"_s, u"100円"_s, u"1.0-1.1倍"_s, u"1人気"_s},
      {u"2"_s, u"140円"_s, u"1.4-2.0倍"_s, u"2人気"_s},
  };
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const std::array<QString, 4>& want = rows[static_cast<size_t>(r)];
    EXPECT_EQ(Boats(r), want[0]) << r;
    EXPECT_EQ(Cell(r, 5), want[1]) << r;
    EXPECT_EQ(Cell(r, 11), want[2]) << r;
    EXPECT_EQ(Cell(r, 12), want[3]) << r;
  }
  // The payout's own popularity stays in its column.
  EXPECT_EQ(Cell(3, 9), u"(30)"_s);
  EXPECT_EQ(Cell(11, 11), QString());
}

TEST_F(HaitoOddsTest, ARaceWithoutStoredOddsLeavesTheColumnsBlank) {
  const qint32 id = Race();
  Payout(id, 31, 1, 123, 850, 2);
  Payout(id, 1, 1, 1, 110);
  Show(id);
  for (int r = 0; r < Lines(); ++r) {
    EXPECT_EQ(Cell(r, 11), QString()) << r;
    EXPECT_EQ(Cell(r, 12), QString()) << r;
  }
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
