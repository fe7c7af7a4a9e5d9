#include "printing/basPrintStart.h"

#include <QApplication>

#include "common/basModule.h"
#include "printing/frmPrint.h"
#include "printing/frmPrintSelect.h"

namespace basPrint {

void SelectAndPrint(double datDate, qint16 intJyo, qint16 intRNumber) {
  try {
    frmPrintSelect dlg(QApplication::activeWindow());
    if (!dlg.SelectPrint(datDate, intJyo, intRNumber)) return;
    frmPrint prn(QApplication::activeWindow());
    prn.SelectPrinter = dlg.SelectPrinter();
    prn.PrintMode = dlg.PrintMode();
    prn.PrintDate = dlg.PrintDate();
    prn.PrintJyo = dlg.PrintJyo();
    for (int r = 1; r <= 12; ++r) prn.SetPrintRace(r, dlg.PrintRace(r));
    prn.PrintOut();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

}  // namespace basPrint
