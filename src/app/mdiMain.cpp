/*
 * Builds and runs the shell window: menus, toolbars, status bar, the area that holds the views and
 * the three prediction selectors. Menu items, main toolbar buttons and window-bar buttons carry a
 * string key, and their clicks meet in ExecuteMenu, which runs the command or shows the view with
 * that tag. The selectors write the chosen method into the basData globals; a new prediction
 * session is then made from the stored settings and handed to the open views. The constructor
 * builds the menu before the toolbars and fills the selectors once both exist, and closeEvent
 * saves the layout before it closes the views and the database.
 */
#include "app/mdiMain.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "analysis/frmAccount.h"
#include "analysis/frmAnalyze.h"
#include "analysis/frmChoice.h"
#include "app/frmAbout.h"
#include "app/frmOption.h"
#include "app/helpguide.h"
#include "app/menucommands.h"
#include "app/viewregistry.h"
#include "common/basData.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/imagelists.h"
#include "data/databasefile.h"
#include "data/frmDBCheck.h"
#include "data/frmDBCompact.h"
#include "data/frmDBDelete.h"
#include "data/frmToolImport.h"
#include "data/opendatabase.h"
#include "marks/frmMarkList.h"
#include "marks/frmMemoList.h"
#include "odds/clsBet.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "predictview/frmYosoCustomaize.h"
#include "pubdata/frmPublicDownload.h"
#include "pubdata/frmPublicImport.h"
#include "racecard/frmKaisaiList.h"
#include "raceday/frmToday.h"
#include "racer/frmRacerList.h"

namespace {

// The shell window in use. It is set late in the constructor and cleared by the destructor, so
// Instance() gives null while the window is still being built.
mdiMain* g_instance = nullptr;

const QString kWindowKey = basRegistry::kAppKey + QStringLiteral("\\Window");

// --- The main menu --------------------------------------------------------

struct MenuEntry {
  const char16_t* parent;  // the parent's key, null for a top-level menu
  const char16_t* caption;
  const char16_t* key;
  const char16_t* shortcut;  // null: none
  int icon;                  // position in imlMenu, -1 none
};

// In order. The two venue sub-menus (keys LinkHP and LinkLive) get their 24
// venues when they are added.
constexpr MenuEntry kMainMenu[] = {
    {nullptr, u"ファイル(&F)", u"File", nullptr, -1},
    {u"File", u"データ ファイルのダウンロード(&D)...", u"FileDLData", u"Ctrl+D", 0},
    {u"File", u"データ ファイルのインポート(&O)...", u"FileImport", u"Ctrl+O", 1},
    {u"File", u"公式データの取り込み(&K)...", u"FilePublicImport", nullptr, -1},
    {u"File", u"公式データのダウンロード(&P)...", u"FilePublicDownload", nullptr, -1},
    {u"File", u"-", u"FileBar1", nullptr, -1},
    {u"File", u"選手画像のダウンロード(&G)...", u"FileDLImage", nullptr, -1},
    {u"File", u"-", u"FileBar2", nullptr, -1},
    {u"File", u"データをファイルに保存(&S)...", u"FileSave", u"Ctrl+S", 2},
    {u"File", u"-", u"FileBar3", nullptr, -1},
    {u"File", u"Vantorel の終了(&X)", u"FileEnd", nullptr, -1},
    {nullptr, u"情報(&D)", u"View", nullptr, -1},
    {u"View", u"開催・レース情報(&R)...", u"ViewRace", u"F5", 3},
    {u"View", u"本日のレース(&T)...", u"ViewToday", nullptr, -1},
    {u"View", u"選手情報(&S)...", u"ViewSenshu", u"F6", 4},
    {u"View", u"モーター情報(&M)...", u"ViewMotor", u"F7", 5},
    {u"View", u"ボート情報(&B)...", u"ViewBoat", u"F8", 6},
    {nullptr, u"集計(&A)", u"Shukei", nullptr, -1},
    {u"Shukei", u"選手成績順位(&S)", u"ShukeiSenshu", u"F9", 7},
    {u"Shukei", u"モーター成績順位(&M)", u"ShukeiMotor", nullptr, 8},
    {u"Shukei", u"ボート成績順位(&B)", u"ShukeiBoat", nullptr, 9},
    {u"Shukei", u"-", u"ShukeiBar1", nullptr, -1},
    {u"Shukei", u"レースデータ分析(&D)", u"ShukeiData", u"F10", 10},
    {u"Shukei", u"-", u"ShukeiBar2", nullptr, -1},
    {u"Shukei", u"予想結果分析(&Y)", u"ShukeiYoso", nullptr, 11},
    {u"Shukei", u"予想検索(&F)", u"ShukeiChoice", nullptr, 12},
    {nullptr, u"ウェブ(&W)", u"Link", nullptr, -1},
    {u"Link", u"公式レース情報サイト(&O)", u"LinkOfficial", nullptr, -1},
    {u"Link", u"ボートレース場サイト(&H)", u"LinkHP", nullptr, -1},
    {u"Link", u"レース中継サイト(&B)", u"LinkCAST", nullptr, -1},
    {u"Link", u"-", u"HelpBar1", nullptr, -1},
    {u"Link", u"ライブ中継 : レース場(&R)", u"LinkLive", nullptr, -1},
    {u"Link", u"ライブ中継 : レース中継サイト(&C)", u"LinkLiveCAST", nullptr, -1},
    {u"Link", u"-", u"HelpBar2", nullptr, -1},
    {u"Link", u"電話・インターネット投票案内(&T)", u"LinkBetGuide", nullptr, -1},
    {u"Link", u"インターネット投票(&I)", u"LinkBet", nullptr, 15},
    {nullptr, u"ツール(&T)", u"Tool", nullptr, -1},
    {u"Tool", u"マーク設定リスト(&M)", u"ToolMark", nullptr, 13},
    {u"Tool", u"メモ設定リスト(&E)", u"ToolMemo", nullptr, 14},
    {u"Tool", u"マーク・メモ設定のインポート(&I)...", u"ToolImport", nullptr, -1},
    {u"Tool", u"-", u"ViewBar1", nullptr, -1},
    {u"Tool", u"データベースの最適化(&C)...", u"ToolDBCompact", nullptr, -1},
    {u"Tool", u"データ ファイルの確認(&F)", u"ToolDBCheck", nullptr, -1},
    {u"Tool", u"不用データの削除(&D)...", u"ToolDBDelete", nullptr, -1},
    {u"Tool", u"データ フォルダーを開く(&A)", u"ToolFolder", nullptr, -1},
    {u"Tool", u"-", u"ToolBar1", nullptr, -1},
    {u"Tool", u"前夜版のデータベースを使用(&B)", u"ToolDBUse", nullptr, 16},
    {u"Tool", u"-", u"ToolBar2", nullptr, -1},
    {u"Tool", u"予想のカスタマイズ(&Y)...", u"ToolYosoCustomaize", nullptr, -1},
    {u"Tool", u"オプション(&O)...", u"ToolOption", nullptr, -1},
    {nullptr, u"ウィンドウ(&W)", u"Window", nullptr, -1},
    {u"Window", u"<WindowMenu>", u"WindowMenu", nullptr, -1},
    {nullptr, u"ヘルプ(&H)", u"Help", nullptr, -1},
    {u"Help", u"ユーザー マニュアル(&H)", u"HelpTopic", nullptr, -1},
    {u"Help", u"Vantorel Webサイト(&W)", u"HelpSupport", nullptr, -1},
    {u"Help", u"-", u"HelpBar1", nullptr, -1},
    {u"Help", u"バージョン情報(&A)...", u"HelpAbout", nullptr, -1},
};

// Commands whose window or dialog the program does not have yet: shown
// disabled in the menu and on the toolbar, and ExecuteMenu ignores them.
const QStringList& PendingCommands() {
  // One key a line: the issue that builds a target takes out its line.
  static const QStringList keys = {};
  return keys;
}

// --- The main toolbar -----------------------------------------------------

struct ButtonEntry {
  // Passed to ExecuteMenu on a click, and kept as the action's object name, by which MainButton
  // finds the button.
  const char16_t* key;
  int icon;  // position in imlToolbar, -1 a separator
  const char16_t* tooltip;
};

// The icon positions count within imlToolbar and are not those of the menu: LinkBet is 13 here and
// 15 in kMainMenu, ToolDBUse 14 here and 16 there.
constexpr ButtonEntry kMainButtons[] = {
    {u"FileDLData", 0, u"データ ファイルのダウンロード"},
    {u"FileImport", 1, u"データ ファイルのインポート"},
    {u"FileSave", 2, u"データをファイルに保存"},
    {u"Separator1", -1, nullptr},
    {u"ViewRace", 3, u"開催・レース情報"},
    {u"ViewSenshu", 4, u"選手情報"},
    {u"ViewMotor", 5, u"モーター情報"},
    {u"ViewBoat", 6, u"ボート情報"},
    {u"Separator2", -1, nullptr},
    {u"ShukeiSenshu", 7, u"選手成績順位"},
    {u"ShukeiMotor", 8, u"モーター成績順位"},
    {u"ShukeiBoat", 9, u"ボート成績順位"},
    {u"ShukeiData", 10, u"レースデータ分析"},
    {u"ShukeiYoso", 11, u"予想結果分析"},
    {u"ShukeiChoice", 12, u"予想検索"},
    {u"Separator3", -1, nullptr},
    {u"LinkBet", 13, u"インターネット投票"},
    {u"Separator4", -1, nullptr},
    {u"ToolDBUse", 14, u"前夜版のデータベースを使用"},
    {u"Separator5", -1, nullptr},
};

// The three fixed buttons of the window bar.
constexpr int kFixedWindowButtons = 3;

QString Str(const char16_t* s) { return s == nullptr ? QString() : QString::fromUtf16(s); }

// --- Registry values of the key Window -------------------------------------

qint64 ReadWindowValue(const QString& name, const vt::Variant& def) {
  return basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, kWindowKey, name, def).toInt64();
}

void WriteWindowValue(const QString& name, qint64 value) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, kWindowKey, name, basRegistry::REG_DWORD, value);
}

// Runs a step of the closing sequence: a failure is ignored and the next
// step runs.
template <class Fn>
void CloseStep(Fn&& fn) {
  try {
    fn();
  } catch (...) {
  }
}

// The theory list position p as intYosoTheory: 0 the automatic choice (1);
// 1..R the registered theories behind the built-in ones; above R the
// built-in ones; no selection 0.
qint16 TheoryOfPosition(int p, int R, int builtin) {
  // With 3 built-in and 2 registered theories the list reads: automatic, the 2 registered, the 3
  // built-in. Position 1 gives 3 + 1 + 1 = 5 and position 3 gives 3 - 2 + 1 = 2. From 2 upwards a
  // theory number is thus one more than its place, counted from 1, in UserTheoryList, where the
  // built-in ones come first.
  if (p < 0) return 0;
  if (p == 0) return 1;
  if (p <= R) return static_cast<qint16>(builtin + p + 1);
  return static_cast<qint16>(p - R + 1);
}

// The inverse of TheoryOfPosition: the list position of intYosoTheory t,
// -1 for none.
int PositionOfTheory(qint16 t, int R, int builtin) {
  // With the same 3 built-in and 2 registered theories, theory 5 has 5 - 1 = 4, above 3, so its
  // position is 4 - 3 = 1; theory 2 has 2 - 1 = 1, not above 3, so its position is 1 + 2 = 3.
  if (t < 1) return -1;
  if (t == 1) return 0;
  if (t - 1 > builtin) return t - 1 - builtin;
  return t - 1 + R;
}

// The method list's items, in the order shown: the one place that maps a
// position of the list to a mode.
struct SelectorMode {
  prediction::Mode mode;
  const char16_t* name;
};
// BuildToolbars adds the names in this order and both lookups below search this table, so
// reordering it needs no other change. A new mode also needs the array size raised.
constexpr std::array<SelectorMode, 3> kSelectorModes{{
    {prediction::Mode::Soft, u"ソフト予想"},
    {prediction::Mode::User, u"ユーザー予想"},
    {prediction::Mode::Learned, u"学習予想"},
}};

std::optional<prediction::Mode> ModeAtPosition(int intPosition) {
  // A combo box without a selection reports -1, so a position out of range is ordinary input here
  // and means that no mode is chosen.
  if (intPosition < 0 || intPosition >= static_cast<int>(kSelectorModes.size())) return std::nullopt;
  return kSelectorModes[static_cast<size_t>(intPosition)].mode;
}

int PositionOfMode(prediction::Mode mode) {
  for (size_t i = 0; i < kSelectorModes.size(); ++i) {
    if (kSelectorModes[i].mode == mode) return static_cast<int>(i);
  }
  // setCurrentIndex takes -1 as no selection, so a mode missing from the table leaves the selector
  // blank.
  return -1;
}

// The session of the method chosen in the selectors, as the settings keep
// it, with the model in force.
std::shared_ptr<const prediction::Session> ChosenSession() {
  return prediction::Session::Make(prediction::StoredSessionSettings());
}

}  // namespace

// ============================================================== load

mdiMain::mdiMain() {
  setObjectName(QStringLiteral("mdiMain"));
  setWindowTitle(QStringLiteral("Vantorel"));
  setWindowIcon(appimages::ProgramIcon());
  // An accepted close deletes the window. It must therefore live on the heap, and code that may
  // lead to a close has to check afterwards that the window still exists, as OptionCommand does.
  setAttribute(Qt::WA_DeleteOnClose);

  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName(QStringLiteral("mdiArea"));
  // A view that closes gives the front back to the view the user was in
  // before it, the one that opened it, not to the first one made; the
  // next-window keys go through the views in that order too.
  mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  // The filter goes on the viewport, not on the area itself, because the viewport is the widget
  // that gets the mouse events of the empty space.
  mdiArea_->viewport()->installEventFilter(this);
  setCentralWidget(mdiArea_);

  statusBar()->setObjectName(QStringLiteral("sbrStatusBar"));
  lblPanel1_ = new QLabel(QStringLiteral("  [F1] キー ： ヘルプ表示"), this);
  lblPanel1_->setObjectName(QStringLiteral("lblPanel1"));
  lblPanel2_ = new QLabel(this);
  lblPanel2_->setObjectName(QStringLiteral("lblPanel2"));
  statusBar()->addWidget(lblPanel1_, 1);
  statusBar()->addWidget(lblPanel2_, 1);

  // The help key, as the status bar says.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  // The page of the active window (or of the dialog in front); the menu's
  // item opens the table of contents.
  helpguide::WatchDialogHelpKey(this);
  connect(help, &QShortcut::activated, this, [] {
    const ChildForm* active = ChildForm::ActiveForm();
    helpguide::OpenHelp(active != nullptr ? active->Name() : QString());
  });

  // The order of these calls matters. BuildToolbars attaches the menu bar to the menu that
  // BuildMainMenu made, RestoreToolbarLayout needs the bars to exist, and SetMenuDBChange sets
  // both the menu item and the toolbar button of ToolDBUse.
  RestoreWindowPlacement();
  BuildMainMenu();
  BuildToolbars();
  RestoreToolbarLayout();
  SetMenuDBChange();
  // The views open one another through the shell's table of openers.
  basModule::RegisterViewOpeners();
  // The prediction session of what the selectors choose, made anew and
  // handed on at every change.
  session_ = ChosenSession();
  // The views and the selectors' refresh reach this window from here on.
  g_instance = this;
  SetInstance(this);
  // Choosing the default mode here runs cboYosoMode_Click and, through it, a refresh of the
  // prediction windows. That is why the instance is registered before this call and not after it.
  AddTheoryList();
  PrintStatusBar();
  SetMenuToolBar();
  // From here on CheckLearnModel may show its notice; it stayed silent while AddTheoryList chose
  // the mode above.
  blnBuilt_ = true;
}

mdiMain::~mdiMain() {
  // Only the window that is registered clears the registration, so destroying some other instance
  // leaves the current one reachable.
  if (g_instance == this) {
    g_instance = nullptr;
    SetInstance(nullptr);
  }
}

mdiMain* mdiMain::Instance() { return g_instance; }

// ============================================================== placement

void mdiMain::RestoreWindowPlacement() {
  const QScreen* scr = screen();
  const QRect area = scr != nullptr ? scr->geometry() : QRect(0, 0, 1024, 768);
  const float screenW = static_cast<float>(vt::PixelsToTwips(area.width()));
  const float screenH = static_cast<float>(vt::PixelsToTwips(area.height()));
  // On a screen 28800 twips wide the default width is 23040 and the left edge (28800 - 23040) / 2
  // = 2880, which centres the window with a tenth of the screen free on either side.
  const float defW = 0.8f * screenW;
  const float defH = 0.8f * screenH;
  const float defL = (screenW - defW) / 2;
  const float defT = (screenH - defH) / 2;

  const qint64 left = ReadWindowValue(QStringLiteral("Left"), defL);
  const qint64 top = ReadWindowValue(QStringLiteral("Top"), defT);
  const qint64 width = ReadWindowValue(QStringLiteral("Width"), defW);
  const qint64 height = ReadWindowValue(QStringLiteral("Height"), defH);
  const qint64 state = ReadWindowValue(QStringLiteral("WindowState"), 0);

  auto px = [](double twips) { return static_cast<int>(std::lround(twips / vt::kTwipsPerPixel)); };
  // A stored size above nine tenths of the screen in either direction, as a maximised window
  // leaves it, or a window closed while minimised gives way to the default size and place. On a
  // screen 28800 twips wide the limit is 25920.
  if (static_cast<double>(width) > 0.9 * screenW || static_cast<double>(height) > 0.9 * screenH ||
      state == 1) {
    resize(px(defW), px(defH));
    move(area.left() + px(defL), area.top() + px(defT));
  } else {
    // A corner off the screen is pulled back to the left or top edge: -300 becomes 0, and so does
    // a value beyond the screen's width, as a change to a smaller screen can leave behind. Left
    // and top are judged apart, so one can be kept while the other is reset.
    const qint64 l = left >= 0 && left <= screenW ? left : 0;
    const qint64 t = top >= 0 && top <= screenH ? top : 0;
    resize(px(static_cast<double>(width)), px(static_cast<double>(height)));
    move(area.left() + px(static_cast<double>(l)), area.top() + px(static_cast<double>(t)));
  }
  // Applied after size and position, so the default size set above is what the window returns to
  // when the user un-maximises it.
  if (state == 2) setWindowState(windowState() | Qt::WindowMaximized);

  basData::blnChildSeries = ReadWindowValue(QStringLiteral("ChildSeries"), 1) != 0;
  basData::blnChildOdds = ReadWindowValue(QStringLiteral("ChildOdds"), 1) != 0;
  basData::blnChildRacer = ReadWindowValue(QStringLiteral("ChildRacer"), 0) != 0;
  basData::blnChildMotorBoat = ReadWindowValue(QStringLiteral("ChildMotorBoat"), 0) != 0;
}

void mdiMain::SaveWindowPlacement() {
  const QScreen* scr = screen();
  const QPoint origin = scr != nullptr ? scr->geometry().topLeft() : QPoint();
  // Where the window stands now (maximised: the whole screen, which the next
  // start replaces by the default size before it maximises the window).
  const QRect r(pos(), size());
  // The screen's corner is taken off here and added back by RestoreWindowPlacement. On a screen
  // that starts at x = 1920, a window at x = 2020 is stored as 100 pixels, converted to twips.
  WriteWindowValue(QStringLiteral("Left"), vt::PixelsToTwips(r.left() - origin.x()));
  WriteWindowValue(QStringLiteral("Top"), vt::PixelsToTwips(r.top() - origin.y()));
  WriteWindowValue(QStringLiteral("Width"), vt::PixelsToTwips(r.width()));
  WriteWindowValue(QStringLiteral("Height"), vt::PixelsToTwips(r.height()));
  // Minimised is tested first, because a window minimised from the maximised state can carry both
  // states at once; it is then stored as 1 and the next start uses the default size.
  WriteWindowValue(QStringLiteral("WindowState"), isMinimized() ? 1 : isMaximized() ? 2 : 0);
  WriteWindowValue(QStringLiteral("ChildSeries"), basData::blnChildSeries ? 1 : 0);
  WriteWindowValue(QStringLiteral("ChildOdds"), basData::blnChildOdds ? 1 : 0);
  WriteWindowValue(QStringLiteral("ChildRacer"), basData::blnChildRacer ? 1 : 0);
  WriteWindowValue(QStringLiteral("ChildMotorBoat"), basData::blnChildMotorBoat ? 1 : 0);
}

// ============================================================== menus

void mdiMain::BuildMainMenu() {
  menu_ = new vt::PopupMenu(this);
  menu_->setObjectName(QStringLiteral("Menu"));
  menu_->SetImageList(&appimages::imlMenu());
  for (const MenuEntry& e : kMainMenu) {
    // The parent is looked up among the items already added, so a parent has to stand before its
    // children in kMainMenu. Index 0 stands for the top level.
    const int parent = e.parent == nullptr ? 0 : menu_->IndexOf(Str(e.parent));
    QString caption = Str(e.caption);
    if (e.shortcut != nullptr) caption += u'\t' + Str(e.shortcut);
    const QString key = Str(e.key);
    const int item = menu_->AddItem(caption, parent, e.icon, key);
    if (key == u"LinkHP" || key == u"LinkLive") {
      // The venue number is padded to two digits, so venue 3 under LinkHP gets the key LinkHP03.
      // ExecuteMenu has no branch of its own for these keys; they fall through to its GetLinkUrl
      // test.
      for (int jyo = 1; jyo <= 24; ++jyo) {
        menu_->AddItem(basData::GetJyoName(jyo), item, -1,
                       key + QStringLiteral("%1").arg(jyo, 2, 10, QLatin1Char('0')));
      }
    }
    if (PendingCommands().contains(key)) menu_->SetEnabled(item, false);
  }
  connect(menu_, &vt::PopupMenu::Click, this, [this](int index) { ExecuteMenu(menu_->Key(index)); });
  connect(menu_, &vt::PopupMenu::InitPopupMenu, this, [this](int index) {
    // The Window menu is filled at the moment it opens, so its check marks and its list of views
    // show the state of that moment and nothing has to keep them up to date in between.
    if (menu_->Key(index) == u"Window") BuildWindowMenu();
  });
}

void mdiMain::BuildWindowMenu() {
  const int window = menu_->IndexOf(QStringLiteral("Window"));
  const QList<QAction*> views = ViewButtons();
  const bool open = !views.isEmpty();
  // The items of the last opening go first; without this each opening would add the whole set once
  // more.
  menu_->RemoveChildren(window);

  // eventFilter sets this tag before it pops the menu up over the empty area.
  if (menu_->Tag() != u"ContextMenu") {
    const int bars =
        menu_->AddItem(QStringLiteral("ツール バー(&T)"), window, -1, QStringLiteral("WindowToolBar"));
    // isHidden tells whether the bar itself was hidden. isVisible would also be false for a bar
    // that is switched on while the main window as a whole is not shown.
    menu_->SetChecked(
        menu_->AddItem(QStringLiteral("ツール バー(&T)"), bars, -1, QStringLiteral("WindowToolBarMain")),
        !tbrMain_->isHidden());
    menu_->SetChecked(menu_->AddItem(QStringLiteral("ウィンドウ バー(&W)"), bars, -1,
                                     QStringLiteral("WindowToolBarWindow")),
                      !tbrWindow_->isHidden());
    menu_->SetChecked(menu_->AddItem(QStringLiteral("ステータス バー(&S)"), bars, -1,
                                     QStringLiteral("WindowToolBarStatus")),
                      !statusBar()->isHidden());
    menu_->AddItem(QStringLiteral("-"), window, -1, QStringLiteral("WindowBar1"));
    const int child = menu_->AddItem(QStringLiteral("子ウィンドウの連動表示(&L)"), window, -1,
                                     QStringLiteral("WindowChild"));
    menu_->SetChecked(
        menu_->AddItem(QStringLiteral("節間成績(&K)"), child, -1, QStringLiteral("WindowChildSetukan")),
        basData::blnChildSeries);
    menu_->SetChecked(
        menu_->AddItem(QStringLiteral("オッズ(&O)"), child, -1, QStringLiteral("WindowChildOdds")),
        basData::blnChildOdds);
    menu_->SetChecked(
        menu_->AddItem(QStringLiteral("選手戦歴(&S)"), child, -1, QStringLiteral("WindowChildRacer")),
        basData::blnChildRacer);
    menu_->SetChecked(menu_->AddItem(QStringLiteral("モーター・ボート戦歴(&M)"), child, -1,
                                     QStringLiteral("WindowChildMotorBoat")),
                      basData::blnChildMotorBoat);
    menu_->AddItem(QStringLiteral("-"), window, -1, QStringLiteral("WindowBar2"));
  }

  menu_->SetEnabled(
      menu_->AddItem(QStringLiteral("重ねて表示(&C)"), window, 17, QStringLiteral("WindowCascade")), open);
  menu_->SetEnabled(
      menu_->AddItem(QStringLiteral("アイコンの整列(&A)"), window, -1, QStringLiteral("WindowArrange")),
      open);
  menu_->SetEnabled(
      menu_->AddItem(QStringLiteral("すべて閉じる(&X)"), window, 18, QStringLiteral("WindowClose")), open);
  menu_->SetVisible(menu_->AddItem(QStringLiteral("-"), window, -1, QStringLiteral("WindowMenu")), open);

  // The number counts the buttons whose view is found, so it runs without gaps when one is
  // skipped, and its first digit is the item's access key. The view's tag becomes the item's key,
  // which leads a click to the first branch of ExecuteMenu.
  int n = 0;
  for (QAction* button : views) {
    const QString tag = button->data().toString();
    ChildForm* form = ChildForm::FindByTag(tag);
    if (form == nullptr) continue;
    ++n;
    const int item = menu_->AddItem(u'&' + QString::number(n) + u' ' + form->windowTitle(), window, -1, tag);
    menu_->SetChecked(item, button->isChecked());
  }
  // The context-menu mark holds for one opening; the next one from the menu bar gets the full menu
  // again.
  menu_->SetTag(QString());
}

void mdiMain::SetMenuDBChange() {
  // With no path for the second database there is nothing to switch to, so the command is
  // disabled. A lngUseDatabase of 2 means that this database is in use, which the check mark shows
  // on both the menu item and the button.
  const bool enabled = !basData::strDatabaseSub.isEmpty();
  const bool inUse = basData::lngUseDatabase == 2;
  const int item = menu_->IndexOf(QStringLiteral("ToolDBUse"));
  menu_->SetEnabled(item, enabled);
  menu_->SetChecked(item, inUse);
  if (QAction* button = MainButton(QStringLiteral("ToolDBUse"))) {
    button->setEnabled(enabled);
    button->setChecked(inUse);
  }
}

// ============================================================== bars

QAction* mdiMain::MainButton(const QString& strKey) const {
  // The null test allows calls made before BuildToolbars has run; callers then get null, as they
  // do for an unknown key.
  if (tbrMain_ == nullptr) return nullptr;
  const auto actions = tbrMain_->actions();
  for (QAction* a : actions) {
    if (a->objectName() == strKey) return a;
  }
  return nullptr;
}

QList<QAction*> mdiMain::ViewButtons() const {
  const QList<QAction*> all = tbrWindow_->actions();
  // The two commands and the separator come first on the bar, so skipping three actions leaves the
  // views' buttons. Another fixed button needs kFixedWindowButtons raised, or it would be taken
  // for a view.
  return all.mid(kFixedWindowButtons);
}

void mdiMain::BuildToolbars() {
  // The menu bar as a bar of its own.
  tbrMenu_ = new QToolBar(QStringLiteral("MenuBar"), this);
  tbrMenu_->setObjectName(QStringLiteral("MenuBar"));
  mnuBar_ = new QMenuBar(tbrMenu_);
  mnuBar_->setObjectName(QStringLiteral("tbrMenu"));
  mnuBar_->setNativeMenuBar(false);
  menu_->AttachMenuBar(mnuBar_);
  tbrMenu_->addWidget(mnuBar_);

  // The main toolbar.
  tbrMain_ = new QToolBar(QStringLiteral("MainBar"), this);
  tbrMain_->setObjectName(QStringLiteral("MainBar"));
  tbrMain_->setIconSize(QSize(18, 18));
  tbrMain_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (const ButtonEntry& b : kMainButtons) {
    QAction* a = nullptr;
    if (b.icon < 0) {
      a = tbrMain_->addSeparator();
    } else {
      a = tbrMain_->addAction(appimages::imlToolbar().Icon(b.icon), QString());
      a->setToolTip(Str(b.tooltip));
      const QString key = Str(b.key);
      connect(a, &QAction::triggered, this, [this, key] { ExecuteMenu(key); });
      if (PendingCommands().contains(key)) a->setEnabled(false);
    }
    a->setObjectName(Str(b.key));
  }
  // The loop above has just added this button, so the result needs no null test. It has to be
  // checkable before SetMenuDBChange can show the database in use on it.
  MainButton(QStringLiteral("ToolDBUse"))->setCheckable(true);
  auto* spacer = new QWidget(tbrMain_);
  spacer->setFixedWidth(7);
  QAction* spacerButton = tbrMain_->addWidget(spacer);
  spacerButton->setObjectName(QStringLiteral("Spacer"));
  spacerButton->setEnabled(false);

  auto selector = [this](const QString& name, const QString& tip, int twips) {
    auto* cbo = new QComboBox(tbrMain_);
    cbo->setObjectName(name);
    cbo->setEditable(false);
    cbo->setFont(vt::DialogFont());
    cbo->setToolTip(tip);
    cbo->setFixedWidth(vt::TwipsToPixels(twips));
    return cbo;
  };
  cboYosoMode_ = selector(QStringLiteral("cboYosoMode"), QStringLiteral("予想方法の選択"), 1550);
  for (const SelectorMode& item : kSelectorModes) cboYosoMode_->addItem(QString::fromUtf16(item.name));
  // Adding items to an empty combo box selects the first one. Going back to no selection makes the
  // later choice of that first mode a change, which a signal needs. The handlers are connected
  // further down, so they do not run for these steps.
  cboYosoMode_->setCurrentIndex(-1);
  cboYosoIndicator_ =
      selector(QStringLiteral("cboYosoIndicator"), QStringLiteral("予想印と指数の選択"), 1550);
  cboYosoIndicator_->addItems(
      {QStringLiteral("１着確率"), QStringLiteral("２連対確率"), QStringLiteral("３連対確率")});
  cboYosoIndicator_->setCurrentIndex(-1);
  cboYosoTheory_ = selector(QStringLiteral("cboYosoTheory"), QStringLiteral("予想セオリーの選択"), 2500);
  tbrMain_->addWidget(cboYosoMode_)->setObjectName(QStringLiteral("YosoMode"));
  // QToolBar shows and hides an embedded widget through the action that addWidget returns, so the
  // actions of the indicator and theory selectors are kept for switching between the two.
  btnIndicator_ = tbrMain_->addWidget(cboYosoIndicator_);
  btnIndicator_->setObjectName(QStringLiteral("Indicator"));
  btnIndicator_->setVisible(false);
  btnTheory_ = tbrMain_->addWidget(cboYosoTheory_);
  btnTheory_->setObjectName(QStringLiteral("Theory"));
  btnTheory_->setVisible(false);
  connect(cboYosoMode_, &QComboBox::currentIndexChanged, this, [this] { cboYosoMode_Click(); });
  connect(cboYosoIndicator_, &QComboBox::currentIndexChanged, this, [this] { cboYosoIndicator_Click(); });
  connect(cboYosoTheory_, &QComboBox::currentIndexChanged, this, [this] { cboYosoTheory_Click(); });

  // The window bar.
  tbrWindow_ = new QToolBar(QStringLiteral("WindowBar"), this);
  tbrWindow_->setObjectName(QStringLiteral("WindowBar"));
  tbrWindow_->setIconSize(QSize(18, 18));
  tbrWindow_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnWindowCascade_ = tbrWindow_->addAction(appimages::imlToolbar().Icon(15), QStringLiteral(" "));
  btnWindowCascade_->setObjectName(QStringLiteral("WindowCascade"));
  btnWindowCascade_->setToolTip(QStringLiteral("重ねて表示"));
  connect(btnWindowCascade_, &QAction::triggered, this,
          [this] { ExecuteMenu(QStringLiteral("WindowCascade")); });
  btnWindowClose_ = tbrWindow_->addAction(appimages::imlToolbar().Icon(16), QStringLiteral(" "));
  btnWindowClose_->setObjectName(QStringLiteral("WindowClose"));
  btnWindowClose_->setToolTip(QStringLiteral("すべて閉じる"));
  connect(btnWindowClose_, &QAction::triggered, this, [this] { ExecuteMenu(QStringLiteral("WindowClose")); });
  for (QAction* a : {btnWindowCascade_, btnWindowClose_}) {
    if (QWidget* w = tbrWindow_->widgetForAction(a)) w->setFixedWidth(25);
  }
  tbrWindow_->addSeparator()->setObjectName(QStringLiteral("Separator"));
  grpWindows_ = new QActionGroup(this);
  // The optional policy allows a state with no button checked, for example when the view in front
  // has no button on the bar.
  grpWindows_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
}

void mdiMain::RestoreToolbarLayout() {
  const qint64 mainPosition = ReadWindowValue(QStringLiteral("ToolbarMainPosition"), 1);
  const qint64 windowPosition = ReadWindowValue(QStringLiteral("ToolbarWindowPosition"), 2);
  const bool mainVisible = ReadWindowValue(QStringLiteral("ToolbarMainVisible"), 1) != 0;
  const bool windowVisible = ReadWindowValue(QStringLiteral("ToolbarWindowVisible"), 1) != 0;
  const bool statusVisible = ReadWindowValue(QStringLiteral("ToolbarStatusVisible"), 1) != 0;
  bool newRow = ReadWindowValue(QStringLiteral("ToolbarNewRow"), 1) != 0;

  // Taking the bars out and adding them again in the wanted order sets their rows. removeToolBar
  // also hides a bar, hence the setVisible calls at the end, the menu bar's among them.
  for (QToolBar* bar : {tbrMenu_, tbrMain_, tbrWindow_}) removeToolBar(bar);
  addToolBar(Qt::TopToolBarArea, tbrMenu_);
  // What counts is how the two positions compare, not their values: the defaults 1 and 2 put the
  // main bar first. If either bar is hidden, the main bar goes first and no break is put between
  // the two.
  if (mainPosition >= windowPosition && mainVisible && windowVisible) {
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tbrWindow_);
    if (newRow) addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tbrMain_);
    blnWindowFirst_ = true;
  } else {
    if (!mainVisible || !windowVisible) newRow = false;
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tbrMain_);
    if (newRow) addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tbrWindow_);
    blnWindowFirst_ = false;
  }
  // Kept for SaveToolbarLayout, which falls back on these two members when a bar is hidden and its
  // coordinates say nothing about the arrangement.
  blnNewRow_ = newRow;
  tbrMenu_->setVisible(true);
  tbrMain_->setVisible(mainVisible);
  tbrWindow_->setVisible(windowVisible);
  statusBar()->setVisible(statusVisible);
}

void mdiMain::SaveToolbarLayout() {
  bool windowFirst = blnWindowFirst_;
  bool newRow = blnNewRow_;
  int menuIndex = 0;
  if (!tbrMain_->isHidden() && !tbrWindow_->isHidden()) {
    // Where the user left the bars: their rows, then their places in a row.
    auto before = [](const QToolBar* a, const QToolBar* b) {
      return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    };
    windowFirst = before(tbrWindow_, tbrMain_);
    newRow = tbrMain_->y() != tbrWindow_->y();
    // Counts how many of the two bars stand before the menu band. With the menu on top the result
    // is 0 and the others get positions 1 and 2; with the main bar alone above the menu it is 1
    // and they get 0 and 2.
    menuIndex = static_cast<int>(before(tbrMain_, tbrMenu_)) + static_cast<int>(before(tbrWindow_, tbrMenu_));
  }
  // The bands' indexes: the menu band's, and the other two around it.
  QList<int> free = {0, 1, 2};
  free.removeOne(menuIndex);
  const int first = free[0];
  const int second = free[1];
  WriteWindowValue(QStringLiteral("ToolbarMainPosition"), windowFirst ? second : first);
  WriteWindowValue(QStringLiteral("ToolbarWindowPosition"), windowFirst ? first : second);
  WriteWindowValue(QStringLiteral("ToolbarMainVisible"), tbrMain_->isHidden() ? 0 : 1);
  WriteWindowValue(QStringLiteral("ToolbarWindowVisible"), tbrWindow_->isHidden() ? 0 : 1);
  WriteWindowValue(QStringLiteral("ToolbarStatusVisible"), statusBar()->isHidden() ? 0 : 1);
  WriteWindowValue(QStringLiteral("ToolbarNewRow"), newRow ? 1 : 0);
}

void mdiMain::PrintStatusBar() {
  lblPanel2_->setText(basData::lngUseDatabase == 2 ? QStringLiteral("前夜版データベース")
                                                   : QStringLiteral("通常データベース"));
}

// ============================================================== window list

void mdiMain::AddWindowList(ChildForm& frmForm) {
  const QString tag = frmForm.Tag();
  const int order = GetWindowOrder(tag);
  QAction* before = nullptr;
  QAction* listed = nullptr;
  // The buttons stand in ascending window order. With buttons of order 2 and 5, a view of order 3
  // goes in front of the 5, one of order 7 finds no place and is appended, and one of order 5
  // shares the button already there. A view of order 0 shares a button only when the tags are
  // equal.
  for (QAction* b : ViewButtons()) {
    const int other = GetWindowOrder(b->data().toString());
    if (b->data().toString() == tag || (order != 0 && other == order)) {
      listed = b;
      break;
    }
    if (order < other) {
      before = b;
      break;
    }
  }
  if (listed == nullptr) {
    listed = new QAction(appimages::imlToolbar().Icon(17), GetWindowKindName(tag), tbrWindow_);
    listed->setData(tag);
    listed->setObjectName(tag);
    listed->setCheckable(true);
    grpWindows_->addAction(listed);
    connect(listed, &QAction::triggered, this, [this, tag] { ExecuteMenu(tag); });
    // insertAction appends the button when before is null.
    tbrWindow_->insertAction(before, listed);
  }
  // This is done for a button already on the bar too, so calling the method again after a view's
  // title has changed brings the tooltip up to date.
  listed->setToolTip(frmForm.windowTitle());
  if (frmForm.SubWindow() != nullptr && frmForm.SubWindow() == mdiArea_->currentSubWindow()) {
    listed->setChecked(true);
  }
}

void mdiMain::RemoveWindowList(ChildForm& frmForm) {
  for (QAction* b : ViewButtons()) {
    if (b->data().toString() == frmForm.Tag()) {
      tbrWindow_->removeAction(b);
      grpWindows_->removeAction(b);
      // The action leaves the bar and the group at once, so ViewButtons no longer lists it, but it
      // is deleted later because one of its own signals may still be running, as when a click led
      // here.
      b->deleteLater();
      break;
    }
  }
}

void mdiMain::SetMenuToolBar() {
  const bool open = !ViewButtons().isEmpty();
  QString name;
  if (open) {
    // Saving depends on the class of the view in front. With no view open the name stays empty and
    // that is what IsSavingClass is asked about.
    if (ChildForm* active = ChildForm::ActiveForm()) name = active->Name();
  }
  const bool save = IsSavingClass(name);
  menu_->SetEnabled(menu_->IndexOf(QStringLiteral("FileSave")), save);
  if (QAction* button = MainButton(QStringLiteral("FileSave"))) button->setEnabled(save);
  btnWindowCascade_->setEnabled(open);
  btnWindowClose_->setEnabled(open);
}

void mdiMain::RefreshPredictionWindows() {
  // The session of what is chosen now, handed on before the windows show it.
  RenewSession();
  ChildNotices::RefreshPredictionWindows();
}

void mdiMain::RenewSession() {
  session_ = ChosenSession();
  // The views share one session through a pointer to const, so none of them can change it for the
  // others. The previous session lives until its last holder lets it go.
  for (ChildForm* form : ChildForm::Forms()) form->HandPredictionSession(session_);
}

void mdiMain::ArrangeIcons() {
  // The minimised views side by side along the bottom of the client area.
  int x = 0;
  const int bottom = mdiArea_->viewport()->height();
  // Creation order keeps a view's place in the row independent of which view was used last. Three
  // minimised views 160 pixels wide stand at x = 0, 160 and 320.
  const auto subs = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  for (QMdiSubWindow* sub : subs) {
    if (!sub->isMinimized()) continue;
    sub->move(x, bottom - sub->height());
    x += sub->width();
  }
}

// ============================================================== selectors

void mdiMain::AddTheoryList() {
  FillTheoryList();
  cboYosoIndicator_->setCurrentIndex(-1);
  cboYosoTheory_->setCurrentIndex(-1);
  // The selector emits its signal only when the index changes. Going through no selection first
  // makes the default mode count as a new choice even if it was the chosen one already, so
  // cboYosoMode_Click runs and sets the other two selectors again.
  SelectYosoMode(std::nullopt);
  SelectYosoMode(prediction::DefaultMode());
}

// Brings the selectors in line after the customising dialog was confirmed, using the old defaults
// and the old theory that ExecuteMenu took down before opening it. Mode, indicator and theory are
// worked out first, then shown and stored together, followed by one refresh.
void mdiMain::KeepTheoryList(qint16 intOldDefaultMode, qint16 intOldDefaultIndicator, qint16 intOldTheory) {
  using namespace basData;
  // The theory chosen was deleted in the dialog (which gave way to the
  // automatic choice): every selector starts again from the defaults.
  if (intOldTheory >= 2 && intYosoTheory == 1) {
    AddTheoryList();
    return;
  }
  // A default changed in the dialog is the user's new choice; otherwise the
  // selectors keep what was chosen (the theory followed its entry in the
  // edited list when the dialog was confirmed).
  const std::optional<prediction::Mode> chosen = ModeAtPosition(cboYosoMode_->currentIndex());
  prediction::Mode mode = chosen.value_or(prediction::DefaultMode());
  if (intDefaultMode != intOldDefaultMode) mode = prediction::DefaultMode();
  const bool blnUser = !prediction::GivesChances(mode);
  qint16 indicator = intYosoIndicator;
  // A valid indicator runs from 1 to the number of entries in its list. It is 0 while a mode
  // without chances is chosen, so a change from such a mode to one with chances takes the default
  // here.
  if (intDefaultIndicator != intOldDefaultIndicator || indicator < 1 ||
      indicator > cboYosoIndicator_->count()) {
    indicator = intDefaultIndicator;
  }
  // The theory is kept only if the mode stayed the same and a theory was chosen; in other cases it
  // becomes 1, the automatic choice.
  qint16 theory = chosen && mode == *chosen && intYosoTheory >= 1 ? intYosoTheory : 1;

  FillTheoryList();
  const int builtin = intBuiltinTheoryCount;
  const int registered = static_cast<int>(UserTheoryList.size()) - builtin;
  int theoryPosition = PositionOfTheory(theory, registered, builtin);
  // A position outside the refilled list falls back to the first entry, the automatic choice.
  if (theoryPosition < 0 || theoryPosition >= cboYosoTheory_->count()) theoryPosition = 0;
  {
    // With signals on, each of these changes would run its handler, which stores and refreshes in
    // the middle of the update. They are blocked so that the globals are written below, followed
    // by a single refresh.
    const QSignalBlocker blockMode(cboYosoMode_);
    const QSignalBlocker blockIndicator(cboYosoIndicator_);
    const QSignalBlocker blockTheory(cboYosoTheory_);
    cboYosoMode_->setCurrentIndex(PositionOfMode(mode));
    btnIndicator_->setVisible(!blnUser);
    btnTheory_->setVisible(blnUser);
    cboYosoIndicator_->setCurrentIndex(blnUser ? -1 : indicator - 1);
    cboYosoTheory_->setCurrentIndex(blnUser ? theoryPosition : -1);
  }
  prediction::KeepChosenMode(mode);
  // A value of 0 marks the selector that does not apply to the mode. The theory is worked out
  // again from the position, so it matches what the list shows even after the fallback to the
  // first entry.
  intYosoIndicator = blnUser ? 0 : indicator;
  intYosoTheory = blnUser ? TheoryOfPosition(theoryPosition, registered, builtin) : 0;
  basModule::KeepChosenMethod();
  // The notice is considered when a changed default has just made the learned method the chosen
  // one; a mode that was learned before the dialog is not checked again.
  if (mode == prediction::Mode::Learned && chosen != mode) CheckLearnModel();
  // The settings behind every prediction may have changed.
  RefreshPredictionWindows();
}

void mdiMain::FillTheoryList() {
  using namespace basData;
  {
    // Clearing and refilling the box moves its index, and the handler would write those passing
    // positions into intYosoTheory. The caller sets the final index afterwards.
    const QSignalBlocker block(cboYosoTheory_);
    cboYosoTheory_->clear();
    cboYosoTheory_->addItem(QStringLiteral(" (自動選択)"));
    const int builtin = intBuiltinTheoryCount;
    const int count = static_cast<int>(UserTheoryList.size());
    // Registered theories are listed before the built-in ones although they come after them in
    // UserTheoryList. With 3 built-in theories and 5 in all, the entries appear as automatic, 4,
    // 5, 1, 2, 3. TheoryOfPosition and PositionOfTheory rely on this order, so the three have to
    // change together.
    for (int i = builtin + 1; i <= count; ++i)
      cboYosoTheory_->addItem(basYosoCommon::TheoryAt(UserTheoryList, i).Name);
    for (int i = 1; i <= builtin && i <= count; ++i) {
      cboYosoTheory_->addItem(basYosoCommon::TheoryAt(UserTheoryList, i).Name);
    }
  }
}

void mdiMain::SelectYosoMode(std::optional<prediction::Mode> mode) {
  cboYosoMode_->setCurrentIndex(mode ? PositionOfMode(*mode) : -1);
}

void mdiMain::cboYosoMode_Click() {
  using namespace basData;
  // While the guard is set, the handlers of the other two selectors store their values but do not
  // save or refresh. The local object below clears it on every way out, exceptions included.
  blnGuard_ = true;
  struct Off {
    bool& guard;
    ~Off() { guard = false; }
  } off{blnGuard_};
  const std::optional<prediction::Mode> old = chosenMode_;
  const std::optional<prediction::Mode> chosen = ModeAtPosition(cboYosoMode_->currentIndex());
  // No position: nothing chosen yet (the selector is being filled).
  chosenMode_ = chosen;
  // Choosing the same mode again changes nothing. Since chosenMode_ also takes on the empty state,
  // a mode chosen after a reset is not taken for a repeat.
  if (chosen == old || !chosen) return;
  const prediction::Mode mode = *chosen;
  prediction::KeepChosenMode(mode);
  const bool blnUser = !prediction::GivesChances(mode);
  btnIndicator_->setVisible(!blnUser);
  btnTheory_->setVisible(blnUser);
  // A mode that gives chances starts with the default indicator, the others with the automatic
  // theory at position 0. If these calls change an index, the handlers write the globals at once,
  // so KeepChosenMethod has to come after them.
  cboYosoIndicator_->setCurrentIndex(blnUser ? -1 : intDefaultIndicator - 1);
  cboYosoTheory_->setCurrentIndex(blnUser ? 0 : -1);
  basModule::KeepChosenMethod();
  if (mode == prediction::Mode::Learned) CheckLearnModel();
  // The focus moves only when the user changes from one mode to another in a visible selector; the
  // first choice after a reset, as at start-up, leaves it where it is.
  if (old && cboYosoMode_->isVisible()) cboYosoMode_->setFocus();
  RefreshPredictionWindows();
}

void mdiMain::CheckLearnModel() {
  // A model file that could not be read was reported when it was read. The
  // window being built says nothing yet: start-up chooses the method again
  // once the splash has gone.
  if (!blnBuilt_ || blnLearnNoticeShown_ || basYosoLearn::HasModel() ||
      QFileInfo::exists(basYosoLearn::ModelFilePath()) ||
      (basData::lngUseDatabase == 1 && QFileInfo::exists(basYosoLearn::SharedModelFilePath()))) {
    return;
  }
  // Set before the message box appears, so a call that arrives while the box is open finds the
  // notice already given. It appears at most once for each main window.
  blnLearnNoticeShown_ = true;
  frmMsgBox::ShowForm(QStringLiteral("学習予想のモデルがまだありません。\r\n"
                                     "[予想のカスタマイズ] の [学習...] で学習するまで、\r\n"
                                     "ソフト予想で予想します。"),
                      vbExclamation);
}

void mdiMain::cboYosoIndicator_Click() {
  using namespace basData;
  const qint16 old = intYosoIndicator;
  // Positions count from 0 and indicators from 1: the third entry, position 2, gives 3, and no
  // selection, -1, gives 0.
  intYosoIndicator = static_cast<qint16>(std::max(cboYosoIndicator_->currentIndex(), -1) + 1);
  // With the guard set, cboYosoMode_Click is moving this selector and does the saving and
  // refreshing itself, once for all three. A value of 0 is no choice, so it is stored but triggers
  // nothing.
  if (!blnGuard_ && intYosoIndicator != 0 && intYosoIndicator != old) {
    basModule::KeepChosenMethod();
    RefreshPredictionWindows();
  }
}

void mdiMain::cboYosoTheory_Click() {
  using namespace basData;
  const qint16 old = intYosoTheory;
  const int builtin = intBuiltinTheoryCount;
  const int registered = static_cast<int>(UserTheoryList.size()) - builtin;
  // No selection gives 0 and the automatic entry gives 1. The count of registered theories is
  // taken from the list on each call, because the customising dialog can change it.
  intYosoTheory = TheoryOfPosition(cboYosoTheory_->currentIndex(), registered, builtin);
  if (!blnGuard_ && intYosoTheory != 0 && intYosoTheory != old) {
    basModule::KeepChosenMethod();
    RefreshPredictionWindows();
  }
}

// ============================================================== commands

void mdiMain::ExecuteMenu(const QString& strItemKey) {
  const QString& key = strItemKey;
  try {
    // Tags of views start with frm and are looked up before any command, so no command key may
    // start that way. A tag whose view is no longer open does nothing.
    if (key.left(3) == u"frm") {
      if (ChildForm* form = ChildForm::FindByTag(key)) form->ShowChild();
    } else if (PendingCommands().contains(key)) {
      // Not in this program yet.
    } else if (key == u"FileDLData") {
      basMenu::DownloadDataCommand(true, true);
    } else if (key == u"FileDLImage") {
      basMenu::DownloadImageCommand();
    } else if (key == u"ViewMotor") {
      basMenu::ShowMotorCommand();
    } else if (key == u"ViewBoat") {
      basMenu::ShowBoatCommand();
    } else if (key == u"ShukeiSenshu" || key == u"ShukeiMotor" || key == u"ShukeiBoat") {
      basMenu::ShowShukeiCommand(key);
    } else if (key == u"ViewRace") {
      frmKaisaiList::ShowForm();
    } else if (key == u"ViewToday") {
      frmToday::ShowForm();
    } else if (key == u"ViewSenshu") {
      frmRacerList::ShowForm(0, QString());
    } else if (key == u"FileImport") {
      basMenu::ImportDataCommand();
    } else if (key == u"FilePublicImport") {
      frmPublicImport::ImportCommand(this);
    } else if (key == u"FilePublicDownload") {
      frmPublicDownload::DownloadCommand(this);
    } else if (key == u"FileSave") {
      basMenu::SaveDataCommand();
    } else if (key == u"FileEnd") {
      // Closed below.
    } else if (key == u"ToolMark") {
      frmMarkList::ShowForm();
    } else if (key == u"ToolMemo") {
      frmMemoList::ShowForm();
    } else if (key == u"ToolFolder") {
      basMenu::ShellOpen(basData::strFolderData);
    } else if (key == u"ToolDBUse") {
      SwitchDatabaseCommand();
    } else if (key == u"ShukeiData") {
      frmAnalyze::ShowForm();
    } else if (key == u"ShukeiYoso") {
      frmAccount::ShowForm();
    } else if (key == u"ShukeiChoice") {
      frmChoice::ShowForm();
    } else if (key == u"ToolYosoCustomaize") {
      // The dialog edits these globals directly, so their values are taken down before it opens;
      // KeepTheoryList tells from the difference which defaults the user changed.
      const qint16 oldDefaultMode = basData::intDefaultMode;
      const qint16 oldDefaultIndicator = basData::intDefaultIndicator;
      const qint16 oldTheory = basData::intYosoTheory;
      // A model learned in the dialog is put in force: the session is made
      // anew with it, and the open views of the learned method show it.
      const auto learned = [this] {
        // The session is renewed whatever method is chosen, but the views are redrawn only if it
        // predicts with the learned one. The call below goes to ChildNotices directly, because
        // this class's own RefreshPredictionWindows would make the session a second time.
        RenewSession();
        if (session_->PredictsIn() != prediction::Mode::Learned) return;
        ChildNotices::RefreshPredictionWindows();
        ChildNotices::ClearPredictionResults();
      };
      if (frmYosoCustomaize::ShowForm(this, learned))
        KeepTheoryList(oldDefaultMode, oldDefaultIndicator, oldTheory);
    } else if (key == u"ToolImport") {
      frmToolImport::ShowForm(this);
    } else if (key == u"ToolDBCompact") {
      frmDBCompact::ShowForm(this);
    } else if (key == u"ToolDBCheck") {
      frmDBCheck::ShowForm(this);
    } else if (key == u"ToolDBDelete") {
      frmDBDelete::ShowForm(this);
    } else if (key == u"ToolOption") {
      OptionCommand();
    } else if (key == u"HelpAbout") {
      frmAbout::ShowForm(this);
    } else if (key == u"WindowToolBarMain") {
      // InvertCheck gets the present state, flips the menu's check mark and returns the opposite,
      // which is applied here. The other window and child-view switches work the same way.
      tbrMain_->setVisible(InvertCheck(key, !tbrMain_->isHidden()));
    } else if (key == u"WindowToolBarWindow") {
      tbrWindow_->setVisible(InvertCheck(key, !tbrWindow_->isHidden()));
    } else if (key == u"WindowToolBarStatus") {
      statusBar()->setVisible(InvertCheck(key, !statusBar()->isHidden()));
    } else if (key == u"WindowChildSetukan") {
      basData::blnChildSeries = InvertCheck(key, basData::blnChildSeries);
    } else if (key == u"WindowChildOdds") {
      basData::blnChildOdds = InvertCheck(key, basData::blnChildOdds);
    } else if (key == u"WindowChildRacer") {
      basData::blnChildRacer = InvertCheck(key, basData::blnChildRacer);
    } else if (key == u"WindowChildMotorBoat") {
      basData::blnChildMotorBoat = InvertCheck(key, basData::blnChildMotorBoat);
    } else if (key == u"WindowCascade") {
      mdiArea_->cascadeSubWindows();
    } else if (key == u"WindowArrange") {
      ArrangeIcons();
    } else if (key == u"WindowClose") {
      basModule::CloseChildForms();
    } else if (key == u"LinkBet") {
      // These keys are recognised by having an address, not by name, so the venue items and the
      // other web items need no branch here. LinkBet is tested before this and goes its own way.
      OpenBetCommand();
    } else if (!basMenu::GetLinkUrl(key).isEmpty()) {
      basMenu::OpenLinkUrl(key);
    } else if (key == u"HelpTopic") {
      ShowHelp();
    }
  } catch (...) {
    // Whatever a command throws is reported here and does not reach Qt's event loop, through which
    // exceptions must not pass.
    basModule::ShowErrorMessage();
    return;
  }
  // A click on ToolDBUse leaves its button as the database in use says.
  if (key == u"ToolDBUse") {
    // Qt flips a checkable button on the click itself, whether or not the switch then succeeds.
    // Setting it from lngUseDatabase undoes the flip when the database stayed the same.
    if (QAction* button = MainButton(key)) button->setChecked(basData::lngUseDatabase == 2);
  }
  // Closing comes last, outside the try block, since an accepted close disposes of this window and
  // nothing may use its members after that.
  if (key == u"FileEnd") close();
}

void mdiMain::SwitchDatabaseCommand() {
  try {
    vt::BusyCursor busy;
    // The command toggles: from database 2 it goes to 1, and from anything else to 2.
    const qint32 mode = basData::lngUseDatabase == 2 ? 1 : 2;
    const QString target = mode == 1 ? basData::strDatabase : basData::strDatabaseSub;
    // The views are closed before the database under them is exchanged, so none is left showing
    // records of the old one.
    basModule::CloseChildForms();
    basModule::CheckDatabaseFile(target, mode);
    // A data upgrade that failed was reported; the database before is open
    // again.
    if (!basModule::SwitchDatabase(target)) return;
    // The mode is stored only after the switch has worked. On a failure before this line the menu,
    // the status bar and the next toggle still go by the old value.
    basData::lngUseDatabase = mode;
    // The learned model of the database now in use, in the session made anew.
    basYosoLearn::LoadModelReported();
    RenewSession();
    SetMenuDBChange();
    PrintStatusBar();
    // The busy object is still in scope here, so the normal cursor is brought back by hand before
    // the message waits for the user.
    vt::RestoreCursor();
    frmMsgBox::ShowForm(mode == 2 ? QStringLiteral("'前夜版データベース' に切り換えました。")
                                  : QStringLiteral("'通常データベース' に切り換えました。"),
                        vbOKOnly | vbInformation);
  } catch (const basModule::DatabaseLost& lost) {
    // This handler has to stand before the general one, which would otherwise catch the loss of
    // the database as an ordinary error and let the program run on without one.
    basModule::EndWithoutDatabase(lost);
    return;
  } catch (...) {
    basModule::ShowErrorMessage();
    return;
  }
  // Reached only after a successful switch, since the other ways out return above. It stands
  // outside the try block, where the busy object no longer exists.
  basMenu::DownloadDataCommand(true, false);
}

void mdiMain::OptionCommand() {
  try {
    // The dialog changes these globals itself, so copies are needed to find out afterwards whether
    // the database in use is a different one.
    const qint32 lngUse = basData::lngUseDatabase;
    const QString strDatabase = basData::strDatabase;
    const QString strDatabaseSub = basData::strDatabaseSub;
    const QPointer<mdiMain> self(this);
    {
      frmOption dlg(this);
      dlg.exec();
    }
    // A database that could not be opened again ends the program.
    if (self.isNull()) return;
    // What counts is the database in use. While database 1 is in use, a new path for the second
    // one is no change and starts no download; while database 2 is in use, a new path for it is.
    const bool changed = basData::lngUseDatabase == 2
                             ? basData::strDatabaseSub != strDatabaseSub
                             : basData::lngUseDatabase != lngUse || basData::strDatabase != strDatabase;
    // The learned model of the database now in use.
    if (changed) RenewSession();
    SetMenuDBChange();
    PrintStatusBar();
    if (changed) basMenu::DownloadDataCommand(true, false);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void mdiMain::OpenBetCommand() {
  try {
    // The object is made at the first use and kept, so later calls work with the same one until
    // closeEvent releases it.
    if (!BrowserBet) BrowserBet = std::make_unique<clsBet>();
    BrowserBet->OpenBet(false);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

bool mdiMain::InvertCheck(const QString& strKey, bool blnState) {
  // The Window menu was built with the states of its opening: inverting its
  // check mark inverts the setting.
  const bool now = !blnState;
  // Index 0 means that there is no such item, as before the Window menu has first been opened. The
  // setting is still inverted; the mark is put right when the menu is next built.
  if (const int item = menu_->IndexOf(strKey)) menu_->SetChecked(item, now);
  return now;
}

void mdiMain::ShowHelp() { helpguide::OpenHelp(); }

// ============================================================== events

bool mdiMain::OverView(const QPoint& pos) const {
  // A click that a view left unhandled comes to the client area too.
  const auto subs = mdiArea_->subWindowList();
  // The position is in viewport coordinates, and so are the geometries of the sub-windows, which
  // are children of the viewport.
  for (const QMdiSubWindow* sub : subs) {
    if (sub->isVisible() && sub->geometry().contains(pos)) return true;
  }
  return false;
}

void mdiMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Coming back to the front, for instance after a dialog has closed, brings the save and window
  // commands up to date. The event can arrive before BuildMainMenu has made the menu, hence the
  // null test.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && menu_ != nullptr) SetMenuToolBar();
}

bool mdiMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mdiArea_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && !OverView(mouse->position().toPoint())) {
      // The Window menu as a context menu, without its two sub-menus.
      menu_->SetTag(QStringLiteral("ContextMenu"));
      // Popup opens the Window menu, and BuildWindowMenu reads the tag while filling it, so the
      // tag has to be set before this call. It is cleared again afterwards in case the menu was
      // not built.
      menu_->Popup(menu_->IndexOf(QStringLiteral("Window")), mouse->globalPosition().toPoint());
      menu_->SetTag(QString());
      // The release counts as handled and does not go on to the viewport. Releases over a view and
      // those of other buttons take the normal way.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void mdiMain::closeEvent(QCloseEvent* event) {
  // A view still at work defers the close: it closes the main window again
  // when it has finished.
  bool executing = false;
  // Unloading one view can close others further on in the list. The list therefore holds
  // QPointers, and each view is tested again just before it is used.
  for (const QPointer<ChildForm>& form : ChildForm::GuardedForms()) {
    if (!ChildForm::IsLoaded(form)) continue;
    if (form->StillExecuting()) {
      executing = true;
      // Records that a close of the main window is waiting for a view to finish. Every view still
      // at work is told to unload in this pass, and nothing has been saved or closed yet when the
      // event is turned down.
      blnEndUnload_ = true;
      form->Unload();
    }
  }
  if (executing) {
    event->ignore();
    return;
  }

  // Each step runs even when the one before failed; a file that cannot be
  // written keeps what it held. The settings of all of them, and of the
  // views closing, go into the settings file in one write.
  basRegistry::WriteBatch settings;
  CloseStep([] { basModule::SaveTheoryIni(); });
  CloseStep([] { basModule::SaveRegistrySettings(); });
  CloseStep([this] { SaveToolbarLayout(); });
  CloseStep([this] { SaveWindowPlacement(); });
  // The help opens in the desktop's own viewer, which the program cannot
  // close.

  for (const QPointer<ChildForm>& form : ChildForm::GuardedForms()) {
    if (!ChildForm::IsLoaded(form)) continue;  // closed by a view closed before it
    // A view can refuse to close, and then the main window stays. The settings gathered up to here
    // are still written, while the database remains open for the views that are left.
    if (!form->Unload()) {
      CloseStep([&settings] { settings.Commit(); });
      event->ignore();
      return;
    }
  }
  CloseStep([&settings] { settings.Commit(); });

  BrowserBet.reset();
  // The database is closed after the views, which may use it until they unload. If Close throws,
  // CloseStep swallows the error and the two assignments below still replace the old objects with
  // empty ones.
  CloseStep([] { basData::RaceDatabase.Close(); });
  basData::RaceDatabase = vt::Database();
  basData::RaceWorkspace = vt::Workspace();
  event->accept();
}
