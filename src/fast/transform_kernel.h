// The interface every transform kernel provides, and the one place where
// the kernel of the process is chosen.
//
// A kernel works on one prime and one array of M = 2^e words (e >= 0) in
// [0, 4q), and leaves its results in [0, 4q).  The forward transform takes
// natural order to the bit-reversed order of the evaluation points; the
// inverse takes that order back and multiplies by M.  Both read the root
// table built by build_roots (forward or inverse roots, M / 2 words).
// Kernels for other instruction sets go beside the portable one and are
// picked in transform_kernel() from the processor's features.
#ifndef ZPOLY64_FAST_TRANSFORM_KERNEL_H
#define ZPOLY64_FAST_TRANSFORM_KERNEL_H

#include "fast/montgomery.h"

namespace zp {
namespace fast {

struct TransformKernel {
  const char *name;
  void (*forward)(u64 *a, i64 M, const u64 *roots, MontPrime m);
  void (*inverse)(u64 *a, i64 M, const u64 *iroots, MontPrime m);
  // a[i] <- a[i] b[i] / R mod q, in [0, 2q).
  void (*pointwise_mul)(u64 *a, const u64 *b, i64 n, MontPrime m);
  // a[i] <- a[i]^2 / R mod q, in [0, 2q).
  void (*pointwise_sqr)(u64 *a, i64 n, MontPrime m);
};

}  // namespace fast
}  // namespace zp

#endif
