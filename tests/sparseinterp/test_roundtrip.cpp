// Round trips: random sparse polynomials through the terms black box come
// back exactly, over several variable counts and degree bounds, at the
// default prime and at a 63-bit prime, and with big coefficients over
// several primes (including a coefficient that vanishes modulo one of them),
// and one long round trip of 20,000 terms.
#include <gtest/gtest.h>

#include "blackbox.h"
#include "error.h"
#include "pipeline.h"
#include "si_test_util.h"
#include "slow_tools.h"

using namespace si;

namespace {

struct Case {
  const char *name;
  int n;
  uint32_t D;
  int t;
  int64_t p;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, RecoversTheTermsExactly) {
  const Case &c = GetParam();
  zptest::Rng rng(100 + (uint64_t)c.n * 7 + c.D + (uint64_t)c.t);
  for (int rep = 0; rep < 2; rep++) {
    Poly f = sitest::random_poly(rng, c.n, c.D, c.t, 40);
    auto box = make_terms_box(f, "terms");
    Options o = sitest::quiet_options(c.p);
    o.seed = rng.next();
    Result r = interpolate(*box, o);
    ASSERT_TRUE(sitest::same_poly(r.poly, f))
        << c.name << " seed " << rng.seed() << ": got " << r.poly.terms.size()
        << " terms\n"
        << format_text(r.poly) << "\nwant\n"
        << format_text(f);
  }
}

const Case kCases[] = {
    {"one_variable", 1, 1000, 30, kDefaultPrime},
    {"two_variables_dense_box", 2, 8, 40, kDefaultPrime},
    {"three_variables", 3, 64, 100, kDefaultPrime},
    {"six_variables_2e10", 6, 1024, 200, kDefaultPrime},
    {"ten_variables_small_degree", 10, 4, 60, kDefaultPrime},
    {"single_term", 4, 50, 1, kDefaultPrime},
    {"p63_three_variables", 3, 1000, 80, sitest::kP63Smooth},
    {"p63_six_variables", 6, 1024, 150, sitest::kP63Smooth},
    {"mersenne61_five_variables", 5, 100, 50, INT64_C(2305843009213693951)},
};
INSTANTIATE_TEST_SUITE_P(Terms, RoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) {
                           return std::string(i.param.name);
                         });

// One long round trip, 20,000 terms in six variables with 60-bit
// coefficients: the fast family's tiers all the way (a few seconds in a
// release build; skipped under valgrind, where it would take many minutes).
TEST(LongRoundTrip, TwentyThousandTerms) {
  if (ZP_UNDER_VALGRIND()) GTEST_SKIP() << "too long under valgrind";
  zptest::Rng rng(20000);
  Poly f = sitest::random_poly(rng, 6, 1024, 20000, 60);
  auto box = make_terms_box(f, "terms");
  Result r = interpolate(*box, sitest::quiet_options(kDefaultPrime));
  ASSERT_EQ(r.poly.terms.size(), f.terms.size());
  EXPECT_TRUE(sitest::same_poly(r.poly, f));
}

Poly terms_of(std::vector<std::pair<std::string, std::vector<si::Exponent>>> t,
              int n) {
  Poly f;
  for (int j = 0; j < n; j++) f.names.push_back("x" + std::to_string(j + 1));
  for (auto &p : t) {
    Term term;
    EXPECT_TRUE(term.c.parse(p.first));
    term.e = p.second;
    f.terms.push_back(std::move(term));
  }
  f.normalize();
  return f;
}

// Coefficients up to 200 bits need four primes; one prime's symmetric range
// cannot hold them, and the check at a fresh prime says so.
TEST(MultiPrime, BigCoefficientsByChineseRemainders) {
  zptest::Rng rng(7);
  Poly f = sitest::random_poly(rng, 4, 30, 60, 200);
  auto box = make_terms_box(f, "terms");
  Options o = sitest::quiet_options();
  o.nprimes = 4;
  Result r = interpolate(*box, o);
  EXPECT_EQ(r.primes.size(), 4u);
  EXPECT_TRUE(sitest::same_poly(r.poly, f)) << format_text(r.poly);

  o.nprimes = 1;
  try {
    interpolate(*box, o);
    ADD_FAILURE() << "one prime accepted 200-bit coefficients";
  } catch (const Error &e) {
    EXPECT_EQ(e.status(), kExitFailure);
    EXPECT_NE(std::string(e.what()).find("try --primes 2"), std::string::npos)
        << e.what();
  }
}

// A coefficient divisible by the support prime is invisible there; the extra
// probes at the second prime notice the missing term and the support is
// recovered again.  Divisible by the second prime instead: residue 0 there.
TEST(MultiPrime, CoefficientVanishingModuloOnePrime) {
  const std::string p0 = std::to_string(kDefaultPrime);
  const std::string p1 = std::to_string(smooth_primes()[0]);
  for (const std::string &big : {p0, "-" + p0, p1, "3" + p0.substr(1)}) {
    Poly f =
        terms_of({{"5", {1, 0, 2}}, {big, {0, 3, 1}}, {"-7", {0, 0, 0}}}, 3);
    Options o = sitest::quiet_options();
    o.nprimes = 2;
    Result r = interpolate(*make_terms_box(f, "terms"), o);
    EXPECT_TRUE(sitest::same_poly(r.poly, f))
        << big << ": " << format_text(r.poly);
  }
  // With one prime the term is lost, and the check at a fresh prime fails;
  // automatic primes find it with the second.
  Poly f = terms_of({{"5", {1, 0, 2}}, {p0, {0, 3, 1}}}, 3);
  Options one = sitest::quiet_options();
  one.nprimes = 1;
  EXPECT_THROW(interpolate(*make_terms_box(f, "terms"), one), Error);
  Result r = interpolate(*make_terms_box(f, "terms"), sitest::quiet_options());
  EXPECT_TRUE(sitest::same_poly(r.poly, f)) << format_text(r.poly);
}

TEST(Degenerate, ZeroConstantAndSingleTerm) {
  struct {
    const char *name;
    Poly f;
  } rows[] = {
      {"zero", terms_of({}, 3)},
      {"zero by cancellation", terms_of({{"2", {1, 1}}, {"-2", {1, 1}}}, 2)},
      {"constant", terms_of({{"-42", {0, 0}}}, 2)},
      {"constant in no variables", terms_of({{"9", {}}}, 0)},
      {"single term", terms_of({{"3", {4, 0, 7}}}, 3)},
      {"single term at the top of the range", terms_of({{"-1", {9, 9}}}, 2)},
  };
  for (auto &r : rows) {
    Options o = sitest::quiet_options();
    if (r.f.names.size() == 2) o.degree = {9};
    Result res = interpolate(*make_terms_box(r.f, "terms"), o);
    EXPECT_TRUE(sitest::same_poly(res.poly, r.f))
        << r.name << ": " << format_text(res.poly);
  }
}

}  // namespace
