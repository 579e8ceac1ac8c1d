// Powers modulo a polynomial.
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

namespace {

// Death tests match their pattern against stderr only, so descriptor 1 is pointed at descriptor 2.
// The flush comes first, so that text already buffered for stdout goes to the old stdout and not
// into the matched output.
void stdout_to_stderr() {
  fflush(stdout);
  dup2(2, 1);
}

// Reference powers: right-to-left square-and-multiply, and plain repeated
// multiplication, both reducing with schoolbook long division.
Poly ref_powmod(const Poly &a, uint64_t n, const Poly &b, int64_t p) {
  // Throughout the loop r * s^n mod b stays equal to the wanted power. For n = 5 (binary 101) r
  // becomes a, s goes through a^2 to a^4, and r ends as a^5. Reducing the starting 1 matters for a
  // constant b, where everything is 0.
  Poly r = zptest::ref_rem(Poly{1}, b, p), s = zptest::ref_rem(a, b, p);
  for (; n; n >>= 1) {
    if (n & 1) r = zptest::ref_rem(zptest::ref_mul(r, s, p), b, p);
    s = zptest::ref_rem(zptest::ref_mul(s, s, p), b, p);
  }
  return r;
}

// Uses no exponent bits, so it shares no square-and-multiply step with ref_powmod. The cost is
// linear in n, which is why the random test keeps n below 25 here.
Poly ref_powmod_repeated(const Poly &a, int n, const Poly &b, int64_t p) {
  Poly r = zptest::ref_rem(Poly{1}, b, p);
  for (int i = 0; i < n; i++)
    r = zptest::ref_rem(zptest::ref_mul(r, a, p), b, p);
  return r;
}

struct Result {
  // Degree returned by the call, -1 for the zero polynomial, so c is then empty.
  int d;
  Poly c, a;  // C[0..d] and A[0..dA] afterwards
};

// Takes a by value because the call divides A in place; the changed copy goes back in the result
// and the caller's polynomial stays intact.
Result run(Poly a, int64_t n, const Poly &b, int64_t p) {
  int dB = zptest::deg(b);
  // A remainder mod B has at most dB coefficients, but C needs one entry even for dB = 0, as n = 0
  // stores the constant 1. The work array fits the product of two remainders, of degree 2 dB - 2:
  // for dB = 3, C has 3 entries and W has 5. The -9 is no residue, so an entry left unwritten
  // shows up.
  Poly c((size_t)(dB > 1 ? dB : 1), -9), w((size_t)(dB > 0 ? 2 * dB - 1 : 0));
  int d = polpowmod64s(a.data(), n, b.data(), zptest::deg(a), dB, c.data(),
                       w.data(), p);
  return Result{d, Poly(c.begin(), c.begin() + (d + 1)), a};
}

}  // namespace

TEST(PolyPowmodDeathTest, ZeroModulusPrintsAndExits) {
  Poly a = {0, 1}, c(1), w(1);
  // The comma expression runs the redirection in the death test's child process, so the parent
  // keeps its own stdout. Degree -1 marks B as zero, whatever its pointer refers to.
  EXPECT_EXIT((stdout_to_stderr(), polpowmod64s(a.data(), 5, a.data(), 1, -1,
                                                c.data(), w.data(), 7)),
              testing::ExitedWithCode(1), "^division by zero\n$");
}

TEST(PolyPowmod, ExponentZeroReadsNothing) {
  Poly a = {3, 4, 5}, c = {-9};
  // B zero and unreadable: n = 0 must not look at it.
  EXPECT_EQ(polpowmod64s(a.data(), 0, nullptr, 2, -1, c.data(), nullptr, 7), 0);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(a, (Poly{3, 4, 5}));
}

TEST(PolyPowmod, Cases) {
  const Poly x = {0, 1}, x2p1 = {1, 0, 1};
  struct Row {
    const char *name;
    Poly a;
    int64_t n;
    Poly b;
    int64_t p;
    Poly c;        // the result, of the returned degree
    // Division leaves the remainder in the low dB entries and the quotient above it. For x^3 + 3
    // by x^2 + 1 mod 7 the remainder is 6x + 3 and the quotient x, giving {3, 6, 0, 1}. With the
    // constant modulus 4, whose inverse is 2, all entries are quotient: {3, 0, 1} becomes {6, 0,
    // 2}.
    Poly a_after;  // A[0..dA] afterwards
  } rows[] = {
      {"x^6 = -1 mod x^2 + 1", x, 6, x2p1, 7, {6}, x},
      {"x^7 = -x mod x^2 + 1", x, 7, x2p1, 7, {0, 6}, x},
      {"n = 1 gives A mod B, A divided in place",
       {3, 0, 0, 1},
       1,
       x2p1,
       7,
       {3, 6},
       {3, 6, 0, 1}},
      {"negative n as n = 1", {3, 0, 0, 1}, -5, x2p1, 7, {3, 6}, {3, 6, 0, 1}},
      {"base reduced first: (6x + 3)^2",
       {3, 0, 0, 1},
       2,
       x2p1,
       7,
       {1, 1},
       {3, 6, 0, 1}},
      {"constant modulus gives zero", {3, 0, 1}, 5, {4}, 7, {}, {6, 0, 2}},
      {"power reaches zero and stays", x, 3, {0, 0, 1}, 101, {}, x},
      {"zero base", {}, 4, x2p1, 7, {}, {}},
      {"63-bit exponent 2^62 + 1",
       x,
       (INT64_C(1) << 62) + 1,
       x2p1,
       7,
       {0, 1},
       x},
      {"x^(p-1) = 1 mod (x - 2)(x - 3) at P63",
       x,
       P63 - 1,
       zptest::ref_mul({P63 - 2, 1}, {P63 - 3, 1}, P63),
       P63,
       {1},
       x},
  };
  for (const Row &r : rows) {
    Result got = run(r.a, r.n, r.b, r.p);
    EXPECT_EQ(got.d, zptest::deg(r.c)) << r.name;
    EXPECT_EQ(got.c, r.c) << r.name;
    EXPECT_EQ(got.a, r.a_after) << r.name;
  }
}

TEST(PolyPowmod, RandomAgainstReferences) {
  Rng rng(0x5eed41);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 40; t++) {
      int dB = (int)rng.below(12);
      // The range is -1 to 18, so the zero polynomial and bases of lower degree than B both occur.
      int dA = (int)rng.below(20) - 1;
      Poly b = t % 2 ? zptest::random_monic(rng, dB, p)
                     : zptest::random_poly(rng, dB, p, t % 8 == 0);
      Poly a = zptest::random_poly(rng, dA, p, t % 8 == 0);
      int n = (int)rng.below(25);
      Result got = run(a, n, b, p);
      // n = 0 gives 1 without looking at B. The reference would reduce that 1 and return zero for
      // a constant B, so this case is set by hand.
      Poly want = n == 0 ? Poly{1} : ref_powmod_repeated(a, n, b, p);
      ASSERT_EQ(got.c, want)
          << "p=" << p << " n=" << n << " seed=" << rng.seed();
      // The shift clears the top bit, so the exponent stays nonnegative when cast to int64_t.
      uint64_t e = rng.next() >> 1;
      got = run(a, (int64_t)e, b, p);
      ASSERT_EQ(got.c, ref_powmod(a, e, b, p))
          << "p=" << p << " n=" << e << " seed=" << rng.seed();
    }
}

TEST(PolyPowmod, StaysInsideExactSizes) {
  Rng rng(0x5eed42);
  for (bool before : {false, true})
    for (int dB : {0, 1, 2, 7})
      for (int dA : {0, dB - 1, dB + 3}) {
        // dB = 0 makes dB - 1 negative, which would leave A without a single coefficient.
        if (dA < 0) continue;
        Poly a0 = zptest::random_poly(rng, dA, P63),
             b0 = zptest::random_poly(rng, dB, P63);
        for (int64_t n : {int64_t(1), int64_t(2), int64_t(77), P63 - 1}) {
          // The arrays are built anew for each exponent because the call overwrites A; a0 and b0
          // keep the inputs for the reference.
          Guarded a((size_t)dA + 1, before), b((size_t)dB + 1, before);
          Guarded c((size_t)(dB > 1 ? dB : 1), before),
              w((size_t)(dB > 0 ? 2 * dB - 1 : 0), before);
          for (int i = 0; i <= dA; i++) a[(size_t)i] = a0[(size_t)i];
          for (int i = 0; i <= dB; i++) b[(size_t)i] = b0[(size_t)i];
          int d = polpowmod64s(a.data(), n, b.data(), dA, dB, c.data(),
                               w.data(), P63);
          EXPECT_EQ(Poly(c.data(), c.data() + d + 1),
                    ref_powmod(a0, (uint64_t)n, b0, P63))
              << "dA=" << dA << " dB=" << dB << " n=" << n;
        }
      }
}
