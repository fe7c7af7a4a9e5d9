// The history grid without a window: its columns for motors and boats, the
// texts, colours and styles of the cells, the meeting groups and their
// bands, the racers' mark colours, the pointer and the tooltips.

#include "motorboat/mbsenreki.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "mbfixture.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "support/storedodds.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

// Drives the history grid straight from the fixture's database: a test writes its rows, calls
// Show, then reads cells back from grd. Grid rows 0 and 1 are headings, so the first start stands
// in row 2 and belongs to links[0].
class SenrekiGridTest : public MotorBoatTest {
 protected:
  // Reads the database at the time of the call, so rows must be inserted or updated before it.
  // Each call sets the grid up anew for its kind, which lets one test show a motor and then a
  // boat. Kind 1 looks up kNumber, any other kind number 30.
  void Show(qint16 intMotorBoat, double datTo = vt::ToSerial(2024, 6, 15)) {
    mbsenreki::InitGrid(grd, intMotorBoat);
    mbsenreki::ShowSenreki(grd, links, intMotorBoat, kJyo, intMotorBoat == 1 ? kNumber : 30, kUseStart,
                           datTo);
  }
  // Takes the headings through the CSV export, decoding the written bytes from CP932 and keeping
  // what precedes the first line break.
  QString CsvHeader() {
    vt::TextFileWriter file(dir_.filePath(u"h.csv"_s));
    basDataSave::WriteGridCsv(file, grd);
    return vt::cp932::Decode(file.Bytes()).section(u"\r\n"_s, 0, 0);
  }
  vt::FlexGrid grd;
  std::vector<mbsenreki::SenrekiLink> links;
};

TEST_F(SenrekiGridTest, AMotorHasTwentyFiveColumnsAndABoatSixteen) {
  Show(1);
  EXPECT_EQ(grd.Cols(), mbsenreki::kMotorCols);
  EXPECT_EQ(CsvHeader(),
            u"開催種別,開催名,使用選手名,日付,日次,Ｒ,競走名,艇番,進入,ｽﾀｰﾄﾀｲﾐﾝｸﾞ,着順,決まり手,レースタイム,"
            u"展示タイム,"
            u"人気,ﾁﾙﾄ調整,ペラ,リ,ピ,シ,ク,ギ,キ,電,ボ"_s);
  EXPECT_EQ(grd.ColData(13), 7);
  EXPECT_EQ(grd.ColAlignment(6), vt::flexAlignLeftCenter);
  // Row 0 holds a heading over the exchange columns, while the CSV names this same column リ.
  EXPECT_EQ(grd.TextMatrix(0, 17), u"部品交換"_s);

  Show(2);
  EXPECT_EQ(grd.Cols(), mbsenreki::kBoatCols);
  EXPECT_TRUE(CsvHeader().endsWith(u",人気,ﾁﾙﾄ調整"_s));
}

// One expected cell; a fore of 0 means the cell has no text colour of its own.
struct CellCase {
  const char* what;
  int row, col;
  const char* text;
  bool bold;
  vt::OleColor fore;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.what; }

class SenrekiCellTest : public SenrekiGridTest, public testing::WithParamInterface<CellCase> {
 protected:
  // Race 1 fills row 2 and race 2 row 3, and their values are chosen to reach opposite branches: a
  // start of -3 gives F.03 and 15 gives .15, a tilt of 5 gives +0.5 and 0 gives 0.0. Finish 13
  // shows F because the detailed finish is Null, whereas race 2's detailed finish 4 is shown
  // itself. Show comes last so that the grid sees these updates.
  void SetUp() override {
    TheRaces();
    db().Execute(
        u"UPDATE Ｔレース SET Ｒ女子限定 = True, 進入固定 = True WHERE レースＩＤ = %1"_s.arg(race1));
    db().Execute(
        u"UPDATE Ｔ出走選手 SET Ｓタイミング = -3, 着順 = 13, 着順詳細 = Null, チルト = 5, 進入コース = 2, "
        u"決まり手コード = 3, ピストンリング = 2, シリンダ = 3, プロペラ = 7 WHERE レースＩＤ = %1"_s.arg(
            race1));
    db().Execute(
        u"UPDATE Ｔ出走選手 SET Ｓタイミング = 15, Ｓ順位 = 1, 着順詳細 = 4, チルト = 0, ピストン = 0, "
        u"プロペラ = 1 WHERE レースＩＤ = %1"_s.arg(race2));
    Show(1);
  }
};

TEST_P(SenrekiCellTest, ACellShowsItsValueInItsStyle) {
  const CellCase& c = GetParam();
  const CellLook look = Look(grd, c.row, c.col);
  EXPECT_EQ(look.text, QString::fromUtf8(c.text));
  EXPECT_EQ(look.bold, c.bold);
  EXPECT_EQ(look.fore, c.fore);
}

// Colours are in OLE order, with red in the low byte, so 0xCC is red. Row 4 is the third race,
// whose racer has no name to show and appears as the number 3100.
INSTANTIATE_TEST_SUITE_P(
    Cases, SenrekiCellTest,
    testing::Values(
        CellCase{"meeting group", 2, 0, "一般", false, 0},
        CellCase{"racer, a woman", 2, 2, "江戸川花子", false, 0xCC},
        CellCase{"racer missing", 4, 2, "3100", false, 0}, CellCase{"date", 2, 3, "24/05/03", false, 0},
        CellCase{"day of the meeting", 3, 4, "2日", false, 0},
        CellCase{"race of women", 2, 5, " 1R", false, 0xCC}, CellCase{"race 12", 4, 5, "12R", false, 0},
        CellCase{"final", 4, 6, "優勝戦", false, 0x9900AA},
        CellCase{"fixed entry", 2, 8, "2", true, 0x010101},
        CellCase{"flying start", 2, 9, "F.03   ", false, 0},
        CellCase{"start and rank", 3, 9, " .15 ①", false, 0},
        CellCase{"F from the finish code", 2, 10, "F", true, 0xCC},
        CellCase{"detailed finish", 3, 10, "4", true, 0}, CellCase{"technique", 2, 11, "まく差", false, 0},
        CellCase{"race time", 2, 12, "1:48.5", false, 0}, CellCase{"exhibition", 2, 13, "6.78 ③", false, 0},
        CellCase{"popularity", 2, 14, "2", false, 0}, CellCase{"tilt up", 2, 15, "+0.5", false, 0},
        CellCase{"tilt zero", 3, 15, " 0.0", false, 0},
        CellCase{"new propeller exchanged", 2, 16, "Y", true, 0xCC},
        CellCase{"own propeller", 3, 16, "〇", false, 0}, CellCase{"piston rings", 2, 17, "2", false, 0},
        CellCase{"no pistons", 3, 18, "", false, 0}, CellCase{"cylinder", 2, 19, "〇", false, 0}));

// Three meetings of two days each give six starts, and with the two heading rows eight grid rows.
// The middle group's text ends in a blank because a flex grid merges neighbouring cells of equal
// text, which would join meetings of one grade.
TEST_F(SenrekiGridTest, NeighbouringGroupsOfOneGradeStayApartAndBandsAlternate) {
  rows_.Racer(4012, u"江戸川花子"_s, {{u"性別コード"_s, 2}});
  const double days[] = {kMeetingA, kMeetingA + 10, kMeetingA + 20};
  for (int m = 0; m < 3; ++m) {
    rows_.Meeting(2001 + m, kJyo, days[m], 2, {{u"開催名"_s, QString(u"一般戦"_s + QString::number(m))}});
    for (int d = 0; d < 2; ++d) {
      Entrant(Race(days[m] + d, 1, {{u"Ｒグレードコード"_s, 5}}), 1, 4012, {{u"ＭＢ着順点"_s, 5}});
    }
  }
  Show(1);
  ASSERT_EQ(grd.Rows(), 8);
  EXPECT_EQ(grd.TextMatrix(2, 0), u"一般"_s);
  EXPECT_EQ(grd.TextMatrix(4, 0), u"一般 "_s);
  EXPECT_EQ(grd.TextMatrix(6, 0), u"一般"_s);
  EXPECT_EQ(Look(grd, 3, 14).back, 0xCCFFFFu);
  EXPECT_EQ(Look(grd, 4, 14).back, 0u);
  EXPECT_EQ(Look(grd, 7, 24).back, 0xCCFFFFu);

  // A racer's mark colours the racer's cells; mark 0 gives back the band.
  mbsenreki::UpdateMarkRacer(grd, links, 4012, 7);
  EXPECT_EQ(Look(grd, 2, 2).back, basData::GetMarkColor(7));
  EXPECT_EQ(Look(grd, 5, 2).back, basData::GetMarkColor(7));
  // Rows 2 and 5 lie in different bands, so clearing the mark has to find each row's own
  // background: coloured for row 2, none for row 5.
  mbsenreki::UpdateMarkRacer(grd, links, 4012, 0);
  EXPECT_EQ(Look(grd, 2, 2).back, 0xCCFFFFu);
  EXPECT_EQ(Look(grd, 5, 2).back, 0u);
}

// Races 1 and 2 share a meeting, so the new grade alone must open the second group, which also
// takes the other band. The next meeting then needs the trailing blank to stay apart from it.
TEST_F(SenrekiGridTest, AGradeChangeInsideAMeetingStartsANewGroup) {
  TheRaces();
  db().Execute(u"UPDATE Ｔレース SET Ｒグレードコード = 4 WHERE レースＩＤ = %1"_s.arg(race2));
  Show(1);
  EXPECT_EQ(grd.TextMatrix(2, 0), u"一般"_s);
  EXPECT_EQ(grd.TextMatrix(3, 0), u"ＧⅢ"_s);
  EXPECT_EQ(Look(grd, 3, 1).back, 0u);
  EXPECT_EQ(grd.TextMatrix(4, 0), u"ＧⅢ "_s);  // the next meeting, of the same grade
}

// A race whose row holds no 人気 shows the rank of the boat by the race's
// final 単勝 odds (equal odds sharing it); a row's own 人気 stays, and a race
// without stored 単勝 odds shows none.
TEST_F(SenrekiGridTest, RacesWithoutThePopularityShowTheRankOfTheWinOdds) {
  TheRaces();
  db().Execute(u"UPDATE Ｔ出走選手 SET 人気 = Null WHERE レースＩＤ IN (%1, %2)"_s.arg(race2).arg(race3));
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // In ascending order the odds are 1.2, 2.0, 3.0, then 5.5 twice, so boats 3 and 4 both rank
  // fourth, the 4 expected in row 3.
  testsupport::FillKind(t, odds::kTansho, {{1, 2.0}, {2, 1.2}, {3, 5.5}, {4, 5.5}, {5, 3.0}, {6, 40.0}}, 0);
  testsupport::StoreOdds(db(), race1, t, {odds::kTansho});
  testsupport::StoreOdds(db(), race2, t, {odds::kTansho});
  // Race 3 has odds stored, but of another kind than 単勝, so its cell stays empty.
  testsupport::StoreOdds(db(), race3, t, {odds::kSanrentan});
  Show(1);
  ASSERT_EQ(grd.Rows(), 5);
  EXPECT_EQ((QStringList{grd.TextMatrix(2, 14), grd.TextMatrix(3, 14), grd.TextMatrix(4, 14)}),
            (QStringList{u"2"_s, u"4"_s, QString()}));
}

TEST_F(SenrekiGridTest, LinksPointerAndTooltips) {
  TheRaces();
  db().Execute(u"UPDATE Ｔ出走選手 SET シリンダ = 1 WHERE レースＩＤ = %1"_s.arg(race1));
  Show(1);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].SenshuID, 4012);
  EXPECT_EQ(links[0].RaceID, race1);
  // The racer without a name gets id 0, which is why the name cell of row 4 is no link although
  // its race cells from column 3 to 14 still are.
  EXPECT_EQ(links[2].SenshuID, 0);
  EXPECT_TRUE(mbsenreki::IsLinkCell(links, 2, 2));
  EXPECT_FALSE(mbsenreki::IsLinkCell(links, 4, 2));
  EXPECT_TRUE(mbsenreki::IsLinkCell(links, 4, 3));
  EXPECT_TRUE(mbsenreki::IsLinkCell(links, 4, 14));
  EXPECT_FALSE(mbsenreki::IsLinkCell(links, 4, 15));
  EXPECT_FALSE(mbsenreki::IsLinkCell(links, 1, 5));

  EXPECT_EQ(mbsenreki::ToolTip(grd, 0, 16),
            u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], "
            u"[〇：選手持ちペラ交換]"_s);
  EXPECT_EQ(mbsenreki::ToolTip(grd, 1, 21), u"ギヤケース"_s);
  EXPECT_EQ(mbsenreki::ToolTip(grd, 2, 19), u"シリンダ"_s);
  // A part's tooltip depends on the cell having text: row 2 has a cylinder exchange, row 3 has
  // none.
  EXPECT_EQ(mbsenreki::ToolTip(grd, 3, 19), QString());  // nothing exchanged
  EXPECT_EQ(mbsenreki::ToolTip(grd, 0, 17), QString());
  EXPECT_EQ(mbsenreki::ToolTip(grd, 2, 15), QString());

  Show(2);
  // A boat's grid ends at column 15, so asking for the motor's propeller column must give an empty
  // text.
  EXPECT_EQ(mbsenreki::ToolTip(grd, 1, 16), QString());
}

}  // namespace
