// Where polgcd64s_scr leaves Euclid's algorithm for the half-gcd, and the
// degree below which the half-gcd's recursion runs Euclid's steps itself.
#ifndef ZPOLY64_FAST_GCD_CROSSOVER_H
#define ZPOLY64_FAST_GCD_CROSSOVER_H

#include "fast/kernel_choice.h"
#include "internal/word.h"

namespace zp {
namespace fast {

struct GcdCrossovers {
  i64 half_gcd;  // the smaller degree from which the half-gcd is taken
  i64 base;      // the recursion's Euclid steps below this degree
  i64 shared;    // products share their transforms from this shorter length
};
constexpr GcdCrossovers kPortableGcdCrossovers = {1000, 200, 1250};
constexpr GcdCrossovers kIfmaGcdCrossovers = {300, 100, 64};
constexpr GcdCrossovers kAvx2GcdCrossovers = {300, 100, 96};

// Fixed for the life of the process, as mul_crossovers().
static inline const GcdCrossovers &gcd_crossovers() {
  const TransformKernel *k = &transform_kernel();
  if (k == &kIfmaKernel) return kIfmaGcdCrossovers;
  if (k == &kAvx2Kernel) return kAvx2GcdCrossovers;
  return kPortableGcdCrossovers;
}

}  // namespace fast
}  // namespace zp

#endif
