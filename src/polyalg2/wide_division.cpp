// Wide division: a UINT128 by a word, a UINT256 by a UINT128, and products of
// two UINT128 values modulo a UINT128.  The last four share _div42, a long
// division of four words by two on 32-bit digits (Knuth's Algorithm D), so
// that every intermediate value fits a 64-bit register.
#include <stdint.h>

#include "internal/assert.h"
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

// Quotient digits, shifted in from the top as the steps produce them: after
// a trap that returned there can be up to eight, and those above digit 3
// leave at the top, giving the quotient mod 2^128.
struct Digits {
  u64 lo = 0, hi = 0;
  void push(u64 q) {
    ZP_ASSERT(q >> 32 == 0);
    hi = (hi << 32) | (lo >> 32);
    lo = (lo << 32) | q;
  }
  u128 value() const { return ((u128)hi << 64) | lo; }
};

// Short division of the m digits of the dividend uw (four words) by one
// digit v0 != 0, from the top; the running remainder k stays below v0, so
// k * 2^32 + digit < v0 * 2^32 and every quotient digit fits 32 bits.
// Returns the remainder.
u32 short_division(const u64 *uw, int m, u32 v0, u128 *quo) {
  u64 k = 0;
  Digits Q;
  for (int j = m - 1; j >= 0; --j) {
    ZP_ASSERT(k < v0);
    u64 x = (k << 32) | (u32)(uw[j >> 1] >> (32 * (j & 1)));
    u64 qj = x / v0;
    Q.push(qj);
    k = x - qj * v0;
  }
  *quo = Q.value();
  return (u32)k;
}

// One step of Algorithm D for a normalised divisor vn of N >= 2 digits (top
// bit of digit N - 1 set).  r1:r0 is the partial remainder R (N digits,
// below vn); the step divides W = R * 2^32 + d, the digits un[j ... j + N]
// of step j, by vn, leaves W mod vn in r1:r0 and returns the quotient
// digit.  W is held as whole words rather than one digit per register, so
// that the digit loops of the multiply-and-subtract and of the add-back are
// single carry chains.
//
// The estimate.  Algorithm D takes qhat = floor(x / v1) from the top two
// digits x of W and the top digit v1 of vn, then lowers it while qhat >= 2^32
// or qhat * v2 > rhat * 2^32 + u2, with rhat = x - qhat * v1, u2 the third
// digit of W and v2 the second of vn, leaving the loop early once rhat >=
// 2^32.  The second test reads qhat * V > T for the top three digits T of W
// and the top two V of vn, so the loop stops at the first qhat that is below
// 2^32 and at most floor(T / V); the early exit stops at that same value
// (there qhat * v2 < 2^64 <= rhat * 2^32).  floor(T / V) <= floor(x / v1),
// so the loop ends exactly at min(2^32 - 1, floor(T / V)).  That is one
// hardware division: V is a word, T < 2^96 and its high word is below 2^32
// <= V, so the quotient fits a word and the division cannot fault.  The
// loop's unpredictable branch goes with it.  (On Zen 3 four such divisions,
// with quotients of at most 33 bits, beat the one division that would make
// V's reciprocal plus four multiply-only 2/1 steps: 23 against 31 ns per
// call.)  As after the loop, qhat is the right digit or one too large.
//
// The multiply-and-subtract.  With S = 32 (N - 2), W = T * 2^S + Wl and
// vn = V * 2^S + vl, so W - qhat * vn = rt * 2^S + Wl - qhat * vl, where
// rt = T - qhat * V is the division's remainder.  Only the low product
// qhat * vl (below 2^96) is left to subtract.  The difference lies in
// [-vn, vn): it is negative exactly when the subtraction borrows, and then
// vn is added back.
template <int N>
__attribute__((always_inline)) inline u64 digit_step(u64 &r0, u64 &r1, u64 d,
                                                     u128 vn) {
  static_assert(N >= 2 && N <= 4, "a divisor of two to four digits");
  ZP_ASSERT((((u128)r1 << 64) | r0) < vn);
  constexpr int S = 32 * (N - 2);
  const u64 V = (u64)(vn >> S);
  u64 rt, q;

  if constexpr (N == 2) {
    // V is all of vn and R = r0 < V, so T = W < V * 2^32: the digit always
    // fits and the division's remainder is W mod vn.
    q = div_2by1(r0 >> 32, (r0 << 32) | d, V, &rt);
    ZP_ASSERT(q >> 32 == 0);
    r0 = rt;
    return q;
  }

  // T = t1:t0, and the word h0 that W puts below rt * 2^S.
  u64 t1, t0, h0;
  if constexpr (N == 4) {
    t1 = r1 >> 32;
    t0 = (r1 << 32) | (r0 >> 32);
    h0 = (r0 << 32) | d;
  } else {
    t1 = r1;
    t0 = r0;
    h0 = d;
  }
  ZP_ASSERT(t1 < V);
  q = div_2by1(t1, t0, V, &rt);

  u64 n0, n1;
  unsigned char negative;
  if (__builtin_expect(q >> 32 == 0, 1)) {
    // rt * 2^S + Wl - q * vl on two words, vl the divisor's digits below V.
    if constexpr (N == 4) {
      u64 p1, p0;
      mul_wide(q, lo64(vn), &p1, &p0);
      negative = sub_borrow(sub_borrow(0, h0, p0, &n0), rt, p1, &n1);
    } else {
      const u64 p0 = q * (u32)lo64(vn);  // below 2^64: vl is one digit
      negative =
          sub_borrow(sub_borrow(0, h0 | (rt << 32), p0, &n0), rt >> 32, 0, &n1);
    }
  } else {
    // floor(T / V) >= 2^32: only when R's top two digits equal V.  qhat is
    // 2^32 - 1 and rt no longer fits a word, so W - qhat * vn is formed in
    // full, the fifth digit of W and of the product (N = 4) deciding the
    // sign.
    q = 0xFFFFFFFFu;
    const u128 wl = ((((u128)r1 << 64) | r0) << 32) | d;
    const u128 pl = (u128)q * lo64(vn), ph = (u128)q * hi64(vn);
    const u128 plow = pl + ((u128)lo64(ph) << 64);
    const u128 diff = wl - plow;
    n0 = lo64(diff);
    n1 = hi64(diff);
    if constexpr (N == 4) {
      const u64 ptop = hi64(ph) + (u64)(plow < pl);
      negative = (r1 >> 32) - ptop - (u64)(wl < plow) != 0;
    } else {
      negative = wl < plow;
    }
  }
  if (__builtin_expect(negative, 0)) {
    // qhat was one too large: add vn back; the carry out cancels the
    // borrow.
    --q;
    add_carry(add_carry(0, n0, lo64(vn), &n0), n1, hi64(vn), &n1);
  }
  ZP_ASSERT((((u128)n1 << 64) | n0) < vn);
  r0 = n0;
  r1 = n1;
  return q;
}

// Normalisation: the dividend (uhi:ulo) and the divisor v shifted left by
// the leading zeros s < 32 of the divisor's top digit.  Shifting whole words
// by s gives the same digits as the digit-by-digit shift; the divisor keeps
// its digit count and the dividend gains a ninth digit, top, for the bits
// shifted out (0 when the quotient fits, and when s = 0).  Shifting the
// normalised remainder back by s undoes the normalisation.
struct Normalised {
  u128 lo, hi, vn;
  u64 top;
};

inline Normalised normalise(u128 ulo, u128 uhi, u128 v, unsigned s) {
  return Normalised{shl_small(ulo, s),
                    shl_small(uhi, s) | shr_complement(hi64(ulo), s),
                    shl_small(v, s), shr_complement(hi64(uhi), s)};
}

// The division by an N-digit divisor v, normalising shift s, when the
// quotient is known to be below 2^128 (u < v * 2^128): Algorithm D's steps
// j = top ... 0, at most the four top <= 3, every digit held in registers.
// uhi < v, so the partial remainder before step top is all of the
// normalised dividend from digit top + 1 up.
template <int N>
__attribute__((always_inline)) inline void divide_fitting(u128 ulo, u128 uhi,
                                                          u128 v, unsigned s,
                                                          int top, u64 *q,
                                                          u64 *r) {
  const Normalised x = normalise(ulo, uhi, v, s);
  ZP_ASSERT(x.hi < x.vn);
  Digits Q;
  u64 r0, r1;
  if (top == 3) {
    // All four steps, the common case, written out: no variable shifts on
    // the way to the first division, and no loop control between steps.
    r0 = lo64(x.hi);
    r1 = hi64(x.hi);
    const u64 l1 = hi64(x.lo), l0 = lo64(x.lo);
    Q.push(digit_step<N>(r0, r1, l1 >> 32, x.vn));
    Q.push(digit_step<N>(r0, r1, (u32)l1, x.vn));
    Q.push(digit_step<N>(r0, r1, l0 >> 32, x.vn));
    Q.push(digit_step<N>(r0, r1, (u32)l0, x.vn));
  } else {
    const int shift = 32 * (top + 1);
    const u128 R = (x.lo >> shift) | (x.hi << (128 - shift));
    r0 = lo64(R);
    r1 = hi64(R);
    for (int j = top; j >= 0; --j)
      Q.push(digit_step<N>(r0, r1, (u32)(x.lo >> (32 * j)), x.vn));
  }
  store128(q, Q.value());
  store128(r, shr_small(((u128)r1 << 64) | r0, s));
}

// The same for any quotient, after a trap that returned: every step from
// top = m - N, on the normalised dividend's nine digits held as words (two
// zero words above them for the digit reads past the top).  The partial
// remainder before step top is digits top + 1 ... top + N, below vn since
// the ninth digit holds fewer than s < 32 bits.
template <int N>
void divide_overflowing(u128 ulo, u128 uhi, u128 v, unsigned s, int top, u64 *q,
                        u64 *r) {
  const Normalised x = normalise(ulo, uhi, v, s);
  const u64 w[7] = {lo64(x.lo), hi64(x.lo), lo64(x.hi), hi64(x.hi),
                    x.top,      0,          0};
  const int k = (top + 1) >> 1;
  u128 R = load128(w + k);
  if ((top + 1) & 1) R = (R >> 32) | ((u128)w[k + 2] << 96);
  if (N < 4) R &= ((u128)1 << (32 * N)) - 1;
  u64 r0 = lo64(R), r1 = hi64(R);
  Digits Q;
  for (int j = top; j >= 0; --j)
    Q.push(digit_step<N>(r0, r1, (u32)(w[j >> 1] >> (32 * (j & 1))), x.vn));
  store128(q, Q.value());
  store128(r, shr_small(((u128)r1 << 64) | r0, s));
}

// Every division whose quotient has been checked (or, after a trap that
// returned, need not fit) and that the common cases of _div42 left: the
// early exit, the one-digit divisor, and the long division for any divisor
// size and any dividend length.
__attribute__((noinline)) void divide_any(u128 ulo, u128 uhi, u128 vv,
                                          bool fits, u64 *q, u64 *r) {
  if (uhi == 0 && ulo < vv) {  // dividend below divisor: nothing to divide
    store128(q, 0);
    store128(r, ulo);
    return;
  }

  // After the early exit u >= v > 0, so both have digits and n <= m.  One
  // count of the divisor's leading zeros gives both its digit count n and
  // the normalising shift s (the leading zeros of its top digit).
  const unsigned lz = hi64(vv) != 0 ? clz64(hi64(vv)) : 64 + clz64(lo64(vv));
  const int n = 4 - (int)(lz / 32);
  const int m = uhi != 0 ? 4 + digits128(uhi) : digits128(ulo);

  if (n == 1) {
    const u64 uw[4] = {lo64(ulo), hi64(ulo), lo64(uhi), hi64(uhi)};
    u128 quo;
    const u128 rem = short_division(uw, m, (u32)lo64(vv), &quo);
    store128(q, quo);
    store128(r, rem);
    return;
  }
  const unsigned s = lz % 32;
  if (__builtin_expect(fits, 1)) {
    // A quotient below 2^128 has no digit from 4 up: those steps, whose
    // digits are 0, are skipped.
    const int top = m - n < 3 ? m - n : 3;
    switch (n) {
      case 2:
        return divide_fitting<2>(ulo, uhi, vv, s, top, q, r);
      case 3:
        return divide_fitting<3>(ulo, uhi, vv, s, top, q, r);
      default:
        return divide_fitting<4>(ulo, uhi, vv, s, top, q, r);
    }
  }
  switch (n) {
    case 2:
      return divide_overflowing<2>(ulo, uhi, vv, s, m - n, q, r);
    case 3:
      return divide_overflowing<3>(ulo, uhi, vv, s, m - n, q, r);
    default:
      return divide_overflowing<4>(ulo, uhi, vv, s, m - n, q, r);
  }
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
  if (__builtin_expect(!fits, 0)) {
    zero_divide_trap();
    if (vv == 0) {  // the trap returned: no quotient exists
      store128(q, 0);
      store128(r, 0);
      return;
    }
  }

  // The common cases, taken first with little to count or choose: a
  // divisor of four or three digits, whose quotient fits and has a step for
  // each of its four digits (the dividend has at least n + 3 digits: its
  // upper half is at least 2^(32 (n - 2))).
  if (__builtin_expect(fits, 1)) {
    const u64 v1 = hi64(vv);
    if (__builtin_expect((v1 >> 32) != 0, 1)) {
      if (__builtin_expect(hi64(uhi) != 0, 1)) {
        divide_fitting<4>(ulo, uhi, vv, clz64(v1), 3, q, r);
        return;
      }
    } else if (v1 != 0 && (uhi >> 32) != 0) {
      divide_fitting<3>(ulo, uhi, vv, clz64(v1) - 32, 3, q, r);
      return;
    }
  }
  divide_any(ulo, uhi, vv, fits, q, r);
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
