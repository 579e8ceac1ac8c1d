// Inline pieces shared by the polynomial kernels: the two-word accumulator
// with delayed reduction, the pre-inverted products of one record, and the
// degree of a result whose top words may have cancelled.
#ifndef ZPOLY64_INTERNAL_POLYKERNELS_H
#define ZPOLY64_INTERNAL_POLYKERNELS_H

#include "internal/assert.h"
#include "internal/word.h"

namespace zp {

// The exact sum of products is held as (H, L).  A product of two residues
// is at most (p - 1)^2 < (p - 1) * 2^63 (p < 2^63), so adding it with the
// carry out of L raises H by at most (p - 1) / 2 (by at most 1 for p = 2):
// two products between two conditional subtractions keep H below 2p, and
// one subtraction brings it back below p.
struct Acc {
  u64 hi, lo;
};

static inline void acc_mac(Acc &s, u64 a, u64 b) {
  u64 h, l;
  mul_wide(a, b, &h, &l);
  s.lo += l;
  s.hi += h + (u64)(s.lo < l);
}

// H <- H - p when H >= p, written as a select so that it compiles to a
// conditional move (one cycle on the accumulator's dependency chain after
// the comparison) rather than a branch.  One subtraction reduces only
// H < 2p: every caller's bound is checked here, the accumulator's before
// each subtraction and before acc_reduce alike.
static inline u64 csub_word(u64 h, u64 p) {
  ZP_ASSERT(h < 2 * p);
  u64 t = h - p;
  return h >= p ? t : h;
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

// Multiplication by a fixed residue u < p with a precomputed quotient word
// u' = floor(u * 2^64 / p): for any word v the estimate floor(v * u' / 2^64)
// is the quotient of v * u by p or one less, so v * u - estimate * p lies in
// [0, 2p) -- below 2^64, hence exact in low-word arithmetic -- and one
// conditional subtraction gives v * u mod p.
struct FixedMul {
  u64 u, uq, p;
};

static inline FixedMul fixed_mul_init(u64 u, u64 p) {
  u64 r;
  return FixedMul{u, div_2by1(u, 0, p, &r), p};  // u < p: the quotient fits
}

// v * u - estimate * p itself, in [0, 2p), for callers that delay the
// subtraction.
static inline u64 fixed_mul_lazy(u64 v, const FixedMul &m) {
  u64 qh, ql;
  mul_wide(v, m.uq, &qh, &ql);
  u64 r = v * m.u - qh * m.p;
  ZP_ASSERT(r < 2 * m.p);
  return r;
}

static inline u64 fixed_mul(u64 v, const FixedMul &m) {
  return csub_word(fixed_mul_lazy(v, m), m.p);
}

// Degree of A[0 .. top]: the largest k <= top with A[k] != 0, or -1 when all
// of those words are 0 (top = -1 included).
static inline int trimmed_degree(const i64 *A, i64 top) {
  while (top >= 0 && A[top] == 0) top--;
  return (int)top;
}

}  // namespace zp

#endif
