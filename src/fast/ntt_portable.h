// The portable transform kernel: radix-4 passes over a power-of-two array
// with one root per block, lazy reductions in [0, 4q).
//
// The transform splits x^S - r (block (d, k) of size S, r = 1 at the top)
// into x^(S/2) - s and x^(S/2) + s with s^2 = r; writing s for block k as
// T[k], the roots of all levels come from one table of M / 2 words,
// T[k] = w_{2^(d+1)}^rev_d(k) for any d with k < 2^d (rev_d reverses d
// bits), which satisfies T[2^d + i] = w_{2^(d+2)} T[i].  The children of
// block k are blocks 2k and 2k + 1 and T[2k + 1] = w_4 T[2k].  A radix-4
// pass does two such levels at once; an odd last level is a radix-2 pass.
// Large arrays are walked depth first, so each block below kIterBlock words
// is finished while it is in cache.
#ifndef ZPOLY64_FAST_NTT_PORTABLE_H
#define ZPOLY64_FAST_NTT_PORTABLE_H

#include "fast/montgomery.h"
#include "internal/assert.h"

namespace zp {
namespace fast {

// Block k of 4h words: two levels with the roots T[k], then T[2k], T[2k+1].
static inline void fwd_radix4(u64 *a, i64 h, i64 k, const u64 *T, MontPrime m) {
  const u64 q2 = 2 * m.q;
  const u64 s1 = T[k], s2 = T[2 * k], s3 = T[2 * k + 1];
  u64 *a0 = a, *a1 = a + h, *a2 = a + 2 * h, *a3 = a + 3 * h;
  for (i64 i = 0; i < h; i++) {
    ZP_ASSERT(a0[i] < 2 * q2 && a1[i] < 2 * q2 && a2[i] < 2 * q2 &&
              a3[i] < 2 * q2);
    // Inputs < 4q; every unmultiplied term is first brought below 2q and
    // every product is < 2q, so each sum or difference (+2q) stays < 4q.
    u64 x0 = csub(a0[i], q2), x1 = csub(a1[i], q2);
    u64 t2 = mont_mul(a2[i], s1, m), t3 = mont_mul(a3[i], s1, m);
    u64 b0 = csub(x0 + t2, q2), b2 = csub(x0 - t2 + q2, q2);
    u64 b1 = x1 + t3, b3 = x1 - t3 + q2;
    u64 u = mont_mul(b1, s2, m), v = mont_mul(b3, s3, m);
    a0[i] = b0 + u;
    a1[i] = b0 - u + q2;
    a2[i] = b2 + v;
    a3[i] = b2 - v + q2;
  }
}

// fwd_radix4 for block 0, whose roots are 1, 1 and w_4: one product
// instead of four.  The terms that were products are brought below 2q by
// subtraction instead, so every bound of fwd_radix4 holds.
static inline void fwd_radix4_first(u64 *a, i64 h, const u64 *T, MontPrime m) {
  const u64 q2 = 2 * m.q;
  const u64 s3 = T[1];
  u64 *a0 = a, *a1 = a + h, *a2 = a + 2 * h, *a3 = a + 3 * h;
  for (i64 i = 0; i < h; i++) {
    u64 x0 = csub(a0[i], q2), x1 = csub(a1[i], q2);
    u64 t2 = csub(a2[i], q2), t3 = csub(a3[i], q2);
    u64 b0 = csub(x0 + t2, q2), b2 = csub(x0 - t2 + q2, q2);
    u64 b1 = x1 + t3, b3 = x1 - t3 + q2;
    u64 u = csub(b1, q2), v = mont_mul(b3, s3, m);
    a0[i] = b0 + u;
    a1[i] = b0 - u + q2;
    a2[i] = b2 + v;
    a3[i] = b2 - v + q2;
  }
}

// Inverse of fwd_radix4 times 4, with the inverted roots.
static inline void inv_radix4(u64 *a, i64 h, i64 k, const u64 *Ti,
                              MontPrime m) {
  const u64 q2 = 2 * m.q, q4 = 4 * m.q;
  const u64 s1 = Ti[k], s2 = Ti[2 * k], s3 = Ti[2 * k + 1];
  u64 *a0 = a, *a1 = a + h, *a2 = a + 2 * h, *a3 = a + 3 * h;
  for (i64 i = 0; i < h; i++) {
    // Inputs < 4q: sums < 8q are brought below 4q before they are added
    // again; differences get +4q (or +2q from terms < 2q) and are
    // multiplied, which leaves them < 2q.
    u64 c0 = a0[i], c1 = a1[i], c2 = a2[i], c3 = a3[i];
    ZP_ASSERT(c0 < q4 && c1 < q4 && c2 < q4 && c3 < q4);
    u64 b0 = csub(c0 + c1, q4), b2 = csub(c2 + c3, q4);
    u64 b1 = mont_mul(c0 - c1 + q4, s2, m);
    u64 b3 = mont_mul(c2 - c3 + q4, s3, m);
    a0[i] = csub(b0 + b2, q4);
    a2[i] = mont_mul(b0 - b2 + q4, s1, m);
    a1[i] = b1 + b3;
    a3[i] = mont_mul(b1 - b3 + q2, s1, m);
  }
}

// inv_radix4 for block 0 (inverted roots 1, 1 and w_4^-1).  Sums of a term
// < 4q and one < 2q are < 6q, and one subtraction of 4q leaves them < 4q.
static inline void inv_radix4_first(u64 *a, i64 h, const u64 *Ti, MontPrime m) {
  const u64 q2 = 2 * m.q, q4 = 4 * m.q;
  const u64 s3 = Ti[1];
  u64 *a0 = a, *a1 = a + h, *a2 = a + 2 * h, *a3 = a + 3 * h;
  for (i64 i = 0; i < h; i++) {
    u64 c0 = a0[i], c1 = a1[i], c2 = a2[i], c3 = a3[i];
    ZP_ASSERT(c0 < q4 && c1 < q4 && c2 < q4 && c3 < q4);
    u64 b0 = csub(c0 + c1, q4), b2 = csub(c2 + c3, q4);
    u64 b1 = csub(c0 - c1 + q4, q4);
    u64 b3 = mont_mul(c2 - c3 + q4, s3, m);
    a0[i] = csub(b0 + b2, q4);
    a2[i] = csub(b0 - b2 + q4, q4);
    a1[i] = csub(b1 + b3, q4);
    a3[i] = csub(b1 - b3 + q2, q4);
  }
}

// The last level when log2 of the block is odd: pairs with the root T[k].
static inline void fwd_radix2_pairs(u64 *a, i64 pairs, i64 k0, const u64 *T,
                                    MontPrime m) {
  const u64 q2 = 2 * m.q;
  for (i64 j = 0; j < pairs; j++) {
    ZP_ASSERT(a[2 * j] < 2 * q2 && a[2 * j + 1] < 2 * q2);
    u64 x0 = csub(a[2 * j], q2);  // < 2q
    u64 t = mont_mul(a[2 * j + 1], T[k0 + j], m);
    a[2 * j] = x0 + t;  // < 4q
    a[2 * j + 1] = x0 - t + q2;
  }
}

static inline void inv_radix2_pairs(u64 *a, i64 pairs, i64 k0, const u64 *Ti,
                                    MontPrime m) {
  const u64 q4 = 4 * m.q;
  for (i64 j = 0; j < pairs; j++) {
    u64 c0 = a[2 * j], c1 = a[2 * j + 1];  // < 4q
    ZP_ASSERT(c0 < q4 && c1 < q4);
    a[2 * j] = csub(c0 + c1, q4);  // < 8q before, < 4q after
    a[2 * j + 1] = mont_mul(c0 - c1 + q4, Ti[k0 + j], m);
  }
}

constexpr i64 kIterBlock = 1024;  // words: 8 KiB, well inside L1 and L2

// Block k of S words, all levels, breadth first.
static inline void fwd_block(u64 *a, i64 S, i64 k, const u64 *T, MontPrime m) {
  i64 len = S, kb = k;
  for (; len >= 4; len >>= 2, kb <<= 2)
    for (i64 j = 0; j < S / len; j++)
      if (kb + j == 0)
        fwd_radix4_first(a, len / 4, T, m);
      else
        fwd_radix4(a + j * len, len / 4, kb + j, T, m);
  if (len == 2) fwd_radix2_pairs(a, S / 2, kb, T, m);
}

static inline void inv_block(u64 *a, i64 S, i64 k, const u64 *Ti, MontPrime m) {
  int levels = 0;
  while ((i64)1 << levels < S) levels++;
  i64 len = (levels & 1) ? 2 : 1;
  if (len == 2) inv_radix2_pairs(a, S / 2, k << (levels - 1), Ti, m);
  for (len *= 4; len <= S; len <<= 2) {
    i64 kb = k * (S / len);
    for (i64 j = 0; j < S / len; j++)
      if (kb + j == 0)
        inv_radix4_first(a, len / 4, Ti, m);
      else
        inv_radix4(a + j * len, len / 4, kb + j, Ti, m);
  }
}

static inline void fwd_depth_first(u64 *a, i64 S, i64 k, const u64 *T,
                                   MontPrime m) {
  if (S <= kIterBlock) return fwd_block(a, S, k, T, m);
  if (k == 0)
    fwd_radix4_first(a, S / 4, T, m);
  else
    fwd_radix4(a, S / 4, k, T, m);
  for (i64 c = 0; c < 4; c++)
    fwd_depth_first(a + c * (S / 4), S / 4, 4 * k + c, T, m);
}

static inline void inv_depth_first(u64 *a, i64 S, i64 k, const u64 *Ti,
                                   MontPrime m) {
  if (S <= kIterBlock) return inv_block(a, S, k, Ti, m);
  for (i64 c = 0; c < 4; c++)
    inv_depth_first(a + c * (S / 4), S / 4, 4 * k + c, Ti, m);
  if (k == 0)
    inv_radix4_first(a, S / 4, Ti, m);
  else
    inv_radix4(a, S / 4, k, Ti, m);
}

static inline void portable_forward(u64 *a, i64 M, const u64 *T, MontPrime m) {
  fwd_depth_first(a, M, 0, T, m);
}

static inline void portable_inverse(u64 *a, i64 M, const u64 *Ti, MontPrime m) {
  inv_depth_first(a, M, 0, Ti, m);
}

// Inputs < 4q: the product is < 16 q^2 < 2^64 q (q < 2^50), as mont_mul
// requires.
static inline void portable_pointwise_mul(u64 *a, const u64 *b, i64 n,
                                          MontPrime m) {
  for (i64 i = 0; i < n; i++) a[i] = mont_mul(a[i], b[i], m);
}

static inline void portable_pointwise_sqr(u64 *a, i64 n, MontPrime m) {
  for (i64 i = 0; i < n; i++) a[i] = mont_mul(a[i], a[i], m);
}

}  // namespace fast
}  // namespace zp

#endif
