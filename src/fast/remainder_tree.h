// Values of a polynomial at the points of a stored product tree
// (tree_levels.h) by the scaled remainder tree: instead of A mod P at each
// node P, the first k terms of A / P as a series in 1 / x, which pass to a
// child by one product with its sibling, of which only a middle slice is
// needed (a cyclic product then does, half the length of a full one, and
// the two children share the transforms of the parent's series).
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
// Words of both children's cyclic products at a node of k points: the
// residues of all primes but the last for both (k words each), the three
// transforms and the root table.  Monotone in k.
static inline i64 sibling_products_words(i64 k) {
  const TransformLength t = cyclic_shape(k);
  return 2 * (primes_needed_any_p(k) - 1) * k + 3 * t.L() +
         root_table_words(t.M());
}

static inline i64 descent_scratch_words(i64 n) {
  const i64 cyc = transform_cyclic_itch(divisor_cyclic_shape(n),
                                        primes_needed_any_p(n + 1));
  return larger(larger(polmul64s_itch((int)(n - 1), (int)(n - 1)), cyc),
                sibling_products_words(n));
}

struct Descent {
  const ProductTree *t;
  i64 *Y;     // the values, at the points' positions
  i64 *U[2];  // n words each: the series of depth d in U[d & 1]
  i64 *C;     // descent_buffer_words(n)
  i64 *S;     // descent_scratch_words(n)
};

// out[t] <- (U B)[lb + t] + U[t] for t < k - lb: U has k words, B lb; the
// schoolbook sums of the slice only.
static inline void middle_slice(const Descent &s, const i64 *U, i64 k,
                                const i64 *B, i64 lb, i64 *out) {
  const i64 p = s.t->p;
  slice_product(U, B, s.C, k - 1, lb - 1, lb, k - 1, p);
  for (i64 t = 0; t < k - lb; t++) out[t] = add_mod(s.C[t], U[t], p);
}

// Both children's series through the transform: U_P is transformed once
// per prime for the products by both siblings (modulo x^L - 1, L >= k, the
// wrapped words land below the slices).
static inline void sibling_products(const Descent &s, const i64 *U, i64 k,
                                    const i64 *L, i64 h, const i64 *R, i64 m,
                                    i64 *outL, i64 *outR) {
  const TransformKernel &K = transform_kernel();
  const TransformLength t = cyclic_shape(k);
  const i64 p = s.t->p, Lw = t.L(), Mw = t.M();
  const int r = primes_needed(m, (u64)p);  // h <= m terms in any sum
  u64 *resL = (u64 *)s.S, *resR = resL + (r - 1) * k;
  u64 *fu = resR + (r - 1) * k, *fl = fu + Lw, *fr = fl + Lw, *table = fr + Lw;
  const u64 *yL[kMaxPrimes], *yR[kMaxPrimes];
  for (int j = 0; j < r; j++) {
    const NttPrime &P = kNttPrimes[j];
    K.build_roots(table, Mw, P, false);
    K.load_forward(U, k - 1, fu, t, P, table);
    K.load_forward(R, m - 1, fr, t, P, table);
    K.load_forward(L, h - 1, fl, t, P, table);
    K.invert_roots(table, Mw, P);
    u64 *ur = j < r - 1 ? resL + j * k : fr;  // U R: the left child's
    u64 *ul = j < r - 1 ? resR + j * k : fl;  // U L: the right child's
    K.inverse_store(fr, fu, k, t, P, table, ur);
    K.inverse_store(fl, fu, k, t, P, table, ul);
    yL[j] = ur + m;
    yR[j] = ul + h;
  }
  K.crt(yL, r, h, (u64)p, outL);
  K.crt(yR, r, m, (u64)p, outR);
  for (i64 i = 0; i < h; i++) outL[i] = add_mod(outL[i], U[i], p);
  for (i64 i = 0; i < m; i++) outR[i] = add_mod(outR[i], U[i], p);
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
  // A slice costs half the schoolbook product, a cyclic product about a
  // product of two operands of k / 2 words: the transform pays a little
  // before such a product takes it, from k = 7/4 of the products'
  // crossover (224 on IFMA).  IFMA kernel, microseconds for one slice or
  // cyclic product of k by k / 2 words:
  //   k          160   192   224   256   320   384   512   768
  //   slice      3.9   4.1   5.7   7.2  12.8  14.7  35.1  68.7
  //   cyclic     8.1   6.6   5.4   5.4  11.2  11.0  14.2  21.8
  // Sharing U_P's transforms between the two children then saved 8 - 12%
  // of the whole evaluation at 1000 and 10^4 points.
  if (4 * k >= 7 * mul_crossovers().transform) {
    sibling_products(s, U, k, L, h, R, m, child, child + h);
  } else {
    middle_slice(s, U, k, R, m, child);
    middle_slice(s, U, k, L, h, child + h);
  }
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
