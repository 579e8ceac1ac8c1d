// polmul64s_scr and polsqr64s_scr: the classical routines below the
// crossovers (for products with the IFMA kernel and p below 2^52, its own
// schoolbook), Karatsuba between (products only), the transform above; the
// same coefficients either way.
#include "fast/crossover.h"
#include "fast/karatsuba.h"
#include "fast/kernel_choice.h"
#include "fast/schoolbook_ifma.h"
#include "fast/transform_product.h"
#include "internal/polykernels.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

enum class MulTier { kClassical, kKaratsuba, kTransform };

MulTier mul_tier(i64 dA, i64 dB) {
  const MulCrossovers &x = mul_crossovers();
  i64 shorter = (dA < dB ? dA : dB) + 1;
  if (shorter >= x.transform) return MulTier::kTransform;
  if (shorter >= x.karatsuba) return MulTier::kKaratsuba;
  return MulTier::kClassical;
}

}  // namespace

// Each tier's size is monotone in dA and dB, and the transform's tier asks
// for the larger of its own and Karatsuba's, so the value never decreases
// when a size grows.
int64_t polmul64s_itch(int dA, int dB) {
  if (dA < 0 || dB < 0) return 1;
  MulTier tier = mul_tier(dA, dB);
  if (tier == MulTier::kClassical) return 1;
  i64 kara = karatsuba_mul_itch((i64)dA + 1, (i64)dB + 1);
  if (tier == MulTier::kKaratsuba) return kara;
  i64 n = (i64)dA + dB + 1;
  i64 ntt = transform_mul_itch(n, primes_needed_any_p((dA < dB ? dA : dB) + 1),
                               false);
  return ntt > kara ? ntt : kara;
}

int64_t polsqr64s_itch(int dA) {
  if (dA < 0 || (i64)dA + 1 < mul_crossovers().sqr_transform) return 1;
  return transform_mul_itch(2 * (i64)dA + 1, primes_needed_any_p((i64)dA + 1),
                            true);
}

// p < 2 is left to the classical routine, whose division by p is the
// documented trap for p = 0.
int polmul64s_scr(const int64_t *A, const int64_t *B, int64_t *C, int dA,
                  int dB, int64_t p, int64_t *W) {
  if (dA < 0 || dB < 0) return -1;
  MulTier tier = mul_tier(dA, dB);
  if (tier == MulTier::kClassical && &transform_kernel() == &kIfmaKernel &&
      ifma_schoolbook_fits((dA < dB ? dA : dB) + 1, (u64)p)) {
    ifma_schoolbook_mul(A, B, C, dA, dB, (u64)p);
    return trimmed_degree(C, (i64)dA + dB);
  }
  if (p < 2 || tier == MulTier::kClassical)
    return polmul64s(A, B, C, dA, dB, p);
  if (tier == MulTier::kKaratsuba)
    karatsuba_mul(A, B, C, (i64)dA + 1, (i64)dB + 1, p, W);
  else
    transform_mul(A, B, C, dA, dB, (u64)p, (u64 *)W,
                  primes_needed((dA < dB ? dA : dB) + 1, (u64)p),
                  transform_kernel());
  return trimmed_degree(C, (i64)dA + dB);
}

int polsqr64s_scr(const int64_t *A, int64_t *B, int dA, int64_t p, int64_t *W) {
  if (dA < 0) return -1;
  if (p < 2 || (i64)dA + 1 < mul_crossovers().sqr_transform)
    return polsqr64s(A, B, dA, p);
  transform_mul(A, nullptr, B, dA, dA, (u64)p, (u64 *)W,
                primes_needed((i64)dA + 1, (u64)p), transform_kernel());
  return trimmed_degree(B, 2 * (i64)dA);
}
