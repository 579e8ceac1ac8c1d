// Early termination of the recurrence search on power sums with a known
// number of nodes: exactly half the first try's terms, one below and one
// above, and a last probe that is zero (Berlekamp-Massey drops it, which
// shifts the half it compares against); the probes made for t terms.
#include <gtest/gtest.h>

#include <algorithm>

#include "blackbox.h"
#include "pipeline.h"
#include "rng.h"
#include "road_ref.h"
#include "si_test_util.h"
#include "slow_tools.h"

using namespace si;

namespace {

class PowerSums : public ProbeStream {
 public:
  PowerSums(std::vector<int64_t> v, std::vector<int64_t> w, const Mod &P)
      : v_(std::move(v)), cur_(std::move(w)), P_(P) {}
  void next(int64_t *out, int count) override {
    for (int i = 0; i < count; i++) {
      int64_t s = 0;
      for (size_t j = 0; j < v_.size(); j++) {
        s = P_.add(s, cur_[j]);
        cur_[j] = P_.mul(cur_[j], v_[j]);
      }
      out[i] = s;
    }
  }

 private:
  std::vector<int64_t> v_, cur_;
  Mod P_;
};

TEST(Recurrence, FindsTheNodePolynomial) {
  const Mod P(kDefaultPrime);
  zptest::Rng rng(21);
  struct {
    const char *name;
    int tau;
    bool zero_at_15;  // weights chosen so that S[15] = 0
  } rows[] = {
      {"one node", 1, false},
      {"seven nodes", 7, false},
      {"half of 16", 8, false},
      {"above half of 16", 9, false},
      {"hundred nodes", 100, false},
      {"six nodes, S[15] = 0", 6, true},
      {"seven nodes, S[15] = 0", 7, true},
  };
  for (auto &r : rows) {
    std::vector<int64_t> v(r.tau), w(r.tau);
    for (int j = 0; j < r.tau; j++) {
      v[j] = 1 + rng.below(kDefaultPrime - 1);
      w[j] = 1 + rng.below(kDefaultPrime - 1);
    }
    if (r.zero_at_15) {
      int64_t s = 0;
      for (int j = 0; j + 1 < r.tau; j++)
        s = P.add(s, P.mul(w[j], P.pow(v[j], 15)));
      w[r.tau - 1] = P.mul(P.neg(s), P.inv(P.pow(v[r.tau - 1], 15)));
    }
    PowerSums stream(v, w, P);
    ProbeBuffer buf{&stream, {}, 0};
    Recurrence rec = find_recurrence(buf, P);
    if (r.zero_at_15) {
      ASSERT_EQ(buf.S[15], 0) << r.name;
    }
    ASSERT_EQ(rec.degree, r.tau) << r.name;
    ASSERT_EQ(rec.L.back(), 1) << r.name;
    for (int j = 0; j < r.tau; j++) {
      int64_t y = 0;  // L(v_j) by Horner
      for (int k = r.tau; k >= 0; k--) y = P.add(P.mul(y, v[j]), rec.L[k]);
      EXPECT_EQ(y, 0) << r.name << " node " << j;
    }
    // Below half on the last Berlekamp-Massey run, plus the confirmation.
    EXPECT_GT(buf.S.size(), (size_t)(2 * r.tau + kConfirm - 1)) << r.name;
  }
}

// Three nodes for the first 16 probes, 50 more from there on: the first
// run's recurrence of degree 3 fails its confirmation, and the one found
// later annihilates every window of the probes made.
class SwitchingSums : public ProbeStream {
 public:
  SwitchingSums(PowerSums early, PowerSums late, const Mod &P)
      : early_(std::move(early)), late_(std::move(late)), P_(P) {}
  void next(int64_t *out, int count) override {
    for (int i = 0; i < count; i++, k_++) {
      int64_t a, b;
      early_.next(&a, 1);
      late_.next(&b, 1);
      out[i] = k_ < 16 ? a : P_.add(a, b);
    }
  }

 private:
  PowerSums early_, late_;
  Mod P_;
  int64_t k_ = 0;
};

TEST(Recurrence, ConfirmationCatchesAShortFalseStart) {
  const Mod P(kDefaultPrime);
  zptest::Rng rng(33);
  auto sums = [&](int n) {
    std::vector<int64_t> v(n), w(n);
    for (int j = 0; j < n; j++) {
      v[j] = 1 + rng.below(kDefaultPrime - 1);
      w[j] = 1 + rng.below(kDefaultPrime - 1);
    }
    return PowerSums(v, w, P);
  };
  SwitchingSums stream(sums(3), sums(50), P);
  ProbeBuffer buf{&stream, {}, 0};
  Recurrence rec = find_recurrence(buf, P);
  ASSERT_GT(rec.degree, 3);
  ASSERT_LE(rec.degree, 3 + 16 + 50);
  ASSERT_GT(rec.tries, 2);
  for (size_t j = 0; j + rec.degree < buf.S.size(); j++) {
    int64_t sum = 0;
    for (int i = 0; i <= rec.degree; i++)
      sum = P.add(sum, P.mul(rec.L[(size_t)i], buf.S[j + i]));
    ASSERT_EQ(sum, 0) << "window " << j;
  }
}

TEST(Recurrence, ZeroSequenceHasNoRecurrence) {
  const Mod P(101);
  PowerSums stream({}, {}, P);
  ProbeBuffer buf{&stream, {}, 0};
  Recurrence rec = find_recurrence(buf, P);
  EXPECT_EQ(rec.degree, -1);
  EXPECT_EQ(buf.S.size(), 16u + kConfirm);
}

}  // namespace

namespace {

// prod (x - r) over the roots, times extra, monic.
std::vector<int64_t> with_roots(const std::vector<int64_t> &roots,
                                std::vector<int64_t> f, const Mod &P) {
  for (int64_t r : roots) {
    std::vector<int64_t> g(f.size() + 1, 0);
    for (size_t i = 0; i < f.size(); i++) {
      g[i + 1] = P.add(g[i + 1], f[i]);
      g[i] = P.sub(g[i], P.mul(f[i], r));
    }
    f = g;
  }
  return f;
}

}  // namespace

// The roots of a correct run's recurrence are polroots64s's (in an order of
// their own); a recurrence that is no product of distinct nonzero linear
// factors
// gives fewer distinct roots than its degree, or the root 0, which the
// pipeline turns down.
TEST(Roots, SplitAloneOrFewerRoots) {
  const Mod P(kDefaultPrime);
  zptest::Rng rng(44);
  std::vector<int64_t> r(300);
  for (auto &x : r) x = 1 + (int64_t)rng.below(kDefaultPrime - 1);
  const std::vector<int64_t> f = with_roots(r, {1}, P);
  const int d = (int)f.size() - 1;
  std::vector<int64_t> A = f, V(d), W(3 * d);
  int count = 0;
  zptest::captured_stdout(
      [&] { count = polroots64s(A.data(), d, V.data(), W.data(), P.m()); });
  ASSERT_EQ(count, d);
  std::vector<int64_t> got = find_roots(f, d, P, -1);
  std::sort(got.begin(), got.end());
  std::sort(V.begin(), V.end());
  EXPECT_EQ(got, V);

  const std::vector<int64_t> repeated =
      with_roots({r[0], r[1]}, f, P);  // two roots twice
  EXPECT_LT(find_roots(repeated, d + 2, P, -1).size(), (size_t)(d + 2));
  // x^2 - c for c not a square: no root.
  int64_t c = 2;
  while (P.pow(c, (uint64_t)(kDefaultPrime - 1) / 2) == 1) c++;
  const std::vector<int64_t> rootless = with_roots({}, {P.neg(c), 0, 1}, P),
                             g = with_roots(r, rootless, P);
  EXPECT_LT(find_roots(g, d + 2, P, -1).size(), (size_t)(d + 2));
  const std::vector<int64_t> zero = with_roots({0}, f, P);
  std::vector<int64_t> z = find_roots(zero, d + 1, P, -1);
  EXPECT_TRUE(z.size() < (size_t)(d + 1) ||
              std::find(z.begin(), z.end(), 0) != z.end());
}

// The descent reads up to v bits of each root's character, 2^v the power of
// 2 in p - 1: every root at primes with v = 1 (plain Cantor-Zassenhaus, a
// new shift per bit), small v (factors left sharing every bit start again)
// and large v; and fewer roots for a rootless or repeated factor at v = 1.
TEST(Roots, EveryRootWhateverThePowerOfTwoInPMinus1) {
  struct Case {
    int64_t p;
    int v;
    std::vector<int> degrees;
  };
  const Case cases[] = {
      {7, 1, {1, 2, 6}},
      {97, 5, {1, 2, 3, 40, 96}},
      {1000003, 1, {1, 2, 3, 40, 300}},
      {998244353, 23, {2, 17, 300}},
      {INT64_C(9223372036854775783), 1, {1, 2, 5, 150}},
      {kDefaultPrime, 57, {1, 2, 3, 4, 5, 64, 97, 700}},
  };
  zptest::Rng rng(45);
  for (const Case &c : cases) {
    ASSERT_EQ(__builtin_ctzll((uint64_t)c.p - 1), c.v);
    const Mod P(c.p);
    for (int d : c.degrees) {
      std::vector<int64_t> r;
      while ((int)r.size() < d) {  // distinct and nonzero
        int64_t x = 1 + (int64_t)rng.below((uint64_t)c.p - 1);
        if (std::find(r.begin(), r.end(), x) == r.end()) r.push_back(x);
      }
      std::vector<int64_t> got = find_roots(with_roots(r, {1}, P), d, P, -1);
      std::sort(got.begin(), got.end());
      std::sort(r.begin(), r.end());
      EXPECT_EQ(got, r) << "p=" << c.p << " d=" << d;
    }
  }
  const Mod P(INT64_C(9223372036854775783));
  std::vector<int64_t> r = {3, 5, 7, 11, 13};
  const std::vector<int64_t> f = with_roots(r, {1}, P);
  EXPECT_LT(find_roots(with_roots({5}, f, P), 6, P, -1).size(), 6u);
  int64_t c = 2;  // a non-square: x^2 - c has no root
  while (P.pow(c, (uint64_t)(P.m() - 1) / 2) == 1) c++;
  const std::vector<int64_t> g = with_roots(r, {P.neg(c), 0, 1}, P);
  EXPECT_LT(find_roots(g, 7, P, -1).size(), 7u);
}

namespace {

// The probes of the support prime stay within 2.25 t + 32 for t terms,
// confirmation included, across the growth steps (just below, at and above
// the first run's half, and far beyond), and the result stays exact.
TEST(Recurrence, ProbesWithinTwoAndAQuarterTimesTheTerms) {
  const bool slow = ZP_UNDER_VALGRIND();
  for (int t : {1, 2, 15, 16, 17, 100, 1000, 2200, 5000}) {
    if (slow && t > 200) continue;  // minutes under valgrind
    zptest::Rng rng(900 + (uint64_t)t);
    Poly f = sitest::random_poly(rng, 3, 1 << 12, t, 50);
    Options o = sitest::quiet_options();
    Result r = interpolate(*make_terms_box(f, "terms"), o);
    EXPECT_TRUE(sitest::same_poly(r.poly, f)) << t << " terms";
    ASSERT_FALSE(r.steps.empty());
    EXPECT_EQ(r.steps[0].name, "probes");
    const long probes = std::stol(r.steps[0].count);
    EXPECT_LE(probes, 2.25 * t + 32) << t << " terms";
    EXPECT_GT(probes, 2 * t + kConfirm - 1) << t << " terms";
  }
}

// The growth of the probe counts: from kFirstProbes by at least that much
// and at most an eighth (rounded up to kFirstProbes), ending on the cap.
TEST(Recurrence, ProbeCountsGrowByAnEighthUpToTheCap) {
  for (int64_t max_terms : {INT64_C(1), INT64_C(7), INT64_C(100), kMaxTerms}) {
    const size_t cap = probe_cap(max_terms);
    EXPECT_GE(cap, (size_t)(2 * max_terms + 1)) << max_terms;
    size_t N = kFirstProbes, steps = 0;
    while (N < cap) {
      const size_t next = next_probe_count(N, cap);
      ASSERT_GT(next, N + (size_t)kConfirm);
      EXPECT_LE(next, std::max(N + kFirstProbes, N + N / 8 + 1));
      N = next;
      steps++;
    }
    EXPECT_EQ(N, cap) << max_terms;
    EXPECT_EQ(next_probe_count(cap, cap), cap);
    EXPECT_LT(steps, 200u);
  }
}

}  // namespace
