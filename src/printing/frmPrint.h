#pragma once
// frmPrint: one printout chosen in the print selection (frmPrintSelect).
// PrintOut makes the chosen printer current, asks when its paper is not A4
// portrait, asks for the file name when the printer is the PDF entry, and
// runs the print sheet of PrintMode over the selected races in the small
// modal window "印刷実行中 . . ." ("n/N　(p%)" and its bar; "中止", Esc and
// the close box stop after the race being drawn). The document reaches the
// printer only when every race was drawn: a stop or a failure discards it.
// The printer that was current before is current again when PrintOut
// returns, whatever happened.
//
//   frmPrint prn(parent);
//   prn.SelectPrinter = dlg.SelectPrinter();
//   prn.PrintMode = dlg.PrintMode();
//   prn.PrintDate = dlg.PrintDate();
//   prn.PrintJyo = dlg.PrintJyo();
//   for (int r = 1; r <= 12; ++r) prn.SetPrintRace(r, dlg.PrintRace(r));
//   prn.PrintOut();

#include <QString>
#include <array>
#include <memory>

#include "platform/jobdialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
namespace prediction {
class Predictor;
}

class frmPrint : public vt::JobDialog {
  Q_OBJECT

 public:
  explicit frmPrint(QWidget* parent = nullptr);

  // The printout, set by the caller before PrintOut.
  QString SelectPrinter;  // device name of the printer to print on
  qint16 PrintMode = 0;   // 1 prediction list (one page), 2 race form (a page per race)
  double PrintDate = 0;   // the race day
  qint16 PrintJyo = 0;    // the venue
  // The races' predictor (the session's of the window that started it).
  std::shared_ptr<const prediction::Predictor> Predictor;
  bool PrintRace(int intRNumber) const;
  void SetPrintRace(int intRNumber, bool blnSelected);

  // The whole printout; returns when the run window has closed and the
  // printer has been switched back. A failure of the run is reported in
  // the run window; a failure before it (switching the printer, the file
  // dialog) is raised to the caller.
  void PrintOut();

 private:
  void RunJob() override;
  void StopRequested() override;
  void cmdStop_Click();
  void ShowPrintProgress(qint32 lngRaceID, int intCount, int intTotal);
  // Asks for the PDF file; false when the user cancelled.
  bool AskPdfFile();

  std::array<bool, 12> blnPrintRace_{};
  bool blnStop_ = false;
  QLabel* lblCurrent_ = nullptr;
  QProgressBar* prgProgress_ = nullptr;
  QLabel* lblPercent_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
};
