// Products by the transform: for each prime, load the operands reduced
// modulo q and transform them, then multiply pointwise, transform back and
// scale (one kernel step); then join the residues by Chinese remainders.
//
// W holds, in this order, from its first 64-byte line on: the scaled
// residues of all primes but the last (n words each, rounded up to whole
// lines), the transformed operands (L words each; one for a
// square) and the root table (root_table_words(M) words, forward roots for
// the forward transforms, then overwritten by the inverse roots), unused
// when the kernel has the tables as constant data.  The operands
// are read again for every prime and C is written only by the last step, so C
// may be A or B.
#ifndef ZPOLY64_FAST_TRANSFORM_PRODUCT_H
#define ZPOLY64_FAST_TRANSFORM_PRODUCT_H

#include "fast/ntt_primes.h"
#include "fast/transform_kernel.h"
#include "fast/transform_length.h"

namespace zp {
namespace fast {

// Primes needed for a product whose coefficients are sums of m products of
// residues below p: m (p - 1)^2 < q0 q1 q2 for three, else four (q0 ... q3
// exceeds 2^199 > 2^32 2^126).  The comparison is exact in three words.
static inline int primes_needed(i64 m, u64 p) {
  // (p - 1)^2 m as (h2 : h1 : h0).
  u128 sq = (u128)(p - 1) * (p - 1);
  u128 lo = (u128)(u64)sq * (u64)m;
  u128 hi = (u128)(u64)(sq >> 64) * (u64)m + (u64)(lo >> 64);
  u64 x[3] = {(u64)lo, (u64)hi, (u64)(hi >> 64)};
  // q0 q1 q2 as three words.
  u128 a = (u128)kNttPrimes[0].m.q * kNttPrimes[1].m.q;
  u128 b0 = (u128)(u64)a * kNttPrimes[2].m.q;
  u128 b1 = (u128)(u64)(a >> 64) * kNttPrimes[2].m.q + (u64)(b0 >> 64);
  u64 Q[3] = {(u64)b0, (u64)b1, (u64)(b1 >> 64)};
  for (int w = 2; w >= 0; w--)
    if (x[w] != Q[w]) return x[w] < Q[w] ? 3 : 4;
  return 4;
}

// The primes needed at the largest p, which bound those of every p < 2^63.
static inline int primes_needed_any_p(i64 m) {
  return primes_needed(m, (u64)INT64_MAX);  // p - 1 <= 2^63 - 2
}

// Every array of W starts on a 64-byte line (eight words): vector loads
// and stores that straddle two lines slow the transforms by about a tenth
// (measured at 10^4 and 10^5 coefficients).  W itself may start anywhere,
// so up to seven words go before the first array, and each residue array
// takes a whole number of lines.
constexpr i64 kLineWords = 8;

static inline i64 residue_stride(i64 n) {
  return (n + kLineWords - 1) & ~(kLineWords - 1);
}

static inline u64 *line_aligned(u64 *W) {
  const uintptr_t a = (uintptr_t)W, line = 8 * (uintptr_t)kLineWords;
  return (u64 *)((a + line - 1) & ~(line - 1));
}

// The shapes of every kernel fit: both lengths are below 2^ceil_log2(n)
// when n > 2^kWholeLog2, and so are their root tables.
static inline i64 transform_mul_itch(i64 n, int r, bool square) {
  const i64 L3 = transform_length(n).L(), Lt = truncated_length(n).L();
  const i64 L = L3 > Lt ? L3 : Lt;
  return (kLineWords - 1) + (r - 1) * residue_stride(n) + (square ? 1 : 2) * L +
         root_table_words((i64)1 << ceil_log2(n));
}

// C[0 .. n-1] from the product of A[0 .. dA] and B[0 .. dB] (B == nullptr:
// the square of A) in the shape t with n <= t.L(): the coefficients of A B
// modulo the shape's modulus (x^L - 1 for a whole transform).  r primes,
// at least primes_needed(min(dA, dB) + 1, p); W as transform_mul_itch or
// transform_cyclic_itch.  The operands are read again for every prime and
// C is written only by the last step, so C may be A or B.
static inline void transform_mul_shaped(const i64 *A, const i64 *B, i64 *C,
                                        i64 dA, i64 dB, u64 p, u64 *W, int r,
                                        const TransformKernel &K,
                                        TransformLength t, i64 n) {
  const bool square = B == nullptr;
  const i64 L = t.L(), M = t.M(), stride = residue_stride(n);
  W = line_aligned(W);
  u64 *fa = W + (r - 1) * stride;
  u64 *fb = fa + L;
  u64 *table = square ? fb : fb + L;
  const u64 *y[kMaxPrimes];
  for (int j = 0; j < r; j++) {
    const NttPrime &P = kNttPrimes[j];
    // Short transforms may find their tables in the kernel's constant data.
    const u64 *fwd = K.fixed_roots(M, P, false), *inv = table;
    if (fwd) {
      inv = K.fixed_roots(M, P, true);
    } else {
      K.build_roots(table, M, P, false);
      fwd = table;
    }
    K.load_forward(A, dA, fa, t, P, fwd);
    if (!square) K.load_forward(B, dB, fb, t, P, fwd);
    if (fwd == table) K.invert_roots(table, M, P);
    u64 *out = j < r - 1 ? W + j * stride : fa;
    K.inverse_store(fa, square ? nullptr : fb, n, t, P, inv, out);
    y[j] = out;
  }
  K.crt(y, r, n, p, C);
}

// C[0 .. dA + dB] = A B mod p by the transform, for dA, dB >= 0 and p >= 2,
// B == nullptr meaning the square of A (dB = dA), with r primes (3 or 4),
// at least primes_needed at these sizes and p.  W has
// transform_mul_itch(dA + dB + 1, r, square) words.
static inline void transform_mul(const i64 *A, const i64 *B, i64 *C, i64 dA,
                                 i64 dB, u64 p, u64 *W, int r,
                                 const TransformKernel &K) {
  const i64 n = dA + dB + 1;
  transform_mul_shaped(A, B, C, dA, dB, p, W, r, K, K.shape(n), n);
}

// The cyclic product: C[0 .. L-1] = A B mod (x^L - 1, p) for dA, dB < L, in
// the shape t of L words, whole (L = 2^e) or of three blocks (L = 3 2^e),
// which every kernel has.  Each coefficient is still a sum of at most
// min(dA, dB) + 1 products.
static inline i64 transform_cyclic_itch(TransformLength t, int r) {
  return (kLineWords - 1) + (r - 1) * residue_stride(t.L()) + 2 * t.L() +
         root_table_words(t.M());
}

// The least cyclic length of at least n words.
static inline TransformLength cyclic_shape(i64 n) {
  return transform_length(n);
}

static inline void transform_mul_cyclic(const i64 *A, const i64 *B, i64 *C,
                                        i64 dA, i64 dB, TransformLength t,
                                        u64 p, u64 *W, int r,
                                        const TransformKernel &K) {
  transform_mul_shaped(A, B, C, dA, dB, p, W, r, K, t, t.L());
}

}  // namespace fast
}  // namespace zp

#endif
