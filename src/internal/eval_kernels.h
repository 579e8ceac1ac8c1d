// The kernels of poleval64s.  One Horner chain waits for each product
// before it can start the next, so it runs at the latency of a reduction;
// splitting A into interleaved chains over a power of x keeps several
// independent products in flight and runs at the throughput of the
// multiplier instead:
//
//   A(x) = B_0(y) + x B_1(y) + ... + x^7 B_7(y),   y = x^8,
//
// where B_j has the coefficients A[j], A[j + 8], A[j + 16], ...  Each chain
// is a Horner loop multiplying by the fixed y, a Shoup product (two
// multiplications and a high product, no division); the chains are joined
// by a short Horner loop in x.
#ifndef ZPOLY64_INTERNAL_EVAL_KERNELS_H
#define ZPOLY64_INTERNAL_EVAL_KERNELS_H

#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {

// A(x) mod p for dA >= 1, A[i] in [0, p), p < 2^63 and any word x >= 0: one
// chain over the pre-inverted 2/1 step.  Its setup is one division.
//
// The running value is kept shifted by `shift` (as the record's remainders
// come out), and each coefficient is added to the 128-bit product before
// the reduction instead of after it: x * r + A[i] modulo p in one 2/1 step.
static inline u64 eval_one_chain(const i64 *A, int dA, u64 x, u64 p) {
  const RECIP R = recip1(p);
  const u64 sh = R.shift, inv = R.inv, dn = R.d0;
  u64 r = (u64)A[dA] << sh;  // < dn
  for (int i = dA - 1; i >= 0; i--) {
    // r < dn and A[i] << sh < dn, so x * r + (A[i] << sh) < 2^64 * dn: the
    // high word stays below dn as the 2/1 step requires.
    u64 hi, lo, a = (u64)A[i] << sh;
    mul_wide(x, r, &hi, &lo);
    lo += a;
    hi += (u64)(lo < a);
    r = rem_2by1_preinv(hi, lo, dn, inv);
  }
  return r >> sh;
}

// One Horner step of a chain, r * y + a, left unreduced.  The Shoup product
// takes any word r and gives < 2p.  With p < 2^62 (kNarrow) the sum is then
// < 3p < 2^64, kept as it is; above, the product is first brought below p
// so that the sum stays < 2p < 2^64.
template <bool kNarrow>
static inline u64 chain_step(u64 r, u64 a, const FixedMul &y) {
  u64 t = fixed_mul_lazy(r, y);
  if (!kNarrow) t = csub_word(t, y.p);
  t += a;
  ZP_ASSERT(kNarrow ? t < 3 * y.p : t < 2 * y.p);
  return t;
}

// A chain's value, < 3p (< 2p above 2^62), brought into [0, p).
static inline u64 reduce_below_3p(u64 r, u64 p) {
  r = r >= p ? r - p : r;
  return csub_word(r, p);
}

// s * x + r modulo p for a residue s and a chain's value r: one step of
// the Horner loop that joins the chains.
static inline u64 join_step(u64 s, u64 r, const FixedMul &x) {
  return (u64)add_mod((i64)fixed_mul(s, x), (i64)reduce_below_3p(r, x.p),
                      (i64)x.p);
}

// A(x) mod p for dA >= 0 with A[i] in [0, p), p < 2^63 and x < p: eight
// interleaved chains over y = x^8.  Setup: two divisions (the quotients of
// x and y) and seven products for the powers; the end: seven steps in x.
template <bool kNarrow>
static inline u64 eval_eight_chains(const i64 *A, int dA, u64 x, u64 p) {
  const FixedMul X = fixed_mul_init(x, p);
  u64 y = x;
  for (int j = 1; j < 8; j++) y = fixed_mul(y, X);
  const FixedMul Y = fixed_mul_init(y, p);

  // The top block holds the 1 to 8 leading coefficients; chains past its
  // end start from 0, which costs them one product by y and changes nothing.
  const int n = dA + 1;
  const int blocks = (n - 1) / 8;
  const i64 *top = A + 8 * blocks;
  const int in_top = n - 8 * blocks;
  u64 r0 = (u64)top[0];
  u64 r1 = in_top > 1 ? (u64)top[1] : 0;
  u64 r2 = in_top > 2 ? (u64)top[2] : 0;
  u64 r3 = in_top > 3 ? (u64)top[3] : 0;
  u64 r4 = in_top > 4 ? (u64)top[4] : 0;
  u64 r5 = in_top > 5 ? (u64)top[5] : 0;
  u64 r6 = in_top > 6 ? (u64)top[6] : 0;
  u64 r7 = in_top > 7 ? (u64)top[7] : 0;
  for (int m = blocks - 1; m >= 0; m--) {
    const i64 *b = A + 8 * m;
    r0 = chain_step<kNarrow>(r0, (u64)b[0], Y);
    r1 = chain_step<kNarrow>(r1, (u64)b[1], Y);
    r2 = chain_step<kNarrow>(r2, (u64)b[2], Y);
    r3 = chain_step<kNarrow>(r3, (u64)b[3], Y);
    r4 = chain_step<kNarrow>(r4, (u64)b[4], Y);
    r5 = chain_step<kNarrow>(r5, (u64)b[5], Y);
    r6 = chain_step<kNarrow>(r6, (u64)b[6], Y);
    r7 = chain_step<kNarrow>(r7, (u64)b[7], Y);
  }

  // r0 + x (r1 + x (r2 + ... + x r7)), each step reduced below p.
  u64 s = reduce_below_3p(r7, p);
  s = join_step(s, r6, X);
  s = join_step(s, r5, X);
  s = join_step(s, r4, X);
  s = join_step(s, r3, X);
  s = join_step(s, r2, X);
  s = join_step(s, r1, X);
  return join_step(s, r0, X);
}

}  // namespace zp

#endif
