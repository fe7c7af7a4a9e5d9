/*
 * Tests the reading and setting of a file's times on a real file in a temporary directory. Each
 * test starts from a new file whose access and write times are one known UTC instant, then
 * compares the results of the set and get calls with day serials or with what stat reports. Kind 2
 * is the write time, 1 the access time and 0 the creation time; the last argument of the read asks
 * for local time instead of UTC.
 */
#include "common/basFileTimeStamp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>

#include "platform/dayserial.h"

namespace {

double serial(int y, int mo, int d, int h, int mi, int s) {
  return vt::ToSerial(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// The file's times as the file system holds them.
struct Times {
  timespec access, write;
};

// Asks stat directly, so a setter and a getter that share the same error cannot hide it from the
// tests.
Times timesOf(const QString& path) {
  struct stat st {};
  stat(QFile::encodeName(path).constData(), &st);
  return {st.st_atim, st.st_mtim};
}

// Nanoseconds count too: a write time that lost only its .600 would show up as changed.
bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class FileTimeStampTest : public testing::Test {
 protected:
  void SetUp() override {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("R20240501.vtx");
    f.close();
    // Known times with milliseconds: 2024-01-02 03:04:05.600 UTC.
    const QDateTime known(QDate(2024, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    // The times are set only after the content is written and closed, since a later write would
    // move the write time to now.
    f.open(QIODevice::ReadWrite);
    f.setFileTime(known, QFileDevice::FileModificationTime);
    f.setFileTime(known, QFileDevice::FileAccessTime);
  }
  QTemporaryDir dir_;
  // Must stay below dir_, as members are initialised in order of declaration and this one calls
  // dir_.
  QString path_ = dir_.filePath(QStringLiteral("R20240501.vtd"));
};

TEST_F(FileTimeStampTest, TheWriteTimeRoundTripsAsUtcAndReadsInLocalTime) {
  const double when = serial(2024, 5, 1, 9, 30, 0);
  EXPECT_EQ(basFileTimeStamp::SetFileTimeStamp(path_, when, 2), when);
  // The digits of the serial are taken as UTC: 09:30 goes in and 09:30 UTC is stored.
  EXPECT_EQ(timesOf(path_).write.tv_sec,
            QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC).toSecsSinceEpoch());
  EXPECT_DOUBLE_EQ(basFileTimeStamp::GetFileTimeStamp(path_, 2, false), when);

  const QByteArray oldTz = qgetenv("TZ");
  // POSIX notation for a zone nine hours ahead of UTC, so the stored 09:30 reads as 18:30. TZ
  // belongs to the whole process, hence the restore right after the read.
  qputenv("TZ", "JST-9");
  tzset();
  const double local = basFileTimeStamp::GetFileTimeStamp(path_, 2, true);
  qputenv("TZ", oldTz);
  tzset();
  EXPECT_DOUBLE_EQ(local, serial(2024, 5, 1, 18, 30, 0));
}

TEST_F(FileTimeStampTest, MillisecondsAreDroppedOnReading) {
  // The file holds 05.600 seconds; rounding would give 06.
  EXPECT_DOUBLE_EQ(basFileTimeStamp::GetFileTimeStamp(path_, 2, false), serial(2024, 1, 2, 3, 4, 5));
  EXPECT_DOUBLE_EQ(basFileTimeStamp::GetFileTimeStamp(path_, 1, false), serial(2024, 1, 2, 3, 4, 5));
}

TEST_F(FileTimeStampTest, EachKindSetsOnlyItsOwnTime) {
  const Times before = timesOf(path_);
  const double when = serial(2023, 12, 31, 23, 59, 59);
  EXPECT_EQ(basFileTimeStamp::SetFileTimeStamp(path_, when, 1), when);
  EXPECT_DOUBLE_EQ(basFileTimeStamp::GetFileTimeStamp(path_, 1, false), when);
  EXPECT_TRUE(timesOf(path_).write == before.write);

  // Kind 3 names no time: nothing changes, and the call still succeeds.
  const Times now = timesOf(path_);
  EXPECT_EQ(basFileTimeStamp::SetFileTimeStamp(path_, serial(2000, 1, 1, 0, 0, 0), 3),
            serial(2000, 1, 1, 0, 0, 0));
  EXPECT_TRUE(timesOf(path_).access == now.access && timesOf(path_).write == now.write);
  EXPECT_EQ(basFileTimeStamp::GetFileTimeStamp(path_, 3, false), 0);

  // The creation time cannot be set here: nothing changes and the answer is 0.
  EXPECT_EQ(basFileTimeStamp::SetFileTimeStamp(path_, serial(2000, 1, 1, 0, 0, 0), 0), 0);
  EXPECT_TRUE(timesOf(path_).access == now.access && timesOf(path_).write == now.write);
}

TEST_F(FileTimeStampTest, AReadOnlyMissingOrOddFileGivesZeroAndStaysAsItWas) {
  const Times before = timesOf(path_);
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  for (int kind : {0, 1, 2}) {
    EXPECT_EQ(basFileTimeStamp::SetFileTimeStamp(path_, serial(2024, 5, 1, 9, 30, 0), kind), 0) << kind;
    EXPECT_EQ(basFileTimeStamp::GetFileTimeStamp(path_, kind, false), 0) << kind;
  }
  EXPECT_TRUE(timesOf(path_).write == before.write && timesOf(path_).access == before.access);

  // A missing file, a directory and an empty path.
  for (const QString& other : {dir_.filePath(QStringLiteral("none.vtd")), dir_.path(), QString()}) {
    EXPECT_EQ(basFileTimeStamp::SetFileTimeStamp(other, serial(2024, 5, 1, 9, 30, 0), 2), 0);
    EXPECT_EQ(basFileTimeStamp::GetFileTimeStamp(other, 2, false), 0);
  }
}

}  // namespace
