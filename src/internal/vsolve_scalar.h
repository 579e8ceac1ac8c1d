// The Vandermonde solver's own scalar residue operations, inline so that the
// solver's quadratic loops make no call per coefficient.  The exported VS*
// routines are one-line wrappers over these.
#ifndef ZPOLY64_INTERNAL_VSOLVE_SCALAR_H
#define ZPOLY64_INTERNAL_VSOLVE_SCALAR_H

#include "internal/word.h"

namespace zp {
namespace vs {

// a - p + b lies in [-p, p - 2] for residues a, b < p < 2^63: one masked
// addition of p brings it into [0, p).  The sign fill of >> 63 on a negative
// value is implementation-defined; GCC and Clang fill with the sign bit.
static inline i64 add(i64 a, i64 b, i64 p) {
  i64 t = (a - p) + b;
  return t + ((t >> 63) & p);
}

static inline i64 sub(i64 a, i64 b, i64 p) {
  i64 t = a - b;
  return t + ((t >> 63) & p);
}

static inline i64 neg(i64 a, i64 p) { return a == 0 ? 0 : p - a; }

// The full 128-bit product, then one hardware 128/64 remainder (the high
// word is reduced first when the factors are not residues).
static inline i64 mul(i64 a, i64 b, i64 p) {
  return (i64)mulmod_word((u64)a, (u64)b, (u64)p);
}

}  // namespace vs
}  // namespace zp

#endif
