// Schoolbook product and square with delayed reduction: the products of one
// result coefficient are summed exactly in two words and reduced with one
// hardware division.  Coefficients are produced from the top down; result
// coefficient k reads operand words of index <= k only, so the result may
// overwrite an operand.
//
// Each routine has a portable kernel and, for long operands on processors
// with AVX2, a vector one (conv_avx2.h) that gives the same coefficients.
#include "internal/conv_avx2.h"
#include "internal/cpu.h"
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

void mul_kernel(const i64 *A, const i64 *B, i64 *C, i64 dA, i64 dB, u64 p) {
  for (i64 k = dA + dB; k >= 0; k--) {
    i64 lo = k - dB > 0 ? k - dB : 0;
    i64 hi = k < dA ? k : dA;
    // A[lo..hi] against B[k-lo] downward; H < 2p on return.
    Acc s = dot_rev<true>(A + lo, B + (k - lo), hi - lo + 1, p);
    C[k] = (i64)acc_reduce(s, p);
  }
}

void sqr_kernel(const i64 *A, i64 *B, i64 dA, u64 p) {
  for (i64 k = 2 * dA; k >= 0; k--) {
    i64 lo = k - dA > 0 ? k - dA : 0;
    // Cross products A[i] * A[k-i] for lo <= i < k - i.
    i64 n = (k + 1) / 2 - lo;
    Acc s = {0, 0};
    if (n > 0) s = dot_rev<true>(A + lo, A + (k - lo), n, p);
    acc_csub(s, p);  // H < p
    // Doubling: 2H + 1 <= 2p - 1, so one subtraction brings H below p.
    s.hi = (s.hi << 1) | (s.lo >> 63);
    s.lo <<= 1;
    acc_csub(s, p);
    // The middle term raises H by at most (p - 1) / 2: H < 2p still.
    if ((k & 1) == 0) acc_mac(s, (u64)A[k / 2], (u64)A[k / 2]);
    B[k] = (i64)acc_reduce(s, p);
  }
}

__attribute__((target("avx2"))) void mul_avx2(const i64 *A, const i64 *B,
                                              i64 *C, i64 dA, i64 dB, u64 p) {
  mul_groups_avx2(A, B, C, dA, dB, p);
}

__attribute__((target("avx2"))) void sqr_avx2(const i64 *A, i64 *B, i64 dA,
                                              u64 p) {
  sqr_groups_avx2(A, B, dA, p);
}

}  // namespace

int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB,
              int64_t p) {
  if (dA < 0 || dB < 0) return -1;
  if ((dA < dB ? dA : dB) + 1 >= kMulAvx2Min && have_avx2())
    mul_avx2(A, B, C, dA, dB, (u64)p);
  else
    mul_kernel(A, B, C, dA, dB, (u64)p);
  return trim(C, (i64)dA + dB);
}

int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p) {
  if (dA < 0) return -1;
  if (dA + 1 >= kSqrAvx2Min && have_avx2())
    sqr_avx2(A, B, dA, (u64)p);
  else
    sqr_kernel(A, B, dA, (u64)p);
  return trim(B, 2 * (i64)dA);
}
