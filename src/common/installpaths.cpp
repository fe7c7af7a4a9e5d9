/*
 * Finds the shipped files from the program's own folder and gives a data folder without a database
 * its first ones. SharedFolder looks at the disk on each call and keeps nothing.
 */
#include "common/installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/atomicfile.h"

namespace installpaths {

QString SharedFolder() { return SharedFolder(QCoreApplication::applicationDirPath()); }

QString SharedFolder(const QString& strProgramFolder) {
  const QString installed = QDir::cleanPath(strProgramFolder + QStringLiteral("/../share/vantorel"));
  // A file of that name does not count, only a folder; otherwise the cleaned program folder is the
  // answer, whether it exists or not.
  if (QFileInfo(installed).isDir()) return installed;
  return QDir::cleanPath(strProgramFolder);
}

int CopyShippedDatabases(const QString& strShared, const QString& strDataFolder) {
  const QDir data(strDataFolder);
  // One database of whatever name is enough to copy nothing, hidden ones included, so a user's
  // renamed file counts too.
  if (!data.entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden).isEmpty()) return 0;
  int copied = 0;
  for (const char16_t* name : {kDatabaseNormal, kDatabaseEve}) {
    const QString from = QDir(strShared).filePath(QString::fromUtf16(name));
    // A database that is not shipped is skipped and not counted, so the result can be 0, 1 or 2.
    if (!QFileInfo(from).isFile()) continue;
    const QString to = data.filePath(QString::fromUtf16(name));
    // A new file of the user's (the installed one is the system's).
    vt::CopyFileAtomically(from, to);
    ++copied;
  }
  return copied;
}

}  // namespace installpaths
