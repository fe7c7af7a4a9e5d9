/*
 * Counts writes to one file from the inotify events of its folder. The constructor starts the
 * watch, the kernel queues events from then on, and Count drains the queue and adds to a running
 * total.
 */
#include "support/filewrites.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace testsupport {

FileWrites::FileWrites(const QString& path) : name_(QFileInfo(path).fileName()) {
  // Non-blocking, so that Count ends when the queue is empty.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) qFatal("inotify_init1 failed");
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  // The folder is watched because a rename puts a different file under the name, and the file may
  // not exist yet.
  if (inotify_add_watch(fd_, folder.constData(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE) < 0) {
    qFatal("inotify_add_watch failed on %s", folder.constData());
  }
}

FileWrites::~FileWrites() {
  if (fd_ >= 0) close(fd_);
}

int FileWrites::Count() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more reported
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len > 0 && QFile::decodeName(e->name) == name_) {
        // A file made and written under its own name is one write.
        if (e->mask & IN_CLOSE_WRITE) {
          // Create then close counts 1; a second close without a create makes it 2. created_ is a
          // member, so a pair split between two calls still counts once.
          if (!created_) ++count_;
          created_ = false;
        } else {
          ++count_;
          created_ = (e->mask & IN_CREATE) != 0;
        }
      }
      // Records vary in length: the name's len bytes follow the fixed part.
      at += static_cast<ssize_t>(sizeof(inotify_event)) + e->len;
    }
  }
  return count_;
}

}  // namespace testsupport
