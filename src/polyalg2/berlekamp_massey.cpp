// Berlekamp-Massey in its extended-Euclid form: Euclid on x^(2t) and the
// reversed terms, carrying the cofactor of the second, until a remainder of
// degree below t appears; that cofactor, made monic, is the recurrence.
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

// Preconditions: n >= 0; S[0..n-1] residues modulo the prime p < 2^63; with
// t = n / 2, L has t + 1 words and W 6t + 3; S, L and W do not overlap.
//
// W holds four arrays that never move, only trade roles after each step:
// clang-format off
//   R0 = W[0 .. 2t]          (2t + 1 words)  dividend, starts as x^(2t)
//   R1 = W[2t+1 .. 4t]       (2t words)      divisor, starts as the reversed terms
//   U0 = W[4t+1 .. 5t+1]     (t + 1 words)   cofactor of R0, starts as 0
//   U1 = W[5t+2 .. 6t+2]     (t + 1 words)   cofactor of R1, starts as 1
// clang-format on
// with U0 * B = R0 and U1 * B = R1 modulo x^(2t), B the reversed terms.  A
// step's divisor has degree >= t, so the new cofactor, of degree 2t minus
// that degree, fits its t + 1 words; every remainder fits below its divisor.
//
// Those bounds rest on every step lowering the remainder's degree, which
// holds only for a prime p.  Otherwise a leading coefficient may have no
// inverse: its quotient is 0 and the degrees stop falling (or swap back and
// forth).  So the loop makes at most 2t + 1 steps (t suffice on valid input)
// and stops before a step whose cofactor, of degree dU1 + dR0 - dR1, would
// not fit its t + 1 words (on valid input dU1 = 2t - dR0 and dR1 >= t keep it
// within t); either way the current cofactor is returned as on the normal
// exit.
int BerlekampMassey64s(const int64_t *S, int n, int64_t *L, int64_t *W,
                       int64_t p) {
  n = trimmed_degree(S, n - 1) + 1;  // trailing zeros carry no recurrence
  const int t = n / 2;               // an odd n leaves its last term unused
  if (t == 0) return -1;

  i64 *R0 = W, *R1 = W + 2 * t + 1;
  i64 *U0 = W + 4 * t + 1, *U1 = W + 5 * t + 2;
  vecfill64s(0, R0, 2 * t);
  R0[2 * t] = 1;
  for (int k = 0; k < 2 * t; k++) R1[k] = S[2 * t - 1 - k];
  U1[0] = 1;
  int dR0 = 2 * t, dR1 = 2 * t - 1;
  dR1 = trimmed_degree(R1, dR1);  // zero terms at the start
  if (dR1 < 0) return -1;
  int dU0 = -1, dU1 = 0;
  if (dR1 < t) {  // the first t terms are zero: the recurrence is 1
    polcopy64s(U1, 0, L);
    return 0;
  }

  for (int step = 0; step <= 2 * t; step++) {
    if (dU1 + (dR0 - dR1) > t) break;  // only on broken input
    int dRn, dUn;
    if (dR1 > 0 && dR0 - dR1 == 1) {
      // Linear quotient q1 x + q0 from the top two coefficients.
      const i64 i = inv_mod(R1[dR1], p);
      const i64 q1 = mul64s(R0[dR0], i, p);
      const i64 q0 =
          mul64s(i, sub64s(R0[dR0 - 1], mul64s(q1, R1[dR1 - 1], p), p), p);
      dRn = polsubmul(R0, R1, q1, q0, dR0, dR1, p);
      dUn = polsubmul(U0, U1, q1, q0, dU0, dU1, p);
    } else {
      // Quotient of degree >= 2 (the divisor is never a constant here, its
      // degree being >= t >= 1): it lands in R0[dR1 .. dR0], and L serves as
      // the scratch for q * U1, whose degree is the new cofactor's (<= t).
      dRn = poldiv64s(R0, R1, dR0, dR1, p);
      const int dP = polmul64s(R0 + dR1, U1, L, dR0 - dR1, dU1, p);
      dUn = polsub64s(U0, L, U0, dU0, dP, p);
    }
    i64 *tmp = R0;  // the remainder array becomes the divisor
    R0 = R1;
    R1 = tmp;
    dR0 = dR1;
    dR1 = dRn;
    tmp = U0;
    U0 = U1;
    U1 = tmp;
    dU0 = dU1;
    dU1 = dUn;
    if (dRn < t) break;
  }
  polcopy64s(U1, dU1, L);
  monic64s(L, dU1, p);
  return dU1;
}
