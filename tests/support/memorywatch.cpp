/*
 * Reads the kernel's figures for this process and thread out of /proc. The memory getters share
 * one scan of the status file and differ in the label they ask for; a figure that can't be read
 * comes back as -1. The peak watch polls the anonymous figure from its own thread until it is
 * destroyed.
 */
#include "memorywatch.h"

#include <QFile>
#include <chrono>

namespace testsupport {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes; -1 when missing.
qint64 StatusValue(const QByteArray& name) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.startsWith(QByteArray(name + ':'))) continue;
    const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
    // "VmRSS:   1234 kB" is cut down to "1234 kB", whose first part gives 1234 * 1024 = 1263616.
    return parts.value(0).toLongLong() * 1024;
  }
  return -1;
}

}  // namespace

bool MemoryIsMeasurable() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

qint64 ResidentMemory() { return StatusValue("VmRSS"); }

void ResetPeakMemory() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

qint64 PeakMemory() { return StatusValue("VmHWM"); }

qint64 AnonymousMemory() { return StatusValue("RssAnon"); }

AnonymousPeakWatch::AnonymousPeakWatch() : peak_(AnonymousMemory()) {
  thread_ = std::thread([this] {
    while (!stop_.load()) {
      const qint64 now = AnonymousMemory();
      // No other thread stores here, so the load and the store need not be one step.
      if (now > peak_.load()) peak_.store(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
}

AnonymousPeakWatch::~AnonymousPeakWatch() {
  // The flag comes before the join, which would otherwise wait forever.
  stop_.store(true);
  thread_.join();
}

qint64 BytesReadByThisThread() {
  QFile f(QStringLiteral("/proc/thread-self/io"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  }
  return -1;
}

}  // namespace testsupport
