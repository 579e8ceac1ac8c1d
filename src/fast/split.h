// Equal-degree splitting of a product of distinct nonzero linear factors on
// the fast family: the classical recursion of polsplit64s step for step
// (the same draws, the same tests, the same order of the halves, the same
// failure line), with x + r raised by polpowmod64s_scr (whose product by
// x + r costs O(d) at every degree), the gcd by polgcd64s_scr and the exact
// quotient by poldiv64s_scr.  The gcd and the power are unique polynomials,
// so each attempt succeeds or fails as the classical one does and the roots
// come out in the same order.
#ifndef ZPOLY64_FAST_SPLIT_H
#define ZPOLY64_FAST_SPLIT_H

#include <stdio.h>

#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

constexpr int kSplitMaxFailedAttempts = 256;  // as polsplit64s

static inline i64 max_words(i64 a, i64 b) { return a > b ? a : b; }

// Words of W for split_fast on a factor of degree d: the power (d words),
// the copy of the factor the gcd destroys (d + 1) and the scratch of the
// power, the gcd and the division, or the classical split's 3d - 1 if that
// is more.  Monotone in d.
static inline i64 split_fast_itch(i64 d) {
  const i64 classical = max_words(3 * d - 1, 1);
  if (d < 2) return classical;
  const int n = (int)d;
  i64 s = polpowmod64s_itch(1, n);
  s = max_words(s, polgcd64s_itch(n - 1, n));
  s = max_words(s, poldiv64s_itch(n, n));
  return max_words(classical, 2 * d + 1 + s);
}

// polsplit64s's recursion; false once it has printed its failure line.
static inline bool split_fast(i64 *A, int dA, i64 *V, i64 *W, i64 p) {
  if (dA == 1) {  // x + A[0] has the root -A[0]
    V[0] = neg_mod(A[0], p);
    return true;
  }
  i64 *C = W, *F = W + dA, *S = F + dA + 1;
  int h = 0;
  for (int failed = 0;; failed++) {
    if (failed == kSplitMaxFailedAttempts || seed == 0 || mult == 0) {
      printf("polsplit64s: random splitting failed (seed/mult unset?)\n");
      return false;
    }
    i64 base[2] = {rand64s(p), 1};  // x + r
    const int g = polpowmod64s_scr(base, (p - 1) / 2, A, 1, dA, C, S, p);
    if (g <= 0) continue;
    C[0] = add_mod(C[0], 1, p);
    polcopy64s(A, dA, F);
    h = polgcd64s_scr(C, F, g, dA, p, S);
    if (h > 0 && h < dA) break;
  }
  poldiv64s_scr(A, C, dA, h, p, S);  // A[h ..] the cofactor, A[0 .. h-1] 0
  polcopy64s(C, h - 1, A);           // the gcd below its leading 1
  if (!split_fast(A + h, dA - h, V, W, p)) return false;
  A[h] = 1;  // the cofactor's constant term is done with
  return split_fast(A, h, V + (dA - h), W, p);
}

}  // namespace fast
}  // namespace zp

#endif
