// The IFMA kernel's root tables for short transforms as constant data: a
// product of up to 2^11 coefficients (and every product inside a division
// or a gcd of that size) then builds no table at all.  The tables depend
// only on the transform primes, so they are computed by the compiler, word
// for word those of ifma_build_roots: for each M = 2, 4, .., 2^11, the M / 2
// roots T[k] (T[0] = 1, T[2^d + i] = w_{2^(d+2)} T[i]) and their quotients
// floor(T[k] 2^52 / q), one after the other.
#ifndef ZPOLY64_FAST_FIXED_ROOTS_IFMA_H
#define ZPOLY64_FAST_FIXED_ROOTS_IFMA_H

#include "fast/montgomery.h"
#include "fast/ntt_primes.h"

namespace zp {
namespace fast {

constexpr int kFixedRootsLog2 = 11;   // M up to 2^11
constexpr int kFixedRootsPrimes = 3;  // every product of up to 2^24 words
// Tables for M = 2 .. 2^11 laid end to end: sum of M is 2^12 - 2.
constexpr i64 kFixedRootsWords = ((i64)2 << kFixedRootsLog2) - 2;

struct FixedRootsIfma {
  u64 words[kFixedRootsPrimes][2][kFixedRootsWords];  // [prime][inverse]
};

// w R mod q back to w.
constexpr u64 const_from_mont(u64 wR, u64 q) {
  return const_mulmod(wR, const_powmod(const_to_mont(1, q), q - 2, q), q);
}

constexpr FixedRootsIfma make_fixed_roots_ifma() {
  FixedRootsIfma f{};
  for (int j = 0; j < kFixedRootsPrimes; j++) {
    const NttPrime &P = kNttPrimes[j];
    const u64 q = P.m.q;
    for (int inv = 0; inv < 2; inv++) {
      const u64 *w = inv ? P.iroot : P.root;
      u64 *out = f.words[j][inv];
      for (i64 M = 2; M <= ((i64)1 << kFixedRootsLog2); M <<= 1) {
        const i64 half = M / 2;
        u64 *T = out, *wc = out + half;
        T[0] = 1;
        for (i64 len = 1, d = 0; len < half; len <<= 1, d++) {
          const u64 step = const_from_mont(w[d + 2], q);
          for (i64 i = 0; i < len; i++)
            T[len + i] = const_mulmod(T[i], step, q);
        }
        for (i64 i = 0; i < half; i++) wc[i] = (u64)(((u128)T[i] << 52) / q);
        out += M;
      }
    }
  }
  return f;
}

inline constexpr FixedRootsIfma kFixedRootsIfma = make_fixed_roots_ifma();

// The constant table of ifma_build_roots(T, M, P, inverse), or nullptr when
// there is none (M outside 2 .. 2^11, a prime past the third).
static inline const u64 *ifma_fixed_roots(i64 M, const NttPrime &P,
                                          bool inverse) {
  const i64 j = &P - kNttPrimes;
  if (j < 0 || j >= kFixedRootsPrimes || M < 2 ||
      M > ((i64)1 << kFixedRootsLog2))
    return nullptr;
  return kFixedRootsIfma.words[j][inverse] + (M - 2);
}

}  // namespace fast
}  // namespace zp

#endif
