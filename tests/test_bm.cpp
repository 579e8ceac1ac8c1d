// Berlekamp-Massey: named cases at p = 101 (the trailing-zero rule, odd n,
// the -1 cases), power sums giving the product of their nodes, sequences of
// a known recurrence, the recurrence annihilating any sequence (and, with
// FLINT, equal to its answer made monic), and exact array sizes.
#include <gtest/gtest.h>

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

namespace {

struct Result {
  int e;
  V64 L;  // L[0 .. e], or the untouched array on -1
  V64 W;
};

Result bm(const V64 &S, int64_t p, int64_t fill = -7) {
  int t = (int)S.size() / 2;
  Result r{0, V64(t + 1, fill), V64(6 * t + 3, fill)};
  r.e = BerlekampMassey64s(S.data(), (int)S.size(), r.L.data(), r.W.data(), p);
  if (r.e >= 0) r.L.resize(r.e + 1);
  return r;
}

// sum_i L[i] S[k + i] = 0 for k = 0 .. t - 1: what the Euclidean form
// guarantees for any sequence (the remainder it stops at has degree < t).
void expect_annihilates(const V64 &L, const V64 &S, int t, int64_t p) {
  int e = (int)L.size() - 1;
  ASSERT_LE(e, t);
  for (int k = 0; k < t; k++) {
    int64_t s = 0;
    for (int i = 0; i <= e; i++)
      s = ref_add(s, ref_mulmod(L[i], S[k + i], p), p);
    ASSERT_EQ(s, 0) << "k=" << k;
  }
}

TEST(BerlekampMassey, NamedCases) {
  struct Row {
    const char *name;
    V64 S;
    int e;
    V64 L;
  } rows[] = {
      {"2^k + 3^k", {2, 5, 13, 35}, 2, {6, 96, 1}},
      {"2^(k+1) + 3^(k+1): same recurrence", {5, 13, 35, 97}, 2, {6, 96, 1}},
      {"2^k + 2*3^k + 3*5^k", {6, 23, 97, 33, 33, 96}, 3, {71, 31, 91, 1}},
      {"0, 1, 0, 1: one general step", {0, 1, 0, 1}, 2, {100, 0, 1}},
      {"odd n: the last term is ignored", {1, 2, 3}, 1, {99, 1}},
      {"trailing zero dropped: only (2, 0) used", {2, 0, 2, 0}, 1, {0, 1}},
      {"first t terms zero: the recurrence 1", {0, 0, 0, 5}, 0, {1}},
      {"constant sequence", {4, 4, 4, 4, 4, 4}, 1, {100, 1}},
      {"quotient x^2 in the second step",
       {1, 0, 0, 1, 0, 0, 1},
       3,
       {100, 0, 0, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Result got = bm(r.S, 101);
    EXPECT_EQ(got.e, r.e);
    EXPECT_EQ(got.L, r.L);
  }
}

TEST(BerlekampMassey, MinusOneLeavesLUnwritten) {
  struct Row {
    const char *name;
    V64 S;
    bool w_untouched;  // too few terms: W is not touched either
  } rows[] = {
      {"no terms", {}, true},
      {"one term", {3}, true},
      {"two zeros", {0, 0}, true},
      {"one term after the trailing zeros", {5, 0, 0}, true},
      {"the four terms used are zero", {0, 0, 0, 0, 3}, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Result got = bm(r.S, 101);
    EXPECT_EQ(got.e, -1);
    EXPECT_EQ(got.L, V64(got.L.size(), -7));
    if (r.w_untouched) {
      EXPECT_EQ(got.W, V64(got.W.size(), -7));
    }
  }
}

// tau <= t distinct nonzero nodes with nonzero weights, starting at any
// exponent: the recurrence is exactly the product of (x - v).
TEST(BerlekampMassey, PowerSumsGiveTheProductOfTheirNodes) {
  Rng rng(0xb3);
  for (int64_t p : {INT64_C(101), P50, P63}) {
    for (int t = 1; t <= 40; t++) {
      int tau = 1 + (int)rng.below((uint64_t)t);
      int k0 = (int)rng.below(3);
      SCOPED_TRACE(testing::Message() << "p=" << p << " t=" << t << " tau="
                                      << tau << " seed=" << rng.seed());
      V64 V = distinct_residues(rng, tau, p, 1), X(tau);
      for (auto &x : X) x = 1 + (int64_t)rng.below((uint64_t)p - 1);
      V64 S = power_sums(V, X, k0, 2 * t, p);
      Result got = bm(S, p);
      ASSERT_EQ(got.e, tau);
      EXPECT_EQ(got.L, ref_from_roots(V, p));
    }
  }
}

// A random monic recurrence of degree e <= t with random initial terms: at a
// 63-bit prime the sequence has that recurrence as its shortest.
TEST(BerlekampMassey, KnownRecurrenceIsFound) {
  Rng rng(0x7ec);
  for (int t = 1; t <= 40; t++) {
    for (int e : {1, t / 2 + 1, t}) {
      SCOPED_TRACE(testing::Message()
                   << "t=" << t << " e=" << e << " seed=" << rng.seed());
      V64 c(e + 1), S(2 * t);
      c[e] = 1;
      for (int i = 0; i < e; i++) c[i] = (int64_t)rng.below((uint64_t)P63);
      for (int k = 0; k < 2 * t; k++) {
        if (k < e) {
          S[k] = (int64_t)rng.below((uint64_t)P63);
          continue;
        }
        int64_t s = 0;
        for (int i = 0; i < e; i++)
          s = ref_add(s, ref_mulmod(c[i], S[k - e + i], P63), P63);
        S[k] = ref_sub(0, s, P63);
      }
      if (S[2 * t - 1] == 0) continue;  // would be dropped
      Result got = bm(S, P63);
      ASSERT_EQ(got.e, e);
      EXPECT_EQ(got.L, c);
    }
  }
}

// Any sequence, with runs of zeros (which make quotients of degree 2 and
// more): the result annihilates it, and equals FLINT's made monic.
TEST(BerlekampMassey, AnySequenceIsAnnihilated) {
  Rng rng(0xa11);
  for (int64_t p : {INT64_C(3), INT64_C(101), P63}) {
    for (int trial = 0; trial < 300; trial++) {
      int n = 2 + (int)rng.below(60);
      int zeros = (int)rng.below(4);  // in quarters: the share of zero terms
      V64 S(n);
      for (auto &s : S) s = rng.below(4) < (uint64_t)zeros ? 0 : rng.residue(p);
      SCOPED_TRACE(testing::Message()
                   << "p=" << p << " n=" << n << " seed=" << rng.seed());
      Result got = bm(S, p);
      int m = n;
      while (m > 0 && S[m - 1] == 0) m--;
      int t = m / 2;
      if (got.e < 0) {
        bool zero = true;
        for (int k = 0; k < 2 * t; k++) zero = zero && S[k] == 0;
        EXPECT_TRUE(t == 0 || zero);
        continue;
      }
      ASSERT_EQ(got.L.back(), 1);
      expect_annihilates(got.L, S, t, p);
#ifdef ZP_HAVE_FLINT
      nmod_berlekamp_massey_t B;
      nmod_berlekamp_massey_init(B, (mp_limb_t)p);
      std::vector<mp_limb_t> pts(S.begin(), S.begin() + 2 * t);
      nmod_berlekamp_massey_add_points(B, pts.data(), 2 * t);
      nmod_berlekamp_massey_reduce(B);
      nmod_poly_t f;
      nmod_poly_init(f, (mp_limb_t)p);
      nmod_poly_make_monic(f, nmod_berlekamp_massey_V_poly(B));
      V64 ref(nmod_poly_length(f));
      for (size_t i = 0; i < ref.size(); i++)
        ref[i] = (int64_t)nmod_poly_get_coeff_ui(f, (slong)i);
      EXPECT_EQ(got.L, ref);
      nmod_poly_clear(f);
      nmod_berlekamp_massey_clear(B);
#endif
    }
  }
}

TEST(BerlekampMassey, ArraysOfExactSize) {
  Rng rng(0x6e);
  for (bool before : {false, true}) {
    for (int n : {2, 3, 4, 9, 40, 81}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " before=" << before);
      int t = n / 2;
      V64 S0(n);
      for (auto &s : S0) s = 1 + (int64_t)rng.below((uint64_t)P63 - 1);
      Guarded S(n, before), L(t + 1, before), W(6 * t + 3, before);
      for (int i = 0; i < n; i++) S[i] = S0[i];
      int e = BerlekampMassey64s(S.data(), n, L.data(), W.data(), P63);
      ASSERT_EQ(e, t);  // a random sequence has full complexity
      expect_annihilates(V64(L.data(), L.data() + e + 1), S0, t, P63);
    }
  }
}

}  // namespace
