// The long dot products of the schoolbook kernels on AVX2, for processors
// that have it (chosen at run time, see cpu.h).
//
// The scalar kernel is bound by the 64x64->128 multiplier, which issues one
// full product every two cycles or so on the machines we target.  AVX2 has
// four 32x32->64 multipliers per instruction: a product of two words below
// 2^63 is four of those partial products, and summing the partial products
// by weight in 32-bit digit lanes keeps every sum exact without carries.
//
// The value is the same as that of dot_rev: the exact sum, returned as an
// accumulator (H, L) with H < 2p, so callers reduce it the same way.
#ifndef ZPOLY64_INTERNAL_DOT_AVX2_H
#define ZPOLY64_INTERNAL_DOT_AVX2_H

#include <immintrin.h>

#include "internal/polykernels.h"

namespace zp {

// Below this many products the horizontal sum and the extra division of the
// vector path cost more than they save.
constexpr i64 kDotAvx2Min = 24;

// The exact sums of both kernels, four at a time in vector lanes.
//
// With x = xh 2^32 + xl and y likewise (xh, yh < 2^31), x y = ll + m 2^32 +
// hh 2^64 for the three partial products ll = xl yl, m = xl yh + xh yl and
// hh = xh yh, each below 2^64.  Each goes into two lanes: W += P, wrapping
// modulo 2^64, and H += P >> 32, exact.  The sum of the low halves is then
// W - H * 2^32 modulo 2^64, exact because it is below n * 2^32 < 2^64, so
// the low halves never need a mask of their own: two additions and a shift
// per partial product where a split into two digits takes two additions, a
// shift and a mask.
struct Lanes {
  __m256i w[3], h[3];
};

__attribute__((target("avx2"), always_inline)) inline void lanes_zero(
    Lanes &s) {
  for (int k = 0; k < 3; k++) s.w[k] = s.h[k] = _mm256_setzero_si256();
}

// s += x * y lane by lane; xh and yh hold the high digits in their low
// halves (their high halves are ignored).
__attribute__((target("avx2"), always_inline)) inline void lanes_mac(
    Lanes &s, __m256i x, __m256i xh, __m256i y, __m256i yh) {
  const __m256i ll = _mm256_mul_epu32(x, y);
  const __m256i m =  // xl yh + xh yl < 2 * 2^63
      _mm256_add_epi64(_mm256_mul_epu32(x, yh), _mm256_mul_epu32(xh, y));
  const __m256i hh = _mm256_mul_epu32(xh, yh);
  s.w[0] = _mm256_add_epi64(s.w[0], ll);
  s.h[0] = _mm256_add_epi64(s.h[0], _mm256_srli_epi64(ll, 32));
  s.w[1] = _mm256_add_epi64(s.w[1], m);
  s.h[1] = _mm256_add_epi64(s.h[1], _mm256_srli_epi64(m, 32));
  s.w[2] = _mm256_add_epi64(s.w[2], hh);
  s.h[2] = _mm256_add_epi64(s.h[2], _mm256_srli_epi64(hh, 32));
}

// The lanes' words, lane L of vector k at [k][L].
struct LaneWords {
  u64 w[3][4], h[3][4];
};

__attribute__((target("avx2"), always_inline)) inline void lanes_store(
    const Lanes &s, LaneWords &out) {
  for (int k = 0; k < 3; k++) {
    _mm256_storeu_si256((__m256i *)out.w[k], s.w[k]);
    _mm256_storeu_si256((__m256i *)out.h[k], s.h[k]);
  }
}

// Lane L's digits: its sum is D[0] + D[1] 2^32 + D[2] 2^64 + D[3] 2^96 with
// D[0] = L(ll), D[1] = H(ll) + L(m), D[2] = H(m) + L(hh), D[3] = H(hh),
// every L and H below n * 2^32.
static inline void lane_digits(const LaneWords &s, int L, u128 D[4]) {
  u64 low[3];
  for (int k = 0; k < 3; k++) low[k] = s.w[k][L] - (s.h[k][L] << 32);
  D[0] = low[0];
  D[1] = (u128)s.h[0][L] + low[1];
  D[2] = (u128)s.h[1][L] + low[2];
  D[3] = s.h[2][L];
}

// Digits below 2^64 (below n * 2^32, also for four lanes added up) to an
// accumulator with H < p: the sum is high * 2^64 + (low mod 2^64), and the
// top word of high is below 2^34.
static inline Acc digits_to_acc(const u128 D[4], u64 p) {
  const u128 low = D[0] + (D[1] << 32);                      // < 2^97
  const u128 high = D[2] + (D[3] << 32) + (u64)(low >> 64);  // < 2^98
  return Acc{mod_2by1_any((u64)(high >> 64), (u64)high, p), (u64)low};
}

// Sum over t = 0 .. n-1 of X[t] * Y[-t] (Y walks downward); H < 2p.
__attribute__((target("avx2"))) static inline Acc dot_rev_avx2(const i64 *X,
                                                               const i64 *Y,
                                                               i64 n, u64 p) {
  if (n < kDotAvx2Min) return dot_rev<true>(X, Y, n, p);
  Lanes s;
  lanes_zero(s);
  i64 t = 0;
  for (; t + 4 <= n; t += 4) {
    const __m256i x = _mm256_loadu_si256((const __m256i *)(X + t));
    // Y[-t-3 .. -t] reversed: swap the two 128-bit halves on the load and
    // the two words inside each half with a shuffle.
    __m256i y = _mm256_loadu2_m128i((const __m128i *)(Y - t - 3),
                                    (const __m128i *)(Y - t - 1));
    y = _mm256_shuffle_epi32(y, 0x4E);
    lanes_mac(s, x, _mm256_srli_epi64(x, 32), y, _mm256_srli_epi64(y, 32));
  }
  LaneWords words;
  lanes_store(s, words);
  u128 D[4] = {0, 0, 0, 0};
  for (int L = 0; L < 4; L++) {  // the four lanes' digits added up
    u128 d[4];
    lane_digits(words, L, d);
    for (int k = 0; k < 4; k++) D[k] += d[k];
  }
  Acc acc = digits_to_acc(D, p);
  // At most three more products, each followed by the subtraction: H < p.
  for (; t < n; t++) {
    acc_mac(acc, (u64)X[t], (u64)Y[-t]);
    acc_csub(acc, p);
  }
  return acc;
}

// One step t of conv4_avx2.  HighFromLoad takes the high digits of Y by a
// load four bytes up instead of a shift; that load reads the low half of
// Y[4 - t], a word the sum reads anyway once t >= 1.
template <bool HighFromLoad>
__attribute__((target("avx2"), always_inline)) inline void conv4_step(
    const i64 *X, const i64 *Y, i64 t, Lanes &s) {
  const __m256i x = _mm256_set1_epi64x(X[t]);
  uint32_t top;
  __builtin_memcpy(&top, (const char *)(X + t) + 4, 4);  // little-endian
  const __m256i xh = _mm256_set1_epi32((int)top);
  const __m256i y = _mm256_loadu_si256((const __m256i *)(Y - t));
  const __m256i yh =
      HighFromLoad
          ? _mm256_loadu_si256((const __m256i *)((const char *)(Y - t) + 4))
          : _mm256_srli_epi64(y, 32);
  lanes_mac(s, x, xh, y, yh);
}

// Four neighbouring convolution sums over one common range: lane L gets
// sum over t = 0 .. n-1 of X[t] * Y[L - t], returned in out[L] with H < p.
//
// Against four calls of dot_rev_avx2 this saves the reversal of Y (the four
// words Y[-t .. 3-t] are already in lane order) and the splitting of X: its
// two digits are broadcast straight from memory, the high one by a 32-bit
// load of the word's upper half.  One output per lane, so no horizontal
// sum.
__attribute__((target("avx2"))) static inline void conv4_avx2(const i64 *X,
                                                              const i64 *Y,
                                                              i64 n, u64 p,
                                                              Acc out[4]) {
  Lanes s;
  lanes_zero(s);
  if (n > 0) conv4_step<false>(X, Y, 0, s);
  for (i64 t = 1; t < n; t++) conv4_step<true>(X, Y, t, s);
  LaneWords words;
  lanes_store(s, words);
  for (int L = 0; L < 4; L++) {
    u128 D[4];
    lane_digits(words, L, D);
    out[L] = digits_to_acc(D, p);
  }
}

}  // namespace zp

#endif
