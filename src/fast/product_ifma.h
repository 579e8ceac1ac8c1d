// The IFMA kernel's steps of a transform product (see product_portable.h
// for the same steps word by word): the truncated shape of
// truncated_ifma.h, whose folds and join run eight coefficients at a time,
// coefficients reduced modulo q by Shoup products, the pointwise products
// of ntt_ifma.h (factor 2^-52) undone by the scaling, and Garner's digits
// with the final reduction modulo p eight at a time.  Products of at most
// 64 coefficients take one whole transform; the three-block shape of
// radix3_ifma.h serves cyclic products of 3 2^e words; below 8 words per
// block the portable loads serve this kernel's transforms.
#ifndef ZPOLY64_FAST_PRODUCT_IFMA_H
#define ZPOLY64_FAST_PRODUCT_IFMA_H

#include "fast/crt.h"
#include "fast/fixed_roots_ifma.h"
#include "fast/ntt_ifma.h"
#include "fast/product_portable.h"
#include "fast/radix3_ifma.h"
#include "fast/truncated_ifma.h"

namespace zp {
namespace fast {

ZP_TARGET_IFMA static inline void ifma_load_forward(const i64 *A, i64 dA,
                                                    u64 *a, TransformLength t,
                                                    const NttPrime &P,
                                                    const u64 *T) {
  if (t.M() < 8 && !t.m) {
    load_blocks(A, dA, a, t, P);
    for (int j = 0; j < (t.three ? 3 : 1); j++)
      ifma_forward(a + j * t.M(), t.M(), T, P);
    return;
  }
  if (t.three) return radix3_load_forward(A, dA, a, t, P, T);
  truncated_load_forward(A, dA, a, t, P, T);
}

// Stores the first `count` lanes of x at p (none when count <= 0).
ZP_TARGET_IFMA static inline void store_first(u64 *p, V8 x, i64 count) {
  if (count >= 8)
    store_v8(p, x);
  else if (count > 0)
    _mm512_mask_storeu_epi64((void *)p, (__mmask8)((1u << count) - 1), x);
}

ZP_TARGET_IFMA static inline void ifma_inverse_store(u64 *a, const u64 *b,
                                                     i64 n, TransformLength t,
                                                     const NttPrime &P,
                                                     const u64 *Ti, u64 *out) {
  if (!b) b = a;  // a square
  const u64 q = P.m.q, c52 = ((u64)1 << 52) % q;
  const PrimeV8 m = prime_v8(P.m);
  const RootTable R = ifma_table(Ti, t.M());
  const IfmaOps o = ifma_ops(P);
  if (t.m) {
    TransformBlock blk[kMaxBlocks];
    const int count = transform_blocks(t, blk);
    // Block 0 comes out scaled by 2^52 / S_0, below 2q; the join scales the
    // others.
    const ScaledStore s0 = {
        shoup_constant_v8(
            const_mulmod(c52, inv_pow2(P, ceil_log2(blk[0].size)), q), q),
        false, a, blk[0].size};
    inv_depth_first_scaled(a, b, blk[0].size, 0, R, o, P, s0);
    for (int i = 1; i < count; i++)
      inv_depth_first_v8(a + blk[i].offset, b + blk[i].offset, blk[i].size,
                         blk[i].index, R, o, P);
    truncated_join(a, t, P, Ti);
    for (i64 i = 0; i < n; i += 8)
      store_first(out + i, csub_v8(load_v8(a + i), m.q), n - i);
    return;
  }
  const i64 M = t.M();
  if (M < 8) {
    for (int j = 0; j < (t.three ? 3 : 1); j++)
      inv_depth_first_v8(a + j * M, b + j * M, M, 0, R, o, P);
    unload_blocks(a, n, t, P, mont_mul(c52, P.r3, P.m), out);  // 2^52 R^2
    return;
  }
  if (t.three) return radix3_inverse_store(a, b, n, t, P, Ti, out);
  // The pointwise products left 2^-52, the inverse M: scale by 2^52 / M.
  const ScaledStore s = {
      shoup_constant_v8(const_mulmod(c52, inv_pow2(P, t.e), q), q), true, out,
      n};
  inv_depth_first_scaled(a, b, M, 0, R, o, P, s);
}

// Garner's digits of crt.h: v1 = (y1 - v0) / q0 mod q1 and so on, each
// digit one Shoup product by a constant of the primes.
struct GarnerConstants {
  RootWord inv01;        // q0^-1 mod q1
  RootWord q0_2, inv2;   // q0 mod q2, (q0 q1)^-1 mod q2
  RootWord q0_3, q01_3;  // q0 mod q3, q0 q1 mod q3
  RootWord inv3;         // (q0 q1 q2)^-1 mod q3
};

constexpr RootWord const_root_word(u64 w, u64 q) {
  return RootWord{w, (u64)(((u128)w << 52) / q)};
}

constexpr GarnerConstants make_garner_constants() {
  const u64 q0 = kNttPrimes[0].m.q, q1 = kNttPrimes[1].m.q,
            q2 = kNttPrimes[2].m.q, q3 = kNttPrimes[3].m.q;
  GarnerConstants g{};
  g.inv01 = const_root_word(const_powmod(q0 % q1, q1 - 2, q1), q1);
  g.q0_2 = const_root_word(q0 % q2, q2);
  g.inv2 = const_root_word(
      const_powmod(const_mulmod(q0 % q2, q1 % q2, q2), q2 - 2, q2), q2);
  g.q0_3 = const_root_word(q0 % q3, q3);
  g.q01_3 = const_root_word(const_mulmod(q0 % q3, q1 % q3, q3), q3);
  g.inv3 = const_root_word(
      const_powmod(
          const_mulmod(const_mulmod(q0 % q3, q1 % q3, q3), q2 % q3, q3), q3 - 2,
          q3),
      q3);
  return g;
}

constexpr GarnerConstants kGarner = make_garner_constants();

ZP_TARGET_IFMA static inline ShoupV8 broadcast(RootWord r) {
  return ShoupV8{_mm512_set1_epi64((long long)r.w),
                 _mm512_set1_epi64((long long)r.wc)};
}

// Eight residues of y from i on, zero past n.
ZP_TARGET_IFMA static inline V8 load_residues(const u64 *y, i64 n, i64 i) {
  const i64 left = n - i;
  if (left >= 8) return load_v8(y + i);
  return _mm512_maskz_loadu_epi64((__mmask8)((1u << left) - 1),
                                  (const void *)(y + i));
}

// The digit (y - H) c mod q, canonical, for y < q and H < 2q.
ZP_TARGET_IFMA static inline V8 garner_digit(V8 y, V8 H, const ShoupV8 &c,
                                             const PrimeV8 &m) {
  return csub_v8(shoup_v8(sub_add_v8(y, H, m.q2), c, m), m.q);
}

// The last step for odd p, eight lanes at once: S = sum of dj Q'j with
// Q'j = Qj 2^52 mod p split as a + 2^52 b (a < 2^52, b < 2^11), formed as
// three 52-bit limbs by the multipliers, then one Montgomery step with the
// low limb: with m = -S / p mod 2^52, (S + m p) / 2^52 = S / 2^52 mod p.
// S < r 2^50 p <= 2^52 p, so the quotient is below 2p < 2^64 and one
// subtraction makes it canonical.
struct FinalModP {
  V8 a[kMaxPrimes], b[kMaxPrimes];
  V8 pa, pb;  // p = pa + 2^52 pb
  V8 pneg;    // -pa^-1 mod 2^52
  V8 p;
};

ZP_TARGET_IFMA static inline FinalModP final_mod_p(const u64 Q[], int r,
                                                   u64 p) {
  FinalModP f;
  for (int j = 0; j < r; j++) {
    u64 Qs = (u64)(((u128)Q[j] << 52) % p);
    f.a[j] = _mm512_set1_epi64((long long)(Qs & kMask52));
    f.b[j] = _mm512_set1_epi64((long long)(Qs >> 52));
  }
  f.pa = _mm512_set1_epi64((long long)(p & kMask52));
  f.pb = _mm512_set1_epi64((long long)(p >> 52));
  f.pneg = _mm512_set1_epi64((long long)((0 - const_inv_word(p)) & kMask52));
  f.p = _mm512_set1_epi64((long long)p);
  return f;
}

// For p > 2^52, Q'0 = 2^52 and d0 Q'0 is d0 in the second limb; for
// p < 2^52 every Q'j and p itself fit the first limb (wide = false), and
// the products by the second limbs vanish.
template <int r, bool wide>
ZP_TARGET_IFMA static inline V8 combine_mod_p(const V8 d[],
                                              const FinalModP &f) {
  const V8 zero = _mm512_setzero_si512(), mask = _mm512_set1_epi64(kMask52);
  V8 l0 = zero, l1 = zero, l2 = zero;  // S = l0 + 2^52 l1 + 2^104 l2
  if (wide) l1 = d[0];
  for (int j = wide ? 1 : 0; j < r; j++) {
    l0 = _mm512_madd52lo_epu64(l0, d[j], f.a[j]);
    l1 = _mm512_madd52hi_epu64(l1, d[j], f.a[j]);
    if (wide) {
      l1 = _mm512_madd52lo_epu64(l1, d[j], f.b[j]);
      l2 = _mm512_madd52hi_epu64(l2, d[j], f.b[j]);
    }
  }
  V8 s0 = _mm512_and_si512(l0, mask);
  l1 = add_v8(l1, shr52_v8(l0));
  V8 m = _mm512_madd52lo_epu64(zero, s0, f.pneg);
  // s0 + (m pa mod 2^52) is 0 when s0 is 0, else 2^52: its carry.
  __mmask8 carry = _mm512_test_epi64_mask(s0, s0);
  l1 = _mm512_mask_add_epi64(l1, carry, l1, _mm512_set1_epi64(1));
  l1 = _mm512_madd52hi_epu64(l1, m, f.pa);
  if (!wide) return csub_v8(l1, f.p);  // the quotient, below 2p
  l1 = _mm512_madd52lo_epu64(l1, m, f.pb);
  l2 = _mm512_madd52hi_epu64(l2, m, f.pb);
  V8 t = add_v8(l1, shl52_v8(l2));  // the quotient, below 2p < 2^64
  return csub_v8(t, f.p);
}

template <int r>
ZP_TARGET_IFMA static inline void ifma_crt_join(const u64 *const y[], i64 n,
                                                u64 p, i64 *C) {
  const PrimeV8 m1 = prime_v8(kNttPrimes[1].m), m2 = prime_v8(kNttPrimes[2].m),
                m3 = prime_v8(kNttPrimes[3].m);
  const ShoupV8 inv01 = broadcast(kGarner.inv01),
                q0_2 = broadcast(kGarner.q0_2), inv2 = broadcast(kGarner.inv2),
                q0_3 = broadcast(kGarner.q0_3),
                q01_3 = broadcast(kGarner.q01_3),
                inv3 = broadcast(kGarner.inv3);
  // x = v0 + q0 v1 + q0 q1 v2 (+ q0 q1 q2 v3) is the coefficient; modulo p
  // it is the sum of the digits times Qj = q0 ... q_{j-1} mod p.
  const bool odd = (p & 1) != 0;
  const ModP P = modp_init(p);
  u64 Q[4], prefix = 1 % p;
  for (int j = 0; j < 4; j++) {
    Q[j] = prefix;
    prefix = (u64)((u128)prefix * (kNttPrimes[j].m.q % p) % p);
  }
  const FinalModP F = odd ? final_mod_p(Q, r, p) : FinalModP{};
  const bool wide = p > ((u64)1 << 52);
  alignas(64) u64 v[r][8];
  for (i64 i = 0; i < n; i += 8) {
    V8 y0 = load_residues(y[0], n, i), y1 = load_residues(y[1], n, i);
    V8 y2 = load_residues(y[2], n, i);
    // y0 < q0 < 2 q1, and every prime is above 2^49.
    V8 d[4];
    d[0] = y0;
    d[1] = garner_digit(y1, y0, inv01, m1);
    V8 H2 = add_v8(csub_v8(y0, m2.q), shoup_v8(d[1], q0_2, m2));  // < 3 q2
    d[2] = garner_digit(y2, csub_v8(H2, m2.q2), inv2, m2);
    if (r == 4) {
      V8 y3 = load_residues(y[3], n, i);
      V8 H3 = add_v8(add_v8(csub_v8(y0, m3.q), shoup_v8(d[1], q0_3, m3)),
                     shoup_v8(d[2], q01_3, m3));  // < 5 q3
      d[3] = garner_digit(y3, csub_v8(csub_v8(H3, m3.q4), m3.q2), inv3, m3);
    }
    const i64 count = n - i < 8 ? n - i : 8;
    if (odd) {
      store_first(
          (u64 *)C + i,
          wide ? combine_mod_p<r, true>(d, F) : combine_mod_p<r, false>(d, F),
          count);
      continue;
    }
    for (int j = 0; j < r; j++) store_v8(v[j], d[j]);
    for (i64 l = 0; l < count; l++) {
      u128 S = v[0][l];
      for (int j = 1; j < r; j++) S += (u128)v[j][l] * Q[j];
      C[i + l] = (i64)modp_reduce(S, P);  // below p 2^52
    }
  }
}

ZP_TARGET_IFMA static inline void ifma_crt(const u64 *const y[], int r, i64 n,
                                           u64 p, i64 *C) {
  if (r == 3)
    ifma_crt_join<3>(y, n, p, C);
  else
    ifma_crt_join<4>(y, n, p, C);
}

constexpr TransformKernel kIfmaKernel = {
    "avx512ifma",     truncated_length,  ifma_build_roots,   ifma_invert_roots,
    ifma_fixed_roots, ifma_load_forward, ifma_inverse_store, ifma_crt,
    ifma_forward,     ifma_inverse};

}  // namespace fast
}  // namespace zp

#endif
