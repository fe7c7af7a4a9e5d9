#include "platform/processors.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)

// Whether the processor reports which register states are in use (XGETBV
// with ECX = 1) and has the wide registers.
bool ReportsStatesInUse() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx") == 0) return false;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_count(0x0D, 1, &a, &b, &c, &d) == 0) return false;
  return (a & (1u << 2)) != 0;
}

// Whether the upper halves of the wide registers count as in use.
__attribute__((target("xsave"))) bool UpperHalvesInUse() {
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & (1u << 2)) != 0;
}

// Leaves a wide register holding something, as library code may (the
// compiler would clear the halves on leaving a function built for AVX).
void UseUpperHalves() {
  static const double values[4] = {1, 2, 3, 4};
  asm volatile("vmovupd %0, %%ymm8" : : "m"(values) : "xmm8");
}

TEST(ProcessorsTest, UpperVectorHalvesLeftInUseAreReleased) {
  if (!ReportsStatesInUse()) GTEST_SKIP() << "the processor does not report the registers in use";
  UseUpperHalves();
  ASSERT_TRUE(UpperHalvesInUse());
  vt::ClearUpperVectorState();
  EXPECT_FALSE(UpperHalvesInUse());
}

#endif

}  // namespace
