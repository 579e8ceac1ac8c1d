// Compiled twice (levels.cmake): with ZP_LEVEL=at_O2 at -O2 and with
// ZP_LEVEL=at_O3 at -O3.  The internal headers' namespace is renamed per
// copy as well (zp=zp_at_O2 ...): an inline function that both copies emit
// out of line would otherwise be merged by the linker, and one level could
// silently run the other's code.
#include "levels/level_kernels.h"

#include "internal/conv_avx2.h"
#include "internal/dot_avx2.h"
#include "internal/polykernels.h"
#include "internal/schoolbook.h"

namespace ZP_LEVEL {

void mul_portable(const int64_t *A, const int64_t *B, int64_t *C, int64_t dA,
                  int64_t dB, uint64_t p) {
  zp::mul_schoolbook(A, B, C, dA, dB, p);
}

__attribute__((target("avx2"))) void mul_vector(const int64_t *A,
                                                const int64_t *B, int64_t *C,
                                                int64_t dA, int64_t dB,
                                                uint64_t p) {
  zp::mul_groups_avx2(A, B, C, dA, dB, p);
}

void sqr_portable(const int64_t *A, int64_t *B, int64_t dA, uint64_t p) {
  zp::sqr_schoolbook(A, B, dA, p);
}

__attribute__((target("avx2"))) void sqr_vector(const int64_t *A, int64_t *B,
                                                int64_t dA, uint64_t p) {
  zp::sqr_groups_avx2(A, B, dA, p);
}

void div_portable(int64_t *A, const int64_t *B, int64_t dA, int64_t dB,
                  uint64_t p, uint64_t u) {
  zp::div_schoolbook(A, B, dA, dB, p, u, zp::fixed_mul_init(u, p));
}

__attribute__((target("avx2"))) void div_vector(int64_t *A, const int64_t *B,
                                                int64_t dA, int64_t dB,
                                                uint64_t p, uint64_t u) {
  zp::div_groups_avx2(A, B, dA, dB, p, u, zp::fixed_mul_init(u, p));
}

uint64_t dot_portable(const int64_t *X, const int64_t *Y, int64_t n,
                      uint64_t p) {
  return zp::acc_reduce(zp::dot_rev<true>(X, Y, n, p), p);
}

__attribute__((target("avx2"))) uint64_t dot_vector(const int64_t *X,
                                                    const int64_t *Y, int64_t n,
                                                    uint64_t p) {
  return zp::acc_reduce(zp::dot_rev_avx2(X, Y, n, p), p);
}

}  // namespace ZP_LEVEL
