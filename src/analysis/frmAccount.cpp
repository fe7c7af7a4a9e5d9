#include "analysis/frmAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <optional>

#include "analysis/accounttally.h"
#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "analysis/yosowindow.h"
#include "common/basDataSave.h"
#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "data/openingday.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "prediction/YosoSettings.h"

using namespace Qt::StringLiterals;

namespace {

int Px(int twips) { return vt::TwipsToPixels(twips); }

// The client area at load; the width stays, the height does not go below.
constexpr int kClientWidth = 13380;
constexpr int kClientHeight = 8410;
// The band of the learned mode's choice and line, the tab strip's top and
// the margin below it.
constexpr int kLearnTop = 1920;
constexpr int kTabTop = 2620;
constexpr int kAboveTabBottom = 2800;

double Serial(const QDateEdit& dtp) { return vt::ToSerial(dtp.date()); }

QComboBox* ViewBox(QWidget* parent, const QString& name, const QStringList& items, int left) {
  auto* cbo = new QComboBox(parent);
  cbo->setObjectName(name);
  cbo->addItems(items);
  cbo->setGeometry(Px(left), Px(90), Px(2100), Px(330));
  return cbo;
}

QLabel* Caption(QWidget* parent, const QString& name, const QString& text, int left) {
  auto* lbl = new QLabel(text, parent);
  lbl->setObjectName(name);
  lbl->move(Px(left), Px(140));
  return lbl;
}

}  // namespace

frmAccount::frmAccount()
    : ChildForm(u"frmAccount"_s, u"frmAccount"_s),
      grdSenshu_(new vt::FlexGrid(this)),
      grdKenTotal_(new vt::FlexGrid(this)),
      grdKenGroup_(new vt::FlexGrid(this)),
      grdKenHaito_(new vt::FlexGrid(this)),
      state_{*grdSenshu_, *grdKenTotal_, *grdKenGroup_, *grdKenHaito_} {
  setWindowTitle(u"予想結果分析"_s);
  setFont(vt::DialogFont());
  resize(Px(kClientWidth), Px(kClientHeight));

  MakeCommandBar(this, {{&cmdExecute_, u"cmdExecute", u"集計実行"},
                        {&cmdJoken_, u"cmdJoken", u"集計条件"},
                        {&cmdClose_, u"cmdClose", u"閉じる"}});

  const yosowindow::KikanFrame kikan = yosowindow::MakeKikanFrame(this, 480);
  dtpKikan1_ = kikan.dtpKikan1;
  dtpKikan2_ = kikan.dtpKikan2;

  grdJoken_ = new vt::FlexGrid(this);
  grdJoken_->setObjectName(u"grdJoken"_s);
  grdJoken_->setGeometry(Px(2300), Px(580), Px(10960), Px(1240));
  yosowindow::InitJokenGrid(*grdJoken_, 10960, u"集計条件"_s);

  tabResult_ = new QTabBar(this);
  tabResult_->setObjectName(u"tabResult"_s);
  tabResult_->setExpanding(false);
  tabResult_->addTab(u"レース予想"_s);
  tabResult_->addTab(u"舟券予想"_s);
  tabResult_->addTab(u"学習の内訳"_s);
  tabResult_->move(Px(120), Px(kTabTop));
  picContainer1_ = new QWidget(this);
  picContainer1_->setObjectName(u"picContainer1"_s);
  picContainer2_ = new QWidget(this);
  picContainer2_->setObjectName(u"picContainer2"_s);
  picContainer3_ = new QWidget(this);
  picContainer3_->setObjectName(u"picContainer3"_s);

  walk_ = yosowindow::MakeWalkForwardChoice(this, 180, kLearnTop + 100);
  lblLearn_ = yosowindow::MakeLearnLabel(this, 4700, kLearnTop, 8560);
  lblLearn_->setWordWrap(true);
  lblLearn_->resize(lblLearn_->width(), Px(620));
  grdLearn_ = new vt::FlexGrid(picContainer3_);
  grdLearn_->setObjectName(u"grdLearn"_s);
  grdLearn_->move(Px(120), Px(120));
  yosowindow::InitLearnGrid(*grdLearn_);

  Caption(picContainer1_, u"lblSenshu"_s, u"集計データ選択"_s, 120);
  cboSenshu_ = ViewBox(picContainer1_, u"cboSenshu"_s, account::SenshuViews(), 1500);
  grdSenshu_->setParent(picContainer1_);
  grdSenshu_->setObjectName(u"grdSenshu"_s);
  grdSenshu_->move(Px(120), Px(570));

  Caption(picContainer2_, u"lblFunaken"_s, u"舟券勝式選択"_s, 120);
  cboFunaken_ = ViewBox(picContainer2_, u"cboFunaken"_s, yosowindow::FunakenItems(), 1500);
  Caption(picContainer2_, u"lblKenGroup"_s, u"集計データ選択"_s, 4000);
  cboKenGroup_ = ViewBox(picContainer2_, u"cboKenGroup"_s, account::KenGroupViews(), 5400);
  grdKenTotal_->setParent(picContainer2_);
  grdKenTotal_->setObjectName(u"grdKenTotal"_s);
  grdKenTotal_->setGeometry(Px(120), Px(570), Px(9900), Px(960));
  grdKenGroup_->setParent(picContainer2_);
  grdKenGroup_->setObjectName(u"grdKenGroup"_s);
  grdKenGroup_->move(Px(120), Px(1740));
  grdKenHaito_->setParent(picContainer2_);
  grdKenHaito_->setObjectName(u"grdKenHaito"_s);
  grdKenHaito_->move(Px(7620), Px(1740));

  account::InitGrids(state_);
  tabResult_->setCurrentIndex(0);
  tabResult_Click();

  // The default bet kind of the settings; the view boxes lay out their grids.
  cboFunaken_->setCurrentIndex(yosowindow::PositionOfDefaultView(basData::intDefaultView));
  cboFunaken_Click();
  cboKenGroup_->setCurrentIndex(0);
  cboKenGroup_Click();
  cboSenshu_->setCurrentIndex(0);
  cboSenshu_Click();

  const QDate today = vt::SerialToDate(openingday::ViewOpeningDay());
  dtpKikan1_->setDate(today);
  dtpKikan2_->setDate(today);

  connect(cmdExecute_, &QPushButton::clicked, this, &frmAccount::cmdExecute_Click);
  connect(cmdJoken_, &QPushButton::clicked, this, &frmAccount::cmdJoken_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);
  for (QDateEdit* dtp : {dtpKikan1_, dtpKikan2_}) {
    connect(dtp, &QDateEdit::dateChanged, this, [this] { ClearResult(); });
  }
  // Results of the other choice no longer stand.
  connect(walk_.chkWalkForward, &QCheckBox::toggled, this, [this] { ClearResult(); });
  connect(walk_.spnFitMonths, &QSpinBox::valueChanged, this, [this] { ClearResult(); });
  connect(tabResult_, &QTabBar::currentChanged, this, &frmAccount::tabResult_Click);
  connect(cboSenshu_, &QComboBox::currentIndexChanged, this, &frmAccount::cboSenshu_Click);
  connect(cboFunaken_, &QComboBox::currentIndexChanged, this, &frmAccount::cboFunaken_Click);
  connect(cboKenGroup_, &QComboBox::currentIndexChanged, this, &frmAccount::cboKenGroup_Click);
  resizeEvent(nullptr);
}

frmAccount::~frmAccount() = default;

void frmAccount::ShowForm() {
  frmAccount& f = ChildForm::LoadForm<frmAccount>(u"frmAccount"_s, [] { return new frmAccount; });
  f.ShowChild();
}

void frmAccount::Clear() {
  ClearResult();
  account::InitKenGroupRows(state_);
}

void frmAccount::SaveFile(const QString& strFileName, int intSaveType) {
  (void)intSaveType;
  vt::TextFileWriter file(strFileName);
  file.Print(u"【 "_s + windowTitle() + u" 】"_s);
  file.Print();
  basDataSave::WriteJokenHeader(file, Serial(*dtpKikan1_), Serial(*dtpKikan2_), *grdJoken_);
  file.Print();
  // What predicted the figures, in the learned mode.
  if (!lblLearn_->text().isEmpty()) {
    file.Print(u"学習予想："_s + lblLearn_->text());
    for (int r = 1; r < grdLearn_->Rows(); ++r) {
      file.Print(u"　"_s + grdLearn_->TextMatrix(r, 0) + u"　学習期間 "_s + grdLearn_->TextMatrix(r, 1) +
                 u"　"_s + grdLearn_->TextMatrix(r, 2) + u" レース　"_s + grdLearn_->TextMatrix(r, 3));
    }
    file.Print();
  }
  account::WriteAccountResults(file, state_);
  file.Close();
}

QString frmAccount::ProgressCaption() const { return u"集計実行中 . . ."_s; }

void frmAccount::Execute(frmProgress& progress) {
  yosorun::DialogProgress p(progress);
  Execute(p);
}

void frmAccount::Execute(yosorun::RunProgress& progress) {
  const double datFrom = Serial(*dtpKikan1_), datTo = Serial(*dtpKikan2_);
  yosorun::RunSpec spec;
  spec.strStep = u"集計レースの選択処理中 . . ."_s;
  spec.strListSQL = account::MakeResultSQL(JokenRace, datFrom, datTo);
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  spec.caller = basYosoCommon::FunakenCaller::AfterRace;
  const bool blnJoken = JokenYoso.JokenSetting();
  std::optional<walkforward::Plan> plan;
  bool done = false;
  try {
    if (yosowindow::WalksForward(walk_)) {
      plan = walkforward::Fit(datFrom, datTo, walk_.spnFitMonths->value(), progress);
      spec.modelOf = plan->ModelOf();
    }
    done = yosorun::RunRaces(spec, progress, [&](yosorun::YosoRace& race) {
      if (!blnJoken || yosorun::PassesJokenYoso(JokenYoso, race)) state_.tally.TallyRace(race);
    });
  } catch (...) {
    ClearResult();
    // Stopped while fitting: as stopped while predicting.
    if (progress.Cancel()) return;
    throw;
  }
  if (done) {
    account::ShowResults(state_);
    ShowLearn(plan ? &*plan : nullptr, datFrom, datTo);
  } else {
    ClearResult();
  }
}

void frmAccount::ShowLearn(const walkforward::Plan* plan, double datFrom, double datTo) {
  bool warning = false;
  const QString text = walkforward::LearnSummary(plan, datFrom, datTo, warning);
  yosowindow::ShowLearnLabel(*lblLearn_, text, warning);
  yosowindow::FillLearnGrid(
      *grdLearn_, plan != nullptr ? walkforward::PlanRows(*plan) : walkforward::ModelRows(datFrom, datTo));
}

void frmAccount::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) ChildForm::resizeEvent(event);
  QMdiSubWindow* sub = SubWindow();
  if (sub != nullptr && (sub->isMinimized() || sub->isMaximized())) return;
  // The width stays; the height does not go below the first one.
  if (sub != nullptr && (width() != Px(kClientWidth) || height() < Px(kClientHeight))) {
    sub->resize(sub->width() + Px(kClientWidth) - width(),
                sub->height() + std::max(0, Px(kClientHeight) - height()));
    return;
  }
  const int tabHeight = std::max(height() - Px(kAboveTabBottom), tabResult_->sizeHint().height());
  tabResult_->resize(Px(13140), tabResult_->sizeHint().height());
  const QRect client(Px(120), Px(kTabTop) + tabResult_->height(), Px(13140),
                     tabHeight - tabResult_->height());
  for (QWidget* pic : {picContainer1_, picContainer2_, picContainer3_}) pic->setGeometry(client);
  grdLearn_->resize(Px(12900), std::max(0, client.height() - Px(240)));
  grdSenshu_->resize(Px(12900), std::max(0, client.height() - Px(825)));
  // The rows are taller with the program's font than the design's, so these
  // grids may need their vertical scroll bar: they keep room for it beside
  // their columns.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdKenGroup_);
  grdKenGroup_->resize(Px(7380) + bar, std::max(0, client.height() - Px(1995)));
  grdKenHaito_->move(Px(7620) + bar, grdKenHaito_->y());
  grdKenHaito_->resize(Px(4140) + bar, std::max(0, client.height() - Px(1995)));
}

void frmAccount::ClearResult() {
  account::ClearResult(state_);
  yosowindow::ShowLearnLabel(*lblLearn_, QString(), false);
  yosowindow::FillLearnGrid(*grdLearn_, {});
}

void frmAccount::cmdExecute_Click() {
  try {
    if (!yosowindow::ConfirmYosoMethod()) return;
    vt::BusyCursor busy;
    basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
    ClearResult();
    account::InitKenGroupRows(state_);
    frmProgress::ShowForm(*this);
  } catch (...) {
    // The control that had the focus gets it back after the message.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    basModule::ShowErrorMessage();
    if (focused) focused->setFocus(Qt::OtherFocusReason);
  }
}

void frmAccount::cmdJoken_Click() {
  try {
    const QString before = yosowindow::JokenState(JokenRace, JokenYoso);
    frmWhere::ShowForm(*this, 2);
    if (yosowindow::JokenState(JokenRace, JokenYoso) != before) ClearResult();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmAccount::cboSenshu_Click() {
  vt::BusyCursor busy;
  account::SelectSenshuView(state_, cboSenshu_->currentIndex());
}

void frmAccount::cboFunaken_Click() {
  vt::BusyCursor busy;
  account::SelectFunaken(state_, cboFunaken_->currentIndex());
}

void frmAccount::cboKenGroup_Click() {
  vt::BusyCursor busy;
  account::SelectKenGroupView(state_, cboKenGroup_->currentIndex());
}

void frmAccount::tabResult_Click() {
  picContainer1_->setVisible(tabResult_->currentIndex() == 0);
  picContainer2_->setVisible(tabResult_->currentIndex() == 1);
  picContainer3_->setVisible(tabResult_->currentIndex() == 2);
}
