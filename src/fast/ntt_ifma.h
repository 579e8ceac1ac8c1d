// The AVX-512 IFMA transforms: the passes of ntt_portable.h (same root
// order, same block walk) on eight lanes, with Shoup products by the
// roots.  The root table therefore holds each root with its quotient:
// words [0, M/2) the canonical roots, [M/2, M) their quotients.  Blocks of
// at least 32 words take one block per vector, blocks of 16 two, shorter
// blocks and the radix-2 pairs are permuted across blocks
// (ntt_ifma_small.h); arrays of 16 words or fewer run the same butterflies
// word by word.  The words left are those of the portable kernel modulo q.
#ifndef ZPOLY64_FAST_NTT_IFMA_H
#define ZPOLY64_FAST_NTT_IFMA_H

#include "fast/montgomery_ifma.h"
#include "fast/ntt_ifma_butterfly.h"
#include "fast/ntt_ifma_small.h"
#include "fast/ntt_primes.h"

namespace zp {
namespace fast {

ZP_TARGET_IFMA static inline ShoupV8 broadcast_root(RootTable R, i64 k) {
  return ShoupV8{_mm512_set1_epi64((long long)R.w[k]),
                 _mm512_set1_epi64((long long)R.wc[k])};
}

static inline RootWord root_word(RootTable R, i64 k) {
  return RootWord{R.w[k], R.wc[k]};
}

// Block k of 4h words word by word.
template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_words(u64 *a, i64 h, i64 k,
                                               RootTable R, const WordOps &o) {
  const RootWord s1 = root_word(R, k), s2 = root_word(R, 2 * k),
                 s3 = root_word(R, 2 * k + 1);
  for (i64 i = 0; i < h; i++) {
    if (inverse)
      inv_butterfly<false>(o, a[i], a[h + i], a[2 * h + i], a[3 * h + i], s1,
                           s2, s3);
    else
      fwd_butterfly<false>(o, a[i], a[h + i], a[2 * h + i], a[3 * h + i], s1,
                           s2, s3);
  }
}

// Block k of 4h words, h a multiple of 8; `first` is block 0.
template <bool inverse, bool first>
ZP_TARGET_IFMA static inline void radix4_loop_v8(u64 *a, i64 h, i64 k,
                                                 RootTable R, const VecOps &o) {
  const ShoupV8 s1 = {_mm512_set1_epi64((long long)R.w[k]),
                      _mm512_set1_epi64((long long)R.wc[k])};
  const ShoupV8 s2 = {_mm512_set1_epi64((long long)R.w[2 * k]),
                      _mm512_set1_epi64((long long)R.wc[2 * k])};
  const ShoupV8 s3 = {_mm512_set1_epi64((long long)R.w[2 * k + 1]),
                      _mm512_set1_epi64((long long)R.wc[2 * k + 1])};
  for (i64 i = 0; i < h; i += 8) {
    V8 a0 = load_v8(a + i), a1 = load_v8(a + h + i);
    V8 a2 = load_v8(a + 2 * h + i), a3 = load_v8(a + 3 * h + i);
    if (inverse)
      inv_butterfly<first>(o, a0, a1, a2, a3, s1, s2, s3);
    else
      fwd_butterfly<first>(o, a0, a1, a2, a3, s1, s2, s3);
    store_v8(a + i, a0);
    store_v8(a + h + i, a1);
    store_v8(a + 2 * h + i, a2);
    store_v8(a + 3 * h + i, a3);
  }
}

template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_v8(u64 *a, i64 h, i64 k, RootTable R,
                                            const VecOps &o) {
  if (k == 0)
    radix4_loop_v8<inverse, true>(a, h, k, R, o);
  else
    radix4_loop_v8<inverse, false>(a, h, k, R, o);
}

// Four words at p in the low half and four at p + 16 in the high half,
// by masked moves (lanes 4 .. 7 of a vector at p + 12 are p[16 .. 19]; the
// masked-off lanes are not accessed).
ZP_TARGET_IFMA static inline V8 load_two_v4(const u64 *p) {
  V8 lo = _mm512_maskz_loadu_epi64(0x0F, (const void *)p);
  return _mm512_mask_loadu_epi64(lo, 0xF0, (const void *)(p + 12));
}

ZP_TARGET_IFMA static inline void store_two_v4(u64 *p, V8 x) {
  _mm512_mask_storeu_epi64((void *)p, 0x0F, x);
  _mm512_mask_storeu_epi64((void *)(p + 12), 0xF0, x);
}

ZP_TARGET_IFMA static inline V8 two_roots(u64 lo, u64 hi) {
  return _mm512_mask_blend_epi64(0xF0, _mm512_set1_epi64((long long)lo),
                                 _mm512_set1_epi64((long long)hi));
}

ZP_TARGET_IFMA static inline ShoupV8 two_roots(RootTable R, i64 k0, i64 k1) {
  return ShoupV8{two_roots(R.w[k0], R.w[k1]), two_roots(R.wc[k0], R.wc[k1])};
}

// `blocks` blocks of 16 words (an even number) from block kb on: blocks
// k and k + 1 share a vector.
template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_16_pairs_v8(u64 *a, i64 blocks, i64 kb,
                                                     RootTable R,
                                                     const VecOps &o) {
  const SplitVecOps so = {o};
  for (i64 j = 0; j < blocks; j += 2, a += 32) {
    const i64 k = kb + j;
    V8 a0 = load_two_v4(a), a1 = load_two_v4(a + 4);
    V8 a2 = load_two_v4(a + 8), a3 = load_two_v4(a + 12);
    SplitRoot t1, t2, t3;
    i64 l1, l2;
    if (root_factor(R, k, 2, t1.hi, l1) &&
        root_factor(R, 2 * k, 4, t2.hi, l2)) {
      t1.lo = two_roots(R, l1, l1 + 1);
      t2.lo = two_roots(R, l2, l2 + 2);
      t3.lo = two_roots(R, l2 + 1, l2 + 3);
      t3.hi = t2.hi;
      if (inverse)
        inv_butterfly<false>(so, a0, a1, a2, a3, t1, t2, t3);
      else
        fwd_butterfly<false>(so, a0, a1, a2, a3, t1, t2, t3);
    } else {
      const ShoupV8 s1 = two_roots(R, k, k + 1);
      const ShoupV8 s2 = two_roots(R, 2 * k, 2 * k + 2);
      const ShoupV8 s3 = two_roots(R, 2 * k + 1, 2 * k + 3);
      if (inverse)
        inv_butterfly<false>(o, a0, a1, a2, a3, s1, s2, s3);
      else
        fwd_butterfly<false>(o, a0, a1, a2, a3, s1, s2, s3);
    }
    store_two_v4(a, a0);
    store_two_v4(a + 4, a1);
    store_two_v4(a + 8, a2);
    store_two_v4(a + 12, a3);
  }
}

struct IfmaOps {
  VecOps v;
  WordOps w;
};

// One radix-4 level over the S / len blocks of len words from block kb on.
template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_level_v8(u64 *a, i64 S, i64 len,
                                                  i64 kb, RootTable R,
                                                  const IfmaOps &o) {
  const i64 h = len / 4, blocks = S / len;
  if (h >= 8) {
    for (i64 j = 0; j < blocks; j++)
      radix4_v8<inverse>(a + j * len, h, kb + j, R, o.v);
  } else if (h == 4 && blocks % 2 == 0) {
    radix4_16_pairs_v8<inverse>(a, blocks, kb, R, o.v);
  } else if (h == 2 && blocks % 4 == 0) {
    radix4_short_blocks_v8<inverse, 2>(a, blocks, kb, R, o.v);
  } else if (h == 1 && blocks % 8 == 0) {
    radix4_short_blocks_v8<inverse, 1>(a, blocks, kb, R, o.v);
  } else {
    for (i64 j = 0; j < blocks; j++)
      radix4_words<inverse>(a + j * len, h, kb + j, R, o.w);
  }
}

template <bool inverse>
ZP_TARGET_IFMA static inline void radix2_level_v8(u64 *a, i64 S, i64 k0,
                                                  RootTable R,
                                                  const IfmaOps &o) {
  if (S % 16 == 0) return radix2_pairs_v8<inverse>(a, S / 2, k0, R, o.v);
  for (i64 j = 0; j < S / 2; j++) {
    const RootWord w = root_word(R, k0 + j);
    if (inverse)
      inv_pair(o.w, a[2 * j], a[2 * j + 1], w);
    else
      fwd_pair(o.w, a[2 * j], a[2 * j + 1], w);
  }
}

// x y / 2^52 mod q on one word, x, y < 2^52, as mont52_v8.
static inline u64 mont52_word(u64 x, u64 y, MontPrime m) {
  u128 t = (u128)x * y;
  u64 lo = (u64)t & kMask52, hi = (u64)(t >> 52);
  u64 k = (lo * m.qinv) & kMask52;
  return hi - (u64)(((u128)k * m.q) >> 52) + m.q;
}

// a[i] <- a[i] b[i] / 2^52 mod q in [0, 2q) for inputs < 4q: each is first
// brought below 2q, so the product is below 4q^2 < 2^52 q.
ZP_TARGET_IFMA static inline void ifma_pointwise_mul(u64 *a, const u64 *b,
                                                     i64 n, const NttPrime &P) {
  const PrimeV8 v = prime_v8(P.m);
  i64 i = 0;
  for (; i + 8 <= n; i += 8) {
    V8 x = csub_v8(load_v8(a + i), v.q2), y = csub_v8(load_v8(b + i), v.q2);
    store_v8(a + i, mont52_v8(x, y, v));
  }
  const u64 q2 = 2 * P.m.q;
  for (; i < n; i++) a[i] = mont52_word(csub(a[i], q2), csub(b[i], q2), P.m);
}

// Blocks of up to this many words take their levels one pass each: 16
// KiB, inside L1 with most of their roots.  Inside long transforms of
// 2^(2j+1) words the blocks are then of 2048 words rather than 512, which
// saves a level of recursion (about 7 % at 2^21 words); block 0, and so a
// whole transform of 2048 words, still splits into blocks of 512, which
// measured 2 to 5 % faster at 2^11.
constexpr i64 kIfmaIterBlock = 2048;

static inline bool iterated_block(i64 S, i64 k) {
  return S <= kIfmaIterBlock / 2 || (S <= kIfmaIterBlock && k > 0);
}

ZP_TARGET_IFMA static inline void fwd_block_v8(u64 *a, i64 S, i64 k,
                                               RootTable R, const IfmaOps &o) {
  i64 len = S, kb = k;
  for (; len >= 4; len >>= 2, kb <<= 2)
    radix4_level_v8<false>(a, S, len, kb, R, o);
  if (len == 2) radix2_level_v8<false>(a, S, kb, R, o);
}

ZP_TARGET_IFMA static inline void inv_block_v8(u64 *a, i64 S, i64 k,
                                               RootTable R, const IfmaOps &o) {
  int levels = 0;
  while ((i64)1 << levels < S) levels++;
  i64 len = (levels & 1) ? 2 : 1;
  if (len == 2) radix2_level_v8<true>(a, S, k << (levels - 1), R, o);
  for (len *= 4; len <= S; len <<= 2)
    radix4_level_v8<true>(a, S, len, k * (S / len), R, o);
}

ZP_TARGET_IFMA static inline void fwd_depth_first_v8(u64 *a, i64 S, i64 k,
                                                     RootTable R,
                                                     const IfmaOps &o) {
  if (iterated_block(S, k)) return fwd_block_v8(a, S, k, R, o);
  radix4_v8<false>(a, S / 4, k, R, o.v);
  for (i64 c = 0; c < 4; c++)
    fwd_depth_first_v8(a + c * (S / 4), S / 4, 4 * k + c, R, o);
}

// The inverse of a block, after the pointwise products a[i] b[i] of its
// words when b is given (b = a for a square), done block by block while
// they are in cache.
ZP_TARGET_IFMA static inline void inv_depth_first_v8(u64 *a, const u64 *b,
                                                     i64 S, i64 k, RootTable R,
                                                     const IfmaOps &o,
                                                     const NttPrime &P) {
  if (iterated_block(S, k)) {
    if (b) ifma_pointwise_mul(a, b, S, P);
    return inv_block_v8(a, S, k, R, o);
  }
  for (i64 c = 0; c < 4; c++)
    inv_depth_first_v8(a + c * (S / 4), b ? b + c * (S / 4) : nullptr, S / 4,
                       4 * k + c, R, o, P);
  radix4_v8<true>(a, S / 4, k, R, o.v);
}

// Where an inverse leaves its words: times a constant (Shoup), below 2q or
// canonical, the first n of them into out (which may be the block itself).
struct ScaledStore {
  ShoupV8 scale;
  bool canonical;
  u64 *out;
  i64 n;
};

ZP_TARGET_IFMA static inline void scaled_store(const ScaledStore &s, i64 pos,
                                               V8 x, const PrimeV8 &m) {
  V8 y = shoup_v8(x, s.scale, m);
  if (s.canonical) y = csub_v8(y, m.q);
  const i64 left = s.n - pos;
  if (left >= 8)
    store_v8(s.out + pos, y);
  else if (left > 0)
    _mm512_mask_storeu_epi64((void *)(s.out + pos),
                             (__mmask8)((1u << left) - 1), y);
}

// inv_depth_first_v8 of block k (S >= 8 words) with its results scaled on
// the way out: for long blocks inside the last radix-4 level, which saves a
// pass over the block.
ZP_TARGET_IFMA static inline void inv_depth_first_scaled(
    u64 *a, const u64 *b, i64 S, i64 k, RootTable R, const IfmaOps &o,
    const NttPrime &P, const ScaledStore &s) {
  const PrimeV8 &m = o.v.m;
  if (iterated_block(S, k)) {
    inv_depth_first_v8(a, b, S, k, R, o, P);
    for (i64 i = 0; i < S; i += 8) scaled_store(s, i, load_v8(a + i), m);
    return;
  }
  const i64 h = S / 4;
  for (i64 c = 0; c < 4; c++)
    inv_depth_first_v8(a + c * h, b ? b + c * h : nullptr, h, 4 * k + c, R, o,
                       P);
  const ShoupV8 s1 = broadcast_root(R, k), s2 = broadcast_root(R, 2 * k),
                s3 = broadcast_root(R, 2 * k + 1);
  for (i64 i = 0; i < h; i += 8) {
    V8 a0 = load_v8(a + i), a1 = load_v8(a + h + i);
    V8 a2 = load_v8(a + 2 * h + i), a3 = load_v8(a + 3 * h + i);
    if (k == 0)
      inv_butterfly<true>(o.v, a0, a1, a2, a3, s1, s2, s3);
    else
      inv_butterfly<false>(o.v, a0, a1, a2, a3, s1, s2, s3);
    scaled_store(s, i, a0, m);
    scaled_store(s, h + i, a1, m);
    scaled_store(s, 2 * h + i, a2, m);
    scaled_store(s, 3 * h + i, a3, m);
  }
}

ZP_TARGET_IFMA static inline IfmaOps ifma_ops(const NttPrime &P) {
  return IfmaOps{VecOps{prime_v8(P.m)}, word_ops(P.m.q)};
}

// Transforms of M = 2^e words in [0, 4q), results in [0, 4q); the inverse
// multiplies by M.
ZP_TARGET_IFMA static inline void ifma_forward(u64 *a, i64 M, const u64 *T,
                                               const NttPrime &P) {
  fwd_depth_first_v8(a, M, 0, ifma_table(T, M), ifma_ops(P));
}

ZP_TARGET_IFMA static inline void ifma_inverse(u64 *a, i64 M, const u64 *Ti,
                                               const NttPrime &P) {
  inv_depth_first_v8(a, nullptr, M, 0, ifma_table(Ti, M), ifma_ops(P), P);
}

// The high factors of a split table (dense_roots) past its first M / 16
// entries, which hold the roots `inverse` asks for: T[2^d + i] =
// w_{2^(d+2)} T[i] for the multiples i of kSplitRoots, octave by octave.
static inline void sparse_roots(u64 *T, i64 M, const NttPrime &P,
                                bool inverse) {
  const i64 half = M / 2, dense = dense_roots(M);
  const u64 q = P.m.q, *w = inverse ? P.iroot : P.root;
  int d = 0;
  while (((i64)1 << d) < dense) d++;
  for (i64 len = dense; len < half; len <<= 1, d++) {
    const u64 step = plain_root(w[d + 2], P.m);
    for (i64 i = 0; i < len; i += kSplitRoots) {
      T[len + i] = (u64)((u128)T[i] * step % q);
      T[half + len + i] = shoup_quotient(T[len + i], q);
    }
  }
}

// The table for transforms of M words: T[k] = w_{2^(d+1)}^rev_d(k) built
// from T[0] = 1 by T[2^d + i] = w_{2^(d+2)} T[i], then every quotient.
// The inverse table takes the inverted roots.  M words (one when M = 1).
ZP_TARGET_IFMA static inline void ifma_build_roots(u64 *T, i64 M,
                                                   const NttPrime &P,
                                                   bool inverse) {
  const i64 half = M / 2;
  if (half <= 0) {
    T[0] = 0;
    return;
  }
  const u64 q = P.m.q;
  const u64 *w = inverse ? P.iroot : P.root;
  const PrimeV8 m = prime_v8(P.m);
  u64 *wc = T + half;
  T[0] = 1;
  for (i64 len = 1, d = 0; len < dense_roots(M); len <<= 1, d++) {
    const u64 step = plain_root(w[d + 2], P.m);
    if (len < 8) {
      for (i64 i = 0; i < len; i++) T[len + i] = (u64)((u128)T[i] * step % q);
      continue;
    }
    // Each new root and its quotient in one pass.
    const ShoupV8 s = shoup_constant_v8(step, q);
    for (i64 i = 0; i < len; i += 8) {
      V8 r = csub_v8(shoup_v8(load_v8(T + i), s, m), m.q);
      store_v8(T + len + i, r);
      store_v8(wc + len + i, shoup_quotient_v8(r, m));
    }
  }
  for (i64 i = 0; i < half && i < 8; i++) wc[i] = shoup_quotient(T[i], q);
  sparse_roots(T, M, P, inverse);
}

// The inverse table from the forward one in place.  For k in an octave
// [2^j, 2^(j+1)), T[k]^-1 = -T[3 2^j - 1 - k]: the roots of the octave
// are w^rev(k) for a primitive 2^(j+2)-th root w, and the mirror image k'
// has rev(k') = 2^(j+1) - rev(k), so T[k'] = w^(2^(j+1)) / T[k] = -1 / T[k].
// Each octave is reversed and negated; so are the quotients, because
// floor((q - w) 2^52 / q) = 2^52 - 1 - floor(w 2^52 / q) for 0 < w < q.
ZP_TARGET_IFMA static inline void ifma_invert_roots(u64 *T, i64 M,
                                                    const NttPrime &P) {
  const i64 half = M / 2;
  if (half <= 1) return;  // T[0] = 1 is its own inverse
  const u64 q = P.m.q;
  const V8 vq = _mm512_set1_epi64((long long)q);
  const V8 vtop = _mm512_set1_epi64((long long)kMask52);
  const V8 rev = lanes(7, 6, 5, 4, 3, 2, 1, 0);
  for (int part = 0; part < 2; part++) {
    u64 *w = T + part * half;
    const u64 c = part == 0 ? q : kMask52;
    const V8 vc = part == 0 ? vq : vtop;
    for (i64 lo = 1; lo < dense_roots(M); lo <<= 1) {  // octave [lo, 2 lo)
      u64 *a = w + lo, *b = w + 2 * lo;                // a .. b - 1
      if (lo < 16) {
        for (i64 i = 0, j = lo - 1; i <= j; i++, j--) {
          u64 x = a[i], y = a[j];
          a[i] = c - y;
          a[j] = c - x;
        }
        continue;
      }
      for (i64 i = 0; i < lo / 2; i += 8) {
        V8 x = load_v8(a + i), y = load_v8(b - 8 - i);
        store_v8(a + i, _mm512_sub_epi64(vc, pick(y, rev, y)));
        store_v8(b - 8 - i, _mm512_sub_epi64(vc, pick(x, rev, x)));
      }
    }
  }
  // A split table's high factors are not mirrored by the dense part's.
  sparse_roots(T, M, P, true);
}

}  // namespace fast
}  // namespace zp

#endif
