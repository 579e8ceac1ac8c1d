// The AVX2 kernel's steps of a transform product (see product_portable.h
// for the same steps word by word): products in the truncated shape of
// truncated_avx2.h; for the whole and three-block shapes (cyclic products)
// coefficients reduced modulo q four at a time into signed doubles, the
// radix-3 twist with the twiddles stepped by one product per vector, the
// transforms and pointwise products of ntt_avx2.h (no factor), the untwist
// with the scaling 1 / L folded into one product per output, and Garner's
// digits four at a time.  A single block takes the top level of its
// forward transform beside the loads and that of its inverse beside the
// store, and the loads skip what lies past the operand.  Arrays of fewer
// than 16 words per block take the portable twist and untwist around this
// kernel's transforms.
#ifndef ZPOLY64_FAST_PRODUCT_AVX2_H
#define ZPOLY64_FAST_PRODUCT_AVX2_H

#include "fast/crt.h"
#include "fast/ntt_avx2.h"
#include "fast/product_portable.h"
#include "fast/truncated_avx2.h"

namespace zp {
namespace fast {

static inline RootD root_d(u64 w, u64 q) {
  const double s = signed_residue(w, q);
  return RootD{s, s / (double)q};
}

// Four words from j on, zero past the last index `last`.
ZP_TARGET_AVX2 static inline __m256i load_words(const u64 *A, i64 last, i64 j) {
  const i64 left = last + 1 - j;
  if (left >= 4) return _mm256_loadu_si256((const __m256i *)(A + j));
  if (left <= 0) return _mm256_setzero_si256();
  alignas(32) u64 t[4] = {0, 0, 0, 0};
  for (i64 l = 0; l < left; l++) t[l] = A[j + l];
  return _mm256_load_si256((const __m256i *)t);
}

// Words x < 2^63 modulo q, below q / 2 + 2^33 in magnitude: x = h 2^32 +
// l with h 2^32 by one product (h < 2^31).
ZP_TARGET_AVX2 static inline V4 reduce_words(__m256i x, const RootV4 &c32,
                                             const PrimeV4 &m) {
  const __m256i low = _mm256_set1_epi64x(0xFFFFFFFF);
  V4 h = words_to_v4((__m256i)((__v4du)x >> 32));
  V4 l = words_to_v4(_mm256_and_si256(x, low));
  return _mm256_add_pd(mulc_v4(h, c32, m), l);
}

// Lanes z^l (l < 4), signed, and the step z^4 as a root, for the twiddles
// z^i of a twist.
struct TwiddleRunD {
  V4 zl;
  RootV4 step;
};

ZP_TARGET_AVX2 static inline TwiddleRunD twiddle_run_d(u64 z, u64 q) {
  alignas(32) double l[4];
  u64 zi = 1;
  for (int i = 0; i < 4; i++, zi = const_mulmod(zi, z, q))
    l[i] = signed_residue(zi, q);
  return TwiddleRunD{_mm256_load_pd(l), broadcast_root(root_d(zi, q))};
}

// The first multiple of 4 from which the words j * stride + i of A lie
// past dA, within [0, count]: where block j of a split runs out.
static inline i64 block_end(i64 dA, i64 j, i64 stride, i64 count) {
  const i64 e = dA + 1 - j * stride;
  if (e <= 0) return 0;
  const i64 r = (e + 3) & ~(i64)3;
  return r < count ? r : count;
}

// The twist of load_blocks on four words of each block per step, i from
// i0 to i1, where only the first `parts` blocks of A have words.
template <int parts>
ZP_TARGET_AVX2 static inline void twist_v4(const u64 *W, i64 dA, AliasD *d,
                                           i64 M, i64 i0, i64 i1,
                                           const RootV4 &c32, const RootV4 &w3,
                                           TwiddleRunD &z1, TwiddleRunD &z2,
                                           const PrimeV4 &m) {
  for (i64 i = i0; i < i1; i += 4) {
    V4 x0 = reduce_words(load_words(W, dA, i), c32, m), s0 = x0, s1 = x0,
       s2 = x0;
    if (parts >= 2) {
      V4 x1 = reduce_words(load_words(W, dA, i + M), c32, m);
      V4 x2 = parts == 3 ? reduce_words(load_words(W, dA, i + 2 * M), c32, m)
                         : _mm256_setzero_pd();
      V4 w = mulc_v4(parts == 3 ? _mm256_sub_pd(x1, x2) : x1, w3, m);
      s0 = _mm256_add_pd(x0, x1);
      if (parts == 3) s0 = _mm256_add_pd(s0, x2);
      s1 = _mm256_add_pd(parts == 3 ? _mm256_sub_pd(x0, x2) : x0, w);
      s2 = _mm256_sub_pd(_mm256_sub_pd(x0, x1), w);
    }
    _mm256_storeu_pd(d + i, s0);
    _mm256_storeu_pd(d + M + i, mulv_v4(s1, z1.zl, m));
    _mm256_storeu_pd(d + 2 * M + i, mulv_v4(s2, z2.zl, m));
    z1.zl = mulc_v4(z1.zl, z1.step, m);
    z2.zl = mulc_v4(z2.zl, z2.step, m);
  }
}

ZP_TARGET_AVX2 static inline void avx2_load_forward(const i64 *A, i64 dA,
                                                    u64 *a, TransformLength t,
                                                    const NttPrime &P,
                                                    const u64 *T) {
  if (t.m) return avx2_truncated_load_forward(A, dA, a, t, P, T);
  const i64 M = t.M();
  const int blocks = t.three ? 3 : 1;
  const u64 q = P.m.q;
  AliasD *d = (AliasD *)a;
  if (M < 16) {
    load_blocks(A, dA, a, t, P);
    words_to_signed(a, t.L(), q);
    for (int j = 0; j < blocks; j++) avx2_forward_d(d + j * M, M, T, P);
    return;
  }
  const PrimeV4 m = prime_v4(q);
  const RootV4 c32 = broadcast_root(root_d(((u64)1 << 32) % q, q));
  const u64 *W = (const u64 *)A;
  if (!t.three && M < 64) {
    for (i64 j = 0; j < M; j += 4)
      _mm256_storeu_pd(d + j, reduce_words(load_words(W, dA, j), c32, m));
    avx2_forward_d(d, M, T, P);
    return;
  }
  if (!t.three) {
    // The top level (block 0: roots 1, 1 and w4) on the loads as they
    // come.  The upper half of an operand of a product is usually zero,
    // which leaves one product per four words, and none where the second
    // quarter is zero too.
    const i64 h = M / 4;
    const VecOpsD o = {m};
    const RootV4 one = broadcast_root(RootD{1, 1 / m.sq});
    const RootV4 w4 = broadcast_root(avx2_table<false>(T, M, q).at(1));
    // Quarters 2 and 3 have words only before e2, quarter 1 before e1.
    const i64 e2 = block_end(dA, 2, h, h), e1 = block_end(dA, 1, h, h);
    for (i64 i = 0; i < e2; i += 4) {
      V4 a0 = reduce_words(load_words(W, dA, i), c32, m);
      V4 a1 = reduce_words(load_words(W, dA, i + h), c32, m);
      V4 a2 = reduce_words(load_words(W, dA, i + 2 * h), c32, m);
      V4 a3 = reduce_words(load_words(W, dA, i + 3 * h), c32, m);
      fwd_butterfly_d<true>(o, a0, a1, a2, a3, one, one, w4);
      _mm256_storeu_pd(d + i, a0);
      _mm256_storeu_pd(d + h + i, a1);
      _mm256_storeu_pd(d + 2 * h + i, a2);
      _mm256_storeu_pd(d + 3 * h + i, a3);
    }
    // Loads below 5q / 8: outputs below 3q / 2.
    for (i64 i = e2; i < e1; i += 4) {
      V4 a0 = reduce_words(load_words(W, dA, i), c32, m);
      V4 a1 = reduce_words(load_words(W, dA, i + h), c32, m);
      V4 v = mulc_v4(a1, w4, m);
      _mm256_storeu_pd(d + i, _mm256_add_pd(a0, a1));
      _mm256_storeu_pd(d + h + i, _mm256_sub_pd(a0, a1));
      _mm256_storeu_pd(d + 2 * h + i, _mm256_add_pd(a0, v));
      _mm256_storeu_pd(d + 3 * h + i, _mm256_sub_pd(a0, v));
    }
    for (i64 i = e1; i < h; i += 4) {
      V4 a0 = reduce_words(load_words(W, dA, i), c32, m);
      _mm256_storeu_pd(d + i, a0);
      _mm256_storeu_pd(d + h + i, a0);
      _mm256_storeu_pd(d + 2 * h + i, a0);
      _mm256_storeu_pd(d + 3 * h + i, a0);
    }
    avx2_forward_quarters_d(d, M, T, P);
    return;
  }
  // The twist of load_blocks: blocks A mod x^M - w3^j, then x = z^j y.
  // Loads below 5q / 8 give sums below 2q; the twiddles stay below 5q / 8,
  // so the products by them stay below 3q / 4.
  const RootV4 w3 = broadcast_root(root_d(plain_root(P.root3[0], P.m), q));
  const u64 z = plain_root(P.root3[t.e], P.m);
  TwiddleRunD z1 = twiddle_run_d(z, q),
              z2 = twiddle_run_d(const_mulmod(z, z, q), q);
  // Operands of balanced products end inside the second block: the third
  // has no words, the second only at first.
  const i64 e2 = block_end(dA, 2, M, M), e1 = block_end(dA, 1, M, M);
  twist_v4<3>(W, dA, d, M, 0, e2, c32, w3, z1, z2, m);
  twist_v4<2>(W, dA, d, M, e2, e1, c32, w3, z1, z2, m);
  twist_v4<1>(W, dA, d, M, e1, M, c32, w3, z1, z2, m);
  for (int j = 0; j < 3; j++) avx2_forward_d(d + j * M, M, T, P);
}

// The first `count` lanes of the canonical x (in (-q, q)) at p as words.
ZP_TARGET_AVX2 static inline void store_canonical(u64 *p, V4 x, i64 count,
                                                  const PrimeV4 &m) {
  const __m256i w = v4_to_words(nonneg_v4(x, m));
  if (count >= 4) {
    _mm256_storeu_si256((__m256i *)p, w);
    return;
  }
  alignas(32) u64 t[4];
  _mm256_store_si256((__m256i *)t, w);
  for (i64 l = 0; l < count; l++) p[l] = t[l];
}

// The untwist of unload_blocks on four words of each block per step, i
// from i0 to i1, scaled and stored up to n; the third block's outputs only
// when `third`.
template <bool third>
ZP_TARGET_AVX2 static inline void untwist_v4(const AliasD *d, i64 n, i64 M,
                                             i64 i0, i64 i1,
                                             const RootV4 &scale,
                                             const RootV4 &w3i, TwiddleRunD &z1,
                                             TwiddleRunD &z2, const PrimeV4 &m,
                                             u64 *out) {
  for (i64 i = i0; i < i1; i += 4) {
    V4 u0 = _mm256_loadu_pd(d + i);
    V4 u1 = mulv_v4(_mm256_loadu_pd(d + M + i), z1.zl, m);
    V4 u2 = mulv_v4(_mm256_loadu_pd(d + 2 * M + i), z2.zl, m);
    V4 w = mulc_v4(_mm256_sub_pd(u1, u2), w3i, m);
    V4 o0 = _mm256_add_pd(_mm256_add_pd(u0, u1), u2);
    V4 o1 = _mm256_add_pd(_mm256_sub_pd(u0, u2), w);
    store_canonical(out + i, mulc_v4(o0, scale, m), n - i, m);
    store_canonical(out + M + i, mulc_v4(o1, scale, m), n - M - i, m);
    if (third) {
      V4 o2 = _mm256_sub_pd(_mm256_sub_pd(u0, u1), w);
      store_canonical(out + 2 * M + i, mulc_v4(o2, scale, m), n - 2 * M - i, m);
    }
    z1.zl = mulc_v4(z1.zl, z1.step, m);
    z2.zl = mulc_v4(z2.zl, z2.step, m);
  }
}

// The scaling 1 / L of inverse_store.
static inline RootD inverse_scale(TransformLength t, const NttPrime &P) {
  u64 s = inv_pow2(P, t.e);
  if (t.three) s = const_mulmod(s, plain_root(P.inv3, P.m), P.m.q);
  return root_d(s, P.m.q);
}

// One block of M >= 64 words: the top level of the inverse (block 0: roots
// 1, 1 and 1 / w4) with the scaling and the store, one pass for both.
ZP_TARGET_AVX2 static inline void inverse_store_one_v4(AliasD *d, i64 n,
                                                       TransformLength t,
                                                       const NttPrime &P,
                                                       const u64 *Ti,
                                                       u64 *out) {
  const i64 M = t.M();
  avx2_inverse_quarters_d(d, M, Ti, P);
  const PrimeV4 m = prime_v4(P.m.q);
  const VecOpsD o = {m};
  const i64 h = M / 4;
  const RootV4 scale = broadcast_root(inverse_scale(t, P));
  const RootV4 one = broadcast_root(RootD{1, 1 / m.sq});
  const RootV4 w4i =
      broadcast_root(avx2_mirror_table<false>(Ti, M, P.m.q).at(1));
  // Outputs below 5q / 4, below 5q / 8 after the scaling.
  for (i64 i = 0; i < h && i < n; i += 4) {
    V4 a0 = _mm256_loadu_pd(d + i), a1 = _mm256_loadu_pd(d + h + i);
    V4 a2 = _mm256_loadu_pd(d + 2 * h + i), a3 = _mm256_loadu_pd(d + 3 * h + i);
    inv_butterfly_d<true>(o, a0, a1, a2, a3, one, one, w4i);
    store_canonical(out + i, mulc_v4(a0, scale, m), n - i, m);
    if (h + i < n)
      store_canonical(out + h + i, mulc_v4(a1, scale, m), n - h - i, m);
    if (2 * h + i < n)
      store_canonical(out + 2 * h + i, mulc_v4(a2, scale, m), n - 2 * h - i, m);
    if (3 * h + i < n)
      store_canonical(out + 3 * h + i, mulc_v4(a3, scale, m), n - 3 * h - i, m);
  }
}

ZP_TARGET_AVX2 static inline void avx2_inverse_store(u64 *a, i64 n,
                                                     TransformLength t,
                                                     const NttPrime &P,
                                                     const u64 *Ti, u64 *out) {
  if (t.m) return avx2_truncated_inverse_store(a, n, t, P, Ti, out);
  const i64 M = t.M();
  const int blocks = t.three ? 3 : 1;
  const u64 q = P.m.q;
  AliasD *d = (AliasD *)a;
  if (!t.three && M >= 64) return inverse_store_one_v4(d, n, t, P, Ti, out);
  for (int j = 0; j < blocks; j++) avx2_inverse_d(d + j * M, M, Ti, P);
  if (M < 16) {
    signed_to_words(a, t.L(), q);
    // No factor from the pointwise products: f = 1.
    unload_blocks(a, n, t, P, mont_mul(P.r3, 1, P.m), out);
    return;
  }
  const PrimeV4 m = prime_v4(q);
  // Every output is below 7q / 2 before the scaling by 1 / L, and below
  // 3q / 4 after it.
  const RootV4 scale = broadcast_root(inverse_scale(t, P));
  if (!t.three) {
    for (i64 i = 0; i < n; i += 4)
      store_canonical(out + i, mulc_v4(_mm256_loadu_pd(d + i), scale, m), n - i,
                      m);
    return;
  }
  const RootV4 w3i = broadcast_root(root_d(plain_root(P.iroot3[0], P.m), q));
  const u64 zi = plain_root(P.iroot3[t.e], P.m);
  TwiddleRunD z1 = twiddle_run_d(zi, q),
              z2 = twiddle_run_d(const_mulmod(zi, zi, q), q);
  // Outputs of the third block only up to n.
  const i64 top = n < M ? n : M, e2 = block_end(n - 1, 2, M, top);
  untwist_v4<true>(d, n, M, 0, e2, scale, w3i, z1, z2, m, out);
  untwist_v4<false>(d, n, M, e2, top, scale, w3i, z1, z2, m, out);
}

// The coefficients modulo p < 2^50 in the same lanes as their digits: each
// digit reduced modulo p (below p / 2 + 1) times Qj = q0 ... q_{j-1} mod p
// by mulc (below p / 2 + p / 32 + 1), the sum (below 2.2 p for four digits)
// reduced once more.  Doubles work modulo any p from 3 on.
struct GarnerLanes {
  PrimeV4 m;
  RootV4 Q[kMaxPrimes];  // Q[0] unused: Q0 = 1
};

static inline bool garner_in_lanes(u64 p) {
  return p >= 3 && p < ((u64)1 << 50);
}

ZP_TARGET_AVX2 static inline GarnerLanes garner_lanes_init(u64 p) {
  GarnerLanes g;
  g.m = prime_v4(p);
  u64 prefix = 1;
  for (int j = 0; j < kMaxPrimes; j++) {
    g.Q[j] = broadcast_root(root_d(prefix, p));
    prefix = (u64)((u128)prefix * (kNttPrimes[j].m.q % p) % p);
  }
  return g;
}

template <int r>
ZP_TARGET_AVX2 static inline V4 garner_lanes(const GarnerLanes &g, V4 v0, V4 v1,
                                             V4 v2, V4 v3) {
  const PrimeV4 &m = g.m;
  V4 S = _mm256_add_pd(reduce_v4(v0, m), mulc_v4(reduce_v4(v1, m), g.Q[1], m));
  S = _mm256_add_pd(S, mulc_v4(reduce_v4(v2, m), g.Q[2], m));
  if (r == 4) S = _mm256_add_pd(S, mulc_v4(reduce_v4(v3, m), g.Q[3], m));
  return reduce_v4(S, m);
}

// Garner's digits of crt.h four at a time, in doubles: each digit is one
// product by a constant of the primes of a difference below 3q / 2.  Below
// 2^50 the coefficients follow in the lanes too (garner_lanes); above,
// word by word (garner_modp).
template <int r>
ZP_TARGET_AVX2 static inline void avx2_crt_join(const u64 *const y[], i64 n,
                                                u64 p, i64 *C) {
  const u64 q0 = kNttPrimes[0].m.q, q1 = kNttPrimes[1].m.q,
            q2 = kNttPrimes[2].m.q, q3 = kNttPrimes[3].m.q;
  const PrimeV4 m1 = prime_v4(q1), m2 = prime_v4(q2), m3 = prime_v4(q3);
  const RootV4 inv01 =
      broadcast_root(root_d(const_powmod(q0 % q1, q1 - 2, q1), q1));
  const RootV4 q0_2 = broadcast_root(root_d(q0 % q2, q2));
  const RootV4 inv2 = broadcast_root(
      root_d(const_powmod(const_mulmod(q0 % q2, q1 % q2, q2), q2 - 2, q2), q2));
  const u64 q01_3w = const_mulmod(q0 % q3, q1 % q3, q3);
  const RootV4 q0_3 = broadcast_root(root_d(q0 % q3, q3));
  const RootV4 q01_3 = broadcast_root(root_d(q01_3w, q3));
  const RootV4 inv3 = broadcast_root(
      root_d(const_powmod(const_mulmod(q01_3w, q2 % q3, q3), q3 - 2, q3), q3));
  const bool in_lanes = garner_in_lanes(p);
  const GarnerModP g = garner_modp_init(p);
  const GarnerLanes gl = garner_lanes_init(in_lanes ? p : 3);
  // The digits of a run of coefficients first, then their combination: the
  // digits' chain of products is long, and runs keep it off the critical
  // path of the scalar combination.
  constexpr i64 kRun = 64;
  alignas(32) u64 v[r][kRun];
  for (i64 i0 = 0; i0 < n; i0 += kRun) {
    const i64 run = n - i0 < kRun ? n - i0 : kRun;
    for (i64 j = 0; j < run; j += 4) {
      const i64 i = i0 + j;
      V4 y0 = words_to_v4(load_words(y[0], n - 1, i));
      V4 y1 = words_to_v4(load_words(y[1], n - 1, i));
      V4 y2 = words_to_v4(load_words(y[2], n - 1, i));
      // |y1 - y0| < 2^50 leaves the product below q1 / 2 + 2^46.
      V4 v1 = nonneg_v4(mulc_v4(_mm256_sub_pd(y1, y0), inv01, m1), m1);
      V4 H2 = reduce_v4(_mm256_add_pd(y0, mulc_v4(v1, q0_2, m2)), m2);
      V4 v2 = nonneg_v4(mulc_v4(_mm256_sub_pd(y2, H2), inv2, m2), m2);
      V4 v3 = _mm256_setzero_pd();
      if (r == 4) {
        V4 y3 = words_to_v4(load_words(y[3], n - 1, i));
        V4 H3 = _mm256_add_pd(_mm256_add_pd(y0, mulc_v4(v1, q0_3, m3)),
                              mulc_v4(v2, q01_3, m3));
        H3 = reduce_v4(H3, m3);
        v3 = nonneg_v4(mulc_v4(_mm256_sub_pd(y3, H3), inv3, m3), m3);
      }
      if (in_lanes) {
        store_canonical((u64 *)C + i, garner_lanes<r>(gl, y0, v1, v2, v3),
                        n - i, gl.m);
        continue;
      }
      _mm256_store_si256((__m256i *)(v[0] + j), v4_to_words(y0));
      _mm256_store_si256((__m256i *)(v[1] + j), v4_to_words(v1));
      _mm256_store_si256((__m256i *)(v[2] + j), v4_to_words(v2));
      if (r == 4)
        _mm256_store_si256((__m256i *)(v[r - 1] + j), v4_to_words(v3));
    }
    if (in_lanes) continue;
    for (i64 l = 0; l < run; l++)
      C[i0 + l] =
          (i64)garner_modp<r>(g, v[0][l], v[1][l], v[2][l], v[r - 1][l]);
  }
}

ZP_TARGET_AVX2 static inline void avx2_crt(const u64 *const y[], int r, i64 n,
                                           u64 p, i64 *C) {
  if (r == 3)
    avx2_crt_join<3>(y, n, p, C);
  else
    avx2_crt_join<4>(y, n, p, C);
}

// The inverse transforms read the forward table (ntt_avx2.h): nothing to
// build or invert.
static inline void avx2_build_either_roots(u64 *T, i64 M, const NttPrime &P,
                                           bool) {
  avx2_build_roots(T, M, P);
}

static inline void avx2_invert_roots(u64 *, i64, const NttPrime &) {}

// The pointwise products, then the inverse and the store.
ZP_TARGET_AVX2 static inline void avx2_multiply_inverse_store(
    u64 *a, const u64 *b, i64 n, TransformLength t, const NttPrime &P,
    const u64 *Ti, u64 *out) {
  if (b)
    avx2_pointwise_mul(a, b, t.L(), P);
  else
    avx2_pointwise_sqr(a, t.L(), P);
  avx2_inverse_store(a, n, t, P, Ti, out);
}

constexpr TransformKernel kAvx2Kernel = {"avx2",
                                         truncated_length,
                                         avx2_build_either_roots,
                                         avx2_invert_roots,
                                         no_fixed_roots,
                                         avx2_load_forward,
                                         avx2_multiply_inverse_store,
                                         avx2_crt,
                                         avx2_forward,
                                         avx2_inverse};

}  // namespace fast
}  // namespace zp

#endif
