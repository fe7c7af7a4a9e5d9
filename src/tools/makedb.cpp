// vantorel-makedb FOLDER: writes the two empty race databases that an
// installation ships, "DezaZavo.mdb" (the normal database, UserMode 1) and
// "DezaZavoSub.mdb" (the eve-edition database, UserMode 2), into FOLDER. A
// file that exists is left as it is.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "data/raceschema.h"
#include "platform/vberror.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vantorel-makedb FOLDER\n");
    return 2;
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
