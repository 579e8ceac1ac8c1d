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
#include "internal/schoolbook.h"
#include "internal/thresholds.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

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
    mul_schoolbook(A, B, C, dA, dB, (u64)p);
  return trimmed_degree(C, (i64)dA + dB);
}

int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p) {
  if (dA < 0) return -1;
  if (dA + 1 >= kSqrAvx2Min && have_avx2())
    sqr_avx2(A, B, dA, (u64)p);
  else
    sqr_schoolbook(A, B, dA, (u64)p);
  return trimmed_degree(B, 2 * (i64)dA);
}
