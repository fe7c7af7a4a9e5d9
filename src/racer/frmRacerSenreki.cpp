/*
 * Shows one racer's races in a grid for the period set in two date pickers. ShowForm hands the
 * racer to LoadSenshu, which sets the pickers, empties the grid, then fills the heading from the
 * racer's profile and the rows from the race results. cmdView_Click repeats only the emptying and
 * the reading of rows, for a period the user picked. SenrekiLinkList_ ties the rows to their
 * races: it is cleared with the grid and filled in row order, because the mouse handlers find a
 * race by its row number.
 */
#include "racer/frmRacerSenreki.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "racer/frmRacerData.h"
#include "racer/racerdata.h"
#include "racer/racerform.h"

namespace {

using namespace Qt::StringLiterals;
using racerform::Px;
using racerform::Rect;

// The grid's columns and its vertical scroll bar fill its width.
constexpr int kClientWidth = 18090;
// The client width less a margin of 120 on either side: 18090 - 240.
constexpr int kGridWidth = 17850;
constexpr int kGridTop = 1110;
// The grid's top of 1110 plus a margin of 120 under it; a client height of 7890 leaves a grid of
// 6660.
constexpr int kGridBelow = 1230;  // the client height the grid leaves to the rest

QDate ToDate(double serial) { return vt::SerialToDate(serial); }

}  // namespace

// ====================================================================== load

frmRacerSenreki::frmRacerSenreki() : ChildForm(u"frmRacerSenreki"_s, u"frmRacerSenreki"_s) {
  setWindowTitle(u"選手戦歴"_s);
  setFont(vt::DialogFont());
  BuildWindow();
  racersenreki::InitGrid(*grdSenreki_);
  // No racer is loaded yet, so intSeibetu_ is still 0 and the name takes the colours of an
  // unmarked racer whose code is not 1.
  ShowMark(0);
}

void frmRacerSenreki::BuildWindow() {
  rbrRebar_ = racerform::CommandBar(this, {{u"cmdSenshu"_s, u"選手情報"_s}, {u"cmdClose"_s, u"閉じる"_s}});
  // The buttons are looked up by the names passed to CommandBar above, so a name must be changed
  // in both places.
  cmdSenshu_ = rbrRebar_->findChild<QPushButton*>(u"cmdSenshu"_s);
  cmdClose_ = rbrRebar_->findChild<QPushButton*>(u"cmdClose"_s);
  connect(cmdSenshu_, &QPushButton::clicked, this, &frmRacerSenreki::cmdSenshu_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  racerform::EscPresses(this, cmdClose_);

  lblID_ = new QLabel(this);
  lblID_->setObjectName(u"lblID"_s);
  lblID_->setGeometry(Rect(300, 590, 850, 320));
  lblID_->setAlignment(Qt::AlignCenter);
  QFont idFont = font();
  idFont.setPointSizeF(11.25);
  idFont.setBold(true);
  lblID_->setFont(idFont);
  racerform::SetColours(lblID_, 0xEE0000, 0xFFFFFF);

  lblName_ = new QLabel(this);
  lblName_->setObjectName(u"lblName"_s);
  lblName_->setGeometry(Rect(1165, 590, 2600, 320));
  lblName_->setAlignment(Qt::AlignCenter);
  QFont nameFont = font();
  nameFont.setPointSize(12);
  lblName_->setFont(nameFont);

  auto* kikan = new QLabel(u"表示期間"_s, this);
  kikan->setObjectName(u"lblKikan1"_s);
  kikan->setGeometry(Rect(4500, 640, 800, 240));
  auto* arrow = new QLabel(u"→"_s, this);
  arrow->setObjectName(u"lblKikan2"_s);
  arrow->setGeometry(Rect(6940, 660, 260, 240));
  arrow->setAlignment(Qt::AlignCenter);
  // The pickers and the arrow adjoin: the first picker ends at 5320 + 1620 = 6940, where the arrow
  // begins, and the arrow ends at 6940 + 260 = 7200, where the second picker begins.
  for (int i = 0; i < 2; ++i) {
    QDateEdit* d = racerform::DatePicker(this, i + 1, Rect(i == 0 ? 5320 : 7200, 580, 1620, 345));
    // A new period empties the grid; nothing shows until "表示実行".
    connect(d, &QDateEdit::dateChanged, this, [this] { ClearGrid(); });
    dtpKikan_[static_cast<size_t>(i)] = d;
  }
  cmdView_ = new QPushButton(u"表示実行"_s, this);
  cmdView_->setObjectName(u"cmdView"_s);
  cmdView_->setGeometry(Rect(8940, 580, 1300, 365));
  connect(cmdView_, &QPushButton::clicked, this, &frmRacerSenreki::cmdView_Click);

  // The pickers' handler empties this grid, so no date may change before the grid is made.
  grdSenreki_ = new vt::FlexGrid(this);
  grdSenreki_->setObjectName(u"grdSenreki"_s);
  grdSenreki_->setGeometry(Rect(120, kGridTop, kGridWidth, 7890 - kGridBelow));
  connect(grdSenreki_, &vt::FlexGrid::MouseMove, this, [this] { grdSenreki_MouseMove(); });
  connect(grdSenreki_, &vt::FlexGrid::Click, this, &frmRacerSenreki::grdSenreki_Click);

  // The width is fixed; the grid follows the height.
  setFixedWidth(Px(kClientWidth));
  resize(Px(kClientWidth), Px(7890));
}

// ====================================================================== showing a racer

void frmRacerSenreki::ShowForm(int intSenshuID) {
  frmRacerSenreki& f =
      ChildForm::LoadForm<frmRacerSenreki>(u"frmRacerSenreki"_s, [] { return new frmRacerSenreki; });
  if (f.SubWindow() == nullptr) {
    f.SetMaxButton(false);
    f.ShowChild();
  }
  // A failed load unloads the window, so f must not be used after this call.
  f.LoadSenshu(intSenshuID);
}

racersenreki::Kikan frmRacerSenreki::InitialKikan() const {
  if (basData::intRacerHistory == 1) {
    // The racer data window opens this one, so it is there; should it not
    // be, the latest months stand in.
    if (auto* data = dynamic_cast<frmRacerData*>(ChildForm::FindByTag(u"frmRacerData"_s))) {
      return {data->KikanFrom(), data->KikanTo()};
    }
  }
  return racersenreki::SpanKikan(basData::intRacerHistorySpan, vt::Today());
}

void frmRacerSenreki::LoadSenshu(int intSenshuID) {
  // Asking for the racer already shown keeps the period the user picked and the rows as they are.
  if (intSenshuID == intSenshuID_) return;
  // A QPointer turns null when its object is deleted, so after the error message the handler can
  // tell whether there is still a window to unload.
  const QPointer<frmRacerSenreki> self(this);
  try {
    vt::BusyCursor busy;
    // Set before the steps below, since ShowSenshu and ShowSenreki take the racer from this field.
    intSenshuID_ = intSenshuID;
    SetPickers(InitialKikan());
    // On false the load stops here and uses nothing more of the window.
    if (!Yield()) return;
    ClearGrid();
    ShowSenshu();
    ShowSenreki();
    ListWindow();
  } catch (...) {
    basModule::ShowErrorMessage();
    if (IsLoaded(self)) Unload();
  }
}

void frmRacerSenreki::SetPickers(const racersenreki::Kikan& k) {
  for (int i = 0; i < 2; ++i) {
    // Without the blocker each changed date would run ClearGrid through the dateChanged handler.
    // The caller therefore has to empty the grid itself, as LoadSenshu does.
    const QSignalBlocker block(dtpKikan_[static_cast<size_t>(i)]);
    dtpKikan_[static_cast<size_t>(i)]->setDate(ToDate(i == 0 ? k.datFrom : k.datTo));
  }
}

void frmRacerSenreki::ClearGrid() {
  SenrekiLinkList_.clear();
  racersenreki::ClearGrid(*grdSenreki_);
}

void frmRacerSenreki::ShowSenshu() {
  const racerdata::RacerProfile p = racerdata::ReadProfile(basData::RaceDatabase, intSenshuID_);
  // Must be set before ShowMark, which chooses the colours by it.
  intSeibetu_ = p.intSeibetu;
  setWindowTitle(racerdata::FormatCaption(p, u"選手戦歴"_s));
  lblID_->setText(QString::number(intSenshuID_));
  ShowMark(p.intMark);
  lblName_->setText(basFunction::SpaceName(p.strName));
  update();
}

// Appends to SenrekiLinkList_ without clearing it, so ClearGrid has to run first; otherwise old
// races would stay in front and every row would lead to the wrong race.
void frmRacerSenreki::ShowSenreki() {
  const std::vector<racersenreki::SenrekiLine> lines =
      racersenreki::ReadSenreki(basData::RaceDatabase, intSenshuID_, vt::ToSerial(dtpKikan_[0]->date()),
                                vt::ToSerial(dtpKikan_[1]->date()));
  for (const racersenreki::SenrekiLine& line : lines) SenrekiLinkList_.push_back(line.lngRaceID);
  racersenreki::PrintSenreki(*grdSenreki_, lines);
  // The newest race in view.
  if (!lines.empty()) grdSenreki_->SetTopRow(grdSenreki_->Rows() - 1);
}

void frmRacerSenreki::ShowMark(int intMark) {
  // Only code 1 counts as a man; 0, which ReadProfile gives for a null code, takes the other
  // colours.
  const bool man = intSeibetu_ == 1;
  if (intMark != 0) {
    racerform::SetColours(lblName_, basData::GetMarkColor(intMark), man ? 0x660000 : 0x0000CC);
  } else {
    racerform::SetColours(lblName_, 0x888000, man ? 0xFFFFDD : 0xDDDDFF);
  }
}

void frmRacerSenreki::UpdateMarkRacer(int intSenshuID, int intMark) {
  // The racer is the one shown, so intSeibetu_ still holds and no profile has to be read again.
  if (intSenshuID == intSenshuID_) ShowMark(intMark);
}

// ====================================================================== events

void frmRacerSenreki::cmdSenshu_Click() {
  if (ChildForm* f = ChildForm::FindByTag(u"frmRacerData"_s)) f->ShowChild();
}

void frmRacerSenreki::cmdView_Click() {
  try {
    vt::BusyCursor busy;
    // Checked before the grid is emptied: if this throws, the old rows and their links remain.
    basFunction::CheckDateRange(*dtpKikan_[0], *dtpKikan_[1]);
    ClearGrid();
    ShowSenreki();
  } catch (...) {
    // The message may take the focus, so its holder is noted first and gets it back afterwards,
    // unless it was deleted meanwhile.
    QPointer<QWidget> active = QApplication::focusWidget();
    basModule::ShowErrorMessage();
    if (!active.isNull()) active->setFocus(Qt::OtherFocusReason);
  }
}

void frmRacerSenreki::grdSenreki_MouseMove() {
  const int row = grdSenreki_->MouseRow(), col = grdSenreki_->MouseCol();
  const racersenreki::Link link = racersenreki::LinkOf(row, col, static_cast<int>(SenrekiLinkList_.size()));
  const bool available =
      (link == racersenreki::Link::Member && ViewOpeners::IsAvailable(ViewOpeners::kMember)) ||
      (link == racersenreki::Link::Seiseki && ViewOpeners::IsAvailable(ViewOpeners::kSeiseki));
  // Set on every move, before the early return below, because grdSenreki_Click reads the pointer
  // to know whether the cell is an available link.
  basFunction::SetLinkPointer(*grdSenreki_, available);
  // The tooltip text is built only when the mouse enters another cell.
  if (row == intLastRow_ && col == intLastCol_) return;
  grdSenreki_->SetToolTipText(racersenreki::ToolTipOf(*grdSenreki_, row, col));
  intLastRow_ = row;
  intLastCol_ = col;
}

void frmRacerSenreki::grdSenreki_Click() {
  if (grdSenreki_->MousePointer() != vt::flexCustom) return;
  const int row = grdSenreki_->MouseRow(), col = grdSenreki_->MouseCol();
  const racersenreki::Link link = racersenreki::LinkOf(row, col, static_cast<int>(SenrekiLinkList_.size()));
  if (link == racersenreki::Link::None) return;
  basFunction::SetLinkPointer(*grdSenreki_, false);
  // Races start at grid row 2, so row 2 is index 0 and row 5 is index 3. Rows without a link have
  // already returned above.
  const qint32 race = SenrekiLinkList_[static_cast<size_t>(row - 2)];
  if (link == racersenreki::Link::Member) {
    ViewOpeners::OpenMember(basFunction::RaceIDDate(race), basFunction::RaceIDJyo(race));
  } else {
    ViewOpeners::OpenSeiseki(race);
  }
}

// ====================================================================== export, size

void frmRacerSenreki::SaveFile(const QString& strFileName, int intSaveType) {
  // Changing a picker empties the grid, so the dates written here are those the exported rows were
  // read for.
  racersenreki::WriteSenreki(strFileName, intSaveType, windowTitle(), vt::ToSerial(dtpKikan_[0]->date()),
                             vt::ToSerial(dtpKikan_[1]->date()), *grdSenreki_);
}

void frmRacerSenreki::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  // At 1230 or less the grid's height would be zero or negative, so it keeps its last geometry.
  if (height > kGridBelow) {
    grdSenreki_->setGeometry(Rect(120, kGridTop, kGridWidth, height - kGridBelow));
  }
}
