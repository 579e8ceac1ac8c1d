// Where the tree routines leave the classical ones, and the node size at
// which their descents stop and evaluate classically.
#ifndef ZPOLY64_FAST_TREE_CROSSOVER_H
#define ZPOLY64_FAST_TREE_CROSSOVER_H

#include "internal/word.h"

namespace zp {
namespace fast {

// Nodes of up to this many points are evaluated by the classical routine.
// Degree 999 at 1000 points, IFMA kernel, microseconds (one pinned core of
// a shared machine, three runs each): base 8: 850 - 873, base 16: 873 - 890,
// base 32: 846 - 972; at 4000 points 4244, 4420 and 4505.
constexpr i64 kTreeBase = 8;

// polmultieval64s_scr takes the tree from this many points (and degree + 1).
// Degree n - 1 at n points, p = 2^63 - 25, microseconds per call on an AMD
// EPYC (Zen 4, IFMA kernel), GCC 12 -O2, one pinned core of a shared
// machine, from bench/tune/tune_fast (fastest of 3 passes of 5 batches):
//   n            384   448   480   512   576   640   768  1024  1280
//   classical    163   222   256   295   354   427   625  1078  1640
//   tree         175   253   307   249   309   330   402   525   755
// and the tree ahead at every size measured from 512 up to 1280, which
// tune_fast chose (an earlier run, before the children shared the
// parent's transforms, chose 480).  The classical evaluation's eight
// Horner chains make it hard to beat: about 1.1 ns per point and
// coefficient.
constexpr i64 kMultievalMinPoints = 512;

// VandermondeSolve64s_scr takes the tree from this many nodes.  Distinct
// random nodes, k0 = 0, same machine, program and primes as above:
//   n            8    16    24    32    48    64    96   128   160
//   classical  1.4   4.6   9.1  14.7  32.5  56.1   120   214   354
//   tree       1.9   4.8   8.0  11.8  21.2  30.5    56    89   115
// and the tree ahead at every size measured from 24 up to 160, which
// tune_fast chose.  Up to 128 nodes every product is classical, so the
// choice holds for every transform kernel.
constexpr i64 kVandermondeMinNodes = 24;

}  // namespace fast
}  // namespace zp

#endif
