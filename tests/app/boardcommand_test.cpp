// The command ViewToday opens the board of today's races; a double click on
// a race opens its race card through the shell's openers.

#include <QApplication>
#include <QTest>

#include "common/tohyofunaken.h"
#include "mainwindow_fixture.h"
#include "odds/frmOdds.h"
#include "odds/oddsvalue.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "prediction/yosomode.h"
#include "racecard/frmShusohyo.h"
#include "raceday/boardfixture.h"
#include "raceday/boardgrid.h"
#include "raceday/freshboard.h"
#include "raceday/frmToday.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

class BoardCommandTest : public MainWindowDatabaseTest {
 protected:
  void SetUp() override {
    MainWindowDatabaseTest::SetUp();
    boardtest::WriteBoardDay(basData::RaceDatabase);
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 10), QTime(10, 40)); });
  }
  void TearDown() override {
    MainWindowDatabaseTest::TearDown();
    vt::SetClock({});
    basData::intOddsValue = savedOddsValue_;
  }

  int savedOddsValue_ = basData::intOddsValue;
};

TEST_F(BoardCommandTest, TheMenuOpensTheBoardWhoseDoubleClickOpensTheRaceCard) {
  OpenMain();
  main_->ExecuteMenu(u"ViewToday"_s);
  frmToday* board = frmToday::Instance();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(BarNames(), QStringList{u"本日のレース"_s});
  vt::FlexGrid& g = board->Grid();
  ASSERT_EQ(g.Rows(), 5);
  ASSERT_EQ(board::RaceOfGridRow(g, 3), boardtest::kLive);

  g.ShowCell(3, board::kColRace);
  QApplication::processEvents();
  const QPoint p = g.CellRect(3, board::kColRace).center() - g.viewport()->pos();
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
  QApplication::processEvents();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  ASSERT_NE(frmShusohyo::Instance(), nullptr);
  EXPECT_EQ(frmShusohyo::Instance()->CurrentRaceID(), boardtest::kLive);

  // The command again only brings the board forward.
  main_->ExecuteMenu(u"ViewToday"_s);
  EXPECT_EQ(frmToday::Instance(), board);
}

// The odds window shows the settled race's stored final odds; the tickets
// its 期待値 command takes are those the board lists for the race.
TEST_F(BoardCommandTest, TheBoardListsTheTicketsTheOddsWindowTakes) {
  OpenMain();
  yosotest::UseDefaultSoftSettings();
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::intOddsValue = 100;
  frmShusohyo::ShowForm(boardtest::kSettled);
  frmOdds::ShowForm(boardtest::kSettled);
  ASSERT_NE(frmOdds::Instance(), nullptr);
  ASSERT_EQ(frmOdds::Instance()->OddsRaceID(), boardtest::kSettled);
  auto* menu = frmOdds::Instance()->findChild<vt::PopupMenu*>(u"pmuPopupMenu"_s);
  ASSERT_NE(menu, nullptr);
  emit menu->Click(menu->IndexOf(u"SelectValue"_s));
  QStringList window;
  for (const basData::TohyoFunaken& t : basData::TohyoFunakenList)
    window << u"%1:%2"_s.arg(t.Rensho).arg(t.Kumiban);

  const board::Board b = boardtest::LoadBoard(boardtest::kDay, boardtest::At(10, 40), odds::ValueThreshold());
  QStringList listed;
  for (const board::BoardRow& r : b.rows) {
    if (r.lngRaceID != boardtest::kSettled) continue;
    for (const odds::ValueTicket& t : r.tickets) listed << u"%1:%2"_s.arg(t.intRensho).arg(t.intKumiban);
  }
  EXPECT_EQ(listed, (QStringList{u"1:21"_s, u"6:1"_s}));
  EXPECT_EQ(window, listed);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

// A double click on the value of a settled race opens the odds window on
// its stored final odds and the stake calculator over it, listing the
// tickets the board listed.
TEST_F(BoardCommandTest, ADoubleClickOnTheValueOpensTheStakeCalculatorWithTheListedTickets) {
  OpenMain();
  yosotest::UseDefaultSoftSettings();
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::intOddsValue = 100;
  main_->ExecuteMenu(u"ViewToday"_s);
  frmToday* board = frmToday::Instance();
  ASSERT_NE(board, nullptr);
  vt::FlexGrid& g = board->Grid();
  ASSERT_EQ(board::RaceOfGridRow(g, 2), boardtest::kSettled);

  QStringList rows;
  testsupport::WhenShown(u"frmBet"_s, [&](QWidget* w) {
    auto* grd = w->findChild<vt::FlexGrid*>(u"grdBet"_s);
    for (int r = 2; r < grd->Rows(); ++r)
      rows << grd->TextMatrix(r, 2) + u' ' + grd->TextMatrix(r, 3) + grd->TextMatrix(r, 4) +
                  grd->TextMatrix(r, 5);
    static_cast<QDialog*>(w)->reject();
  });
  g.ShowCell(2, board::kColValue);
  QApplication::processEvents();
  const QPoint p = g.CellRect(2, board::kColValue).center() - g.viewport()->pos();
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
  // The calculator is modal: it has come and gone when the click returns.
  for (int i = 0; i < 250 && rows.isEmpty(); ++i) QTest::qWait(20);
  ASSERT_NE(frmOdds::Instance(), nullptr);
  EXPECT_EQ(frmOdds::Instance()->OddsRaceID(), boardtest::kSettled);
  EXPECT_EQ(rows, (QStringList{u"2連単 21"_s, u"単勝 1"_s}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

}  // namespace
