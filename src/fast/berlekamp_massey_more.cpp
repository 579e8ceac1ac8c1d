// BerlekampMassey64s_more: Berlekamp-Massey on a growing sequence, each call
// paying for its new terms rather than for all of them.
//
// The half-gcd of BerlekampMassey64s_scr ends at (c, d) and M with
// (a, b)^T = M (c, d)^T, a = x^(2t), b the reversed terms, deg c >= t >
// deg d.  D more term pairs make a' = a x^(2D) and b' = b x^(2D) + l, l the
// new terms reversed, and since M^-1 = det [[m22, -m12], [-m21, m11]] is
// linear,
//   M^-1 (a', b') = (c x^(2D) - det m12 l, d x^(2D) + det m11 l):
// the first keeps its degree deg c + 2D, the second stays below t + 2D
// (deg m11, deg m12 <= t, deg l < 2D), so this is a pair of Euclid's
// sequence of (a', b') with the same quotients.  The steps from there down
// to degree t' = t + D depend only on the top words (the half-gcd's own
// second half): a half-gcd R on them, R^-1 brought to the low words, and
// M' = M R, whose m11 made monic is the classical L.
//
// W starts with the state (t, p, the degrees, then c, d and M's entries
// packed), so a larger W that starts with the same words carries it on.
#include "fast/berlekamp_massey_pair.h"
#include "fast/gcd_crossover.h"
#include "fast/half_gcd.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

constexpr i64 kTag = 0x424d6d6f7265;  // marks a state left by a call
constexpr i64 kHeader = 12;           // tag, p, t, dc, dd, det, d[0..3], spare

// The state's words at most, for n terms: c, d of 2t + 1 words, the
// entries of t + 1.
i64 state_words(i64 n) {
  const i64 t = n > 0 ? n / 2 : 0;
  return kHeader + 2 * (2 * t + 1) + 4 * (t + 1);
}

// The new terms (2D <= 2t words), the product with them (degree < 3t) and
// two products of matrix entries (degree <= 2t each).
i64 temp_words(i64 t) { return 2 * t + (3 * t + 1) + 2 * (2 * t + 1); }

// Working words after the state: the pair, R, M' and a product, then the
// largest scratch of what runs on them.
i64 work_words(i64 n, const GcdCrossovers &x) {
  const i64 t = n > 0 ? n / 2 : 0, m = 2 * t, w = matrix_entry_words(m);
  i64 rest = half_gcd_itch(m, x.base);
  const i64 parts[] = {apply_inverse_itch(m + 1, w),
                       polmul64s_itch((int)t, (int)m),
                       BerlekampMassey64s_itch((int)n)};
  for (i64 v : parts) rest = v > rest ? v : rest;
  return 2 * (m + 1) + 8 * w + temp_words(t) + rest;
}

bool takes_half_gcd(i64 t, const GcdCrossovers &x) {
  return 2 * t >= x.half_gcd;
}

struct State {
  i64 *h;  // header
  i64 *c, *d;
  GcdMatrix M;
};

// The state's arrays at W for t term pairs (degrees from the header).
State state_at(i64 *W, i64 t) {
  State s;
  s.h = W;
  s.c = W + kHeader;
  s.d = s.c + 2 * t + 1;
  s.M = matrix_at(s.d + 2 * t + 1, t + 1);
  return s;
}

void save(i64 *W, i64 p, i64 t, const i64 *c, int dc, const i64 *d, int dd,
          const GcdMatrix &M) {
  State s = state_at(W, t);
  for (int i = 0; i <= dc; i++) s.c[i] = c[i];
  for (int i = 0; i <= dd; i++) s.d[i] = d[i];
  for (int k = 0; k < 4; k++)
    for (int i = 0; i <= M.d[k]; i++) s.M.e[k][i] = M.e[k][i];
  i64 *h = s.h;
  h[0] = kTag, h[1] = p, h[2] = t, h[3] = dc, h[4] = dd, h[5] = M.det;
  for (int k = 0; k < 4; k++) h[6 + k] = M.d[k];
}

int finish(const GcdMatrix &M, int64_t *L, i64 p) {
  polcopy64s(M.e[0], M.d[0], L);
  monic64s(L, M.d[0], p);
  return M.d[0];
}

// x <- x + sign (f g) over `top + 1` words (x zero-extended to them).
int add_product(i64 *x, int dx, const i64 *f, int df, const i64 *g, int dg,
                int sign, i64 *T, i64 *S, const GcdCtx &c) {
  const i64 p = c.p;
  const int dp = mul_poly(f, df, g, dg, T, S, c);
  const int top = dx > dp ? dx : dp;
  for (int i = dx + 1; i <= top; i++) x[i] = 0;
  for (int i = 0; i <= dp; i++)
    x[i] = sign > 0 ? add_mod(x[i], T[i], p) : sub_mod(x[i], T[i], p);
  return trimmed_degree(x, top);
}

// The term pairs of a state left by a call on m terms at p, or 0 when W
// holds none (or words that cannot be one: every degree is checked).
i64 carried_pairs(const i64 *W, int m, i64 p) {
  if (m <= 0 || W[0] != kTag || W[1] != p) return 0;
  const i64 t = W[2];
  if (t < 1 || 2 * t > m) return 0;
  const i64 dc = W[3], dd = W[4];
  if (dc < t || dc > 2 * t || dd < -1 || dd >= t) return 0;
  if (W[5] != 1 && W[5] != -1) return 0;
  for (int k = 0; k < 4; k++)
    if (W[6 + k] < -1 || W[6 + k] > t) return 0;
  return t;
}

}  // namespace

int64_t BerlekampMassey64s_more_itch(int n) {
  i64 work = 0;
  const GcdCrossovers *sets[2];
  const int count = gcd_crossover_sets(sets);
  for (int i = 0; i < count; i++) {
    const i64 v = work_words(n, *sets[i]);
    work = v > work ? v : work;
  }
  return state_words(n) + work;
}

int BerlekampMassey64s_more(const int64_t *S, int m, int n, int64_t *L,
                            int64_t *W, int64_t p) {
  const int used = trimmed_degree(S, (i64)n - 1) + 1;
  const i64 t = used / 2;
  i64 *work = W + state_words(n);
  if (p < 2) return BerlekampMassey64s(S, n, L, work, p);
  const GcdCrossovers &x = gcd_crossovers(p);
  const i64 tm = carried_pairs(W, m, p);
  W[0] = 0;  // no state unless one is saved below
  if (!takes_half_gcd(t, x)) return BerlekampMassey64s(S, n, L, work, p);

  const i64 m2 = 2 * t, w = matrix_entry_words(m2);
  i64 *a = work, *b = a + m2 + 1;
  GcdMatrix R = matrix_at(b + m2 + 1, w), N = matrix_at(R.e[0] + 4 * w, w);
  i64 *T = N.e[0] + 4 * w, *X = T + temp_words(t);
  GcdCtx c = gcd_ctx(p, x.base, x.shared);
  int dc, dd;
  GcdMatrix *result;

  if (tm == 0 || tm >= t) {
    // A fresh half-gcd on x^(2t) and the reversed terms.
    dd = terms_pair(S, m2, a, b);
    if (dd < t) return BerlekampMassey64s(S, n, L, work, p);
    half_gcd(a, b, (int)m2, &dc, &dd, &N, X, c);
    result = &N;
  } else {
    // Carry the state on: the pair M^-1 (a', b'), then the top words' steps.
    State s = state_at(W, tm);
    const int sdc = (int)s.h[3], sdd = (int)s.h[4];
    s.M.det = (int)s.h[5];
    for (int k = 0; k < 4; k++) s.M.d[k] = (int)s.h[6 + k];
    const i64 D = t - tm, shift = 2 * D;
    i64 *l = T;  // the new terms reversed, 2D words
    for (i64 k = 0; k < shift; k++) l[k] = S[m2 - 1 - k];
    const int dl = trimmed_degree(l, shift - 1);
    for (i64 i = 0; i <= m2; i++) a[i] = b[i] = 0;
    for (int i = 0; i <= sdc; i++) a[shift + i] = s.c[i];
    for (int i = 0; i <= sdd; i++) b[shift + i] = s.d[i];
    i64 *P = T + shift, *E = P + 3 * t + 1, *F = E + 2 * t + 1;
    dc = add_product(a, sdc < 0 ? -1 : (int)(sdc + shift), s.M.e[1], s.M.d[1],
                     l, dl, -s.M.det, P, X, c);
    dd = add_product(b, sdd < 0 ? -1 : (int)(sdd + shift), s.M.e[0], s.M.d[0],
                     l, dl, s.M.det, P, X, c);
    if (dc != sdc + shift || dd >= dc) {
      c.failed = true;  // not a pair of Euclid's sequence: broken input
    } else if (dd >= t) {
      const i64 k = 2 * t - dc;
      int de0, df0 = dd - (int)k;
      half_gcd(a + k, b + k, dc - (int)k, &de0, &df0, &R, X, c);
      if (!c.failed)
        apply_inverse(a, b, k, de0, df0, R, matrix_entry_words(dc - k), &dc,
                      &dd, X, c);
    } else {
      set_identity(R);
    }
    // M' = M R; over a field no entry passes degree t.
    for (int i = 0; i < 2 && !c.failed; i++)
      for (int j = 0; j < 2 && !c.failed; j++) {
        int de = mul_poly(s.M.e[2 * i], s.M.d[2 * i], R.e[j], R.d[j], E, X, c);
        de = add_product(E, de, s.M.e[2 * i + 1], s.M.d[2 * i + 1], R.e[2 + j],
                         R.d[2 + j], 1, F, X, c);
        if (de > t) {
          c.failed = true;
          break;
        }
        for (int h = 0; h <= de; h++) N.e[2 * i + j][h] = E[h];
        N.d[2 * i + j] = de;
      }
    N.det = s.M.det * R.det;
    result = &N;
  }
  if (c.failed || dd >= t || dc < t || result->d[0] < 0 || result->d[0] > t)
    return BerlekampMassey64s(S, n, L, work, p);
  save(W, p, t, a, dc, b, dd, *result);
  return finish(*result, L, p);
}
