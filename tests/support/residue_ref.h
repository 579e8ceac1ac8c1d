// Plain reference arithmetic on residues modulo p < 2^63, shared by the
// tests and the fuzz targets and written for obviousness: every product
// reduced at once with unsigned __int128 %, an inverse by Fermat's little
// theorem, a prime test by Miller-Rabin with bases that decide every word.
// Inputs are residues in [0, p) unless a routine says otherwise.
#ifndef ZP_TEST_RESIDUE_REF_H
#define ZP_TEST_RESIDUE_REF_H

#include <stdint.h>

namespace zptest {

typedef unsigned __int128 u128;

inline int64_t ref_mulmod(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((u128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}
inline int64_t ref_add(int64_t a, int64_t b, int64_t p) {
  return (int64_t)(((u128)a + (u128)b) % (uint64_t)p);
}
inline int64_t ref_sub(int64_t a, int64_t b, int64_t p) {
  return a >= b ? a - b : (int64_t)((uint64_t)a + (uint64_t)p - (uint64_t)b);
}
inline int64_t ref_powmod(int64_t a, uint64_t e, int64_t p) {
  int64_t r = 1 % p;
  for (; e; e >>= 1) {
    if (e & 1) r = ref_mulmod(r, a, p);
    a = ref_mulmod(a, a, p);
  }
  return r;
}
// p prime, a nonzero.
inline int64_t ref_inv(int64_t a, int64_t p) { return ref_powmod(a, p - 2, p); }

// a^e for any signed e (a != 0 when e < 0), p prime.
inline int64_t ref_pow_signed(int64_t a, int64_t e, int64_t p) {
  if (e >= 0) return ref_powmod(a, (uint64_t)e, p);
  return ref_powmod(ref_inv(a, p), (uint64_t)(-e), p);
}

// Miller-Rabin with the seven bases of Jim Sinclair, which leave no strong
// pseudoprime below 2^64; trial division by the small primes first.
inline bool ref_is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t q : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37})
    if (n % q == 0) return n == q;
  uint64_t d = n - 1;
  int r = 0;
  while ((d & 1) == 0) d >>= 1, r++;
  auto mul = [n](uint64_t x, uint64_t y) {
    return (uint64_t)((u128)x * y % n);
  };
  for (uint64_t a : {2, 325, 9375, 28178, 450775, 9780504, 1795265022}) {
    uint64_t b = a % n, x = 1;
    if (b == 0) continue;
    for (uint64_t e = d; e; e >>= 1, b = mul(b, b))
      if (e & 1) x = mul(x, b);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (int i = 1; i < r && composite; i++) {
      x = mul(x, x);
      if (x == n - 1) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

}  // namespace zptest

#endif
