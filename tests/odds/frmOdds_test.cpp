// The odds window on the official site at 127.0.0.1: opening a race, the
// status cells and the countdown, the refresh button and timer, the
// failures it reports, the close, the change of race and the stake
// calculator while a fetch runs, the views, and picking tickets.

#include "odds/frmOdds.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ostream>

#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/raceschema.h"
#include "data/sitepage.h"
#include "odds/frmBet.h"
#include "odds/odds_fixture.h"
#include "odds/odds_server.h"
#include "odds/oddsvalue.h"
#include "odds/oddsviews.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/combinedlive.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/yosomode.h"
#include "racecard/shusohyoexplain.h"
#include "support/dbtesting.h"
#include "support/handsession.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/testpredictor.h"
#include "support/testsession.h"
#include "support/valueodds.h"
#include "support/viewhost.h"
#include "support/walkmonths.h"
#include "support/windowwatch.h"
#include "support/yoso_race.h"

namespace testing_odds {
namespace {

// The stand-in main window, which a view may close after its fetch.
class Host : public testsupport::ViewHost {
 public:
  bool EndUnload() const override { return endUnload; }
  QWidget* MainWindow() override { return &main; }
  bool endUnload = false;
  class Main : public QWidget {
   public:
    int closes = 0;

   protected:
    void closeEvent(QCloseEvent*) override { ++closes; }
  } main;
};

class OddsWindow : public TicketListTest {
 protected:
  OddsWindow() {
    frmMsgBox::SetHook([this](const QString& m, qint32 buttons, const QString&) {
      messages << m;
      icons << (buttons & 240);
      return 1;
    });
    basData::intOddsView = 1;
    basData::intOddsHighlight = 1;
    basData::intOddsInterval = 1;
    basData::intOddsSelect = {};
    vt::SetClock([this] { return now; });
  }
  ~OddsWindow() override {
    host.CloseViews();
    frmMsgBox::SetHook({});
    frmOdds::SetBetForm({}, {});
    vt::SetClock({});
    basData::intOddsView = saved_.view;
    basData::intOddsHighlight = saved_.highlight;
    basData::intOddsInterval = saved_.interval;
    basData::intOddsSelect = saved_.select;
  }

  frmOdds& Window() {
    frmOdds* f = frmOdds::Instance();
    if (f == nullptr) throw std::runtime_error("no odds window is open");
    return *f;
  }
  template <class T>
  T* Child(const QString& name) {
    return Window().findChild<T*>(name);
  }
  QPushButton* Button(const QString& name) { return Child<QPushButton>(name); }
  vt::FlexGrid& Grid(const QString& name) { return *Child<vt::FlexGrid>(name); }
  QString Time(int col) { return Grid(u"grdTime"_s).TextMatrix(0, col); }
  // Requests that asked for race number `rno`.
  int RequestsOf(int rno) {
    int n = 0;
    for (const auto& r : site.server.requests())
      n += r.target.contains(QByteArray("?rno=" + QByteArray::number(rno) + "&"));
    return n;
  }
  // A slow page p: the fetch waits for it long enough for a test to act.
  void Slow(int p) {
    testsupport::HttpReply r = testing_odds::PageReply(site.pages, p, "text/plain");
    r.delayMs = 1500;
    site.Serve(p, r);
  }
  // Clicks a cell of a grid of the window.
  void ClickCell(vt::FlexGrid& g, int row, int col, Qt::MouseButton button) {
    QTest::mouseClick(g.viewport(), button, {}, g.CellRect(row, col).center() - g.viewport()->pos());
  }

  struct Saved {
    int view = basData::intOddsView, highlight = basData::intOddsHighlight,
        interval = basData::intOddsInterval;
    std::array<int, 5> select = basData::intOddsSelect;
  } saved_;
  QDateTime now{QDate(2024, 5, 1), QTime(14, 0)};
  OddsSite site;
  FakeRaceCard card;
  Host host;
  QStringList messages;
  QList<qint32> icons;
};

TEST_F(OddsWindow, ShowsTheOddsOfTheRace) {
  frmOdds::ShowForm(RaceID());
  frmOdds& f = Window();
  EXPECT_EQ(f.windowTitle(), u"オッズ : 2024年05月01日 平和島 7R"_s);
  EXPECT_EQ(host.listed.value(u"frmOdds"_s), f.windowTitle());
  EXPECT_EQ(f.size(), QSize(vt::TwipsToPixels(11205), vt::TwipsToPixels(8235)));
  EXPECT_EQ(Time(0), u"算出時刻"_s);
  EXPECT_EQ(Time(1), u"14時35分"_s);
  EXPECT_EQ(Time(2), u"締切まで"_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"12.3"_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(0, 1), u"選手1"_s);
  for (const QString& b : {u"cmdShusohyo"_s, u"cmdRefresh"_s, u"cmdSelect"_s})
    EXPECT_TRUE(Button(b)->isEnabled());
  EXPECT_TRUE(Button(u"cmdDistribute"_s)->isEnabled());
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The same race again fetches nothing and keeps the tickets; another race
  // empties the list first.
  odds::AddTohyoFunaken(odds::kSanrentan, 123, 1);
  frmOdds::ShowForm(RaceID());
  EXPECT_EQ(site.server.requests().size(), 5);
  EXPECT_EQ(basData::intTohyoFunakenCount, 1);
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(RequestsOf(8), 5);
  EXPECT_EQ(basData::intTohyoFunakenCount, 0);
  EXPECT_EQ(f.windowTitle(), u"オッズ : 2024年05月01日 平和島 8R"_s);
}

// In its own tab, per boat and model, the learned prediction's base, what
// each theme moved the boat's score, the total and the chance it gives,
// with what the numbers are; before the exhibition the second model's
// block says so; in another mode, or without a model, a notice saying why.
TEST_F(OddsWindow, ShowsWhyTheLearnedPredictionRatesTheBoats) {
  const qint16 mode = basData::intYosoMode;
  const auto restore = qScopeGuard([mode] {
    basData::intYosoMode = mode;
    basYosoLearn::InstallModel(nullptr);
  });
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  // The prediction shown is of the learned mode, as the card made it.
  card.method.mode = prediction::Mode::Learned;
  learnexplain::RaceExplanation e;
  e.pre.known = true;
  for (size_t b = 0; b < 5; ++b) {  // boat 6 does not start
    learnexplain::BoatExplanation& boat = e.pre.boats[b];
    boat.starter = true;
    boat.base = -1.3;
    boat.themes[learnexplain::kRacerForm] = 0.25 * static_cast<double>(b) - 0.5;
    boat.themes[learnexplain::kMotorBoat] = b == 0 ? 1.26 : 0.0;
    boat.score = boat.base + boat.themes[learnexplain::kRacerForm] + boat.themes[learnexplain::kMotorBoat];
    boat.chance = b == 0 ? 0.345 : 0.1;
  }
  card.explanation = e;
  frmOdds::ShowForm(RaceID());
  QTabBar* tabs = Child<QTabBar>(u"tabOdds"_s);
  EXPECT_EQ(tabs->tabText(tabs->count() - 1), u"予想根拠"_s);
  tabs->setCurrentIndex(tabs->count() - 1);
  QCoreApplication::processEvents();
  vt::FlexGrid& g = Grid(u"grdExplain"_s);
  QLabel* notice = Child<QLabel>(u"lblExplain"_s);
  QLabel* unit = Child<QLabel>(u"lblExplainUnit"_s);
  ASSERT_TRUE(g.isVisible());
  EXPECT_FALSE(notice->isVisible());
  EXPECT_TRUE(unit->isVisible());
  EXPECT_EQ(unit->text(), shusohyo::ExplainUnitText());
  // The race card's layout (shusohyo::InitExplainGrid): the boats across,
  // once per model side by side, the items down.
  using shusohyo::ExplainCol;
  using shusohyo::ExplainRow;
  EXPECT_EQ(g.TextMatrix(0, ExplainCol(0, 1)), u"展示前の予想"_s);
  // Not known after the exhibition, which the race has not had: said so.
  EXPECT_EQ(g.TextMatrix(0, ExplainCol(1, 1)), u"展示後の予想：展示前"_s);
  const int form = ExplainRow(1 + learnexplain::kRacerForm);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainBase), 0), u"基準"_s);
  EXPECT_EQ(g.TextMatrix(form, 0), u"選手の調子"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(1 + learnexplain::kMotorBoat), 0), u"モーター・ボート"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainTotal), 0), u"合計"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainChance), 0), u"１着率"_s);
  // Halves rounded up, as the program rounds.
  const QStringList want = {u"-0.5"_s, u"-0.2"_s, u" 0.0"_s, u"+0.3"_s, u"+0.5"_s, QString()};
  for (int b = 1; b <= 6; ++b) {
    EXPECT_EQ(g.TextMatrix(1, ExplainCol(0, b)), QString::number(b));
    EXPECT_EQ(g.TextMatrix(1, ExplainCol(1, b)), QString::number(b));
    EXPECT_EQ(g.TextMatrix(form, ExplainCol(0, b)), want[b - 1]) << b;
    EXPECT_EQ(g.TextMatrix(form, ExplainCol(1, b)), QString()) << b;
  }
  // Boat 1: -1.3 + -0.5 + 1.26 = -0.54, and its chance.
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainBase), ExplainCol(0, 1)), u"-1.3"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(1 + learnexplain::kMotorBoat), ExplainCol(0, 1)), u"+1.3"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainTotal), ExplainCol(0, 1)), u"-0.5"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainChance), ExplainCol(0, 1)), u"34.5%"_s);
  // The captions and the values fit their cells, the table and the line
  // under it the tab.
  const QFontMetrics fm(g.font());
  for (int item = 0; item < shusohyo::kExplainItems; ++item) {
    const QRect cell = g.CellRect(ExplainRow(item), 0);
    EXPECT_LE(fm.horizontalAdvance(g.TextMatrix(ExplainRow(item), 0)) + 4, cell.width()) << item;
    EXPECT_LE(fm.height(), cell.height()) << item;
  }
  EXPECT_LE(fm.horizontalAdvance(u"-10.0"_s) + 4, g.CellRect(form, ExplainCol(0, 1)).width());
  EXPECT_LE(fm.horizontalAdvance(u"99.9%"_s) + 4, g.CellRect(form, ExplainCol(1, 6)).width());
  const QRect shown = g.visibleRegion().boundingRect();
  const QRect last = g.CellRect(g.Rows() - 1, g.Cols() - 1);
  EXPECT_LE(last.bottom(), shown.bottom());
  EXPECT_LE(last.right(), shown.right());
  EXPECT_LE(g.geometry().bottom(), g.parentWidget()->height());
  EXPECT_GT(unit->geometry().top(), g.geometry().bottom());
  EXPECT_LE(unit->geometry().bottom(), unit->parentWidget()->height());
  EXPECT_LE(unit->heightForWidth(unit->width()), unit->height());

  // After the exhibition the second block fills in.
  e.tenji = e.pre;
  e.exhibition = true;
  card.explanation = e;
  Window().ShowRefresh();
  EXPECT_EQ(g.TextMatrix(0, ExplainCol(1, 1)), u"展示後の予想"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainChance), ExplainCol(1, 1)), u"34.5%"_s);

  // Nothing to explain: in the learned mode without a model, and in another
  // mode, the notice says which.
  card.explanation.reset();
  Window().ShowRefresh();
  EXPECT_FALSE(g.isVisible());
  EXPECT_FALSE(unit->isVisible());
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), u"学習モデルがありません"_s);
  // The notice follows the method of the prediction shown (the board's held
  // one, say), not the method chosen now.
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  Window().ShowRefresh();
  EXPECT_EQ(notice->text(), u"学習モデルがありません"_s);
  card.method.mode = prediction::Mode::Soft;
  Window().ShowRefresh();
  EXPECT_EQ(notice->text(), u"学習予想のときに表示します"_s);
  EXPECT_LE(QFontMetrics(notice->font()).horizontalAdvance(notice->text()), notice->width());
  EXPECT_TRUE(messages.isEmpty());
}

// The window shows whole in its frame at its size: the last row of each
// view's tallest grid is not cut off at the bottom.
struct TallestGrid {
  const char* grid;
  int view, tab;
};
void PrintTo(const TallestGrid& g, std::ostream* os) { *os << g.grid << " of view " << g.view; }

class OddsWindowRows : public OddsWindow, public testing::WithParamInterface<TallestGrid> {};

TEST_P(OddsWindowRows, TheLastRowOfTheGridShowsWhole) {
  const TallestGrid& c = GetParam();
  frmOdds::ShowForm(RaceID());
  QComboBox* view = Child<QComboBox>(u"cboViewMode"_s);
  view->setCurrentIndex(c.view);
  emit view->activated(c.view);
  Child<QTabBar>(u"tabOdds"_s)->setCurrentIndex(c.tab);
  QCoreApplication::processEvents();
  vt::FlexGrid& g = Grid(QString::fromUtf8(c.grid));
  ASSERT_TRUE(g.isVisible());
  const int last = g.Rows() - 1;
  const QRect shown = g.visibleRegion().boundingRect();
  for (int col : {0, g.Cols() - 1}) {
    const QRect cell = g.CellRect(last, col);
    EXPECT_LE(cell.bottom(), shown.bottom()) << "column " << col;
    EXPECT_LE(cell.right(), shown.right()) << "column " << col;
  }
  const QRect window = Window().visibleRegion().boundingRect();
  EXPECT_EQ(window.height(), Window().height());
  EXPECT_EQ(window.width(), Window().width());
}

INSTANTIATE_TEST_SUITE_P(Views, OddsWindowRows,
                         testing::Values(TallestGrid{"grd3Rentan", 0, 0}, TallestGrid{"grd3Rentan", 1, 0},
                                         TallestGrid{"grdTeiban", 2, 0}, TallestGrid{"grdAnalyze2", 3, 0},
                                         TallestGrid{"grd2Renfuku", 4, 2}));

// A site that answers without the page (busy), or not at all (offline: a
// closed port), leaves the window open on a race without stored odds: its
// tabs of the prediction stay to be seen, its status says the odds could not
// be fetched, and 表示更新 fetches them again.
TEST_F(OddsWindow, AFirstFetchThatCannotReachTheSiteLeavesTheWindowOpen) {
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "busy");
    messages.clear();
    host.CloseViews();
    site.Serve();
    if (offline) {
      QTcpServer closed;
      ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
      const quint16 port = closed.serverPort();
      closed.close();
      OddsSite::SetSite(u"http://127.0.0.1:%1/"_s.arg(port));
    } else {
      site.Serve(1, OddsSite::Unavailable());
    }
    // The race card knows the closing time.
    card.shimekiri = vt::DateSerial(2024, 5, 1) + (14 * 60 + 30) / 1440.0;
    now = QDateTime(QDate(2024, 5, 1), QTime(14, 26));
    frmOdds::ShowForm(RaceID());
    ASSERT_NE(frmOdds::Instance(), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(host.listed.contains(u"frmOdds"_s));
    QLabel* status = Child<QLabel>(u"lblOddsStatus"_s);
    EXPECT_TRUE(status->isVisible());
    // That it failed, when and how often, and on the line under it why, as
    // the board says it.
    const QStringList lines = status->text().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << status->text().toStdString();
    EXPECT_EQ(lines[0], u"オッズを取得できません（1 回目、14:26:00）"_s);
    const QString why = status->toolTip().section(u'\n', 1);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(why.startsWith(lines[1].chopped(1))) << lines[1].toStdString();
    EXPECT_TRUE(status->toolTip().startsWith(lines[0] + u"。表示更新で取り直します。"_s));
    for (const QString& line : lines)
      EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->width());
    EXPECT_LE(status->fontMetrics().lineSpacing() + status->fontMetrics().height(), status->height());
    EXPECT_EQ(Time(0), u"算出時刻"_s);
    EXPECT_EQ(Time(1), QString());
    EXPECT_EQ(Time(3), u"4分"_s);
    // 表示更新 that fails again says so.
    now = QDateTime(QDate(2024, 5, 1), QTime(14, 27, 10));
    if (offline) {
      Button(u"cmdRefresh"_s)->click();
    } else {
      site.Serve(1, OddsSite::Unavailable());
      Button(u"cmdRefresh"_s)->click();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(status->text().startsWith(u"オッズを取得できません（2 回目、14:27:10）\n"_s))
        << status->text().toStdString();
    EXPECT_EQ(Time(3), u"2分"_s);
    card.shimekiri = vt::null;
    EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2).trimmed(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The prediction's tab is there to be seen.
    QTabBar* tabs = Child<QTabBar>(u"tabOdds"_s);
    tabs->setCurrentIndex(tabs->count() - 1);
    EXPECT_TRUE(Child<QFrame>(u"fraExplain"_s)->isVisible());
    tabs->setCurrentIndex(0);
    // Fetched again once the site answers.
    OddsSite::SetSite(site.server.baseUrl());
    site.Serve();
    QPushButton* refresh = Button(u"cmdRefresh"_s);
    ASSERT_TRUE(refresh->isEnabled());
    refresh->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(status->text(), QString());
    EXPECT_EQ(Time(1), u"14時35分"_s);
    EXPECT_FALSE(Grid(u"grd3Rentan"_s).TextMatrix(1, 2).isEmpty());
  }
}

// A page of another race or day (the site, a cache or a proxy serving the
// wrong one) is never shown as this race's odds: the fetch stops with the
// reason, as a page the reader refuses does.
TEST_F(OddsWindow, APageOfAnotherRaceOrDayStopsTheFetch) {
  struct Case {
    int page;
    qint32 named;
  };
  for (const Case c : {Case{1, RaceID(8)}, Case{3, RaceID() + 10000}, Case{5, RaceID(7, 5)}}) {
    messages.clear();
    testsupport::OddsPages other = site.pages;
    other.lngRaceID = c.named;
    site.Serve();
    site.Serve(c.page, testsupport::HttpReply::Ok(other.Page(c.page).toUtf8(), "text/html; charset=UTF-8"));
    frmOdds::ShowForm(RaceID());
    ASSERT_EQ(messages.size(), 1) << c.page;
    EXPECT_TRUE(messages[0].startsWith(u"'公式レース情報サイト' から別のレースのページが返されました。"_s))
        << messages[0].toStdString();
    EXPECT_EQ(frmOdds::Instance(), nullptr) << c.page;
  }
}

TEST_F(OddsWindow, TheTimeOutOfTheRegistryEndsAFetchThatHangs) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             u"DownloadTimeout"_s, basRegistry::REG_DWORD, 1);
  site.Serve(1, testsupport::HttpReply::WithMode(testsupport::HttpReply::Mode::NeverAnswer));
  frmOdds::ShowForm(RaceID());
  // No odds to show: the window stays, its status saying why.
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(site.Requests(1), 1);
  ASSERT_NE(frmOdds::Instance(), nullptr);
  const QString why = Child<QLabel>(u"lblOddsStatus"_s)->toolTip().section(u'\n', 1);
  EXPECT_TRUE(why.startsWith(u"操作はタイムアウトしました。"_s)) << why.toStdString();
}

TEST_F(OddsWindow, ABusySiteOnRefreshIsPassedOverSilently) {
  frmOdds::ShowForm(RaceID());
  site.Serve(1, OddsSite::Unavailable());
  site.Serve(3, OddsSite::Unavailable());
  Button(u"cmdRefresh"_s)->click();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(Time(0), u"算出時刻"_s);
  EXPECT_EQ(Time(1), QString());
  EXPECT_NE(frmOdds::Instance(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OddsWindow, RefreshesByHandAtMostEveryThirtySeconds) {
  frmOdds::ShowForm(RaceID());
  Button(u"cmdRefresh"_s)->click();  // the first is always allowed
  EXPECT_EQ(site.Requests(1), 2);
  now = now.addSecs(20);
  Button(u"cmdRefresh"_s)->click();
  EXPECT_EQ(messages, QStringList{u"オッズの更新は30秒以上間隔を開けてください。"_s});
  EXPECT_EQ(icons, QList<qint32>{48});
  EXPECT_EQ(site.Requests(1), 2);
  now = now.addSecs(11);
  Button(u"cmdRefresh"_s)->click();
  EXPECT_EQ(site.Requests(1), 3);
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(OddsWindow, AWindowClosedDuringAFetchClosesWhenItEnds) {
  frmOdds::ShowForm(RaceID());
  Slow(3);
  bool refused = false;
  site.After(3, [&] {
    refused = !Window().Unload();
    EXPECT_NE(frmOdds::Instance(), nullptr);
  });
  now = now.addSecs(60);
  Button(u"cmdRefresh"_s)->click();
  EXPECT_TRUE(refused);
  EXPECT_EQ(frmOdds::Instance(), nullptr);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(site.Requests(4), 1);  // the refresh stopped at page 3
}

TEST_F(OddsWindow, TheMainWindowClosedDuringAFetchClosesWhenItEnds) {
  Slow(2);
  site.After(2, [&] {
    // What the main window does when it is asked to close.
    host.endUnload = true;
    EXPECT_FALSE(Window().Unload());
  });
  frmOdds::ShowForm(RaceID());
  EXPECT_EQ(host.main.closes, 1);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OddsWindow, ARaceAskedForDuringAFetchIsLoadedAfterIt) {
  frmOdds::ShowForm(RaceID());
  Slow(3);
  site.After(3, [&] {
    frmOdds::ShowForm(RaceID(8));
    frmOdds::ShowForm(RaceID(9));  // replaces race 8
  });
  now = now.addSecs(60);
  Button(u"cmdRefresh"_s)->click();
  EXPECT_EQ(Window().OddsRaceID(), RaceID());
  EXPECT_EQ(site.Requests(4), 1);
  site.Serve();
  (void)QTest::qWaitFor([&] { return Window().OddsRaceID() == RaceID(9); }, 3000);
  ASSERT_EQ(Window().OddsRaceID(), RaceID(9));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().StillExecuting(); }, 3000));
  EXPECT_EQ(RequestsOf(9), 5);
  EXPECT_EQ(RequestsOf(8), 0);
}

TEST_F(OddsWindow, TheStakeCalculatorOpensOnceNoFetchRuns) {
  QList<bool> executing;
  QStringList odds;
  frmOdds::SetBetForm(
      [&](qint32 lngRaceID, bool blnKakutei) {
        executing << Window().StillExecuting();
        EXPECT_EQ(lngRaceID, RaceID());
        EXPECT_FALSE(blnKakutei);
        for (const auto& t : basData::TohyoFunakenList) odds << Show(t.Odds);
      },
      {});
  frmOdds::ShowForm(RaceID());
  ASSERT_TRUE(Button(u"cmdDistribute"_s)->isEnabled());
  odds::AddTohyoFunaken(odds::kSanrentan, 123, 1);
  odds::AddTohyoFunaken(odds::kNirentan, 12, 2);
  Slow(2);
  site.After(2, [&] { Button(u"cmdDistribute"_s)->click(); });
  now = now.addSecs(60);
  Button(u"cmdRefresh"_s)->click();
  // The click stopped the fetch; the calculator follows within a second.
  EXPECT_EQ(site.Requests(3), 1);
  (void)QTest::qWaitFor([&] { return executing.size() == 1; }, 3000);
  ASSERT_EQ(executing.size(), 1);
  EXPECT_EQ(executing, QList<bool>{false});
  EXPECT_EQ(odds, (QStringList{u"1.2"_s, u"12.3"_s}));
}

// The calculator itself: it takes over the window's odds again on "オッズを更新".
TEST_F(OddsWindow, TheStakeCalculatorTakesOverTheWindowsOdds) {
  frmOdds::ShowForm(RaceID());
  odds::AddTohyoFunaken(odds::kSanrentan, 123, 1);
  QStringList shown;
  testsupport::WhenShown(u"frmBet"_s, [&](QWidget* w) {
    auto* grd = w->findChild<vt::FlexGrid*>(u"grdBet"_s);
    shown << grd->TextMatrix(2, 7);
    basData::TohyoFunakenList[0].Odds = vt::null;
    vt::PopupMenu* pmu = w->findChild<vt::PopupMenu*>();
    pmu->Action(pmu->IndexOf(u"MenuOdds"_s))->trigger();
    shown << grd->TextMatrix(2, 7);
    static_cast<QDialog*>(w)->reject();
  });
  Button(u"cmdDistribute"_s)->click();
  (void)QTest::qWaitFor([&] { return shown.size() == 2; }, 5000);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown, (QStringList{u"12.3"_s, u"12.3"_s}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frmBet::Instance() == nullptr; }, 3000));
}

// A timed refresh while the calculator is open removes a ticket of a boat
// that was scratched: the calculator shows the list as it now is, and a
// stake typed on a row goes to the ticket that row shows. The calculator is
// closed however its callback ends, so that a refresh that never comes
// fails the test instead of leaving the modal calculator open for ever.
TEST_F(OddsWindow, TheCalculatorFollowsATimedRefreshThatRemovesTickets) {
  basData::intOddsInterval = 2;
  frmOdds::ShowForm(RaceID());
  odds::AddTohyoFunaken(odds::kNirentan, 12, 1);
  odds::AddTohyoFunaken(odds::kSanrentan, 456, 1);
  QTimer* timer = Child<QTimer>(u"tmrDownload"_s);
  QStringList rows;
  qint32 stake = 0;
  bool shown = false, refreshed = false, done = false;
  testsupport::WhenShown(u"frmBet"_s, [&](QWidget* w) {
    shown = true;
    const auto close = qScopeGuard([&] {
      timer->stop();
      static_cast<QDialog*>(w)->reject();
      done = true;
    });
    auto* grd = w->findChild<vt::FlexGrid*>(u"grdBet"_s);
    grd->Select(2, 1);
    site.pages.texts[odds::kTansho - 1][1] = u"欠場"_s;  // boat 2
    site.Serve();
    timer->start(20);
    refreshed = QTest::qWaitFor([] { return basData::TohyoFunakenList.size() == 1; }, 3000);
    timer->stop();
    if (!refreshed) return;
    for (int r = 2; r < grd->Rows(); ++r) {
      rows << grd->TextMatrix(r, 2) + u' ' + grd->TextMatrix(r, 3) + grd->TextMatrix(r, 4) +
                  grd->TextMatrix(r, 5);
    }
    auto* txtItem = w->findChild<QLineEdit*>(u"txtItem"_s);
    grd->Select(2, 1);
    txtItem->setText(u"500"_s);
    QTest::keyClick(txtItem, Qt::Key_Return);
    stake = static_cast<qint32>(basData::TohyoFunakenList[0].Tohyogaku.value());
    rows << grd->TextMatrix(2, 6);
  });
  Button(u"cmdDistribute"_s)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 15000))
      << "the calculator " << (shown ? "stayed open" : "never opened");
  ASSERT_TRUE(refreshed) << "the timed refresh left " << basData::TohyoFunakenList.size() << " tickets";
  EXPECT_EQ(rows, (QStringList{u"3連単 456"_s, u"500円"_s}));
  EXPECT_EQ(stake, 500);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(OddsWindow, TimedRefreshesStopAtTheFinalOdds) {
  basData::intOddsInterval = 3;
  frmOdds::ShowForm(RaceID());
  QTimer* timer = Child<QTimer>(u"tmrDownload"_s);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 120000);
  site.pages.blnKakutei = true;
  site.Serve();
  timer->start(20);
  (void)QTest::qWaitFor([&] { return site.Requests(1) == 2; }, 3000);
  ASSERT_EQ(site.Requests(1), 2);
  QTest::qWait(200);
  EXPECT_EQ(site.Requests(1), 2);
  // By hand it still refreshes.
  Button(u"cmdRefresh"_s)->click();
  EXPECT_EQ(site.Requests(1), 3);

  basData::intOddsInterval = 1;
  frmOdds::ShowForm(RaceID(8));
  EXPECT_FALSE(timer->isActive());
}

TEST_F(OddsWindow, ATimedRefreshThatFailsClosesTheCalculatorAndTheWindow) {
  int unloads = 0;
  frmOdds::SetBetForm([](qint32, bool) {}, [&] { ++unloads; });
  basData::intOddsInterval = 2;
  frmOdds::ShowForm(RaceID());
  QTimer* timer = Child<QTimer>(u"tmrDownload"_s);
  // A busy site: passed over.
  site.Serve(1, OddsSite::Unavailable());
  timer->start(20);
  (void)QTest::qWaitFor([&] { return site.Requests(1) == 3; }, 3000);
  ASSERT_EQ(site.Requests(1), 3);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(unloads, 0);
  QLabel* status = Child<QLabel>(u"lblOddsStatus"_s);
  EXPECT_TRUE(status->text().startsWith(u"オッズを取得できません（"_s)) << status->text().toStdString();
  // No site at all (a closed port): the same, the window stays.
  timer->stop();
  {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    OddsSite::SetSite(u"http://127.0.0.1:%1/"_s.arg(port));
  }
  status->clear();
  timer->start(20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 3000));
  timer->stop();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(unloads, 0);
  ASSERT_NE(frmOdds::Instance(), nullptr);
  OddsSite::SetSite(site.server.baseUrl());
  timer->start(20);
  // An unreadable page: reported.
  site.pages.intMissingKind = odds::kSanrentan;
  site.Serve();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frmOdds::Instance() == nullptr; }, 3000));
  EXPECT_EQ(messages, QStringList{u"オッズ データの読み込み中にエラーが発生しました。"_s});
  EXPECT_EQ(unloads, 1);
}

TEST_F(OddsWindow, CountsDownToTheDeadline) {
  now = QDateTime(QDate(2024, 5, 1), QTime(14, 26));
  frmOdds::ShowForm(RaceID());
  vt::FlexGrid& g = Grid(u"grdTime"_s);
  (void)QTest::qWaitFor([&] { return g.TextMatrix(0, 3) == u"4分"_s; }, 3000);
  ASSERT_EQ(g.TextMatrix(0, 3), u"4分"_s);
  g.Select(0, 3);
  EXPECT_EQ(g.CellForeColor(), 0x990000);
  now = QDateTime(QDate(2024, 5, 1), QTime(14, 30, 5));
  (void)QTest::qWaitFor([&] { return g.TextMatrix(0, 3) == u"締切"_s; }, 3000);
  ASSERT_EQ(g.TextMatrix(0, 3), u"締切"_s);
  g.Select(0, 3);
  EXPECT_EQ(g.CellForeColor(), 0x0000E0);
}

TEST_F(OddsWindow, ClicksOnOddsCellsPickTickets) {
  frmOdds::ShowForm(RaceID());
  vt::FlexGrid& g = Grid(u"grd3Rentan"_s);
  ClickCell(g, 5, 2, Qt::LeftButton);   // 1-3-2
  ClickCell(g, 6, 2, Qt::RightButton);  // 1-3-4
  ClickCell(g, 7, 2, Qt::MiddleButton);
  ClickCell(g, 5, 0, Qt::LeftButton);  // a boat number
  EXPECT_EQ(Listed(), (QStringList{u"4:132*"_s, u"4:134"_s}));
  g.Select(5, 2);
  EXPECT_EQ(g.CellBackColor(), odds::kColorTarget);
  g.Select(6, 2);
  EXPECT_EQ(g.CellBackColor(), odds::kColorNotTarget);
  ClickCell(g, 5, 2, Qt::LeftButton);
  EXPECT_EQ(Listed(), QStringList{u"4:134"_s});
  g.Select(5, 2);
  EXPECT_EQ(g.CellBackColor(), 0);
}

TEST_F(OddsWindow, PredictedTicketsOfTheOptionsAndOfTheMenu) {
  basData::intOddsSelect[odds::kSanrentan - 1] = 1;
  card.yoso[odds::kSanrentan - 1] = {123, 0, 132, 0, 0, 0, 0, 0};
  card.yoso[odds::kSanrenfuku - 1] = {123, 456, 0, 0, 0, 0, 0, 0};
  frmOdds::ShowForm(RaceID());
  EXPECT_EQ(Listed(), (QStringList{u"4:123*"_s, u"4:132*"_s}));
  vt::FlexGrid& g = Grid(u"grd3Rentan"_s);
  g.Select(5, 2);
  EXPECT_EQ(g.CellBackColor(), odds::kColorTarget);

  vt::PopupMenu& menu = *Child<vt::PopupMenu>(u"pmuPopupMenu"_s);
  emit menu.Click(menu.IndexOf(u"SelectYoso3Fuku"_s));
  EXPECT_EQ(Listed(), (QStringList{u"4:123*"_s, u"4:132*"_s, u"5:123*"_s, u"5:456*"_s}));
  emit menu.Click(menu.IndexOf(u"SelectClear"_s));
  EXPECT_EQ(basData::intTohyoFunakenCount, 0);
  g.Select(5, 2);
  EXPECT_EQ(g.CellBackColor(), 0);
}

TEST_F(OddsWindow, TheViewDecidesTabsFramesAndHighlight) {
  frmOdds::ShowForm(RaceID());
  QComboBox* view = Child<QComboBox>(u"cboViewMode"_s);
  QTabBar* tabs = Child<QTabBar>(u"tabOdds"_s);
  const auto frame = [this](int i) { return Child<QFrame>(u"fraContainer"_s + QString::number(i)); };
  QFrame* explain = Child<QFrame>(u"fraExplain"_s);
  // Every view ends in the tab of the explanation.
  EXPECT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->tabText(3), u"拡連複・単・複"_s);
  EXPECT_EQ(tabs->tabText(4), u"予想根拠"_s);
  tabs->setCurrentIndex(2);
  EXPECT_TRUE(frame(3)->isVisible());
  EXPECT_FALSE(frame(1)->isVisible());
  EXPECT_FALSE(explain->isVisible());
  tabs->setCurrentIndex(4);
  EXPECT_TRUE(explain->isVisible());
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(frame(i)->isVisible()) << i;
  tabs->setCurrentIndex(3);
  EXPECT_TRUE(frame(4)->isVisible());
  EXPECT_FALSE(explain->isVisible());

  view->setCurrentIndex(3);
  emit view->activated(3);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), u"艇番別分析"_s);
  EXPECT_EQ(tabs->tabText(1), u"予想根拠"_s);
  EXPECT_TRUE(frame(6)->isVisible());
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(frame(i)->isVisible()) << i;
  EXPECT_FALSE(Child<QComboBox>(u"cboHighlight"_s)->isEnabled());
  EXPECT_FALSE(Child<QLabel>(u"lblHighlight"_s)->isEnabled());
  EXPECT_EQ(Grid(u"grdAnalyze1"_s).TextMatrix(3, 0), u"1"_s);

  view->setCurrentIndex(2);
  emit view->activated(2);
  EXPECT_EQ(tabs->tabText(5), u"６号艇"_s);
  EXPECT_EQ(tabs->tabText(6), u"予想根拠"_s);
  tabs->setCurrentIndex(6);
  EXPECT_TRUE(explain->isVisible());
  EXPECT_FALSE(frame(5)->isVisible());
  tabs->setCurrentIndex(2);
  EXPECT_TRUE(frame(5)->isVisible());
  EXPECT_FALSE(explain->isVisible());
  EXPECT_EQ(Grid(u"grdTeiban"_s).TextMatrix(20, 12), u"3"_s);
  // The tabs fit the strip, their texts the tabs, in every view.
  for (const int v : {0, 2, 3, 4}) {
    view->setCurrentIndex(v);
    emit view->activated(v);
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << v;
    for (int t = 0; t < tabs->count(); ++t)
      EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(t)) + 8, tabs->tabRect(t).width())
          << v << " " << tabs->tabText(t).toStdString();
  }

  // A new race starts in the view of the options.
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(view->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), u"３連単"_s);
  EXPECT_TRUE(frame(1)->isVisible());
  EXPECT_TRUE(Child<QComboBox>(u"cboHighlight"_s)->isEnabled());
}

// Live odds have their values as stored ones do.
TEST_F(OddsWindow, TheValueViewOfLiveOdds) {
  basYosoDefault::SanrentanTable s;
  basYosoDefault::NirentanTable n;
  for (auto& t : s)
    for (auto& row : t) row.fill(vt::null);
  for (auto& row : n) row.fill(vt::null);
  s[0][1][2] = 0.2;
  market::ChancesFromOrders(s, n, card.chances);
  card.chancesRaceID = RaceID();
  frmOdds::ShowForm(RaceID());
  ASSERT_EQ(site.server.requests().size(), 5);
  QComboBox* view = Child<QComboBox>(u"cboViewMode"_s);
  view->setCurrentIndex(odds::kViewValue);
  emit view->activated(odds::kViewValue);
  vt::FlexGrid& t3 = Grid(u"grd3Rentan"_s);
  EXPECT_EQ(t3.TextMatrix(1, 2), u"2.46"_s);  // 0.2 × 12.3
  EXPECT_EQ(t3.TextMatrix(2, 2), u"0.00"_s);
  // The race card scores its race again: the values follow at the next
  // redraw.
  s[0][1][2] = 0.1;
  market::ChancesFromOrders(s, n, card.chances);
  Window().ShowRefresh();
  EXPECT_EQ(t3.TextMatrix(1, 2), u"1.23"_s);
  // Another race on the card: no chances, no values.
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(view->currentIndex(), 0);
  view->setCurrentIndex(odds::kViewValue);
  emit view->activated(odds::kViewValue);
  EXPECT_EQ(t3.TextMatrix(1, 2), u" "_s);
}

// A past race whose final odds are stored in the race database.
class StoredOddsWindow : public OddsWindow {
 protected:
  StoredOddsWindow() {
    path_ = dir_.path() + u"/race.mdb"_s;
    raceschema::CreateRaceDatabase(path_, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
    // 単勝 boat 5 is scratched: its cell holds no number, nor do the cells
    // of its combinations. Every other combination at kumiban / 10, the
    // ranges up to kumiban / 5.
    odds::InitOddsTable(stored);
    for (int k = 1; k <= 7; ++k) {
      for (odds::OddsData& d : stored.Table(k)) {
        const bool scratched = odds::KumibanHas(d.Kumiban, 5);
        d.Odds = scratched ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(d.Kumiban / 10.0);
        if (k == odds::kKakurenfuku || k == odds::kFukusho)
          d.OddsMax = scratched ? vt::Nullable<double>(vt::null) : vt::Nullable<double>(d.Kumiban / 5.0);
      }
    }
    Store(RaceID(), stored, At(14, 52));
  }
  ~StoredOddsWindow() override {
    host.CloseViews();
    basData::intOddsValue = savedValue_;
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  void Store(qint32 lngRaceID, const odds::OddsTables& tables, const vt::Nullable<double>& datUpdate,
             odds::BetKindSet kinds = odds::BetKindSet::All()) {
    vt::Database& db = basData::RaceDatabase;
    finalodds::EnsureTable(db);
    db.BeginTrans();
    finalodds::StoreRace(db, lngRaceID, tables, kinds, datUpdate);
    db.CommitTrans();
  }

  QTemporaryDir dir_;
  QString path_;
  int savedValue_ = basData::intOddsValue;
  odds::OddsTables stored;
};

TEST_F(StoredOddsWindow, APastRaceShowsItsStoredFinalOddsWithoutARequest) {
  basData::intOddsInterval = 2;  // a timed refresh would fetch
  frmOdds::ShowForm(RaceID());
  EXPECT_EQ(site.server.requests().size(), 0);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(Time(0), u"算出時刻"_s);
  EXPECT_EQ(Time(1), u"14時52分"_s);
  EXPECT_FALSE(Child<QTimer>(u"tmrDownload"_s)->isActive());  // the final odds never change

  // Every cell as stored: 1-2-3 at 12.3, 6-5-4 (boat 5) blank.
  vt::FlexGrid& t3 = Grid(u"grd3Rentan"_s);
  EXPECT_EQ(t3.TextMatrix(1, 2), u"12.3"_s);
  EXPECT_EQ(t3.TextMatrix(20, 17), u" "_s);
  for (int d = 1; d <= 6; ++d) {
    for (int r = 1; r <= 20; ++r) {
      const odds::OddsData& e = stored.Odds3Tan[static_cast<size_t>(20 * (d - 1) + r - 1)];
      EXPECT_EQ(t3.TextMatrix(r, 3 * d - 1), odds::FormatOdds(e.Odds)) << e.Kumiban;
    }
  }
  EXPECT_EQ(Grid(u"grd2Rentan"_s).TextMatrix(2, 5), u"3.1"_s);
  EXPECT_EQ(Grid(u"grdWide"_s).TextMatrix(2, 1), u"  1.2 -  2.4"_s);
  EXPECT_EQ(Grid(u"grdWide"_s).TextMatrix(11, 1), u" "_s);  // 4=5
  EXPECT_EQ(Grid(u"grdTanFuku"_s).TextMatrix(3, 1), u"0.3"_s);
  EXPECT_EQ(Grid(u"grdTanFuku"_s).TextMatrix(5, 1), u" "_s);
  EXPECT_EQ(Grid(u"grdTanFuku"_s).TextMatrix(3, 2), u"  0.3 -  0.6"_s);

  // Popularity ranked as after a fetch: the smallest 単勝 first.
  QComboBox* view = Child<QComboBox>(u"cboViewMode"_s);
  view->setCurrentIndex(1);
  emit view->activated(1);
  EXPECT_EQ(Grid(u"grdTanFuku"_s).TextMatrix(1, 1), u"0.1"_s);
  // The scratched boat weighs in no vote share.
  view->setCurrentIndex(3);
  emit view->activated(3);
  EXPECT_EQ(Grid(u"grdAnalyze1"_s).TextMatrix(7, 1), QString());
  EXPECT_NE(Grid(u"grdAnalyze1"_s).TextMatrix(3, 1), QString());

  // Without the prediction's chances no ticket has a value to pick by.
  vt::PopupMenu& menu = *Child<vt::PopupMenu>(u"pmuPopupMenu"_s);
  Button(u"cmdSelect"_s)->click();
  EXPECT_FALSE(menu.Enabled(menu.IndexOf(u"SelectValue"_s)));
  EXPECT_TRUE(menu.Enabled(menu.IndexOf(u"SelectYoso"_s)));
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// A stored race asked for while a live fetch runs waits for it, then shows
// without a request; a window closed meanwhile loads nothing.
TEST_F(StoredOddsWindow, AStoredRaceAskedForDuringAFetchIsShownAfterIt) {
  Slow(2);
  site.After(2, [&] { frmOdds::ShowForm(RaceID()); });
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(RequestsOf(8), 2);  // stopped after page 2
  (void)QTest::qWaitFor([&] { return Window().OddsRaceID() == RaceID(); }, 3000);
  ASSERT_EQ(Window().OddsRaceID(), RaceID());
  EXPECT_EQ(RequestsOf(7), 0);
  EXPECT_EQ(Time(1), u"14時52分"_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"12.3"_s);

  site.After(2, [&] {
    frmOdds::ShowForm(RaceID(8));
    Window().Unload();
  });
  QPointer<frmOdds> window(frmOdds::Instance());
  frmOdds::ShowForm(RaceID(10));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 3000));
  EXPECT_EQ(RequestsOf(8), 2);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StoredOddsWindow, AWinBetNotOnSaleScratchesNoBoat) {
  odds::OddsTables t = stored;
  for (odds::OddsData& d : t.OddsTansho) d.Odds = vt::null;
  Store(RaceID(9), t, At(15, 1));
  frmOdds::ShowForm(RaceID(9));
  EXPECT_EQ(site.server.requests().size(), 0);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"12.3"_s);
  EXPECT_EQ(Grid(u"grdTanFuku"_s).TextMatrix(1, 1), u" "_s);
  EXPECT_EQ(Grid(u"grdTanFuku"_s).TextMatrix(1, 2), u"  0.1 -  0.2"_s);
}

TEST_F(StoredOddsWindow, ARaceTheSiteHadNoOddsOfShowsNoneWithoutARequest) {
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  finalodds::StoreNoOdds(db, RaceID(9));
  db.CommitTrans();
  frmOdds::ShowForm(RaceID(9));
  EXPECT_EQ(site.server.requests().size(), 0);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(Time(1), QString());
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u" "_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(20, 17), u" "_s);
}

// What the status cells say of stored odds: final odds are labelled
// 締切時オッズ where the countdown would be (and where the time would be,
// when none was kept), through the countdown's ticks; a race stored as
// having no odds gets no label. A live race shown next has its captions
// and countdown back.
struct StoredCaption {
  const char* label;
  enum Stored { kWithTime, kWithoutTime, kNoOdds } stored;
  std::array<const char16_t*, 4> cells;
};
void PrintTo(const StoredCaption& c, std::ostream* os) { *os << c.label; }

class StoredOddsCaptions : public StoredOddsWindow, public testing::WithParamInterface<StoredCaption> {};

TEST_P(StoredOddsCaptions, TheStatusCellsSayWhatTheOddsAre) {
  const StoredCaption& c = GetParam();
  if (c.stored == StoredCaption::kNoOdds) {
    vt::Database& db = basData::RaceDatabase;
    db.BeginTrans();
    finalodds::StoreNoOdds(db, RaceID(9));
    db.CommitTrans();
  } else {
    Store(RaceID(9), stored,
          c.stored == StoredCaption::kWithTime ? vt::Nullable<double>(At(15, 1))
                                               : vt::Nullable<double>(vt::null));
  }
  now = QDateTime(QDate(2024, 5, 1), QTime(14, 26));
  frmOdds::ShowForm(RaceID(9));
  const QStringList expected{QString::fromUtf16(c.cells[0]), QString::fromUtf16(c.cells[1]),
                             QString::fromUtf16(c.cells[2]), QString::fromUtf16(c.cells[3])};
  const auto cells = [this] { return QStringList{Time(0), Time(1), Time(2), Time(3)}; };
  EXPECT_EQ(cells(), expected);
  // The countdown's ticks leave them.
  QTimer* limit = Child<QTimer>(u"tmrLimit"_s);
  limit->start(10);
  QTest::qWait(60);
  EXPECT_EQ(cells(), expected);
  // Equal neighbours are drawn as one label.
  EXPECT_EQ(Grid(u"grdTime"_s).MergeRow(0), c.stored != StoredCaption::kNoOdds);

  frmOdds::ShowForm(RaceID(8));
  QTest::qWait(60);
  EXPECT_EQ(Time(0), u"算出時刻"_s);
  EXPECT_EQ(Time(1), u"14時35分"_s);
  EXPECT_EQ(Time(2), u"締切まで"_s);
  EXPECT_NE(Time(3), u"締切時オッズ"_s);
  EXPECT_FALSE(Grid(u"grdTime"_s).MergeRow(0));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, StoredOddsCaptions,
    testing::Values(
        StoredCaption{"final odds with their time",
                      StoredCaption::kWithTime,
                      {u"算出時刻", u"15時01分", u"締切時オッズ", u"締切時オッズ"}},
        StoredCaption{"final odds without a time",
                      StoredCaption::kWithoutTime,
                      {u"締切時オッズ", u"締切時オッズ", u"締切時オッズ", u"締切時オッズ"}},
        StoredCaption{"a race without odds", StoredCaption::kNoOdds, {u"算出時刻", u"", u"締切まで", u""}}));

TEST_F(StoredOddsWindow, APastRaceWithoutStoredOddsIsFetchedAsBefore) {
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(RequestsOf(8), 5);
  EXPECT_EQ(Time(1), u"14時35分"_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"12.3"_s);
  // Then the stored race: no request more.
  frmOdds::ShowForm(RaceID());
  EXPECT_EQ(site.server.requests().size(), 5);
  EXPECT_EQ(Time(1), u"14時52分"_s);
}

// The value view of the stored race, the tickets worth the threshold taken
// into the list, and the stake calculator opened on them.
TEST_F(StoredOddsWindow, TheValueViewAndTheTicketsWorthTheThreshold) {
  // The prediction: 1-2-3 at 0.1, 2-1-3 at 0.05 and 1-2 at 0.12.
  basYosoDefault::SanrentanTable s;
  basYosoDefault::NirentanTable n;
  for (auto& t : s)
    for (auto& row : t) row.fill(vt::null);
  for (auto& row : n) row.fill(vt::null);
  s[0][1][2] = 0.1;
  s[1][0][2] = 0.05;
  n[0][1] = 0.12;
  market::ChancesFromOrders(s, n, card.chances);
  card.chancesRaceID = RaceID();
  basData::intOddsValue = 100;

  basData::intOddsView = 5;  // the view of the options
  frmOdds::ShowForm(RaceID());
  QComboBox* view = Child<QComboBox>(u"cboViewMode"_s);
  EXPECT_EQ(view->currentIndex(), odds::kViewValue);
  EXPECT_EQ(view->currentText(), u"期待値"_s);
  EXPECT_FALSE(Child<QComboBox>(u"cboHighlight"_s)->isEnabled());
  QTabBar* tabs = Child<QTabBar>(u"tabOdds"_s);
  EXPECT_EQ(tabs->count(), 5);  // the kinds and 予想根拠
  vt::FlexGrid& t3 = Grid(u"grd3Rentan"_s);
  EXPECT_TRUE(t3.isVisible());
  EXPECT_EQ(t3.TextMatrix(1, 2), u"1.23"_s);  // 0.1 × 12.3
  EXPECT_EQ(t3.TextMatrix(1, 5), u"1.07"_s);  // 0.05 × 21.3 = 1.065
  EXPECT_EQ(t3.TextMatrix(2, 2), u"0.00"_s);  // 1-2-4
  EXPECT_EQ(t3.TextMatrix(20, 17), u" "_s);   // scratched
  t3.Select(1, 2);
  EXPECT_EQ(t3.CellForeColor(), odds::kColorHighlight);
  t3.Select(2, 2);
  EXPECT_EQ(t3.CellForeColor(), vt::OleColor{0});
  tabs->setCurrentIndex(2);
  EXPECT_EQ(Grid(u"grd2Rentan"_s).TextMatrix(2, 1), u"0.14"_s);  // 0.12 × 1.2 (1-2)

  // A cell of the value view picks its ticket as the odds cell does.
  tabs->setCurrentIndex(0);
  ClickCell(t3, 2, 2, Qt::LeftButton);
  EXPECT_EQ(Listed(), QStringList{u"4:124*"_s});

  // The tickets worth 1.0 and more: 1-2-3, 2-1-3 and 1=2=3 (0.15 × 12.3).
  vt::PopupMenu& menu = *Child<vt::PopupMenu>(u"pmuPopupMenu"_s);
  Button(u"cmdSelect"_s)->click();
  EXPECT_TRUE(menu.Enabled(menu.IndexOf(u"SelectValue"_s)));
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  emit menu.Click(menu.IndexOf(u"SelectValue"_s));
  EXPECT_EQ(Listed(), (QStringList{u"4:123*"_s, u"4:124*"_s, u"4:213*"_s, u"5:123*"_s}));

  // The stake calculator lists them with their odds.
  QStringList rows;
  testsupport::WhenShown(u"frmBet"_s, [&](QWidget* w) {
    auto* grd = w->findChild<vt::FlexGrid*>(u"grdBet"_s);
    for (int r = 2; r < grd->Rows(); ++r)
      rows << grd->TextMatrix(r, 2) + u" "_s + grd->TextMatrix(r, 3) + grd->TextMatrix(r, 4) +
                  grd->TextMatrix(r, 5) + u" "_s + grd->TextMatrix(r, 7);
    static_cast<QDialog*>(w)->reject();
  });
  Button(u"cmdDistribute"_s)->click();
  (void)QTest::qWaitFor([&] { return rows.size() == 4; }, 5000);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].section(u' ', 1), u"123 12.3"_s);
  EXPECT_EQ(rows[2].section(u' ', 1), u"213 21.3"_s);
  EXPECT_EQ(rows[3].section(u' ', 1), u"123 12.3"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frmBet::Instance() == nullptr; }, 3000));
  EXPECT_EQ(site.server.requests().size(), 0);
}

// The stored race with its entrants in the race database: the race card's
// chances are asked of the prediction, as the program makes it.
class PredictedOddsWindow : public StoredOddsWindow {
 protected:
  PredictedOddsWindow() {
    testing_race::RaceRows rows(basData::RaceDatabase);
    rows.Meeting(1001, 4, kRaceDay, 1, {{u"グレードコード"_s, 5}, {u"Ｓ展示ルール"_s, 3}});
    const qint32 id = rows.Race(kRaceDay, 4, 7,
                                {{u"Ｒグレードコード"_s, 5}, {u"Ｓ展示入力"_s, false}, {u"三連単発売"_s, 1}});
    const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
    for (size_t i = 0; i < 6; ++i)
      rows.Entrant(id, static_cast<int>(i) + 1, 4001 + static_cast<int>(i),
                   yosotest::EntrantFields(sample[i]));
    // The day's results are in: the race is read as the race card reads a
    // finished race.
    testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(kRaceDay)}, {u"競走成績内容"_s, 2}});
    card.chancesRaceID = -1;   // no race of the fake's own: every race asks the prediction
    basData::intOddsView = 5;  // the value view
  }
  // The value of 3連単 6-4-3 (odds 64.3) in the value view.
  QString Value643() { return Grid(u"grd3Rentan"_s).TextMatrix(15, 17); }
};

// The odds window values the tickets by the chances of the predictor the one
// factory gives; another predictor put in force, the values follow.
TEST_F(PredictedOddsWindow, ValuesTheTicketsByThePredictorInForce) {
  {
    predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
    frmOdds::ShowForm(RaceID());
    ASSERT_EQ(Child<QComboBox>(u"cboViewMode"_s)->currentIndex(), odds::kViewValue);
    EXPECT_EQ(Value643(), u"1.87"_s);  // 10/25 × 4/15 × 3/11 × 64.3
  }
  predictortest::ScopedPredictor use({10, 5, 4, 3, 2, 1});
  // As the shell does: the session of what is now in force, handed on.
  testsupport::HandStoredSession();
  ChildNotices::RefreshPredictionWindows();
  EXPECT_EQ(Value643(), u"0.06"_s);  // 1/25 × 3/24 × 4/21 × 64.3
  EXPECT_EQ(messages, QStringList());
}

// ---------------------------------------------------------------- the odds kept of a fetch

// The odds window on a race database: what each completed fetch leaves in
// it (race 8, whose odds nothing stored yet).
class KeptOddsWindow : public StoredOddsWindow {
 protected:
  // The tables the pages as served now give.
  odds::OddsTables PageTables(const testsupport::OddsPages& pages) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    odds::OddsPageFacts facts;
    facts.datOddsDate = kRaceDay;
    const odds::BetKindSet all = odds::BetKindSet::All();
    for (int p = 1; p <= odds::kOddsPages; ++p)
      odds::ReadOddsTable(p, sitepage::Page(pages.Page(p)), all, t, facts);
    return t;
  }
  // Every odds value of every kind, as text, for comparing two sets.
  static QStringList Cells(const odds::OddsTables& t) {
    QStringList out;
    for (int k = 1; k <= 7; ++k) {
      for (const odds::OddsData& d : static_cast<const odds::OddsTables&>(t).Table(k)) {
        out << u"%1:%2 %3 %4"_s.arg(k)
                   .arg(d.Kumiban)
                   .arg(odds::FormatOdds(d.Odds))
                   .arg(odds::FormatOdds(d.OddsMax));
      }
    }
    return out;
  }
  static QStringList Sorted(odds::OddsTables t) {
    for (int k = 1; k <= 7; ++k) odds::SortOddsByKumiban(t.Table(k));
    return Cells(t);
  }
  // The kinds stored of race 8 in a table ("" also without the table).
  QString Rows(const QString& table) {
    if (!basData::RaceDatabase.HasTable(table)) return QString();
    return testing_db::Query(basData::RaceDatabase,
                             u"SELECT 勝式コード FROM "_s + table + u" WHERE レースＩＤ = "_s +
                                 QString::number(RaceID(8)) + u" ORDER BY 勝式コード"_s);
  }
  void Refresh() {
    now = now.addSecs(31);
    Button(u"cmdRefresh"_s)->click();
  }
  const odds::BetKindSet kAll = odds::BetKindSet::All();
};

TEST_F(KeptOddsWindow, ALiveFetchKeepsTheRacesOddsAndTheNextReplacesThem) {
  frmOdds::ShowForm(RaceID(8));
  ASSERT_EQ(RequestsOf(8), 5);
  finalodds::StoredOdds live;
  ASSERT_TRUE(finalodds::LoadLiveRace(basData::RaceDatabase, RaceID(8), live));
  EXPECT_EQ(live.blnHeld, kAll);
  EXPECT_EQ(live.datUpdate.value(), At(14, 35));
  EXPECT_EQ(Cells(live.tables), Sorted(PageTables(site.pages)));
  EXPECT_EQ(Rows(finalodds::kTable), QString());  // not final

  // Later the market moves: 1-2-3 falls, the time is 14:41; the race's kept
  // odds are those shown last, one row a kind still.
  site.pages.texts[odds::kSanrentan - 1][0] = u"9.8"_s;
  site.pages.texts[odds::kTansho - 1][0] = u"1.4"_s;
  site.pages.strUpdate = u"14:41"_s;
  site.Serve();
  Refresh();
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"9.8"_s);
  ASSERT_TRUE(finalodds::LoadLiveRace(basData::RaceDatabase, RaceID(8), live));
  EXPECT_EQ(live.datUpdate.value(), At(14, 41));
  EXPECT_EQ(live.tables.Odds3Tan[0].Odds.value(), 9.8);
  EXPECT_EQ(Cells(live.tables), Sorted(PageTables(site.pages)));
  EXPECT_EQ(Rows(finalodds::kLiveTable), u"1;2;3;4;5;6;7"_s);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KeptOddsWindow, TheFinalOddsSeenGoToTheFinalStoreAndTheLastLiveOddsStay) {
  frmOdds::ShowForm(RaceID(8));
  const odds::OddsTables shownLive = PageTables(site.pages);

  site.pages.blnKakutei = true;
  site.pages.texts[odds::kSanrentan - 1][0] = u"10.5"_s;
  site.pages.strUpdate = u"14:47"_s;
  site.Serve();
  Refresh();
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(basData::RaceDatabase, RaceID(8), final));
  EXPECT_EQ(final.blnHeld, kAll);
  EXPECT_EQ(final.datUpdate.value(), At(14, 47));
  EXPECT_EQ(Cells(final.tables), Sorted(PageTables(site.pages)));
  finalodds::StoredOdds live;
  ASSERT_TRUE(finalodds::LoadLiveRace(basData::RaceDatabase, RaceID(8), live));
  EXPECT_EQ(Cells(live.tables), Sorted(shownLive));
  EXPECT_EQ(live.tables.Odds3Tan[0].Odds.value(), 12.3);

  // The race shown again comes from the final store, without a request.
  const qsizetype asked = site.server.requests().size();
  frmOdds::ShowForm(RaceID(9));
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(site.server.requests().size(), asked + 5);
  EXPECT_EQ(Time(1), u"14時47分"_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"10.5"_s);
  EXPECT_TRUE(messages.isEmpty());
}

// Final odds are kept only when every page of the fetch says so: a fetch
// whose page 1 is final but page 3 not yet is kept nowhere; one whose page
// 1 is not final is the race's live odds.
TEST_F(KeptOddsWindow, OnlyPagesThatAllCarryTheFinalMarkerAreKeptAsFinal) {
  testsupport::OddsPages live = site.pages;
  site.pages.blnKakutei = true;
  site.Serve();
  site.Serve(3, testing_odds::PageReply(live, 3));
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"12.3"_s);
  EXPECT_EQ(Rows(finalodds::kTable), QString());
  EXPECT_EQ(Rows(finalodds::kLiveTable), QString());

  site.pages.blnKakutei = false;
  site.Serve();
  testsupport::OddsPages final = site.pages;
  final.blnKakutei = true;
  site.Serve(5, testing_odds::PageReply(final, 5));
  frmOdds::ShowForm(RaceID(9));
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(Rows(finalodds::kTable), QString());
  EXPECT_EQ(Rows(finalodds::kLiveTable), u"1;2;3;4;5;6;7"_s);
}

// A race whose page 1 has no odds: nothing kept, and the window says why,
// none yet or the race cancelled, until a run shows odds.
TEST_F(KeptOddsWindow, ARaceWithoutOddsKeepsNothingAndSaysWhy) {
  site.pages.blnNoData = true;
  site.Serve();
  frmOdds::ShowForm(RaceID(8));
  EXPECT_EQ(RequestsOf(8), 1);
  EXPECT_EQ(Rows(finalodds::kTable), QString());
  EXPECT_EQ(Rows(finalodds::kLiveTable), QString());
  EXPECT_TRUE(messages.isEmpty());
  QLabel* status = Child<QLabel>(u"lblOddsStatus"_s);
  EXPECT_EQ(status->text(), u"オッズはまだありません (データはありません)。"_s);

  site.pages.blnNoData = false;
  site.pages.blnCancelled = true;
  site.Serve();
  frmOdds::ShowForm(RaceID(9));
  EXPECT_EQ(Child<QLabel>(u"lblOddsStatus"_s)->text(), u"このレースは中止になりました。"_s);
  EXPECT_EQ(Rows(finalodds::kLiveTable), QString());
}

// A database that cannot be written: the odds are shown and refreshed as
// ever, the failure said once.
TEST_F(KeptOddsWindow, AWriteThatFailsLeavesTheOddsShownAndIsReportedOnce) {
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path_, false, true);
  frmOdds::ShowForm(RaceID(8));
  ASSERT_NE(frmOdds::Instance(), nullptr);
  EXPECT_EQ(Time(1), u"14時35分"_s);
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"12.3"_s);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(u"読み取り専用"_s)) << messages[0].toStdString();
  EXPECT_EQ(icons, QList<qint32>{16});

  site.pages.texts[odds::kSanrentan - 1][0] = u"9.8"_s;
  site.Serve();
  Refresh();
  EXPECT_EQ(Grid(u"grd3Rentan"_s).TextMatrix(1, 2), u"9.8"_s);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_NE(frmOdds::Instance(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
  EXPECT_FALSE(finalodds::HasLiveTable(basData::RaceDatabase));
}

// ---------------------------------------------------------------- the combined chances

// The value view by the prediction and the market combined: a race database
// whose March and April 2024 have 240 finished races each at two venues and
// April final odds (its races predicted by a model fitted on March), the
// learned mode in force with a model, and the race card's prediction of the
// race shown (2024-05-01), made by a learned model of the linear engine, a
// Plackett–Luce race of boats 1 to 6 by strengths 6 to 1.
class CombinedOddsWindow : public OddsWindow {
 protected:
  CombinedOddsWindow() {
    path_ = dir_.path() + u"/Race.mdb"_s;
    const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
    walktest::WriteWinnerMonths(path_, {{2024, 3, 1, 2, firstTwo}, {2024, 4, 1, 2, firstTwo}}, 10, 12);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
    valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 4, 1), vt::ToSerial(2024, 4, 30),
                           {.skill = 1.5, .noise = 0.7, .seed = 3});
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
    basYosoLearn::InstallModel(model_);
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({.modelMinRaces = 200});

    valuetest::PlackettLuceChances({6, 5, 4, 3, 2, 1}, card.chances);
    card.method = LearnedMethod();
    card.chancesRaceID = RaceID();
    basData::intOddsView = 5;  // the value view
  }
  ~CombinedOddsWindow() override {
    host.CloseViews();
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({});
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = savedMode_;
    basData::intOddsValue = savedValue_;
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }

  // The tables the pages as served now give.
  odds::OddsTables PageTables() {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    odds::OddsPageFacts facts;
    facts.datOddsDate = kRaceDay;
    const odds::BetKindSet all = odds::BetKindSet::All();
    for (int p = 1; p <= odds::kOddsPages; ++p)
      odds::ReadOddsTable(p, sitepage::Page(site.pages.Page(p)), all, t, facts);
    return t;
  }
  // What a prediction by a learned model of the linear engine says made it.
  static prediction::PredictionMethod LearnedMethod() {
    prediction::PredictionMethod m;
    m.mode = prediction::Mode::Learned;
    m.blnModel = true;
    m.strEngine = basYosoLearn::EngineName(basYosoLearn::Engine::Linear);
    return m;
  }
  // The weights of the race shown, fitted here (or kept).
  static combined::Weights Weights() {
    const combined::LiveModel live = combined::LiveModelFor(kRaceDay, LearnedMethod());
    EXPECT_TRUE(live.weights.has_value());
    return live.weights.value_or(combined::Weights{});
  }
  // The combined chances of the race card's prediction with odds `t`,
  // computed here.
  market::Chances Combined(const odds::OddsTables& t) {
    prediction::RacePrediction p;
    EXPECT_TRUE(card.YosoPrediction(RaceID(), *testsupport::StoredSession(), p));
    EXPECT_TRUE(prediction::CombineWithMarket(p, {Weights(), t, 0}));
    return p.TicketChances();
  }
  // The chances of a race of six starters by the market combination around
  // a Plackett–Luce predictor of `strengths` (the linear engine's name),
  // with odds `t`.
  static market::Chances CombinedBy(const std::array<double, 6>& strengths, const odds::OddsTables& t) {
    const prediction::CombinedPredictor both(
        std::make_shared<const predictortest::StrengthPredictor>(strengths, LearnedMethod().strEngine),
        {Weights(), t, 0});
    basYosoCommon::YosoSenshuArray senshu{};
    const basYosoCommon::RowTable noRows;
    return both.Predict(senshu, basYosoCommon::TableRows(noRows, 0, 0)).TicketChances();
  }
  // Every 3連単 cell of the value view, and the cells the chances `c` with
  // odds `t` give, by combination.
  QStringList Shown() {
    vt::FlexGrid& t3 = Grid(u"grd3Rentan"_s);
    QStringList out;
    for (int d = 1; d <= 6; ++d)
      for (int r = 1; r <= 20; ++r) out << t3.TextMatrix(r, 3 * d - 1);
    return out;
  }
  static QStringList Expected(const market::Chances& c, const odds::OddsTables& t) {
    odds::OddsTables sorted = t;
    odds::SortOddsByKumiban(sorted.Table(odds::kSanrentan));
    QStringList out;
    for (const odds::OddsData& e : sorted.Odds3Tan)
      out << odds::FormatValue(odds::ValueOf(c, odds::kSanrentan, e).value);
    return out;
  }
  void ChooseChances(int intIndex) {
    QComboBox* cbo = Child<QComboBox>(u"cboChances"_s);
    cbo->setCurrentIndex(intIndex);
    emit cbo->activated(intIndex);
  }
  QString Status() { return Child<QLabel>(u"lblChancesStatus"_s)->text(); }
  // Lets the window's events run until the combination's fit has ended.
  void WaitForFit() {
    QPushButton* stop = Button(u"cmdStopFit"_s);
    QElapsedTimer clock;
    clock.start();
    while (stop->isVisible() && clock.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(stop->isVisible()) << "the fit did not end";
  }
  void Refresh() {
    now = now.addSecs(31);
    Button(u"cmdRefresh"_s)->click();
  }

  QTemporaryDir dir_;
  QString path_;
  const std::shared_ptr<const basYosoLearn::LearnModel> model_ = yosotest::OneFeatureModel(u"勝率"_s, 0.3);
  qint16 savedMode_ = basData::intYosoMode;
  int savedValue_ = basData::intOddsValue;
};

TEST_F(CombinedOddsWindow, TheValuesOfTheCombinedChancesWithTheOddsJustShown) {
  frmOdds::ShowForm(RaceID());
  ASSERT_EQ(site.server.requests().size(), 5);
  QComboBox* chances = Child<QComboBox>(u"cboChances"_s);
  EXPECT_TRUE(chances->isVisible());
  EXPECT_FALSE(Child<QComboBox>(u"cboHighlight"_s)->isVisible());
  EXPECT_EQ(chances->currentText(), u"予想"_s);
  EXPECT_EQ(Status(), u"予想の確率"_s);
  const odds::OddsTables first = PageTables();
  const QStringList byPrediction = Shown();
  EXPECT_EQ(byPrediction, Expected(card.chances, first));

  ChooseChances(1);
  EXPECT_EQ(chances->currentText(), u"予想＋市場"_s);
  WaitForFit();
  EXPECT_EQ(Status(), u"予想＋市場（240 レースで学習）"_s);
  const market::Chances both = Combined(first);
  EXPECT_EQ(Shown(), Expected(both, first));
  EXPECT_NE(Shown(), byPrediction);

  // The tickets worth the threshold are those of the combined values.
  basData::intOddsValue = 100;
  vt::PopupMenu& menu = *Child<vt::PopupMenu>(u"pmuPopupMenu"_s);
  emit menu.Click(menu.IndexOf(u"SelectValue"_s));
  QStringList worth;
  for (const odds::ValueTicket& t : odds::ValueTickets(both, first, 1.0))
    worth << u"%1:%2*"_s.arg(t.intRensho).arg(t.intKumiban);
  EXPECT_FALSE(worth.isEmpty());
  EXPECT_EQ(Listed(), worth);

  // The market moves: 1-2-3 and boat 1's 単勝 fall; the values follow the
  // odds just shown.
  site.pages.texts[odds::kSanrentan - 1][0] = u"6.1"_s;
  site.pages.texts[odds::kTansho - 1][0] = u"1.1"_s;
  site.pages.strUpdate = u"14:41"_s;
  site.Serve();
  Refresh();
  ASSERT_EQ(site.server.requests().size(), 10);
  const odds::OddsTables second = PageTables();
  const QStringList moved = Shown();
  EXPECT_EQ(moved, Expected(Combined(second), second));
  EXPECT_NE(moved, Expected(both, second));  // not the chances of the odds before
  EXPECT_NE(moved[0], Expected(both, first)[0]);
  EXPECT_EQ(Status(), u"予想＋市場（240 レースで学習）"_s);
  EXPECT_TRUE(messages.isEmpty());
  // A year's races fitted fit the status beside the tabs too.
  QLabel* label = Child<QLabel>(u"lblChancesStatus"_s);
  EXPECT_LE(label->fontMetrics().horizontalAdvance(u"予想＋市場（99999 レースで学習）"_s), label->width());
}

// The combination is that of the prediction the window shows, by the
// market combination every prediction goes through (CombinedPredictor),
// whatever the mode in force: the prediction of a learned model (a test's
// predictor, given through the factory) is combined while the soft mode is
// in force, and the values follow the predictor when it changes.
TEST_F(CombinedOddsWindow, TheValuesAreThoseOfThePredictorShownCombinedWithTheMarket) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  basYosoLearn::InstallModel(nullptr);
  card.blnByPredictor = true;
  const std::array<double, 6> sixFavoured{1, 1, 1, 1, 1, 10}, oneFavoured{10, 1, 1, 1, 1, 1};
  std::optional<predictortest::ScopedPredictor> use;
  use.emplace(sixFavoured, LearnedMethod().strEngine);
  frmOdds::ShowForm(RaceID());
  ChooseChances(1);
  WaitForFit();
  EXPECT_EQ(Status(), u"予想＋市場（240 レースで学習）"_s);
  const odds::OddsTables first = PageTables();
  const QStringList bySix = Shown();
  EXPECT_EQ(bySix, Expected(CombinedBy(sixFavoured, first), first));

  use.reset();
  use.emplace(oneFavoured, LearnedMethod().strEngine);
  testsupport::HandStoredSession();  // as the shell does
  site.pages.strUpdate = u"14:41"_s;
  site.Serve();
  Refresh();
  const odds::OddsTables second = PageTables();
  EXPECT_EQ(Shown(), Expected(CombinedBy(oneFavoured, second), second));
  EXPECT_NE(Shown(), bySix);
  EXPECT_TRUE(messages.isEmpty());
}

// A prediction without chances (the user's theories) asks for no live
// weights, whatever the mode in force: nothing is fitted and the values
// have no chances. A learned model's prediction asks for them.
TEST_F(CombinedOddsWindow, AUserTheoryPredictionAsksNoLiveWeights) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  card.method = prediction::PredictionMethod{.mode = prediction::Mode::User};
  odds::OddsSession session;
  session.lngOddsRaceID = RaceID();
  session.blnCombined = true;
  int asked = 0;
  session.StartLiveFit = [&](double, const prediction::PredictionMethod&) { ++asked; };
  const int fits = combined::LiveFitCount();
  session.LoadChances(card, *testsupport::StoredSession());
  EXPECT_FALSE(session.AsksLiveWeights());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(combined::LiveFitCount(), fits);
  EXPECT_EQ(session.strChancesStatus, u"予想の確率なし"_s);
  EXPECT_EQ(session.chances.blnKnown, (odds::BetKindSet{}));

  card.method = LearnedMethod();
  session.LoadChances(card, *testsupport::StoredSession());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(session.strChancesStatus, u"予想で表示：予想＋市場を学習中"_s);
}

// A past race shows its stored final odds: the values are combined with
// them, without a request.
TEST_F(CombinedOddsWindow, APastRaceIsCombinedWithItsStoredFinalOdds) {
  odds::OddsTables stored = PageTables();
  stored.Odds3Tan[0].Odds = 4.2;    // 1-2-3
  stored.OddsTansho[5].Odds = 1.3;  // boat 6 the favourite
  vt::Database& db = basData::RaceDatabase;
  finalodds::EnsureTable(db);
  db.BeginTrans();
  finalodds::StoreRace(db, RaceID(), stored, odds::BetKindSet::All(), At(14, 52));
  db.CommitTrans();
  frmOdds::ShowForm(RaceID());
  ChooseChances(1);
  WaitForFit();
  EXPECT_EQ(site.server.requests().size(), 0);
  EXPECT_EQ(Status(), u"予想＋市場（240 レースで学習）"_s);
  EXPECT_EQ(Shown(), Expected(Combined(stored), stored));
  EXPECT_NE(Shown(), Expected(Combined(PageTables()), PageTables()));
}

// The weights are fitted off the window's thread: the window answers
// meanwhile (its timers run), showing the prediction's values and the fit's
// progress, and then the combined values.
TEST_F(CombinedOddsWindow, TheWindowAnswersWhileTheCombinationIsFitted) {
  frmOdds::ShowForm(RaceID());
  const odds::OddsTables first = PageTables();
  QPushButton* stop = Button(u"cmdStopFit"_s);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (stop->isVisible()) ++ticks;
  });
  timer.start(0);
  ChooseChances(1);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(Status().startsWith(u"予想＋市場を学習中"_s)) << Status().toStdString();
  EXPECT_EQ(Shown(), Expected(card.chances, first));
  WaitForFit();
  EXPECT_GT(ticks, 1);
  EXPECT_EQ(Status(), u"予想＋市場（240 レースで学習）"_s);
  EXPECT_EQ(Shown(), Expected(Combined(first), first));
  EXPECT_TRUE(messages.isEmpty());
}

// 中止 stops the fit: the values stay the prediction's, and the view says
// so until the combination is chosen again.
TEST_F(CombinedOddsWindow, AStoppedFitLeavesThePredictionsValues) {
  frmOdds::ShowForm(RaceID());
  const odds::OddsTables first = PageTables();
  QPushButton* stop = Button(u"cmdStopFit"_s);
  bool clicked = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!clicked && stop->isVisible()) {
      clicked = true;
      stop->click();
    }
  });
  timer.start(0);
  ChooseChances(1);
  WaitForFit();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(Status(), u"予想で表示：学習を中止しました"_s);
  EXPECT_EQ(Shown(), Expected(card.chances, first));
  EXPECT_FALSE(combined::KeptLiveModel(kRaceDay, LearnedMethod()).has_value());
  timer.stop();
  ChooseChances(1);
  WaitForFit();
  EXPECT_EQ(Status(), u"予想＋市場（240 レースで学習）"_s);
  EXPECT_TRUE(messages.isEmpty());
}

// Where the combination cannot be had the values are the prediction's, and
// the view says why.
struct FallBackCase {
  const char* name;
  std::function<void(FakeRaceCard&)> make;
  const char16_t* status;
};
void PrintTo(const FallBackCase& c, std::ostream* os) { *os << c.name; }

class CombinedFallBack : public CombinedOddsWindow, public testing::WithParamInterface<FallBackCase> {};

TEST_P(CombinedFallBack, TheValuesStayThePredictionsAndTheViewSaysWhy) {
  GetParam().make(card);
  frmOdds::ShowForm(RaceID());
  ChooseChances(1);
  WaitForFit();
  EXPECT_EQ(Status(), QString::fromUtf16(GetParam().status));
  EXPECT_EQ(Shown(), Expected(card.chances, PageTables()));
  // The text fits beside the tabs.
  QLabel* label = Child<QLabel>(u"lblChancesStatus"_s);
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  EXPECT_LE(label->fontMetrics().horizontalAdvance(u"予想で表示：オッズのあるレース 199/200"_s),
            label->width());
  EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombinedFallBack,
    testing::Values(FallBackCase{"NoModel", [](FakeRaceCard& card) { card.method.blnModel = false; },
                                 u"予想で表示：学習予想のモデルなし"},
                    FallBackCase{"SoftPrediction",
                                 [](FakeRaceCard& card) {
                                   card.method = prediction::PredictionMethod{};
                                   // The learned mode in force decides nothing: the
                                   // prediction shown is the soft method's.
                                 },
                                 u"予想で表示：学習予想でのみ使用可"},
                    FallBackCase{"TooFewRaces",
                                 [](FakeRaceCard&) {
                                   vt::Database& db = basData::RaceDatabase;
                                   db.BeginTrans();
                                   finalodds::DeleteRaces(
                                       db, static_cast<qint32>(vt::ToSerial(2024, 4, 2)) * 10000,
                                       static_cast<qint32>(vt::ToSerial(2024, 4, 30)) * 10000 + 9999);
                                   db.CommitTrans();
                                 },
                                 u"予想で表示：オッズのあるレース 24/200"}),
    [](const testing::TestParamInfo<FallBackCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace testing_odds
