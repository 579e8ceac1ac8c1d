// The root table of one transform (see ntt_portable.h for its order):
// T[k] = w_{2^(d+1)}^rev_d(k) for k < M / 2, built from T[0] = 1 by
// T[2^d + i] = w_{2^(d+2)} T[i], one product per entry.  The same table
// serves every length up to M; it is size dependent, so it lives in W.
#ifndef ZPOLY64_FAST_ROOT_TABLE_H
#define ZPOLY64_FAST_ROOT_TABLE_H

#include "fast/montgomery.h"
#include "fast/ntt_primes.h"

namespace zp {
namespace fast {

// T[0 .. half - 1] with the roots `w` (root or iroot of the prime): the
// forward table from P.root, the inverse one (every entry inverted) from
// P.iroot.  Entries are canonical Montgomery forms.
static inline void build_roots(u64 *T, i64 half, const NttPrime &P,
                               const u64 *w) {
  if (half <= 0) return;
  T[0] = P.one;
  for (i64 len = 1, d = 0; len < half; len <<= 1, d++) {
    u64 step = w[d + 2];  // w_{2^(d+2)}: d + 2 <= log2(half) + 1 <= 41
    for (i64 i = 0; i < len; i++)
      T[len + i] = csub(mont_mul(T[i], step, P.m), P.m.q);
  }
}

}  // namespace fast
}  // namespace zp

#endif
