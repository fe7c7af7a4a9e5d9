/*
 * Makes each subfolder only when it is missing; the first failure raises at once, so a subfolder
 * made before it stays and the next call skips it.
 */
#include "app/datafolders.h"

#include <QDir>
#include <QFileInfo>

#include "platform/vberror.h"

namespace basModule {

void MakeDataFolders(const QString& strFolder) {
  for (const QString& sub : {QStringLiteral("Download/"), QStringLiteral("Image/")}) {
    const QString path = strFolder + sub;
    if (QFileInfo(path).isDir()) continue;
    if (!QFileInfo(strFolder).isDir()) {
      vt::Raise(vt::ErrPathNotFound, QStringLiteral("パスが見つかりません。\r\n'") + path + u'\'');
    }
    if (!QDir().mkdir(path)) {
      vt::RaisePathFileAccess(path);
    }
  }
}

}  // namespace basModule
