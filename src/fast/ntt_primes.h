// The four transform primes and their constant root tables.
//
// Each prime is c * 2^k + 1 with 2^49 < q < 2^50, k >= 41 and 3 | c, so
// that q - 1 is divisible by 3 * 2^41: transforms of length 2^e and 3 * 2^e
// exist for every e <= 41, far beyond any product of int degrees.  Keeping
// all four above 2^49 lets one conditional subtraction of 2q bring any
// residue of another prime (< 2^50) below 2q.  Three primes carry the
// product of length m at p when m (p - 1)^2 < q0 q1 q2 (about 2^149.5, so
// m below about 2^23.5 at p near 2^63); the fourth (q0 q1 q2 q3 is about
// 2^199) covers every longer product.
//
// The tables hold, in Montgomery form, the roots w_{2^j} and w_{3 * 2^j}
// (j <= 41) and their inverses, all powers of one generator so that
// w_{3 * 2^e}^(2^e) is the cube root w_3 = w_{3 * 2^0} the radix-3 step uses.
#ifndef ZPOLY64_FAST_NTT_PRIMES_H
#define ZPOLY64_FAST_NTT_PRIMES_H

#include "fast/montgomery.h"

namespace zp {
namespace fast {

constexpr int kMaxLog2 = 41;  // largest e with 3 * 2^e | q - 1 for all four
constexpr int kMaxPrimes = 4;

struct NttPrime {
  MontPrime m;
  u64 odd_part;              // (q - 1) / 2^41
  u64 one;                   // R mod q
  u64 r3;                    // R^3 mod q: mont_mul(r3, x) = x R^2
  u64 inv3;                  // 3^-1 R mod q
  u64 root[kMaxLog2 + 1];    // w_{2^j} R mod q
  u64 iroot[kMaxLog2 + 1];   // w_{2^j}^-1 R mod q
  u64 root3[kMaxLog2 + 1];   // w_{3 * 2^j} R mod q
  u64 iroot3[kMaxLog2 + 1];  // w_{3 * 2^j}^-1 R mod q
};

constexpr NttPrime make_ntt_prime(u64 q, u64 generator) {
  NttPrime t{};
  t.m = MontPrime{q, const_inv_word(q)};
  t.odd_part = (q - 1) >> kMaxLog2;
  t.one = const_to_mont(1, q);
  t.r3 = const_mulmod(const_mulmod(t.one, t.one, q), t.one, q);
  t.inv3 = const_to_mont(const_powmod(3, q - 2, q), q);
  for (int j = 0; j <= kMaxLog2; j++) {
    u64 w = const_powmod(generator, (q - 1) >> j, q);
    u64 w3 = const_powmod(generator, ((q - 1) / 3) >> j, q);
    t.root[j] = const_to_mont(w, q);
    t.iroot[j] = const_to_mont(const_powmod(w, q - 2, q), q);
    t.root3[j] = const_to_mont(w3, q);
    t.iroot3[j] = const_to_mont(const_powmod(w3, q - 2, q), q);
  }
  return t;
}

// Generators found by checking g^((q - 1) / f) != 1 for every prime f of
// q - 1 (the factorizations are in the comments).
constexpr NttPrime kNttPrimes[kMaxPrimes] = {
    make_ntt_prime(1108307720798209ull, 11),  // 63 * 2^44 + 1; 2, 3, 7
    make_ntt_prime(1022545813831681ull, 11),  // 465 * 2^41 + 1; 2, 3, 5, 31
    make_ntt_prime(910395627798529ull, 7),    // 207 * 2^42 + 1; 2, 3, 23
    make_ntt_prime(864216139431937ull, 5),    // 393 * 2^41 + 1; 2, 3, 131
};

// 2^-e mod q, plain, for e <= 41: 2^e (q - c 2^(41 - e)) = 2^e q - (q - 1).
static inline u64 inv_pow2(const NttPrime &P, int e) {
  return P.m.q - (P.odd_part << (kMaxLog2 - e));
}

// Plain canonical residue of a root stored as w R mod q (R = 2^64).
static inline u64 plain_root(u64 wR, MontPrime m) {
  return csub(mont_mul(wR, 1, m), m.q);
}

}  // namespace fast
}  // namespace zp

#endif
