// The IFMA kernel's levels whose blocks are too short for a vector: radix-4
// blocks of 4 and 8 words and the radix-2 pairs.  Four vectors (32 words)
// are permuted so that each lane holds one block's word of one quarter,
// with each lane's own roots, then go through the same butterflies as the
// long blocks and are permuted back.
#ifndef ZPOLY64_FAST_NTT_IFMA_SMALL_H
#define ZPOLY64_FAST_NTT_IFMA_SMALL_H

#include "fast/montgomery_ifma.h"
#include "fast/ntt_ifma_butterfly.h"
#include "fast/root_factors_ifma.h"

namespace zp {
namespace fast {

ZP_TARGET_IFMA static inline V8 lanes(long long i0, long long i1, long long i2,
                                      long long i3, long long i4, long long i5,
                                      long long i6, long long i7) {
  return _mm512_setr_epi64(i0, i1, i2, i3, i4, i5, i6, i7);
}

// Lane i of the result is lane idx[i] of (x, y), y's lanes numbered 8 .. 15.
ZP_TARGET_IFMA static inline V8 pick(V8 x, V8 idx, V8 y) {
  return _mm512_permutex2var_epi64(x, idx, y);
}

// Words 0 .. 31 at a hold 32 / (4h) blocks of 4h words (h = 1 or 2); c[j]
// gets quarter j of every block, block after block.  The word in lane l of
// c[j] is word 4h (l / h) + h j + l % h.
template <int h>
ZP_TARGET_IFMA static inline void gather_quarters(const u64 *a, V8 c[4]) {
  V8 v0 = load_v8(a), v1 = load_v8(a + 8), v2 = load_v8(a + 16),
     v3 = load_v8(a + 24);
  // Quarters 0 and 2 (1 and 3) of the blocks of v0, v1, then of v2, v3.
  const V8 even = h == 1 ? lanes(0, 4, 8, 12, 2, 6, 10, 14)
                         : lanes(0, 1, 8, 9, 4, 5, 12, 13);
  const V8 odd = h == 1 ? lanes(1, 5, 9, 13, 3, 7, 11, 15)
                        : lanes(2, 3, 10, 11, 6, 7, 14, 15);
  const V8 low = lanes(0, 1, 2, 3, 8, 9, 10, 11);
  const V8 high = lanes(4, 5, 6, 7, 12, 13, 14, 15);
  V8 e01 = pick(v0, even, v1), e23 = pick(v2, even, v3);
  V8 o01 = pick(v0, odd, v1), o23 = pick(v2, odd, v3);
  c[0] = pick(e01, low, e23);
  c[2] = pick(e01, high, e23);
  c[1] = pick(o01, low, o23);
  c[3] = pick(o01, high, o23);
}

// The inverse of gather_quarters.
template <int h>
ZP_TARGET_IFMA static inline void scatter_quarters(u64 *a, const V8 c[4]) {
  // (c0, c1) and (c2, c3) interleaved in runs of h, the first half of the
  // lanes then the second, and the runs of 2h joined.
  const V8 first = h == 1 ? lanes(0, 8, 1, 9, 2, 10, 3, 11)
                          : lanes(0, 1, 8, 9, 2, 3, 10, 11);
  const V8 second = h == 1 ? lanes(4, 12, 5, 13, 6, 14, 7, 15)
                           : lanes(4, 5, 12, 13, 6, 7, 14, 15);
  const V8 join_lo = h == 1 ? lanes(0, 1, 8, 9, 2, 3, 10, 11)
                            : lanes(0, 1, 2, 3, 8, 9, 10, 11);
  const V8 join_hi = h == 1 ? lanes(4, 5, 12, 13, 6, 7, 14, 15)
                            : lanes(4, 5, 6, 7, 12, 13, 14, 15);
  V8 p01 = pick(c[0], first, c[1]), p23 = pick(c[2], first, c[3]);
  V8 q01 = pick(c[0], second, c[1]), q23 = pick(c[2], second, c[3]);
  store_v8(a, pick(p01, join_lo, p23));
  store_v8(a + 8, pick(p01, join_hi, p23));
  store_v8(a + 16, pick(q01, join_lo, q23));
  store_v8(a + 24, pick(q01, join_hi, q23));
}

// Lanes of the roots of 8 / h consecutive blocks of index k on: the top
// root of each block from t1 = t + k and its two children from t2 = t + 2k.
template <int h>
ZP_TARGET_IFMA static inline void short_block_roots(const u64 *t1p,
                                                    const u64 *t2p, V8 &s1,
                                                    V8 &s2, V8 &s3) {
  const V8 spread =
      h == 1 ? lanes(0, 1, 2, 3, 4, 5, 6, 7) : lanes(0, 0, 1, 1, 2, 2, 3, 3);
  const V8 even =
      h == 1 ? lanes(0, 2, 4, 6, 8, 10, 12, 14) : lanes(0, 0, 2, 2, 4, 4, 6, 6);
  const V8 odd =
      h == 1 ? lanes(1, 3, 5, 7, 9, 11, 13, 15) : lanes(1, 1, 3, 3, 5, 5, 7, 7);
  const V8 t1 = load_v8(t1p);
  s1 = pick(t1, spread, t1);
  // t2 holds 16 roots for h = 1 and 8 for h = 2; no word past the level's
  // last root is read.
  const V8 r0 = load_v8(t2p);
  const V8 r1 = h == 1 ? load_v8(t2p + 8) : r0;
  s2 = pick(r0, even, r1);
  s3 = pick(r0, odd, r1);
}

// `blocks` blocks of 4h words (h = 1 or 2) from block kb on, a multiple of
// 8 / h of them.  Block 0's roots (1, 1, w_4) are in the table, so the
// general butterfly serves it too.
template <bool inverse, int h>
ZP_TARGET_IFMA static inline void radix4_short_blocks_v8(u64 *a, i64 blocks,
                                                         i64 kb, RootTable R,
                                                         const VecOps &o) {
  constexpr i64 per = 8 / h;  // blocks per group of 32 words
  const SplitVecOps so = {o};
  for (i64 j = 0; j < blocks; j += per, a += 32) {
    const i64 k = kb + j;
    V8 c[4];
    gather_quarters<h>(a, c);
    ShoupV8 f1, f2;
    i64 l1, l2;
    if (root_factor(R, k, per, f1, l1) &&
        root_factor(R, 2 * k, 2 * per, f2, l2)) {
      SplitRoot s1, s2, s3;
      short_block_roots<h>(R.w + l1, R.w + l2, s1.lo.w, s2.lo.w, s3.lo.w);
      short_block_roots<h>(R.wc + l1, R.wc + l2, s1.lo.wc, s2.lo.wc, s3.lo.wc);
      s1.hi = f1;
      s2.hi = s3.hi = f2;
      if (inverse)
        inv_butterfly<false>(so, c[0], c[1], c[2], c[3], s1, s2, s3);
      else
        fwd_butterfly<false>(so, c[0], c[1], c[2], c[3], s1, s2, s3);
    } else {
      ShoupV8 s1, s2, s3;
      short_block_roots<h>(R.w + k, R.w + 2 * k, s1.w, s2.w, s3.w);
      short_block_roots<h>(R.wc + k, R.wc + 2 * k, s1.wc, s2.wc, s3.wc);
      if (inverse)
        inv_butterfly<false>(o, c[0], c[1], c[2], c[3], s1, s2, s3);
      else
        fwd_butterfly<false>(o, c[0], c[1], c[2], c[3], s1, s2, s3);
    }
    scatter_quarters<h>(a, c);
  }
}

// The radix-2 level on `pairs` pairs (a multiple of 8) with the roots
// from k0 on: the even and odd words of 16 are split into two vectors and
// joined again.
template <bool inverse>
ZP_TARGET_IFMA static inline void radix2_pairs_v8(u64 *a, i64 pairs, i64 k0,
                                                  RootTable R,
                                                  const VecOps &o) {
  const V8 even = lanes(0, 2, 4, 6, 8, 10, 12, 14);
  const V8 odd = lanes(1, 3, 5, 7, 9, 11, 13, 15);
  const V8 first = lanes(0, 8, 1, 9, 2, 10, 3, 11);
  const V8 second = lanes(4, 12, 5, 13, 6, 14, 7, 15);
  const SplitVecOps so = {o};
  for (i64 j = 0; j < pairs; j += 8) {
    V8 v0 = load_v8(a + 2 * j), v1 = load_v8(a + 2 * j + 8);
    V8 x = pick(v0, even, v1), y = pick(v0, odd, v1);
    SplitRoot sw;
    i64 lo;
    if (root_factor(R, k0 + j, 8, sw.hi, lo)) {
      sw.lo = ShoupV8{load_v8(R.w + lo), load_v8(R.wc + lo)};
      if (inverse)
        inv_pair(so, x, y, sw);
      else
        fwd_pair(so, x, y, sw);
    } else {
      const ShoupV8 w = {load_v8(R.w + k0 + j), load_v8(R.wc + k0 + j)};
      if (inverse)
        inv_pair(o, x, y, w);
      else
        fwd_pair(o, x, y, w);
    }
    store_v8(a + 2 * j, pick(x, first, y));
    store_v8(a + 2 * j + 8, pick(x, second, y));
  }
}

}  // namespace fast
}  // namespace zp

#endif
