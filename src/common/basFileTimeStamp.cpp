#include "common/basFileTimeStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <cmath>

#include "platform/dayserial.h"

namespace basFileTimeStamp {

namespace {

// The file opened for its times, closed on every path.
class TimesFile {
 public:
  explicit TimesFile(const QString& strFileName) {
    const QByteArray name = QFile::encodeName(strFileName);
    struct stat st {};
    // Only a regular file; a read-only one counts as failure, also where the
    // process could write it all the same.
    if (name.isEmpty() || stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & S_IWUSR) == 0) {
      return;
    }
    fd_ = open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  ~TimesFile() {
    if (fd_ >= 0) close(fd_);
  }
  TimesFile(const TimesFile&) = delete;
  TimesFile& operator=(const TimesFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// A date to seconds since 1970 UTC, to the nearest second; false when the
// date has no calendar form.
bool dateToSeconds(double datTime, qint64* secs) {
  const QDateTime local = vt::SerialToDateTime(datTime);
  if (!local.isValid()) return false;
  const QDateTime utc(local.date(), local.time(), Qt::UTC);
  if (!utc.isValid()) return false;
  const qint64 ms = utc.toMSecsSinceEpoch();
  *secs = static_cast<qint64>(std::floor((static_cast<double>(ms) + 500.0) / 1000.0));
  return true;
}

double secondsToDate(qint64 secs, bool blnLocal) {
  QDateTime dt = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
  if (blnLocal) dt = dt.toLocalTime();
  if (!dt.isValid()) return 0;
  return vt::ToSerial(dt);
}

}  // namespace

double SetFileTimeStamp(const QString& strFileName, double datTime, int intKind) {
  const TimesFile file(strFileName);
  if (!file.isOpen()) return 0;
  qint64 secs = 0;
  if (!dateToSeconds(datTime, &secs)) return 0;
  struct stat st {};
  if (fstat(file.fd(), &st) != 0) return 0;
  if (intKind == 0) return 0;                              // the creation time cannot be set here
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};  // access, write
  if (intKind == 1 || intKind == 2) times[intKind == 1 ? 0 : 1] = timespec{static_cast<time_t>(secs), 0};
  return futimens(file.fd(), times) == 0 ? datTime : 0;
}

double GetFileTimeStamp(const QString& strFileName, int intKind, bool blnLocal) {
  const TimesFile file(strFileName);
  if (!file.isOpen()) return 0;
  qint64 secs = 0;
  if (intKind == 0) {
    struct statx stx {};
    if (statx(file.fd(), "", AT_EMPTY_PATH, STATX_BTIME, &stx) != 0 || (stx.stx_mask & STATX_BTIME) == 0) {
      return 0;
    }
    secs = stx.stx_btime.tv_sec;
  } else if (intKind == 1 || intKind == 2) {
    struct stat st {};
    if (fstat(file.fd(), &st) != 0) return 0;
    secs = intKind == 1 ? st.st_atim.tv_sec : st.st_mtim.tv_sec;
  } else {
    return 0;
  }
  return secondsToDate(secs, blnLocal);
}

}  // namespace basFileTimeStamp
