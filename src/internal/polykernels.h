// Inline pieces shared by the polynomial kernels: the two-word accumulator
// with delayed reduction, and the pre-inverted products of one record.
#ifndef ZPOLY64_INTERNAL_POLYKERNELS_H
#define ZPOLY64_INTERNAL_POLYKERNELS_H

#include "internal/word.h"

namespace zp {

// The exact sum of products is held as (H, L).  Every product of two
// residues below p < 2^63 is below p^2 < p * 2^63, so its high word (with
// the carry from L) adds at most (p - 1) / 2 + 1 to H for odd p and at most
// p / 2 for p = 2: two products between two conditional subtractions keep H
// below 2p, and one subtraction brings it back below p.
struct Acc {
  u64 hi, lo;
};

static inline void acc_mac(Acc &s, u64 a, u64 b) {
  u128 t = (u128)a * b + s.lo;
  s.lo = (u64)t;
  s.hi += (u64)(t >> 64);
}

// H <- H - p when H >= p, as a mask so that the loops stay branch-free.
static inline u64 csub_word(u64 h, u64 p) {
  return h - (p & (0 - (u64)(h >= p)));
}

static inline void acc_csub(Acc &s, u64 p) { s.hi = csub_word(s.hi, p); }

// The accumulated value modulo p, one hardware division.  The high word is
// reduced by one subtraction first; a second, rare branch covers a high
// word that is still >= p (not reachable within the bounds above).
static inline u64 acc_reduce(Acc s, u64 p) {
  u64 h = csub_word(s.hi, p);
  return mod_2by1_any(h, s.lo, p);
}

// Sum over t = 0 .. n-1 of X[t] * Y[-t] (Y walks downward), with the
// conditional subtraction after the first product of each pair, and after
// a lone last product when CheckLast.  On return H < 2p.
template <bool CheckLast>
static inline Acc dot_rev(const i64 *X, const i64 *Y, i64 n, u64 p) {
  Acc s = {0, 0};
  i64 t = 0;
  for (; t + 1 < n; t += 2) {
    acc_mac(s, (u64)X[t], (u64)Y[-t]);
    acc_csub(s, p);
    acc_mac(s, (u64)X[t + 1], (u64)Y[-t - 1]);
  }
  if (t < n) {
    acc_mac(s, (u64)X[t], (u64)Y[-t]);
    if (CheckLast) acc_csub(s, p);
  }
  return s;
}

// The remainder of the Moller-Granlund 2/1 step (u1 < dn, dn normalised),
// written on plain words so that the compiler keeps everything in
// registers and uses conditional moves for the two corrections; the same
// value as rem_2by1_preinv.
static inline u64 rem_2by1_preinv_reg(u64 u1, u64 u0, u64 dn, u64 inv) {
  u64 ph, pl;
  mul_wide(inv, u1, &ph, &pl);
  u64 q0 = pl + u0;
  u64 q1 = ph + u1 + 1 + (u64)(q0 < pl);
  u64 r = u0 - q1 * dn;
  r = r > q0 ? r + dn : r;
  r = r >= dn ? r - dn : r;
  return r;
}

}  // namespace zp

#endif
