// The truncated shape (transform_length.h) on the AVX2 kernel: the algebra
// of truncated_ifma.h (folds into the dyadic blocks, the join by Chinese
// remainders over their moduli) on signed residues in doubles.
//
// The root r_k of block k is T[k / 2] for even k and -T[k / 2] for odd k
// (r_0 = 1); the inverse transforms read the same table.
#ifndef ZPOLY64_FAST_TRUNCATED_AVX2_H
#define ZPOLY64_FAST_TRUNCATED_AVX2_H

#include "fast/ntt_avx2.h"
#include "fast/transform_length.h"

namespace zp {
namespace fast {

// A signed residue in a double as the canonical word.
static inline u64 canonical_of_d(double x, u64 q) {
  const i64 v = (i64)x;
  return v < 0 ? (u64)(v + (i64)q) : (u64)v;
}

// r_k from the table.
static inline u64 avx2_block_root(const u64 *T, i64 k, u64 q) {
  const i64 j = k / 2;
  const u64 s = j > 0 ? canonical_of_d(((const AliasD *)T)[j], q) : 1;
  return (k & 1) ? q - s : s;
}

static inline RootD root_of(u64 w, u64 q) {
  const double s = w > q / 2 ? (double)w - (double)q : (double)w;
  return RootD{s, s / (double)q};
}

// Four words x < 2^63 from j on (zero past dA) modulo q, below q / 2 +
// 2^33 in magnitude: x = h 2^32 + l, h 2^32 by one product.
ZP_TARGET_AVX2 static inline V4 reduced_at(const i64 *A, i64 dA, i64 j,
                                           const RootV4 &c32,
                                           const PrimeV4 &m) {
  const i64 left = dA + 1 - j;
  __m256i x;
  if (left >= 4) {
    x = _mm256_loadu_si256((const __m256i *)(A + j));
  } else if (left <= 0) {
    return _mm256_setzero_pd();
  } else {
    alignas(32) i64 t[4] = {0, 0, 0, 0};
    for (i64 l = 0; l < left; l++) t[l] = A[j + l];
    x = _mm256_load_si256((const __m256i *)t);
  }
  const __m256i low = _mm256_set1_epi64x(0xFFFFFFFF);
  V4 h = words_to_v4(_mm256_srli_epi64(x, 32));
  V4 l = words_to_v4(_mm256_and_si256(x, low));
  return _mm256_add_pd(mulc_v4(h, c32, m), l);
}

// d[j] for j < S (a multiple of 4): A modulo x^S - r by Horner's rule over
// its chunks of S words from the top.  Each step leaves the sum below
// q / 2 + 1 + q / 2 + 2^33 (reduced first when r = 1), or below 3q / 2 with
// mulc's bound.
ZP_TARGET_AVX2 static inline void fold_words_v4(const i64 *A, i64 dA, AliasD *d,
                                                i64 S, u64 r, const PrimeV4 &m,
                                                const RootV4 &c32) {
  const i64 chunks = (dA + S) / S;  // ceil((dA + 1) / S)
  const RootV4 rr = broadcast_root(root_of(r, (u64)m.sq));
  for (i64 j = 0; j < S; j += 4) {
    V4 acc = reduced_at(A, dA, (chunks - 1) * S + j, c32, m);
    for (i64 c = chunks - 2; c >= 0; c--) {
      const V4 y = r == 1 ? reduce_v4(acc, m) : mulc_v4(acc, rr, m);
      acc = _mm256_add_pd(y, reduced_at(A, dA, c * S + j, c32, m));
    }
    _mm256_storeu_pd(d + j, acc);
  }
}

// Block i >= 1 (S words) from block 0 still untransformed (S0 words below
// q / 2 + 2^33, zero past dA): Horner's rule over its chunks up to dA,
// below 3q / 2.
ZP_TARGET_AVX2 static inline void fold_reduced_v4(const AliasD *d0, i64 dA,
                                                  AliasD *d, i64 S, u64 r,
                                                  const PrimeV4 &m) {
  const i64 chunks = (dA + S) / S;  // ceil((dA + 1) / S), at most S0 / S
  const RootV4 rr = broadcast_root(root_of(r, (u64)m.sq));
  for (i64 j = 0; j < S; j += 4) {
    V4 acc = _mm256_loadu_pd(d0 + (chunks - 1) * S + j);
    for (i64 c = chunks - 2; c >= 0; c--)
      acc = _mm256_add_pd(mulc_v4(acc, rr, m), _mm256_loadu_pd(d0 + c * S + j));
    _mm256_storeu_pd(d + j, acc);
  }
}

// a[0 .. L-1] <- the transforms of the blocks of the truncated shape t.
ZP_TARGET_AVX2 static inline void avx2_truncated_load_forward(const i64 *A,
                                                              i64 dA, u64 *a,
                                                              TransformLength t,
                                                              const NttPrime &P,
                                                              const u64 *T) {
  const u64 q = P.m.q;
  const PrimeV4 m = prime_v4(q);
  const RootV4 c32 = broadcast_root(root_of(((u64)1 << 32) % q, q));
  AliasD *d = (AliasD *)a;
  TransformBlock b[kMaxBlocks];
  const int count = transform_blocks(t, b);
  const i64 S0 = b[0].size;
  // An operand inside block 0 (every balanced product) is block 0 reduced,
  // and the other blocks fold from it rather than from the words again.
  if (dA < S0) {
    for (i64 j = 0; j < S0; j += 4)
      _mm256_storeu_pd(d + j, reduced_at(A, dA, j, c32, m));
    for (int i = 1; i < count; i++) {
      AliasD *blk = d + b[i].offset;
      fold_reduced_v4(d, dA, blk, b[i].size, avx2_block_root(T, b[i].index, q),
                      m);
      avx2_forward_block(blk, b[i].size, b[i].index, T, t.M(), P);
    }
    avx2_forward_block(d, S0, 0, T, t.M(), P);
    return;
  }
  for (int i = 0; i < count; i++) {
    AliasD *blk = d + b[i].offset;
    fold_words_v4(A, dA, blk, b[i].size, avx2_block_root(T, b[i].index, q), m,
                  c32);
    avx2_forward_block(blk, b[i].size, b[i].index, T, t.M(), P);
  }
}

// Words j .. j + 3 of chunk c of G (S words each) less those of chunk
// c + half when there is one.
ZP_TARGET_AVX2 static inline V4 join_chunk_v4(const AliasD *d, i64 S, i64 j,
                                              i64 c, i64 half, i64 chunks) {
  V4 x = _mm256_loadu_pd(d + c * S + j);
  if (c + half < chunks)
    x = _mm256_sub_pd(x, _mm256_loadu_pd(d + (c + half) * S + j));
  return x;
}

// d[j .. j + 3] scaled by s, stored and returned (below 5q / 8).
ZP_TARGET_AVX2 static inline V4 scale_at(AliasD *d, i64 j, const RootV4 &s,
                                         const PrimeV4 &m) {
  const V4 x = mulc_v4(_mm256_loadu_pd(d + j), s, m);
  _mm256_storeu_pd(d + j, x);
  return x;
}

// After the inverse transforms of the blocks (each times its size, below
// 2q): the product joined block by block as in truncated_ifma.h, every
// word of G kept below 2q / 3 (scaled, reduced, or a mulc of an operand
// below 8q / 3), and stored canonical up to n.
ZP_TARGET_AVX2 static inline void avx2_truncated_join(AliasD *d, i64 n,
                                                      TransformLength t,
                                                      const NttPrime &P,
                                                      const u64 *Ti, u64 *out) {
  const u64 q = P.m.q;
  const PrimeV4 m = prime_v4(q);
  TransformBlock b[kMaxBlocks];
  const int count = transform_blocks(t, b);
  u64 r[kMaxBlocks];
  for (int i = 0; i < count; i++) r[i] = avx2_block_root(Ti, b[i].index, q);
  const i64 S0 = b[0].size;
  const RootV4 s0 = broadcast_root(root_of(inv_pow2(P, ceil_log2(S0)), q));
  for (int i = 1; i < count; i++) {
    const i64 S = b[i].size, lambda = b[i].offset, chunks = lambda / S;
    const i64 half = S0 / S;  // r_i^half = -1: the block lies below x^S0 + 1
    // prod (r_i^(S_j / S) - r_j) over the earlier blocks.
    u64 den = 1;
    for (int j = 0; j < i; j++) {
      u64 pw = r[i];
      for (i64 e = S; e < b[j].size; e <<= 1) pw = const_mulmod(pw, pw, q);
      den = const_mulmod(den, pw >= r[j] ? pw - r[j] : pw + q - r[j], q);
    }
    const RootV4 mu = broadcast_root(root_of(const_powmod(den, q - 2, q), q));
    const RootV4 s = broadcast_root(root_of(inv_pow2(P, ceil_log2(S)), q));
    const RootV4 rr = broadcast_root(root_of(r[i], q));
    AliasD *blk = d + lambda;
    const i64 top = chunks < half ? chunks : half;
    for (i64 j = 0; j < S; j += 4) {
      // f = G mod (x^S - r_i) by Horner's rule: differences below 4q / 3,
      // so f stays below 2q.  For block 1, G is block 0, scaled here.
      V4 f;
      if (i == 1) {
        f = scale_at(d, (half - 1) * S + j, s0, m);
        for (i64 c = half - 2; c >= 0; c--)
          f = _mm256_add_pd(mulc_v4(f, rr, m), scale_at(d, c * S + j, s0, m));
      } else {
        f = join_chunk_v4(d, S, j, top - 1, half, chunks);
        for (i64 c = top - 2; c >= 0; c--)
          f = _mm256_add_pd(mulc_v4(f, rr, m),
                            join_chunk_v4(d, S, j, c, half, chunks));
      }
      const V4 u = mulc_v4(_mm256_loadu_pd(blk + j), s, m);  // below 5q / 8
      _mm256_storeu_pd(blk + j, mulc_v4(_mm256_sub_pd(u, f), mu, m));
    }
    // The lower parts of (x^S_0 - 1) ... (x^S_(i-1) - r_(i-1)) t, as in
    // truncated_join; the updated words reduced.
    for (unsigned U = 0; U < (1u << (i - 1)); U++) {
      u64 coef = 1;
      i64 shift = S0;
      for (int j = 1; j < i; j++) {
        if ((U >> (j - 1)) & 1)
          coef = const_mulmod(coef, q - r[j], q);
        else
          shift += b[j].size;
      }
      const RootV4 cc = broadcast_root(root_of(coef, q));
      AliasD *hi = d + shift, *lo = hi - S0;
      for (i64 j = 0; j < S; j += 4) {
        const V4 x = _mm256_loadu_pd(blk + j);
        const V4 v = U ? mulc_v4(x, cc, m) : x;
        if (U)
          _mm256_storeu_pd(
              hi + j, reduce_v4(_mm256_add_pd(_mm256_loadu_pd(hi + j), v), m));
        _mm256_storeu_pd(
            lo + j, reduce_v4(_mm256_sub_pd(_mm256_loadu_pd(lo + j), v), m));
      }
    }
  }
  for (i64 i = 0; i < n; i += 4) {
    const V4 x = nonneg_v4(reduce_v4(_mm256_loadu_pd(d + i), m), m);
    const __m256i w = v4_to_words(x);
    if (n - i >= 4) {
      _mm256_storeu_si256((__m256i *)(out + i), w);
      continue;
    }
    alignas(32) u64 tmp[4];
    _mm256_store_si256((__m256i *)tmp, w);
    for (i64 l = 0; l < n - i; l++) out[i + l] = tmp[l];
  }
}

// The inverse transforms of the blocks, then the join and the store.
ZP_TARGET_AVX2 static inline void avx2_truncated_inverse_store(
    u64 *a, i64 n, TransformLength t, const NttPrime &P, const u64 *Ti,
    u64 *out) {
  AliasD *d = (AliasD *)a;
  TransformBlock b[kMaxBlocks];
  const int count = transform_blocks(t, b);
  for (int i = 0; i < count; i++)
    avx2_inverse_block(d + b[i].offset, b[i].size, b[i].index, Ti, t.M(), P);
  avx2_truncated_join(d, n, t, P, Ti, out);
}

}  // namespace fast
}  // namespace zp

#endif
