/*
 * Builds the paths of the user guide's pages from a folder set at run time or, while none is set,
 * from the shipped files.
 */
#include "app/helpfolder.h"

#include "common/installpaths.h"

using namespace Qt::StringLiterals;

namespace helpguide {

namespace {

QString g_helpFolder;

}  // namespace

QString HelpFolder() {
  if (!g_helpFolder.isEmpty()) return g_helpFolder;
  return installpaths::SharedFolder() + u"/help"_s;
}

void SetHelpFolder(const QString& strFolder) { g_helpFolder = strFolder; }

QString PagePath(const QString& strPage) { return HelpFolder() + u'/' + strPage; }

}  // namespace helpguide
