// GMP glue shared by the wide-integer and reciprocal targets: values are
// compared word for word against an mpz computed independently.
#ifndef ZP_FUZZ_GMP_H
#define ZP_FUZZ_GMP_H

#include <gmp.h>
#include <string.h>

#include "fuzz_common.h"

namespace zpfuzz {

struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  ~Z() { mpz_clear(v); }
  Z(const Z &) = delete;
  Z &operator=(const Z &) = delete;
};

// z <- the n words w, least significant first.
inline void load(Z &z, const UINT64 *w, size_t n) {
  mpz_import(z.v, n, -1, 8, 0, 0, w);
}

// True when the n words w hold exactly z (z must fit them).
inline bool same_exact(const UINT64 *w, size_t n, const Z &z) {
  UINT64 e[4] = {0, 0, 0, 0};
  if (mpz_sizeinbase(z.v, 2) > 64 * n) return false;
  mpz_export(e, nullptr, -1, 8, 0, 0, z.v);
  return memcmp(e, w, n * 8) == 0;
}

// True when the n words w equal z modulo 2^(64n).
inline bool same_mod(const UINT64 *w, size_t n, const Z &z) {
  Z t;
  mpz_fdiv_r_2exp(t.v, z.v, 64 * n);
  UINT64 e[4] = {0, 0, 0, 0};
  mpz_export(e, nullptr, -1, 8, 0, 0, t.v);
  return memcmp(e, w, n * 8) == 0;
}

inline void words(Input &in, UINT64 *w, size_t n) {
  for (size_t i = 0; i < n; i++) w[i] = in.word();
}

}  // namespace zpfuzz

#endif
