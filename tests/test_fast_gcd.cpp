// polgcd64s_scr against the classical polgcd64s, word for word, and the
// half-gcd against its own contract: Euclid's remainder pair straddling half
// the degree and the matrix that joins them to the inputs.  The recursion is
// called directly with tiny crossovers, so every branch (early exits, a
// remainder vanishing inside it, degree drops of more than one) is reached
// at small sizes; the exported routine is checked on both sides of its
// crossover, with planted common factors, unbalanced and non-normal pairs,
// repeated and zero roots, the smallest and largest moduli, all-(p - 1)
// operands, W of exactly the _itch size next to a guard page, broken input,
// and one long gcd against FLINT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "fast/gcd_by_half_gcd.h"
#include "fast/gcd_crossover.h"
#include "fast/half_gcd.h"
#include "fast/linear_step_ifma.h"
#include "guarded.h"
#include "internal/cpu.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif
#include "slow_tools.h"

using zp::fast::GcdCrossovers;
using zptest::Guarded;
using zptest::P32;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

const int64_t kPrimes[] = {2, 3, 5, 101, 65537, P32, P50, P63};
// A length from which products share their transforms that is never met.
const int64_t kNever = INT64_C(1) << 40;

struct Outcome {
  int deg;
  Poly words;  // A[0 .. deg]
  bool operator==(const Outcome &o) const {
    return deg == o.deg && words == o.words;
  }
};

Outcome classical(Poly a, Poly b, int64_t p) {
  const int d =
      polgcd64s(a.data(), b.data(), zptest::deg(a), zptest::deg(b), p);
  a.resize((size_t)(d + 1));
  return {d, a};
}

// polgcd64s_scr with W of exactly polgcd64s_itch words, the guard page after
// W or (guard_before) before it, and the inputs in guarded arrays too.
Outcome fast(const Poly &a0, const Poly &b0, int64_t p, bool guard_before) {
  const int dA = zptest::deg(a0), dB = zptest::deg(b0);
  Guarded W((size_t)polgcd64s_itch(dA, dB), guard_before, -3);
  Guarded a(a0.size(), !guard_before), b(b0.size(), guard_before);
  std::copy(a0.begin(), a0.end(), a.data());
  std::copy(b0.begin(), b0.end(), b.data());
  const int d = polgcd64s_scr(a.data(), b.data(), dA, dB, p, W.data());
  return {d, Poly(a.data(), a.data() + d + 1)};
}

// The same through the internal entry with chosen crossovers.
Outcome forced(const Poly &a0, const Poly &b0, int64_t p,
               const GcdCrossovers &x, bool guard_before) {
  const int dA = zptest::deg(a0), dB = zptest::deg(b0);
  Guarded W((size_t)zp::fast::gcd_by_half_gcd_itch(dA, dB, x), guard_before,
            -3);
  Poly a = a0, b = b0;
  const int d =
      zp::fast::gcd_by_half_gcd(a.data(), b.data(), dA, dB, p, W.data(), x);
  a.resize((size_t)(d + 1));
  return {d, a};
}

Poly operand(Rng &g, int d, int64_t p, bool all_top) {
  return zptest::random_poly(g, d, p, all_top);
}

// f g h for random cofactors f, g of the given degrees and a common factor h:
// the gcd is h times gcd(f, g), which the comparison need not know.
struct Pair {
  Poly a, b;
};
// Products by polmul64s_scr (its own tests check it against the schoolbook):
// the long cases would take minutes with the reference's.
Poly product(const Poly &f, const Poly &h, int64_t p) {
  const int df = zptest::deg(f), dh = zptest::deg(h);
  Poly c((size_t)(df + dh + 1));
  std::vector<int64_t> W((size_t)polmul64s_itch(df, dh));
  polmul64s_scr(f.data(), h.data(), c.data(), df, dh, p, W.data());
  return c;
}
Pair planted(Rng &g, int df, int dg, const Poly &h, int64_t p, bool all_top) {
  Poly f = operand(g, df, p, all_top), k = operand(g, dg, p, all_top);
  return {product(f, h, p), product(k, h, p)};
}

// Standard output to /dev/null while alive: polgcd64s's failure lines on
// broken input would bury the test's report.
class QuietStdout {
 public:
  QuietStdout() {
    fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// The pair whose remainder sequence has the given quotient degrees (first
// quotient first) above a final remainder r: r_{i-1} = q_i r_i + r_{i+1},
// built from the bottom.  Degree drops equal the quotient degrees.
Pair from_quotients(Rng &g, const std::vector<int> &qdeg, const Poly &r,
                    int64_t p) {
  Poly lo, hi = r;  // lo = 0: the last remainder is r
  for (size_t i = qdeg.size(); i-- > 0;) {
    Poly q = operand(g, qdeg[i], p, false);
    Poly next = zptest::ref_addp(zptest::ref_mul(q, hi, p), lo, p);
    lo = hi;
    hi = next;
  }
  return {hi, lo};
}

// Checks the half-gcd on (a, b) directly: the pair it leaves must be the
// first consecutive remainders of Euclid's sequence (plain remainders, not
// monic) with deg c >= ceil(n / 2) > deg d, and with the matrix,
// a = m11 c + m12 d and b = m21 c + m22 d, det M = +-1 as said.
void check_half_gcd(const Poly &a, const Poly &b, int64_t p, int64_t base,
                    int64_t shared, const char *what, bool vector = true) {
  const int n = zptest::deg(a), m = (n + 1) / 2;
  Poly rc = a, rd = zptest::trimmed(b);
  while (zptest::deg(rd) >= m) {
    Poly r = zptest::ref_rem(rc, rd, p);
    rc = rd;
    rd = r;
  }
  zp::fast::GcdCtx c = zp::fast::gcd_ctx(p, base, shared);
  c.vector_steps = c.vector_steps && vector;  // else the scalar steps
  const int64_t w = zp::fast::matrix_entry_words(n);
  std::vector<int64_t> Mw((size_t)(4 * w), -5);
  zp::fast::GcdMatrix M = zp::fast::matrix_at(Mw.data(), w);
  Guarded S((size_t)zp::fast::half_gcd_itch(n, base), n % 2 == 0, -3);
  Poly x = a, y = b;
  y.resize(a.size(), -9);  // both arrays of n + 1 words
  int dc, dd = zptest::ref_degree(b);
  zp::fast::half_gcd(x.data(), y.data(), n, &dc, &dd, &M, S.data(), c);
  ASSERT_FALSE(c.failed) << what;
  ASSERT_EQ(dc, zptest::deg(rc)) << what << " n=" << n << " base=" << base;
  ASSERT_EQ(dd, zptest::deg(rd)) << what << " n=" << n << " base=" << base;
  ASSERT_EQ(Poly(x.begin(), x.begin() + dc + 1), rc) << what;
  ASSERT_EQ(Poly(y.begin(), y.begin() + dd + 1), rd) << what;
  Poly e[4];
  for (int i = 0; i < 4; i++) {
    ASSERT_LT(M.d[i], w) << what;
    e[i] = Poly(M.e[i], M.e[i] + M.d[i] + 1);
    ASSERT_EQ(zptest::ref_degree(e[i]), M.d[i]) << what;
  }
  EXPECT_TRUE(
      zptest::same_poly(zptest::ref_addp(zptest::ref_mul(e[0], rc, p),
                                         zptest::ref_mul(e[1], rd, p), p),
                        a))
      << what << " n=" << n << " base=" << base;
  EXPECT_TRUE(
      zptest::same_poly(zptest::ref_addp(zptest::ref_mul(e[2], rc, p),
                                         zptest::ref_mul(e[3], rd, p), p),
                        b))
      << what << " n=" << n << " base=" << base;
  const Poly det = zptest::ref_polsub(zptest::ref_mul(e[0], e[3], p),
                                      zptest::ref_mul(e[1], e[2], p), p);
  EXPECT_TRUE(zptest::same_poly(det, Poly{M.det > 0 ? 1 : p - 1})) << what;
}

}  // namespace

// Every degree pair up to 24 at several bases (2 and 3 recurse down to
// single coefficients), with the products' transforms shared from one word
// on (every zero entry and short factor meets that path) or never, and
// with the vector steps (where the processor has them) or the scalar ones,
// against Euclid's remainders.
TEST(HalfGcd, MatchesEuclidsRemaindersAtSmallSizes) {
  Rng g(0x4A1F);
  for (int64_t p : {(int64_t)2, (int64_t)3, (int64_t)101, P63}) {
    for (int64_t base : {2, 3, 5, 8}) {
      for (int n = 1; n <= 24; n++) {
        for (int db = -1; db < n; db++) {
          Poly a = operand(g, n, p, false);
          Poly b = db < 0 ? Poly{0} : operand(g, db, p, (n + db) % 11 == 0);
          if (db < 0) b.clear(), b.push_back(0);
          check_half_gcd(a, b, p, base, (n + db) % 2 ? 1 : kNever, "random",
                         n % 3 != 0);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Remainder sequences with chosen degree drops: every quotient linear, one
// long quotient at the start, the middle or the end, drops that straddle
// ceil(n / 2) and the recursion's split points, and sequences that reach a
// zero remainder (the gcd) inside the recursion.
TEST(HalfGcd, NonNormalSequences) {
  Rng g(0x70A1);
  const std::vector<std::vector<int>> shapes = {
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {5, 1, 1, 1, 1, 1, 1, 1},
      {1, 1, 1, 6, 1, 1, 1},
      {1, 1, 1, 1, 1, 1, 1, 7},
      {2, 3, 2, 3, 2, 3},
      {1, 9, 1},
      {12},
      {3, 1, 1, 4, 1, 2, 1, 1, 5},
      {1, 2, 4, 8, 1},
      {8, 4, 2, 1, 1},
      {1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 1, 5, 1},
  };
  for (int64_t p : {(int64_t)2, (int64_t)3, (int64_t)101, P50, P63}) {
    for (const auto &s : shapes) {
      for (int dr : {0, 1, 3}) {
        Poly r = operand(g, dr, p, false);
        Pair z = from_quotients(g, s, r, p);
        // The last quotient's remainder is zero: b divides exactly at the end.
        for (int64_t base : {2, 3, 4, 6}) {
          check_half_gcd(z.a, z.b, p, base, base % 2 ? 1 : kNever,
                         "planted quotients");
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// The vector linear step against its definition, out = g -+ (q1 x + q0) f,
// at every length to 40 past both ends of the eight-word blocks, with g
// shorter, as long and longer than f (its words past dg masked off), the
// remainder's form in place, and quotient words 0, 1 and p - 1.
TEST(HalfGcd, VectorStepsMatchTheirDefinition) {
  if (!zp::have_avx512ifma()) GTEST_SKIP() << "no AVX-512 IFMA here";
  Rng g(0x1F3A);
  for (int64_t p : {(int64_t)2, (int64_t)3, P32, P50}) {
    for (int df = -1; df <= 40; df++) {
      for (int dg : {-1, 0, df - 3, df, df + 1, df + 9}) {
        if (dg < -1) continue;
        const int64_t q1 = df % 3 == 0 ? p - 1 : g.residue(p),
                      q0 = df % 4 == 0 ? 0 : g.residue(p);
        Poly f = df < 0 ? Poly() : operand(g, df, p, df % 7 == 0);
        Poly h = dg < 0 ? Poly() : operand(g, dg, p, false);
        Poly lin = zptest::ref_poladd(zptest::ref_polmul(f, Poly{q0, q1}, p),
                                      Poly(), p);
        const int top = std::max(df + 1, dg);
        Poly add((size_t)top + 1), sub((size_t)top + 1);
        for (int i = 0; i <= top; i++) {
          const int64_t l = i < (int)lin.size() ? lin[(size_t)i] : 0;
          const int64_t x = i <= dg ? h[(size_t)i] : 0;
          add[(size_t)i] = zptest::ref_add(x, l, p);
          sub[(size_t)i] = zptest::ref_sub(x, l, p);
        }
        Poly out((size_t)top + 1, -1), in_place = h;
        in_place.resize((size_t)top + 1, -2);
        for (int i = dg + 1; i <= top; i++) in_place[(size_t)i] = 0;
        const int64_t *fp = f.empty() ? nullptr : f.data();
        zp::fast::ifma_linear_combination<false>(fp, df, (uint64_t)q1,
                                                 (uint64_t)q0, h.data(), dg,
                                                 out.data(), (uint64_t)p);
        ASSERT_EQ(out, add) << "p=" << p << " df=" << df << " dg=" << dg;
        zp::fast::ifma_linear_combination<true>(
            fp, df, (uint64_t)q1, (uint64_t)q0, in_place.data(), dg,
            in_place.data(), (uint64_t)p);
        ASSERT_EQ(in_place, sub) << "p=" << p << " df=" << df << " dg=" << dg;
      }
    }
  }
}

// The compiled base and sharing length at sizes where the recursion's
// products take the transform (its matrix products and applications both),
// with a planted factor so that a remainder vanishes in the last level.
TEST(HalfGcd, MatchesEuclidsRemaindersAtTransformSizes) {
  Rng g(0x7A5);
  const GcdCrossovers &x = zp::fast::gcd_crossovers(P63);
  for (int n : {700, 1501}) {
    for (int64_t p : {(int64_t)2, P63}) {
      Poly h = operand(g, n / 3, p, false);
      Pair z = planted(g, n - n / 3, n - 1 - n / 3, h, p, p == P63);
      check_half_gcd(z.a, z.b, p, x.base, x.shared, "planted factor");
      check_half_gcd(operand(g, n, p, false), operand(g, n - 1, p, false), p,
                     x.base, 8, "random");
      if (HasFatalFailure()) return;
    }
  }
}

// The gcd through the internal entry with the half-gcd from degree 2 on and
// tiny bases: every degree pair up to 26, common factors from degree 0 to
// the smaller input, against polgcd64s.
TEST(FastGcd, ForcedHalfGcdMatchesClassicalAtSmallSizes) {
  Rng g(0xC0FE);
  for (int64_t p : kPrimes) {
    for (int64_t base : {2, 3, 7}) {
      const GcdCrossovers x = {2, base, base == 3 ? kNever : 1};
      // Every pair at the largest modulus and base 2, a spread otherwise, and
      // every common degree at the smaller sizes (valgrind's time).
      for (int dA = 0; dA <= 26; dA += (p == P63 ? 1 : 3)) {
        for (int dB = 0; dB <= 26; dB += (p != P63 ? 4 : base == 2 ? 1 : 3)) {
          const int small = std::min(dA, dB);
          for (int dh = 0; dh <= small; dh += (small <= 12 || dh < 8 ? 1 : 5)) {
            Poly h = operand(g, dh, p, false);
            Pair z = planted(g, dA - dh, dB - dh, h, p, (dA + dh) % 9 == 0);
            Outcome want = classical(z.a, z.b, p);
            Outcome got = forced(z.a, z.b, p, x, (dA + dB) % 2 == 0);
            ASSERT_EQ(got, want)
                << "p=" << p << " base=" << base << " dA=" << dA << " dB=" << dB
                << " dh=" << dh << " seed=" << g.seed();
            ASSERT_EQ(zptest::ref_rem(got.words, h, p), Poly()) << dh;
          }
        }
      }
    }
  }
}

// Pairs built from chosen quotient sequences, so the gcd is known: the last
// remainder made monic.
TEST(FastGcd, ForcedHalfGcdOnNonNormalSequences) {
  Rng g(0x5E9);
  const std::vector<std::vector<int>> shapes = {
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {1, 3, 1, 1, 2, 1, 7, 1, 1, 1, 4, 1, 1, 2},
      {20, 1, 1, 1, 1, 1},
      {1, 1, 1, 1, 1, 15},
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
  };
  for (int64_t p : kPrimes) {
    for (const auto &s : shapes) {
      for (int dr : {0, 2, 9}) {
        Poly r = operand(g, dr, p, false);
        Pair z = from_quotients(g, s, r, p);
        Outcome want = classical(z.a, z.b, p);
        ASSERT_EQ(want.words, zptest::ref_monic(r, p));
        for (int64_t base : {2, 4}) {
          ASSERT_EQ(forced(z.a, z.b, p, {2, base, 1}, base == 2), want)
              << "p=" << p << " base=" << base << " dr=" << dr;
          ASSERT_EQ(forced(z.b, z.a, p, {2, base, kNever}, base == 4), want)
              << "swapped p=" << p << " base=" << base << " dr=" << dr;
        }
      }
    }
  }
}

// The exported routine on both sides of its crossover (the process kernel's,
// for each modulus: with IFMA, p < 2^50 takes the vector steps and their own
// values) and at the half-gcd's base-case edges: the smaller degree just
// below and at the crossover, and sizes whose recursion meets the base at
// its edge.
TEST(FastGcd, BothSidesOfTheCrossover) {
  Rng g(0xB07);
  for (int64_t p : {P63, P50}) {
    const GcdCrossovers &x = zp::fast::gcd_crossovers(p);
    const int X = (int)x.half_gcd, B = (int)x.base;
    const struct {
      int dA, dB, dh;
    } rows[] = {{X - 1, X - 1, 0},
                {X, X - 1, 0},
                {X, X, 3},
                {X + 1, X, 0},
                {X + 40, X, X / 2},
                {B - 1, B - 2, 0},
                {B, B - 1, 2},
                {2 * B - 1, 2 * B - 2, 1},
                {2 * B, 2 * B - 1, 0},
                {4 * B + 1, 4 * B, 5},
                {2 * X, X + 1, 0},
                {3 * X, 3 * X - 1, X}};
    for (auto z : rows) {
      Poly h = operand(g, z.dh, p, false);
      Pair s = planted(g, z.dA - z.dh, z.dB - z.dh, h, p, false);
      Outcome want = classical(s.a, s.b, p);
      ASSERT_EQ(fast(s.a, s.b, p, z.dA % 2 == 0), want)
          << "p=" << p << " dA=" << z.dA << " dB=" << z.dB
          << " seed=" << g.seed();
    }
  }
}

// Common factors of every degree from 0 to the smaller input just above the
// crossover (a subset of degrees at larger sizes), at every modulus of the
// list and with all-(p - 1) cofactors; each gcd is also a multiple of the
// planted factor.
TEST(FastGcd, PlantedCommonFactors) {
  Rng g(0x91A);
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  for (int64_t p : kPrimes) {
    const int dA = X + 7, dB = X + 3;
    // Every degree near both ends and a spread between at the smallest and
    // largest moduli, a few at the others (valgrind's time).
    std::vector<int> degrees;
    const bool wide = p == P63 || p == 2;
    for (int dh = 0; dh <= dB; dh++) {
      const bool end = dh <= (wide ? 12 : 2) || dh >= dB - (wide ? 12 : 2);
      if (end || dh % (wide ? dB / 24 : dB / 3) == 0) degrees.push_back(dh);
    }
    for (int dh : degrees) {
      Poly h = operand(g, dh, p, false);
      Pair z = planted(g, dA - dh, dB - dh, h, p, dh % 5 == 1);
      Outcome want = classical(z.a, z.b, p);
      Outcome got = fast(z.a, z.b, p, dh % 2 == 0);
      ASSERT_EQ(got, want) << "p=" << p << " dh=" << dh << " seed=" << g.seed();
      ASSERT_EQ(zptest::ref_rem(got.words, h, p), Poly()) << dh;
    }
  }
  // Larger: degree 4X with common factors of a few degrees.
  for (int dh : {0, 1, X / 2, 2 * X, 4 * X - 2}) {
    Poly h = operand(g, dh, P63, false);
    Pair z = planted(g, 4 * X - dh, 4 * X - 1 - dh, h, P63, false);
    ASSERT_EQ(fast(z.a, z.b, P63, dh % 2 == 1), classical(z.a, z.b, P63))
        << "dh=" << dh;
  }
}

// dA much larger than dB, dA < dB (polgcd64s divides the larger first), and
// dA = dB (A is the first dividend).
TEST(FastGcd, UnbalancedAndSwappedShapes) {
  Rng g(0x3B);
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  const struct {
    int dA, dB, dh;
  } rows[] = {{20 * X, X, 2},        {X, 20 * X, 2},    {X + 1, 3 * X, X / 3},
              {2 * X, 2 * X, X / 2}, {2 * X, 2 * X, 0}, {6 * X, X + 1, X}};
  for (auto z : rows) {
    for (int64_t p : {(int64_t)3, P50, P63}) {
      Poly h = operand(g, z.dh, p, false);
      Pair s = planted(g, z.dA - z.dh, z.dB - z.dh, h, p, p == P50);
      ASSERT_EQ(fast(s.a, s.b, p, z.dh % 2 == 0), classical(s.a, s.b, p))
          << "p=" << p << " dA=" << z.dA << " dB=" << z.dB;
    }
  }
}

// Remainder sequences that are far from normal at the exported routine's
// sizes: long quotients at the start, in the middle and at the end, a pair
// of which one divides the other, and p = 2, where random pairs drop by more
// than one degree about half the time.
TEST(FastGcd, NonNormalSequencesAboveTheCrossover) {
  Rng g(0xD80);
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  std::vector<std::vector<int>> shapes(4);
  for (int i = 0; i < X + 40; i++) shapes[0].push_back(i % 17 == 3 ? 9 : 1);
  shapes[1] = shapes[0];
  shapes[1].insert(shapes[1].begin(), X / 3);
  shapes[2] = shapes[0];
  shapes[2].insert(shapes[2].begin() + shapes[2].size() / 2, X / 4);
  shapes[3] = {X / 2, X / 2 + 3};
  for (int64_t p : {(int64_t)2, (int64_t)5, P63}) {
    for (const auto &s : shapes) {
      Poly r = operand(g, 4, p, false);
      Pair z = from_quotients(g, s, r, p);
      Outcome want = classical(z.a, z.b, p);
      ASSERT_EQ(want.words, zptest::ref_monic(r, p));
      ASSERT_EQ(fast(z.a, z.b, p, true), want) << "p=" << p;
    }
    // b divides a.
    Poly b = operand(g, X + 10, p, false);
    Poly a = zptest::ref_mul(b, operand(g, X / 2, p, false), p);
    ASSERT_EQ(fast(a, b, p, false), classical(a, b, p)) << "p=" << p;
  }
  for (int n : {X, 2 * X + 1, 5 * X}) {
    Poly a = operand(g, n, 2, false), b = operand(g, n - 1, 2, false);
    ASSERT_EQ(fast(a, b, 2, n % 2 == 0), classical(a, b, 2)) << "n=" << n;
  }
}

// Repeated roots and the root 0: x^i (x - 1)^j (x - c)^k against
// x^i' (x - 1)^j' (x + 1)^k', gcd x^min (x - 1)^min (at p = 3, where
// x + 1 = x - 2 = x - c, the last factor is 1 + x + ... + x^k' instead).
TEST(FastGcd, RepeatedAndZeroRoots) {
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  const struct {
    int64_t p;
    int i, j, k, i2, j2, k2;
  } rows[] = {{P63, X / 2, X / 3, X, X / 4, X, X / 2},
              {101, X, 0, X + 5, 0, X / 2, X},
              {P50, 0, X + 2, 3, X, X, X / 3},
              {3, X / 3, X / 3, X, X / 2, X / 4, X}};
  for (auto r : rows) {
    std::vector<int64_t> va, vb;
    va.insert(va.end(), (size_t)r.i, 0);
    va.insert(va.end(), (size_t)r.j, 1);
    va.insert(va.end(), (size_t)r.k, r.p == 3 ? 2 : 7);
    vb.insert(vb.end(), (size_t)r.i2, 0);
    vb.insert(vb.end(), (size_t)r.j2, 1);
    vb.insert(vb.end(), (size_t)r.k2, r.p - 1);
    if (r.p == 3) vb.resize(vb.size() - (size_t)r.k2);  // -1 = 2 at p = 3
    Poly a = zptest::ref_from_roots(va, r.p),
         b = zptest::ref_from_roots(vb, r.p);
    if (r.p == 3) b = zptest::ref_mul(b, Poly(Poly::size_type(r.k2 + 1), 1), 3);
    Outcome want = classical(a, b, r.p);
    ASSERT_EQ(fast(a, b, r.p, r.i % 2 == 0), want) << "p=" << r.p;
  }
}

// All-(p - 1) operands (the largest Chinese remainders in every product) and
// the moduli at the crossover's size and twice it.
TEST(FastGcd, ModuliAndLargestCoefficients) {
  Rng g(0xA11);
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  for (int64_t p : kPrimes) {
    for (int n : {X, 2 * X + 3}) {
      for (bool all_top : {false, true}) {
        if (n > X && p != 2 && p != P50 && p != P63) continue;
        // x^n - 1 style operands: all p - 1 but a planted factor keeps the
        // gcd non-trivial.
        Poly h = operand(g, n / 5, p, false);
        Pair z = planted(g, n - n / 5, n - 1 - n / 5, h, p, all_top);
        Outcome want = classical(z.a, z.b, p);
        ASSERT_EQ(fast(z.a, z.b, p, all_top), want)
            << "p=" << p << " n=" << n << " all p-1=" << all_top;
      }
    }
  }
}

// Broken input.  A zero leading coefficient and p < 2 go to polgcd64s as
// they stand, as does a leading coefficient without inverse (here B's, 3
// modulo 15); other composite moduli give a defined result inside the
// stated sizes (the guard pages), which need not be polgcd64s's.
TEST(FastGcd, BrokenInputIsDefined) {
  Rng g(0xBAD);
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  const int dA = 2 * X + 5, dB = 2 * X;
  QuietStdout quiet;
  {
    Poly a = operand(g, dA, P63, false), b = operand(g, dB, P63, false);
    b[(size_t)dB] = 0;
    EXPECT_EQ(fast(a, b, P63, true), classical(a, b, P63));
    a[(size_t)dA] = 0;
    b[(size_t)dB] = 1;
    EXPECT_EQ(fast(a, b, P63, false), classical(a, b, P63));
  }
  {
    Poly a = operand(g, dA, 15, false), b = operand(g, dB, 15, false);
    b[(size_t)dB] = 3;
    EXPECT_EQ(fast(a, b, 15, true), classical(a, b, 15));
  }
  for (int64_t p : {(int64_t)4, (int64_t)15, INT64_C(1) << 62, (int64_t)6}) {
    for (int k = 0; k < 3; k++) {
      Poly a = operand(g, dA, p, false), b = operand(g, dB, p, false);
      a[(size_t)dA] = 1;
      b[(size_t)dB] = 1;
      Outcome got = fast(a, b, p, k % 2 == 0);
      EXPECT_GE(got.deg, -1);
      EXPECT_LE(got.deg, dA);
    }
  }
}

// The message goes to standard output; the child sends it to standard
// error, where the death test reads it.
TEST(FastGcdDeathTest, ZeroInputExitsAsTheClassicalRoutine) {
  Poly a = {1, 2, 3}, b = {0};
  int64_t w = 0;
  EXPECT_EXIT((zptest::stdout_to_stderr(),
               polgcd64s_scr(a.data(), b.data(), 2, -1, 7, &w)),
              testing::ExitedWithCode(1), "division by zero");
  EXPECT_EXIT((zptest::stdout_to_stderr(),
               polgcd64s_scr(b.data(), a.data(), -1, 2, 7, &w)),
              testing::ExitedWithCode(1), "division by zero");
}

TEST(FastGcd, ItchIsMonotoneAndSmall) {
  const int X = (int)zp::fast::gcd_crossovers(P63).half_gcd;
  for (int dA = -1; dA < 20000; dA += dA < 2 * X ? 1 : 197) {
    for (int dB : {-1, 0, 1, X - 1, X, X + 1, 3000, 19000}) {
      const int64_t s = polgcd64s_itch(dA, dB);
      ASSERT_GE(s, 1);
      ASSERT_EQ(s, polgcd64s_itch(dB, dA));
      ASSERT_GE(polgcd64s_itch(dA + 1, dB), s) << dA << " " << dB;
      ASSERT_GE(polgcd64s_itch(dA, dB + 1), s) << dA << " " << dB;
    }
  }
  EXPECT_EQ(polgcd64s_itch(-1, -1), 1);
  // Below every crossover the process may use, one word.
  const GcdCrossovers *sets[2];
  int least = X;
  for (int i = 0, n = zp::fast::gcd_crossover_sets(sets); i < n; i++)
    least = std::min(least, (int)sets[i]->half_gcd);
  EXPECT_EQ(polgcd64s_itch(least - 1, 100000), 1);
  EXPECT_GT(polgcd64s_itch(least, least), 1);
  // The half-gcd's own bound, with tiny bases too, at every degree.
  for (int64_t base : {(int64_t)2, (int64_t)3, (int64_t)7,
                       (int64_t)zp::fast::gcd_crossovers(P63).base})
    for (int n = 0; n < 3000; n++)
      ASSERT_LE(zp::fast::half_gcd_itch(n, base),
                zp::fast::half_gcd_itch(n + 1, base))
          << n << " " << base;
  // Words per input coefficient, balanced at n = 10^5.
  const int n = 100000;
  EXPECT_LE(polgcd64s_itch(n, n - 1), 12 * (2 * (int64_t)n + 1));
}

#ifdef ZP_HAVE_FLINT
// One long gcd against FLINT, degree 10^5 with a common factor of degree
// 3 10^4 (every tier of the products, the recursion at full depth).  Release
// builds only, and not under valgrind: a second or two natively, minutes
// there and under the sanitizers.
#if defined(NDEBUG) && !defined(ZPOLY64_ASSERT)
TEST(FastGcd, LongGcdMatchesFlint) {
  if (ZP_UNDER_VALGRIND())
    GTEST_SKIP() << "degree 10^5 under valgrind takes minutes";
  Rng g(0xF6C);
  const int n = 100000, dh = 30000;
  const int64_t p = P63;
  Poly h = operand(g, dh, p, false);
  for (int i = 0; i < dh; i += 97) h[(size_t)i] = p - 1;
  Pair z = planted(g, n - dh, n - 1 - dh, h, p, false);
  const int dA = zptest::deg(z.a), dB = zptest::deg(z.b);
  nmod_t mod;
  nmod_init(&mod, (mp_limb_t)p);
  Poly want((size_t)dB + 1);
  const slong len = _nmod_poly_gcd((mp_ptr)want.data(), (mp_srcptr)z.a.data(),
                                   dA + 1, (mp_srcptr)z.b.data(), dB + 1, mod);
  want.resize((size_t)len);
  want = zptest::ref_monic(want, p);
  std::vector<int64_t> W((size_t)polgcd64s_itch(dA, dB));
  const int d = polgcd64s_scr(z.a.data(), z.b.data(), dA, dB, p, W.data());
  ASSERT_EQ(d + 1, (int)want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), z.a.begin()));
  EXPECT_GE(d, dh);
}
#endif
#endif
