// BerlekampMassey64s_scr: the classical routine's extended-Euclid form, on
// x^(2t) and the reversed terms, by one half-gcd above the crossover.  The
// half-gcd stops exactly where the classical loop does: at the pair (c, d)
// of Euclid's sequence with deg c >= t > deg d.  With (a, b)^T = M (c, d)^T
// and det M = +-1, d = +-(m11 b - m21 a), so the cofactor of the reversed
// terms that the classical loop carries is m11 up to a unit, and made
// monic it is the classical L.
#include "fast/berlekamp_massey_pair.h"
#include "fast/gcd_crossover.h"
#include "fast/half_gcd.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

// The half-gcd on x^(2t) and degree below 2t pays where the gcd's does.
bool takes_half_gcd(i64 t, const GcdCrossovers &x) {
  return 2 * t >= x.half_gcd;
}

i64 classical_words(i64 t) { return 6 * t + 3; }

// Layout of W: a = x^(2t) and b (2t + 1 words each), M's four entries,
// then the half-gcd's scratch.
i64 half_gcd_words(i64 t, const GcdCrossovers &x) {
  const i64 n = 2 * t;
  return 2 * (n + 1) + 4 * matrix_entry_words(n) + half_gcd_itch(n, x.base);
}

}  // namespace

// The larger of the classical scratch and that of the half-gcd under every
// set of crossovers the process may use (they depend on p).
int64_t BerlekampMassey64s_itch(int n) {
  const i64 t = n > 0 ? n / 2 : 0;
  i64 words = classical_words(t);
  const GcdCrossovers *sets[2];
  const int count = gcd_crossover_sets(sets);
  for (int i = 0; i < count; i++)
    if (takes_half_gcd(t, *sets[i])) {
      const i64 h = half_gcd_words(t, *sets[i]);
      words = h > words ? h : words;
    }
  return words;
}

// Short sequences, p < 2 and broken input (a leading coefficient without
// inverse, p not prime) take the classical routine, on the untouched terms.
int BerlekampMassey64s_scr(const int64_t *S, int n, int64_t *L, int64_t *W,
                           int64_t p) {
  const int used = trimmed_degree(S, (i64)n - 1) + 1;
  const int t = used / 2;
  if (p < 2) return BerlekampMassey64s(S, n, L, W, p);
  const GcdCrossovers &x = gcd_crossovers(p);
  if (!takes_half_gcd(t, x)) return BerlekampMassey64s(S, n, L, W, p);
  const i64 m = 2 * (i64)t;
  i64 *a = W, *b = a + m + 1;
  int db = terms_pair(S, m, a, b);
  if (db < t) return BerlekampMassey64s(S, n, L, W, p);  // 1, or no terms
  GcdMatrix M = matrix_at(b + m + 1, matrix_entry_words(m));
  i64 *scratch = b + m + 1 + 4 * matrix_entry_words(m);
  GcdCtx c = gcd_ctx(p, x.base, x.shared);
  int dc;
  half_gcd(a, b, (int)m, &dc, &db, &M, scratch, c);
  if (c.failed || M.d[0] < 0 || M.d[0] > t)
    return BerlekampMassey64s(S, n, L, W, p);
  polcopy64s(M.e[0], M.d[0], L);
  monic64s(L, M.d[0], p);
  return M.d[0];
}
