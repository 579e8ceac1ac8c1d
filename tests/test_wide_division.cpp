// Wide division: named cases that drive each branch of the long division,
// GMP comparison on edge-biased operands, the quotient-overflow guard and the
// zero divisor (SIGFPE, and the fallback results when the trap returns),
// shared storage and guard pages.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <vector>

#include "guarded.h"
#include "rng.h"
#include "wide_ref.h"
#include "zpoly64.h"

using zptest::W2;
using zptest::W4;

namespace {

// 2^64 - 1, used as an extreme word and, in pairs, as 2^128 - 1.
const uint64_t ONES = ~0ull;

// A dividend of four words and a divisor of two, lowest word first, with the quotient q and
// remainder r they must give.
struct DivCase {
  const char *name;
  W4 a;
  W2 d;
  W2 q, r;
};

// D * 2^128 - 1: the largest dividend whose quotient fits, giving quotient
// 2^128 - 1 and remainder D - 1.
DivCase largest_quotient(const char *name, W2 d) {
  // Subtracts 1 across both words: the high word gives up 1 only when the low word is 0. For d =
  // {0, 1}, which is 2^64, this gives {ONES, 0}.
  W2 dm1 = {d[0] - 1, d[1] - (d[0] == 0)};
  // D * 2^128 - 1 = (D - 1) * 2^128 + (2^128 - 1), hence D - 1 in the high half over a low half of
  // all ones. It also equals (2^128 - 1) * D + (D - 1), which gives the expected quotient and
  // remainder.
  return DivCase{name, {ONES, ONES, dm1[0], dm1[1]}, d, {ONES, ONES}, dm1};
}

// Digits here are 32 bits, so a divisor has one to four. In the add-back row the leading digits
// suggest a quotient of 2^32 - 1, but (2^32 - 1) * (2^95 + 1) exceeds the dividend by 2^32 - 1.
// The quotient is therefore 2^32 - 2 and the remainder 2^95 - 2^32 + 2.
std::vector<DivCase> division_cases() {
  return {
      {"dividend below divisor, 5 / 7", {5, 0, 0, 0}, {7, 0}, {0, 0}, {5, 0}},
      {"2^128 - 2 below 2^128 - 1",
       {ONES - 1, ONES, 0, 0},
       {ONES, ONES},
       {0, 0},
       {ONES - 1, ONES}},
      {"2^64 below 2^64 + 1", {0, 1, 0, 0}, {1, 1}, {0, 0}, {0, 1}},
      {"dividend equal to divisor", {3, 5, 0, 0}, {3, 5}, {1, 0}, {0, 0}},
      {"zero dividend", {0, 0, 0, 0}, {9, 9}, {0, 0}, {0, 0}},
      {"one-digit divisor 10, five-digit dividend",
       {ONES, ONES, 9, 0},
       {10, 0},
       {ONES, ONES},
       {9, 0}},
      {"top digit with top bit set (no shift)",
       {1, 2, 3, 0x7FFFFFFFFFFFFFFF},
       {0, 0x8000000000000000},
       {6, 0xFFFFFFFFFFFFFFFE},
       {1, 2}},
      {"four-digit divisor, unrelated digits",
       {0x8899aabbccddeeff, 0x0011223344556677, 0x0123456789abcdef,
        0x0fedcba987654321},
       {0xfedcba9876543210, 0x123456789abcdef0},
       {0xc00000000000b02c, 0xe0000000000000c6},
       {0xfa60c72d93fa543f, 0x05c17d38f4bb87e7}},
      {"add-back step, (2^127 - 2^95) / (2^95 + 1)",
       {0, 0x7FFFFFFF80000000, 0, 0},
       {1, 0x80000000},
       {0xFFFFFFFE, 0},
       {0xFFFFFFFF00000002, 0x7FFFFFFF}},
      largest_quotient("quotient 2^128 - 1, divisor 1", {1, 0}),
      largest_quotient("quotient 2^128 - 1, one digit", {0xFFFFFFFF, 0}),
      largest_quotient("quotient 2^128 - 1, two digits", {0x180000001, 0}),
      largest_quotient("quotient 2^128 - 1, three digits", {3, 0xFFFFFFFF}),
      largest_quotient("quotient 2^128 - 1, three digits, shifted", {3, 1}),
      largest_quotient("quotient 2^128 - 1, four digits, shifted",
                       {3, 0x100000000}),
      largest_quotient("quotient 2^128 - 1, four digits, no shift",
                       {ONES, ONES}),
      largest_quotient("quotient 2^128 - 1, divisor 2^64", {0, 1}),
  };
}

TEST(WideDivision, NamedCases) {
  for (const DivCase &c : division_cases()) {
    SCOPED_TRACE(c.name);
    W4 a = c.a;
    div256(a.data(), c.d.data());
    // div256 works in place: the quotient replaces the low half of the dividend and the remainder
    // the high half.
    EXPECT_EQ(a, (W4{c.q[0], c.q[1], c.r[0], c.r[1]}));
    W4 ai = c.a;
    // div256i has separate outputs, so it must fill both of them and leave the dividend as it was.
    W2 q = {7, 7}, r = {7, 7};
    div256i(ai.data(), c.d[0], c.d[1], q.data(), r.data());
    EXPECT_EQ(q, c.q);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(ai, c.a) << "div256i changed its dividend";
  }
}

TEST(WideDivision, MulmodNamedCases) {
  struct Case {
    const char *name;
    W2 a, b, m, want;
  };
  // The limit is on the product, a * b < m * 2^128, not on each factor. In the first row both
  // factors are far above m = 1, yet (2^64 - 1)^2 is below 2^128. For m = 2^64 + 1, 2^64 is -1
  // modulo m, so its square is 1.
  const Case cases[] = {
      {"m = 1", {ONES, 0}, {ONES, 0}, {1, 0}, {0, 0}},
      {"(m - 1)^2 for m = 2", {1, 0}, {1, 0}, {2, 0}, {1, 0}},
      {"(m - 1)^2 for m = 2^64 + 1", {0, 1}, {0, 1}, {1, 1}, {1, 0}},
      {"(m - 1)^2 for m = 2^128 - 1",
       {ONES - 1, ONES},
       {ONES - 1, ONES},
       {ONES, ONES},
       {1, 0}},
      {"a = 0", {0, 0}, {ONES, ONES}, {5, 7}, {0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    W2 r = {7, 7};
    mulmod128(r.data(), c.a.data(), c.b.data(), c.m.data());
    EXPECT_EQ(r, c.want);
    // The variant that takes words and returns a struct has to agree with the pointer one.
    UINT128V v = mulmod128i(c.a[0], c.a[1], c.b[0], c.b[1], c.m[0], c.m[1]);
    EXPECT_EQ((W2{v.lo, v.hi}), c.want);
  }
}

TEST(WideDivision, Div128NamedCases) {
  struct Case {
    const char *name;
    W2 a;
    uint64_t d;
    W2 want;
  };
  // The low word of a becomes the quotient and the high word the remainder. For {5, ONES} by ONES
  // the full quotient is 2^64 with remainder 5, so the stored quotient is 0. For 2^128 - 1 by 3
  // the low word of the quotient is ONES / 3.
  const Case cases[] = {
      {"largest quotient: a1 = d - 1, a0 = 2^64 - 1",
       {ONES, 12344},
       12345,
       {ONES, 12344}},
      {"d = 1", {ONES, 0}, 1, {ONES, 0}},
      {"a1 = d: quotient 2^64 wraps to 0", {0, 7}, 7, {0, 0}},
      {"a1 > d: quotient mod 2^64, exact remainder",
       {ONES, ONES},
       3,
       {ONES / 3, 0}},
      {"a1 = d = 2^64 - 1", {5, ONES}, ONES, {0, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    W2 a = c.a;
    div128(a.data(), c.d);
    EXPECT_EQ(a, c.want);
  }
}

#ifdef ZP_HAVE_GMP
using zptest::words;
using zptest::Z;

// A divisor of 1 ... 4 digits, or one next to 2^64 or 2^128.
W2 random_divisor(zptest::Rng &g) {
  // Half of the six choices are divisors close to a word boundary, where digit estimates and
  // carries are at their extremes; the other half vary the digit count.
  switch (g.below(6)) {
    case 0:
      return W2{g.below(5) + 1, 1};  // just above 2^64
    case 1:
      return W2{ONES - g.below(5), 0};  // just below 2^64
    case 2:
      return W2{ONES - g.below(5), ONES};  // just below 2^128
    default:
      return zptest::divisor_with_digits(g, 1 + (int)g.below(4));
  }
}

TEST(WideDivision, MatchesGmp) {
  zptest::Rng g(0xD1F1'0001);
  for (int it = 0; it < 40000; ++it) {
    const W2 d = random_divisor(g);
    // The high half of the dividend must be below d, or the quotient would need more than 128 bits
    // and the call would trap.
    const W4 a0 = zptest::dividend_below(g, d);
    Z za(a0.data(), 4), zd(d.data(), 2), zq, zr;
    // Truncating division equals ordinary division with remainder here because both operands are
    // non-negative.
    mpz_tdiv_qr(zq, zr, za, zd);
    const W2 q = words<2>(zq), r = words<2>(zr);
    SCOPED_TRACE(testing::Message() << "it=" << it << " seed=" << g.seed()
                                    << " d=" << d[1] << ":" << d[0]);

    W4 a = a0;
    div256(a.data(), d.data());
    ASSERT_EQ(a, (W4{q[0], q[1], r[0], r[1]})) << "div256";

    W2 qi, ri;
    // div256 has overwritten a, so the dividend is loaded again.
    a = a0;
    div256i(a.data(), d[0], d[1], qi.data(), ri.data());
    ASSERT_EQ(qi, q) << "div256i quotient";
    ASSERT_EQ(ri, r) << "div256i remainder";
    ASSERT_EQ(a, a0) << "div256i changed its dividend";
  }
}

TEST(WideDivision, MulmodMatchesGmp) {
  zptest::Rng g(0xD1F1'0002);
  for (int it = 0; it < 40000; ++it) {
    const W2 m = random_divisor(g);
    W2 a = {zptest::edge_word(g), zptest::edge_word(g)};
    W2 b = {zptest::edge_word(g), zptest::edge_word(g)};
    Z zm(m.data(), 2), za(a.data(), 2), zb(b.data(), 2), zp;
    // a < m keeps a * b below m * 2^128 whatever b is.
    mpz_mod(za, za, zm);
    if (g.below(4) == 0) mpz_sub_ui(za, zm, 1 + g.below(2));  // m - 1, m - 2
    // For m = 1, taking m - 2 gives -1, which is no valid factor; it is replaced by 0.
    if (mpz_sgn(za.v) < 0) mpz_set_ui(za, 0);
    a = words<2>(za);
    mpz_mul(zp, za, zb);
    mpz_mod(zp, zp, zm);
    const W2 want = words<2>(zp);
    SCOPED_TRACE(testing::Message() << "it=" << it << " seed=" << g.seed());

    W2 r = {7, 7};
    mulmod128(r.data(), a.data(), b.data(), m.data());
    ASSERT_EQ(r, want) << "mulmod128";
    r = {7, 7};
    // Swapping puts the unreduced factor b first. It may exceed m, and the result must not depend
    // on which side the reduced factor is on.
    mulmod128(r.data(), b.data(), a.data(), m.data());
    ASSERT_EQ(r, want) << "mulmod128, factors swapped";
    UINT128V v = mulmod128i(a[0], a[1], b[0], b[1], m[0], m[1]);
    ASSERT_EQ((W2{v.lo, v.hi}), want) << "mulmod128i";
  }
}

// Any word d != 0 and any A, also a[1] >= d: quotient mod 2^64 and the exact
// remainder.
TEST(WideDivision, Div128MatchesGmp) {
  zptest::Rng g(0xD1F1'0003);
  for (int it = 0; it < 40000; ++it) {
    uint64_t d = zptest::edge_word(g);
    // An edge word can be 0, which would trap, so it is replaced by a nonzero value.
    if (d == 0) d = 1 + g.below(ONES);
    W2 a = {zptest::edge_word(g), zptest::edge_word(g)};
    // Reducing the high word below d makes the quotient fit one word. In the other draws it may
    // not fit, and only its low 64 bits are compared.
    if (g.below(2) == 0) a[1] %= d;  // inside the contract half of the time
    Z za(a.data(), 2), zd(&d, 1), zq, zr;
    mpz_tdiv_qr(zq, zr, za, zd);
    W2 want = {words<1>(zq)[0], words<1>(zr)[0]};
    W2 got = a;
    div128(got.data(), d);
    ASSERT_EQ(got, want) << "a=" << a[1] << ":" << a[0] << " d=" << d
                         << " seed=" << g.seed();
  }
}

// With the trap made to return, a quotient of 2^128 or more comes back modulo
// 2^128 with the exact remainder, and the trap has run.
class TrapReturns : public testing::Test {
 protected:
  // A nonzero __int128zero lets the trap return. Clearing __int128junk first means that a later
  // value of 128 can only come from a trap run during the test.
  void SetUp() override {
    __int128zero = 1;
    __int128junk = 0;
  }
  // The flag is global to the process: left set, it would let a later zero divide return and the
  // SIGFPE tests would fail.
  void TearDown() override { __int128zero = 0; }
};

TEST_F(TrapReturns, OverflowingQuotientIsReducedMod2To128) {
  zptest::Rng g(0xD1F1'0004);
  for (int it = 0; it < 20000; ++it) {
    const W2 d = random_divisor(g);
    W4 a0;
    for (auto &w : a0) w = zptest::edge_word(g);
    Z za(a0.data(), 4), zd(d.data(), 2), zhi(a0.data() + 2, 2), zq, zr;
    // The quotient fits in 128 bits exactly when the high half of the dividend is below the
    // divisor.
    if (mpz_cmp(zhi, zd) < 0) continue;  // quotient fits: not this test
    mpz_tdiv_qr(zq, zr, za, zd);
    const W2 q = words<2>(zq), r = words<2>(zr);
    SCOPED_TRACE(testing::Message() << "it=" << it << " seed=" << g.seed());

    // Cleared on every pass, as the 128 left by an earlier pass would otherwise satisfy the check
    // below.
    __int128junk = 0;
    W4 a = a0;
    div256(a.data(), d.data());
    ASSERT_EQ(a, (W4{q[0], q[1], r[0], r[1]})) << "div256";
    ASSERT_EQ(__int128junk, 128) << "the trap did not run";

    W2 qi, ri;
    div256i(a0.data(), d[0], d[1], qi.data(), ri.data());
    ASSERT_EQ(qi, q) << "div256i quotient";
    ASSERT_EQ(ri, r) << "div256i remainder";
  }
}

// a * b >= m * 2^128: the exact remainder all the same.
TEST_F(TrapReturns, MulmodOutsideContractGivesExactRemainder) {
  // m is 2^64 + 3, so m * 2^128 is about 2^192, while a * b is close to 2^256.
  const W2 a = {ONES, ONES}, b = {ONES - 4, ONES}, m = {3, 1};
  Z za(a.data(), 2), zb(b.data(), 2), zm(m.data(), 2), zp;
  mpz_mul(zp, za, zb);
  mpz_mod(zp, zp, zm);
  W2 r;
  mulmod128(r.data(), a.data(), b.data(), m.data());
  EXPECT_EQ(r, words<2>(zp));
  EXPECT_EQ(__int128junk, 128);
}
#else
TEST(WideDivision, MatchesGmp) { GTEST_SKIP() << "GMP not available"; }
#endif

// Every quotient of 2^128 or more, not only the two classic guard tests:
// rows 3 and 4 pass the tests "top word above the divisor's high word" and
// "both top words zero and third word above the low word".
struct OverflowCase {
  const char *name;
  W4 a;
  W2 d;
};
// In each row the high half of the dividend is at least the divisor. In the first it is 6 * 2^64
// against 6 * 2^64 - 1. Where the two are equal and the low half is 0, the quotient is exactly
// 2^128, the smallest that does not fit. The last row gives 2^128 + 1, since (2^128 - 1) * (2^128
// + 1) = 2^256 - 1.
const OverflowCase overflow_cases[] = {
    {"top word above divisor high word", {0, 0, 0, 6}, {ONES, 5}},
    {"top words 0, third word above divisor low word", {0, 0, 8, 0}, {7, 0}},
    {"top word equal to high word, third word >= low word",
     {0, 0, 9, 5},
     {9, 5}},
    {"top words 0, third word equal to low word", {0, 0, 7, 0}, {7, 0}},
    {"top word equal to high word, third word above low word",
     {ONES, ONES, 10, 5},
     {9, 5}},
    {"dividend 2^256 - 1, divisor 2^128 - 1",
     {ONES, ONES, ONES, ONES},
     {ONES, ONES}},
};

TEST(WideDivisionDeathTest, EveryTrapCaseRaisesSigfpe) {
  const W4 big = {ONES, ONES, ONES, ONES}, small = {5, 0, 0, 0};
  const W2 zero = {0, 0}, one = {1, 0}, m = {3, 1};
  struct Call {
    const char *name;
    std::function<void()> run;
  };
  // The lambdas that capture by reference use constants of this function, so the list must not
  // outlive it.
  std::vector<Call> calls = {
      {"div128 by 0",
       [] {
         W2 a = {5, 0};
         div128(a.data(), 0);
       }},
      {"div128 of 0 by 0",
       [] {
         W2 a = {0, 0};
         div128(a.data(), 0);
       }},
      {"div256 of a small value by 0",
       [&] {
         W4 a = small;
         div256(a.data(), zero.data());
       }},
      {"div256 of 2^256 - 1 by 0",
       [&] {
         W4 a = big;
         div256(a.data(), zero.data());
       }},
      {"div256i by 0",
       [&] {
         W2 q, r;
         div256i(small.data(), 0, 0, q.data(), r.data());
       }},
      {"mulmod128 modulo 0",
       [&] {
         W2 r;
         mulmod128(r.data(), one.data(), one.data(), zero.data());
       }},
      {"mulmod128i modulo 0", [] { mulmod128i(1, 0, 1, 0, 0, 0); }},
      {"mulmod128 with a * b >= m * 2^128",
       [&] {
         W2 r, a = {ONES, ONES};
         mulmod128(r.data(), a.data(), a.data(), m.data());
       }},
      {"mulmod128i with a * b >= m * 2^128",
       [] { mulmod128i(ONES, ONES, ONES, ONES, 3, 1); }},
  };
  for (const OverflowCase &c : overflow_cases) {
    // Capturing c by value gives each stored call its own copy of the row; the call then copies
    // the dividend again because div256 writes over it.
    calls.push_back({c.name, [c] {
                       W4 a = c.a;
                       div256(a.data(), c.d.data());
                     }});
    calls.push_back({c.name, [c] {
                       W2 q, r;
                       div256i(c.a.data(), c.d[0], c.d[1], q.data(), r.data());
                     }});
  }
  for (const Call &c : calls) {
    SCOPED_TRACE(c.name);
    // Each call runs in a child process, so the signal ends only the child and the loop goes on. A
    // call that returns normally fails the check too.
    EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGFPE), "");
  }
}

TEST(WideDivision, InContractCallsDoNotTrap) {
  // With the trap made to return, junk shows whether it ran.
  __int128zero = 1;
  // Zero before the calls, so any trap among them shows up as a changed value at the end.
  __int128junk = 0;
  // These rows include dividends of D * 2^128 - 1, one below the first value that must trap, so a
  // guard that is too strict is caught here.
  for (const DivCase &c : division_cases()) {
    W4 a = c.a;
    div256(a.data(), c.d.data());
  }
  // 6 is the largest high word allowed for the divisor 7.
  W2 a = {ONES, 6};
  div128(a.data(), 7);
  __int128zero = 0;
  EXPECT_EQ(__int128junk, 0);
}

TEST(TrapReturnsZeroDivisor, GivesTheDocumentedResults) {
  // All calls run and their results are stored before the flag is cleared; the checks come
  // afterwards, when the trap is fatal again.
  __int128zero = 1;
  const W4 a0 = {1, 2, 3, 4};
  W4 a = a0;
  __int128junk = 0;
  div256(a.data(), W2{0, 0}.data());
  // Saved now because the marker is cleared again before div128, so that each trap is observed on
  // its own.
  const int junk_div256 = __int128junk;
  W2 q = {7, 7}, r = {7, 7};
  div256i(a0.data(), 0, 0, q.data(), r.data());
  W2 rm = {7, 7}, x = {5, 6};
  mulmod128(rm.data(), x.data(), x.data(), W2{0, 0}.data());
  UINT128V v = mulmod128i(5, 6, 5, 6, 0, 0);
  // Nonzero words, so that leaving a unchanged can be told apart from returning zeros.
  W2 a128 = {5, 9};
  __int128junk = 0;
  div128(a128.data(), 0);
  const int junk_div128 = __int128junk;
  __int128zero = 0;

  EXPECT_EQ(a, (W4{0, 0, 0, 0})) << "div256: quotient 0, remainder 0";
  EXPECT_EQ(q, (W2{0, 0})) << "div256i quotient";
  EXPECT_EQ(r, (W2{0, 0})) << "div256i remainder";
  EXPECT_EQ(rm, (W2{0, 0})) << "mulmod128";
  EXPECT_EQ((W2{v.lo, v.hi}), (W2{0, 0})) << "mulmod128i";
  EXPECT_EQ(a128, (W2{5, 9})) << "div128 leaves a unchanged";
  EXPECT_EQ(junk_div256, 128);
  EXPECT_EQ(junk_div128, 128);
}

#ifdef ZP_HAVE_GMP
TEST(WideDivision, OutputsSharingStorage) {
  zptest::Rng g(0xD1F1'0005);
  for (int it = 0; it < 2000; ++it) {
    const W2 m = random_divisor(g);
    const W4 a0 = zptest::dividend_below(g, m);
    SCOPED_TRACE(testing::Message() << "it=" << it << " seed=" << g.seed());

    // div256 stores quotient then remainder, the same layout that div256i produces when q and r
    // point at the two halves of its dividend. The whole arrays can therefore be compared.
    W4 want = a0;
    div256(want.data(), m.data());
    W4 a = a0;  // q over the dividend's low half, r over its high half
    div256i(a.data(), m[0], m[1], a.data(), a.data() + 2);
    EXPECT_EQ(a, want) << "div256i with q, r over its dividend";
    // mulmod128 with r over each operand in turn; a < m keeps the
    // product inside the contract.
    Z zx(a0.data(), 2), zy(a0.data() + 2, 2), zm(m.data(), 2), zp;
    mpz_mod(zx, zx, zm);
    const W2 ra = words<2>(zx), rb = {a0[2], a0[3]};
    mpz_mul(zp, zx, zy);
    mpz_mod(zp, zp, zm);
    const W2 ref = words<2>(zp);
    W2 x = ra, y = rb;
    mulmod128(x.data(), x.data(), y.data(), m.data());
    EXPECT_EQ(x, ref) << "mulmod128, r = a";
    // The call before wrote its result over x, so the factor is restored; y was only read and
    // still holds rb.
    x = ra;
    mulmod128(y.data(), x.data(), y.data(), m.data());
    EXPECT_EQ(y, ref) << "mulmod128, r = b";
    W2 rm = m;
    // The modulus is overwritten by the result, so mulmod128 must not need m once it starts to
    // store r.
    mulmod128(rm.data(), ra.data(), rb.data(), rm.data());
    EXPECT_EQ(rm, ref) << "mulmod128, r = m";
    x = ra;
    // One array is both factors and the result, so this squares ra in place.
    mulmod128(x.data(), x.data(), x.data(), m.data());
    mpz_mul(zp, zx, zx);
    mpz_mod(zp, zp, zm);
    EXPECT_EQ(x, words<2>(zp)) << "mulmod128, r = a = b";
  }
}
#endif

// Arrays that end exactly at (or start just after) an inaccessible page: a
// word read or written outside the stated size faults.
TEST(WideDivision, StaysInsideItsArrays) {
  for (bool before : {false, true}) {
    SCOPED_TRACE(before ? "guard page before" : "guard page after");
    zptest::Guarded a(4, before), d(2, before), q(2, before), r(2, before),
        x(2, before), y(2, before);
    // Guarded hands out signed words; the cast lets the unsigned routines work on the same
    // storage.
    auto w = [](zptest::Guarded &gd) {
      return reinterpret_cast<UINT64 *>(gd.data());
    };
    // The high half {5, 0x8000} is below the divisor {7, 0x9000}, so the quotient fits and no trap
    // interferes.
    const W4 a0 = {ONES, ONES, 5, 0x8000};
    for (int i = 0; i < 4; ++i) w(a)[i] = a0[i];
    w(d)[0] = 7;
    w(d)[1] = 0x9000;
    // Has to come before the in-place div256 below, which destroys the dividend in a.
    div256i(w(a), 7, 0x9000, w(q), w(r));
    W4 ref = a0;
    div256(ref.data(), W2{7, 0x9000}.data());
    div256(w(a), w(d));
    EXPECT_EQ((W4{w(a)[0], w(a)[1], w(a)[2], w(a)[3]}), ref);
    EXPECT_EQ((W2{w(q)[0], w(q)[1]}), (W2{ref[0], ref[1]}));
    EXPECT_EQ((W2{w(r)[0], w(r)[1]}), (W2{ref[2], ref[3]}));
    w(x)[0] = 3;
    w(x)[1] = 4;
    // Both factors are the same guarded array, and the result goes to another one.
    mulmod128(w(y), w(x), w(x), w(d));
    UINT128V v = mulmod128i(3, 4, 3, 4, 7, 0x9000);
    EXPECT_EQ((W2{w(y)[0], w(y)[1]}), (W2{v.lo, v.hi}));
    w(x)[0] = ONES;
    w(x)[1] = 6;
    div128(w(x), 7);
    // 7 * 2^64 - 1 = 7 * (2^64 - 1) + 6, so quotient and remainder happen to equal the words that
    // went in.
    EXPECT_EQ((W2{w(x)[0], w(x)[1]}), (W2{ONES, 6}));
  }
}

}  // namespace
