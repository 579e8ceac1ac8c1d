// The product tree over n points with every level kept, down to nodes of
// at most `base` points, for the descents of remainder_tree.h.  The split
// is subproduct()'s (h = k / 2 points on the left).  A level is n words:
// the node of points a .. a + k - 1 keeps its k low coefficients at a .. a +
// k - 1 (it is monic, so the top one is implied), so the levels share the
// positions of the points.
#ifndef ZPOLY64_FAST_TREE_LEVELS_H
#define ZPOLY64_FAST_TREE_LEVELS_H

#include "fast/product_tree.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Levels of the stored tree over n roots down to nodes of at most base:
// the sizes at depth d are floor and ceil of n / 2^d.
static inline int tree_levels(i64 n, i64 base) {
  int levels = 1;
  for (i64 k = n; k > base; k = (k + 1) / 2) levels++;
  return levels;
}

struct ProductTree {
  const i64 *points;  // the roots (each reduced modulo p when read)
  i64 n, base, p;
  int levels;
  i64 *low;  // levels * n words, level d from d * n
  const i64 *level(int d) const { return low + (i64)d * n; }
};

// Scratch words for building the tree's nodes of up to k roots: a node's
// full polynomial, its reduced roots and their classical scratch at the
// base, or the product of two halves' low parts and that product's scratch
// above.
static inline i64 tree_build_itch(i64 k, i64 base) {
  const i64 leaf = 3 * base + 3;
  if (k <= base) return leaf;
  return larger(leaf, k + polmul64s_itch((int)(k / 2 - 1), (int)(k - k / 2)));
}

static inline i64 tree_point(const i64 *X, i64 i, i64 p) {
  const u64 x = (u64)X[i];
  return x < (u64)p ? (i64)x : (i64)(x % (u64)p);
}

// The node of roots a .. a + k - 1 at depth d.
static inline void build_node(ProductTree &t, int d, i64 a, i64 k, i64 *S) {
  i64 *out = t.low + (i64)d * t.n + a;
  const i64 p = t.p;
  if (k <= t.base) {
    i64 *full = S, *roots = S + k + 1, *ws = roots + k;  // k+1, k, k+2
    for (i64 i = 0; i < k; i++) roots[i] = tree_point(t.points, a + i, p);
    polLambda64s(roots, (int)k, full, ws, p);
    for (i64 i = 0; i < k; i++) out[i] = full[i];
    return;
  }
  const i64 h = k / 2, m = k - h;
  build_node(t, d + 1, a, h, S);
  build_node(t, d + 1, a + h, m, S);
  // (x^h + l)(x^m + r) = l r + x^h r + x^m l, low k words; h <= m.
  const i64 *l = t.low + (i64)(d + 1) * t.n + a, *r = l + h;
  i64 *lr = S;
  polmul64s_scr(l, r, lr, (int)(h - 1), (int)(m - 1), p, S + k);
  lr[k - 1] = 0;
  for (i64 i = h; i < k; i++) lr[i] = add_mod(lr[i], r[i - h], p);
  for (i64 i = m; i < k; i++) lr[i] = add_mod(lr[i], l[i - m], p);
  for (i64 i = 0; i < k; i++) out[i] = lr[i];
}

// Words of the stored tree: the levels and the build's scratch.
static inline i64 product_tree_words(i64 n, i64 base) {
  return (i64)tree_levels(n, base) * n;
}

// The tree over X[0 .. n-1], n > base >= 1, p >= 2, into levels (of
// product_tree_words) with S of tree_build_itch(n, base) words.
static inline ProductTree build_product_tree(const i64 *X, i64 n, i64 base,
                                             i64 p, i64 *levels, i64 *S) {
  ProductTree t{X, n, base, p, tree_levels(n, base), levels};
  build_node(t, 0, 0, n, S);
  return t;
}

}  // namespace fast
}  // namespace zp

#endif
