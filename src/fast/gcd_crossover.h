// Where polgcd64s_scr leaves Euclid's algorithm (polgcd64s) for the
// half-gcd route, the degree below which the half-gcd's recursion runs
// Euclid's steps itself, and the length from which its products share
// their transforms.
#ifndef ZPOLY64_FAST_GCD_CROSSOVER_H
#define ZPOLY64_FAST_GCD_CROSSOVER_H

#include "fast/kernel_choice.h"
#include "fast/linear_step_ifma.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// Microseconds per gcd of random degrees n and n - 1 (so every quotient is
// linear), AMD EPYC (Zen 4 flags, IFMA transform kernel), GCC 12 -O2, one
// core of a shared and busy machine (single figures moved by up to 30%
// between runs), from bench_fast_gcd --crossover: the route entered at n
// (half-gcd steps while the pair is that long, Euclid's steps after)
// against polgcd64s, fastest of batches.
//
// Scalar Euclid steps (p >= 2^50), p = 2^63 - 25, base 100:
//   n             128   256   384   512   768  1024  1536  2048  4096
//   polgcd64s      42   180   401   805  1677  2880  6109 10696 43742
//   route          63   242   463   752  1364  2079  3984  6103 18593
// so the route from 500; tune_fast (the same comparison, fastest of three
// batches, sizes 100 to 1200 by 50) chose 500 too.  At n = 1000 (fastest of
// alternated calls): base 64 / 100 / 150 / 200 / 300 gave 1455 / 1463 / 1392 /
// 1372 / 1645, and at n = 10^4 43 / 42 / 42 / 42 ms for the first four;
// products sharing their transforms from 128 / 96 / 64 / 48 words, 1494 / 1317
// / 1317 / 1296.
//
// Vector Euclid steps (IFMA, p < 2^50), p = 2^50 - 27: the steps are about
// eight times faster, so Euclid's steps stay ahead far longer.  The route
// against polgcd64s (base 1200):
//   n              32    64   128   256   512  1024  2048  4096
//   polgcd64s     5.9  16.3    51   181   722  2729 10191 40286
//   route         6.5  12.0    29    69   197   608  2181  6339
// and the route's base (degrees 1000 to 3 10^4, route from degree 8):
//   n                  1000   3000   10^4  3 10^4
//   base 400            979   5144  28847       -
//   base 800            742   3660  25660       -
//   base 1200           544   3653  24000  104395
//   base 2400             -      -  23846  109135
//   Euclid's steps only 546   3584  36767       -
// so the route from degree 48, Euclid's steps below 1200.
struct GcdCrossovers {
  i64 half_gcd;  // the smaller degree from which the half-gcd route is taken
  i64 base;      // the recursion's Euclid steps below this degree
  i64 shared;    // products share their transforms from this shorter length
};
// The portable and AVX2 values scale the IFMA ones by the products'
// crossovers (their kernels were not measured for the gcd).
constexpr GcdCrossovers kPortableGcdCrossovers = {1500, 200, 1250};
constexpr GcdCrossovers kIfmaGcdCrossovers = {500, 100, 64};
constexpr GcdCrossovers kIfmaStepGcdCrossovers = {48, 1200, 64};
constexpr GcdCrossovers kAvx2GcdCrossovers = {500, 100, 96};

// The values for the scalar Euclid steps of the process's kernel, fixed for
// the life of the process as mul_crossovers() (what a caller with no
// modulus at hand, or sizing scratch for any, starts from).
static inline const GcdCrossovers &gcd_crossovers() {
  const TransformKernel *k = &transform_kernel();
  if (k == &kIfmaKernel) return kIfmaGcdCrossovers;
  if (k == &kAvx2Kernel) return kAvx2GcdCrossovers;
  return kPortableGcdCrossovers;
}

// Those of a modulus: the vector steps' with IFMA and p below their bound
// (as GcdCtx takes them), else the scalar ones.
static inline const GcdCrossovers &gcd_crossovers(i64 p) {
  if (&transform_kernel() == &kIfmaKernel && p < kIfmaStepModulus)
    return kIfmaStepGcdCrossovers;
  return gcd_crossovers();
}

// Both sets the process may use, for a scratch size that holds for any p.
static inline int gcd_crossover_sets(const GcdCrossovers *out[2]) {
  out[0] = &gcd_crossovers();
  if (&transform_kernel() != &kIfmaKernel) return 1;
  out[1] = &kIfmaStepGcdCrossovers;
  return 2;
}

}  // namespace fast
}  // namespace zp

#endif
