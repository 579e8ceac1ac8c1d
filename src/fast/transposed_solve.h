// The transposed Vandermonde solve through one product tree
// (tree_levels.h, remainder_tree.h).
//
// The classical weight of node v is s / d with s = sum_k Q[k] S[k] for Q =
// M / (x - v) and d = Q(v) = M'(v).  Since Q[k] = sum_(i > k) M[i]
// v^(i-k-1), s = T(v) for T[t] = sum_k S[k] M[k + 1 + t], that is T =
// rev_(n-1)(rev(M) S mod x^n).  Both T and M' are evaluated at the nodes by
// the tree, and the root series of T is free: with g = 1 / rev(M) mod x^n,
// rev(T) g = S mod x^n, so U_T[t] = S[n - 1 - t].  The weights then need
// one batch inverse.  With p prime each weight is one residue, so X and M
// are the classical words; Q is left as the classical solver leaves it
// (its last node's quotient), one synthetic division.
#ifndef ZPOLY64_FAST_TRANSPOSED_SOLVE_H
#define ZPOLY64_FAST_TRANSPOSED_SOLVE_H

#include "fast/remainder_tree.h"
#include "fast/tree_crossover.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

struct SolveLayout {
  i64 levels, words;  // the tree's levels; all of W
};

// The tree, two series, the inverse, the product buffer and scratch, and
// three rows of n words (values of T, of M', running products); each part
// grows with n.
static inline SolveLayout solve_layout(i64 n) {
  const i64 levels = product_tree_words(n, kTreeBase);
  const i64 scratch =
      larger(descent_scratch_words(n), tree_build_itch(n, kTreeBase));
  return {levels,
          levels + 2 * n + (n + 1) + descent_buffer_words(n) + scratch + 3 * n};
}

// prod (x - V[j]) into M, the values T(V[j]) into num and M'(V[j]) into den,
// in W of solve_layout(n).words words.
static inline void tree_values(const i64 *V, const i64 *S, i64 n, i64 *M, i64 p,
                               i64 *W, i64 *num, i64 *den) {
  const SolveLayout z = solve_layout(n);
  i64 *levels = W, *U0 = W + z.levels, *U1 = U0 + n, *g = U1 + n;
  i64 *C = g + n + 1, *Sc = C + descent_buffer_words(n);
  const ProductTree t = build_product_tree(V, n, kTreeBase, p, levels, U0);
  for (i64 i = 0; i < n; i++) M[i] = t.level(0)[i];
  M[n] = 1;
  for (i64 t0 = 0; t0 < n; t0++) U0[t0] = S[n - 1 - t0];
  descend(Descent{&t, num, {U0, U1}, C, Sc}, 0, 0, n);
  // U_(M')[t] = (rev(M') g)[n - 1 - t], rev(M')[i] = (n - i) M[n - i].
  reversed_inverse(M, n, n, 1, p, g, C, Sc);
  const RECIP R = recip1((UINT64)p);
  for (i64 i = 0, c = n % p; i < n; i++, c = sub_mod(c, 1, p))
    C[i] = (i64)mulrec_word((u64)c, (u64)M[n - i], R.shift, R.inv, R.d0);
  polmul64s_scr(C, g, C, (int)(n - 1), (int)(n - 1), p, Sc);
  for (i64 t0 = 0; t0 < n; t0++) U0[t0] = C[n - 1 - t0];
  descend(Descent{&t, den, {U0, U1}, C, Sc}, 0, 0, n);
}

// VandermondeSolve64s's X, M and Q for n > kTreeBase nodes, p >= 2, in W of
// solve_layout(n).words words; false, with X and Q untouched, where a node's
// d or the product of all of them has no inverse (equal nodes, or p not
// prime).
static inline bool transposed_solve(const i64 *V, const i64 *S, i64 n, i64 *X,
                                    i64 *M, i64 *Q, int k0, i64 p, i64 *W) {
  const SolveLayout z = solve_layout(n);
  i64 *num = W + z.words - 3 * n, *den = num + n, *run = den + n;
  tree_values(V, S, n, M, p, W, num, den);
  const RECIP R = recip1((UINT64)p);
  auto mul = [&](i64 a, i64 b) {
    return (i64)mulrec_word((u64)a, (u64)b, R.shift, R.inv, R.d0);
  };
  for (i64 j = 0; j < n; j++)
    if (den[j] == 0) return false;
  // X[j] = num / (den v^k0), or num v^-k0 / den for k0 < 0; a zero node
  // gets 0 for k0 != 0.
  for (i64 j = 0; j < n && k0 != 0; j++) {
    const i64 v = tree_point(V, j, p);
    if (v == 0)
      num[j] = 0;
    else if (k0 > 0)
      den[j] = mul(den[j], powmod64s(v, k0, p));
    else
      num[j] = mul(num[j], powmod64s(v, -(i64)k0, p));
  }
  i64 acc = 1;
  for (i64 j = 0; j < n; j++) run[j] = acc = mul(acc, den[j]);
  i64 inv = modinv64s(acc, p);
  if (inv == 0) return false;
  const i64 last = V[n - 1];  // X may be V
  for (i64 j = n - 1; j >= 0; j--) {
    const i64 e = j > 0 ? mul(inv, run[j - 1]) : inv;
    inv = mul(inv, den[j]);
    X[j] = mul(num[j], e);
  }
  poldiv164s(M, (int)n, last, Q, p, R);
  return true;
}

}  // namespace fast
}  // namespace zp

#endif
