// The board "本日のレース" on the offscreen platform, on the small day of
// boardfixture.h with the clock at 10:40: its rows and cells as the user
// reads them, sorting by a header click, the filters, the double click
// opening the race's windows by the column, the clock, the pause button and
// the opening at start.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <ostream>

#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "common/viewopeners.h"
#include "odds/frmOdds.h"
#include "odds/oddsticket.h"
#include "odds/oddsviews.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "raceday/boardfixture.h"
#include "raceday/boardgrid.h"
#include "raceday/frmToday.h"
#include "support/settings_sandbox.h"
#include "support/viewhost.h"

namespace {

using namespace Qt::StringLiterals;
using boardtest::At;
using boardtest::kDay;
using boardtest::kEarly;
using boardtest::kLate;
using boardtest::kLive;
using boardtest::kSettled;

QDateTime DateTimeOf(double serial) {
  const int seconds = static_cast<int>(std::lround((serial - std::floor(serial)) * 86400));
  return QDateTime(QDate(vt::Year(serial), vt::Month(serial), vt::Day(serial)), QTime(0, 0).addSecs(seconds));
}

// A window of a kind the board opens, standing in for the view.
class StandIn : public ChildForm {
 public:
  explicit StandIn(const QString& strTag) : ChildForm(strTag, strTag) {}
};

class BoardWindowTest : public boardtest::BoardDay {
 protected:
  void SetUp() override {
    BoardDay::SetUp();
    SetNow(At(10, 40));
    // The windows the board opens, recorded, each open as a stand-in.
    for (QStringView kind : {ViewOpeners::kShusohyo, ViewOpeners::kOdds, ViewOpeners::kBet}) {
      ViewOpeners::Register(kind, [this, kind](const ViewOpeners::OpenArgs& a) {
        opened_ << kind.toString() + u' ' + QString::number(a.lngRaceID);
        const QString tag = kind.toString();
        ChildForm::LoadForm<StandIn>(tag, [&tag] { return new StandIn(tag); }).ShowChild();
      });
    }
  }
  void TearDown() override {
    host_.CloseViews();
    ViewOpeners::Reset();
    vt::SetClock({});
    BoardDay::TearDown();
  }
  static void SetNow(double serial) {
    const QDateTime now = DateTimeOf(serial);
    vt::SetClock([now] { return now; });
  }
  frmToday& Open() {
    frmToday::ShowForm();
    frmToday* f = frmToday::Instance();
    EXPECT_NE(f, nullptr);
    QApplication::processEvents();
    return *f;
  }
  static std::vector<qint32> GridRaces(const frmToday& f) {
    std::vector<qint32> ids;
    for (int r = 1; r < f.Grid().Rows(); ++r) ids.push_back(board::RaceOfGridRow(f.Grid(), r));
    return ids;
  }
  static QPoint CellCentre(vt::FlexGrid& g, int row, int col) {
    g.ShowCell(row, col);
    QApplication::processEvents();
    return g.CellRect(row, col).center() - g.viewport()->pos();
  }
  static void ClickHeader(vt::FlexGrid& g, int col) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, CellCentre(g, 0, col));
    QApplication::processEvents();
  }
  static void DoubleClick(vt::FlexGrid& g, int row, int col) {
    const QPoint p = CellCentre(g, row, col);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }

  // The board keeps its filters and order in the settings store.
  SettingsSandbox sandbox_;
  testsupport::ViewHost host_;
  QStringList opened_;
};

TEST_F(BoardWindowTest, RowsAndCellsAsTheUserReadsThem) {
  frmToday& f = Open();
  vt::FlexGrid& g = f.Grid();
  EXPECT_EQ(f.windowTitle(), u"本日のレース"_s);
  ASSERT_EQ(g.Rows(), 5);
  QStringList header;
  for (int c = 0; c < g.Cols(); ++c) header << g.TextMatrix(0, c);
  EXPECT_EQ(header, (QStringList{u"締切▲"_s, u"場"_s, u"R"_s, u"残り"_s, u"グレード"_s, u"◎○△"_s, u"◎確率"_s,
                                 u"予想"_s, u"オッズ"_s, u"期待値上位"_s, u"期待値"_s, u"買い目"_s, u"結果"_s,
                                 u"的中"_s}))
      << "the settings' marks (by default ◎○△), as the race card's";
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kEarly, kSettled, kLive, kLate}));
  // The live race, five minutes before its close.
  EXPECT_EQ(g.TextMatrix(3, board::kColShimekiri), u"10:45"_s);
  EXPECT_EQ(g.TextMatrix(3, board::kColLeft), u"5分"_s);
  EXPECT_EQ(g.TextMatrix(3, board::kColMarks), u"◎1 ○2 △3"_s);
  EXPECT_EQ(g.TextMatrix(3, board::kColBasis), u"ソフト予想"_s);
  EXPECT_EQ(g.TextMatrix(3, board::kColOddsTime), u"直前 10:38"_s);
  EXPECT_FALSE(g.TextMatrix(3, board::kColTickets).isEmpty());
  // The settled race: its result and what its tickets paid, its value in
  // the highlight colour (its best ticket reaches 1.00), the row greyed.
  EXPECT_EQ(g.TextMatrix(2, board::kColResult), u"1-2-3"_s);
  EXPECT_EQ(g.TextMatrix(2, board::kColHit), u"○ 1,000円"_s);
  EXPECT_EQ(g.TextMatrix(2, board::kColLeft), u"締切"_s);
  g.Select(2, board::kColValue);
  EXPECT_EQ(g.CellForeColor(), odds::kColorHighlight);
  g.Select(2, board::kColJyo);
  EXPECT_EQ(g.CellForeColor(), board::kColorClosed);
  // The late race has no odds: nothing valued, nothing in colour.
  EXPECT_EQ(g.TextMatrix(4, board::kColValue), QString());
  EXPECT_EQ(g.TextMatrix(4, board::kColBasis), u"ソフト予想"_s);
  g.Select(4, board::kColValue);
  EXPECT_EQ(g.CellForeColor(), 0u);
  EXPECT_TRUE(f.findChild<QLabel*>(u"lblTally"_s)->text().endsWith(u"的中 1/2　投資 200円　払戻 1,000円"_s));
}

TEST_F(BoardWindowTest, AHeaderClickSortsAndASecondTurnsTheOrder) {
  frmToday& f = Open();
  ClickHeader(f.Grid(), board::kColJyo);
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kEarly, kLive, kSettled, kLate}));
  ClickHeader(f.Grid(), board::kColJyo);
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kSettled, kLate, kEarly, kLive}));
  ClickHeader(f.Grid(), board::kColShimekiri);
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kEarly, kSettled, kLive, kLate}));
}

// The chances, values and returns come highest first at the first click,
// the header of the column sorted by carrying the order's arrow.
TEST_F(BoardWindowTest, AChanceOrValueColumnSortsHighestFirstUnderItsArrow) {
  frmToday& f = Open();
  vt::FlexGrid& g = f.Grid();
  const auto header = [&g] {
    QStringList cells;
    for (int c = 0; c < g.Cols(); ++c) cells << g.TextMatrix(0, c);
    return cells;
  };
  const auto numbers = [&g](int col) {
    std::vector<double> out;
    for (int r = 1; r < g.Rows(); ++r) {
      const QString text = g.TextMatrix(r, col).remove(u'%');
      if (!text.isEmpty()) out.push_back(text.toDouble());
    }
    return out;
  };
  EXPECT_EQ(header()[board::kColShimekiri], u"締切▲"_s);
  for (const int col : {static_cast<int>(board::kColValue), static_cast<int>(board::kColChance)}) {
    ClickHeader(g, col);
    const std::vector<double> first = numbers(col);
    ASSERT_GE(first.size(), 2u) << col;
    EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend())) << col;
    EXPECT_NE(first.front(), first.back()) << col;
    const QString caption = board::ColumnCaption(col);
    QStringList want = header();
    for (int c = 0; c < g.Cols(); ++c) want[c] = board::ColumnCaption(c);
    want[col] = caption + u'▼';
    EXPECT_EQ(header(), want);
    // Rows without one stay last either way.
    EXPECT_EQ(g.TextMatrix(g.Rows() - 1, col).isEmpty(), first.size() < static_cast<size_t>(g.Rows() - 1));
    ClickHeader(g, col);
    const std::vector<double> second = numbers(col);
    EXPECT_TRUE(std::is_sorted(second.begin(), second.end())) << col;
    EXPECT_EQ(header()[col], caption + u'▲');
  }
  // The others lowest first, as before.
  ClickHeader(g, board::kColJyo);
  EXPECT_EQ(header()[board::kColJyo], u"場▲"_s);
}

// The filters the user picked and the order chosen come back with the next
// board (the next session: they are kept in the settings store).
TEST_F(BoardWindowTest, TheFiltersAndTheOrderAreKeptForTheNextBoard) {
  {
    frmToday& f = Open();
    auto* jyo = f.findChild<QComboBox*>(u"cboJyo"_s);
    const int index = jyo->findData(12);
    jyo->setCurrentIndex(index);
    emit jyo->activated(index);
    ClickHeader(f.Grid(), board::kColJyo);
    ClickHeader(f.Grid(), board::kColRace);
    ClickHeader(f.Grid(), board::kColRace);  // turned round: highest first
    host_.CloseViews();
  }
  ASSERT_EQ(frmToday::Instance(), nullptr);
  frmToday& f = Open();
  auto* jyo = f.findChild<QComboBox*>(u"cboJyo"_s);
  EXPECT_EQ(jyo->currentData().toInt(), 12);
  EXPECT_EQ(f.findChild<QComboBox*>(u"cboGrade"_s)->currentIndex(), 0);
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kLate, kSettled}));
  EXPECT_EQ(f.Grid().TextMatrix(0, board::kColRace), u"R▼"_s);
  // A venue that does not race today: all venues, the setting kept.
  host_.CloseViews();
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             u"TodayJyo"_s, basRegistry::REG_DWORD, 7);
  frmToday& again = Open();
  EXPECT_EQ(again.findChild<QComboBox*>(u"cboJyo"_s)->currentIndex(), 0);
  EXPECT_EQ(GridRaces(again).size(), 4u);
}

TEST_F(BoardWindowTest, TheFiltersNarrowTheRows) {
  frmToday& f = Open();
  auto* jyo = f.findChild<QComboBox*>(u"cboJyo"_s);
  auto* grade = f.findChild<QComboBox*>(u"cboGrade"_s);
  ASSERT_EQ(jyo->count(), 3);  // 全場 and the two venues
  EXPECT_EQ(jyo->itemText(0), u"全場"_s);
  jyo->setCurrentIndex(jyo->findData(12));
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kSettled, kLate}));
  grade->setCurrentIndex(grade->findText(u"一般戦"_s));
  EXPECT_EQ(GridRaces(f), std::vector<qint32>{});
  jyo->setCurrentIndex(0);
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kEarly, kLive}));
  // A new reading of the day keeps the filters.
  f.RefreshRaces();
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kEarly, kLive}));
}

struct OpenCase {
  const char* name;
  int column;
  const char* opened;  // the windows opened, in order, for kLive's row
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class BoardOpenTest : public BoardWindowTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(BoardOpenTest, ADoubleClickOpensTheRacesWindowByTheColumn) {
  frmToday& f = Open();
  odds::ClearTohyoFunakenList();
  DoubleClick(f.Grid(), 3, GetParam().column);
  const QString live = QString::number(kLive);
  EXPECT_EQ(opened_.join(u", "_s), QString::fromUtf8(GetParam().opened).replace(u"#"_s, live));
  if (GetParam().column == board::kColTickets) {
    // The stake calculator works on the tickets the board listed.
    const std::vector<odds::ValueTicket>& listed = f.Data().rows[2].tickets;
    ASSERT_FALSE(listed.empty());
    for (const odds::ValueTicket& t : listed) EXPECT_NE(odds::FindTohyoFunaken(t.intRensho, t.intKumiban), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Board, BoardOpenTest,
                         testing::Values(OpenCase{"RaceCard", board::kColRace, "frmShusohyo #"},
                                         OpenCase{"RaceCardFromTheMarks", board::kColMarks, "frmShusohyo #"},
                                         OpenCase{"Odds", board::kColOddsTime, "frmOdds #"},
                                         OpenCase{"Stakes", board::kColTickets, "frmOdds #, frmBet #"}),
                         [](const testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

// With the site unreachable, a double click on 期待値上位 says so once: the
// odds window that could not fetch the race said why and closed, and the
// stake calculator, which would open it again, is not asked.
TEST_F(BoardWindowTest, TheStakesOfARaceWhoseOddsCannotBeFetchedAreToldOnce) {
  SettingsSandbox sandbox;
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             basMenu::kSiteOfficial, basRegistry::REG_SZ,
                             QString(u"http://127.0.0.1:"_s + QString::number(closed.serverPort())));
  closed.close();  // nothing answers there
  // The odds window and the stake calculator as the program opens them.
  ViewOpeners::Register(ViewOpeners::kOdds,
                        [](const ViewOpeners::OpenArgs& a) { frmOdds::ShowForm(a.lngRaceID); });
  ViewOpeners::Register(ViewOpeners::kBet, [this](const ViewOpeners::OpenArgs& a) {
    frmOdds::ShowForm(a.lngRaceID);
    frmOdds* odds = frmOdds::Instance();
    if (odds == nullptr || odds->OddsRaceID() != a.lngRaceID || odds->StillExecuting()) return;
    if (odds->ShowsNoOdds()) return;
    opened_ << u"frmBet"_s;
  });
  QStringList boxes;
  frmMsgBox::SetHook([&boxes](const QString& text, qint32, const QString&) {
    boxes << text;
    return 1;
  });
  frmToday& f = Open();
  DoubleClick(f.Grid(), f.Grid().FindRow(kLive), board::kColTickets);
  frmMsgBox::SetHook({});
  // Told once, by the odds window that stays open on the race's prediction:
  // no message box, and no stake calculator asking again.
  EXPECT_EQ(boxes, QStringList());
  frmOdds* odds = frmOdds::Instance();
  ASSERT_NE(odds, nullptr);
  EXPECT_TRUE(odds->ShowsNoOdds());
  const QList<QLabel*> labels = odds->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
    return l->text().startsWith(u"オッズを取得できません（1 回目、"_s);
  }));
  EXPECT_EQ(opened_, QStringList());
  odds->close();
}

// The board opens on the race whose betting closes next, in view, however
// many races of the day closed before it.
TEST_F(BoardWindowTest, OpensOnTheNextRaceToClose) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  for (int jyo = 6; jyo <= 8; ++jyo) {
    rows.Meeting(jyo, jyo, kDay, 1, {{QStringLiteral("グレードコード"), 5}});
    for (int number = 1; number <= 10; ++number) {
      boardtest::WriteRace(rows, jyo, number, At(8, 0) + ((jyo - 6) * 30 + number * 3) / 1440.0, false,
                           false);
    }
  }
  frmToday& f = Open();
  vt::FlexGrid& g = f.Grid();
  const int live = g.FindRow(kLive);
  ASSERT_EQ(live, 33);
  EXPECT_EQ(g.Row(), live);
  EXPECT_GT(g.TopRow(), 1) << "scrolled to it";
  EXPECT_LE(g.TopRow(), live);
  EXPECT_TRUE(g.viewport()->rect().contains(g.CellRect(live, 0).center() - g.viewport()->pos()));
}

TEST_F(BoardWindowTest, TheMinutesLeftFollowTheClock) {
  frmToday& f = Open();
  EXPECT_EQ(f.Grid().TextMatrix(3, board::kColLeft), u"5分"_s);
  SetNow(At(10, 44, 30));
  f.RefreshClock();
  EXPECT_EQ(f.Grid().TextMatrix(3, board::kColLeft), u"0分"_s);
  SetNow(At(10, 45));
  f.RefreshClock();
  EXPECT_EQ(f.Grid().TextMatrix(3, board::kColLeft), u"締切"_s);
  EXPECT_EQ(f.Grid().TextMatrix(4, board::kColLeft), u"15分"_s);
}

// The board is read again at every change the schedule reports (every few
// seconds on a busy day) and every 20 seconds for the clock: the grid stays
// where the user scrolled it, the selected race selected.
TEST_F(BoardWindowTest, ReadingTheDayAgainKeepsTheGridWhereTheUserScrolledIt) {
  frmToday& f = Open();
  vt::FlexGrid& g = f.Grid();
  f.resize(vt::TwipsToPixels(4000), vt::TwipsToPixels(2600));  // a row or two and a few columns in view
  QApplication::processEvents();
  g.Select(1, 0);
  g.SetTopRow(3);
  g.SetLeftCol(board::kColTickets);
  ASSERT_EQ(g.TopRow(), 3);
  ASSERT_EQ(g.LeftCol(), board::kColTickets);
  SetNow(At(10, 41));
  f.RefreshClock();
  EXPECT_EQ(g.TopRow(), 3);
  EXPECT_EQ(g.LeftCol(), board::kColTickets);
  f.RefreshRaces();
  EXPECT_EQ(g.TopRow(), 3);
  EXPECT_EQ(g.LeftCol(), board::kColTickets);
  EXPECT_EQ(board::RaceOfGridRow(g, g.Row()), kEarly) << "the selection kept";
  // A sort brings the selected race into view.
  ClickHeader(g, board::kColJyo);
  g.SetTopRow(4);
  ClickHeader(g, board::kColJyo);
  ASSERT_EQ(board::RaceOfGridRow(g, 3), kEarly);
  EXPECT_LE(g.TopRow(), 3);
}

// The day is read again every few seconds while the schedule runs: the
// venue list the user has open keeps the item the user is on.
TEST_F(BoardWindowTest, AnOpenFilterListKeepsItsItemWhenTheDayIsReadAgain) {
  frmToday& f = Open();
  auto* jyo = f.findChild<QComboBox*>(u"cboJyo"_s);
  jyo->showPopup();
  QApplication::processEvents();
  ASSERT_TRUE(jyo->view()->isVisible());
  QTest::keyClick(jyo->view(), Qt::Key_Down);
  QTest::keyClick(jyo->view(), Qt::Key_Down);
  ASSERT_EQ(jyo->view()->currentIndex().row(), 2);
  f.RefreshRaces();
  QApplication::processEvents();
  EXPECT_TRUE(jyo->view()->isVisible());
  EXPECT_EQ(jyo->view()->currentIndex().row(), 2);
  QTest::keyClick(jyo->view(), Qt::Key_Return);
  EXPECT_EQ(jyo->currentData().toInt(), 12);
  EXPECT_EQ(GridRaces(f), (std::vector<qint32>{kSettled, kLate}));
}

TEST_F(BoardWindowTest, PauseStatusAndClosingTellTheSchedule) {
  frmToday& f = Open();
  QSignalSpy paused(&f, &frmToday::PauseChanged);
  QSignalSpy closing(&f, &frmToday::Closing);
  auto* pause = f.findChild<QPushButton*>(u"cmdPause"_s);
  EXPECT_EQ(pause->text(), u"一時停止"_s);
  pause->click();
  EXPECT_TRUE(f.Paused());
  EXPECT_EQ(pause->text(), u"再開"_s);
  pause->click();
  EXPECT_FALSE(f.Paused());
  ASSERT_EQ(paused.size(), 2);
  EXPECT_TRUE(paused[0][0].toBool());
  EXPECT_FALSE(paused[1][0].toBool());
  f.SetStatusText(u"10:42 に 4R のオッズを取得します"_s);
  EXPECT_EQ(f.findChild<QLabel*>(u"lblStatus"_s)->text(), u"10:42 に 4R のオッズを取得します"_s);
  f.findChild<QPushButton*>(u"cmdClose"_s)->click();
  QApplication::processEvents();
  EXPECT_EQ(closing.size(), 1);
  EXPECT_EQ(frmToday::Instance(), nullptr);
}

TEST_F(BoardWindowTest, ARaceThatCannotBePredictedSaysWhyUnderTheMouse) {
  basData::RaceDatabase.Execute(u"UPDATE Ｔレース SET Ｒグレードコード = Null WHERE レースＩＤ = "_s +
                                QString::number(kLive));
  frmToday& f = Open();
  vt::FlexGrid& g = f.Grid();
  ASSERT_EQ(g.TextMatrix(3, board::kColBasis), u"予想不可"_s);
  QTest::mouseMove(g.viewport(), CellCentre(g, 3, board::kColBasis));
  QApplication::processEvents();
  EXPECT_EQ(g.ToolTipText(), f.Data().rows[2].strPredictionError);
  EXPECT_FALSE(g.ToolTipText().isEmpty());
  QTest::mouseMove(g.viewport(), CellCentre(g, 4, board::kColBasis));
  QApplication::processEvents();
  EXPECT_EQ(g.ToolTipText(), QString());
}

TEST_F(BoardWindowTest, OpensAtStartOnlyOnADayWithRaces) {
  SetNow(At(8, 0) + 1);
  EXPECT_FALSE(frmToday::OpenAtStart());
  EXPECT_EQ(frmToday::Instance(), nullptr);
  SetNow(At(8, 0));
  EXPECT_TRUE(frmToday::OpenAtStart());
  ASSERT_NE(frmToday::Instance(), nullptr);
  EXPECT_EQ(frmToday::Instance()->Grid().Rows(), 5);
}

}  // namespace
