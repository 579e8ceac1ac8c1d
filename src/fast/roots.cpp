// polroots64s_scr: the classical road of polroots64s with fast steps and
// without its progress lines: x^(p-1) mod f by polpowmod64s_scr (a linear
// base on a prepared modulus), the gcd with x^(p-1) - 1 by polgcd64s_scr,
// and the split (split.h) after the same reset of the generator, so that
// the same draws split the same factors and V comes out in the same order.
#include "fast/split.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

// The power and its scratch, the gcd's scratch beside the power, or the
// split's words; each grows with dA.
int64_t polroots64s_itch(int dA) {
  if (dA <= 0) return 1;
  i64 words = max_words(3 * (i64)dA - 1, split_fast_itch(dA));
  words = max_words(words, dA + polpowmod64s_itch(1, dA));
  return max_words(words, dA + polgcd64s_itch(dA, dA - 1));
}

int polroots64s_scr(int64_t *A, int dA, int64_t *V, int64_t *W, int64_t p) {
  if (dA >= 1 && A[0] == 0) {
    // x^m times the tail of A from index m, as polroots64s: 0 once, first.
    int m = 1;
    while (m < dA && A[m] == 0) m++;
    V[0] = 0;
    return 1 + polroots64s_scr(A + m, dA - m, V + 1, W, p);
  }
  if (A[dA] != 1) monic64s(A, dA, p);
  i64 x[2] = {0, 1};
  int g = polpowmod64s_scr(x, p - 1, A, 1, dA, W, W + dA, p);
  int count;
  if (g == 0 && W[0] == 1) {
    count = dA;
  } else {
    if (g < 0) {  // dA = 0: x^(p-1) - 1 is then p - 1
      W[0] = p - 1;
      g = 0;
    } else {
      W[0] = sub_mod(W[0], 1, p);
    }
    count = polgcd64s_scr(A, W, dA, g, p, W + dA);
  }
  if (count == 0) return 0;
  seed = 1;
  mult = 6364136223846793003ull;
  split_fast(A, count, V, W, p);
  return count;
}

int64_t polsplit64s_itch(int dA) { return split_fast_itch(dA); }

void polsplit64s_scr(int64_t *A, int dA, int64_t *V, int64_t *W, int64_t p) {
  split_fast(A, dA, V, W, p);
}
