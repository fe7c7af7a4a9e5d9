#pragma once
// The resident memory of the test process, from /proc/self/status: for tests
// that show that a job on hostile input does not take the machine's memory.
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

}  // namespace testsupport
