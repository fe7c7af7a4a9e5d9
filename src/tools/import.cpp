// vantorel-import [--db FILE] PATH...: the association's public files into
// a race database (see pubdata/importtool.h).

#include <malloc.h>

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "analysis/analyzekeep.h"
#include "common/toolcommandline.h"
#include "data/racertotals.h"
#include "pubdata/importtool.h"

int main(int argc, char** argv) {
  // The import reads some hundred thousand rows of history into memory and
  // lets them go piece by piece: memory freed stays with the process for
  // the next piece instead of going back to the system and being faulted
  // in again page by page.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (toolcommandline::AnswerVersionOrHelp(args, QStringLiteral("vantorel-import"),
                                           pubdata::ImportToolUsage(), out)) {
    return 0;
  }
  // Ctrl+C stops an import or a download as its dialog's stop button does:
  // the summary of what was stored is still printed.
  std::signal(SIGINT, [](int) { pubdata::RequestImportToolStop(); });
  // The imports keep the analyses' rows of the runs they totalled.
  racertotals::SetAfterTotals(analyze::KeepAnalysesAfterTotals);
  return pubdata::RunImportTool(args, out, err);
}
