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

// The bytes this thread has read from files so far (the kernel's count of
// its reads, /proc/thread-self/io); -1 where the system does not keep it.
qint64 BytesReadByThisThread();

}  // namespace testsupport
