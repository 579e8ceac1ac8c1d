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

// One node's pass: the quotient of M (degree n >= 1) by x - v into
// Q[0 .. n-1], with Q[n] = M[n] as poldiv164s leaves it; its value at v, as
// poleval64s(Q, n - 1, v, p) gives it, returned; and in *dot the sum of
// Q[k] * S[k] over k, each product by the record and each addition by
// VSadd64s as the solver's weight sum takes them.
//
// The three run in one loop.  The quotient chain q_(k-1) = M[k] + v q_k and,
// one step behind it, the evaluation chain r = r v + q_k are Horner
// recurrences whose every step waits for the one before; the products for
// the sum hang off the quotient chain without feeding back.  Run one after
// the other, the two chains' latencies add up and the sum is paid again;
// together, the sum and the second chain fill the first one's wait.
//
// The chains keep their values shifted by the record's shift, as the 2/1
// step returns them: (v * (q << s) + (M[k] << s)) mod (p << s) is
// ((v q + M[k]) mod p) << s, and its high word stays below p << s because
// v < p and both addends are below p << s.  The addition is folded into the
// reduction in this way, as poleval64s does.
i64 node_pass(const i64 *M, const i64 *S, int n, i64 v, i64 *Q, i64 p,
              const RECIP &R, i64 *dot) {
  const u64 sh = R.shift, inv = R.inv, dn = R.d0, V = (u64)v;
  auto step = [&](u64 shifted, u64 addend) {
    u64 hi, lo;
    mul_wide(V, shifted, &hi, &lo);
    lo += addend;
    hi += (u64)(lo < addend);
    return rem_2by1_preinv(hi, lo, dn, inv);
  };
  auto product = [&](u64 shifted, i64 w) {  // (q * w) mod p from q << s
    u64 hi, lo;
    mul_wide((u64)w, shifted, &hi, &lo);
    return (i64)(rem_2by1_preinv(hi, lo, dn, inv) >> sh);
  };
  Q[n] = M[n];
  u64 q = (u64)M[n] << sh;  // q_(n-1)
  Q[n - 1] = M[n];
  i64 s = product(q, S[n - 1]);
  u64 r = q;
  for (int k = n - 1; k >= 1; k--) {
    q = step(q, (u64)M[k] << sh);  // q_(k-1)
    Q[k - 1] = (i64)(q >> sh);
    s = vs::add(s, product(q, S[k - 1]), p);
    r = step(r, q);
  }
  *dot = s;
  return (i64)(r >> sh);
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
    // Q = M / (x - v), d = Q(v) and the weight sum, in one pass.
    i64 s;
    const i64 d = node_pass(M, S, n, v, Q, p, R, &s);
    if (d == 0) {
      printf("roots are not distinct\n");
      return;
    }
    const i64 e = modinv64s(d, p);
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
