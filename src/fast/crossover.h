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
// With the AVX-512 IFMA kernel (Shoup products, truncated shape, vector
// Chinese remainders) the transform wins from about 128 coefficients and
// Karatsuba never pays.  Same machine and program, IFMA kernel,
// p = 2^63 - 25 (2^50 - 27 alike):
//   degree          64    96   112   128   160   192   224   256   512
//   mul classical  5.4  10.9  13.7  17.9  26.7  25.5  44.6  62.7   176
//   mul Karatsuba  5.9  11.0  13.7  17.7  25.5  25.0  38.4  54.3   136
//   mul transform  8.6  13.3  17.1  14.6  19.0  20.9  23.3  26.3    48
//   sqr classical  3.1   6.6   8.3  10.5  15.6  21.1  23.9  32.2    85
//   sqr transform  6.4  10.3  13.2  11.3  14.2  16.2  15.6  20.6    33
// bench/tune/tune_fast (fastest of passes of batches, the smallest size
// from which the transform wins at every size up to 768) chose 128 and,
// for squares, 192.  Below them the classical kernel is not what runs:
// products modulo an odd p from 2^9 to 2^52 take the IFMA schoolbook
// (schoolbook_ifma.h): at 2^50 - 27, 0.76 of the classical time at degree
// 8, 0.41 at 16, 0.30 at 100 (2.3 against 7.7 us).  Squares modulo those p
// take it too, as the product of the operand by itself, from kIfmaSqrMin
// coefficients: 1.4 against 3.8 us at degree 100, 0.07 against 0.08 at 8,
// slower at 4.  Every other p >= 2 (p >= 2^52 above all, but also even or
// small p) takes the three-limb IFMA schoolbook (schoolbook_wide.h): its
// sixteen-lane blocks waste the products outside each output's range at
// their ends, so it pays only from kWideMulMin coefficients of the shorter
// operand or kWideMulResultMin of the result (a short operand against a
// long one), and for squares from kWideSqrMin.  Microseconds, same
// machine, pinned, p = 2^63 - 25, classical / three-limb, two runs:
//   balanced degree     8          12          16          24          100
//   mul        0.10-0.13 / 0.20-0.32 / 0.31-0.37 / 0.52-0.54 / 4.7-6.0 /
//              0.11-0.15   0.18-0.24   0.27-0.30   0.41        3.4-3.8
//   sqr        0.08-0.12 / 0.14-0.21 / 0.21-0.25 / 0.37-0.39 / 2.9-3.2 /
//              0.12-0.17   0.18-0.26   0.25-0.26   0.36-0.37   2.2-2.5
//   degrees (d, 24):  d = 0: 0.07 / 0.08, 1: 0.09 / 0.10, 2: 0.11 / 0.10
//   degrees (d, 300): d = 0: 0.76 / 0.60, 8: 2.4 / 1.3, 40: 5.8 / 4.0
// (2^40 alike).  Its sums are reduced by folding 2^52 and 2^104 modulo p
// in the lanes and one hardware division per coefficient; a reduction of
// the exact sums by two pre-inverted Moller-Granlund steps instead was
// slower here, as it was when tried on the classical AVX2 kernel (7.3
// against 7.1 us at degree 100, 0.25 against 0.15 at 8): this divider is
// fast and runs beside the vector units, and the classical kernel's two
// divisions per coefficient are under a tenth of its time, so processors
// without IFMA keep the classical routines.  The crossover above was
// measured against the classical kernel.  The 52-bit schoolbook beats the
// transform past it, so for its moduli it runs to the end of its bounds
// for products (kIfmaSchoolbookMax) and to kIfmaSqrMax for squares; the
// _itch stay those of the transform, unused there.  Microseconds, same
// machine, 2^50 - 27, balanced, schoolbook / transform:
//   degree    127        159        191        223        255
//   mul    1.70/3.72  2.50/5.30  3.50/5.84  4.55/7.46  5.80/7.65
//   sqr    1.70/2.60  2.51/3.75  3.51/4.22  4.57/5.45  5.87/5.37
// The three-limb schoolbook came out even with the transform past 128 at
// 2^63 - 25 (products), behind it for squares, so it stops at the
// crossover.  tune_fast (3 passes of 9 batches, the machine otherwise
// idle) chose: kWideMulMin 12, kWideSqrMin 24, kIfmaSqrMin 6 (the 52-bit
// square at 77.1 / 75.5 ns there, 116 / 86 at 8), the transform past the
// 52-bit square from 248 (10.43 / 10.41 us; 9.85 / 11.12 at 240), and never
// past its products up to their 256 (10.5 / 14.0 us at 256).
//
// With the AVX2 kernel (doubles and FMA) the transform wins earlier still.
// Same machine, the kernel forced (bench_fast_mul --crossover avx2), medians
// of three runs:
//   degree          128   160   192   224   256
//   mul classical   7.7  11.3  20.9  21.2  26.7
//   mul Karatsuba   8.6  11.7  22.7  19.6  26.8
//   mul transform  13.7  10.5  12.3  12.5  21.5
//   sqr classical   5.0   6.9   9.5  13.2  15.5
//   sqr transform   7.9   8.4   9.2  10.7  15.4
// (2^50 - 27 alike).  Karatsuba is never ahead of both below the
// transform's crossover, so its tier is never taken.
// Degrees 128 .. 191 share L = 384: the transform's cost is flat there
// while the classical one grows.  tune_fast, in a build whose process
// kernel was forced to AVX2, chose 160 and, for squares, 176.
struct MulCrossovers {
  i64 karatsuba;      // products: Karatsuba from here
  i64 transform;      // products: the transform from here
  i64 sqr_transform;  // squares: the transform from here
};
constexpr MulCrossovers kPortableCrossovers = {400, 2000, 1250};
constexpr MulCrossovers kIfmaCrossovers = {128, 128, 192};  // no Karatsuba
constexpr MulCrossovers kAvx2Crossovers = {160, 160, 176};  // no Karatsuba

// Sizes from which the IFMA schoolbooks take the classical tier (see
// above): the three-limb one for products (the shorter operand's
// coefficients, or the result's) and squares, the 52-bit one for squares
// (it takes every product).
constexpr i64 kWideMulMin = 13;
constexpr i64 kWideMulResultMin = 40;
constexpr i64 kWideSqrMin = 25;
constexpr i64 kIfmaSqrMin = 6;
constexpr i64 kIfmaSqrMax = 240;

// The crossovers of the process's transform kernel: fixed for the life of
// the process, so every _itch stays a pure function of its sizes.
static inline const MulCrossovers &mul_crossovers() {
  const TransformKernel *k = &transform_kernel();
  if (k == &kIfmaKernel) return kIfmaCrossovers;
  if (k == &kAvx2Kernel) return kAvx2Crossovers;
  return kPortableCrossovers;
}

}  // namespace fast
}  // namespace zp

#endif
