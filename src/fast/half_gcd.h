// The half-gcd: for deg a = n > deg b, the two consecutive remainders of
// Euclid's sequence (c, d) with deg c >= ceil(n / 2) > deg d, and the
// matrix M of the quotients between, (a, b)^T = M (c, d)^T, in time
// O(M(n) log n) (Thull and Yap's formulation).
//
// The quotients that lead from (a, b) down to degree ceil(n / 2) depend only
// on the top halves: with m = ceil(n / 2), a = a1 x^m + a0 and
// b = b1 x^m + b0, the half-gcd R of (a1, b1) gives the pair's first
// quotients and, since M^-1 is linear,
//   R^-1 (a, b) = R^-1 (a1, b1) x^m + R^-1 (a0, b0),
// where the first term is the pair the recursion already left in the top
// words; only the low halves, of m words against entries of degree at most
// n / 4, are multiplied.  Below degree m + n / 4 one division step follows,
// to (c', d') with l = deg c' >= m, and a second recursion on the top
// 2 (l - m) + 1 words (split at k = 2m - l) ends below degree m.
//
// Every degree is checked against the bound the scratch was sized for;
// over a field none is ever exceeded, and a leading coefficient without
// inverse (p not prime) or a bound broken raises ctx.failed, after which
// the caller discards the arrays.
#ifndef ZPOLY64_FAST_HALF_GCD_H
#define ZPOLY64_FAST_HALF_GCD_H

#include "fast/euclid_steps.h"
#include "fast/gcd_matrix.h"
#include "fast/shared_transforms.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// out <- f g; -1 (out untouched) when either is zero.
static inline int mul_poly(const i64 *f, int df, const i64 *g, int dg, i64 *out,
                           i64 *S, const GcdCtx &c) {
  if (df < 0 || dg < 0) return -1;
  return polmul64s_scr(f, g, out, df, dg, c.p, S);
}

// out <- det (x - y); out may be x.
static inline int signed_difference(const i64 *x, int dx, const i64 *y, int dy,
                                    int det, i64 *out, i64 p) {
  const int top = dx > dy ? dx : dy;
  for (int i = 0; i <= top; i++) {
    const i64 u = i <= dx ? x[i] : 0, v = i <= dy ? y[i] : 0;
    out[i] = det > 0 ? sub_mod(u, v, p) : sub_mod(v, u, p);
  }
  return trimmed_degree(out, top);
}

// a <- h x^k + low, h being a's words from k on (degree dh) and low the
// words of L (degree dl).
static inline int add_low_part(i64 *a, i64 k, int dh, const i64 *L, int dl,
                               i64 p) {
  const i64 hi_top = dh < 0 ? -1 : k + dh;
  const i64 top = hi_top > dl ? hi_top : dl;
  for (i64 i = 0; i <= top; i++) {
    const i64 h = i >= k && i <= hi_top ? a[i] : 0;
    a[i] = add_mod(h, i <= dl ? L[i] : 0, p);
  }
  return trimmed_degree(a, top);
}

// Products whose factors all reach ctx.shared words share their transforms
// (shared_transforms.h); shorter ones take polmul64s_scr.  Sharing saves a
// third of the transforms and half of the joins, so it pays below the
// single product's crossover.
static inline bool shares_transforms(i64 shorter, const GcdCtx &c) {
  return shorter >= c.shared;
}

// Scratch of apply_inverse for low parts of k words and entries of at most
// w words: three products and their scratch, or two negated entries and
// the shared transforms of six factors and two sums.
static inline i64 apply_inverse_itch(i64 k, i64 w) {
  const i64 separate =
      3 * (k + w - 1) + polmul64s_itch((int)(w - 1), (int)(k - 1));
  const i64 shared =
      2 * (k + w - 1) + 2 * w + shared_products_itch(6, 2, k + w - 1);
  return separate > shared ? separate : shared;
}

// (a, b) <- M^-1 (a, b) where the words from k on already hold M^-1 of the
// top parts (degrees dh_a, dh_b) and the words below k are still the low
// parts.  M's entries have at most w words.
static inline void apply_inverse(i64 *a, i64 *b, i64 k, int dh_a, int dh_b,
                                 const GcdMatrix &M, i64 w, int *da, int *db,
                                 i64 *S, const GcdCtx &c) {
  const i64 p = c.p, len = k + w - 1;
  const int dal = trimmed_degree(a, k - 1), dbl = trimmed_degree(b, k - 1);
  i64 *T1 = S, *T2 = T1 + len, *T3 = T2 + len, *PS = T3 + len;
  const int de = M.d[0] > M.d[2] ? M.d[0] : M.d[2];
  int dlc, dld;
  if (shares_transforms((dal < dbl ? dal : dbl) + 1, c) &&
      shares_transforms(de + 1, c)) {
    // m22 a0 + (p - m12) b0 and m11 b0 + (p - m21) a0, then the sign.
    i64 *n12 = T3, *n21 = n12 + w;
    for (int i = 0; i <= M.d[1]; i++) n12[i] = neg_mod(M.e[1][i], p);
    for (int i = 0; i <= M.d[2]; i++) n21[i] = neg_mod(M.e[2][i], p);
    const Factor F[6] = {{a, dal},      {b, dbl},         {M.e[3], M.d[3]},
                         {n12, M.d[1]}, {M.e[0], M.d[0]}, {n21, M.d[2]}};
    const SumOfTwo sums[2] = {{2, 0, 3, 1}, {4, 1, 5, 0}};
    i64 *const out[2] = {T1, T2};
    shared_products(F, 6, sums, 2, out, len, (u64)p, (u64 *)(n21 + w));
    dlc = signed_difference(T1, (int)len - 1, nullptr, -1, M.det, T1, p);
    dld = signed_difference(T2, (int)len - 1, nullptr, -1, M.det, T2, p);
  } else {
    // c_low = det (m22 a0 - m12 b0), d_low = det (m11 b0 - m21 a0).
    int d1 = mul_poly(M.e[3], M.d[3], a, dal, T1, PS, c);
    int d2 = mul_poly(M.e[1], M.d[1], b, dbl, T2, PS, c);
    dlc = signed_difference(T1, d1, T2, d2, M.det, T1, p);
    d2 = mul_poly(M.e[0], M.d[0], b, dbl, T2, PS, c);
    const int d3 = mul_poly(M.e[2], M.d[2], a, dal, T3, PS, c);
    dld = signed_difference(T2, d2, T3, d3, M.det, T2, p);
  }
  *da = add_low_part(a, k, dh_a, T1, dlc, p);
  *db = add_low_part(b, k, dh_b, T2, dld, p);
}

// out <- f g + h within `room` words, or ctx.failed when it would not fit;
// out overlaps none of f, g and h.
static inline int mul_add_poly(const i64 *f, int df, const i64 *g, int dg,
                               const i64 *h, int dh, i64 *out, i64 room, i64 *S,
                               GcdCtx &c) {
  if (df >= 0 && dg >= 0 && (i64)df + dg >= room) {
    c.failed = true;
    return -1;
  }
  if (dh >= room) {
    c.failed = true;
    return -1;
  }
  const int dp = mul_poly(f, df, g, dg, out, S, c);
  const int top = dp > dh ? dp : dh;
  for (int i = 0; i <= top; i++)
    out[i] = add_mod(i <= dp ? out[i] : 0, i <= dh ? h[i] : 0, c.p);
  return trimmed_degree(out, top);
}

// Scratch of the matrix products of half_gcd at degree n: two entries of
// R Q, one product, and the products' scratch or the shared transforms of
// eight factors and four sums.
static inline i64 matrix_product_itch(i64 n) {
  const i64 w = matrix_entry_words(n);
  const i64 a = polmul64s_itch((int)(w - 1), (int)(w - 1)),
            b = shared_products_itch(8, 4, w);
  return 3 * w + (a > b ? a : b);
}

// M <- R Q for Q = [[q, 1], [1, 0]]: [[r11 q + r12, r11], [r21 q + r22, r21]].
static inline void times_quotient(const GcdMatrix &R, const i64 *q, int dq,
                                  GcdMatrix &M, i64 room, i64 *S, GcdCtx &c) {
  M.d[0] =
      mul_add_poly(R.e[0], R.d[0], q, dq, R.e[1], R.d[1], M.e[0], room, S, c);
  M.d[2] =
      mul_add_poly(R.e[2], R.d[2], q, dq, R.e[3], R.d[3], M.e[2], room, S, c);
  for (int i = 0; i <= R.d[0]; i++) M.e[1][i] = R.e[0][i];
  for (int i = 0; i <= R.d[2]; i++) M.e[3][i] = R.e[2][i];
  M.d[1] = R.d[0], M.d[3] = R.d[2];
  M.det = -R.det;
}

// M <- (R Q) T, entries within room words each.
static inline void times_quotient_and(const GcdMatrix &R, const i64 *q, int dq,
                                      const GcdMatrix &T, GcdMatrix &M,
                                      i64 room, i64 *S, GcdCtx &c) {
  // R Q = [[u1, r11], [u2, r21]].
  i64 *u1 = S, *u2 = S + room, *P = u2 + room, *PS = P + room;
  const int du1 =
      mul_add_poly(R.e[0], R.d[0], q, dq, R.e[1], R.d[1], u1, room, PS, c);
  const int du2 =
      mul_add_poly(R.e[2], R.d[2], q, dq, R.e[3], R.d[3], u2, room, PS, c);
  const i64 *left[2][2] = {{u1, R.e[0]}, {u2, R.e[2]}};
  const int dleft[2][2] = {{du1, R.d[0]}, {du2, R.d[2]}};
  if (c.failed) return;
  const int dl = du1 > du2 ? du1 : du2, dt = T.d[0] > T.d[1] ? T.d[0] : T.d[1];
  if (shares_transforms((dl < dt ? dl : dt) + 1, c)) {
    // Every product's degree within room, then the four sums at once.
    for (int i = 0; i < 2; i++)
      for (int j = 0; j < 2; j++)
        for (int h = 0; h < 2; h++) {
          const int a = dleft[i][h], b = T.d[2 * h + j];
          if (a >= 0 && b >= 0 && (i64)a + b >= room) {
            c.failed = true;
            return;
          }
        }
    const Factor F[8] = {{u1, du1},        {R.e[0], R.d[0]}, {u2, du2},
                         {R.e[2], R.d[2]}, {T.e[0], T.d[0]}, {T.e[1], T.d[1]},
                         {T.e[2], T.d[2]}, {T.e[3], T.d[3]}};
    // m_ij = left_i1 t_1j + left_i2 t_2j.
    const SumOfTwo sums[4] = {
        {0, 4, 1, 6}, {0, 5, 1, 7}, {2, 4, 3, 6}, {2, 5, 3, 7}};
    i64 *const out[4] = {M.e[0], M.e[1], M.e[2], M.e[3]};
    shared_products(F, 8, sums, 4, out, room, (u64)c.p, (u64 *)P);
    for (int i = 0; i < 4; i++) M.d[i] = trimmed_degree(M.e[i], room - 1);
    M.det = -R.det * T.det;
    return;
  }
  for (int i = 0; i < 2 && !c.failed; i++) {
    for (int j = 0; j < 2 && !c.failed; j++) {
      // m_ij = left_i1 t_1j + left_i2 t_2j.
      const int a = dleft[i][1], b = T.d[2 + j];
      if (a >= 0 && b >= 0 && (i64)a + b >= room) {
        c.failed = true;
        break;
      }
      const int dp = mul_poly(left[i][1], a, T.e[2 + j], b, P, PS, c);
      M.d[2 * i + j] = mul_add_poly(left[i][0], dleft[i][0], T.e[j], T.d[j], P,
                                    dp, M.e[2 * i + j], room, PS, c);
    }
  }
  M.det = -R.det * T.det;
}

// Scratch of half_gcd at degree n with the given base, a bound over every
// path (monotone in n): below the base Euclid's steps; above, the level's
// own R, quotient and second matrix, then the largest of what follows them.
static inline i64 half_gcd_itch(i64 n, i64 base) {
  const i64 e = euclid_half_gcd_itch(n);
  if (n < base || n < 2) return e;
  const i64 m = (n + 1) / 2, n0 = n - m;
  const i64 w0 = matrix_entry_words(n0), m0 = (n0 + 1) / 2;
  const i64 own = 4 * w0 + (n0 + 1) + 4 * m0;
  i64 rest = half_gcd_itch(n0, base);
  const i64 parts[] = {apply_inverse_itch(m, w0),
                       poldiv64s_itch((int)n, (int)n), matrix_product_itch(n)};
  for (i64 x : parts) rest = x > rest ? x : rest;
  return own + rest > e ? own + rest : e;
}

// For deg a = n > deg b = *db, a and b of n + 1 words each: (a, b) <- (c, d)
// with deg c >= ceil(n / 2) > deg d (degrees in *dc, *db) and, when M is
// given, M <- the quotients' matrix (entries of matrix_entry_words(n)
// words).  S has half_gcd_itch(n, ctx.base) words.
static inline void half_gcd(i64 *a, i64 *b, int n, int *dc, int *db,
                            GcdMatrix *M, i64 *S, GcdCtx &c) {
  const int m = (n + 1) / 2;
  if (*db < m) {
    if (M) set_identity(*M);
    *dc = n;
    return;
  }
  if (n < c.base || n < 2) {
    euclid_half_gcd(a, b, n, dc, db, M, S, c);
    return;
  }
  const int n0 = n - m, m0 = (n0 + 1) / 2;
  const i64 w0 = matrix_entry_words(n0);
  GcdMatrix R = matrix_at(S, w0);
  i64 *q = S + 4 * w0;
  GcdMatrix T = matrix_at(q + n0 + 1, m0);
  i64 *X = q + n0 + 1 + 4 * (i64)m0;

  // The top halves' steps, then the low halves brought along.
  int dc0, dd0 = *db - m;
  half_gcd(a + m, b + m, n0, &dc0, &dd0, &R, X, c);
  if (c.failed) return;
  int dC, dD;
  apply_inverse(a, b, m, dc0, dd0, R, w0, &dC, &dD, X, c);
  if (dD < m) {
    if (M) copy_matrix(R, *M);
    *dc = dC, *db = dD;
    return;
  }
  // Over a field dD < m + m0 and dC > dD; anything else is broken input.
  if (dD - m >= m0 || dC <= dD || step_inverse(b[dD], c.p) == 0) {
    c.failed = true;
    return;
  }

  // One division step: (c', d') = (d, c mod d), in (b, a).
  const int dq = dC - dD;
  const int dr = poldiv64s_scr(a, b, dC, dD, c.p, X);
  for (int i = 0; i <= dq; i++) q[i] = a[dD + i];
  const i64 room = matrix_entry_words(n);
  if (dr < m) {
    if (M) times_quotient(R, q, dq, *M, room, X, c);
    swap_words(a, b, dD);
    *dc = dD, *db = dr;
    return;
  }

  // The second half: the top 2 (l - m) + 1 words of (c', d').
  const int l = dD, k = 2 * m - l;
  int de0, df0 = dr - k;
  half_gcd(b + k, a + k, l - k, &de0, &df0, &T, X, c);
  if (c.failed) return;
  int dE, dF;
  apply_inverse(b, a, k, de0, df0, T, matrix_entry_words(l - k), &dE, &dF, X,
                c);
  if (dF >= m || dE <= dF) {
    c.failed = true;
    return;
  }
  if (M) times_quotient_and(R, q, dq, T, *M, room, X, c);
  swap_words(a, b, dE);
  *dc = dE, *db = dF;
}

}  // namespace fast
}  // namespace zp

#endif
