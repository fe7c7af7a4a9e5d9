/*
 * Resolves test paths from the source folder compiled in as VT_TEST_SOURCEDIR.
 */
#include "support/testpaths.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

QString TestSourcePath(const QString& relative) {
  return QStringLiteral(VT_TEST_SOURCEDIR "/") + relative;
}

QString SharedPath(const QString& relative) {
  // The checkout is the tests' source folder's parent.
  QDir dir(QDir::cleanPath(TestSourcePath(QStringLiteral(".."))));
  const QString beside = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../shared/") + relative));
  // The first folder tried is the checkout's parent, the same place as beside; the search then
  // climbs until cdUp fails at the root.
  while (dir.cdUp()) {
    const QString path = dir.absoluteFilePath(QStringLiteral("shared/") + relative);
    if (QFileInfo::exists(path)) return QDir::cleanPath(path);
  }
  return beside;
}

}  // namespace testsupport
