// Root finding: named cases at p = 101 with their printed lines, random
// products of linear factors with repeated roots, a power of x and rootless
// quadratics (against brute force at small p; against evaluation and the
// degree of gcd(f, x^p - x) at large p), the reproducible order, the bounded
// termination of a direct split, and the arrays at exactly their sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "guarded.h"
#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"
#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using namespace zptest;
using V64 = std::vector<int64_t>;
using Lines = std::vector<std::string>;

namespace {

const UINT64 kMult = 6364136223846793003ull;
const char kSplitFailed[] =
    "polsplit64s: random splitting failed (seed/mult unset?)";

struct Found {
  int count;
  V64 V;  // the first count entries
  std::string out;
};

Found roots(V64 A, int64_t p) {
  int dA = (int)A.size() - 1;
  V64 V(dA > 0 ? dA : 1, -7), W(dA > 0 ? 3 * dA - 1 : 1, -7);
  Found f{0, {}, ""};
  f.out = captured_stdout(
      [&] { f.count = polroots64s(A.data(), dA, V.data(), W.data(), p); });
  if (f.count >= 0 && f.count <= (int)V.size()) V.resize(f.count);
  f.V = V;
  return f;
}

// The lines of one pass without a root 0 (timings masked); no split line
// when no nonzero root is found.
Lines pass_lines(int dA, int g, int count) {
  Lines l{"roots: deg(f)=" + std::to_string(dA),
          "Roots: powmod: x^(p-1) mod f = x^" + std::to_string(g) +
              " + ... time = <ms>",
          "Roots: def(f)=" + std::to_string(dA) +
              "  #roots=" + std::to_string(count)};
  if (count > 0) l.push_back("Roots: split time=<ms>");
  return l;
}
Lines prefixed(Lines l, std::vector<int> outer) {
  Lines r;
  for (int d : outer) r.push_back("roots: deg(f)=" + std::to_string(d));
  r.insert(r.end(), l.begin(), l.end());
  return r;
}

TEST(Roots, NamedCases) {
  struct Row {
    const char *name;
    V64 A;
    int count;
    V64 V;
    Lines lines;
  } rows[] = {
      {"(x-1)(x-2)(x-3)", {95, 11, 95, 1}, 3, {3, 2, 1}, pass_lines(3, 0, 3)},
      {"x^2 (x-1)(x-2)(x-3): root 0 first, degree line twice",
       {0, 0, 95, 11, 95, 1},
       4,
       {0, 3, 2, 1},
       prefixed(pass_lines(3, 0, 3), {5})},
      {"(x-3)^2 (x-4)(x^2+x+1): repeated and rootless factors dropped",
       {65, 98, 88, 24, 92, 1},
       2,
       {3, 4},
       pass_lines(5, 4, 2)},
      {"x^2 + 1", {1, 0, 1}, 2, {91, 10}, pass_lines(2, 0, 2)},
      {"x - 7", {94, 1}, 1, {7}, pass_lines(1, 0, 1)},
      {"nonzero constant", {5}, 0, {}, pass_lines(0, -1, 0)},
      {"x", {0, 1}, 1, {0}, prefixed(pass_lines(0, -1, 0), {1})},
      {"x^2", {0, 0, 1}, 1, {0}, prefixed(pass_lines(0, -1, 0), {2})},
      {"2x^2 + 3: made monic first",
       {3, 0, 2},
       2,
       {7, 94},
       pass_lines(2, 0, 2)},
      {"x^3 + x: the root 0, then the two roots of x^2 + 1",
       {0, 1, 0, 1},
       3,
       {0, 91, 10},
       prefixed(pass_lines(2, 0, 2), {3})},
      {"x^2 + x + 1: no root (101 = 2 mod 3), x^100 = x",
       {1, 1, 1},
       0,
       {},
       pass_lines(2, 1, 0)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    seed = 12345;
    mult = 777;
    Found f = roots(r.A, 101);
    EXPECT_EQ(f.count, r.count);
    EXPECT_EQ(f.V, r.V);
    EXPECT_EQ(masked_lines(f.out), r.lines);
    bool nonzero_root =
        std::any_of(r.V.begin(), r.V.end(), [](int64_t v) { return v != 0; });
    if (nonzero_root) {
      EXPECT_EQ(mult, kMult);
    } else {  // no split phase: the generator is left alone
      EXPECT_EQ(seed, 12345u);
      EXPECT_EQ(mult, 777u);
    }
  }
}

TEST(Roots, NoRootLeavesVUntouched) {
  int64_t A[1] = {5}, V[1] = {-7}, W[1] = {-7};
  captured_stdout([&] { EXPECT_EQ(polroots64s(A, 0, V, W, 101), 0); });
  EXPECT_EQ(V[0], -7);
}

// f = c * x^m * prod (x - r_i)^(e_i) * prod (rootless quadratics), with the
// set of its roots known by construction.
struct Built {
  V64 f;
  std::set<int64_t> roots;
};

bool has_no_root(int64_t b, int64_t c, int64_t p) {
  if (p < 300) {
    for (int64_t x = 0; x < p; x++)
      if (ref_eval(V64{c, b, 1}, x, p) == 0) return false;
    return true;
  }
  // x^2 + bx + c has a root iff b^2 - 4c is a square.
  int64_t disc = ref_sub(ref_mulmod(b, b, p), ref_mulmod(4, c, p), p);
  return ref_powmod(disc, (uint64_t)(p - 1) / 2, p) == p - 1;
}

Built build(Rng &rng, int64_t p, int max_linear) {
  Built b;
  b.f = V64{1 + (int64_t)rng.below((uint64_t)p - 1)};  // leading coefficient
  int m = rng.below(3) == 0 ? 1 + (int)rng.below(3) : 0;
  for (int i = 0; i < m; i++) b.f = ref_polmul(b.f, V64{0, 1}, p);
  if (m) b.roots.insert(0);
  int k = (int)rng.below((uint64_t)max_linear + 1);
  for (int i = 0; i < k; i++) {
    int64_t r = 1 + (int64_t)rng.below((uint64_t)p - 1);
    int e = rng.below(4) == 0 ? 2 + (int)rng.below(2) : 1;
    for (int j = 0; j < e; j++) b.f = ref_polmul(b.f, V64{p - r, 1}, p);
    b.roots.insert(r);
  }
  int q = (int)rng.below(3);
  for (int i = 0; i < q; i++) {
    int64_t bb, cc;
    do {
      bb = rng.residue(p);
      cc = rng.residue(p);
    } while (!has_no_root(bb, cc, p));
    b.f = ref_polmul(b.f, V64{cc, bb, 1}, p);
  }
  return b;
}

void expect_distinct(const V64 &V) {
  std::set<int64_t> s(V.begin(), V.end());
  EXPECT_EQ(s.size(), V.size()) << "a root is listed twice";
}

TEST(Roots, RandomProductsAtSmallPrimesMatchBruteForce) {
  Rng rng(0x2007);
  for (int64_t p : {INT64_C(2), INT64_C(3), INT64_C(5), INT64_C(7),
                    INT64_C(101), INT64_C(257)}) {
    for (int trial = 0; trial < 60; trial++) {
      Built b = build(rng, p, 12);
      SCOPED_TRACE(testing::Message() << "p=" << p << " deg=" << b.f.size() - 1
                                      << " seed=" << rng.seed());
      Found got = roots(b.f, p);
      std::set<int64_t> brute;
      for (int64_t x = 0; x < p; x++)
        if (ref_eval(b.f, x, p) == 0) brute.insert(x);
      ASSERT_EQ(got.count, (int)brute.size());
      expect_distinct(got.V);
      EXPECT_EQ(std::set<int64_t>(got.V.begin(), got.V.end()), brute);
      EXPECT_EQ(brute, b.roots);
      if (brute.count(0)) {
        EXPECT_EQ(got.V[0], 0) << "the root 0 comes first";
      }
      // The last count line carries the number of nonzero roots.
      Lines l = lines_of(got.out);
      std::string want =
          "#roots=" + std::to_string(brute.size() - brute.count(0));
      bool seen = false;
      for (const auto &line : l)
        if (line.rfind("Roots: def(f)=", 0) == 0)
          seen =
              line.size() >= want.size() &&
              line.compare(line.size() - want.size(), want.size(), want) == 0;
      EXPECT_TRUE(seen) << got.out;
    }
  }
}

#ifdef ZP_HAVE_FLINT
// deg gcd(f, x^p - x), the number of distinct roots, by FLINT.
int flint_root_count(const V64 &f, int64_t p) {
  nmod_poly_t F, X, G;
  nmod_poly_init(F, (mp_limb_t)p);
  nmod_poly_init(X, (mp_limb_t)p);
  nmod_poly_init(G, (mp_limb_t)p);
  for (size_t i = 0; i < f.size(); i++)
    nmod_poly_set_coeff_ui(F, (slong)i, (mp_limb_t)f[i]);
  nmod_poly_set_coeff_ui(X, 1, 1);
  nmod_poly_powmod_ui_binexp(G, X, (mp_limb_t)p, F);
  nmod_poly_sub(G, G, X);
  nmod_poly_gcd(G, G, F);
  int d = (int)nmod_poly_degree(G);
  nmod_poly_clear(F);
  nmod_poly_clear(X);
  nmod_poly_clear(G);
  return d;
}
#endif

TEST(Roots, RandomProductsAtLargePrimesAreZerosOfF) {
  Rng rng(0x63b);
  for (int64_t p : {P50, P63}) {
    for (int trial = 0; trial < 40; trial++) {
      Built b = build(rng, p, 40);
      SCOPED_TRACE(testing::Message() << "p=" << p << " deg=" << b.f.size() - 1
                                      << " seed=" << rng.seed());
      Found got = roots(b.f, p);
      for (int64_t v : got.V) EXPECT_EQ(ref_eval(b.f, v, p), 0) << v;
      expect_distinct(got.V);
      EXPECT_EQ(got.count, (int)b.roots.size());
#ifdef ZP_HAVE_FLINT
      if (b.f.size() > 1) {
        EXPECT_EQ(got.count, flint_root_count(b.f, p));
      }
#endif
      // A second call on the same input lists the same roots in the same
      // order: the generator is reset before each split phase.
      Found again = roots(b.f, p);
      EXPECT_EQ(again.V, got.V);
    }
  }
}

// A direct split with a generator that cannot vary, or on input it cannot
// split, gives up with one line and writes no wrong root.
TEST(Roots, SplitStopsWhenTheGeneratorCannotVary) {
  const V64 V0{1, 2, 3, 4, 5, 6, 7, 8};
  const V64 f0 = ref_from_roots(V0, 101);
  struct Row {
    const char *name;
    UINT64 s, m;
  } rows[] = {
      {"seed 0", 0, kMult},
      {"mult 0", 1, 0},
      {"both 0 (as at load)", 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    V64 A = f0, V(8, -7), W(3 * 8 - 1);
    seed = r.s;
    mult = r.m;
    std::string out = captured_stdout(
        [&] { polsplit64s(A.data(), 8, V.data(), W.data(), 101); });
    EXPECT_EQ(out, std::string(kSplitFailed) + "\n");
    EXPECT_EQ(V, V64(8, -7));
  }

  // An even mult drives seed to 0 after a few draws: the split may get some
  // way, then stops with one line; what it wrote are true roots.
  Rng rng(0xe7e);
  for (int k = 1; k < 40; k++) {
    SCOPED_TRACE(testing::Message() << "mult = odd * 2^" << k);
    V64 A = f0, V(8, -7), W(3 * 8 - 1);
    seed = 1;
    mult = (rng.next() | 1) << k;
    std::string out = captured_stdout(
        [&] { polsplit64s(A.data(), 8, V.data(), W.data(), 101); });
    int written = 0;
    for (int64_t v : V) {
      if (v == -7) continue;
      written++;
      EXPECT_TRUE(std::find(V0.begin(), V0.end(), v) != V0.end()) << v;
    }
    if (written < 8) {
      EXPECT_EQ(out, std::string(kSplitFailed) + "\n");
    } else {
      EXPECT_EQ(out, "");
    }
  }
  seed = 1;
  mult = kMult;
}

TEST(Roots, SplitGivesUpOnARootlessQuadratic) {
  // 103 = 3 mod 4: x^2 + 1 is irreducible, so no attempt can split it.
  int64_t A[3] = {1, 0, 1}, V[2] = {-7, -7}, W[5];
  seed = 1;
  mult = kMult;
  std::string out = captured_stdout([&] { polsplit64s(A, 2, V, W, 103); });
  EXPECT_EQ(out, std::string(kSplitFailed) + "\n");
  EXPECT_EQ(V64(V, V + 2), (V64{-7, -7}));
}

TEST(Roots, DirectSplitOfAValidProduct) {
  // A, V and W at exactly dA + 1, dA and 3dA - 1 words.
  Rng rng(0x5b1);
  for (bool before : {false, true}) {
    for (int n : {1, 2, 5, 17}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " before=" << before);
      V64 V0 = distinct_residues(rng, n, P63, 1), f = ref_from_roots(V0, P63);
      Guarded A(n + 1, before), V(n, before), W(3 * n - 1, before);
      for (int i = 0; i <= n; i++) A[i] = f[i];
      seed = 99;
      mult = 3;
      std::string out = captured_stdout(
          [&] { polsplit64s(A.data(), n, V.data(), W.data(), P63); });
      EXPECT_EQ(out, "");
      V64 got(V.data(), V.data() + n);
      std::sort(got.begin(), got.end());
      std::sort(V0.begin(), V0.end());
      EXPECT_EQ(got, V0);
    }
  }
}

// A, V and W at exactly dA + 1, dA and 3dA - 1 words (1 for dA = 0).
TEST(Roots, ArraysOfExactSize) {
  Rng rng(0x3da);
  for (bool before : {false, true}) {
    for (int trial = 0; trial < 12; trial++) {
      Built b = trial == 0 ? Built{V64{9}, {}} : build(rng, P63, 20);
      int dA = (int)b.f.size() - 1;
      SCOPED_TRACE(testing::Message() << "dA=" << dA << " before=" << before);
      Guarded A(dA + 1, before), V(dA, before),
          W(dA > 0 ? 3 * dA - 1 : 1, before);
      for (int i = 0; i <= dA; i++) A[i] = b.f[i];
      int count = 0;
      captured_stdout(
          [&] { count = polroots64s(A.data(), dA, V.data(), W.data(), P63); });
      EXPECT_EQ(std::set<int64_t>(V.data(), V.data() + count), b.roots);
    }
  }
}

}  // namespace
