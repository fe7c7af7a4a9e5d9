// The results window: the header and weather, the result rows, the
// payouts, the arrows and the web menu, the links, the notices, the
// export, and the loads that fail.

#include "results/frmSeiseki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <ostream>

#include "common/basData.h"
#include "common/basMenu.h"
#include "common/childform.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vbformat.h"
#include "results/seiseki_fixture.h"
#include "support/handsession.h"
#include "support/raised.h"
#include "support/storedodds.h"
#include "support/testpaths.h"
#include "support/testpredictor.h"

namespace testing_results {
namespace {

using vt::Variant;

// Adds the shorthands the tests below share. Cells, menu items and the export are reached by
// object name through the base fixture's lookups, so a control renamed in the form breaks the
// tests at run time, not at compile time.
class SeisekiWindow : public SeisekiWindowTest {
 protected:
  vt::PopupMenu& WebMenu() { return *Control<vt::PopupMenu>(u"pmuPopupWeb"_s); }
  // The menu is asked by position, so the key is turned into an index first.
  bool WebItemEnabled(const QString& key) { return WebMenu().Enabled(WebMenu().IndexOf(key)); }
  QString Cell(const QString& grid, int row, int col) { return Grid(grid).TextMatrix(row, col); }
  // Writes the export and hands back its raw bytes, undecoded, so that line ends and byte widths
  // can be checked. The type is part of the file name, so Saved(1) and Saved(2) leave two files,
  // while a second Saved(1) in the same test writes over the first.
  QByteArray Saved(int intSaveType) {
    const QString path = dir_.filePath(u"seiseki%1.txt"_s.arg(intSaveType));
    Window().SaveFile(path, intSaveType);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  // A new folder for each test, removed with its contents when the fixture goes.
  QTemporaryDir dir_;
};

TEST_F(SeisekiWindow, ShowsTheRaceUnderItsCaption) {
  // A date serial holds the day in its whole part and the time in its fraction: 15.5 / 24 of a day
  // is 15:30, which the deadline cell must show as "15時30分".
  const qint32 id = ResultRace(7, {{u"電話投票締切時刻"_s, Variant::Date(kSeisekiDay + 15.5 / 24)}});
  frmSeiseki::ShowForm(id);
  EXPECT_EQ(Window().windowTitle(), u"競走成績 : "_s + basFunction::FormatRaceID(id));
  EXPECT_EQ(host_.listed.value(u"frmSeiseki"_s), Window().windowTitle());
  EXPECT_FALSE(Window().SubWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Control<QLabel>(u"lblJyo"_s)->text(), u"平和島"_s);
  EXPECT_EQ(Control<QLabel>(u"lblRNumber"_s)->text(), u"7R"_s);
  EXPECT_EQ(Cell(u"grdRace"_s, 0, 3), u"15時30分"_s);
  // "予想" stands over "印" and "指数" as one cell.
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  // The two heading rows are 0 and 1, and the upper text is stored in both columns. Cells merge
  // only where neighbours hold equal texts, so columns 2 and 3 must agree in row 0 and differ in
  // row 1.
  EXPECT_EQ(g.TextMatrix(0, 2), u"予想"_s);
  EXPECT_EQ(g.TextMatrix(0, 3), u"予想"_s);
  EXPECT_EQ(g.TextMatrix(1, 2), u"印"_s);
  EXPECT_EQ(g.TextMatrix(1, 3), u"指数"_s);
  // Equal texts are not enough for one cell: the grid needs a merge mode other than never and the
  // flag of the row as well.
  EXPECT_NE(g.MergeCells(), vt::flexMergeNever);
  EXPECT_TRUE(g.MergeRow(0));
  // The prediction marks the strongest boat.
  EXPECT_EQ(g.TextMatrix(RowOf(1), 2), u"◎"_s);
  EXPECT_TRUE(messages_.isEmpty());
  // The load must take its wait cursor back; an override cursor left set would cover the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The results window marks the race by the predictor the one factory gives;
// another predictor put in force, the marks follow.
TEST_F(SeisekiWindow, MarksThePredictionOfThePredictorInForce) {
  const qint32 id = ResultRace(7);
  {
    // One figure per boat, the highest being the strongest. Here boat 6 with 10 gets "◎" and boat
    // 5 with 5 gets "○". The block ends this predictor's life before the second one is put in
    // force, while the window stays open with the old marks.
    predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
    frmSeiseki::ShowForm(id);
    EXPECT_EQ(Cell(u"grdSeiseki"_s, RowOf(6), 2), u"◎"_s);
    EXPECT_EQ(Cell(u"grdSeiseki"_s, RowOf(5), 2), u"○"_s);
  }
  // The order is turned round: boat 1 now has 10 and boat 2 has 5.
  predictortest::ScopedPredictor use({10, 5, 4, 3, 2, 1});
  // As the shell does: the session of what is now in force, handed on.
  testsupport::HandStoredSession();
  // ShowForm would not do here, since it leaves a race that is already shown untouched. The notice
  // has to reach the open window and make it write its marks anew.
  ChildNotices::RefreshPredictionWindows();
  EXPECT_EQ(Cell(u"grdSeiseki"_s, RowOf(1), 2), u"◎"_s);
  EXPECT_EQ(Cell(u"grdSeiseki"_s, RowOf(2), 2), u"○"_s);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(SeisekiWindow, TheSeventhColumnNamesTheBranchFromApril2014) {
  // The last day of the old heading, then the first day of the new one. The text is checked in
  // both heading rows because column 7 carries it in each.
  frmSeiseki::ShowForm(ResultRace(7, {}, {}, vt::ToSerial(2014, 3, 31)));
  EXPECT_EQ(Cell(u"grdSeiseki"_s, 0, 7), u"住所"_s);
  EXPECT_EQ(Cell(u"grdSeiseki"_s, 1, 7), u"住所"_s);
  // The second race is at another venue as well, which keeps its meeting apart from that of the
  // race a day earlier.
  frmSeiseki::ShowForm(ResultRace(7, {}, {}, vt::ToSerial(2014, 4, 1), kSeisekiJyo + 1));
  EXPECT_EQ(Cell(u"grdSeiseki"_s, 0, 7), u"支部"_s);
  EXPECT_EQ(Cell(u"grdSeiseki"_s, 1, 7), u"支部"_s);
}

// One cell of boat 1's result row.
struct RowCellCase {
  // What PrintTo writes when a case fails.
  const char* name;
  // Fields that replace or add to those the fixture gives boat 1's entrant row; left empty, the
  // row stays as the fixture makes it.
  Fields boat1;
  int col;
  QString text;
  // Colours are OLE values, blue in the high byte and red in the low one, so 0x0000CC is a red.
  // The default 0 expects a cell that has been given no special colour.
  vt::OleColor fore = 0;
  vt::OleColor back = 0;
  int otherRace = 0;  // boat 1's racer also rides this race number of the day
  int motorMark = 0;  // boat 1's motor carries this mark
};
// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RowCellCase& c, std::ostream* os) { *os << c.name; }

class SeisekiRowCell : public SeisekiWindow, public testing::WithParamInterface<RowCellCase> {};

TEST_P(SeisekiRowCell, ShowsWhatTheEntrantRowHolds) {
  const RowCellCase& c = GetParam();
  // The braces fill only the first of the six entrants' field lists; boats 2 to 6 get empty ones.
  const qint32 id = ResultRace(7, {}, {c.boat1});
  if (c.otherRace != 0) {
    const qint32 other = rows_.Race(kSeisekiDay, kSeisekiJyo, c.otherRace);
    // 4001 is the racer whom the fixture puts in boat 1 of race 7. Here he rides boat 3, so the
    // link between the two races has to be found by racer and not by boat.
    rows_.Entrant(other, 3, 4001);
  }
  // Kind 1 is a motor and 11 the number of boat 1's motor. The mark is stored before the window
  // opens, because the colour is taken from storage during the load.
  if (c.motorMark != 0) MarkMB(1, 11, c.motorMark);
  frmSeiseki::ShowForm(id);
  // A failed load closes the window, so the test stops here with the reported text before it
  // touches the grid.
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  // Text, CellForeColor and CellBackColor all speak of the current cell, so the cell is selected
  // first.
  g.Select(RowOf(1), c.col);
  EXPECT_EQ(g.Text(), c.text);
  EXPECT_EQ(g.CellForeColor(), c.fore);
  EXPECT_EQ(g.CellBackColor(), c.back);
}

// Stored figures are whole numbers in small units. A start of -5 is five hundredths too early and
// reads "F.05"; 678 reads "6.78"; a race time of 1085 tenths is 108.5 seconds and reads "1:48.5".
// Race 5 is padded to " 5R" so that it lines up with "12R". In the second case the text comes from
// the detail code 12, while the colour still follows the finish code 14, hence no red.
INSTANTIATE_TEST_SUITE_P(
    Cells, SeisekiRowCell,
    testing::Values(
        RowCellCase{"flying start finish in red", {{u"着順"_s, 13}}, 0, u"F"_s, 0x0000CC},
        RowCellCase{
            "finish detail wins, colour of the finish", {{u"着順"_s, 14}, {u"着順詳細"_s, 12}}, 0, u"L"_s},
        RowCellCase{"flying start timing", {{u"Ｓタイミング"_s, -5}}, 14, u"F.05   "_s},
        RowCellCase{"start timing with rank", {{u"Ｓタイミング"_s, 15}, {u"Ｓ順位"_s, 3}}, 14, u" .15 ③"_s},
        RowCellCase{
            "exhibition time with rank", {{u"展示タイム"_s, 678}, {u"展示タイム順位"_s, 1}}, 11, u"6.78 ①"_s},
        RowCellCase{"race time", {{u"レースタイム"_s, 1085}}, 15, u"1:48.5"_s},
        RowCellCase{"other race 5", {}, 17, u" 5R"_s, 0, 0, 5},
        RowCellCase{"other race 12", {}, 17, u"12R"_s, 0, 0, 12},
        RowCellCase{"no other race", {}, 17, QString()},
        RowCellCase{"marked motor", {}, 9, u" 11"_s, 0, 0xFF66FF, 0, 3}));

TEST_F(SeisekiWindow, ARacerWithoutHisRowShowsOnlyTheNumber) {
  // The number has no row among the racers, so the name and the cells drawn from that row have no
  // source. The number itself comes from the entrant row.
  const qint32 id = ResultRace(7, {}, {Fields{{u"登録番号"_s, 4999}}});
  // Name links stay dead while no racer window is registered. An empty opener is registered so
  // that the default pointer below can come only from the missing racer.
  ViewOpeners::Register(ViewOpeners::kRacerData, [](const ViewOpeners::OpenArgs&) {});
  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty());
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  const int r = RowOf(1);
  EXPECT_EQ(g.TextMatrix(r, 4), QString());
  EXPECT_EQ(g.TextMatrix(r, 6), QString());
  EXPECT_EQ(g.TextMatrix(r, 5), u"4999"_s);
  // SenshuID 0: no link over the name.
  QTest::mouseMove(g.viewport(), g.CellRect(r, 4).center() - g.viewport()->pos());
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
}

// A racer whose sex is not known yet: his row is written, his name in the
// colour of the men; a woman's keeps hers.
TEST_F(SeisekiWindow, ARacerOfUnknownSexIsWrittenAsAMan) {
  const qint32 id = ResultRace(7);
  // Changed after ResultRace, which writes the racers, and before ShowForm, which reads them.
  db().Execute(u"UPDATE Ｔ選手情報 SET 性別コード = Null WHERE 登録番号 = 4001"_s);
  db().Execute(u"UPDATE Ｔ選手情報 SET 性別コード = 2 WHERE 登録番号 = 4002"_s);
  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  g.Select(RowOf(1), 4);
  EXPECT_EQ(g.Text(), u"選手1"_s);
  // As an OLE colour this is a dark blue, the red byte being 0.
  EXPECT_EQ(g.CellForeColor(), 0x660000u);
  // Cells to the right of the name are checked too: a null that stopped the writing at the name
  // would leave them empty.
  EXPECT_EQ(g.TextMatrix(RowOf(1), 5), u"4001"_s);
  EXPECT_EQ(g.TextMatrix(RowOf(1), 9), u" 11"_s);
  g.Select(RowOf(2), 4);
  EXPECT_EQ(g.CellForeColor(), 0x0000CCu);
}

TEST_F(SeisekiWindow, TheWeatherLine) {
  // Extra meeting fields have to be in the list before ResultRace runs, since that call stores the
  // meeting with them.
  meetingMore_.push_back({u"女子限定"_s, true});
  frmSeiseki::ShowForm(ResultRace(7, {{u"天候コード"_s, 1},
                                      {u"風向コード"_s, 0},
                                      {u"風位コード"_s, 25},
                                      {u"風速"_s, 3},
                                      {u"波高"_s, 0},
                                      {u"気温"_s, 253},
                                      {u"水温"_s, 180}}));
  vt::FlexGrid& w = Grid(u"grdCondition"_s);
  EXPECT_EQ(w.TextMatrix(0, 0), u"天候"_s);
  EXPECT_EQ(w.TextMatrix(0, 3), u" (北西)"_s);
  // The figures are written with their units. Temperatures are stored in tenths of a degree, so
  // 253 gives 25.3 and 180 gives 18.0. A wave height of 0 is a real reading and shows "0㎝", unlike
  // a null, which leaves the cell empty.
  EXPECT_EQ(w.TextMatrix(0, 5), u"3m"_s);
  EXPECT_EQ(w.TextMatrix(0, 7), u"0㎝"_s);
  EXPECT_EQ(w.TextMatrix(0, 9), u"25.3℃"_s);
  EXPECT_EQ(w.TextMatrix(0, 11), u"18.0℃"_s);
  vt::FlexGrid& k = Grid(u"grdKaisai"_s);
  k.Select(0, 0);
  // A meeting for women only has its name in red.
  EXPECT_EQ(k.CellForeColor(), 0x0000CCu);
}

TEST_F(SeisekiWindow, NullFiguresLeaveTheirCellsEmpty) {
  // These columns may be null in the database. A null must neither stop the load nor turn into a 0
  // with a unit, which would read as a measurement.
  frmSeiseki::ShowForm(ResultRace(7, {{u"距離"_s, vt::null},
                                      {u"風速"_s, vt::null},
                                      {u"波高"_s, vt::null},
                                      {u"気温"_s, vt::null},
                                      {u"水温"_s, vt::null}}));
  ASSERT_TRUE(messages_.isEmpty());
  EXPECT_EQ(Cell(u"grdRace"_s, 0, 2), QString());
  // The odd columns hold the values of wind speed, wave height, air and water temperature, in that
  // order.
  for (int c : {5, 7, 9, 11}) EXPECT_EQ(Cell(u"grdCondition"_s, 0, c), QString()) << c;
}

// A race known from its results alone has no betting deadline.
TEST_F(SeisekiWindow, ARaceWithoutItsDeadlineLeavesItEmpty) {
  frmSeiseki::ShowForm(ResultRace(7, {{u"電話投票締切時刻"_s, vt::null}}));
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  // No message alone would not prove it: the window must also still be open.
  ASSERT_NE(frmSeiseki::Instance(), nullptr);
  EXPECT_EQ(Cell(u"grdRace"_s, 0, 3), QString());
}

TEST_F(SeisekiWindow, ARaceWithoutEntrantsShowsItsHeaderAndPayouts) {
  // Built from rows_.Race and not from ResultRace, which would add six entrants. All the fields
  // the header, the weather and the payouts need are therefore given by hand.
  const qint32 id = rows_.Race(kSeisekiDay, kSeisekiJyo, 7,
                               {{u"競走成績"_s, true},
                                {u"Ｒグレードコード"_s, 5},
                                {u"競走種別コード"_s, 0},
                                {u"Ｓ展示入力"_s, false},
                                {u"進入固定"_s, false},
                                {u"二連単発売"_s, 1},
                                {u"二連複発売"_s, 1},
                                {u"拡連複発売"_s, 1},
                                {u"三連単発売"_s, 1},
                                {u"三連複発売"_s, 1},
                                {u"単勝発売"_s, 1},
                                {u"複勝発売"_s, 1},
                                {u"天候コード"_s, 1},
                                {u"風位コード"_s, 2},
                                {u"電話投票締切時刻"_s, Variant::Date(kSeisekiDay + 0.5)}});
  // rows_.Race stores no meeting, so its row is added separately.
  Meeting(1001, kSeisekiJyo, kSeisekiDay, {{u"女子限定"_s, false}, {u"グレードコード"_s, 5}});
  frmSeiseki::ShowForm(id);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  ASSERT_NE(frmSeiseki::Instance(), nullptr);
  EXPECT_EQ(Cell(u"grdCondition"_s, 0, 3), u" (北)"_s);
  // Rows 2 to 7 are the six boats' places under the two heading rows. They stay in the grid with
  // no boat number.
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(Cell(u"grdSeiseki"_s, r, 1), QString());
  vt::FlexGrid& h = Grid(u"grdHaito"_s);
  EXPECT_EQ(h.Rows(), 12);  // the heading row and eleven
  // All of them shown at the window's default size, none left to scroll to.
  EXPECT_LE(h.CellRect(h.Rows() - 1, 0).bottom(), h.viewport()->height());
  // The grid's lower edge is mapped into the window's coordinates, because the grid need not be a
  // direct child of the window.
  EXPECT_LE(h.mapTo(frmSeiseki::Instance(), QPoint(0, h.height())).y(), frmSeiseki::Instance()->height());
}

TEST_F(SeisekiWindow, PayoutsOfTheRace) {
  // The list goes by boat, so the third and the sixth entries give boats 3 and 6 the finish codes
  // 13 and 16. Both codes lead to a refund, which the last row of the grid must show.
  const qint32 id = ResultRace(7, {}, {Fields{}, {}, {{u"着順"_s, 13}}, {}, {}, {{u"着順"_s, 16}}});
  // The arguments are the race, the bet type, the line within that type, the combination, the
  // amount for 100 yen and the popularity. Type 31 is ３連単 and type 2 is 複勝.
  Payout(id, 31, 1, 124, 4560, 4);
  Payout(id, 31, 3, 125, 1230, 9);  // a third line after a dead heat
  Payout(id, 2, 1, 1, 110);
  Payout(id, 2, 2, 2, 150);
  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& h = Grid(u"grdHaito"_s);
  // Under the heading row ３連単 takes two rows: 1 + 11 + 1.
  ASSERT_EQ(h.Rows(), 13);
  EXPECT_EQ(h.TextMatrix(1, 0), u"３連単"_s);
  // The combination is spread over three cells, one boat number in each, so they are joined again
  // for the check.
  EXPECT_EQ(h.TextMatrix(1, 2) + h.TextMatrix(1, 3) + h.TextMatrix(1, 4), u"124"_s);
  EXPECT_EQ(h.TextMatrix(1, 5), u"4,560円"_s);
  EXPECT_EQ(h.TextMatrix(1, 9), u"(4)"_s);
  EXPECT_EQ(h.TextMatrix(2, 0), u"３連単"_s);
  EXPECT_EQ(h.TextMatrix(2, 5), u"1,230円"_s);
  // The extra line pushes the types below it down by one: ３連複 would otherwise be in row 2.
  EXPECT_EQ(h.TextMatrix(3, 0), u"３連複"_s);
  // The refunds: boats 3 and 6 in the order of the entrant rows.
  EXPECT_EQ(h.TextMatrix(12, 0), u"返還"_s);
  EXPECT_EQ(h.TextMatrix(12, 2), u"3"_s);
  EXPECT_EQ(h.TextMatrix(12, 3), u"6"_s);
  h.Select(12, 3);
  // A refunded boat's cell is painted in the colour of that boat, not of its position in the list.
  EXPECT_EQ(h.CellBackColor(), basData::GetTeibanColor(6));
}

TEST_F(SeisekiWindow, PayoutsShowTheirFinalOddsAndPopularityWhereStored) {
  const qint32 id = ResultRace(7);
  // The last argument is the popularity stored with the payout. It differs from the rank the odds
  // give, 4 against 2 here, so columns 11 and 12 cannot pass by copying it.
  Payout(id, 31, 1, 123, 4560, 4);
  Payout(id, 23, 1, 12, 150, 1);
  Payout(id, 23, 2, 13, 400, 5);
  Payout(id, 23, 3, 23, 890, 12);
  Payout(id, 1, 1, 1, 160);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // Combinations not named get 999.9. Only 213 at 3.2 is below 123 at 45.6, so 123 is second in
  // popularity.
  testsupport::FillKind(t, odds::kSanrentan, {{123, 45.6}, {213, 3.2}}, 999.9);
  // Two odds per combination, the lower and the upper. Six boats make 15 pairs: 12 starts at 1.5
  // and is first, the thirteen unnamed pairs stand at 100.0, and 13 at 888.8 comes after all of
  // them as number 15.
  testsupport::FillKind(t, odds::kKakurenfuku, {{12, 1.5, 2.1}, {13, 888.8, 999.9}}, 100.0);
  // Only the kinds listed are stored, although the table in memory has room for the others.
  testsupport::StoreOdds(db(), id, t, {odds::kSanrentan, odds::kKakurenfuku});
  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& h = Grid(u"grdHaito"_s);
  // Under the heading 締切時オッズ.
  EXPECT_EQ(h.TextMatrix(0, 11), u"締切時オッズ"_s);
  EXPECT_EQ(h.TextMatrix(0, 12), u"締切時オッズ"_s);
  EXPECT_EQ(h.FixedRows(), 1);
  EXPECT_EQ(h.TextMatrix(1, 11), u"45.6倍"_s);
  EXPECT_EQ(h.TextMatrix(1, 12), u"2人気"_s);
  // With one ３連単 line and no dead heat, rows 5 to 7 belong to 拡連複 and row 8 to 単勝.
  EXPECT_EQ(h.TextMatrix(5, 11), u"1.5-2.1倍"_s);
  EXPECT_EQ(h.TextMatrix(5, 12), u"1人気"_s);
  EXPECT_EQ(h.TextMatrix(6, 11), u"888.8-999.9倍"_s);
  EXPECT_EQ(h.TextMatrix(6, 12), u"15人気"_s);
  // 単勝 is not stored.
  EXPECT_EQ(h.TextMatrix(8, 0), u"単勝"_s);
  EXPECT_EQ(h.TextMatrix(8, 5), u"160円"_s);
  // The payout is still shown; only the odds cell stays empty when its kind has not been stored.
  EXPECT_EQ(h.TextMatrix(8, 11), QString());

  // The widest texts fit their columns in the grid's font, and the grid
  // fits the window.
  const QFontMetrics fm(h.font());
  // Column widths are kept in twips and text is measured in pixels, so the width is converted. The
  // 8 pixels leave room beside the text.
  EXPECT_LE(fm.horizontalAdvance(u"888.8-999.9倍"_s) + 8, vt::TwipsToPixels(h.ColWidth(11)));
  // 120 is the highest rank there can be: three of six boats in order make 6 x 5 x 4 combinations.
  EXPECT_LE(fm.horizontalAdvance(u"120人気"_s) + 8, vt::TwipsToPixels(h.ColWidth(12)));
  EXPECT_LE(h.geometry().right(), Window().width());

  // The export carries them after the hit mark.
  const QString text = vt::cp932::Decode(Saved(1));
  EXPECT_TRUE(text.contains(u"45.6倍   2人気"_s)) << text.toStdString();
}

// An entrant whose row holds no 人気 shows the rank of its boat's final
// 単勝 odds: equal odds share a rank, a scratched boat has none; a row's own
// 人気 stays. A race without stored 単勝 odds leaves the column as it was.
TEST_F(SeisekiWindow, EntrantsWithoutTheirPopularityShowTheRankOfTheirWinOdds) {
  std::array<Fields, 6> more;
  // Index 2 is boat 3. By its odds of 3.0 it would be second, so the 5 can come only from its own
  // row.
  more[2] = {{u"人気"_s, 5}};
  const qint32 id = ResultRace(7, {}, more);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // From the lowest odds up: boat 2 at 1.8 is first, boat 3 at 3.0 second, boats 1 and 4 at 4.0
  // share third, and boat 6 at 12.0 is fifth because four boats stand before it. The 0 of boat 5
  // means that it has no odds and gets no rank.
  testsupport::FillKind(t, odds::kTansho, {{1, 4.0}, {2, 1.8}, {3, 3.0}, {4, 4.0}, {5, 0}, {6, 12.0}}, 0);
  testsupport::StoreOdds(db(), id, t, {odds::kTansho, odds::kSanrentan});
  const qint32 other = ResultRace(8, {}, more);
  // This race does have stored odds, but of another kind, so the test shows that the rank depends
  // on the 単勝 table and not on odds of whatever kind.
  testsupport::StoreOdds(db(), other, t, {odds::kSanrentan});

  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  // Joins boat number and popularity row by row. The grid is looked up at the time of the call, so
  // the same function serves the second race too.
  const auto ninki = [this] {
    QStringList cells;
    for (int r = 2; r <= 7; ++r) cells << Cell(u"grdSeiseki"_s, r, 1) + u':' + Cell(u"grdSeiseki"_s, r, 16);
    return cells;
  };
  EXPECT_EQ(ninki(), (QStringList{u"1:3"_s, u"2:1"_s, u"3:5"_s, u"4:3"_s, u"5:"_s, u"6:5"_s}));

  frmSeiseki::ShowForm(other);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(ninki(), (QStringList{u"1:"_s, u"2:"_s, u"3:5"_s, u"4:"_s, u"5:"_s, u"6:"_s}));
}

TEST_F(SeisekiWindow, ArrowsStepToNeighboursWithResults) {
  const qint32 first = ResultRace(1);
  const qint32 second = ResultRace(2);
  // The race exists but is flagged as having no results, so the arrows must go by the flag and not
  // by the mere presence of a row.
  ResultRace(3, {{u"競走成績"_s, false}});
  frmSeiseki::ShowForm(second);
  EXPECT_TRUE(Button(u"cmdPrevios"_s)->isEnabled());
  // Race 3 has no results yet.
  EXPECT_FALSE(Button(u"cmdNext"_s)->isEnabled());
  // The button is given the focus because the step disables it: race 1 has no race before it. A
  // disabled button cannot keep the focus, and the window must pass it to the other arrow.
  Button(u"cmdPrevios"_s)->setFocus();
  Button(u"cmdPrevios"_s)->click();
  EXPECT_EQ(Window().CurrentRaceID(), first);
  EXPECT_FALSE(Button(u"cmdPrevios"_s)->isEnabled());
  EXPECT_TRUE(Button(u"cmdNext"_s)->isEnabled());
  // The window's own focusWidget is asked, which answers even while the window is not the active
  // one.
  EXPECT_EQ(Window().focusWidget(), Button(u"cmdNext"_s));
}

// The web items for the race day.
struct WebDayCase {
  const char* name;
  double day;
  // Whether the five pages listed first in the test should be on, and below it whether the odds
  // page should be.
  bool site;
  bool odds;
};
void PrintTo(const WebDayCase& c, std::ostream* os) { *os << c.name; }

class SeisekiWebDay : public SeisekiWindow, public testing::WithParamInterface<WebDayCase> {};

TEST_P(SeisekiWebDay, OfficialPagesExistFromTheirFirstDays) {
  const WebDayCase& c = GetParam();
  // The point list also depends on the grade. A grade that has one is set, so that the day alone
  // decides here.
  meetingMore_.push_back({u"グレードコード"_s, 1});
  frmSeiseki::ShowForm(ResultRace(7, {}, {}, c.day));
  for (const QString& key :
       {u"WebShusohyo"_s, u"WebSeiseki"_s, u"WebChokuzen"_s, u"WebHaito"_s, u"WebTokuten"_s}) {
    EXPECT_EQ(WebItemEnabled(key), c.site) << key.toStdString();
  }
  EXPECT_EQ(WebItemEnabled(u"WebOdds"_s), c.odds);
  // These three do not depend on the day of the race.
  for (const QString& key : {u"WebHP"_s, u"WebLive"_s, u"WebCAST"_s}) {
    EXPECT_TRUE(WebItemEnabled(key)) << key.toStdString();
  }
}

// Two pairs of neighbouring days, each the last day without a page and the first day with it, so a
// limit that is off by one fails.
INSTANTIATE_TEST_SUITE_P(Days, SeisekiWebDay,
                         testing::Values(WebDayCase{"2003-07-21", vt::ToSerial(2003, 7, 21), false, false},
                                         WebDayCase{"2003-07-22", vt::ToSerial(2003, 7, 22), true, false},
                                         WebDayCase{"2017-03-07", vt::ToSerial(2017, 3, 7), true, false},
                                         WebDayCase{"2017-03-08", vt::ToSerial(2017, 3, 8), true, true}));

TEST_F(SeisekiWindow, TheResultPageWaitsForTheDeadlineAndThePointListForTheGrade) {
  // The clock is replaced so that the test does not depend on the time of the run: noon on the
  // race day, three hours before the deadline of 15:00.
  vt::SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(12, 0)); });
  meetingMore_.push_back({u"グレードコード"_s, 4});
  frmSeiseki::ShowForm(ResultRace(7, {{u"電話投票締切時刻"_s, Variant::Date(kSeisekiDay + 15.0 / 24)}}));
  EXPECT_FALSE(WebItemEnabled(u"WebSeiseki"_s));
  EXPECT_FALSE(WebItemEnabled(u"WebTokuten"_s));
  // The payout list covers the whole day and does not wait for this race's deadline.
  EXPECT_TRUE(WebItemEnabled(u"WebHaito"_s));
  vt::SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(15, 1)); });
  // The items are set when a race is loaded. Moving the clock on to 15:01 changes nothing by
  // itself, and ShowForm would skip the race already shown.
  Window().ShowRefresh();
  EXPECT_TRUE(WebItemEnabled(u"WebSeiseki"_s));
}

TEST_F(SeisekiWindow, WebItemsOpenTheirPages) {
  frmSeiseki::ShowForm(ResultRace(7));
  for (const QString& key : {u"WebSeiseki"_s, u"WebHaito"_s, u"WebHP"_s, u"WebCAST"_s}) {
    // The action is triggered directly, without popping up the menu, which would wait for the
    // user.
    WebMenu().Action(WebMenu().IndexOf(key))->trigger();
  }
  ASSERT_EQ(opened_.size(), 4) << opened_.join(u' ').toStdString();
  const QString site = basMenu::GetSiteAddress(basMenu::kSiteOfficial);
  // The pages open in the order they were triggered. The venue is padded to two digits, 4 becoming
  // "04", and the day is written without separators.
  EXPECT_EQ(opened_[0], site + u"/owpc/pc/race/raceresult?rno=7&jcd=04&hd=20240503"_s);
  EXPECT_EQ(opened_[1], site + u"/owpc/pc/race/resultlist?jcd=04&hd=20240503"_s);
  EXPECT_EQ(opened_[2], basMenu::GetLinkUrl(u"LinkHP04"_s));
  EXPECT_EQ(opened_[3], basMenu::GetSiteAddress(basMenu::kSiteCast) + u"/?jo=04"_s);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SeisekiWindow, TheOtherRaceLinkOpensThisWindowOnIt) {
  const qint32 id = ResultRace(7);
  // The fixture gives both races the same racers, so race 9 is the other race of the day for boat
  // 2's racer, and column 17 links to it.
  const qint32 other = ResultRace(9);
  frmSeiseki::ShowForm(id);
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  const QPoint cell = g.CellRect(RowOf(2), 17).center() - g.viewport()->pos();
  // Without a move over it first, a click does nothing.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(Window().CurrentRaceID(), id);
  QTest::mouseMove(g.viewport(), cell);
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell);
  // The same window changes to the other race; no second one is opened.
  EXPECT_EQ(Window().CurrentRaceID(), other);
}

TEST_F(SeisekiWindow, TheRacerAndMotorLinksWaitForTheirWindows) {
  frmSeiseki::ShowForm(ResultRace(7));
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  const QPoint name = g.CellRect(RowOf(1), 4).center() - g.viewport()->pos();
  const QPoint motor = g.CellRect(RowOf(1), 9).center() - g.viewport()->pos();
  // No opener is registered at this point, so the pointer must not promise a link that leads
  // nowhere.
  QTest::mouseMove(g.viewport(), name);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  QTest::mouseMove(g.viewport(), motor);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);

  QStringList calls;
  ViewOpeners::Register(ViewOpeners::kRacerData, [&](const ViewOpeners::OpenArgs& a) {
    // The openers only write down what they are given, so the arguments can be compared as text.
    calls << u"racer %1 %2 %3"_s.arg(a.intSenshuID)
                 .arg(vt::FormatDate(a.datKikanFrom.value(), u"yyyymmdd"_s))
                 .arg(vt::FormatDate(a.datKikanTo.value(), u"yyyymmdd"_s));
  });
  ViewOpeners::Register(ViewOpeners::kMotorBoatData, [&](const ViewOpeners::OpenArgs& a) {
    calls << u"mb %1 %2 %3 %4"_s.arg(a.intMotorBoat)
                 .arg(a.intJyo)
                 .arg(a.intNumber)
                 .arg(vt::FormatDate(a.datKikanTo.value(), u"yyyymmdd"_s));
  });
  // One pixel aside of the first target, still in the same cell, so that the pointer really moves.
  // The window must look again at what is registered now and not remember its earlier answer.
  QTest::mouseMove(g.viewport(), name + QPoint(1, 0));
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, name + QPoint(1, 0));
  QTest::mouseMove(g.viewport(), motor + QPoint(1, 0));
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, motor + QPoint(1, 0));
  ASSERT_EQ(calls.size(), 2);
  // The meeting starts on the race day: the racer's data up to the day
  // before he joined it (開催参加日 as the sample has it).
  EXPECT_TRUE(calls[0].startsWith(u"racer 4001 "_s)) << calls[0].toStdString();
  // Kind 1 is the motor, then venue 4 and number 11. The period ends on 2 May, the day before the
  // race, so the race's own result is not counted in.
  EXPECT_EQ(calls[1], u"mb 1 4 11 20240502"_s);
}

TEST_F(SeisekiWindow, NoticesTouchOnlyTheirCell) {
  frmSeiseki::ShowForm(ResultRace(7));
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  const int r = RowOf(1);
  // Motor and boat numbers are used again after a change of equipment. A notice therefore names
  // the day its use period began, and the window compares that day as well as venue and number.
  const double motorChange = basFunction::GetMBChangeDate(kSeisekiJyo, 1, kSeisekiDay);
  const double boatChange = basFunction::GetMBChangeDate(kSeisekiJyo, 2, kSeisekiDay);
  // The back colour is read from the current cell, so the cell is selected first.
  const auto back = [&g](int row, int col) {
    g.Select(row, col);
    return g.CellBackColor();
  };
  // Another venue, another use period: nothing.
  Window().UpdateMarkMB(1, kSeisekiJyo + 1, 11, motorChange, 3);
  Window().UpdateMarkMB(1, kSeisekiJyo, 11, motorChange - 1, 3);
  EXPECT_EQ(back(r, 9), 0u);
  // A boat (code 2) with the number of boat 1's motor... and its own boat.
  Window().UpdateMarkMB(2, kSeisekiJyo, 41, boatChange, 3);
  EXPECT_EQ(back(r, 9), 0u);
  EXPECT_EQ(back(r, 10), basData::GetMarkColor(3));
  Window().UpdateMarkRacer(4001, 2);
  EXPECT_EQ(back(r, 4), basData::GetMarkColor(2));
  Window().UpdateMemoRacer(4001, u"memo"_s);
  g.Select(r, 4);
  // A memo is shown as a picture in the name cell, and an empty text takes the picture away again.
  EXPECT_FALSE(g.CellPicture().isNull());
  Window().UpdateMemoRacer(4001, QString());
  g.Select(r, 4);
  EXPECT_TRUE(g.CellPicture().isNull());
}

TEST_F(SeisekiWindow, ShowFormOfTheShownRaceKeepsItAndShowRefreshLoadsAgain) {
  const qint32 id = ResultRace(7);
  frmSeiseki::ShowForm(id);
  vt::FlexGrid& g = Grid(u"grdSeiseki"_s);
  // A text that no load would write, put into the grid alone. It survives as long as the race is
  // not read again, so it tells a kept window from a reloaded one.
  g.SetTextMatrix(RowOf(1), 16, u"x"_s);
  frmSeiseki::ShowForm(id);
  EXPECT_EQ(g.TextMatrix(RowOf(1), 16), u"x"_s);
  Window().ShowRefresh();
  EXPECT_NE(g.TextMatrix(RowOf(1), 16), u"x"_s);
}

TEST_F(SeisekiWindow, AFailedLoadIsReportedAndClosesTheWindow) {
  const qint32 good = ResultRace(7);
  frmSeiseki::ShowForm(good);
  // The race number forms the last digits of the ID, so one more is race 8 of the same day, which
  // has not been stored.
  frmSeiseki::ShowForm(good + 1);  // no such race
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(frmSeiseki::Instance(), nullptr);
  // The wait cursor must be taken back on the failing path too.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The closed window is deleted later by a posted event, and no event loop runs here to deliver
  // it. Without this call the old object would still exist when the next window opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A null first day of the meeting.
  meetingMore_.push_back({u"初日"_s, vt::null});
  // Ten days later, so the null goes into a new meeting and the one of the good race stays usable
  // for the last step.
  frmSeiseki::ShowForm(ResultRace(7, {}, {}, kSeisekiDay + 10));
  EXPECT_EQ(messages_.size(), 2);
  EXPECT_EQ(frmSeiseki::Instance(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // After two failures a good race must open in a new window as if nothing had happened.
  frmSeiseki::ShowForm(good);
  EXPECT_EQ(Window().CurrentRaceID(), good);
}

TEST_F(SeisekiWindow, TheStartPicture) {
  meetingMore_.push_back({u"Ｓ展示ルール"_s, 2});
  // Boats are listed by number but drawn by course: boat 3 is in course 5, boat 5 in course 3 and
  // boat 6 in course 4. Boat 4 has neither course nor start.
  const qint32 id = ResultRace(
      7, {{u"Ｓ展示入力"_s, true}},
      {Fields{{u"進入コース"_s, 1}, {u"Ｓタイミング"_s, 0}, {u"決まり手コード"_s, 1}, {u"予想進入位置"_s, 1}},
       {{u"進入コース"_s, 2}, {u"Ｓタイミング"_s, 21}, {u"予想進入位置"_s, 2}},
       {{u"進入コース"_s, 5}, {u"Ｓタイミング"_s, -3}},
       {{u"進入コース"_s, vt::null}, {u"Ｓタイミング"_s, vt::null}},
       {{u"進入コース"_s, 3}, {u"Ｓタイミング"_s, 12}},
       {{u"進入コース"_s, 4}, {u"Ｓタイミング"_s, 105}}});
  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  auto& pic = *Control<vt::PictureBox>(u"picCourse"_s);
  const int w = pic.ScaleWidth();
  const auto boat = [this](int b) { return Control<vt::ImageBox>(u"imgTeiban%1"_s.arg(b)); };
  // Positions are in twips, 15 to the pixel. The line lies 95 pixels from the right edge, and 480
  // below is the width of a boat picture, 32 pixels.
  const int startLine = w - 1425;
  // Course 1, 0.00: the right edge on the start line in the top row.
  EXPECT_EQ(boat(1)->Left() + 480, startLine);
  // Rows are 420 twips apart, so course 1 is at 420, course 2 at 840 and course 5 at 2100.
  EXPECT_EQ(boat(1)->Top(), 420);
  EXPECT_TRUE(boat(1)->isVisibleTo(&pic));
  // Course 2, 0.21: 46.2 pixels further left.
  EXPECT_DOUBLE_EQ((startLine - (boat(2)->Left() + 480)) / 15.0, 46.2);
  EXPECT_EQ(boat(2)->Top(), 840);
  // Course 5, -0.03: 6.6 pixels right of the line.
  EXPECT_DOUBLE_EQ((boat(3)->Left() + 480 - startLine) / 15.0, 6.6);
  // The absent boat is not drawn.
  EXPECT_FALSE(boat(4)->isVisibleTo(&pic));

  QStringList texts;
  for (const vt::PictureBox::Drawn& d : pic.Drawing()) {
    if (d.kind != vt::PictureBox::Drawn::Kind::Text) continue;
    // Each drawn text is noted with its height and weight. Texts sit 15 twips below the top of
    // their row, so 435 is course 1, 855 course 2, 1695 course 4 and 2115 course 5.
    texts << u"%1@%2%3"_s.arg(d.text).arg(d.y).arg(d.bold ? u" bold"_s : QString());
  }
  EXPECT_TRUE(texts.contains(u" .00@435 bold"_s)) << texts.join(u", "_s).toStdString();
  EXPECT_TRUE(texts.contains(u"逃げ@435"_s));
  EXPECT_TRUE(texts.contains(u"S@435 bold"_s));
  EXPECT_TRUE(texts.contains(u" .21@855 bold"_s));
  EXPECT_TRUE(texts.contains(u"D@855 bold"_s));
  EXPECT_TRUE(texts.contains(u"F.03@2115 bold"_s));
  EXPECT_TRUE(texts.contains(u" 1.05@1695 bold"_s));
  // The winning technique stands beside the winner alone.
  EXPECT_EQ(texts.filter(u"逃げ"_s).size(), 1);
}

TEST_F(SeisekiWindow, ExportsTheWindowAsShiftJisText) {
  const qint32 id =
      ResultRace(7,
                 {{u"天候コード"_s, 1},
                  {u"風向コード"_s, 1},
                  {u"風位コード"_s, 25},
                  {u"風速"_s, 3},
                  {u"波高"_s, 5},
                  {u"気温"_s, 253},
                  {u"水温"_s, 180},
                  {u"電話投票締切時刻"_s, Variant::Date(kSeisekiDay + 15.5 / 24)},
                  {u"三連複発売"_s, 4}},
                 {Fields{{u"進入コース"_s, 1}, {u"Ｓタイミング"_s, 12}, {u"決まり手コード"_s, 1}},
                  {{u"進入コース"_s, 2}, {u"Ｓタイミング"_s, 15}},
                  {{u"着順"_s, 13}, {u"進入コース"_s, 3}, {u"Ｓタイミング"_s, -1}}});
  Payout(id, 31, 1, 124, 4560, 4);
  Payout(id, 21, 1, 12, 560, 1);
  Payout(id, 22, 1, 12, 320, 1);
  Payout(id, 23, 1, 12, 150, 1);
  Payout(id, 23, 2, 14, 400, 5);
  Payout(id, 23, 3, 24, 890, 12);
  Payout(id, 1, 1, 1, 160);
  Payout(id, 2, 1, 1, 110);
  Payout(id, 2, 2, 2, 150);
  frmSeiseki::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  const QByteArray text = Saved(1);
  // Both save types must give the same bytes.
  EXPECT_EQ(Saved(2), text);

  QFile golden(testsupport::TestSourcePath(QStringLiteral("results/golden/seiseki.txt")));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
  // Compared byte for byte, since padding and line ends are part of the format. The decoded text
  // is printed on failure only to make it readable.
  EXPECT_EQ(text, golden.readAll()) << vt::cp932::Decode(text).toStdString();

  // Splitting at the line feed leaves the carriage return at the end of each line, so the heading
  // is searched for with it.
  const QList<QByteArray> lines = text.split('\n');
  const int payouts = static_cast<int>(lines.indexOf(vt::cp932::Encode(u"□ 払戻金 □\r"_s)));
  // A heading that is not found gives -1, and the indexes below would then point before the list.
  ASSERT_GT(payouts, 0);
  EXPECT_EQ(lines[payouts - 3], vt::cp932::Encode(u"□ 決まり手 □ \r"_s));
  EXPECT_EQ(lines[payouts - 2], vt::cp932::Encode(u"逃げ\r"_s));
  // One line per payout row, 37 bytes each (and the CR).
  ASSERT_EQ(lines.size() - payouts - 2, Grid(u"grdHaito"_s).Rows() - Grid(u"grdHaito"_s).FixedRows());
  for (int i = payouts + 1; i < lines.size() - 1; ++i) EXPECT_EQ(lines[i].size(), 38) << i;
  // The second 複勝 line starts with eight blanks.
  const QByteArray fukusho2 = lines[lines.size() - 3];
  EXPECT_TRUE(fukusho2.startsWith("        2")) << fukusho2.toStdString();
}

TEST_F(SeisekiWindow, TheTechniqueOfTheRaceBeforeDoesNotStay) {
  frmSeiseki::ShowForm(
      ResultRace(7, {}, {Fields{{u"進入コース"_s, 1}, {u"Ｓタイミング"_s, 12}, {u"決まり手コード"_s, 1}}}));
  // The technique has a line of its own under the heading. It is taken from the winner's start, so
  // the first race sets one.
  EXPECT_TRUE(vt::cp932::Decode(Saved(1)).contains(u"□ 決まり手 □ \r\n逃げ\r\n"_s));
  // The next race has no recorded start for its winner.
  frmSeiseki::ShowForm(ResultRace(8));
  // The heading stays and its line is empty, which shows that the load clears the technique before
  // it reads the next race.
  EXPECT_TRUE(vt::cp932::Decode(Saved(1)).contains(u"□ 決まり手 □ \r\n\r\n"_s));
}

TEST_F(SeisekiWindow, AnExportThatCannotBeWrittenRaisesAndKeepsWhatWasThere) {
  frmSeiseki::ShowForm(ResultRace(7));
  // The name is taken by a folder with a file in it.
  const QString path = dir_.filePath(u"taken.txt"_s);
  // A file cannot be opened for writing under the name of a folder, which makes the export fail on
  // each run.
  ASSERT_TRUE(QDir().mkpath(path));
  {
    // The block closes the file, and so writes it out, before the export is tried.
    QFile f(path + u"/inside.txt"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // The first part of the result is the error number, 0 when nothing was raised.
  EXPECT_NE(testsupport::Raised([&] { Window().SaveFile(path, 1); }).first, 0);
  // Had the export cleared the way for its own file first, the folder or its content would be
  // gone.
  QFile f(path + u"/inside.txt"_s);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
  EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
}  // namespace testing_results
