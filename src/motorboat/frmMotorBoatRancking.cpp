/*
 * Ranks the motors or boats of one venue by their results in a chosen period. The inputs form a
 * chain: a venue fills the list of use periods, a use period sets datUseStart_, datUseEnd_ and the
 * pickers, and a change of period or conditions empties the ranking until the run button fills it
 * again. The two ranking combos hold the sort state; a click on a column header only changes them,
 * and their signal does the sorting. The number search colours one row and is repeated after each
 * run or sort. A click on a number opens the data window for the same use period.
 */
#include "motorboat/frmMotorBoatRancking.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/imagelists.h"
#include "data/openingday.h"
#include "data/usekikan.h"
#include "motorboat/frmMotorBoatData.h"
#include "motorboat/mbrancking.h"
#include "motorboat/mbstatistics.h"
#include "motorboat/mbwindow.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "platform/vbconvert.h"

using namespace Qt::StringLiterals;
using mbwindow::Twips;

namespace {

constexpr int kInnerWidth = 14280;
constexpr int kInnerHeight = 7920;
// In twips like the other sizes; resizeEvent takes it off the window height to get the grid's.
constexpr int kAboveGrid = 3150;  // inner height less the ranking grid's
// OLE colours hold blue in the high byte: blue 66, green FF and red FF make a light yellow.
constexpr vt::OleColor kSearchColor = 0x66FFFF;

// One tag for each kind, so a motor and a boat ranking can be open side by side.
QString RanckingTag(qint16 intMotorBoat) {
  return intMotorBoat == 1 ? u"frmMotorRancking"_s : u"frmBoatRancking"_s;
}

}  // namespace

// LoadForm uses the maker only when no window has the tag yet; an open one just comes forward.
frmMotorBoatRancking& frmMotorBoatRancking::ShowForm(qint16 intMotorBoat) {
  frmMotorBoatRancking& f = ChildForm::LoadForm<frmMotorBoatRancking>(
      RanckingTag(intMotorBoat), [intMotorBoat] { return new frmMotorBoatRancking(intMotorBoat); });
  f.ShowChild();
  return f;
}

frmMotorBoatRancking* frmMotorBoatRancking::Find(qint16 intMotorBoat) {
  return dynamic_cast<frmMotorBoatRancking*>(ChildForm::FindByTag(RanckingTag(intMotorBoat)));
}

// Builds the controls, then fills the combos, then connects them, so that filling them does not
// start the handlers. The first venue and period are chosen at the end, when the grids they clear
// exist.
frmMotorBoatRancking::frmMotorBoatRancking(qint16 intMotorBoat)
    : ChildForm(u"frmMotorBoatRancking"_s, RanckingTag(intMotorBoat)), intMotorBoat_(intMotorBoat) {
  SetMaxButton(false);
  setFont(vt::DialogFont());
  setFixedWidth(vt::TwipsToPixels(kInnerWidth));
  setMinimumHeight(vt::TwipsToPixels(kAboveGrid));
  resize(vt::TwipsToPixels(kInnerWidth), vt::TwipsToPixels(kInnerHeight));
  setWindowTitle(intMotorBoat_ == 1 ? u"モーター成績順位"_s : u"ボート成績順位"_s);
  basMenu::SetSmallIcon(
      this, appimages::imlMenu().Icon(intMotorBoat_ == 1 ? u"MOTOR_RANCKING"_s : u"BOAT_RANCKING"_s));

  picCommandBar_ = mbwindow::CommandBar(this, kInnerWidth);
  cmdShukei_ = mbwindow::BarButton(picCommandBar_, u"cmdShukei"_s, u"集計実行"_s, 0);
  cmdJoken_ = mbwindow::BarButton(picCommandBar_, u"cmdJoken"_s, u"集計条件"_s, 1200);
  cmdClose_ = mbwindow::BarButton(picCommandBar_, u"cmdClose"_s, u"閉じる"_s, 2400);
  connect(cmdShukei_, &QPushButton::clicked, this, &frmMotorBoatRancking::cmdShukei_Click);
  connect(cmdJoken_, &QPushButton::clicked, this, &frmMotorBoatRancking::cmdJoken_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc =
      new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] { Unload(); });

  mbwindow::Label(this, u"lblJyo"_s, u"レース場"_s, Twips(280, 640, 770, 255));
  cboJyo_ = new QComboBox(this);
  cboJyo_->setObjectName(u"cboJyo"_s);
  cboJyo_->setGeometry(Twips(1050, 590, 1300, 345));

  fraKikan_ = new QGroupBox(u"集計期間"_s, this);
  fraKikan_->setObjectName(u"fraKikan"_s);
  fraKikan_->setGeometry(Twips(120, 1015, 3970, 1340));
  lstUseKikan_ = new QListWidget(fraKikan_);
  lstUseKikan_->setObjectName(u"lstUseKikan"_s);
  lstUseKikan_->setGeometry(Twips(190, 240, 1820, 960));
  dtpKikan1_ = mbwindow::DatePicker(fraKikan_, u"dtpKikan1"_s, Twips(2160, 290, 1620, 345));
  mbwindow::Label(fraKikan_, u"lblKikan"_s, u"↓"_s, Twips(2820, 635, 300, 225))
      ->setAlignment(Qt::AlignCenter);
  dtpKikan2_ = mbwindow::DatePicker(fraKikan_, u"dtpKikan2"_s, Twips(2160, 870, 1620, 345));
  vt::KeepBelowTitle(fraKikan_);

  grdJoken_ = new vt::FlexGrid(this);
  grdJoken_->setObjectName(u"grdJoken"_s);
  grdJoken_->setGeometry(Twips(4270, 1115, 9890, 1230));

  mbwindow::Label(this, u"lblRancking"_s, u"順位データ"_s, Twips(260, 2575, 945, 255));
  cboRanckingData_ = new QComboBox(this);
  cboRanckingData_->setObjectName(u"cboRanckingData"_s);
  cboRanckingData_->setGeometry(Twips(1200, 2515, 2000, 345));
  cboRanckingOrder_ = new QComboBox(this);
  cboRanckingOrder_->setObjectName(u"cboRanckingOrder"_s);
  cboRanckingOrder_->setGeometry(Twips(3200, 2515, 1000, 345));
  // The position is the code handed to the sort: 0 ascending, 1 descending.
  cboRanckingOrder_->addItems({u"昇順"_s, u"降順"_s});

  mbwindow::Label(this, u"lblSearch"_s, u"No.検索"_s, Twips(4600, 2590, 825, 255));
  txtSearch_ = mbwindow::NumberBox(this, u"Search"_s, Twips(5450, 2530, 1000, 330),
                                   Twips(6170, 2570, 255, 270), 1, 999);
  cmdSearch_ = new QPushButton(u"検索実行"_s, this);
  cmdSearch_->setObjectName(u"cmdSearch"_s);
  cmdSearch_->setAutoDefault(false);
  cmdSearch_->setGeometry(Twips(6570, 2515, 1300, 365));
  connect(cmdSearch_, &QPushButton::clicked, this, &frmMotorBoatRancking::cmdSearch_Click);
  // Enter in the box runs the search.
  connect(txtSearch_, &QLineEdit::returnPressed, this, &frmMotorBoatRancking::cmdSearch_Click);
  // Once the number is edited, the coloured row no longer answers to it and loses its colour.
  connect(txtSearch_, &QLineEdit::textChanged, this, [this] { ClearSearch(); });

  grdRancking_ = new vt::FlexGrid(this);
  grdRancking_->setObjectName(u"grdRancking"_s);
  grdRancking_->setGeometry(Twips(120, 3030, 14040, 5090));
  mbwindow::UseHandPointer(*grdRancking_);
  connect(grdRancking_, &vt::FlexGrid::MouseMove, this, [this] { grdRancking_MouseMove(); });
  connect(grdRancking_, &vt::FlexGrid::Click, this, &frmMotorBoatRancking::grdRancking_Click);

  InitJokenGrid();
  mbrancking::InitRanckingGrid(*grdRancking_, intMotorBoat_);
  // Venue j stands at index j - 1, which is why the code below adds 1 to the index to get the
  // venue.
  for (int j = 1; j <= 24; ++j) cboJyo_->addItem(basData::GetJyoName(j));
  cboRanckingData_->addItems(mbrancking::RanckingItems(intMotorBoat_));

  connect(cboJyo_, &QComboBox::currentIndexChanged, this, &frmMotorBoatRancking::cboJyo_Click);
  connect(lstUseKikan_, &QListWidget::currentRowChanged, this, &frmMotorBoatRancking::lstUseKikan_Click);
  for (QDateEdit* dtp : {dtpKikan1_, dtpKikan2_}) {
    connect(dtp, &QDateEdit::dateChanged, this, [this] { ClearGrid(); });
  }
  for (QComboBox* cbo : {cboRanckingData_, cboRanckingOrder_}) {
    connect(cbo, &QComboBox::currentIndexChanged, this, [this] {
      // Yield lets waiting events run, and the window may be closed in them; after a false no
      // member is used.
      if (Yield()) SortGrid();
    });
  }
  cboJyo_->setCurrentIndex(0);
  // The combo already stands at 0 once its first item is added, so setCurrentIndex gives no signal
  // and the handler has to be called directly. Its test against intLastJyo_ makes a second call
  // harmless.
  cboJyo_Click(0);
  // Item 8 belongs to grid column 9, and order 1 is descending. The grid holds only its header at
  // this point, so SortGrid returns without doing anything.
  cboRanckingData_->setCurrentIndex(8);
  cboRanckingOrder_->setCurrentIndex(1);
}

// Sets up just the header of the conditions table; the two columns, 1100 + 8700 = 9800, fit the
// grid's width of 9890.
void frmMotorBoatRancking::InitJokenGrid() {
  vt::FlexGrid& grd = *grdJoken_;
  grd.SetRedraw(false);
  grd.SetRows(1);
  grd.SetCols(2);
  grd.SetFixedRows(1);
  grd.SetFixedCols(0);
  grd.SetRowHeight(0, 300);
  grd.SetColWidth(0, 1100);
  grd.SetColWidth(1, 8700);
  grd.SetColAlignment(0, vt::flexAlignCenterCenter);
  grd.SetColAlignment(1, vt::flexAlignLeftCenter);
  grd.SetTextMatrix(0, 0, u"指定項目"_s);
  grd.SetTextMatrix(0, 1, u"集計条件"_s);
  grd.SetRedraw(true);
}

void frmMotorBoatRancking::ClearGrid() {
  // Keeps the header row only. The coloured row goes with the others, so the flag is dropped
  // without the work of ClearSearch.
  grdRancking_->SetRows(1);
  blnSearch_ = false;
}

// ---------------------------------------------------------------- inputs

void frmMotorBoatRancking::cboJyo_Click(int index) {
  // Ignores an empty selection and a venue already loaded, so a repeated call does not throw the
  // user back to the newest use period.
  if (index < 0 || index == intLastJyo_) return;
  try {
    {
      // The periods' own selection follows below, once the list is whole.
      const QSignalBlocker quiet(lstUseKikan_);
      basFunction::FillUseKikanList(*lstUseKikan_, static_cast<qint16>(index + 1), intMotorBoat_);
    }
    // Row 0 of the new list is another period than row 0 of the old one. Without this reset
    // lstUseKikan_Click would take it for the same and keep the old venue's dates.
    intLastUseKikan_ = -1;
    // Set only after the list was filled, so a venue whose list could not be read does not count
    // as loaded.
    intLastJyo_ = index;
    // The signal of setCurrentRow may or may not come, depending on the row the list stands at;
    // the direct call covers both cases, and intLastUseKikan_ stops a second run.
    lstUseKikan_->setCurrentRow(0);
    lstUseKikan_Click(0);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmMotorBoatRancking::lstUseKikan_Click(int index) {
  if (index < 0 || index == intLastUseKikan_) return;
  ClearGrid();
  datUseStart_ = lstUseKikan_->item(index)->data(Qt::UserRole).toDouble();
  // The list runs from the newest period down, so a period ends the day before the one above it
  // starts: with starts 45300 in row 0 and 45000 in row 1, row 1 covers 45000 to 45299. The newest
  // ends today, and the run button accepts days up to then even when the picker shows an earlier
  // end.
  datUseEnd_ = index == 0 ? vt::Today() : lstUseKikan_->item(index - 1)->data(Qt::UserRole).toDouble() - 1;
  mbwindow::SetPickerDate(*dtpKikan1_, datUseStart_);
  // The current period shows its races up to the newest day held.
  mbwindow::SetPickerDate(*dtpKikan2_,
                          index == 0 ? std::max(datUseStart_, openingday::ViewOpeningDay()) : datUseEnd_);
  intLastUseKikan_ = index;
}

// ---------------------------------------------------------------- aggregation

void frmMotorBoatRancking::cmdShukei_Click() {
  // Kept outside the try block so that the "no data" message comes after the busy cursor has gone.
  qint64 count = 0;
  try {
    vt::BusyCursor busy;
    // The checks throw before ClearGrid, so a rejected period leaves the ranking as it was.
    basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
    mbwindow::CheckKikan(*dtpKikan1_, *dtpKikan2_, datUseStart_, datUseEnd_,
                         u"指定された期間内に新"_s + mbdata::KindName(intMotorBoat_) +
                             u"へ変更されています。\r\n[期間] には、使用期間内の日付を指定してください。"_s);
    ClearGrid();
    // Paints the emptied grid now, so the old ranking is not left on the screen while the new one
    // is calculated.
    grdRancking_->repaint();
    const qint16 jyo = static_cast<qint16>(cboJyo_->currentIndex() + 1);
    // The picker dates limit the races counted, while the key in braces names the use period by
    // its start, which may be earlier than the first picker date.
    count = mbrancking::ShowPeriodRancking(
        *grdRancking_, intMotorBoat_, jyo, mbwindow::PickerDate(*dtpKikan1_),
        mbwindow::PickerDate(*dtpKikan2_), JokenRace, JokenData, {jyo, intMotorBoat_, datUseStart_},
        cboRanckingData_->currentIndex(), cboRanckingOrder_->currentIndex());
    // A number still in the search box is looked up in the new ranking. The result is ignored: not
    // finding it is no error here.
    SearchNumber();
  } catch (...) {
    mbwindow::ReportAndRefocus();
    return;
  }
  if (count == 0) frmMsgBox::ShowForm(u"該当するデータがありません。"_s, vbOKOnly + vbInformation);
}

void frmMotorBoatRancking::cmdJoken_Click() {
  // The text of both conditions is kept to see whether the dialog changed anything; if not, the
  // ranking stays valid and is not cleared.
  const QString before = JokenRace.SQL + JokenData.SQL;
  try {
    frmWhere::ShowForm(*this, 3);
  } catch (...) {
    basModule::ShowErrorMessage();
    return;
  }
  if (JokenRace.SQL + JokenData.SQL != before) ClearGrid();
}

void frmMotorBoatRancking::SortGrid() {
  // With only the header there is nothing to sort, as when the combos change before the first run.
  if (grdRancking_->Rows() <= 1) return;
  vt::BusyCursor busy;
  mbrancking::SortGrid(*grdRancking_, cboRanckingData_->currentIndex(), cboRanckingOrder_->currentIndex());
  // The row has moved, so it is searched again, coloured in its new place and scrolled into view.
  SearchNumber();
}

// ---------------------------------------------------------------- search

bool frmMotorBoatRancking::SearchNumber() {
  // Must come first: it takes the colour off an earlier find, also when the new search finds
  // nothing.
  ClearSearch();
  bool ok = false;
  // Only tests that the text is a number, so that CLng below is not given an empty box.
  txtSearch_->text().trimmed().toDouble(&ok);
  if (!ok) return false;
  const qint32 number = vt::CLng(txtSearch_->text().trimmed());
  {
    const QSignalBlocker quiet(txtSearch_);
    // Writes the number back in plain form, so "007" becomes "7". The signals are blocked because
    // this is no edit by the user.
    txtSearch_->setText(QString::number(number));
  }
  const int row = mbrancking::FindNumber(*grdRancking_, number);
  if (row < 1) return false;
  // Colours only the rank cell of the row and scrolls the row to the top.
  grdRancking_->Select(row, 0);
  grdRancking_->SetCellBackColor(kSearchColor);
  grdRancking_->SetTopRow(row);
  blnSearch_ = true;
  return true;
}

void frmMotorBoatRancking::ClearSearch() {
  if (!blnSearch_) return;
  if (grdRancking_->Rows() > 1) {
    // Clears the whole rank column because the row found is not remembered and a sort may have
    // moved it.
    grdRancking_->Select(1, 0, grdRancking_->Rows() - 1, 0);
    grdRancking_->SetCellBackColor(0);
    // The rank column selected to clear it is not left highlighted.
    grdRancking_->Select(1, 0);
  }
  blnSearch_ = false;
}

void frmMotorBoatRancking::cmdSearch_Click() {
  // Only a search the user asked for beeps; the repeats after a run or sort stay silent.
  if (!SearchNumber()) vt::Beep();
}

// ---------------------------------------------------------------- grid

void frmMotorBoatRancking::grdRancking_MouseMove() {
  // The cells of column 1 below the header are the links.
  mbwindow::SetLinkPointer(*grdRancking_, grdRancking_->MouseRow() >= 1 && grdRancking_->MouseCol() == 1);
}

void frmMotorBoatRancking::grdRancking_Click() {
  const int row = grdRancking_->MouseRow(), col = grdRancking_->MouseCol();
  // Column c sorts by combo item c - 1. With item 8 chosen, a click on column 9 turns the order
  // round, and a click on column 3 chooses item 2 and keeps the order. The rank column 0 does not
  // sort.
  if (row == 0 && col >= 1 && col < mbrancking::kCols) {
    if (col == cboRanckingData_->currentIndex() + 1) {
      cboRanckingOrder_->setCurrentIndex(cboRanckingOrder_->currentIndex() == 0 ? 1 : 0);
    } else {
      cboRanckingData_->setCurrentIndex(col - 1);
    }
    return;
  }
  // The custom pointer is set by grdRancking_MouseMove over links only, so it shows that the click
  // hit one.
  if (grdRancking_->MousePointer() != vt::flexCustom || row < 1) return;
  grdRancking_->SetMousePointer(vt::flexDefault);
  // The number travels with the row as its row data, so it is right in any sort order.
  const qint16 number = static_cast<qint16>(grdRancking_->RowData(row));
  frmMotorBoatData::GetInstance(intMotorBoat_)
      .ShowForm(static_cast<qint16>(cboJyo_->currentIndex() + 1), number, datUseStart_,
                mbwindow::PickerDate(*dtpKikan1_), mbwindow::PickerDate(*dtpKikan2_));
}

// ---------------------------------------------------------------- notices and export

void frmMotorBoatRancking::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                                        int intMark) {
  // The number is not compared here, as the grid holds many; a notice for another kind, venue or
  // use period must not reach it, since the same number exists there too.
  if (lngMBCode != intMotorBoat_ || intJyo != cboJyo_->currentIndex() + 1 || datChange != datUseStart_)
    return;
  mbrancking::UpdateMark(*grdRancking_, intNumber, intMark);
}

void frmMotorBoatRancking::SaveFile(const QString& strFileName, int intSaveType) {
  vt::TextFileWriter file(strFileName);
  // Type 1 writes the inputs and the table, type 2 the table alone as CSV; any other type writes
  // nothing.
  if (intSaveType == 1) {
    file.Print(u"【 "_s + windowTitle() + u" 】"_s);
    file.Print();
    file.Print(u"□ レース場 □"_s);
    file.Print(cboJyo_->currentText());
    file.Print();
    // The inputs printed belong to the rows below them, because a new venue, period or condition
    // empties the grid.
    basDataSave::WriteJokenHeader(file, mbwindow::PickerDate(*dtpKikan1_), mbwindow::PickerDate(*dtpKikan2_),
                                  *grdJoken_);
    file.Print();
    file.Print(u"□ 順位データ □"_s);
    file.Print(cboRanckingData_->currentText() + u"（"_s + cboRanckingOrder_->currentText() + u"）"_s);
    file.Print();
    file.Print(u"□ 集計結果 □"_s);
    std::vector<int> spaces(static_cast<size_t>(grdRancking_->Cols()), 1);
    spaces[0] = 0;
    basDataSave::WriteGridText(file, *grdRancking_, spaces);
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(file, *grdRancking_);
  }
  file.Close();
}

void frmMotorBoatRancking::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(event->size().height());
  // At 7920 twips the grid gets 7920 - 3150 = 4770; at 3150 or less it keeps its last height.
  if (height > kAboveGrid)
    grdRancking_->resize(grdRancking_->width(), vt::TwipsToPixels(height - kAboveGrid));
}
