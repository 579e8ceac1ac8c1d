// The half-gcd's base case: Euclid's steps on the pair itself, with the
// product of their quotient matrices kept alongside.
#ifndef ZPOLY64_FAST_EUCLID_STEPS_H
#define ZPOLY64_FAST_EUCLID_STEPS_H

#include "fast/gcd_matrix.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Scratch of euclid_half_gcd on a dividend of degree n: two spare matrix
// entries (each row rotates through three) and one quotient.
static inline i64 euclid_half_gcd_itch(i64 n) {
  return 2 * matrix_entry_words(n) + n + 1;
}

// Swaps the words 0 .. top of a and b.
static inline void swap_words(i64 *a, i64 *b, int top) {
  for (int i = 0; i <= top; i++) {
    const i64 t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// For deg a = n > deg b = *db, both arrays of n + 1 words: steps while the
// divisor's degree is at least ceil(n / 2), leaving the last two remainders
// (c, d) in a and b (degrees in *dc, *db) and, when M is given, the product
// of the steps' matrices in M (entries of matrix_entry_words(n) words).  S
// has euclid_half_gcd_itch(n) words.
static inline void euclid_half_gcd(i64 *a, i64 *b, int n, int *dc, int *db,
                                   GcdMatrix *M, i64 *S, GcdCtx &c) {
  const i64 p = c.p;
  const int m = (n + 1) / 2;
  i64 *U = a, *V = b;
  int dU = n, dV = *db;
  const i64 w = matrix_entry_words(n);
  // Rows (x1, x2) and (y1, y2) of the running matrix, each with a spare.
  i64 *x1 = nullptr, *x2 = nullptr, *y1 = nullptr, *y2 = nullptr;
  i64 *xs = S, *ys = S + w, *q = S + 2 * w;
  int dx1 = 0, dx2 = -1, dy1 = -1, dy2 = 0, det = 1;
  if (M) {
    x1 = M->e[0], x2 = M->e[1], y1 = M->e[2], y2 = M->e[3];
    x1[0] = y2[0] = 1;
  }
  while (dV >= m) {
    const i64 u = step_inverse(V[dV], p);
    if (u == 0) {
      c.failed = true;
      return;
    }
    int dq, dr;
    if (dU == dV + 1) {
      const u64 sh = c.rec.shift, inv = c.rec.inv, dn = c.rec.d0;
      const u64 q1 = mulrec_word((u64)U[dU], (u64)u, sh, inv, dn);
      const u64 t = dV > 0 ? mulrec_word(q1, (u64)V[dV - 1], sh, inv, dn) : 0;
      const u64 d = (u64)sub_mod(U[dU - 1], (i64)t, p);
      q[0] = (i64)mulrec_word((u64)u, d, sh, inv, dn);
      q[1] = (i64)q1;
      dq = 1;
      // The two top words cancel by the choice of q1 and q0, so the
      // remainder's degree is below dV.
      if (c.vector_steps)
        ifma_linear_combination<true>(V, dV, (u64)q[1], (u64)q[0], U, dU, U,
                                      (u64)p);
      else
        polsubmulP(U, V, q[1], q[0], dU, dV, p, c.rec);
      dr = trimmed_degree(U, dV - 1);
    } else {
      dr = poldiv64s(U, V, dU, dV, p);
      dq = dU - dV;
      for (int i = 0; i <= dq; i++) q[i] = U[dV + i];
    }
    if (M) {
      // (x1, x2) <- (x1 q + x2, x1), and the same for y.
      const int nx = mul_add(x1, dx1, q, dq, x2, dx2, xs, c);
      const int ny = mul_add(y1, dy1, q, dq, y2, dy2, ys, c);
      i64 *t = x2;
      x2 = x1, dx2 = dx1, x1 = xs, dx1 = nx, xs = t;
      t = y2;
      y2 = y1, dy2 = dy1, y1 = ys, dy1 = ny, ys = t;
      det = -det;
    }
    i64 *T = U;
    U = V, dU = dV;
    V = T, dV = dr;
  }
  if (U != a) swap_words(a, b, dU > dV ? dU : dV);
  *dc = dU;
  *db = dV;
  if (!M) return;
  // The entries may sit in the spares: copy them into M's own words.
  i64 *const own[4] = {M->e[0], M->e[1], M->e[2], M->e[3]};
  i64 *const cur[4] = {x1, x2, y1, y2};
  const int deg[4] = {dx1, dx2, dy1, dy2};
  // Each row's two entries and its spare are a permutation of the row's
  // three buffers; an entry sitting in the other's home moves out first.
  for (int row = 0; row < 2; row++) {
    i64 *spare = row == 0 ? xs : ys;
    i64 *e1 = cur[2 * row], *e2 = cur[2 * row + 1];
    i64 *h1 = own[2 * row], *h2 = own[2 * row + 1];
    const int d1 = deg[2 * row], d2 = deg[2 * row + 1];
    if (e1 == h1 && e2 == h2) continue;
    if (e2 == h1) {
      for (int i = 0; i <= d2; i++) spare[i] = e2[i];
      e2 = spare;
    }
    if (e1 != h1)
      for (int i = 0; i <= d1; i++) h1[i] = e1[i];
    if (e2 != h2)
      for (int i = 0; i <= d2; i++) h2[i] = e2[i];
  }
  M->d[0] = dx1, M->d[1] = dx2, M->d[2] = dy1, M->d[3] = dy2;
  M->det = det;
}

}  // namespace fast
}  // namespace zp

#endif
