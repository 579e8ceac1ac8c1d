// The monic polynomial with given roots, by a balanced product tree.
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

// Preconditions: V[0..n-1] residues modulo the prime p < 2^63; P has n + 1
// words, W has n + 2; V, P and W do not overlap.
//
// A level with k roots writes its k + 1 words into its result array and
// builds its two halves side by side in its scratch array (h + 1 and
// m + 1 = k - h + 1 words, k + 2 in all); each half in turn uses the level's
// result array as its scratch.  Since h + 2 <= k + 1 and m + 2 <= k + 1 for
// k >= 2, the two caller arrays serve every level without a copy.
void polLambda64s(const int64_t *V, int n, int64_t *P, int64_t *W, int64_t p) {
  if (n <= 0) {  // the empty product
    P[0] = 1;
    return;
  }
  if (n == 1) {
    P[0] = neg_mod(V[0], p);
    P[1] = 1;
    return;
  }
  const int h = n / 2, m = n - h;
  polLambda64s(V, h, W, P, p);
  polLambda64s(V + h, m, W + h + 1, P, p);
  polmul64s(W, W + h + 1, P, h, m, p);
}
