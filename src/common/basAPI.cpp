/*
 * Finds the folders the program works in and hands each back with a closing slash, so callers can
 * append a name directly. The user's folders and the data folder below them go through one helper
 * that creates what is missing, while the machine-wide folder is only named. The temporary folder
 * is looked up, made if absent and then checked for type, owner and mode before its path is
 * returned. Failures leave by an exception.
 */
#include "common/basAPI.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

#include "common/basFunction.h"
#include "platform/vberror.h"

namespace {

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

[[noreturn]] void pathError(const QString& path) { vt::RaisePathFileAccess(path); }

// mkpath also succeeds for a folder that is already there, so this may run on every call.
QString ensureFolder(const QString& path) {
  if (path.isEmpty() || !QDir().mkpath(path)) pathError(path);
  return withSlash(path);
}

}  // namespace

namespace basAPI {

QString GetLocalAppDataFolder() {
  return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString GetCommonAppDataFolder() {
  const QString dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
  QString first = dirs.section(u':', 0, 0);
  // Also reached when the variable starts with ":", because its first section is then empty.
  if (first.isEmpty()) first = QStringLiteral("/usr/local/share");
  return withSlash(first);
}

QString GetMyDocumentsFolder() {
  return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString GetTempFolder() {
  // Qt answers an empty path when $TMPDIR names no folder.
  const QString temp = QDir::tempPath();
  if (temp.isEmpty()) pathError(QString::fromLocal8Bit(qgetenv("TMPDIR")));
  const QString path = withSlash(temp) + QStringLiteral("Vantorel-%1").arg(geteuid());
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (lstat(name.constData(), &st) != 0) {
    // One level, private from the start: the system's temporary folder must
    // be there.
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST) pathError(path);
    // Fills st for the checks below, whether the folder was made here or by another process in
    // between.
    if (lstat(name.constData(), &st) != 0) pathError(path);
  }
  // lstat does not follow links, so a link to a folder fails S_ISDIR here.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    vt::Raise(vt::ErrFailure,
              QStringLiteral("作業フォルダー '") + path +
                  QStringLiteral("' は、ほかのユーザーのものか、ほかのユーザーが書き込めるため、"
                                 "使用できません。"));
  }
  // Mode 0755 leaves 055 under the mask and is cut down to 0700.
  if ((st.st_mode & 077) != 0 && chmod(name.constData(), 0700) != 0) pathError(path);
  return path + u'/';
}

}  // namespace basAPI

namespace basFunction {

QString GetDefaultDataFolder() {
  const QString path = basAPI::GetLocalAppDataFolder() + QStringLiteral("Vantorel/");
  ensureFolder(path);
  return path;
}

}  // namespace basFunction
