#include "prediction/learn/fitgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

namespace fitgram = basYosoLearn::fitgram;

// Each kernel's A'A against sums in double, for blocks of rows as the fits
// gather them (up to 384 rows, up to some 230 columns) and for the edges
// of their tiles: one row, one column, columns a multiple of sixteen and one
// past it, rows fewer than a tile. The lower triangle is written, the rest
// of c left as it was.
TEST(FitGramTest, EachKernelWritesTheLowerTriangleOfTheGramMatrix) {
  if (!fitgram::Runs(fitgram::Kernel::Avx2))
    GTEST_SKIP() << "no AVX2 and FMA here: the fits use Eigen's product";
  struct Case {
    int m, p;
  };
  const Case cases[] = {{1, 1}, {7, 5}, {3, 6}, {50, 16}, {9, 17}, {384, 133}, {384, 228}, {200, 32}};
  std::mt19937 rng(3);
  std::normal_distribution<float> normal;
  for (const fitgram::Kernel kernel : {fitgram::Kernel::Avx2, fitgram::Kernel::Avx512}) {
    if (!fitgram::Runs(kernel)) continue;
    for (const Case& k : cases) {
      const int lda = fitgram::Stride(k.p), ldc = k.p + 3;
      ASSERT_GE(lda, k.p + 5);
      // What lies past p in a row is never used: NaN there must not show.
      std::vector<float> a(static_cast<size_t>(k.m) * lda, std::nanf(""));
      for (int r = 0; r < k.m; ++r)
        for (int j = 0; j < k.p; ++j) a[static_cast<size_t>(r * lda + j)] = normal(rng);
      const float untouched = -12345.f;
      std::vector<float> c(static_cast<size_t>(k.p) * ldc, untouched);
      fitgram::LowerGram(kernel, a.data(), k.m, lda, k.p, c.data(), ldc);
      for (int i = 0; i < k.p; ++i) {
        for (int j = 0; j < ldc; ++j) {
          const float got = c[static_cast<size_t>(i * ldc + j)];
          if (j > i || j >= k.p) {
            EXPECT_EQ(got, untouched)
                << static_cast<int>(kernel) << ": " << k.m << "x" << k.p << " (" << i << "," << j << ")";
            continue;
          }
          double want = 0, scale = 0;
          for (int r = 0; r < k.m; ++r) {
            const double x = a[static_cast<size_t>(r * lda + i)], y = a[static_cast<size_t>(r * lda + j)];
            want += x * y;
            scale += std::abs(x * y);
          }
          EXPECT_NEAR(got, want, 1e-5 * (scale + 1))
              << static_cast<int>(kernel) << ": " << k.m << "x" << k.p << " (" << i << "," << j << ")";
        }
      }
    }
  }
}

}  // namespace
