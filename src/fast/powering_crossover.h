// Where polpowmod64s_scr leaves the classical powering for the prepared
// modulus.
#ifndef ZPOLY64_FAST_POWERING_CROSSOVER_H
#define ZPOLY64_FAST_POWERING_CROSSOVER_H

namespace zp {
namespace fast {

// (x + r)^((p-1)/2) mod f, the root finder's power, p = 2^63 - 25: the
// classical squares (with the O(n) products by x + r of linear_power.h)
// against the prepared modulus, milliseconds per call on an AMD EPYC (Zen 4
// flags, IFMA kernel), GCC 12 -O2, one pinned core of a busy machine, from
// bench/tune/tune_fast (fastest of 2 passes of 5 batches):
//   degree of f      48     64     80     96    112    128    160    192
//   classical      0.26   0.35   0.56   0.74   0.94   1.02   1.46   2.12
//   prepared       0.39   0.56   0.73   0.63   0.67   0.82   0.96   1.13
// and the prepared route ahead at every degree measured up to 320 (0.40
// there).  The prepared modulus costs about one division, paid once.
constexpr int kPowmodMinModulus = 96;

}  // namespace fast
}  // namespace zp

#endif
