// The schoolbook product on AVX-512 IFMA for odd p with 2^9 < p < 2^52,
// below the transform's crossover: sixteen result coefficients at a time,
// each a sum of 52-bit halves of the products (madd52lo / madd52hi, exact
// for residues below 2^52), then reduced by two Montgomery steps with
// R = 2^52 and a Montgomery product by R^3, eight lanes at once.  It
// replaces the classical kernel's hardware division per coefficient.
//
// Bounds, with n <= kIfmaSchoolbookMax terms per coefficient: the low
// halves sum below n 2^52 and the high halves below n p, so after the carry
// T = hi 2^52 + lo has lo < 2^52 and hi < 2^60; REDC(T) < hi + p + 1 <
// 2^61; its second step, of x = x1 2^52 + x0 with x1 < 2^9, is below
// 2^9 + p + 1 <= 2p; the product by R^3 mod p of the canonical value is
// below p^2 < p R, so its REDC is below 2p.  In all, T R^-2 R^3 R^-1 = T.
//
// Result coefficients are made from the top block down, and a block reads
// operand words of index at most its own top: the result may overwrite
// either operand.
#ifndef ZPOLY64_FAST_SCHOOLBOOK_IFMA_H
#define ZPOLY64_FAST_SCHOOLBOOK_IFMA_H

#include "fast/montgomery.h"
#include "fast/montgomery_ifma.h"

namespace zp {
namespace fast {

// The shorter operand's most coefficients: the sums' bounds above.
constexpr i64 kIfmaSchoolbookMax = 256;

static inline bool ifma_schoolbook_fits(i64 shorter, u64 p) {
  return shorter <= kIfmaSchoolbookMax && (p & 1) && p > (1u << 9) &&
         p < ((u64)1 << 52);
}

// (T + m p) / 2^52 for T = hi 2^52 + lo, lo < 2^52, m = -T / p mod 2^52:
// lo + (m p mod 2^52) is 0 when lo is 0, else 2^52, its carry.
ZP_TARGET_IFMA static inline V8 redc52_v8(V8 lo, V8 hi, V8 p, V8 pneg) {
  const V8 m = _mm512_madd52lo_epu64(_mm512_setzero_si512(), lo, pneg);
  const __mmask8 carry = _mm512_test_epi64_mask(lo, lo);
  hi = _mm512_mask_add_epi64(hi, carry, hi, _mm512_set1_epi64(1));
  return _mm512_madd52hi_epu64(hi, m, p);
}

// Lanes l of L[j0 + l] with 0 <= j0 + l <= dL, zero elsewhere; nothing
// outside L is read.
ZP_TARGET_IFMA static inline V8 window_v8(const i64 *L, i64 dL, i64 j0) {
  if (j0 >= 0 && j0 + 7 <= dL)
    return _mm512_loadu_si512((const void *)(L + j0));
  unsigned m = 0xFF;
  if (j0 + 7 > dL) m = j0 > dL ? 0 : m >> (j0 + 7 - dL);
  if (j0 < 0) {
    if (j0 <= -8) return _mm512_setzero_si512();
    // L[0 ..] into the lanes from -j0 on.
    m &= 0xFFu << (-j0);
    return _mm512_maskz_expandloadu_epi64((__mmask8)m, (const void *)L);
  }
  return _mm512_maskz_loadu_epi64((__mmask8)m, (const void *)(L + j0));
}

// C[0 .. dA + dB] = A B mod p for ifma_schoolbook_fits(min(dA, dB) + 1, p).
ZP_TARGET_IFMA static inline void ifma_schoolbook_mul(const i64 *A,
                                                      const i64 *B, i64 *C,
                                                      i64 dA, i64 dB, u64 p) {
  const i64 *S = A, *L = B;
  i64 dS = dA, dL = dB;
  if (dS > dL) {
    S = B, L = A;
    dS = dB, dL = dA;
  }
  const i64 dC = dA + dB;
  const V8 vp = _mm512_set1_epi64((long long)p);
  const V8 pneg =
      _mm512_set1_epi64((long long)((0 - const_inv_word(p)) & kMask52));
  const V8 mask = _mm512_set1_epi64((long long)kMask52);
  const u64 r2 = (u64)(((u128)1 << 104) % p);  // R^2 mod p
  const V8 r3 = _mm512_set1_epi64((long long)(u64)(((u128)r2 << 52) % p));
  const V8 zero = _mm512_setzero_si512();
  for (i64 k = dC / 16 * 16; k >= 0; k -= 16) {
    V8 lo0 = zero, hi0 = zero, lo1 = zero, hi1 = zero;
    const i64 first = k - dL > 0 ? k - dL : 0;
    const i64 last = k + 15 < dS ? k + 15 : dS;
    for (i64 i = first; i <= last; i++) {
      const V8 a = _mm512_set1_epi64(S[i]);
      const V8 b0 = window_v8(L, dL, k - i), b1 = window_v8(L, dL, k + 8 - i);
      lo0 = _mm512_madd52lo_epu64(lo0, a, b0);
      hi0 = _mm512_madd52hi_epu64(hi0, a, b0);
      lo1 = _mm512_madd52lo_epu64(lo1, a, b1);
      hi1 = _mm512_madd52hi_epu64(hi1, a, b1);
    }
    V8 lo[2] = {lo0, lo1}, hi[2] = {hi0, hi1};
    for (int h = 0; h < 2; h++) {
      const i64 at = k + 8 * h;
      if (at > dC) break;
      const V8 T_hi = _mm512_add_epi64(hi[h], shr52_v8(lo[h]));
      const V8 x = redc52_v8(_mm512_and_si512(lo[h], mask), T_hi, vp, pneg);
      V8 y = redc52_v8(_mm512_and_si512(x, mask), shr52_v8(x), vp, pneg);
      y = csub_v8(y, vp);
      V8 z = redc52_v8(_mm512_madd52lo_epu64(zero, y, r3),
                       _mm512_madd52hi_epu64(zero, y, r3), vp, pneg);
      z = csub_v8(z, vp);
      const i64 count = dC - at + 1;
      if (count >= 8)
        _mm512_storeu_si512((void *)(C + at), z);
      else
        _mm512_mask_storeu_epi64((void *)(C + at),
                                 (__mmask8)((1u << count) - 1), z);
    }
  }
}

}  // namespace fast
}  // namespace zp

#endif
