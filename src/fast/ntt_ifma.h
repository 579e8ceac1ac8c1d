// The AVX-512 IFMA transform kernel: the passes of ntt_portable.h with eight
// lanes of one block per vector, the same formulas in the same order and
// montgomery_ifma.h's products, so every word it leaves is the portable
// kernel's.  Blocks of 16 words take two blocks per vector (four lanes
// each, each half with its own roots), shorter blocks and the radix-2 pairs
// are permuted across blocks (ntt_ifma_small.h); arrays too short for
// either stay with the portable code.  All bounds are those of
// ntt_portable.h, restated where the vector code relies on them.
#ifndef ZPOLY64_FAST_NTT_IFMA_H
#define ZPOLY64_FAST_NTT_IFMA_H

#include "fast/montgomery_ifma.h"
#include "fast/ntt_ifma_butterfly.h"
#include "fast/ntt_ifma_small.h"
#include "fast/ntt_portable.h"

namespace zp {
namespace fast {

// Block k of 4h words, h a multiple of 8; `first` is block 0.  The
// constants are copied in so that the stores to a need not reload them.
template <bool inverse, bool first>
ZP_TARGET_IFMA static inline void radix4_loop_v8(u64 *a, i64 h, i64 k,
                                                 const u64 *T,
                                                 const MontPrimeV8 m) {
  const V8 s1 = _mm512_set1_epi64((long long)T[k]);
  const V8 s2 = _mm512_set1_epi64((long long)T[2 * k]);
  const V8 s3 = _mm512_set1_epi64((long long)T[2 * k + 1]);
  for (i64 i = 0; i < h; i += 8) {
    V8 a0 = load_v8(a + i), a1 = load_v8(a + h + i);
    V8 a2 = load_v8(a + 2 * h + i), a3 = load_v8(a + 3 * h + i);
    if (inverse)
      inv_butterfly_v8<first>(a0, a1, a2, a3, s1, s2, s3, m);
    else
      fwd_butterfly_v8<first>(a0, a1, a2, a3, s1, s2, s3, m);
    store_v8(a + i, a0);
    store_v8(a + h + i, a1);
    store_v8(a + 2 * h + i, a2);
    store_v8(a + 3 * h + i, a3);
  }
}

template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_v8(u64 *a, i64 h, i64 k, const u64 *T,
                                            const MontPrimeV8 &m) {
  if (k == 0)
    radix4_loop_v8<inverse, true>(a, h, k, T, m);
  else
    radix4_loop_v8<inverse, false>(a, h, k, T, m);
}

// Four words at p in the low half and four at p + 16 in the high half,
// by masked moves (lanes 4 .. 7 of a vector at p + 12 are p[16 .. 19]; the
// masked-off lanes are not accessed).
ZP_TARGET_IFMA static inline V8 load_two_v4(const u64 *p) {
  V8 lo = _mm512_maskz_loadu_epi64(0x0F, (const void *)p);
  return _mm512_mask_loadu_epi64(lo, 0xF0, (const void *)(p + 12));
}

ZP_TARGET_IFMA static inline void store_two_v4(u64 *p, V8 x) {
  _mm512_mask_storeu_epi64((void *)p, 0x0F, x);
  _mm512_mask_storeu_epi64((void *)(p + 12), 0xF0, x);
}

ZP_TARGET_IFMA static inline V8 two_roots(u64 lo, u64 hi) {
  return _mm512_mask_blend_epi64(0xF0, _mm512_set1_epi64((long long)lo),
                                 _mm512_set1_epi64((long long)hi));
}

// `blocks` blocks of 16 words (an even number) from block kb on: blocks
// k and k + 1 share a vector.  Block 0 has its own formulas, so the pair
// holding it goes to the portable code.
template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_16_pairs_v8(u64 *a, i64 blocks, i64 kb,
                                                     const u64 *T, MontPrime mp,
                                                     const MontPrimeV8 &m) {
  for (i64 j = 0; j < blocks; j += 2, a += 32) {
    const i64 k = kb + j;
    if (k == 0) {
      if (inverse) {
        inv_radix4_first(a, 4, T, mp);
        inv_radix4(a + 16, 4, 1, T, mp);
      } else {
        fwd_radix4_first(a, 4, T, mp);
        fwd_radix4(a + 16, 4, 1, T, mp);
      }
      continue;
    }
    const V8 s1 = two_roots(T[k], T[k + 1]);
    const V8 s2 = two_roots(T[2 * k], T[2 * k + 2]);
    const V8 s3 = two_roots(T[2 * k + 1], T[2 * k + 3]);
    V8 a0 = load_two_v4(a), a1 = load_two_v4(a + 4);
    V8 a2 = load_two_v4(a + 8), a3 = load_two_v4(a + 12);
    if (inverse)
      inv_butterfly_v8<false>(a0, a1, a2, a3, s1, s2, s3, m);
    else
      fwd_butterfly_v8<false>(a0, a1, a2, a3, s1, s2, s3, m);
    store_two_v4(a, a0);
    store_two_v4(a + 4, a1);
    store_two_v4(a + 8, a2);
    store_two_v4(a + 12, a3);
  }
}

// One radix-4 level over the S / len blocks of len words from block kb on.
template <bool inverse>
ZP_TARGET_IFMA static inline void radix4_level_v8(u64 *a, i64 S, i64 len,
                                                  i64 kb, const u64 *T,
                                                  MontPrime mp,
                                                  const MontPrimeV8 &m) {
  const i64 h = len / 4, blocks = S / len;
  if (h >= 8) {
    for (i64 j = 0; j < blocks; j++)
      radix4_v8<inverse>(a + j * len, h, kb + j, T, m);
  } else if (h == 4 && blocks % 2 == 0) {
    radix4_16_pairs_v8<inverse>(a, blocks, kb, T, mp, m);
  } else if (h == 2 && blocks % 4 == 0) {
    radix4_short_blocks_v8<inverse, 2>(a, blocks, kb, T, mp, m);
  } else if (h == 1 && blocks % 8 == 0) {
    radix4_short_blocks_v8<inverse, 1>(a, blocks, kb, T, mp, m);
  } else {
    for (i64 j = 0; j < blocks; j++) {
      if (inverse && kb + j == 0)
        inv_radix4_first(a + j * len, h, T, mp);
      else if (inverse)
        inv_radix4(a + j * len, h, kb + j, T, mp);
      else if (kb + j == 0)
        fwd_radix4_first(a + j * len, h, T, mp);
      else
        fwd_radix4(a + j * len, h, kb + j, T, mp);
    }
  }
}

// fwd_block and inv_block of ntt_portable.h, level by level.
ZP_TARGET_IFMA static inline void fwd_block_v8(u64 *a, i64 S, i64 k,
                                               const u64 *T, MontPrime mp,
                                               const MontPrimeV8 &m) {
  i64 len = S, kb = k;
  for (; len >= 4; len >>= 2, kb <<= 2)
    radix4_level_v8<false>(a, S, len, kb, T, mp, m);
  if (len == 2 && S % 16 == 0)
    radix2_pairs_v8<false>(a, S / 2, kb, T, m);
  else if (len == 2)
    fwd_radix2_pairs(a, S / 2, kb, T, mp);
}

ZP_TARGET_IFMA static inline void inv_block_v8(u64 *a, i64 S, i64 k,
                                               const u64 *Ti, MontPrime mp,
                                               const MontPrimeV8 &m) {
  int levels = 0;
  while ((i64)1 << levels < S) levels++;
  i64 len = (levels & 1) ? 2 : 1;
  if (len == 2 && S % 16 == 0)
    radix2_pairs_v8<true>(a, S / 2, k << (levels - 1), Ti, m);
  else if (len == 2)
    inv_radix2_pairs(a, S / 2, k << (levels - 1), Ti, mp);
  for (len *= 4; len <= S; len <<= 2)
    radix4_level_v8<true>(a, S, len, k * (S / len), Ti, mp, m);
}

ZP_TARGET_IFMA static inline void fwd_depth_first_v8(u64 *a, i64 S, i64 k,
                                                     const u64 *T, MontPrime mp,
                                                     const MontPrimeV8 &m) {
  if (S <= kIterBlock) return fwd_block_v8(a, S, k, T, mp, m);
  radix4_v8<false>(a, S / 4, k, T, m);
  for (i64 c = 0; c < 4; c++)
    fwd_depth_first_v8(a + c * (S / 4), S / 4, 4 * k + c, T, mp, m);
}

ZP_TARGET_IFMA static inline void inv_depth_first_v8(u64 *a, i64 S, i64 k,
                                                     const u64 *Ti,
                                                     MontPrime mp,
                                                     const MontPrimeV8 &m) {
  if (S <= kIterBlock) return inv_block_v8(a, S, k, Ti, mp, m);
  for (i64 c = 0; c < 4; c++)
    inv_depth_first_v8(a + c * (S / 4), S / 4, 4 * k + c, Ti, mp, m);
  radix4_v8<true>(a, S / 4, k, Ti, m);
}

ZP_TARGET_IFMA static inline void ifma_forward(u64 *a, i64 M, const u64 *T,
                                               MontPrime m) {
  fwd_depth_first_v8(a, M, 0, T, m, mont_prime_v8(m));
}

ZP_TARGET_IFMA static inline void ifma_inverse(u64 *a, i64 M, const u64 *Ti,
                                               MontPrime m) {
  inv_depth_first_v8(a, M, 0, Ti, m, mont_prime_v8(m));
}

// Inputs < 4q < 2^52: the 52-bit product; a tail of n mod 8 words is
// portable.
ZP_TARGET_IFMA static inline void ifma_pointwise_mul(u64 *a, const u64 *b,
                                                     i64 n, MontPrime m) {
  const MontPrimeV8 v = mont_prime_v8(m);
  i64 i = 0;
  for (; i + 8 <= n; i += 8) {
    V8 x = load_v8(a + i), y = load_v8(b + i);
    ZP_ASSERT(all_below_v8(x, v.q4) && all_below_v8(y, v.q4));
    store_v8(a + i, mont_mul_v8(x, y, v));
  }
  portable_pointwise_mul(a + i, b + i, n - i, m);
}

ZP_TARGET_IFMA static inline void ifma_pointwise_sqr(u64 *a, i64 n,
                                                     MontPrime m) {
  const MontPrimeV8 v = mont_prime_v8(m);
  i64 i = 0;
  for (; i + 8 <= n; i += 8) {
    V8 x = load_v8(a + i);
    ZP_ASSERT(all_below_v8(x, v.q4));
    store_v8(a + i, mont_mul_v8(x, x, v));
  }
  portable_pointwise_sqr(a + i, n - i, m);
}

constexpr TransformKernel kIfmaKernel = {"avx512ifma", ifma_forward,
                                         ifma_inverse, ifma_pointwise_mul,
                                         ifma_pointwise_sqr};

}  // namespace fast
}  // namespace zp

#endif
