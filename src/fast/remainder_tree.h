// Values of a polynomial at the points of a stored product tree
// (tree_levels.h) by the scaled remainder tree: instead of A mod P at each
// node P, the first k terms of A / P as a series in 1 / x, which pass to a
// child by one product with its sibling, of which only a middle slice is
// needed (a cyclic product then does, half the length of a full one).
//
// For a node P of k points let c_j (j >= 1) be the coefficient of x^-j in
// A / P, and U_P[t] = c_(k-t) for t < k.  For the children L (h points) and
// R (m = k - h), A / L = (A / P) R, and the polynomial part of A / P times R
// has no negative powers, so U_L[t] = (U_P R)[m + t] for t < h, and likewise
// U_R[t] = (U_P L)[h + t] for t < m.  The monic top of R adds U_P[t] there,
// so the products take only the stored low words.  At a leaf x - v,
// U = c_1 = A(v).  At a node of up to `base` points the descent stops:
// A mod P = the polynomial part of (A / P) P, whose word t is (U_P P)[k + t],
// is evaluated at the node's points by the classical routine.
//
// At the root, for deg A = dA < n, A / M = x^(dA - n) rev(A)(1/x) /
// rev(M)(1/x), so with g = 1 / rev(M) mod x^(dA + 1), U_M[t] = (rev(A) g)[dA -
// t] for t <= dA and 0 above.  A longer A is reduced modulo M first.
#ifndef ZPOLY64_FAST_REMAINDER_TREE_H
#define ZPOLY64_FAST_REMAINDER_TREE_H

#include "fast/newton_division.h"
#include "fast/slice_product.h"
#include "fast/tree_levels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Words of the product buffer for nodes of up to n points: a full product
// of n by n words, a cyclic one of at least n + 1, and the root's inverse.
static inline i64 descent_buffer_words(i64 n) {
  return larger(2 * n, newton_buffer_words(n));
}

// Words of the products' scratch for nodes of up to n points: products up
// to n by n words, cyclic ones up to the divisor shape of degree n (the
// root's inverse takes those too).
static inline i64 descent_scratch_words(i64 n) {
  return larger(polmul64s_itch((int)(n - 1), (int)(n - 1)),
                transform_cyclic_itch(divisor_cyclic_shape(n),
                                      primes_needed_any_p(n + 1)));
}

struct Descent {
  const ProductTree *t;
  i64 *Y;     // the values, at the points' positions
  i64 *U[2];  // n words each: the series of depth d in U[d & 1]
  i64 *C;     // descent_buffer_words(n)
  i64 *S;     // descent_scratch_words(n)
};

// out[t] <- (U B)[lb + t] + U[t] for t < k - lb: U has k words, B lb.
static inline void middle_slice(const Descent &s, const i64 *U, i64 k,
                                const i64 *B, i64 lb, i64 *out) {
  const i64 p = s.t->p;
  // The slice costs half the schoolbook product, the cyclic product about
  // a product of two operands of k / 2 words: it pays a little before such
  // a product takes the transform, from k = 7/4 of the products' crossover
  // (224 on IFMA).  IFMA kernel, microseconds for k by k / 2:
  //   k          160   192   224   256   320   384   512   768
  //   slice      3.9   4.1   5.7   7.2  12.8  14.7  35.1  68.7
  //   cyclic     8.1   6.6   5.4   5.4  11.2  11.0  14.2  21.8
  if (4 * k >= 7 * mul_crossovers().transform) {
    // Modulo x^L - 1 with L >= k the wrapped words land below lb.
    cyclic_product(U, k, B, lb, cyclic_shape(k), p, s.C, s.S);
    for (i64 t = 0; t < k - lb; t++) out[t] = add_mod(s.C[lb + t], U[t], p);
    return;
  }
  slice_product(U, B, s.C, k - 1, lb - 1, lb, k - 1, p);
  for (i64 t = 0; t < k - lb; t++) out[t] = add_mod(s.C[t], U[t], p);
}

// The node of points a .. a + k - 1 at depth d, its series in U[d & 1].
static inline void descend(const Descent &s, int d, i64 a, i64 k) {
  const ProductTree &t = *s.t;
  const i64 p = t.p;
  const i64 *U = s.U[d & 1] + a;
  if (k <= t.base) {
    const i64 *P = t.level(d) + a;
    i64 *R = s.C + k;
    if (k > 1) slice_product(U, P, s.C, k - 1, k - 1, k, 2 * k - 2, p);
    for (i64 i = 0; i + 1 < k; i++) R[i] = add_mod(s.C[i], U[i], p);
    R[k - 1] = U[k - 1];
    polmultieval64s(R, (int)(k - 1), t.points + a, s.Y + a, (int)k, p);
    return;
  }
  const i64 h = k / 2, m = k - h;
  const i64 *L = t.level(d + 1) + a, *R = L + h;
  i64 *child = s.U[(d + 1) & 1] + a;
  middle_slice(s, U, k, R, m, child);
  middle_slice(s, U, k, L, h, child + h);
  descend(s, d + 1, a, h);
  descend(s, d + 1, a + h, m);
}

// U[0 .. n-1] <- the root's series for A of degree dA < n (A != 0), from
// the root's full polynomial M (n + 1 words).  g has n + 1 words, C and S
// as in Descent.
static inline void root_series(const i64 *A, i64 dA, const i64 *M, i64 n, i64 p,
                               i64 *U, i64 *g, i64 *C, i64 *S) {
  reversed_inverse(M, n, dA + 1, 1, p, g, C, S);
  for (i64 i = 0; i <= dA; i++) C[i] = A[dA - i];
  polmul64s_scr(C, g, C, (int)dA, (int)dA, p, S);
  for (i64 i = 0; i <= dA; i++) U[i] = C[dA - i];
  for (i64 i = dA + 1; i < n; i++) U[i] = 0;
}

}  // namespace fast
}  // namespace zp

#endif
