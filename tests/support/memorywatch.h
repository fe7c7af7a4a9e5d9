#pragma once
// The resident memory of the test process, from /proc/self/status, and the
// bytes its thread read: for tests that show that a job on hostile input
// does not take the machine's memory, nor read what it need not.
//
//   const qint64 before = testsupport::ResidentMemory();
//   testsupport::ResetPeakMemory();
//   ... the job ...
//   EXPECT_LT(testsupport::PeakMemory() - before, 100 * 1024 * 1024);

#include <QtGlobal>
#include <atomic>
#include <thread>

namespace testsupport {

// Whether the figures below show what the code under test holds: not under
// AddressSanitizer, which keeps freed memory aside for a while.
bool MemoryIsMeasurable();
// Bytes resident now (VmRSS).
qint64 ResidentMemory();
// Lowers the peak (VmHWM) to what is resident now.
void ResetPeakMemory();
// The most bytes resident since the last reset (VmHWM).
qint64 PeakMemory();

// The anonymous memory resident now (RssAnon): what the process holds of
// its own, without the pages of files it maps (a database read through a
// map), which count in VmRSS once touched but which the kernel takes back
// as it needs them.
qint64 AnonymousMemory();

// The most anonymous memory resident while it lives: a thread of its own
// reads it every 2 ms (a spike shorter than that can be missed).
class AnonymousPeakWatch {
 public:
  AnonymousPeakWatch();
  ~AnonymousPeakWatch();
  AnonymousPeakWatch(const AnonymousPeakWatch&) = delete;
  AnonymousPeakWatch& operator=(const AnonymousPeakWatch&) = delete;
  // The most seen so far, in bytes.
  qint64 Peak() const { return peak_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<qint64> peak_{0};
  std::thread thread_;
};

// The bytes this thread has read from files so far (the kernel's count of
// its reads, /proc/thread-self/io); -1 where the system does not keep it.
qint64 BytesReadByThisThread();

}  // namespace testsupport
