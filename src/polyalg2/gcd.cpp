// Monic gcd by Euclid's algorithm in the two caller arrays.  The common step
// (degrees differing by one) computes the linear quotient directly and
// subtracts its multiple in one division-free pass.
#include <stdio.h>
#include <stdlib.h>

#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

// A and B are true-degree, nonzero, distinct arrays; both are destroyed and
// the monic gcd is left in A[0..d].  A zero input ends the process (through
// the division, or here for B before any work).
int polgcd64s(int64_t *A, int64_t *B, int dA, int dB, int64_t p) {
  if (dB < 0) {
    printf("division by zero\n");
    fflush(stdout);
    exit(1);
  }
  RECIP R = recip1((UINT64)p);
  const u64 sh = R.shift, inv = R.inv, dn = R.d0;
  i64 *U = A, *V = B;
  int dU = dA, dV = dB;
  if (dB > dA) {
    U = B, dU = dB;
    V = A, dV = dA;
  }
  // Every valid step lowers dU + dV, so dA + dB + 2 passes are never needed
  // on valid input; on broken input (zero leading coefficient, p not prime)
  // the loop stops there as if the remainder were zero.
  const i64 cap = (i64)dA + dB + 2;
  for (i64 pass = 0; pass < cap; pass++) {
    int g;
    if (dV > 0 && dU - dV == 1) {
      u64 u = (u64)inv_mod(V[dV], p);
      u64 q1 = mulrec_word((u64)U[dU], u, sh, inv, dn);
      u64 t = mulrec_word(q1, (u64)V[dV - 1], sh, inv, dn);
      u64 d = (u64)sub_mod(U[dU - 1], (i64)t, p);
      u64 q0 = mulrec_word(u, d, sh, inv, dn);
      g = polsubmulP(U, V, (i64)q1, (i64)q0, dU, dV, p, R);
      if (g >= dV) {
        printf("failure\n");
        i64 *T = U;
        U = V, dU = dV;
        V = T, dV = g;
        continue;
      }
    } else {
      g = poldiv64s(U, V, dU, dV, p);
    }
    if (g < 0) break;
    i64 *T = U;
    U = V, dU = dV;
    V = T, dV = g;
  }
  // Only the cap can leave a divisor above the dividend's degree (after a
  // step whose remainder did not fall).  When that divisor is B and longer
  // than A's dA + 1 words, the dividend, which is A, stands for the result.
  if (V != A && dV > dA) V = U, dV = dU;
  if (V != A) polcopy64s(V, dV, A);
  monic64s(A, dV, p);
  return dV;
}
