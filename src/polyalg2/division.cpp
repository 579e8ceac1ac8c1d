// Division with remainder in place, and monic normalisation.
//
// poldiv64s is left-looking: coefficient i of the array is its input value
// minus one dot product of the low part of B with quotient coefficients that
// are already final, so every position is rewritten once, top first, with
// one hardware division for the sum.  Afterwards A[0..dB-1] is the remainder
// and A[dB..dA] the quotient (x^k at A[dB + k]).  For long operands on
// processors with AVX2 a vector kernel (conv_avx2.h) gives the same words.
#include <stdio.h>
#include <stdlib.h>

#include "internal/conv_avx2.h"
#include "internal/cpu.h"
#include "internal/polykernels.h"
#include "internal/schoolbook.h"
#include "internal/thresholds.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

[[noreturn]] void division_by_zero() {
  printf("division by zero\n");
  fflush(stdout);
  exit(1);
}

__attribute__((target("avx2"))) void div_avx2(i64 *A, const i64 *B, i64 dA,
                                              i64 dB, u64 p, u64 u,
                                              const FixedMul &mu) {
  div_groups_avx2(A, B, dA, dB, p, u, mu);
}

}  // namespace

int poldiv64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
  if (dB < 0) division_by_zero();
  if (dA < dB) return dA;
  const u64 P = (u64)p, u = (u64)inv_mod(B[dB], p);
  // The quotient scaling by u reuses one precomputed quotient word, so each
  // coefficient of A costs exactly one hardware division (that of its sum).
  const FixedMul mu = fixed_mul_init(u, P);
  // The sums are at most min(dB, dA - dB + 1) products long.
  const int longest = dB < dA - dB + 1 ? dB : dA - dB + 1;
  if (longest >= kDivAvx2Min && have_avx2())
    div_avx2(A, B, dA, dB, P, u, mu);
  else
    div_schoolbook(A, B, dA, dB, P, u, mu);
  return trimmed_degree(A, dB - 1);
}

void monic64s(int64_t *A, int dA, int64_t p) {
  if (dA < 0 || A[dA] == 1) return;
  const FixedMul mu = fixed_mul_init((u64)inv_mod(A[dA], p), (u64)p);
  for (int i = 0; i < dA; i++) A[i] = (i64)fixed_mul((u64)A[i], mu);
  A[dA] = 1;
}
