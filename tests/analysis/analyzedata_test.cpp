// The data-item analyses (items 2, 3, 4, 25, 101 to 174): the bucket rows
// and labels of every table, the bucket a stored value falls into, the
// statement with its field expressions and the starts condition on the
// item's own count column, and the cells a run writes (rates, wheels,
// payouts and the "不定値" row).

#include "analysis/analyzedata.h"

#include <ostream>

#include "analysis/analyzecatalog.h"
#include "analyze_fixture.h"

namespace {

using namespace testing_analyze;

// ---- Layout and labels ----

struct LabelCase {
  // The number of labelled bucket rows, without the header and the "不定値" row: item 101 has 18
  // buckets and so a grid of 20 rows.
  qint16 item;
  int buckets;
  // The labels of rows 1 and 2 and of the last two buckets. With the row count they pin both ends
  // and the step of a table without listing it; for item 171, which has four buckets, they cover
  // the whole table.
  QStringList firstTwo, lastTwo;
  int zeroRow = 0;  // a row whose label value is zero, and its label
  QString zeroLabel;
};
// GoogleTest finds this overload by argument lookup and names the item when a case fails, instead
// of dumping the bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << "item " << c.item; }

class DataLabelTest : public AnalyzeTest, public testing::WithParamInterface<LabelCase> {};

TEST_P(DataLabelTest, LabelsTheBucketRowsAndEndsInTheUndefinedRow) {
  const LabelCase& c = GetParam();
  state_.DataNumber = c.item;
  analyze::InitResultGrid(state_);
  // An assertion that ends the test, because the reads below go up to row buckets + 1 and mean
  // nothing in a grid of another size.
  ASSERT_EQ(grid_.Rows(), c.buckets + 2);
  EXPECT_EQ(grid_.TextMatrix(1, 0), c.firstTwo[0]);
  EXPECT_EQ(grid_.TextMatrix(2, 0), c.firstTwo[1]);
  EXPECT_EQ(grid_.TextMatrix(c.buckets - 1, 0), c.lastTwo[0]);
  EXPECT_EQ(grid_.TextMatrix(c.buckets, 0), c.lastTwo[1]);
  // Row 0 is the header, so 0 can stand for "no zero row to check". For item 103 the labels fall
  // by 0.20 from +3.00 in row 1, which puts 0.00 fifteen steps lower, in row 16.
  if (c.zeroRow != 0) {
    EXPECT_EQ(grid_.TextMatrix(c.zeroRow, 0), c.zeroLabel);
  }
  EXPECT_EQ(grid_.TextMatrix(c.buckets + 1, 0), u"不定値"_s);
  // For these items the "不定値" row starts out hidden; for the others it is visible from the layout
  // on. DataBucketTest and the item 2 test below cover how a run brings a hidden one back.
  const bool hidden = c.item == 2 || c.item == 3 || c.item == 4 || (c.item >= 170 && c.item <= 172);
  EXPECT_EQ(grid_.RowHidden(c.buckets + 1), hidden);
  for (int r = 1; r <= c.buckets; ++r) EXPECT_FALSE(grid_.RowHidden(r)) << r;
}

// Numbers in the labels are padded with blanks to a common width within a table, so " 0.00 ～ "
// lines up with "+3.00以上" and the blanks belong to the expected text. A changed step or limit
// shows up here as a different row count or a shifted last label: item 101 runs from 9.50 down to
// 1.50 in steps of 0.50, which is 17 rows, and the row below 1.50 makes 18.
INSTANTIATE_TEST_SUITE_P(
    Groups, DataLabelTest,
    testing::Values(
        LabelCase{2, 6, {u"1ｺｰｽ"_s, u"2ｺｰｽ"_s}, {u"5ｺｰｽ"_s, u"6ｺｰｽ"_s}},
        LabelCase{3, 26, {u"0.50以上"_s, u"0.48 ～ "_s}, {u"0.02 ～ "_s, u"0.00 ～ "_s}},
        LabelCase{4, 6, {u"1位"_s, u"2位"_s}, {u"5位"_s, u"6位"_s}},
        LabelCase{25, 6, {u"1人気"_s, u"2人気"_s}, {u"5人気"_s, u"6人気"_s}},
        LabelCase{101, 18, {u"9.50以上"_s, u"9.00 ～ "_s}, {u"1.50 ～ "_s, u"1.50未満"_s}},
        LabelCase{102, 6, {u"1位"_s, u"2位"_s}, {u"5位"_s, u"6位"_s}},
        LabelCase{
            103, 32, {u"+3.00以上"_s, u"+2.80 ～ "_s}, {u"-3.00 ～ "_s, u"-3.00未満"_s}, 16, u" 0.00 ～ "_s},
        LabelCase{104, 52, {u"80以上"_s, u"79 ～ "_s}, {u"30 ～ "_s, u"30未満"_s}},
        LabelCase{106, 42, {u"+20以上"_s, u"+19 ～ "_s}, {u"-20 ～ "_s, u"-20未満"_s}, 21, u"  0 ～ "_s},
        LabelCase{107, 11, {u"50.0%以上"_s, u"45.0% ～ "_s}, {u" 5.0% ～ "_s, u" 5.0%未満"_s}},
        LabelCase{109,
                  12,
                  {u"+30.0%以上"_s, u"+25.0% ～ "_s},
                  {u"-20.0% ～ "_s, u"-20.0%未満"_s},
                  7,
                  u"  0.0% ～ "_s},
        LabelCase{110, 15, {u"70.0%以上"_s, u"65.0% ～ "_s}, {u" 5.0% ～ "_s, u" 5.0%未満"_s}},
        LabelCase{115, 14, {u"+30.0%以上"_s, u"+25.0% ～ "_s}, {u"-30.0% ～ "_s, u"-30.0%未満"_s}},
        LabelCase{113, 18, {u"85.0%以上"_s, u"80.0% ～ "_s}, {u" 5.0% ～ "_s, u" 5.0%未満"_s}},
        LabelCase{116, 21, {u"200%以上"_s, u"190% ～ "_s}, {u" 10% ～ "_s, u" 10%未満"_s}},
        LabelCase{
            118, 34, {u"+100%以上"_s, u" +95% ～ "_s}, {u" -60% ～ "_s, u" -60%未満"_s}, 21, u"   0% ～ "_s},
        LabelCase{119, 32, {u"0.40以上"_s, u"0.39 ～ "_s}, {u"0.10 ～ "_s, u"0.10未満"_s}},
        LabelCase{
            160, 22, {u"+0.10以上"_s, u"+0.09 ～ "_s}, {u"-0.10 ～ "_s, u"-0.10未満"_s}, 11, u" 0.00 ～ "_s},
        LabelCase{164, 17, {u"5.00以上"_s, u"4.80 ～ "_s}, {u"2.00 ～ "_s, u"2.00未満"_s}},
        LabelCase{
            143, 22, {u"+2.00以上"_s, u"+1.80 ～ "_s}, {u"-2.00 ～ "_s, u"-2.00未満"_s}, 11, u" 0.00 ～ "_s},
        LabelCase{167, 37, {u"7.00以上"_s, u"6.98 ～ "_s}, {u"6.30 ～ "_s, u"6.30未満"_s}},
        LabelCase{168, 6, {u"1位"_s, u"2位"_s}, {u"5位"_s, u"6位"_s}},
        LabelCase{
            169, 42, {u"+0.20以上"_s, u"+0.19 ～ "_s}, {u"-0.20 ～ "_s, u"-0.20未満"_s}, 21, u" 0.00 ～ "_s},
        LabelCase{170, 13, {u"1.20以上"_s, u"1.10 ～ "_s}, {u"0.10 ～ "_s, u"0.10未満"_s}},
        LabelCase{171, 4, {u"3回"_s, u"2回"_s}, {u"1回"_s, u"0回"_s}},
        LabelCase{172, 6, {u"1号艇"_s, u"2号艇"_s}, {u"5号艇"_s, u"6号艇"_s}},
        LabelCase{174, 6, {u"1ｺｰｽ"_s, u"2ｺｰｽ"_s}, {u"5ｺｰｽ"_s, u"6ｺｰｽ"_s}}));

TEST_F(AnalyzeTest, DataLayoutHasThirteenColumnsWithTheirExportWidths) {
  state_.DataNumber = 101;
  analyze::InitResultGrid(state_);
  ASSERT_EQ(grid_.Cols(), 13);
  EXPECT_EQ(grid_.FixedCols(), 1);
  EXPECT_EQ(grid_.TextMatrix(0, 0), u"分析\r\nデータ"_s);
  const QStringList headers = {u"出走\r\n回数"_s,   u"１着\r\n回数"_s,     u"２着\r\n回数"_s,
                               u"３着\r\n回数"_s,   u"１着率"_s,           u"２連率"_s,
                               u"３連率"_s,         u"総流し\r\n舟券数"_s, u"舟券\r\n的中数"_s,
                               u"舟券\r\n的中率"_s, u"平均\r\n払戻金"_s,   u"回収率"_s};
  // One entry for every column, the label column included, unlike the headers above, which start
  // at column 1.
  const int widths[] = {1380, 1020, 900, 900, 900, 900, 900, 900, 1020, 900, 900, 1140, 1140};
  const int bytes[] = {10, 7, 6, 6, 6, 6, 6, 6, 7, 6, 6, 8, 7};
  for (int c = 0; c < 13; ++c) {
    // The corner text was checked by itself above, and the headers are therefore read at c - 1.
    if (c > 0) {
      EXPECT_EQ(grid_.TextMatrix(0, c), headers[c - 1]) << c;
    }
    EXPECT_EQ(grid_.ColWidth(c), widths[c]) << c;
    EXPECT_EQ(grid_.ColData(c), bytes[c]) << c;
  }
  // The label column has no spacing and the twelve value columns have 1 each.
  std::vector<int> spacing(13, 1);
  spacing[0] = 0;
  EXPECT_EQ(state_.ColumnSpacing, spacing);
}

TEST(DataItemTest, EveryItemWithTheStartsConditionHasItsCountColumn) {
  // The window offers the condition exactly for the items that count it.
  for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
    // The catalog also holds items that are not data items; those have no bucket field to compare
    // here.
    if (!analyze::IsDataItem(item.Number)) continue;
    // Both directions are checked: an item marked Count without a column fails, and so does a
    // column for an item that is not marked.
    EXPECT_EQ(!analyze::DataCountField(item.Number).isEmpty(), item.Count) << item.Number;
  }
}

// ---- Buckets ----

struct BucketCase {
  qint16 item;
  Fields entrant;  // the one entrant's fields
  QString label;   // the row that gets its start
  // Race fields added to the default 有効艇数, for items that compare the entrant with its race, such
  // as Ｒ勝率 for item 103.
  Fields race = {};
};
void PrintTo(const BucketCase& c, std::ostream* os) {
  *os << "item " << c.item;
  // The field values go into the failure message too, since several cases share one item number.
  for (const auto& [name, value] : c.entrant)
    *os << " " << name.toStdString() << "=" << value.toString().toStdString();
}

class DataBucketTest : public AnalyzeTest, public testing::WithParamInterface<BucketCase> {};

TEST_P(DataBucketTest, PutsTheEntrantIntoItsBucket) {
  const BucketCase& c = GetParam();
  Fields race = {{u"有効艇数"_s, 6}};
  race.insert(race.end(), c.race.begin(), c.race.end());
  const qint32 id = Race(1, {1}, {1}, race);
  // A case without entrant fields leaves the entrant as Race wrote it, which is how the Null cases
  // are made.
  if (!c.entrant.empty()) SetEntrant(id, 1, c.entrant);
  Run(c.item);
  // Gathers every row with starts, the "不定値" row included, as "label:starts". Comparing the whole
  // list shows that the start went to the expected row and also that no second row counted it.
  QStringList counted;
  for (int r = 1; r < grid_.Rows(); ++r) {
    if (grid_.TextMatrix(r, 1) != u"0"_s) counted << grid_.TextMatrix(r, 0) + u':' + grid_.TextMatrix(r, 1);
  }
  EXPECT_EQ(counted, QStringList{c.label + u":1"_s});
  // A hidden "不定値" row shows once it has starts.
  const bool hides = c.item == 3 || c.item == 170 || c.item == 171 || c.item == 172;
  // The expected state of the last row: hidden only for an item whose layout hides it, and only
  // while the start went to another bucket. Of the items hidden by the layout, this list needs
  // just those that occur in the cases below.
  EXPECT_EQ(grid_.RowHidden(grid_.Rows() - 1), hides && c.label != u"不定値"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DataBucketTest,
    testing::Values(BucketCase{101, {{u"勝率"_s, 1000}}, u"9.50以上"_s},
                    BucketCase{101, {{u"勝率"_s, 650}}, u"6.50 ～ "_s},
                    BucketCase{101, {{u"勝率"_s, 149}}, u"1.50未満"_s},
                    BucketCase{101, {}, u"不定値"_s},  // 勝率 Null
                    BucketCase{103, {{u"勝率"_s, 650}}, u" 0.00 ～ "_s, {{u"Ｒ勝率"_s, 650}}},
                    BucketCase{103, {{u"勝率"_s, 650}}, u"-0.20 ～ "_s, {{u"Ｒ勝率"_s, 651}}},
                    BucketCase{167, {{u"展示タイム"_s, 579}}, u"不定値"_s}, BucketCase{167, {}, u"不定値"_s},
                    BucketCase{167, {{u"展示タイム"_s, 700}}, u"7.00以上"_s},
                    BucketCase{3, {{u"Ｓタイミング"_s, 1}}, u"0.00 ～ "_s},
                    BucketCase{3, {{u"Ｓタイミング"_s, 50}}, u"0.50以上"_s},
                    BucketCase{171, {{u"Ｆ回数"_s, 4}}, u"3回"_s},
                    BucketCase{170, {{u"今期出走回数"_s, 0}, {u"事故点合計"_s, 20}}, u"0.10未満"_s},
                    BucketCase{170, {{u"今期出走回数"_s, 10}, {u"事故点合計"_s, 7}}, u"0.70 ～ "_s},
                    BucketCase{172, {}, u"1号艇"_s}));

// ---- Statement ----

TEST_F(AnalyzeTest, DataStatementsAnalyseTheItemsField) {
  state_.DataNumber = 101;
  const QString sql101 = analyze::MakeDataSQL(state_);
  // The statement itself computes the row number, so buckets are formed by the database and not
  // while reading. The expression must fit the labels: 950 gives 20 - 19 = 1, the 9.50 row.
  EXPECT_TRUE(sql101.startsWith(u"SELECT 20 - Int(勝率 / 50) AS データ, Count(艇番) AS 出走有効数, "_s))
      << sql101.toStdString();
  // GROUP BY has to repeat the expression of the select list, as Access SQL does not accept the
  // alias there.
  EXPECT_TRUE(sql101.endsWith(u"GROUP BY 20 - Int(勝率 / 50);"_s)) << sql101.toStdString();
  EXPECT_TRUE(
      sql101.contains(u"WHERE (着順 Between 1 And 12) And (競走成績 = True) And "
                      u"(Ｔレース.レースＩＤ Between "_s))
      << sql101.toStdString();

  state_.DataNumber = 103;
  EXPECT_TRUE(analyze::MakeDataSQL(state_).startsWith(u"SELECT 16 - Int((勝率 - Ｒ勝率) / 20) AS データ"_s));
  state_.DataNumber = 167;
  // Times below 580 become Null before the division and so land in "不定値". Otherwise 700 gives 351
  // - 350 = 1 and 630 gives 351 - 315 = 36, the 6.30 row.
  EXPECT_TRUE(analyze::MakeDataSQL(state_).startsWith(
      u"SELECT 351 - Int(IIf(展示タイム < 580, Null, 展示タイム) / 2) AS データ"_s));
  state_.DataNumber = 2;
  // A course number is already its row, so the field stands alone. The two blanks before AS are
  // part of the compared text.
  EXPECT_TRUE(analyze::MakeDataSQL(state_).startsWith(u"SELECT 進入コース  AS データ"_s));
}

TEST_F(AnalyzeTest, TheStartsConditionCountsInTheItemsOwnColumn) {
  // Lower and upper limit of the starts condition. MakeSQL is called after both are set, and the
  // statements built afterwards carry the range 10 to 20.
  data_.SetJokenText(1, 1, u"10"_s);
  data_.SetJokenText(1, 2, u"20"_s);
  data_.MakeSQL();
  state_.DataNumber = 119;
  EXPECT_TRUE(analyze::MakeDataSQL(state_).contains(u"And (近況Ｓ回数 Between 10 And 20) GROUP BY "_s));
  state_.DataNumber = 170;
  EXPECT_TRUE(analyze::MakeDataSQL(state_).contains(u"And (今期出走回数 Between 10 And 20) GROUP BY "_s));

  // Only the boat whose count lies in the range is counted.
  const qint32 id = Race(1, {1, 2}, {1, 2});
  SetEntrant(id, 1, {{u"近況Ｓ回数"_s, 15}, {u"平均Ｓタイミング"_s, 20}});
  SetEntrant(id, 2, {{u"近況Ｓ回数"_s, 5}, {u"平均Ｓタイミング"_s, 20}});
  Run(119);
  // Item 119 starts at 0.40 in row 1 and falls by 0.01, so 20 hundredths is row 21. Both boats
  // have that value; a count of 2 here would mean that the condition was not applied.
  EXPECT_EQ(grid_.TextMatrix(21, 0), u"0.20 ～ "_s);
  EXPECT_EQ(grid_.TextMatrix(21, 1), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(21, 2), u"1"_s);
}

// ---- Cells ----

TEST_F(AnalyzeTest, DataCellsShowPlacesRatesWheelsAndReturns) {
  // Four boats with 勝率 6.50: first, second, third and fifth.
  const qint32 id = Race(1, {1, 2, 3, 4}, {1, 2, 3, 5}, {{u"有効艇数"_s, 6}});
  // All four get the same rate and so share one row, but only the winner carries a hit and a
  // payout. The others get 0 and not Null, which keeps their tickets in the count.
  for (int t = 1; t <= 4; ++t) {
    SetEntrant(id, t,
               {{u"勝率"_s, 650}, {u"的中舟券数"_s, t == 1 ? 1 : 0}, {u"的中払戻金"_s, t == 1 ? 2000 : 0}});
  }
  Run(101);
  const int r = 7;  // 6.50 ～
  EXPECT_EQ(grid_.TextMatrix(r, 1), u"4"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 2), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 3), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 4), u"1"_s);
  // The rates add up the places over the 4 starts: 1 first, 2 within the first two, 3 within the
  // first three. The boat in fifth place counts as a start only.
  const CellLook first = Look(grid_, r, 5), two = Look(grid_, r, 6), three = Look(grid_, r, 7);
  EXPECT_EQ(first.text, u"25.0%"_s);
  EXPECT_EQ(first.floodColor, 0x66CCFFu);
  EXPECT_EQ(two.text, u"50.0%"_s);
  EXPECT_EQ(two.floodColor, 0xFFCCCCu);
  EXPECT_EQ(three.text, u"75.0%"_s);
  EXPECT_EQ(three.flood, 75);
  EXPECT_EQ(three.floodColor, 0xCCFF99u);
  // With six valid boats a wheel is 5 tickets, one for each other boat, and 4 boats make 20. One
  // hit in 20 is the 5.0% below.
  EXPECT_EQ(grid_.TextMatrix(r, 8), u"20"_s);
  EXPECT_EQ(grid_.TextMatrix(r, 9), u"1"_s);
  const CellLook hit = Look(grid_, r, 10);
  EXPECT_EQ(hit.text, u"5.0%"_s);
  EXPECT_EQ(hit.floodColor, 0xFF99CCu);
  EXPECT_EQ(grid_.TextMatrix(r, 11), u"2,000円"_s);
  // 2,000 yen over 20 tickets: exactly 100.0 %, in black.
  grid_.Select(r, 12);
  EXPECT_EQ(grid_.Text(), u"100.0%"_s);
  EXPECT_EQ(grid_.CellForeColor(), 0x010101u);
  EXPECT_TRUE(grid_.CellFontBold());
  // Every other row: only its starts.
  EXPECT_EQ(grid_.TextMatrix(6, 1), u"0"_s);
  EXPECT_EQ(grid_.TextMatrix(6, 2), QString());
}

TEST_F(AnalyzeTest, TicketsWithoutHitsShowZeroRatesAndAReturnInRed) {
  // Fourth place, so there is a start with tickets but nothing won.
  const qint32 id = Race(1, {1}, {4}, {{u"有効艇数"_s, 6}});
  SetEntrant(id, 1, {{u"勝率"_s, 650}, {u"的中舟券数"_s, 0}, {u"的中払戻金"_s, 0}});
  Run(101);
  EXPECT_EQ(grid_.TextMatrix(7, 8), u"5"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 9), u"0"_s);
  EXPECT_EQ(Look(grid_, 7, 10).text, u"0.0%"_s);
  // The average payout divides by the hits; with none it is shown as 0円.
  EXPECT_EQ(grid_.TextMatrix(7, 11), u"0円"_s);
  grid_.Select(7, 12);
  EXPECT_EQ(grid_.Text(), u"0.0%"_s);
  // The colour is in the order blue, green, red: 0x6600FF has full red. A return of 100.0% in the
  // test above has 0x010101 instead.
  EXPECT_EQ(grid_.CellForeColor(), 0x6600FFu);
  EXPECT_TRUE(grid_.CellFontBold());
}

TEST_F(AnalyzeTest, AWheelWithoutAPayoutCountsNeitherTicketsNorHitsNorPayout) {
  // Two boats in 6.50 ～ : a counted wheel (1 hit, 500 yen) and one whose
  // payout is negative; a third boat in 9.50以上 has a Null payout only.
  const qint32 a = Race(1, {1}, {1}, {{u"有効艇数"_s, 6}});
  const qint32 b = Race(2, {1}, {1}, {{u"有効艇数"_s, 6}});
  const qint32 c = Race(3, {1}, {1}, {{u"有効艇数"_s, 6}});
  SetEntrant(a, 1, {{u"勝率"_s, 650}, {u"的中舟券数"_s, 1}, {u"的中払戻金"_s, 500}});
  SetEntrant(b, 1, {{u"勝率"_s, 650}, {u"的中舟券数"_s, 1}, {u"的中払戻金"_s, -1}});
  SetEntrant(c, 1, {{u"勝率"_s, 1000}, {u"的中舟券数"_s, 1}});
  Run(101);
  // Both boats count as starts, though only the first one's wheel counts: 5 tickets and 1 hit. The
  // 500 yen paid on 5 tickets of 100 yen make the 100.0% below.
  EXPECT_EQ(grid_.TextMatrix(7, 1), u"2"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 8), u"5"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 9), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 11), u"500円"_s);
  EXPECT_EQ(Look(grid_, 7, 12).text, u"100.0%"_s);

  EXPECT_EQ(grid_.TextMatrix(1, 1), u"1"_s);
  EXPECT_EQ(grid_.TextMatrix(1, 8), u"0"_s);
  EXPECT_EQ(grid_.TextMatrix(1, 9), u"0"_s);
  // Without tickets the two rates have nothing to divide by and stay blank, while the tickets,
  // hits and average are still written as zeros.
  EXPECT_EQ(Look(grid_, 1, 10).text, QString());
  EXPECT_EQ(grid_.TextMatrix(1, 11), u"0円"_s);
  EXPECT_EQ(Look(grid_, 1, 12).text, QString());
}

TEST_F(AnalyzeTest, Item2ShowsTheUndefinedRowOnlyForABoatWithoutACourse) {
  Race(1, {1, 2, 3}, {1, 2, 3});
  Run(2);
  // Item 2 has six buckets, so row 7 is the "不定値" row.
  EXPECT_TRUE(grid_.RowHidden(7));
  EXPECT_EQ(grid_.TextMatrix(3, 1), u"1"_s);

  Race(2, {1, 0}, {1, 2});  // boat 2 without a course
  // The second run goes over both races and has to show the row which the first run left hidden.
  Run(2);
  EXPECT_FALSE(grid_.RowHidden(7));
  EXPECT_EQ(grid_.TextMatrix(7, 0), u"不定値"_s);
  EXPECT_EQ(grid_.TextMatrix(7, 1), u"1"_s);
  // The boat came second: its start is counted and its first places are 0, not blank, because the
  // row has starts.
  EXPECT_EQ(grid_.TextMatrix(7, 2), u"0"_s);
}

TEST_F(AnalyzeTest, APeriodWithoutFinishedRacesShowsOnlyZeroStarts) {
  Race(1, {1, 2}, {1, 2}, {{u"競走成績"_s, false}});
  Race(2, {1, 2}, {1, 2}, {}, vt::ToSerial(2024, 2, 1));  // outside the period
  // One item whose layout hides the "不定値" row and one whose layout shows it; without starts both
  // keep that state, as the last check of the loop confirms.
  for (qint16 item : {2, 101}) {
    Run(item);
    for (int r = 1; r < grid_.Rows(); ++r) {
      EXPECT_EQ(grid_.TextMatrix(r, 1), u"0"_s) << item << " row " << r;
      for (int c = 2; c < grid_.Cols(); ++c) EXPECT_EQ(Look(grid_, r, c).text, QString()) << item << " " << r;
    }
    EXPECT_EQ(grid_.RowHidden(grid_.Rows() - 1), item == 2);
  }
}

}  // namespace
