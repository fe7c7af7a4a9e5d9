// vantorel-import [--db FILE] PATH...: the association's public files into
// a race database (see pubdata/importtool.h).

#include <malloc.h>
#include <sys/mman.h>

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "analysis/analyzekeep.h"
#include "common/toolcommandline.h"
#include "data/racertotals.h"
#include "pubdata/importtool.h"

namespace {

// The heap that the import fills (the history kept, some tens of megabytes
// of it decoded, and the database's page cache) in huge pages where the
// system gives them on request: each page first touched costs a fault in
// the kernel, and a few dozen faults of 2 MiB cost a fraction of the
// thousands of 4 KiB ones (on a virtual machine, most of the daily
// update's system time). The heap is grown once to its room and the room
// marked; freed, it stays the heap's (the trim threshold below), and the
// pages not touched take no memory.
void AskHugeHeapPages() {
  constexpr size_t kRoom = size_t{128} << 20;
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  void* room = std::malloc(kRoom);
  if (room == nullptr) return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = (start + kRoom) & ~(kHuge - 1);
  // Advice only: where huge pages are not to be had, nothing changes.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(room);
}

}  // namespace

int main(int argc, char** argv) {
  // The import reads some hundred thousand rows of history into memory and
  // lets them go piece by piece: memory freed stays with the process for
  // the next piece instead of going back to the system and being faulted
  // in again page by page.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  AskHugeHeapPages();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (toolcommandline::AnswerVersionOrHelp(args, QStringLiteral("vantorel-import"),
                                           pubdata::ImportToolUsage(), out)) {
    return 0;
  }
  // Ctrl+C stops an import or a download as its dialog's stop button does:
  // the summary of what was stored is still printed.
  std::signal(SIGINT, [](int) { pubdata::RequestImportToolStop(); });
  // The imports keep the analyses' rows of the runs they totalled.
  racertotals::SetAfterTotals(analyze::KeepAnalysesAfterTotals);
  return pubdata::RunImportTool(args, out, err);
}
