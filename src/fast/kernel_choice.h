// The transform kernel of the process.  Only the portable kernel exists so
// far; a vector kernel is added beside it and chosen here from the
// processor's features (read from the compiler runtime's feature word, which
// is filled before main: no lock, no initialisation of our own).
#ifndef ZPOLY64_FAST_KERNEL_CHOICE_H
#define ZPOLY64_FAST_KERNEL_CHOICE_H

#include "fast/ntt_portable.h"
#include "fast/transform_kernel.h"

namespace zp {
namespace fast {

static inline const TransformKernel &transform_kernel() {
  return kPortableKernel;
}

}  // namespace fast
}  // namespace zp

#endif
