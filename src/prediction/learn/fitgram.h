#pragma once
// The Gram matrix A'A of a block of rows, which the linear fits' Hessians
// add up block by block (linearfit.cpp): most of a fit's arithmetic.
// This build targets every x86-64 processor, where Eigen's product runs on
// four floats at a time; on a processor with AVX2 and FMA a kernel of its
// own runs on eight, with fused multiply-adds, and with AVX-512 on sixteen.

namespace basYosoLearn::fitgram {

// The floats a row of A takes for LowerGram, more than `p`: the kernels
// read whole groups past the row's end.
constexpr int Stride(int p) { return (p + 5 + 31) / 32 * 32; }

// The kernels, eight floats a register and sixteen.
enum class Kernel { None, Avx2, Avx512 };

// Whether this processor runs kernel `k`.
bool Runs(Kernel k);
// The widest kernel it runs (None: Eigen's product serves).
Kernel Widest();

// Writes the lower triangle of A'A, the diagonal included, into `c` (row
// major, `p` by `p`, rows `ldc` apart), leaving the rest of `c` as it was:
// A is `m` rows of `p` floats, `lda` >= Stride(p) apart (what lies past
// `p` in a row is read and never used). Only by a kernel that Runs().
void LowerGram(Kernel k, const float* a, int m, int lda, int p, float* c, int ldc);

}  // namespace basYosoLearn::fitgram
