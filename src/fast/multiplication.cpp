// polmul64s_scr and polsqr64s_scr: a schoolbook below the crossovers,
// Karatsuba between (products only), the transform above; the same
// coefficients either way.  Below the crossovers, with the IFMA kernel, odd
// p from 2^9 to 2^52 take its schoolbook (schoolbook_ifma.h, squares as
// products of the operand by itself; past the crossovers too, as far as it
// beats the transform), other p >= 2 the three-limb IFMA
// schoolbook (schoolbook_wide.h) from the sizes where it wins; everything
// else takes the classical routines (crossover.h has the figures).
#include "fast/crossover.h"
#include "fast/karatsuba.h"
#include "fast/kernel_choice.h"
#include "fast/schoolbook_ifma.h"
#include "fast/schoolbook_wide.h"
#include "fast/transform_product.h"
#include "internal/polykernels.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

enum class MulTier { kClassical, kKaratsuba, kTransform };

// The IFMA schoolbooks below the crossovers, when one fits and wins; the
// transform kernel says whether the processor has IFMA (and keeps a build
// with ZPOLY64_NO_AVX512 on the classical routines).  p < 2 is never
// taken: the classical routine's division by p is the documented trap for
// p = 0.
enum class Schoolbook { kClassical, kIfma, kWide };

Schoolbook schoolbook_for(i64 shorter, u64 p, bool wide_pays) {
  if (&transform_kernel() != &kIfmaKernel || (i64)p < 2)
    return Schoolbook::kClassical;
  if (ifma_schoolbook_fits(shorter, p)) return Schoolbook::kIfma;
  if (wide_pays && wide_schoolbook_fits(shorter, p)) return Schoolbook::kWide;
  return Schoolbook::kClassical;
}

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

int polmul64s_scr(const int64_t *A, const int64_t *B, int64_t *C, int dA,
                  int dB, int64_t p, int64_t *W) {
  if (dA < 0 || dB < 0) return -1;
  const i64 shorter = (dA < dB ? dA : dB) + 1, n = (i64)dA + dB + 1;
  // The shortest products take the classical routine unless the 52-bit
  // schoolbook fits, decided without asking for the processor's kernel
  // (its feature tests are a few per cent of a product of degree 8).
  if (shorter < kWideMulMin && n < kWideMulResultMin &&
      !ifma_schoolbook_fits(shorter, (u64)p))
    return polmul64s(A, B, C, dA, dB, p);
  // The 52-bit schoolbook wherever it fits, past the crossover too; the
  // three-limb one only below it.
  const MulTier tier = mul_tier(dA, dB);
  const bool wide_pays = tier == MulTier::kClassical &&
                         (shorter >= kWideMulMin || n >= kWideMulResultMin);
  switch (schoolbook_for(shorter, (u64)p, wide_pays)) {
    case Schoolbook::kIfma:
      ifma_schoolbook_mul(A, B, C, dA, dB, (u64)p);
      return trimmed_degree(C, n - 1);
    case Schoolbook::kWide:
      wide_schoolbook_mul(A, B, C, dA, dB, (u64)p);
      return trimmed_degree(C, n - 1);
    case Schoolbook::kClassical:
      break;
  }
  if (p < 2 || tier == MulTier::kClassical)
    return polmul64s(A, B, C, dA, dB, p);
  if (tier == MulTier::kKaratsuba)
    karatsuba_mul(A, B, C, (i64)dA + 1, (i64)dB + 1, p, W);
  else
    transform_mul(A, B, C, dA, dB, (u64)p, (u64 *)W,
                  primes_needed(shorter, (u64)p), transform_kernel());
  return trimmed_degree(C, n - 1);
}

int polsqr64s_scr(const int64_t *A, int64_t *B, int dA, int64_t p, int64_t *W) {
  if (dA < 0) return -1;
  const i64 n = (i64)dA + 1;
  if (n < kWideSqrMin && (n < kIfmaSqrMin || !ifma_schoolbook_fits(n, (u64)p)))
    return polsqr64s(A, B, dA, p);
  // As for products: the 52-bit schoolbook from kIfmaSqrMin to kIfmaSqrMax
  // coefficients, past the crossover too; the three-limb one below it.
  const bool below = n < mul_crossovers().sqr_transform;
  const Schoolbook kind = schoolbook_for(n, (u64)p, below && n >= kWideSqrMin);
  if (kind == Schoolbook::kIfma && n >= kIfmaSqrMin && n <= kIfmaSqrMax) {
    ifma_schoolbook_mul(A, A, B, dA, dA, (u64)p);
    return trimmed_degree(B, 2 * (i64)dA);
  }
  if (kind == Schoolbook::kWide) {
    wide_schoolbook_sqr(A, B, dA, (u64)p);
    return trimmed_degree(B, 2 * (i64)dA);
  }
  if (p < 2 || below) return polsqr64s(A, B, dA, p);
  transform_mul(A, nullptr, B, dA, dA, (u64)p, (u64 *)W,
                primes_needed((i64)dA + 1, (u64)p), transform_kernel());
  return trimmed_degree(B, 2 * (i64)dA);
}
