// polLambda64s_scr: the classical product tree with the fast products
// (product_tree.h).  prod (x - V[i]) is one polynomial, so the words are
// polLambda64s's.
#include "fast/product_tree.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

int64_t polLambda64s_itch(int n) { return subproduct_itch(n); }

// n <= 1 and p < 2 (no product to speed up, or the classical trap) go to
// the classical routine, as do sizes whose products are all classical.
void polLambda64s_scr(const int64_t *V, int n, int64_t *P, int64_t *W,
                      int64_t p) {
  if (n <= 1 || p < 2) {
    polLambda64s(V, n, P, W, p);
    return;
  }
  subproduct(V, n, P, W, p);
}
