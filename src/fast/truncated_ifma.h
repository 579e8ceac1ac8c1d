// The truncated shape (transform_length.h) on the IFMA kernel: operands
// folded into each dyadic block, and the product joined back from the
// blocks by Chinese remainders over their moduli.
//
// Block i has S_i words, index k_i and modulus x^S_i - r_i, where
// r_k = T[k / 2] for even k and -T[k / 2] for odd k (r_0 = 1): the
// residue of A is the sum over chunks of S_i words of r_i^c A_c.  The
// sizes fall and each divides the ones before, so modulo x^S_i - r_i the
// product of the earlier moduli is the constant
// prod (r_i^(S_j / S_i) - r_j), and the join of G (modulo the earlier
// moduli, Λ words) with block i is
//   G + (x^S_0 - r_0) ... (x^S_(i-1) - r_(i-1)) t,
//   t = (c_i - G mod (x^S_i - r_i)) / prod (r_i^(S_j / S_i) - r_j),
// whose highest part lands in the block's own words and whose other
// 2^i - 1 parts are products of t by constants added lower down.
#ifndef ZPOLY64_FAST_TRUNCATED_IFMA_H
#define ZPOLY64_FAST_TRUNCATED_IFMA_H

#include "fast/ntt_ifma.h"
#include "fast/transform_length.h"

namespace zp {
namespace fast {

// r_k of the block of index k from the plain roots of the forward table,
// or of the inverse table, whose octaves are the forward ones mirrored and
// negated (ifma_invert_roots): T[j] = -Ti[3 2^(b-1) - 1 - j] for j in
// [2^(b-1), 2^b).
static inline u64 block_root(const u64 *T, i64 k, u64 q, bool inverted) {
  const i64 j = k / 2;
  u64 s = 1;
  if (j > 0 && !inverted) s = T[j];
  if (j > 0 && inverted) {
    const i64 top = (i64)1 << (63 - __builtin_clzll((u64)j));  // 2^(b-1)
    s = q - T[3 * top - 1 - j];
  }
  return (k & 1) ? q - s : s;  // s != 0
}

// Eight coefficients of A from j on, zero past dA; masked-off lanes are not
// accessed.
ZP_TARGET_IFMA static inline V8 load_coeffs(const i64 *A, i64 dA, i64 j) {
  const i64 left = dA + 1 - j;
  if (left >= 8) return load_v8((const u64 *)A + j);
  if (left <= 0) return _mm512_setzero_si512();
  return _mm512_maskz_loadu_epi64((__mmask8)((1u << left) - 1),
                                  (const void *)(A + j));
}

// x mod q in [0, 4q) for words x < 2^63: x = h 2^52 + l with l < 2^52 < 8q
// brought below 2q by two subtractions and h 2^52 = h c (c = 2^52 mod q)
// by one Shoup product.
ZP_TARGET_IFMA static inline V8 reduce_coeffs(V8 x, const ShoupV8 &c52,
                                              const PrimeV8 &m) {
  V8 lo = csub_v8(csub_v8(_mm512_and_si512(x, m.mask52), m.q4), m.q2);
  return add_v8(lo, shoup_v8(shr52_v8(x), c52, m));
}

// Words j .. j + 7 of A mod (x^S - r) in [0, 4q), by Horner's rule over
// the chunks of S words from the top.
struct Fold {
  const i64 *A;
  i64 dA, S, chunks;
  bool plain;  // r = 1
  ShoupV8 r, c52;
};

ZP_TARGET_IFMA static inline Fold make_fold(const i64 *A, i64 dA, i64 S, u64 r,
                                            const PrimeV8 &m) {
  return Fold{A,
              dA,
              S,
              (dA + S) / S,  // ceil((dA + 1) / S)
              r == 1,
              shoup_constant_v8(r, m.sq),
              shoup_constant_v8(((u64)1 << 52) % m.sq, m.sq)};
}

ZP_TARGET_IFMA static inline V8 fold_at(const Fold &f, i64 j,
                                        const PrimeV8 &m) {
  // Past the operand every chunk is zero there (a product's operands fill
  // about half of block 0).
  if (j > f.dA) return _mm512_setzero_si512();
  const i64 S = f.S;
  V8 acc =
      reduce_coeffs(load_coeffs(f.A, f.dA, (f.chunks - 1) * S + j), f.c52, m);
  for (i64 c = f.chunks - 2; c >= 0; c--) {
    // Both terms below 2q.
    V8 x = csub_v8(reduce_coeffs(load_coeffs(f.A, f.dA, c * S + j), f.c52, m),
                   m.q2);
    V8 y = f.plain ? csub_v8(acc, m.q2) : shoup_v8(acc, f.r, m);
    acc = add_v8(x, y);
  }
  return acc;
}

// The transform of block k of S >= 8 words from the fold: for long blocks
// the fold feeds the first radix-4 level directly, which saves a pass over
// the block.
ZP_TARGET_IFMA static inline void fold_and_forward(const Fold &f, u64 *a, i64 k,
                                                   RootTable R,
                                                   const IfmaOps &o) {
  const PrimeV8 &m = o.v.m;
  const i64 S = f.S;
  if (iterated_block(S, k)) {
    for (i64 j = 0; j < S; j += 8) store_v8(a + j, fold_at(f, j, m));
    return fwd_block_v8(a, S, k, R, o);
  }
  const i64 h = S / 4;
  const ShoupV8 s1 = broadcast_root(R, k), s2 = broadcast_root(R, 2 * k),
                s3 = broadcast_root(R, 2 * k + 1);
  for (i64 i = 0; i < h; i += 8) {
    V8 a0 = fold_at(f, i, m), a1 = fold_at(f, i + h, m);
    V8 a2 = fold_at(f, i + 2 * h, m), a3 = fold_at(f, i + 3 * h, m);
    if (k == 0)
      fwd_butterfly<true>(o.v, a0, a1, a2, a3, s1, s2, s3);
    else
      fwd_butterfly<false>(o.v, a0, a1, a2, a3, s1, s2, s3);
    store_v8(a + i, a0);
    store_v8(a + h + i, a1);
    store_v8(a + 2 * h + i, a2);
    store_v8(a + 3 * h + i, a3);
  }
  for (i64 c = 0; c < 4; c++) fwd_depth_first_v8(a + c * h, h, 4 * k + c, R, o);
}

// Block i >= 1 from block 0 still untransformed (A reduced, S0 words):
// Horner's rule over its S0 / S chunks.
ZP_TARGET_IFMA static inline void fold_reduced(const u64 *a0, i64 S0, u64 *a,
                                               i64 S, u64 r, const PrimeV8 &m) {
  const i64 chunks = S0 / S;
  const ShoupV8 rr = shoup_constant_v8(r, m.sq);
  for (i64 j = 0; j < S; j += 8) {
    V8 acc = load_v8(a0 + (chunks - 1) * S + j);  // < 4q
    for (i64 c = chunks - 2; c >= 0; c--)
      acc =
          add_v8(shoup_v8(acc, rr, m), csub_v8(load_v8(a0 + c * S + j), m.q2));
    store_v8(a + j, acc);
  }
}

// Every shape with blocks of at least 8 words (a whole transform is one
// block of index 0).  When the operand fits block 0, as in every product
// (dA < n / 2 <= S0), block 0 is the operand reduced, and the other blocks
// fold from it instead of reducing the operand again.
ZP_TARGET_IFMA static inline void truncated_load_forward(const i64 *A, i64 dA,
                                                         u64 *a,
                                                         TransformLength t,
                                                         const NttPrime &P,
                                                         const u64 *T) {
  const RootTable R = ifma_table(T, t.M());
  const IfmaOps o = ifma_ops(P);
  TransformBlock b[kMaxBlocks];
  const int count = transform_blocks(t, b);
  const i64 S0 = b[0].size;
  if (count > 1 && dA < S0) {
    const Fold f0 = make_fold(A, dA, S0, 1, o.v.m);
    for (i64 j = 0; j < S0; j += 8) store_v8(a + j, fold_at(f0, j, o.v.m));
    for (int i = 1; i < count; i++) {
      fold_reduced(a, S0, a + b[i].offset, b[i].size,
                   block_root(T, b[i].index, P.m.q, false), o.v.m);
      fwd_depth_first_v8(a + b[i].offset, b[i].size, b[i].index, R, o);
    }
    fwd_depth_first_v8(a, S0, 0, R, o);
    return;
  }
  for (int i = 0; i < count; i++) {
    const Fold f = make_fold(A, dA, b[i].size,
                             block_root(T, b[i].index, P.m.q, false), o.v.m);
    fold_and_forward(f, a + b[i].offset, b[i].index, R, o);
  }
}

// Words j .. j + 7 of chunk c of G (S words each, below 2q) less those of
// chunk c + half when there is one, below 2q.
ZP_TARGET_IFMA static inline V8 join_chunk(const u64 *a, i64 S, i64 j, i64 c,
                                           i64 half, i64 chunks,
                                           const PrimeV8 &m) {
  V8 x = load_v8(a + c * S + j);
  if (c + half < chunks)
    x = csub_v8(sub_add_v8(x, load_v8(a + (c + half) * S + j), m.q2), m.q2);
  return x;
}

// The join after the inverse transforms of the blocks (each block times
// its size and the pointwise factor 2^-52, except block 0, already scaled
// and below 2q), with the inverse table Ti; a ends holding the product
// below 2q.
ZP_TARGET_IFMA static inline void truncated_join(u64 *a, TransformLength t,
                                                 const NttPrime &P,
                                                 const u64 *Ti) {
  const u64 q = P.m.q, c52 = ((u64)1 << 52) % q;
  const PrimeV8 m = prime_v8(P.m);
  TransformBlock b[kMaxBlocks];
  const int count = transform_blocks(t, b);
  u64 r[kMaxBlocks];
  for (int i = 0; i < count; i++) r[i] = block_root(Ti, b[i].index, q, true);
  const i64 S0 = b[0].size;
  for (int i = 1; i < count; i++) {
    const i64 S = b[i].size, lambda = b[i].offset, chunks = lambda / S;
    const i64 half = S0 / S;  // r_i^half = -1: the block lies below x^S0 + 1
    // prod (r_i^(S_j / S) - r_j) over the earlier blocks, and its inverse.
    u64 d = 1;
    for (int j = 0; j < i; j++) {
      u64 pw = r[i];
      for (i64 e = S; e < b[j].size; e <<= 1) pw = const_mulmod(pw, pw, q);
      d = const_mulmod(d, pw >= r[j] ? pw - r[j] : pw + q - r[j], q);
    }
    const u64 dinv = (u64)inv_mod((i64)d, (i64)q);
    const ShoupV8 mu = shoup_constant_v8(dinv, q);
    const ShoupV8 s =
        shoup_constant_v8(const_mulmod(c52, inv_pow2(P, ceil_log2(S)), q), q);
    const ShoupV8 rr = shoup_constant_v8(r[i], q);
    u64 *blk = a + lambda;
    for (i64 j = 0; j < S; j += 8) {
      // f = G mod (x^S - r_i): chunk c + half counts -r_i^c, so it is
      // subtracted from chunk c first; then Horner's rule, below 2q.
      const i64 top = chunks < half ? chunks : half;
      V8 f = join_chunk(a, S, j, top - 1, half, chunks, m);
      for (i64 c = top - 2; c >= 0; c--)
        f = csub_v8(
            add_v8(shoup_v8(f, rr, m), join_chunk(a, S, j, c, half, chunks, m)),
            m.q2);
      V8 u = shoup_v8(load_v8(blk + j), s, m);  // c_i, below 2q
      store_v8(blk + j, shoup_v8(sub_add_v8(u, f, m.q2), mu, m));
    }
    // The lower parts of (x^S_0 - 1) ... (x^S_(i-1) - r_(i-1)) t: for every
    // set U of the blocks 1 .. i-1, t times prod over U of (-r_j) at the
    // sum of the sizes outside U, and its negation S_0 lower (r_0 = 1).
    for (unsigned U = 0; U < (1u << (i - 1)); U++) {
      u64 coef = 1;
      i64 shift = S0;
      for (int j = 1; j < i; j++) {
        if ((U >> (j - 1)) & 1)
          coef = const_mulmod(coef, q - r[j], q);  // r_j != 0
        else
          shift += b[j].size;
      }
      const ShoupV8 cc = shoup_constant_v8(coef, q);
      u64 *hi = a + shift, *lo = hi - S0;
      for (i64 j = 0; j < S; j += 8) {
        V8 v = U ? shoup_v8(load_v8(blk + j), cc, m) : load_v8(blk + j);
        if (U) store_v8(hi + j, csub_v8(add_v8(load_v8(hi + j), v), m.q2));
        store_v8(lo + j, csub_v8(sub_add_v8(load_v8(lo + j), v, m.q2), m.q2));
      }
    }
  }
}

}  // namespace fast
}  // namespace zp

#endif
