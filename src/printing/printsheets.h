#pragma once
// The print sheet of each print mode (PrintSheet.h): 1 the prediction list
// (clsPrintYoso), 2 the race form (clsPrintSinbun). The print run makes its
// sheet here; a test may put another in a mode's place.

#include <QtGlobal>
#include <functional>
#include <memory>

#include "printing/PrintSheet.h"

using PrintSheetFactory = std::function<std::unique_ptr<PrintSheet>()>;

// Registers (or, with an empty function, removes) the sheet of a print mode.
void SetPrintSheet(qint16 intPrintMode, PrintSheetFactory factory);
// A new sheet of the print mode; null when the mode has none.
std::unique_ptr<PrintSheet> MakePrintSheet(qint16 intPrintMode);
bool HasPrintSheet(qint16 intPrintMode);
