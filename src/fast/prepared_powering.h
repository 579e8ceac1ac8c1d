// Powers modulo a prepared modulus (prepared_modulus.h): each square costs
// one forward and one inverse transform plus the two products of the
// reduction against prepared transforms.  A linear base (x + a, as the root
// finder raises) multiplies in O(d) words; a longer base goes by sliding
// windows over its odd powers, kept transformed.
#ifndef ZPOLY64_FAST_PREPARED_POWERING_H
#define ZPOLY64_FAST_PREPARED_POWERING_H

#include "fast/linear_power.h"
#include "fast/prepared_modulus.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Odd powers a, a^3, .., a^(2^w - 1) for windows of up to w bits: 3 bits
// suit exponents of 25 to 63 bits (about n / 4 products instead of n / 2).
constexpr int kMaxWindowBits = 3;
constexpr int kOddPowers = 1 << (kMaxWindowBits - 1);

static inline int window_bits(int bits) {
  return bits <= 8 ? 1 : bits <= 24 ? 2 : 3;
}

// Words for the odd powers of a base of degree below d: their
// coefficients and their transforms.
static inline i64 window_words(i64 d) {
  const i64 Ls = transform_kernel().shape(2 * d - 1).L();
  return kOddPowers * (d + primes_needed_any_p(d) * Ls);
}

// c <- c^2 mod f.  A square below x^d needs no reduction, and while it
// is short (the first bits of the exponent) the ordinary square is cheaper
// than one in the full shape.
static inline int square_mod(const PreparedModulus &m, i64 *c, int dc) {
  if (2 * (i64)dc >= m.d) return prepared_mulmod(m, c, dc, nullptr, dc, c);
  if (dc < 0) return -1;
  const int ds = polsqr64s_scr(c, m.S, dc, m.p, (i64 *)m.res);
  for (i64 i = 0; i <= 2 * (i64)dc; i++) c[i] = m.S[i];
  return ds;
}

// c <- a^n mod f for a = a1 x + a0, n >= 1; c has d words.
static inline int linear_power(const PreparedModulus &m, i64 a1, i64 a0, u64 n,
                               i64 *c) {
  return linear_power_with(
      a1, a0, n, m.f, (int)m.d, m.u, c, m.p,
      [&](i64 *x, int dx) { return square_mod(m, x, dx); });
}

// c <- a^n mod f for a of degree 2 <= da < d, n >= 1, by sliding windows.
// X holds window_words(d) words.
static inline int window_power(const PreparedModulus &m, const i64 *a, int da,
                               u64 n, i64 *c, i64 *X) {
  const i64 d = m.d;
  const int bits = 64 - (int)clz64(n), w = window_bits(bits);
  const int odd = 1 << (w - 1);
  i64 *coef[kOddPowers];
  int deg[kOddPowers];
  u64 *hat[kOddPowers][kMaxPrimes];
  const i64 Ls = m.sq.L();
  u64 *h = (u64 *)(X + kOddPowers * d);
  for (int i = 0; i < odd; i++) {
    coef[i] = X + i * d;
    for (int j = 0; j < m.r; j++) hat[i][j] = h, h += Ls;
  }
  // a, then a^2 in c, then a^(2i + 1) = a^(2i - 1) a^2.
  for (i64 i = 0; i <= da; i++) coef[0][i] = a[i];
  deg[0] = da;
  prepared_transform(m, coef[0], deg[0], hat[0]);
  if (odd > 1) {
    // a^2 borrows the last slot, which is written last.
    u64 *const *sq_hat = hat[odd - 1];
    for (i64 i = 0; i <= da; i++) c[i] = a[i];
    const int d2 = square_mod(m, c, da);
    if (d2 >= 0) prepared_transform(m, c, d2, sq_hat);
    for (int i = 1; i < odd; i++) {
      deg[i] = prepared_mulmod(m, coef[i - 1], deg[i - 1], sq_hat, d2, coef[i]);
      if (deg[i] >= 0) prepared_transform(m, coef[i], deg[i], hat[i]);
    }
  }
  // Left to right: each window starts and ends on a set bit.
  int dc = -2;  // c unset
  for (int b = bits - 1; b >= 0;) {
    if (!((n >> b) & 1)) {
      dc = square_mod(m, c, dc);
      b--;
      continue;
    }
    int lo = b - w + 1 > 0 ? b - w + 1 : 0;
    while (!((n >> lo) & 1)) lo++;
    const int v = (int)((n >> lo) & ((1u << (b - lo + 1)) - 1));  // odd
    if (dc == -2) {
      for (i64 i = 0; i < d; i++) c[i] = 0;
      const i64 *src = coef[v >> 1];
      for (i64 i = 0; i <= deg[v >> 1]; i++) c[i] = src[i];
      dc = deg[v >> 1];
    } else {
      for (int s = b; s >= lo; s--) dc = square_mod(m, c, dc);
      dc = prepared_mulmod(m, c, dc, hat[v >> 1], deg[v >> 1], c);
    }
    b = lo - 1;
  }
  return dc;
}

// Words of W for prepared_power with a modulus of degree dB >= 2 and a
// base of degree dA < dB.
static inline i64 prepared_power_itch(int dA, int dB) {
  i64 words = prepared_modulus_itch(dB);
  if (dA >= 2) words += window_words(dB);
  return words;
}

// C[0 .. dB-1] <- A^n mod B for dB >= 2, B[dB] with inverse u, 0 <= dA < dB,
// n >= 2; W of prepared_power_itch(dA, dB) words.  Returns deg C.
static inline int prepared_power(const i64 *A, int dA, u64 n, const i64 *B,
                                 int dB, i64 u, i64 *C, i64 *W, i64 p) {
  if (dA == 0) {
    C[0] = powmod64s(A[0], (int64_t)n, p);
    return C[0] == 0 ? -1 : 0;
  }
  PreparedModulus m;
  prepare_modulus(m, B, dB, p, u, transform_kernel(), (u64 *)W);
  if (dA == 1) return linear_power(m, A[1], A[0], n, C);
  return window_power(m, A, dA, n, C, W + prepared_modulus_itch(dB));
}

}  // namespace fast
}  // namespace zp

#endif
