// The linear-multiple subtraction (both forms) and the gcd built on it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

using zptest::Guarded;
using zptest::P63;
using zptest::Poly;
using zptest::ref_gcd;
using zptest::Rng;
using zptest::stdout_to_stderr;

namespace {

// polsubmulP with its printed output captured.
int submulP_captured(int64_t *A, const int64_t *B, int64_t q1, int64_t q0,
                     int dA, int dB, int64_t p, std::string *out) {
  // The capture surrounds only this one call, so the text returned through out belongs to it
  // alone.
  testing::internal::CaptureStdout();
  // Unlike polsubmul, this form takes the modulus together with its precomputed reciprocal, built
  // here for each call.
  int d = polsubmulP(A, B, q1, q0, dA, dB, p, recip1((UINT64)p));
  // Moves text still held in the stdio buffer out to the stream before the capture is read back.
  fflush(stdout);
  *out = testing::internal::GetCapturedStdout();
  return d;
}

}  // namespace

// ---- linear-multiple subtraction ---------------------------------------

TEST(PolySubmul, Cases) {
  // Each row is run through both forms. For the widening row, (3x + 4)(2x + 1) = 6x^2 + 11x + 4,
  // which is {4, 4, 6} mod 7; subtracting it from {5, 0, 0} gives {1, 3, 1}, so the 99s must not
  // enter the sum.
  struct Row {
    const char *name;
    Poly a;  // the whole array, room included (99 marks unused words)
    Poly b;
    int64_t q1, q0;
    // Stated separately because the array also contains room above the degree; its length says
    // nothing about dA.
    int dA;
    Poly after;
    // Degree after the subtraction. Leading words that are zero mod p are skipped but not
    // rewritten: in the row with 7 on top the word stays 7 while the degree drops from 3 to 2.
    int d;
    // Text is expected when B is nonzero and the returned degree equals dA, meaning the step did
    // not change the degree. A result that grows, as from 0 to 2, prints nothing.
    const char *line;  // printed by polsubmulP
  } rows[] = {
      {"B zero: untouched", {1, 2}, {}, 3, 4, 1, {1, 2}, 1, ""},
      {"exact linear quotient clears A",
       {2, 3, 1},
       {1, 1},
       1,
       2,
       2,
       {0, 0, 0},
       -1,
       ""},
      {"widening zeroes A[1], A[2] first",
       {5, 99, 99},
       {1, 2},
       3,
       4,
       0,
       {1, 3, 1},
       2,
       ""},
      {"A zero: becomes -(q1 x + q0) B",
       {99, 99, 99},
       {1, 2},
       3,
       4,
       -1,
       {3, 3, 1},
       2,
       ""},
      {"dA > dB + 1: top untouched, line printed",
       {1, 2, 3, 4},
       {1, 2},
       3,
       4,
       3,
       {4, 5, 4, 4},
       3,
       "polsubmul failure: dAin=3 dAout=3\n"},
      {"top word equal to p counts as zero",
       {1, 2, 3, 7},
       {1, 2},
       3,
       4,
       3,
       {4, 5, 4, 7},
       2,
       ""},
      {"zero multiple, dA > dB",
       {1, 2, 3},
       {1},
       0,
       0,
       2,
       {1, 2, 3},
       2,
       "polsubmul failure: dAin=2 dAout=2\n"},
      {"zero multiple with widening",
       {1, 2, 99},
       {1, 2},
       0,
       0,
       1,
       {1, 2, 0},
       1,
       "polsubmul failure: dAin=1 dAout=1\n"},
      {"A zero stays zero: degree -1 = dA, so the line shows -1",
       {0, 99, 99},
       {1, 2},
       0,
       0,
       -1,
       {0, 0, 0},
       -1,
       "polsubmul failure: dAin=-1 dAout=-1\n"},
  };
  const int64_t p = 7;
  for (const Row &r : rows) {
    int dB = zptest::deg(r.b);
    // The subtraction overwrites its first operand, so each form gets a fresh copy.
    Poly a = r.a, ap = r.a;
    int d = polsubmul(a.data(), r.b.data(), r.q1, r.q0, r.dA, dB, p);
    std::string out;
    int dp =
        submulP_captured(ap.data(), r.b.data(), r.q1, r.q0, r.dA, dB, p, &out);
    EXPECT_EQ(d, r.d) << r.name;
    EXPECT_EQ(a, r.after) << r.name;
    EXPECT_EQ(dp, r.d) << r.name << " (P)";
    EXPECT_EQ(ap, r.after) << r.name << " (P)";
    EXPECT_EQ(out, r.line) << r.name;
  }
}

TEST(PolySubmul, PlainPrintsNothing) {
  Poly a = {1, 2, 3, 4}, b = {1, 2};
  testing::internal::CaptureStdout();
  // The same operands as the "top untouched" row, where polsubmulP does print its line; only the
  // silence of the plain form is new here.
  EXPECT_EQ(polsubmul(a.data(), b.data(), 3, 4, 3, 1, 7), 3);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Both forms agree, and agree with A - (q1 x + q0) B computed plainly.
TEST(PolySubmul, RandomBothFormsAgreeWithReference) {
  Rng rng(0x5eed31);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 150; t++) {
      // Both degrees run from -1 to 18, so zero polynomials occur on either side.
      int dA = (int)rng.below(20) - 1, dB = (int)rng.below(20) - 1;
      // With dA one above dB the quotient is linear, which is the shape polsubmul exists for; a
      // third of the trials are forced into it.
      if (t % 3 == 0) dA = dB + 1;  // the gcd's case
      Poly a = zptest::random_poly(rng, dA, p, t % 6 == 0);
      Poly b = zptest::random_poly(rng, dB, p, t % 6 == 0);
      int64_t q1 = rng.residue(p), q0 = rng.residue(p);
      // The multiple of B reaches degree dB + 1, so the array must hold the larger of dA and dB +
      // 1, plus one word. With dA = 2 and dB = 5 that is 7 words.
      size_t room = (size_t)(dA > dB + 1 ? dA : dB + 1) + 1;
      Poly A = a, AP;
      // The added room is filled with 99 instead of zero, so a routine that forgets to clear the
      // words between dA and dB + 1 gives a wrong result.
      A.resize(room, 99);
      // Copied after the resize so that both forms start from identical arrays, filler included.
      AP = A;
      int d = polsubmul(A.data(), b.data(), q1, q0, dA, dB, p);
      std::string out;
      int dp = submulP_captured(AP.data(), b.data(), q1, q0, dA, dB, p, &out);
      ASSERT_EQ(d, dp) << "p=" << p << " seed=" << rng.seed();
      ASSERT_EQ(A, AP) << "p=" << p << " seed=" << rng.seed();
      // The expected text is rebuilt from the returned degree: a line appears exactly when the
      // degree stayed at dA and B is nonzero.
      EXPECT_EQ(out, dp == dA && dB >= 0
                         ? "polsubmul failure: dAin=" + std::to_string(dA) +
                               " dAout=" + std::to_string(dA) + "\n"
                         : "");
      // For a zero B the multiple is zero, so the reference is A unchanged and the product is
      // skipped.
      Poly want = a;
      if (dB >= 0) {
        // The subtraction is done as an addition of the negated multiplier. Zero is kept as 0
        // because p - 0 = p would not be a reduced word; mod 7, q0 = 4 becomes 3.
        Poly lin = {q0 ? p - q0 : 0, q1 ? p - q1 : 0};
        want = zptest::ref_addp(a, zptest::ref_mul(lin, b, p), p);
      }
      ASSERT_EQ(d, zptest::deg(want)) << "p=" << p << " seed=" << rng.seed();
      // Only words up to d are compared with the reference; those above it were already compared
      // between the two forms.
      for (int i = 0; i <= d; i++) ASSERT_EQ(A[(size_t)i], want[(size_t)i]);
    }
}

TEST(PolySubmul, StaysInsideExactSizes) {
  for (bool before : {false, true})
    for (int dA : {-1, 0, 3, 4, 7})
      for (int dB : {0, 2, 3}) {
        // The smallest array that may be passed: dA = -1 with dB = 0 still needs 2 words, for the
        // constant and linear terms of the multiple.
        size_t room = (size_t)(dA > dB + 1 ? dA : dB + 1) + 1;
        Guarded a(room, before, 5), ap(room, before, 5),
            b((size_t)dB + 1, before, 6);
        int d = polsubmul(a.data(), b.data(), 2, 3, dA, dB, 101);
        std::string out;
        int dp = submulP_captured(ap.data(), b.data(), 2, 3, dA, dB, 101, &out);
        EXPECT_EQ(d, dp);
        // The whole array is compared, including words above the returned degree, so the two forms
        // must agree on what they leave there too.
        EXPECT_EQ(Poly(a.data(), a.data() + room),
                  Poly(ap.data(), ap.data() + room));
      }
}

// ---- gcd ---------------------------------------------------------------

TEST(PolyGcdDeathTest, ZeroInputPrintsAndExits) {
  // The two calls make B zero and then A zero, so neither position is accepted as an empty
  // operand. As in the division test, the message is sent to stderr, where EXPECT_EXIT looks for
  // it.
  Poly a = {1, 2, 3}, b = {1, 1};
  EXPECT_EXIT((stdout_to_stderr(), polgcd64s(a.data(), b.data(), 2, -1, 7)),
              testing::ExitedWithCode(1), "^division by zero\n$");
  EXPECT_EXIT((stdout_to_stderr(), polgcd64s(a.data(), b.data(), -1, 1, 7)),
              testing::ExitedWithCode(1), "^division by zero\n$");
}

TEST(PolyGcd, Cases) {
  // In the equal-degree row, B minus A is x + 1, so (x + 1)(x + 2) and (x + 1)(x + 3) mod 7 leave
  // the common factor {1, 1}. The expected g is always monic, whatever the scale of the inputs.
  struct Row {
    const char *name;
    Poly a, b;
    int64_t p;
    Poly g;
  } rows[] = {
      {"constant B gives 1", {3, 0, 2}, {5}, 7, {1}},
      {"constant A gives 1", {4}, {3, 0, 2}, 7, {1}},
      {"equal degrees: general step, then fast step",
       {2, 3, 1},
       {3, 4, 1},
       7,
       {1, 1}},
      {"gcd ends in B and is copied to A", {2, 3, 1}, {1, 1}, 7, {1, 1}},
      {"degrees in the other order", {1, 1}, {2, 3, 1}, 7, {1, 1}},
      {"a multiple", {4, 6, 2}, {2, 3, 1}, 7, {2, 3, 1}},
      {"non-monic common factor made monic", {6, 2}, {3, 1}, 7, {3, 1}},
      {"coprime at p = 2", {1, 1, 1}, {1, 1}, 2, {1}},
      {"x^2 - 1 and x^3 - 1 at P63",
       {P63 - 1, 0, 1},
       {P63 - 1, 0, 0, 1},
       P63,
       {P63 - 1, 1}},
  };
  for (const Row &r : rows) {
    Poly a = r.a, b = r.b;
    testing::internal::CaptureStdout();
    int d = polgcd64s(a.data(), b.data(), zptest::deg(a), zptest::deg(b), r.p);
    fflush(stdout);
    // Properly stated degrees must never trigger the failure lines that BrokenInputStopsAtPassCap
    // expects.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << r.name;
    ASSERT_EQ(d, zptest::deg(r.g)) << r.name;
    // Only the first d + 1 words of A are the result; what remains above them is not checked.
    EXPECT_EQ(Poly(a.begin(), a.begin() + d + 1), r.g) << r.name;
  }
}

// Constructed inputs: G * F1 and G * F2 with F1, F2 coprime, so the gcd is
// G made monic; it must also divide both inputs.
TEST(PolyGcd, RandomConstructed) {
  Rng rng(0x5eed32);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 60; t++) {
      int dg = (int)rng.below(12);
      Poly g = zptest::random_poly(rng, dg, p);
      Poly f1, f2;
      // Redraws until the cofactors share no factor. Otherwise the gcd would be G times that
      // factor and its degree would exceed dg.
      do {
        f1 = zptest::random_poly(rng, (int)rng.below(15), p);
        f2 = zptest::random_poly(rng, (int)rng.below(15), p);
      } while (zptest::deg(ref_gcd(f1, f2, p)) != 0);
      // The products are kept apart from the working copies, because the divisibility checks below
      // need the inputs after A has been overwritten.
      Poly a0 = zptest::ref_mul(g, f1, p), b0 = zptest::ref_mul(g, f2, p);
      Poly a = a0, b = b0;
      int d = polgcd64s(a.data(), b.data(), zptest::deg(a), zptest::deg(b), p);
      ASSERT_EQ(d, dg) << "p=" << p << " seed=" << rng.seed();
      Poly got(a.begin(), a.begin() + d + 1);
      ASSERT_EQ(got.back(), 1) << "monic";
      // A gcd is fixed only up to a constant factor, so the random G is scaled to a leading 1
      // before comparing.
      ASSERT_EQ(got, zptest::ref_monic(g, p)) << "p=" << p;
      // An empty polynomial is the zero remainder, so this says the result divides the input
      // exactly.
      ASSERT_TRUE(zptest::ref_rem(a0, got, p).empty());
      ASSERT_TRUE(zptest::ref_rem(b0, got, p).empty());
    }
}

TEST(PolyGcd, StaysInsideExactSizes) {
  Rng rng(0x5eed33);
  for (bool before : {false, true})
    for (int dA : {0, 1, 6, 9})
      for (int dB : {0, 5, 6, 7}) {
        // The degrees cover A shorter than B, equal to it and longer, with gaps both of one and of
        // several. The plain vectors keep the inputs for the reference after the guarded copies
        // are used up.
        Poly a0 = zptest::random_poly(rng, dA, P63),
             b0 = zptest::random_poly(rng, dB, P63);
        Guarded a((size_t)dA + 1, before), b((size_t)dB + 1, before);
        for (int i = 0; i <= dA; i++) a[(size_t)i] = a0[(size_t)i];
        for (int i = 0; i <= dB; i++) b[(size_t)i] = b0[(size_t)i];
        int d = polgcd64s(a.data(), b.data(), dA, dB, P63);
        EXPECT_EQ(Poly(a.data(), a.data() + d + 1), ref_gcd(a0, b0, P63));
      }
}

// A zero leading coefficient (a degree stated too high) makes every fast step
// fail.  Here the passes alternate between a failed fast step (both lines
// printed, roles traded) and a division that only swaps back; the cap of
// dA + dB + 2 = 5 passes ends the loop after the third failure, with A as
// the current divisor, made monic.
TEST(PolyGcd, BrokenInputStopsAtPassCap) {
  // B is stated to have degree 1 although its top word is 0, which breaks the rule that a leading
  // coefficient is nonzero.
  Poly a = {1, 2, 3}, b = {1, 0};
  testing::internal::CaptureStdout();
  int d = polgcd64s(a.data(), b.data(), 2, 1, 7);
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  // One failed fast step prints two lines: the first from polsubmulP, whose degree stayed at 2,
  // and then a bare "failure" from the gcd.
  std::string step = "polsubmul failure: dAin=2 dAout=2\nfailure\n";
  EXPECT_EQ(out, step + step + step);
  EXPECT_EQ(d, 2);
  // The final scaling still runs: the inverse of 3 mod 7 is 5, so {1, 2, 3} becomes {5, 10, 15} =
  // {5, 3, 1}.
  EXPECT_EQ(a, (Poly{5, 3, 1}));
}
