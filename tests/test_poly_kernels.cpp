// The inline pieces the polynomial kernels are built from, against
// unsigned __int128 arithmetic, on edge-biased words.
#include <gtest/gtest.h>

#include "internal/polykernels.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

using zptest::Rng;
typedef unsigned __int128 u128;

namespace {

const int64_t kPrimes[] = {2,           3,           5,           101,
                           zptest::P32, zptest::P50, zptest::P62, zptest::P63};

}  // namespace

TEST(PolyKernels, InverseMatchesFermat) {
  Rng rng(0x5eed51);
  for (int64_t p : kPrimes) {
    EXPECT_EQ(zp::inv_mod(0, p), 0) << "0 has no inverse";
    EXPECT_EQ(zp::inv_mod(1, p), 1);
    EXPECT_EQ(zp::inv_mod(p - 1, p), p - 1);
    for (int t = 0; t < 2000; t++) {
      int64_t a = rng.residue(p);
      if (a == 0) continue;
      ASSERT_EQ(zp::inv_mod(a, p), zptest::ref_inv(a, p)) << a << " mod " << p;
    }
  }
  EXPECT_EQ(zp::inv_mod(4, 6), 0) << "common factor";
  EXPECT_EQ(zp::inv_mod(5, 6), 5) << "composite modulus, unit";
  EXPECT_EQ(zp::inv_mod(13, 7), 6) << "word above p";
}

TEST(PolyKernels, RecordAndFixedProductsMatchWideRemainder) {
  Rng rng(0x5eed52);
  for (int64_t p : kPrimes) {
    RECIP R = recip1((UINT64)p);
    for (int t = 0; t < 2000; t++) {
      uint64_t f = rng.word(), b = (uint64_t)rng.residue(p);
      uint64_t want = (uint64_t)((u128)f * b % (uint64_t)p);
      ASSERT_EQ(zp::mulrec_word(f, b, R.shift, R.inv, R.d0), want);
      zp::FixedMul m = zp::fixed_mul_init(b, (uint64_t)p);
      ASSERT_EQ(zp::fixed_mul(f, m), want) << f << " * " << b << " mod " << p;
      uint64_t u1 = rng.word() % R.d0, u0 = rng.word();
      ASSERT_EQ(zp::rem_2by1_preinv(u1, u0, R.d0, R.inv),
                (uint64_t)((((u128)u1 << 64) | u0) % R.d0));
    }
  }
}
