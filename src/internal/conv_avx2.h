// The AVX2 product, square and division: result coefficients are made four
// at a time, top down, by conv4_avx2 over the index range the four share,
// plus the at most three products per coefficient at either end of its own
// range.  They give the same words as the portable kernels.
//
// Aliasing is as for the portable kernels: a product group k0 .. k0+3 reads
// operand words of index <= k0 + 3 only, and its four results are stored
// after all four are summed, so the result array may be an operand.
#ifndef ZPOLY64_INTERNAL_CONV_AVX2_H
#define ZPOLY64_INTERNAL_CONV_AVX2_H

#include "internal/dot_avx2.h"
#include "internal/polykernels.h"

namespace zp {

// Shorter shared ranges go to the one-coefficient sums.
constexpr i64 kConv4Min = 8;

// Sizes from which the vector kernels beat the portable ones on Zen 3
// (measured from 24 to 128 coefficients): the shorter factor of a product,
// the longest sum of a division (min(dB, dA - dB + 1)), and the operand of
// a square, whose sums are half as long for the same overhead per result.
constexpr i64 kMulAvx2Min = 40;
constexpr i64 kDivAvx2Min = 40;
constexpr i64 kSqrAvx2Min = 96;

// s += sum over i = from .. to of X[i] * Y[k - i], subtracting after each
// product: an accumulator that starts with H < p keeps it.
static inline void acc_range(Acc &s, const i64 *X, const i64 *Y, i64 k,
                             i64 from, i64 to, u64 p) {
  for (i64 i = from; i <= to; i++) {
    acc_mac(s, (u64)X[i], (u64)Y[k - i]);
    acc_csub(s, p);
  }
}

// C[0 .. dA + dB] = A * B for dA, dB >= 0 (not trimmed).
__attribute__((target("avx2"))) static inline void mul_groups_avx2(
    const i64 *A, const i64 *B, i64 *C, i64 dA, i64 dB, u64 p) {
  auto lo_of = [&](i64 k) { return k - dB > 0 ? k - dB : 0; };
  auto hi_of = [&](i64 k) { return k < dA ? k : dA; };
  i64 k = dA + dB;
  for (; k >= 3; k -= 4) {
    const i64 k0 = k - 3, I0 = lo_of(k0 + 3), I1 = hi_of(k0);
    Acc s[4];
    if (I1 - I0 + 1 >= kConv4Min) {
      conv4_avx2(A + I0, B + (k0 - I0), I1 - I0 + 1, p, s);
      for (int L = 0; L < 4; L++) {
        acc_range(s[L], A, B, k0 + L, lo_of(k0 + L), I0 - 1, p);
        acc_range(s[L], A, B, k0 + L, I1 + 1, hi_of(k0 + L), p);
      }
    } else {
      for (int L = 0; L < 4; L++) {
        const i64 lo = lo_of(k0 + L), hi = hi_of(k0 + L);
        s[L] = dot_rev_avx2(A + lo, B + (k0 + L - lo), hi - lo + 1, p);
      }
    }
    for (int L = 0; L < 4; L++) C[k0 + L] = (i64)acc_reduce(s[L], p);
  }
  for (; k >= 0; k--) {
    const i64 lo = lo_of(k), hi = hi_of(k);
    C[k] =
        (i64)acc_reduce(dot_rev_avx2(A + lo, B + (k - lo), hi - lo + 1, p), p);
  }
}

// B = A^2 for dA >= 0: twice the cross products A[i] * A[k - i], i < k - i,
// plus the middle term, as the portable square.
__attribute__((target("avx2"))) static inline void sqr_groups_avx2(const i64 *A,
                                                                   i64 *B,
                                                                   i64 dA,
                                                                   u64 p) {
  auto lo_of = [&](i64 k) { return k - dA > 0 ? k - dA : 0; };
  auto top_of = [&](i64 k) { return (k + 1) / 2 - 1; };  // last i < k - i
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
  auto cross = [&](i64 k) {
    const i64 lo = lo_of(k), n = top_of(k) - lo + 1;
    return n > 0 ? dot_rev_avx2(A + lo, A + (k - lo), n, p) : Acc{0, 0};
  };
  i64 k = 2 * dA;
  for (; k >= 3; k -= 4) {
    const i64 k0 = k - 3, I0 = lo_of(k0 + 3), I1 = top_of(k0);
    Acc s[4];
    if (I1 - I0 + 1 >= kConv4Min) {
      conv4_avx2(A + I0, A + (k0 - I0), I1 - I0 + 1, p, s);
      for (int L = 0; L < 4; L++) {
        acc_range(s[L], A, A, k0 + L, lo_of(k0 + L), I0 - 1, p);
        acc_range(s[L], A, A, k0 + L, I1 + 1, top_of(k0 + L), p);
      }
    } else {
      for (int L = 0; L < 4; L++) s[L] = cross(k0 + L);
    }
    i64 r[4];
    for (int L = 0; L < 4; L++) r[L] = finish(s[L], k0 + L);
    for (int L = 0; L < 4; L++) B[k0 + L] = r[L];
  }
  for (; k >= 0; k--) B[k] = finish(cross(k), k);
}

// The division in place of A (degree dA) by B (degree dB >= 1), as the
// portable left-looking kernel: position i ends as A[i] minus the sum of
// B[j] * A[i + dB - j] over its range, scaled by u for quotient positions.
//
// Remainder positions (i < dB) read quotient words only, so they are made
// four at a time like product coefficients.  A quotient position reads the
// three positions above it, so a block i0 .. i0+3 sums only the words of
// earlier blocks with the vector kernel (j <= dB - 4) and finishes its
// positions top down, each adding its last three products once the words
// they read are final.
__attribute__((target("avx2"))) static inline void div_groups_avx2(
    i64 *A, const i64 *B, i64 dA, i64 dB, u64 p, u64 u, const FixedMul &mu) {
  const i64 dQ = dA - dB;
  auto lo_of = [&](i64 i) { return i - dQ > 0 ? i - dQ : 0; };
  auto hi_of = [&](i64 i) { return dB - 1 < i ? dB - 1 : i; };
  auto finish = [&](i64 i, Acc s) {
    u64 v = (u64)sub_mod(A[i], (i64)acc_reduce(s, p), (i64)p);
    if (i >= dB && u != 1) v = fixed_mul(v, mu);
    A[i] = (i64)v;
  };
  auto single = [&](i64 i) {
    const i64 lo = lo_of(i), hi = hi_of(i);
    Acc s = {0, 0};
    if (lo <= hi) s = dot_rev_avx2(B + lo, A + (i + dB - lo), hi - lo + 1, p);
    finish(i, s);
  };
  i64 i = dA;
  for (; i - 3 >= dB; i -= 4) {
    const i64 i0 = i - 3, J0 = lo_of(i0 + 3), J1 = dB - 4;
    if (J1 - J0 + 1 < kConv4Min) {
      for (int L = 3; L >= 0; L--) single(i0 + L);
      continue;
    }
    Acc s[4];
    conv4_avx2(B + J0, A + (i0 + dB - J0), J1 - J0 + 1, p, s);
    for (int L = 3; L >= 0; L--) {
      const i64 k = i0 + L;
      acc_range(s[L], B, A, k + dB, lo_of(k), J0 - 1, p);
      acc_range(s[L], B, A, k + dB, dB - 3, dB - 1, p);
      finish(k, s[L]);
    }
  }
  for (; i >= dB; i--) single(i);
  for (; i >= 3; i -= 4) {
    const i64 i0 = i - 3, J0 = lo_of(i0 + 3), J1 = i0;
    if (J1 - J0 + 1 < kConv4Min) {
      for (int L = 3; L >= 0; L--) single(i0 + L);
      continue;
    }
    Acc s[4];
    conv4_avx2(B + J0, A + (i0 + dB - J0), J1 - J0 + 1, p, s);
    for (int L = 3; L >= 0; L--) {
      const i64 k = i0 + L;
      acc_range(s[L], B, A, k + dB, lo_of(k), J0 - 1, p);
      acc_range(s[L], B, A, k + dB, J1 + 1, hi_of(k), p);
      finish(k, s[L]);
    }
  }
  for (; i >= 0; i--) single(i);
}

}  // namespace zp

#endif
