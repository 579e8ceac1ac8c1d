// The schoolbook product and square on AVX-512 IFMA for the moduli the
// 52-bit IFMA schoolbook (schoolbook_ifma.h) does not take, p >= 2^52 above
// all, below the transform's crossover, where the classical kernel's 32-bit
// digit lanes (conv_avx2.h) would run: sixteen result coefficients at a
// time, as in schoolbook_ifma.h, each product split by its 52-bit halves.
//
// With x = x1 2^52 + x0 and y likewise (x0, y0 < 2^52, x1, y1 < 2^11 as
// p < 2^63), x y = x0 y0 + (x0 y1 + x1 y0) 2^52 + x1 y1 2^104, and each of
// these is the low and high halves of a 52-bit product (madd52lo /
// madd52hi; x1 y1 < 2^22 has no high half): seven sums, one accumulator
// each so that none waits on another.  With n <= kWideSchoolbookMax terms
// the weight-1 sum is below n 2^52, the three of weight 2^52 below 3n 2^52 and
// the three of weight 2^104 below n (2^23 + 2^22): all below 2^62, even
// doubled for a square.  They are then carried into limbs of 52 bits and
// folded by 2^52 and 2^104 modulo p (wide_fold) into a value below 2^116
// with the same residue, which one hardware division per coefficient
// reduces.  Nothing here needs p >= 2^52: for smaller p the sums are only
// smaller, and a fold's high word >= p takes mod_2by1_any's branch.
//
// Result coefficients are made from the top block down, and a block reads
// operand words of index at most its own top and stores its results after
// all its sums: the result may overwrite an operand.
#ifndef ZPOLY64_FAST_SCHOOLBOOK_WIDE_H
#define ZPOLY64_FAST_SCHOOLBOOK_WIDE_H

#include "fast/montgomery_ifma.h"
#include "fast/schoolbook_ifma.h"
#include "internal/word.h"

namespace zp {
namespace fast {

// The helpers of the block loops, inlined whatever the optimisation level
// decides: a call would take the sums' address and keep them in memory,
// stored on every step.
#define ZP_WIDE_INLINE __attribute__((always_inline))

// The shorter operand's most coefficients: the sums' bounds above.
constexpr i64 kWideSchoolbookMax = 256;

static inline bool wide_schoolbook_fits(i64 shorter, u64 p) {
  return shorter <= kWideSchoolbookMax && p >= 2 && p < ((u64)1 << 63);
}

// Lane shifts as vector operations: the intrinsics' undefined pass-through
// operand draws a false uninitialised-use warning from GCC 12.
ZP_TARGET_IFMA ZP_WIDE_INLINE static inline V8 shr_v8(V8 x, unsigned s) {
  return (V8)((__v8du)x >> s);
}

ZP_TARGET_IFMA ZP_WIDE_INLINE static inline V8 shl_v8(V8 x, unsigned s) {
  return (V8)((__v8du)x << s);
}

// The seven sums of eight lanes, by weight: 1, 2^52 (three), 2^104 (three).
struct WideSums8 {
  V8 w0, w1a, w1b, w1c, w2a, w2b, w2c;
};

ZP_TARGET_IFMA ZP_WIDE_INLINE static inline WideSums8 wide_sums_zero() {
  const V8 z = _mm512_setzero_si512();
  return WideSums8{z, z, z, z, z, z, z};
}

// s += a * b lane by lane; a1 = a >> 52 (the halves of b are split here).
ZP_TARGET_IFMA ZP_WIDE_INLINE static inline void wide_mac_v8(WideSums8 &s, V8 a,
                                                             V8 a1, V8 b) {
  const V8 b1 = shr_v8(b, 52);
  s.w0 = _mm512_madd52lo_epu64(s.w0, a, b);
  s.w1a = _mm512_madd52hi_epu64(s.w1a, a, b);
  s.w1b = _mm512_madd52lo_epu64(s.w1b, a, b1);
  s.w1c = _mm512_madd52lo_epu64(s.w1c, a1, b);
  s.w2a = _mm512_madd52hi_epu64(s.w2a, a, b1);
  s.w2b = _mm512_madd52hi_epu64(s.w2b, a1, b);
  s.w2c = _mm512_madd52lo_epu64(s.w2c, a1, b1);
}

// A lane's value as limbs t0 + t1 2^52 + t2 2^104, not yet carried.
struct WideLimbs8 {
  V8 t0, t1, t2;
};

ZP_TARGET_IFMA ZP_WIDE_INLINE static inline WideLimbs8 wide_limbs(
    const WideSums8 &s) {
  return WideLimbs8{s.w0,
                    _mm512_add_epi64(_mm512_add_epi64(s.w1a, s.w1b), s.w1c),
                    _mm512_add_epi64(_mm512_add_epi64(s.w2a, s.w2b), s.w2c)};
}

// t0 and t1 cut to 52 bits, their excess carried up.
ZP_TARGET_IFMA ZP_WIDE_INLINE static inline WideLimbs8 wide_carry(
    WideLimbs8 t) {
  const V8 mask = _mm512_set1_epi64((long long)kMask52);
  t.t1 = _mm512_add_epi64(t.t1, shr_v8(t.t0, 52));
  t.t0 = _mm512_and_si512(t.t0, mask);
  t.t2 = _mm512_add_epi64(t.t2, shr_v8(t.t1, 52));
  t.t1 = _mm512_and_si512(t.t1, mask);
  return t;
}

// 2^52 and 2^104 modulo p, each as its 52-bit halves (the high ones below
// 2^11), in every lane.
struct WideFold {
  V8 r1lo, r1hi, r2lo, r2hi;
};

ZP_TARGET_IFMA static inline WideFold wide_fold_init(u64 p) {
  const u64 r1 = ((u64)1 << 52) % p;
  const u64 r2 = mod_2by1(((u64)1 << 40) % p, 0, p);  // 2^40 2^64
  return WideFold{_mm512_set1_epi64((long long)(r1 & kMask52)),
                  _mm512_set1_epi64((long long)(r1 >> 52)),
                  _mm512_set1_epi64((long long)(r2 & kMask52)),
                  _mm512_set1_epi64((long long)(r2 >> 52))};
}

// The carried limbs (t0, t1 < 2^52, t2 < 2^34) folded to t0 + t1 R1 + t2 R2,
// the same residue, as two words each.  t1 R1 = t1 r1lo + t1 r1hi 2^52 and
// t2 R2 alike, each product a low and a high half: the weight-1 limb sums
// three values below 2^52, the weight-2^52 limb four, the weight-2^104
// limb two below 2^11 (t2 r2hi < 2^45 has no high half), so the value is
// below 2^116 and its high word below 2^52: one division (no reduction of
// the high word first) finishes a lane for p >= 2^52.
ZP_TARGET_IFMA ZP_WIDE_INLINE static inline void wide_fold(WideLimbs8 t,
                                                           const WideFold &f,
                                                           u64 lo[8],
                                                           u64 hi[8]) {
  const V8 z = _mm512_setzero_si512();
  V8 u0 = _mm512_madd52lo_epu64(t.t0, t.t1, f.r1lo);
  V8 u1 = _mm512_madd52hi_epu64(z, t.t1, f.r1lo);
  u1 = _mm512_madd52lo_epu64(u1, t.t1, f.r1hi);
  V8 u2 = _mm512_madd52hi_epu64(z, t.t1, f.r1hi);
  u0 = _mm512_madd52lo_epu64(u0, t.t2, f.r2lo);
  u1 = _mm512_madd52hi_epu64(u1, t.t2, f.r2lo);
  u1 = _mm512_madd52lo_epu64(u1, t.t2, f.r2hi);
  u2 = _mm512_madd52hi_epu64(u2, t.t2, f.r2hi);
  const WideLimbs8 u = wide_carry(WideLimbs8{u0, u1, u2});
  _mm512_storeu_si512((void *)lo, _mm512_or_si512(u.t0, shl_v8(u.t1, 52)));
  _mm512_storeu_si512((void *)hi,
                      _mm512_or_si512(shr_v8(u.t1, 12), shl_v8(u.t2, 40)));
}

// C[at ..] = the lanes' residues, as many as the result has from at.
ZP_TARGET_IFMA ZP_WIDE_INLINE static inline void wide_store_mul(
    const WideSums8 &s, const WideFold &f, i64 *C, i64 at, i64 dC, u64 p) {
  alignas(64) u64 lo[8], hi[8];
  wide_fold(wide_carry(wide_limbs(s)), f, lo, hi);
  const i64 count = dC - at + 1 < 8 ? dC - at + 1 : 8;
  for (i64 l = 0; l < count; l++)
    C[at + l] = (i64)mod_2by1_any(hi[l], lo[l], p);
}

// r[0 ..] = the lanes' residues for a square's outputs at ..: the doubled
// cross sums plus the middle terms A[(at + l) / 2]^2 of the even outputs,
// which an expanding load puts in those lanes (and reads no word of A past
// the last output's).
ZP_TARGET_IFMA ZP_WIDE_INLINE static inline void wide_finish_sqr(
    const WideSums8 &s, const WideFold &f, const i64 *A, i64 at, i64 dC, u64 p,
    i64 r[8]) {
  const i64 count = dC - at + 1 < 8 ? dC - at + 1 : 8;
  const unsigned even = (at & 1) ? 0xAAu : 0x55u;
  const __mmask8 m = (__mmask8)(even & ((1u << count) - 1));
  const V8 mid =
      _mm512_maskz_expandloadu_epi64(m, (const void *)(A + (at + 1) / 2));
  WideSums8 sq = wide_sums_zero();
  wide_mac_v8(sq, mid, shr_v8(mid, 52), mid);
  WideLimbs8 t = wide_limbs(s), t2 = wide_limbs(sq);
  t.t0 = _mm512_add_epi64(shl_v8(t.t0, 1), t2.t0);
  t.t1 = _mm512_add_epi64(shl_v8(t.t1, 1), t2.t1);
  t.t2 = _mm512_add_epi64(shl_v8(t.t2, 1), t2.t2);
  alignas(64) u64 lo[8], hi[8];
  wide_fold(wide_carry(t), f, lo, hi);
  for (i64 l = 0; l < count; l++) r[l] = (i64)mod_2by1_any(hi[l], lo[l], p);
}

// C[0 .. dA + dB] = A B mod p for wide_schoolbook_fits(min(dA, dB) + 1, p).
ZP_TARGET_IFMA static inline void wide_schoolbook_mul(const i64 *A,
                                                      const i64 *B, i64 *C,
                                                      i64 dA, i64 dB, u64 p) {
  const i64 *S = A, *L = B;
  i64 dS = dA, dL = dB;
  if (dS > dL) {
    S = B, L = A;
    dS = dB, dL = dA;
  }
  const i64 dC = dA + dB;
  const WideFold f = wide_fold_init(p);
  for (i64 k = dC / 16 * 16; k >= 0; k -= 16) {
    // Two named sums, not an array: -O2 keeps an array of vectors in
    // memory.
    WideSums8 s0 = wide_sums_zero(), s1 = wide_sums_zero();
    const i64 first = k - dL > 0 ? k - dL : 0;
    const i64 last = k + 15 < dS ? k + 15 : dS;
    for (i64 i = first; i <= last; i++) {
      const V8 a = _mm512_set1_epi64(S[i]);
      const V8 a1 = _mm512_set1_epi64((long long)((u64)S[i] >> 52));
      wide_mac_v8(s0, a, a1, window_v8(L, dL, k - i));
      wide_mac_v8(s1, a, a1, window_v8(L, dL, k + 8 - i));
    }
    wide_store_mul(s0, f, C, k, dC, p);
    if (k + 8 <= dC) wide_store_mul(s1, f, C, k + 8, dC, p);
  }
}

// B[0 .. 2 dA] = A^2 mod p for wide_schoolbook_fits(dA + 1, p): output k'
// sums the cross products A[i] A[k' - i] with i < k' - i, doubled, and the
// middle term; a lane mask drops the products a lane must not count.
ZP_TARGET_IFMA static inline void wide_schoolbook_sqr(const i64 *A, i64 *B,
                                                      i64 dA, u64 p) {
  const i64 dC = 2 * dA;
  const WideFold f = wide_fold_init(p);
  for (i64 k = dC / 16 * 16; k >= 0; k -= 16) {
    WideSums8 s0 = wide_sums_zero(), s1 = wide_sums_zero();
    const i64 first = k - dA > 0 ? k - dA : 0;
    const i64 last = (k + 14) / 2 < dA ? (k + 14) / 2 : dA;  // 2i < k + 15
    for (i64 i = first; i <= last; i++) {
      const V8 a = _mm512_set1_epi64(A[i]);
      const V8 a1 = _mm512_set1_epi64((long long)((u64)A[i] >> 52));
      // Lane l of the block at k + 8h counts i when 2i < k + 8h + l, so
      // from lane 2i - k - 8h + 1 on.
      const i64 from = 2 * i - k + 1;
      if (from < 8) {
        V8 b = window_v8(A, dA, k - i);
        if (from > 0) b = _mm512_maskz_mov_epi64((__mmask8)(0xFFu << from), b);
        wide_mac_v8(s0, a, a1, b);
      }
      V8 b = window_v8(A, dA, k + 8 - i);
      if (from > 8)
        b = _mm512_maskz_mov_epi64((__mmask8)(0xFFu << (from - 8)), b);
      wide_mac_v8(s1, a, a1, b);
    }
    i64 r[16];  // all sixteen are summed before B, which may be A, is written
    wide_finish_sqr(s0, f, A, k, dC, p, r);
    if (k + 8 <= dC) wide_finish_sqr(s1, f, A, k + 8, dC, p, r + 8);
    const i64 count = dC - k + 1 < 16 ? dC - k + 1 : 16;
    for (i64 l = 0; l < count; l++) B[k + l] = r[l];
  }
}

}  // namespace fast
}  // namespace zp

#endif
