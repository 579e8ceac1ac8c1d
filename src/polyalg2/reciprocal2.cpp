// Two-word pre-inverted modulus: recip2 makes the record once (one hardware
// division), then rec256 and mulrec128 reduce with the Moller-Granlund 3/2
// step, which needs multiplications only.
#include "internal/assert.h"
#include "internal/trap.h"
#include "internal/wide.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace {

// The 3/2 step: q = floor(W / Dn) and W mod Dn for a normalised W =
// (w2:w1:w0) with (w2:w1) < Dn = (d1:d0), 2^127 <= Dn, and inv =
// floor((2^192 - 1) / Dn) - 2^64.  The estimate q1 + 1 is at most one too
// large and, rarely, one too small; the two corrections fix each case.
// Written on words with carry chains: as 128-bit arithmetic GCC spilled the
// products to the stack.
//
// The normalising shifts are left to the callers: a four-word reduction is
// two steps whose intermediate remainder stays normalised (the remainder of
// U * 2^s by Dn is (U mod D) * 2^s), so it shifts its operand once on the
// way in and its result once on the way out, instead of at every step.
__attribute__((always_inline)) inline u64 _rec32(u64 w2, u64 w1, u64 w0,
                                                 u64 inv, u64 d0, u64 d1,
                                                 u64 *r1_out, u64 *r0_out) {
  ZP_ASSERT(w2 < d1 || (w2 == d1 && w1 < d0));
  // (q1:q0) = inv * w2 + (w2:w1), mod 2^128.
  u64 q1, q0;
  mul_wide(inv, w2, &q1, &q0);
  add_carry(add_carry(0, q0, w1, &q0), q1, w2, &q1);
  // The remainder for the estimate q1 + 1, mod 2^128:
  // (w1:w0) - (d1:d0) - q1 * d1 * 2^64 - q1 * d0, the first difference
  // formed off the estimate's path.
  u64 c1, c0, t1, t0, r1, r0;
  sub_borrow(sub_borrow(0, w0, d0, &c0), w1, d1, &c1);
  mul_wide(q1, d0, &t1, &t0);
  r1 = c1 - q1 * d1;
  sub_borrow(sub_borrow(0, c0, t0, &r0), r1, t1, &r1);
  // r1 >= q0 says the estimate was one too large: add Dn back and keep q1.
  // A selection, since the branch is unpredictable.
  u64 s1, s0;
  add_carry(add_carry(0, r0, d0, &s0), r1, d1, &s1);
  const bool too_large = r1 >= q0;
  q1 += too_large ? 0 : 1;
  r0 = too_large ? s0 : r0;
  r1 = too_large ? s1 : r1;
  if (__builtin_expect(r1 > d1 || (r1 == d1 && r0 >= d0), 0)) {
    ++q1;  // one too small
    sub_borrow(sub_borrow(0, r0, d0, &r0), r1, d1, &r1);
  }
  *r1_out = r1;
  *r0_out = r0;
  return q1;
}

// The four-word value (a3:a2:a1:a0), with (a3:a2) < D, divided by D of
// record R: quotient words qh, ql and remainder (y1:y0).  Two 3/2 steps: the
// top three words, then the remainder X with a0.  U << shift stays within
// four words because U < D * 2^128.
__attribute__((always_inline)) inline void reduce_4by2(u64 a0, u64 a1, u64 a2,
                                                       u64 a3, const RECIP &R,
                                                       u64 *qh, u64 *ql,
                                                       u64 *y1, u64 *y0) {
  const unsigned s = (unsigned)R.shift;
  const u64 w3 = (a3 << s) | shr_complement(a2, s);
  const u64 w2 = (a2 << s) | shr_complement(a1, s);
  const u64 w1 = (a1 << s) | shr_complement(a0, s);
  const u64 w0 = a0 << s;
  u64 x1, x0, r1, r0;
  *qh = _rec32(w3, w2, w1, R.inv, R.d0, R.d1, &x1, &x0);
  *ql = _rec32(x1, x0, w0, R.inv, R.d0, R.d1, &r1, &r0);  // X < D
  const u128 y = shr_small(((u128)r1 << 64) | r0, s);
  *y0 = lo64(y);
  *y1 = hi64(y);
}

}  // namespace
}  // namespace zp

using namespace zp;

RECIP recip2(const UINT128 d) {
  if (d[1] == 0) {
    zero_divide_trap();
    return RECIP{0, 0, 0, 0};  // the trap returned: no record below 2^64
  }
  unsigned s = clz64(d[1]);
  u128 dn = load128(d) << s;
  u64 d1 = hi64(dn), d0 = lo64(dn);

  // v = floor((2^128 - 1) / d1) - 2^64, the reciprocal of the high word:
  // (~d1 : 2^64 - 1) / d1, whose high word is below d1.
  u64 unused;
  u64 v = div_2by1(~d1, ~(u64)0, d1, &unused);

  // Bring in the low word.  p holds the complement of the running remainder
  // of 2^192 - 1 by (2^64 + v) * Dn (first d1 * v's low word is ~rho for the
  // remainder rho < d1 of the one-word division); a carry out of p means
  // the remainder went negative, so v drops by one, and by one more when
  // the remainder is still below -d1.  The final p -= d1 belongs to the
  // carry branch only.
  u64 p = d1 * v + d0;
  if (p < d0) {
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  u128 t = (u128)v * d0;
  u64 t1 = hi64(t), t0 = lo64(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p > d1 || (p == d1 && t0 >= d0)) --v;
  }
  return RECIP{s, v, d0, d1};
}

void rec256(UINT256 a, RECIP R) {
  u64 qh, ql, y1, y0;
  reduce_4by2(a[0], a[1], a[2], a[3], R, &qh, &ql, &y1, &y0);
  a[0] = ql;
  a[1] = qh;
  a[2] = y0;
  a[3] = y1;
}

// The product is formed in locals first, so r may be a or b.
void mulrec128(UINT128 r, const UINT128 a, const UINT128 b, RECIP R) {
  u256 p = mul_2by2(a[0], a[1], b[0], b[1]);
  u64 qh, ql, y1, y0;
  reduce_4by2(p.w[0], p.w[1], p.w[2], p.w[3], R, &qh, &ql, &y1, &y0);
  r[0] = y0;
  r[1] = y1;
}

UINT128V mulrec128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1, RECIP R) {
  u256 p = mul_2by2(a0, a1, b0, b1);
  u64 qh, ql, y1, y0;
  reduce_4by2(p.w[0], p.w[1], p.w[2], p.w[3], R, &qh, &ql, &y1, &y0);
  return UINT128V{y0, y1};
}
