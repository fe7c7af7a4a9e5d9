#include "prediction/fitgram.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace basYosoLearn::fitgram {

#if defined(__x86_64__)

bool KernelRuns() {
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  }();
  return runs;
}

// A tile of six rows of c by sixteen columns at a time, its twelve sums of
// eight in registers over every row of A: per row of A two loads of the
// columns, six broadcasts of the rows' entries and twelve multiply-adds.
// Only the tiles that reach the lower triangle are made.
__attribute__((target("avx2,fma"))) void LowerGram(const float* a, int m, int lda, int p, float* c, int ldc) {
  for (int i0 = 0; i0 < p; i0 += 6) {
    const int rows = std::min(6, p - i0);
    for (int j0 = 0; j0 < i0 + rows; j0 += 16) {
      __m256 s00 = _mm256_setzero_ps(), s01 = s00, s10 = s00, s11 = s00, s20 = s00, s21 = s00, s30 = s00,
             s31 = s00, s40 = s00, s41 = s00, s50 = s00, s51 = s00;
      const float* row = a;
      for (int r = 0; r < m; ++r, row += lda) {
        const __m256 b0 = _mm256_loadu_ps(row + j0), b1 = _mm256_loadu_ps(row + j0 + 8);
        __m256 x = _mm256_broadcast_ss(row + i0);
        s00 = _mm256_fmadd_ps(x, b0, s00);
        s01 = _mm256_fmadd_ps(x, b1, s01);
        x = _mm256_broadcast_ss(row + i0 + 1);
        s10 = _mm256_fmadd_ps(x, b0, s10);
        s11 = _mm256_fmadd_ps(x, b1, s11);
        x = _mm256_broadcast_ss(row + i0 + 2);
        s20 = _mm256_fmadd_ps(x, b0, s20);
        s21 = _mm256_fmadd_ps(x, b1, s21);
        x = _mm256_broadcast_ss(row + i0 + 3);
        s30 = _mm256_fmadd_ps(x, b0, s30);
        s31 = _mm256_fmadd_ps(x, b1, s31);
        x = _mm256_broadcast_ss(row + i0 + 4);
        s40 = _mm256_fmadd_ps(x, b0, s40);
        s41 = _mm256_fmadd_ps(x, b1, s41);
        x = _mm256_broadcast_ss(row + i0 + 5);
        s50 = _mm256_fmadd_ps(x, b0, s50);
        s51 = _mm256_fmadd_ps(x, b1, s51);
      }
      alignas(32) float sums[6][16];
      const __m256 tile[6][2] = {{s00, s01}, {s10, s11}, {s20, s21}, {s30, s31}, {s40, s41}, {s50, s51}};
      for (int k = 0; k < rows; ++k) {
        _mm256_store_ps(sums[k], tile[k][0]);
        _mm256_store_ps(sums[k] + 8, tile[k][1]);
        const int i = i0 + k;
        const int end = std::min(j0 + 16, std::min(i + 1, p));
        for (int j = j0; j < end; ++j) c[static_cast<long>(i) * ldc + j] = sums[k][j - j0];
      }
    }
  }
  _mm256_zeroupper();
}

#else

bool KernelRuns() { return false; }
void LowerGram(const float*, int, int, int, float*, int) {}

#endif

}  // namespace basYosoLearn::fitgram
