/*
 * Searches one day's races for those whose prediction meets the conditions and lists them for one
 * bet kind. cmdExecute_Click opens the progress dialog with this window as its owner, and the
 * Execute overloads do the search: they fit monthly models if asked, let RunRaces pass each race
 * through the filters into state_.List, then sort and show it. Changing the date, the walk-forward
 * choice, the bet kind or the conditions empties the list, while the sort boxes only reorder it.
 * Clicking a link cell opens the window for that race. During construction loaded_ is false, which
 * keeps the combo handlers from acting as if the user had changed something.
 */
#include "analysis/frmChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabBar>
#include <algorithm>
#include <optional>

#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "analysis/yosowindow.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/frmMsgBox.h"
#include "common/viewopeners.h"
#include "data/openingday.h"
#include "platform/datepicker.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/model.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The client area at load; the width stays.
constexpr int kClientWidth = 15460;
constexpr int kClientHeight = 8150;
// The line of the learned mode, the tab strip's top, and the height above
// its bottom that stays.
constexpr int kLearnTop = 2220;
// The page begins below the tab strip, so its height is the window's height less kAboveTabBottom:
// 8150 - 3015 = 5135 at load.
constexpr int kTabTop = 2560;
constexpr int kAboveTabBottom = 3015;

// The captions of the race probability conditions 12..16.
const QString& KakuritsuCaption(int intJoken) {
  static const QString captions[5] = {u"３単確率"_s, u"３複確率"_s, u"２単確率"_s, u"２複確率"_s,
                                      u"拡複確率"_s};
  return captions[intJoken - 12];
}

}  // namespace

// The grid is created first because state_ is initialised with a reference to it. Its parent is
// the window only until the page widget exists.
frmChoice::frmChoice()
    : ChildForm(u"frmChoice"_s, u"frmChoice"_s), grdChoice_(new vt::FlexGrid(this)), state_{*grdChoice_} {
  setWindowTitle(u"予想検索"_s);
  SetMaxButton(false);
  setFont(vt::DialogFont());
  resize(Px(kClientWidth), Px(kClientHeight));

  // The addresses of the button members are passed so that the bar can fill them in; the
  // connections further down need them set.
  MakeCommandBar(this, {{&cmdExecute_, u"cmdExecute", u"検索実行"},
                        {&cmdJoken_, u"cmdJoken", u"検索条件"},
                        {&cmdClose_, u"cmdClose", u"閉じる"}});

  auto* fraChoice = new QGroupBox(u"検索指定"_s, this);
  fraChoice->setObjectName(u"fraChoice"_s);
  // Each caption stands clear of the frame's line and of its box below.
  fraChoice->setGeometry(Px(120), Px(480), Px(2400), Px(1680));
  auto* lblDate = new QLabel(u"検索日付"_s, fraChoice);
  lblDate->setObjectName(u"lblDate"_s);
  lblDate->move(Px(150), Px(345));
  dtpDate_ = vt::MakeDatePicker(fraChoice);
  dtpDate_->setObjectName(u"dtpDate"_s);
  dtpDate_->setGeometry(Px(150), Px(600), Px(2100), Px(345));
  auto* lblFunaken = new QLabel(u"舟券勝式"_s, fraChoice);
  lblFunaken->setObjectName(u"lblFunaken"_s);
  lblFunaken->move(Px(150), Px(975));
  cboFunaken_ = new QComboBox(fraChoice);
  cboFunaken_->setObjectName(u"cboFunaken"_s);
  cboFunaken_->addItems(yosowindow::FunakenItems());
  cboFunaken_->setGeometry(Px(150), Px(1230), Px(2100), Px(330));
  vt::KeepBelowTitle(fraChoice);

  grdJoken_ = new vt::FlexGrid(this);
  grdJoken_->setObjectName(u"grdJoken"_s);
  grdJoken_->setGeometry(Px(2640), Px(580), Px(8400), Px(1460));
  yosowindow::InitJokenGrid(*grdJoken_, 8400, u"検索条件"_s);

  auto* lblSort = new QLabel(u"表示順"_s, this);
  lblSort->setObjectName(u"lblSort"_s);
  lblSort->move(Px(11160), Px(580));
  cboSortData_ = new QComboBox(this);
  cboSortData_->setObjectName(u"cboSortData"_s);
  cboSortData_->addItems(choice::SortDataItems());
  cboSortData_->setGeometry(Px(11160), Px(860), Px(2280), Px(330));
  cboSortOrder_ = new QComboBox(this);
  cboSortOrder_->setObjectName(u"cboSortOrder"_s);
  cboSortOrder_->addItems(choice::SortOrderItems());
  cboSortOrder_->setGeometry(Px(13500), Px(860), Px(1080), Px(330));
  auto* lblCaution = new QLabel(u"※予想の転載・転用・二次利用を固く禁じます"_s, this);
  lblCaution->setObjectName(u"lblCaution"_s);
  lblCaution->move(Px(11160), Px(1700));
  walk_ = yosowindow::MakeWalkForwardChoice(this, 11160, 1340);
  lblLearn_ = yosowindow::MakeLearnLabel(this, 120, kLearnTop, 15220);

  tabChoice_ = new QTabBar(this);
  tabChoice_->setObjectName(u"tabChoice"_s);
  tabChoice_->setExpanding(false);
  tabChoice_->addTab(u"レース予想"_s);
  tabChoice_->addTab(u"舟券予想"_s);
  tabChoice_->move(Px(120), Px(kTabTop));
  picContainer_ = new QWidget(this);
  picContainer_->setObjectName(u"picContainer"_s);
  // From here on the grid is a child of the page, so its position is relative to the page and not
  // to the window.
  grdChoice_->setParent(picContainer_);
  grdChoice_->setObjectName(u"grdChoice"_s);
  grdChoice_->move(Px(120), Px(120));
  // Only sets which cursor the custom pointer shows; grdChoice_MouseMove decides when it is used.
  grdChoice_->SetMouseIcon(QCursor(Qt::PointingHandCursor));

  choice::InitChoiceGrid(*grdChoice_);
  tabChoice_->setCurrentIndex(0);
  choice::ShowChoiceList(state_);

  dtpDate_->setDate(vt::SerialToDate(openingday::ViewOpeningDay()));

  // The default bet kind of the settings; another value leaves no kind.
  cboFunaken_->setCurrentIndex(yosowindow::PositionOfDefaultView(basData::intDefaultView));
  // Called by hand since the box is not connected yet. It puts the starting kind into state_ and
  // into intPrevRensho_, the value later changes are compared with.
  cboFunaken_Click();
  cboSortData_->setCurrentIndex(0);
  cboSortOrder_->setCurrentIndex(0);

  // The signals are connected after the controls have their starting values, so that setting those
  // does not run the handlers.
  connect(cmdExecute_, &QPushButton::clicked, this, &frmChoice::cmdExecute_Click);
  connect(cmdJoken_, &QPushButton::clicked, this, &frmChoice::cmdJoken_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);
  connect(dtpDate_, &QDateEdit::dateChanged, this, [this] { ClearChoiceList(); });
  connect(walk_.chkWalkForward, &QCheckBox::toggled, this, [this] { ClearChoiceList(); });
  connect(walk_.spnFitMonths, &QSpinBox::valueChanged, this, [this] { ClearChoiceList(); });
  connect(cboFunaken_, &QComboBox::currentIndexChanged, this, &frmChoice::cboFunaken_Click);
  connect(cboSortData_, &QComboBox::currentIndexChanged, this, &frmChoice::cboSort_Click);
  connect(cboSortOrder_, &QComboBox::currentIndexChanged, this, &frmChoice::cboSort_Click);
  connect(tabChoice_, &QTabBar::currentChanged, this, &frmChoice::tabChoice_Click);
  connect(grdChoice_, &vt::FlexGrid::MouseMove, this, &frmChoice::grdChoice_MouseMove);
  connect(grdChoice_, &vt::FlexGrid::Click, this, &frmChoice::grdChoice_Click);
  loaded_ = true;
  // A hidden widget gets no resize event until it is shown, so the page and the grid are laid out
  // here. The null event makes resizeEvent skip the base class.
  resizeEvent(nullptr);
}

frmChoice::~frmChoice() = default;

void frmChoice::ShowForm() {
  frmChoice& f = ChildForm::LoadForm<frmChoice>(u"frmChoice"_s, [] { return new frmChoice; });
  f.ShowChild();
}

void frmChoice::Clear() { ClearChoiceList(); }

void frmChoice::SaveFile(const QString& strFileName, int intSaveType) {
  choice::SaveChoiceFile(strFileName, intSaveType, windowTitle(), vt::ToSerial(dtpDate_->date()),
                         cboFunaken_->currentText(), *grdJoken_, state_);
}

int frmChoice::FunakenListIndex() const { return cboFunaken_->currentIndex(); }

QString frmChoice::ProgressCaption() const { return u"検索実行中 . . ."_s; }

// Wraps the dialog in the RunProgress interface, so that the search itself does not depend on a
// dialog.
void frmChoice::Execute(frmProgress& progress) {
  yosorun::DialogProgress p(progress);
  Execute(p);
}

// Runs the whole search and leaves either a complete, sorted list or an empty one. The race
// conditions go into the spec, while the prediction conditions can only be tested once a race has
// been predicted, in the callback below.
void frmChoice::Execute(yosorun::RunProgress& progress) {
  const double datDate = vt::ToSerial(dtpDate_->date());
  yosorun::RunSpec spec = choice::SearchSpec(JokenRace, datDate, state_.intRensho);
  const bool blnJoken = JokenYoso.JokenSetting();
  const int rensho = state_.intRensho;
  ClearChoiceList();
  spec.predictor = PredictionSession()->PredictorOf();
  // Set anew for each run from the predictor that makes the list, after the old list has been
  // cleared.
  state_.blnListKakuritsu = spec.predictor->GivesChances();
  // Declared outside the try block because it is needed twice: for the models while the races run,
  // and for the summary line afterwards.
  std::optional<walkforward::Plan> plan;
  bool done = false;
  try {
    if (yosowindow::WalksForward(walk_, *PredictionSession())) {
      // The period is a single day, so the same date is passed as its start and its end.
      plan = walkforward::Fit(datDate, datDate, walk_.spnFitMonths->value(), progress,
                              basYosoLearn::kMinFitRaces, walkforward::EngineOf(*PredictionSession()));
      spec.modelOf = plan->ModelOf();
    }
    // The callback sees one predicted race at a time. Races not on sale for the kind are dropped
    // first, and the prediction conditions are tested only when some are set.
    done = yosorun::RunRaces(spec, progress, [&](yosorun::YosoRace& race) {
      if (!choice::OnSale(race, rensho)) return;
      if (blnJoken && !yosorun::PassesJokenYoso(JokenYoso, race)) return;
      state_.List.push_back(choice::MakeChoiceRace(race, rensho));
    });
  } catch (...) {
    // A failed search keeps no partial list.
    ClearChoiceList();
    // Stopped while fitting: as stopped while predicting.
    if (progress.Cancel()) return;
    // Failures other than a stop by the user go on to the caller, with the list already emptied.
    throw;
  }
  // RunRaces returns false when it did not finish; the races gathered so far are then discarded,
  // because a partial list would look like a full answer.
  if (done) {
    choice::SortChoiceList(state_);
    choice::ShowChoiceList(state_);
    bool warning = false;
    // Without a plan a null pointer is passed. LearnSummary sets the warning flag, which has to be
    // read after this call.
    const QString text =
        walkforward::LearnSummary(*PredictionSession(), plan ? &*plan : nullptr, datDate, datDate, warning);
    yosowindow::ShowLearnLabel(*lblLearn_, text, warning);
  } else {
    ClearChoiceList();
  }
}

// Keeps the width fixed and fits the page and the grid to the height. A null event is allowed and
// means a layout without a preceding resize.
void frmChoice::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) ChildForm::resizeEvent(event);
  QMdiSubWindow* sub = SubWindow();
  if (sub != nullptr && (sub->isMinimized() || sub->isMaximized())) return;
  // The width stays.
  if (sub != nullptr && width() != Px(kClientWidth)) {
    // Takes the client's excess off the frame: 30 pixels too wide makes the subwindow 30 narrower.
    // The layout is left to the resize this causes.
    sub->resize(sub->width() + Px(kClientWidth) - width(), sub->height());
    return;
  }
  tabChoice_->resize(Px(15220), tabChoice_->sizeHint().height());
  // The lower limit keeps the page at least as high as the tab strip when the window is made very
  // low.
  const int tabHeight = std::max(height() - Px(kAboveTabBottom), tabChoice_->sizeHint().height());
  const QRect client(Px(120), Px(kTabTop) + tabChoice_->height(), Px(15220), tabHeight);
  picContainer_->setGeometry(client);
  // The width is 15220 less a margin of 120 on both sides. At load the height is 5135 - 250 =
  // 4885, and it never falls below zero.
  grdChoice_->resize(Px(14980), std::max(0, client.height() - Px(250)));
}

// The line about the learned model describes the run that made the list, so it goes together with
// the list.
void frmChoice::ClearChoiceList() {
  choice::ClearChoiceList(state_);
  yosowindow::ShowLearnLabel(*lblLearn_, QString(), false);
}

void frmChoice::cmdExecute_Click() {
  try {
    // Asked before anything is cleared, so declining keeps the list of the last search.
    if (!yosowindow::ConfirmYosoMethod(*PredictionSession())) return;
    {
      vt::BusyCursor busy;
      ClearChoiceList();
      frmProgress::ShowForm(*this);
    }
    if (state_.List.empty()) {
      frmMsgBox::ShowForm(u"検索条件に該当するレースがありません。"_s, vbInformation);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmChoice::cmdJoken_Click() {
  try {
    // The state covers both condition objects, so a change in either clears the list and an
    // unchanged dialog keeps it.
    const QString before = yosowindow::JokenState(JokenRace, JokenYoso);
    frmWhere::ShowForm(*this, 2);
    if (yosowindow::JokenState(JokenRace, JokenYoso) != before) ClearChoiceList();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Takes over the chosen bet kind and drops a probability condition that belongs to another one.
// Position p goes with condition p + 12: moving from position 0 to 1 while condition 12 is set
// removes it, since only 13 would now fit. With no kind chosen the position is -1, which gives 11,
// so whichever of the conditions 12 to 16 is found first is removed.
void frmChoice::cboFunaken_Click() {
  const int position = cboFunaken_->currentIndex();
  state_.intRensho = yosowindow::RenshoOfPosition(position);
  if (loaded_ && state_.intRensho != intPrevRensho_) {
    ClearChoiceList();
    for (int i = 12; i <= 16; ++i) {
      if (JokenYoso.JokenText(i, 1).isEmpty() || i == position + 12) continue;
      frmMsgBox::ShowForm(
          u"舟券勝式が変更されたので、検索条件の ["_s + KakuritsuCaption(i) + u"] がクリアされます。"_s,
          vbInformation);
      // Removes the last row, so the probability condition has to stand last in the condition
      // grid. The test protects the heading row.
      if (grdJoken_->Rows() > grdJoken_->FixedRows()) grdJoken_->SetRows(grdJoken_->Rows() - 1);
      JokenYoso.SetJokenText(i, 1, QString());
      JokenYoso.SetJokenText(i, 2, QString());
      // At most one condition is removed per change, which matches the single grid row taken away
      // above.
      break;
    }
  }
  // Also stored while the window is still being built, so the first real change has a kind to be
  // compared with.
  intPrevRensho_ = state_.intRensho;
}

// Works on the list already held and runs no new search. Position 1 of the order box means
// descending.
void frmChoice::cboSort_Click() {
  if (!loaded_) return;
  vt::BusyCursor busy;
  state_.intSortData = cboSortData_->currentIndex();
  state_.blnDescending = cboSortOrder_->currentIndex() == 1;
  choice::SortChoiceList(state_);
  choice::ShowChoiceList(state_);
}

void frmChoice::tabChoice_Click() { choice::ShowTab(state_, tabChoice_->currentIndex()); }

// LinkRecord gives the index of the race under the mouse, or a negative number where there is no
// link. The pointer shape set here is also what grdChoice_Click tests.
void frmChoice::grdChoice_MouseMove() {
  const bool link = choice::LinkRecord(state_, grdChoice_->MouseRow(), grdChoice_->MouseCol()) >= 0;
  grdChoice_->SetMousePointer(link ? vt::flexCustom : vt::flexDefault);
}

void frmChoice::grdChoice_Click() {
  // Acts only on a link.
  if (grdChoice_->MousePointer() != vt::flexCustom) return;
  // Put back before another window opens, since this grid may then get no mouse move that would
  // reset it.
  grdChoice_->SetMousePointer(vt::flexDefault);
  const int record = choice::LinkRecord(state_, grdChoice_->MouseRow(), grdChoice_->MouseCol());
  // The cell is looked up again and not assumed from the pointer, as a negative record must not be
  // used as an index.
  if (record < 0) return;
  const choice::ChoiceRace& race = state_.List[static_cast<size_t>(record)];
  // A race whose flag is unset is treated like one whose flag is false and goes to the second
  // branch.
  if (race.Seiseki.valueOr(false)) {
    ViewOpeners::OpenSeiseki(race.RaceID);
  } else {
    ViewOpeners::OpenShusohyo(race.RaceID);
  }
}
