// The transform kernel of the process, from the processor's features: AVX-512
// IFMA where present, else AVX2 with FMA, else the portable kernel.  The
// feature word is filled by the compiler runtime before main, so reading it on
// every call needs no lock and no initialisation of our own, and the answer
// never changes within a process.  Every kernel gives the same coefficients, so
// the choice changes speed only; tests and benchmarks force one by passing it
// to transform_mul.
#ifndef ZPOLY64_FAST_KERNEL_CHOICE_H
#define ZPOLY64_FAST_KERNEL_CHOICE_H

#include "fast/product_avx2.h"
#include "fast/product_ifma.h"
#include "fast/product_portable.h"
#include "fast/transform_kernel.h"
#include "internal/cpu.h"

namespace zp {
namespace fast {

static inline const TransformKernel &transform_kernel() {
  if (have_avx512ifma()) return kIfmaKernel;
  if (have_avx2_fma()) return kAvx2Kernel;
  return kPortableKernel;
}

}  // namespace fast
}  // namespace zp

#endif
