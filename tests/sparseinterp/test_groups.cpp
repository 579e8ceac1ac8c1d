// Interpolation past a single Kronecker map: the degree bounds multiply
// beyond p - 1, and the support comes from groups of variables.  The greedy
// grouping, small cases forced through that road (many variables, one huge
// bound, a small prime, several primes, a coefficient that vanishes modulo
// the support prime), its input errors and failures, the Kronecker road
// kept where the bounds fit, and the two large targets: det:generic:8 and
// 1,000 terms in 200 variables from a terms file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "blackbox.h"
#include "error.h"
#include "group_support.h"
#include "pipeline.h"
#include "si_test_util.h"
#include "slow_tools.h"

// The large targets take seconds only in an optimised build; under valgrind
// or the sanitizers they would take many minutes (a quarter of a million
// determinant probes, a root finder of degree 40,320).
#ifdef NDEBUG
#define ZP_OPTIMISED 1
#else
#define ZP_OPTIMISED 0
#endif

using namespace si;

namespace {

const int64_t kTwo61 = INT64_C(1) << 61;

// t distinct terms in n variables, each of total degree at most `deg`
// spread over random variables, with nonzero coefficients below 2^bits in
// magnitude: sparse in the variables as well as in the terms.
Poly sparse_terms(zptest::Rng &rng, int n, int t, int deg, int bits) {
  Poly f;
  for (int j = 0; j < n; j++) f.names.push_back("x" + std::to_string(j + 1));
  std::set<std::vector<Exponent>> seen;
  while ((int)f.terms.size() < t) {
    Term term;
    term.e.assign((size_t)n, 0);
    const int d = (int)rng.below((uint64_t)deg + 1);
    for (int k = 0; k < d; k++) term.e[rng.below((uint64_t)n)]++;
    if (!seen.insert(term.e).second) continue;
    int64_t c = (int64_t)(rng.next() >> (64 - bits)) + 1;
    term.c.set_si64(rng.next() & 1 ? -c : c);
    f.terms.push_back(std::move(term));
  }
  f.normalize();
  return f;
}

// f with a term x_j^(1 + j mod 3) for every variable it lacks, so that every
// bound is at least 2 and the bounds surely multiply past p - 1.
Poly with_every_variable(Poly f) {
  const size_t n = f.names.size();
  std::vector<bool> seen(n, false);
  for (const Term &t : f.terms)
    for (size_t j = 0; j < n; j++) seen[j] = seen[j] || t.e[j] != 0;
  for (size_t j = 0; j < n; j++) {
    if (seen[j]) continue;
    Term t;
    t.e.assign(n, 0);
    t.e[j] = 1 + j % 3;
    t.c.set_si64((int64_t)j + 1);
    f.terms.push_back(std::move(t));
  }
  f.normalize();
  return f;
}

// The terms by variable name, so that results whose variables come in
// another order (an expression numbers them by first appearance) compare.
std::map<std::map<std::string, Exponent>, std::string> by_name(const Poly &f) {
  std::map<std::map<std::string, Exponent>, std::string> m;
  for (const Term &t : f.terms) {
    std::map<std::string, Exponent> e;
    for (size_t j = 0; j < t.e.size(); j++)
      if (t.e[j]) e[f.names[j]] = t.e[j];
    m[e] = t.c.str();
  }
  return m;
}

int count_steps(const Result &r, const std::string &name) {
  return (int)std::count_if(r.steps.begin(), r.steps.end(),
                            [&](const Step &s) { return s.name == name; });
}

std::string temp_path(const std::string &tag) {
  return testing::TempDir() + "si_groups_" + std::to_string(getpid()) + "_" +
         tag;
}

// ---- the grouping ---------------------------------------------------------

TEST(GroupVariables, GreedyInOrderUnderPMinusOne) {
  struct Row {
    const char *name;
    std::vector<int64_t> D;
    int64_t p;
    std::vector<std::vector<int>> groups;
  } rows[] = {
      {"nine of degree 1 modulo 257",
       std::vector<int64_t>(9, 2),
       257,
       {{0, 1, 2, 3, 4, 5, 6, 7}, {8}}},
      {"degree 0 is in no group", {1, 5, 1, 60, 2, 1}, 257, {{1}, {3, 4}}},
      {"a bound of exactly p - 1", {256, 2, 128}, 257, {{0}, {1, 2}}},
      {"no variable of positive degree", {1, 1}, 257, {}},
      {"one huge bound alone",
       {kTwo61 + 1, 2, 6},
       kDefaultPrime,
       {{0}, {1, 2}}},
      {"64 of degree 1 at the default prime",
       std::vector<int64_t>(64, 2),
       kDefaultPrime,
       {{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
         16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
         32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
         48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60},
        {61, 62, 63}}},
  };
  for (const Row &r : rows) {
    std::vector<std::string> names;
    for (size_t j = 0; j < r.D.size(); j++)
      names.push_back("v" + std::to_string(j));
    EXPECT_EQ(group_variables(r.D, r.p, names), r.groups) << r.name;
  }
}

TEST(GroupVariables, ABoundAbovePMinusOneIsAnInputError) {
  try {
    group_variables({2, 258, 2}, 257, {"a", "b", "c"});
    ADD_FAILURE() << "a bound of 258 accepted modulo 257";
  } catch (const Error &e) {
    EXPECT_EQ(e.status(), kExitUsage);
    EXPECT_EQ(e.message(),
              "the exponents of b up to 257 (degree bound 258) are not "
              "distinct modulo p - 1 = 256: give a larger prime or a smaller "
              "--degree");
  }
}

// ---- small cases forced through the groups --------------------------------

struct Forced {
  const char *name;
  std::unique_ptr<BlackBox> box;
  Options opt;
  Poly want;
  int rounds;  // scaled rounds at least (a failed attempt adds one): 2
               // when the support is repaired, 0 for the zero polynomial
};

std::vector<Forced> forced_cases() {
  std::vector<Forced> v;
  zptest::Rng rng(4242);
  auto add = [&](const char *name, std::unique_ptr<BlackBox> box, Options o,
                 Poly want, int rounds = 1) {
    v.push_back({name, std::move(box), o, std::move(want), rounds});
  };
  {  // 70 variables of degree up to 4 in an expression: several groups
    Poly f = with_every_variable(sparse_terms(rng, 70, 40, 4, 40));
    add("expression in 70 variables", make_expr_box(format_text(f)),
        sitest::quiet_options(), f);
  }
  {  // 100 variables, exponents below 3 everywhere: 3 groups of 38 or less
    Poly f = sitest::random_poly(rng, 100, 3, 60, 50);
    add("terms box in 100 variables", make_terms_box(f, "terms"),
        sitest::quiet_options(), f);
  }
  {  // x alone fills one group; y and z share the other
    Poly f;
    f.names = {"x", "y", "z"};
    Term a, b, c;
    a.e = {(Exponent)kTwo61, 1, 0};
    a.c.set_si64(1);
    b.e = {0, 0, 5};
    b.c.set_si64(3);
    c.e = {1, 0, 0};
    c.c.set_si64(-1);
    f.terms = {a, b, c};
    f.normalize();
    add("one group holds a single huge bound",
        make_expr_box("x^2305843009213693952*y + 3*z^5 - x"),
        sitest::quiet_options(), f);
  }
  {  // modulo 257: 12 variables of degree 1 make two groups of 8 and 4
    Poly f = sparse_terms(rng, 12, 5, 3, 6);
    Options o = sitest::quiet_options(257);
    o.degree = {1};
    for (Term &t : f.terms)
      for (Exponent &e : t.e) e = std::min<Exponent>(e, 1);
    f.normalize();
    add("small prime", make_terms_box(f, "terms"), o, f);
  }
  {  // 100-bit coefficients: the further primes solve on the groups' support
    Poly f = with_every_variable(sparse_terms(rng, 80, 50, 5, 62));
    for (Term &t : f.terms) mpz_mul_2exp(t.c.get(), t.c.get(), 40);
    Options o = sitest::quiet_options();
    o.nprimes = 3;
    add("three primes", make_terms_box(f, "terms"), o, f);
  }
  {  // a coefficient divisible by the support prime: the second prime sees
     // the missing term and recovers the support again, by groups too
    Poly f = with_every_variable(sparse_terms(rng, 70, 30, 4, 30));
    f.terms[7].c.parse(std::to_string(kDefaultPrime));
    Options o = sitest::quiet_options();
    o.nprimes = 2;
    add("coefficient vanishing modulo the support prime",
        make_terms_box(f, "terms"), o, f, 2);
  }
  {  // every probe zero: the zero polynomial in 70 variables
    std::string a = "x1", b = "x70";
    for (int j = 2; j <= 70; j++) a += "*x" + std::to_string(j);
    for (int j = 69; j >= 1; j--) b += "*x" + std::to_string(j);
    Poly zero;
    for (int j = 1; j <= 70; j++) zero.names.push_back("x" + std::to_string(j));
    add("zero by cancellation", make_expr_box(a + " - " + b),
        sitest::quiet_options(), zero, 0);
  }
  return v;
}

TEST(GroupedRoad, RecoversForcedCases) {
  for (Forced &c : forced_cases()) {
    SCOPED_TRACE(c.name);
    Result r;
    ASSERT_NO_THROW(r = interpolate(*c.box, c.opt));
    EXPECT_EQ(by_name(r.poly), by_name(c.want)) << format_text(r.poly);
    if (c.rounds == 0)
      EXPECT_EQ(count_steps(r, "group probes"), 0);
    else
      EXPECT_GE(count_steps(r, "group probes"), c.rounds);
    EXPECT_EQ(count_steps(r, "verification"), 1);
  }
}

// Where the bounds fit one map, the run keeps the Kronecker road (no
// scaled sequences, the same steps); bounds raised past p - 1 by --degree
// send the same polynomial through the groups, with the same result.
TEST(GroupedRoad, BoundsThatFitKeepTheKroneckerRoad) {
  zptest::Rng rng(77);
  Poly f = sitest::random_poly(rng, 6, 1024, 150, 40);  // 2^60 < p - 1
  auto box = make_terms_box(f, "terms");
  Options one_prime = sitest::quiet_options();
  one_prime.nprimes = 1;  // the support prime's steps alone
  Result old_road = interpolate(*box, one_prime);
  EXPECT_TRUE(sitest::same_poly(old_road.poly, f));
  std::vector<std::string> names;
  for (const Step &s : old_road.steps) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"probes", "recurrence", "roots",
                                             "logarithms", "coefficients",
                                             "verification"}));

  Options wide = sitest::quiet_options();
  wide.degree = {INT64_C(1) << 20};  // (2^20 + 1)^6 > p - 1: two groups
  Result grouped = interpolate(*box, wide);
  EXPECT_TRUE(sitest::same_poly(grouped.poly, f));
  EXPECT_EQ(count_steps(grouped, "group probes"), 1);
  EXPECT_EQ(grouped.steps[4].count, "316 (2 groups)");  // 2 x (150 + 8)
}

// ---- input errors and failures -------------------------------------------

TEST(GroupedRoad, InputErrorsAndFailures) {
  const std::string p0 = std::to_string(kDefaultPrime);
  Poly lost;  // 70 variables, one term vanishing modulo p0, exponents to 300
  for (int j = 1; j <= 70; j++) lost.names.push_back("x" + std::to_string(j));
  for (int k = 0; k < 3; k++) {
    Term t;
    t.e.assign(70, 0);
    t.e[(size_t)(10 * k)] = 300;
    t.e[(size_t)(10 * k + 1)] = 1;
    t.c.parse(k == 1 ? p0 : std::to_string(k + 2));
    lost.terms.push_back(std::move(t));
  }
  lost.normalize();
  // Cubes on bounds of 2 (--degree 1), in 70 variables (two groups): x4^3
  // wraps into x4*x5 within group 1, x70^3 runs past group 2's bounds.
  auto cubes = [](std::vector<int> vars) {
    Poly f;
    for (int j = 1; j <= 70; j++) f.names.push_back("x" + std::to_string(j));
    for (int j = 0; j < 70; j += 10) vars.push_back(j);  // degree 1
    for (int v : vars) {
      Term t;
      t.e.assign(70, 0);
      t.e[(size_t)v] = v % 10 ? 3 : 1;
      t.c.set_si64(5);
      f.terms.push_back(std::move(t));
    }
    f.normalize();
    return make_terms_box(f, "terms");
  };

  struct Row {
    const char *name;
    std::unique_ptr<BlackBox> box;
    std::vector<int64_t> primes, degree;
    int64_t nprimes;
    int status;
    std::string msg;
  } rows[] = {
      {"an exponent bound above p - 1",
       make_expr_box("x^4300000000000000000*y + y^4000000000000000000"),
       {},
       {},
       1,
       kExitUsage,
       "the exponents of x up to 4300000000000000000 (degree bound "
       "4300000000000000001) are not distinct modulo p - 1 = "
       "4179340454199820288"},
      {"--degree above a small p - 1",
       make_expr_box("x*y"),
       {257},
       {256},
       1,
       kExitUsage,
       "the exponents of x up to 256 (degree bound 257) are not distinct "
       "modulo p - 1 = 256"},
      {"second prime too small to recover the support again",
       make_terms_box(lost, "terms"),
       {kDefaultPrime, 257},
       {},
       2,
       kExitFailure,
       "a coefficient vanishes modulo " + p0 +
           " and the degree bounds are too large to recover the support "
           "modulo 257"},
      {"a digit wrapping into the next variable",
       cubes({3}),
       {},
       {1},
       1,
       kExitFailure,
       "the exponents found for a node do not give it back: a degree bound is "
       "too small"},
      {"a logarithm past its group's bounds",
       cubes({69}),
       {},
       {1},
       1,
       kExitFailure,
       "is not below the product of the degree bounds of group 2, 512: a "
       "degree bound is too small"},
  };
  for (Row &r : rows) {
    SCOPED_TRACE(r.name);
    Options o = sitest::quiet_options();
    if (!r.primes.empty()) o.primes = r.primes;
    o.degree = r.degree;
    o.nprimes = r.nprimes;
    try {
      interpolate(*r.box, o);
      ADD_FAILURE() << "accepted";
    } catch (const Error &e) {
      EXPECT_EQ(e.status(), r.status) << e.message();
      EXPECT_NE(e.message().find(r.msg), std::string::npos) << e.message();
    }
  }
}

// A box whose scaled sequences carry one term more than its plain probes:
// what the groups see when two terms cancel at the random point of the
// first sequence.  The extra probes of every scaled sequence must catch it.
class ExtraTermWhenScaled : public BlackBox {
 public:
  ExtraTermWhenScaled(const Poly &f, const Poly &more)
      : plain_(make_terms_box(f, "f")), scaled_(make_terms_box(more, "g")) {
    names_ = scaled_->names();
    bounds_ = scaled_->degree_bounds();
  }
  std::string describe() const override { return "extra term when scaled"; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return plain_->evaluator(p);
  }
  std::unique_ptr<ProbeStream> scaled_probes(const int64_t *alpha,
                                             const int64_t *scale, int64_t k0,
                                             const Mod &p) const override {
    return (scale ? scaled_ : plain_)->scaled_probes(alpha, scale, k0, p);
  }

 private:
  std::unique_ptr<BlackBox> plain_, scaled_;
};

TEST(GroupedRoad, ScaledProbesThatDoNotFitTheNodesFail) {
  zptest::Rng rng(31);
  const Poly f = with_every_variable(sparse_terms(rng, 70, 20, 4, 30));
  Poly more = f;
  Term t;
  t.e.assign(70, 1);
  t.c.set_si64(9);
  more.terms.push_back(t);
  more.normalize();
  ExtraTermWhenScaled box(f, more);
  try {
    interpolate(box, sitest::quiet_options());
    ADD_FAILURE() << "scaled probes with an extra term accepted";
  } catch (const Error &e) {
    EXPECT_EQ(e.status(), kExitFailure);
    EXPECT_NE(e.message().find("the probes scaled on group 1 do not fit the " +
                               std::to_string(f.terms.size()) +
                               " nodes of the first sequence (3 shifts tried)"),
              std::string::npos)
        << e.message();
  }
}

// ---- the two large targets (optimised builds only, see ZP_OPTIMISED) ----

bool large_targets_skipped() {
  return ZP_UNDER_VALGRIND() || ZP_UNDER_SANITIZER || !ZP_OPTIMISED;
}

// det:generic:8, 64 variables of degree 1 (two groups): 8! terms, each the
// product x_0_s(0) ... x_7_s(7) of a permutation s with its sign.
TEST(LargeTargets, GenericDeterminantOfOrder8) {
  if (large_targets_skipped())
    GTEST_SKIP() << "a large target: optimised builds only";
  auto box = make_blackbox("det:generic:8");
  Result r = interpolate(*box, sitest::quiet_options());
  ASSERT_EQ(r.poly.terms.size(), 40320u);
  std::set<std::vector<int>> perms;
  for (const Term &t : r.poly.terms) {
    std::vector<int> s;
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
        const Exponent e = t.e[(size_t)(8 * i + j)];
        ASSERT_LE(e, 1u);
        if (e) s.push_back(j);
      }
    ASSERT_EQ(s.size(), 8u);
    int inversions = 0;
    for (int a = 0; a < 8; a++)
      for (int b = a + 1; b < 8; b++) inversions += s[a] > s[b];
    EXPECT_EQ(t.c.str(), inversions & 1 ? "-1" : "1");
    perms.insert(s);
  }
  EXPECT_EQ(perms.size(), 40320u);  // every one a permutation, none twice
  EXPECT_EQ(count_steps(r, "group probes"), 1);
  EXPECT_EQ(count_steps(r, "verification"), 1);
}

// 1,000 terms of total degree at most 6 in 200 variables, written to a
// terms file from a fixed seed and read back through terms:FILE.
TEST(LargeTargets, TwoHundredVariablesFromATermsFile) {
  if (large_targets_skipped())
    GTEST_SKIP() << "a large target: optimised builds only";
  zptest::Rng rng(200);
  const Poly f = sparse_terms(rng, 200, 1000, 6, 40);
  const std::string path = temp_path("200.terms");
  {
    std::ofstream out(path);
    out << "# 1000 terms in 200 variables, total degree <= 6\n"
        << format_terms(f);
  }
  const Poly file = read_terms_file(path);
  auto box = make_blackbox("terms:" + path);
  Result r = interpolate(*box, sitest::quiet_options());
  std::remove(path.c_str());
  ASSERT_EQ(file.terms.size(), 1000u);
  EXPECT_TRUE(sitest::same_poly(r.poly, file));
  EXPECT_EQ(count_steps(r, "group probes"), 1);
  EXPECT_EQ(count_steps(r, "verification"), 1);
}

}  // namespace
