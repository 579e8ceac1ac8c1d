// The transform length of a product of n coefficients: the least
// L = 2^e or L = 3 * 2^e with L >= n.  Two shapes keep L / n below 3/2 (the
// worst case is n just above a power of two) for the price of one radix-3
// step at the top, done in one pass beside the loads; a sum of power-of-two
// blocks would follow n more closely but needs a truncated transform whose
// passes are harder to keep regular.
#ifndef ZPOLY64_FAST_TRANSFORM_LENGTH_H
#define ZPOLY64_FAST_TRANSFORM_LENGTH_H

#include "internal/word.h"

namespace zp {
namespace fast {

struct TransformLength {
  int e;       // M = 2^e words per block
  bool three;  // three blocks of M (L = 3M), else one (L = M)
  i64 M() const { return (i64)1 << e; }
  i64 L() const { return three ? 3 * M() : M(); }
};

static inline TransformLength transform_length(i64 n) {
  int e = 0;
  while (((i64)1 << e) < n) e++;
  // 3 * 2^(e-2) lies between 2^(e-1) and 2^e: the smaller shape when it fits.
  if (e >= 2 && 3 * ((i64)1 << (e - 2)) >= n)
    return TransformLength{e - 2, true};
  return TransformLength{e, false};
}

}  // namespace fast
}  // namespace zp

#endif
