/*
 * Keeps one table for the whole program, from print mode to a factory, and has MakePrintSheet
 * build a new sheet from it on request. SetPrintSheet changes what later calls find.
 */
#include "printing/printsheets.h"

#include <map>

#include "printing/clsPrintSinbun.h"
#include "printing/clsPrintYoso.h"

namespace {

// The sheet of each print mode: 1 the prediction list; 2 the race form.
std::map<qint16, PrintSheetFactory>& Sheets() {
  // Built on the first call, so a registration made before main still finds the defaults present.
  static std::map<qint16, PrintSheetFactory> sheets = {
      {1, [] { return std::make_unique<clsPrintYoso>(); }},
      {2, [] { return std::make_unique<clsPrintSinbun>(); }},
  };
  return sheets;
}

}  // namespace

void SetPrintSheet(qint16 intPrintMode, PrintSheetFactory factory) {
  if (factory) {
    Sheets()[intPrintMode] = std::move(factory);
  } else {
    Sheets().erase(intPrintMode);
  }
}

std::unique_ptr<PrintSheet> MakePrintSheet(qint16 intPrintMode) {
  const auto it = Sheets().find(intPrintMode);
  if (it == Sheets().end()) return nullptr;
  return it->second();
}

bool HasPrintSheet(qint16 intPrintMode) { return Sheets().contains(intPrintMode); }
