// Evaluation at a block of points through its product tree and the scaled
// remainder tree (remainder_tree.h), with the layout of W it needs.
#ifndef ZPOLY64_FAST_TREE_EVALUATION_H
#define ZPOLY64_FAST_TREE_EVALUATION_H

#include "fast/remainder_tree.h"
#include "fast/tree_crossover.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// The points go in blocks of at most deg A + 1: each block's tree then
// costs about what the polynomial's length allows, and a longer A is
// reduced modulo the block's product first.
static inline i64 block_points(i64 dA, i64 n) {
  return dA + 1 < n ? dA + 1 : n;
}

struct EvaluationLayout {
  i64 levels, series, full, inverse, buffer, scratch, copy;
  i64 total() const {
    return levels + 2 * series + full + inverse + buffer + scratch + copy;
  }
};

// Blocks of up to c points for A of degree dA; every part grows with c and
// dA, and c with dA and n.
static inline EvaluationLayout evaluation_layout(i64 dA, i64 n) {
  const i64 c = block_points(dA, n);
  const i64 divisor = dA < n ? dA : n;  // the largest block that reduces A
  EvaluationLayout z;
  z.levels = product_tree_words(c, kTreeBase);
  z.series = c;
  z.full = c + 1;
  z.inverse = c + 1;
  z.buffer = descent_buffer_words(c);
  z.scratch = larger(descent_scratch_words(c),
                     larger(tree_build_itch(c, kTreeBase),
                            poldiv64s_itch((int)dA, (int)divisor)));
  z.copy = dA + 1;
  return z;
}

// Y[0 .. k-1] <- A(X[i]) for one block of k > kTreeBase points, k <= deg A
// + 1 or the last block, p >= 2, A != 0; W as z, from evaluation_layout.
static inline void evaluate_block(const i64 *A, i64 dA, const i64 *X, i64 *Y,
                                  i64 k, i64 p, const EvaluationLayout &z,
                                  i64 *W) {
  i64 *levels = W, *U0 = levels + z.levels, *U1 = U0 + z.series;
  i64 *M = U1 + z.series, *g = M + z.full, *C = g + z.inverse;
  i64 *S = C + z.buffer, *copy = S + z.scratch;
  const ProductTree t = build_product_tree(X, k, kTreeBase, p, levels, U0);
  for (i64 i = 0; i < k; i++) M[i] = t.level(0)[i];
  M[k] = 1;
  if (dA >= k) {  // A mod M, of degree below k
    for (i64 i = 0; i <= dA; i++) copy[i] = A[i];
    poldiv64s_scr(copy, M, (int)dA, (int)k, p, S);
    A = copy;
    dA = k - 1;
  }
  root_series(A, dA, M, k, p, U0, g, C, S);
  const Descent s{&t, Y, {U0, U1}, C, S};
  descend(s, 0, 0, k);
}

}  // namespace fast
}  // namespace zp

#endif
