// The interface every transform kernel provides: the steps of one prime's
// share of a product (transform_product.h), each free to keep its own
// representation in between (root tables, the factor its pointwise
// product leaves), and the Chinese remainder step.  What leaves a kernel
// (the canonical residues of the product modulo each prime, and the
// coefficients modulo p) is the same for every kernel.
//
// The transforms work on blocks of M = 2^e words in [0, 4q) and leave
// results in [0, 4q); the forward one takes natural order to the
// bit-reversed order of the evaluation points, the inverse takes that
// order back and multiplies by M.  Kernels for other instruction sets go
// beside the portable one and are picked in kernel_choice.h.
#ifndef ZPOLY64_FAST_TRANSFORM_KERNEL_H
#define ZPOLY64_FAST_TRANSFORM_KERNEL_H

#include "fast/ntt_primes.h"
#include "fast/transform_length.h"

namespace zp {
namespace fast {

// Words of one root table for transforms of M words, for every kernel.
static inline i64 root_table_words(i64 M) { return M > 1 ? M : 1; }

// For kernels without constant tables.
static inline const u64 *no_fixed_roots(i64, const NttPrime &, bool) {
  return nullptr;
}

struct TransformKernel {
  const char *name;
  // The shape this kernel transforms a product of n coefficients in.
  TransformLength (*shape)(i64 n);
  // T (root_table_words(M) words) <- the forward or the inverse roots.
  void (*build_roots)(u64 *T, i64 M, const NttPrime &P, bool inverse);
  // T holding the forward table of P for M words <- the inverse table.
  void (*invert_roots)(u64 *T, i64 M, const NttPrime &P);
  // The table build_roots would write, as constant data, or nullptr.
  const u64 *(*fixed_roots)(i64 M, const NttPrime &P, bool inverse);
  // a[0 .. L-1] <- the transform of A[0 .. dA] (residues below 2^63).
  void (*load_forward)(const i64 *A, i64 dA, u64 *a, TransformLength t,
                       const NttPrime &P, const u64 *T);
  // out[0 .. n-1] <- the canonical residues of the product of the
  // transforms in a and b (b == nullptr: the square of a): the pointwise
  // products (with whatever factor the kernel undoes), the inverse, the
  // scaling.  a is overwritten; out may be a itself.
  void (*inverse_store)(u64 *a, const u64 *b, i64 n, TransformLength t,
                        const NttPrime &P, const u64 *Ti, u64 *out);
  // C[i] for i < n from y[j][i], the canonical residues modulo prime j.
  void (*crt)(const u64 *const y[], int r, i64 n, u64 p, i64 *C);
  // The bare transforms of M words with the kernel's tables, for tests.
  void (*forward)(u64 *a, i64 M, const u64 *T, const NttPrime &P);
  void (*inverse)(u64 *a, i64 M, const u64 *Ti, const NttPrime &P);
};

}  // namespace fast
}  // namespace zp

#endif
