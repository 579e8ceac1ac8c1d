// Evaluation by Horner's rule with a pre-inverted modulus: one division per
// call (in recip1), none per step.
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

// A(x) mod p.  A has dA + 1 coefficients in [0, p); x >= 0 is any word (it
// is the unshifted factor of each product, so it needs no reduction).
int64_t poleval64s(const int64_t *A, int dA, int64_t x, int64_t p) {
  RECIP R = recip1((UINT64)p);
  if (dA < 0) return 0;
  i64 r = A[dA];
  for (int i = dA - 1; i >= 0; i--) {
    i64 t = (i64)mulrec_word((u64)x, (u64)r, R.shift, R.inv, R.d0);
    r = add_mod(A[i], t, p);
  }
  return r;
}

// Y may be X: each point is read before its value is written.
void polmultieval64s(const int64_t *A, int dA, const int64_t *X, int64_t *Y,
                     int n, int64_t p) {
  for (int i = 0; i < n; i++) Y[i] = poleval64s(A, dA, X[i], p);
}
