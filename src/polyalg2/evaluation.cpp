// Evaluation by Horner's rule with a pre-inverted modulus: one division per
// call (in recip1), none per step.
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

// A(x) mod p.  A has dA + 1 coefficients in [0, p); x >= 0 is any word (it
// is the unshifted factor of each product, so it needs no reduction).
//
// The running value is kept shifted by `shift` (as the record's remainders
// come out), and each coefficient is added to the 128-bit product before
// the reduction instead of after it: x * r + A[i] modulo p in one 2/1 step,
// the same value as add64s(A[i], mulrec64(x, r, R)).
int64_t poleval64s(const int64_t *A, int dA, int64_t x, int64_t p) {
  RECIP R = recip1((UINT64)p);
  if (dA < 0) return 0;
  if (dA == 0) return A[0];
  const u64 sh = R.shift, inv = R.inv, dn = R.d0, X = (u64)x;
  u64 r = (u64)A[dA] << sh;  // < dn
  for (int i = dA - 1; i >= 0; i--) {
    // r < dn and A[i] << sh < dn, so X * r + (A[i] << sh) < 2^64 * dn: the
    // high word stays below dn as the 2/1 step requires.
    u64 hi, lo, a = (u64)A[i] << sh;
    mul_wide(X, r, &hi, &lo);
    lo += a;
    hi += (u64)(lo < a);
    r = rem_2by1_preinv(hi, lo, dn, inv);
  }
  return (int64_t)(r >> sh);
}

// Y may be X: each point is read before its value is written.
void polmultieval64s(const int64_t *A, int dA, const int64_t *X, int64_t *Y,
                     int n, int64_t p) {
  for (int i = 0; i < n; i++) Y[i] = poleval64s(A, dA, X[i], p);
}
