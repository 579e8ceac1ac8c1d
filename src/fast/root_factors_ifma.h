// The IFMA kernel's root tables and the two-factor reading of their deep
// levels.  In the table's order T[a + b] = T[a] T[b] whenever a and b have
// no bit in common (T[k] is a fixed root to the power rev(k), and the
// reversal adds over disjoint bits), and so do the inverted tables.  The
// levels of short blocks read as many roots as the block has words; for
// long transforms those reads would stream the whole table from memory at
// every transform, so there they take T[k mod s] from the table's first s
// entries (a few KiB, in cache) times the one root T[k - k mod s] of the
// group: one Shoup product more per product by a root.
#ifndef ZPOLY64_FAST_ROOT_FACTORS_IFMA_H
#define ZPOLY64_FAST_ROOT_FACTORS_IFMA_H

#include "fast/montgomery_ifma.h"
#include "fast/ntt_ifma_butterfly.h"

namespace zp {
namespace fast {

// A root table: the roots in the order of ntt_portable.h, canonical, and
// their Shoup quotients; split = s > 0 (a power of 2 at most the table's
// length) reads the short blocks' roots in two factors, 0 reads them
// directly.
struct RootTable {
  const u64 *w, *wc;
  i64 split;
};

// Tables of at least 2^kSplitLog2 words (half of them roots) outgrow the
// caches that the short blocks' reads need (below that the extra products
// cost more than the reads: measured at 2^17 and 2^19); their first
// kSplitRoots entries are the low factors (8 KiB with the quotients).
constexpr int kSplitLog2 = 21;
constexpr i64 kSplitRoots = 512;

// Of a split table only these entries are read: the first M / 16, which
// the levels of blocks of 32 words or more read directly (block k of 4h
// words reads k, 2k and 2k + 1), and past them the high factors, every
// kSplitRoots-th entry.  The others are neither built nor read.
static inline i64 dense_roots(i64 M) {
  return M >= ((i64)1 << kSplitLog2) ? M / 16 : M / 2;
}

static inline RootTable ifma_table(const u64 *T, i64 M) {
  const i64 half = M / 2;
  return RootTable{T, T + half,
                   M >= ((i64)1 << kSplitLog2) ? kSplitRoots : (i64)0};
}

// A root as the low factor (eight lanes) and the group's high factor.
struct SplitRoot {
  ShoupV8 lo, hi;
};

// The butterflies' operations with the roots in two factors: both
// products leave [0, 2q), and the second reads the first's result below
// 2q, so the bounds of the butterflies hold unchanged.
struct SplitVecOps : VecOps {
  typedef SplitRoot Root;
  ZP_TARGET_IFMA V mul(V x, const Root &s) const {
    ZP_ASSERT(all_below_v8(x, m.q4));
    return shoup_v8(shoup_v8(x, s.lo, m), s.hi, m);
  }
};

// When the `count` roots from k on share their high part k - k mod s
// (which is not 0: then the direct reads are the table's cached start),
// that part's root broadcast into hi and the offset of the low parts
// into lo.
ZP_TARGET_IFMA static inline bool root_factor(RootTable R, i64 k, i64 count,
                                              ShoupV8 &hi, i64 &lo) {
  if (!R.split) return false;
  lo = k & (R.split - 1);
  const i64 top = k - lo;
  if (top == 0 || lo + count > R.split) return false;
  hi = ShoupV8{_mm512_set1_epi64((long long)R.w[top]),
               _mm512_set1_epi64((long long)R.wc[top])};
  return true;
}

}  // namespace fast
}  // namespace zp

#endif
