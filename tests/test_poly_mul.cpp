// Multiplication and squaring against a plain O(n^2) reference, with the
// aliasing the routines allow and arrays of exactly the stated sizes.
#include <gtest/gtest.h>

#include <vector>

#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using zptest::Guarded;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

// Keeps words 0 to d. With d = -1 the range is empty, which matches the zero polynomial's
// representation.
Poly head(const Poly &c, int d) { return Poly(c.begin(), c.begin() + (d + 1)); }

}  // namespace

TEST(PolyMul, Cases) {
  const int64_t P = P63, M = P63 - 1;
  // Since P-1 is -1 mod P, every product in the "all P-1" rows is 1, and each coefficient just
  // counts the pairs that meet there: 1, 2, 2, 1 for degrees 2 and 1.
  struct Row {
    const char *name;
    Poly a, b;
    int64_t p;
    // All dA + dB + 1 words, untrimmed, so that zeros written at the top are checked as well.
    Poly c;
    // The returned degree, which can be below that of c: mod 4 the product 2*2 is 0, one word is
    // written and the degree is -1.
    int d;
  } rows[] = {
      {"constants", {5}, {4}, 7, {6}, 0},
      {"all P-1, degrees 2 by 1", {M, M, M}, {M, M}, P, {1, 2, 2, 1}, 3},
      {"all P-1, degrees 1 by 2", {M, M}, {M, M, M}, P, {1, 2, 2, 1}, 3},
      {"zero top operand keeps its zero, trimmed", {1, 0}, {1}, 7, {1, 0}, 0},
      {"p = 2", {1, 1}, {1, 1}, 2, {1, 0, 1}, 2},
      {"products all cancel (zero divisors mod 4)", {2}, {2}, 4, {0}, -1},
  };
  for (const Row &r : rows) {
    // One word more than the product needs; its -9 is no residue, so any write there shows.
    Poly c(r.c.size() + 1, -9);
    int d = polmul64s(r.a.data(), r.b.data(), c.data(), zptest::deg(r.a),
                      zptest::deg(r.b), r.p);
    EXPECT_EQ(d, r.d) << r.name;
    // The length comes from the expected array and not from d, so words above the returned degree
    // are compared too.
    EXPECT_EQ(head(c, zptest::deg(r.c)), r.c) << r.name;
    EXPECT_EQ(c.back(), -9) << r.name << ": wrote past dA + dB";
  }
}

TEST(PolyMul, ZeroOperandLeavesResultUntouched) {
  // The filler -9 must survive all three calls: with a zero operand the answer is carried by the
  // return value -1 alone, and a caller cannot expect C to be cleared.
  Poly a = {1, 2}, c(4, -9);
  EXPECT_EQ(polmul64s(a.data(), a.data(), c.data(), -1, 1, 7), -1);
  EXPECT_EQ(polmul64s(a.data(), a.data(), c.data(), 1, -1, 7), -1);
  EXPECT_EQ(polsqr64s(a.data(), c.data(), -1, 7), -1);
  EXPECT_EQ(c, Poly(4, -9));
}

TEST(PolySqr, Cases) {
  const int64_t M = P63 - 1;
  struct Row {
    const char *name;
    Poly a;
    int64_t p;
    // No separate degree is needed here: the moduli are prime, so the square of a nonzero top word
    // is nonzero and the degree is exactly 2dA.
    Poly b;
  } rows[] = {
      {"constant", {3}, 7, {2}},
      {"all P-1, degree 3", {M, M, M, M}, P63, {1, 2, 3, 4, 3, 2, 1}},
      {"p = 2: cross terms vanish", {1, 1, 1}, 2, {1, 0, 1, 0, 1}},
      {"p = 3", {2, 2}, 3, {1, 2, 1}},
  };
  for (const Row &r : rows) {
    Poly b(r.b.size() + 1, -9);
    EXPECT_EQ(polsqr64s(r.a.data(), b.data(), zptest::deg(r.a), r.p),
              zptest::deg(r.b))
        << r.name;
    EXPECT_EQ(head(b, zptest::deg(r.b)), r.b) << r.name;
    EXPECT_EQ(b.back(), -9) << r.name << ": wrote past 2dA";
  }
}

TEST(PolySqr, MatchesMulForEveryDegreeUpTo20) {
  Rng rng(0x5eed11);
  for (int d = 0; d <= 20; d++) {
    Poly a = zptest::random_poly(rng, d, P63);
    // The square of a polynomial of degree d has 2d + 1 coefficients, so both arrays are compared
    // whole.
    Poly s((size_t)(2 * d + 1)), m((size_t)(2 * d + 1));
    int ds = polsqr64s(a.data(), s.data(), d, P63);
    int dm = polmul64s(a.data(), a.data(), m.data(), d, d, P63);
    ASSERT_EQ(ds, dm) << d;
    ASSERT_EQ(s, m) << d;
  }
}

TEST(PolyMul, RandomAgainstReference) {
  Rng rng(0x5eed12);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 150; t++) {
      // Short operands, then long ones that take the vector paths with
      // every remainder of the degrees modulo the group and block sizes.
      const uint64_t bound = t < 100 ? 24 : t < 120 ? 90 : 300;
      int dA = (int)rng.below(bound);
      int dB = (int)rng.below(bound);
      // Every fifth trial uses coefficients of p - 1 throughout, which makes the accumulated sums
      // as large as they can get.
      bool all_max = t % 5 == 0;
      Poly a = zptest::random_poly(rng, dA, p, all_max);
      Poly b = zptest::random_poly(rng, dB, p, all_max);
      Poly want = zptest::ref_mul(a, b, p);
      Poly c((size_t)(dA + dB + 1));
      int d = polmul64s(a.data(), b.data(), c.data(), dA, dB, p);
      ASSERT_EQ(d, zptest::deg(want)) << "p=" << p << " seed=" << rng.seed();
      // The trimmed head is compared with the reference, so a wrong degree and a wrong word are
      // reported by separate assertions.
      ASSERT_EQ(head(c, d), want) << "p=" << p << " dA=" << dA << " dB=" << dB;
      Poly s((size_t)(2 * dA + 1));
      int ds = polsqr64s(a.data(), s.data(), dA, p);
      Poly want2 = zptest::ref_mul(a, a, p);
      ASSERT_EQ(ds, zptest::deg(want2)) << "p=" << p;
      ASSERT_EQ(head(s, ds), want2) << "p=" << p << " dA=" << dA;
    }
}

// Every allowed overlap gives the non-aliased result.
TEST(PolyMul, Aliasing) {
  // Says which array receives the product; combined with square_via_mul it yields the four
  // overlaps in the table.
  enum Where { kSeparate, kIntoA, kIntoB };
  struct Row {
    const char *name;
    bool square_via_mul;  // B is the array A
    Where out;
  } rows[] = {{"C = A", false, kIntoA},
              {"C = B", false, kIntoB},
              {"C = A = B", true, kIntoA},
              {"A = B, C separate", true, kSeparate}};
  Rng rng(0x5eed13);
  for (int64_t p : {int64_t(101), P63})
    for (int t = 0; t < 20; t++) {
      const uint64_t bound = t < 12 ? 15 : 140;  // long ones: vector paths
      int dA = (int)rng.below(bound), dB = (int)rng.below(bound);
      Poly a = zptest::random_poly(rng, dA, p, t % 4 == 0);
      Poly b = zptest::random_poly(rng, dB, p, t % 4 == 0);
      for (const Row &r : rows) {
        const Poly &y = r.square_via_mul ? a : b;
        int dY = zptest::deg(y);
        size_t n = (size_t)(dA + dY + 1);
        Poly ref(n);
        // The expected words come from the same routine writing to a separate array; its
        // correctness is the business of RandomAgainstReference.
        int d0 = polmul64s(a.data(), y.data(), ref.data(), dA, dY, p);
        Poly A = a, B = y, C(n);
        // An operand that doubles as the output must have room for the whole product, dA + dY + 1
        // words. Its stated degree stays dA, so the added words are not part of the operand.
        A.resize(n);
        B.resize(n);
        // The pointers are taken only after the resizes, since growing a vector may move its
        // storage.
        const int64_t *pb = r.square_via_mul ? A.data() : B.data();
        int64_t *pc = r.out == kIntoA   ? A.data()
                      : r.out == kIntoB ? B.data()
                                        : C.data();
        int d = polmul64s(A.data(), pb, pc, dA, dY, p);
        ASSERT_EQ(d, d0) << r.name;
        // Read through pc, because the product may lie in A, B or C depending on the row.
        ASSERT_EQ(Poly(pc, pc + n), ref) << r.name << " dA=" << dA;
      }
      // The square over its own operand.
      size_t n = (size_t)(2 * dA + 1);
      Poly ref(n), A = a;
      int d0 = polsqr64s(a.data(), ref.data(), dA, p);
      // Squaring in place has the same need for room: the operand has dA + 1 words and the result
      // 2dA + 1.
      A.resize(n);
      ASSERT_EQ(polsqr64s(A.data(), A.data(), dA, p), d0) << "B = A";
      ASSERT_EQ(A, ref) << "B = A, dA=" << dA;
    }
}

TEST(PolyMul, StaysInsideExactSizes) {
  const int64_t p = P63;
  for (bool before : {false, true})
    for (int dA : {0, 1, 6, 61, 130})
      for (int dB : {0, 3, 40}) {
        // With all coefficients p - 1, that is -1, the constant term of every product is 1 and so
        // is the top one. The expected degree is therefore exactly dA + dB, and word 0 gives a
        // quick check of the value.
        Guarded a((size_t)dA + 1, before, p - 1),
            b((size_t)dB + 1, before, p - 1);
        // The outputs have exactly the size of the product, with the guard page after or before
        // them, so a block store that runs over either end faults.
        Guarded c((size_t)(dA + dB) + 1, before),
            s((size_t)(2 * dA) + 1, before);
        EXPECT_EQ(polmul64s(a.data(), b.data(), c.data(), dA, dB, p), dA + dB);
        EXPECT_EQ(c[0], 1);
        EXPECT_EQ(polsqr64s(a.data(), s.data(), dA, p), 2 * dA);
        EXPECT_EQ(s[0], 1);
        // In place, in an array of exactly dA + dB + 1 words.
        Guarded x((size_t)(dA + dB) + 1, before, p - 1);
        EXPECT_EQ(polmul64s(x.data(), b.data(), x.data(), dA, dB, p), dA + dB);
        EXPECT_EQ(x[0], 1);
        // The same for the square in place: all 2dA + 1 words start as p - 1, though only the
        // first dA + 1 belong to the operand.
        Guarded y((size_t)(2 * dA) + 1, before, p - 1);
        EXPECT_EQ(polsqr64s(y.data(), y.data(), dA, p), 2 * dA);
        EXPECT_EQ(y[0], 1);
      }
}

#ifdef ZP_HAVE_FLINT
// A second, independent oracle at sizes where FLINT leaves the schoolbook
// product (Kronecker substitution).
TEST(PolyMul, AgreesWithFlintAtLargeDegree) {
  Rng rng(0x5eed14);
  for (int64_t p : {zptest::P50, P63}) {
    // The longer operand is A, the order _nmod_poly_mul requires of its arguments; swapping the
    // sizes would break the calls to FLINT.
    int dA = 700, dB = 513;
    Poly a = zptest::random_poly(rng, dA, p),
         b = zptest::random_poly(rng, dB, p);
    Poly c((size_t)(dA + dB + 1)), f((size_t)(dA + dB + 1));
    nmod_t mod;
    nmod_init(&mod, (mp_limb_t)p);
    _nmod_poly_mul((mp_ptr)f.data(), (mp_srcptr)a.data(), dA + 1,
                   (mp_srcptr)b.data(), dB + 1, mod);
    // p is prime and both top coefficients are nonzero, so the degree cannot drop and the arrays
    // can be compared over their full length of 1214 words.
    ASSERT_EQ(polmul64s(a.data(), b.data(), c.data(), dA, dB, p), dA + dB);
    ASSERT_EQ(c, f) << p;
    Poly s((size_t)(2 * dA + 1)), g((size_t)(2 * dA + 1));
    ASSERT_EQ(polsqr64s(a.data(), s.data(), dA, p), 2 * dA);
    _nmod_poly_mul((mp_ptr)g.data(), (mp_srcptr)a.data(), dA + 1,
                   (mp_srcptr)a.data(), dA + 1, mod);
    ASSERT_EQ(s, g) << p;
  }
}
#endif
