// Plain reference arithmetic for dense polynomials modulo p, shared by the
// tests and the fuzz targets and written for obviousness: residues from
// residue_ref.h, schoolbook products, long division and Euclid.  The
// routines named ref_pol* keep every coefficient they produce (so they can be
// compared word for word with an array of stated size); the others trim, and
// there the zero polynomial is empty.  Below them, the random inputs of the
// unit tests.
#ifndef ZP_TEST_POLYREF_H
#define ZP_TEST_POLYREF_H

#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "residue_ref.h"
#include "rng.h"

namespace zptest {

typedef std::vector<int64_t> Poly;

inline int deg(const Poly &a) { return (int)a.size() - 1; }

// The largest index with a nonzero coefficient, or -1: the degree of an
// untrimmed vector.
inline int ref_degree(const Poly &a) {
  int d = deg(a);
  while (d >= 0 && a[(size_t)d] == 0) d--;
  return d;
}

inline Poly trimmed(Poly a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  return a;
}

// Equal as polynomials: trailing zeros do not count.
inline bool same_poly(const Poly &a, const Poly &b) {
  return trimmed(a) == trimmed(b);
}

// All a.size() + b.size() - 1 coefficients of the product (none when either
// is empty).
inline Poly ref_polmul(const Poly &a, const Poly &b, int64_t p) {
  if (a.empty() || b.empty()) return Poly();
  Poly c(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < b.size(); j++)
      c[i + j] = ref_add(c[i + j], ref_mulmod(a[i], b[j], p), p);
  return c;
}
inline Poly ref_mul(const Poly &a, const Poly &b, int64_t p) {
  return trimmed(ref_polmul(a, b, p));
}

// Sum and difference over max(a.size(), b.size()) coefficients.
inline Poly ref_poladd(const Poly &a, const Poly &b, int64_t p) {
  Poly c(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < c.size(); i++)
    c[i] = ref_add(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0, p);
  return c;
}
inline Poly ref_polsub(const Poly &a, const Poly &b, int64_t p) {
  Poly c(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < c.size(); i++)
    c[i] = ref_sub(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0, p);
  return c;
}
inline Poly ref_addp(const Poly &a, const Poly &b, int64_t p) {
  return trimmed(ref_poladd(a, b, p));
}

// a mod b (b nonzero, trailing zeros allowed), by schoolbook long division:
// each step clears the top coefficient a[i] with a multiple of b.
inline Poly ref_rem(Poly a, const Poly &b0, int64_t p) {
  const Poly b = trimmed(b0);
  const size_t db = b.size() - 1;
  const int64_t u = ref_inv(b.back(), p);
  for (size_t i = a.size(); i-- > db;) {
    int64_t q = ref_mulmod(a[i], u, p);
    for (size_t j = 0; j <= db; j++)
      a[i - db + j] = ref_sub(a[i - db + j], ref_mulmod(q, b[j], p), p);
  }
  if (a.size() > db) a.resize(db);
  return trimmed(std::move(a));
}

inline Poly ref_monic(Poly a, int64_t p) {
  a = trimmed(a);
  if (a.empty()) return a;
  int64_t u = ref_inv(a.back(), p);
  for (auto &c : a) c = ref_mulmod(c, u, p);
  return a;
}

// Monic gcd by Euclid's algorithm (empty when both are zero).
inline Poly ref_gcd(Poly a, Poly b, int64_t p) {
  a = trimmed(a);
  b = trimmed(b);
  while (!b.empty()) {
    Poly r = ref_rem(a, b, p);
    a = b;
    b = r;
  }
  return ref_monic(a, p);
}

// Horner's rule, coefficients low first; any x >= 0, reduced here.
inline int64_t ref_eval(const Poly &f, int64_t x, int64_t p) {
  const int64_t xr = x % p;
  int64_t r = 0;
  for (size_t i = f.size(); i-- > 0;)
    r = ref_add(ref_mulmod(r, xr, p), f[i], p);
  return r;
}

// prod (x - v) over the list, by one factor at a time.
inline Poly ref_from_roots(const std::vector<int64_t> &v, int64_t p) {
  Poly f{1};
  for (int64_t r : v) f = ref_polmul(f, Poly{(p - r) % p, 1}, p);
  return f;
}

// S[k] = sum_j X[j] V[j]^(k0 + k) for k < len (no zero node when k0 + k < 0).
inline std::vector<int64_t> power_sums(const std::vector<int64_t> &V,
                                       const std::vector<int64_t> &X, int k0,
                                       int len, int64_t p) {
  std::vector<int64_t> S((size_t)len, 0);
  for (size_t j = 0; j < V.size(); j++) {
    int64_t w = ref_mulmod(X[j], ref_pow_signed(V[j], k0, p), p);
    if (V[j] == 0 && k0 > 0) w = 0;
    for (int k = 0; k < len; k++) {
      if (V[j] == 0 && k0 + k > 0) break;
      S[(size_t)k] = ref_add(S[(size_t)k], w, p);
      w = ref_mulmod(w, V[j], p);
    }
  }
  return S;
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

// For death tests: the library's failure line goes to standard output, which
// the child sends to stderr so that the matcher sees it.
inline void stdout_to_stderr() {
  fflush(stdout);
  dup2(2, 1);
}

}  // namespace zptest

#endif
