// polLambda64s_scr against the classical polLambda64s, word for word: sizes
// on both sides of the point where the tree's top product leaves the
// classical tier, around powers of two, repeated and all-(p - 1) roots, the
// smallest and largest moduli, W of exactly the _itch size next to a guard
// page on either side, and one long product against FLINT.
#include <gtest/gtest.h>

#include <vector>

#include "fast/product_tree.h"
#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using zptest::Guarded;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

enum class Roots { kRandom, kAllTop, kRepeated };

Poly roots(Rng &g, int n, int64_t p, Roots kind) {
  Poly v((size_t)n);
  for (int i = 0; i < n; i++) {
    if (kind == Roots::kAllTop)
      v[(size_t)i] = p - 1;
    else if (kind == Roots::kRepeated && i % 3 != 0)
      v[(size_t)i] = v[(size_t)(i - i % 3)];
    else
      v[(size_t)i] = g.residue(p);
  }
  return v;
}

Poly classical(const Poly &v, int64_t p) {
  const int n = (int)v.size();
  Poly P((size_t)n + 1, -7), W((size_t)n + 2);
  polLambda64s(v.data(), n, P.data(), W.data(), p);
  return P;
}

Poly fast(const Poly &v, int64_t p, bool guard_before) {
  const int n = (int)v.size();
  Poly P((size_t)n + 1, -7);
  Guarded W((size_t)polLambda64s_itch(n), guard_before, -3);
  polLambda64s_scr(v.data(), n, P.data(), W.data(), p);
  return P;
}

// The least n whose top product takes a fast tier (the process kernel's).
int first_tree_size() {
  int n = 2;
  while (zp::fast::subproduct_is_classical(n)) n++;
  return n;
}

}  // namespace

TEST(FastLambda, SizesAroundTheCrossoverAndPowersOfTwo) {
  Rng g(0x1A3B);
  const int c = first_tree_size();
  ASSERT_TRUE(zp::fast::subproduct_is_classical(c - 1));
  const int sizes[] = {1,     2,   3,   31,  32,   33,   c - 1, c,
                       c + 1, 511, 512, 513, 1023, 1024, 1025,  4097};
  for (int n : sizes) {
    for (int64_t p : zptest::test_primes()) {
      const Roots kind = n % 3 == 0 ? Roots::kRepeated : Roots::kRandom;
      Poly v = roots(g, n, p, kind);
      ASSERT_EQ(fast(v, p, n % 2 == 0), classical(v, p))
          << "n=" << n << " p=" << p << " seed=" << g.seed();
    }
  }
}

// All roots p - 1: every product's coefficients are the largest binomial
// sums, and the Chinese remainders the largest, at both ends of W.
TEST(FastLambda, AllTopRootsAtBothModuli) {
  Rng g(0x70B);
  const int c = first_tree_size();
  for (int n : {c, 2 * c + 1, 3000}) {
    for (int64_t p : {P50, P63}) {
      Poly v = roots(g, n, p, Roots::kAllTop);
      Poly want = classical(v, p);
      EXPECT_EQ(fast(v, p, false), want) << "n=" << n << " p=" << p;
      EXPECT_EQ(fast(v, p, true), want) << "n=" << n << " p=" << p;
    }
  }
}

// The product vanishes at each root: an identity that does not lean on
// the classical routine, at a size with several transform levels.
TEST(FastLambda, VanishesAtEveryRoot) {
  Rng g(0x5EED);
  const int n = 6000;
  Poly v = roots(g, n, P63, Roots::kRandom);
  Poly P = fast(v, P63, false);
  ASSERT_EQ(P[(size_t)n], 1);
  for (int i = 0; i < n; i += 97)
    EXPECT_EQ(poleval64s(P.data(), n, v[(size_t)i], P63), 0) << i;
}

TEST(FastLambda, NoRootsGiveTheEmptyProduct) {
  for (int n : {0, -1}) {
    int64_t P[2] = {-7, -7};
    Guarded W((size_t)polLambda64s_itch(n), false, -3);
    polLambda64s_scr(nullptr, n, P, W.data(), 101);
    EXPECT_EQ(P[0], 1);
    EXPECT_EQ(P[1], -7);
  }
}

TEST(FastLambda, ItchIsMonotoneAndSmall) {
  EXPECT_EQ(polLambda64s_itch(-1), 1);
  EXPECT_EQ(polLambda64s_itch(0), 1);
  int64_t prev = 1;
  for (int n = 1; n < 40000; n += n < 2000 ? 1 : 97) {
    const int64_t s = polLambda64s_itch(n);
    ASSERT_GE(s, prev) << n;
    prev = s;
  }
  // Words per root at n = 10^5.
  EXPECT_LE(polLambda64s_itch(100000), 12 * (int64_t)100000);
}

#ifdef ZP_HAVE_FLINT
// n = 10^5 roots against FLINT's product of linear factors.
TEST(FastLambda, LongProductMatchesFlint) {
  Rng g(0xF1A);
  const int n = 100000;
  const int64_t p = P63;
  Poly v = roots(g, n, p, Roots::kRandom);
  for (int i = 0; i < n; i += 101) v[(size_t)i] = p - 1;
  Poly want((size_t)n + 1);
  nmod_t mod;
  nmod_init(&mod, (mp_limb_t)p);
  _nmod_poly_product_roots_nmod_vec((mp_ptr)want.data(), (mp_srcptr)v.data(), n,
                                    mod);
  EXPECT_EQ(fast(v, p, true), want);
}
#endif
