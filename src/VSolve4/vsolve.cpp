// Transposed Vandermonde solver: from n distinct nodes V and the first n
// power sums S[k] = sum_j X[j] V[j]^(k0+k), recover the weights X in O(n^2)
// with one pre-inverted modulus, plus the two linear-factor primitives it is
// built from (multiply by x + a, divide by x - a).
#include <stdio.h>
#include <string.h>

#include "internal/vsolve_scalar.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

// A <- A * (x + a) for A of degree dA >= 0 with room for dA + 2 words, a < p.
// After the one-place move, A[k] is the old coefficient of x^(k-1) and
// A[k + 1] the old one of x^k; going upward reads each A[k + 1] before it is
// rewritten, so the products are independent of each other.
inline void mul_linear(i64 *A, int dA, i64 a, i64 p, const RECIP &R) {
  memmove(A + 1, A, (size_t)(dA + 1) * sizeof(i64));
  A[0] = 0;
  for (int k = 0; k <= dA; k++) {
    i64 t = (i64)mulrec_word((u64)A[k + 1], (u64)a, R.shift, R.inv, R.d0);
    A[k] = vs::add(A[k], t, p);
  }
}

// Synthetic division of A (degree dA >= 0) by x - a, a < p: Horner's scheme
// from the top leaves A(a) in Q[0] and the quotient in Q[1 .. dA], which is
// then moved down one place.  Q[dA] keeps A[dA].  Q may be A.
inline i64 div_linear(const i64 *A, int dA, i64 a, i64 *Q, i64 p,
                      const RECIP &R) {
  Q[dA] = A[dA];
  if (dA <= 0) return Q[0];
  for (int i = dA; i >= 1; i--) {
    i64 t = (i64)mulrec_word((u64)Q[i], (u64)a, R.shift, R.inv, R.d0);
    Q[i - 1] = vs::add(A[i - 1], t, p);
  }
  i64 r = Q[0];
  memmove(Q, Q + 1, (size_t)dA * sizeof(i64));
  return r;
}

}  // namespace

int64_t poldiv164s(const int64_t *A, int dA, int64_t a, int64_t *Q, int64_t p,
                   RECIP R) {
  return div_linear(A, dA, a, Q, p, R);
}

void polmul164s(int64_t *A, int dA, int64_t a, int64_t p, RECIP R) {
  if (dA < 0) {
    A[0] = 0;
    return;
  }
  mul_linear(A, dA, a, p, R);
}

// Preconditions: p prime < 2^63; V[0..n-1] and S[0..n-1] residues; X has n
// words and may be V itself (V[j] is last read before X[j] is written); M and
// Q have n + 1 words and overlap neither each other, S nor X.
//
// Q(x) = M(x) / (x - V[j]) divided by d = Q(V[j]) is the Lagrange polynomial
// of node j, so its coefficients are row j of the inverse of the matrix
// (V[i]^k): the dot product with S is the weight for k0 = 0.  For another k0
// the weight found is X[j] V[j]^k0, which is divided by V[j]^k0 (for k0 < 0,
// multiplied by V[j]^-k0); a zero node has a zero column for k0 != 0 and
// gets the weight 0 either way.
void VandermondeSolve64s(const int64_t *V, const int64_t *S, int n, int64_t *X,
                         int64_t *M, int64_t *Q, int k0, int64_t p) {
  const RECIP R = recip1((UINT64)p);
  M[0] = 1;
  if (n <= 0) return;
  for (int i = 0; i < n; i++) mul_linear(M, i, vs::neg(V[i], p), p, R);

  for (int j = 0; j < n; j++) {
    const i64 v = V[j];
    div_linear(M, n, v, Q, p, R);
    const i64 d = poleval64s(Q, n - 1, v, p);
    if (d == 0) {
      printf("roots are not distinct\n");
      return;
    }
    const i64 e = modinv64s(d, p);
    i64 s = 0;
    for (int k = 0; k < n; k++) {
      i64 t = (i64)mulrec_word((u64)Q[k], (u64)S[k], R.shift, R.inv, R.d0);
      s = vs::add(s, t, p);
    }
    i64 y = (i64)mulrec_word((u64)e, (u64)s, R.shift, R.inv, R.d0);
    if (k0 > 0) {
      i64 f = powmod64s(modinv64s(v, p), (i64)k0, p);
      y = (i64)mulrec_word((u64)f, (u64)y, R.shift, R.inv, R.d0);
    } else if (k0 < 0) {
      i64 f = powmod64s(v, -(i64)k0, p);
      y = (i64)mulrec_word((u64)f, (u64)y, R.shift, R.inv, R.d0);
    }
    X[j] = y;
  }
}
