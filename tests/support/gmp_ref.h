// GMP as the reference for multi-word values, shared by the tests and the
// fuzz targets: an mpz that clears itself, and conversions to and from words
// (least significant first, as in the library).
#ifndef ZP_TEST_GMP_REF_H
#define ZP_TEST_GMP_REF_H

#include <gmp.h>
#include <stdint.h>
#include <string.h>

#include <array>

namespace zptest {

// An mpz_t that clears itself.
struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  explicit Z(const uint64_t *w, int n) {
    mpz_init(v);
    mpz_import(v, (size_t)n, -1, sizeof(uint64_t), 0, 0, w);
  }
  ~Z() { mpz_clear(v); }
  Z(const Z &) = delete;
  Z &operator=(const Z &) = delete;
  operator mpz_ptr() { return v; }
};

// z <- the n words w.
inline void load_words(Z &z, const uint64_t *w, size_t n) {
  mpz_import(z.v, n, -1, sizeof(uint64_t), 0, 0, w);
}

// The n low words of z mod 2^(64n), z of any sign.
template <int N>
std::array<uint64_t, N> words(mpz_srcptr z) {
  Z t;
  mpz_fdiv_r_2exp(t, z, 64 * N);
  std::array<uint64_t, N> w{};
  size_t count = 0;
  mpz_export(w.data(), &count, -1, sizeof(uint64_t), 0, 0, t);
  return w;
}

// True when the n <= 4 words w hold exactly z, which is not negative.
inline bool holds_exactly(const uint64_t *w, size_t n, const Z &z) {
  uint64_t e[4] = {0, 0, 0, 0};
  if (n > 4 || mpz_sgn(z.v) < 0 || mpz_sizeinbase(z.v, 2) > 64 * n)
    return false;
  mpz_export(e, nullptr, -1, sizeof(uint64_t), 0, 0, z.v);
  return memcmp(e, w, n * sizeof(uint64_t)) == 0;
}

// True when the n <= 4 words w equal z modulo 2^(64n), z of any sign.
inline bool holds_mod(const uint64_t *w, size_t n, const Z &z) {
  Z t;
  mpz_fdiv_r_2exp(t.v, z.v, 64 * n);
  return holds_exactly(w, n, t);
}

}  // namespace zptest

#endif
