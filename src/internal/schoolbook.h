// The portable schoolbook kernels: the products of one result coefficient
// are summed exactly in two words with the pair schedule of dot_rev and
// reduced with one hardware division.  The exported routines take these
// below the vector kernels' sizes and on processors without AVX2; the
// tests compare the two at every size.
#ifndef ZPOLY64_INTERNAL_SCHOOLBOOK_H
#define ZPOLY64_INTERNAL_SCHOOLBOOK_H

#include "internal/polykernels.h"
#include "internal/word.h"

namespace zp {

// C[0 .. dA + dB] = A * B for dA, dB >= 0, from the top down: coefficient k
// reads operand words of index <= k only, so C may be an operand.
static inline void mul_schoolbook(const i64 *A, const i64 *B, i64 *C, i64 dA,
                                  i64 dB, u64 p) {
  for (i64 k = dA + dB; k >= 0; k--) {
    i64 lo = k - dB > 0 ? k - dB : 0;
    i64 hi = k < dA ? k : dA;
    // A[lo..hi] against B[k-lo] downward; H < 2p on return.
    Acc s = dot_rev<true>(A + lo, B + (k - lo), hi - lo + 1, p);
    C[k] = (i64)acc_reduce(s, p);
  }
}

// B[0 .. 2 dA] = A^2 for dA >= 0, each cross product once and doubled; B may
// be A, as for the product.
static inline void sqr_schoolbook(const i64 *A, i64 *B, i64 dA, u64 p) {
  for (i64 k = 2 * dA; k >= 0; k--) {
    i64 lo = k - dA > 0 ? k - dA : 0;
    // Cross products A[i] * A[k-i] for lo <= i < k - i.
    i64 n = (k + 1) / 2 - lo;
    Acc s = {0, 0};
    if (n > 0) s = dot_rev<true>(A + lo, A + (k - lo), n, p);
    acc_csub(s, p);  // H < p
    // Doubling: 2H + 1 <= 2p - 1, so one subtraction brings H below p.
    s.hi = (s.hi << 1) | (s.lo >> 63);
    s.lo <<= 1;
    acc_csub(s, p);
    // The middle term raises H by at most (p - 1) / 2: H < 2p still.
    if ((k & 1) == 0) acc_mac(s, (u64)A[k / 2], (u64)A[k / 2]);
    B[k] = (i64)acc_reduce(s, p);
  }
}

// A (degree dA >= dB) divided in place by B (degree dB >= 0), left-looking:
// position i becomes A[i] minus the sum of B[j] * A[i + dB - j] over the
// quotient words already final, scaled for quotient positions by u, the
// inverse of B's leading coefficient (mu its precomputed product).
static inline void div_schoolbook(i64 *A, const i64 *B, i64 dA, i64 dB, u64 p,
                                  u64 u, const FixedMul &mu) {
  i64 dQ = dA - dB;
  for (i64 i = dA; i >= 0; i--) {
    i64 lo = i - dQ > 0 ? i - dQ : 0;
    i64 hi = dB - 1 < i ? dB - 1 : i;
    // B[lo..hi] against A[i + dB - lo] downward; every word read is a final
    // quotient coefficient.  A lone last term is added unchecked: the pairs
    // leave H <= (p - 1) + (p - 1) / 2 and it adds at most (p - 1) / 2, so
    // H < 2p still holds for the final reduction.
    u64 S = 0;
    if (lo <= hi) {
      Acc s = dot_rev<false>(B + lo, A + (i + dB - lo), hi - lo + 1, p);
      S = acc_reduce(s, p);
    }
    u64 v = (u64)sub_mod(A[i], (i64)S, (i64)p);
    if (i >= dB && u != 1) v = fixed_mul(v, mu);
    A[i] = (i64)v;
  }
}

}  // namespace zp

#endif
