// Sizes from which the AVX2 kernels take over from the portable ones, all
// in one place.  Measured on Zen 3 from 24 to 128 coefficients.
#ifndef ZPOLY64_INTERNAL_THRESHOLDS_H
#define ZPOLY64_INTERNAL_THRESHOLDS_H

#include "internal/word.h"

namespace zp {

// Products in one dot product: below, the horizontal sum and the extra
// division of the vector path cost more than they save.
constexpr i64 kDotAvx2Min = 24;
// The shorter factor of a product, the longest sum of a division
// (min(dB, dA - dB + 1)), and the operand of a square, whose sums are half
// as long for the same overhead per result.
constexpr i64 kMulAvx2Min = 40;
constexpr i64 kDivAvx2Min = 40;
constexpr i64 kSqrAvx2Min = 96;

}  // namespace zp

#endif
