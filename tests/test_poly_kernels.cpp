// The inline pieces the polynomial kernels are built from, against
// unsigned __int128 arithmetic, on edge-biased words.
#include <gtest/gtest.h>

#include <vector>

#include "internal/conv_avx2.h"
#include "internal/cpu.h"
#include "internal/dot_avx2.h"
#include "internal/polykernels.h"
#include "internal/schoolbook.h"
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

namespace {

// Sum of X[t] * Y[-t] mod p, one product at a time.
uint64_t dot_reference(const int64_t *X, const int64_t *Y, int64_t n,
                       int64_t p) {
  uint64_t s = 0;
  for (int64_t t = 0; t < n; t++)
    s = (uint64_t)(((u128)(uint64_t)X[t] * (uint64_t)Y[-t] + s) % (uint64_t)p);
  return s;
}

}  // namespace

// The two dot products behind the schoolbook kernels, at lengths either side
// of the vector path's threshold and with every tail of its blocks, on residues
// that are all p - 1 (the largest digit sums) and on edge-biased ones.  Each
// result must leave the high word below 2p, which the kernels' final
// reduction relies on.
TEST(PolyKernels, DotProductsMatchReference) {
  Rng rng(0x5eed53);
  const bool avx2 = zp::have_avx2();
  const int64_t t = zp::kDotAvx2Min;  // the last five straddle it
  const int64_t lengths[] = {0,   1,     2,  3,     7,     23,   24, 25,
                             26,  27,    28, 63,    64,    65,   66, 299,
                             300, t - 1, t,  t + 1, t + 2, t + 3};
  for (int64_t p : kPrimes) {
    for (int fill = 0; fill < 2; fill++) {
      std::vector<int64_t> X(300), Y(300);
      for (size_t i = 0; i < X.size(); i++) {
        X[i] = fill ? rng.residue(p) : p - 1;
        Y[i] = fill ? rng.residue(p) : p - 1;
      }
      for (int64_t n : lengths) {
        const int64_t *Yend = Y.data() + n - 1;
        uint64_t want = dot_reference(X.data(), Yend, n, p);
        zp::Acc a = zp::dot_rev<true>(X.data(), Yend, n, (uint64_t)p);
        ASSERT_LT(a.hi, 2 * (uint64_t)p);
        ASSERT_EQ(zp::acc_reduce(a, (uint64_t)p), want)
            << "n=" << n << " p=" << p;
        if (!avx2) continue;
        zp::Acc v = zp::dot_rev_avx2(X.data(), Yend, n, (uint64_t)p);
        ASSERT_LT(v.hi, 2 * (uint64_t)p);
        ASSERT_EQ(zp::acc_reduce(v, (uint64_t)p), want)
            << "vector, n=" << n << " p=" << p << " fill=" << fill;
        // The vector body on its own, below its threshold too: the group
        // kernels call it directly.
        zp::Acc b = zp::dot_rev_lanes(X.data(), Yend, n, (uint64_t)p);
        ASSERT_LT(b.hi, 2 * (uint64_t)p);
        ASSERT_EQ(zp::acc_reduce(b, (uint64_t)p), want)
            << "vector body, n=" << n << " p=" << p << " fill=" << fill;
      }
    }
  }
  if (!avx2) GTEST_SKIP() << "no AVX2 here: only the portable path was checked";
}

// The four-output vector sum against four one-at-a-time references, on the
// same words and lengths as above.
TEST(PolyKernels, FourOutputSumsMatchReference) {
  if (!zp::have_avx2()) GTEST_SKIP() << "no AVX2 here";
  Rng rng(0x5eed54);
  for (int64_t p : kPrimes) {
    for (int fill = 0; fill < 2; fill++) {
      std::vector<int64_t> X(300), Y(310);
      for (int64_t &x : X) x = fill ? rng.residue(p) : p - 1;
      for (int64_t &y : Y) y = fill ? rng.residue(p) : p - 1;
      for (int64_t n : {1, 2, 7, 8, 9, 64, 299, 300}) {
        // Lane L reads Y[L - t]: Y0 points at the word for lane 0, t = 0.
        const int64_t *Y0 = Y.data() + n - 1;
        zp::Acc s[4];
        zp::conv4_avx2(X.data(), Y0, n, (uint64_t)p, s);
        for (int L = 0; L < 4; L++) {
          ASSERT_LT(s[L].hi, (uint64_t)p);
          ASSERT_EQ(zp::acc_reduce(s[L], (uint64_t)p),
                    dot_reference(X.data(), Y0 + L, n, p))
              << "lane " << L << " n=" << n << " p=" << p << " fill=" << fill;
        }
      }
    }
  }
}

// The portable and the vector kernels on the same operands give the same
// words, at sizes from below the vector thresholds to well above them and
// across the group and block remainders; the product also against the
// reference.  On a processor without AVX2 only the portable kernels run
// (and the polynomial tests cover them at every size).
TEST(PolyKernels, PortableAndVectorKernelsAgree) {
  if (!zp::have_avx2()) GTEST_SKIP() << "no AVX2 here";
  Rng rng(0x5eed55);
  for (int64_t p : kPrimes) {
    const uint64_t P = (uint64_t)p;
    for (int t = 0; t < 24; t++) {
      const int64_t dA = (int64_t)rng.below(260), dB = (int64_t)rng.below(260);
      const bool all_max = t % 4 == 0;
      zptest::Poly a = zptest::random_poly(rng, (int)dA, p, all_max);
      zptest::Poly b = zptest::random_poly(rng, (int)dB, p, all_max);
      std::vector<int64_t> c1((size_t)(dA + dB + 1)), c2(c1.size());
      zp::mul_schoolbook(a.data(), b.data(), c1.data(), dA, dB, P);
      zp::mul_groups_avx2(a.data(), b.data(), c2.data(), dA, dB, P);
      ASSERT_EQ(c1, c2) << "product dA=" << dA << " dB=" << dB << " p=" << p;
      ASSERT_EQ(zptest::trimmed(c1), zptest::trimmed(zptest::ref_mul(a, b, p)));
      std::vector<int64_t> s1((size_t)(2 * dA + 1)), s2(s1.size());
      zp::sqr_schoolbook(a.data(), s1.data(), dA, P);
      zp::sqr_groups_avx2(a.data(), s2.data(), dA, P);
      ASSERT_EQ(s1, s2) << "square dA=" << dA << " p=" << p;
      // Divide the product plus a random remainder by b (monic one time in
      // two), so that both the quotient blocks and the remainder groups
      // have work.
      if (dB < 1) continue;
      if (t % 2 == 0 || b[(size_t)dB] == 0) b[(size_t)dB] = 1;
      std::vector<int64_t> w1 = c1;
      for (int64_t i = 0; i < dB; i++) w1[(size_t)i] = rng.residue(p);
      std::vector<int64_t> w2 = w1;
      const uint64_t u = (uint64_t)zp::inv_mod(b[(size_t)dB], p);
      const zp::FixedMul mu = zp::fixed_mul_init(u, P);
      const int64_t dW = dA + dB;
      zp::div_schoolbook(w1.data(), b.data(), dW, dB, P, u, mu);
      zp::div_groups_avx2(w2.data(), b.data(), dW, dB, P, u, mu);
      ASSERT_EQ(w1, w2) << "division dW=" << dW << " dB=" << dB << " p=" << p;
    }
  }
}
