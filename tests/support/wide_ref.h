// Edge-biased operands for the 128/256-bit tests, and dividends built with
// the GMP reference of gmp_ref.h.  Words are least significant first, as in
// the library.
#ifndef ZP_TEST_WIDE_REF_H
#define ZP_TEST_WIDE_REF_H

#include <stdint.h>

#include <array>

#include "rng.h"

#ifdef ZP_HAVE_GMP
#include "gmp_ref.h"
#endif

namespace zptest {

typedef std::array<uint64_t, 2> W2;
typedef std::array<uint64_t, 4> W4;

// A 32-bit digit biased toward the values that steer long division: 0, 1,
// all-ones, top bit alone, top bit clear with everything below set.
inline uint32_t edge_digit(Rng &g) {
  static const uint32_t pick[6] = {0u,          1u,          0xFFFFFFFFu,
                                   0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu};
  uint64_t k = g.next();
  return (k & 1) ? pick[(k >> 1) % 6] : (uint32_t)(k >> 32);
}

// A word from Rng::word() (all-ones, powers of two, small values) or, one time
// in three, built from edge digits.
inline uint64_t edge_word(Rng &g) {
  if (g.below(3) == 0) return ((uint64_t)edge_digit(g) << 32) | edge_digit(g);
  return g.word();
}

// A divisor with exactly `digits` 32-bit digits (1 ... 4); its top digit has
// its top bit set half of the time (no normalising shift).
inline W2 divisor_with_digits(Rng &g, int digits) {
  uint32_t d[4] = {0, 0, 0, 0};
  for (int i = 0; i < digits; ++i) d[i] = edge_digit(g);
  uint32_t top = d[digits - 1];
  if (g.below(2) == 0)
    top |= 0x80000000u;
  else if (top == 0)
    top = 1 + (uint32_t)g.below(0xFFFFFFFFu);
  d[digits - 1] = top;
  return W2{((uint64_t)d[1] << 32) | d[0], ((uint64_t)d[3] << 32) | d[2]};
}

#ifdef ZP_HAVE_GMP
// A dividend whose quotient by d fits 128 bits: q*d + r with q biased toward
// 2^128 - 1 and 0 and r toward 0 and d - 1, or edge words with the upper
// half reduced below d.
inline W4 dividend_below(Rng &g, W2 d) {
  Z zd(d.data(), 2), za;
  if (g.below(2) == 0) {
    W2 q = {edge_word(g), edge_word(g)};
    if (g.below(4) == 0) q = {~0ull - g.below(3), ~0ull};
    W2 r = {edge_word(g), edge_word(g)};
    Z zq(q.data(), 2), zr(r.data(), 2);
    if (g.below(4) == 0) mpz_sub_ui(zr, zd, 1);
    mpz_mod(zr, zr, zd);
    mpz_mul(za, zq, zd);
    mpz_add(za, za, zr);
  } else {
    W4 a;
    for (auto &w : a) w = edge_word(g);
    Z zlo(a.data(), 2), zhi(a.data() + 2, 2);
    mpz_mod(zhi, zhi, zd);
    mpz_mul_2exp(za, zhi, 128);
    mpz_add(za, za, zlo);
  }
  return words<4>(za);
}

#endif

}  // namespace zptest

#endif
