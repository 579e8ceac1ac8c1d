// poleval64s on four lanes of doubles, for p from 3 to 2^50 (the
// arithmetic of modq_avx2.h).  Thirty-two interleaved chains over y = x^32
// run as eight vectors of four: a chain step (a product by the constant y,
// then the next coefficient added) takes about 17 cycles from its input to
// its output, and eight independent vectors keep the multipliers busy
// meanwhile, so a coefficient costs well under one cycle where the scalar
// chains of eval_kernels.h take about three.
//
// Bounds: a coefficient is below p, and mulc by y (below 3p / 4) leaves
// |r y| <= p / 2 + |r| / 10, so every chain stays below 1.67 p in
// magnitude with no other reduction.  The chains are joined in the vectors
// by a tree over x^4, x^8 and x^16, and the lanes of the sum by (1, x, x^2,
// x^3).
#ifndef ZPOLY64_INTERNAL_EVAL_AVX2_H
#define ZPOLY64_INTERNAL_EVAL_AVX2_H

#include "internal/modq_avx2.h"
#include "internal/word.h"

namespace zp {

// The moduli the lanes take: doubles hold the products exactly below 2^50,
// and every reduction's bound stays below p from 3 on.
static inline bool eval_in_lanes(u64 p) { return p >= 3 && p < ((u64)1 << 50); }

ZP_TARGET_AVX2 static inline RootV4 eval_constant(double w, double p) {
  return broadcast_root(RootD{w, w / p});
}

// Four coefficients from i on as doubles, zero from `end` on.
ZP_TARGET_AVX2 static inline V4 eval_load(const i64 *A, i64 i, i64 end) {
  if (end - i >= 4)
    return words_to_v4(_mm256_loadu_si256((const __m256i *)(A + i)));
  alignas(32) i64 t[4] = {0, 0, 0, 0};
  for (i64 l = 0; l < end - i; l++) t[l] = A[i + l];
  return words_to_v4(_mm256_load_si256((const __m256i *)t));
}

// A(x) mod p for dA >= 0, A[i] in [0, p), eval_in_lanes(p) and x < p.
ZP_TARGET_AVX2 static inline u64 eval_lanes(const i64 *A, int dA, u64 x,
                                            u64 p) {
  const double q = (double)p, qinv = 1.0 / q;
  const PrimeV4 m = prime_v4(p);
  // The powers of x by mulv alone: each below 3p / 4 in magnitude, so
  // that the next product is below p^2 (mulv's bound) and the constants of
  // mulc below 2^49.6 (which keeps its bound within |a| / 10).  The chain
  // of squarings to y is the setup's latency.
  const double x1 = x > p / 2 ? (double)x - q : (double)x;
  const double x2 = mulv_d(x1, x1, q, qinv), x3 = mulv_d(x2, x1, q, qinv);
  const double x4 = mulv_d(x2, x2, q, qinv), x8 = mulv_d(x4, x4, q, qinv);
  const double x16 = mulv_d(x8, x8, q, qinv);
  const double x32 = mulv_d(x16, x16, q, qinv);
  const RootV4 Y = eval_constant(x32, q), X4 = eval_constant(x4, q);

  // The top block holds the 1 to 32 leading coefficients; chains past its
  // end start from 0.
  const i64 n = (i64)dA + 1, blocks = (n - 1) / 32;
  const i64 *top = A + 32 * blocks;
  const i64 in_top = n - 32 * blocks;
  // Unrolled, so that the chains live in registers.
  V4 r[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; j++) r[j] = eval_load(top, 4 * j, in_top);
  for (i64 b = blocks - 1; b >= 0; b--) {
    const i64 *blk = A + 32 * b;
#pragma GCC unroll 8
    for (int j = 0; j < 8; j++)
      r[j] = _mm256_add_pd(
          mulc_v4(r[j], Y, m),
          words_to_v4(_mm256_loadu_si256((const __m256i *)(blk + 4 * j))));
  }

  // Lane l of S: the sum over j of x^(4j) times chain 4j + l, as a tree
  // (three products deep rather than seven): below 2.4 p, 3.1 p, 3.9 p.
  const RootV4 X8 = eval_constant(x8, q), X16 = eval_constant(x16, q);
  V4 u[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; k++)
    u[k] = _mm256_add_pd(r[2 * k], mulc_v4(r[2 * k + 1], X4, m));
  const V4 v0 = _mm256_add_pd(u[0], mulc_v4(u[1], X8, m));
  const V4 v1 = _mm256_add_pd(u[2], mulc_v4(u[3], X8, m));
  V4 S = _mm256_add_pd(v0, mulc_v4(v1, X16, m));
  S = mulv_v4(reduce_v4(S, m), _mm256_setr_pd(1, x1, x2, x3), m);
  alignas(32) double s[4];
  _mm256_store_pd(s, S);
  double v = reduce_d((s[0] + s[1]) + (s[2] + s[3]), q, qinv);
  return (u64)(i64)(v < 0 ? v + q : v);
}

}  // namespace zp

#endif
