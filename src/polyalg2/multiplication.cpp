// Schoolbook product and square with delayed reduction: the products of one
// result coefficient are summed exactly in two words and reduced with one
// hardware division.  Coefficients are produced from the top down; result
// coefficient k reads operand words of index <= k only, so the result may
// overwrite an operand.
//
// Each kernel is one body instantiated twice: with the portable dot product
// and, compiled for AVX2, with the vector one; the exported routine picks one
// per call.
#include "internal/cpu.h"
#include "internal/dot_avx2.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

// Degree of C[0..top]: the largest k with C[k] != 0, or -1.
int trim(const int64_t *C, i64 top) {
  while (top >= 0 && C[top] == 0) top--;
  return (int)top;
}

struct PortableDot {
  static Acc sum(const i64 *X, const i64 *Y, i64 n, u64 p) {
    return dot_rev<true>(X, Y, n, p);
  }
};

struct Avx2Dot {
  __attribute__((target("avx2"))) static Acc sum(const i64 *X, const i64 *Y,
                                                 i64 n, u64 p) {
    return dot_rev_avx2(X, Y, n, p);
  }
};

template <class Dot>
__attribute__((always_inline)) inline int mul_body(const i64 *A, const i64 *B,
                                                   i64 *C, i64 dA, i64 dB,
                                                   u64 p) {
  for (i64 k = dA + dB; k >= 0; k--) {
    i64 lo = k - dB > 0 ? k - dB : 0;
    i64 hi = k < dA ? k : dA;
    // A[lo..hi] against B[k-lo] downward; H < 2p on return.
    Acc s = Dot::sum(A + lo, B + (k - lo), hi - lo + 1, p);
    C[k] = (i64)acc_reduce(s, p);
  }
  return trim(C, dA + dB);
}

template <class Dot>
__attribute__((always_inline)) inline int sqr_body(const i64 *A, i64 *B, i64 dA,
                                                   u64 p) {
  for (i64 k = 2 * dA; k >= 0; k--) {
    i64 lo = k - dA > 0 ? k - dA : 0;
    // Cross products A[i] * A[k-i] for lo <= i < k - i.
    i64 n = (k + 1) / 2 - lo;
    Acc s = {0, 0};
    if (n > 0) s = Dot::sum(A + lo, A + (k - lo), n, p);
    acc_csub(s, p);  // H < p
    // Doubling: 2H + 1 <= 2p - 1, so one subtraction brings H below p.
    s.hi = (s.hi << 1) | (s.lo >> 63);
    s.lo <<= 1;
    acc_csub(s, p);
    // The middle term raises H by at most (p - 1) / 2: H < 2p still.
    if ((k & 1) == 0) acc_mac(s, (u64)A[k / 2], (u64)A[k / 2]);
    B[k] = (i64)acc_reduce(s, p);
  }
  return trim(B, 2 * dA);
}

int mul_portable(const i64 *A, const i64 *B, i64 *C, i64 dA, i64 dB, u64 p) {
  return mul_body<PortableDot>(A, B, C, dA, dB, p);
}

__attribute__((target("avx2"))) int mul_avx2(const i64 *A, const i64 *B, i64 *C,
                                             i64 dA, i64 dB, u64 p) {
  return mul_body<Avx2Dot>(A, B, C, dA, dB, p);
}

int sqr_portable(const i64 *A, i64 *B, i64 dA, u64 p) {
  return sqr_body<PortableDot>(A, B, dA, p);
}

__attribute__((target("avx2"))) int sqr_avx2(const i64 *A, i64 *B, i64 dA,
                                             u64 p) {
  return sqr_body<Avx2Dot>(A, B, dA, p);
}

}  // namespace

int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB,
              int64_t p) {
  if (dA < 0 || dB < 0) return -1;
  // Short products never reach the vector dot product's threshold.
  if ((dA < dB ? dA : dB) + 1 >= kDotAvx2Min && have_avx2())
    return mul_avx2(A, B, C, dA, dB, (u64)p);
  return mul_portable(A, B, C, dA, dB, (u64)p);
}

int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p) {
  if (dA < 0) return -1;
  if (dA + 1 >= 2 * kDotAvx2Min && have_avx2())
    return sqr_avx2(A, B, dA, (u64)p);
  return sqr_portable(A, B, dA, (u64)p);
}
