// Karatsuba products between the classical kernel and the transform.
//
// Balanced halves h = ceil(n / 2) and l = n - h: with S = A0 + A1 and
// T = B0 + B1, A B = P0 + x^h (S T - P0 - P2) + x^2h P2 for P0 = A0 B0 and
// P2 = A1 B1.  Every coefficient is a canonical residue, so the result is
// word for word the classical one.  Unequal operands are cut into blocks of
// the shorter length; a last, shorter block goes to the classical kernel.
// The result is gathered in W and copied out last, so C may be A or B.
#ifndef ZPOLY64_FAST_KARATSUBA_H
#define ZPOLY64_FAST_KARATSUBA_H

#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// Balanced operands below this length go to the classical routine.
constexpr i64 kKaratsubaBase = 64;

// Scratch of the balanced recursion at length n: S, T (h each) and S T
// (2h - 1), then the scratch of length h again: K(n) = 4h - 1 + K(h) with
// h <= (n + 1) / 2, so level j adds at most 2 (n / 2^j + 1) + 1 and the sum
// over at most 32 levels is below 4n + 99.
static inline i64 karatsuba_scratch_bound(i64 n) { return 4 * n + 128; }

// Words of W for karatsuba_mul on lengths la, lb >= 1: the result (la + lb
// - 1), one block product (2 lb' - 1 with lb' the shorter) and the
// recursion.
static inline i64 karatsuba_mul_itch(i64 la, i64 lb) {
  i64 s = la < lb ? la : lb;
  return (la + lb - 1) + (2 * s - 1) + karatsuba_scratch_bound(s);
}

// R[0 .. 2n - 2] = A B for A, B of n words, B == nullptr for A^2.  R and W
// overlap nothing else.
static inline void karatsuba_balanced(const i64 *A, const i64 *B, i64 n, i64 *R,
                                      i64 *W, i64 p) {
  const bool square = B == nullptr;
  if (n < kKaratsubaBase) {
    if (square)
      polsqr64s(A, R, (int)(n - 1), p);
    else
      polmul64s(A, B, R, (int)(n - 1), (int)(n - 1), p);
    return;
  }
  const i64 h = (n + 1) / 2, l = n - h;
  i64 *S = W, *T = W + h, *ST = W + 2 * h, *rest = W + 4 * h - 1;
  for (i64 i = 0; i < h; i++) {
    S[i] = i < l ? add_mod(A[i], A[h + i], p) : A[i];
    if (!square) T[i] = i < l ? add_mod(B[i], B[h + i], p) : B[i];
  }
  karatsuba_balanced(S, square ? nullptr : T, h, ST, rest, p);
  karatsuba_balanced(A, B, h, R, rest, p);  // P0 in R[0 .. 2h - 2]
  R[2 * h - 1] = 0;
  karatsuba_balanced(A + h, square ? nullptr : B + h, l, R + 2 * h, rest, p);
  for (i64 i = 0; i < 2 * h - 1; i++) ST[i] = sub_mod(ST[i], R[i], p);
  for (i64 i = 0; i < 2 * l - 1; i++) ST[i] = sub_mod(ST[i], R[2 * h + i], p);
  // h + 2h - 2 <= 2n - 2 since h <= 2n / 3 for n >= 2: S T fits in R.
  for (i64 i = 0; i < 2 * h - 1; i++) R[h + i] = add_mod(R[h + i], ST[i], p);
}

// C[0 .. la + lb - 2] = A B (B == nullptr: A^2, lb = la), la, lb >= 1; W of
// karatsuba_mul_itch(la, lb) words.
static inline void karatsuba_mul(const i64 *A, const i64 *B, i64 *C, i64 la,
                                 i64 lb, i64 p, i64 *W) {
  const i64 n = la + lb - 1;
  i64 *R = W;
  if (B == nullptr) {
    karatsuba_balanced(A, nullptr, la, R, W + n, p);
  } else {
    if (la < lb) {  // the product commutes: cut the longer operand
      const i64 *t = A;
      A = B;
      B = t;
      i64 s = la;
      la = lb;
      lb = s;
    }
    i64 *P = R + n, *rest = P + 2 * lb - 1;
    for (i64 i = 0; i < n; i++) R[i] = 0;
    for (i64 off = 0; off < la; off += lb) {
      i64 c = la - off < lb ? la - off : lb;
      if (c == lb)
        karatsuba_balanced(A + off, B, lb, P, rest, p);
      else
        polmul64s(B, A + off, P, (int)(lb - 1), (int)(c - 1), p);
      for (i64 i = 0; i < lb + c - 1; i++)
        R[off + i] = add_mod(R[off + i], P[i], p);
    }
  }
  for (i64 i = 0; i < n; i++) C[i] = R[i];
}

}  // namespace fast
}  // namespace zp

#endif
