/*
 * Runs the selection dialog and, once it is confirmed, copies its choices and the session's
 * predictor into a print form and starts the printout.
 */
#include "printing/basPrintStart.h"

#include <QApplication>

#include "common/basModule.h"
#include "prediction/session.h"
#include "printing/frmPrint.h"
#include "printing/frmPrintSelect.h"

namespace basPrint {

void SelectAndPrint(double datDate, qint16 intJyo, qint16 intRNumber,
                    const std::shared_ptr<const prediction::Session>& session) {
  try {
    frmPrintSelect dlg(QApplication::activeWindow());
    // A false result ends the call before the print form is built.
    if (!dlg.SelectPrint(datDate, intJyo, intRNumber, *session)) return;
    frmPrint prn(QApplication::activeWindow());
    prn.SelectPrinter = dlg.SelectPrinter();
    prn.PrintMode = dlg.PrintMode();
    prn.PrintDate = dlg.PrintDate();
    prn.PrintJyo = dlg.PrintJyo();
    prn.Predictor = session->PredictorOf();
    // Races are numbered from 1 on both forms.
    for (int r = 1; r <= 12; ++r) prn.SetPrintRace(r, dlg.PrintRace(r));
    prn.PrintOut();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

}  // namespace basPrint
