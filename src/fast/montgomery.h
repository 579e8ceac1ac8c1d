// Arithmetic modulo a transform prime q < 2^50 in Montgomery form, R = 2^64.
//
// mont_mul(x, w) = x * w / R mod q, in [0, 2q), for any word x and any
// w < 2q: then x * w < 2^64 * q, so both high words below are < q and their
// difference lies in (-q, q).  A twiddle stored as w * R mod q is thus
// applied exactly; a product of two plain residues carries a factor 1 / R
// that the caller folds into one scaling constant.  The wide headroom
// (2^64 / q > 2^14) is what lets the transforms delay their reductions.
#ifndef ZPOLY64_FAST_MONTGOMERY_H
#define ZPOLY64_FAST_MONTGOMERY_H

#include "internal/assert.h"
#include "internal/word.h"

namespace zp {
namespace fast {

struct MontPrime {
  u64 q;     // odd, 2^49 < q < 2^50
  u64 qinv;  // q^-1 mod 2^64
};

static inline u64 mont_mul(u64 x, u64 w, MontPrime m) {
  u64 th, tl;
  mul_wide(x, w, &th, &tl);
  ZP_ASSERT(th < m.q);  // x w < 2^64 q
  u64 k = tl * m.qinv;  // t - k q is divisible by 2^64
  u64 kh, kl;
  mul_wide(k, m.q, &kh, &kl);
  (void)kl;
  return th + m.q - kh;  // th < q and kh < q: in (0, 2q)
}

// x - c when x >= c, written as a select.
static inline u64 csub(u64 x, u64 c) { return x >= c ? x - c : x; }

// ---- compile-time helpers for the constant tables ---------------------------

constexpr u64 const_mulmod(u64 a, u64 b, u64 q) {
  return (u64)((u128)a * b % q);
}

constexpr u64 const_powmod(u64 b, u64 e, u64 q) {
  u64 r = 1 % q;
  for (; e; e >>= 1, b = const_mulmod(b, b, q))
    if (e & 1) r = const_mulmod(r, b, q);
  return r;
}

// q^-1 mod 2^64 by Newton's iteration: each step doubles the correct bits
// (q * q = 1 mod 8 for odd q gives three to start with).
constexpr u64 const_inv_word(u64 q) {
  u64 x = q;
  for (int i = 0; i < 5; i++) x *= 2 - q * x;
  return x;
}

// a * R mod q: the Montgomery form of a.
constexpr u64 const_to_mont(u64 a, u64 q) {
  return (u64)(((u128)(a % q) << 64) % q);
}

}  // namespace fast
}  // namespace zp

#endif
