// Where the fast products leave the classical kernel for the transform.
#ifndef ZPOLY64_FAST_CROSSOVER_H
#define ZPOLY64_FAST_CROSSOVER_H

#include "internal/word.h"

namespace zp {
namespace fast {

// The transform is taken when the shorter operand has at least this many
// coefficients (the classical cost follows the shorter one, the transform
// the sum).
constexpr i64 kMulTransformMin = 64;
constexpr i64 kSqrTransformMin = 64;

}  // namespace fast
}  // namespace zp

#endif
