// Vocabulary for the 128- and 256-bit routines: loading and storing two-word
// values, and the full 128x128 -> 256-bit product that the products, the long
// division and the two-word reciprocal all form in their own bodies.
#ifndef ZPOLY64_INTERNAL_WIDE_H
#define ZPOLY64_INTERNAL_WIDE_H

#include "internal/word.h"

namespace zp {

static inline u128 load128(const u64 *a) { return ((u128)a[1] << 64) | a[0]; }

static inline void store128(u64 *r, u128 x) {
  r[0] = (u64)x;
  r[1] = (u64)(x >> 64);
}

static inline u64 lo64(u128 x) { return (u64)x; }
static inline u64 hi64(u128 x) { return (u64)(x >> 64); }

// A 256-bit value as two 128-bit halves; what the products return.
struct u256 {
  u128 lo, hi;
};

// (a1:a0) * (b1:b0) from four 64x64 -> 128 partial products: a0*b0 into words
// 0-1 and a1*b1 into words 2-3, then a1*b0 and a0*b1 added at word 1.  Each
// addition at word 1 carries into words 2-3 only: the product is below 2^256,
// so nothing leaves word 3.
static inline u256 mul_2by2(u64 a0, u64 a1, u64 b0, u64 b1) {
  u128 lo = (u128)a0 * b0;
  u128 hi = (u128)a1 * b1;
  u128 cross[2] = {(u128)a1 * b0, (u128)a0 * b1};
  for (u128 x : cross) {
    // word1 + low half of x < 2^65; the high half plus that carry is at most
    // 2^64 - 1, which hi absorbs without leaving word 3.
    u128 w1 = (lo >> 64) + lo64(x);
    lo = (w1 << 64) | lo64(lo);
    hi += (x >> 64) + (w1 >> 64);
  }
  return u256{lo, hi};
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

}  // namespace zp

#endif
