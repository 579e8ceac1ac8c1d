// Where poldiv64s_scr leaves the classical division for Newton's inverse.
#ifndef ZPOLY64_FAST_DIVISION_CROSSOVER_H
#define ZPOLY64_FAST_DIVISION_CROSSOVER_H

#include "fast/kernel_choice.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// The classical division costs about nq dB products for nq = dA - dB + 1
// quotient coefficients; the Newton route (newton_division.h) an inverse of
// min(nq, dB) words and two products of at most dB by dB per block of the
// quotient.  Microseconds per call on an AMD EPYC (Zen 4 flags, AVX2
// classical kernel, portable transform), GCC 12 -O2, pinned to one core of
// a shared machine, from bench_fast_div --crossover, p = 2^63 - 25 (2^50 -
// 27 within the noise):
//   nq x dB        classical  Newton      nq x dB        classical  Newton
//   2048 x 2048       2396     3645       16384 x 256       2503     4488
//   2560 x 2560       3531     3879       16384 x 1024      9226    12914
//   3072 x 3072       5225     6033       16384 x 1536     13979    16320
//   4096 x 4096       9166     8269       16384 x 2048     18408    16502
//   256 x 16384       2794     2451       1024 x 16384      7218     5907
// Runs on the busy machine moved single figures by up to 30%.  The Newton
// route is taken when dB and nq reach their minima and the classical cost
// nq dB reaches that of the balanced crossover, about 3500^2.
//
// With the IFMA kernel's products (same machine and program):
//   nq x dB        classical  Newton      nq x dB        classical  Newton
//   384 x 384           73      124       16384 x 192       1993     2397
//   512 x 512          165      144       16384 x 256       3525     3021
//   1024 x 1024        619      305       64 x 16384         848      757
// (2^50 - 27 alike): divisors from 256 and quotients from 64; tune_fast
// put the balanced crossover at 640 (2n by n, Newton winning at every n
// from there up to 1280; at 512 it won by 4% and lost at 576).
struct DivCrossovers {
  i64 min_divisor, min_quotient, work_side;
};
constexpr DivCrossovers kPortableDivCrossovers = {2048, 256, 3500};
constexpr DivCrossovers kIfmaDivCrossovers = {256, 64, 640};
// The AVX2 kernel (tune_fast in a build whose process kernel was forced to
// it, same machine): Newton from 640 as well; the minima are the IFMA ones.
constexpr DivCrossovers kAvx2DivCrossovers = {256, 64, 640};

// Fixed for the life of the process, as mul_crossovers().
static inline const DivCrossovers &div_crossovers() {
  const TransformKernel *k = &transform_kernel();
  if (k == &kIfmaKernel) return kIfmaDivCrossovers;
  if (k == &kAvx2Kernel) return kAvx2DivCrossovers;
  return kPortableDivCrossovers;
}

static inline bool division_takes_newton(i64 nq, i64 dB) {
  const DivCrossovers &x = div_crossovers();
  return dB >= x.min_divisor && nq >= x.min_quotient &&
         nq * dB >= x.work_side * x.work_side;
}

}  // namespace fast
}  // namespace zp

#endif
