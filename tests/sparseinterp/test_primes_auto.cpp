// Coefficients of any size: the incremental Chinese remainders against GMP,
// the supply of further primes, and automatic prime counts on round trips
// (big coefficients, any number of threads giving the same run).
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "blackbox.h"
#include "chinese_remainder.h"
#include "error.h"
#include "pipeline.h"
#include "si_test_util.h"

using namespace si;

namespace {

// The symmetric residue of x modulo M, by GMP directly.
Big symmetric(const Big &x, const Big &M) {
  Big r, half;
  mpz_fdiv_r(r.get(), x.get(), M.get());
  mpz_fdiv_q_2exp(half.get(), M.get(), 1);
  if (mpz_cmp(r.get(), half.get()) > 0) mpz_sub(r.get(), r.get(), M.get());
  return r;
}

// Integers of 0 to 700 bits, both signs, plus the edges of the symmetric
// range of the first primes: each lift after each prime is the symmetric
// residue modulo the product, and add() reports "unchanged" exactly when no
// lift moved.
TEST(ChineseRemainder, MatchesSymmetricResiduesPrimeByPrime) {
  zptest::Rng rng(5);
  Poly f = sitest::random_poly(rng, 1, 1 << 30, 60, 700);
  std::vector<Big> x;
  for (const Term &t : f.terms) x.push_back(t.c);
  for (int64_t v : {INT64_C(0), INT64_C(1), INT64_C(-1), INT64_MIN, INT64_MAX})
    x.push_back(Big(v));
  Big M2(1);  // the product of the first two primes, and its half
  for (int i = 0; i < 2; i++)
    mpz_mul_si(M2.get(), M2.get(), (long)smooth_primes()[(size_t)i]);
  Big h = M2;
  mpz_fdiv_q_2exp(h.get(), h.get(), 1);
  x.push_back(h);
  Big hn = h;
  mpz_neg(hn.get(), hn.get());
  x.push_back(hn);  // -floor(M/2): lies outside (-M/2, M/2] for two primes
  ChineseRemainder crt(x.size());
  Big M(1);
  std::vector<Big> before(x.size());
  for (size_t i = 0; i < 14; i++) {
    const int64_t p = smooth_primes()[i];
    std::vector<int64_t> r;
    for (const Big &v : x) r.push_back(v.mod(p));
    const bool same = crt.add(p, r);
    mpz_mul_si(M.get(), M.get(), (long)p);
    bool want_same = i > 0;
    for (size_t k = 0; k < x.size(); k++) {
      const Big want = symmetric(x[k], M);
      ASSERT_EQ(crt.lift(k), want) << "prime " << i << " integer " << k;
      if (i > 0 && before[k] != want) want_same = false;
      before[k] = want;
    }
    EXPECT_EQ(same, want_same) << "prime " << i;
  }
  EXPECT_EQ(crt.primes(), 14u);
  for (size_t k = 0; k < x.size(); k++) EXPECT_EQ(crt.lift(k), x[k]) << k;
}

// More than kMaxPrimes distinct primes of 62 bits with smooth p - 1, the
// first ones those of smooth_primes(); 0 past the last.
TEST(Primes, FurtherPrimesAreDistinctSmoothAndMany) {
  std::set<int64_t> seen;
  const std::vector<int64_t> &first = smooth_primes();
  size_t n = 0;
  for (;; n++) {
    const int64_t q = further_prime(n);
    if (q == 0) break;
    ASSERT_TRUE(seen.insert(q).second) << "repeated at " << n;
    if (n < first.size()) {
      ASSERT_EQ(q, first[n]);
    }
    ASSERT_GE(q, INT64_C(1) << 62);
    if (n % 97 == 0) {  // a sample: primality and smoothness are slow-ish
      ASSERT_TRUE(is_prime(q)) << q;
      std::vector<PrimeFactor> fac;
      int64_t rest;
      ASSERT_TRUE(factor_smooth(q - 1, kSmoothBound, &fac, &rest)) << q;
    }
  }
  EXPECT_GT(n, (size_t)kMaxPrimes + 100);
  EXPECT_EQ(further_prime(n + 5), 0);
}

struct BigCase {
  const char *name;
  int bits;  // coefficients below 2^bits
  int t;
};

// Automatic primes recover coefficients of any size with no option, using
// about bits / 62 + 2 primes; the same run on three threads gives the same
// primes, the same polynomial and the same check.
TEST(AutomaticPrimes, BigCoefficientsWithAnyNumberOfThreads) {
  const BigCase rows[] = {
      {"word-sized", 40, 50},
      {"two primes' worth", 100, 30},
      {"2,000 digits", 6644, 20},
      {"one term of 20,000 bits", 20000, 1},
  };
  for (const BigCase &c : rows) {
    zptest::Rng rng(300 + (uint64_t)c.bits);
    Poly f = sitest::random_poly(rng, 3, 40, c.t, c.bits);
    auto box = make_terms_box(f, "terms");
    Options o = sitest::quiet_options();
    Result one = interpolate(*box, o);
    EXPECT_TRUE(sitest::same_poly(one.poly, f)) << c.name;
    // Each prime adds 62 to 63 bits; one more shows the lifts settled (the
    // largest coefficient may have a few leading zero bits).
    EXPECT_GE(one.primes.size(), (size_t)((c.bits - 8) / 63 + 1)) << c.name;
    EXPECT_LE(one.primes.size(), (size_t)((c.bits + 1) / 62 + 3)) << c.name;
    o.jobs = 3;
    Result three = interpolate(*box, o);
    EXPECT_TRUE(sitest::same_poly(three.poly, f)) << c.name;
    EXPECT_EQ(three.primes, one.primes) << c.name;
    EXPECT_EQ(three.verify_prime, one.verify_prime) << c.name;
  }
}

// An explicit count keeps exactly that many primes, threads or not, and a
// count too small for the coefficients fails the check.
TEST(AutomaticPrimes, ExplicitCountIsKeptExactly) {
  zptest::Rng rng(77);
  Poly f = sitest::random_poly(rng, 2, 50, 40, 300);
  auto box = make_terms_box(f, "terms");
  for (int jobs : {1, 4}) {
    Options o = sitest::quiet_options();
    o.jobs = jobs;
    o.nprimes = 9;
    Result r = interpolate(*box, o);
    EXPECT_EQ(r.primes.size(), 9u) << jobs;
    EXPECT_TRUE(sitest::same_poly(r.poly, f)) << jobs;
    o.nprimes = 4;  // 4 * 62 bits < 300
    EXPECT_THROW(interpolate(*box, o), Error) << jobs;
  }
}

// A coefficient divisible by the support prime with the solves on threads:
// the first prime of a batch notices, the support is recovered again, and
// the rest of the batch is solved again on it.
TEST(AutomaticPrimes, SupportRepairInsideABatch) {
  Poly f;
  f.names = {"x1", "x2"};
  for (auto &t : std::vector<std::pair<int64_t, std::vector<Exponent>>>{
           {3, {2, 1}}, {-123456789, {1, 4}}, {-1, {0, 0}}}) {
    Term term;
    term.c.set_si64(t.first);
    term.e = t.second;
    f.terms.push_back(std::move(term));
  }
  // -123456789 p_0 (p_0 + 1): zero modulo the support prime, and beyond
  // two primes' range.
  mpz_ptr c = f.terms[1].c.get();
  mpz_mul_si(c, c, (long)kDefaultPrime);
  mpz_mul_si(c, c, (long)kDefaultPrime + 1);
  f.normalize();
  auto box = make_terms_box(f, "terms");
  for (int jobs : {1, 5}) {
    std::ostringstream log;
    Options o = sitest::quiet_options();
    o.jobs = jobs;
    o.log = &log;
    Result r = interpolate(*box, o);
    EXPECT_TRUE(sitest::same_poly(r.poly, f)) << jobs << format_text(r.poly);
    EXPECT_NE(log.str().find("the support misses a term"), std::string::npos)
        << log.str();
  }
}

}  // namespace
