// Consecutive coefficients of a product, without the others: the
// schoolbook sums of those coefficients only, on the kernels of polmul64s
// (the AVX2 groups of four sums where the processor has them).  The
// descents need the middle third of a k by k / 2 product, half its work.
#ifndef ZPOLY64_FAST_SLICE_PRODUCT_H
#define ZPOLY64_FAST_SLICE_PRODUCT_H

#include "internal/conv_avx2.h"
#include "internal/cpu.h"
#include "internal/polykernels.h"
#include "internal/thresholds.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// C[k - from] = (A B)[k] for from <= k <= to, dA, dB >= 0, 0 <= from <= to
// <= dA + dB; C overlaps neither operand.
static inline void slice_portable(const i64 *A, const i64 *B, i64 *C, i64 dA,
                                  i64 dB, i64 from, i64 to, u64 p) {
  for (i64 k = from; k <= to; k++) {
    const i64 lo = k - dB > 0 ? k - dB : 0, hi = k < dA ? k : dA;
    C[k - from] =
        (i64)acc_reduce(dot_rev<true>(A + lo, B + (k - lo), hi - lo + 1, p), p);
  }
}

__attribute__((target("avx2"))) static inline void slice_avx2(const i64 *A,
                                                              const i64 *B,
                                                              i64 *C, i64 dA,
                                                              i64 dB, i64 from,
                                                              i64 to, u64 p) {
  auto lo = [&](i64 k) { return k - dB > 0 ? k - dB : 0; };
  auto hi = [&](i64 k) { return k < dA ? k : dA; };
  i64 k = to;
  for (; k - 3 >= from; k -= 4) {
    Acc s[4];
    four_sums(A, B, k - 3, lo, hi, p, s);
#pragma GCC unroll 4
    for (int L = 0; L < 4; L++) C[k - 3 + L - from] = (i64)acc_reduce(s[L], p);
  }
  for (; k >= from; k--)
    C[k - from] = (i64)acc_reduce(one_sum(A, B, k, lo, hi, p), p);
}

static inline void slice_product(const i64 *A, const i64 *B, i64 *C, i64 dA,
                                 i64 dB, i64 from, i64 to, i64 p) {
  if ((dA < dB ? dA : dB) + 1 >= kMulAvx2Min && have_avx2())
    slice_avx2(A, B, C, dA, dB, from, to, (u64)p);
  else
    slice_portable(A, B, C, dA, dB, from, to, (u64)p);
}

}  // namespace fast
}  // namespace zp

#endif
