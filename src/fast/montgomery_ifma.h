// Arithmetic modulo a transform prime q < 2^50 on eight lanes with the
// 52-bit multipliers of AVX-512 IFMA.  Two products:
//
// - shoup_v8(x, w) for a known w: with wc = floor(w 2^52 / q) precomputed,
//   e = floor(x wc / 2^52) is the quotient of x w by q or one less, so
//   x w - e q lies in [0, 2q) and is the low 52 bits of the sum of the low
//   halves of x w and e (2^52 - q): three multiplies, no correction.
// - mont52_v8(x, y) for two variable operands: Montgomery's product with
//   R = 2^52, x y / 2^52 mod q.  The low halves of x y and k q agree by the
//   choice of k, so the quotient is the difference of the high halves.
//
// Every function here needs avx512f, avx512dq and avx512ifma, which the
// caller checks (kernel_choice.h).
#ifndef ZPOLY64_FAST_MONTGOMERY_IFMA_H
#define ZPOLY64_FAST_MONTGOMERY_IFMA_H

#include <immintrin.h>

#include "fast/montgomery.h"
#include "internal/assert.h"

#define ZP_TARGET_IFMA __attribute__((target("avx512f,avx512dq,avx512ifma")))

namespace zp {
namespace fast {

typedef __m512i V8;

constexpr u64 kMask52 = (1ull << 52) - 1;

struct PrimeV8 {
  V8 q, q2, q4;
  V8 qinv52;  // q^-1 mod 2^52
  V8 qneg52;  // 2^52 - q
  V8 mask52;
  u64 sq;  // q itself, for the scalar forms
};

ZP_TARGET_IFMA static inline PrimeV8 prime_v8(MontPrime m) {
  PrimeV8 v;
  v.q = _mm512_set1_epi64((long long)m.q);
  v.q2 = _mm512_set1_epi64((long long)(2 * m.q));
  v.q4 = _mm512_set1_epi64((long long)(4 * m.q));
  v.qinv52 = _mm512_set1_epi64((long long)(m.qinv & kMask52));
  v.qneg52 = _mm512_set1_epi64((long long)(((u64)1 << 52) - m.q));
  v.mask52 = _mm512_set1_epi64((long long)kMask52);
  v.sq = m.q;
  return v;
}

// A multiplier known in advance: w < q and its quotient wc.
struct ShoupV8 {
  V8 w, wc;
};

// floor(w 2^52 / q) for w < q, one division (for constants).
static inline u64 shoup_quotient(u64 w, u64 q) {
  return (u64)(((u128)w << 52) / q);
}

ZP_TARGET_IFMA static inline ShoupV8 shoup_constant_v8(u64 w, u64 q) {
  return ShoupV8{_mm512_set1_epi64((long long)w),
                 _mm512_set1_epi64((long long)shoup_quotient(w, q))};
}

// x w mod q in [0, 2q) for x < 2^52.  The low halves of x w and of
// e (2^52 - q) add up to x w - e q modulo 2^52, and the second product
// accumulates onto the first, which saves the subtraction.
ZP_TARGET_IFMA static inline V8 shoup_v8(V8 x, V8 w, V8 wc, const PrimeV8 &m) {
  const V8 zero = _mm512_setzero_si512();
  V8 e = _mm512_madd52hi_epu64(zero, x, wc);
  V8 r = _mm512_madd52lo_epu64(_mm512_madd52lo_epu64(zero, x, w), e, m.qneg52);
  return _mm512_and_si512(r, m.mask52);
}

ZP_TARGET_IFMA static inline V8 shoup_v8(V8 x, const ShoupV8 &s,
                                         const PrimeV8 &m) {
  return shoup_v8(x, s.w, s.wc, m);
}

// x y / 2^52 mod q for x, y < 2^52, in (0, q + x y / 2^52]: below 2q when
// x y < 2^52 q.
ZP_TARGET_IFMA static inline V8 mont52_v8(V8 x, V8 y, const PrimeV8 &m) {
  const V8 zero = _mm512_setzero_si512();
  V8 lo = _mm512_madd52lo_epu64(zero, x, y);
  V8 hi = _mm512_madd52hi_epu64(zero, x, y);
  V8 k = _mm512_madd52lo_epu64(zero, lo, m.qinv52);
  V8 kq = _mm512_madd52hi_epu64(zero, k, m.q);
  return _mm512_add_epi64(_mm512_sub_epi64(hi, kq), m.q);
}

// csub(x, c): x - c wraps above x exactly when x < c.  (The masked form
// with every lane set is the plain vpminuq; GCC 12 warns on the unmasked
// intrinsic's undefined source operand.)
ZP_TARGET_IFMA static inline V8 csub_v8(V8 x, V8 c) {
  return _mm512_mask_min_epu64(x, 0xFF, x, _mm512_sub_epi64(x, c));
}

// Every lane of x below the lane of bound: for ZP_ASSERT.
ZP_TARGET_IFMA static inline bool all_below_v8(V8 x, V8 bound) {
  return _mm512_cmpge_epu64_mask(x, bound) == 0;
}

ZP_TARGET_IFMA static inline V8 add_v8(V8 a, V8 b) {
  return _mm512_add_epi64(a, b);
}

// a - b + c, the lazy difference.
ZP_TARGET_IFMA static inline V8 sub_add_v8(V8 a, V8 b, V8 c) {
  return _mm512_add_epi64(_mm512_sub_epi64(a, b), c);
}

ZP_TARGET_IFMA static inline V8 load_v8(const u64 *p) {
  return _mm512_loadu_si512((const void *)p);
}

ZP_TARGET_IFMA static inline void store_v8(u64 *p, V8 x) {
  _mm512_storeu_si512((void *)p, x);
}

// Shifts by 52 written as vector operators: GCC 12 warns on the shift
// intrinsics' undefined source operand.
ZP_TARGET_IFMA static inline V8 shl52_v8(V8 x) { return (V8)((__v8du)x << 52); }

ZP_TARGET_IFMA static inline V8 shr52_v8(V8 x) { return (V8)((__v8du)x >> 52); }

// floor(w 2^52 / q) for w < q in every lane: a double-precision estimate,
// within one of it (w is exact, and the two roundings of 2^52 / q and of
// the product move the value, below 2^52, by less than one), made exact by
// checking the remainder w 2^52 - e q, which is formed from the halves of
// e q without overflow.
ZP_TARGET_IFMA static inline V8 shoup_quotient_v8(V8 w, const PrimeV8 &m) {
  const V8 zero = _mm512_setzero_si512();
  const __m512d scale = _mm512_set1_pd(4503599627370496.0 / (double)m.sq);
  V8 e = _mm512_cvttpd_epu64(_mm512_mul_pd(_mm512_cvtepu64_pd(w), scale));
  V8 hi = _mm512_madd52hi_epu64(zero, e, m.q);
  V8 lo = _mm512_madd52lo_epu64(zero, e, m.q);
  V8 r = _mm512_sub_epi64(shl52_v8(_mm512_sub_epi64(w, hi)), lo);
  const V8 one = _mm512_set1_epi64(1);
  e = _mm512_mask_sub_epi64(e, _mm512_cmplt_epi64_mask(r, zero), e, one);
  return _mm512_mask_add_epi64(e, _mm512_cmpge_epi64_mask(r, m.q), e, one);
}

// ---- the same products on one word, for arrays too short for a vector ----

static inline u64 shoup_scalar(u64 x, u64 w, u64 wc, u64 q) {
  u64 e = (u64)(((u128)x * wc) >> 52);
  return (x * w - e * q) & kMask52;
}

}  // namespace fast
}  // namespace zp

#endif
