// Powers of a linear base a1 x + a0 modulo f: the product by the base is
// a shift and a scaled subtraction of f, O(d) words, where a general
// product and a division would cost O(d^2) or a transform.  The squares
// below the prepared modulus's crossover go through the classical kernels.
#ifndef ZPOLY64_FAST_LINEAR_POWER_H
#define ZPOLY64_FAST_LINEAR_POWER_H

#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// c <- c (a1 x + a0) mod f in place for f of degree d >= 2 with u = 1 /
// f[d]; c has d words, degree dc < d.  unit: a1 = 1 (x + r, the root
// finder's base), one product a word fewer.
template <bool unit>
static inline int linear_step_by(const i64 *f, i64 d, i64 u, i64 p, i64 *c,
                                 int dc, const FixedMul &a1,
                                 const FixedMul &a0) {
  if (dc < 0) return -1;
  auto times_a1 = [&](i64 x) { return unit ? x : (i64)fixed_mul((u64)x, a1); };
  const u64 top = dc == d - 1 ? (u64)times_a1(c[d - 1]) : 0;
  if (top == 0) {  // degree stays below d
    const i64 e = dc + 1 < d ? dc + 1 : d - 1;
    for (i64 i = e; i >= 1; i--)
      c[i] = add_mod(times_a1(c[i - 1]),
                     i <= dc ? (i64)fixed_mul((u64)c[i], a0) : 0, p);
    c[0] = (i64)fixed_mul((u64)c[0], a0);
    return trimmed_degree(c, e);
  }
  // The word at x^d is top; top / f[d] times f takes it off.
  const FixedMul k = fixed_mul_init(mulmod_word(top, (u64)u, (u64)p), (u64)p);
  for (i64 i = d - 1; i >= 1; i--) {
    const i64 v = add_mod(times_a1(c[i - 1]), (i64)fixed_mul((u64)c[i], a0), p);
    c[i] = sub_mod(v, (i64)fixed_mul((u64)f[i], k), p);
  }
  c[0] =
      sub_mod((i64)fixed_mul((u64)c[0], a0), (i64)fixed_mul((u64)f[0], k), p);
  return trimmed_degree(c, d - 1);
}

static inline int linear_step(const i64 *f, i64 d, i64 u, i64 p, i64 *c, int dc,
                              const FixedMul &a1, const FixedMul &a0) {
  return a1.u == 1 ? linear_step_by<true>(f, d, u, p, c, dc, a1, a0)
                   : linear_step_by<false>(f, d, u, p, c, dc, a1, a0);
}

// C[0 .. d-1] <- (a1 x + a0)^n mod f for n >= 1, d >= 2, u = 1 / f[d];
// square(C, dc) squares C (degree dc) modulo f in place and returns the new
// degree.  Returns deg C.
template <class Square>
static inline int linear_power_with(i64 a1, i64 a0, u64 n, const i64 *f, int d,
                                    i64 u, i64 *C, i64 p, Square square) {
  const FixedMul f1 = fixed_mul_init((u64)a1, (u64)p),
                 f0 = fixed_mul_init((u64)a0, (u64)p);
  for (int i = 0; i < d; i++) C[i] = 0;
  C[0] = a0;
  C[1] = a1;
  int dc = trimmed_degree(C, 1);
  for (int b = 62 - (int)clz64(n); b >= 0; b--) {
    dc = square(C, dc);
    if ((n >> b) & 1) dc = linear_step(f, d, u, p, C, dc, f1, f0);
  }
  return dc;
}

// The same by the classical square and division in W (2d - 1 words).
static inline int classical_linear_power(i64 a1, i64 a0, u64 n, const i64 *f,
                                         int d, i64 u, i64 *C, i64 *W, i64 p) {
  return linear_power_with(a1, a0, n, f, d, u, C, p, [&](i64 *c, int dc) {
    if (dc < 0) return dc;
    const int ds = polsqr64s(c, W, dc, p);
    const int dr = ds < d ? ds : poldiv64s(W, f, ds, d, p);
    for (int i = 0; i <= dr; i++) c[i] = W[i];
    for (int i = dr + 1; i < d; i++) c[i] = 0;
    return dr;
  });
}

}  // namespace fast
}  // namespace zp

#endif
