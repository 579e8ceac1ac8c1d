// Where the fast products leave the classical kernel for the transform.
#ifndef ZPOLY64_FAST_CROSSOVER_H
#define ZPOLY64_FAST_CROSSOVER_H

#include "internal/word.h"

namespace zp {
namespace fast {

// Each tier is taken when the shorter operand has at least its many
// coefficients (the classical and Karatsuba costs follow the product of the
// lengths, the transform their sum).  Balanced operands, microseconds per
// call on an AMD EPYC (Zen 4 flags, AVX2 classical kernel, portable
// transform), GCC 12 -O2, pinned to two cores of a shared machine,
// p = 2^63 - 25 (2^50 - 27 within the noise), from bench_fast_mul
// --crossover:
//   degree          384   512   768  1024  1536  1792  2048  2560  4096
//   mul classical    58   106   216   371   873  1160  1548  2382  6122
//   mul Karatsuba    52    86   145   240   472   554   842  1195  2505
//   mul transform   110   169   230   360   521   533   760  1074  2096
//   sqr classical    46    57   114   197   445   591   751  1470  2986
//   sqr transform   111   124   167   258   625   381   548   582  1383
// Runs on the busy machine moved single figures by up to 40% (the 1536
// row above is one such); earlier runs put the square's crossover between
// 1024 (194 / 278) and 1280 (314 / 285).  The transform's cost steps where
// L does (n = 1537 -> 2048, 2049 -> 3072, 3073 -> 4096).  Karatsuba for
// squares stayed within a few per cent of the classical square up to 1024
// and behind the transform above, so squares have no such tier.
constexpr i64 kMulKaratsubaMin = 400;
constexpr i64 kMulTransformMin = 2000;
constexpr i64 kSqrTransformMin = 1250;

}  // namespace fast
}  // namespace zp

#endif
