#include "platform/processors.h"

#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vt {

int ProcessorCount() {
  // The hardware's own count ignores the affinity.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The instruction exists only with AVX (the check includes the system's
// support for the wide registers).
bool HasAvx() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return has;
}

__attribute__((target("avx"))) void ZeroUpper() { _mm256_zeroupper(); }

}  // namespace

void ClearUpperVectorState() {
  if (HasAvx()) ZeroUpper();
}

#else

void ClearUpperVectorState() {}

#endif

void ShareAllocatorArenas() {
#if defined(__GLIBC__)
  static const bool once = [] {
    mallopt(M_ARENA_MAX, 2);
    return true;
  }();
  (void)once;
#endif
}

}  // namespace vt
