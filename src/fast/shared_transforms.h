// Sums of two products whose factors recur across the sums, as the half-gcd
// forms them: the four entries of a 2x2 matrix product (each factor in two
// sums) and a matrix applied to a pair (each of the pair in two).  Every
// factor is transformed once per prime instead of once per product, and each
// sum is joined by Chinese remainders once: the residues of its two products
// modulo each prime are added before the join.  Sums of two products of
// residues are non-negative integers, so the join is the exact one as long
// as the primes hold twice a product's bound.
#ifndef ZPOLY64_FAST_SHARED_TRANSFORMS_H
#define ZPOLY64_FAST_SHARED_TRANSFORMS_H

#include "fast/kernel_choice.h"
#include "fast/ntt_primes.h"
#include "fast/transform_length.h"
#include "fast/transform_product.h"
#include "internal/polykernels.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// A factor: its words and degree (-1: zero, its products are left out).
struct Factor {
  const i64 *w;
  int d;
};

// One sum f1 g1 + f2 g2, the factors named by their index.
struct SumOfTwo {
  int f1, g1, f2, g2;
};

// Words for the transform of a product of n words in any kernel: every
// shape's length is at most 2^ceil_log2(n), which (unlike the lengths
// themselves) grows with n.
static inline i64 shared_transform_words(i64 n) {
  return (i64)1 << ceil_log2(n);
}

// Scratch for `factors` factors and `sums` sums of at most n words each:
// every factor's transform, one to consume, the residues of every sum modulo
// every prime, one product's residues and the root table.  Monotone in n.
static inline i64 shared_products_itch(int factors, int sums, i64 n) {
  const i64 L = shared_transform_words(n);
  const int r = primes_needed_any_p(2 * n);
  return (factors + 1) * L + ((i64)sums * r + 1) * n +
         root_table_words((i64)1 << ceil_log2(n));
}

// out[s][0 .. n-1] <- the sum s modulo p, n at least the length of every
// product in it; returns nothing, the callers trim.  W as
// shared_products_itch(factors, sums, n).
static inline void shared_products(const Factor *F, int factors,
                                   const SumOfTwo *S, int sums, i64 *const *out,
                                   i64 n, u64 p, u64 *W) {
  const TransformKernel &K = transform_kernel();
  const TransformLength t = K.shape(n);
  const i64 L = t.L(), M = t.M(), Lw = shared_transform_words(n);
  // The primes hold twice the longest sum of products of one coefficient.
  i64 shorter = 1;
  for (int s = 0; s < sums; s++) {
    const Factor a = F[S[s].f1], b = F[S[s].g1], c = F[S[s].f2], d = F[S[s].g2];
    const i64 x = a.d < b.d ? a.d : b.d, y = c.d < d.d ? c.d : d.d;
    shorter = x + 1 > shorter ? x + 1 : shorter;
    shorter = y + 1 > shorter ? y + 1 : shorter;
  }
  const int r = primes_needed(2 * shorter, p);
  u64 *fw = W, *consumed = fw + factors * Lw, *res = consumed + Lw;
  u64 *one = res + (i64)sums * r * n, *table = one + n;
  for (int j = 0; j < r; j++) {
    const NttPrime &P = kNttPrimes[j];
    const u64 q = P.m.q;
    K.build_roots(table, M, P, false);
    for (int f = 0; f < factors; f++)
      if (F[f].d >= 0) K.load_forward(F[f].w, F[f].d, fw + f * Lw, t, P, table);
    K.invert_roots(table, M, P);
    for (int s = 0; s < sums; s++) {
      u64 *y = res + ((i64)s * r + j) * n;
      const int pairs[2][2] = {{S[s].f1, S[s].g1}, {S[s].f2, S[s].g2}};
      bool any = false;
      for (const auto &pr : pairs) {
        if (F[pr[0]].d < 0 || F[pr[1]].d < 0) continue;
        for (i64 i = 0; i < L; i++) consumed[i] = fw[pr[0] * Lw + i];
        u64 *dst = any ? one : y;
        K.inverse_store(consumed, fw + pr[1] * Lw, n, t, P, table, dst);
        if (any)
          for (i64 i = 0; i < n; i++) {
            const u64 v = y[i] + one[i];
            y[i] = v >= q ? v - q : v;
          }
        any = true;
      }
      if (!any)
        for (i64 i = 0; i < n; i++) y[i] = 0;
    }
  }
  for (int s = 0; s < sums; s++) {
    const u64 *y[kMaxPrimes];
    for (int j = 0; j < r; j++) y[j] = res + ((i64)s * r + j) * n;
    K.crt(y, r, n, p, out[s]);
  }
}

}  // namespace fast
}  // namespace zp

#endif
