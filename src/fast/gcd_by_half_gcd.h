// The gcd by half-gcd steps: each one brings the pair below half its degree,
// one division follows, and Euclid's steps finish once the degree is below
// the crossover.  The crossovers are parameters so that the tests can
// reach every branch at small sizes.
#ifndef ZPOLY64_FAST_GCD_BY_HALF_GCD_H
#define ZPOLY64_FAST_GCD_BY_HALF_GCD_H

#include "fast/gcd_crossover.h"
#include "fast/half_gcd.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Layout of W: the larger input's dU + 1 words, the smaller's dV + 1 (the
// working pair; the caller's arrays stay untouched until the end), then the
// scratch of the first division, of the half-gcd and of the loop's
// divisions, which never run at once.
static inline i64 gcd_by_half_gcd_itch(i64 dA, i64 dB, const GcdCrossovers &x) {
  if (dA < 0 || dB < 0) return 1;
  const i64 u = dA > dB ? dA : dB, v = dA > dB ? dB : dA;
  if (v < x.half_gcd) return 1;
  i64 s = poldiv64s_itch((int)u, (int)v);
  const i64 h = half_gcd_itch(v, x.base), d = poldiv64s_itch((int)v, (int)v);
  s = h > s ? h : s;
  s = d > s ? d : s;
  return u + 1 + v + 1 + s;
}

// polgcd64s's result for valid input (p prime, nonzero leading
// coefficients); W of gcd_by_half_gcd_itch words.  p < 2, a zero input or
// leading coefficient, and a leading coefficient without inverse met on the
// way go to polgcd64s on the untouched inputs; other broken input (p not
// prime, every leading coefficient a unit) gives a defined result.
static inline int gcd_by_half_gcd(i64 *A, i64 *B, int dA, int dB, i64 p, i64 *W,
                                  const GcdCrossovers &x) {
  if (dA < 0 || dB < 0 || p < 2 || A[dA] == 0 || B[dB] == 0 ||
      (dA < dB ? dA : dB) < x.half_gcd)
    return polgcd64s(A, B, dA, dB, p);
  // As polgcd64s: the larger is the first dividend, A when they are equal.
  const bool swap = dB > dA;
  const i64 *U0 = swap ? B : A, *V0 = swap ? A : B;
  const int du = swap ? dB : dA, dv = swap ? dA : dB;
  i64 *u = W, *v = W + du + 1, *S = v + dv + 1;
  for (int i = 0; i <= du; i++) u[i] = U0[i];
  for (int i = 0; i <= dv; i++) v[i] = V0[i];
  GcdCtx c = gcd_ctx(p, x.base, x.shared);
  if (step_inverse(v[dv], p) == 0) return polgcd64s(A, B, dA, dB, p);
  // Both working arrays have at least dv + 1 words from here on.
  i64 *a = v, *b = u;
  int da = dv, db = poldiv64s_scr(u, v, du, dv, p, S);
  while (db >= 0 && da >= x.half_gcd) {
    int dc;
    half_gcd(a, b, da, &dc, &db, nullptr, S, c);
    if (c.failed) return polgcd64s(A, B, dA, dB, p);
    da = dc;
    if (db < 0) break;
    if (step_inverse(b[db], p) == 0) return polgcd64s(A, B, dA, dB, p);
    const int dr = poldiv64s_scr(a, b, da, db, p, S);
    i64 *t = a;
    a = b, b = t;
    da = db, db = dr;
  }
  // Euclid's steps for the rest, with the half-gcd's word inverse (each
  // pass goes down to half the degree).
  while (db >= 0) {
    int dc;
    euclid_half_gcd(a, b, da, &dc, &db, nullptr, S, c);
    if (c.failed) return polgcd64s(A, B, dA, dB, p);
    da = dc;
    if (db < 0) break;
    if (step_inverse(b[db], p) == 0) return polgcd64s(A, B, dA, dB, p);
    const int dr = poldiv64s(a, b, da, db, p);
    i64 *t = a;
    a = b, b = t;
    da = db, db = dr;
  }
  monic64s(a, da, p);
  for (int i = 0; i <= da; i++) A[i] = a[i];
  return da;
}

}  // namespace fast
}  // namespace zp

#endif
