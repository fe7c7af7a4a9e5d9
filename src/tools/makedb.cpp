// vantorel-makedb FOLDER: writes the two empty race databases that an
// installation ships, "DezaZavo.mdb" (the normal database, UserMode 1) and
// "DezaZavoSub.mdb" (the eve-edition database, UserMode 2), into FOLDER. A
// file that exists is left as it is.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "common/toolcommandline.h"
#include "data/raceschema.h"
#include "platform/vberror.h"

namespace {

const char kHelp[] =
    "usage: vantorel-makedb FOLDER\n"
    "Writes the two empty race databases, DezaZavo.mdb and DezaZavoSub.mdb (the\n"
    "eve edition's), into FOLDER; a file that exists is left as it is.\n"
    "  --version   prints the version\n"
    "  -h, --help  prints this help\n"
    "Exit status: 0 written; 1 FOLDER missing or a database not written; 2 a usage\n"
    "error.\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (const int end = toolcommandline::CheckSingleArgument(args, QStringLiteral("vantorel-makedb"),
                                                           QString::fromUtf8(kHelp));
      end >= 0) {
    return end;
  }
  const QDir folder(args[1]);
  if (!folder.exists()) {
    std::fprintf(stderr, "vantorel-makedb: %s: no such folder\n", qPrintable(args[1]));
    return 1;
  }
  const struct {
    const char* file;
    int mode;
  } databases[] = {{"DezaZavo.mdb", raceschema::kModeNormal}, {"DezaZavoSub.mdb", raceschema::kModeEve}};
  int rc = 0;
  for (const auto& d : databases) {
    const QString path = folder.filePath(QString::fromLatin1(d.file));
    if (QFileInfo::exists(path)) continue;
    try {
      raceschema::CreateRaceDatabase(path, d.mode);
    } catch (const vt::VbError& e) {
      std::fprintf(stderr, "vantorel-makedb: %s: %s\n", qPrintable(path), e.what());
      rc = 1;
    }
  }
  return rc;
}
