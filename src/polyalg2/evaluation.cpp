// Evaluation: one Horner chain for short polynomials, interleaved chains
// over a power of x from kEvalChainsMin coefficients (internal/eval_kernels.h),
// and for p below 2^50 on processors with AVX2, from kEvalLanesMin
// coefficients, chains in the lanes of doubles (internal/eval_avx2.h).
#include "internal/cpu.h"
#include "internal/eval_avx2.h"
#include "internal/eval_kernels.h"
#include "internal/thresholds.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

ZP_TARGET_AVX2 u64 eval_avx2(const i64 *A, int dA, u64 x, u64 p) {
  return eval_lanes(A, dA, x, p);
}

}  // namespace

// A(x) mod p.  A has dA + 1 coefficients in [0, p); x >= 0 is any word.
// The chains need x < p (it is a Shoup factor), the single chain does not.
int64_t poleval64s(const int64_t *A, int dA, int64_t x, int64_t p) {
  if (dA < 0) return 0;
  if (dA == 0) return A[0];
  const u64 P = (u64)p;
  if (dA + 1 < kEvalChainsMin) return (i64)eval_one_chain(A, dA, (u64)x, P);
  u64 X = (u64)x;
  if (X >= P) X = mod_2by1(0, X, P);
  if (dA + 1 >= kEvalLanesMin && eval_in_lanes(P) && have_avx2_fma())
    return (i64)eval_avx2(A, dA, X, P);
  if (P < (UINT64_C(1) << 62)) return (i64)eval_eight_chains<true>(A, dA, X, P);
  return (i64)eval_eight_chains<false>(A, dA, X, P);
}

// Y may be X: each point is read before its value is written.
void polmultieval64s(const int64_t *A, int dA, const int64_t *X, int64_t *Y,
                     int n, int64_t p) {
  for (int i = 0; i < n; i++) Y[i] = poleval64s(A, dA, X[i], p);
}
