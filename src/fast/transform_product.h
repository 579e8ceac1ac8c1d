// Products by the transform: for each prime, load the operands reduced
// modulo q, transform, multiply pointwise, transform back, scale; then join
// the residues by Chinese remainders.
//
// W holds, in this order: the scaled residues of all primes but the last
// (n words each), the transformed operands (L words each; one for a
// square) and the root table (M / 2 words, forward roots for the forward
// transforms, then overwritten by the inverse roots).  The operands are read
// again for every prime and C is written only by the last step, so C may be
// A or B.
#ifndef ZPOLY64_FAST_TRANSFORM_PRODUCT_H
#define ZPOLY64_FAST_TRANSFORM_PRODUCT_H

#include "fast/crt.h"
#include "fast/ntt_primes.h"
#include "fast/root_table.h"
#include "fast/transform_kernel.h"
#include "fast/transform_length.h"

namespace zp {
namespace fast {

// Primes needed for a product whose coefficients are sums of m products of
// residues below p: m (p - 1)^2 < q0 q1 q2 for three, else four (q0 ... q3
// exceeds 2^199 > 2^32 2^126).  The comparison is exact in three words.
static inline int primes_needed(i64 m, u64 p) {
  // (p - 1)^2 m as (h2 : h1 : h0).
  u128 sq = (u128)(p - 1) * (p - 1);
  u128 lo = (u128)(u64)sq * (u64)m;
  u128 hi = (u128)(u64)(sq >> 64) * (u64)m + (u64)(lo >> 64);
  u64 x[3] = {(u64)lo, (u64)hi, (u64)(hi >> 64)};
  // q0 q1 q2 as three words.
  u128 a = (u128)kNttPrimes[0].m.q * kNttPrimes[1].m.q;
  u128 b0 = (u128)(u64)a * kNttPrimes[2].m.q;
  u128 b1 = (u128)(u64)(a >> 64) * kNttPrimes[2].m.q + (u64)(b0 >> 64);
  u64 Q[3] = {(u64)b0, (u64)b1, (u64)(b1 >> 64)};
  for (int w = 2; w >= 0; w--)
    if (x[w] != Q[w]) return x[w] < Q[w] ? 3 : 4;
  return 4;
}

// The primes needed at the largest p, which bound those of every p < 2^63.
static inline int primes_needed_any_p(i64 m) {
  return primes_needed(m, (u64)INT64_MAX);  // p - 1 <= 2^63 - 2
}

static inline i64 transform_mul_itch(i64 n, int r, bool square) {
  TransformLength t = transform_length(n);
  i64 half = t.M() / 2;
  return (r - 1) * n + (square ? 1 : 2) * t.L() + (half > 0 ? half : 1);
}

// a[0 .. L-1] <- the transform of A[0 .. dA] modulo P (residues < 4q).
static inline void load_and_forward(const i64 *A, i64 dA, u64 *a,
                                    TransformLength t, const NttPrime &P,
                                    const u64 *T, const TransformKernel &K) {
  MontPrime m = P.m;
  const i64 M = t.M(), L = t.L();
  // mont_mul(x, R mod q) is x mod q, in [0, 2q), for any word x.
  auto load = [&](i64 j) -> u64 {
    return j <= dA ? mont_mul((u64)A[j], P.one, m) : 0;
  };
  if (!t.three) {
    for (i64 j = 0; j < L; j++) a[j] = load(j);
    K.forward(a, M, T, m);
    return;
  }
  // x^{3M} - 1 = (x^M - 1)(x^M - w3)(x^M - w3^2): block j is A modulo
  // x^M - w3^j, twisted by x = z^j y (z = w_{3M}, z^M = w3) into a cyclic
  // block modulo y^M - 1.  With w3^2 = -1 - w3 one product gives both
  // non-trivial residues.
  const u64 q2 = 2 * m.q;
  const u64 w3 = P.root3[0], z = P.root3[t.e];
  const u64 z2 = mont_mul(z, z, m);
  u64 z1i = P.one, z2i = P.one;  // z^i R and z^{2i} R, each < 2q
  for (i64 i = 0; i < M; i++) {
    u64 x0 = load(i), x1 = load(i + M), x2 = load(i + 2 * M);  // < 2q
    u64 w = mont_mul(x1 - x2 + q2, w3, m);                     // < 2q
    a[i] = csub(x0 + x1 + x2, q2);                  // < 6q before, < 4q after
    a[M + i] = mont_mul(x0 - x2 + q2 + w, z1i, m);  // argument < 6q
    a[2 * M + i] = mont_mul(x0 - x1 + 2 * q2 - w, z2i, m);  // argument < 6q
    z1i = mont_mul(z1i, z, m);
    z2i = mont_mul(z2i, z2, m);
  }
  for (int j = 0; j < 3; j++) K.forward(a + j * M, M, T, m);
}

// out[0 .. n-1] <- the canonical residues of the product from the pointwise
// products in a (each carrying the factor 1 / R).  out may be a itself.
static inline void inverse_and_store(u64 *a, i64 n, TransformLength t,
                                     const NttPrime &P, const u64 *Ti,
                                     const TransformKernel &K, u64 *out) {
  MontPrime m = P.m;
  const i64 M = t.M();
  const u64 q = m.q, q2 = 2 * q;
  // The inverse leaves L / R times the product: multiply by R^2 / L.
  u64 scale = mont_mul(P.r3, inv_pow2(P, t.e), m);  // R^2 / M
  if (!t.three) {
    K.inverse(a, M, Ti, m);
    for (i64 i = 0; i < n; i++) out[i] = csub(mont_mul(a[i], scale, m), q);
    return;
  }
  scale = mont_mul(scale, P.inv3, m);  // R^2 / (3M)
  for (int j = 0; j < 3; j++) K.inverse(a + j * M, M, Ti, m);
  const u64 w3i = P.iroot3[0], zi = P.iroot3[t.e];
  const u64 zi2 = mont_mul(zi, zi, m);
  u64 z1i = P.one, z2i = P.one;  // z^-i R and z^-2i R
  const i64 top = n < M ? n : M;
  for (i64 i = 0; i < top; i++) {
    u64 u0 = a[i];                            // < 4q
    u64 u1 = mont_mul(a[M + i], z1i, m);      // < 2q
    u64 u2 = mont_mul(a[2 * M + i], z2i, m);  // < 2q
    u64 w = mont_mul(u1 - u2 + q2, w3i, m);   // < 2q
    // Each sum below is < 8q, any word being fine for mont_mul.
    out[i] = csub(mont_mul(u0 + u1 + u2, scale, m), q);
    if (M + i < n) out[M + i] = csub(mont_mul(u0 - u2 + q2 + w, scale, m), q);
    if (2 * M + i < n)
      out[2 * M + i] = csub(mont_mul(u0 - u1 + 2 * q2 - w, scale, m), q);
    z1i = mont_mul(z1i, zi, m);
    z2i = mont_mul(z2i, zi2, m);
  }
}

// C[0 .. dA + dB] = A B mod p by the transform, for dA, dB >= 0 and p >= 2,
// B == nullptr meaning the square of A (dB = dA), with r primes (3 or 4),
// at least primes_needed at these sizes and p.  W has
// transform_mul_itch(dA + dB + 1, r, square) words.
static inline void transform_mul(const i64 *A, const i64 *B, i64 *C, i64 dA,
                                 i64 dB, u64 p, u64 *W, int r,
                                 const TransformKernel &K) {
  const bool square = B == nullptr;
  const i64 n = dA + dB + 1;
  const TransformLength t = transform_length(n);
  const i64 L = t.L(), half = t.M() / 2;
  u64 *fa = W + (r - 1) * n;
  u64 *fb = fa + L;
  u64 *table = square ? fb : fb + L;
  const u64 *y[kMaxPrimes];
  for (int j = 0; j < r; j++) {
    const NttPrime &P = kNttPrimes[j];
    build_roots(table, half, P, P.root);
    load_and_forward(A, dA, fa, t, P, table, K);
    if (square) {
      K.pointwise_sqr(fa, L, P.m);
    } else {
      load_and_forward(B, dB, fb, t, P, table, K);
      K.pointwise_mul(fa, fb, L, P.m);
    }
    build_roots(table, half, P, P.iroot);
    u64 *out = j < r - 1 ? W + j * n : fa;
    inverse_and_store(fa, n, t, P, table, K, out);
    y[j] = out;
  }
  if (r == 3)
    crt_join<3>(y, n, p, C);
  else
    crt_join<4>(y, n, p, C);
}

}  // namespace fast
}  // namespace zp

#endif
