/*
 * Shows the racers entered at one venue on one day, with a heading grid, a sortable list whose
 * cells open other views, and a menu of web pages. ShowForm brings up the window and LoadKaisai
 * fills it in a fixed order, because later steps use fields that earlier ones set. The list can be
 * sorted while aryMember_ keeps the order of reading, so a grid row carries a record number from 1
 * that leads back to its entry. Mark changes made elsewhere arrive through UpdateMarkRacer and
 * UpdateMarkMB and recolour single entries without reading again.
 */
#include "racer/frmMember.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vbformat.h"
#include "racer/racerform.h"

namespace {

using namespace Qt::StringLiterals;
using racerform::Px;
using racerform::Rect;

// Layout values are twips, turned into pixels by Px and Rect. The width is the list's 14040 plus
// 120 on either side.
constexpr int kClientWidth = 14280;
// kGridBelow is this top plus a 120 margin under the list: at a height of 8040 the list is 6340
// high and ends at 7920.
constexpr int kGridTop = 1580;
constexpr int kGridBelow = 1700;  // the client height the list leaves to the rest

}  // namespace

// ====================================================================== load

frmMember::frmMember() : ChildForm(u"frmMember"_s, u"frmMember"_s) {
  setWindowTitle(u"出場選手"_s);
  setFont(vt::DialogFont());
  // The grids and the web button are created here, so this comes before the calls that set up the
  // grids and hang the menu on the button.
  BuildWindow();
  racermember::InitKaisaiGrid(*grdKaisai_);
  racermember::InitGrid(*grdMember_);
  InitPopupMenu();
}

void frmMember::BuildWindow() {
  rbrRebar_ = racerform::CommandBar(
      this,
      {{u"cmdSelect"_s, u"開催リスト"_s}, {u"cmdWebPage"_s, u"Web情報"_s}, {u"cmdClose"_s, u"閉じる"_s}});
  // The keys given to CommandBar are the buttons' object names; a key changed there must be
  // changed in these lookups too, or the pointer is null.
  cmdSelect_ = rbrRebar_->findChild<QPushButton*>(u"cmdSelect"_s);
  cmdWebPage_ = rbrRebar_->findChild<QPushButton*>(u"cmdWebPage"_s);
  auto* close = rbrRebar_->findChild<QPushButton*>(u"cmdClose"_s);
  // The meeting list opens through its opener; until it exists the button
  // stays off.
  cmdSelect_->setEnabled(ViewOpeners::IsAvailable(ViewOpeners::kKaisaiList));
  connect(cmdSelect_, &QPushButton::clicked, this, &frmMember::cmdSelect_Click);
  connect(cmdWebPage_, &QPushButton::clicked, this, &frmMember::cmdWebPage_Click);
  connect(close, &QPushButton::clicked, this, [this] { Unload(); });
  racerform::EscPresses(this, close);

  QFont big = font();
  big.setPointSize(12);
  lblDate_ = new QLabel(this);
  lblDate_->setObjectName(u"lblDate"_s);
  lblDate_->setGeometry(Rect(300, 590, 2400, 320));
  lblJyo_ = new QLabel(this);
  lblJyo_->setObjectName(u"lblJyo"_s);
  lblJyo_->setGeometry(Rect(2710, 590, 1000, 320));
  for (QLabel* l : {lblDate_, lblJyo_}) {
    l->setAlignment(Qt::AlignCenter);
    l->setFont(big);
    racerform::SetColours(l, 0x404040, 0xFFDDDD);
  }

  grdKaisai_ = new vt::FlexGrid(this);
  grdKaisai_->setObjectName(u"grdKaisai"_s);
  grdKaisai_->setGeometry(Rect(300, 1080, 10290, 330));

  grdMember_ = new vt::FlexGrid(this);
  grdMember_->setObjectName(u"grdMember"_s);
  grdMember_->setGeometry(Rect(120, kGridTop, 14040, 8040 - kGridBelow));
  connect(grdMember_, &vt::FlexGrid::MouseMove, this, [this] { grdMember_MouseMove(); });
  connect(grdMember_, &vt::FlexGrid::Click, this, &frmMember::grdMember_Click);

  // The width is fixed, so the user can change the height alone. resizeEvent uses grdMember_,
  // which therefore has to exist before the window is sized.
  setFixedWidth(Px(kClientWidth));
  resize(Px(kClientWidth), Px(8040));
}

void frmMember::InitPopupMenu() {
  pmuPopupWeb_ = new vt::PopupMenu(cmdWebPage_);
  pmuPopupWeb_->setObjectName(u"pmuPopupWeb"_s);
  int root = 0;
  for (const racermember::WebItem& item : racermember::WebItems()) {
    // The first item is added under 0 and its index then becomes the parent of those after it, so
    // WebItems must begin with the menu's root, the "Web" entry that cmdWebPage_Click pops up.
    const int i =
        pmuPopupWeb_->AddItem(QString::fromUtf16(item.caption), root, -1, QString::fromUtf16(item.key));
    if (root == 0) root = i;
  }
  connect(pmuPopupWeb_, &vt::PopupMenu::Click, this, &frmMember::pmuPopupWeb_Click);
}

// ====================================================================== showing a venue-day

void frmMember::ShowForm(double datDate, int intJyo) {
  frmMember& f = ChildForm::LoadForm<frmMember>(u"frmMember"_s, [] { return new frmMember; });
  f.SetMaxButton(false);
  f.ShowChild();
  f.LoadKaisai(datDate, intJyo);
}

void frmMember::LoadKaisai(double datDate, int intJyo) {
  // Asking again for the venue-day already shown leaves the list, its sorting and its colours as
  // they are; nothing is read anew.
  if (datDate == datShowDate_ && intJyo == intShowJyo_) return;
  // Showing the error may let events run and the form go away meanwhile, so the handler checks
  // through this guarded pointer before it unloads.
  const QPointer<frmMember> self(this);
  try {
    vt::BusyCursor busy;
    datShowDate_ = datDate;
    intShowJyo_ = intJyo;
    // ShowMember appends to this array, so without the clearing the former day's racers would stay
    // in front and record numbers would point to them.
    aryMember_.clear();
    racermember::ClearGrid(*grdMember_);
    setWindowTitle(racermember::FormatCaption(datDate, intJyo));
    ShowKaisai();
    // Paints at once, so that the new heading and the emptied list are seen while the members are
    // still being read.
    repaint();
    ShowMember();
    ShowMarkMB();
    SetPopupWeb();
    ListWindow();
  } catch (...) {
    basModule::ShowErrorMessage();
    if (IsLoaded(self)) Unload();
  }
}

void frmMember::ShowKaisai() {
  const racermember::Kaisai k = racermember::ReadKaisai(basData::RaceDatabase, datShowDate_, intShowJyo_);
  lblDate_->setText(vt::FormatDate(datShowDate_, vt::kDayHeadingFormat));
  lblJyo_->setText(basData::GetJyoName(intShowJyo_));
  racermember::PrintKaisai(*grdKaisai_, k);
  // Kept for later steps: the first day goes into the link arguments, and SetPopupWeb needs the
  // grade to decide which web items are enabled.
  datShonichi_ = k.datShonichi;
  intGrade_ = k.intGrade;
}

void frmMember::ShowMember() {
  const std::vector<racermember::MemberRow> rows =
      racermember::ReadMember(basData::RaceDatabase, datShowDate_, intShowJyo_);
  // Entry n - 1 belongs to record n, whatever row the sort below moves it to.
  for (const racermember::MemberRow& row : rows) aryMember_.push_back(row.rec);
  // Drawing stays off over both filling and sorting, so the unsorted rows never flash up. The
  // column and order last chosen carry over to a newly loaded day.
  grdMember_->SetRedraw(false);
  racermember::PrintMember(*grdMember_, rows, datShowDate_);
  racermember::SortGrid(*grdMember_, lngSortCol_, intSortOrder_);
  grdMember_->SetRedraw(true);
  // The count is written into the heading grid, after ShowKaisai has filled that grid.
  racermember::PrintCount(*grdKaisai_, static_cast<int>(rows.size()));
}

void frmMember::ShowMarkMB() {
  // The marks come back in the order of aryMember_, so ShowMember must have run. The two change
  // dates are kept for UpdateMarkMB to compare with.
  const racermember::MarkMB m =
      racermember::ReadMarkMB(basData::RaceDatabase, intShowJyo_, datShowDate_, aryMember_);
  datMotorChange_ = m.datMotorChange;
  datBoatChange_ = m.datBoatChange;
  for (size_t i = 0; i < m.marks.size(); ++i) {
    for (int k = 0; k < 2; ++k) {
      // Passes the record number, i + 1, not a grid row: the list is already sorted, and rows 0
      // and 1 are headers. k is 0 for the motor and 1 for the boat.
      racermember::ColourMB(*grdMember_, static_cast<int>(i) + 1, k, m.marks[i][static_cast<size_t>(k)]);
    }
  }
}

void frmMember::SetPopupWeb() {
  for (const racermember::WebItem& item : racermember::WebItems()) {
    const QString key = QString::fromUtf16(item.key);
    // Availability depends on the day and the grade, so it is set again at each load, while the
    // items themselves are made once.
    pmuPopupWeb_->SetEnabled(pmuPopupWeb_->IndexOf(key),
                             racermember::WebItemEnabled(key, datShowDate_, intGrade_));
  }
}

// ====================================================================== sorting and links

void frmMember::SortGrid(int lngSortCol, int intSortOrder) {
  vt::BusyCursor busy;
  lngSortCol_ = lngSortCol;
  intSortOrder_ = intSortOrder;
  racermember::SortGrid(*grdMember_, lngSortCol, intSortOrder);
}

// Decides whether the cell under the mouse is a link and shows it by the pointer, which
// grdMember_Click then reads as its permission to open. A cell whose view has no opener available
// gets no link pointer.
void frmMember::grdMember_MouseMove() {
  const int row = grdMember_->MouseRow(), col = grdMember_->MouseCol();
  bool link = false;
  if (row >= 2 && col >= 0) {
    const qint64 record = grdMember_->RowData(row);
    // A row without a record number in range has no entry behind it; the check keeps the index
    // below within the array.
    if (record >= 1 && record <= static_cast<qint64>(aryMember_.size())) {
      const QStringView kind = racermember::LinkKind(aryMember_[static_cast<size_t>(record - 1)], col);
      link = !kind.isEmpty() && ViewOpeners::IsAvailable(kind);
    }
  }
  basFunction::SetLinkPointer(*grdMember_, link);
}

void frmMember::grdMember_Click() {
  const int row = grdMember_->MouseRow(), col = grdMember_->MouseCol();
  // Clicking a new column sorts it with order 0; further clicks on it give 1, then 2, then 1
  // again.
  if (row >= 0 && row < 2 && col >= 0) {
    // A header: its column, or the other way when it is the sort column.
    SortGrid(col, col == lngSortCol_ ? (intSortOrder_ == 1 ? 2 : 1) : 0);
  }
  if (grdMember_->MousePointer() != vt::flexCustom || row < 2) return;
  // The pointer is put back before the other view opens, so a second click opens nothing until the
  // mouse moves over a link again.
  basFunction::SetLinkPointer(*grdMember_, false);
  const qint64 record = grdMember_->RowData(row);
  if (record < 1 || record > static_cast<qint64>(aryMember_.size())) return;
  const racermember::MemberSenshu& m = aryMember_[static_cast<size_t>(record - 1)];
  const QStringView kind = racermember::LinkKind(m, col);
  if (kind.isEmpty()) return;
  ViewOpeners::Open(kind, racermember::LinkArgs(m, col, intShowJyo_, datShonichi_));
}

// ====================================================================== notices

void frmMember::UpdateMarkRacer(int intSenshuID, int intMark) {
  if (intSenshuID <= 0) return;
  for (size_t i = 0; i < aryMember_.size(); ++i) {
    if (aryMember_[i].SenshuID != intSenshuID) continue;
    // Record i + 1 is coloured and the search ends at the first match; a racer not in the list
    // changes nothing.
    racermember::ColourName(*grdMember_, static_cast<int>(i) + 1, intMark);
    return;
  }
}

// Code 1 means the motor and any other code the boat. A number counts as a match only if the venue
// and that kind's change date agree with the list's. With code 2 and number 15, datChange is
// compared with datBoatChange_, and the first entry whose Bango[1] is 15 is recoloured.
void frmMember::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  if (intJyo != intShowJyo_) return;
  if (datChange != (lngMBCode == 1 ? datMotorChange_ : datBoatChange_)) return;
  const size_t kind = lngMBCode == 1 ? 0 : 1;
  for (size_t i = 0; i < aryMember_.size(); ++i) {
    if (aryMember_[i].Bango[kind] != intNumber) continue;
    racermember::ColourMB(*grdMember_, static_cast<int>(i) + 1, static_cast<int>(kind), intMark);
    return;
  }
}

// ====================================================================== commands

void frmMember::cmdSelect_Click() { ViewOpeners::OpenKaisaiList(datShowDate_, intShowJyo_, 0); }

void frmMember::cmdWebPage_Click() {
  pmuPopupWeb_->Popup(pmuPopupWeb_->IndexOf(u"Web"_s),
                      cmdWebPage_->mapToGlobal(QPoint(0, cmdWebPage_->height())));
}

void frmMember::pmuPopupWeb_Click(int ItemNumber) {
  // Exceptions must not leave a slot through Qt's event loop, so a failure is shown here.
  try {
    vt::BusyCursor busy;
    bool linkKey = false;
    const QString target =
        racermember::WebItemTarget(pmuPopupWeb_->Key(ItemNumber), intShowJyo_, datShowDate_, &linkKey);
    // An item without a target does nothing; otherwise linkKey, filled in by WebItemTarget,
    // chooses between the two ways of opening.
    if (target.isEmpty()) return;
    if (linkKey) {
      basMenu::OpenLinkUrl(target);
    } else {
      basMenu::OpenUrl(target);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// ====================================================================== export, size

void frmMember::SaveFile(const QString& strFileName, int intSaveType) {
  racermember::WriteMember(strFileName, intSaveType, windowTitle(), *grdKaisai_, *grdMember_);
}

void frmMember::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  // At 1700 twips or less the list would have no height left, so it keeps its former geometry; a
  // height of 9000 gives it 7300.
  if (height > kGridBelow) grdMember_->setGeometry(Rect(120, kGridTop, 14040, height - kGridBelow));
}
