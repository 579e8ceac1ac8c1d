// polmul64s_scr and polsqr64s_scr: the classical routines below the
// crossover, the transform above it; the same coefficients either way.
#include "fast/crossover.h"
#include "fast/kernel_choice.h"
#include "fast/transform_product.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

// Degree of C[0..top]: the largest k with C[k] != 0, or -1.
int trim(const int64_t *C, i64 top) {
  while (top >= 0 && C[top] == 0) top--;
  return (int)top;
}

bool mul_by_transform(i64 dA, i64 dB) {
  return (dA < dB ? dA : dB) + 1 >= kMulTransformMin;
}

}  // namespace

int64_t polmul64s_itch(int dA, int dB) {
  if (dA < 0 || dB < 0 || !mul_by_transform(dA, dB)) return 1;
  i64 n = (i64)dA + dB + 1;
  return transform_mul_itch(n, primes_needed_any_p((dA < dB ? dA : dB) + 1),
                            false);
}

int64_t polsqr64s_itch(int dA) {
  if (dA < 0 || (i64)dA + 1 < kSqrTransformMin) return 1;
  return transform_mul_itch(2 * (i64)dA + 1, primes_needed_any_p((i64)dA + 1),
                            true);
}

// p < 2 is left to the classical routine, whose division by p is the
// documented trap for p = 0.
int polmul64s_scr(const int64_t *A, const int64_t *B, int64_t *C, int dA,
                  int dB, int64_t p, int64_t *W) {
  if (dA < 0 || dB < 0) return -1;
  if (p < 2 || !mul_by_transform(dA, dB)) return polmul64s(A, B, C, dA, dB, p);
  transform_mul(A, B, C, dA, dB, (u64)p, (u64 *)W,
                primes_needed((dA < dB ? dA : dB) + 1, (u64)p),
                transform_kernel());
  return trim(C, (i64)dA + dB);
}

int polsqr64s_scr(const int64_t *A, int64_t *B, int dA, int64_t p, int64_t *W) {
  if (dA < 0) return -1;
  if (p < 2 || (i64)dA + 1 < kSqrTransformMin) return polsqr64s(A, B, dA, p);
  transform_mul(A, nullptr, B, dA, dA, (u64)p, (u64 *)W,
                primes_needed((i64)dA + 1, (u64)p), transform_kernel());
  return trim(B, 2 * (i64)dA);
}
