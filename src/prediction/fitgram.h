#pragma once
// The Gram matrix A'A of a block of rows, which the linear fits' Hessians
// add up block by block (basYosoLearnFit.cpp): most of a fit's arithmetic.
// This build targets every x86-64 processor, where Eigen's product runs on
// four floats at a time; on a processor with AVX2 and FMA a kernel of its
// own runs on eight, with fused multiply-adds.

namespace basYosoLearn::fitgram {

// The floats a row of A takes for LowerGram, more than `p`: the kernel
// reads whole groups past the row's end.
constexpr int Stride(int p) { return (p + 5 + 15) / 16 * 16; }

// Whether this processor runs LowerGram.
bool KernelRuns();

// Writes the lower triangle of A'A, the diagonal included, into `c` (row
// major, `p` by `p`, rows `ldc` apart), leaving the rest of `c` as it was:
// A is `m` rows of `p` floats, `lda` >= Stride(p) apart (what lies past
// `p` in a row is read and never used). Only where KernelRuns().
void LowerGram(const float* a, int m, int lda, int p, float* c, int ldc);

}  // namespace basYosoLearn::fitgram
