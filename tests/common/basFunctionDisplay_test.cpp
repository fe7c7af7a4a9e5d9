/*
 * Tests the helpers that turn values into display text, grid cells and a menu. The text helpers
 * run through tables of input and expected string. The cell helpers write into the selection of a
 * real grid, and the tests read text, bar and colours back from it. The last tests build the mark
 * menu and compare the pictures of the shared image lists with the mark colours from basData,
 * which ties menu places, picture positions and colours together.
 */
#include "common/basFunctionDisplay.h"

#include <QColor>
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "common/basData.h"
#include "common/imagelists.h"
#include "platform/flexgrid.h"
#include "platform/nullable.h"
#include "platform/popupmenu.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

using vt::Variant;

// The input is a Variant, so one struct carries whole numbers, decimals, strings, nulls and
// Nullable values for all the text suites.
struct DisplayTextCase {
  Variant input;
  QString expected;
};
// GoogleTest finds this through the type of its argument and uses it to describe a failed case.
// Null is spelt out so that it differs from an empty string.
void PrintTo(const DisplayTextCase& c, std::ostream* os) {
  *os << (c.input.isNull() ? std::string("null") : c.input.toString().toStdString()) << " -> \""
      << c.expected.toStdString() << '"';
}

class FormatRateTest : public testing::TestWithParam<DisplayTextCase> {};
// The result keeps five characters: 5.5 is padded to " 5.50", while 123.45 loses its leading 1.
// Rounding comes first, so 9.999 fills the width as 10.00.
TEST_P(FormatRateTest, FiveCharactersWithTwoDecimals) {
  EXPECT_EQ(basFunction::FormatRate(GetParam().input.toDouble()), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, FormatRateTest,
                         testing::Values(DisplayTextCase{5.5, u" 5.50"_s}, DisplayTextCase{10.25, u"10.25"_s},
                                         DisplayTextCase{123.45, u"23.45"_s},
                                         DisplayTextCase{0.0, u" 0.00"_s}, DisplayTextCase{9.999, u"10.00"_s},
                                         // a stored rate of 645 divided by 100
                                         DisplayTextCase{645 / 100.0, u" 6.45"_s}));

class FormatRaceTimeTest : public testing::TestWithParam<DisplayTextCase> {};
// The input counts tenths of a second: 1085 is 108.5 seconds, which gives 1:48.5. Seconds are
// padded to two digits, as in 0:05.9. Null, zero and negative values give an empty text.
TEST_P(FormatRaceTimeTest, MinutesAndSeconds) {
  EXPECT_EQ(basFunction::FormatRaceTime(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, FormatRaceTimeTest,
                         testing::Values(DisplayTextCase{1085, u"1:48.5"_s},
                                         DisplayTextCase{600, u"1:00.0"_s}, DisplayTextCase{59, u"0:05.9"_s},
                                         DisplayTextCase{6000, u"10:00.0"_s},
                                         DisplayTextCase{vt::null, QString()}, DisplayTextCase{0, QString()},
                                         DisplayTextCase{-5, QString()},
                                         DisplayTextCase{vt::Nullable<int>(1121), u"1:52.1"_s}));

class MaruNumberTest : public testing::TestWithParam<DisplayTextCase> {};
// Values below 1 and null give one full-width blank, not an empty string.
TEST_P(MaruNumberTest, CircledDigitOrFullWidthBlank) {
  EXPECT_EQ(basFunction::GetMaruNumber(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, MaruNumberTest,
                         testing::Values(DisplayTextCase{1, u"①"_s}, DisplayTextCase{6, u"⑥"_s},
                                         DisplayTextCase{20, u"⑳"_s}, DisplayTextCase{0, u"　"_s},
                                         DisplayTextCase{-1, u"　"_s}, DisplayTextCase{vt::null, u"　"_s},
                                         DisplayTextCase{vt::Nullable<qint64>(3), u"③"_s}));

class SpaceNameTest : public testing::TestWithParam<DisplayTextCase> {};
// The gap shrinks as the name grows: two full-width spaces between two characters, a full-width
// and a normal one between three, one full-width between four, one normal between five. A single
// character and names of six or more stay as they are.
TEST_P(SpaceNameTest, SpreadsByLength) {
  EXPECT_EQ(basFunction::SpaceName(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, SpaceNameTest,
                         testing::Values(DisplayTextCase{u"山"_s, u"山"_s},
                                         DisplayTextCase{u"山田"_s, u"山　　田"_s},
                                         DisplayTextCase{u"山田太"_s, u"山　 田　 太"_s},
                                         DisplayTextCase{u"山田太郎"_s, u"山　田　太　郎"_s},
                                         DisplayTextCase{u"山田太郎丸"_s, u"山 田 太 郎 丸"_s},
                                         DisplayTextCase{u"山田太郎丸子"_s, u"山田太郎丸子"_s},
                                         DisplayTextCase{u"ABCDEFGHIJKL"_s, u"ABCDEFGHIJKL"_s},
                                         DisplayTextCase{vt::null, QString()}));

TEST(DisplayTextTest, KanjiNumbersAndBlanks) {
  EXPECT_EQ(basFunction::GetKanjiNumber(1), u"一"_s);
  EXPECT_EQ(basFunction::GetKanjiNumber(6), u"六"_s);
  EXPECT_EQ(basFunction::GetKanjiNumber(0), QString());
  // Outside 1 to 6 the result is empty.
  EXPECT_EQ(basFunction::GetKanjiNumber(7), QString());
  // Normal and full-width spaces both go, inside the text as well as at its ends.
  EXPECT_EQ(basFunction::RemoveSpaces(u" 山田　太 郎 "_s), u"山田太郎"_s);
}

TEST(DisplayTextTest, ProgressCountAndShare) {
  EXPECT_EQ(basFunction::FormatProgress(1, 4), u"1/4　(25%)"_s);
  EXPECT_EQ(basFunction::FormatProgress(1, 8), u"1/8　(13%)"_s);  // 12.5 rounds up
  EXPECT_EQ(basFunction::FormatProgress(2, 3), u"2/3　(67%)"_s);
  // A total of zero gives an empty text, so no share is worked out from a division by zero.
  EXPECT_EQ(basFunction::FormatProgress(0, 0), QString());
}

TEST(DisplayTextTest, FitTextWidthKeepsTheLongestPrefixThatFits) {
  // Each character 100 units wide.
  auto measure = [](const QString& s) { return 100.0 * static_cast<double>(s.size()); };
  // The width is an inclusive limit: three characters take exactly 300 and fit, while 299 leaves
  // room for only two.
  EXPECT_EQ(basFunction::FitTextWidth(measure, u"ABCDE"_s, 300), u"ABC"_s);
  EXPECT_EQ(basFunction::FitTextWidth(measure, u"ABCDE"_s, 299), u"AB"_s);
  EXPECT_EQ(basFunction::FitTextWidth(measure, u"ABCDE"_s, 50), QString());
  EXPECT_EQ(basFunction::FitTextWidth(measure, u"ABCDE"_s, 1000), u"ABCDE"_s);
  EXPECT_EQ(basFunction::FitTextWidth(measure, vt::null, 1000), QString());
}

// The grid helpers write the current cell of a real grid.
class CellHelperTest : public testing::Test {
 protected:
  // The grid gets its size first, so that cell (1, 1) exists when it is selected.
  CellHelperTest() {
    grid.SetRows(3);
    grid.SetCols(3);
    grid.Select(1, 1);
  }
  vt::FlexGrid grid;
};

struct BarCase {
  Variant count, total;
  QString text;  // empty: the cell stays as it was
  int flood;
};
void PrintTo(const BarCase& c, std::ostream* os) {
  *os << c.count.toString().toStdString() << " of " << c.total.toString().toStdString();
}
class PercentBarTest : public CellHelperTest, public testing::WithParamInterface<BarCase> {};
// The marker text is written first, so that a call which does nothing can be told from one which
// writes an empty text. Each case has a new fixture, so the bar and its colour start at 0.
TEST_P(PercentBarTest, TextAndBar) {
  const BarCase& c = GetParam();
  grid.SetText(u"before"_s);
  basFunction::SetPercentBarCell(grid, 0x66CCFF, c.count, c.total);
  if (c.text.isEmpty()) {
    EXPECT_EQ(grid.Text(), u"before"_s);
    EXPECT_EQ(grid.CellFloodPercent(), 0);
    EXPECT_EQ(grid.CellFloodColor(), 0u);
  } else {
    EXPECT_EQ(grid.Text(), c.text);
    EXPECT_EQ(grid.CellFloodPercent(), c.flood);
    EXPECT_EQ(grid.CellFloodColor(), 0x66CCFFu);
  }
}
// Text and bar round separately. The text keeps one decimal; the bar takes a whole percent with
// halves to the even number, so 12.5 gives 12 and 37.5 gives 38. A count of 0 is still written,
// but a total of 0, a null or a negative count leaves the cell alone.
INSTANTIATE_TEST_SUITE_P(Cases, PercentBarTest,
                         testing::Values(BarCase{1, 3, u"33.3%"_s, 33}, BarCase{1, 8, u"12.5%"_s, 12},
                                         BarCase{3, 8, u"37.5%"_s, 38}, BarCase{234, 1000, u"23.4%"_s, 23},
                                         BarCase{0, 5, u"0.0%"_s, 0}, BarCase{5, 5, u"100.0%"_s, 100},
                                         BarCase{1, 0, QString(), 0}, BarCase{vt::null, 8, QString(), 0},
                                         BarCase{1, vt::null, QString(), 0}, BarCase{-1, 8, QString(), 0}));

// The percentage is padded to five characters, so 25.0 gets one space and 0.0 gets two. Unlike the
// percent bar, a total of 0 is written here, as 0.0%.
TEST_F(CellHelperTest, CountPercentCells) {
  basFunction::SetCountPercentCell(grid, 0xFFCCCC, 3, 12);
  EXPECT_EQ(grid.Text(), u"3 ( 25.0%)"_s);
  EXPECT_EQ(grid.CellFloodPercent(), 25);
  EXPECT_EQ(grid.CellFloodColor(), 0xFFCCCCu);
  basFunction::SetCountPercentCell(grid, 0xFFCCCC, 12, 12);
  EXPECT_EQ(grid.Text(), u"12 (100.0%)"_s);
  EXPECT_EQ(grid.CellFloodPercent(), 100);
  basFunction::SetCountPercentCell(grid, 0xFFCCCC, 0, 0);
  EXPECT_EQ(grid.Text(), u"0 (  0.0%)"_s);
  EXPECT_EQ(grid.CellFloodPercent(), 0);
  // This variant puts the share on a second line of the cell; the bar again rounds 12.5 to 12.
  basFunction::SetCountOverPercentCell(grid, 0xCCFF99, 1, 8);
  EXPECT_EQ(grid.Text(), u"1\r\n 12.5%"_s);
  EXPECT_EQ(grid.CellFloodPercent(), 12);
}

TEST_F(CellHelperTest, RecoveryColourFollowsTheUnroundedQuotient) {
  // The quotient is already the percentage: 99995 / 1000 is 99.995. The text rounds it to 100.0%,
  // but the colour is still that of a value below 100, the same as for 85.6. Only the exact 100 of
  // the next call gets the other colour.
  basFunction::SetRecoveryCell(grid, 99995, 1000);
  EXPECT_EQ(grid.Text(), u"100.0%"_s);
  EXPECT_EQ(grid.CellForeColor(), 0x6600FFu);
  EXPECT_TRUE(grid.CellFontBold());
  basFunction::SetRecoveryCell(grid, 1000, 10);
  EXPECT_EQ(grid.Text(), u"100.0%"_s);
  EXPECT_EQ(grid.CellForeColor(), 0x010101u);
  basFunction::SetRecoveryCell(grid, 856, 10);
  EXPECT_EQ(grid.Text(), u"85.6%"_s);
  EXPECT_EQ(grid.CellForeColor(), 0x6600FFu);
}

TEST_F(CellHelperTest, RecoveryWithoutABaseChangesNothing) {
  // None of the three calls may touch the cell, so the single set of checks after them covers a
  // base of 0, a null amount and a negative amount.
  basFunction::SetRecoveryCell(grid, 500, 0);
  basFunction::SetRecoveryCell(grid, vt::null, 10);
  basFunction::SetRecoveryCell(grid, -1, 10);
  EXPECT_EQ(grid.Text(), QString());
  EXPECT_EQ(grid.CellForeColor(), 0u);
  EXPECT_FALSE(grid.CellFontBold());
}

// The second argument is the width of each field. It pads on the left and also cuts there, so 123
// at width 2 becomes 23; width 0 writes the numbers as they are.
TEST_F(CellHelperTest, KumibanFieldsOfThreeOrFour) {
  const std::array<int, 4> four{5, 3, 0, 12};
  basFunction::SetKumibanCell(grid, 2, four);
  EXPECT_EQ(grid.Text(), u" 5 -  3 -  0 - 12"_s);
  const std::array<int, 3> three{5, 3, 0};
  basFunction::SetKumibanCell(grid, 3, three);
  EXPECT_EQ(grid.Text(), u"  5 -   3 -   0"_s);
  // Only a list of exactly four fills four fields; five values give the first three.
  const std::array<int, 5> five{1, 2, 3, 4, 5};
  basFunction::SetKumibanCell(grid, 2, five);
  EXPECT_EQ(grid.Text(), u" 1 -  2 -  3"_s);
  const std::array<int, 4> wide{123, 4, 5, 6};
  basFunction::SetKumibanCell(grid, 2, wide);
  EXPECT_EQ(grid.Text(), u"23 -  4 -  5 -  6"_s);
  basFunction::SetKumibanCell(grid, 0, wide);
  EXPECT_EQ(grid.Text(), u"123 - 4 - 5 - 6"_s);
  // Fewer than three values raise an error.
  const std::array<int, 2> two{1, 2};
  EXPECT_THROW(basFunction::SetKumibanCell(grid, 2, two), vt::VbError);
}

// With a block selected, the text and the bar both have to reach all four cells, not just the one
// where the selection starts.
TEST_F(CellHelperTest, HelpersFillASelectedBlock) {
  grid.Select(1, 1, 2, 2);
  basFunction::SetPercentBarCell(grid, 0xCCFF99, 1, 4);
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 2; ++c) {
      EXPECT_EQ(grid.TextMatrix(r, c), u"25.0%"_s);
      EXPECT_EQ(grid.Model()->CellFormat(r, c).floodPercent, 25);
    }
  }
}

// The colour in the middle of a picture of an image list.
QRgb Middle(const vt::ImageList& list, int position) {
  // The picture is taken at the list's own size, and the fixed pixel (8, 8) has to lie inside it.
  return list.Icon(position).pixmap(list.ImageSize()).toImage().pixel(8, 8);
}

TEST(BuildMarkMenu, MarksNoneAndAToLOnTheSharedMarkPictures) {
  QWidget owner;
  vt::PopupMenu pmu(&owner);
  basFunction::BuildMarkMenu(pmu);
  // The addresses are compared: the menu has to use the shared list itself, not a copy.
  EXPECT_EQ(pmu.GetImageList(), &appimages::imlImages());
  const int mark = pmu.IndexOf(u"Mark"_s);
  // IndexOf must not give 0 here; the lookups below all start from this index, so the test stops
  // otherwise.
  ASSERT_NE(mark, 0);
  EXPECT_EQ(pmu.Caption(mark), u"マーク"_s);
  EXPECT_EQ(pmu.Icon(mark), -1);
  const QList<int> items = pmu.Children(mark);
  // One entry for no mark and twelve for the letters. The test stops on another size, since the
  // loop below indexes up to items[12].
  ASSERT_EQ(items.size(), 13);
  EXPECT_EQ(pmu.Caption(items[0]), u"設定なし"_s);
  EXPECT_EQ(pmu.Icon(items[0]), -1);
  for (int m = 1; m <= 12; ++m) {
    const int item = items[m];
    // The views read the mark from the item's place under "Mark".
    EXPECT_EQ(item - mark - 1, m);
    EXPECT_EQ(pmu.Caption(item), u"設定"_s + basData::GetMarkLetter(m));
    EXPECT_TRUE(pmu.Key(item).isEmpty());
    // Marks 1 to 12 use positions 30 to 41, the last twelve of the 42 pictures counted from 0. A
    // picture inserted before them would shift them all.
    EXPECT_EQ(pmu.Icon(item), 29 + m);
    EXPECT_EQ(Middle(appimages::imlImages(), pmu.Icon(item)), vt::ToQColor(basData::GetMarkColor(m)).rgb())
        << "mark " << m;
  }
}

TEST(ImageLists, SizesAndTheKeysTheMotorAndBoatViewsUse) {
  EXPECT_EQ(appimages::imlToolbar().Count(), 18);
  EXPECT_EQ(appimages::imlToolbar().ImageSize(), QSize(18, 18));
  EXPECT_EQ(appimages::imlMenu().Count(), 22);
  EXPECT_EQ(appimages::imlImages().Count(), 42);
  // The keys are looked up exactly as spelt here, and their positions change if a picture is added
  // or removed earlier in the list.
  for (const auto& [key, position] : {std::pair{u"MOTOR_DATA"_s, 5},
                                      {u"BOAT_DATA"_s, 6},
                                      {u"MOTOR_RANCKING"_s, 8},
                                      {u"BOAT_RANCKING"_s, 9},
                                      {u"MOTOR_SENREKI"_s, 20},
                                      {u"BOAT_SENREKI"_s, 21}}) {
    EXPECT_EQ(appimages::imlMenu().Find(key), position) << key.toStdString();
  }
  // Racers on the mark colours: the man of mark 1 is picture 6 (position 5).
  EXPECT_EQ(appimages::imlImages().Icon(5).pixmap(16, 16).toImage().pixel(0, 0),
            vt::ToQColor(basData::GetMarkColor(1)).rgb());
  // A motor or boat without a mark: white.
  EXPECT_EQ(Middle(appimages::imlImages(), 29), qRgb(255, 255, 255));
}

}  // namespace
