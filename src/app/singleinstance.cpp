/*
 * Takes a non-blocking exclusive flock on a per-user file, whose folder is made first because
 * O_CREAT creates only the file.
 */
#include "app/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

namespace basModule {

QString InstanceLockPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Vantorel/instance.lock");
}

bool AcquireInstanceLock() {
  const QString path = InstanceLockPath();
  QDir().mkpath(path.section(u'/', 0, -2));
  // Without O_CLOEXEC a started child program would inherit the descriptor and keep the lock after
  // this process ends.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may overwrite errno.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  // The descriptor stays open, and the lock held, until the process ends.
  return true;
}

}  // namespace basModule
