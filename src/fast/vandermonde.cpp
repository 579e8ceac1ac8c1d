// VandermondeSolve64s_scr: the classical solver for few nodes, the
// transposed solve through a product tree (transposed_solve.h) above.
#include "fast/transposed_solve.h"
#include "fast/tree_crossover.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

bool takes_tree(i64 n) { return n >= kVandermondeMinNodes; }

}  // namespace

int64_t VandermondeSolve64s_itch(int n) {
  if (!takes_tree(n)) return 1;
  return solve_layout(n).words;
}

// Few nodes, p < 2, equal nodes (a zero d) and a product without inverse
// (p not prime) go to the classical solver, with its message and partial
// outputs: nothing is written to X before the tree's values are checked.
void VandermondeSolve64s_scr(const int64_t *V, const int64_t *S, int n,
                             int64_t *X, int64_t *M, int64_t *Q, int k0,
                             int64_t p, int64_t *W) {
  if (!takes_tree(n) || p < 2 || !transposed_solve(V, S, n, X, M, Q, k0, p, W))
    VandermondeSolve64s(V, S, n, X, M, Q, k0, p);
}
