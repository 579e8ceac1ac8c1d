// Vocabulary for the 128- and 256-bit routines: loading and storing two-word
// values, and the full 128x128 -> 256-bit product that the products, the long
// division and the two-word reciprocal all form in their own bodies.
#ifndef ZPOLY64_INTERNAL_WIDE_H
#define ZPOLY64_INTERNAL_WIDE_H

#include <immintrin.h>

#include "internal/word.h"

namespace zp {

static inline u128 load128(const u64 *a) { return ((u128)a[1] << 64) | a[0]; }

static inline void store128(u64 *r, u128 x) {
  r[0] = (u64)x;
  r[1] = (u64)(x >> 64);
}

static inline u64 lo64(u128 x) { return (u64)x; }
static inline u64 hi64(u128 x) { return (u64)(x >> 64); }

// One link of a carry (borrow) chain: *r <- a + b + c (a - b - c), returning
// the carry (borrow) out.  The intrinsics compile to adc / sbb, so the chains
// built from them have no branches.
static inline unsigned char add_carry(unsigned char c, u64 a, u64 b, u64 *r) {
  unsigned long long t;
  c = _addcarry_u64(c, a, b, &t);
  *r = t;
  return c;
}

static inline unsigned char sub_borrow(unsigned char c, u64 a, u64 b, u64 *r) {
  unsigned long long t;
  c = _subborrow_u64(c, a, b, &t);
  *r = t;
  return c;
}

// A 256-bit value, least significant word first.
struct u256 {
  u64 w[4];
};

// (a1:a0) * (b1:b0) from four 64x64 -> 128 partial products: a0*b0 into words
// 0-1 and a1*b1 into words 2-3, then a1*b0 and a0*b1 added at word 1.  Each
// addition at word 1 carries into words 2-3 only: the product is below 2^256,
// so nothing leaves word 3.
static inline u256 mul_2by2(u64 a0, u64 a1, u64 b0, u64 b1) {
  u256 p;
  u64 hi, lo;
  unsigned char c;
  mul_wide(a0, b0, &p.w[1], &p.w[0]);
  mul_wide(a1, b1, &p.w[3], &p.w[2]);
  mul_wide(a1, b0, &hi, &lo);
  c = add_carry(0, p.w[1], lo, &p.w[1]);
  c = add_carry(c, p.w[2], hi, &p.w[2]);
  p.w[3] += c;
  mul_wide(a0, b1, &hi, &lo);
  c = add_carry(0, p.w[1], lo, &p.w[1]);
  c = add_carry(c, p.w[2], hi, &p.w[2]);
  p.w[3] += c;
  return p;
}

// Shift helper for s in 0..63: x >> (64 - s), giving 0 for s = 0 where a
// plain shift by 64 would be undefined.
static inline u64 shr_complement(u64 x, unsigned s) {
  return (x >> 1) >> (63 - s);
}

// x << (64 - s) for s in 0..63, 0 for s = 0.
static inline u64 shl_complement(u64 x, unsigned s) {
  return (x << 1) << (63 - s);
}

// x << s for s < 64 on words.  (As a plain 128-bit shift GCC must also
// handle s >= 64 and adds a test and two cmovs.)
static inline u128 shl_small(u128 x, unsigned s) {
  const u64 lo = lo64(x), hi = hi64(x);
  return ((u128)((hi << s) | shr_complement(lo, s)) << 64) | (lo << s);
}

// x >> s for s < 64, likewise.
static inline u128 shr_small(u128 x, unsigned s) {
  const u64 lo = lo64(x), hi = hi64(x);
  return ((u128)(hi >> s) << 64) | (lo >> s) | shl_complement(hi, s);
}

}  // namespace zp

#endif
