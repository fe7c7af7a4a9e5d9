// The four views on their grids (without the window): where each odds value
// goes, its text, its highlight and back colour, the racers' names, the
// cells a click can pick, the analysis figures, and the deadline countdown.

#include "odds/oddsviews.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "common/basData.h"
#include "odds/odds_fixture.h"
#include "odds/oddscalc.h"
#include "odds/oddslayouts.h"
#include "data/oddspage.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

namespace testing_odds {
namespace {

// An odds value and its texts.
struct OddsText {
  double odds;  // -1 null, -2 Empty
  // Uses the same -1 and -2 markers as odds, and only the range text reads it.
  double oddsMax;
  const char16_t* text;
  const char16_t* range;
};
// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails. Without it the struct would appear as raw bytes.
void PrintTo(const OddsText& c, std::ostream* os) { *os << c.odds << " - " << c.oddsMax; }
// Null and Empty are two different states of the nullable, so each has its own marker. Comparing
// doubles with == is exact here because the markers are small whole literals, and real odds are
// not negative.
vt::Nullable<double> NullableOdds(double v) {
  if (v == -1) return vt::null;
  if (v == -2) return {};
  return v;
}

class OddsTexts : public testing::TestWithParam<OddsText> {};

// One row feeds both formatters, so the single text and the range text are checked for the same
// odds.
TEST_P(OddsTexts, AreFormattedToTheirWidth) {
  const OddsText& c = GetParam();
  EXPECT_EQ(odds::FormatOdds(NullableOdds(c.odds)), QString::fromUtf16(c.text));
  EXPECT_EQ(odds::FormatOddsRange(NullableOdds(c.odds), NullableOdds(c.oddsMax)),
            QString::fromUtf16(c.range));
}

// In a range each bound is right-aligned to five characters around " -", giving twelve in all.
// From 1000 the decimal is dropped, so 12345.6 rounds to 12346 and just fills its five places.
// Zero is a value and shows 0.0, while Null and Empty both give a single space.
INSTANTIATE_TEST_SUITE_P(Values, OddsTexts,
                         testing::Values(OddsText{1.5, 2.3, u"1.5", u"  1.5 -  2.3"},
                                         OddsText{999.9, 1000, u"999.9", u"999.9 - 1000"},
                                         OddsText{120.5, 1004, u"120.5", u"120.5 - 1004"},
                                         OddsText{1000, 12345.6, u"1000", u" 1000 -12346"},
                                         OddsText{0, 0, u"0.0", u"  0.0 -  0.0"},
                                         OddsText{-1, -1, u" ", u" "}, OddsText{-2, -2, u" ", u" "}));

// The countdown at a moment before a deadline of 14:30.
struct CountdownCase {
  // The clock time on the race day at which the countdown is asked for.
  int h, m, s;
  int day;  // the deadline's day after the race day
  const char16_t* text;
  // OLE colours hold blue in the high byte and red in the low one: 0x990000 is a blue, 0x0000E0 a
  // red.
  vt::OleColor color;
};
void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.h << ":" << c.m << ":" << c.s; }

class Countdowns : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdowns, ShowTheMinutesLeft) {
  const CountdownCase& c = GetParam();
  const double day = vt::ToSerial(2024, 5, 1);
  // A serial counts whole days, so the time becomes a fraction of a day: 14:26:00 is 51960 /
  // 86400, about 0.6014.
  const double now = day + (c.h * 3600 + c.m * 60 + c.s) / 86400.0;
  // 14.5 / 24 is 14:30. Neither fraction is exact in binary, so the rows that lie on a whole
  // minute also check that a tiny remainder does not cost a minute.
  const odds::Countdown cd = odds::GetCountdown(day + c.day + 14.5 / 24, now);
  EXPECT_EQ(cd.text, QString::fromUtf16(c.text));
  EXPECT_EQ(cd.color, c.color);
}

// Minutes are cut, not rounded: 14:26:59 leaves 3:01 and shows 3分. The colour follows the exact
// time rather than the text, since 3:01 and 3:00 both read 3分 but differ in colour. The deadline
// itself still counts as 0分, and 締切 comes only after it. A deadline on the next day shows nothing.
INSTANTIATE_TEST_SUITE_P(Moments, Countdowns,
                         testing::Values(CountdownCase{14, 26, 0, 0, u"4分", 0x990000},
                                         CountdownCase{14, 26, 59, 0, u"3分", 0x990000},
                                         CountdownCase{14, 27, 0, 0, u"3分", 0x0099CC},
                                         CountdownCase{14, 27, 30, 0, u"2分", 0x0099CC},
                                         CountdownCase{14, 30, 0, 0, u"0分", 0x0099CC},
                                         CountdownCase{14, 30, 5, 0, u"締切", 0x0000E0},
                                         CountdownCase{9, 0, 0, 0, u"330分", 0x990000},
                                         CountdownCase{14, 26, 0, 1, u"", 0}));

// A null QString equals an empty one in Qt, so this holds for either result.
TEST(Countdown, ShowsNothingWithoutADeadline) {
  EXPECT_EQ(odds::GetCountdown(vt::null, vt::ToSerial(2024, 5, 1)).text, QString());
}

// The window's grids and what a redraw reads.
class ViewTest : public TicketListTest {
 protected:
  // Builds a state that any view can be printed from. Tests change single fields afterwards and
  // then call Print, which draws from whatever the fields hold at that moment.
  ViewTest() {
    for (vt::FlexGrid** g : {&grids.grdTime, &grids.grd3Rentan, &grids.grd3Renfuku, &grids.grd2Rentan,
                             &grids.grd2Renfuku, &grids.grdWide, &grids.grdTanFuku, &grids.grdTeiban,
                             &grids.grdAnalyze1, &grids.grdAnalyze2}) {
      // The grid lives on the heap, so the raw pointer stored in grids stays valid when the vector
      // grows.
      owned.push_back(std::make_unique<vt::FlexGrid>());
      *g = owned.back().get();
      odds::InitOddsGridLook(**g);
    }
    // Must come before the loop below, which derives the odds from the combinations in the tables.
    odds::InitOddsTable(tables);
    odds::ResetTohyoSums(ritsu);
    // Every combination at kumiban / 10.
    for (int k = 1; k <= 7; ++k) {
      for (odds::OddsData& d : tables.Table(k)) {
        // The odds name their combination, so a misplaced value is visible in the text: 132 gives
        // 13.2 with an upper bound of 26.4. They also rise with the combination, which makes the
        // popularity order the numerical order.
        d.Odds = d.Kumiban / 10.0;
        d.OddsMax = d.Kumiban / 5.0;
      }
    }
    // Ranks come from the odds, so this follows the loop. A test that changes odds and then relies
    // on ranks has to call it again.
    odds::SetNinkiAll(tables);
    for (size_t b = 0; b < 6; ++b) names[b] = card.names[b];
  }
  // View 0 is the normal one, 1 popularity, 2 per boat and 3 the analysis. A highlight of 1
  // colours the predicted tickets and 4 the top three ranks. The members of OddsView after
  // highlight are left to their defaults.
  void Print(int view, int highlight = 0, int teiban = 1) {
    odds::OddsView v{grids, maps, tables, facts, ritsu, names, card, highlight};
    odds::PrintOdds(v, view, teiban);
  }
  // Text, text colour and back colour of a cell.
  static QString Cell(vt::FlexGrid& g, int r, int c) { return g.TextMatrix(r, c); }
  // The colour is read from the current cell, so the cell is selected first. This moves the grid's
  // selection, which is why the grid is not const.
  static vt::OleColor Fore(vt::FlexGrid& g, int r, int c) {
    g.Select(r, c);
    return g.CellForeColor();
  }
  static vt::OleColor Back(vt::FlexGrid& g, int r, int c) {
    g.Select(r, c);
    return g.CellBackColor();
  }

  // Owns the grids that the pointers in grids refer to. It is declared first and so destroyed
  // after them.
  std::vector<std::unique_ptr<vt::FlexGrid>> owned;
  odds::OddsGrids grids;
  // Holds the combination behind each cell, or 0 where a click picks nothing.
  odds::OddsCellMaps maps;
  odds::OddsTables tables;
  odds::OddsPageFacts facts;
  odds::TohyoRitsu ritsu;
  // A copy of the card's names, so a test that changes card.names has to copy them again.
  std::array<QString, 6> names;
  FakeRaceCard card;
};

// Each boat has a block of three columns, two for the other boats and one for the odds, so boat d
// has its odds in column 3d - 1. 1-3-2 is the fifth order of boat 1 after 123, 124, 125 and 126,
// hence row 5, column 2.
TEST_F(ViewTest, NormalViewPutsEveryCombinationInItsPlace) {
  Print(0);
  vt::FlexGrid& t3 = *grids.grd3Rentan;
  EXPECT_EQ(t3.Rows(), 21);
  EXPECT_EQ(t3.Cols(), 18);
  EXPECT_EQ(Cell(t3, 5, 2), u"13.2"_s);  // 1-3-2
  EXPECT_EQ(Cell(t3, 1, 5), u"21.3"_s);  // 2-1-3
  EXPECT_EQ(Cell(t3, 20, 17), u"65.4"_s);
  EXPECT_EQ(Cell(t3, 5, 0), u"3"_s);
  EXPECT_EQ(Cell(t3, 5, 1), u"2"_s);
  EXPECT_EQ(maps.intKumiban3Rentan.At(5, 2), 132);
  EXPECT_EQ(maps.intKumiban3Rentan.At(5, 1), 0);  // a boat cell picks nothing

  // ３連複: boats 5 and 6 have no combination, boat 4 only 4-5-6.
  vt::FlexGrid& f3 = *grids.grd3Renfuku;
  for (int r = 1; r <= 10; ++r) {
    for (int c = 12; c <= 17; ++c) {
      EXPECT_EQ(Back(f3, r, c), odds::kColorFiller) << r << "," << c;
      EXPECT_EQ(maps.intKumiban3Renfuku.At(r, c), 0);
    }
    // The row follows the other two boats in the order 23, 24, 25, 26, 34, 35, 36, 45, 46, 56. For
    // boat 4 only 56 gives a new combination, and that is row 10.
    EXPECT_EQ(maps.intKumiban3Renfuku.At(r, 11), r == 10 ? 456 : 0) << r;
  }
  EXPECT_EQ(Cell(f3, 5, 5), u"23.4"_s);
  EXPECT_EQ(Cell(f3, 10, 11), u"45.6"_s);
  EXPECT_EQ(Cell(f3, 0, 12), u"5"_s);  // the header of an empty block stays

  EXPECT_EQ(Cell(*grids.grd2Rentan, 2, 5), u"3.1"_s);
  EXPECT_EQ(Back(*grids.grd2Renfuku, 2, 11), odds::kColorFiller);
  EXPECT_EQ(Cell(*grids.grd2Renfuku, 6, 9), u"5.6"_s);
  // Boat 4's pairs lie below those of boat 1 in the same column. The bounds are 45 / 10 and 45 /
  // 5.
  EXPECT_EQ(Cell(*grids.grdWide, 11, 1), u"  4.5 -  9.0"_s);
  EXPECT_EQ(maps.intKumibanWide.At(11, 1), 45);
  EXPECT_EQ(Back(*grids.grdWide, 9, 3), odds::kColorFiller);
  EXPECT_EQ(Cell(*grids.grdTanFuku, 3, 1), u"0.3"_s);
  EXPECT_EQ(Cell(*grids.grdTanFuku, 3, 2), u"  0.3 -  0.6"_s);
  EXPECT_EQ(maps.intKumibanTanFuku.At(3, 2), 3);
}

TEST_F(ViewTest, NamesGoIntoTheBlockHeaders) {
  // The full-width space stays in the short name. The longer one loses it in the ３連単 and ２連単
  // headers but keeps it in the 拡連複 header.
  card.names = {u"山田　太郎"_s, u"佐々木　小次郎"_s, QString(), u"A B"_s, u"x"_s, u"y"_s};
  names = card.names;
  Print(0);
  EXPECT_EQ(Cell(*grids.grd3Rentan, 0, 1), u"山田　太郎"_s);
  EXPECT_EQ(Cell(*grids.grd3Rentan, 0, 2), u"山田　太郎"_s);
  EXPECT_EQ(Cell(*grids.grd3Rentan, 0, 4), u"佐々木小次郎"_s);
  EXPECT_EQ(Cell(*grids.grd3Rentan, 0, 7), u" "_s);  // no name: as laid out
  EXPECT_EQ(Cell(*grids.grd2Rentan, 1, 3), u"佐々木小次郎"_s);
  EXPECT_EQ(Cell(*grids.grdWide, 1, 3), u"佐々木　小次郎"_s);
}

// Null and Empty look the same on the grid, but only Null clears the entry in the cell map.
TEST_F(ViewTest, NullOddsShowABlankThatCannotBePicked) {
  tables.Odds3Tan[4].Odds = vt::null;  // 132
  tables.Odds2Tan[0].Odds = vt::Nullable<double>();  // 12: Empty can be picked
  Print(0);
  EXPECT_EQ(Cell(*grids.grd3Rentan, 5, 2), u" "_s);
  EXPECT_EQ(maps.intKumiban3Rentan.At(5, 2), 0);
  EXPECT_EQ(Cell(*grids.grd2Rentan, 2, 1), u" "_s);
  EXPECT_EQ(maps.intKumiban2Rentan.At(2, 1), 12);
}

TEST_F(ViewTest, PopularityViewListsByRankInGroups) {
  // Two ３連単 tickets without odds drop out of the list.
  tables.Odds3Tan[0].Odds = vt::null;
  tables.Odds3Tan[1].Odds = vt::null;
  // Renumbers the ranks after the two odds are gone, so that 1-2-5 becomes first.
  odds::SetNinkiAll(tables);
  Print(1);
  vt::FlexGrid& t3 = *grids.grd3Rentan;
  // Six groups of 20 rows, each with three boat cells and one odds cell, make the 24 columns.
  EXPECT_EQ(t3.Rows(), 20);
  EXPECT_EQ(t3.Cols(), 24);
  // The first listed is 1-2-5, the 21st (2-1-5) heads the second group.
  EXPECT_EQ(Cell(t3, 0, 3), u"12.5"_s);
  // Columns 0 to 2 hold one boat each, and joined they spell the combination.
  EXPECT_EQ(Cell(t3, 0, 0) + Cell(t3, 0, 1) + Cell(t3, 0, 2), u"125"_s);
  EXPECT_EQ(Back(t3, 0, 0), basData::GetTeibanColor(1));
  EXPECT_EQ(Cell(t3, 0, 7), u"21.5"_s);
  EXPECT_EQ(maps.intKumiban3Rentan.At(0, 7), 215);
  EXPECT_EQ(maps.intKumiban3Rentan.At(0, 4), 0);
  // 118 listed: the last group ends at row 17.
  EXPECT_EQ(Cell(t3, 17, 23), u"65.4"_s);
  EXPECT_EQ(Cell(t3, 18, 23), QString());
  // ２連単: the 16th (4-1) in row 1 of the second group.
  EXPECT_EQ(Cell(*grids.grd2Rentan, 1, 5), u"4.1"_s);
  EXPECT_EQ(Cell(*grids.grd2Rentan, 1, 3), u"4"_s);
  EXPECT_EQ(Cell(*grids.grd2Rentan, 0, 0), u"２ 連 勝 単 式"_s);
  EXPECT_EQ(Cell(*grids.grdTanFuku, 6, 3), u"  0.6 -  1.2"_s);
  EXPECT_EQ(maps.intKumibanTanFuku.At(6, 3), 6);
  // This grid lists two kinds and the map holds only the boat number, so the kind has to come from
  // the column.
  EXPECT_EQ(odds::RenshoOfCell(odds::OddsGrid::grdTanFuku, 6, 3), odds::kFukusho);
}

TEST_F(ViewTest, PopularityHighlightColoursTheTopRanksInEveryView) {
  // Ties share a rank: 1-2 and 1-3 both first, 1-4 third, 1-5 fourth.
  tables.Odds2Tan[1].Odds = 1.2;
  odds::SetNinkiAll(tables);
  for (int view : {0, 1}) {
    Print(view, 4);  // "3番人気以内"
    vt::FlexGrid& g = *grids.grd2Rentan;
    int coloured = 0;
    for (int r = 0; r < g.Rows(); ++r) {
      for (int c = 0; c < g.Cols(); ++c) {
        if (Fore(g, r, c) != odds::kColorHighlight) continue;
        ++coloured;
        // Going back from the coloured cell through the map to the odds shows that the colour sits
        // on the right ticket, not just on the right number of cells.
        EXPECT_LE(odds::GetOdds(tables, odds::kNirentan, maps.intKumiban2Rentan.At(r, c)).value(), 1.4);
      }
    }
    // The two tied firsts and the third make three. 1-5 ranks fourth and stays plain.
    EXPECT_EQ(coloured, 3) << view;
  }
  Print(2, 4, 1);
  EXPECT_EQ(Fore(*grids.grdTeiban, 3, 18), odds::kColorHighlight);  // 1-4
  EXPECT_EQ(Fore(*grids.grdTeiban, 4, 18), 0);                      // 1-5
}

TEST_F(ViewTest, PredictedTicketsAreColouredForTheFiveKindsOnly) {
  card.yoso[odds::kNirentan - 1] = {21, 0, 0, 0, 0, 0, 0, 0};
  // The combination stands in the last slot after seven zeros, so an empty slot must not end the
  // search.
  card.yoso[odds::kSanrenfuku - 1] = {0, 0, 0, 0, 0, 0, 0, 456};
  Print(0, 1);
  EXPECT_EQ(Fore(*grids.grd2Rentan, 2, 3), odds::kColorHighlight);  // 2-1
  EXPECT_EQ(Fore(*grids.grd2Rentan, 3, 3), 0);
  EXPECT_EQ(Fore(*grids.grd3Renfuku, 10, 11), odds::kColorHighlight);
  // 単勝 and 複勝 cells stay uncoloured under this highlight.
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(Fore(*grids.grdTanFuku, r, 1), 0) << r;
    EXPECT_EQ(Fore(*grids.grdTanFuku, r, 2), 0) << r;
  }
}

TEST_F(ViewTest, ListedTicketsShowTheirStateBehindTheirOdds) {
  // The last argument is the state: 1 is a target and 2 is listed without being one. Both tickets
  // are added before Print, which paints the state while drawing.
  odds::AddTohyoFunaken(odds::kSanrentan, 132, 1);
  odds::AddTohyoFunaken(odds::kKakurenfuku, 45, 2);
  Print(0);
  EXPECT_EQ(Back(*grids.grd3Rentan, 5, 2), odds::kColorTarget);
  EXPECT_EQ(Back(*grids.grd3Rentan, 6, 2), 0);
  EXPECT_EQ(Back(*grids.grdWide, 11, 1), odds::kColorNotTarget);
}

TEST_F(ViewTest, PerBoatViewShowsEveryTicketOfTheBoat) {
  Print(2, 0, 3);
  vt::FlexGrid& g = *grids.grdTeiban;
  EXPECT_EQ(g.Rows(), 21);
  EXPECT_EQ(g.Cols(), 20);
  // Joins the cells of one section in a row, with a bar after each, so that a single comparison
  // covers boats and odds.
  const auto row = [&g](int r, int from, int to) {
    QString s;
    for (int c = from; c <= to; ++c) s += Cell(g, r, c) + u'|';
    return s;
  };
  EXPECT_EQ(row(1, 0, 3), u"3|1|2|31.2|"_s);
  EXPECT_EQ(row(1, 4, 7), u"1|3|2|13.2|"_s);
  EXPECT_EQ(row(5, 8, 11), u"2|1|3|21.3|"_s);
  EXPECT_EQ(row(10, 12, 15), u"3|5|6|35.6|"_s);
  // The odds appear twice because columns 18 and 19 are merged into one cell here and both carry
  // the text.
  EXPECT_EQ(row(6, 16, 19), u"1|3|1.3|1.3|"_s);
  EXPECT_EQ(row(13, 12, 15), u"1|3|  1.3 -  2.6|  1.3 -  2.6|"_s);
  EXPECT_EQ(row(17, 16, 19), u"3|6|3.6|3.6|"_s);
  EXPECT_EQ(row(20, 12, 15), u"3|0.3|0.3|0.3|"_s);
  EXPECT_EQ(row(20, 16, 19), u"3|  0.3 -  0.6|  0.3 -  0.6|  0.3 -  0.6|"_s);
  EXPECT_EQ(Back(g, 20, 12), basData::GetTeibanColor(3));
  EXPECT_EQ(maps.intKumibanTeiban.At(13, 14), 13);
  // Row 13 shows 1=3 both as 拡連複 and as ２連複. The map gives 13 for each, and only the column tells
  // them apart.
  EXPECT_EQ(odds::RenshoOfCell(odds::OddsGrid::grdTeiban, 13, 14), odds::kKakurenfuku);
  EXPECT_EQ(maps.intKumibanTeiban.At(13, 18), 13);
  EXPECT_EQ(odds::RenshoOfCell(odds::OddsGrid::grdTeiban, 13, 18), odds::kNirenfuku);

  // A click on the 単勝 odds repaints all three of its cells.
  ASSERT_TRUE(odds::ClickTohyoFunaken(odds::kTansho, maps.intKumibanTeiban.At(20, 14), 2));
  // Paints from the ticket list that the click has just changed, without another Print.
  odds::RepaintTicketCell(g, maps, odds::OddsGrid::grdTeiban, 20, 14);
  EXPECT_EQ(Back(g, 20, 13), odds::kColorNotTarget);
  EXPECT_EQ(Back(g, 20, 14), odds::kColorNotTarget);
  EXPECT_EQ(Back(g, 20, 15), odds::kColorNotTarget);
  EXPECT_EQ(Back(g, 20, 12), basData::GetTeibanColor(3));
  EXPECT_EQ(Back(g, 20, 17), 0);
}

// Tab "３号艇": every section in ascending order of the combination.
TEST_F(ViewTest, PerBoatSectionsOfBoatThree) {
  Print(2, 0, 3);
  vt::FlexGrid& g = *grids.grdTeiban;
  // Joins the boat cells of each row into a combination and the rows into one line, leaving the
  // odds out.
  const auto section = [&g](int row1, int row2, std::initializer_list<int> cols) {
    QStringList out;
    for (int r = row1; r <= row2; ++r) {
      QString k;
      for (int c : cols) k += g.TextMatrix(r, c);
      out << k;
    }
    return out.join(u' ');
  };
  EXPECT_EQ(section(1, 20, {0, 1, 2}),
            u"312 314 315 316 321 324 325 326 341 342 345 346 351 352 354 356 361 362 364 365"_s);
  EXPECT_EQ(section(1, 20, {4, 5, 6}),
            u"132 134 135 136 231 234 235 236 431 432 435 436 531 532 534 536 631 632 634 635"_s);
  EXPECT_EQ(section(1, 20, {8, 9, 10}),
            u"123 143 153 163 213 243 253 263 413 423 453 463 513 523 543 563 613 623 643 653"_s);
  EXPECT_EQ(section(1, 10, {12, 13, 14}), u"123 134 135 136 234 235 236 345 346 356"_s);
  // Rows 1 to 5 have boat 3 first and rows 6 to 10 have it second.
  EXPECT_EQ(section(1, 10, {16, 17}), u"31 32 34 35 36 13 23 43 53 63"_s);
  EXPECT_EQ(section(13, 17, {12, 13}), u"13 23 34 35 36"_s);
  EXPECT_EQ(section(13, 17, {16, 17}), u"13 23 34 35 36"_s);
  // The odds of a cell follow its combination.
  EXPECT_EQ(g.TextMatrix(20, 11), u"65.3"_s);
  EXPECT_EQ(g.Model()->MergedRange(6, 18), (vt::FlexCellRange{6, 18, 6, 19}));
  // Rows 11 and 18 are single cells across both right-hand sections, separating the kinds above
  // and below them.
  EXPECT_EQ(g.Model()->MergedRange(11, 14), (vt::FlexCellRange{11, 12, 11, 19}));
  EXPECT_EQ(g.Model()->MergedRange(18, 17), (vt::FlexCellRange{18, 12, 18, 19}));
}

TEST_F(ViewTest, AnalysisShowsSharesRanksChangeAndCompositeOdds) {
  const double day = vt::ToSerial(2024, 5, 1);
  odds::CalcTohyoRitsu(tables, facts.blnKetsujo, day + 0.6, ritsu);
  // Boat 1's first-place share of ３連単 falls from 0.20 to 0.15.
  ritsu.dblZenkai3Tan = {0.20, 0, 0, 0, 0, 0};
  // (0.15 - 0.20) / 0.20 is the -25.0% expected below.
  ritsu.dblTohyo3Tan[0][0] = 0.15;
  // The previous share is set equal to the current one, to get a change of exactly zero.
  ritsu.dblZenkai2Tan[1] = ritsu.dblTohyo2Tan[1][0];
  ritsu.intKeikaFun = 5;
  // Set after the shares were calculated, so the empty row must come from this flag at drawing
  // time and not from missing shares.
  facts.blnKetsujo[5] = true;
  Print(3);
  vt::FlexGrid& a1 = *grids.grdAnalyze1;
  EXPECT_EQ(Cell(a1, 3, 12), u"-25.0%"_s);
  EXPECT_EQ(Fore(a1, 3, 12), 0x6600FF);
  EXPECT_EQ(Cell(a1, 4, 13), u" 0.0%"_s);
  EXPECT_EQ(Fore(a1, 4, 13), 0x010101);
  // A previous share of 0 leaves the cell empty, as there is nothing to divide by.
  EXPECT_EQ(Cell(a1, 3, 13), QString());  // no previous share
  EXPECT_EQ(Cell(a1, 1, 12), u"経過時間  ：  5分"_s);
  EXPECT_EQ(Cell(a1, 1, 13), u"経過時間  ：  5分"_s);
  EXPECT_EQ(Cell(a1, 3, 1), u"1"_s);
  EXPECT_TRUE(Cell(a1, 4, 2).endsWith(u'%'));
  a1.Select(4, 2);
  // The share is also drawn as a bar inside its cell.
  EXPECT_EQ(a1.CellFloodColor(), 0x66CCFF);
  EXPECT_GT(a1.CellFloodPercent(), 0);
  // The scratched boat keeps only its boat cell.
  EXPECT_EQ(Cell(a1, 8, 0), u"6"_s);
  EXPECT_EQ(Cell(a1, 8, 1), QString());
  EXPECT_EQ(Cell(*grids.grdAnalyze2, 8, 1), QString());
  // Composite odds: 1 / share.
  EXPECT_EQ(Cell(*grids.grdAnalyze2, 3, 1), u"6.67"_s);
  EXPECT_EQ(Cell(*grids.grdAnalyze2, 4, 9), vt::Format(1 / ritsu.dblTohyo2Fuku[1], u"0.00"_s));
}

TEST_F(ViewTest, AnalysisWithoutAPreviousTimeKeepsTheHeader) {
  // The null time leaves no earlier shares to compare with, so the minutes and the change cells
  // stay blank.
  odds::CalcTohyoRitsu(tables, facts.blnKetsujo, vt::null, ritsu);
  Print(3);
  EXPECT_EQ(Cell(*grids.grdAnalyze1, 1, 12), u"経過時間  ：    分"_s);
  EXPECT_EQ(Cell(*grids.grdAnalyze1, 3, 12), QString());
}

}  // namespace
}  // namespace testing_odds
