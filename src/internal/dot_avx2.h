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

// One step t of conv4_avx2 into the digit lanes d.  HighFromLoad takes the
// high digits of Y by a load four bytes up instead of a shift; that load
// reads the low half of Y[4 - t], a word the sum reads anyway once t >= 1.
template <bool HighFromLoad>
__attribute__((target("avx2"), always_inline)) inline void conv4_step(
    const i64 *X, const i64 *Y, i64 t, __m256i d[4]) {
  const __m256i low32 = _mm256_set1_epi64x(0xffffffff);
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
  const __m256i m =
      _mm256_add_epi64(_mm256_mul_epu32(x, yh), _mm256_mul_epu32(xh, y));
  const __m256i hh = _mm256_mul_epu32(xh, yh);
  d[0] = _mm256_add_epi64(d[0], _mm256_and_si256(ll, low32));
  d[1] = _mm256_add_epi64(d[1], _mm256_add_epi64(_mm256_srli_epi64(ll, 32),
                                                 _mm256_and_si256(m, low32)));
  d[2] = _mm256_add_epi64(d[2], _mm256_add_epi64(_mm256_srli_epi64(m, 32),
                                                 _mm256_and_si256(hh, low32)));
  d[3] = _mm256_add_epi64(d[3], _mm256_srli_epi64(hh, 32));
}

// Four neighbouring convolution sums over one common range: lane L gets
// sum over t = 0 .. n-1 of X[t] * Y[L - t], returned in out[L] with H < p.
//
// Against four calls of dot_rev_avx2 this saves the reversal of Y (the four
// words Y[-t .. 3-t] are already in lane order) and the splitting of X: its
// two digits are broadcast straight from memory, the high one by a 32-bit
// load of the word's upper half.  The digit lanes are those of
// dot_rev_avx2, one output per lane, with the same bound.
__attribute__((target("avx2"))) static inline void conv4_avx2(const i64 *X,
                                                              const i64 *Y,
                                                              i64 n, u64 p,
                                                              Acc out[4]) {
  __m256i d[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(),
                  _mm256_setzero_si256(), _mm256_setzero_si256()};
  if (n > 0) conv4_step<false>(X, Y, 0, d);
  for (i64 t = 1; t < n; t++) conv4_step<true>(X, Y, t, d);
  alignas(32) u64 lane[4][4];
  for (int k = 0; k < 4; k++) _mm256_store_si256((__m256i *)lane[k], d[k]);
  for (int L = 0; L < 4; L++) {
    u128 low = (u128)lane[0][L] + ((u128)lane[1][L] << 32);    // < 2^95
    u128 high = (u128)lane[2][L] + ((u128)lane[3][L] << 32) +  // < 2^95
                (u64)(low >> 64);
    out[L] = Acc{mod_2by1_any((u64)(high >> 64), (u64)high, p), (u64)low};
  }
}

}  // namespace zp

#endif
