// Where the fast products leave the classical kernel for the transform.
#ifndef ZPOLY64_FAST_CROSSOVER_H
#define ZPOLY64_FAST_CROSSOVER_H

#include "fast/kernel_choice.h"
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
//
// With the AVX-512 IFMA kernel the transform is 2-3x faster and wins much
// earlier.  Same machine and program, IFMA kernel:
//   degree          512   576   640   704   768   896  1024  1280
//   mul Karatsuba    74    86   104   138   134   168   224   305
//   mul transform    86    92    99   115   102   111   180   201
//   sqr classical    48    62    76    94   107   142   185   281
//   sqr transform    67    71    75    94    84    90   141   158
// (2^50 - 27 alike).  The 512 column is the transform's worst case: 1025
// coefficients take L = 1536.
struct MulCrossovers {
  i64 karatsuba;      // products: Karatsuba from here
  i64 transform;      // products: the transform from here
  i64 sqr_transform;  // squares: the transform from here
};
constexpr MulCrossovers kPortableCrossovers = {400, 2000, 1250};
constexpr MulCrossovers kIfmaCrossovers = {400, 640, 700};

// The crossovers of the process's transform kernel: fixed for the life of
// the process, so every _itch stays a pure function of its sizes.
static inline const MulCrossovers &mul_crossovers() {
  return &transform_kernel() == &kIfmaKernel ? kIfmaCrossovers
                                             : kPortableCrossovers;
}

}  // namespace fast
}  // namespace zp

#endif
