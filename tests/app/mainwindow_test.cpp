// The main window's frame: first start, placement, bar layout, status bar,
// the menu tree, ToolDBUse, and the closing sequence.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

#include "common/basRegistry.h"
#include "common/imagelists.h"
#include "mainwindow_fixture.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "support/filewrites.h"

namespace {

using namespace Qt::StringLiterals;
using basRegistry::HKEY_CURRENT_USER;

// The tests seed values under this key before the window is built and read them back after it has
// closed. The closing test expects the same path as a section header in the store file.
const QString kWindow = basRegistry::kAppKey + u"\\Window"_s;

// Has effect only when called before OpenMain, because the window reads its stored state while it
// is being built. Values go in as REG_DWORD, the form in which the numeric settings are kept.
void SetWindowValue(const QString& name, qint64 value) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kWindow, name, basRegistry::REG_DWORD, value);
}
// The fallback of -999 stands for a value that was not written. A check for 0 therefore proves
// that closing really stored a 0, and does not pass on a missing value.
qint64 WindowValue(const QString& name) {
  return basRegistry::RegReadValue(HKEY_CURRENT_USER, kWindow, name, -999).toInt64();
}

// Searches the whole widget tree by object name and gives null when no toolbar has that name. The
// callers use the result unchecked, so a renamed bar crashes the test instead of failing an
// expectation.
QToolBar* Bar(QWidget* main, const char* name) {
  return main->findChild<QToolBar*>(QString::fromLatin1(name));
}

QString PanelText(QWidget* main, const char* name) {
  return main->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// --- First start ------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartIsCentredAtEightyPercentOnThreeRows) {
  // Nothing is stored in the sandbox yet, so the window falls back to its defaults. On a screen
  // 800 pixels wide that means a width of 640 and a left edge at 80.
  mdiMain& main = OpenMain();
  const QRect screen = main.screen()->geometry();
  EXPECT_EQ(main.size(), QSize(qRound(screen.width() * 0.8), qRound(screen.height() * 0.8)));
  EXPECT_EQ(main.pos(), QPoint(qRound(screen.width() * 0.1), qRound(screen.height() * 0.1)));
  EXPECT_FALSE(main.isMaximized());
  EXPECT_EQ(main.windowTitle(), u"Vantorel"_s);

  QToolBar* menu = Bar(&main, "MenuBar");
  QToolBar* bar = Bar(&main, "MainBar");
  QToolBar* window = Bar(&main, "WindowBar");
  for (QToolBar* b : {menu, bar, window}) EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
  // Only the order of the rows is compared, since the height of a bar depends on the style and the
  // font. The strict comparison also proves that no two bars share a row.
  EXPECT_LT(menu->y(), bar->y());
  EXPECT_LT(bar->y(), window->y());
  EXPECT_EQ(main.toolBarArea(window), Qt::TopToolBarArea);

  EXPECT_TRUE(main.statusBar()->isVisible());
  EXPECT_EQ(PanelText(&main, "lblPanel1"), u"  [F1] キー ： ヘルプ表示"_s);
  EXPECT_EQ(PanelText(&main, "lblPanel2"), u"通常データベース"_s);
  EXPECT_TRUE(basData::blnChildSeries);
  EXPECT_TRUE(basData::blnChildOdds);
  EXPECT_FALSE(basData::blnChildRacer);
  EXPECT_FALSE(basData::blnChildMotorBoat);
  // The prediction selectors at the settings file's defaults.
  EXPECT_EQ(basData::intYosoMode, 1);
  // The fixture sets the prediction mode and indicator to 0 before it loads the settings, so the 1
  // and 2 expected here cannot be left over from an earlier test.
  EXPECT_EQ(basData::intYosoIndicator, 2);
  // With prediction mode 1 the indicator selector is shown and the theory selector is hidden.
  EXPECT_TRUE(MainButton(u"Indicator"_s)->isVisible());
  EXPECT_FALSE(MainButton(u"Theory"_s)->isVisible());
  // No view: nothing to save, nothing to arrange.
  EXPECT_FALSE(MainButton(u"FileSave"_s)->isEnabled());
  EXPECT_FALSE(BarButton(u"WindowCascade"_s)->isEnabled());
  EXPECT_FALSE(BarButton(u"WindowClose"_s)->isEnabled());
}

// The program's own icon, not Qt's, on the main window and on the title bar
// of each view.
TEST_F(MainWindowTest, TheMainWindowAndItsViewsCarryTheProgramsIcon) {
  OpenMain();
  // QIcon has no comparison of its own, so each icon is drawn at 16 x 16 and the images are
  // compared by their pixels.
  const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
  const QImage ours = picture(main_->windowIcon());
  // Two null images compare equal, so without this check the later comparisons could pass with no
  // icon set at all.
  ASSERT_FALSE(ours.isNull());
  EXPECT_NE(ours, picture(main_->style()->standardIcon(QStyle::SP_TitleBarMenuButton)));
  EXPECT_NE(ours, picture(main_->style()->standardIcon(QStyle::SP_DesktopIcon)));
  EXPECT_EQ(ours, picture(appimages::ProgramIcon()));
  for (const QString& tag : {u"frmShusohyo"_s, u"frmOdds"_s}) {
    TestView& view = TestView::Open(tag, tag);
    // The icon is taken from the MDI subwindow that wraps the view, because that is the widget
    // whose title bar shows it.
    EXPECT_EQ(picture(view.SubWindow()->windowIcon()), ours) << tag.toStdString();
  }
}

TEST_F(MainWindowTest, TheStatusBarNamesTheEveEditionDatabaseWhileItIsInUse) {
  // The database in use is chosen before OpenMain because the panel gets its first text while the
  // window starts. After the later change back to 1, PrintStatusBar is called to bring the text up
  // to date.
  basData::lngUseDatabase = 2;
  basData::strDatabaseSub = folder_ + u"DezaZavoSub.mdb"_s;
  mdiMain& main = OpenMain();
  EXPECT_EQ(PanelText(&main, "lblPanel2"), u"前夜版データベース"_s);
  basData::lngUseDatabase = 1;
  main.PrintStatusBar();
  EXPECT_EQ(PanelText(&main, "lblPanel2"), u"通常データベース"_s);
}

// --- Placement --------------------------------------------------------------

struct PlacementCase {
  const char* name;
  // Stored values in pixels (-1: none), state.
  int left, top, width, height, state;
  // Expected: pixels, -1 for the default of 80 % centred.
  int expLeft, expTop, expWidth, expHeight;
  bool maximised;
};
// GoogleTest finds this function through the namespace of the type and prints the readable name
// when a case fails. Without it the output would show the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public MainWindowTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, RestoresWhatWasStoredWithinTheScreen) {
  const PlacementCase& c = GetParam();
  // The store holds positions and sizes in twips while the table is written in pixels, so each
  // number is converted here. A -1 writes nothing and leaves the value absent.
  auto store = [](const QString& name, int px) {
    if (px != -1) SetWindowValue(name, vt::PixelsToTwips(px));
  };
  store(u"Left"_s, c.left);
  store(u"Top"_s, c.top);
  store(u"Width"_s, c.width);
  store(u"Height"_s, c.height);
  // The state is a plain code and is not converted: in the cases 0 is a normal window, 1 a
  // minimised one and 2 a maximised one.
  SetWindowValue(u"WindowState"_s, c.state);
  mdiMain& main = OpenMain();
  const QRect screen = main.screen()->geometry();
  // The table uses fixed pixel numbers, so a smaller screen would push ordinary cases over the
  // size limit. On 800 pixels the limit of 90 % is 720: a stored 650 is kept and a stored 760 is
  // refused.
  ASSERT_GE(screen.width(), 800) << "the cases are written for a screen of 800 x 800";
  ASSERT_GE(screen.height(), 800);
  EXPECT_EQ(main.isMaximized(), c.maximised);
  // The default placement, calculated with the same rounding as in the first start test. A screen
  // of 800 x 800 gives left 80, top 80, width 640 and height 640.
  const QRect centred(qRound(screen.width() * 0.1), qRound(screen.height() * 0.1),
                      qRound(screen.width() * 0.8), qRound(screen.height() * 0.8));
  const QRect expected(
      c.expLeft == -1 ? centred.left() : c.expLeft, c.expTop == -1 ? centred.top() : c.expTop,
      c.expWidth == -1 ? centred.width() : c.expWidth, c.expHeight == -1 ? centred.height() : c.expHeight);
  // Maximised: the default placement lies beneath.
  EXPECT_EQ(c.maximised ? main.normalGeometry() : QRect(main.pos(), main.size()), expected);
}

// A size over the limit or a minimised state discards the whole stored placement, position
// included. A position off the screen is corrected on its own axis only: left -8 becomes 0 while
// top 40 stays, and top 900 becomes 0 while left 30 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    testing::Values(PlacementCase{"stored values kept", 30, 40, 650, 400, 0, 30, 40, 650, 400, false},
                    PlacementCase{"width above 90 %", 0, 0, 760, 400, 0, -1, -1, -1, -1, false},
                    PlacementCase{"height above 90 %", 0, 0, 500, 760, 0, -1, -1, -1, -1, false},
                    PlacementCase{"maximised last time", 0, 0, 800, 800, 2, -1, -1, -1, -1, true},
                    PlacementCase{"minimised last time", 30, 40, 500, 400, 1, -1, -1, -1, -1, false},
                    PlacementCase{"left of the screen", -8, 40, 650, 400, 0, 0, 40, 650, 400, false},
                    PlacementCase{"below the screen", 30, 900, 650, 400, 0, 30, 0, 650, 400, false}));

TEST_F(MainWindowTest, AStoredPlacementThatIsNoNumberFailsTheLoadForStartUpToReport) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kWindow, u"Left"_s, basRegistry::REG_SZ, u"left"_s);
  // The window is built as a temporary, so the exception comes from the constructor itself, before
  // anything is shown.
  EXPECT_THROW(mdiMain(), vt::VbError);
  // Both instance pointers must be null after the failed constructor. CloseMain in TearDown asks
  // mdiMain::Instance() and would otherwise work on a window that no longer exists.
  EXPECT_EQ(mdiMain::Instance(), nullptr);
  EXPECT_EQ(ChildFormHost::Instance(), nullptr);
}

// --- Bar layout -------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // Positions give the order of the two bars, 1 before 2, and newRow tells whether the second one
  // starts a row of its own. The saved fields are separate because closing writes what is really
  // on the screen, which differs from the seed when a bar is hidden.
  int mainPosition, windowPosition, mainVisible, windowVisible, newRow;
  // Expected rows from the top: "menu", then the bars of each row.
  QList<QStringList> rows;
  // What closing writes back: positions and new row.
  int savedMain, savedWindow, savedNewRow;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public MainWindowTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, BarsStandAsStoredAndClosingWritesThemBack) {
  const LayoutCase& c = GetParam();
  SetWindowValue(u"ToolbarMainPosition"_s, c.mainPosition);
  SetWindowValue(u"ToolbarWindowPosition"_s, c.windowPosition);
  SetWindowValue(u"ToolbarMainVisible"_s, c.mainVisible);
  SetWindowValue(u"ToolbarWindowVisible"_s, c.windowVisible);
  SetWindowValue(u"ToolbarNewRow"_s, c.newRow);
  mdiMain& main = OpenMain();
  // Bars with the same y stand in one row, and the map sorts its keys, so the rows come out from
  // top to bottom. Hidden bars are left out because their coordinates say nothing about the
  // layout.
  QMap<int, QStringList> byRow;
  for (const char* name : {"MenuBar", "MainBar", "WindowBar"}) {
    QToolBar* b = Bar(&main, name);
    if (b->isVisible()) byRow[b->y()] << QString::fromLatin1(name);
  }
  QList<QStringList> rows;
  for (auto it = byRow.cbegin(); it != byRow.cend(); ++it) {
    QStringList row = it.value();
    // The names were added in a fixed order, so each row still has to be sorted by x. With the
    // window bar first in a shared row, the list starts as MainBar, WindowBar and is turned round
    // here.
    std::sort(row.begin(), row.end(), [&](const QString& a, const QString& b) {
      return main.findChild<QToolBar*>(a)->x() < main.findChild<QToolBar*>(b)->x();
    });
    rows << row;
  }
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(Bar(&main, "MainBar")->isVisible(), c.mainVisible != 0);
  EXPECT_EQ(Bar(&main, "WindowBar")->isVisible(), c.windowVisible != 0);

  // The values are written while the window closes, so reading them earlier would return the
  // seeds. The reference `main` must not be used from here on, since CloseMain also lets the
  // deferred deletion run.
  CloseMain();
  EXPECT_EQ(WindowValue(u"ToolbarMainPosition"_s), c.savedMain);
  EXPECT_EQ(WindowValue(u"ToolbarWindowPosition"_s), c.savedWindow);
  EXPECT_EQ(WindowValue(u"ToolbarMainVisible"_s), c.mainVisible);
  EXPECT_EQ(WindowValue(u"ToolbarWindowVisible"_s), c.windowVisible);
  EXPECT_EQ(WindowValue(u"ToolbarNewRow"_s), c.savedNewRow);
}

const QStringList kMenuRow = {u"MenuBar"_s};

// When one of the two bars is hidden, there is no second row to remember and the new row flag is
// saved as 0. With the window bar hidden, the stored order 2, 1 also comes back as 1, 2, because
// the main bar is then the first one standing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    testing::Values(
        LayoutCase{"defaults", 1, 2, 1, 1, 1, {kMenuRow, {u"MainBar"_s}, {u"WindowBar"_s}}, 1, 2, 1},
        LayoutCase{"window bar first", 2, 1, 1, 1, 1, {kMenuRow, {u"WindowBar"_s}, {u"MainBar"_s}}, 2, 1, 1},
        LayoutCase{"one row", 1, 2, 1, 1, 0, {kMenuRow, {u"MainBar"_s, u"WindowBar"_s}}, 1, 2, 0},
        LayoutCase{
            "one row, window bar first", 2, 1, 1, 1, 0, {kMenuRow, {u"WindowBar"_s, u"MainBar"_s}}, 2, 1, 0},
        LayoutCase{
            "window bar hidden: main bar first, one row", 2, 1, 1, 0, 1, {kMenuRow, {u"MainBar"_s}}, 1, 2, 0},
        LayoutCase{"main bar hidden", 1, 2, 0, 1, 1, {kMenuRow, {u"WindowBar"_s}}, 1, 2, 0}));

TEST_F(MainWindowTest, HidingTheWindowBarThroughTheMenuLastsToTheNextStart) {
  OpenMain();
  // These commands are toggles. All three settings are on at a first start, so one call switches
  // each of them off.
  main_->ExecuteMenu(u"WindowToolBarWindow"_s);
  EXPECT_FALSE(Bar(main_, "WindowBar")->isVisible());
  main_->ExecuteMenu(u"WindowToolBarStatus"_s);
  main_->ExecuteMenu(u"WindowChildOdds"_s);
  // The flag changes as soon as the command runs, while the stored value is checked only after
  // closing.
  EXPECT_FALSE(basData::blnChildOdds);
  CloseMain();
  EXPECT_EQ(WindowValue(u"ToolbarWindowVisible"_s), 0);
  EXPECT_EQ(WindowValue(u"ToolbarStatusVisible"_s), 0);
  EXPECT_EQ(WindowValue(u"ChildOdds"_s), 0);

  // The second window starts from the store the first one left in the same sandbox, so this is a
  // real restart as far as the settings go.
  mdiMain& again = OpenMain();
  EXPECT_FALSE(Bar(&again, "WindowBar")->isVisible());
  EXPECT_TRUE(Bar(&again, "MainBar")->isVisible());
  EXPECT_FALSE(again.statusBar()->isVisible());
  // The flag is global and already false from the first window. The check shows that the new start
  // does not put the default of true back.
  EXPECT_FALSE(basData::blnChildOdds);
}

// --- The menu tree ----------------------------------------------------------

// One line per item: depth, caption, key, shortcut, icon, enabled.
QStringList Dump(vt::PopupMenu& pmu, int parent = 0, int depth = 0) {
  QStringList out;
  // Walks the tree depth first, so the children of an item follow it directly and are indented by
  // two more spaces. Visibility is not part of a line, so hidden items are listed too.
  for (int i : pmu.Children(parent)) {
    const QString caption = pmu.Caption(i);
    // Caption and shortcut share one string with a tab between them. Without a tab the index is
    // -1, for which QString::left returns the whole string, so the caption stays complete and the
    // shortcut field is empty.
    const qsizetype tab = caption.indexOf(u'\t');
    // A negative icon index means no icon and leaves its field empty. The checked field is added
    // only when set, so lines of unchecked items end in "on" or "off".
    out << QString(depth * 2, u' ') + caption.left(tab) + u'|' + pmu.Key(i) + u'|' +
               (tab < 0 ? QString() : caption.mid(tab + 1)) + u'|' +
               (pmu.Icon(i) < 0 ? QString() : QString::number(pmu.Icon(i))) + u'|' +
               (pmu.Enabled(i) ? u"on"_s : u"off"_s) + (pmu.Checked(i) ? u"|checked"_s : QString());
    out << Dump(pmu, i, depth + 1);
  }
  return out;
}

// The venues of the web menu's two sub-menus, under `prefix`.
QStringList Venues(const QString& prefix) {
  // The order of the names matters, because the place in the list becomes the number in the key.
  // With the prefix LinkHP the first name gets LinkHP01 and the last one LinkHP24.
  const QStringList names = {u"桐生"_s, u"戸田"_s, u"江戸川"_s, u"平和島"_s, u"多摩川"_s, u"浜名湖"_s,
                             u"蒲郡"_s, u"常滑"_s, u"津"_s,     u"三国"_s,   u"びわこ"_s, u"住之江"_s,
                             u"尼崎"_s, u"鳴門"_s, u"丸亀"_s,   u"児島"_s,   u"宮島"_s,   u"徳山"_s,
                             u"下関"_s, u"若松"_s, u"芦屋"_s,   u"福岡"_s,   u"唐津"_s,   u"大村"_s};
  QStringList out;
  for (int i = 0; i < 24; ++i)
    out << u"    "_s + names[i] + u'|' + prefix + u"%1"_s.arg(i + 1, 2, 10, QChar(u'0')) + u"|||on"_s;
  return out;
}

TEST_F(MainWindowTest, TheMenuTreeIsTheCommandTable) {
  OpenMain();
  // Commands whose window the program does not have yet stand disabled
  // ("off"); FileSave waits for a view that saves.
  QStringList expected = {u"ファイル(&F)|File|||on"_s,
                          u"  データ ファイルのダウンロード(&D)...|FileDLData|Ctrl+D|0|on"_s,
                          u"  データ ファイルのインポート(&O)...|FileImport|Ctrl+O|1|on"_s,
                          u"  公式データの取り込み(&K)...|FilePublicImport|||on"_s,
                          u"  公式データのダウンロード(&P)...|FilePublicDownload|||on"_s,
                          u"  -|FileBar1|||on"_s,
                          u"  選手画像のダウンロード(&G)...|FileDLImage|||on"_s,
                          u"  -|FileBar2|||on"_s,
                          u"  データをファイルに保存(&S)...|FileSave|Ctrl+S|2|off"_s,
                          u"  -|FileBar3|||on"_s,
                          u"  Vantorel の終了(&X)|FileEnd|||on"_s,
                          u"情報(&D)|View|||on"_s,
                          u"  開催・レース情報(&R)...|ViewRace|F5|3|on"_s,
                          u"  本日のレース(&T)...|ViewToday|||on"_s,
                          u"  選手情報(&S)...|ViewSenshu|F6|4|on"_s,
                          u"  モーター情報(&M)...|ViewMotor|F7|5|on"_s,
                          u"  ボート情報(&B)...|ViewBoat|F8|6|on"_s,
                          u"集計(&A)|Shukei|||on"_s,
                          u"  選手成績順位(&S)|ShukeiSenshu|F9|7|on"_s,
                          u"  モーター成績順位(&M)|ShukeiMotor||8|on"_s,
                          u"  ボート成績順位(&B)|ShukeiBoat||9|on"_s,
                          u"  -|ShukeiBar1|||on"_s,
                          u"  レースデータ分析(&D)|ShukeiData|F10|10|on"_s,
                          u"  -|ShukeiBar2|||on"_s,
                          u"  予想結果分析(&Y)|ShukeiYoso||11|on"_s,
                          u"  予想検索(&F)|ShukeiChoice||12|on"_s,
                          u"ウェブ(&W)|Link|||on"_s,
                          u"  公式レース情報サイト(&O)|LinkOfficial|||on"_s,
                          u"  ボートレース場サイト(&H)|LinkHP|||on"_s};
  // The venues go in right after their parent item, where the depth-first dump puts them. The same
  // names serve both sub-menus and differ only in the prefix of their keys.
  expected << Venues(u"LinkHP"_s);
  expected << QStringList{u"  レース中継サイト(&B)|LinkCAST|||on"_s, u"  -|HelpBar1|||on"_s,
                          u"  ライブ中継 : レース場(&R)|LinkLive|||on"_s};
  expected << Venues(u"LinkLive"_s);
  expected << QStringList{u"  ライブ中継 : レース中継サイト(&C)|LinkLiveCAST|||on"_s,
                          u"  -|HelpBar2|||on"_s,
                          u"  電話・インターネット投票案内(&T)|LinkBetGuide|||on"_s,
                          u"  インターネット投票(&I)|LinkBet||15|on"_s,
                          u"ツール(&T)|Tool|||on"_s,
                          u"  マーク設定リスト(&M)|ToolMark||13|on"_s,
                          u"  メモ設定リスト(&E)|ToolMemo||14|on"_s,
                          u"  マーク・メモ設定のインポート(&I)...|ToolImport|||on"_s,
                          u"  -|ViewBar1|||on"_s,
                          u"  データベースの最適化(&C)...|ToolDBCompact|||on"_s,
                          u"  データ ファイルの確認(&F)|ToolDBCheck|||on"_s,
                          u"  不用データの削除(&D)...|ToolDBDelete|||on"_s,
                          u"  データ フォルダーを開く(&A)|ToolFolder|||on"_s,
                          u"  -|ToolBar1|||on"_s,
                          u"  前夜版のデータベースを使用(&B)|ToolDBUse||16|off"_s,
                          u"  -|ToolBar2|||on"_s,
                          u"  予想のカスタマイズ(&Y)...|ToolYosoCustomaize|||on"_s,
                          u"  オプション(&O)...|ToolOption|||on"_s,
                          u"ウィンドウ(&W)|Window|||on"_s,
                          u"  <WindowMenu>|WindowMenu|||on"_s,
                          u"ヘルプ(&H)|Help|||on"_s,
                          u"  ユーザー マニュアル(&H)|HelpTopic|||on"_s,
                          u"  Vantorel Webサイト(&W)|HelpSupport|||on"_s,
                          u"  -|HelpBar1|||on"_s,
                          u"  バージョン情報(&A)...|HelpAbout|||on"_s};
  const QStringList actual = Dump(main_->Menu());
  // A wrong count does not end the test, so the loop can still show where the lists part. It is
  // limited to the shorter list and stops at the first difference, since one added item would
  // shift all the lines after it.
  EXPECT_EQ(actual.size(), expected.size());
  for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "line " << i;
  }
  // The shortcuts are keys of the window.
  const int save = main_->Menu().IndexOf(u"FileSave"_s);
  // FileSave is disabled at this point and must carry its shortcut all the same.
  EXPECT_EQ(main_->Menu().Action(save)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(main_->Menu().Action(main_->Menu().IndexOf(u"ShukeiData"_s))->shortcut(),
            QKeySequence(Qt::Key_F10));
}

TEST_F(MainWindowTest, TheWindowMenuWithNoViewOpenHasItsCommandsDisabled) {
  OpenMain();
  vt::PopupMenu& pmu = main_->Menu();
  const int window = pmu.IndexOf(u"Window"_s);
  // The Window menu gets its items when it pops up; before that it holds just the placeholder seen
  // in the full tree. The dump below therefore has to come after this call.
  pmu.Popup(window, main_->mapToGlobal(QPoint(20, 20)));
  pmu.Menu(window)->close();
  // The dump starts at the Window item itself, so its direct children have no indent here, unlike
  // in the test of the whole tree.
  EXPECT_EQ(
      Dump(pmu, window),
      (QStringList{u"ツール バー(&T)|WindowToolBar|||on"_s,
                   u"  ツール バー(&T)|WindowToolBarMain|||on|checked"_s,
                   u"  ウィンドウ バー(&W)|WindowToolBarWindow|||on|checked"_s,
                   u"  ステータス バー(&S)|WindowToolBarStatus|||on|checked"_s, u"-|WindowBar1|||on"_s,
                   u"子ウィンドウの連動表示(&L)|WindowChild|||on"_s,
                   u"  節間成績(&K)|WindowChildSetukan|||on|checked"_s,
                   u"  オッズ(&O)|WindowChildOdds|||on|checked"_s, u"  選手戦歴(&S)|WindowChildRacer|||on"_s,
                   u"  モーター・ボート戦歴(&M)|WindowChildMotorBoat|||on"_s, u"-|WindowBar2|||on"_s,
                   u"重ねて表示(&C)|WindowCascade||17|off"_s, u"アイコンの整列(&A)|WindowArrange|||off"_s,
                   u"すべて閉じる(&X)|WindowClose||18|off"_s, u"-|WindowMenu|||on"_s}));
  // With no view to list, the last separator would end the menu with nothing below it. It is
  // hidden, which the dump cannot show and which is therefore checked on its own.
  EXPECT_FALSE(pmu.Visible(pmu.IndexOf(u"WindowMenu"_s)));
}

// --- ToolDBUse ----------------------------------------------------------------

struct DBUseCase {
  const char* name;
  // Whether a path to the eve-edition database is set. No file is created at that path in this
  // test.
  bool subSet;
  int use;
  bool enabled, checked;
};
void PrintTo(const DBUseCase& c, std::ostream* os) { *os << c.name; }

class DBUseStateTest : public MainWindowTest, public testing::WithParamInterface<DBUseCase> {};

TEST_P(DBUseStateTest, EnabledWithAnEveEditionFileAndPressedWhileItIsInUse) {
  const DBUseCase& c = GetParam();
  basData::strDatabaseSub = c.subSet ? folder_ + u"DezaZavoSub.mdb"_s : QString();
  basData::lngUseDatabase = c.use;
  OpenMain();
  // The menu item and the toolbar button stand for the same command, so both are checked against
  // the same expected state.
  const int item = main_->Menu().IndexOf(u"ToolDBUse"_s);
  EXPECT_EQ(main_->Menu().Enabled(item), c.enabled);
  EXPECT_EQ(main_->Menu().Checked(item), c.checked);
  EXPECT_EQ(MainButton(u"ToolDBUse"_s)->isEnabled(), c.enabled);
  EXPECT_EQ(MainButton(u"ToolDBUse"_s)->isChecked(), c.checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, DBUseStateTest,
                         testing::Values(DBUseCase{"no eve-edition file", false, 1, false, false},
                                         DBUseCase{"eve-edition file, normal in use", true, 1, true, false},
                                         DBUseCase{"eve-edition file in use", true, 2, true, true}));

// --- Closing --------------------------------------------------------------------

// The store's lines of the key `Window`, value names only, in file order.
QStringList StoreKeysAndValues(const QString& file) {
  // Reads the whole file, not a single section: headers are kept as they are and value lines are
  // cut down to the name between the first two quotes. A file that cannot be opened gives an empty
  // list, which makes the caller's search for a header fail.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList out;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    if (line.startsWith(u'[')) out << line;
    if (line.startsWith(u'"')) out << line.section(u'"', 1, 1);
  }
  return out;
}

TEST_F(MainWindowTest, ClosingWritesTheSettingsFileTheOptionsTheBarsAndThePlacementInThatOrder) {
  OpenMain();
  // A position other than the default shows that closing saves where the window stands now, not
  // where it was placed at the start.
  main_->move(50, 70);
  CloseMain();
  const QFileInfo theory(basData::strTheoryFile);
  const QFileInfo store(sandbox_.UserStore());
  ASSERT_TRUE(theory.exists());
  ASSERT_TRUE(store.exists());
  // Equal times are allowed because both files may be written within one step of the file system's
  // clock.
  EXPECT_LE(theory.lastModified(), store.lastModified());
  const QStringList written = StoreKeysAndValues(sandbox_.UserStore());
  const qsizetype options = written.indexOf(u"[Software\\Vantorel\\Vantorel\\Option]"_s);
  const qsizetype window = written.indexOf(u"[Software\\Vantorel\\Vantorel\\Window]"_s);
  ASSERT_GE(options, 0);
  ASSERT_GT(window, options);
  // Taking the rest of the list after the header also requires that no other section follows
  // Window. A new stored value has to be added here in the place where it is written.
  EXPECT_EQ(written.mid(window + 1),
            (QStringList{u"ToolbarMainPosition"_s, u"ToolbarWindowPosition"_s, u"ToolbarMainVisible"_s,
                         u"ToolbarWindowVisible"_s, u"ToolbarStatusVisible"_s, u"ToolbarNewRow"_s, u"Left"_s,
                         u"Top"_s, u"Width"_s, u"Height"_s, u"WindowState"_s, u"ChildSeries"_s,
                         u"ChildOdds"_s, u"ChildRacer"_s, u"ChildMotorBoat"_s}));
  EXPECT_EQ(WindowValue(u"Left"_s), vt::PixelsToTwips(50));
  EXPECT_EQ(WindowValue(u"Top"_s), vt::PixelsToTwips(70));
  // The size was not touched, so this is still the default of 80 %, which is 640 on a screen 800
  // pixels wide.
  EXPECT_EQ(WindowValue(u"Width"_s), vt::PixelsToTwips(640));
  EXPECT_EQ(WindowValue(u"WindowState"_s), 0);
  EXPECT_EQ(mdiMain::Instance(), nullptr);
}

// A plain quit writes the settings file once: the options, the bars and the
// placement together.
TEST_F(MainWindowTest, AQuitWritesTheSettingsFileOnce) {
  OpenMain();
  QDir().mkpath(QFileInfo(sandbox_.UserStore()).absolutePath());
  // Counting begins after the start, so only writes made while closing are counted. The folder is
  // created beforehand because nothing has been saved in the sandbox yet.
  testsupport::FileWrites writes(sandbox_.UserStore());
  CloseMain();
  EXPECT_EQ(mdiMain::Instance(), nullptr);
  EXPECT_EQ(writes.Count(), 1);
  // This is the last value of the Window section. Finding it after a single write shows that the
  // write held the complete settings and not just the first part.
  EXPECT_EQ(WindowValue(u"ChildMotorBoat"_s), 0);
  EXPECT_EQ(basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey, u"Version"_s, 0),
            vt::Variant(300));
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenStopsNothingElse) {
  QDir().mkpath(basData::strTheoryFile);  // a folder where the file should be
  OpenMain();
  CloseMain();
  EXPECT_EQ(mdiMain::Instance(), nullptr);
  // The settings file comes first in the closing sequence, so a failure there could cut off the
  // rest. A value from the bars and the very last one are checked to show that the sequence ran to
  // its end.
  EXPECT_EQ(WindowValue(u"ToolbarNewRow"_s), 1);
  EXPECT_EQ(WindowValue(u"ChildMotorBoat"_s), 0);
  // The failure is passed over silently: no message box may hold up the closing.
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(MainWindowTest, AViewStillExecutingDefersTheCloseAndNothingIsWritten) {
  OpenMain();
  TestView& odds = TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  // From now on the view's Form_QueryUnload returns false, which makes the main window refuse its
  // own close event.
  odds.executing = true;
  EXPECT_FALSE(main_->close());
  EXPECT_TRUE(main_->isVisible());
  // The wish to quit is remembered although the close was refused. It is how the busy view learns
  // later that it should finish the job.
  EXPECT_TRUE(main_->EndUnload());
  EXPECT_TRUE(odds.closeRequested);
  EXPECT_EQ(ChildForm::FindByTag(u"frmOdds"_s), &odds);
  // Saving must wait until all views have agreed to close. Neither file may exist after a refused
  // attempt.
  EXPECT_FALSE(QFileInfo::exists(basData::strTheoryFile));
  EXPECT_FALSE(QFileInfo::exists(sandbox_.UserStore()));

  // The fetch ends: the view sees EndUnload and closes the main window,
  // which now runs its whole sequence.
  odds.executing = false;
  // The test goes through ChildFormHost, the way a view reaches the main window, and not through
  // its own pointer.
  ASSERT_TRUE(ChildFormHost::Instance()->EndUnload());
  EXPECT_TRUE(ChildFormHost::Instance()->MainWindow()->close());
  // Deferred deletions wait for an event loop, which the test does not run here. Sending these
  // events by hand destroys the window, so the next line can see the instance gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(mdiMain::Instance(), nullptr);
  EXPECT_TRUE(QFileInfo::exists(basData::strTheoryFile));
  EXPECT_EQ(WindowValue(u"WindowState"_s), 0);
}

TEST_F(MainWindowTest, FileEndClosesTheProgram) {
  OpenMain();
  // A QPointer turns null when its object is destroyed, whereas main_ keeps the old address and
  // could not show the deletion. TearDown copes with this because it looks the window up through
  // mdiMain::Instance().
  QPointer<mdiMain> main = main_;
  main_->ExecuteMenu(u"FileEnd"_s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(main.isNull());
  EXPECT_TRUE(QFileInfo::exists(sandbox_.UserStore()));
}

}  // namespace
