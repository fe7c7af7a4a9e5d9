/*
 * Runs a back-test of the predictions over a period and shows its figures on five tabs, with a
 * text report of them. The execute button checks the input, empties the old figures and hands the
 * form to the progress dialog; Execute then tallies the races into state_ and, when value betting
 * or the combination is ticked, keeps that run's result in value_. The grids, labels and chart are
 * filled only after a run that went through to its end. A change of the period, the conditions,
 * the walk-forward choice or the betting settings goes through ClearResult, so figures on show
 * belong to the settings on show.
 */
#include "analysis/frmAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "analysis/accounttally.h"
#include "analysis/backtestperiod.h"
#include "analysis/bankrollchart.h"
#include "analysis/valuegrids.h"
#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "analysis/yosowindow.h"
#include "common/basDataSave.h"
#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/openingday.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/model.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The client area at load; neither the width nor the height goes below it.
constexpr int kClientWidth = 13380;
constexpr int kClientHeight = 8410;
// The band of the learned mode's choice and line, the tab strip's top and
// the margin below it.
constexpr int kLearnTop = 1920;
constexpr int kTabTop = 2620;
// The strip's top at 2620 plus 180 below the pages. At the least height of 8410 the strip and its
// page share 5610.
constexpr int kAboveTabBottom = 2800;

double Serial(const QDateEdit& dtp) { return vt::ToSerial(dtp.date()); }

// The items go in while nothing is connected to the box, so filling it does not set off a view
// handler.
QComboBox* ViewBox(QWidget* parent, const QString& name, const QStringList& items, int left) {
  auto* cbo = new QComboBox(parent);
  cbo->setObjectName(name);
  cbo->addItems(items);
  cbo->setGeometry(Px(left), Px(90), Px(2100), Px(330));
  return cbo;
}

// The label is only moved, not sized. One whose text changes later, like lblWinHit_, needs
// adjustSize after the new text.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, int left) {
  auto* lbl = new QLabel(text, parent);
  lbl->setObjectName(name);
  lbl->move(Px(left), Px(140));
  return lbl;
}

}  // namespace

// state_ is built from the four dereferenced grids, so they have to exist first. Members are
// initialised in the order the class declares them, whatever order is written here, so the grids
// must stay declared ahead of state_.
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
  tabResult_->addTab(u"期待値買い"_s);
  tabResult_->addTab(u"資金の推移"_s);
  tabResult_->move(Px(120), Px(kTabTop));
  picContainer1_ = new QWidget(this);
  picContainer1_->setObjectName(u"picContainer1"_s);
  picContainer2_ = new QWidget(this);
  picContainer2_->setObjectName(u"picContainer2"_s);
  picContainer3_ = new QWidget(this);
  picContainer3_->setObjectName(u"picContainer3"_s);
  picContainer4_ = new QWidget(this);
  picContainer4_->setObjectName(u"picContainer4"_s);
  // Needs picContainer4_ as the parent of its controls, and runs before the chart, the learned
  // mode's label and grdLearn_ exist; nothing in it may reach ClearResult, which uses all three.
  MakeValueTab();
  picContainer5_ = new QWidget(this);
  picContainer5_->setObjectName(u"picContainer5"_s);
  chtValue_ = new bankrollchart::BankrollChart(picContainer5_);
  chtValue_->setObjectName(u"chtValue"_s);
  auto* chartLayout = new QVBoxLayout(picContainer5_);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->addWidget(chtValue_);
  valuegrids::FillChart(*chtValue_, nullptr);

  walk_ = yosowindow::MakeWalkForwardChoice(this, 180, kLearnTop + 100);
  lblLearn_ = yosowindow::MakeLearnLabel(this, 4700, kLearnTop, 8560);
  lblLearn_->setWordWrap(true);
  // Room for wrapped text: 1920 + 620 ends at 2540, 80 above the tab strip.
  lblLearn_->resize(lblLearn_->width(), Px(620));
  grdLearn_ = new vt::FlexGrid(picContainer3_);
  grdLearn_->setObjectName(u"grdLearn"_s);
  grdLearn_->move(Px(120), Px(120));
  yosowindow::InitLearnGrid(*grdLearn_);

  Caption(picContainer1_, u"lblSenshu"_s, u"集計データ選択"_s, 120);
  cboSenshu_ = ViewBox(picContainer1_, u"cboSenshu"_s, account::SenshuViews(), 1500);
  lblWinHit_ = Caption(picContainer1_, u"lblWinHit"_s, QString(), 4000);
  lblWinHit_->setToolTip(account::WinHitTip());
  // The grid was created as a child of the form. Moved to its page, it is shown, hidden and
  // clipped together with that page.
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
  // The tables fill the window however wide it is made.
  for (vt::FlexGrid* grd : {grdSenshu_, grdKenTotal_, grdKenGroup_, grdKenHaito_, grdLearn_, grdJoken_})
    grd->SetFillColumns(true);
  tabResult_->setCurrentIndex(0);
  // The signals are connected further down, so this handler and the three view handlers below are
  // called by hand once to bring pages and grids to their starting choice.
  tabResult_Click();

  // The default bet kind of the settings; the view boxes lay out their grids.
  cboFunaken_->setCurrentIndex(yosowindow::PositionOfDefaultView(basData::intDefaultView));
  cboFunaken_Click();
  cboKenGroup_->setCurrentIndex(0);
  cboKenGroup_Click();
  cboSenshu_->setCurrentIndex(0);
  cboSenshu_Click();

  // The period the user last chose, else the newest day with results.
  const double today = vt::Today();
  // Without an open database there is no stored period to load, and both dates start at today.
  const backtestperiod::Period period = basData::RaceDatabase.IsNothing()
                                            ? backtestperiod::Period{today, today}
                                            : backtestperiod::Load(basData::RaceDatabase, today);
  // Set before the pickers are connected; otherwise loading the stored period would at once save
  // it again and clear the results.
  dtpKikan1_->setDate(vt::SerialToDate(period.datFrom));
  dtpKikan2_->setDate(vt::SerialToDate(period.datTo));

  connect(cmdExecute_, &QPushButton::clicked, this, &frmAccount::cmdExecute_Click);
  connect(cmdJoken_, &QPushButton::clicked, this, &frmAccount::cmdJoken_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Escape works only while the focus is in this form or one of its controls, so other child
  // windows keep their own. It clicks the close button and so takes the same path as the mouse.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);
  for (QDateEdit* dtp : {dtpKikan1_, dtpKikan2_}) {
    connect(dtp, &QDateEdit::dateChanged, this, [this] { ClearResult(); });
    // Kept for the next opening.
    connect(dtp, &QDateEdit::dateChanged, this, [this] {
      // Both dates are saved whichever picker changed. A failure is shown here because an
      // exception must not leave a Qt slot.
      try {
        backtestperiod::Save({Serial(*dtpKikan1_), Serial(*dtpKikan2_)});
      } catch (...) {
        basModule::ShowErrorMessage();
      }
    });
  }
  // Results of the other choice no longer stand.
  connect(walk_.chkWalkForward, &QCheckBox::toggled, this, [this] { ClearResult(); });
  connect(walk_.spnFitMonths, &QSpinBox::valueChanged, this, [this] { ClearResult(); });
  connect(tabResult_, &QTabBar::currentChanged, this, &frmAccount::tabResult_Click);
  connect(cboSenshu_, &QComboBox::currentIndexChanged, this, &frmAccount::cboSenshu_Click);
  connect(cboFunaken_, &QComboBox::currentIndexChanged, this, &frmAccount::cboFunaken_Click);
  connect(cboKenGroup_, &QComboBox::currentIndexChanged, this, &frmAccount::cboKenGroup_Click);
  // Lays the form out once before any real event arrives; the null tells resizeEvent not to call
  // the base class.
  resizeEvent(nullptr);
}

frmAccount::~frmAccount() = default;

void frmAccount::ShowForm() {
  frmAccount& f = ChildForm::LoadForm<frmAccount>(u"frmAccount"_s, [] { return new frmAccount; });
  f.ShowChild();
}

// Takes the same steps as cmdExecute_Click before a run: empty the figures, read from the current
// predictor whether it gives chances, then rebuild the group rows with that flag already in the
// state.
void frmAccount::Clear() {
  ClearResult();
  state_.tally.blnChances = PredictionSession()->PredictorOf()->GivesChances();
  account::InitKenGroupRows(state_);
}

// Writes one kind of report whatever type is asked for. Two blocks depend on the last run: the
// learned mode's lines appear only while lblLearn_ has text, and the value betting lines only
// while value_ holds a result. ClearResult empties both, so neither block can outlast its figures.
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
    // Starts at 1 to leave row 0 out of the report.
    for (int r = 1; r < grdLearn_->Rows(); ++r) {
      file.Print(u"　"_s + grdLearn_->TextMatrix(r, 0) + u"　学習期間 "_s + grdLearn_->TextMatrix(r, 1) +
                 u"　"_s + grdLearn_->TextMatrix(r, 2) + u" レース　"_s + grdLearn_->TextMatrix(r, 3));
    }
    file.Print();
  }
  account::WriteAccountResults(file, state_);
  if (value_) {
    file.Print();
    for (const QString& line : valuegrids::ReportLines(*grdValue_, *grdValueBand_, *grdValueMonth_,
                                                       grdValueThreshold_, lblValueNote_->text()))
      file.Print(line);
  }
  file.Close();
}

QString frmAccount::ProgressCaption() const { return u"集計実行中 . . ."_s; }

// Wraps the dialog as a RunProgress, so that the run itself depends only on that interface and not
// on the window.
void frmAccount::Execute(frmProgress& progress) {
  yosorun::DialogProgress p(progress);
  Execute(p);
}

// Works in three stages: fit the models when walking forward, predict and tally the races, then
// show everything or clear everything. The controls are read before the long work begins, and a
// run that was stopped or failed leaves no partial figures.
void frmAccount::Execute(yosorun::RunProgress& progress) {
  const double datFrom = Serial(*dtpKikan1_), datTo = Serial(*dtpKikan2_);
  yosorun::RunSpec spec;
  spec.predictor = PredictionSession()->PredictorOf();
  spec.strStep = u"集計レースの選択処理中 . . ."_s;
  spec.strListSQL = account::MakeResultSQL(JokenRace, datFrom, datTo);
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  spec.caller = basYosoCommon::FunakenCaller::AfterRace;
  // The race conditions are already in the SQL. The conditions on the prediction can be tested
  // only once a race is predicted, so they are applied race by race below, and skipped when none
  // is set.
  const bool blnJoken = JokenYoso.JokenSetting();
  // Declared outside the try block because ShowLearn reads the plan after the run. It stays empty
  // when the models are not walked forward.
  std::optional<walkforward::Plan> plan;
  bool done = false;
  // The value strategy or the combination: the run they share with the
  // command line, the ticket tallies taken on its way.
  const bool blnValue = chkValue_->isChecked(), blnCombined = chkCombined_->isChecked();
  // Filled even when neither box is ticked, because FirstFitDay below takes it to find where the
  // fitting starts.
  valuebet::Request request;
  request.predictor = spec.predictor;
  request.datFrom = datFrom;
  request.datTo = datTo;
  request.blnCombined = blnCombined;
  request.intCombinedMonths = spnCombinedMonths_->value();
  request.engine = walkforward::EngineOf(*PredictionSession());
  request.settings = ValueSettings();
  try {
    if (yosowindow::WalksForward(walk_, *PredictionSession())) {
      // The combination fits on the months before those tested, predicted
      // as walked forward too, each by a model of as many months before its
      // own (as vantorel-backtest --walk-forward takes them).
      request.intModelMonths = walk_.spnFitMonths->value();
      plan = walkforward::Fit(valuebet::FirstFitDay(request), datTo, walk_.spnFitMonths->value(), progress,
                              basYosoLearn::kMinFitRaces, walkforward::EngineOf(*PredictionSession()));
      spec.modelOf = plan->ModelOf();
    }
    // Both kinds of run call this same function, so ticket tallies are gathered under the same
    // conditions with or without value betting.
    const auto each = [&](yosorun::YosoRace& race) {
      if (!blnJoken || yosorun::PassesJokenYoso(JokenYoso, race)) state_.tally.TallyRace(race);
    };
    if (blnValue || blnCombined) {
      request.strListSQL = spec.strListSQL;
      request.modelOf = spec.modelOf;
      // Hands the value run the same test that the tally applies. With no condition set, takes
      // stays empty.
      if (blnJoken) {
        request.takes = [this](const yosorun::YosoRace& race) {
          return yosorun::PassesJokenYoso(JokenYoso, race);
        };
      }
      valuebet::Result result = valuebet::Run(request, progress, each);
      // A stopped result is dropped instead of stored, because value_ being set is what the
      // display and the report go by.
      done = !result.stopped;
      if (done) value_ = std::move(result);
    } else {
      done = yosorun::RunRaces(spec, progress, each);
    }
  } catch (...) {
    // Races tallied before the exception are already in state_, so they are removed first. After a
    // cancel the exception ends here; otherwise it goes on unchanged to the caller.
    ClearResult();
    // Stopped while fitting: as stopped while predicting.
    if (progress.Cancel()) return;
    throw;
  }
  if (done) {
    account::ShowResults(state_);
    lblWinHit_->setText(account::WinHitText(state_.tally.Win));
    lblWinHit_->adjustSize();
    // value_ is also set when only the combination is ticked. The threshold grid, the note and the
    // chart belong to the value strategy alone and then stay empty, which is why they test
    // blnValue as well.
    if (value_) valuegrids::Fill(*grdValue_, *grdValueBand_, *grdValueMonth_, *value_, blnValue);
    if (value_ && blnValue) valuegrids::FillThreshold(*grdValueThreshold_, *value_);
    lblValueNote_->setText(value_ && blnValue ? valuegrids::FinalOddsNote(*value_) : QString());
    valuegrids::FillChart(*chtValue_, blnValue && value_ ? &*value_ : nullptr);
    // With the combination the months its weights are fitted on are
    // predicted too: a model fitted on them is in-sample as well.
    ShowLearn(plan ? &*plan : nullptr, blnCombined ? valuebet::FitFrom(request) : datFrom, datTo);
  } else {
    // A stopped run has tallied only part of the period, and figures for part of it would look
    // like the whole.
    ClearResult();
  }
}

// Shows which models stood behind the figures. With a plan the grid lists the plan's rows; with a
// null plan it lists the session's own models for the period. LearnSummary sets warning through
// its reference, and the label is drawn by it.
void frmAccount::ShowLearn(const walkforward::Plan* plan, double datFrom, double datTo) {
  bool warning = false;
  const QString text = walkforward::LearnSummary(*PredictionSession(), plan, datFrom, datTo, warning);
  yosowindow::ShowLearnLabel(*lblLearn_, text, warning);
  yosowindow::FillLearnGrid(*grdLearn_, plan != nullptr
                                            ? walkforward::PlanRows(*plan)
                                            : walkforward::ModelRows(*PredictionSession(), datFrom, datTo));
}

// Places the pages and grids by hand. The positions are in design units that Px turns into pixels,
// while width, height and the scroll bar are pixels already, so the two must not be mixed without
// Px.
void frmAccount::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) ChildForm::resizeEvent(event);
  QMdiSubWindow* sub = SubWindow();
  // A minimised window has only the size of its title bar; enforcing the least size on it would
  // blow it up again.
  if (sub != nullptr && sub->isMinimized()) return;
  // Neither the width nor the height goes below the first one (a maximised
  // window is laid out at its size).
  const bool maximised = sub != nullptr && sub->isMaximized();
  if (sub != nullptr && !maximised && (width() < Px(kClientWidth) || height() < Px(kClientHeight))) {
    // Grows the outer window by what the form lacks, so the frame keeps its own size: 20 pixels
    // too narrow inside makes the window 20 wider. That brings another resize event, which does
    // the layout, hence the return.
    sub->resize(sub->width() + std::max(0, Px(kClientWidth) - width()),
                sub->height() + std::max(0, Px(kClientHeight) - height()));
    return;
  }
  // The tabs, the conditions and the learned mode's line take the window's
  // width; the tabs its height below them.
  const int margin = Px(120);
  // The floor is the least width without its two margins: 13380 - 2 * 120 = 13140.
  const int clientWidth = std::max(Px(13140), width() - 2 * margin);
  // clientWidth + margin is the right edge, so the grid runs from its own left side up to it. At
  // the least width this is 13140 + 120 - 2300 = 10960, the width given in the constructor. The
  // label below works the same way: 13260 - 4700 = 8560.
  grdJoken_->resize(clientWidth + margin - grdJoken_->x(), grdJoken_->height());
  lblLearn_->resize(clientWidth + margin - lblLearn_->x(), lblLearn_->height());
  // At least the strip's own height, so that the page height taken from it below cannot turn
  // negative in a low window.
  const int tabHeight = std::max(height() - Px(kAboveTabBottom), tabResult_->sizeHint().height());
  tabResult_->resize(clientWidth, tabResult_->sizeHint().height());
  const QRect client(margin, Px(kTabTop) + tabResult_->height(), clientWidth,
                     tabHeight - tabResult_->height());
  for (QWidget* pic : {picContainer1_, picContainer2_, picContainer3_, picContainer4_, picContainer5_})
    pic->setGeometry(client);
  grdLearn_->resize(client.width() - Px(240), std::max(0, client.height() - Px(240)));
  // The 825 is the grid's top at 570 plus 255 below it. The two lower ticket grids keep the same
  // 255: their top at 1740 makes 1995.
  grdSenshu_->resize(client.width() - Px(240), std::max(0, client.height() - Px(825)));
  // The rows are taller with the program's font than the design's, so these
  // grids may need their vertical scroll bar: they keep room for it beside
  // their columns.
  // Across, the tables share the width as their columns do.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdKenGroup_);
  const int across = client.width() - Px(240);
  grdKenTotal_->resize(across, grdKenTotal_->height());
  // Shares the width, less the gap of 120, in the ratio 7380 to 4140. At the least width, across
  // is 12900, so the left grid gets 12780 * 7380 / 11520, about 8187, and the right one the
  // remaining 4593 or so. The floor with the scroll bar applies when it is larger.
  const int group = std::max(Px(7380) + bar, (across - Px(120)) * 7380 / (7380 + 4140));
  grdKenGroup_->resize(group, std::max(0, client.height() - Px(1995)));
  grdKenHaito_->move(grdKenGroup_->x() + group + Px(120), grdKenHaito_->y());
  grdKenHaito_->resize(std::max(Px(4140) + bar, across - group - Px(120)),
                       std::max(0, client.height() - Px(1995)));
}

// Takes back everything a run puts on show. value_ and the learned mode's text must go together
// with the grids, since SaveFile decides by them which blocks to write. Also called from the
// handlers of the settings, so it has to work when there is nothing to clear.
void frmAccount::ClearResult() {
  account::ClearResult(state_);
  lblWinHit_->clear();
  value_.reset();
  valuegrids::Clear(*grdValue_, *grdValueBand_, *grdValueMonth_);
  valuegrids::ClearThreshold(*grdValueThreshold_);
  lblValueNote_->clear();
  valuegrids::FillChart(*chtValue_, nullptr);
  yosowindow::ShowLearnLabel(*lblLearn_, QString(), false);
  yosowindow::FillLearnGrid(*grdLearn_, {});
}

void frmAccount::cmdExecute_Click() {
  try {
    if (!yosowindow::ConfirmYosoMethod(*PredictionSession())) return;
    vt::BusyCursor busy;
    // Checked before anything is cleared: if it throws, the figures of the last run are still
    // there.
    basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
    ClearResult();
    state_.tally.blnChances = PredictionSession()->PredictorOf()->GivesChances();
    account::InitKenGroupRows(state_);
    // Repeated before each run, as odds may have been stored since the form was opened. It has to
    // come after ClearResult, which empties the note it may write, and before the run, which reads
    // the ticked kinds.
    OfferStoredKinds();
    frmProgress::ShowForm(*this);
  } catch (...) {
    // The control that had the focus gets it back after the message.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    basModule::ShowErrorMessage();
    if (focused) focused->setFocus(Qt::OtherFocusReason);
  }
}

// Compares the conditions before and after the dialog, so that closing it without a change keeps
// the results of a long run. This relies on ShowForm returning only once the dialog is closed.
void frmAccount::cmdJoken_Click() {
  try {
    const QString before = yosowindow::JokenState(JokenRace, JokenYoso);
    frmWhere::ShowForm(*this, 2);
    if (yosowindow::JokenState(JokenRace, JokenYoso) != before) ClearResult();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Changing a view needs no new run: this handler and the next two pass the position of their box,
// together with the state, to the code that shows it.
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

// Shows the page of the current tab and hides the other four. The numbers are the order of the
// addTab calls in the constructor, so a tab inserted there shifts those after it here.
void frmAccount::tabResult_Click() {
  picContainer1_->setVisible(tabResult_->currentIndex() == 0);
  picContainer2_->setVisible(tabResult_->currentIndex() == 1);
  picContainer3_->setVisible(tabResult_->currentIndex() == 2);
  picContainer4_->setVisible(tabResult_->currentIndex() == 3);
  picContainer5_->setVisible(tabResult_->currentIndex() == 4);
}

// Collects the betting settings from the tab. Bit k of intKinds stands for kind k + 1, so kinds 1
// and 3 give 1 + 4 = 5.
valuebet::Settings frmAccount::ValueSettings() const {
  valuebet::Settings s;
  // Settings starts with its own default kinds, which would otherwise stay in the mask next to the
  // ticked ones.
  s.intKinds = 0;
  for (size_t k = 0; k < chkKinds_.size(); ++k) {
    if (chkKinds_[k]->isChecked()) s.intKinds |= 1u << k;
  }
  s.dblMinEV = spnMinEV_->value();
  // Position 1 is ケリー, the second item added in MakeValueTab. The flat stake and the Kelly
  // fraction are both passed on whichever is chosen.
  s.blnKelly = cboStake_->currentIndex() == 1;
  s.dblKellyFraction = spnKelly_->value();
  s.lngFlatStake = spnStake_->value();
  s.lngRaceCap = spnRaceCap_->value();
  s.lngDayCap = spnDayCap_->value();
  s.lngBankroll = spnBankroll_->value();
  return s;
}

// Lets the user tick only the kinds whose final odds are stored. The mask starts with bits 0 to 6
// set, so kinds 1 to 7 count as stored if the query throws.
void frmAccount::OfferStoredKinds() {
  unsigned stored = 0x7f;
  try {
    stored = finalodds::StoredKinds(basData::RaceDatabase);
  } catch (...) {
    // A database that cannot tell: every kind stays offered, and the run
    // says what it finds.
  }
  for (size_t k = 0; k < chkKinds_.size(); ++k) {
    QCheckBox* chk = chkKinds_[k];
    const bool has = (stored & (1u << k)) != 0;
    // Remembers which ticks were taken away here and gives back only those. If kind 3 is ticked
    // and bit 2 is missing, it is unticked and marked; once bit 2 appears, it is ticked again and
    // the mark removed. A kind the user unticked has no mark and stays off.
    if (!has && chk->isChecked()) {
      chk->setChecked(false);
      blnKindHeldBack_.set(static_cast<int>(k) + 1);
    } else if (has && blnKindHeldBack_.has(static_cast<int>(k) + 1)) {
      chk->setChecked(true);
      blnKindHeldBack_.set(static_cast<int>(k) + 1, false);
    }
    chk->setEnabled(has);
    chk->setToolTip(has ? QString() : u"この勝式の最終オッズは保存されていません"_s);
  }
  // Written after the loop because unticking a kind there can run ClearResult, which empties this
  // label.
  if (stored == 0) {
    lblValueNote_->setText(u"最終オッズが保存されていないため、期待値買いの買い目はありません。"_s +
                           valuegrids::kHowOddsAreStored);
  }
}

// Builds the value betting page with the defaults of valuebet::Settings. The controls get their
// values first and are connected to ClearResult last, so building the page clears nothing.
void frmAccount::MakeValueTab() {
  const auto label = [this](const QString& name, const QString& text) {
    auto* lbl = new QLabel(text, picContainer4_);
    lbl->setObjectName(name);
    return lbl;
  };
  const auto yen = [this](const QString& name, int lo, int hi, int step, int value) {
    auto* spn = new QSpinBox(picContainer4_);
    spn->setObjectName(name);
    // The range comes before the value: a QSpinBox starts with 0 to 99 and would cut a larger
    // amount down to 99.
    spn->setRange(lo, hi);
    spn->setSingleStep(step);
    spn->setValue(value);
    spn->setSuffix(u" 円"_s);
    spn->setGroupSeparatorShown(true);
    return spn;
  };
  const valuebet::Settings defaults;
  chkValue_ = new QCheckBox(u"期待値買いを集計"_s, picContainer4_);
  chkValue_->setObjectName(u"chkValue"_s);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(label(u"lblKinds"_s, u"勝式"_s));
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    auto* chk = new QCheckBox(valuebet::KindName(k), picContainer4_);
    chk->setObjectName(u"chkKind%1"_s.arg(k));
    chk->setChecked((defaults.intKinds & (1u << (k - 1))) != 0);
    chkKinds_[static_cast<size_t>(k - 1)] = chk;
    kinds->addWidget(chk);
  }
  kinds->addStretch();

  spnMinEV_ = new QDoubleSpinBox(picContainer4_);
  spnMinEV_->setObjectName(u"spnMinEV"_s);
  // Set before the range, since a QDoubleSpinBox rounds its limits to its decimals: with the usual
  // two, the minimum of 0.0001 would become 0.
  spnMinEV_->setDecimals(4);
  spnMinEV_->setRange(0.0001, 100);
  spnMinEV_->setSingleStep(0.05);
  spnMinEV_->setValue(defaults.dblMinEV);
  cboStake_ = new QComboBox(picContainer4_);
  cboStake_->setObjectName(u"cboStake"_s);
  cboStake_->addItems({u"定額"_s, u"ケリー"_s});
  spnStake_ = yen(u"spnStake"_s, 100, 1000000, 100, static_cast<int>(defaults.lngFlatStake));
  spnKelly_ = new QDoubleSpinBox(picContainer4_);
  spnKelly_->setObjectName(u"spnKelly"_s);
  spnKelly_->setRange(0.01, 1);
  spnKelly_->setSingleStep(0.05);
  spnKelly_->setValue(defaults.dblKellyFraction);
  spnRaceCap_ = yen(u"spnRaceCap"_s, 0, 10000000, 1000, static_cast<int>(defaults.lngRaceCap));
  spnDayCap_ = yen(u"spnDayCap"_s, 0, 100000000, 10000, static_cast<int>(defaults.lngDayCap));
  spnBankroll_ = yen(u"spnBankroll"_s, 100, static_cast<int>(valuebet::kMaxBankroll), 10000,
                     static_cast<int>(defaults.lngBankroll));
  // Qt shows this text in place of the number at the minimum, here 0. The value handed on by
  // ValueSettings is still 0.
  spnRaceCap_->setSpecialValueText(u"上限なし"_s);
  spnDayCap_->setSpecialValueText(u"上限なし"_s);
  // The day's cap is a share of the bankroll unless the user sets it: it
  // follows the bankroll until then.
  auto* lblDayCapNote =
      label(u"lblDayCapNote"_s, u"（既定は初期資金の%1%）"_s.arg(valuebet::kDefaultDayCapPercent));
  connect(spnBankroll_, &QSpinBox::valueChanged, this, [this](int bankroll) {
    if (!dayCapFollows_) return;
    // Without the blocker this change would look like the user's own, and the handler below would
    // end the following after one step. The results are still cleared, by the bankroll's own
    // signal.
    const QSignalBlocker quiet(spnDayCap_);
    spnDayCap_->setValue(static_cast<int>(valuebet::DefaultDayCap(bankroll)));
  });
  // The first edit of the cap by the user ends the link, and no handler here restores it: later
  // changes of the bankroll leave the cap alone.
  connect(spnDayCap_, &QSpinBox::valueChanged, this, [this] { dayCapFollows_ = false; });
  chkCombined_ = new QCheckBox(u"予想＋市場（最終オッズと組み合わせる）"_s, picContainer4_);
  chkCombined_->setObjectName(u"chkCombined"_s);
  spnCombinedMonths_ = new QSpinBox(picContainer4_);
  spnCombinedMonths_->setObjectName(u"spnCombinedMonths"_s);
  spnCombinedMonths_->setRange(1, walkforward::kMaxFitMonths);
  spnCombinedMonths_->setValue(walkforward::kDefaultFitMonths);
  spnCombinedMonths_->setSuffix(u" か月で学習"_s);

  auto* settings = new QGridLayout;
  settings->addWidget(label(u"lblMinEV"_s, u"期待値"_s), 0, 0);
  settings->addWidget(spnMinEV_, 0, 1);
  settings->addWidget(label(u"lblStake"_s, u"賭け方"_s), 0, 2);
  settings->addWidget(cboStake_, 0, 3);
  settings->addWidget(spnStake_, 0, 4);
  settings->addWidget(label(u"lblKelly"_s, u"ケリーの割合"_s), 0, 5);
  settings->addWidget(spnKelly_, 0, 6);
  settings->addWidget(label(u"lblRaceCap"_s, u"1レース上限"_s), 1, 0);
  settings->addWidget(spnRaceCap_, 1, 1);
  settings->addWidget(label(u"lblDayCap"_s, u"1日上限"_s), 1, 2);
  settings->addWidget(spnDayCap_, 1, 3);
  settings->addWidget(lblDayCapNote, 1, 4);
  settings->addWidget(label(u"lblBankroll"_s, u"初期資金"_s), 1, 5);
  settings->addWidget(spnBankroll_, 1, 6);
  // An empty column takes the spare width, so the controls stay together on the left.
  settings->setColumnStretch(7, 1);
  auto* combined = new QHBoxLayout;
  combined->addWidget(chkCombined_);
  combined->addWidget(spnCombinedMonths_);
  combined->addStretch();

  grdValue_ = new vt::FlexGrid(picContainer4_);
  grdValue_->setObjectName(u"grdValue"_s);
  grdValueBand_ = new vt::FlexGrid(picContainer4_);
  grdValueBand_->setObjectName(u"grdValueBand"_s);
  grdValueMonth_ = new vt::FlexGrid(picContainer4_);
  grdValueMonth_->setObjectName(u"grdValueMonth"_s);
  grdValueThreshold_ = new vt::FlexGrid(picContainer4_);
  grdValueThreshold_->setObjectName(u"grdValueThreshold"_s);
  valuegrids::InitGrids(*grdValue_, *grdValueBand_, *grdValueMonth_);
  valuegrids::InitThresholdGrid(*grdValueThreshold_);
  for (vt::FlexGrid* grd : {grdValue_, grdValueBand_, grdValueMonth_, grdValueThreshold_})
    grd->SetFillColumns(true);
  // Each grid's least width includes a vertical scroll bar, so one that appears does not cover the
  // columns.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdValue_);
  for (vt::FlexGrid* grd : {grdValue_, grdValueBand_, grdValueMonth_, grdValueThreshold_})
    grd->setMinimumWidth(valuegrids::MinimumWidth(*grd, bar));
  // The bands, the months of the threshold and those of the combination
  // each on a page of their own, the height of the figures beside them.
  auto* right = new QTabWidget(picContainer4_);
  right->setObjectName(u"tabValueGrids"_s);
  right->addTab(grdValueBand_, u"オッズ帯別"_s);
  right->addTab(grdValueThreshold_, u"閾値（月別）"_s);
  right->addTab(grdValueMonth_, u"組み合わせ（月別）"_s);
  auto* grids = new QHBoxLayout;
  grids->addWidget(grdValue_, 2);
  grids->addWidget(right, 3);

  auto* top = new QHBoxLayout;
  top->addWidget(chkValue_);
  top->addLayout(kinds, 1);
  auto* page = new QVBoxLayout(picContainer4_);
  page->addLayout(top);
  page->addLayout(settings);
  page->addLayout(combined);
  page->addLayout(grids, 1);
  lblValueNote_ = new QLabel(picContainer4_);
  lblValueNote_->setObjectName(u"lblValueNote"_s);
  lblValueNote_->setWordWrap(true);
  page->addWidget(lblValueNote_);
  // Must come before the connections below: unticking a kind would otherwise run ClearResult while
  // the constructor has yet to create the chart and the learned mode's label and grid.
  OfferStoredKinds();

  // The figures of other settings no longer stand.
  const auto clear = [this] { ClearResult(); };
  // OfferStoredKinds changes these boxes too, so a kind it takes away or gives back before a run
  // also clears the figures.
  for (QCheckBox* chk : chkKinds_) connect(chk, &QCheckBox::toggled, this, clear);
  for (QCheckBox* chk : {chkValue_, chkCombined_}) connect(chk, &QCheckBox::toggled, this, clear);
  for (QDoubleSpinBox* spn : {spnMinEV_, spnKelly_}) connect(spn, &QDoubleSpinBox::valueChanged, this, clear);
  for (QSpinBox* spn : {spnStake_, spnRaceCap_, spnDayCap_, spnBankroll_, spnCombinedMonths_})
    connect(spn, &QSpinBox::valueChanged, this, clear);
  connect(cboStake_, &QComboBox::currentIndexChanged, this, clear);
}
