// The three-block shape (L = 3M, transform_length.h) on the IFMA kernel,
// for cyclic products of 3 2^e words: the radix-3 step of load_blocks
// (product_portable.h) eight coefficients at a time, with the twiddles z^i
// kept in Montgomery form (R = 2^52) and stepped by one product per
// vector, and its inverse with the scaling folded into one Shoup product
// per output.
#ifndef ZPOLY64_FAST_RADIX3_IFMA_H
#define ZPOLY64_FAST_RADIX3_IFMA_H

#include "fast/ntt_ifma.h"
#include "fast/product_portable.h"
#include "fast/truncated_ifma.h"

namespace zp {
namespace fast {

// x 2^52 mod q: the Montgomery form of x for R = 2^52.
static inline u64 to_mont52(u64 x, u64 q) {
  return (u64)(((u128)(x % q) << 52) % q);
}

// Lanes z^l R52 mod q and the step z^8 R52 (canonical), for the twiddles
// z^i of a twist.
struct TwiddleRun {
  V8 zl;
  V8 step;
};

ZP_TARGET_IFMA static inline TwiddleRun twiddle_run(u64 z, u64 q) {
  u64 l[8], zi = 1;
  for (int i = 0; i < 8; i++, zi = const_mulmod(zi, z, q))
    l[i] = to_mont52(zi, q);
  return TwiddleRun{load_v8(l), _mm512_set1_epi64((long long)to_mont52(zi, q))};
}

// a[0 .. 3M-1] <- the transforms of A modulo x^M - w3^j, twisted by
// x = z^j y (z = w_{3M}, z^M = w3) into cyclic blocks; M >= 8.  With
// w3^2 = -1 - w3 one product gives both non-trivial residues.
ZP_TARGET_IFMA static inline void radix3_load_forward(const i64 *A, i64 dA,
                                                      u64 *a, TransformLength t,
                                                      const NttPrime &P,
                                                      const u64 *T) {
  const i64 M = t.M();
  const u64 q = P.m.q;
  const PrimeV8 m = prime_v8(P.m);
  const ShoupV8 c52 = shoup_constant_v8(((u64)1 << 52) % q, q);
  const ShoupV8 w3 = shoup_constant_v8(plain_root(P.root3[0], P.m), q);
  const u64 z = plain_root(P.root3[t.e], P.m);
  TwiddleRun z1 = twiddle_run(z, q), z2 = twiddle_run(const_mulmod(z, z, q), q);
  for (i64 i = 0; i < M; i += 8) {
    V8 x0 = csub_v8(reduce_coeffs(load_coeffs(A, dA, i), c52, m), m.q2);
    V8 x1 = csub_v8(reduce_coeffs(load_coeffs(A, dA, i + M), c52, m), m.q2);
    V8 x2 = csub_v8(reduce_coeffs(load_coeffs(A, dA, i + 2 * M), c52, m), m.q2);
    V8 w = shoup_v8(sub_add_v8(x1, x2, m.q2), w3, m);  // < 2q
    // Sums below 6q come back below 4q; a twiddle below 2q times a word
    // below 4q leaves the Montgomery product below 3q.
    store_v8(a + i, csub_v8(add_v8(add_v8(x0, x1), x2), m.q4));
    V8 s1 = csub_v8(add_v8(sub_add_v8(x0, x2, m.q2), w), m.q4);
    V8 s2 = csub_v8(sub_add_v8(sub_add_v8(x0, x1, m.q4), w, m.q2), m.q4);
    store_v8(a + M + i, mont52_v8(s1, z1.zl, m));
    store_v8(a + 2 * M + i, mont52_v8(s2, z2.zl, m));
    z1.zl = mont52_v8(z1.zl, z1.step, m);  // stays below 2q
    z2.zl = mont52_v8(z2.zl, z2.step, m);
  }
  const RootTable R = ifma_table(T, M);
  const IfmaOps o = ifma_ops(P);
  for (int j = 0; j < 3; j++) fwd_depth_first_v8(a + j * M, M, 0, R, o);
}

// out[0 .. n-1] <- the canonical residues of the product of the three-block
// transforms in a and b (b = a for a square); M >= 8.
ZP_TARGET_IFMA static inline void radix3_inverse_store(u64 *a, const u64 *b,
                                                       i64 n, TransformLength t,
                                                       const NttPrime &P,
                                                       const u64 *Ti,
                                                       u64 *out) {
  const i64 M = t.M();
  const u64 q = P.m.q;
  const PrimeV8 m = prime_v8(P.m);
  const RootTable R = ifma_table(Ti, M);
  const IfmaOps o = ifma_ops(P);
  for (int j = 0; j < 3; j++)
    inv_depth_first_v8(a + j * M, b + j * M, M, 0, R, o, P);
  // The pointwise products left 2^-52, the inverse 3M: scale by 2^52 / 3M.
  const u64 s =
      const_mulmod(const_mulmod(((u64)1 << 52) % q, inv_pow2(P, t.e), q),
                   plain_root(P.inv3, P.m), q);
  const ShoupV8 scale = shoup_constant_v8(s, q);
  const ShoupV8 w3i = shoup_constant_v8(plain_root(P.iroot3[0], P.m), q);
  const u64 zi = plain_root(P.iroot3[t.e], P.m);
  TwiddleRun z1 = twiddle_run(zi, q),
             z2 = twiddle_run(const_mulmod(zi, zi, q), q);
  const i64 top = n < M ? n : M;
  for (i64 i = 0; i < top; i += 8) {
    V8 u0 = csub_v8(load_v8(a + i), m.q2);  // each < 2q
    V8 u1 = csub_v8(mont52_v8(load_v8(a + M + i), z1.zl, m), m.q2);
    V8 u2 = csub_v8(mont52_v8(load_v8(a + 2 * M + i), z2.zl, m), m.q2);
    V8 w = shoup_v8(sub_add_v8(u1, u2, m.q2), w3i, m);  // < 2q
    // Each sum or difference is below 6q and comes back below 4q.
    V8 o0 = csub_v8(add_v8(add_v8(u0, u1), u2), m.q4);
    V8 o1 = csub_v8(add_v8(sub_add_v8(u0, u2, m.q2), w), m.q4);
    V8 o2 = csub_v8(sub_add_v8(sub_add_v8(u0, u1, m.q4), w, m.q2), m.q4);
    const ScaledStore s0 = {scale, true, out, n};
    scaled_store(s0, i, o0, m);
    scaled_store(s0, M + i, o1, m);
    scaled_store(s0, 2 * M + i, o2, m);
    z1.zl = mont52_v8(z1.zl, z1.step, m);
    z2.zl = mont52_v8(z2.zl, z2.step, m);
  }
}

}  // namespace fast
}  // namespace zp

#endif
