/*
 * Ranks racers by their results over a free period or in one term and shows them in a grid that
 * can be sorted and searched. The period list sets the date pickers, the conditions narrow the
 * racers, and cmdShukei_Click reads the rows, prints and sorts them. A change of period, date or
 * conditions empties the grid, so the rows on show belong to the settings on show. The two sort
 * combos are the single source of the sort order: header clicks only change them, and their
 * signals do the sorting. Each sort ends with a new search, because the rows have moved.
 */
#include "racer/frmRacerRancking.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/openingday.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "racer/racerdata.h"
#include "racer/racerform.h"
#include "racer/racerrancking.h"

namespace {

using namespace Qt::StringLiterals;
using racerform::Px;
using racerform::Rect;

constexpr int kClientWidth = 15360;
constexpr int kGridTop = 2535;
// This is kGridTop plus a margin of 120; the initial height of 8050 leaves the grid 8050 - 2655 =
// 5395.
constexpr int kGridBelow = 2655;  // the client height the grid leaves to the rest

}  // namespace

// ====================================================================== load

frmRacerRancking::frmRacerRancking() : ChildForm(u"frmRacerRancking"_s, u"frmRacerRancking"_s) {
  setWindowTitle(u"選手成績順位"_s);
  setFont(vt::DialogFont());
  BuildWindow();
  racerrancking::InitJokenGrid(*grdJoken_);
  racerrancking::InitGrid(*grdRancking_);
  ListShukeiKikan();
  // -1 means that no period has been applied yet. lstShukeiKikan_Click relies on it to fill in the
  // default dates when row 0 first becomes current.
  intKikanIndex_ = -1;
  lstShukeiKikan_->setCurrentRow(0);
  // 勝率, descending (nothing to sort yet).
  const QSignalBlocker data(cboRanckingData_), order(cboRanckingOrder_);
  cboRanckingData_->addItems(racerrancking::SortItems());
  // Combo index 9 stands for grid column 10, as SortGrid adds 1.
  cboRanckingData_->setCurrentIndex(9);
  cboRanckingOrder_->setCurrentIndex(1);
}

void frmRacerRancking::BuildWindow() {
  rbrRebar_ = racerform::CommandBar(
      this, {{u"cmdShukei"_s, u"集計実行"_s}, {u"cmdJoken"_s, u"集計条件"_s}, {u"cmdClose"_s, u"閉じる"_s}});
  auto* close = rbrRebar_->findChild<QPushButton*>(u"cmdClose"_s);
  connect(rbrRebar_->findChild<QPushButton*>(u"cmdShukei"_s), &QPushButton::clicked, this,
          &frmRacerRancking::cmdShukei_Click);
  connect(rbrRebar_->findChild<QPushButton*>(u"cmdJoken"_s), &QPushButton::clicked, this,
          &frmRacerRancking::cmdJoken_Click);
  connect(close, &QPushButton::clicked, this, [this] { Unload(); });
  racerform::EscPresses(this, close);

  auto* frame = new QGroupBox(u"集計期間"_s, this);
  frame->setObjectName(u"fraKikan"_s);
  frame->setGeometry(Rect(120, 510, 3700, 1340));
  lstShukeiKikan_ = new QListWidget(frame);
  lstShukeiKikan_->setObjectName(u"lstShukeiKikan"_s);
  lstShukeiKikan_->setGeometry(Rect(190, 240, 1550, 960));
  // The signal's row is dropped; the handler reads the current row itself.
  connect(lstShukeiKikan_, &QListWidget::currentRowChanged, this, [this] { lstShukeiKikan_Click(); });
  for (int i = 0; i < 2; ++i) {
    QDateEdit* d = racerform::DatePicker(frame, i + 1, Rect(1890, i == 0 ? 290 : 870, 1620, 345));
    // Another period: the ranking no longer holds.
    connect(d, &QDateEdit::dateChanged, this, [this] { ClearGrid(); });
    dtpKikan_[static_cast<size_t>(i)] = d;
  }
  auto* arrow = new QLabel(u"↓"_s, frame);
  arrow->setGeometry(Rect(1890, 635, 1620, 225));
  arrow->setAlignment(Qt::AlignCenter);
  vt::KeepBelowTitle(frame);

  grdJoken_ = new vt::FlexGrid(this);
  grdJoken_->setObjectName(u"grdJoken"_s);
  grdJoken_->setGeometry(Rect(4000, 620, 11240, 1230));

  auto* label = new QLabel(u"順位データ"_s, this);
  label->setObjectName(u"lblRancking"_s);
  label->setGeometry(Rect(260, 2080, 920, 240));
  cboRanckingData_ = new QComboBox(this);
  cboRanckingData_->setObjectName(u"cboRanckingData"_s);
  cboRanckingData_->setGeometry(Rect(1200, 2020, 2000, 345));
  cboRanckingOrder_ = new QComboBox(this);
  cboRanckingOrder_->setObjectName(u"cboRanckingOrder"_s);
  cboRanckingOrder_->setGeometry(Rect(3200, 2020, 1000, 345));
  // Filled before the connections below are made, so the first item becoming current does not
  // start a sort.
  cboRanckingOrder_->addItems({u"昇順"_s, u"降順"_s});
  connect(cboRanckingData_, &QComboBox::currentIndexChanged, this, &frmRacerRancking::cboRancking_Click);
  connect(cboRanckingOrder_, &QComboBox::currentIndexChanged, this, &frmRacerRancking::cboRancking_Click);

  // Who a rate ranks: the racers of enough starts.
  auto* minimum = new QLabel(
      u"率・平均の順位は出走%1回以上の選手（未満は順位なしで後に）"_s.arg(racerrancking::kMinStartsForRates), this);
  minimum->setObjectName(u"lblMinStarts"_s);
  minimum->setGeometry(Rect(8050, 2095, 7100, 240));

  auto* search = new QLabel(u"登番検索"_s, this);
  search->setObjectName(u"lblSearch"_s);
  search->setGeometry(Rect(4600, 2095, 800, 240));
  txtSearch_ = new QLineEdit(this);
  txtSearch_->setObjectName(u"txtSearch"_s);
  txtSearch_->setGeometry(Rect(5450, 2035, 710, 330));
  txtSearch_->setMaxLength(4);
  txtSearch_->installEventFilter(this);
  // Any change of the text takes the highlight away, as the marked row no longer answers what is
  // typed.
  connect(txtSearch_, &QLineEdit::textChanged, this, [this] { ClearSearch(); });
  // Enter in the box runs the search.
  connect(txtSearch_, &QLineEdit::returnPressed, this, &frmRacerRancking::cmdSearch_Click);
  updSearch_ = new vt::UpDown(this);
  updSearch_->setObjectName(u"updSearch"_s);
  updSearch_->setGeometry(Rect(6160, 2035, 290, 330));
  updSearch_->SetBuddy(txtSearch_);
  // Four digits at most, in line with the length limit of the box.
  updSearch_->SetRange(0, 9999);
  cmdSearch_ = new QPushButton(u"検索実行"_s, this);
  cmdSearch_->setObjectName(u"cmdSearch"_s);
  cmdSearch_->setGeometry(Rect(6570, 2020, 1300, 365));
  connect(cmdSearch_, &QPushButton::clicked, this, &frmRacerRancking::cmdSearch_Click);

  grdRancking_ = new vt::FlexGrid(this);
  grdRancking_->setObjectName(u"grdRancking"_s);
  grdRancking_->setGeometry(Rect(120, kGridTop, 15120, 8050 - kGridBelow));
  connect(grdRancking_, &vt::FlexGrid::MouseMove, this, [this] { grdRancking_MouseMove(); });
  connect(grdRancking_, &vt::FlexGrid::Click, this, &frmRacerRancking::grdRancking_Click);

  setFixedWidth(Px(kClientWidth));
  resize(Px(kClientWidth), Px(8050));
}

void frmRacerRancking::ListShukeiKikan() {
  racerform::FillKikanList(*lstShukeiKikan_, racerrancking::ListShukeiKikan(basData::RaceDatabase));
}

JokenOwner::Objects frmRacerRancking::JokenObjects() {
  // Hands out pointers to this window's own conditions, not copies; cmdJoken_Click therefore finds
  // the user's changes in the members after the dialog.
  return {.JokenSenshu = &JokenSenshu, .JokenRace = &JokenRace, .JokenData = &JokenData};
}

void frmRacerRancking::ShowForm() {
  frmRacerRancking& f =
      ChildForm::LoadForm<frmRacerRancking>(u"frmRacerRancking"_s, [] { return new frmRacerRancking; });
  f.SetMaxButton(false);
  f.ShowChild();
}

// ====================================================================== period and conditions

void frmRacerRancking::lstShukeiKikan_Click() {
  const int index = lstShukeiKikan_->currentRow();
  // Choosing the same period again keeps the ranking; a negative row means that the list has no
  // current item.
  if (index == intKikanIndex_ || index < 0) return;
  ClearGrid();
  // Row 0 is the free period; each later row is a term whose code is stored in the item's data.
  const bool term = index > 0;
  double from = 0, to = 0;
  bool setDates = false;
  if (term) {
    const int code = lstShukeiKikan_->item(index)->data(Qt::UserRole).toInt();
    from = racerdata::KiStartDate(code);
    to = racerdata::KiEndDate(code);
    // Going back from a term to row 0 does not come through here or the branch below: the term's
    // dates then stay in the pickers as a starting point and can be edited.
    setDates = true;
  } else if (intKikanIndex_ == -1) {
    to = openingday::ViewOpeningDay();
    // Six months ending on the opening day: for 15 July, six months back is 15 January, and adding
    // a day gives 16 January as the first day.
    from = vt::AddMonths(to, -6) + 1;
    setDates = true;
  }
  if (setDates) {
    for (int i = 0; i < 2; ++i) {
      // The grid was cleared above, so the pickers' own signals, which would clear it again for
      // each date, are held back.
      const QSignalBlocker block(dtpKikan_[static_cast<size_t>(i)]);
      dtpKikan_[static_cast<size_t>(i)]->setDate(vt::SerialToDate(i == 0 ? from : to));
    }
  }
  for (QDateEdit* d : dtpKikan_) d->setEnabled(!term);
  // Asked only on the way from the free period to a term, and only when race conditions are set.
  // All three sets of conditions are then dropped, not just the race ones.
  if (!JokenRace.SQL.isEmpty() && term && intKikanIndex_ == 0) {
    // A term has no races to narrow.
    frmMsgBox::ShowForm(
        u"集計条件の中に期別成績集計では指定できない\r\n項目が含まれているので、指定をクリアします。"_s,
        vbExclamation);
    grdJoken_->SetRows(1);
    JokenSenshu.Clear();
    JokenRace.Clear();
    JokenData.Clear();
  }
  // Set last, because the tests above need the index of the period being left.
  intKikanIndex_ = index;
}

void frmRacerRancking::cmdJoken_Click() {
  try {
    // The SQL text before and after the dialog shows whether anything changed; when it is the
    // same, the ranking stays on show.
    const QString old = JokenSenshu.SQL + JokenRace.SQL + JokenData.SQL;
    frmWhere::ShowForm(*this, KibetsuMode() ? 4 : 1);
    const QString now = JokenSenshu.SQL + JokenRace.SQL + JokenData.SQL;
    if (now.compare(old, Qt::CaseInsensitive) != 0) ClearGrid();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// ====================================================================== aggregation

void frmRacerRancking::cmdShukei_Click() {
  try {
    vt::BusyCursor busy;
    // Comes before ClearGrid, so a range that makes this check throw leaves the previous ranking
    // in place.
    basFunction::CheckDateRange(*dtpKikan_[0], *dtpKikan_[1]);
    ClearGrid();
    // Draws the empty grid at once; the reading that follows blocks the event loop, and the old
    // rows would stay visible until it ended.
    grdRancking_->repaint();
    const int n = ShukeiRancking();
    // The busy cursor's scope lasts to the end of the try, so the normal cursor is brought back by
    // hand before the message box.
    vt::RestoreCursor();
    if (n == 0) frmMsgBox::ShowForm(u"該当するデータがありません。"_s, vbInformation);
  } catch (...) {
    // Remembers the control that has the focus when the error is caught, since the message takes
    // the focus away. The guarded pointer covers a control destroyed while the message is open.
    QPointer<QWidget> active = QApplication::focusWidget();
    basModule::ShowErrorMessage();
    if (!active.isNull()) active->setFocus(Qt::OtherFocusReason);
  }
}

int frmRacerRancking::ShukeiRancking() {
  const bool term = KibetsuMode();
  // A term is read through one statement built from its code, without JokenRace; a free period is
  // read by its two dates and takes all three sets of conditions.
  const std::vector<racerrancking::RanckingRow> rows =
      term ? racerrancking::ReadRancking(
                 basData::RaceDatabase,
                 racerrancking::MakeKibetsuRanckingSQL(
                     lstShukeiKikan_->currentItem()->data(Qt::UserRole).toInt(), JokenSenshu, JokenData),
                 true)
           : racerrancking::ReadPeriodRancking(basData::RaceDatabase, vt::ToSerial(dtpKikan_[0]->date()),
                                               vt::ToSerial(dtpKikan_[1]->date()), JokenSenshu, JokenRace,
                                               JokenData);
  // Drawing is off until the rows are printed and sorted, so the unsorted order is never seen.
  grdRancking_->SetRedraw(false);
  racerrancking::PrintRancking(*grdRancking_, rows);
  SortGrid();
  grdRancking_->SetRedraw(true);
  // The number of racers read; on 0 the caller reports that there are no data.
  return static_cast<int>(rows.size());
}

void frmRacerRancking::ClearGrid() {
  racerrancking::ClearGrid(*grdRancking_);
  // The highlight goes with the rows, so ClearSearch has nothing left to undo.
  blnSearchHit_ = false;
}

// ====================================================================== sort and search

void frmRacerRancking::SortGrid() {
  // With only the header row there is nothing to sort, and the search is skipped as well.
  if (grdRancking_->Rows() <= 1) return;
  vt::BusyCursor busy;
  // The grid counts columns from 1 for the sort items and takes 1 for ascending and 2 for
  // descending: combo indices 9 and 1 become column 10, descending.
  racerrancking::SortGrid(*grdRancking_, cboRanckingData_->currentIndex() + 1,
                          cboRanckingOrder_->currentIndex() == 0 ? 1 : 2, racerrancking::kMinStartsForRates);
  SearchSenshu();
}

void frmRacerRancking::cboRancking_Click() {
  if (Yield()) SortGrid();
}

void frmRacerRancking::SearchSenshu() {
  ClearSearch();
  const std::optional<int> k = racerrancking::SearchNumber(txtSearch_->text());
  if (!k) return;
  // Writes the number back in plain form, so 0123 becomes 123 if it is read as that number. This
  // fires textChanged and with it ClearSearch, so it must come before the row is marked.
  txtSearch_->setText(QString::number(*k));
  const int row = racerrancking::FindSenshuRow(*grdRancking_, *k);
  if (row < 0) return;
  grdRancking_->Select(row, 0);
  // Colours the cell selected just above; the colour calls in this window work on the current
  // selection.
  grdRancking_->SetCellBackColor(racerrancking::kSearchColor);
  grdRancking_->SetTopRow(row);
  blnSearchHit_ = true;
}

void frmRacerRancking::ClearSearch() {
  if (!blnSearchHit_) return;
  if (grdRancking_->Rows() > 1) {
    // Resets column 0 in all data rows, not just one, because a sort may have moved the marked row
    // since the search. The mark colours in column 1 are not touched.
    grdRancking_->Select(1, 0, grdRancking_->Rows() - 1, 0);
    grdRancking_->SetCellBackColor(0);
    grdRancking_->Select(0, 0);
  }
  blnSearchHit_ = false;
}

void frmRacerRancking::cmdSearch_Click() {
  SearchSenshu();
  // Only a search asked for by the user beeps; the one repeated after a sort stays silent when it
  // finds nothing.
  if (!blnSearchHit_) vt::Beep();
}

bool frmRacerRancking::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch_ && event->type() == QEvent::FocusIn) {
    QPointer<QLineEdit> box = txtSearch_;
    // Selecting is put off until the current event is done, because the mouse press that gave the
    // focus would place the cursor and undo the selection. By then the box may be gone or have
    // lost the focus, so both are checked.
    QTimer::singleShot(0, this, [box] {
      if (!box.isNull() && box->hasFocus()) box->selectAll();
    });
  }
  return ChildForm::eventFilter(watched, event);
}

// ====================================================================== grid events

void frmRacerRancking::grdRancking_MouseMove() {
  const int row = grdRancking_->MouseRow(), col = grdRancking_->MouseCol();
  // Only column 1 of a data row that holds a registration number acts as a link. grdRancking_Click
  // reads the pointer set here to tell whether a link was hit.
  basFunction::SetLinkPointer(*grdRancking_, row >= 1 && col == 1 && grdRancking_->RowData(row) > 0 &&
                                                 ViewOpeners::IsAvailable(ViewOpeners::kRacerData));
}

void frmRacerRancking::grdRancking_Click() {
  const int row = grdRancking_->MouseRow(), col = grdRancking_->MouseCol();
  // Column 0 has no sort item, so its header does nothing here and falls through to the row test
  // below.
  if (row == 0 && col >= 1) {
    // A header sorts by its column; again, the other way.
    if (col == cboRanckingData_->currentIndex() + 1) {
      // Changing either combo starts the sort through its signal. With index 2 current, a click on
      // header 3 turns the order round; a click on header 5 sets index 4 and keeps the order.
      cboRanckingOrder_->setCurrentIndex(cboRanckingOrder_->currentIndex() == 0 ? 1 : 0);
    } else {
      cboRanckingData_->setCurrentIndex(col - 1);
    }
    return;
  }
  if (grdRancking_->MousePointer() != vt::flexCustom || row < 1) return;
  basFunction::SetLinkPointer(*grdRancking_, false);
  const int id = static_cast<int>(grdRancking_->RowData(row));
  const double from = vt::ToSerial(dtpKikan_[0]->date());
  if (KibetsuMode()) {
    // The first day alone tells the racer window that a term is meant; with both days it takes
    // them as a period.
    ViewOpeners::OpenRacerData(id, from);
  } else {
    ViewOpeners::OpenRacerData(id, from, vt::ToSerial(dtpKikan_[1]->date()));
  }
}

// ====================================================================== notices, export, size

void frmRacerRancking::UpdateMarkRacer(int intSenshuID, int intMark) {
  // Rows without a racer's name hold no number and are never found.
  if (intSenshuID <= 0) return;
  const int row = grdRancking_->FindRow(intSenshuID);
  // Covers both a racer who is not in the grid and a match on the header row.
  if (row < 1) return;
  // The name cell has to be selected first, as the colour goes to the selection.
  grdRancking_->Select(row, 1);
  grdRancking_->SetCellBackColor(basData::GetMarkColor(intMark));
}

void frmRacerRancking::SaveFile(const QString& strFileName, int intSaveType) {
  racerrancking::RanckingText t;
  t.strCaption = windowTitle();
  // The pickers hold the dates of the printed rows, since changing a date empties the grid.
  t.datFrom = vt::ToSerial(dtpKikan_[0]->date());
  t.datTo = vt::ToSerial(dtpKikan_[1]->date());
  t.strSortItem = cboRanckingData_->currentText();
  t.strSortOrder = cboRanckingOrder_->currentText();
  racerrancking::WriteRancking(strFileName, intSaveType, t, *grdJoken_, *grdRancking_);
}

void frmRacerRancking::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  // Smaller heights keep the last geometry, as the grid's height would otherwise be zero or
  // negative.
  if (height > kGridBelow) grdRancking_->setGeometry(Rect(120, kGridTop, 15120, height - kGridBelow));
}
