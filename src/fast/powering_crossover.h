// Where polpowmod64s_scr leaves the classical powering for the prepared
// modulus.
#ifndef ZPOLY64_FAST_POWERING_CROSSOVER_H
#define ZPOLY64_FAST_POWERING_CROSSOVER_H

namespace zp {
namespace fast {

// (x + r)^((p-1)/2) mod f, the root finder's power, p = 2^63 - 25:
// nanoseconds per call on an AMD EPYC (Zen 4 flags, IFMA kernel), GCC 12
// -O2, one pinned core of a shared machine, from bench/tune/tune_fast
// (fastest of 3 passes of 7 batches):
//   degree of f      48     64     80     96    112    128    160    192
//   classical (ms) 0.19   0.29   0.40   0.53   0.69   0.84   1.24   1.65
//   prepared (ms)  0.33   0.39   0.52   0.48   0.54   0.67   0.86   1.00
// and the prepared route ahead at every degree measured up to 320 (0.40
// there).  The prepared modulus costs about one division, paid once.
constexpr int kPowmodMinModulus = 96;

}  // namespace fast
}  // namespace zp

#endif
