// Wide division: a UINT128 by a word, a UINT256 by a UINT128, and products of
// two UINT128 values modulo a UINT128.  The last four share _div42, a long
// division of four words by two on 32-bit digits (Knuth's Algorithm D), so
// that every intermediate value fits a 64-bit register.
#include <stdint.h>

#include "internal/trap.h"
#include "internal/wide.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace {

typedef uint32_t u32;

// Number of 32-bit digits of a non-zero value up to its highest non-zero
// digit.
int digits128(u128 x) {
  u64 hi = hi64(x);
  if (hi != 0) return 4 - (int)(clz64(hi) / 32);
  return 2 - (int)(clz64(lo64(x)) / 32);
}

void split_digits(u64 w, u32 *d) {
  d[0] = (u32)w;
  d[1] = (u32)(w >> 32);
}

// Short division of the m digits ud by one digit v0 != 0, from the top; the
// running remainder k stays below v0, so k * 2^32 + digit < v0 * 2^32 and
// every quotient digit fits 32 bits.  Returns the remainder.
u32 short_division(const u32 *ud, int m, u32 v0, u32 *qd) {
  u64 k = 0;
  for (int j = m - 1; j >= 0; --j) {
    u64 x = (k << 32) | ud[j];
    u64 qj = x / v0;
    qd[j] = (u32)qj;
    k = x - qj * v0;
  }
  return (u32)k;
}

// floor((2^64 - 1) / v) - 2^32 for a normalised digit v (2^31 <= v < 2^32):
// (2^32 - 1 - v) * 2^32 + 2^32 - 1 divided by v, whose quotient fits 32 bits.
u64 digit_reciprocal(u64 v) {
  return ((((~v) & 0xFFFFFFFFu) << 32) | 0xFFFFFFFFu) / v;
}

// floor(x / v) and x mod v for x = u1 * 2^32 + u0, digits u1 <= v and u0,
// v normalised and inv = digit_reciprocal(v): the Moller-Granlund 2/1 step
// on 32-bit digits, so that the long division makes one hardware division
// per call instead of one per quotient digit.  u1 = v (quotient 2^32 or
// 2^32 + 1, rare) takes the plain division.
u64 divrem_digits(u64 u1, u64 u0, u64 v, u64 inv, u64 *rem) {
  if (__builtin_expect(u1 == v, 0)) {
    u64 x = (u1 << 32) | u0;
    u64 q = x / v;
    *rem = x - q * v;
    return q;
  }
  // The estimate q1 + 1 from the top digit; everything is taken mod 2^64
  // and mod 2^32 as in the one-word step.
  u64 qq = inv * u1 + (((u1 + 1) << 32) | u0);
  u64 q1 = qq >> 32, q0 = qq & 0xFFFFFFFFu;
  u64 r = (u0 - q1 * v) & 0xFFFFFFFFu;
  if (r > q0) {  // one too large
    --q1;
    r = (r + v) & 0xFFFFFFFFu;
  }
  if (__builtin_expect(r >= v, 0)) {  // one too small
    ++q1;
    r -= v;
  }
  *rem = r;
  return q1 & 0xFFFFFFFFu;  // the estimate is taken mod 2^32 too
}

// Algorithm D proper on the normalised dividend un (m + 1 digits, un[m] the
// bits shifted out at the top) and the normalised divisor vn (N digits, top
// bit of vn[N - 1] set).  Writes quotient digits 0 ... top into qd and the
// normalised remainder (N digits) into rn.
//
// The N + 1 digits un[j ... j + N] that step j works on are held in the
// registers w[0 ... N]: after step j the top one is 0 and the others are the
// partial remainder, which becomes w[1 ... N] of step j - 1 with un[j - 1]
// shifted in below.  N is a template argument so that every digit loop
// unrolls and w and vn live in registers.
//
// top is the first quotient digit to produce, m - N for the whole of
// Algorithm D.  A smaller top skips steps whose digits are known to be 0:
// the partial remainder before step top is then the dividend's own digits
// top + 1 ... top + N, the higher ones being 0, and each skipped step would
// only have found qhat = 0 and changed nothing.
template <int N>
void long_division(const u32 *un, const u32 *vn_in, int top, u32 *qd, u32 *rn) {
  u64 vn[N], w[N + 1];
#pragma GCC unroll 4
  for (int i = 0; i < N; ++i) vn[i] = vn_in[i];
#pragma GCC unroll 4
  for (int i = 1; i <= N; ++i) w[i] = un[top + i];
  const u64 vtop = vn[N - 1], vnext = vn[N - 2];
  const u64 vinv = digit_reciprocal(vtop);

  for (int j = top; j >= 0; --j) {
    w[0] = un[j];
    // Estimate from the top two digits.  w[N] <= vtop, so qhat <= 2^32 + 1;
    // the test below brings it under 2^32 and leaves it at most one too
    // large.
    u64 rhat;
    u64 qhat = divrem_digits(w[N], w[N - 1], vtop, vinv, &rhat);
    // The second test runs only with qhat < 2^32 and rhat < 2^32, so both of
    // its sides fit 64 bits.
    while ((qhat >> 32) != 0 || qhat * vnext > ((rhat << 32) | w[N - 2])) {
      --qhat;
      rhat += vtop;
      if ((rhat >> 32) != 0) break;
    }
    // w -= qhat * vn.  Each product is below 2^64; t is the signed digit
    // difference and k the carry into the next digit, at most 2^32.  The
    // right shift of a negative t is implementation-defined (arithmetic on
    // GCC and Clang).
    int64_t k = 0, t;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i) {
      u64 p = qhat * vn[i];
      t = (int64_t)w[i] - k - (int64_t)(p & 0xFFFFFFFFu);
      w[i] = (u32)t;
      k = (int64_t)(p >> 32) - (t >> 32);
    }
    t = (int64_t)w[N] - k;
    w[N] = (u32)t;
    if (t < 0) {
      // qhat was one too large: add vn back; the final carry cancels the
      // borrow out of the top digit.
      --qhat;
      u64 c = 0;
#pragma GCC unroll 4
      for (int i = 0; i < N; ++i) {
        u64 sum = w[i] + vn[i] + c;
        w[i] = (u32)sum;
        c = sum >> 32;
      }
      w[N] = (u32)(w[N] + c);
    }
    qd[j] = (u32)qhat;
    // w[N] is now 0: move the remainder up for the next digit.
#pragma GCC unroll 4
    for (int i = N; i >= 1; --i) w[i] = w[i - 1];
  }
#pragma GCC unroll 4
  for (int i = 0; i < N; ++i) rn[i] = (u32)w[i + 1];
}

// q <- floor(u / v), r <- u mod v for a four-word u and a two-word v.
//
// Any quotient of 2^128 or more, and any zero divisor, runs the zero-divide
// trap: the quotient fits 128 bits exactly when the dividend's upper two
// words, as one UINT128, are below v.  That one comparison covers the two
// classic tests (top word above the divisor's high word; both of these 0 and
// the third word above the low word) and the overflowing dividends they let
// through, such as a top word equal to the divisor's high word with the
// third word at or above its low word.  If the trap returns, a non-zero
// divisor gets the quotient mod 2^128 with the exact remainder (the digit
// loop produces every quotient digit, up to eight, whatever the guard
// said); a zero divisor gets q = r = 0.
//
// u and v are read in full before q and r are written at the end, so the
// outputs may overlap the inputs.
void _div42(const u64 *u, const u64 *v, u64 *q, u64 *r) {
  const u128 ulo = load128(u), uhi = load128(u + 2), vv = load128(v);

  const bool fits = uhi < vv;  // the quotient is below 2^128
  if (!fits) {
    zero_divide_trap();
    if (vv == 0) {  // the trap returned: no quotient exists
      store128(q, 0);
      store128(r, 0);
      return;
    }
  }

  if (uhi == 0 && ulo < vv) {  // dividend below divisor: nothing to divide
    store128(q, 0);
    store128(r, ulo);
    return;
  }

  // After the early exit u >= v > 0, so both have digits and n <= m.
  const u64 U0 = u[0], U1 = u[1], U2 = u[2], U3 = u[3];
  const u64 V0 = lo64(vv), V1 = hi64(vv);
  int n = digits128(vv);
  int m = uhi != 0 ? 4 + digits128(uhi) : digits128(ulo);

  u32 qd[8] = {};  // digits above m - n are never produced and read as 0
  u64 r0, r1;

  if (n == 1) {
    u32 ud[8];
    split_digits(U0, ud);
    split_digits(U1, ud + 2);
    split_digits(U2, ud + 4);
    split_digits(U3, ud + 6);
    r0 = short_division(ud, m, (u32)V0, qd);
    r1 = 0;
  } else {
    // Normalise: shift both left by the leading zeros s of the divisor's top
    // digit.  Shifting whole words by s < 32 gives the same digits as the
    // digit-by-digit shift; the dividend gains a ninth digit for the bits
    // shifted out at the top (0 when s = 0).
    const u64 vtop_word = n > 2 ? V1 : V0;
    const unsigned s =
        (unsigned)__builtin_clz((u32)(vtop_word >> (n & 1 ? 0 : 32)));
    u32 un[9], vn[4], rd[4];
    split_digits(U0 << s, un);
    split_digits((U1 << s) | shr_complement(U0, s), un + 2);
    split_digits((U2 << s) | shr_complement(U1, s), un + 4);
    split_digits((U3 << s) | shr_complement(U2, s), un + 6);
    un[8] = (u32)shr_complement(U3, s);
    split_digits(V0 << s, vn);
    split_digits((V1 << s) | shr_complement(V0, s), vn + 2);
    // Digits above m are 0, so un[m] already holds the bits shifted out of
    // digit m - 1.

    // A quotient below 2^128 has no digit from 4 up: those steps are
    // skipped.  After a trap that returned every digit is produced.
    const int top = fits ? (m - n < 3 ? m - n : 3) : m - n;
    switch (n) {
      case 2:
        long_division<2>(un, vn, top, qd, rd);
        rd[2] = rd[3] = 0;
        break;
      case 3:
        long_division<3>(un, vn, top, qd, rd);
        rd[3] = 0;
        break;
      default:
        long_division<4>(un, vn, top, qd, rd);
        break;
    }
    // Shifting the normalised remainder back by s undoes the normalisation
    // (digit i takes the low bits of digit i + 1, the top digit zeros).
    u64 w0 = ((u64)rd[1] << 32) | rd[0], w1 = ((u64)rd[3] << 32) | rd[2];
    r0 = (w0 >> s) | shl_complement(w1, s);
    r1 = w1 >> s;
  }

  q[0] = ((u64)qd[1] << 32) | qd[0];
  q[1] = ((u64)qd[3] << 32) | qd[2];
  r[0] = r0;
  r[1] = r1;
}

}  // namespace
}  // namespace zp

using namespace zp;

void div128(UINT128 a, UINT64 d) {
  u64 hi = a[1];
  if (__builtin_expect(hi >= d, 0)) {
    if (d == 0) {
      zero_divide_trap();
      return;  // the trap returned: a is left as it was
    }
    // Outside the one-word quotient: drop the quotient's high word
    // floor(a[1] / d) so that the hardware division cannot fault.
    hi %= d;
  }
  u64 rem;
  a[0] = div_2by1(hi, a[0], d, &rem);
  a[1] = rem;
}

// _div42 reads dividend and divisor in full before it writes its outputs, so
// the wrappers hand it their own outputs directly: quotient and remainder go
// straight over the dividend, and q, r of div256i are still written only at
// the end.  (Copying through 16-byte temporaries instead stalls on store
// forwarding.)
void div256(UINT256 a, const UINT128 d) { _div42(a, d, a, a + 2); }

void div256i(const UINT256 a, UINT64 d0, UINT64 d1, UINT128 q, UINT128 r) {
  const u64 d[2] = {d0, d1};
  _div42(a, d, q, r);
}

// The product is formed before r is written, and _div42 reads m before its
// outputs: r may be any operand.
void mulmod128(UINT128 r, const UINT128 a, const UINT128 b, const UINT128 m) {
  u256 p = mul_2by2(a[0], a[1], b[0], b[1]);
  u64 q[2];
  _div42(p.w, m, q, r);
}

UINT128V mulmod128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1, UINT64 m0,
                    UINT64 m1) {
  u256 p = mul_2by2(a0, a1, b0, b1);
  const u64 mw[2] = {m0, m1};
  u64 q[2], rt[2];
  _div42(p.w, mw, q, rt);
  return UINT128V{rt[0], rt[1]};
}
