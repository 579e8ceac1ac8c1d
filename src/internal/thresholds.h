// Sizes from which the AVX2 kernels take over from the portable ones.  They
// are measured, not remembered: bench/tune/tune_thresholds times both
// kernels over a range of sizes on the machine it runs on and prints, with
// the timings, the smallest size from which the vector kernel wins at every
// size measured.  Rerun it after changing a kernel and copy its values here
// with the figures that chose them.
//
// AMD EPYC (Zen 4 by its flags, in a virtual machine), GCC 12 at -O2,
// p = 2^63 - 25, sizes in steps of 1, 2, 2 and 4; nanoseconds per call,
// portable / vector, at the last size the vector kernel loses and the
// first from which it always wins:
//   dot product    39: 34.2 / 34.7    40: 35.6 / 34.4
//   product        10: 137.9 / 145.4  12: 185.3 / 184.9
//   division        4: 87.9 / 89.2     6: 142.4 / 135.1
//   square         36: 754.5 / 754.9  40: 902.0 / 876.0
// Around each crossover the two kernels are within a few per cent, so on a
// busy machine runs differ: 13 runs chose 32-48, 12-22, 6-18 and 36-44.
// The division's vector kernel already wins at the smallest sizes because
// there it runs the portable sums, its per-position work laid out better.
#ifndef ZPOLY64_INTERNAL_THRESHOLDS_H
#define ZPOLY64_INTERNAL_THRESHOLDS_H

#include "internal/word.h"

namespace zp {

// Products in one dot product: below, the horizontal sum and the extra
// division of the vector path cost more than they save.
constexpr i64 kDotAvx2Min = 40;
// The shorter factor of a product, the longest sum of a division
// (min(dB, dA - dB + 1)), and the operand of a square, whose sums are half
// as long for the same overhead per result.
constexpr i64 kMulAvx2Min = 12;
constexpr i64 kDivAvx2Min = 6;
constexpr i64 kSqrAvx2Min = 40;

// Coefficients from which poleval64s runs its eight interleaved chains
// instead of one Horner chain: their setup (two divisions, the powers of x,
// the joining steps) costs about 40 ns, which one chain's latency repays
// from degree 12 on.  bench_eval's rows against one chain, built with
// kEvalChainsMin = 2 (chains at every degree), same machine,
// taskset -c 10,11, ns per call, one chain / eight chains:
//   2^63 - 25   degree 11: 77.8 / 79.2   12: 81.9 / 78.1   13: 86.0 / 77.2
//   2^50 - 27   degree 11: 59.2 / 63.2   12: 67.8 / 63.7   13: 74.4 / 62.5
// Degree 13 leaves a margin: the two are within noise at 12.
constexpr int kEvalChainsMin = 14;

// Coefficients from which poleval64s at p below 2^50 runs its chains in the
// lanes of doubles (eval_avx2.h), when the processor has AVX2 and FMA.
// Cycles per call (perf stat) on an AMD EPYC (Zen 4), 2^50 - 27, the lanes
// against the eight chains: degree 13: 250 / 228, 15: 225 / 240,
// 23: 200 / 241, 47: 264 / 334, 1000: 1175 / 3577.  The lanes' setup is
// the chain of five squarings to x^32; below a full block of 32 their
// loads take the short path.
constexpr int kEvalLanesMin = 24;

}  // namespace zp

#endif
