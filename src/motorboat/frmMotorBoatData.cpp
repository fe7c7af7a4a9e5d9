/*
 * Shows one motor or boat at a time and lets the user mark it, note a memo and total its results.
 * ShowForm drives the rest: it stores a pending memo, changes key_, loads mark and memo, sets the
 * pickers and lets ShowShukei read the records, calculate and fill both grids. The period has no
 * field of its own and is read back from the pickers whenever it is needed. kaisaiLink_ runs
 * parallel to the rows of the per-meeting grid, so the two are filled and cleared together. Saving
 * writes the row first, then the backup file, then tells the other windows.
 */
#include "motorboat/frmMotorBoatData.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/globals.h"
#include "common/imagelists.h"
#include "common/viewopeners.h"
#include "data/markmemofile.h"
#include "motorboat/frmMotorBoatSelect.h"
#include "motorboat/mbgrids.h"
#include "motorboat/mbwindow.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;
using mbwindow::Twips;

namespace {

// Sizes and positions here are in twips and become pixels through TwipsToPixels or Twips.
constexpr int kInnerWidth = 14060;
constexpr int kInnerHeight = 8050;
constexpr int kAboveKaisai = 2970;  // inner height less the per-meeting grid's
constexpr int kMemoLength = 50;

// The tag is what keeps the two kinds apart: LoadForm and FindByTag both go by it, so each kind
// has its own window. A value other than 1 counts as boat.
QString DataTag(qint16 intMotorBoat) { return intMotorBoat == 1 ? u"frmMotorData"_s : u"frmBoatData"_s; }

}  // namespace

frmMotorBoatData& frmMotorBoatData::GetInstance(qint16 intMotorBoat) {
  return ChildForm::LoadForm<frmMotorBoatData>(DataTag(intMotorBoat),
                                               [intMotorBoat] { return new frmMotorBoatData(intMotorBoat); });
}

// The cast passes a null from FindByTag on, so callers have just one null case to test.
frmMotorBoatData* frmMotorBoatData::Find(qint16 intMotorBoat) {
  return dynamic_cast<frmMotorBoatData*>(ChildForm::FindByTag(DataTag(intMotorBoat)));
}

frmMotorBoatData::frmMotorBoatData(qint16 intMotorBoat)
    : ChildForm(u"frmMotorBoatData"_s, DataTag(intMotorBoat)), intMotorBoat_(intMotorBoat) {
  // The kind is set here once; ShowForm later changes only the venue, number and use start of the
  // key.
  key_.MBCode = intMotorBoat;
  SetMaxButton(false);
  setFont(vt::DialogFont());
  // The width is fixed and the height free, since resizeEvent gives extra height to the
  // per-meeting grid alone.
  setFixedWidth(vt::TwipsToPixels(kInnerWidth));
  setMinimumHeight(vt::TwipsToPixels(kAboveKaisai));
  resize(vt::TwipsToPixels(kInnerWidth), vt::TwipsToPixels(kInnerHeight));

  picCommandBar_ = mbwindow::CommandBar(this, kInnerWidth);
  cmdSelect_ = mbwindow::BarButton(picCommandBar_, u"cmdSelect"_s, QString(), 0);
  cmdSenreki_ = mbwindow::BarButton(picCommandBar_, u"cmdSenreki"_s, QString(), 1200);
  cmdMark_ = mbwindow::BarButton(picCommandBar_, u"cmdMark"_s, u"マーク設定"_s, 2400);
  cmdClose_ = mbwindow::BarButton(picCommandBar_, u"cmdClose"_s, u"閉じる"_s, 3600);
  connect(cmdSelect_, &QPushButton::clicked, this, &frmMotorBoatData::cmdSelect_Click);
  connect(cmdSenreki_, &QPushButton::clicked, this, &frmMotorBoatData::cmdSenreki_Click);
  connect(cmdMark_, &QPushButton::clicked, this, &frmMotorBoatData::cmdMark_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  // The shortcut works while the focus is in this window or one of its children, so Escape does
  // not close another open child window.
  auto* esc =
      new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] { Unload(); });

  lblMotorBoat_ = mbwindow::Label(this, u"lblMotorBoat"_s, QString(), Twips(300, 590, 1050, 320), 12);
  lblJyo_ = mbwindow::Label(this, u"lblJyo"_s, QString(), Twips(1370, 590, 1000, 320), 12);
  lblNumber_ = mbwindow::Label(this, u"lblNumber"_s, QString(), Twips(2380, 590, 1090, 320), 12);
  for (QLabel* l : {lblMotorBoat_, lblJyo_, lblNumber_}) l->setAlignment(Qt::AlignCenter);
  imgMark_ = mbwindow::Label(this, u"imgMark"_s, u"★"_s, Twips(3720, 630, 240, 240));
  imgMark_->setAlignment(Qt::AlignCenter);
  imgMark_->hide();
  mbwindow::ShowKind(*lblMotorBoat_, intMotorBoat_);
  mbwindow::ShowMark(*lblJyo_, *lblNumber_, 0);

  mbwindow::Label(this, u"lblKikan1"_s, u"集計期間"_s, Twips(4500, 640, 820, 255));
  dtpKikan1_ = mbwindow::DatePicker(this, u"dtpKikan1"_s, Twips(5320, 580, 1620, 345));
  mbwindow::Label(this, u"lblKikan2"_s, u"→"_s, Twips(6940, 660, 260, 255))->setAlignment(Qt::AlignCenter);
  dtpKikan2_ = mbwindow::DatePicker(this, u"dtpKikan2"_s, Twips(7200, 580, 1620, 345));
  // ClearGrid uses both grids, which are made further down, so no date may change between here and
  // their creation.
  for (QDateEdit* dtp : {dtpKikan1_, dtpKikan2_}) {
    // The statistics of the old period go until 集計実行 is pressed.
    connect(dtp, &QDateEdit::dateChanged, this, [this] { ClearGrid(); });
  }
  cmdShukei_ = new QPushButton(u"集計実行"_s, this);
  cmdShukei_->setObjectName(u"cmdShukei"_s);
  cmdShukei_->setAutoDefault(false);
  cmdShukei_->setGeometry(Twips(8940, 580, 1300, 365));
  connect(cmdShukei_, &QPushButton::clicked, this, &frmMotorBoatData::cmdShukei_Click);

  // A grid of one fixed cell, used as the caption of the memo box: it starts at 300 and is 1050
  // wide, so the box follows at 1350.
  grdMemo_ = new vt::FlexGrid(this);
  grdMemo_->setObjectName(u"grdMemo"_s);
  grdMemo_->setGeometry(Twips(300, 1110, 1050, 340));
  grdMemo_->SetRedraw(false);
  grdMemo_->SetRows(1);
  grdMemo_->SetCols(1);
  grdMemo_->SetFixedRows(1);
  grdMemo_->SetFixedCols(0);
  grdMemo_->SetColWidth(0, 1050);
  grdMemo_->SetColAlignment(0, vt::flexAlignCenterCenter);
  grdMemo_->SetTextMatrix(0, 0, u"メモ"_s);
  grdMemo_->SetScrollBars(vt::flexScrollBarNone);
  grdMemo_->SetRedraw(true);
  txtMemo_ = new QLineEdit(this);
  txtMemo_->setObjectName(u"txtMemo"_s);
  txtMemo_->setGeometry(Twips(1350, 1110, 8890, 330));
  mbwindow::SelectOnFocus(txtMemo_);
  connect(txtMemo_, &QLineEdit::textChanged, this, &frmMotorBoatData::txtMemo_Change);
  // The exception is caught inside the slot because Qt does not carry exceptions through a signal.
  connect(txtMemo_, &QLineEdit::returnPressed, this, [this] {
    try {
      SaveMemo();
    } catch (...) {
      FailAndClose();
    }
  });

  grdTotal_ = new vt::FlexGrid(this);
  grdTotal_->setObjectName(u"grdTotal"_s);
  grdTotal_->setGeometry(Twips(120, 1650, 12640, 990));
  mbgrids::InitTotalGrid(*grdTotal_);
  grdKaisai_ = new vt::FlexGrid(this);
  grdKaisai_->setObjectName(u"grdKaisai"_s);
  grdKaisai_->setGeometry(Twips(120, 2830, 13820, 5100));
  mbgrids::InitKaisaiGrid(*grdKaisai_);
  mbwindow::UseHandPointer(*grdKaisai_);
  connect(grdKaisai_, &vt::FlexGrid::MouseMove, this, [this] { grdKaisai_MouseMove(); });
  connect(grdKaisai_, &vt::FlexGrid::Click, this, &frmMotorBoatData::grdKaisai_Click);

  pmuPopupMark_ = new vt::PopupMenu(cmdMark_);
  basFunction::BuildMarkMenu(*pmuPopupMark_);
  connect(pmuPopupMark_, &vt::PopupMenu::Click, this, &frmMotorBoatData::pmuPopupMark_Click);

  SetCaption();
}

// ---------------------------------------------------------------- showing

void frmMotorBoatData::ShowForm(qint16 intJyo, qint16 intNumber, double datChange, double datKikanFrom,
                                double datKikanTo) {
  // ShowChild and Yield can let events run in which the window is closed and deleted. The pointer
  // turns null then, and the catch block touches no member.
  const QPointer<frmMotorBoatData> self(this);
  try {
    ShowChild();
    // When Yield returns false the method leaves without reading a member; blnFailed_ is tested
    // only after a true.
    if (!Yield() || blnFailed_) return;
    // For the motor or boat already shown, a period passed in is ignored and the history window is
    // left as it is.
    if (intJyo == key_.Jyo && intNumber == key_.Number && datChange == key_.UseStart) return;
    vt::BusyCursor busy;
    // This has to come before key_ changes: SaveMemo writes under key_, so the text would
    // otherwise go to the new motor or boat.
    if (key_.Jyo != 0 && mbmarkmemo::TrimMemo(txtMemo_->text()) != strMemo_) SaveMemo();
    key_.Jyo = intJyo;
    key_.Number = intNumber;
    key_.UseStart = datChange;
    datUseEnd_ = mbdata::UseKikanEnd(intJyo, intMotorBoat_, datChange);
    // The old links must go as soon as the key changes, because a click on a row joins its link
    // with key_.Jyo and would open the old meeting at the new venue.
    ClearGrid();
    SetCaption();
    LoadMarkMemo();
    if (!InitKikan(datKikanFrom, datKikanTo)) return;
    ListWindow();
  } catch (...) {
    if (!self.isNull()) FailAndClose();
    return;
  }
  // Runs outside the try block, so an exception from the history window goes to the caller and
  // does not close this window as failed.
  FollowSenreki();
}

// Called by the constructor too, while key_.Jyo is still 0; the number label then stays empty.
void frmMotorBoatData::SetCaption() {
  const QString jyo = basData::GetJyoName(key_.Jyo);
  const QString number =
      vt::Format(static_cast<int>(key_.Number), u"0"_s + mbdata::NumberSuffix(intMotorBoat_));
  setWindowTitle((intMotorBoat_ == 1 ? u"モーター情報 : "_s : u"ボート情報 : "_s) + jyo + u" "_s + number);
  mbwindow::ShowKind(*lblMotorBoat_, intMotorBoat_);
  cmdSelect_->setText(intMotorBoat_ == 1 ? u"モーター選択"_s : u"ボート選択"_s);
  cmdSenreki_->setText(intMotorBoat_ == 1 ? u"モーター戦歴"_s : u"ボート戦歴"_s);
  lblJyo_->setText(jyo);
  lblNumber_->setText(key_.Jyo != 0 ? number : QString());
  basMenu::SetSmallIcon(this,
                        appimages::imlMenu().Icon(intMotorBoat_ == 1 ? u"MOTOR_DATA"_s : u"BOAT_DATA"_s));
  update();
}

void frmMotorBoatData::LoadMarkMemo() {
  intMark_ = mbmarkmemo::ReadMark(key_);
  ShowMark(intMark_);
  txtMemo_->setText(mbmarkmemo::ReadMemo(key_));
  // Taken from the box and not from the database: setText runs txtMemo_Change at once, so a memo
  // it cut to 50 characters is compared in its cut form and does not look like an edit.
  strMemo_ = txtMemo_->text();
}

void frmMotorBoatData::ShowMark(int intMark) {
  imgMark_->setVisible(intMark != 0);
  mbwindow::ShowMark(*lblJyo_, *lblNumber_, intMark);
}

bool frmMotorBoatData::InitKikan(double datKikanFrom, double datKikanTo) {
  // The period shown ends at the newest day held (a database that ends
  // before today); the run button takes any day of the use period.
  const mbdata::Kikan k = mbdata::InitialKikan(
      key_.UseStart, mbdata::ShownKikanEnd(key_.UseStart, datUseEnd_), datKikanFrom, datKikanTo);
  // The pickers are set before ShowShukei, which reads its period from them. A false from Yield is
  // handed up so that ShowForm stops as well, without touching a member.
  mbwindow::SetPickerDate(*dtpKikan1_, k.From);
  mbwindow::SetPickerDate(*dtpKikan2_, k.To);
  if (!Yield()) return false;
  ShowShukei();
  return true;
}

void frmMotorBoatData::ShowShukei() {
  const auto records = mbdata::ReadMBSeiseki(intMotorBoat_, key_.Jyo, key_.Number, KikanFrom(), KikanTo());
  const mbdata::MBSeiseki s = mbdata::CalcMBSeiseki(records);
  mbgrids::ShowTotal(*grdTotal_, s);
  // Paints the total row at once, so it can be seen while the longer per-meeting grid is still
  // being filled.
  grdTotal_->repaint();
  mbgrids::ShowKaisai(*grdKaisai_, s, kaisaiLink_);
}

void frmMotorBoatData::ClearGrid() {
  kaisaiLink_.clear();
  mbgrids::ClearGrids(*grdTotal_, *grdKaisai_);
}

// Only acts on a history window that is already open; it never opens one.
void frmMotorBoatData::FollowSenreki() {
  frmMotorBoatSenreki* senreki = frmMotorBoatSenreki::Find(intMotorBoat_);
  if (senreki == nullptr) return;
  if (basData::blnChildMotorBoat) {
    senreki->ShowForm(key_.Jyo, key_.Number, key_.UseStart, AsDataWindow());
  } else {
    senreki->Unload();
  }
  // Events run here may close this window too, so no member is used afterwards, neither here nor
  // in ShowForm.
  vt::DoEvents();
}

// The two days are those in the pickers at the time of the call.
frmMotorBoatSenreki::DataWindow frmMotorBoatData::AsDataWindow() { return {this, KikanFrom(), KikanTo()}; }

// Works without a data window: the history window then gets an empty DataWindow instead of a
// period and a window to return to.
void frmMotorBoatData::ShowSenreki(qint16 intMotorBoat, qint16 intJyo, qint16 intNumber, double datChange) {
  frmMotorBoatData* data = Find(intMotorBoat);
  frmMotorBoatSenreki& senreki = frmMotorBoatSenreki::GetInstance(intMotorBoat);
  senreki.ShowChild();
  senreki.ShowForm(intJyo, intNumber, datChange,
                   data != nullptr ? data->AsDataWindow() : frmMotorBoatSenreki::DataWindow{});
}

double frmMotorBoatData::KikanFrom() const { return mbwindow::PickerDate(*dtpKikan1_); }
double frmMotorBoatData::KikanTo() const { return mbwindow::PickerDate(*dtpKikan2_); }

// ---------------------------------------------------------------- mark and memo

void frmMotorBoatData::cmdMark_Click() {
  const int mark = pmuPopupMark_->IndexOf(u"Mark"_s);
  // The thirteen marks follow the item "Mark" in order, so mark m is item mark + 1 + m. With
  // "Mark" at index 0, mark 3 is item 4. Only the current mark keeps its tick.
  for (int m = 0; m <= 12; ++m) pmuPopupMark_->SetChecked(mark + 1 + m, m == intMark_);
  pmuPopupMark_->Popup(mark, cmdMark_->mapToGlobal(QPoint(0, vt::TwipsToPixels(300))));
}

void frmMotorBoatData::pmuPopupMark_Click(int index) {
  // The reverse of the sum in cmdMark_Click: item 4 with "Mark" at 0 gives 4 - 0 - 1 = 3. "Mark"
  // itself gives -1 and is ignored, as is a pick before a motor or boat is shown.
  const int mark = index - pmuPopupMark_->IndexOf(u"Mark"_s) - 1;
  if (mark < 0 || mark > 12 || key_.Jyo == 0) return;
  try {
    // SaveMark writes the field, so it is set first. If the write fails the window closes, and the
    // unsaved value goes with it.
    intMark_ = mark;
    SaveMark();
  } catch (...) {
    FailAndClose();
  }
}

void frmMotorBoatData::SaveMark() {
  // A failure here leaves at once, with nothing shown or announced; only a failure of the backup
  // is held back.
  mbmarkmemo::WriteMark(key_, intMark_);
  // The row is stored: the display and the other windows follow it even
  // when the backup file cannot be written, which is reported after.
  const std::exception_ptr backupFailure = basModule::TrySaveMarkMemoFile();
  ShowMark(intMark_);
  repaint();
  mbmarkmemo::SendMarkNotices(key_, intMark_);
  if (backupFailure) std::rethrow_exception(backupFailure);
}

void frmMotorBoatData::SaveMemo() {
  const QString memo = mbmarkmemo::TrimMemo(txtMemo_->text());
  mbmarkmemo::WriteMemo(key_, memo);
  // Follows directly after the row is written, so the text no longer counts as a pending edit even
  // when the backup fails.
  strMemo_ = memo;
  const std::exception_ptr backupFailure = basModule::TrySaveMarkMemoFile();
  mbmarkmemo::SendMemoNotices(key_, memo);
  if (backupFailure) std::rethrow_exception(backupFailure);
}

// Cuts the memo to 50 characters however it got into the box. Pasting 53 leaves the first 50 with
// the cursor at the end. setText fires this handler again, but the nested call finds 50 characters
// and returns, so there is one beep.
void frmMotorBoatData::txtMemo_Change() {
  if (txtMemo_->text().size() <= kMemoLength) return;
  vt::Beep();
  txtMemo_->setText(txtMemo_->text().left(kMemoLength));
  txtMemo_->setCursorPosition(kMemoLength);
}

void frmMotorBoatData::FailAndClose() {
  // Raised before the message and Unload: Form_Unload then does not try to store the memo a second
  // time, and a ShowForm that comes in meanwhile returns early.
  blnFailed_ = true;
  basModule::ShowErrorMessage();
  Unload();
}

// ---------------------------------------------------------------- notices

void frmMotorBoatData::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                                    int intMark) {
  // All four parts have to match; the same number at the same venue in another use period is a
  // different motor or boat.
  if (lngMBCode != intMotorBoat_ || intJyo != key_.Jyo || intNumber != key_.Number ||
      datChange != key_.UseStart) {
    return;
  }
  intMark_ = intMark;
  ShowMark(intMark);
}

void frmMotorBoatData::UpdateMarkRacer(int intSenshuID, int intMark) {
  mbgrids::UpdateKaisaiRacerMark(*grdKaisai_, kaisaiLink_, intSenshuID, intMark);
}

void frmMotorBoatData::UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                                    const QString& strMemo) {
  if (lngMBCode != intMotorBoat_ || intJyo != key_.Jyo || intNumber != key_.Number ||
      datChange != key_.UseStart) {
    return;
  }
  // The notice wins over an edit still in the box. Both the stored text and the box are replaced,
  // so closing does not write the old edit back.
  strMemo_ = strMemo;
  txtMemo_->setText(strMemo);
}

// ---------------------------------------------------------------- commands

void frmMotorBoatData::cmdSelect_Click() {
  frmMotorBoatSelect dlg(ChildFormHost::Instance() != nullptr ? ChildFormHost::Instance()->MainWindow()
                                                              : this);
  dlg.MotorBoat = intMotorBoat_;
  if (dlg.ShowForm(key_.Jyo, key_.Number, key_.UseStart)) {
    // No period is passed, so both ends are 0 and InitKikan falls back on the initial one.
    ShowForm(dlg.Jyo(), dlg.Number(), dlg.UseStartDate());
  }
}

void frmMotorBoatData::cmdShukei_Click() {
  try {
    vt::BusyCursor busy;
    // Both checks report by throwing and come before ClearGrid, so a rejected period changes
    // nothing in the grids. Unlike a failure in ShowForm, a failure here leaves the window open
    // for another try.
    basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
    mbwindow::CheckKikan(*dtpKikan1_, *dtpKikan2_, key_.UseStart, datUseEnd_,
                         mbdata::KikanMessage(intMotorBoat_, u"集計期間"_s, key_.UseStart, datUseEnd_));
    ClearGrid();
    ShowShukei();
  } catch (...) {
    mbwindow::ReportAndRefocus();
  }
}

void frmMotorBoatData::cmdSenreki_Click() {
  try {
    // The period matters to the history window only with this setting, so only then can a wrong
    // one stop it from opening.
    if (basData::intMBHistory == 1) {
      basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
      mbwindow::CheckKikan(*dtpKikan1_, *dtpKikan2_, key_.UseStart, datUseEnd_,
                           mbdata::KikanMessage(intMotorBoat_, u"集計期間"_s, key_.UseStart, datUseEnd_));
    }
  } catch (...) {
    mbwindow::ReportAndRefocus();
    return;
  }
  ShowSenreki(intMotorBoat_, key_.Jyo, key_.Number, key_.UseStart);
}

void frmMotorBoatData::grdKaisai_MouseMove() {
  mbwindow::SetLinkPointer(
      *grdKaisai_, mbgrids::IsKaisaiLinkCell(kaisaiLink_, grdKaisai_->MouseRow(), grdKaisai_->MouseCol()));
}

void frmMotorBoatData::grdKaisai_Click() {
  // grdKaisai_MouseMove sets the custom pointer over link cells only, so the pointer tells whether
  // the click hit a link.
  if (grdKaisai_->MousePointer() != vt::flexCustom) return;
  grdKaisai_->SetMousePointer(vt::flexDefault);
  const int row = grdKaisai_->MouseRow();
  // Grid row 0 is the header, so row 1 belongs to kaisaiLink_[0]. The link is copied, which keeps
  // it valid if opening a window leads to the vector being refilled.
  if (row < 1 || row > static_cast<int>(kaisaiLink_.size())) return;
  const mbdata::KaisaiLink link = kaisaiLink_[static_cast<size_t>(row - 1)];
  if (grdKaisai_->MouseCol() == 2) {
    ViewOpeners::OpenMember(link.RaceDate, key_.Jyo);
  } else if (grdKaisai_->MouseCol() == 3) {
    // The period runs from the start month for the first day to Shonichi + SankaNichi - 2: a first
    // day of 45000 and a SankaNichi of 4 give 45002.
    ViewOpeners::OpenRacerData(link.SenshuID, basFunction::GetDataStartMonth(link.Shonichi),
                               link.Shonichi + link.SankaNichi - 2);
  }
}

// ---------------------------------------------------------------- export

void frmMotorBoatData::SaveFile(const QString& strFileName, int intSaveType) {
  (void)intSaveType;
  const QString& ymd = vt::kDayFormat;
  vt::TextFileWriter file(strFileName);
  file.Print(u"【 "_s + windowTitle() + u" 】"_s);
  file.Print();
  file.Print(u"集計期間 : "_s + vt::FormatDate(KikanFrom(), ymd) + u" ～ "_s +
             vt::FormatDate(KikanTo(), ymd));
  file.Print(u"マーク   : "_s + basData::GetMarkLetter(intMark_));
  // The text in the box as it stands, stored or not.
  file.Print(u"メモ     : "_s + txtMemo_->text());
  file.Print();
  file.Print(u"《 トータル成績 》"_s);
  // One entry for each grid column, sized from the grid so that it follows a change of columns.
  std::vector<int> spaces(static_cast<size_t>(grdTotal_->Cols()), 1);
  spaces[0] = 0;
  basDataSave::WriteGridText(file, *grdTotal_, spaces);
  file.Print();
  file.Print(u"《 開催別成績 》"_s);
  // assign sets every entry back to 1 for the other grid's column count before its first two are
  // zeroed.
  spaces.assign(static_cast<size_t>(grdKaisai_->Cols()), 1);
  spaces[0] = 0;
  spaces[1] = 0;
  basDataSave::WriteGridText(file, *grdKaisai_, spaces);
  file.Close();
}

// ---------------------------------------------------------------- window

void frmMotorBoatData::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(event->size().height());
  // At 8050 twips the grid gets 8050 - 2970 = 5080. At 2970 or less it keeps its last height, so
  // it never gets a zero or negative one.
  if (height > kAboveKaisai) {
    grdKaisai_->resize(grdKaisai_->width(), vt::TwipsToPixels(height - kAboveKaisai));
  }
}

void frmMotorBoatData::Form_Unload() {
  // A failure to store the memo is only reported here: the window is already closing, so
  // FailAndClose would be out of place.
  if (!blnFailed_ && key_.Jyo != 0 && mbmarkmemo::TrimMemo(txtMemo_->text()) != strMemo_) {
    try {
      SaveMemo();
    } catch (...) {
      basModule::ShowErrorMessage();
    }
  }
  // The history of this kind lives only as long as its data window.
  if (frmMotorBoatSenreki* senreki = frmMotorBoatSenreki::Find(intMotorBoat_)) {
    senreki->Unload();
    vt::DoEvents();
  }
}
