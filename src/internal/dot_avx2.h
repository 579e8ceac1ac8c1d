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
//
// The six running sums are named vector variables in each kernel, never an
// array: -O2 does not unroll small loops over an array of vectors, and the
// sums then live in memory, stored and reloaded on every step.
#ifndef ZPOLY64_INTERNAL_DOT_AVX2_H
#define ZPOLY64_INTERNAL_DOT_AVX2_H

#include <immintrin.h>

#include "internal/polykernels.h"
#include "internal/thresholds.h"

namespace zp {

// The exact sums of both kernels, four at a time in vector lanes.
//
// With x = xh 2^32 + xl and y likewise (xh, yh < 2^31), x y = ll + m 2^32 +
// hh 2^64 for the three partial products ll = xl yl, m = xl yh + xh yl and
// hh = xh yh, each below 2^64.  Each goes into two lanes: W += P, wrapping
// modulo 2^64, and H += P >> 32, exact.  The sum of the low halves is then
// W - H * 2^32 modulo 2^64, exact because it is below n * 2^32 < 2^64, so
// the low halves never need a mask of their own: two additions and a shift
// per partial product where a split into two digits takes two additions, a
// shift and a mask.  (w0, h0) sum ll, (w1, h1) sum m and (w2, h2) sum hh;
// xh and yh hold the high digits in their low halves (their high halves
// are ignored).
__attribute__((target("avx2"), always_inline)) inline void lanes_mac(
    __m256i &w0, __m256i &h0, __m256i &w1, __m256i &h1, __m256i &w2,
    __m256i &h2, __m256i x, __m256i xh, __m256i y, __m256i yh) {
  const __m256i ll = _mm256_mul_epu32(x, y);
  const __m256i m =  // xl yh + xh yl < 2 * 2^63
      _mm256_add_epi64(_mm256_mul_epu32(x, yh), _mm256_mul_epu32(xh, y));
  const __m256i hh = _mm256_mul_epu32(xh, yh);
  w0 = _mm256_add_epi64(w0, ll);
  h0 = _mm256_add_epi64(h0, _mm256_srli_epi64(ll, 32));
  w1 = _mm256_add_epi64(w1, m);
  h1 = _mm256_add_epi64(h1, _mm256_srli_epi64(m, 32));
  w2 = _mm256_add_epi64(w2, hh);
  h2 = _mm256_add_epi64(h2, _mm256_srli_epi64(hh, 32));
}

// Lane L's sum as four digits, d0 + d1 2^32 + d2 2^64 + d3 2^96, from the
// six sums: d0 = low(ll), d1 = H(ll) + low(m), d2 = H(m) + low(hh) and
// d3 = H(hh).  Every H and low sum of n products is below n 2^32, so every
// digit is below 2n 2^32, and so is a digit of the four lanes added up when
// n counts the products of all four: below 2^64 for n <= 2^31.
struct LaneDigits {
  __m256i d0, d1, d2, d3;
};

__attribute__((target("avx2"), always_inline)) inline LaneDigits lane_digits(
    __m256i w0, __m256i h0, __m256i w1, __m256i h1, __m256i w2, __m256i h2) {
  const __m256i low0 = _mm256_sub_epi64(w0, _mm256_slli_epi64(h0, 32));
  const __m256i low1 = _mm256_sub_epi64(w1, _mm256_slli_epi64(h1, 32));
  const __m256i low2 = _mm256_sub_epi64(w2, _mm256_slli_epi64(h2, 32));
  return LaneDigits{low0, _mm256_add_epi64(h0, low1),
                    _mm256_add_epi64(h1, low2), h2};
}

// Digits below 2^64 to an accumulator with H < p.  The sum is high * 2^64
// + lo: lo = d0 + (d1 << 32) modulo 2^64, and high = d2 + d3 2^32 plus the
// carry c = (d1 >> 32) + (lo < d0) out of lo, so the top word of high is
// below 2^34.  Written on words, not on unsigned __int128, so that -O2
// keeps it in registers.
static inline Acc digits_to_acc(u64 d0, u64 d1, u64 d2, u64 d3, u64 p) {
  const u64 lo = d0 + (d1 << 32);
  const u64 c = (d1 >> 32) + (u64)(lo < d0);
  const u64 m = d2 + (d3 << 32), high_lo = m + c;
  const u64 high_hi = (d3 >> 32) + (u64)(m < d2) + (u64)(high_lo < m);
  return Acc{mod_2by1_any(high_hi, high_lo, p), lo};
}

// s += X[i] * Y[k - i], then the subtraction: an accumulator that starts
// with H < p keeps it.
static inline void acc_term(Acc &s, const i64 *X, const i64 *Y, i64 k, i64 i,
                            u64 p) {
  acc_mac(s, (u64)X[i], (u64)Y[k - i]);
  acc_csub(s, p);
}

// The same for i = from .. to, at most three terms (to - from < 3): the
// tails of the vector sums and the ends of the groups' ranges.  Written
// out because -O2 keeps a loop of zero to three steps as a loop, where -O3
// peels it.
static inline void acc_ends(Acc &s, const i64 *X, const i64 *Y, i64 k, i64 from,
                            i64 to, u64 p) {
  if (from > to) return;
  acc_term(s, X, Y, k, from, p);
  if (from + 1 > to) return;
  acc_term(s, X, Y, k, from + 1, p);
  if (from + 2 > to) return;
  acc_term(s, X, Y, k, from + 2, p);
}

// The vector body of dot_rev_avx2, for any n >= 0 up to 2^31 (the tuning
// program times it against dot_rev below the threshold too).
__attribute__((target("avx2"))) static inline Acc dot_rev_lanes(const i64 *X,
                                                                const i64 *Y,
                                                                i64 n, u64 p) {
  __m256i w0 = _mm256_setzero_si256(), h0 = w0, w1 = w0, h1 = w0, w2 = w0,
          h2 = w0;
  i64 t = 0;
  for (; t + 4 <= n; t += 4) {
    const __m256i x = _mm256_loadu_si256((const __m256i *)(X + t));
    // Y[-t-3 .. -t] reversed: swap the two 128-bit halves on the load and
    // the two words inside each half with a shuffle.
    const __m256i y =
        _mm256_shuffle_epi32(_mm256_loadu2_m128i((const __m128i *)(Y - t - 3),
                                                 (const __m128i *)(Y - t - 1)),
                             0x4E);
    lanes_mac(w0, h0, w1, h1, w2, h2, x, _mm256_srli_epi64(x, 32), y,
              _mm256_srli_epi64(y, 32));
  }
  // The four lanes added up: d0 d1 d2 d3 of each lane interleaved in pairs,
  // then the two 128-bit halves added, leaving [D0, D1, D2, D3].
  const LaneDigits d = lane_digits(w0, h0, w1, h1, w2, h2);
  const __m256i s01 = _mm256_add_epi64(_mm256_unpacklo_epi64(d.d0, d.d1),
                                       _mm256_unpackhi_epi64(d.d0, d.d1));
  const __m256i s23 = _mm256_add_epi64(_mm256_unpacklo_epi64(d.d2, d.d3),
                                       _mm256_unpackhi_epi64(d.d2, d.d3));
  const __m256i D = _mm256_add_epi64(_mm256_permute2x128_si256(s01, s23, 0x20),
                                     _mm256_permute2x128_si256(s01, s23, 0x31));
  Acc acc = digits_to_acc(
      (u64)_mm256_extract_epi64(D, 0), (u64)_mm256_extract_epi64(D, 1),
      (u64)_mm256_extract_epi64(D, 2), (u64)_mm256_extract_epi64(D, 3), p);
  // At most three more products, each followed by the subtraction: H < p.
  acc_ends(acc, X, Y, 0, t, n - 1, p);
  return acc;
}

// Sum over t = 0 .. n-1 of X[t] * Y[-t] (Y walks downward), n <= 2^31;
// H < 2p.  Below kDotAvx2Min products the horizontal sum and the extra
// division of the vector path cost more than they save.
__attribute__((target("avx2"))) static inline Acc dot_rev_avx2(const i64 *X,
                                                               const i64 *Y,
                                                               i64 n, u64 p) {
  if (n < kDotAvx2Min) return dot_rev<true>(X, Y, n, p);
  return dot_rev_lanes(X, Y, n, p);
}

// A word in every lane, and its high digit in the low half of every lane,
// both straight from memory (the second a 32-bit load of the word's upper
// half, little-endian).
__attribute__((target("avx2"), always_inline)) inline __m256i broadcast_low(
    const i64 *w) {
  return _mm256_set1_epi64x(*w);
}

__attribute__((target("avx2"), always_inline)) inline __m256i broadcast_high(
    const i64 *w) {
  uint32_t top;
  __builtin_memcpy(&top, (const char *)w + 4, 4);
  return _mm256_set1_epi32((int)top);
}

// Four neighbouring convolution sums over one common range: lane L gets
// sum over t = 0 .. n-1 of X[t] * Y[L - t], returned in out[L] with H < p,
// for n <= 2^31.
//
// Against four calls of dot_rev_avx2 this saves the reversal of Y (the four
// words Y[-t .. 3-t] are already in lane order) and the splitting of X: its
// two digits are broadcast straight from memory, the high one by a 32-bit
// load of the word's upper half.  One output per lane, so no horizontal
// sum.  The group kernels inline it (a call per group costs as much as a
// short sum); conv4_avx2 below is the same for callers built without AVX2.
__attribute__((target("avx2"), always_inline)) inline void conv4_lanes(
    const i64 *X, const i64 *Y, i64 n, u64 p, Acc out[4]) {
  __m256i w0 = _mm256_setzero_si256(), h0 = w0, w1 = w0, h1 = w0, w2 = w0,
          h2 = w0;
  // The first step takes the high digits of Y by a shift, the others by a
  // load four bytes up: that load reads the low half of Y[4 - t], a word
  // the sum reads anyway once t >= 1.
  if (n > 0) {
    const __m256i y = _mm256_loadu_si256((const __m256i *)Y);
    lanes_mac(w0, h0, w1, h1, w2, h2, broadcast_low(X), broadcast_high(X), y,
              _mm256_srli_epi64(y, 32));
  }
  for (i64 t = 1; t < n; t++) {
    const char *y = (const char *)(Y - t);
    lanes_mac(w0, h0, w1, h1, w2, h2, broadcast_low(X + t),
              broadcast_high(X + t), _mm256_loadu_si256((const __m256i *)y),
              _mm256_loadu_si256((const __m256i *)(y + 4)));
  }
  const LaneDigits d = lane_digits(w0, h0, w1, h1, w2, h2);
  // Aligned, so that no store crosses a cache line: the word loads below
  // then take their values straight from the stores.
  alignas(32) u64 d0[4], d1[4], d2[4], d3[4];
  _mm256_store_si256((__m256i *)d0, d.d0);
  _mm256_store_si256((__m256i *)d1, d.d1);
  _mm256_store_si256((__m256i *)d2, d.d2);
  _mm256_store_si256((__m256i *)d3, d.d3);
#pragma GCC unroll 4
  for (int L = 0; L < 4; L++)
    out[L] = digits_to_acc(d0[L], d1[L], d2[L], d3[L], p);
}

__attribute__((target("avx2"))) static inline void conv4_avx2(const i64 *X,
                                                              const i64 *Y,
                                                              i64 n, u64 p,
                                                              Acc out[4]) {
  conv4_lanes(X, Y, n, p, out);
}

}  // namespace zp

#endif
