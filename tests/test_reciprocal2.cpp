// Two-word pre-inverted modulus: recip2's record against its definition
// (computed with GMP), rec256 and mulrec128 against GMP and against the long
// division, and the zero-divide trap for a modulus below 2^64.
#include <gtest/gtest.h>
#include <signal.h>

#include "rng.h"
#include "wide_ref.h"
#include "zpoly64.h"

using zptest::W2;
using zptest::W4;

namespace {

const uint64_t ONES = ~0ull;
const uint64_t TOP = 1ull << 63;

// Words are stored low first, so {0, 1} is 2^64. The expected d0 and d1 are the two words of d
// after the shift: 2^64 + 1 shifted by 63 has 2^63 in both.
struct RecipCase {
  const char *name;
  W2 d;
  RECIP want;
};

// Moduli that pin the record's fields, and moduli that drive each correction
// of the reciprocal's set-up.
const RecipCase recip_cases[] = {
    {"2^64", {0, 1}, {63, ONES, 0, TOP}},
    {"2^127", {0, TOP}, {0, ONES, 0, TOP}},
    {"3 * 2^64", {0, 3}, {62, ONES / 3, 0, 3ull << 62}},
    {"2^128 - 1", {ONES, ONES}, {0, 0, ONES, ONES}},
    {"2^64 + 1", {1, 1}, {63, ONES - 1, TOP, TOP}},
    {"2^128 - 2^64", {0, ONES}, {0, 1, 0, ONES}},
    {"tie in the last correction: high words equal, low words decide",
     {0xC000000000000001, TOP},
     {0, ONES - 2, 0xC000000000000001, TOP}},
    {"no carry from d0: p must not drop by d1",
     {0x612e7696a6cecc1b, 0x35bf992dc9e9c617},
     {2, 0x30d3d731d25f63f9, 0x84b9da5a9b3b306c, 0xd6fe64b727a7185d}},
    {"carry from d0 with p >= d1: v drops by two",
     {0xf8130c4237730edf, 0xb9d179e06c0fd4f6},
     {0, 0x60b04db555e9d004, 0xf8130c4237730edf, 0xb9d179e06c0fd4f6}},
    {"both carries and both second corrections",
     {0xf9270f4eb8b333a8, 0x803468b6b610a9f8},
     {0, 0xff2eb2d7b98e19d7, 0xf9270f4eb8b333a8, 0x803468b6b610a9f8}},
};

void expect_record(const RECIP &got, const RECIP &want) {
  EXPECT_EQ(got.shift, want.shift);
  EXPECT_EQ(got.inv, want.inv);
  EXPECT_EQ(got.d0, want.d0);
  EXPECT_EQ(got.d1, want.d1);
}

TEST(Recip2, NamedModuli) {
  for (const RecipCase &c : recip_cases) {
    SCOPED_TRACE(c.name);
    expect_record(recip2(c.d.data()), c.want);
  }
}

TEST(Rec256, NamedCases) {
  for (const RecipCase &c : recip_cases) {
    SCOPED_TRACE(c.name);
    // D - 1 needs a borrow from the high word only when the low word is 0: {0, 1} becomes {2^64 -
    // 1, 0}.
    const W2 d = c.d, dm1 = {d[0] - 1, d[1] - (d[0] == 0)};
    RECIP R = recip2(d.data());
    // The upper half is D - 1, the largest that keeps the quotient within two words. rec256 puts
    // the quotient in a[0..1] and the remainder in a[2..3], so for this dividend the array must
    // come out unchanged.
    W4 a = {ONES, ONES, dm1[0], dm1[1]};  // D * 2^128 - 1
    rec256(a.data(), R);
    EXPECT_EQ(a, (W4{ONES, ONES, dm1[0], dm1[1]}))
        << "quotient 2^128 - 1, remainder D - 1";
    // Here the quotient is 0 and the whole dividend is the remainder, so the two low words have to
    // move to the upper half.
    a = {dm1[0], dm1[1], 0, 0};
    rec256(a.data(), R);
    EXPECT_EQ(a, (W4{0, 0, dm1[0], dm1[1]})) << "dividend below D";

    // The 7s are filler that matches neither expected result, so a call that writes nothing fails.
    // The expected 1 follows from (D - 1)^2 = D(D - 2) + 1.
    W2 r = {7, 7};
    mulrec128(r.data(), dm1.data(), dm1.data(), R);
    EXPECT_EQ(r, (W2{1, 0})) << "(D - 1)^2 mod D";
    UINT128V v = mulrec128i(dm1[0], dm1[1], dm1[0], dm1[1], R);
    EXPECT_EQ((W2{v.lo, v.hi}), (W2{1, 0})) << "mulrec128i (D - 1)^2";
    const W2 zero = {0, 0};
    mulrec128(r.data(), zero.data(), dm1.data(), R);
    EXPECT_EQ(r, (W2{0, 0})) << "a factor 0";
  }
}

#ifdef ZP_HAVE_GMP
using zptest::words;
using zptest::Z;

// A modulus of at least 2^64: three or four digits, a power of two, or one
// next to 2^64 or 2^128.
W2 random_modulus(zptest::Rng &g) {
  // Values 0 to 3 pick the special shapes and 4 to 7 the default, so about half of the moduli are
  // general ones.
  switch (g.below(8)) {
    case 0:
      return W2{g.below(4), 1};  // 2^64 + small
    case 1:
      return W2{ONES - g.below(4), ONES};  // 2^128 - small
    case 2:
      return W2{0, 1ull << g.below(64)};  // 2^k, k >= 64
    case 3:
      // With k the drawn shift, D is 2^(64 + k) - 1, or that plus 2^64. For k = 0 the first form
      // has a zero high word and falls below 2^64, which is why the callers check d[1] afterwards.
      return W2{ONES, (1ull << g.below(64)) - 1 + !g.below(2)};
    default:
      return zptest::divisor_with_digits(g, 3 + (int)g.below(2));
  }
}

// inv = floor((2^192 - 1) / Dn) - 2^64 with Dn = D << shift in [2^127, 2^128),
// on the named moduli and then on random ones.
void expect_definition(const W2 &d) {
  // The high word must be nonzero, because the builtin is undefined for 0.
  const uint64_t shift = (uint64_t)__builtin_clzll(d[1]);
  Z zd(d.data(), 2), zdn, zinv;
  mpz_mul_2exp(zdn, zd, shift);
  mpz_ui_pow_ui(zinv, 2, 192);
  mpz_sub_ui(zinv, zinv, 1);
  mpz_fdiv_q(zinv, zinv, zdn);
  const W2 inv = words<2>(zinv), dn = words<2>(zdn);
  // Dn lies in [2^127, 2^128), so the quotient lies in [2^64, 2^65). Its top word is therefore 1,
  // and subtracting 2^64 amounts to dropping that word and comparing only inv[0].
  ASSERT_EQ(inv[1], 1u) << "the reciprocal always has a top word of 1";
  RECIP R = recip2(d.data());
  EXPECT_EQ(R.shift, shift);
  EXPECT_EQ(R.d0, dn[0]);
  EXPECT_EQ(R.d1, dn[1]);
  EXPECT_EQ(R.inv, inv[0]);
}

TEST(Recip2, MatchesItsDefinition) {
  for (const RecipCase &c : recip_cases) {
    SCOPED_TRACE(c.name);
    expect_definition(c.d);
  }
  zptest::Rng g(0x2EC2'0001);
  for (int it = 0; it < 100000; ++it) {
    W2 d = random_modulus(g);
    // random_modulus can return a zero high word. Setting it to 1 keeps D at 2^64 or more;
    // otherwise recip2 would raise SIGFPE and end the test program.
    if (d[1] == 0) d[1] = 1;
    SCOPED_TRACE(testing::Message() << "d=" << d[1] << ":" << d[0]
                                    << " it=" << it << " seed=" << g.seed());
    expect_definition(d);
    // A failed ASSERT inside expect_definition leaves only that function, so the loop has to look
    // for failures itself. It stops at the first bad modulus instead of reporting thousands.
    if (HasFailure()) return;
  }
}

TEST(Rec256, MatchesGmp) {
  zptest::Rng g(0x2EC2'0002);
  for (int it = 0; it < 40000; ++it) {
    W2 d = random_modulus(g);
    if (d[1] == 0) d[1] = 1;
    const W4 a0 = zptest::dividend_below(g, d);
    Z za(a0.data(), 4), zd(d.data(), 2), zq, zr;
    mpz_tdiv_qr(zq, zr, za, zd);
    const W2 q = words<2>(zq), r = words<2>(zr);
    // rec256 works in place, so it gets a copy and a0 stays as the dividend that GMP divided.
    W4 a = a0;
    rec256(a.data(), recip2(d.data()));
    ASSERT_EQ(a, (W4{q[0], q[1], r[0], r[1]}))
        << "d=" << d[1] << ":" << d[0] << " it=" << it << " seed=" << g.seed();
  }
}

// Against GMP and against the long division's mulmod128 on the same modulus;
// the first factor is reduced below D so that a * b < D * 2^128.
TEST(Mulrec128, MatchesGmpAndMulmod128) {
  zptest::Rng g(0x2EC2'0003);
  for (int it = 0; it < 40000; ++it) {
    W2 d = random_modulus(g);
    if (d[1] == 0) d[1] = 1;
    W2 a = {zptest::edge_word(g), zptest::edge_word(g)};
    const W2 b = {zptest::edge_word(g), zptest::edge_word(g)};
    Z zd(d.data(), 2), za(a.data(), 2), zb(b.data(), 2), zp;
    mpz_mod(za, za, zd);
    // One round in four uses D - 1, the largest first factor allowed, which plain random draws
    // would rarely hit.
    if (g.below(4) == 0) mpz_sub_ui(za, zd, 1);
    // The reduced factor must be copied back from GMP, since the calls below read a and not za.
    a = words<2>(za);
    mpz_mul(zp, za, zb);
    mpz_mod(zp, zp, zd);
    const W2 want = words<2>(zp);
    SCOPED_TRACE(testing::Message() << "d=" << d[1] << ":" << d[0]
                                    << " it=" << it << " seed=" << g.seed());
    const RECIP R = recip2(d.data());

    W2 r = {7, 7};
    mulrec128(r.data(), a.data(), b.data(), R);
    ASSERT_EQ(r, want) << "mulrec128";
    // The order must not matter: here the factor that may exceed D comes first and the reduced one
    // second.
    mulrec128(r.data(), b.data(), a.data(), R);
    ASSERT_EQ(r, want) << "mulrec128, factors swapped";
    UINT128V v = mulrec128i(a[0], a[1], b[0], b[1], R);
    ASSERT_EQ((W2{v.lo, v.hi}), want) << "mulrec128i";
    // mulmod128 takes the plain modulus instead of the record, so it checks the result by a route
    // that does not depend on recip2.
    mulmod128(r.data(), a.data(), b.data(), d.data());
    ASSERT_EQ(r, want) << "mulmod128 on the same modulus";
  }
}

TEST(Mulrec128, ResultOverAFactor) {
  zptest::Rng g(0x2EC2'0004);
  for (int it = 0; it < 2000; ++it) {
    W2 d = random_modulus(g);
    if (d[1] == 0) d[1] = 1;
    const RECIP R = recip2(d.data());
    W2 a = {zptest::edge_word(g), zptest::edge_word(g)};
    const W2 b = {zptest::edge_word(g), zptest::edge_word(g)};
    Z zd(d.data(), 2), za(a.data(), 2), zb(b.data(), 2), zp;
    mpz_mod(za, za, zd);
    a = words<2>(za);
    mpz_mul(zp, za, zb);
    mpz_mod(zp, zp, zd);
    const W2 want = words<2>(zp);
    // The square has its own expected value because the last call uses x for both factors and the
    // result. It is taken from the reduced a, as the product is.
    mpz_mul(zp, za, za);
    mpz_mod(zp, zp, zd);
    const W2 square = words<2>(zp);
    SCOPED_TRACE(testing::Message() << "it=" << it << " seed=" << g.seed());

    // The calls overwrite their operands, so they work on copies. x is set again before each later
    // call, while y still holds b for the second call because the first one only reads it.
    W2 x = a, y = b;
    mulrec128(x.data(), x.data(), y.data(), R);
    EXPECT_EQ(x, want) << "r = a";
    x = a;
    mulrec128(y.data(), x.data(), y.data(), R);
    EXPECT_EQ(y, want) << "r = b";
    x = a;
    // All three pointers are equal here, so a result word stored before the factors were fully
    // read would spoil the square.
    mulrec128(x.data(), x.data(), x.data(), R);
    EXPECT_EQ(x, square) << "r = a = b";
  }
}
#else
// Keeps the test's name in builds without GMP and reports it as skipped. The named moduli and the
// trap tests need no GMP and still run.
TEST(Recip2, MatchesItsDefinition) { GTEST_SKIP() << "GMP not available"; }
#endif

TEST(Recip2DeathTest, ModulusBelow2To64RaisesSigfpe) {
  // All three have a zero high word, from 0 up to 2^64 - 1, the largest modulus that must trap.
  const W2 cases[] = {{0, 0}, {5, 0}, {ONES, 0}};
  for (const W2 &d : cases) {
    SCOPED_TRACE(testing::Message() << "d[0]=" << d[0]);
    EXPECT_EXIT(recip2(d.data()), testing::KilledBySignal(SIGFPE), "");
  }
}

TEST(Recip2, ModulusBelow2To64GivesZeroRecordWhenTrapReturns) {
  // With __int128zero at 1 the call is expected to come back instead of raising the signal.
  // Starting __int128junk from 0 makes the 128 checked below a trace of this call and not of an
  // earlier one.
  __int128zero = 1;
  __int128junk = 0;
  const W2 d = {ONES, 0};
  RECIP R = recip2(d.data());
  const int junk = __int128junk;
  // The flag is global and has to go back to 0, so that a later call with a modulus below 2^64 in
  // this process traps again.
  __int128zero = 0;
  expect_record(R, RECIP{0, 0, 0, 0});
  EXPECT_EQ(junk, 128);
}

}  // namespace
