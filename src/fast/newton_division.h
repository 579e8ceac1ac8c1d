// Division with remainder through Newton's inverse of the reversed divisor.
// Division by a polynomial whose leading coefficient is a unit has one
// quotient and one remainder, so the words are those of poldiv64s.
//
// With n = dA - dB + 1 quotient coefficients, f = rev(B) and g = 1 / f mod
// x^k, one step to precision k' <= 2k is
//   e = f g mod x^k' = 1 + x^k h,   g' = g - x^k (g h mod x^(k' - k)),
// after which f g' = 1 - x^2k h^2 = 1 mod x^k'.  Then rev(Q) = rev(A) g mod
// x^n (Karp and Markstein fold the last step of g into that product), and
// R = A - Q B needs only its low dB words.  Products go through
// polmul64s_scr, which picks its own tier, except two that need only part
// of their coefficients and take a cyclic transform of 2^e or 3 2^e words
// when that is shorter than the product: e, whose wrapped words land below x^k
// where they are not needed, and Q B, whose wrapped words are the known top of
// the dividend.
#ifndef ZPOLY64_FAST_NEWTON_DIVISION_H
#define ZPOLY64_FAST_NEWTON_DIVISION_H

#include "fast/crossover.h"
#include "fast/kernel_choice.h"
#include "fast/transform_product.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// The cyclic product of la by lb coefficients in the shape c pays when the
// transform tier takes the product and its own shape is longer.
static inline bool cyclic_pays(i64 la, i64 lb, TransformLength c) {
  const i64 shorter = la < lb ? la : lb;
  return shorter >= mul_crossovers().transform &&
         c.L() < transform_kernel().shape(la + lb - 1).L();
}

static inline void cyclic_product(const i64 *A, i64 la, const i64 *B, i64 lb,
                                  TransformLength c, i64 p, i64 *C, i64 *S) {
  const i64 shorter = la < lb ? la : lb;
  transform_mul_cyclic(A, B, C, la - 1, lb - 1, c, (u64)p, (u64 *)S,
                       primes_needed(shorter, (u64)p), transform_kernel());
}

// The cyclic shape for a divisor of degree m: L > m.
static inline TransformLength divisor_cyclic_shape(i64 m) {
  return cyclic_shape(m + 1);
}

// Words of the product buffer for a divisor of degree m: a product of m by
// m words, or a cyclic one.
static inline i64 newton_buffer_words(i64 m) {
  const i64 cyc = divisor_cyclic_shape(m).L();
  return 2 * m - 1 > cyc ? 2 * m - 1 : cyc;
}

// Words of W for newton_divide on a divisor of degree dB <= m: the inverse
// (at most dB + 1 words), the product buffer and the scratch of the products,
// none longer than dB by dB.  Monotone in m.
static inline i64 newton_division_itch(i64 m) {
  const i64 mul = polmul64s_itch((int)(m - 1), (int)(m - 1));
  const i64 cyc = transform_cyclic_itch(divisor_cyclic_shape(m),
                                        primes_needed_any_p(m + 1));
  return m + 1 + newton_buffer_words(m) + (mul > cyc ? mul : cyc);
}

// g[0 .. n-1] <- 1 / rev(B) mod x^n for u = 1 / B[dB], n <= dB.  P has
// newton_buffer_words(dB) words, S the scratch of products up to n by n.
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
    const TransformLength c = cyclic_shape(k2);
    if (cyclic_pays(k2, k, c)) {
      // e mod x^L - 1, L >= k2: words from L on fold onto 0 .. k - 2.
      cyclic_product(P, k2, g, k, c, p, P, S);
      for (i64 i = 0; i < m; i++) P[i] = P[k + i];  // h
    } else {
      polmul64s_scr(P, g, P, (int)(k2 - 1), (int)(k - 1), p, S);  // e
      for (i64 i = 0; i < m; i++) P[i] = P[k + i];                // h
    }
    polmul64s_scr(P, g, P, (int)(m - 1), (int)(m - 1), p, S);
    for (i64 i = 0; i < m; i++) g[k + i] = P[i] == 0 ? 0 : p - P[i];
    k = k2;
  }
}

// The quotient block A[top - c + 1 .. top] of c <= 2h words by Karp and
// Markstein's last step, with g = 1 / rev(B) mod x^h only: for RA the
// block's c words reversed, rev(Q) = q + x^h (g d mod x^(c - h)) with
// q = RA g mod x^h and d = (RA - rev(B) q) / x^h mod x^(c - h), since
// rev(B) rev(Q) = RA mod x^c.  That replaces the inverse's last step and a
// product of c by c words with products of h by h, c by h (of which only
// the words from h on are needed, so a cyclic one may do) and c - h by
// c - h.  Q lands in the block; g has h words and room for h more; c <= dB.
static inline void karp_markstein_quotient(i64 *A, const i64 *B, i64 top,
                                           i64 dB, i64 c, i64 h, i64 p, i64 *g,
                                           i64 *P, i64 *S) {
  const i64 rest = c - h;
  for (i64 i = 0; i < h; i++) P[i] = A[top - i];
  polmul64s_scr(P, g, P, (int)(h - 1), (int)(h - 1), p, S);  // q
  i64 *q = g + h;
  for (i64 j = 0; j < h; j++) q[j] = A[top - j] = P[j];
  for (i64 i = 0; i < c; i++) P[i] = B[dB - i];
  const TransformLength cs = cyclic_shape(c);
  if (cyclic_pays(c, h, cs))
    cyclic_product(P, c, q, h, cs, p, P, S);  // words from L fold below h
  else
    polmul64s_scr(P, q, P, (int)(c - 1), (int)(h - 1), p, S);
  for (i64 j = 0; j < rest; j++) P[j] = sub_mod(A[top - h - j], P[h + j], p);
  polmul64s_scr(P, g, P, (int)(rest - 1), (int)(rest - 1), p, S);
  for (i64 j = 0; j < rest; j++) A[top - h - j] = P[j];
}

// Blocks of b words take the step above from this length on (g to
// precision ceil(b / 2) then serves the full blocks by that step and the
// shorter ones directly).
static inline bool karp_markstein_pays(i64 b) {
  return b >= 2 * mul_crossovers().transform;
}

// poldiv64s's results for 1 <= dB <= dA, p >= 2, u = 1 / B[dB] mod p; W of
// newton_division_itch(dB) words.  Returns deg(A mod B).
//
// The quotient is found in blocks of at most b = min(dA - dB + 1, dB)
// coefficients from the top, all with one inverse g mod x^b (or, above
// karp_markstein_pays, mod x^ceil(b/2) with the last step in the blocks):
// the top c quotient coefficients of the running remainder (degree top)
// depend only on its top c coefficients, and subtracting them times B
// clears exactly those words, which then receive the block.  Each block
// costs a few products of at most dB by dB, so a long quotient over a
// short divisor costs (dA - dB) / dB such blocks instead of an inverse of
// the quotient's length.
static inline int newton_divide(i64 *A, const i64 *B, i64 dA, i64 dB, i64 p,
                                i64 u, i64 *W) {
  const i64 n = dA - dB + 1, b = n < dB ? n : dB;
  const i64 gp = karp_markstein_pays(b) ? (b + 1) / 2 : b;  // g's precision
  const TransformLength cs = divisor_cyclic_shape(dB);
  const i64 L = cs.L();
  i64 *g = W, *P = g + b + 1, *S = P + newton_buffer_words(dB);
  reversed_inverse(B, dB, gp, u, p, g, P, S);
  for (i64 top = dA; top >= dB;) {
    const i64 c = top - dB + 1 < b ? top - dB + 1 : b, low = top - c + 1;
    i64 *R = A + (low - dB);
    const bool cyclic = cyclic_pays(c, dB + 1, cs);
    // Q B mod x^L - 1 with L > dB: word i < dB holds (Q B)[i] plus
    // (Q B)[i + L], which is the dividend's word low - dB + i + L of the
    // block (cleared by Q B) when i + L < dB + c: added to R first, while
    // the block still holds it.
    if (cyclic)
      for (i64 i = 0; i + L < dB + c; i++) R[i] = add_mod(R[i], R[i + L], p);
    if (c > gp) {
      karp_markstein_quotient(A, B, top, dB, c, gp, p, g, P, S);
    } else {
      // The block reversed: A[top], ..., A[low] times g, mod x^c.
      for (i64 i = 0; i < c; i++) P[i] = A[top - i];
      polmul64s_scr(P, g, P, (int)(c - 1), (int)(c - 1), p, S);
      for (i64 i = 0; i < c; i++) A[low + i] = P[c - 1 - i];
    }
    // The words below the block, A[low - dB .. low - 1], lose the block
    // times B mod x^dB; those of the block itself would become zero.
    if (cyclic)
      cyclic_product(A + low, c, B, dB + 1, cs, p, P, S);
    else
      polmul64s_scr(A + low, B, P, (int)(c - 1), (int)(dB - 1), p, S);
    for (i64 i = 0; i < dB; i++) R[i] = sub_mod(R[i], P[i], p);
    top = low - 1;
  }
  return trimmed_degree(A, dB - 1);
}

}  // namespace fast
}  // namespace zp

#endif
