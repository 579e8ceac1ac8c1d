// Plain reference arithmetic for dense polynomials modulo p, written for
// obviousness: every product reduced at once with unsigned __int128 %, an
// inverse by Fermat's little theorem, schoolbook long division.  Vectors
// hold exactly deg + 1 coefficients; the zero polynomial is empty.
#ifndef ZP_TEST_POLYREF_H
#define ZP_TEST_POLYREF_H

#include <stdint.h>

#include <vector>

#include "rng.h"

namespace zptest {

typedef std::vector<int64_t> Poly;
typedef unsigned __int128 u128;

inline int64_t ref_mulmod(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((u128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}
inline int64_t ref_add(int64_t a, int64_t b, int64_t p) {
  return (int64_t)(((u128)a + (u128)b) % (uint64_t)p);
}
inline int64_t ref_sub(int64_t a, int64_t b, int64_t p) {
  return ref_add(a, p - b, p);
}
inline int64_t ref_powmod(int64_t a, uint64_t e, int64_t p) {
  int64_t r = 1 % p;
  for (; e; e >>= 1) {
    if (e & 1) r = ref_mulmod(r, a, p);
    a = ref_mulmod(a, a, p);
  }
  return r;
}
inline int64_t ref_inv(int64_t a, int64_t p) { return ref_powmod(a, p - 2, p); }

inline int deg(const Poly &a) { return (int)a.size() - 1; }

inline Poly trimmed(Poly a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  return a;
}

inline Poly ref_mul(const Poly &a, const Poly &b, int64_t p) {
  if (a.empty() || b.empty()) return Poly();
  Poly c(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < b.size(); j++)
      c[i + j] = ref_add(c[i + j], ref_mulmod(a[i], b[j], p), p);
  return trimmed(c);
}

inline Poly ref_addp(const Poly &a, const Poly &b, int64_t p) {
  Poly c(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < c.size(); i++)
    c[i] = ref_add(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0, p);
  return trimmed(c);
}

// a mod b (b nonzero), by schoolbook long division.
inline Poly ref_rem(Poly a, const Poly &b, int64_t p) {
  int64_t u = ref_inv(b.back(), p);
  a = trimmed(a);
  while (a.size() >= b.size()) {
    int64_t q = ref_mulmod(a.back(), u, p);
    size_t s = a.size() - b.size();
    for (size_t j = 0; j < b.size(); j++)
      a[s + j] = ref_sub(a[s + j], ref_mulmod(q, b[j], p), p);
    a = trimmed(a);
  }
  return a;
}

inline Poly ref_monic(Poly a, int64_t p) {
  if (a.empty()) return a;
  int64_t u = ref_inv(a.back(), p);
  for (auto &c : a) c = ref_mulmod(c, u, p);
  return a;
}

// A random polynomial of exact degree d: one time in four with every
// coefficient p - 1 (the largest high words), otherwise edge-biased
// residues with a nonzero top.
inline Poly random_poly(Rng &rng, int d, int64_t p, bool all_max = false) {
  Poly a((size_t)(d + 1));
  for (auto &c : a) c = all_max ? p - 1 : rng.residue(p);
  if (d >= 0 && a[(size_t)d] == 0)
    a[(size_t)d] = 1 + (int64_t)rng.below((uint64_t)p - 1);
  return a;
}

inline Poly random_monic(Rng &rng, int d, int64_t p) {
  Poly a = random_poly(rng, d, p);
  a[(size_t)d] = 1;
  return a;
}

// The primes of the randomized comparisons: the smallest, a small odd one,
// a mid-size one and the 50- and 63-bit ones.
inline const std::vector<int64_t> &test_primes() {
  static const std::vector<int64_t> ps = {2, 3, 101, P50, P63};
  return ps;
}

}  // namespace zptest

#endif
