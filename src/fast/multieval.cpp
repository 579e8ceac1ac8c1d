// polmultieval64s_scr: the classical evaluation at few points or for short
// polynomials, the scaled remainder tree (remainder_tree.h) above.  Each
// value is one residue, so the words are polmultieval64s's.
#include "fast/tree_crossover.h"
#include "fast/tree_evaluation.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

bool takes_tree(i64 points) { return points >= kMultievalMinPoints; }

}  // namespace

int64_t polmultieval64s_itch(int dA, int n) {
  if (dA < 0 || n <= 0 || !takes_tree(block_points(dA, n))) return 1;
  return evaluation_layout(dA, n).total();
}

// A zero polynomial, p < 2 (the classical trap) and short inputs go to the
// classical routine.  Y may be X: a block's points are all read into its
// tree before its values are written, and each value at a base node is
// written after its point is read.
void polmultieval64s_scr(const int64_t *A, int dA, const int64_t *X, int64_t *Y,
                         int n, int64_t p, int64_t *W) {
  const i64 c = block_points(dA, n);
  if (n <= 0 || dA < 0 || p < 2 || !takes_tree(c)) {
    polmultieval64s(A, dA, X, Y, n, p);
    return;
  }
  const EvaluationLayout z = evaluation_layout(dA, n);
  for (i64 a = 0; a < n; a += c) {
    const i64 k = n - a < c ? n - a : c;
    if (takes_tree(k))
      evaluate_block(A, dA, X + a, Y + a, k, p, z, W);
    else
      polmultieval64s(A, dA, X + a, Y + a, (int)k, p);
  }
}
