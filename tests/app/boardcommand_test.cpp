// The command ViewToday opens the board of today's races; a double click on
// a race opens its race card through the shell's openers.

#include <QApplication>
#include <QTest>

#include "mainwindow_fixture.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "racecard/frmShusohyo.h"
#include "raceday/boardfixture.h"
#include "raceday/boardgrid.h"
#include "raceday/frmToday.h"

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
  }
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

}  // namespace
