// The AVX2 transforms: the passes of ntt_portable.h (same root order, same
// block walk) on four lanes of doubles (modq_avx2.h).  The root table
// holds each root, signed (|w| <= q / 2), with w / q: words [0, M/2) the
// roots, [M/2, M) the quotients, all as doubles (long transforms read
// only the quotients, kQuotientRootsFrom below).  Blocks of 32 words and
// more take four lanes of one block per vector; the last levels run on 16
// words in registers, across blocks after a transpose (blocks of 16 and 4)
// or a swap of halves (blocks of 8 and the radix-2 pairs).  Arrays of 8
// words or fewer run the same butterflies word by word.
//
// Inside the kernel the arrays hold doubles; forward and inverse below take
// and leave words in [0, 4q) like every kernel's, for the tests.
#ifndef ZPOLY64_FAST_NTT_AVX2_H
#define ZPOLY64_FAST_NTT_AVX2_H

#include "fast/ntt_avx2_butterfly.h"
#include "fast/ntt_primes.h"
#include "internal/modq_avx2.h"

namespace zp {
namespace fast {

// Transforms of kQuotientRootsFrom words and more read only the quotients
// and recompute each root w = round(wq q), exact since |wq q - w| < 1/8:
// one product and one sum per vector of roots halve the table's traffic,
// which pays once array and table outgrow the caches together (products
// at degree 10^6 in 0.92 to 0.94 of the time; for transforms of 2^18 and
// 2^19 words the operations cost more than the traffic saves).
constexpr i64 kQuotientRootsFrom = (i64)1 << 20;

static inline double root_of_quotient(double wq, double q) {
  return (wq * q + kRoundC) - kRoundC;
}

ZP_TARGET_AVX2 static inline V4 root_of_quotient_v4(V4 wq, double q) {
  const V4 c = _mm256_set1_pd(kRoundC);
  return _mm256_sub_pd(_mm256_fmadd_pd(wq, _mm256_set1_pd(q), c), c);
}

template <bool quotients_only>
struct RootTableD {
  const AliasD *w, *wq;
  double q;
  double root(i64 j) const {
    return quotients_only ? root_of_quotient(wq[j], q) : w[j];
  }
  RootD at(i64 k) const { return RootD{root(k), wq[k]}; }
};

template <bool quotients_only>
static inline RootTableD<quotients_only> avx2_table(const u64 *T, i64 M,
                                                    u64 q) {
  const AliasD *w = (const AliasD *)T;
  return RootTableD<quotients_only>{w, w + M / 2, (double)q};
}

// The inverse transforms read the same table.  Its level of 2^d roots
// (k from 2^d on) holds w^j for the odd j below 2^(d+1), w of order
// 2^(d+2), in the order of T[2^d + i] = w T[i]; since w^-j = -w^(2^(d+1) -
// j), the inverse of root k is -T[3 2^d - 1 - k], the level backwards.
// The inverse butterflies take the negated inverses (ntt_avx2_butterfly.h):
// T read backwards within each level, and -1 for T[0] = 1.  One table thus
// serves both directions and no inverse table is built.
template <bool quotients_only>
struct MirrorTableD {
  const AliasD *w, *wq;
  double q;
  RootD at(i64 k) const {
    if (k == 0) return RootD{-1, -1 / q};
    return read(mirror_index(k));
  }
  // Entry j as stored.
  RootD read(i64 j) const {
    return RootD{quotients_only ? root_of_quotient(wq[j], q) : w[j], wq[j]};
  }
  // The index read for k >= 1.
  static i64 mirror_index(i64 k) {
    const i64 level = (i64)1 << (63 - __builtin_clzll((unsigned long long)k));
    return 3 * level - 1 - k;
  }
};

template <bool quotients_only>
static inline MirrorTableD<quotients_only> avx2_mirror_table(const u64 *T,
                                                             i64 M, u64 q) {
  const AliasD *w = (const AliasD *)T;
  return MirrorTableD<quotients_only>{w, w + M / 2, (double)q};
}

// Lanes k .. k + 3 (k a multiple of 4) of either table.
template <bool quotients_only>
ZP_TARGET_AVX2 static inline void root_lanes(
    const RootTableD<quotients_only> &R, i64 k, V4 &w, V4 &wq) {
  wq = _mm256_loadu_pd(R.wq + k);
  w = quotients_only ? root_of_quotient_v4(wq, R.q) : _mm256_loadu_pd(R.w + k);
}

template <bool quotients_only>
ZP_TARGET_AVX2 static inline void root_lanes(
    const MirrorTableD<quotients_only> &R, i64 k, V4 &w, V4 &wq) {
  if (k == 0) {  // across the first three levels
    const RootD r0 = R.at(0), r1 = R.at(1), r2 = R.at(2), r3 = R.at(3);
    w = _mm256_setr_pd(r0.w, r1.w, r2.w, r3.w);
    wq = _mm256_setr_pd(r0.wq, r1.wq, r2.wq, r3.wq);
    return;
  }
  // k .. k + 3 lie in one level: four words read backwards.
  const i64 j = R.mirror_index(k) - 3;
  wq = _mm256_permute4x64_pd(_mm256_loadu_pd(R.wq + j), 0x1B);
  w = quotients_only ? root_of_quotient_v4(wq, R.q)
                     : _mm256_permute4x64_pd(_mm256_loadu_pd(R.w + j), 0x1B);
}

// ---- word by word ---------------------------------------------------------

template <bool inverse, class Table>
ZP_TARGET_AVX2 static inline void radix4_words_d(double *a, i64 h, i64 k,
                                                 const Table &R,
                                                 const WordOpsD &o) {
  const RootD s1 = R.at(k), s2 = R.at(2 * k), s3 = R.at(2 * k + 1);
  for (i64 i = 0; i < h; i++) {
    if (inverse)
      inv_butterfly_d<false>(o, a[i], a[h + i], a[2 * h + i], a[3 * h + i], s1,
                             s2, s3);
    else
      fwd_butterfly_d<false>(o, a[i], a[h + i], a[2 * h + i], a[3 * h + i], s1,
                             s2, s3);
  }
}

// Block k of S words, all levels, breadth first (ntt_portable.h's
// fwd_block and inv_block), for S of 8 or fewer.
template <class Table>
ZP_TARGET_AVX2 static inline void fwd_block_words_d(double *a, i64 S, i64 k,
                                                    const Table &R,
                                                    const WordOpsD &o) {
  i64 len = S, kb = k;
  for (; len >= 4; len >>= 2, kb <<= 2)
    for (i64 j = 0; j < S / len; j++)
      radix4_words_d<false>(a + j * len, len / 4, kb + j, R, o);
  if (len == 2)
    for (i64 j = 0; j < S / 2; j++)
      fwd_pair_d(o, a[2 * j], a[2 * j + 1], R.at(kb + j));
}

template <class Table>
ZP_TARGET_AVX2 static inline void inv_block_words_d(double *a, i64 S, i64 k,
                                                    const Table &R,
                                                    const WordOpsD &o) {
  int levels = 0;
  while ((i64)1 << levels < S) levels++;
  i64 len = (levels & 1) ? 2 : 1;
  if (len == 2) {
    const i64 k0 = k << (levels - 1);
    for (i64 j = 0; j < S / 2; j++)
      inv_pair_d(o, a[2 * j], a[2 * j + 1], R.at(k0 + j));
  }
  for (len *= 4; len <= S; len <<= 2) {
    const i64 kb = k * (S / len);
    for (i64 j = 0; j < S / len; j++)
      radix4_words_d<true>(a + j * len, len / 4, kb + j, R, o);
  }
}

// ---- four lanes of one block ------------------------------------------------

// Block k of 4h words, h a multiple of 4; `first` is block 0.
#define ZP_AVX2_INLINE ZP_TARGET_AVX2 __attribute__((always_inline))

template <bool inverse, bool first, class Table>
ZP_AVX2_INLINE static inline void radix4_loop_v4(AliasD *a, i64 h, i64 k,
                                                 const Table &R,
                                                 const VecOpsD &o) {
  const RootV4 s1 = broadcast_root(R.at(k)), s2 = broadcast_root(R.at(2 * k)),
               s3 = broadcast_root(R.at(2 * k + 1));
  AliasD *p0 = a, *p1 = a + h, *p2 = a + 2 * h, *p3 = a + 3 * h;
  for (i64 i = 0; i < h; i += 4) {
    V4 a0 = _mm256_loadu_pd(p0 + i), a1 = _mm256_loadu_pd(p1 + i);
    V4 a2 = _mm256_loadu_pd(p2 + i), a3 = _mm256_loadu_pd(p3 + i);
    if (inverse)
      inv_butterfly_d<first>(o, a0, a1, a2, a3, s1, s2, s3);
    else
      fwd_butterfly_d<first>(o, a0, a1, a2, a3, s1, s2, s3);
    _mm256_storeu_pd(p0 + i, a0);
    _mm256_storeu_pd(p1 + i, a1);
    _mm256_storeu_pd(p2 + i, a2);
    _mm256_storeu_pd(p3 + i, a3);
  }
}

template <bool inverse, class Table>
ZP_TARGET_AVX2 static inline void radix4_v4(AliasD *a, i64 h, i64 k,
                                            const Table &R, const VecOpsD &o) {
  if (k == 0)
    radix4_loop_v4<inverse, true>(a, h, k, R, o);
  else
    radix4_loop_v4<inverse, false>(a, h, k, R, o);
}

// One level: `blocks` blocks of 4h words from block kb on, in one loop
// (the blocks of 32 and 64 words take only two or four steps each).
template <bool inverse, class Table>
ZP_TARGET_AVX2 static inline void radix4_level_v4(AliasD *a, i64 blocks, i64 h,
                                                  i64 kb, const Table &R,
                                                  const VecOpsD &o) {
  i64 j = 0;
  if (kb == 0) {
    radix4_loop_v4<inverse, true>(a, h, 0, R, o);
    j = 1;
  }
  for (; j < blocks; j++)
    radix4_loop_v4<inverse, false>(a + j * 4 * h, h, kb + j, R, o);
}

// ---- the last two levels on 16 words ---------------------------------------

// 4 x 4 transpose: lane j of c[i] is lane i of v[j].  Its own inverse.
ZP_TARGET_AVX2 static inline void transpose_v4(V4 &v0, V4 &v1, V4 &v2, V4 &v3) {
  V4 t0 = _mm256_unpacklo_pd(v0, v1), t1 = _mm256_unpackhi_pd(v0, v1);
  V4 t2 = _mm256_unpacklo_pd(v2, v3), t3 = _mm256_unpackhi_pd(v2, v3);
  v0 = _mm256_permute2f128_pd(t0, t2, 0x20);
  v1 = _mm256_permute2f128_pd(t1, t3, 0x20);
  v2 = _mm256_permute2f128_pd(t0, t2, 0x31);
  v3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Lanes of the roots of the four blocks of 4 words from block k on: their
// own roots k .. k + 3 and the children 2k, 2k + 2, ... and 2k + 1, ....
template <class Table>
ZP_TARGET_AVX2 static inline void four_block_roots(const Table &R, i64 k,
                                                   RootV4 &s1, RootV4 &s2,
                                                   RootV4 &s3) {
  root_lanes(R, k, s1.w, s1.wq);
  V4 w0, q0, w1, q1;
  root_lanes(R, 2 * k, w0, q0);
  root_lanes(R, 2 * k + 4, w1, q1);
  s2.w = _mm256_permute4x64_pd(_mm256_unpacklo_pd(w0, w1), 0xD8);
  s3.w = _mm256_permute4x64_pd(_mm256_unpackhi_pd(w0, w1), 0xD8);
  s2.wq = _mm256_permute4x64_pd(_mm256_unpacklo_pd(q0, q1), 0xD8);
  s3.wq = _mm256_permute4x64_pd(_mm256_unpackhi_pd(q0, q1), 0xD8);
}

// The same for two blocks of 8 words (k even), each root in two lanes.
template <class Table>
ZP_TARGET_AVX2 static inline void two_block_roots(const Table &R, i64 k,
                                                  RootV4 &s1, RootV4 &s2,
                                                  RootV4 &s3) {
  const RootD x = R.at(k), y = R.at(k + 1);
  s1.w = _mm256_setr_pd(x.w, x.w, y.w, y.w);
  s1.wq = _mm256_setr_pd(x.wq, x.wq, y.wq, y.wq);
  V4 w, q;
  root_lanes(R, 2 * k, w, q);
  s2.w = _mm256_movedup_pd(w);
  s3.w = _mm256_permute_pd(w, 0xF);
  s2.wq = _mm256_movedup_pd(q);
  s3.wq = _mm256_permute_pd(q, 0xF);
}

// The roots of radix4_16_v4 for block k of 16 words: its own (t) and
// those of its four blocks of 4 (s).
template <class Table>
ZP_AVX2_INLINE static inline void sixteen_roots(const Table &R, i64 k,
                                                RootV4 &t1, RootV4 &t2,
                                                RootV4 &t3, RootV4 &s1,
                                                RootV4 &s2, RootV4 &s3) {
  t1 = broadcast_root(R.at(k));
  t2 = broadcast_root(R.at(2 * k));
  t3 = broadcast_root(R.at(2 * k + 1));
  four_block_roots(R, 4 * k, s1, s2, s3);
}

// The same read backwards: with j the index read for k >= 1, that for 2k
// is 2j + 1, for 2k + 1 it is 2j, and the 2^c entries from 2^c k are read
// from 2^c j upwards (each level is reversed as a whole).
template <bool quotients_only>
ZP_AVX2_INLINE static inline void sixteen_roots(
    const MirrorTableD<quotients_only> &R, i64 k, RootV4 &t1, RootV4 &t2,
    RootV4 &t3, RootV4 &s1, RootV4 &s2, RootV4 &s3) {
  if (k == 0) {
    t1 = broadcast_root(R.at(0));
    t2 = broadcast_root(R.at(0));
    t3 = broadcast_root(R.at(1));
    four_block_roots(R, 0, s1, s2, s3);
    return;
  }
  const i64 j = R.mirror_index(k);
  t1 = broadcast_root(R.read(j));
  t2 = broadcast_root(R.read(2 * j + 1));
  t3 = broadcast_root(R.read(2 * j));
  s1.wq = _mm256_permute4x64_pd(_mm256_loadu_pd(R.wq + 4 * j), 0x1B);
  // Entries 8k + i at 8j + 7 - i: A = 8j .. 8j + 3, B = 8j + 4 .. 8j + 7,
  // s2 = (B3, B1, A3, A1) and s3 = (B2, B0, A2, A0).
  const V4 aq = _mm256_loadu_pd(R.wq + 8 * j),
           bq = _mm256_loadu_pd(R.wq + 8 * j + 4);
  s2.wq = _mm256_permute4x64_pd(_mm256_unpackhi_pd(bq, aq), 0x72);
  s3.wq = _mm256_permute4x64_pd(_mm256_unpacklo_pd(bq, aq), 0x72);
  if (quotients_only) {
    s1.w = root_of_quotient_v4(s1.wq, R.q);
    s2.w = root_of_quotient_v4(s2.wq, R.q);
    s3.w = root_of_quotient_v4(s3.wq, R.q);
    return;
  }
  s1.w = _mm256_permute4x64_pd(_mm256_loadu_pd(R.w + 4 * j), 0x1B);
  const V4 aw = _mm256_loadu_pd(R.w + 8 * j),
           bw = _mm256_loadu_pd(R.w + 8 * j + 4);
  s2.w = _mm256_permute4x64_pd(_mm256_unpackhi_pd(bw, aw), 0x72);
  s3.w = _mm256_permute4x64_pd(_mm256_unpacklo_pd(bw, aw), 0x72);
}

// The roots of radix4_8_pairs_v4 for blocks k and k + 1 of 8 words (k
// even): their own (s) and their radix-2 pairs' from 4k on (pairs 0, 1, 4,
// 5 and 2, 3, 6, 7).
template <class Table>
ZP_AVX2_INLINE static inline void eight_pair_roots(const Table &R, i64 k,
                                                   RootV4 &s1, RootV4 &s2,
                                                   RootV4 &s3, RootV4 &p01,
                                                   RootV4 &p23) {
  two_block_roots(R, k, s1, s2, s3);
  V4 w0, q0, w1, q1;
  root_lanes(R, 4 * k, w0, q0);
  root_lanes(R, 4 * k + 4, w1, q1);
  p01 = {_mm256_permute2f128_pd(w0, w1, 0x20),
         _mm256_permute2f128_pd(q0, q1, 0x20)};
  p23 = {_mm256_permute2f128_pd(w0, w1, 0x31),
         _mm256_permute2f128_pd(q0, q1, 0x31)};
}

// The same read backwards (j the index read for k, odd): k and k + 1 at j
// and j - 1, 2k + i at 2j + 1 - i, and 4k + i at 4j + 3 - i, from A = 4j -
// 4 .. 4j - 1 and B = 4j .. 4j + 3.
template <bool quotients_only>
ZP_AVX2_INLINE static inline void eight_pair_roots(
    const MirrorTableD<quotients_only> &R, i64 k, RootV4 &s1, RootV4 &s2,
    RootV4 &s3, RootV4 &p01, RootV4 &p23) {
  typedef MirrorTableD<quotients_only> Table;
  if (k == 0) return eight_pair_roots<Table>(R, k, s1, s2, s3, p01, p23);
  const i64 j = R.mirror_index(k);
  // (j - 1, j) as (j, j, j - 1, j - 1).
  s1.wq = _mm256_permute4x64_pd(
      _mm256_castpd128_pd256(_mm_loadu_pd(R.wq + j - 1)), 0x05);
  s1.w = quotients_only
             ? root_of_quotient_v4(s1.wq, R.q)
             : _mm256_permute4x64_pd(
                   _mm256_castpd128_pd256(_mm_loadu_pd(R.w + j - 1)), 0x05);
  // X = 2j - 2 .. 2j + 1: s2 = (X3, X3, X1, X1), s3 = (X2, X2, X0, X0).
  const V4 xq = _mm256_loadu_pd(R.wq + 2 * j - 2);
  const V4 xw = quotients_only ? root_of_quotient_v4(xq, R.q)
                               : _mm256_loadu_pd(R.w + 2 * j - 2);
  s2 = {_mm256_permute4x64_pd(xw, 0x5F), _mm256_permute4x64_pd(xq, 0x5F)};
  s3 = {_mm256_permute4x64_pd(xw, 0x0A), _mm256_permute4x64_pd(xq, 0x0A)};
  // p01 = (B3, B2, A3, A2), p23 = (B1, B0, A1, A0).
  const V4 aq = _mm256_loadu_pd(R.wq + 4 * j - 4),
           bq = _mm256_loadu_pd(R.wq + 4 * j);
  const V4 aw = quotients_only ? root_of_quotient_v4(aq, R.q)
                               : _mm256_loadu_pd(R.w + 4 * j - 4),
           bw = quotients_only ? root_of_quotient_v4(bq, R.q)
                               : _mm256_loadu_pd(R.w + 4 * j);
  p01 = {_mm256_permute_pd(_mm256_permute2f128_pd(bw, aw, 0x31), 0x5),
         _mm256_permute_pd(_mm256_permute2f128_pd(bq, aq, 0x31), 0x5)};
  p23 = {_mm256_permute_pd(_mm256_permute2f128_pd(bw, aw, 0x20), 0x5),
         _mm256_permute_pd(_mm256_permute2f128_pd(bq, aq, 0x20), 0x5)};
}

// Block k of 16 words (the level of 16, then blocks 4k .. 4k + 3 of 4);
// `first` is block 0.

template <bool inverse, bool first, class Table>
ZP_AVX2_INLINE static inline void radix4_16_v4(AliasD *a, i64 k, const Table &R,
                                               const VecOpsD &o) {
  V4 v0 = _mm256_loadu_pd(a), v1 = _mm256_loadu_pd(a + 4);
  V4 v2 = _mm256_loadu_pd(a + 8), v3 = _mm256_loadu_pd(a + 12);
  RootV4 t1, t2, t3, s1, s2, s3;
  sixteen_roots(R, k, t1, t2, t3, s1, s2, s3);
  // The transform's outputs stay transposed (kernel_order below).
  if (inverse) {
    inv_butterfly_d<false>(o, v0, v1, v2, v3, s1, s2, s3);
    transpose_v4(v0, v1, v2, v3);
    inv_butterfly_d<first>(o, v0, v1, v2, v3, t1, t2, t3);
  } else {
    fwd_butterfly_d<first>(o, v0, v1, v2, v3, t1, t2, t3);
    transpose_v4(v0, v1, v2, v3);
    fwd_butterfly_d<false>(o, v0, v1, v2, v3, s1, s2, s3);
  }
  _mm256_storeu_pd(a, v0);
  _mm256_storeu_pd(a + 4, v1);
  _mm256_storeu_pd(a + 8, v2);
  _mm256_storeu_pd(a + 12, v3);
}

// Blocks kb .. kb + count - 1 of 16 words.
template <bool inverse, class Table>
ZP_TARGET_AVX2 static inline void radix4_16_run_v4(AliasD *a, i64 count, i64 kb,
                                                   const Table &R,
                                                   const VecOpsD &o) {
  i64 j = 0;
  if (kb == 0) {
    radix4_16_v4<inverse, true>(a, 0, R, o);
    j = 1;
  }
  for (; j < count; j++) radix4_16_v4<inverse, false>(a + 16 * j, kb + j, R, o);
}

// Blocks k and k + 1 of 8 words, then their radix-2 pairs from k0 = 4k
// on.  c[j] holds quarter j (two words) of both blocks; the pairs are then
// split into their even and odd words.
template <bool inverse, class Table>
ZP_AVX2_INLINE static inline void radix4_8_pairs_v4(AliasD *a, i64 k,
                                                    const Table &R,
                                                    const VecOpsD &o) {
  // Pairs 0, 1, 4, 5 are in (c0, c1), pairs 2, 3, 6, 7 in (c2, c3); the
  // transform's outputs stay as the pairs' even and odd words (kernel_order
  // below).
  RootV4 s1, s2, s3, p01, p23;
  eight_pair_roots(R, k, s1, s2, s3, p01, p23);
  if (inverse) {
    V4 x01 = _mm256_loadu_pd(a), y01 = _mm256_loadu_pd(a + 4);
    V4 x23 = _mm256_loadu_pd(a + 8), y23 = _mm256_loadu_pd(a + 12);
    inv_pair_d(o, x01, y01, p01);
    inv_pair_d(o, x23, y23, p23);
    V4 c0 = _mm256_unpacklo_pd(x01, y01), c1 = _mm256_unpackhi_pd(x01, y01);
    V4 c2 = _mm256_unpacklo_pd(x23, y23), c3 = _mm256_unpackhi_pd(x23, y23);
    inv_butterfly_d<false>(o, c0, c1, c2, c3, s1, s2, s3);
    _mm256_storeu_pd(a, _mm256_permute2f128_pd(c0, c1, 0x20));
    _mm256_storeu_pd(a + 4, _mm256_permute2f128_pd(c2, c3, 0x20));
    _mm256_storeu_pd(a + 8, _mm256_permute2f128_pd(c0, c1, 0x31));
    _mm256_storeu_pd(a + 12, _mm256_permute2f128_pd(c2, c3, 0x31));
    return;
  }
  V4 v0 = _mm256_loadu_pd(a), v1 = _mm256_loadu_pd(a + 4);
  V4 v2 = _mm256_loadu_pd(a + 8), v3 = _mm256_loadu_pd(a + 12);
  V4 c0 = _mm256_permute2f128_pd(v0, v2, 0x20);  // words 0, 1, 8, 9
  V4 c1 = _mm256_permute2f128_pd(v0, v2, 0x31);  // 2, 3, 10, 11
  V4 c2 = _mm256_permute2f128_pd(v1, v3, 0x20);  // 4, 5, 12, 13
  V4 c3 = _mm256_permute2f128_pd(v1, v3, 0x31);  // 6, 7, 14, 15
  // Block 0 shares its vectors with block 1: no shortcut for its roots.
  fwd_butterfly_d<false>(o, c0, c1, c2, c3, s1, s2, s3);
  V4 x01 = _mm256_unpacklo_pd(c0, c1), y01 = _mm256_unpackhi_pd(c0, c1);
  V4 x23 = _mm256_unpacklo_pd(c2, c3), y23 = _mm256_unpackhi_pd(c2, c3);
  fwd_pair_d(o, x01, y01, p01);
  fwd_pair_d(o, x23, y23, p23);
  _mm256_storeu_pd(a, x01);
  _mm256_storeu_pd(a + 4, y01);
  _mm256_storeu_pd(a + 8, x23);
  _mm256_storeu_pd(a + 12, y23);
}

// The blocks of 8 words from kb on, in pairs, `count` pairs.
template <bool inverse, class Table>
ZP_TARGET_AVX2 static inline void radix4_8_pairs_run_v4(AliasD *a, i64 count,
                                                        i64 kb, const Table &R,
                                                        const VecOpsD &o) {
  for (i64 j = 0; j < count; j++)
    radix4_8_pairs_v4<inverse>(a + 16 * j, kb + 2 * j, R, o);
}

// ---- blocks and the depth-first walk ----------------------------------------

constexpr i64 kAvx2IterBlock = 1024;  // words: 8 KiB, well inside L1 and L2

// Block k of S words (16 <= S), all levels, breadth first.
template <class Table>
ZP_TARGET_AVX2 static inline void fwd_block_v4(AliasD *a, i64 S, i64 k,
                                               const Table &R,
                                               const VecOpsD &o) {
  int levels = 0;
  while ((i64)1 << levels < S) levels++;
  const i64 bottom = (levels & 1) ? 32 : 64;  // the last generic level
  i64 len = S, kb = k;
  for (; len >= bottom; len >>= 2, kb <<= 2)
    radix4_level_v4<false>(a, S / len, len / 4, kb, R, o);
  if (levels & 1)
    radix4_8_pairs_run_v4<false>(a, S / 16, kb, R, o);
  else
    radix4_16_run_v4<false>(a, S / 16, kb, R, o);
}

template <class Table>
ZP_TARGET_AVX2 static inline void inv_block_v4(AliasD *a, i64 S, i64 k,
                                               const Table &R,
                                               const VecOpsD &o) {
  int levels = 0;
  while ((i64)1 << levels < S) levels++;
  const i64 kb = k * (S / 16);  // the blocks of 16 words
  if (levels & 1)
    radix4_8_pairs_run_v4<true>(a, S / 16, 2 * kb, R, o);
  else
    radix4_16_run_v4<true>(a, S / 16, kb, R, o);
  for (i64 len = (levels & 1) ? 32 : 64; len <= S; len <<= 2)
    radix4_level_v4<true>(a, S / len, len / 4, k * (S / len), R, o);
}

template <class Table>
ZP_TARGET_AVX2 static inline void fwd_depth_first_v4(AliasD *a, i64 S, i64 k,
                                                     const Table &R,
                                                     const VecOpsD &o) {
  if (S <= kAvx2IterBlock) return fwd_block_v4(a, S, k, R, o);
  radix4_v4<false>(a, S / 4, k, R, o);
  for (i64 c = 0; c < 4; c++)
    fwd_depth_first_v4(a + c * (S / 4), S / 4, 4 * k + c, R, o);
}

template <class Table>
ZP_TARGET_AVX2 static inline void inv_depth_first_v4(AliasD *a, i64 S, i64 k,
                                                     const Table &R,
                                                     const VecOpsD &o) {
  if (S <= kAvx2IterBlock) return inv_block_v4(a, S, k, R, o);
  for (i64 c = 0; c < 4; c++)
    inv_depth_first_v4(a + c * (S / 4), S / 4, 4 * k + c, R, o);
  radix4_v4<true>(a, S / 4, k, R, o);
}

ZP_TARGET_AVX2 static inline VecOpsD vec_ops_d(const NttPrime &P) {
  return VecOpsD{prime_v4(P.m.q)};
}

static inline WordOpsD word_ops_d(const NttPrime &P) {
  const double q = (double)P.m.q;
  return WordOpsD{q, 1.0 / q};
}

// Block k of S words of a transform of M words, all its levels depth
// first, the table read as suits M; blocks of 8 words or fewer word by
// word.
ZP_TARGET_AVX2 static inline void avx2_forward_block(AliasD *a, i64 S, i64 k,
                                                     const u64 *T, i64 M,
                                                     const NttPrime &P) {
  const u64 q = P.m.q;
  if (S < 16) {
    double b[8];
    __builtin_memcpy(b, a, (size_t)S * sizeof(double));
    fwd_block_words_d(b, S, k, avx2_table<false>(T, M, q), word_ops_d(P));
    __builtin_memcpy(a, b, (size_t)S * sizeof(double));
  } else if (M >= kQuotientRootsFrom) {
    fwd_depth_first_v4(a, S, k, avx2_table<true>(T, M, q), vec_ops_d(P));
  } else {
    fwd_depth_first_v4(a, S, k, avx2_table<false>(T, M, q), vec_ops_d(P));
  }
}

ZP_TARGET_AVX2 static inline void avx2_inverse_block(AliasD *a, i64 S, i64 k,
                                                     const u64 *Ti, i64 M,
                                                     const NttPrime &P) {
  const u64 q = P.m.q;
  if (S < 16) {
    double b[8];
    __builtin_memcpy(b, a, (size_t)S * sizeof(double));
    inv_block_words_d(b, S, k, avx2_mirror_table<false>(Ti, M, q),
                      word_ops_d(P));
    __builtin_memcpy(a, b, (size_t)S * sizeof(double));
  } else if (M >= kQuotientRootsFrom) {
    inv_depth_first_v4(a, S, k, avx2_mirror_table<true>(Ti, M, q),
                       vec_ops_d(P));
  } else {
    inv_depth_first_v4(a, S, k, avx2_mirror_table<false>(Ti, M, q),
                       vec_ops_d(P));
  }
}

// The transforms of M words of doubles below 2q in magnitude, results
// likewise; the inverse multiplies by M.
ZP_TARGET_AVX2 static inline void avx2_forward_d(AliasD *a, i64 M, const u64 *T,
                                                 const NttPrime &P) {
  avx2_forward_block(a, M, 0, T, M, P);
}

ZP_TARGET_AVX2 static inline void avx2_inverse_d(AliasD *a, i64 M,
                                                 const u64 *Ti,
                                                 const NttPrime &P) {
  avx2_inverse_block(a, M, 0, Ti, M, P);
}

// The rest of a forward transform of M >= 64 words whose top level is
// done: the blocks 0 .. 3 of M / 4 words.
ZP_TARGET_AVX2 static inline void avx2_forward_quarters_d(AliasD *a, i64 M,
                                                          const u64 *T,
                                                          const NttPrime &P) {
  for (i64 c = 0; c < 4; c++)
    avx2_forward_block(a + c * (M / 4), M / 4, c, T, M, P);
}

// The first part of an inverse transform of M >= 64 words, all but the
// top level: the blocks 0 .. 3 of M / 4 words.
ZP_TARGET_AVX2 static inline void avx2_inverse_quarters_d(AliasD *a, i64 M,
                                                          const u64 *Ti,
                                                          const NttPrime &P) {
  for (i64 c = 0; c < 4; c++)
    avx2_inverse_block(a + c * (M / 4), M / 4, c, Ti, M, P);
}

// x as the signed residue (-q/2, q/2] of a canonical one.
static inline double signed_residue(u64 x, u64 q) {
  return x > q / 2 ? (double)x - (double)q : (double)x;
}

// The table for transforms of M words, forward and inverse: T[k] =
// w_{2^(d+1)}^rev_d(k) built from T[0] = 1 by T[2^d + i] = w_{2^(d+2)}
// T[i], each product brought into [-q/2, q/2], then every quotient.  M
// words (one when M = 1).
ZP_TARGET_AVX2 static inline void avx2_build_roots(u64 *T, i64 M,
                                                   const NttPrime &P) {
  const i64 half = M / 2;
  if (half <= 0) {
    T[0] = 0;
    return;
  }
  const u64 *w = P.root;
  AliasD *r = (AliasD *)T, *rq = r + half;
  const PrimeV4 m = prime_v4(P.m.q);
  const double q = m.sq;
  // Each new root with its quotient w / q: the product with 1 / q and one
  // correction by the remainder w - e q (exact by the FMA) is within an
  // ulp of the quotient, as the bounds of mulc allow, at a fraction of a
  // division's cost.
  r[0] = 1;
  rq[0] = 1 / q;
  for (i64 len = 1, d = 0; len < half; len <<= 1, d++) {
    const double step = signed_residue(plain_root(w[d + 2], P.m), P.m.q);
    const RootD s = {step, step / q};
    if (len < 4) {
      for (i64 i = 0; i < len; i++) {
        r[len + i] = reduce_d(mulc_d(r[i], s.w, s.wq, q), q, m.sqinv);
        rq[len + i] = r[len + i] / q;
      }
      continue;
    }
    const RootV4 sv = broadcast_root(s);
    for (i64 i = 0; i < len; i += 4) {
      V4 x = reduce_v4(mulc_v4(_mm256_loadu_pd(r + i), sv, m), m);
      V4 e = _mm256_mul_pd(x, m.qinv);
      _mm256_storeu_pd(r + len + i, x);
      _mm256_storeu_pd(rq + len + i,
                       _mm256_fmadd_pd(_mm256_fnmadd_pd(e, m.q, x), m.qinv, e));
    }
  }
}

// Words in [0, 4q) to doubles below 2q in magnitude, in place, and back
// to canonical words.
ZP_TARGET_AVX2 static inline void words_to_signed(u64 *a, i64 n, u64 q) {
  i64 i = 0;
  const V4 q2 = _mm256_set1_pd(2 * (double)q);
  for (; i + 4 <= n; i += 4)
    store_v4(
        a + i,
        _mm256_sub_pd(words_to_v4(_mm256_loadu_si256((__m256i *)(a + i))), q2));
  for (; i < n; i++) a[i] = d_as_word((double)a[i] - 2 * (double)q);
}

ZP_TARGET_AVX2 static inline void signed_to_words(u64 *a, i64 n, u64 q) {
  const PrimeV4 m = prime_v4(q);
  i64 i = 0;
  for (; i + 4 <= n; i += 4)
    _mm256_storeu_si256(
        (__m256i *)(a + i),
        v4_to_words(nonneg_v4(reduce_v4(load_v4(a + i), m), m)));
  for (; i < n; i++) {
    double x = reduce_d(word_as_d(a[i]), m.sq, m.sqinv);
    a[i] = (u64)(i64)(x < 0 ? x + m.sq : x);
  }
}

// The forward transforms leave each block of 16 words of their outputs in
// the order of the registers of their last two levels, and the inverse
// ones take them so: transposed for an even number of levels (four by
// four), as the even and odd words of the radix-2 pairs for an odd one.
// That saves the shuffles back and forth; pointwise products do not mind.
// The bare transforms below, for the tests, restore the standard order.
ZP_TARGET_AVX2 static inline void kernel_order(AliasD *a, i64 M,
                                               bool to_standard) {
  if (M < 16) return;
  const bool odd = (__builtin_ctzll((unsigned long long)M) & 1) != 0;
  for (i64 i = 0; i < M; i += 16) {
    AliasD *b = a + i;
    V4 v0 = _mm256_loadu_pd(b), v1 = _mm256_loadu_pd(b + 4);
    V4 v2 = _mm256_loadu_pd(b + 8), v3 = _mm256_loadu_pd(b + 12);
    if (!odd) {
      transpose_v4(v0, v1, v2, v3);
    } else if (to_standard) {  // (x01, y01, x23, y23) to words
      const V4 c0 = _mm256_unpacklo_pd(v0, v1), c1 = _mm256_unpackhi_pd(v0, v1);
      const V4 c2 = _mm256_unpacklo_pd(v2, v3), c3 = _mm256_unpackhi_pd(v2, v3);
      v0 = _mm256_permute2f128_pd(c0, c1, 0x20);
      v1 = _mm256_permute2f128_pd(c2, c3, 0x20);
      v2 = _mm256_permute2f128_pd(c0, c1, 0x31);
      v3 = _mm256_permute2f128_pd(c2, c3, 0x31);
    } else {
      const V4 c0 = _mm256_permute2f128_pd(v0, v2, 0x20);
      const V4 c1 = _mm256_permute2f128_pd(v0, v2, 0x31);
      const V4 c2 = _mm256_permute2f128_pd(v1, v3, 0x20);
      const V4 c3 = _mm256_permute2f128_pd(v1, v3, 0x31);
      v0 = _mm256_unpacklo_pd(c0, c1);
      v1 = _mm256_unpackhi_pd(c0, c1);
      v2 = _mm256_unpacklo_pd(c2, c3);
      v3 = _mm256_unpackhi_pd(c2, c3);
    }
    _mm256_storeu_pd(b, v0);
    _mm256_storeu_pd(b + 4, v1);
    _mm256_storeu_pd(b + 8, v2);
    _mm256_storeu_pd(b + 12, v3);
  }
}

ZP_TARGET_AVX2 static inline void avx2_forward(u64 *a, i64 M, const u64 *T,
                                               const NttPrime &P) {
  words_to_signed(a, M, P.m.q);
  avx2_forward_d((AliasD *)a, M, T, P);
  kernel_order((AliasD *)a, M, true);
  signed_to_words(a, M, P.m.q);
}

ZP_TARGET_AVX2 static inline void avx2_inverse(u64 *a, i64 M, const u64 *Ti,
                                               const NttPrime &P) {
  words_to_signed(a, M, P.m.q);
  kernel_order((AliasD *)a, M, false);
  avx2_inverse_d((AliasD *)a, M, Ti, P);
  signed_to_words(a, M, P.m.q);
}

// a[i] <- a[i] b[i] mod q, below 3q / 4 in magnitude: with a[i] first
// reduced (b[i] < 2q) the product is below q^2 and its quotient below
// 2^51.
ZP_TARGET_AVX2 static inline void avx2_pointwise_mul(u64 *a, const u64 *b,
                                                     i64 n, const NttPrime &P) {
  const PrimeV4 m = prime_v4(P.m.q);
  AliasD *x = (AliasD *)a;
  const AliasD *y = (const AliasD *)b;
  i64 i = 0;
  for (; i + 4 <= n; i += 4) {
    V4 u = reduce_v4(_mm256_loadu_pd(x + i), m);
    _mm256_storeu_pd(x + i, mulv_v4(u, _mm256_loadu_pd(y + i), m));
  }
  for (; i < n; i++)
    x[i] = mulv_d(reduce_d(x[i], m.sq, m.sqinv), y[i], m.sq, m.sqinv);
}

ZP_TARGET_AVX2 static inline void avx2_pointwise_sqr(u64 *a, i64 n,
                                                     const NttPrime &P) {
  const PrimeV4 m = prime_v4(P.m.q);
  AliasD *x = (AliasD *)a;
  i64 i = 0;
  for (; i + 4 <= n; i += 4) {
    V4 u = reduce_v4(_mm256_loadu_pd(x + i), m);
    _mm256_storeu_pd(x + i, mulv_v4(u, u, m));
  }
  for (; i < n; i++) {
    double u = reduce_d(x[i], m.sq, m.sqinv);
    x[i] = mulv_d(u, u, m.sq, m.sqinv);
  }
}

}  // namespace fast
}  // namespace zp

#endif
