/*
 * Multiplies a block of rows by its own transpose in register-sized tiles and writes just the
 * lower triangle. LowerGram passes the block to the loop for the kernel it is given. Each loop
 * sums a whole tile over every row of A, then hands it to StoreTile, which drops the entries above
 * the diagonal or past the last column. LowerGram does not check the processor, so callers settle
 * the kernel through Runs or Widest first. Off x86-64 no kernel runs and nothing is written.
 */
#include "prediction/learn/fitgram.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace basYosoLearn::fitgram {

#if defined(__x86_64__)

namespace {

// Puts a tile's sums into the lower triangle of c: row i0 + k of the tile
// is sums[k], the columns from j0 on.
void StoreTile(const float (*sums)[32], int rows, int i0, int j0, int columns, int p, float* c, int ldc) {
  for (int k = 0; k < rows; ++k) {
    const int i = i0 + k;
    // Stops after the diagonal and before column p. With p = 20, i0 = 18 and j0 = 16, row 18 keeps
    // columns 16 to 18 and row 19 keeps 16 to 19. A row whose diagonal lies left of j0 stores
    // nothing.
    const int end = std::min(j0 + columns, std::min(i + 1, p));
    // Overwrites rather than adds, so a caller summing several blocks must add the results up
    // itself.
    for (int j = j0; j < end; ++j) c[static_cast<long>(i) * ldc + j] = sums[k][j - j0];
  }
}

// A tile of six rows of c by sixteen columns at a time, its twelve sums of
// eight in registers over every row of A: per row of A two loads of the
// columns, six broadcasts of the rows' entries and twelve multiply-adds.
// Only the tiles that reach the lower triangle are made.
[[gnu::target("avx2,fma")]] void LowerGramAvx2(const float* a, int m, int lda, int p, float* c, int ldc) {
  for (int i0 = 0; i0 < p; i0 += 6) {
    // The last band may hold fewer than six rows, yet the loop below still reads six entries, up
    // to column p + 4. The 5 in Stride leaves room for that.
    const int rows = std::min(6, p - i0);
    // At i0 = 12 the band's rows 16 and 17 reach past column 15, so the tile at j0 = 16 is made
    // too.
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
      // Aligned because _mm256_store_ps needs a 32-byte boundary. Just the first 16 of the 32
      // columns are filled here, hence the 16 passed to StoreTile.
      alignas(32) float sums[6][32];
      const __m256 tile[6][2] = {{s00, s01}, {s10, s11}, {s20, s21}, {s30, s31}, {s40, s41}, {s50, s51}};
      for (int k = 0; k < 6; ++k) {
        _mm256_store_ps(sums[k], tile[k][0]);
        _mm256_store_ps(sums[k] + 8, tile[k][1]);
      }
      StoreTile(sums, rows, i0, j0, 16, p, c, ldc);
    }
  }
  // Clears the upper register halves, which could otherwise slow SSE code run afterwards.
  _mm256_zeroupper();
}

// The same on sixteen floats a register: tiles of six rows by 32 columns.
[[gnu::target("avx512f")]] void LowerGramAvx512(const float* a, int m, int lda, int p, float* c, int ldc) {
  for (int i0 = 0; i0 < p; i0 += 6) {
    const int rows = std::min(6, p - i0);
    for (int j0 = 0; j0 < i0 + rows; j0 += 32) {
      __m512 s00 = _mm512_setzero_ps(), s01 = s00, s10 = s00, s11 = s00, s20 = s00, s21 = s00, s30 = s00,
             s31 = s00, s40 = s00, s41 = s00, s50 = s00, s51 = s00;
      const float* row = a;
      for (int r = 0; r < m; ++r, row += lda) {
        const __m512 b0 = _mm512_loadu_ps(row + j0), b1 = _mm512_loadu_ps(row + j0 + 16);
        __m512 x = _mm512_set1_ps(row[i0]);
        // Each entry is the same chain of fused multiply-adds, in row order, as in the AVX2 loop.
        s00 = _mm512_fmadd_ps(x, b0, s00);
        s01 = _mm512_fmadd_ps(x, b1, s01);
        x = _mm512_set1_ps(row[i0 + 1]);
        s10 = _mm512_fmadd_ps(x, b0, s10);
        s11 = _mm512_fmadd_ps(x, b1, s11);
        x = _mm512_set1_ps(row[i0 + 2]);
        s20 = _mm512_fmadd_ps(x, b0, s20);
        s21 = _mm512_fmadd_ps(x, b1, s21);
        x = _mm512_set1_ps(row[i0 + 3]);
        s30 = _mm512_fmadd_ps(x, b0, s30);
        s31 = _mm512_fmadd_ps(x, b1, s31);
        x = _mm512_set1_ps(row[i0 + 4]);
        s40 = _mm512_fmadd_ps(x, b0, s40);
        s41 = _mm512_fmadd_ps(x, b1, s41);
        x = _mm512_set1_ps(row[i0 + 5]);
        s50 = _mm512_fmadd_ps(x, b0, s50);
        s51 = _mm512_fmadd_ps(x, b1, s51);
      }
      alignas(64) float sums[6][32];
      const __m512 tile[6][2] = {{s00, s01}, {s10, s11}, {s20, s21}, {s30, s31}, {s40, s41}, {s50, s51}};
      for (int k = 0; k < 6; ++k) {
        _mm512_store_ps(sums[k], tile[k][0]);
        _mm512_store_ps(sums[k] + 16, tile[k][1]);
      }
      StoreTile(sums, rows, i0, j0, 32, p, c, ldc);
    }
  }
  _mm256_zeroupper();
}

}  // namespace

bool Runs(Kernel k) {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  }();
  static const bool avx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  // Kernel::None falls through to false.
  return k == Kernel::Avx2 ? avx2 : k == Kernel::Avx512 && avx512;
}

Kernel Widest() {
  static const Kernel widest = Runs(Kernel::Avx512) ? Kernel::Avx512
                               : Runs(Kernel::Avx2) ? Kernel::Avx2
                                                    : Kernel::None;
  return widest;
}

void LowerGram(Kernel k, const float* a, int m, int lda, int p, float* c, int ldc) {
  // Kernel::None leaves c untouched. A kernel the processor lacks would stop the program on an
  // illegal instruction.
  if (k == Kernel::Avx512)
    LowerGramAvx512(a, m, lda, p, c, ldc);
  else if (k == Kernel::Avx2)
    LowerGramAvx2(a, m, lda, p, c, ldc);
}

#else

bool Runs(Kernel) { return false; }
Kernel Widest() { return Kernel::None; }
void LowerGram(Kernel, const float*, int, int, int, float*, int) {}

#endif

}  // namespace basYosoLearn::fitgram
