// vantorel-import [--db FILE] PATH...: the association's public files into
// a race database (see pubdata/importtool.h).

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "analysis/analyzekeep.h"
#include "data/racertotals.h"
#include "pubdata/importtool.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  QTextStream out(stdout);
  QTextStream err(stderr);
  // Ctrl+C stops a download as its dialog's stop button does: the summary
  // of what was stored is still printed.
  std::signal(SIGINT, [](int) { pubdata::RequestImportToolStop(); });
  // The imports keep the analyses' rows of the runs they totalled.
  racertotals::SetAfterTotals(analyze::KeepAnalysesAfterTotals);
  return pubdata::RunImportTool(args, out, err);
}
