// The series window's grids filled from records: the list cells of both
// tabs, its layouts and entrant cells, the per-boat totals and history,
// and the name label's colours.

#include "results/setukangrids.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basData.h"
#include "platform/flexgrid.h"
#include "racecard/racecard_fixture.h"

namespace {

using namespace Qt::StringLiterals;
using setukan::SetukanRace;
using setukan::SetukanState;
using testing_racecard::CellLook;
using testing_racecard::Look;

// Checks what the series window's grids show for a SetukanState filled by hand, without a
// database. The formatters are tested alone first; the fixture then prepares the list, totals and
// history grids once, and each test fills slots, calls a show function and reads cells back. Slots
// and boats count from 1 in the helpers, and a slot counts as used once its race number is set.
// The list has four lines per boat, whose meaning depends on the tab, so header and list are shown
// together. Label colours and tooltips need no grid.
struct TextCase {
  const char* name;
  QString (*fn)(const vt::Variant&);
  vt::Variant value;
  QString text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SetukanText : public testing::TestWithParam<TextCase> {};

TEST_P(SetukanText, FormatsTheFigure) { EXPECT_EQ(GetParam().fn(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, SetukanText,
                         testing::Values(TextCase{"Tenji678", setukan::TenjiTimeText, 678, u"78"_s},
                                         TextCase{"Tenji702", setukan::TenjiTimeText, 702, u"7.02"_s},
                                         TextCase{"Tenji600", setukan::TenjiTimeText, 600, u"00"_s},
                                         TextCase{"Tenji595", setukan::TenjiTimeText, 595, u"5.95"_s},
                                         TextCase{"TenjiNull", setukan::TenjiTimeText, vt::null, u""_s},
                                         TextCase{"Race1085", setukan::RaceTimeText, 1085, u"48.5"_s},
                                         TextCase{"Race1213", setukan::RaceTimeText, 1213, u"01.3"_s},
                                         TextCase{"Race1000", setukan::RaceTimeText, 1000, u""_s},
                                         TextCase{"StFlying", setukan::STText, -3, u"-03"_s},
                                         TextCase{"St5", setukan::STText, 5, u"05"_s},
                                         TextCase{"St15", setukan::STText, 15, u"15"_s},
                                         TextCase{"StNull", setukan::STText, vt::null, u""_s}),
                         [](const testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

class SetukanGrids : public testing::Test {
 protected:
  SetukanGrids() {
    setukan::InitListGrid(list_);
    setukan::InitTeibanGrids(total_, senreki_);
    // Set to a day early enough for the narrow layout; tests that depend on the layout set their
    // own day.
    state_.Nitiji = 3;
  }
  // Gives the record of a boat's slot for the test to complete. Setting the race number matters,
  // since 0 stands for an empty slot; the slot number serves as a harmless default that a test may
  // overwrite.
  SetukanRace& Race(int b, int s) {
    SetukanRace& r = state_.SenshuOf(b).Race[static_cast<size_t>(s - 1)];
    r.RNumber = static_cast<quint8>(s);
    return r;
  }
  // Sets the header and the cells for the same tab; calling only one of them would leave the
  // other's headings or figures from the previous tab.
  void ShowTab(int tab) {
    setukan::SetListHeader(list_, tab);
    setukan::ShowList(list_, state_, tab);
  }
  CellLook ListCell(int b, int line, int col) { return Look(list_, setukan::BlockRow(b) + line - 1, col); }

  vt::FlexGrid list_, total_, senreki_;
  SetukanState state_;
};

// The finish line (line 4) of one race.
struct FinishCase {
  const char* name;
  // The finish code and its detail code are kept apart because either may be null: an absent boat
  // has only the detail, a normal finish only the code.
  vt::Variant chakujun, shosai;
  quint8 shubetu;
  QString text;
  vt::OleColor fore, back;
};
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class SetukanFinish : public SetukanGrids, public testing::WithParamInterface<FinishCase> {};

TEST_P(SetukanFinish, ShowsTheFinish) {
  const FinishCase& c = GetParam();
  SetukanRace& r = Race(3, 2);
  r.Chakujun = c.chakujun;
  r.ChakujunShosai = c.shosai;
  r.KyosoShubetu = c.shubetu;
  // The finish line has to look the same on both tabs, so one case checks both on the same grid,
  // one after the other.
  for (int tab : {1, 2}) {
    ShowTab(tab);
    // Slot 2 is in column 4: the slots start at column 3, after the entrant columns.
    const CellLook cell = ListCell(3, 4, 4);
    EXPECT_EQ(cell.text, c.text);
    EXPECT_EQ(cell.fore, c.fore);
    EXPECT_EQ(cell.back, c.back);
    EXPECT_TRUE(cell.bold);
  }
}

// OLE colours hold red in the low byte, so 0x0000CC is dark red and 0xCCCCFF a pale red. The two L
// cases differ only in the finish code: 14 is written in black, 15 in red. With a normal finish
// the race type picks the background, 1 for the final and 2 for the semi-final.
INSTANTIATE_TEST_SUITE_P(Cases, SetukanFinish,
                         testing::Values(FinishCase{"Flying", 13, 11, 0, u"F"_s, 0x0000CC, 0xCCCCFF},
                                         FinishCase{"LateL0", 14, 12, 0, u"L"_s, 0, 0xCCCCFF},
                                         FinishCase{"LateL1", 15, 12, 0, u"L"_s, 0x0000CC, 0xCCCCFF},
                                         FinishCase{"Absent", vt::null, 21, 0, u"欠"_s, 0, 0xCCCCFF},
                                         FinishCase{"Final", 1, vt::null, 1, u"1"_s, 0, 0xFFCCFF},
                                         FinishCase{"SemiFinal", 2, vt::null, 2, u"2"_s, 0, 0xFFCCCC}),
                         [](const testing::TestParamInfo<FinishCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(SetukanGrids, TabOneShowsCourseStartAndRankWithTotals) {
  SetukanRace& r = Race(1, 1);
  r.Course = 2;
  r.ShinnyuKotei = true;
  r.YosoIchi = 1;
  r.ST = -3;
  r.SJuni = 4;
  Race(1, 2).ST = 5;
  setukan::SetukanSenshu& s = state_.SenshuOf(1);
  s.STGokei = 15;
  s.STKaisu = 1;
  s.ShussoKaisu = 2;
  s.ChakujunTenGokei = 0;
  ShowTab(1);
  EXPECT_EQ(ListCell(1, 1, 3).text, u"2"_s);
  EXPECT_TRUE(ListCell(1, 1, 3).bold);
  // The colour is looked up with 1, the predicted position, although the text shows the course, 2.
  EXPECT_EQ(ListCell(1, 1, 3).fore, basData::GetTenjiColor(1));
  EXPECT_EQ(ListCell(1, 2, 3).text, u"-03"_s);
  EXPECT_EQ(ListCell(1, 2, 4).text, u"05"_s);
  EXPECT_EQ(ListCell(1, 3, 3).text, u"4"_s);
  // The average start is STGokei / STKaisu, 15 / 1, written without the leading zero.
  EXPECT_EQ(ListCell(1, 2, 18).text, u".15"_s);
  // Points of 0 over two starts are a true average and show as 0.00; a blank is kept for boats
  // that have no starts.
  EXPECT_EQ(ListCell(1, 4, 18).text, u"0.00"_s);
  EXPECT_TRUE(ListCell(1, 4, 18).bold);
  EXPECT_EQ(ListCell(1, 1, 18).text, u""_s);
  EXPECT_EQ(list_.TextMatrix(1, 18), u"勝率"_s);
}

TEST_F(SetukanGrids, TabTwoShowsTimesAndTheTopTwoBar) {
  Race(2, 1).TenjiTime = 678;
  Race(2, 1).RaceTime = 1213;
  setukan::SetukanSenshu& s = state_.SenshuOf(2);
  s.ShussoKaisu = 4;
  s.ChakuKaisu = {1, 2, 0, 1};
  s.BestTime = 1085;
  ShowTab(2);
  EXPECT_EQ(ListCell(2, 1, 3).text, u"78"_s);
  EXPECT_EQ(ListCell(2, 3, 3).text, u"01.3"_s);
  // The best time keeps its minute, 1:48.5 for 1085, unlike the race cells, which drop it.
  EXPECT_EQ(ListCell(2, 3, 18).text, u"1:48.5"_s);
  // First and second places over starts: (1 + 2) / 4 = 75.0%. The same figure sets the length of
  // the bar, as a flood percentage of 75.
  const CellLook bar = ListCell(2, 4, 18);
  EXPECT_EQ(bar.text, u"75.0%"_s);
  EXPECT_EQ(bar.floodColor, 0xFFCCCCu);
  EXPECT_EQ(bar.flood, 75);
  EXPECT_FALSE(bar.bold);
  EXPECT_EQ(list_.TextMatrix(1, 18), u"２連率"_s);
  // Back to tab 1: the time cells are emptied.
  ShowTab(1);
  EXPECT_EQ(ListCell(2, 1, 3).text, u""_s);
  // The bar has to be cleared too, or it would stay behind the points average that uses the same
  // cell on tab 1.
  EXPECT_EQ(ListCell(2, 4, 18).flood, 0);
}

TEST_F(SetukanGrids, TheLayoutFollowsTheRaceDay) {
  state_.Nitiji = 7;
  ShowTab(1);
  EXPECT_EQ(list_.ColWidth(1), 1560);
  EXPECT_EQ(list_.ColWidth(3), 690);
  // Columns 16 and 17 are slots 14 and 15. On day 7 the shown day needs only slot 13 in column 15,
  // so both have no width.
  EXPECT_EQ(list_.ColWidth(16), 0);
  EXPECT_EQ(list_.ColWidth(17), 0);
  EXPECT_EQ(list_.Model()->CellFormat(10, 15).borderWidth[2], 1);
  state_.Nitiji = 8;
  ShowTab(1);
  EXPECT_EQ(list_.ColWidth(1), 1530);
  // Day 8 starts at slot 15, which is column 17, so that column opens and the name column gives up
  // some width, 1560 to 1530.
  EXPECT_EQ(list_.ColWidth(17), 600);
  EXPECT_EQ(list_.TextMatrix(1, 17), u" 8日"_s);
  EXPECT_EQ(list_.TextMatrix(1, 15), u" 7日"_s);
  EXPECT_EQ(list_.TextMatrix(1, 14), u"6日"_s);
}

TEST_F(SetukanGrids, EntrantCellsNeverMergeAcrossBoatsAndShowChanges) {
  state_.SenshuName[0] = u"同名"_s;
  // Two racers with the same name in neighbouring blocks are the risky case: the grid joins
  // adjacent merged cells of equal text.
  state_.SenshuName[1] = u"同名"_s;
  state_.ShussoOf(1).MotorNumber = 12;
  state_.ShussoOf(1).BoatNumber = 12;
  Race(1, 1).MotorNumber = 30;
  Race(1, 1).BoatNumber = 12;
  // This latest race is the one to compare with. It has the same motor but another boat, the
  // reverse of the race in slot 1, so comparing with the wrong race would swap the two colours
  // checked below.
  Race(1, 3).MotorNumber = 12;  // the latest race: the same motor
  Race(1, 3).BoatNumber = 40;
  setukan::CardLooks looks;
  looks[0].nameBack = basData::GetMarkColor(2);
  setukan::ShowListSenshu(list_, state_, looks);
  // Row 5 is the last line of boat 1 and row 6 the first of boat 2; their texts must differ even
  // though the names are equal.
  EXPECT_NE(list_.TextMatrix(5, 1), list_.TextMatrix(6, 1));
  EXPECT_EQ(list_.TextMatrix(2, 2), u"12"_s);
  // Motor and boat number are both 12 here; the added spaces make the texts differ, so the cells
  // cannot be joined.
  EXPECT_EQ(list_.TextMatrix(4, 2), u" 12 "_s);
  EXPECT_EQ(ListCell(1, 1, 2).fore, 0u);
  EXPECT_EQ(ListCell(1, 3, 2).fore, 0x0000CCu);
  EXPECT_EQ(ListCell(1, 4, 1).back, basData::GetMarkColor(2));
}

TEST_F(SetukanGrids, TheHistoryRowShowsEveryColumn) {
  state_.Nitiji = 7;
  SetukanRace& a = Race(1, 1);
  // Replaces the number that the helper set, so that one digit and two digits can both be checked:
  // 5 shows as " 5R", 12 as "12R".
  a.RNumber = 5;
  a.Teiban = 3;
  a.Tilt = 5;
  a.Taiju = 520;
  a.TaijuChosei = 10;
  a.ST = 15;
  a.SJuni = 3;
  a.MotorNumber = 11;
  a.BoatNumber = 21;
  a.Propeller = 7;
  a.Buhin = {2, 0, 1, 0, 0, 0, 0, 0};
  SetukanRace& b = Race(1, 2);
  b.RNumber = 12;
  b.Tilt = -5;
  b.ST = -3;
  b.MotorNumber = 12;
  b.BoatNumber = 22;
  SetukanRace& c = Race(1, 3);
  c.Tilt = 0;
  c.MotorNumber = 12;
  c.BoatNumber = 23;
  SetukanRace& d = Race(1, 4);
  d.MotorNumber = 13;
  d.BoatNumber = 23;
  setukan::SetSenrekiLayout(senreki_, state_.Nitiji);
  setukan::ShowTeibanSenreki(senreki_, state_, 1);
  EXPECT_EQ(senreki_.TextMatrix(2, 1), u" 5R"_s);
  EXPECT_EQ(senreki_.TextMatrix(3, 1), u"12R"_s);
  EXPECT_EQ(senreki_.TextMatrix(2, 12), u"+0.5"_s);
  EXPECT_EQ(senreki_.TextMatrix(3, 12), u"-0.5"_s);
  EXPECT_EQ(senreki_.TextMatrix(4, 12), u" 0.0"_s);
  // The first race has nothing before it to compare with, so its change cell is blank. Each later
  // row is compared with the row before: 11/21 to 12/22 is MB, then 12/23 is B, then 13/23 is M.
  EXPECT_EQ(senreki_.TextMatrix(2, 13), u""_s);
  EXPECT_EQ(senreki_.TextMatrix(3, 13), u"MB"_s);
  EXPECT_EQ(senreki_.TextMatrix(4, 13), u"B"_s);
  EXPECT_EQ(senreki_.TextMatrix(5, 13), u"M"_s);
  // A flying start puts F in place of the sign, and a missing rank is filled with spaces, so the
  // timings stay lined up.
  EXPECT_EQ(senreki_.TextMatrix(2, 5), u" .15 ③"_s);
  EXPECT_EQ(senreki_.TextMatrix(3, 5), u"F.03   "_s);
  // The parts start at column 15 in the order of Buhin: a count of 2 shows as a number, a count of
  // 1 as a circle and 0 as blank.
  EXPECT_EQ(senreki_.TextMatrix(2, 15), u"2"_s);
  EXPECT_EQ(senreki_.TextMatrix(2, 17), u"〇"_s);
  EXPECT_EQ(senreki_.TextMatrix(2, 16), u""_s);
  const CellLook weight = Look(senreki_, 2, 11);
  // Weights are tenths of a kilogram, so 520 shows as 52.0. This row also carries a weight
  // adjustment of 10.
  EXPECT_EQ(weight.text, u"52.0"_s);
  EXPECT_EQ(weight.fore, 0x0000CCu);
  const CellLook pera = Look(senreki_, 2, 14);
  EXPECT_EQ(pera.text, u"Y"_s);
  EXPECT_TRUE(pera.bold);
  EXPECT_EQ(pera.fore, 0x0000CCu);
  // Rows 15 and 16 are slots 14 and 15, since slot s is on row s + 1; they stay hidden before day
  // 8, like their columns in the list.
  EXPECT_TRUE(senreki_.RowHidden(15));
  EXPECT_TRUE(senreki_.RowHidden(16));
  // The call is needed for more than its return value: it also switches the grid to the day 8
  // layout that the next two checks read.
  EXPECT_EQ(setukan::SetSenrekiLayout(senreki_, 8), 4950);
  EXPECT_FALSE(senreki_.RowHidden(16));
  EXPECT_EQ(senreki_.RowHeight(5), 280);
}

struct PeraCase {
  quint8 code;
  QString text;
  bool bold;
  vt::OleColor fore;
};
// The code is cast to int because a quint8 would be streamed as a character.
void PrintTo(const PeraCase& c, std::ostream* os) { *os << "propeller " << int(c.code); }

class SetukanPropeller : public SetukanGrids, public testing::WithParamInterface<PeraCase> {};

TEST_P(SetukanPropeller, ShowsTheCode) {
  Race(1, 1).Propeller = GetParam().code;
  setukan::ShowTeibanSenreki(senreki_, state_, 1);
  const CellLook cell = Look(senreki_, 2, 14);
  EXPECT_EQ(cell.text, GetParam().text);
  EXPECT_EQ(cell.bold, GetParam().bold);
  EXPECT_EQ(cell.fore, GetParam().fore);
}

// Codes 4 to 7 show Y and 8 to 11 show N. Counted from the first code of each group, 1 adds bold
// and 2 adds red, so 7 = 4 + 1 + 2 is a bold red Y and 9 = 8 + 1 a bold black N. Code 3 shows
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Codes, SetukanPropeller,
    testing::Values(PeraCase{0, u""_s, false, 0}, PeraCase{1, u"〇"_s, false, 0},
                    PeraCase{2, u"新"_s, false, 0}, PeraCase{3, u""_s, false, 0},
                    PeraCase{4, u"Y"_s, false, 0}, PeraCase{5, u"Y"_s, true, 0},
                    PeraCase{6, u"Y"_s, false, 0x0000CC}, PeraCase{7, u"Y"_s, true, 0x0000CC},
                    PeraCase{8, u"N"_s, false, 0}, PeraCase{9, u"N"_s, true, 0},
                    PeraCase{10, u"N"_s, false, 0x0000CC}, PeraCase{11, u"N"_s, true, 0x0000CC}));

TEST_F(SetukanGrids, TotalsOfABoatWithoutRacesShowOnlyTheCount) {
  setukan::ShowTeibanTotal(total_, state_.SenshuOf(1));
  EXPECT_EQ(total_.TextMatrix(2, 0), u"0"_s);
  // Without starts every rate would divide by zero, so the cells stay blank; the column number is
  // printed if one does not.
  for (int c = 1; c < total_.Cols(); ++c) EXPECT_EQ(total_.TextMatrix(2, c), u""_s) << c;
  setukan::SetukanSenshu& s = state_.SenshuOf(1);
  s.ShussoKaisu = 4;
  s.ChakuKaisu = {2, 1, 0, 1};
  s.ChakujunTenGokei = 26;
  // Shown again on the same grid, so the blanks have to be replaced: (2) / 4 first places give
  // 50.0%, and 26 / 4 points give 6.50.
  setukan::ShowTeibanTotal(total_, s);
  EXPECT_EQ(total_.TextMatrix(2, 1), u"2 - 1 - 0 - 1"_s);
  EXPECT_EQ(total_.TextMatrix(2, 2), u"50.0%"_s);
  EXPECT_EQ(total_.TextMatrix(2, 5), u"6.50"_s);
}

// The arguments are mark and gender. A mark sets the background, and mark 0 falls back to a fixed
// colour. Gender picks the text colour; when it is null or 0 the text depends on the mark, white
// without one and 0x660000 with mark 2.
TEST(SetukanLabel, ColoursFollowMarkAndGender) {
  const auto c1 = setukan::MarkRacerColors(3, 2);
  EXPECT_EQ(c1.back, basData::GetMarkColor(3));
  EXPECT_EQ(c1.fore, 0x0000CCu);
  const auto c2 = setukan::MarkRacerColors(0, 1);
  EXPECT_EQ(c2.back, 0x888000u);
  EXPECT_EQ(c2.fore, 0xFFFFDDu);
  EXPECT_EQ(setukan::MarkRacerColors(vt::null, vt::null).fore, 0xFFFFFFu);
  EXPECT_EQ(setukan::MarkRacerColors(2, 0).fore, 0x660000u);
}

TEST(SetukanToolTip, NamesTheChangeAndPartColumns) {
  EXPECT_EQ(setukan::SenrekiToolTip(1, 13, u"変\r\n更"_s), u"M：モーター変更  B：ボート変更"_s);
  EXPECT_EQ(setukan::SenrekiToolTip(0, 14, u"ペ"_s),
            u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], "
            u"[〇：選手持ちペラ交換]"_s);
  // Column 15 is the first part, so the heading on row 1 gives part name 1. The group heading
  // above it on row 0 and the data cells further down give no text.
  EXPECT_EQ(setukan::SenrekiToolTip(1, 15, u"リ"_s), basData::GetBuhinName(1));
  EXPECT_EQ(setukan::SenrekiToolTip(0, 15, u"部品交換"_s), u""_s);
  EXPECT_EQ(setukan::SenrekiToolTip(3, 15, u""_s), u""_s);
  EXPECT_EQ(setukan::SenrekiToolTip(3, 12, u"+0.5"_s), u""_s);
}

}  // namespace
