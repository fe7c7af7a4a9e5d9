// Writing a file whole when the disk runs out of room midway: the system
// takes part of the bytes and keeps no error for them, so the cause the
// user reads must still say what happened. The room is cut by the limit on
// a file's size (RLIMIT_FSIZE), which cuts a write short as a full disk
// does.

#include "platform/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "platform/vberror.h"

namespace {

// The limit on the size of the files this process writes, for the time it
// lives; the signal that goes with it is ignored so that the write fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit cut = previous_;
    cut.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &cut) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool IsSet() const { return set_; }

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
  bool set_ = false;
};

TEST(WriteFileAtomically, AWriteCutShortSaysTheDiskIsFullAndKeepsTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("kept.bin"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the file before");
  }
  QString text;
  {
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.IsSet());
    try {
      vt::WriteFileAtomically(path, QByteArray(200 * 1024, 'x'));
    } catch (const vt::VbError& e) {
      text = e.Description();
    }
  }
  EXPECT_TRUE(text.contains(QStringLiteral("ディスクに空き領域がありません。"))) << text.toStdString();
  EXPECT_TRUE(text.contains(path)) << text.toStdString();
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("the file before"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
