// The combination and popularity analyses (items 15 to 24): the table row
// of a combination, the layouts, the valid tickets of full and smaller
// fields and of popularity ranks, hits and payouts from the payout table,
// the races that never count, and the winning rows that have no table row.

#include "analysis/analyzekumiban.h"

#include <ostream>

#include "analyze_fixture.h"
#include "support/raised.h"

namespace {

using namespace testing_analyze;

// ---- Table rows ----

struct IndexCase {
  // The bet kind, the boats written as the digits of one number, and the expected row. Row 0 means
  // that the combination has no row in the table of that kind.
  int shoshiki, kumiban, row;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << "(" << c.shoshiki << ", " << c.kumiban << ")"; }

class KumibanIndexTest : public testing::TestWithParam<IndexCase> {};

// The function takes bare numbers, so this needs no grid or database.
TEST_P(KumibanIndexTest, GivesTheTableRowOfACombination) {
  EXPECT_EQ(analyze::GetKumibanIndex(GetParam().shoshiki, GetParam().kumiban), GetParam().row);
}

// The rows follow the combinations in ascending order. In kind 21 each first boat has 5 rows, so
// 2-1 is row 6; in kind 31 it has 5 × 4 = 20, so 2-1-3 is row 21. Kinds 22 and 32 hold a
// combination once, with its boats ascending: 21 has no row there, and 156 is the last of the 10
// with boat 1. An unknown kind such as 41 gives 0 too.
INSTANTIATE_TEST_SUITE_P(Combinations, KumibanIndexTest,
                         testing::Values(IndexCase{21, 12, 1}, IndexCase{21, 21, 6}, IndexCase{21, 65, 30},
                                         IndexCase{22, 56, 15}, IndexCase{22, 21, 0}, IndexCase{23, 12, 1},
                                         IndexCase{31, 213, 21}, IndexCase{31, 654, 120},
                                         IndexCase{32, 156, 10}, IndexCase{32, 456, 20}, IndexCase{41, 12, 0},
                                         IndexCase{21, 11, 0},      // a boat twice
                                         IndexCase{21, 17, 0},      // boat 7
                                         IndexCase{31, 112, 0},     // a boat twice
                                         IndexCase{21, 112, 0},     // three boats for a two-boat kind
                                         IndexCase{32, 1234, 0}));  // four boats

// ---- Layouts ----

// The label of every row names the combination of that row.
TEST_F(AnalyzeTest, CombinationLabelsFollowTheTableOrder) {
  // Items 15 to 19 and the kind each one tabulates. The popularity items have ranks for labels and
  // cannot be checked this way.
  const std::pair<qint16, int> kinds[] = {{15, 21}, {16, 22}, {17, 23}, {18, 31}, {19, 32}};
  for (const auto& [item, shoshiki] : kinds) {
    state_.DataNumber = item;
    analyze::InitResultGrid(state_);
    // Leaves out the header and the total in the last row, which name no combination.
    for (int r = 1; r <= grid_.Rows() - 2; ++r) {
      // Turns a label back into the number form, "1-2-3" into 123, so that labels and index
      // function are checked against each other and must be changed together.
      const int kumiban = grid_.TextMatrix(r, 0).remove(u'-').toInt();
      EXPECT_EQ(analyze::GetKumibanIndex(shoshiki, kumiban), r) << item << " row " << r;
    }
  }
}

TEST_F(AnalyzeTest, KumibanLayoutsHaveTheirRowsLabelsAndWidths) {
  state_.DataNumber = 18;
  analyze::InitResultGrid(state_);
  // The header, 6 × 5 × 4 = 120 combinations and the total.
  ASSERT_EQ(grid_.Rows(), 122);
  ASSERT_EQ(grid_.Cols(), 6);
  EXPECT_EQ(grid_.FixedCols(), 1);
  EXPECT_EQ(grid_.TextMatrix(1, 0), u"1-2-3"_s);
  EXPECT_EQ(grid_.TextMatrix(120, 0), u"6-5-4"_s);
  EXPECT_EQ(grid_.TextMatrix(121, 0), u"合　計"_s);
  const QStringList headers = {u"舟券数"_s, u"的中数"_s, u"的中率"_s, u"平均\r\n払戻金"_s, u"回収率"_s};
  const int widths[] = {1140, 1140, 1020, 900, 1140, 1140};
  const int bytes[] = {6, 8, 7, 6, 8, 7};
  for (int c = 0; c < 6; ++c) {
    if (c > 0) {
      EXPECT_EQ(grid_.TextMatrix(0, c), headers[c - 1]);
    }
    EXPECT_EQ(grid_.ColWidth(c), widths[c]) << c;
    EXPECT_EQ(grid_.ColData(c), bytes[c]) << c;
  }
  EXPECT_EQ(state_.ColumnSpacing, (std::vector<int>{0, 1, 1, 1, 1, 1}));

  state_.DataNumber = 15;
  analyze::InitResultGrid(state_);
  // 30 ordered pairs, the header and the total.
  EXPECT_EQ(grid_.Rows(), 32);
  EXPECT_EQ(grid_.TextMatrix(6, 0), u"2-1"_s);

  state_.DataNumber = 23;
  analyze::InitResultGrid(state_);
  ASSERT_EQ(grid_.Rows(), 122);
  // Ranks are padded to three places so that they line up with 120.
  EXPECT_EQ(grid_.TextMatrix(1, 0), u"  1人気"_s);
  EXPECT_EQ(grid_.TextMatrix(10, 0), u" 10人気"_s);
  EXPECT_EQ(grid_.TextMatrix(120, 0), u"120人気"_s);
  EXPECT_EQ(grid_.TextMatrix(121, 0), u"合　計"_s);
  EXPECT_EQ(grid_.ColData(0), 7);

  state_.DataNumber = 21;
  analyze::InitResultGrid(state_);
  // 15 ranks, the header and the total.
  EXPECT_EQ(grid_.Rows(), 17);
}

// ---- Runs ----

class KumibanRunTest : public AnalyzeTest {
 protected:
  // A race with `n` valid boats, the bet kinds' sale flags all `sale`; boat
  // t finished in places[t - 1].
  qint32 KumibanRace(int intRNumber, int n, std::vector<int> places, int sale = 1, bool results = true) {
    // Gives boat t the course t. The number of boats follows from places and not from n, so a race
    // of five valid boats still lists six entrants; callers must keep n in step with the places
    // they pass.
    std::vector<int> courses(places.size());
    for (size_t i = 0; i < courses.size(); ++i) courses[i] = static_cast<int>(i) + 1;
    return Race(intRNumber, courses, places,
                {{u"有効艇数"_s, n},
                 {u"競走成績"_s, results},
                 {u"二連単発売"_s, sale},
                 {u"二連複発売"_s, sale},
                 {u"拡連複発売"_s, sale},
                 {u"三連単発売"_s, sale},
                 {u"三連複発売"_s, sale}});
  }
  // Rows whose valid tickets are not 0, as "label:tickets".
  QStringList Counted() {
    QStringList rows;
    // Stops before the total, which would otherwise appear as one more counted row.
    for (int r = 1; r < grid_.Rows() - 1; ++r) {
      if (grid_.TextMatrix(r, 1) != u"0"_s) rows << grid_.TextMatrix(r, 0) + u':' + grid_.TextMatrix(r, 1);
    }
    return rows;
  }
};

TEST_F(KumibanRunTest, CombinationsCountFullFieldsOnceAndSmallerFieldsByTheirBoats) {
  const qint32 a = KumibanRace(1, 6, {1, 2, 3, 4, 5, 6});
  // Five valid boats: boat 6 did not start (着順 13).
  const qint32 b = KumibanRace(2, 5, {1, 2, 3, 4, 5, 13});
  // The arguments after the race are the bet kind, the number of the payout within the kind, the
  // combination, the payout and the popularity rank.
  Win(a, 21, 1, 12, 500, 1);
  Win(b, 21, 1, 12, 300, 2);
  Run(15);

  const int r12 = 1, r16 = 5, r65 = 30, total = 31;
  EXPECT_EQ(grid_.TextMatrix(r12, 1), u"2"_s);
  EXPECT_EQ(grid_.TextMatrix(r12, 2), u"2"_s);
  const CellLook rate = Look(grid_, r12, 3);
  EXPECT_EQ(rate.text, u"100.0%"_s);
  EXPECT_EQ(rate.floodColor, 0xFF99CCu);
  // The average is taken per hit, (500 + 300) / 2, and the return over the stake: 800 yen on 2
  // tickets of 100 yen is 400.0%.
  EXPECT_EQ(grid_.TextMatrix(r12, 4), u"400円"_s);
  grid_.Select(r12, 5);
  EXPECT_EQ(grid_.Text(), u"400.0%"_s);
  EXPECT_EQ(grid_.CellForeColor(), 0x010101u);

  // Boat 6 is a valid ticket only in the full field; no hits there.
  EXPECT_EQ(grid_.TextMatrix(r16, 1), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(r16, 2), u"0"_s);
  EXPECT_EQ(Look(grid_, r16, 3).text, u"0.0%"_s);
  EXPECT_EQ(grid_.TextMatrix(r16, 4), u"0円"_s);
  grid_.Select(r16, 5);
  EXPECT_EQ(grid_.Text(), u"0.0%"_s);
  EXPECT_EQ(grid_.CellForeColor(), 0x6600FFu);
  EXPECT_EQ(grid_.TextMatrix(r65, 1), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(2, 1), u"2"_s);  // 1-3

  EXPECT_EQ(grid_.TextMatrix(total, 0), u"合　計"_s);
  // 6 × 5 = 30 tickets from the full field and 5 × 4 = 20 from the smaller one. The 2 hits make
  // 4.0%, and 800 yen on a stake of 5,000 make 16.0%.
  EXPECT_EQ(grid_.TextMatrix(total, 1), u"50"_s);
  EXPECT_EQ(grid_.TextMatrix(total, 2), u"2"_s);
  EXPECT_EQ(Look(grid_, total, 3).text, u"4.0%"_s);
  EXPECT_EQ(grid_.TextMatrix(total, 4), u"400円"_s);
  EXPECT_EQ(Look(grid_, total, 5).text, u"16.0%"_s);
}

TEST_F(KumibanRunTest, TrifectaInASmallerFieldCountsOnlyCombinationsOfFinishers) {
  KumibanRace(1, 4, {1, 2, 3, 4, 13, 13});
  Run(18);
  // 4 × 3 × 2 tickets among boats 1 to 4.
  EXPECT_EQ(grid_.TextMatrix(121, 1), u"24"_s);
  EXPECT_EQ(grid_.TextMatrix(1, 1), u"1"_s);  // 1-2-3
  EXPECT_EQ(grid_.TextMatrix(4, 1), u"0"_s);  // 1-2-6
  EXPECT_EQ(grid_.TextMatrix(2, 1), u"1"_s);  // 1-2-4
  // No payout was entered for this race, so its tickets count without a hit.
  EXPECT_EQ(grid_.TextMatrix(1, 2), u"0"_s);
}

TEST_F(KumibanRunTest, APlaceQuinellaRaceAddsAHitToEachWinningPair) {
  const qint32 a = KumibanRace(1, 6, {1, 2, 3, 4, 5, 6});
  Win(a, 23, 1, 12, 150, 1);
  Win(a, 23, 2, 13, 200, 2);
  // Rank 4 and not 3, so that the run of item 22 below shows whether hits go by rank or by the
  // order of the payouts.
  Win(a, 23, 3, 23, 310, 4);
  Run(17);
  EXPECT_EQ(grid_.TextMatrix(1, 2), u"1"_s);  // 1-2
  EXPECT_EQ(grid_.TextMatrix(2, 2), u"1"_s);  // 1-3
  EXPECT_EQ(grid_.TextMatrix(6, 2), u"1"_s);  // 2-3
  EXPECT_EQ(grid_.TextMatrix(6, 4), u"310円"_s);
  EXPECT_EQ(grid_.TextMatrix(3, 2), u"0"_s);
  EXPECT_EQ(grid_.TextMatrix(16, 1), u"15"_s);
  EXPECT_EQ(grid_.TextMatrix(16, 2), u"3"_s);  // more hits than races
  // The average over the three hits: (150 + 200 + 310) / 3 = 220.
  EXPECT_EQ(grid_.TextMatrix(16, 4), u"220円"_s);

  Run(22);
  // One race of six boats has 15 pairs and so one ticket for each of the 15 ranks.
  EXPECT_EQ(Counted().size(), 15);
  EXPECT_EQ(grid_.TextMatrix(1, 2), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(2, 2), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(4, 2), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(3, 2), u"0"_s);
}

TEST_F(KumibanRunTest, AFiveBoatRaceAddsToTheFirstTwentyExactaRanks) {
  const qint32 a = KumibanRace(1, 5, {1, 2, 3, 4, 5, 13});
  Win(a, 21, 1, 12, 860, 3);
  // A payout without a popularity rank is left out.
  const qint32 b = KumibanRace(2, 5, {1, 2, 3, 4, 5, 13});
  Win(b, 21, 1, 21, 1000, vt::Variant(vt::null));
  Run(20);
  // Five boats make 5 × 4 = 20 ordered pairs, so a race reaches only ranks 1 to 20. Both races
  // count, also the one whose payout has no rank: leaving out the payout does not take away its
  // tickets.
  for (int r = 1; r <= 30; ++r) EXPECT_EQ(grid_.TextMatrix(r, 1), r <= 20 ? u"2"_s : u"0"_s) << r;
  EXPECT_EQ(grid_.TextMatrix(3, 2), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(3, 4), u"860円"_s);
  EXPECT_EQ(grid_.TextMatrix(31, 1), u"40"_s);
  // Of the two payouts, the one with rank 3 is the only hit.
  EXPECT_EQ(grid_.TextMatrix(31, 2), u"1"_s);

  Run(24);  // ３連複: 10 tickets in a five-boat field
  EXPECT_EQ(grid_.TextMatrix(10, 1), u"2"_s);
  EXPECT_EQ(grid_.TextMatrix(11, 1), u"0"_s);
}

class KumibanSaleTest : public KumibanRunTest, public testing::WithParamInterface<int> {};

TEST_P(KumibanSaleTest, RacesWithoutAPlainSaleCountInNeitherTicketsNorHits) {
  // The parameter is the sale flag of every bet kind in the race. Both field sizes are entered,
  // since full and smaller fields are counted in different ways.
  const qint32 a = KumibanRace(1, 6, {1, 2, 3, 4, 5, 6}, GetParam());
  const qint32 b = KumibanRace(2, 5, {1, 2, 3, 4, 5, 13}, GetParam());
  Win(a, 31, 1, 123, 1200, 1);
  Win(b, 31, 1, 123, 900, 1);
  // Finished races only.
  const qint32 c = KumibanRace(3, 6, {1, 2, 3, 4, 5, 6}, 1, false);
  Win(c, 31, 1, 123, 1200, 1);
  // The combinations and the popularity ranks of kind 31, the kind of the payouts above.
  for (qint16 item : {18, 23}) {
    Run(item);
    // The total row is included: it shows 0 tickets and blank cells as well.
    for (int r = 1; r < grid_.Rows(); ++r) {
      EXPECT_EQ(grid_.TextMatrix(r, 1), u"0"_s) << item << " row " << r;
      for (int col = 2; col < 6; ++col) EXPECT_EQ(Look(grid_, r, col).text, QString()) << item << " " << r;
    }
  }
}

// Every value here differs from 1, the flag under which the other tests of this fixture do count
// their races.
INSTANTIATE_TEST_SUITE_P(Flags, KumibanSaleTest, testing::Values(0, 2, 3, 4));

// ---- Winning rows without a table row ----

struct NoRowCase {
  qint16 item;
  // Variants, because the payout table can hold Null in either field.
  vt::Variant kumiban, ninki;
  QString text;
};
void PrintTo(const NoRowCase& c, std::ostream* os) { *os << "item " << c.item; }

class KumibanNoRowTest : public KumibanRunTest, public testing::WithParamInterface<NoRowCase> {};

TEST_P(KumibanNoRowTest, EndsTheRunWithAnErrorAndWritesNothing) {
  const NoRowCase& c = GetParam();
  const qint32 a = KumibanRace(1, 6, {1, 2, 3, 4, 5, 6});
  // The payout must be of the kind the item reads, or the run would pass it by and raise nothing.
  // Items 15 and 20 both read kind 21.
  const int shoshiki = c.item == 16 ? 22 : c.item == 19 ? 32 : 21;
  Win(a, shoshiki, 1, c.kumiban, 500, c.ninki);
  state_.DataNumber = c.item;
  analyze::InitResultGrid(state_);
  // The layout is made beforehand, outside the guarded call, so the error caught here can only
  // come from the run.
  const auto [number, text] = testsupport::Raised([&] { analyze::RunAnalysis(state_); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, c.text);
  // Blank and not "0": the run fails before it writes the ticket counts, so no partial result is
  // left in the grid.
  for (int r = 1; r < grid_.Rows(); ++r) EXPECT_EQ(grid_.TextMatrix(r, 1), QString()) << r;
}

// Four ways to miss the table: a pair in descending order in a kind that keeps pairs ascending, a
// boat 7, a Null combination, and rank 31 in a table of 30 ranks. The last has a valid
// combination, 12, so the rank alone causes the error, and the message names the value that was
// not found.
INSTANTIATE_TEST_SUITE_P(
    Rows, KumibanNoRowTest,
    testing::Values(NoRowCase{16, 21, 1, u"２連複の的中舟券 21 は集計表にないため、集計できません。"_s},
                    NoRowCase{15, 17, 1, u"２連単の的中舟券 17 は集計表にないため、集計できません。"_s},
                    NoRowCase{19, vt::Variant(vt::null), 1,
                              u"３連複の払戻金に的中舟券のないものがあるため、集計できません。"_s},
                    NoRowCase{20, 12, 31, u"２連単の人気 31 は集計表にないため、集計できません。"_s}));

}  // namespace
