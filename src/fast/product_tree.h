// Products of linear factors prod (x - v) over a balanced tree whose
// products go through polmul64s_scr, which picks its tier by size.  The
// split is the classical one (h = k / 2 roots on the left), so below the
// products' transform tier the work is exactly polLambda64s's.
//
// subproduct() keeps only the root, in O(n) scratch; tree_levels.h keeps
// every level for the descents.
#ifndef ZPOLY64_FAST_PRODUCT_TREE_H
#define ZPOLY64_FAST_PRODUCT_TREE_H

#include "fast/crossover.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

static inline i64 larger(i64 a, i64 b) { return a > b ? a : b; }

// Below this many roots a node's products are all classical: its top
// product has a shorter operand of k / 2 + 1 words.
static inline bool subproduct_is_classical(i64 k) {
  return k / 2 + 1 < mul_crossovers().transform;
}

// Words of S for subproduct at k roots: the classical routine's k + 2, or
// the two halves side by side (k + 2) and, after them, the larger of a
// half's own scratch and the top product's.  Monotone in k: each term is.
static inline i64 subproduct_itch(i64 k) {
  if (k <= 0) return 1;
  if (subproduct_is_classical(k)) return k + 2;
  const i64 h = k / 2, m = k - h;
  return k + 2 +
         larger(subproduct_itch(m), polmul64s_itch((int)(h - 1), (int)(m - 1)));
}

// out[0 .. k] <- prod (x - V[i]) for k >= 1 roots, p >= 2; S has
// subproduct_itch(k) words.  The halves are monic, so (x^h + l)(x^m + r) =
// l r + x^h r + x^m l + x^k: the product of the low parts has k - 1 words
// where the whole one has k + 1, which keeps a transform of 2^e words at
// k = 2^e.
static inline void subproduct(const i64 *V, i64 k, i64 *out, i64 *S, i64 p) {
  if (subproduct_is_classical(k)) {
    polLambda64s(V, (int)k, out, S, p);
    return;
  }
  const i64 h = k / 2, m = k - h;
  i64 *l = S, *r = S + h + 1, *rest = S + k + 2;
  subproduct(V, h, l, rest, p);
  subproduct(V + h, m, r, rest, p);
  polmul64s_scr(l, r, out, (int)(h - 1), (int)(m - 1), p, rest);
  out[k - 1] = 0;
  for (i64 i = h; i < k; i++) out[i] = add_mod(out[i], r[i - h], p);
  for (i64 i = m; i < k; i++) out[i] = add_mod(out[i], l[i - m], p);
  out[k] = 1;
}

}  // namespace fast
}  // namespace zp

#endif
