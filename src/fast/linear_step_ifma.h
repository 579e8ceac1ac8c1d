// The half-gcd's Euclid steps with a linear quotient on AVX-512 IFMA, for
// p < 2^50: eight coefficients at a time, each product by a quotient word
// in Shoup's form with 52-bit halves.  For a fixed u < p and
// u' = floor(u 2^52 / p), any x < 2^52 gives h = floor(x u' / 2^52) with
// x u - h p in [0, 2p), and as 2p < 2^52 that value is the difference of
// the two products' low 52 bits taken modulo 2^52.  The residues are those
// of the scalar steps, so the choice changes speed only.
#ifndef ZPOLY64_FAST_LINEAR_STEP_IFMA_H
#define ZPOLY64_FAST_LINEAR_STEP_IFMA_H

#include <immintrin.h>

#include "fast/montgomery_ifma.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// Moduli the vector steps take.
constexpr i64 kIfmaStepModulus = INT64_C(1) << 50;

// u' for u < p < 2^50.
static inline u64 shoup52(u64 u, u64 p) {
  u64 r;
  return div_2by1(u >> 12, u << 52, p, &r);
}

// x u mod p for x < p, scalar, as the vector lanes form it.
static inline u64 shoup52_mul(u64 x, u64 u, u64 uq, u64 p) {
  const u64 h = (u64)(((u128)x * uq) >> 52);
  const u64 r = (x * u - h * p) & ((UINT64_C(1) << 52) - 1);
  return r >= p ? r - p : r;
}

ZP_TARGET_IFMA static inline __m512i shoup52_vec(__m512i x, __m512i u,
                                                 __m512i uq, __m512i p) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i mask = _mm512_set1_epi64((INT64_C(1) << 52) - 1);
  const __m512i h = _mm512_madd52hi_epu64(zero, x, uq);
  const __m512i a = _mm512_madd52lo_epu64(zero, x, u);
  const __m512i b = _mm512_madd52lo_epu64(zero, h, p);
  const __m512i r = _mm512_and_si512(_mm512_sub_epi64(a, b), mask);
  return csub_v8(r, p);
}

// The word i of f q1 x + f q0 (f[-1] = f[df + 1] = 0), i in 0 .. df + 1.
static inline u64 linear_word(const i64 *f, int df, int i, u64 q1, u64 q1q,
                              u64 q0, u64 q0q, u64 p) {
  const u64 a = i > 0 ? shoup52_mul((u64)f[i - 1], q1, q1q, p) : 0;
  const u64 b = i <= df ? shoup52_mul((u64)f[i], q0, q0q, p) : 0;
  const u64 s = a + b;
  return s >= p ? s - p : s;
}

// out[i] <- (q1 x + q0) f + sign g for i in 0 .. max(df + 1, dg), where
// sign is +1 (the matrix rows) or -1 (the remainder, out = g allowed).
template <bool Subtract>
ZP_TARGET_IFMA static inline void ifma_linear_combination(const i64 *f, int df,
                                                          u64 q1, u64 q0,
                                                          const i64 *g, int dg,
                                                          i64 *out, u64 p) {
  const u64 q1q = shoup52(q1, p), q0q = shoup52(q0, p);
  const __m512i P = _mm512_set1_epi64((i64)p), Q1 = _mm512_set1_epi64((i64)q1),
                Q1q = _mm512_set1_epi64((i64)q1q),
                Q0 = _mm512_set1_epi64((i64)q0),
                Q0q = _mm512_set1_epi64((i64)q0q);
  const int top = df + 1 > dg ? df + 1 : dg;
  auto finish = [&](int i, u64 t) {
    const u64 h = i <= dg ? (u64)g[i] : 0;
    u64 v;
    if (Subtract) {
      v = h + p - t;
      v = v >= p ? v - p : v;
    } else {
      v = h + t;
      v = v >= p ? v - p : v;
    }
    out[i] = (i64)v;
  };
  if (df < 0) {
    for (int i = 0; i <= top; i++) finish(i, 0);
    return;
  }
  finish(0, linear_word(f, df, 0, q1, q1q, q0, q0q, p));
  int i = 1;
  // Lanes i .. i + 7 read f[i - 1 .. i + 7] and g[i .. i + 7].
  for (; i + 8 <= df + 1; i += 8) {
    const __m512i a = shoup52_vec(_mm512_loadu_si512(f + i - 1), Q1, Q1q, P);
    const __m512i b = shoup52_vec(_mm512_loadu_si512(f + i), Q0, Q0q, P);
    __m512i t = _mm512_add_epi64(a, b);
    t = csub_v8(t, P);
    // g's words past dg count as zero; masked lanes are not read.
    const int have = dg - i + 1;
    const __mmask8 k = have >= 8  ? (__mmask8)0xFF
                       : have > 0 ? (__mmask8)((1u << have) - 1)
                                  : (__mmask8)0;
    const __m512i h = _mm512_maskz_loadu_epi64(k, g + i);
    __m512i v;
    if (Subtract)
      v = _mm512_sub_epi64(_mm512_add_epi64(h, P), t);
    else
      v = _mm512_add_epi64(h, t);
    v = csub_v8(v, P);
    _mm512_storeu_si512(out + i, v);
  }
  for (; i <= df + 1; i++)
    finish(i, linear_word(f, df, i, q1, q1q, q0, q0q, p));
  for (; i <= top; i++) finish(i, 0);
}

}  // namespace fast
}  // namespace zp

#endif
