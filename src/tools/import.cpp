// vantorel-import [--db FILE] PATH...: the association's public files into
// a race database (see pubdata/importtool.h).

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "analysis/analyzekeep.h"
#include "common/toolcommandline.h"
#include "data/racertotals.h"
#include "pubdata/importtool.h"

int main(int argc, char** argv) {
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
  // The imports keep the analyses' rows of the runs they totalled.
  racertotals::SetAfterTotals(analyze::KeepAnalysesAfterTotals);
  return pubdata::RunImportTool(args, out, err);
}
