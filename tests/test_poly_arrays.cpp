// Coefficient arrays (fill, copy, print), evaluation, addition and
// subtraction.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

using zptest::Guarded;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::ref_eval;
using zptest::Rng;

namespace {

// Serves both printing routines, as they share a signature; n is a word count for vecprint64s but
// a degree for polprint64s. The flush has to come before the capture ends, or buffered text would
// be missing from the result.
std::string capture(void (*print)(const int64_t *, int), const Poly &a, int n) {
  testing::internal::CaptureStdout();
  print(a.data(), n);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// ---- fill and copy ---------------------------------------------------

TEST(PolyArrays, FillWritesExactlyNWords) {
  // For n = 0 and n = -3 the test i < n fails at every index, so all eight words must still be -1.
  for (int n : {0, -3, 1, 5}) {
    std::vector<int64_t> a(8, -1);
    vecfill64s(7, a.data(), n);
    for (int i = 0; i < 8; i++)
      EXPECT_EQ(a[i], i < n ? 7 : -1) << n << " " << i;
  }
}

TEST(PolyArrays, CopyCasesAndOverlapTowardLowerIndices) {
  std::vector<int64_t> a = {1, 2, 3, 4, 5}, b(5, -1);
  polcopy64s(a.data(), -1, b.data());
  EXPECT_EQ(b, std::vector<int64_t>(5, -1)) << "degree -1 writes nothing";
  polcopy64s(a.data(), 0, b.data());
  EXPECT_EQ(b, (std::vector<int64_t>{1, -1, -1, -1, -1})) << "degree 0";
  polcopy64s(a.data(), 4, a.data());
  EXPECT_EQ(a, (std::vector<int64_t>{1, 2, 3, 4, 5})) << "onto itself";
  // Source and target overlap: words 2 to 4 land on 0 to 2, while words 3 and 4 keep their old 4
  // and 5.
  polcopy64s(a.data() + 2, 2, a.data());
  EXPECT_EQ(a, (std::vector<int64_t>{3, 4, 5, 4, 5})) << "shift down by 2";
  // Starts from the {3, 4, 5, 4, 5} left by the previous call, so the order of these calls
  // matters. Copying from the top index down would overwrite sources before they are read and
  // leave 5 in every word.
  polcopy64s(a.data() + 1, 3, a.data());
  EXPECT_EQ(a, (std::vector<int64_t>{4, 5, 4, 5, 5})) << "shift down by 1";
}

TEST(PolyArrays, FillAndCopyStayInsideExactSizes) {
  for (bool before : {false, true}) {
    // The third argument is the initial fill, so the 9 read from b later can only have come
    // through vecfill64s and polcopy64s.
    Guarded a(5, before, 3), b(5, before);
    vecfill64s(9, a.data(), 5);
    polcopy64s(a.data(), 4, b.data());
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[4], 9);
  }
}

// ---- printing --------------------------------------------------------

TEST(PolyArrays, PrintedLines) {
  struct Row {
    const char *name;
    bool vec;
    Poly a;
    // A count when vec is true, a degree otherwise: three coefficients go with n = 3 in the first
    // row but with n = 2 in the polynomial rows.
    int n;
    const char *line;
  } rows[] = {
      {"vector of three", true, {1, -2, 3}, 3, "[1, -2, 3];\n"},
      {"vector of one", true, {5}, 1, "[5];\n"},
      {"empty vector", true, {}, 0, "[];\n"},
      {"negative count", true, {}, -2, "[];\n"},
      {"full 64-bit values",
       true,
       {INT64_MIN, INT64_MAX},
       2,
       "[-9223372036854775808, 9223372036854775807];\n"},
      {"zero middle term skipped", false, {3, 0, 1}, 2, "1*x^2+3;\n"},
      {"exponent 1 explicit, zero constant kept",
       false,
       {0, 5},
       1,
       "5*x^1+0;\n"},
      {"only top and zero constant", false, {0, 0, 4}, 2, "4*x^2+0;\n"},
      {"constant", false, {7}, 0, "7;\n"},
      {"zero constant", false, {0}, 0, "0;\n"},
      {"zero polynomial", false, {}, -1, "0;\n"},
      {"every term, coefficient 1", false, {1, 1, 1}, 2, "1*x^2+1*x^1+1;\n"},
      {"signed, unreduced", false, {-1, -5}, 1, "-5*x^1+-1;\n"},
  };
  for (const Row &r : rows) {
    std::string out = capture(r.vec ? vecprint64s : polprint64s, r.a, r.n);
    EXPECT_EQ(out, r.line) << r.name;
  }
}

TEST(PolyArrays, PrintReadsOnlyStatedWords) {
  for (bool before : {false, true}) {
    Guarded a(3, before, 2);
    testing::internal::CaptureStdout();
    vecprint64s(a.data(), 3);
    // Degree 2 covers the same three words as count 3 in the call before, so both routines read
    // right up to the guard page.
    polprint64s(a.data(), 2);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[2, 2, 2];\n2*x^2+2*x^1+2;\n");
  }
}

// ---- evaluation ------------------------------------------------------

TEST(PolyEval, Cases) {
  const int64_t P = P63;
  struct Row {
    const char *name;
    Poly a;
    // The point x may be p or larger. For 2^63 - 1, which is 89 modulo 101, x^2 is 43 and x^2 + 3
    // gives the 46 in the table.
    int64_t x, p, value;
  } rows[] = {
      {"zero polynomial", {}, 12345, 101, 0},
      {"constant as stored", {77}, 5, 101, 77},
      {"x = 0 gives A[0]", {9, 8, 7}, 0, 101, 9},
      {"x + 1 at p - 1", {1, 1}, P - 1, P, 0},
      {"x^2 at P - 1", {0, 0, 1}, P - 1, P, 1},
      {"unreduced point x + p", {3, 0, 1}, 2 + 101, 101, 7},
      {"point 2^63 - 1, far above p", {3, 0, 1}, INT64_MAX, 101, 46},
      {"p = 2", {1, 1, 1}, 1, 2, 1},
      {"all p - 1 at p - 1", {P - 1, P - 1, P - 1}, P - 1, P, P - 1},
  };
  for (const Row &r : rows)
    EXPECT_EQ(poleval64s(r.a.data(), zptest::deg(r.a), r.x, r.p), r.value)
        << r.name;
}

TEST(PolyEval, RandomAgainstReference) {
  Rng rng(0x5eed01);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 60; t++) {
      int d = (int)rng.below(40) - 1;
      Poly a = zptest::random_poly(rng, d, p, t % 5 == 0);
      // Every third trial uses a point that need not be below p. The shift clears the top bit, so
      // the cast cannot make it negative.
      int64_t x = t % 3 == 0 ? (int64_t)(rng.next() >> 1) : rng.residue(p);
      ASSERT_EQ(poleval64s(a.data(), d, x, p), ref_eval(a, x, p))
          << "p=" << p << " d=" << d << " x=" << x << " seed=" << rng.seed();
    }
}

TEST(PolyEval, MultiEvalPlainAndInPlace) {
  Rng rng(0x5eed02);
  const int64_t p = P50;
  Poly a = zptest::random_poly(rng, 17, p);
  std::vector<int64_t> x(9), y(9, -1);
  for (auto &v : x) v = (int64_t)(rng.next() >> 1);
  polmultieval64s(a.data(), 17, x.data(), y.data(), 9, p);
  for (int i = 0; i < 9; i++) EXPECT_EQ(y[i], ref_eval(a, x[i], p)) << i;
  // The in-place call works on a copy, because x is needed again below. Each value overwrites its
  // own point, so a point must be read before its slot is written and later points must stay
  // intact.
  std::vector<int64_t> z = x;
  polmultieval64s(a.data(), 17, z.data(), z.data(), 9, p);
  EXPECT_EQ(z, y) << "Y = X";
  std::vector<int64_t> w(3, -1);
  polmultieval64s(a.data(), 17, x.data(), w.data(), 0, p);
  EXPECT_EQ(w, std::vector<int64_t>(3, -1)) << "n = 0 writes nothing";
}

TEST(PolyEval, ReadsOnlyStatedWords) {
  for (bool before : {false, true}) {
    Guarded a(6, before, 1), x(4, before, 2), y(4, before);
    // Six coefficients of 1 at x = 2 give 1 + 2 + 4 + 8 + 16 + 32 = 63.
    EXPECT_EQ(poleval64s(a.data(), 5, 2, 101), 63);
    polmultieval64s(a.data(), 5, x.data(), y.data(), 4, 101);
    EXPECT_EQ(y[3], 63);
  }
}

// ---- addition and subtraction ------------------------------------------

TEST(PolyAddSub, Cases) {
  const int64_t p = 7;
  struct Row {
    const char *name;
    Poly a, b;
    std::vector<int64_t> sum, diff;  // C[0 .. max(dA, dB)]
    // Returned degrees, which can be lower than the arrays suggest. Modulo 7, {1, 0, 1} + {0, 0,
    // 6} is {1, 0, 0} with degree 0, while the difference has top 1 - 6 = 2 and keeps degree 2.
    int dsum, ddiff;
  } rows[] = {
      {"both zero", {}, {}, {}, {}, -1, -1},
      {"A zero", {}, {1, 0, 2}, {1, 0, 2}, {6, 0, 5}, 2, 2},
      {"B zero", {1, 0, 2}, {}, {1, 0, 2}, {1, 0, 2}, 2, 2},
      {"longer A tail copied",
       {1, 2, 3, 4},
       {6, 6},
       {0, 1, 3, 4},
       {2, 3, 3, 4},
       3,
       3},
      {"longer B tail negated",
       {6, 6},
       {1, 2, 3, 4},
       {0, 1, 3, 4},
       {5, 4, 4, 3},
       3,
       3},
      {"equal degrees cancel to constant",
       {1, 0, 1},
       {0, 0, 6},
       {1, 0, 0},
       {1, 0, 2},
       0,
       2},
      {"equal operands", {5, 1}, {5, 1}, {3, 2}, {0, 0}, 1, -1},
      {"cancel down to nothing", {3, 4}, {4, 3}, {0, 0}, {6, 1}, -1, 1},
  };
  for (const Row &r : rows) {
    size_t n = r.sum.size();
    // One word more than the result needs. The marker -9 is not a residue, so an overwritten extra
    // word cannot pass for an untouched one.
    std::vector<int64_t> c(n + 1, -9), e(n + 1, -9);
    int ds = poladd64s(r.a.data(), r.b.data(), c.data(), zptest::deg(r.a),
                       zptest::deg(r.b), p);
    int dd = polsub64s(r.a.data(), r.b.data(), e.data(), zptest::deg(r.a),
                       zptest::deg(r.b), p);
    EXPECT_EQ(ds, r.dsum) << r.name;
    EXPECT_EQ(dd, r.ddiff) << r.name;
    // Compares all max(dA, dB) + 1 words, so the zeros above the returned degree must be stored
    // too, not just skipped.
    EXPECT_EQ(std::vector<int64_t>(c.begin(), c.begin() + n), r.sum) << r.name;
    EXPECT_EQ(std::vector<int64_t>(e.begin(), e.begin() + n), r.diff) << r.name;
    EXPECT_EQ(c[n], -9) << r.name << ": wrote past max(dA, dB)";
    EXPECT_EQ(e[n], -9) << r.name << ": wrote past max(dA, dB)";
  }
}

TEST(PolyAddSub, ZeroTopOperandIsNotTrimmedWhenDegreesDiffer) {
  Poly a = {1, 2, 0}, b = {1}, c(3);
  // The degrees 2 and 0 differ, so 2 is returned although the top coefficient of the sum is 0.
  // Trimming is expected only for equal degrees.
  EXPECT_EQ(poladd64s(a.data(), b.data(), c.data(), 2, 0, 7), 2);
  EXPECT_EQ(c, (Poly{2, 2, 0}));
}

TEST(PolyAddSub, RandomAgainstReferenceAndAliasing) {
  struct Alias {
    const char *name;
    bool same_operands;  // B is the array A
    int out;             // 0: C separate, 1: C = A, 2: C = B
  } aliases[] = {{"C = A", false, 1},
                 {"C = B", false, 2},
                 {"C = A = B", true, 1},
                 {"A = B, C separate", true, 0}};
  Rng rng(0x5eed03);
  for (int64_t p : zptest::test_primes())
    for (int t = 0; t < 40; t++) {
      int dA = (int)rng.below(12) - 1, dB = (int)rng.below(12) - 1;
      if (t % 4 == 0) dB = dA;  // equal degrees: the trimming path
      Poly a = zptest::random_poly(rng, dA, p, t % 7 == 0);
      Poly b = zptest::random_poly(rng, dB, p, t % 7 == 0);
      for (int sub = 0; sub < 2; sub++) {
        auto op = sub ? polsub64s : poladd64s;
        for (const Alias &al : aliases) {
          const Poly &y = al.same_operands ? a : b;
          int dY = zptest::deg(y);
          size_t n = (size_t)(dA > dY ? dA : dY) + 1;
          Poly neg = y;
          // Negates each residue; zero is kept apart because p - 0 would be p, which is not
          // reduced. The reference for subtraction is then an addition of neg.
          for (auto &v : neg) v = v ? p - v : 0;
          Poly want = zptest::ref_addp(a, sub ? neg : y, p);
          // The non-aliased call first, then the aliased one.
          Poly C(n, -9);
          int d0 = op(a.data(), y.data(), C.data(), dA, dY, p);
          ASSERT_EQ(d0, zptest::deg(want)) << "seed=" << rng.seed();
          // Only coefficients up to the returned degree are compared here; words above it are left
          // to the table test.
          for (int i = 0; i <= d0; i++)
            ASSERT_EQ(C[(size_t)i], want[(size_t)i]);
          Poly A = a, B = y;
          // Either operand may also be the output, so both get room for the full result. The
          // degrees passed on are still dA and dY, so the added zeros do not count as
          // coefficients.
          A.resize(n);
          B.resize(n);
          // For the rows with equal operands this must be the address of A itself. B holds the
          // same values, but passing it would not test aliasing.
          const int64_t *pb = al.same_operands ? A.data() : B.data();
          int64_t *pc = al.out == 1   ? A.data()
                        : al.out == 2 ? B.data()
                                      : C.data();
          int d = op(A.data(), pb, pc, dA, dY, p);
          EXPECT_EQ(d, d0) << al.name << " sub=" << sub;
          for (int i = 0; i <= d; i++)
            ASSERT_EQ(pc[i], want[(size_t)i]) << al.name << " sub=" << sub;
        }
      }
    }
}

TEST(PolyAddSub, StayInsideExactSizes) {
  for (bool before : {false, true}) {
    Guarded a(4, before, 3), b(2, before, 5), c(4, before);
    EXPECT_EQ(poladd64s(a.data(), b.data(), c.data(), 3, 1, 7), 3);
    EXPECT_EQ(polsub64s(b.data(), a.data(), c.data(), 1, 3, 7), 3);
    // Checks the subtraction, which overwrote the sum in c: B has no coefficient at index 3, so
    // the result is 0 - 3 = 4 modulo 7.
    EXPECT_EQ(c[3], 4);
  }
}
