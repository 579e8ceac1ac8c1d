// The 2x2 polynomial matrices of the half-gcd and the state its recursion
// shares.  A quotient step (a, b) -> (b, a - q b) is the matrix
// [[q, 1], [1, 0]] read as (a, b)^T = Q (b, r)^T; a run of steps is the
// product M = Q1 Q2 ... Qk, whose entries are sums of products of quotients
// without signs, and det M = (-1)^k.  The reduced pair is then
//   (c, d) = M^-1 (a, b) = det M (m22 a - m12 b, m11 b - m21 a).
#ifndef ZPOLY64_FAST_GCD_MATRIX_H
#define ZPOLY64_FAST_GCD_MATRIX_H

#include "fast/linear_step_ifma.h"
#include "internal/cpu.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// The modulus with its record, the degree below which the half-gcd runs
// Euclid's steps, where its products start sharing transforms, and the flag
// raised when a leading coefficient has no inverse (p not prime) or a degree
// leaves the bounds the scratch was sized for; once raised, every level returns
// at once.
struct GcdCtx {
  i64 p;
  RECIP rec;
  i64 base, shared;
  bool vector_steps;  // linear steps on AVX-512 IFMA (linear_step_ifma.h)
  bool failed;
};

// `shared`: the shorter factor's length from which products share their
// transforms.  The vector steps where the processor has them and p fits.
static inline GcdCtx gcd_ctx(i64 p, i64 base, i64 shared) {
  return GcdCtx{p,
                recip1((UINT64)p),
                base,
                shared,
                p < kIfmaStepModulus && have_avx512ifma(),
                false};
}

// Inverse of a residue a modulo p >= 2, 0 when there is none.  Each step of
// the half-gcd's Euclid needs one, on the critical path; plain hardware
// divisions take 150 ns per inverse at p = 2^63 - 25 on Zen 4 against 275 ns
// for inv_mod's subtraction-first quotients, whose branches mispredict.  The
// cofactors are formed modulo 2^64: the true ones stay within (-p, p), so
// the wrapped words are exact.
static inline i64 step_inverse(i64 a, i64 p) {
  u64 r0 = (u64)p, r1 = (u64)a, s0 = 0, s1 = 1;
  while (r1 != 0) {
    const u64 q = r0 / r1, r = r0 - q * r1, s = s0 - q * s1;
    r0 = r1, r1 = r, s0 = s1, s1 = s;
  }
  if (r0 != 1) return 0;
  return (i64)s0 < 0 ? (i64)s0 + p : (i64)s0;
}

// Entries m11, m12, m21, m22 in e[0..3] with their degrees (-1 for zero),
// and det M = +1 or -1.
struct GcdMatrix {
  i64 *e[4];
  int d[4];
  int det;
};

// Words of each entry of the matrix of a half-gcd on a dividend of degree
// n: its entries have degree at most n - deg c <= n - ceil(n / 2).
static inline i64 matrix_entry_words(i64 n) { return n / 2 + 1; }

// Entries placed at S, w words each.
static inline GcdMatrix matrix_at(i64 *S, i64 w) {
  GcdMatrix M;
  for (int i = 0; i < 4; i++) M.e[i] = S + i * w, M.d[i] = -1;
  M.det = 1;
  return M;
}

static inline void set_identity(GcdMatrix &M) {
  M.e[0][0] = M.e[3][0] = 1;
  M.d[0] = M.d[3] = 0;
  M.d[1] = M.d[2] = -1;
  M.det = 1;
}

static inline void copy_matrix(const GcdMatrix &from, GcdMatrix &to) {
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j <= from.d[i]; j++) to.e[i][j] = from.e[i][j];
    to.d[i] = from.d[i];
  }
  to.det = from.det;
}

// out <- f q + g for a quotient q of degree dq >= 0; out overlaps neither.
// The linear quotient, by far the most common, takes two record products
// summed before one reduction (as polsubmulP forms them); longer ones sum
// their products in the two-word accumulator.
static inline int mul_add(const i64 *f, int df, const i64 *q, int dq,
                          const i64 *g, int dg, i64 *out, const GcdCtx &c) {
  const i64 p = c.p;
  const int top = df < 0 ? dg : (df + dq > dg ? df + dq : dg);
  if (dq == 1 && c.vector_steps) {
    ifma_linear_combination<false>(f, df, (u64)q[1], (u64)q[0], g, dg, out,
                                   (u64)p);
    return trimmed_degree(out, top < 0 ? 0 : top);
  }
  if (df >= 0 && dq == 1) {
    const u64 sh = c.rec.shift, inv = c.rec.inv, dn = c.rec.d0;
    const u64 q0 = (u64)q[0], q1 = (u64)q[1];
    // Word i is f[i - 1] q1 + f[i] q0: both products of shifted words are
    // below p dn, their sum below 2^64 dn, as one 2/1 step needs.
    for (int i = 0; i <= df + 1; i++) {
      const u64 cur = i <= df ? (u64)f[i] << sh : 0;
      const u64 prev = i > 0 ? (u64)f[i - 1] << sh : 0;
      u64 h1, l1, h0, l0;
      mul_wide(q1, prev, &h1, &l1);
      mul_wide(q0, cur, &h0, &l0);
      l1 += l0;
      h1 += h0 + (u64)(l1 < l0);
      const i64 s = (i64)(rem_2by1_preinv(h1, l1, dn, inv) >> sh);
      out[i] = i <= dg ? add_mod(s, g[i], p) : s;
    }
    for (int i = df + 2; i <= dg; i++) out[i] = g[i];
  } else {
    for (int i = 0; i <= top; i++) {
      i64 s = 0;
      if (df >= 0) {
        const int j0 = i - dq > 0 ? i - dq : 0, j1 = i < df ? i : df;
        if (j0 <= j1) {
          Acc a = dot_rev<true>(f + j0, q + (i - j0), j1 - j0 + 1, (u64)p);
          s = (i64)acc_reduce(a, (u64)p);
        }
      }
      out[i] = i <= dg ? add_mod(s, g[i], p) : s;
    }
  }
  return trimmed_degree(out, top);
}

}  // namespace fast
}  // namespace zp

#endif
