// poldiv64s_scr: the classical division below the crossover, Newton's
// inverse above it (newton_division.h); the same words either way.
#include "fast/division_crossover.h"
#include "fast/newton_division.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

// The Newton route needs newton_division_itch(dB), and there the quotient
// has at least min_quotient words, so dB <= dA + 1 - that.  The bound
// min(dB, dA + 1 - min_quotient) grows with either size, and so does the
// value; 1 where the bound is below min_divisor.
int64_t poldiv64s_itch(int dA, int dB) {
  if (dA < 0 || dB < 0) return 1;
  const DivCrossovers &x = div_crossovers();
  const i64 top = (i64)dA + 1 - x.min_quotient;
  const i64 m = dB < top ? dB : top;
  if (m < x.min_divisor) return 1;
  return newton_division_itch(m);
}

// Error paths and broken input (p < 2, a leading coefficient without
// inverse) go to the classical routine, with its messages and results.
int poldiv64s_scr(int64_t *A, const int64_t *B, int dA, int dB, int64_t p,
                  int64_t *W) {
  if (dB < 0 || dA < dB || p < 2 ||
      !division_takes_newton((i64)dA - dB + 1, dB))
    return poldiv64s(A, B, dA, dB, p);
  const i64 u = inv_mod(B[dB], p);
  if (u == 0) return poldiv64s(A, B, dA, dB, p);
  return newton_divide(A, B, dA, dB, p, u, W);
}
