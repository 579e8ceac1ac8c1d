// Division with remainder in place (remainder below, quotient above) and
// monic normalisation.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <vector>

#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

using zptest::Guarded;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;
using zptest::stdout_to_stderr;

namespace {}  // namespace

// EXPECT_EXIT matches its pattern against the child's stderr, so the comma expression redirects
// stdout first and then makes the call. The child must end with status 1 from inside poldiv64s.
TEST(PolyDivDeathTest, ZeroDivisorPrintsAndExits) {
  Poly a = {1, 2, 3}, b = {1};
  EXPECT_EXIT((stdout_to_stderr(), poldiv64s(a.data(), b.data(), 2, -1, 7)),
              testing::ExitedWithCode(1), "^division by zero\n$");
  EXPECT_EXIT((stdout_to_stderr(), poldiv64s(a.data(), b.data(), -1, -1, 7)),
              testing::ExitedWithCode(1), "^division by zero\n$")
      << "also for a zero dividend";
}

TEST(PolyDiv, Cases) {
  const int64_t M = P63 - 1;
  // Each row fixes the whole in-place result. For "dA = dB", the inverse of 2 mod 7 is 4, so the
  // quotient is 3*4 = 5; the remainder is 1-5 = 3 and 2-5 = 4, giving {3, 4, 5}.
  struct Row {
    const char *name;
    Poly a, b;
    int64_t p;
    // Words 0 to dB-1 hold the remainder, padded with zeros up to dB, and the quotient follows
    // from word dB.
    Poly after;  // A[0 .. dA] after the call
    // Degree of the remainder, -1 when the division is exact; if dA < dB it is dA itself.
    int r;
  } rows[] = {
      {"zero dividend", {}, {1, 2}, 7, {}, -1},
      {"dA < dB leaves A", {3, 4}, {1, 2, 3}, 7, {3, 4}, 1},
      {"constant divisor: all quotient", {1, 2, 3}, {3}, 7, {5, 3, 1}, -1},
      {"dA = dB: one quotient word", {1, 2, 3}, {1, 1, 2}, 7, {3, 4, 5}, 1},
      {"exact division, monic divisor",
       {5, 2, 0, 1},
       {3, 1},
       7,
       {0, 4, 4, 1},
       -1},
      {"non-monic divisor", {1, 2, 3, 4, 5}, {1, 0, 2}, 7, {6, 0, 2, 2, 6}, 0},
      {"remainder zero at top, nonzero below",
       {1, 0, 0, 1},
       {0, 0, 1},
       7,
       {1, 0, 0, 1},
       0},
      {"all P-1 by all P-1: quotient 1, remainder 0",
       {M, M, M},
       {M, M, M},
       P63,
       {0, 0, 1},
       -1},
      {"all P-1 by x + 1", {M, M, M, M}, {1, 1}, P63, {0, M, 0, M}, -1},
      {"p = 2", {1, 1, 1, 1, 1}, {1, 1, 1}, 2, {1, 1, 0, 0, 1}, 1},
  };
  for (const Row &r : rows) {
    Poly a = r.a;
    a.push_back(-9);  // canary after A[dA]
    int got = poldiv64s(a.data(), r.b.data(), zptest::deg(r.a),
                        zptest::deg(r.b), r.p);
    EXPECT_EQ(got, r.r) << r.name;
    EXPECT_EQ(Poly(a.begin(), a.end() - 1), r.after) << r.name;
    EXPECT_EQ(a.back(), -9) << r.name;
  }
}

// A = Q*B + R with deg R < deg B, read back from the in-place layout.
TEST(PolyDiv, RandomIdentity) {
  Rng rng(0x5eed21);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 150; t++) {
      // The last tier takes the vector paths: blocks of quotient positions
      // and groups of remainder positions, with every remainder mod 4.
      const int tier = t < 100 ? 0 : t < 120 ? 1 : 2;
      int dB = (int)rng.below(tier == 0 ? 20 : tier == 1 ? 70 : 260);
      // The -3 lets dA fall just below dB, so the early return is drawn as well as real divisions.
      int dA = dB + (int)rng.below(tier == 0 ? 25 : tier == 1 ? 90 : 300) - 3;
      // With dB = 0 the draw can reach -3; every negative degree is folded into -1, the zero
      // polynomial.
      if (dA < -1) dA = -1;
      bool all_max = t % 5 == 0;
      Poly a = zptest::random_poly(rng, dA, p, all_max);
      Poly b = t % 3 == 0 ? zptest::random_monic(rng, dB, p)
                          : zptest::random_poly(rng, dB, p, all_max);
      Poly w = a;
      int r = poldiv64s(w.data(), b.data(), dA, dB, p);
      // Nothing to divide: A already is the remainder, so its degree comes back and no word may
      // change.
      if (dA < dB) {
        ASSERT_EQ(r, dA);
        ASSERT_EQ(w, a);
        continue;
      }
      // The split is at dB whatever the remainder's true degree, which leaves dA - dB + 1 quotient
      // words.
      Poly R(w.begin(), w.begin() + dB), Q(w.begin() + dB, w.end());
      // R has a fixed length of dB and may end in zeros, so it is trimmed before its degree is
      // compared.
      ASSERT_EQ(r, zptest::deg(zptest::trimmed(R)))
          << "p=" << p << " seed=" << rng.seed();
      ASSERT_NE(Q.back(), 0) << "quotient degree must be dA - dB";
      Poly back = zptest::ref_addp(zptest::ref_mul(Q, b, p), R, p);
      ASSERT_EQ(back, a) << "p=" << p << " dA=" << dA << " dB=" << dB
                         << " seed=" << rng.seed();
    }
}

TEST(PolyDiv, StaysInsideExactSizes) {
  Rng rng(0x5eed22);
  for (bool before : {false, true})
    for (int dB : {0, 1, 5, 40, 131})
      for (int dA : {dB - 1, dB, dB + 7, dB + 90}) {
        Poly a0 = zptest::random_poly(rng, dA, P63),
             b0 = zptest::random_poly(rng, dB, P63);
        // Each pass of the outer loop places the inaccessible page at a different end of the
        // arrays, so both overruns and underruns fault. For dB = 0 the smallest dA is -1 and A has
        // no words at all.
        Guarded a((size_t)(dA + 1), before), b((size_t)(dB + 1), before);
        for (int i = 0; i <= dA; i++) a[(size_t)i] = a0[(size_t)i];
        for (int i = 0; i <= dB; i++) b[(size_t)i] = b0[(size_t)i];
        Poly w = a0;
        // The same division in ordinary vectors supplies the expected words; RandomIdentity is
        // what checks such results for correctness.
        int want = poldiv64s(w.data(), b0.data(), dA, dB, P63);
        EXPECT_EQ(poldiv64s(a.data(), b.data(), dA, dB, P63), want);
        EXPECT_EQ(Poly(a.data(), a.data() + dA + 1), w);
      }
}

TEST(PolyMonic, Cases) {
  struct Row {
    const char *name;
    Poly a;
    // Passed on its own instead of being taken from the array length, so that d = -1 can be tried
    // on an array that does hold words.
    int d;
    int64_t p;
    // In "scaled" the top 3 has inverse 5 mod 7, so {2, 4, 3} becomes {10, 20, 15} = {3, 6, 1}.
    // With P-1 on top the factor is -1, which negates every word.
    Poly after;
  } rows[] = {
      {"negative degree: nothing", {3, 4}, -1, 7, {3, 4}},
      {"already monic: nothing, even unreduced words", {9, 1}, 1, 7, {9, 1}},
      {"scaled", {2, 4, 3}, 2, 7, {3, 6, 1}},
      {"constant", {5}, 0, 7, {1}},
      {"P-1 top", {P63 - 1, 2, P63 - 1}, 2, P63, {1, P63 - 2, 1}},
  };
  for (const Row &r : rows) {
    Poly a = r.a;
    monic64s(a.data(), r.d, r.p);
    EXPECT_EQ(a, r.after) << r.name;
  }
  // Three words of 2 with no room after them; the inverse of 2 mod 7 is 4, and 2*4 = 8 = 1 in each
  // place.
  Guarded g(3, false, 2);
  monic64s(g.data(), 2, 7);
  EXPECT_EQ(Poly(g.data(), g.data() + 3), (Poly{1, 1, 1}));
}

TEST(PolyMonic, RandomAgainstReference) {
  Rng rng(0x5eed23);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 20; t++) {
      int d = (int)rng.below(20);
      Poly a = zptest::random_poly(rng, d, p), w = a;
      monic64s(w.data(), d, p);
      ASSERT_EQ(w, zptest::ref_monic(a, p)) << p;
    }
}
