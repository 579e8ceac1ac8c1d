// Division with remainder through Newton's inverse of the reversed divisor.
// Division by a polynomial whose leading coefficient is a unit has one
// quotient and one remainder, so the words are those of poldiv64s.
//
// With n = dA - dB + 1 quotient coefficients, f = rev(B) and g = 1 / f mod
// x^k, one step to precision k' <= 2k is
//   e = f g mod x^k' = 1 + x^k h,   g' = g - x^k (g h mod x^(k' - k)),
// after which f g' = 1 - x^2k h^2 = 1 mod x^k'.  Then rev(Q) = rev(A) g mod
// x^n, and R = A - Q B needs only its low dB words.  Every product goes
// through polmul64s_scr, which picks its own tier; products are computed in
// place (its result may be its operand).
#ifndef ZPOLY64_FAST_NEWTON_DIVISION_H
#define ZPOLY64_FAST_NEWTON_DIVISION_H

#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Words of W for newton_divide on a divisor of degree dB <= m: the inverse
// (at most dB words), the product buffer (2 dB - 1) and the scratch of the
// products, none longer than dB by dB.  Monotone in m.
static inline i64 newton_division_itch(i64 m) {
  return m + (2 * m - 1) + polmul64s_itch((int)(m - 1), (int)(m - 1));
}

// g[0 .. n-1] <- 1 / rev(B) mod x^n for u = 1 / B[dB].  P has 2n - 1 words,
// S the scratch of products up to n by n.
static inline void reversed_inverse(const i64 *B, i64 dB, i64 n, i64 u, i64 p,
                                    i64 *g, i64 *P, i64 *S) {
  i64 prec[64];  // n, ceil(n / 2), ... down to 2: at most 32 steps
  int steps = 0;
  for (i64 k = n; k > 1; k = (k + 1) / 2) prec[steps++] = k;
  g[0] = u;
  i64 k = 1;
  while (steps > 0) {
    const i64 k2 = prec[--steps], m = k2 - k;  // 1 <= m <= k
    for (i64 i = 0; i < k2; i++) P[i] = i <= dB ? B[dB - i] : 0;
    polmul64s_scr(P, g, P, (int)(k2 - 1), (int)(k - 1), p, S);  // e
    for (i64 i = 0; i < m; i++) P[i] = P[k + i];                // h
    polmul64s_scr(P, g, P, (int)(m - 1), (int)(m - 1), p, S);
    for (i64 i = 0; i < m; i++) g[k + i] = P[i] == 0 ? 0 : p - P[i];
    k = k2;
  }
}

// poldiv64s's results for 1 <= dB <= dA, p >= 2, u = 1 / B[dB] mod p; W of
// newton_division_itch(dB) words.  Returns deg(A mod B).
//
// The quotient is found in blocks of at most b = min(dA - dB + 1, dB)
// coefficients from the top, all with one inverse g mod x^b: the top c
// quotient coefficients of the running remainder (degree top) depend only
// on its top c coefficients, and subtracting them times B clears exactly
// those words, which then receive the block.  Each block costs two
// products of at most dB by dB, so a long quotient over a short divisor
// costs (dA - dB) / dB such pairs instead of an inverse of the quotient's
// length.
static inline int newton_divide(i64 *A, const i64 *B, i64 dA, i64 dB, i64 p,
                                i64 u, i64 *W) {
  const i64 n = dA - dB + 1, b = n < dB ? n : dB;
  i64 *g = W, *P = g + b, *S = P + (2 * dB - 1);
  reversed_inverse(B, dB, b, u, p, g, P, S);
  for (i64 top = dA; top >= dB;) {
    const i64 c = top - dB + 1 < b ? top - dB + 1 : b, low = top - c + 1;
    // The block reversed: A[top], ..., A[low] times g, mod x^c.
    for (i64 i = 0; i < c; i++) P[i] = A[top - i];
    polmul64s_scr(P, g, P, (int)(c - 1), (int)(c - 1), p, S);
    for (i64 i = 0; i < c; i++) A[low + i] = P[c - 1 - i];
    // The words below the block, A[low - dB .. low - 1], lose the block
    // times B mod x^dB; those of the block itself would become zero.
    polmul64s_scr(A + low, B, P, (int)(c - 1), (int)(dB - 1), p, S);
    i64 *R = A + (low - dB);
    for (i64 i = 0; i < dB; i++) R[i] = sub_mod(R[i], P[i], p);
    top = low - 1;
  }
  return trimmed_degree(A, dB - 1);
}

}  // namespace fast
}  // namespace zp

#endif
