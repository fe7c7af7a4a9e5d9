#include "odds/frmOdds.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <algorithm>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/commandbar.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/tohyofunaken.h"
#include "data/oddstables.h"
#include "odds/frmBet.h"
#include "odds/oddsracecard.h"
#include "odds/oddsvalue.h"
#include "odds/oddsviews.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "racecard/frmShusohyo.h"
#include "racecard/shusohyoexplain.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTag = u"frmOdds"_s;

constexpr int kWidth = 11205;
constexpr int kHeight = 8235;
// The tab strip and the frames over its client area.
constexpr int kTabLeft = 120, kTabTop = 1085, kTabWidth = 10960, kTabHeight = 7030, kTabBarHeight = 360;
constexpr int kClientLeft = kTabLeft + 30, kClientTop = kTabTop + kTabBarHeight + 30;
constexpr int kClientWidth = kTabWidth - 60, kClientHeight = kTabHeight - kTabBarHeight - 60;
// Right of the command bar's five buttons: a fetch that failed.
constexpr int kOddsStatusLeft = 60 + 5 * 1200 + 120;

// The stake calculator: frmBet, which takes over the window's odds through
// UpdateBetOdds while the window lives, unless a test gave another.
frmOdds::BetFormShow& BetShowHook() {
  static frmOdds::BetFormShow show;
  return show;
}
frmOdds::BetFormUnload& BetUnloadHook() {
  static frmOdds::BetFormUnload unload;
  return unload;
}

// Whether any ticket of the tables has odds (a race stored as having none
// has none).
bool HoldsOdds(const odds::OddsTables& tables) {
  for (int k = odds::kNirentan; k <= odds::kFukusho; ++k) {
    for (const odds::OddsData& d : tables.Table(k)) {
      if (d.Odds.hasValue()) return true;
    }
  }
  return false;
}

void ShowBet(qint32 lngRaceID, bool blnKakutei) {
  if (BetShowHook()) {
    BetShowHook()(lngRaceID, blnKakutei);
    return;
  }
  QPointer<frmOdds> self(frmOdds::Instance());
  frmBet::ShowForm(
      lngRaceID, blnKakutei,
      [self] {
        if (!self.isNull()) self->UpdateBetOdds();
      },
      self.isNull() ? nullptr : self->window());
}
void UnloadBet() {
  if (BetUnloadHook()) {
    BetUnloadHook()();
  } else {
    frmBet::UnloadForm();
  }
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(vt::TwipsRect(left, top, 900, 300));
  return l;
}

QComboBox* MakeCombo(QWidget* parent, const QString& name, const QStringList& items, int left, int top,
                     int width) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  c->setGeometry(vt::TwipsRect(left, top, width, 330));
  return c;
}

vt::FlexGrid* MakeGrid(QWidget* parent, const QString& name, int left, int top) {
  auto* g = new vt::FlexGrid(parent);
  g->setObjectName(name);
  odds::InitOddsGridLook(*g);
  g->move(vt::TwipsToPixels(left), vt::TwipsToPixels(top));
  return g;
}

}  // namespace

frmOdds* frmOdds::Instance() { return dynamic_cast<frmOdds*>(ChildForm::FindByTag(kTag)); }

void frmOdds::SetBetForm(BetFormShow show, BetFormUnload unload) {
  BetShowHook() = std::move(show);
  BetUnloadHook() = std::move(unload);
}

frmOdds::frmOdds() : ChildForm(kTag, kTag) {
  setWindowTitle(u"オッズ"_s);
  setFont(vt::DialogFont());
  InitForm();
}

void frmOdds::InitForm() {
  QWidget* picCommandBar = MakeCommandBar(this, {{&cmdShusohyo_, u"cmdShusohyo", u"出走表"},
                                                 {&cmdRefresh_, u"cmdRefresh", u"表示更新"},
                                                 {&cmdSelect_, u"cmdSelect", u"投票選択"},
                                                 {&cmdDistribute_, u"cmdDistribute", u"投票計算"},
                                                 {&cmdClose_, u"cmdClose", u"閉じる"}});
  picCommandBar->resize(vt::TwipsToPixels(kWidth), picCommandBar->height());
  connect(cmdShusohyo_, &QPushButton::clicked, this, &frmOdds::cmdShusohyo_Click);
  connect(cmdRefresh_, &QPushButton::clicked, this, &frmOdds::cmdRefresh_Click);
  connect(cmdSelect_, &QPushButton::clicked, this, &frmOdds::cmdSelect_Click);
  connect(cmdDistribute_, &QPushButton::clicked, this, &frmOdds::cmdDistribute_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  lblOddsStatus_ = new QLabel(this);
  lblOddsStatus_->setObjectName(u"lblOddsStatus"_s);
  // Two lines: that the fetch failed (how often, when last), and why.
  lblOddsStatus_->setGeometry(vt::TwipsRect(kOddsStatusLeft, 20, kWidth - kOddsStatusLeft - 120, 540));
  lblOddsStatus_->setStyleSheet(u"color: #CC0000;"_s);
  // "閉じる" is the window's cancel button.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);
  for (QPushButton* b : {cmdShusohyo_, cmdRefresh_, cmdSelect_, cmdDistribute_}) b->setEnabled(false);

  lblViewMode_ = MakeLabel(this, u"lblViewMode"_s, u"表示項目"_s, 240, 640);
  cboViewMode_ = MakeCombo(
      this, u"cboViewMode"_s,
      {u"通常オッズ"_s, u"人気順オッズ"_s, u"艇番別オッズ"_s, u"オッズ分析"_s, u"期待値"_s}, 1140, 590, 1800);
  lblHighlight_ = MakeLabel(this, u"lblHighlight"_s, u"強調表示"_s, 3240, 640);
  cboHighlight_ = MakeCombo(this, u"cboHighlight"_s,
                            {u"なし"_s, u"予想目"_s, u"1番人気"_s, u"2番人気以内"_s, u"3番人気以内"_s,
                             u"4番人気以内"_s, u"5番人気以内"_s, u"6番人気以内"_s, u"7番人気以内"_s,
                             u"8番人気以内"_s, u"9番人気以内"_s, u"10番人気以内"_s},
                            4140, 590, 1800);
  lblChances_ = MakeLabel(this, u"lblChances"_s, u"確率"_s, 3240, 640);
  cboChances_ = MakeCombo(this, u"cboChances"_s, {u"予想"_s, u"予想＋市場"_s}, 4140, 590, 1800);
  lblChances_->hide();
  cboChances_->hide();
  connect(cboChances_, &QComboBox::activated, this, [this] { cboChances_Click(); });
  connect(cboViewMode_, &QComboBox::activated, this, [this] { cboViewMode_Click(); });
  connect(cboHighlight_, &QComboBox::activated, this, [this] { cboHighlight_Click(); });

  grids_.grdTime = MakeGrid(this, u"grdTime"_s, 6610, 590);
  grids_.grdTime->SetGridLines(vt::flexGridFlat);
  grids_.grdTime->resize(vt::TwipsToPixels(4350), vt::TwipsToPixels(345));

  // The tab strip, with the six frames over its client area.
  auto* panel = new QFrame(this);
  panel->setObjectName(u"tabOddsPanel"_s);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setGeometry(vt::TwipsRect(kTabLeft, kTabTop + kTabBarHeight, kTabWidth, kTabHeight - kTabBarHeight));
  tabOdds_ = new QTabBar(this);
  tabOdds_->setObjectName(u"tabOdds"_s);
  tabOdds_->setExpanding(false);
  tabOdds_->setDrawBase(false);
  tabOdds_->setGeometry(vt::TwipsRect(kTabLeft, kTabTop, kTabWidth, kTabBarHeight));
  // Right of the value view's four tabs (placed with them).
  lblChancesStatus_ = new QLabel(this);
  lblChancesStatus_->setObjectName(u"lblChancesStatus"_s);
  lblChancesStatus_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A note beside the tabs, whose labels take their room whole: a size
  // smaller.
  QFont note = lblChancesStatus_->font();
  note.setPointSizeF(note.pointSizeF() * 0.85);
  lblChancesStatus_->setFont(note);
  lblChancesStatus_->setToolTip(
      u"予想＋市場：予想と市場（オッズ）の確率の組み合わせ。レースの月の前12か月の最終オッズのあるレース"
      u"（200 以上）を、それぞれその月より前に学習したモデルで予想して学習します。"_s);
  lblChancesStatus_->hide();
  // Over the right end of the status while the combination is fitted.
  cmdStopFit_ = new QPushButton(u"中止"_s, this);
  cmdStopFit_->setObjectName(u"cmdStopFit"_s);
  cmdStopFit_->setGeometry(vt::TwipsRect(kTabLeft + kTabWidth - 600, kTabTop, 600, kTabBarHeight));
  cmdStopFit_->hide();
  connect(cmdStopFit_, &QPushButton::clicked, this, [this] {
    if (liveFit_) liveFit_->Cancel();
  });
  connect(tabOdds_, &QTabBar::currentChanged, this, [this] { tabOdds_Click(); });
  for (size_t i = 0; i < fraContainer_.size(); ++i) {
    auto* f = new QFrame(this);
    f->setObjectName(u"fraContainer"_s + QString::number(i + 1));
    f->setFrameShape(QFrame::NoFrame);
    f->setGeometry(vt::TwipsRect(kClientLeft - 30, kClientTop, kClientWidth + 30, kClientHeight + 10));
    f->hide();
    fraContainer_[i] = f;
  }
  grids_.grd3Rentan = MakeGrid(fraContainer_[0], u"grd3Rentan"_s, 120, 130);
  grids_.grd3Renfuku = MakeGrid(fraContainer_[1], u"grd3Renfuku"_s, 120, 130);
  grids_.grd2Rentan = MakeGrid(fraContainer_[2], u"grd2Rentan"_s, 120, 130);
  grids_.grd2Renfuku = MakeGrid(fraContainer_[2], u"grd2Renfuku"_s, 120, 2805);
  grids_.grdWide = MakeGrid(fraContainer_[3], u"grdWide"_s, 120, 130);
  grids_.grdTanFuku = MakeGrid(fraContainer_[3], u"grdTanFuku"_s, 6830, 130);
  grids_.grdTeiban = MakeGrid(fraContainer_[4], u"grdTeiban"_s, 120, 130);
  grids_.grdAnalyze1 = MakeGrid(fraContainer_[5], u"grdAnalyze1"_s, 120, 130);
  grids_.grdAnalyze2 = MakeGrid(fraContainer_[5], u"grdAnalyze2"_s, 120, 3220);
  // The tab "予想根拠": why the learned prediction rates the boats as it
  // does, and what its numbers are.
  fraExplain_ = new QFrame(this);
  fraExplain_->setObjectName(u"fraExplain"_s);
  fraExplain_->setFrameShape(QFrame::NoFrame);
  fraExplain_->setGeometry(
      vt::TwipsRect(kClientLeft - 30, kClientTop, kClientWidth + 30, kClientHeight + 10));
  fraExplain_->hide();
  grdExplain_ = new vt::FlexGrid(fraExplain_);
  grdExplain_->setObjectName(u"grdExplain"_s);
  shusohyo::InitExplainGrid(*grdExplain_);
  grdExplain_->setFont(vt::DialogFont());
  grdExplain_->setGeometry(vt::TwipsRect(120, 130, shusohyo::kExplainWidth, shusohyo::kExplainHeight));
  lblExplainUnit_ = new QLabel(shusohyo::ExplainUnitText(), fraExplain_);
  lblExplainUnit_->setObjectName(u"lblExplainUnit"_s);
  lblExplainUnit_->setWordWrap(true);
  lblExplainUnit_->setGeometry(
      vt::TwipsRect(120, 130 + shusohyo::kExplainHeight + 120, kClientWidth - 240, 600));
  lblExplain_ = new QLabel(fraExplain_);
  lblExplain_->setObjectName(u"lblExplain"_s);
  lblExplain_->setGeometry(vt::TwipsRect(120, 130, shusohyo::kExplainWidth, 360));
  ShowExplain();
  grids_.grdAnalyze1->resize(vt::TwipsToPixels(10250), vt::TwipsToPixels(2890));
  grids_.grdAnalyze2->resize(vt::TwipsToPixels(9460), vt::TwipsToPixels(2890));
  const std::pair<vt::FlexGrid*, odds::OddsGrid> clickable[] = {
      {grids_.grd2Rentan, odds::OddsGrid::grd2Rentan},   {grids_.grd2Renfuku, odds::OddsGrid::grd2Renfuku},
      {grids_.grdWide, odds::OddsGrid::grdWide},         {grids_.grd3Rentan, odds::OddsGrid::grd3Rentan},
      {grids_.grd3Renfuku, odds::OddsGrid::grd3Renfuku}, {grids_.grdTanFuku, odds::OddsGrid::grdTanFuku},
      {grids_.grdTeiban, odds::OddsGrid::grdTeiban}};
  for (const auto& [grd, grid] : clickable) {
    connect(grd, &vt::FlexGrid::MouseUp, this,
            [this, grd = grd, grid = grid](int Button, int, QPoint) { grid_MouseUp(grd, grid, Button); });
  }

  tmrDownload_ = new QTimer(this);
  tmrDownload_->setObjectName(u"tmrDownload"_s);
  connect(tmrDownload_, &QTimer::timeout, this, &frmOdds::tmrDownload_Timer);
  tmrLimit_ = new QTimer(this);
  tmrLimit_->setObjectName(u"tmrLimit"_s);
  tmrLimit_->setInterval(2000);
  connect(tmrLimit_, &QTimer::timeout, this, &frmOdds::tmrLimit_Timer);
  tmrProcedure_ = new QTimer(this);
  tmrProcedure_->setObjectName(u"tmrProcedure"_s);
  tmrProcedure_->setInterval(1000);
  connect(tmrProcedure_, &QTimer::timeout, this, &frmOdds::tmrProcedure_Timer);
  tmrLiveFit_ = new QTimer(this);
  tmrLiveFit_->setObjectName(u"tmrLiveFit"_s);
  tmrLiveFit_->setInterval(100);
  connect(tmrLiveFit_, &QTimer::timeout, this, &frmOdds::tmrLiveFit_Timer);

  session_.SetStatusCell = [this](int intCol, const QString& strText) { SetStatusCell(intCol, strText); };
  session_.Completed = [this] {
    odds::ShowTimeCaptions(*grids_.grdTime, session_.blnStoredOdds && HoldsOdds(session_.tables));
    SetOddsGrid();
    PrintOdds();
    // The run may have removed tickets of scratched boats while the stake
    // calculator is open: its rows follow the list.
    frmBet::ShowChangedList();
  };
  session_.Fetched = [this] { KeepOdds(); };
  session_.StartLiveFit = [this](double datDay, const prediction::PredictionMethod& method) {
    StartLiveFit(datDay, method);
  };

  odds::InitTimeGrid(*grids_.grdTime);
  pmuPopupMenu_ = new vt::PopupMenu(cmdSelect_);
  pmuPopupMenu_->setObjectName(u"pmuPopupMenu"_s);
  odds::InitSelectMenu(*pmuPopupMenu_);
  connect(pmuPopupMenu_, &vt::PopupMenu::Click, this, &frmOdds::pmuPopupMenu_Click);

  SetViewMode(0);
  SetHighlight(0);
  session_.itcInet.setRequestTimeout(basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER,
                                                               basRegistry::kOptionKey, u"DownloadTimeout"_s,
                                                               30)
                                         .toInt());

  setFixedSize(vt::TwipsToPixels(kWidth), vt::TwipsToPixels(kHeight));
  tmrLimit_->start();
  tmrProcedure_->start();
}

// ---------------------------------------------------------------- opening

void frmOdds::ShowForm(qint32 lngRaceID) {
  frmOdds* open = Instance();
  if (open != nullptr) {
    if (lngRaceID == open->session_.lngOddsRaceID) {
      // The race shown: the window only comes forward.
      if (!open->session_.StillExecuting) open->ShowChild();
      return;
    }
    open->LoadRace(lngRaceID);
    return;
  }
  frmOdds& f = ChildForm::LoadForm<frmOdds>(kTag, [] { return new frmOdds; });
  f.SetMaxButton(false);
  f.ShowChild();
  // The window keeps its size: its frame is made that much larger, so that
  // nothing of it (the grids' last rows) is cut off.
  if (QMdiSubWindow* sub = f.SubWindow()) {
    sub->setFixedSize(sub->size() + f.size() - sub->contentsRect().size());
  }
  f.LoadRace(lngRaceID);
}

void frmOdds::LoadRace(qint32 lngRaceID) {
  if (lngRaceID == session_.lngOddsRaceID) return;
  if (session_.StillExecuting) {
    // The race waits for the fetch, which it stops.
    lngNextRaceID_ = lngRaceID;
    session_.CancelDownload();
    return;
  }
  try {
    vt::BusyCursor busy;
    tmrDownload_->stop();
    for (QPushButton* b : {cmdShusohyo_, cmdRefresh_, cmdSelect_, cmdDistribute_}) b->setEnabled(false);

    session_.lngOddsRaceID = lngRaceID;
    setWindowTitle(u"オッズ : "_s + basFunction::FormatRaceID(lngRaceID));
    update();

    session_.InitOddsTable();
    SetOddsGrid();
    odds::ShowTimeCaptions(*grids_.grdTime, false);
    grids_.grdTime->SetTextMatrix(0, 1, u"取得中..."_s);
    grids_.grdTime->SetTextMatrix(0, 3, QString());
    odds::ClearTohyoFunakenList();
    session_.ResetRaceFacts();

    // Every race starts in the view and highlight of the options.
    const int view = basData::intOddsView >= 1 && basData::intOddsView <= 5 ? basData::intOddsView - 1 : 0;
    const int highlight =
        basData::intOddsHighlight >= 1 && basData::intOddsHighlight <= 12 ? basData::intOddsHighlight - 1 : 0;
    SetViewMode(view);
    SetHighlight(highlight);
    if (view == 2 && tabOdds_->currentIndex() != 0) tabOdds_->setCurrentIndex(0);

    switch (basData::intOddsInterval) {
      case 1: tmrDownload_->setInterval(0); break;
      case 2: tmrDownload_->setInterval(60000); break;
      case 3: tmrDownload_->setInterval(120000); break;
      case 4: tmrDownload_->setInterval(180000); break;
      default: break;
    }

    const odds::OddsRaceCard& card = odds::RaceCard();
    for (qint16 b = 1; b <= 6; ++b) strSenshuName_[static_cast<size_t>(b - 1)] = card.SenshuName(b);

    // A past race whose final odds are stored shows them without asking
    // the site; any other race is fetched. A site that cannot be reached
    // leaves the window open on the prediction's tabs (the chances, the
    // explanation), to be fetched again by 表示更新.
    LoadChances();
    ClearFetchFailure();
    if (!session_.LoadStoredOdds(basData::RaceDatabase)) {
      bool ran = false;
      try {
        session_.DownloadOdds(card);
        ran = true;
      } catch (...) {
        if (CloseAfterRun()) return;
        if (!FetchFailed(vt::CurrentError())) throw;
      }
      if (CloseAfterRun()) return;
      if (ran) ShowRunStatus();
    }

    bool selected = false;
    for (int k = 1; k <= 5; ++k) {
      if (basData::intOddsSelect[static_cast<size_t>(k - 1)] == 1) {
        odds::SelectYosoFunaken(session_.tables, card, k);
        selected = true;
      }
    }
    if (selected) PrintOdds();

    ListWindow();
    for (QPushButton* b : {cmdShusohyo_, cmdRefresh_, cmdSelect_}) b->setEnabled(true);
    cmdDistribute_->setEnabled(true);
    // A timer of interval 0 is off (refreshed by hand only); stored final
    // odds never change.
    if (tmrDownload_->interval() > 0 && !session_.blnStoredOdds) tmrDownload_->start();
  } catch (...) {
    basModule::ShowErrorMessage();
    Unload();
  }
}

void frmOdds::KeepOdds() {
  try {
    session_.KeepFetchedOdds(basData::RaceDatabase);
  } catch (...) {
    // The odds stay shown; a database that cannot be written is said once
    // while the window is open, not at every refresh.
    if (blnKeepFailed_) return;
    blnKeepFailed_ = true;
    basModule::ShowErrorMessage();
  }
}

bool frmOdds::CloseAfterRun() {
  ChildFormHost* host = ChildFormHost::Instance();
  if (host != nullptr && host->EndUnload()) {
    vt::RestoreCursor();
    host->MainWindow()->close();
    return true;
  }
  if (blnUnloadRequest_) {
    vt::RestoreCursor();
    Unload();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- drawing

void frmOdds::SetOddsGrid() {
  maps_.Clear();
  odds::LayoutOddsView(grids_, cboViewMode_->currentIndex());
}

void frmOdds::PrintOdds() {
  // The race card may have scored its race again since (another method; a
  // refresh that reaches it after this window).
  LoadChances();
  ShowExplain();
  odds::OddsView v{grids_,
                   maps_,
                   session_.tables,
                   session_.facts,
                   session_.ritsu,
                   strSenshuName_,
                   odds::RaceCard(),
                   cboHighlight_->currentIndex(),
                   &session_.chances,
                   odds::ValueThreshold()};
  // On the tab "予想根拠" the odds of the view's first tab are kept up to date.
  odds::PrintOdds(v, cboViewMode_->currentIndex(), ExplainTabShown() ? 1 : tabOdds_->currentIndex() + 1);
}

void frmOdds::ShowRefresh() {
  if (!session_.StillExecuting) PrintOdds();
}

void frmOdds::ShowRunStatus() {
  switch (session_.pageState) {
    case odds::OddsPageState::Odds: lblOddsStatus_->clear(); break;
    case odds::OddsPageState::NoData:
      lblOddsStatus_->setText(u"オッズはまだありません (データはありません)。"_s);
      break;
    case odds::OddsPageState::Cancelled: lblOddsStatus_->setText(u"このレースは中止になりました。"_s); break;
  }
  lblOddsStatus_->setToolTip(QString());
}

void frmOdds::SetStatusCell(int intCol, const QString& strText) {
  grids_.grdTime->SetTextMatrix(0, intCol, strText);
  grids_.grdTime->repaint();
}

void frmOdds::SetViewMode(int intIndex) {
  {
    const QSignalBlocker block(cboViewMode_);
    cboViewMode_->setCurrentIndex(intIndex);
  }
  cboViewMode_Click();
}

void frmOdds::SetHighlight(int intIndex) {
  {
    const QSignalBlocker block(cboHighlight_);
    cboHighlight_->setCurrentIndex(intIndex);
  }
  cboHighlight_Click();
}

namespace {

// The tabs of the odds tables: one per page of the official site with the
// kinds it carries, the last page's (単勝, 複勝) beside 拡連複, shortened to
// their first letter.
QStringList KindTabs() {
  QStringList tabs;
  for (int page = 1; page <= 4; ++page) {
    QStringList names;
    for (int k : odds::BetKindsOfPage(page)) names << odds::BetKindWideName(k);
    if (page == 4) {
      for (int k : odds::BetKindsOfPage(5)) names << odds::BetKindWideName(k).left(1);
    }
    tabs << names.join(u'・');
  }
  return tabs;
}

}  // namespace

void frmOdds::cboViewMode_Click() {
  const int index = cboViewMode_->currentIndex();
  if (index == intLastViewMode_ && isVisible()) return;
  QStringList tabs;
  // The kinds' tabs as wide as their labels: the value view's status needs
  // the room right of them.
  int width = 0;
  switch (index) {
    case 2:
      tabs = {u"１号艇"_s, u"２号艇"_s, u"３号艇"_s, u"４号艇"_s, u"５号艇"_s, u"６号艇"_s};
      width = 1400;
      break;
    case 3:
      tabs = {u"艇番別分析"_s};
      width = 1600;
      break;
    default: tabs = KindTabs(); break;
  }
  {
    const QSignalBlocker block(tabOdds_);
    while (tabOdds_->count() > 0) tabOdds_->removeTab(0);
    for (const QString& t : tabs) tabOdds_->addTab(t);
    tabOdds_->addTab(u"予想根拠"_s);
    // The tabs of a view alike, each at least as wide as its label with the
    // style's margins.
    const QFontMetrics fm(tabOdds_->font());
    const int margin = tabOdds_->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabOdds_) + 2;
    int widest = 0;
    for (const QString& t : tabs) widest = std::max(widest, fm.horizontalAdvance(t) + margin);
    tabOdds_->setStyleSheet(u"QTabBar::tab { width: %1px; } QTabBar::tab:last { width: %2px; }"_s
                                .arg(std::max(vt::TwipsToPixels(width), widest))
                                .arg(fm.horizontalAdvance(u"予想根拠"_s) + margin));
    tabOdds_->setCurrentIndex(0);
    // What the value view's chances are: right of its tabs.
    const int left = tabOdds_->x() + tabOdds_->tabRect(tabOdds_->count() - 1).right() + 8;
    const QRect bar = tabOdds_->geometry();
    lblChancesStatus_->setGeometry(left, bar.top(), std::max(bar.right() - left, 0), bar.height());
  }
  // The analysis has no highlight; the value view colours the values that
  // reach the threshold.
  lblHighlight_->setEnabled(index != 3 && index != odds::kViewValue);
  cboHighlight_->setEnabled(index != 3 && index != odds::kViewValue);
  // The value view chooses its chances where the others highlight.
  const bool value = index == odds::kViewValue;
  lblHighlight_->setVisible(!value);
  cboHighlight_->setVisible(!value);
  lblChances_->setVisible(value);
  cboChances_->setVisible(value);
  lblChancesStatus_->setVisible(value);
  tabOdds_Click();
  intLastViewMode_ = index;
}

void frmOdds::cboHighlight_Click() {
  if (isVisible()) PrintOdds();
}

void frmOdds::cboChances_Click() {
  if (session_.StillExecuting) return;
  try {
    // Chosen again after a fit was stopped: asked for again.
    session_.ForgetLiveWeights();
    PrintOdds();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmOdds::LoadChances() {
  session_.blnCombined = cboChances_->currentIndex() == 1;
  session_.LoadChances(odds::RaceCard(), *PredictionSession());
  lblChancesStatus_->setText(session_.strChancesStatus);
  if (liveFit_) ShowLiveFit();
}

void frmOdds::ShowExplain() {
  const shusohyo::ExplainTable table = shusohyo::MakeExplainTable(
      session_.lngOddsRaceID != 0 ? odds::RaceCard().Explanation(session_.lngOddsRaceID, *PredictionSession())
                                  : std::nullopt,
      // The method of the prediction shown, which the board may hold made
      // otherwise than the window's session would make it.
      session_.lngOddsRaceID != 0 ? session_.Shown().method : PredictionSession()->MethodBefore());
  shusohyo::ShowExplain(*grdExplain_, table);
  grdExplain_->setVisible(table.blnShown);
  lblExplainUnit_->setVisible(table.blnShown);
  lblExplain_->setText(table.strNotice);
  lblExplain_->setVisible(!table.blnShown);
}

bool frmOdds::ExplainTabShown() const { return tabOdds_->currentIndex() == tabOdds_->count() - 1; }

void frmOdds::StartLiveFit(double datDay, const prediction::PredictionMethod& method) {
  // One fit at a time: a race of another month asks again when it ends.
  if (liveFit_) return;
  liveFit_ = std::make_shared<combined::LiveFit>(datDay, method);
  cmdStopFit_->show();
  cmdStopFit_->raise();
  lblChancesStatus_->setContentsMargins(0, 0, cmdStopFit_->width() + 4, 0);
  ShowLiveFit();
  // From the event loop, so that nothing of the view's drawing waits on it.
  QTimer::singleShot(0, this, [this] { RunLiveFit(); });
}

void frmOdds::RunLiveFit() {
  const std::shared_ptr<combined::LiveFit> fit = liveFit_;
  if (!fit) return;
  const QPointer<frmOdds> self(this);
  bool closed = false;
  try {
    fit->Start([&] {
      if (closed || self.isNull()) return;
      self->ShowLiveFit();
      if (!self->Yield()) {
        closed = true;
        fit->Cancel();
      }
    });
  } catch (...) {
    if (closed || !IsLoaded(self)) return;
    EndLiveFit(fit->Cancelled() ? u"学習を中止しました"_s : vt::CurrentError().Description());
    return;
  }
  // A window closed meanwhile stops the fit as it goes.
  if (closed || !IsLoaded(self)) return;
  tmrLiveFit_->start();
}

void frmOdds::ShowLiveFit() {
  if (liveFit_) lblChancesStatus_->setText(u"予想＋市場を学習中 . . . %1%"_s.arg(liveFit_->Percent()));
}

void frmOdds::tmrLiveFit_Timer() {
  if (liveFit_ && !liveFit_->Finished()) {
    ShowLiveFit();
    return;
  }
  QString declined;
  if (liveFit_) {
    try {
      liveFit_->Result();  // kept for the session
    } catch (...) {
      declined = liveFit_->Cancelled() ? u"学習を中止しました"_s : vt::CurrentError().Description();
    }
  }
  EndLiveFit(declined);
}

void frmOdds::EndLiveFit(const QString& strDeclined) {
  tmrLiveFit_->stop();
  liveFit_.reset();
  cmdStopFit_->hide();
  lblChancesStatus_->setContentsMargins(0, 0, 0, 0);
  if (!strDeclined.isEmpty()) session_.DeclineLiveWeights(strDeclined);
  try {
    PrintOdds();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmOdds::tabOdds_Click() {
  const int view = cboViewMode_->currentIndex();
  const bool explain = ExplainTabShown();
  // The kinds' views a frame per tab; the boats' view one frame for its six
  // tabs, the analysis its own.
  for (size_t i = 0; i < fraContainer_.size(); ++i) {
    bool shown = false;
    if (view == 2) {
      shown = i == 4;
    } else if (view == 3) {
      shown = i == 5;
    } else {
      shown = static_cast<int>(i) == tabOdds_->currentIndex();
    }
    fraContainer_[i]->setVisible(shown && !explain);
  }
  fraExplain_->setVisible(explain);
  PrintOdds();
}

// ---------------------------------------------------------------- commands

void frmOdds::cmdShusohyo_Click() {
  if (frmShusohyo* card = frmShusohyo::Instance()) card->ShowChild();
}

void frmOdds::cmdRefresh_Click() {
  if (session_.StillExecuting) return;
  const double now = vt::Now();
  if (std::llround(now * 86400.0) - std::llround(datLastRefresh_ * 86400.0) <= 30) {
    frmMsgBox::ShowForm(u"オッズの更新は30秒以上間隔を開けてください。"_s, vbExclamation);
    return;
  }
  try {
    vt::BusyCursor busy;
    grids_.grdTime->SetTextMatrix(0, 1, u"取得中..."_s);
    session_.DownloadOdds(odds::RaceCard());
    if (CloseAfterRun()) return;
    datLastRefresh_ = vt::Now();
    ClearFetchFailure();
    ShowRunStatus();
  } catch (...) {
    const vt::VbError e = vt::CurrentError();
    if (CloseAfterRun()) return;
    if (FetchFailed(e)) {
      vt::RestoreCursor();
      return;
    }
    basModule::ShowErrorMessage(e);
    Unload();
  }
}

void frmOdds::ClearFetchFailure() {
  intFetchFailures_ = 0;
  lblOddsStatus_->clear();
  lblOddsStatus_->setToolTip(QString());
}

bool frmOdds::FetchFailed(const vt::VbError& e) {
  // A busy site (an answer that is not the page) or none at all: the odds
  // shown stay, as they were before the fetch.
  if (e.Number() != vt::ErrNetwork && !session_.blnDownloadError) return false;
  // The status cells as a failed fetch leaves them (a transfer that failed
  // midway leaves them at its progress).
  SetStatusCell(0, u"算出時刻"_s);
  SetStatusCell(1, QString());
  // Why, how often and when last, so that a try again that fails as well
  // shows as one.
  ++intFetchFailures_;
  const QString first = u"オッズを取得できません（"_s + QString::number(intFetchFailures_) + u" 回目、"_s +
                        vt::CurrentDateTime().toString(u"HH:mm:ss"_s) + u"）"_s;
  const QString why = e.Description().simplified();
  lblOddsStatus_->setText(
      first + u"\n"_s +
      lblOddsStatus_->fontMetrics().elidedText(why, Qt::ElideRight, lblOddsStatus_->width()));
  lblOddsStatus_->setToolTip(first + u"。表示更新で取り直します。\n"_s + why);
  tmrLimit_Timer();
  return true;
}

void frmOdds::cmdSelect_Click() {
  // Values need the prediction's chances (none in the user method, nor
  // while the race card shows another race).
  LoadChances();
  const bool known = session_.chances.blnKnown.any();
  pmuPopupMenu_->SetEnabled(pmuPopupMenu_->IndexOf(u"SelectValue"_s), known);
  pmuPopupMenu_->Popup(pmuPopupMenu_->IndexOf(u"Select"_s),
                       cmdSelect_->mapToGlobal(QPoint(0, cmdSelect_->height())));
}

void frmOdds::pmuPopupMenu_Click(int ItemNumber) {
  const QString key = pmuPopupMenu_->Key(ItemNumber);
  const odds::OddsRaceCard& card = odds::RaceCard();
  if (key == u"SelectYoso3Tan") {
    odds::SelectYosoFunaken(session_.tables, card, odds::kSanrentan);
  } else if (key == u"SelectYoso3Fuku") {
    odds::SelectYosoFunaken(session_.tables, card, odds::kSanrenfuku);
  } else if (key == u"SelectYoso2Tan") {
    odds::SelectYosoFunaken(session_.tables, card, odds::kNirentan);
  } else if (key == u"SelectYoso2Fuku") {
    odds::SelectYosoFunaken(session_.tables, card, odds::kNirenfuku);
  } else if (key == u"SelectYosoWide") {
    odds::SelectYosoFunaken(session_.tables, card, odds::kKakurenfuku);
  } else if (key == u"SelectValue") {
    LoadChances();
    odds::SelectValueTickets(odds::ValueTickets(session_.chances, session_.tables, odds::ValueThreshold()));
  } else if (key == u"SelectClear") {
    odds::ClearTohyoFunakenList();
  }
  PrintOdds();
}

void frmOdds::cmdDistribute_Click() {
  blnBetRequest_ = true;
  if (session_.StillExecuting) session_.CancelDownload();
}

void frmOdds::UpdateBetOdds() { odds::UpdateBetOdds(session_.tables); }

void frmOdds::grid_MouseUp(vt::FlexGrid* grd, odds::OddsGrid grid, int Button) {
  const int r = grd->MouseRow();
  const int c = grd->MouseCol();
  if (r < 0 || c < 0) return;
  const qint16 k = maps_.KumibanAt(grid, r, c);
  if (!odds::ClickTohyoFunaken(odds::RenshoOfCell(grid, r, c), k, Button)) return;
  odds::RepaintTicketCell(*grd, maps_, grid, r, c);
}

// ---------------------------------------------------------------- timers

void frmOdds::tmrDownload_Timer() {
  if (session_.facts.blnKakuteiOdds || session_.StillExecuting) return;
  try {
    session_.DownloadOdds(odds::RaceCard());
    if (CloseAfterRun()) return;
    ClearFetchFailure();
    ShowRunStatus();
  } catch (...) {
    const vt::VbError e = vt::CurrentError();
    if (CloseAfterRun()) return;
    // A site that is busy or cannot be reached: the odds shown stay, the
    // status says so and the next refresh asks again.
    const bool failed = FetchFailed(e);
    session_.blnDownloadError = true;
    if (failed) return;
    UnloadBet();
    basModule::ShowErrorMessage(e);
    Unload();
  }
}

void frmOdds::tmrLimit_Timer() {
  // Stored final odds are labelled as such; they have no deadline to come.
  if (session_.blnStoredOdds) return;
  // Until a page gives it, the closing time the race card holds.
  const vt::Nullable<double> close = session_.facts.datShimekiri.hasValue()
                                         ? session_.facts.datShimekiri
                                         : odds::RaceCard().Shimekiri(session_.lngOddsRaceID);
  const odds::Countdown cd = odds::GetCountdown(close, vt::Now());
  vt::FlexGrid& grd = *grids_.grdTime;
  grd.Select(0, 3);
  grd.SetCellForeColor(cd.color);
  grd.SetText(cd.text);
}

void frmOdds::tmrProcedure_Timer() {
  QPointer<frmOdds> self(this);
  if (!session_.StillExecuting && lngNextRaceID_ != 0) {
    const qint32 id = lngNextRaceID_;
    lngNextRaceID_ = 0;
    LoadRace(id);
    if (self.isNull() || Instance() != this) return;
  }
  // The stake calculator opens on complete tables only: once no fetch runs.
  if (blnBetRequest_ && !session_.StillExecuting) {
    blnBetRequest_ = false;
    UpdateBetOdds();
    ShowBet(session_.lngOddsRaceID, session_.facts.blnKakuteiOdds);
    if (self.isNull() || Instance() != this) return;
    if (!session_.blnDownloadError) PrintOdds();
  }
}

// ---------------------------------------------------------------- closing

bool frmOdds::Form_QueryUnload() {
  if (session_.StillExecuting) {
    blnUnloadRequest_ = true;
    session_.CancelDownload();
    return false;
  }
  tmrDownload_->stop();
  tmrLimit_->stop();
  tmrProcedure_->stop();
  tmrLiveFit_->stop();
  // A fit still running stops; its worker is waited for as the window goes.
  if (liveFit_) liveFit_->Cancel();
  return true;
}
