// Where the fast products leave the classical kernel for the transform.
#ifndef ZPOLY64_FAST_CROSSOVER_H
#define ZPOLY64_FAST_CROSSOVER_H

#include "internal/word.h"

namespace zp {
namespace fast {

// The transform is taken when the shorter operand has at least this many
// coefficients (the classical cost follows the product of the lengths, the
// transform their sum).  Balanced operands, microseconds per call on an AMD
// EPYC (Zen 4 flags, AVX2 classical kernel, portable transform), GCC 12 -O2,
// pinned to two cores of a shared machine, p = 2^63 - 25 (2^50 - 27 within
// the noise), from bench_fast_mul --crossover:
//   degree         640   768   896  1024  1280  1536
//   mul classical  184   251   318   478   606   850
//   mul transform  180   286   292   354   389   525
//   sqr classical   89   127   188   194   314   453
//   sqr transform  146   180   183   278   285   373
// The transform's cost steps where L does (n = 1537 -> 2048, 2049 -> 3072),
// so the square, whose classical kernel is twice as fast, crosses later:
// between 1024 and 1280, about 1250 by the quadratic growth from 1024.
// Runs on the busy machine moved each figure by up to 20%.  A Karatsuba
// tier is not there yet: by these figures one level would save about a
// quarter of the classical time from degree 400 up (3 T(384) = 187 against
// T(768) = 251) and move the product's crossover to about 1000.
constexpr i64 kMulTransformMin = 850;
constexpr i64 kSqrTransformMin = 1250;

}  // namespace fast
}  // namespace zp

#endif
