// polroots64s_scr against the classical polroots64s: the count, V in order
// and the generator words afterwards, with nothing printed,
// on products of distinct linear factors on both sides of the powering
// crossover (the split's short factors go to the classical split, longer
// ones take the fast steps), with repeated roots, roots 0, rootless factors
// and non-monic input, at small and large primes, W of exactly the _itch
// size next to a guard page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast/powering_crossover.h"
#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"

using zptest::Guarded;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

const int kMin = zp::fast::kPowmodMinModulus;

struct Found {
  int count;
  Poly V;
  UINT64 seed, mult;
  std::string out;
};

Found classical(Poly A, int64_t p) {
  const int dA = zptest::deg(A);
  Poly V((size_t)std::max(dA, 1), -7), W((size_t)std::max(3 * dA - 1, 1));
  Found f{};
  f.out = zptest::captured_stdout(
      [&] { f.count = polroots64s(A.data(), dA, V.data(), W.data(), p); });
  V.resize((size_t)std::max(f.count, 0));
  f.V = V;
  f.seed = seed;
  f.mult = mult;
  return f;
}

Found fast(Poly A, int64_t p, bool guard_before) {
  const int dA = zptest::deg(A);
  Poly V((size_t)std::max(dA, 1), -7);
  Guarded W((size_t)polroots64s_itch(dA), guard_before, -3);
  Found f{};
  f.out = zptest::captured_stdout(
      [&] { f.count = polroots64s_scr(A.data(), dA, V.data(), W.data(), p); });
  V.resize((size_t)std::max(f.count, 0));
  f.V = V;
  f.seed = seed;
  f.mult = mult;
  return f;
}

// prod (x - r) over the roots given, times `extra` (a rootless or repeated
// part), times lead.
Poly product(const Poly &roots, const Poly &extra, int64_t lead, int64_t p) {
  Poly f = {lead % p};
  for (int64_t r : roots) f = zptest::ref_polmul(f, Poly{(p - r) % p, 1}, p);
  return zptest::ref_polmul(f, extra, p);
}

Poly distinct_roots(Rng &g, int n, int64_t p, bool with_zero) {
  Poly r;
  while ((int)r.size() < n) {
    int64_t x = g.residue(p);
    if (x == 0 && !with_zero) continue;
    bool seen = false;
    for (int64_t y : r) seen |= y == x;
    if (!seen) r.push_back(x);
  }
  return r;
}

void expect_same(const Poly &f, int64_t p, bool guard_before,
                 const std::string &what) {
  seed = 77;  // both reset it; the words afterwards must agree
  mult = 5;
  Found want = classical(f, p);
  seed = 77;
  mult = 5;
  Found got = fast(f, p, guard_before);
  ASSERT_EQ(got.count, want.count) << what;
  ASSERT_EQ(got.V, want.V) << what;
  ASSERT_EQ(got.seed, want.seed) << what;
  ASSERT_EQ(got.mult, want.mult) << what;
  EXPECT_EQ(got.out, "") << what;
}

}  // namespace

// Products of distinct nonzero linear factors: the whole split tree on the
// fast steps above the crossover, its leaves on the classical split.
TEST(FastRoots, DistinctLinearFactorsAroundTheCrossover) {
  Rng g(0x2007);
  const struct {
    int n;
    int64_t p;
  } rows[] = {{1, P63},     {2, P50},        {kMin - 1, P63},
              {kMin, P63},  {kMin + 1, P50}, {2 * kMin + 1, P63},
              {600, 65537}, {1100, P50}};
  for (auto row : rows) {
    Poly f = product(distinct_roots(g, row.n, row.p, false), Poly{1}, 1, row.p);
    expect_same(f, row.p, row.n % 2 == 0,
                "n=" + std::to_string(row.n) + " p=" + std::to_string(row.p));
  }
}

// Roots 0 (listed first), repeated roots and rootless factors (dropped by
// the gcd with x^(p-1) - 1), non-monic input, and the degenerate degrees.
TEST(FastRoots, RepeatedZeroAndMissingRoots) {
  Rng g(0x2E7);
  const int64_t p = P63;
  const int n = kMin + 20;
  Poly r = distinct_roots(g, n, p, false);
  Poly twice = product(Poly(r.begin(), r.begin() + 30), Poly{1}, 1, p);
  Poly rootless = {3, 0, 1};  // quadratics x^2 + c, half of them rootless
  for (int i = 0; i < 40; i++)
    rootless = zptest::ref_polmul(rootless, Poly{g.residue(p), 0, 1}, p);
  const struct {
    const char *name;
    Poly f;
  } rows[] = {
      {"thirty roots twice", product(r, twice, 1, p)},
      {"x^3 times the product", product(r, Poly{0, 0, 0, 1}, 1, p)},
      {"random quadratics beside the roots", product(r, rootless, 1, p)},
      {"leading coefficient 12345", product(r, Poly{1}, 12345, p)},
      {"a constant", Poly{9}},
      {"x", Poly{0, 1}},
      {"random, a few roots", [&] {
         Poly f((size_t)n + 1);
         for (auto &c : f) c = g.residue(p);
         f[(size_t)n] = 1;
         return f;
       }()}};
  for (auto &row : rows) expect_same(row.f, p, true, row.name);
}

// Small primes: every nonzero residue a root, and a split whose draws hit
// 0 and equal values often.
TEST(FastRoots, SmallPrimes) {
  Rng g(0x5A11);
  for (int64_t p : {(int64_t)3, (int64_t)5, (int64_t)257, (int64_t)65537}) {
    const int n = (int)std::min<int64_t>(p - 1, 3 * kMin);
    Poly f = product(distinct_roots(g, n, p, false), Poly{1}, 1, p);
    expect_same(f, p, false, "p=" + std::to_string(p));
  }
}

TEST(FastRoots, ItchIsMonotoneAndCoversTheClassicalScratch) {
  int64_t last = 0;
  for (int d = -1; d < 5000; d += 7) {
    int64_t s = polroots64s_itch(d);
    ASSERT_GE(s, std::max<int64_t>(1, 3 * (int64_t)d - 1)) << d;
    ASSERT_GE(s, last) << d;
    last = s;
  }
}

namespace {

struct Split {
  Poly V;
  UINT64 seed, mult;
  std::string out;
};

// Either split from the same generator state, V prefilled with -7 so that
// the words left unwritten on a failure are compared too.
Split split_with(bool use_fast, Poly A, UINT64 s, UINT64 m, int64_t p,
                 bool guard_before) {
  const int dA = zptest::deg(A);
  Split r{Poly((size_t)dA, -7), 0, 0, ""};
  seed = s;
  mult = m;
  if (use_fast) {
    Guarded W((size_t)polsplit64s_itch(dA), guard_before, -3);
    r.out = zptest::captured_stdout(
        [&] { polsplit64s_scr(A.data(), dA, r.V.data(), W.data(), p); });
  } else {
    Poly W((size_t)(3 * dA - 1));
    r.out = zptest::captured_stdout(
        [&] { polsplit64s(A.data(), dA, r.V.data(), W.data(), p); });
  }
  r.seed = seed;
  r.mult = mult;
  return r;
}

}  // namespace

// The split alone, from the generator as it stands: the same V, the same
// words afterwards, and on failure (an unset generator; a factor with no
// root, found deep in the recursion) the same one line and the same words
// of V left unwritten.
TEST(FastSplit, SameDrawsSameRootsSameFailures) {
  Rng g(0x5B1);
  const int64_t p = P63;
  Poly quadratic = {0, 0, 1};
  for (;;) {  // x^2 - c for a non-square c (x^(p-1) = c^((p-1)/2) = -1)
    const int64_t c = g.residue(p);
    Poly x = {0, 1}, q = {(p - c) % p, 0, 1}, r((size_t)2), W((size_t)3);
    int d =
        polpowmod64s(x.data(), p - 1, q.data(), 1, 2, r.data(), W.data(), p);
    if (c != 0 && d == 0 && r[0] == p - 1) {
      quadratic = q;
      break;
    }
  }
  const struct {
    const char *name;
    int n;
    UINT64 seed, mult;
    bool rootless;
  } rows[] = {
      {"one factor", 1, 12345, 678910, false},
      {"below the crossover", kMin - 1, 3, 6364136223846793003ull, false},
      {"at the crossover", kMin, 99, 17, false},
      {"three times the crossover", 3 * kMin, 1, 6364136223846793003ull, false},
      {"unset generator", 2 * kMin, 0, 6364136223846793003ull, false},
      {"a rootless quadratic among the factors", 2 * kMin, 7, 11, true},
  };
  for (auto row : rows) {
    Poly f = product(distinct_roots(g, row.n, p, false),
                     row.rootless ? quadratic : Poly{1}, 1, p);
    Split want = split_with(false, f, row.seed, row.mult, p, false);
    Split got = split_with(true, f, row.seed, row.mult, p, row.n % 2 == 1);
    EXPECT_EQ(got.V, want.V) << row.name;
    EXPECT_EQ(got.seed, want.seed) << row.name;
    EXPECT_EQ(got.mult, want.mult) << row.name;
    EXPECT_EQ(got.out, want.out) << row.name;
    if (row.seed == 0 || row.rootless) {
      EXPECT_EQ(want.out,
                "polsplit64s: random splitting failed (seed/mult unset?)\n")
          << row.name;
    }
  }
}
