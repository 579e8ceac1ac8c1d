// Berlekamp-Massey as extended Euclid: the pair (x^m, the first m terms
// reversed) whose half-gcd stops at the classical recurrence.
#ifndef ZPOLY64_FAST_BERLEKAMP_MASSEY_PAIR_H
#define ZPOLY64_FAST_BERLEKAMP_MASSEY_PAIR_H

#include "internal/polykernels.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// a <- x^m, b <- sum_k S[m-1-k] x^k, m + 1 words each; returns deg b.
static inline int terms_pair(const i64 *S, i64 m, i64 *a, i64 *b) {
  for (i64 i = 0; i < m; i++) a[i] = 0;
  a[m] = 1;
  for (i64 k = 0; k < m; k++) b[k] = S[m - 1 - k];
  b[m] = 0;
  return trimmed_degree(b, m - 1);
}

}  // namespace fast
}  // namespace zp

#endif
