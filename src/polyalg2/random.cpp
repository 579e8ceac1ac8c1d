// The library's small multiplicative generator; its whole state is the two
// exported words below.
#include "zpoly64.h"

UINT64 seed = 0;
UINT64 mult = 0;

int64_t rand64s(int64_t n) {
  UINT64 t = seed * mult;
  UINT64 s = t * mult;
  seed = s;
  // Upper halves of t and s land in bits 31..62 and 0..31; they overlap in
  // bit 31, which is why this is an OR and not a sum.  Bit 63 stays clear.
  UINT64 r = ((t >> 32) << 31) | (s >> 32);
  if (n == 0) return (int64_t)r;  // no bound: the raw draw
  // Truncating remainder of a non-negative r: lies in [0, |n|).  n = -2^63
  // would overflow in a signed remainder, so take |n| as an unsigned word.
  UINT64 m = n < 0 ? 0 - (UINT64)n : (UINT64)n;
  return (int64_t)(r % m);
}
