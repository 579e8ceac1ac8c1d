// Word-arithmetic vocabulary shared by every kernel of the library.
//
// Everything here is `static inline`: the exported scalar routines are thin
// wrappers over these, and the polynomial inner loops call them directly so
// that no per-coefficient call is made.  The hardware 128/64 division is
// written as `divq` because `unsigned __int128` division compiles to a
// library call (__udivti3).
#ifndef ZPOLY64_INTERNAL_WORD_H
#define ZPOLY64_INTERNAL_WORD_H

#include <stdint.h>

#include "internal/assert.h"

namespace zp {

typedef uint64_t u64;
typedef int64_t i64;
typedef unsigned __int128 u128;

// ---- residues modulo p < 2^63, held in signed words -------------------

// a + b - p lies in [-p, p - 2] for residues, so its sign says whether p
// must be added back.  The sums are formed on unsigned words so that operands
// outside the contract wrap instead of overflowing (undefined behaviour).
// Implementation-defined, relied on here: u64 -> i64 conversion is modular
// and >> of a negative i64 fills with the sign (GCC and Clang both do so).
static inline i64 add_mod(i64 a, i64 b, i64 p) {
  u64 s = (u64)a - (u64)p + (u64)b;
  u64 mask = (u64)((i64)s >> 63);
  return (i64)(s + (mask & (u64)p));
}

static inline i64 sub_mod(i64 a, i64 b, i64 p) {
  u64 s = (u64)a - (u64)b;
  u64 mask = (u64)((i64)s >> 63);
  return (i64)(s + (mask & (u64)p));
}

static inline i64 neg_mod(i64 a, i64 p) { return a == 0 ? 0 : p - a; }

// ---- 64x64 -> 128 product and 128/64 division -----------------------------

// One mulq.  Through unsigned __int128 GCC keeps such products in stack
// slots inside large functions (the long division, the 3/2 step), and
// multiplies by a spilled zero high word; the asm keeps both halves in
// registers.  On the polynomial kernels it measured within noise of the
// __int128 product, and polgcd64s 15% faster through its record products
// (Zen 4 EPYC).
static inline void mul_wide(u64 a, u64 b, u64 *hi, u64 *lo) {
  __asm__("mulq %3" : "=a"(*lo), "=d"(*hi) : "%0"(a), "rm"(b) : "cc");
}

// Quotient of (hi:lo) / d with the remainder in *rem.  Requires hi < d
// (otherwise the CPU raises #DE, delivered as SIGFPE).
static inline u64 div_2by1(u64 hi, u64 lo, u64 d, u64 *rem) {
  u64 q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "0"(lo), "1"(hi), "rm"(d) : "cc");
  *rem = r;
  return q;
}

// (hi:lo) mod d for hi < d.
static inline u64 mod_2by1(u64 hi, u64 lo, u64 d) {
  u64 r;
  div_2by1(hi, lo, d, &r);
  return r;
}

// (hi:lo) mod d for any hi: the high word is reduced first on a branch that
// callers inside their contracts never take.  That reduction is a divq of
// (0:hi) too, not `hi % d`: d = 0 then faults like a hardware division by
// zero instead of being undefined behaviour.
static inline u64 mod_2by1_any(u64 hi, u64 lo, u64 d) {
  if (__builtin_expect(hi >= d, 0)) hi = mod_2by1(0, hi, d);
  return mod_2by1(hi, lo, d);
}

// (a * b) mod m, one hardware division.
static inline u64 mulmod_word(u64 a, u64 b, u64 m) {
  u64 hi, lo;
  mul_wide(a, b, &hi, &lo);
  return mod_2by1_any(hi, lo, m);
}

// ---- Moller-Granlund 2/1 step with a pre-inverted divisor ------------------
//
// dn is normalised (top bit set), inv = floor((2^128 - 1) / dn) - 2^64, and
// u1 < dn.  Gives q = floor((u1:u0) / dn) and r = (u1:u0) mod dn with two
// multiplications and two conditional corrections.

static inline u64 divrem_2by1_preinv(u64 u1, u64 u0, u64 dn, u64 inv,
                                     u64 *rem) {
  ZP_ASSERT(u1 < dn);
  u64 hi, lo;
  mul_wide(inv, u1, &hi, &lo);
  u64 q0 = lo + u0;
  u64 q1 = hi + u1 + 1 + (u64)(q0 < lo);  // high word of the sum, mod 2^64
  u64 r = u0 - q1 * dn;
  if (r > q0) {  // estimate one too large
    q1--;
    r += dn;
  }
  if (__builtin_expect(r >= dn, 0)) {  // estimate one too small (rare)
    q1++;
    r -= dn;
  }
  *rem = r;
  return q1;
}

// Remainder only: the quotient corrections are dropped, the remainder ones
// stay.  The two-word sum is spelt out word by word and the corrections are
// selections, which GCC turns into two cmovs: on Zen 3 this is 7 cycles per
// independent product against 9-10 for the 128-bit sum with masks (which
// spilled the sum to the stack), and 19 against 23 in a dependent chain.
static inline u64 rem_2by1_preinv(u64 u1, u64 u0, u64 dn, u64 inv) {
  ZP_ASSERT(u1 < dn);
  u64 hi, lo;
  mul_wide(inv, u1, &hi, &lo);
  u64 q0 = lo + u0;
  u64 q1 = hi + u1 + 1 + (u64)(q0 < lo);  // high word of the sum, mod 2^64
  u64 r = u0 - q1 * dn;
  r = r > q0 ? r + dn : r;   // estimate one too large
  r = r >= dn ? r - dn : r;  // estimate one too small (rare)
  return r;
}

// (a * b) mod d with the one-word record fields; b < d is the factor that is
// shifted (b << shift < dn), a may be any word.
static inline u64 mulrec_word(u64 a, u64 b, u64 shift, u64 inv, u64 dn) {
  u64 hi, lo;
  mul_wide(a, b << shift, &hi, &lo);
  return rem_2by1_preinv(hi, lo, dn, inv) >> shift;
}

// Extended Euclid on words, from the pair (p, a mod p) for p >= 1: the last
// non-zero remainder g = gcd(a, p), a cofactor s with s * a = g (mod p), and
// the number of division steps after the first reduction of a (whose parity
// modinv64s needs for its signs).  Most quotients are 1, 2 or 3 (r0 < 4 r1)
// and are found by subtraction; only the rare larger ones pay a hardware
// division.  Each pair keeps r = s * a (mod p) with |s| <= p, so nothing
// overflows.
struct EuclidEnd {
  u64 g;
  i64 s;
  u64 steps;
};

static inline EuclidEnd euclid_cofactor(u64 a, u64 p) {
  u64 r0 = p, r1 = a;
  i64 s0 = 0, s1 = 1;
  u64 steps = 0;
  if (r1 >= r0) r1 %= r0;  // only for words outside [0, p)
  while (r1 != 0) {
    u64 q, r;
    if ((r0 >> 2) < r1) {
      q = 1;
      r = r0 - r1;
      if (r >= r1) {
        r -= r1;
        q++;
        if (r >= r1) {
          r -= r1;
          q++;
        }
      }
    } else {
      q = r0 / r1;
      r = r0 - q * r1;
    }
    i64 s = s0 - (i64)q * s1;
    r0 = r1;
    r1 = r;
    s0 = s1;
    s1 = s;
    steps++;
  }
  return EuclidEnd{r0, s0, steps};
}

// Inverse of a modulo p >= 1 (a any word, read unsigned), in [1, p); 0 when
// gcd(a, p) != 1, and always for p = 1.
static inline i64 inv_mod(i64 a, i64 p) {
  const EuclidEnd e = euclid_cofactor((u64)a, (u64)p);
  if (e.g != 1) return 0;
  return e.s < 0 ? e.s + p : e.s;
}

// Leading zero bits of a non-zero word.
static inline unsigned clz64(u64 x) { return (unsigned)__builtin_clzll(x); }

}  // namespace zp

#endif
