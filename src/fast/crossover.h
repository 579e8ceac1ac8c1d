// Where the fast products leave the classical kernel for the transform.
#ifndef ZPOLY64_FAST_CROSSOVER_H
#define ZPOLY64_FAST_CROSSOVER_H

#include "internal/word.h"

namespace zp {
namespace fast {

// The transform is taken when the shorter operand has at least this many
// coefficients (the classical cost follows the product of the lengths, the
// transform their sum).  Balanced operands, microseconds per call on an
// AMD EPYC (Zen, AVX2 classical kernel, portable transform), pinned, from
// bench_fast_mul --crossover, p = 2^63 - 25 (2^50 - 27 within noise):
//   degree        640   768   896  1024  1280  1536
//   mul classical 158   229   312   400   607   881
//   mul transform 188   243   259   386   397   530
//   sqr classical  88   124   168   219   327   462
//   sqr transform 135   179   190   282   294   383
// Karatsuba was not tried yet: below these sizes the AVX2 schoolbook
// kernel is what it would have to beat.
constexpr i64 kMulTransformMin = 850;
constexpr i64 kSqrTransformMin = 1400;

}  // namespace fast
}  // namespace zp

#endif
