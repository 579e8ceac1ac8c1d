// The portable kernel's steps of a transform product: loads reduced modulo
// q and twisted into cyclic blocks, the transforms of ntt_portable.h with
// the roots in Montgomery form (R = 2^64), and the way back.  The twist and
// untwist (load_blocks, unload_blocks) also serve other kernels on arrays
// too short for their vectors, so the factor a kernel's pointwise product
// leaves is a parameter.
#ifndef ZPOLY64_FAST_PRODUCT_PORTABLE_H
#define ZPOLY64_FAST_PRODUCT_PORTABLE_H

#include "fast/crt.h"
#include "fast/ntt_portable.h"
#include "fast/root_table.h"
#include "fast/transform_kernel.h"

namespace zp {
namespace fast {

// a[0 .. L-1] <- A[0 .. dA] modulo q as t's blocks (residues < 4q): one
// block of M words, or for L = 3M the residues modulo x^M - w3^j, twisted
// into cyclic blocks.
static inline void load_blocks(const i64 *A, i64 dA, u64 *a, TransformLength t,
                               const NttPrime &P) {
  MontPrime m = P.m;
  const i64 M = t.M(), L = t.L();
  // mont_mul(x, R mod q) is x mod q, in [0, 2q), for any word x.
  auto load = [&](i64 j) -> u64 {
    return j <= dA ? mont_mul((u64)A[j], P.one, m) : 0;
  };
  if (!t.three) {
    for (i64 j = 0; j < L; j++) a[j] = load(j);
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
}

// out[0 .. n-1] <- the canonical residues of the product from the inverse
// transforms of t's blocks in a, where every word still carries L (the
// inverse) and the factor whose inverse is f: fR2 is f R^2 mod q.  out may
// be a itself.
static inline void unload_blocks(u64 *a, i64 n, TransformLength t,
                                 const NttPrime &P, u64 fR2, u64 *out) {
  MontPrime m = P.m;
  const i64 M = t.M();
  const u64 q = m.q, q2 = 2 * q;
  u64 scale = mont_mul(fR2, inv_pow2(P, t.e), m);  // f R / M
  if (!t.three) {
    for (i64 i = 0; i < n; i++) out[i] = csub(mont_mul(a[i], scale, m), q);
    return;
  }
  scale = mont_mul(scale, P.inv3, m);  // f R / (3M)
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

static inline void portable_build_roots(u64 *T, i64 M, const NttPrime &P,
                                        bool inverse) {
  if (M / 2 <= 0) T[0] = 0;
  build_roots(T, M / 2, P, inverse ? P.iroot : P.root);
}

static inline void portable_invert_roots(u64 *T, i64 M, const NttPrime &P) {
  portable_build_roots(T, M, P, true);
}

static inline void portable_load_forward(const i64 *A, i64 dA, u64 *a,
                                         TransformLength t, const NttPrime &P,
                                         const u64 *T) {
  load_blocks(A, dA, a, t, P);
  for (int j = 0; j < (t.three ? 3 : 1); j++)
    portable_forward(a + j * t.M(), t.M(), T, P.m);
}

static inline void portable_inverse_store(u64 *a, const u64 *b, i64 n,
                                          TransformLength t, const NttPrime &P,
                                          const u64 *Ti, u64 *out) {
  // The pointwise products carry 1 / R; unload_blocks takes f = R.
  if (b)
    portable_pointwise_mul(a, b, t.L(), P.m);
  else
    portable_pointwise_sqr(a, t.L(), P.m);
  for (int j = 0; j < (t.three ? 3 : 1); j++)
    portable_inverse(a + j * t.M(), t.M(), Ti, P.m);
  unload_blocks(a, n, t, P, P.r3, out);
}

static inline void portable_crt(const u64 *const y[], int r, i64 n, u64 p,
                                i64 *C) {
  if (r == 3)
    crt_join<3>(y, n, p, C);
  else
    crt_join<4>(y, n, p, C);
}

static inline void portable_forward_p(u64 *a, i64 M, const u64 *T,
                                      const NttPrime &P) {
  portable_forward(a, M, T, P.m);
}

static inline void portable_inverse_p(u64 *a, i64 M, const u64 *Ti,
                                      const NttPrime &P) {
  portable_inverse(a, M, Ti, P.m);
}

constexpr TransformKernel kPortableKernel = {"portable",
                                             transform_length,
                                             portable_build_roots,
                                             portable_invert_roots,
                                             no_fixed_roots,
                                             portable_load_forward,
                                             portable_inverse_store,
                                             portable_crt,
                                             portable_forward_p,
                                             portable_inverse_p};

}  // namespace fast
}  // namespace zp

#endif
