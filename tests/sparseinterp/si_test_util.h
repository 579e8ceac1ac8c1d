// Helpers shared by the sparseinterp tests: random sparse polynomials and a
// quiet interpolation.
#ifndef SI_TEST_UTIL_H
#define SI_TEST_UTIL_H

#include <set>

#include "pipeline.h"
#include "poly.h"
#include "rng.h"

namespace sitest {

// 63-bit prime with smooth p - 1 = 2^51 * 5 * 19 * 43, primitive root 3.
constexpr int64_t kP63Smooth = INT64_C(9198602238904238081);

// t terms in n variables with exponents below D and nonzero coefficients of
// up to `bits` bits (negative half the time).
inline si::Poly random_poly(zptest::Rng &rng, int n, uint32_t D, int t,
                            int bits) {
  si::Poly f;
  for (int j = 0; j < n; j++) f.names.push_back("x" + std::to_string(j + 1));
  std::set<std::vector<si::Exponent>> seen;
  while ((int)f.terms.size() < t) {
    si::Term term;
    for (int j = 0; j < n; j++) term.e.push_back((si::Exponent)rng.below(D));
    if (!seen.insert(term.e).second) continue;
    mpz_set_ui(term.c.get(), 0);
    for (int b = 0; b < bits; b += 32) {
      mpz_mul_2exp(term.c.get(), term.c.get(), 32);
      mpz_add_ui(term.c.get(), term.c.get(), (unsigned long)(rng.next() >> 32));
    }
    mpz_fdiv_r_2exp(term.c.get(), term.c.get(), (mp_bitcnt_t)bits);
    if (term.c.is_zero()) mpz_set_ui(term.c.get(), 1);
    if (rng.next() & 1) mpz_neg(term.c.get(), term.c.get());
    f.terms.push_back(std::move(term));
  }
  f.normalize();
  return f;
}

inline si::Options quiet_options(int64_t p = si::kDefaultPrime) {
  si::Options o;
  o.primes = {p};
  o.progress_fd = -1;
  return o;
}

inline bool same_poly(const si::Poly &a, const si::Poly &b) {
  if (a.terms.size() != b.terms.size()) return false;
  for (size_t k = 0; k < a.terms.size(); k++)
    if (a.terms[k].e != b.terms[k].e || a.terms[k].c != b.terms[k].c)
      return false;
  return true;
}

}  // namespace sitest

#endif
