#include "app/helpfolder.h"

#include "common/installpaths.h"

using namespace Qt::StringLiterals;

namespace helpguide {

namespace {

QString g_folder;

}  // namespace

QString HelpFolder() {
  if (!g_folder.isEmpty()) return g_folder;
  return installpaths::SharedFolder() + u"/help"_s;
}

void SetHelpFolder(const QString& strFolder) { g_folder = strFolder; }

QString PagePath(const QString& strPage) { return HelpFolder() + u'/' + strPage; }

}  // namespace helpguide
