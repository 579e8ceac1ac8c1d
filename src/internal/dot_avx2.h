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

// Sum over t = 0 .. n-1 of X[t] * Y[-t] (Y walks downward); H < 2p.
__attribute__((target("avx2"))) static inline Acc dot_rev_avx2(const i64 *X,
                                                               const i64 *Y,
                                                               i64 n, u64 p) {
  if (n < kDotAvx2Min) return dot_rev<true>(X, Y, n, p);
  const __m256i low32 = _mm256_set1_epi64x(0xffffffff);
  // Digit lanes: the sum is D0 + D1 * 2^32 + D2 * 2^64 + D3 * 2^96.  With
  // x = xh * 2^32 + xl (xh < 2^31) and y likewise, one product adds to the
  // lanes lo(xl yl); hi(xl yl) + lo(m); hi(m) + lo(xh yh); hi(xh yh), where
  // m = xl yh + xh yl < 2^64.  Each addend is below 2^33, so a lane stays
  // below 2^62 for any n < 2^31.
  __m256i d0 = _mm256_setzero_si256(), d1 = d0, d2 = d0, d3 = d0;
  i64 t = 0;
  for (; t + 4 <= n; t += 4) {
    __m256i x = _mm256_loadu_si256((const __m256i *)(X + t));
    // Y[-t-3 .. -t] reversed: swap the two 128-bit halves on the load and
    // the two words inside each half with a shuffle.
    __m256i y = _mm256_loadu2_m128i((const __m128i *)(Y - t - 3),
                                    (const __m128i *)(Y - t - 1));
    y = _mm256_shuffle_epi32(y, 0x4E);
    __m256i xh = _mm256_srli_epi64(x, 32), yh = _mm256_srli_epi64(y, 32);
    __m256i ll = _mm256_mul_epu32(x, y);
    __m256i m =
        _mm256_add_epi64(_mm256_mul_epu32(x, yh), _mm256_mul_epu32(xh, y));
    __m256i hh = _mm256_mul_epu32(xh, yh);
    d0 = _mm256_add_epi64(d0, _mm256_and_si256(ll, low32));
    d1 = _mm256_add_epi64(d1, _mm256_add_epi64(_mm256_srli_epi64(ll, 32),
                                               _mm256_and_si256(m, low32)));
    d2 = _mm256_add_epi64(d2, _mm256_add_epi64(_mm256_srli_epi64(m, 32),
                                               _mm256_and_si256(hh, low32)));
    d3 = _mm256_add_epi64(d3, _mm256_srli_epi64(hh, 32));
  }
  alignas(32) u64 lane[4][4];
  _mm256_store_si256((__m256i *)lane[0], d0);
  _mm256_store_si256((__m256i *)lane[1], d1);
  _mm256_store_si256((__m256i *)lane[2], d2);
  _mm256_store_si256((__m256i *)lane[3], d3);
  u128 D[4];
  for (int k = 0; k < 4; k++)  // four lanes below 2^62: below 2^64
    D[k] = (u128)lane[k][0] + lane[k][1] + lane[k][2] + lane[k][3];
  u128 low = D[0] + (D[1] << 32);                      // < 2^97
  u128 high = D[2] + (D[3] << 32) + (u64)(low >> 64);  // < 2^97
  // The sum is high * 2^64 + (low mod 2^64); high mod p becomes H < p.
  Acc s = {mod_2by1_any((u64)(high >> 64), (u64)high, p), (u64)low};
  // At most three more products, each followed by the subtraction: H < 2p.
  for (; t < n; t++) {
    acc_mac(s, (u64)X[t], (u64)Y[-t]);
    acc_csub(s, p);
  }
  return s;
}

// One step t of conv4_avx2.  Each of the three partial products P (ll, m
// and hh, all below 2^64) goes into two lanes: W += P, wrapping modulo
// 2^64, and H += P >> 32, exact.  The sum of the low halves is then
// W - H * 2^32 modulo 2^64, exact because it is below n * 2^32 < 2^64, so
// the low halves never need a mask of their own: two additions and a shift
// per partial product where a split into two digits takes two additions, a
// shift and a mask.
//
// HighFromLoad takes the high digits of Y by a load four bytes up instead
// of a shift; that load reads the low half of Y[4 - t], a word the sum
// reads anyway once t >= 1.
template <bool HighFromLoad>
__attribute__((target("avx2"), always_inline)) inline void conv4_step(
    const i64 *X, const i64 *Y, i64 t, __m256i w[3], __m256i h[3]) {
  const __m256i x = _mm256_set1_epi64x(X[t]);
  uint32_t top;
  __builtin_memcpy(&top, (const char *)(X + t) + 4, 4);  // little-endian
  const __m256i xh = _mm256_set1_epi32((int)top);
  const __m256i y = _mm256_loadu_si256((const __m256i *)(Y - t));
  const __m256i yh =
      HighFromLoad
          ? _mm256_loadu_si256((const __m256i *)((const char *)(Y - t) + 4))
          : _mm256_srli_epi64(y, 32);
  const __m256i ll = _mm256_mul_epu32(x, y);
  const __m256i m =  // xl yh + xh yl < 2 * 2^63
      _mm256_add_epi64(_mm256_mul_epu32(x, yh), _mm256_mul_epu32(xh, y));
  const __m256i hh = _mm256_mul_epu32(xh, yh);
  w[0] = _mm256_add_epi64(w[0], ll);
  h[0] = _mm256_add_epi64(h[0], _mm256_srli_epi64(ll, 32));
  w[1] = _mm256_add_epi64(w[1], m);
  h[1] = _mm256_add_epi64(h[1], _mm256_srli_epi64(m, 32));
  w[2] = _mm256_add_epi64(w[2], hh);
  h[2] = _mm256_add_epi64(h[2], _mm256_srli_epi64(hh, 32));
}

// Four neighbouring convolution sums over one common range: lane L gets
// sum over t = 0 .. n-1 of X[t] * Y[L - t], returned in out[L] with H < p.
//
// Against four calls of dot_rev_avx2 this saves the reversal of Y (the four
// words Y[-t .. 3-t] are already in lane order) and the splitting of X: its
// two digits are broadcast straight from memory, the high one by a 32-bit
// load of the word's upper half.
//
// With x = xh 2^32 + xl and y likewise, x y = ll + m 2^32 + hh 2^64; with
// L and H the sums of the low and high halves of each partial product, the
// lane's sum is the digit sum D0 + D1 2^32 + D2 2^64 + D3 2^96 with D0 =
// L(ll), D1 = H(ll) + L(m), D2 = H(m) + L(hh), D3 = H(hh).  Every L and H
// is below n * 2^32, so for n < 2^31 nothing overflows.
__attribute__((target("avx2"))) static inline void conv4_avx2(const i64 *X,
                                                              const i64 *Y,
                                                              i64 n, u64 p,
                                                              Acc out[4]) {
  __m256i w[3], h[3];
  for (int k = 0; k < 3; k++) w[k] = h[k] = _mm256_setzero_si256();
  if (n > 0) conv4_step<false>(X, Y, 0, w, h);
  for (i64 t = 1; t < n; t++) conv4_step<true>(X, Y, t, w, h);
  alignas(32) u64 W[3][4], H[3][4];
  for (int k = 0; k < 3; k++) {
    _mm256_store_si256((__m256i *)W[k], w[k]);
    _mm256_store_si256((__m256i *)H[k], h[k]);
  }
  for (int L = 0; L < 4; L++) {
    u64 low[3];
    for (int k = 0; k < 3; k++) low[k] = W[k][L] - (H[k][L] << 32);
    const u128 d0 = low[0], d1 = (u128)H[0][L] + low[1],
               d2 = (u128)H[1][L] + low[2], d3 = H[2][L];
    u128 lo = d0 + (d1 << 32);                    // < 2^96
    u128 hi = d2 + (d3 << 32) + (u64)(lo >> 64);  // < 2^96
    out[L] = Acc{mod_2by1_any((u64)(hi >> 64), (u64)hi, p), (u64)lo};
  }
}

}  // namespace zp

#endif
