// poldiv64s_scr against the classical poldiv64s, word for word: both sides
// of the crossover, quotient lengths 1 and around powers of two, dA = dB,
// dA < dB, dA = 2 dB and very unbalanced shapes, the smallest and largest
// moduli, all-(p - 1) operands, W of exactly the _itch size next to a guard
// page, broken input, and one long division against FLINT.  The Newton
// route is also called directly at small sizes, where every block and
// precision edge is cheap to reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "fast/division_crossover.h"
#include "fast/newton_division.h"
#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using zptest::Guarded;
using zptest::P32;
using zptest::P50;
using zptest::P62;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

const int64_t kPrimes[] = {2, 3, 5, 65537, P32, P50, P62, P63};

Poly operand(Rng &g, int d, int64_t p, bool all_top) {
  Poly a((size_t)d + 1);
  for (auto &x : a) x = all_top ? p - 1 : g.residue(p);
  if (!all_top && a[(size_t)d] == 0) a[(size_t)d] = 1 % p;
  return a;
}

struct Outcome {
  int deg;
  Poly words;
};

Outcome classical(Poly a, const Poly &b, int dA, int dB, int64_t p) {
  int d = poldiv64s(a.data(), b.data(), dA, dB, p);
  return {d, a};
}

// poldiv64s_scr with W of exactly poldiv64s_itch words, the guard page
// after W or (guard_before) before it.
Outcome fast(Poly a, const Poly &b, int dA, int dB, int64_t p,
             bool guard_before) {
  Guarded W((size_t)poldiv64s_itch(dA, dB), guard_before, -3);
  int d = poldiv64s_scr(a.data(), b.data(), dA, dB, p, W.data());
  return {d, a};
}

int64_t inverse(int64_t a, int64_t p) { return zp::inv_mod(a, p); }

struct Shape {
  const char *name;
  int nq, dB;   // quotient length dA - dB + 1 and divisor degree
  bool newton;  // the side of the crossover
};

// Each shape is on the side of the crossover (the process kernel's) its
// name says; most cost about the classical work bound, the least at which
// the Newton route is taken (a second each under valgrind).
std::vector<Shape> shapes() {
  const zp::fast::DivCrossovers &x = zp::fast::div_crossovers();
  const int kQ = (int)x.min_quotient, kD = (int)x.min_divisor;
  const int w = (int)x.work_side;
  const int below_divisor =
      std::max(6000, (int)((int64_t)w * w / (kD - 1)) + 1);
  return {
      {"quotient length 1: dA = dB", 1, 4000, false},
      {"quotient length 2 over a long divisor", 2, 30000, false},
      {"very long quotient over a divisor of degree 3", 20000, 3, false},
      {"divisor just below its minimum", below_divisor, kD - 1, false},
      {"quotient just below its minimum", kQ - 1, 48100, false},
      {"balanced, just below the work bound", w - 1, w, false},
      {"dA = 2 dB at the work bound", w + 1, w, true},
      {"long quotient, short divisor: blocks and a short last one", 6000, kD,
       true},
      {"short quotient at its minimum, long divisor", kQ, 47900, true},
  };
}

// A = Q B + R with deg R < dB, read from the words poldiv64s leaves: for a
// unit leading coefficient the one quotient and remainder, so as strong as
// the classical routine's words and cheaper to check.
void expect_division(const Poly &a, const Poly &b, const Poly &out, int deg,
                     int64_t p, const char *name) {
  const int dA = zptest::deg(a), dB = zptest::deg(b), nq = dA - dB + 1;
  Poly q(out.begin() + dB, out.end()), r(out.begin(), out.begin() + dB);
  Poly qb((size_t)dA + 1);
  std::vector<int64_t> W((size_t)polmul64s_itch(nq - 1, dB));
  polmul64s_scr(q.data(), b.data(), qb.data(), nq - 1, dB, p, W.data());
  Poly sum = zptest::ref_poladd(qb, r, p);
  EXPECT_EQ(sum, a) << name << " p=" << p;
  EXPECT_EQ(deg, zptest::ref_degree(r)) << name << " p=" << p;
}

}  // namespace

TEST(FastDiv, ShapesAroundTheCrossover) {
  Rng g(0xD1F);
  for (const Shape &s : shapes()) {
    ASSERT_EQ(zp::fast::division_takes_newton(s.nq, s.dB), s.newton) << s.name;
    const int dA = s.nq + s.dB - 1;
    const int64_t p = P63;
    Poly a = operand(g, dA, p, false), b = operand(g, s.dB, p, false);
    Outcome want = classical(a, b, dA, s.dB, p);
    Outcome got = fast(a, b, dA, s.dB, p, s.nq % 2 == 0);
    ASSERT_EQ(got.deg, want.deg) << s.name;
    ASSERT_EQ(got.words, want.words) << s.name << " seed=" << g.seed();
  }
}

// The smallest and a 50-bit modulus and the largest Chinese remainders at
// the work bound; the other moduli meet the Newton route at small sizes.
TEST(FastDiv, ModuliAtTheCrossover) {
  Rng g(0x3D1);
  const struct {
    int64_t p;
    bool all_top;
  } rows[] = {{2, false}, {P50, false}, {P63, true}};
  const int nq = 3501, dB = 3500, dA = nq + dB - 1;
  for (auto row : rows) {
    Poly a = operand(g, dA, row.p, row.all_top);
    Poly b = operand(g, dB, row.p, row.all_top);
    Outcome want = classical(a, b, dA, dB, row.p);
    Outcome got = fast(a, b, dA, dB, row.p, row.all_top);
    ASSERT_EQ(got.deg, want.deg) << "p=" << row.p;
    ASSERT_EQ(got.words, want.words)
        << "p=" << row.p << " all p-1=" << row.all_top << " seed=" << g.seed();
  }
}

// The Newton route directly at every quotient length 1 .. 40 over divisor
// degrees 1 .. 40 (every precision sequence and block split there), then
// inverses of 2^10 - 1, 2^10 and 2^10 + 1 words and blocks at the
// products' Karatsuba and transform tiers, against the classical division.
TEST(FastDiv, NewtonRouteAtSmallSizes) {
  Rng g(0x4E37);
  auto check = [&](int nq, int dB, int64_t p, bool all_top, bool before) {
    const int dA = nq + dB - 1;
    Poly a = operand(g, dA, p, all_top), b = operand(g, dB, p, all_top);
    Outcome want = classical(a, b, dA, dB, p);
    Guarded W((size_t)zp::fast::newton_division_itch(dB), before);
    int d = zp::fast::newton_divide(a.data(), b.data(), dA, dB, p,
                                    inverse(b[(size_t)dB], p), W.data());
    ASSERT_EQ(d, want.deg) << "p=" << p << " nq=" << nq << " dB=" << dB;
    ASSERT_EQ(a, want.words)
        << "p=" << p << " nq=" << nq << " dB=" << dB << " seed=" << g.seed();
  };
  for (int64_t p : kPrimes)
    for (int nq = 1; nq <= 40; nq++)
      for (int dB = 1; dB <= 40; dB++)
        check(nq, dB, p, (nq + dB) % 7 == 0, nq % 2 == 0);
  const struct {
    int nq, dB;
  } rows[] = {{1023, 1100}, {1024, 1100}, {1025, 1100}, {700, 500},
              {1100, 450},  {2100, 2050}, {2500, 5000}};
  for (auto z : rows) check(z.nq, z.dB, P63, false, z.nq % 2 == 0);
  check(1025, 1100, 2, true, true);
}

// Remainders that vanish or drop in degree: the returned degree is trimmed
// as poldiv64s trims it.
TEST(FastDiv, ExactAndLowDegreeRemainders) {
  Rng g(0xE8AC);
  const int64_t p = P63;
  const int dB = 3500, nq = 3501, dA = nq + dB - 1;
  Poly b = operand(g, dB, p, false), q = operand(g, nq - 1, p, false);
  Poly qb((size_t)dA + 1);
  std::vector<int64_t> W((size_t)polmul64s_itch(nq - 1, dB));
  polmul64s_scr(q.data(), b.data(), qb.data(), nq - 1, dB, p, W.data());
  for (int r_deg : {-1, 0, 17}) {
    Poly a = qb, want = q;
    want.insert(want.begin(), (size_t)dB, 0);
    for (int i = 0; i <= r_deg; i++) {
      a[(size_t)i] = zptest::ref_add(a[(size_t)i], (int64_t)i + 1, p);
      want[(size_t)i] = (int64_t)i + 1;
    }
    Outcome got = fast(a, b, dA, dB, p, false);
    EXPECT_EQ(got.deg, r_deg);
    EXPECT_EQ(got.words, want) << r_deg;
  }
}

TEST(FastDiv, DividendShorterThanDivisor) {
  Poly a = {1, 2, 3}, b(10, 1);
  int64_t w = -9;
  Poly keep = a;
  EXPECT_EQ(poldiv64s_scr(a.data(), b.data(), 2, 9, 7, &w), 2);
  EXPECT_EQ(poldiv64s_scr(a.data(), b.data(), -1, 9, 7, &w), -1);
  EXPECT_EQ(a, keep);
  EXPECT_EQ(w, -9);
}

// Broken input at the work bound.  A leading coefficient without inverse
// (zero, or sharing a factor with a composite p) gives poldiv64s's defined
// result, the quotient 0 over the untouched low words.  A composite p with
// a unit leading coefficient still has one quotient and one remainder.
TEST(FastDiv, BrokenInputIsDefined) {
  Rng g(0xB0C);
  const struct {
    const char *name;
    int64_t p, lead;
    bool unit;
  } rows[] = {
      {"zero leading coefficient", P63, 0, false},
      {"leading coefficient 2 modulo 4", 4, 2, false},
      {"leading coefficient 6 modulo 2^62", INT64_C(1) << 62, 6, false},
      {"unit leading coefficient modulo 15", 15, 7, true},
      {"unit leading coefficient modulo 2^62", INT64_C(1) << 62, 3, true}};
  const int nq = 3501, dB = 3500, dA = nq + dB - 1;
  for (auto row : rows) {
    Poly a = operand(g, dA, row.p, false), b = operand(g, dB, row.p, false);
    b[(size_t)dB] = row.lead;
    Outcome got = fast(a, b, dA, dB, row.p, true);
    if (row.unit) {
      expect_division(a, b, got.words, got.deg, row.p, row.name);
    } else {
      Poly want(a.begin(), a.begin() + dB);
      want.resize(a.size(), 0);
      EXPECT_EQ(got.words, want) << row.name;
      EXPECT_EQ(got.deg, zptest::ref_degree(Poly(a.begin(), a.begin() + dB)))
          << row.name;
    }
  }
}

// The message goes to standard output; the child sends it to standard
// error, where the death test reads it.
TEST(FastDivDeathTest, ZeroDivisorExitsAsTheClassicalRoutine) {
  Poly a = {1, 2, 3}, b = {0};
  int64_t w = 0;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        poldiv64s_scr(a.data(), b.data(), 2, -1, 7, &w);
      },
      testing::ExitedWithCode(1), "division by zero");
}

TEST(FastDiv, ItchIsMonotoneAndSmall) {
  const int kD = (int)zp::fast::div_crossovers().min_divisor;
  for (int dA = -1; dA < 30000; dA += 211) {
    for (int dB : {-1, 0, 1, kD - 1, kD, 3500, 9000, 29000}) {
      int64_t s = poldiv64s_itch(dA, dB);
      ASSERT_GE(s, 1);
      EXPECT_GE(poldiv64s_itch(dA + 1, dB), s) << dA << " " << dB;
      EXPECT_GE(poldiv64s_itch(dA, dB + 1), s) << dA << " " << dB;
    }
  }
  // Words per dividend coefficient, 2n by n at n = 10^5.
  const int n = 100000;
  EXPECT_LE(poldiv64s_itch(2 * n, n), 8 * (2 * (int64_t)n + 1));
}

#ifdef ZP_HAVE_FLINT
// One long division, 2n by n at n = 10^5, against FLINT: the transform
// tier of every product and a quotient of one block.
TEST(FastDiv, LongDivisionMatchesFlint) {
  Rng g(0xF1D);
  const int n = 100000, dA = 2 * n, dB = n;
  const int64_t p = P63;
  Poly a = operand(g, dA, p, false), b = operand(g, dB, p, false);
  for (int i = 0; i < dB; i += 89) a[(size_t)i] = b[(size_t)i] = p - 1;
  Poly q((size_t)(dA - dB + 1)), r((size_t)dB);
  nmod_t mod;
  nmod_init(&mod, (mp_limb_t)p);
  _nmod_poly_divrem((mp_ptr)q.data(), (mp_ptr)r.data(), (mp_srcptr)a.data(),
                    dA + 1, (mp_srcptr)b.data(), dB + 1, mod);
  std::vector<int64_t> W((size_t)poldiv64s_itch(dA, dB));
  int d = poldiv64s_scr(a.data(), b.data(), dA, dB, p, W.data());
  EXPECT_EQ(d, zptest::ref_degree(r));
  EXPECT_TRUE(std::equal(r.begin(), r.end(), a.begin()));
  EXPECT_TRUE(std::equal(q.begin(), q.end(), a.begin() + dB));
}
#endif
