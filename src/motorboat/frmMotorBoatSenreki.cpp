/*
 * Shows the history of one motor or boat in a grid, with one window for each kind. The grid rows
 * and udtSenreki_ are filled together and cleared together, because pointer, tooltip and click
 * handling find a row's link by its position. ShowForm stores venue, number and use start as the
 * key, sets the period, then clears and loads. Changing a date empties the grid, and cmdView_Click
 * fills it again once the period has passed its checks.
 */
#include "motorboat/frmMotorBoatSenreki.h"

#include <QDateEdit>
#include <QLabel>
#include <QPointer>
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
#include "motorboat/mbmarkmemo.h"
#include "motorboat/mbstatistics.h"
#include "motorboat/mbwindow.h"
#include "platform/dateformats.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;
using mbwindow::Twips;

namespace {

constexpr int kClientHeight = 7890;
// The grid's top at 1110 plus a margin of 120 below it.
constexpr int kAboveGrid = 1230;  // client height less the grid's
// The grid's columns and its vertical scroll bar fill its width.
constexpr int kMotorGridWidth = 17920, kBoatGridWidth = 14670;

// The tag is what tells the two kinds apart, so GetInstance and Find must both build it here.
QString SenrekiTag(qint16 intMotorBoat) {
  return intMotorBoat == 1 ? u"frmMotorSenreki"_s : u"frmBoatSenreki"_s;
}

}  // namespace

frmMotorBoatSenreki& frmMotorBoatSenreki::GetInstance(qint16 intMotorBoat) {
  return ChildForm::LoadForm<frmMotorBoatSenreki>(
      SenrekiTag(intMotorBoat), [intMotorBoat] { return new frmMotorBoatSenreki(intMotorBoat); });
}

frmMotorBoatSenreki* frmMotorBoatSenreki::Find(qint16 intMotorBoat) {
  // The cast gives null both when no window has the tag and when the window found is of another
  // class.
  return dynamic_cast<frmMotorBoatSenreki*>(ChildForm::FindByTag(SenrekiTag(intMotorBoat)));
}

int frmMotorBoatSenreki::ClientWidth() const {
  // Adds a margin of 120 on each side of the grid: 17920 becomes 18160 for motors.
  return (intMotorBoat_ == 1 ? kMotorGridWidth : kBoatGridWidth) + 240;
}

frmMotorBoatSenreki::frmMotorBoatSenreki(qint16 intMotorBoat)
    : ChildForm(u"frmMotorBoatSenreki"_s, SenrekiTag(intMotorBoat)), intMotorBoat_(intMotorBoat) {
  SetMaxButton(false);
  setFont(vt::DialogFont());
  // The width is fixed, so resizeEvent only has to adapt the grid's height.
  setFixedWidth(vt::TwipsToPixels(ClientWidth()));
  setMinimumHeight(vt::TwipsToPixels(kAboveGrid));
  resize(vt::TwipsToPixels(ClientWidth()), vt::TwipsToPixels(kClientHeight));

  picCommandBar_ = mbwindow::CommandBar(this, ClientWidth());
  cmdMotorBoat_ = mbwindow::BarButton(picCommandBar_, u"cmdMotorBoat"_s, QString(), 0);
  cmdClose_ = mbwindow::BarButton(picCommandBar_, u"cmdClose"_s, u"閉じる"_s, 1200);
  connect(cmdMotorBoat_, &QPushButton::clicked, this, &frmMotorBoatSenreki::cmdMotorBoat_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc =
      new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  // Escape does the same as the button that brings the data window forward; it does not close this
  // window.
  connect(esc, &QShortcut::activated, this, &frmMotorBoatSenreki::cmdMotorBoat_Click);

  lblMotorBoat_ = mbwindow::Label(this, u"lblMotorBoat"_s, QString(), Twips(300, 590, 1050, 320), 12);
  lblJyo_ = mbwindow::Label(this, u"lblJyo"_s, QString(), Twips(1370, 590, 1000, 320), 12);
  lblNumber_ = mbwindow::Label(this, u"lblNumber"_s, QString(), Twips(2380, 590, 1090, 320), 12);
  for (QLabel* l : {lblMotorBoat_, lblJyo_, lblNumber_}) l->setAlignment(Qt::AlignCenter);
  mbwindow::ShowMark(*lblJyo_, *lblNumber_, 0);

  mbwindow::Label(this, u"lblKikan1"_s, u"表示期間"_s, Twips(4500, 640, 820, 255));
  dtpKikan1_ = mbwindow::DatePicker(this, u"dtpKikan1"_s, Twips(5320, 580, 1620, 345));
  mbwindow::Label(this, u"lblKikan2"_s, u"→"_s, Twips(6940, 660, 260, 255))->setAlignment(Qt::AlignCenter);
  dtpKikan2_ = mbwindow::DatePicker(this, u"dtpKikan2"_s, Twips(7200, 580, 1620, 345));
  for (QDateEdit* dtp : {dtpKikan1_, dtpKikan2_}) {
    // The rows belong to the period they were loaded for, so they go as soon as either date
    // changes.
    connect(dtp, &QDateEdit::dateChanged, this, [this] { ClearGrid(); });
  }
  cmdView_ = new QPushButton(u"表示実行"_s, this);
  cmdView_->setObjectName(u"cmdView"_s);
  cmdView_->setAutoDefault(false);
  cmdView_->setGeometry(Twips(8940, 580, 1300, 365));
  connect(cmdView_, &QPushButton::clicked, this, &frmMotorBoatSenreki::cmdView_Click);

  grdSenreki_ = new vt::FlexGrid(this);
  grdSenreki_->setObjectName(u"grdSenreki"_s);
  grdSenreki_->setGeometry(Twips(120, 1110, intMotorBoat_ == 1 ? kMotorGridWidth : kBoatGridWidth, 6980));
  mbsenreki::InitGrid(*grdSenreki_, intMotorBoat_);
  mbwindow::UseHandPointer(*grdSenreki_);
  connect(grdSenreki_, &vt::FlexGrid::MouseMove, this, [this] { grdSenreki_MouseMove(); });
  connect(grdSenreki_, &vt::FlexGrid::Click, this, &frmMotorBoatSenreki::grdSenreki_Click);

  SetCaption();
}

void frmMotorBoatSenreki::ShowForm(qint16 intJyo, qint16 intNumber, double datChange,
                                   const DataWindow& data) {
  // Stored before the early return, so that the button leads to the current data window even when
  // the motor or boat is unchanged.
  dataWindow_ = data.form;
  if (intJyo == intJyo_ && intNumber == intNumber_ && datChange == datChange_) return;
  // The window can be destroyed while this method is still running; the pointer then turns null,
  // which the catch block tests before using the object.
  const QPointer<frmMotorBoatSenreki> self(this);
  try {
    vt::BusyCursor busy;
    intJyo_ = intJyo;
    intNumber_ = intNumber;
    datChange_ = datChange;
    // Without a data window there is no period to take over, so the setting alone is not enough
    // and the use period is shown.
    if (basData::intMBHistory == 1 && data.form != nullptr) {
      mbwindow::SetPickerDate(*dtpKikan1_, data.kikanFrom);
      mbwindow::SetPickerDate(*dtpKikan2_, data.kikanTo);
    } else {
      mbwindow::SetPickerDate(*dtpKikan1_, datChange);
      mbwindow::SetPickerDate(
          *dtpKikan2_,
          mbdata::ShownKikanEnd(datChange, mbdata::UseKikanEnd(intJyo, intMotorBoat_, datChange)));
    }
    // On false the method ends without touching another member.
    if (!Yield()) return;
    // Needed although the pickers clear the grid too: a picker that already holds the new date
    // emits no dateChanged, and the old rows would remain.
    ClearGrid();
    SetCaption();
    LoadMark();
    ShowSenreki();
    ListWindow();
  } catch (...) {
    if (self.isNull()) return;
    basModule::ShowErrorMessage();
    // The key is already the new one. If the window stayed open after a failure, the next call for
    // the same motor or boat would return early and never load the rows.
    Unload();
  }
}

void frmMotorBoatSenreki::SetCaption() {
  const QString jyo = basData::GetJyoName(intJyo_);
  const QString number =
      vt::Format(static_cast<int>(intNumber_), u"0"_s + mbdata::NumberSuffix(intMotorBoat_));
  setWindowTitle((intMotorBoat_ == 1 ? u"モーター戦歴 : "_s : u"ボート戦歴 : "_s) + jyo + u" "_s + number);
  mbwindow::ShowKind(*lblMotorBoat_, intMotorBoat_);
  cmdMotorBoat_->setText(intMotorBoat_ == 1 ? u"モーター情報"_s : u"ボート情報"_s);
  // Until ShowForm gives a venue, intJyo_ is 0 and the label stays empty instead of showing number
  // 0.
  lblNumber_->setText(intJyo_ != 0 ? number : QString());
  lblJyo_->setText(jyo);
  basMenu::SetSmallIcon(
      this, appimages::imlMenu().Icon(intMotorBoat_ == 1 ? u"MOTOR_SENREKI"_s : u"BOAT_SENREKI"_s));
  update();
}

void frmMotorBoatSenreki::LoadMark() {
  // The mark belongs to a number within one use period, so the use start is part of its key.
  ShowMark(mbmarkmemo::ReadMark({intJyo_, intMotorBoat_, datChange_, intNumber_}));
}

void frmMotorBoatSenreki::ShowMark(int intMark) { mbwindow::ShowMark(*lblJyo_, *lblNumber_, intMark); }

void frmMotorBoatSenreki::ShowSenreki() {
  mbsenreki::ShowSenreki(*grdSenreki_, udtSenreki_, intMotorBoat_, intJyo_, intNumber_,
                         mbwindow::PickerDate(*dtpKikan1_), mbwindow::PickerDate(*dtpKikan2_));
}

void frmMotorBoatSenreki::ClearGrid() { mbsenreki::ClearGrid(*grdSenreki_, udtSenreki_); }

void frmMotorBoatSenreki::cmdMotorBoat_Click() {
  // The pointer turns null when the data window is destroyed, and the button then does nothing.
  if (dataWindow_ != nullptr) dataWindow_->ShowChild();
}

void frmMotorBoatSenreki::cmdView_Click() {
  try {
    vt::BusyCursor busy;
    // Both checks come before the clearing, so a period they reject by throwing leaves the grid as
    // it was. The second needs the end of the use period, which is looked up for the stored key.
    basFunction::CheckDateRange(*dtpKikan1_, *dtpKikan2_);
    const double datEnd = mbdata::UseKikanEnd(intJyo_, intMotorBoat_, datChange_);
    mbwindow::CheckKikan(*dtpKikan1_, *dtpKikan2_, datChange_, datEnd,
                         mbdata::KikanMessage(intMotorBoat_, u"表示期間"_s, datChange_, datEnd));
    ClearGrid();
    ShowSenreki();
  } catch (...) {
    mbwindow::ReportAndRefocus();
  }
}

void frmMotorBoatSenreki::grdSenreki_MouseMove() {
  const int row = grdSenreki_->MouseRow(), col = grdSenreki_->MouseCol();
  // Runs on every move, before the test for an unchanged cell, because grdSenreki_Click resets the
  // pointer and relies on it to recognise a link. Only the tooltip is limited to a change of cell.
  mbwindow::SetLinkPointer(*grdSenreki_, mbsenreki::IsLinkCell(udtSenreki_, row, col));
  if (row == lngMouseRow_ && col == lngMouseCol_) return;
  grdSenreki_->SetToolTipText(mbsenreki::ToolTip(*grdSenreki_, row, col));
  lngMouseRow_ = row;
  lngMouseCol_ = col;
}

void frmMotorBoatSenreki::grdSenreki_Click() {
  // The custom pointer is the sign that the last move was over a link cell; any other click is
  // ignored.
  if (grdSenreki_->MousePointer() != vt::flexCustom) return;
  grdSenreki_->SetMousePointer(vt::flexDefault);
  // Turns the grid row into a position in udtSenreki_. Heading rows give a negative index and are
  // rejected below.
  const int index = grdSenreki_->MouseRow() - mbsenreki::kFirstDataRow;
  if (index < 0 || index >= static_cast<int>(udtSenreki_.size())) return;
  // A copy, so it stays valid even if the list is cleared or refilled while another window opens.
  const mbsenreki::SenrekiLink link = udtSenreki_[static_cast<size_t>(index)];
  const int col = grdSenreki_->MouseCol();
  if (col == 2) {
    // With Shonichi 100 and SankaNichi 3 the last argument is 101; with SankaNichi 1 it is 99, the
    // day before Shonichi.
    ViewOpeners::OpenRacerData(link.SenshuID, basFunction::GetDataStartMonth(link.Shonichi),
                               link.Shonichi + link.SankaNichi - 2);
  } else if (col == 3 || col == 4) {
    ViewOpeners::OpenMember(link.RaceDate, intJyo_);
  } else if (col >= 5 && col <= 14) {
    ViewOpeners::OpenSeiseki(link.RaceID);
  }
}

void frmMotorBoatSenreki::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                                       int intMark) {
  // All four parts must match, since the same number at the same venue can occur again in another
  // use period with a mark of its own.
  if (lngMBCode == intMotorBoat_ && intJyo == intJyo_ && intNumber == intNumber_ && datChange == datChange_) {
    ShowMark(intMark);
  }
}

void frmMotorBoatSenreki::UpdateMarkRacer(int intSenshuID, int intMark) {
  mbsenreki::UpdateMarkRacer(*grdSenreki_, udtSenreki_, intSenshuID, intMark);
}

void frmMotorBoatSenreki::SaveFile(const QString& strFileName, int intSaveType) {
  vt::TextFileWriter file(strFileName);
  if (intSaveType == 1) {
    const QString& ymd = vt::kDayFormat;
    file.Print(u"【 "_s + windowTitle() + u" 】"_s);
    file.Print();
    file.Print(u"表示期間 : "_s + vt::FormatDate(mbwindow::PickerDate(*dtpKikan1_), ymd) + u" ～ "_s +
               vt::FormatDate(mbwindow::PickerDate(*dtpKikan2_), ymd));
    file.Print();
    std::vector<int> spaces(static_cast<size_t>(grdSenreki_->Cols()), 1);
    // Assumes that the grid has at least one column.
    spaces[0] = 0;
    basDataSave::WriteGridText(file, *grdSenreki_, spaces);
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(file, *grdSenreki_);
  }
  file.Close();
}

void frmMotorBoatSenreki::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(event->size().height());
  // At a window height of 7890 the grid gets 6660. At 1230 or less it keeps its previous size, as
  // the result would be zero or negative.
  if (height > kAboveGrid) grdSenreki_->resize(grdSenreki_->width(), vt::TwipsToPixels(height - kAboveGrid));
}
