// The Chinese remainder step: residues modulo the first r transform primes
// (r = 3 or 4) joined into the exact coefficient and reduced modulo p.
//
// Garner's mixed radix form x = v0 + q0 (v1 + q1 (v2 + q2 v3)) with
// 0 <= vj < qj is exactly the coefficient when it is below q0 ... q_{r-1};
// its residue modulo p then follows by Horner's rule with one pre-inverted
// reduction per digit.
#ifndef ZPOLY64_FAST_CRT_H
#define ZPOLY64_FAST_CRT_H

#include "fast/montgomery.h"
#include "fast/ntt_primes.h"
#include "internal/assert.h"
#include "internal/word.h"

namespace zp {
namespace fast {

struct CrtConstants {
  u64 inv_prefix[kMaxPrimes];        // (q0 ... q_{j-1})^-1 R mod qj, j >= 1
  u64 qmod[kMaxPrimes][kMaxPrimes];  // qi R mod qj, i < j
};

constexpr CrtConstants make_crt_constants() {
  CrtConstants c{};
  for (int j = 1; j < kMaxPrimes; j++) {
    u64 qj = kNttPrimes[j].m.q, prefix = 1;
    for (int i = 0; i < j; i++) {
      u64 qi = kNttPrimes[i].m.q;
      prefix = const_mulmod(prefix, qi % qj, qj);
      c.qmod[i][j] = const_to_mont(qi, qj);
    }
    c.inv_prefix[j] = const_to_mont(const_powmod(prefix, qj - 2, qj), qj);
  }
  return c;
}

constexpr CrtConstants kCrt = make_crt_constants();

// Reduction modulo p of V < p 2^64 (p >= 2): with the divisor shifted to dn
// = p 2^s (top bit set), V 2^s has its high word below dn.
struct ModP {
  u64 p, dn, inv;
  unsigned s;
};

static inline ModP modp_init(u64 p) {
  ModP r;
  r.p = p;
  r.s = clz64(p);
  r.dn = p << r.s;
  u64 rem;
  r.inv = div_2by1(~r.dn, ~(u64)0, r.dn, &rem);  // floor((2^128-1)/dn) - 2^64
  return r;
}

static inline u64 modp_reduce(u128 V, const ModP &P) {
  ZP_ASSERT((u64)(V >> 64) < P.p);  // V < p 2^64
  u128 W = V << P.s;
  return rem_2by1_preinv((u64)(W >> 64), (u64)W, P.dn, P.inv) >> P.s;
}

// C[i] for i < n from y[j][i], the canonical residues modulo prime j.
template <int r>
static inline void crt_join(const u64 *const y[], i64 n, u64 p, i64 *C) {
  const ModP P = modp_init(p);
  u64 qp[r];
  for (int j = 0; j < r; j++) qp[j] = mod_2by1(0, kNttPrimes[j].m.q, p);
  for (i64 i = 0; i < n; i++) {
    u64 v[r];
    v[0] = y[0][i];
    for (int j = 1; j < r; j++) {
      MontPrime m = kNttPrimes[j].m;
      // H = v0 + q0 (v1 + ...) mod qj by Horner: each step is a product
      // < 2qj plus a digit < 2^50 < 2qj, so H < 4qj.
      u64 H = v[j - 1];
      for (int i2 = j - 2; i2 >= 0; i2--)
        H = mont_mul(H, kCrt.qmod[i2][j], m) + v[i2];
      ZP_ASSERT(H < 4 * m.q && y[j][i] < m.q);
      v[j] = csub(mont_mul(y[j][i] + 4 * m.q - H, kCrt.inv_prefix[j], m), m.q);
    }
    // t < p, qp < p and a digit < 2^50 give t qp + v < p^2 + 2^50 < p 2^64.
    u64 t = modp_reduce(v[r - 1], P);
    for (int j = r - 2; j >= 0; j--) t = modp_reduce((u128)t * qp[j] + v[j], P);
    C[i] = (i64)t;
  }
}

// The coefficient modulo p from its Garner digits, for the vector kernels,
// which form the digits lane by lane and finish each coefficient here.  The
// coefficient is the sum of the digits vj times Qj = q0 ... q_{j-1} mod p,
// below p 2^52.  For odd p, Montgomery's reduction of the sum with the Qj
// taken times 2^64 costs two products; even p take the division.
struct GarnerModP {
  ModP P;
  u64 Q[kMaxPrimes];
  u64 pinv;  // p^-1 mod 2^64, odd p only
  bool odd;
};

static inline GarnerModP garner_modp_init(u64 p) {
  GarnerModP g;
  g.odd = (p & 1) != 0;
  g.P = modp_init(p);
  u64 prefix = 1 % p;
  for (int j = 0; j < kMaxPrimes; j++) {
    g.Q[j] = g.odd ? (u64)(((u128)prefix << 64) % p) : prefix;
    prefix = (u64)((u128)prefix * (kNttPrimes[j].m.q % p) % p);
  }
  g.pinv = g.odd ? const_inv_word(p) : 0;
  return g;
}

// Digits v0 .. v_{r-1}, each vj < qj (v3 unused for r = 3).
template <int r>
static inline u64 garner_modp(const GarnerModP &g, u64 v0, u64 v1, u64 v2,
                              u64 v3) {
  u128 S = (u128)v1 * g.Q[1] + (u128)v2 * g.Q[2];
  if (r == 4) S += (u128)v3 * g.Q[3];
  if (!g.odd) return modp_reduce(S + v0, g.P);
  S += (u128)v0 * g.Q[0];
  // S - k p with k = S p^-1 mod 2^64 has a zero low word: the result is
  // the difference of the high words, in (-p, p), corrected by a mask (its
  // sign is random, a branch would be mispredicted half the time).
  u64 k = (u64)S * g.pinv;
  u64 kp = (u64)(((u128)k * g.P.p) >> 64), hi = (u64)(S >> 64);
  return hi - kp + (g.P.p & (u64) - (i64)(hi < kp));
}

}  // namespace fast
}  // namespace zp

#endif
