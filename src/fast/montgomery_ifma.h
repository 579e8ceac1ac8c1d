// mont_mul of montgomery.h on eight lanes with the 52-bit multipliers of
// AVX-512 IFMA, giving the same word as the scalar routine in every lane.
//
// The scalar product is r = q + (T - k q) / 2^64 for T = x w and
// k = T q^-1 mod 2^64.  With k = k1 + 2^52 k2 the division is done in two
// exact steps, 52 bits and then 12 bits; each step subtracts a multiple of q
// whose low bits equal those of the value it divides, so no carry or borrow
// crosses the cut and the high halves of the IFMA products are subtracted
// as they are.  Every function here needs avx512f and avx512ifma, which the
// caller checks (kernel_choice.h).
#ifndef ZPOLY64_FAST_MONTGOMERY_IFMA_H
#define ZPOLY64_FAST_MONTGOMERY_IFMA_H

#include <immintrin.h>

#include "fast/montgomery.h"
#include "internal/assert.h"

#define ZP_TARGET_IFMA __attribute__((target("avx512f,avx512ifma")))

namespace zp {
namespace fast {

typedef __m512i V8;

struct MontPrimeV8 {
  V8 q, q2, q4;
  V8 qinv52;   // q^-1 mod 2^52
  V8 qinv12s;  // (q^-1 mod 2^12) 2^40: the IFMA low half then gives k2 2^40
};

ZP_TARGET_IFMA static inline MontPrimeV8 mont_prime_v8(MontPrime m) {
  MontPrimeV8 v;
  v.q = _mm512_set1_epi64((long long)m.q);
  v.q2 = _mm512_set1_epi64((long long)(2 * m.q));
  v.q4 = _mm512_set1_epi64((long long)(4 * m.q));
  v.qinv52 = _mm512_set1_epi64((long long)(m.qinv & ((1ull << 52) - 1)));
  v.qinv12s = _mm512_set1_epi64((long long)((m.qinv & 0xfff) << 40));
  return v;
}

// The reduction of T = t0 + 2^52 t1 (t0 < 2^52, t1 < 2^52).
ZP_TARGET_IFMA static inline V8 mont_reduce_v8(V8 t0, V8 t1,
                                               const MontPrimeV8 &m) {
  const V8 zero = _mm512_setzero_si512();
  V8 k1 = _mm512_madd52lo_epu64(zero, t0, m.qinv52);  // k1 q = t0 mod 2^52
  // T1 = (T - k1 q) / 2^52, in (-2^50, 2^52): a signed lane.
  V8 T1 = _mm512_sub_epi64(t1, _mm512_madd52hi_epu64(zero, k1, m.q));
  V8 k2s = _mm512_madd52lo_epu64(zero, T1, m.qinv12s);  // k2 q = T1 mod 2^12
  V8 h2 = _mm512_madd52hi_epu64(zero, k2s, m.q);        // floor(k2 q / 2^12)
  // (T1 - k2 q) / 2^12 = floor(T1 / 2^12) - h2; an arithmetic shift (DIRT:
  // a negative lane is shifted with its sign), written as a vector shift
  // because GCC 12 warns on _mm512_srai_epi64's undefined source operand.
  V8 T1_shifted = (V8)((__v8di)T1 >> 12);
  return _mm512_sub_epi64(_mm512_add_epi64(T1_shifted, m.q), h2);
}

// mont_mul(x, w) for x < 2^52, w < 2^52 (then x w < 2^64 q as well).
ZP_TARGET_IFMA static inline V8 mont_mul_v8(V8 x, V8 w, const MontPrimeV8 &m) {
  const V8 zero = _mm512_setzero_si512();
  return mont_reduce_v8(_mm512_madd52lo_epu64(zero, x, w),
                        _mm512_madd52hi_epu64(zero, x, w), m);
}

// mont_mul(x, w) for x < 2^53, w < 2q: the multiplier reads 52 bits of x, so
// bit 52 adds w to the high half.  x w < 2^53 2q < 2^64 q as mont_mul needs.
ZP_TARGET_IFMA static inline V8 mont_mul_wide_v8(V8 x, V8 w,
                                                 const MontPrimeV8 &m) {
  const V8 zero = _mm512_setzero_si512();
  __mmask8 top = _mm512_test_epi64_mask(x, _mm512_set1_epi64(1ll << 52));
  V8 t1 = _mm512_madd52hi_epu64(_mm512_maskz_mov_epi64(top, w), x, w);
  return mont_reduce_v8(_mm512_madd52lo_epu64(zero, x, w), t1, m);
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

}  // namespace fast
}  // namespace zp

#endif
