/*
 * Lays out the race-data analysis window and turns its buttons into calls on the analyze
 * functions, which do the computing and drawing. The constructor builds the controls, fills the
 * period and connects the signals last. From then on state_ carries what a run needs: the item
 * number, the dates, the result grid and the two condition objects. A run copies the dates from
 * the pickers into state_ and then calls RunAnalysis, so what the grid shows belongs to the inputs
 * of that moment. For that reason the handlers for dates, item and conditions empty the grid when
 * their input changes.
 */
#include "analysis/frmAnalyze.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzedispatch.h"
#include "analysis/analyzesave.h"
#include "analysis/frmAnalyzeSelect.h"
#include "analysis/yosowindow.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "data/openingday.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The client area at load; the width stays.
constexpr int kClientWidth = 13440;
// In the same units, 7770 less the 2690 of kAboveResult is 5080, the height the constructor gives
// the result grid, so the first resize agrees with the layout at load.
constexpr int kClientHeight = 7770;
// The result grid's top (2570) and the margin below it (120).
constexpr int kAboveResult = 2690;

double Serial(const QDateEdit& dtp) { return vt::ToSerial(dtp.date()); }

}  // namespace

// The result grid is created in the initialiser list because state_ is initialised with a
// reference to it. The header must go on declaring grdResult_, JokenRace and JokenData before
// state_, since members are initialised in order of declaration.
frmAnalyze::frmAnalyze()
    : ChildForm(u"frmAnalyze"_s, u"frmAnalyze"_s),
      grdResult_(new vt::FlexGrid(this)),
      state_{*grdResult_, JokenRace, JokenData} {
  setWindowTitle(u"レースデータ分析"_s);
  setFont(vt::DialogFont());
  resize(Px(kClientWidth), Px(kClientHeight));

  // The command bar.
  picCommandBar_ = new QWidget(this);
  picCommandBar_->setObjectName(u"picCommandBar"_s);
  picCommandBar_->setGeometry(0, 0, Px(13680), Px(370));
  // The buttons are 1200 wide, so the left edges 0, 1200, 2400 and 3600 set them side by side
  // without gaps.
  const auto button = [this](const QString& name, const QString& text, int left) {
    auto* b = new QPushButton(text, picCommandBar_);
    b->setObjectName(name);
    b->setGeometry(Px(left), 0, Px(1200), Px(375));
    b->setAutoDefault(false);
    return b;
  };
  cmdShukei_ = button(u"cmdShukei"_s, u"集計実行"_s, 0);
  cmdDataSelect_ = button(u"cmdDataSelect"_s, u"分析データ"_s, 1200);
  cmdJoken_ = button(u"cmdJoken"_s, u"集計条件"_s, 2400);
  cmdClose_ = button(u"cmdClose"_s, u"閉じる"_s, 3600);

  lblDataName_ = new QLabel(u"分析データ"_s, this);
  lblDataName_->setObjectName(u"lblDataName"_s);
  lblDataName_->move(Px(260), Px(630));
  txtDataName_ = new QLineEdit(this);
  txtDataName_->setObjectName(u"txtDataName"_s);
  txtDataName_->setReadOnly(true);
  txtDataName_->setGeometry(Px(1210), Px(590), Px(2800), Px(330));

  const yosowindow::KikanFrame kikan = yosowindow::MakeKikanFrame(this, 1000);
  dtpKikan1_ = kikan.dtpKikan1;
  dtpKikan2_ = kikan.dtpKikan2;
  kikan.lblArrow->setFont(QFont(u"MS UI Gothic"_s, 8));

  grdJoken_ = new vt::FlexGrid(this);
  grdJoken_->setObjectName(u"grdJoken"_s);
  grdJoken_->setGeometry(Px(2300), Px(1100), Px(11020), Px(1230));
  grdResult_->setObjectName(u"grdResult"_s);
  grdResult_->setGeometry(Px(120), Px(2570), Px(13200), Px(5080));

  InitJokenGrid();
  // The found item is used without a null check, so the number state_ starts with must be in the
  // catalogue. The leading blank only sets the text off from the box's edge; SaveFile trims it
  // away again.
  txtDataName_->setText(u" "_s + analyze::FindAnalyzeItem(state_.DataNumber)->Name);
  analyze::InitResultGrid(state_);

  // Six calendar months back and one day on, to today (or the newest day
  // held).
  const double today = openingday::ViewOpeningDay();
  // With 15 June as the last day, six months back is 15 December and the period starts on 16
  // December, so the end day's own date is not counted twice.
  dtpKikan1_->setDate(vt::SerialToDate(vt::AddMonths(today, -6) + 1));
  dtpKikan2_->setDate(vt::SerialToDate(today));

  connect(cmdShukei_, &QPushButton::clicked, this, &frmAnalyze::cmdShukei_Click);
  connect(cmdDataSelect_, &QPushButton::clicked, this, &frmAnalyze::cmdDataSelect_Click);
  connect(cmdJoken_, &QPushButton::clicked, this, &frmAnalyze::cmdJoken_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // The shortcut fires only while the focus is in this window or one of its children, so Esc
  // elsewhere in the program does not close it.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);
  // Connected after the two setDate calls above, so filling in the default period does not run
  // ClearResult.
  for (QDateEdit* dtp : {dtpKikan1_, dtpKikan2_}) {
    connect(dtp, &QDateEdit::dateChanged, this, [this] { ClearResult(); });
  }
}

frmAnalyze::~frmAnalyze() = default;

void frmAnalyze::ShowForm() {
  frmAnalyze& f = ChildForm::LoadForm<frmAnalyze>(u"frmAnalyze"_s, [] { return new frmAnalyze; });
  f.SetMaxButton(false);
  f.ShowChild();
}

// The dates are read from the pickers and not from state_. They still match a filled grid, because
// changing either picker clears it.
void frmAnalyze::SaveFile(const QString& strFileName, int intSaveType) {
  analyze::SaveAnalyzeFile(strFileName, intSaveType, windowTitle(), txtDataName_->text().trimmed(),
                           Serial(*dtpKikan1_), Serial(*dtpKikan2_), *grdJoken_, state_);
}

void frmAnalyze::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  QMdiSubWindow* sub = SubWindow();
  if (sub != nullptr && (sub->isMinimized() || sub->isMaximized())) return;
  // Only the height can change.
  if (sub != nullptr && width() != Px(kClientWidth)) {
    sub->resize(sub->width() + Px(kClientWidth) - width(), sub->height());
    return;
  }
  // The test keeps the grid from being given a zero or negative height in a very low window.
  if (height() > Px(kAboveResult)) grdResult_->resize(grdResult_->width(), height() - Px(kAboveResult));
}

// Leaves the grid with its heading row alone, which stands for no conditions set. The second
// column takes 11020 - 1100 - 90 = 9830, so 90 of the grid's width stays free.
void frmAnalyze::InitJokenGrid() {
  vt::FlexGrid& grd = *grdJoken_;
  grd.SetCols(2);
  grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetFixedCols(0);
  grd.SetRowHeight(0, 300);
  grd.SetColWidth(0, 1100);
  grd.SetColWidth(1, 11020 - 1100 - 90);
  grd.SetColAlignment(0, vt::flexAlignCenterCenter);
  grd.SetColAlignment(1, vt::flexAlignLeftCenter);
  grd.SetTextMatrix(0, 0, u"指定項目"_s);
  grd.SetTextMatrix(0, 1, u"集計条件"_s);
}

void frmAnalyze::ClearResult() { analyze::ClearResult(*grdResult_); }

void frmAnalyze::cmdShukei_Click() {
  try {
    // Its scope is the try block, so it is already destroyed by unwinding when the handler below
    // shows the message.
    vt::BusyCursor busy;
    // The check comes before the clearing, so a period it rejects by throwing leaves the previous
    // result on screen.
    basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
    ClearResult();
    state_.datFrom = Serial(*dtpKikan1_);
    state_.datTo = Serial(*dtpKikan2_);
    analyze::RunAnalysis(state_);
  } catch (...) {
    // The control that had the focus gets it back after the message.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    basModule::ShowErrorMessage();
    // The message may process events that destroy the widget; the QPointer is then null and the
    // focus is left alone.
    if (focused) focused->setFocus(Qt::OtherFocusReason);
  }
}

void frmAnalyze::cmdDataSelect_Click() {
  try {
    qint16 intNumber = 0;
    QString strName;
    {
      // The inner block destroys the dialog before anything else happens, so its two results are
      // copied out first.
      frmAnalyzeSelect dlg(this);
      dlg.ShowForm(state_.DataNumber);
      intNumber = dlg.SelDataNumber;
      strName = dlg.SelDataName;
    }
    // Zero means that the dialog was left without a choice. Choosing the current item again also
    // ends here, which keeps the result and the conditions.
    if (intNumber == 0 || intNumber == state_.DataNumber) return;
    state_.DataNumber = intNumber;
    txtDataName_->setText(u" "_s + strName);
    analyze::InitResultGrid(state_);
    // A non-empty SQL text is the sign that a count condition is set. It is dropped from both
    // places that hold it, the row in the grid and JokenData, so that the next run and the display
    // agree.
    if (!JokenData.SQL.isEmpty() && !analyze::TakesCount(intNumber)) {
      frmMsgBox::ShowForm(u"分析データが変更されたので、集計条件の [出走回数] がクリアされます。"_s,
                          vbInformation);
      // The count condition is the condition grid's last row.
      if (grdJoken_->Rows() > grdJoken_->FixedRows()) grdJoken_->SetRows(grdJoken_->Rows() - 1);
      JokenData.Clear();
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmAnalyze::cmdJoken_Click() {
  try {
    // The texts are compared before and after the dialog, so closing it without an effective
    // change keeps the result.
    const QString before = JokenRace.SQL + JokenData.SQL;
    frmWhere::ShowForm(*this, analyze::JokenMode(state_.DataNumber));
    if (JokenRace.SQL + JokenData.SQL != before) ClearResult();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
