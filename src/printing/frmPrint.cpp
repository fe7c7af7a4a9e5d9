/*
 * Carries out one printout, from choosing the printer to ending or discarding the document.
 * PrintOut prepares the printer and opens the modal window, where RunJob draws the selected races
 * through a PrintSheet and then closes the window with EndJob. The stop button and the drawing
 * loop share only blnStop_: the click sets it while RunJob lets events through, and the loop tests
 * it between races. The public fields and the race selection must be set before PrintOut.
 */
#include "printing/frmPrint.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "common/basAPI.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "printing/printsheets.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// Makes the first installed printer of that name current; with none, the
// current printer stays.
void SwitchPrinter(const QString& strDeviceName) {
  for (const vt::PrinterInfo& p : vt::InstalledPrinters()) {
    if (p.DeviceID == strDeviceName) {
      vt::Printer().SetCurrent(p);
      return;
    }
  }
}

// Puts the printer that was current back when PrintOut ends, however it ends.
class PrinterSwitchBack {
 public:
  PrinterSwitchBack() : strDeviceName_(vt::Printer().DeviceName()) {}
  ~PrinterSwitchBack() {
    if (vt::Printer().DeviceName() != strDeviceName_) SwitchPrinter(strDeviceName_);
  }
  // A copy would switch the printer a second time in its own destructor.
  PrinterSwitchBack(const PrinterSwitchBack&) = delete;
  PrinterSwitchBack& operator=(const PrinterSwitchBack&) = delete;

 private:
  QString strDeviceName_;
};

}  // namespace

frmPrint::frmPrint(QWidget* parent) : vt::JobDialog(parent) {
  setObjectName(u"frmPrint"_s);
  setWindowTitle(u"印刷実行中 . . ."_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(5355), Px(1650));

  auto* picture = new QLabel(this);
  picture->setObjectName(u"imgIcon"_s);
  picture->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));
  picture->setGeometry(Px(240), Px(430), Px(480), Px(480));

  lblCurrent_ = new QLabel(this);
  lblCurrent_->setObjectName(u"lblCurrent"_s);
  lblCurrent_->setTextFormat(Qt::PlainText);
  lblCurrent_->setGeometry(Px(980), Px(250), Px(4200), Px(255));
  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(u"prgProgress"_s);
  prgProgress_->setRange(0, 100);
  prgProgress_->setValue(0);
  // The percentage has a label of its own, so the bar shows no text.
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(960), Px(550), Px(4200), Px(255));
  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(u"lblPercent"_s);
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setGeometry(Px(980), Px(865), Px(2400), Px(255));

  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdStop_->setObjectName(u"cmdStop"_s);
  // Push buttons in a dialog are auto-default, so without this the Enter key could stop the
  // printout.
  cmdStop_->setAutoDefault(false);
  QFont stopFont = cmdStop_->font();
  stopFont.setPointSizeF(9.75);
  cmdStop_->setFont(stopFont);
  cmdStop_->setGeometry(Px(3610), Px(1100), Px(1350), Px(375));
  connect(cmdStop_, &QPushButton::clicked, this, &frmPrint::cmdStop_Click);
}

// Races count from 1 and the array from 0, so race 12 is element 11. A number outside 1 to 12 is
// raised as a subscript error, here and in SetPrintRace.
bool frmPrint::PrintRace(int intRNumber) const {
  if (intRNumber < 1 || intRNumber > 12) vt::RaiseSubscript();
  return blnPrintRace_[static_cast<size_t>(intRNumber - 1)];
}

void frmPrint::SetPrintRace(int intRNumber, bool blnSelected) {
  if (intRNumber < 1 || intRNumber > 12) vt::RaiseSubscript();
  blnPrintRace_[static_cast<size_t>(intRNumber - 1)] = blnSelected;
}

void frmPrint::PrintOut() {
  vt::BusyCursor busy;
  // Must stand before the switch below, as it notes the current printer when constructed. Its
  // destructor also covers the early returns and exceptions.
  PrinterSwitchBack back;
  vt::PrinterSurface& prn = vt::Printer();
  if (SelectPrinter != prn.DeviceName()) SwitchPrinter(SelectPrinter);

  // Tested after the switch, so the chosen printer's paper counts. Any answer other than Cancel
  // goes on with the paper as it is.
  if (prn.Orientation() != vt::vbPRORPortrait || prn.PaperSize() != vt::vbPRPSA4) {
    vt::RestoreCursor();
    const qint32 lngAnswer =
        frmMsgBox::ShowForm(u"印刷する用紙の設定が A4 サイズの縦方向に設定されていません。"_s + u"\r\n"_s +
                                u"プリンタの印刷設定を確認してください。このまま印刷を実行しますか？"_s,
                            vbOKCancel + vbInformation);
    vt::SetBusyCursor();
    if (lngAnswer == vbCancel) return;
  }
  // The file name is needed only when PrintMode has a sheet to draw. Cancelling here ends the
  // printout before the window opens.
  if (prn.IsPdf() && HasPrintSheet(PrintMode) && !AskPdfFile()) return;
  exec();
}

bool frmPrint::AskPdfFile() {
  vt::RestoreCursor();
  clsCommonDlg dlg;
  dlg.SetForm(parentWidget());
  dlg.SetDialogTitle(u"PDF ファイルに保存"_s);
  dlg.SetInitDir(basAPI::GetMyDocumentsFolder());
  dlg.SetFilename(PrintMode == 2 ? u"予想紙"_s : u"予想一覧"_s);
  dlg.SetFilter(u"PDF ファイル (*.pdf)|*.pdf"_s);
  dlg.SetFilterIndex(1);
  dlg.SetDefaultExt(u"pdf"_s);
  dlg.SetFlags(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
  dlg.SetCancelError(true);
  dlg.ShowSave();
  vt::SetBusyCursor();
  // An empty name counts as cancelled. Otherwise the name is set on the printer before drawing
  // starts.
  if (dlg.CancelButton() || dlg.Filename().isEmpty()) return false;
  vt::Printer().SetOutputFileName(dlg.Filename());
  return true;
}

void frmPrint::RunJob() {
  vt::DoEvents();
  blnStop_ = false;
  int intTotal = 0;
  // Progress is counted against the selected races, not against all twelve.
  for (bool b : blnPrintRace_) intTotal += b ? 1 : 0;

  vt::PrinterSurface& prn = vt::Printer();
  // Declared outside the try block so that End can still be called after a failure. A mode without
  // a sheet leaves it null, and the window just closes.
  std::unique_ptr<PrintSheet> sheet;
  try {
    sheet = MakePrintSheet(PrintMode);
    if (sheet) {
      // The predictor has to be in place before the first race, because clsPrintYoso dereferences
      // it while drawing.
      sheet->PredictBy(Predictor);
      sheet->Start(PrintDate, PrintJyo);
      int intCount = 0;
      for (int n = 1; n <= 12 && !blnStop_; ++n) {
        if (!blnPrintRace_[static_cast<size_t>(n - 1)]) continue;
        const qint32 lngRaceID = basFunction::MakeRaceID(PrintDate, PrintJyo, n);
        ShowPrintProgress(lngRaceID, ++intCount, intTotal);
        sheet->PrintRace(lngRaceID);
        // A click on the stop button gets handled here, after the race is complete, so no race is
        // broken off in the middle.
        vt::DoEvents();
        if (!blnStop_ && sheet->PagePerRace()) prn.NewPage();
      }
      if (blnStop_) {
        prn.KillDoc();
      } else {
        prn.EndDoc();
      }
    }
  } catch (...) {
    // No half document reaches the printer.
    prn.KillDoc();
    basModule::ShowErrorMessage();
  }
  if (sheet) {
    // Guarded separately, so an error while closing the sheet cannot keep EndJob from being
    // reached.
    try {
      sheet->End();
    } catch (...) {
      basModule::ShowErrorMessage();
    }
  }
  EndJob(QDialog::Accepted);
}

void frmPrint::ShowPrintProgress(qint32 lngRaceID, int intCount, int intTotal) {
  lblCurrent_->setText(basFunction::FormatRaceID(lngRaceID));
  // Paints the label at once; a normal update would wait until the race has been drawn and events
  // are handled again.
  lblCurrent_->repaint();
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, intCount, intTotal);
}

void frmPrint::cmdStop_Click() {
  blnStop_ = true;
  // The disabled button also marks the stop as taken: StopRequested tests it and ignores repeated
  // requests.
  cmdStop_->setEnabled(false);
}

void frmPrint::StopRequested() {
  if (cmdStop_->isEnabled()) cmdStop_Click();
}
