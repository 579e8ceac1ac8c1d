// polmultieval64s_scr against the classical polmultieval64s, word for word:
// point counts on both sides of the crossover and around powers of two,
// polynomials longer than the points (reduced modulo the tree's root first)
// and shorter (the points in blocks, a last short block either side of the
// crossover), all-(p - 1) inputs, points at or above p, Y = X, the
// smallest and largest moduli, W of exactly the _itch size next to a guard
// page on either side, and one long evaluation against FLINT.
#include <gtest/gtest.h>

#include <vector>

#include "fast/tree_crossover.h"
#include "fast/tree_evaluation.h"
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

const int kMin = (int)zp::fast::kMultievalMinPoints;
const int kBase = (int)zp::fast::kTreeBase;

Poly classical(const Poly &a, const Poly &x, int64_t p) {
  Poly y(x.size(), -7);
  polmultieval64s(a.data(), zptest::deg(a), x.data(), y.data(), (int)x.size(),
                  p);
  return y;
}

Poly fast(const Poly &a, const Poly &x, int64_t p, bool guard_before) {
  const int dA = zptest::deg(a), n = (int)x.size();
  Poly y(x.size(), -7);
  Guarded W((size_t)polmultieval64s_itch(dA, n), guard_before, -3);
  polmultieval64s_scr(a.data(), dA, x.data(), y.data(), n, p, W.data());
  return y;
}

Poly points(Rng &g, int n, int64_t p, bool all_top) {
  Poly x((size_t)n);
  for (auto &v : x) v = all_top ? p - 1 : g.residue(p);
  return x;
}

struct Shape {
  const char *name;
  int dA, n;
};

// Degree n - 1 at n points unless named otherwise.
std::vector<Shape> shapes() {
  return {
      {"just below the crossover", kMin - 2, kMin - 1},
      {"at the crossover", kMin - 1, kMin},
      {"just above the crossover", kMin, kMin + 1},
      {"2^9 - 1", 510, 511},
      {"2^9", 511, 512},
      {"2^9 + 1", 512, 513},
      {"2^10 - 1", 1022, 1023},
      {"2^10", 1023, 1024},
      {"2^10 + 1", 1024, 1025},
      {"2^12 + 1", 4096, 4097},
      {"degree n: one reduction word", kMin + 20, kMin + 20},
      {"degree 3n: a long reduction", 3 * kMin, kMin},
      {"degree below the crossover at many points", kMin - 2, 3000},
      {"blocks, a last short one below the crossover", kMin + 20,
       3 * (kMin + 21) + kMin / 2},
      {"blocks, a last one above the crossover, reduced", kMin + 20,
       3 * (kMin + 21) + kMin + 9},
      {"degree 0 at many points", 0, 2000},
  };
}

}  // namespace

// The tree's evaluation called directly at small sizes, below the
// crossover, where every split and base edge is cheap to reach: k = base +
// 1 .. 80 points, degree k - 1, k and 2k + 3 (reduced first).
TEST(FastMultieval, TreeAtSmallSizes) {
  Rng g(0x7EE);
  for (int64_t p : zptest::test_primes()) {
    for (int k = kBase + 1; k <= 80; k++) {
      for (int dA : {k - 1, k, 2 * k + 3}) {
        Poly a = zptest::random_poly(g, dA, p, k % 5 == 0);
        Poly x = points(g, k, p, k % 7 == 0), y((size_t)k, -7);
        const zp::fast::EvaluationLayout z = zp::fast::evaluation_layout(dA, k);
        Guarded W((size_t)z.total(), k % 2 == 0, -3);
        zp::fast::evaluate_block(a.data(), dA, x.data(), y.data(), k, p, z,
                                 W.data());
        ASSERT_EQ(y, classical(a, x, p))
            << "k=" << k << " dA=" << dA << " p=" << p << " seed=" << g.seed();
      }
    }
  }
}

TEST(FastMultieval, ShapesAtEveryModulus) {
  Rng g(0xE7A1);
  for (const Shape &s : shapes()) {
    for (int64_t p : zptest::test_primes()) {
      Poly a = zptest::random_poly(g, s.dA, p), x = points(g, s.n, p, false);
      ASSERT_EQ(fast(a, x, p, s.n % 2 == 0), classical(a, x, p))
          << s.name << " p=" << p << " seed=" << g.seed();
    }
  }
}

// All coefficients and points p - 1, and a zero polynomial of every
// length: the largest Chinese remainders, and values that all vanish.
TEST(FastMultieval, AllTopAndZeroInputs) {
  Rng g(0xA11);
  for (int64_t p : {P50, P63}) {
    for (int n : {kMin, 1025}) {
      Poly a = zptest::random_poly(g, n - 1, p, true);
      Poly x = points(g, n, p, true);
      Poly want = classical(a, x, p);
      EXPECT_EQ(fast(a, x, p, false), want) << "n=" << n << " p=" << p;
      EXPECT_EQ(fast(a, x, p, true), want) << "n=" << n << " p=" << p;
      Poly zero((size_t)n, 0);
      EXPECT_EQ(fast(zero, points(g, n, p, false), p, false), Poly(x.size(), 0))
          << "n=" << n << " p=" << p;
    }
  }
}

// Points are words >= 0 that need not be below p, as in poleval64s.
TEST(FastMultieval, PointsAtOrAboveTheModulus) {
  Rng g(0xB16);
  const int n = 700;
  for (int64_t p : {(int64_t)3, P50, P63}) {
    Poly a = zptest::random_poly(g, n - 1, p), x((size_t)n);
    for (int i = 0; i < n; i++)
      x[(size_t)i] = i % 3 == 0 ? p : (int64_t)(g.next() >> 1);
    EXPECT_EQ(fast(a, x, p, false), classical(a, x, p)) << "p=" << p;
  }
}

TEST(FastMultieval, ValuesMayReplaceThePoints) {
  Rng g(0x5A5);
  for (int n : {kMin, 2000}) {
    Poly a = zptest::random_poly(g, n - 1, P63), x = points(g, n, P63, false);
    Poly want = classical(a, x, P63);
    Guarded W((size_t)polmultieval64s_itch(n - 1, n), true, -3);
    polmultieval64s_scr(a.data(), n - 1, x.data(), x.data(), n, P63, W.data());
    EXPECT_EQ(x, want) << "n=" << n;
  }
}

// The product of x - x_i vanishes at every x_i: an identity that does not
// lean on the classical evaluation.
TEST(FastMultieval, ProductOfThePointsVanishesThere) {
  Rng g(0x1D);
  const int n = 3000;
  Poly x = points(g, n, P63, false), M((size_t)n + 1);
  std::vector<int64_t> Wl((size_t)polLambda64s_itch(n));
  polLambda64s_scr(x.data(), n, M.data(), Wl.data(), P63);
  EXPECT_EQ(fast(M, x, P63, false), Poly((size_t)n, 0));
}

TEST(FastMultieval, NothingToEvaluate) {
  int64_t a[2] = {5, 1}, x[1] = {3}, y[1] = {-7};
  for (int n : {0, -1}) {
    Guarded W((size_t)polmultieval64s_itch(1, n), false, -3);
    polmultieval64s_scr(a, 1, x, y, n, 7, W.data());
    EXPECT_EQ(y[0], -7);
  }
  Guarded W((size_t)polmultieval64s_itch(-1, 1), false, -3);
  polmultieval64s_scr(a, -1, x, y, 1, 7, W.data());
  EXPECT_EQ(y[0], 0);
}

TEST(FastMultieval, ItchIsMonotoneAndSmall) {
  for (int dA : {-1, 0, 1, kMin - 2, kMin - 1, kMin, 500, 1999, 2000, 2001}) {
    for (int n : {-1, 0, 1, kMin - 1, kMin, 500, 1999, 2000, 2001}) {
      const int64_t s = polmultieval64s_itch(dA, n);
      ASSERT_GE(s, 1);
      if (dA < kMin - 1 || n < kMin) {
        EXPECT_EQ(s, 1) << dA << " " << n;
      }
      EXPECT_GE(polmultieval64s_itch(dA + 1, n), s) << dA << " " << n;
      EXPECT_GE(polmultieval64s_itch(dA, n + 1), s) << dA << " " << n;
    }
  }
  int64_t prev = 1;
  for (int n = 1; n < 20000; n += n < 1200 ? 1 : 89) {
    const int64_t s = polmultieval64s_itch(n - 1, n);
    ASSERT_GE(s, prev) << n;
    prev = s;
  }
  // Words per point, degree n - 1 at n = 10^5 points.
  EXPECT_LE(polmultieval64s_itch(99999, 100000), 40 * (int64_t)100000);
}

#ifdef ZP_HAVE_FLINT
// Degree n - 1 at n = 10^4 points against FLINT's fast evaluation.
TEST(FastMultieval, LongEvaluationMatchesFlint) {
  Rng g(0xF1E);
  const int n = 10000;
  const int64_t p = P63;
  Poly a = zptest::random_poly(g, n - 1, p), x = points(g, n, p, false);
  Poly want((size_t)n);
  nmod_t mod;
  nmod_init(&mod, (mp_limb_t)p);
  _nmod_poly_evaluate_nmod_vec_fast((mp_ptr)want.data(), (mp_srcptr)a.data(), n,
                                    (mp_srcptr)x.data(), n, mod);
  EXPECT_EQ(fast(a, x, p, true), want);
}
#endif
