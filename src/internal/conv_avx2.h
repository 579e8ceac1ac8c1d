// The AVX2 product, square and division: result coefficients are made four
// at a time, top down, by conv4_lanes over the index range the four share,
// plus the at most three products per coefficient at either end of its own
// range.  They give the same words as the portable kernels.
//
// Aliasing is as for the portable kernels: a product group k0 .. k0+3 reads
// operand words of index <= k0 + 3 only, and its four results are stored
// after all four are summed, so the result array may be an operand.
//
// The loops over the four outputs of a group say `#pragma GCC unroll 4`:
// -O3 unrolls them by itself, -O2 does not, and rolled they keep the four
// accumulators in memory and branch per output (the library is built at
// -O2, as distributions build it).
#ifndef ZPOLY64_INTERNAL_CONV_AVX2_H
#define ZPOLY64_INTERNAL_CONV_AVX2_H

#include "internal/dot_avx2.h"
#include "internal/polykernels.h"
#include "internal/thresholds.h"

namespace zp {

// Shorter shared ranges go to the one-coefficient sums.
constexpr i64 kConv4Min = 8;

// The sum over i = lo(k) .. hi(k) of X[i] * Y[k - i] (zero when empty), as
// dot_rev_avx2 with its choice made here: most of these sums are short, and
// inlined they cost no call (-O2 does not inline dot_rev_avx2 by itself).
template <class Lo, class Hi>
__attribute__((target("avx2"), always_inline)) inline Acc one_sum(
    const i64 *X, const i64 *Y, i64 k, Lo lo, Hi hi, u64 p) {
  const i64 from = lo(k), n = hi(k) - from + 1;
  if (n <= 0) return Acc{0, 0};
  if (n < kDotAvx2Min) return dot_rev<true>(X + from, Y + (k - from), n, p);
  return dot_rev_lanes(X + from, Y + (k - from), n, p);
}

// The same sums for the four outputs k = k0 + L into s[L], H < 2p.  lo and
// hi grow with k by at most one per step, so the four ranges share
// lo(k0 + 3) .. hi(k0) and differ by at most three terms at either end.
template <class Lo, class Hi>
__attribute__((target("avx2"), always_inline)) inline void four_sums(
    const i64 *X, const i64 *Y, i64 k0, Lo lo, Hi hi, u64 p, Acc s[4]) {
  const i64 I0 = lo(k0 + 3), I1 = hi(k0);
  if (I1 - I0 + 1 < kConv4Min) {
#pragma GCC unroll 4
    for (int L = 0; L < 4; L++) s[L] = one_sum(X, Y, k0 + L, lo, hi, p);
    return;
  }
  conv4_lanes(X + I0, Y + (k0 - I0), I1 - I0 + 1, p, s);
#pragma GCC unroll 4
  for (int L = 0; L < 4; L++) {
    acc_ends(s[L], X, Y, k0 + L, lo(k0 + L), I0 - 1, p);
    acc_ends(s[L], X, Y, k0 + L, I1 + 1, hi(k0 + L), p);
  }
}

// C[0 .. dA + dB] = A * B for dA, dB >= 0 (not trimmed).
__attribute__((target("avx2"))) static inline void mul_groups_avx2(
    const i64 *A, const i64 *B, i64 *C, i64 dA, i64 dB, u64 p) {
  auto lo = [&](i64 k) { return k - dB > 0 ? k - dB : 0; };
  auto hi = [&](i64 k) { return k < dA ? k : dA; };
  i64 k = dA + dB;
  for (; k >= 3; k -= 4) {
    Acc s[4];
    four_sums(A, B, k - 3, lo, hi, p, s);
#pragma GCC unroll 4
    for (int L = 0; L < 4; L++) C[k - 3 + L] = (i64)acc_reduce(s[L], p);
  }
  for (; k >= 0; k--) C[k] = (i64)acc_reduce(one_sum(A, B, k, lo, hi, p), p);
}

// B = A^2 for dA >= 0: twice the cross products A[i] * A[k - i], i < k - i,
// plus the middle term, as the portable square.
__attribute__((target("avx2"))) static inline void sqr_groups_avx2(const i64 *A,
                                                                   i64 *B,
                                                                   i64 dA,
                                                                   u64 p) {
  auto lo = [&](i64 k) { return k - dA > 0 ? k - dA : 0; };
  auto hi = [&](i64 k) { return (k + 1) / 2 - 1; };  // last i < k - i
  // Doubling and the middle term of coefficient k, from the cross sum s with
  // H < 2p, as in the portable square.
  auto finish = [&](Acc s, i64 k) {
    acc_csub(s, p);  // H < p
    s.hi = (s.hi << 1) | (s.lo >> 63);
    s.lo <<= 1;
    acc_csub(s, p);  // 2H + 1 <= 2p - 1: one subtraction
    if ((k & 1) == 0) acc_mac(s, (u64)A[k / 2], (u64)A[k / 2]);  // H < 2p
    return (i64)acc_reduce(s, p);
  };
  i64 k = 2 * dA;
  for (; k >= 3; k -= 4) {
    Acc s[4];
    four_sums(A, A, k - 3, lo, hi, p, s);
    i64 r[4];  // all four are summed before B, which may be A, is written
#pragma GCC unroll 4
    for (int L = 0; L < 4; L++) r[L] = finish(s[L], k - 3 + L);
#pragma GCC unroll 4
    for (int L = 0; L < 4; L++) B[k - 3 + L] = r[L];
  }
  for (; k >= 0; k--) B[k] = finish(one_sum(A, A, k, lo, hi, p), k);
}

// The division in place of A (degree dA) by B (degree dB >= 1), as the
// portable left-looking kernel: position i ends as A[i] minus the sum of
// B[j] * A[i + dB - j] over its range of j, scaled by u for quotient
// positions.  In the sums' terms above that is output k = i + dB of X = B
// and Y = A.
//
// Remainder positions (i < dB) read quotient words only, so they are made
// four at a time like product coefficients.  A quotient position reads the
// three positions above it, so a block i0 .. i0+3 sums only the words of
// earlier blocks with the vector kernel (j <= dB - 4) and finishes its
// positions top down, each adding its last three products once the words
// they read are final.
__attribute__((target("avx2"))) static inline void div_groups_avx2(
    i64 *A, const i64 *B, i64 dA, i64 dB, u64 p, u64 u, const FixedMul &mu) {
  // The range of j for output k = i + dB: j >= i - (dA - dB), j <= dB - 1
  // and j <= i.
  auto lo = [&](i64 k) { return k - dA > 0 ? k - dA : 0; };
  auto hi = [&](i64 k) { return k - dB < dB - 1 ? k - dB : dB - 1; };
  // A quotient position is scaled by u, a remainder position is not; the
  // two loops know which they make, so no position tests i >= dB.
  auto finish_quotient = [&](i64 i, Acc s) {
    u64 v = (u64)sub_mod(A[i], (i64)acc_reduce(s, p), (i64)p);
    if (u != 1) v = fixed_mul(v, mu);
    A[i] = (i64)v;
  };
  auto finish_remainder = [&](i64 i, Acc s) {
    A[i] = sub_mod(A[i], (i64)acc_reduce(s, p), (i64)p);
  };
  i64 i = dA;
  for (; i - 3 >= dB; i -= 4) {
    const i64 i0 = i - 3, J0 = lo(i0 + 3 + dB), J1 = dB - 4;
    if (J1 - J0 + 1 < kConv4Min) {
#pragma GCC unroll 4
      for (int L = 3; L >= 0; L--)
        finish_quotient(i0 + L, one_sum(B, A, i0 + L + dB, lo, hi, p));
      continue;
    }
    Acc s[4];
    conv4_lanes(B + J0, A + (i0 + dB - J0), J1 - J0 + 1, p, s);
#pragma GCC unroll 4
    for (int L = 3; L >= 0; L--) {
      const i64 k = i0 + L + dB;
      acc_ends(s[L], B, A, k, lo(k), J0 - 1, p);
      acc_ends(s[L], B, A, k, dB - 3, dB - 1, p);
      finish_quotient(i0 + L, s[L]);
    }
  }
  for (; i >= dB; i--) finish_quotient(i, one_sum(B, A, i + dB, lo, hi, p));
  for (; i >= 3; i -= 4) {
    Acc s[4];
    four_sums(B, A, i - 3 + dB, lo, hi, p, s);
#pragma GCC unroll 4
    for (int L = 3; L >= 0; L--) finish_remainder(i - 3 + L, s[L]);
  }
  for (; i >= 0; i--) finish_remainder(i, one_sum(B, A, i + dB, lo, hi, p));
}

}  // namespace zp

#endif
