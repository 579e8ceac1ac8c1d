// 128- and 256-bit addition, subtraction and products: named wrap-around
// cases, then every routine against GMP on edge-biased words, then operands
// that share storage with the result.
#include <gtest/gtest.h>

#include "rng.h"
#include "wide_ref.h"
#include "zpoly64.h"

using zptest::W2;
using zptest::W4;

namespace {

// 2^64 - 1, the word that makes a carry or borrow run through to the next one.
const uint64_t ONES = ~0ull;

// Wide values are arrays of 64-bit words, lowest word first, so {1, 0} is 1 and {0, 1} is 2^64.
TEST(WideArith, NamedCases) {
  {
    SCOPED_TRACE("add128 wraps 2^128 - 1 + 1 to 0");
    W2 r = {ONES, ONES}, b = {1, 0};
    add128(r.data(), b.data());
    EXPECT_EQ(r, (W2{0, 0}));
  }
  {
    SCOPED_TRACE("sub128 wraps 0 - 1 to 2^128 - 1");
    W2 r = {0, 0}, b = {1, 0};
    sub128(r.data(), b.data());
    EXPECT_EQ(r, (W2{ONES, ONES}));
  }
  {
    SCOPED_TRACE("add256 wraps 2^256 - 1 + 1 to 0");
    W4 r = {ONES, ONES, ONES, ONES}, b = {1, 0, 0, 0};
    add256(r.data(), b.data());
    EXPECT_EQ(r, (W4{0, 0, 0, 0}));
  }
  {
    SCOPED_TRACE("sub256 wraps 0 - 1 to 2^256 - 1");
    W4 r = {0, 0, 0, 0}, b = {1, 0, 0, 0};
    sub256(r.data(), b.data());
    EXPECT_EQ(r, (W4{ONES, ONES, ONES, ONES}));
  }
  {
    SCOPED_TRACE("mul128 of two all-ones words");
    W2 r = {7, 7};
    mul128(r.data(), ONES, ONES);
    // (2^64 - 1)^2 = (2^64 - 2) * 2^64 + 1, so the low word is 1 and the high word ONES - 1.
    EXPECT_EQ(r, (W2{1, ONES - 1}));
  }
  {
    SCOPED_TRACE("mul256 and mul256i of (2^128 - 1)^2");
    // (2^128 - 1)^2 = (2^128 - 2) * 2^128 + 1. The low half is 1 and the high half 2^128 - 2,
    // which is {ONES - 1, ONES}.
    const W4 want = {1, 0, ONES - 1, ONES};
    W2 a = {ONES, ONES};
    // The sevens are stale content that a product must overwrite, not add to.
    W4 r = {7, 7, 7, 7};
    mul256(r.data(), a.data(), a.data());
    EXPECT_EQ(r, want);
    W4 ri = {7, 7, 7, 7};
    mul256i(ri.data(), ONES, ONES, ONES, ONES);
    EXPECT_EQ(ri, want);
  }
  {
    SCOPED_TRACE("fma256 2^256 - 1 + 1 * 1 wraps to 0, fms256 back");
    W2 one = {1, 0};
    W4 r = {ONES, ONES, ONES, ONES};
    fma256(r.data(), one.data(), one.data());
    EXPECT_EQ(r, (W4{0, 0, 0, 0}));
    // Starts from the 0 left by fma256, so it has to borrow through all four words.
    fms256(r.data(), one.data(), one.data());
    EXPECT_EQ(r, (W4{ONES, ONES, ONES, ONES}));
  }
  {
    SCOPED_TRACE("fma128 / fms128 with a zero factor leave r unchanged");
    W2 r = {0x1234, ONES};
    fma128(r.data(), 0, ONES);
    fms128(r.data(), ONES, 0);
    EXPECT_EQ(r, (W2{0x1234, ONES}));
  }
  {
    SCOPED_TRACE("fma128 carries into the high word and wraps past it");
    W2 r = {ONES, ONES};
    fma128(r.data(), ONES, ONES);  // 2^128 - 1 + (2^64 - 1)^2 mod 2^128
    // The sum is 2^129 - 2^65, which is 2^128 - 2^65 after the wrap: low word 0, high word 2^64 -
    // 2.
    EXPECT_EQ(r, (W2{0, ONES - 1}));
    fms128(r.data(), ONES, ONES);
    EXPECT_EQ(r, (W2{ONES, ONES}));
  }
}

#ifdef ZP_HAVE_GMP
using zptest::words;
using zptest::Z;

TEST(WideArith, MatchesGmp) {
  zptest::Rng g(0x3A11'0001);
  for (int it = 0; it < 20000; ++it) {
    W4 r0, b4;
    W2 a2, b2;
    for (auto &w : r0) w = zptest::edge_word(g);
    for (auto &w : b4) w = zptest::edge_word(g);
    for (auto &w : a2) w = zptest::edge_word(g);
    for (auto &w : b2) w = zptest::edge_word(g);
    const uint64_t x = a2[0], y = b2[1];
    // The same random words are viewed at several widths: zr2 and zb2 are the low halves of zr4
    // and zb4, while zx and zy are single words taken from a2 and b2.
    Z zr2(r0.data(), 2), zr4(r0.data(), 4), zb2(b4.data(), 2),
        zb4(b4.data(), 4), za(a2.data(), 2), zb(b2.data(), 2), zx(&x, 1),
        zy(&y, 1), ref;
    // The message is built only when an assertion fails, so the loop pays nothing for it on
    // success.
    auto trace = [&](const char *name) {
      return testing::Message() << name << " it=" << it << " seed=" << g.seed();
    };

    W2 r = {r0[0], r0[1]};
    add128(r.data(), b4.data());
    mpz_add(ref, zr2, zb2);
    ASSERT_EQ(r, words<2>(ref)) << trace("add128");

    r = {r0[0], r0[1]};
    sub128(r.data(), b4.data());
    // The difference may be negative in GMP. The comparison relies on words<2> giving it modulo
    // 2^128, as sub128 wraps.
    mpz_sub(ref, zr2, zb2);
    ASSERT_EQ(r, words<2>(ref)) << trace("sub128");

    // r is not reloaded here: it still holds the fms-free result of sub128, and mul128 must
    // replace it whatever it was.
    mul128(r.data(), x, y);
    mpz_mul(ref, zx, zy);
    ASSERT_EQ(r, words<2>(ref)) << trace("mul128");

    r = {r0[0], r0[1]};
    fma128(r.data(), x, y);
    // mpz_addmul and mpz_submul accumulate into ref, so it has to be loaded with the starting
    // value first.
    mpz_set(ref, zr2);
    mpz_addmul(ref, zx, zy);
    ASSERT_EQ(r, words<2>(ref)) << trace("fma128");

    r = {r0[0], r0[1]};
    fms128(r.data(), x, y);
    mpz_set(ref, zr2);
    mpz_submul(ref, zx, zy);
    ASSERT_EQ(r, words<2>(ref)) << trace("fms128");

    W4 r4 = r0;
    add256(r4.data(), b4.data());
    mpz_add(ref, zr4, zb4);
    ASSERT_EQ(r4, words<4>(ref)) << trace("add256");

    r4 = r0;
    sub256(r4.data(), b4.data());
    mpz_sub(ref, zr4, zb4);
    ASSERT_EQ(r4, words<4>(ref)) << trace("sub256");

    mpz_mul(ref, za, zb);
    // One reference serves both product routines, which differ only in taking their factors by
    // pointer or as four words.
    const W4 prod = words<4>(ref);
    mul256(r4.data(), a2.data(), b2.data());
    ASSERT_EQ(r4, prod) << trace("mul256");
    mul256i(r4.data(), a2[0], a2[1], b2[0], b2[1]);
    ASSERT_EQ(r4, prod) << trace("mul256i");

    r4 = r0;
    fma256(r4.data(), a2.data(), b2.data());
    mpz_set(ref, zr4);
    mpz_addmul(ref, za, zb);
    ASSERT_EQ(r4, words<4>(ref)) << trace("fma256");

    r4 = r0;
    fms256(r4.data(), a2.data(), b2.data());
    mpz_set(ref, zr4);
    mpz_submul(ref, za, zb);
    ASSERT_EQ(r4, words<4>(ref)) << trace("fms256");
  }
}

// Operands that are r itself or lie inside it: every routine that allows it
// must read them before it writes.
TEST(WideArith, OperandsSharingTheResult) {
  zptest::Rng g(0x3A11'0002);
  for (int it = 0; it < 2000; ++it) {
    W4 r0;
    for (auto &w : r0) w = zptest::edge_word(g);
    Z z2(r0.data(), 2), z4(r0.data(), 4), lo(r0.data(), 2),
        hi(r0.data() + 2, 2), ref;
    SCOPED_TRACE(testing::Message() << "it=" << it << " seed=" << g.seed());

    W2 r = {r0[0], r0[1]};
    // The carry has to come from the old low word. With r = {2^63, 0} the low word becomes 0 and
    // the high word must become 1, although b's low word has changed by then too.
    add128(r.data(), r.data());
    mpz_mul_2exp(ref, z2, 1);
    EXPECT_EQ(r, words<2>(ref)) << "add128(r, r) doubles";

    r = {r0[0], r0[1]};
    sub128(r.data(), r.data());
    EXPECT_EQ(r, (W2{0, 0})) << "sub128(r, r)";

    W4 r4 = r0;
    add256(r4.data(), r4.data());
    mpz_mul_2exp(ref, z4, 1);
    EXPECT_EQ(r4, words<4>(ref)) << "add256(r, r) doubles";

    r4 = r0;
    sub256(r4.data(), r4.data());
    EXPECT_EQ(r4, (W4{0, 0, 0, 0})) << "sub256(r, r)";

    r4 = r0;
    // All four words are addend and factor at once, so storing any sum word before the product is
    // complete would change the factors.
    fma256(r4.data(), r4.data(), r4.data() + 2);
    mpz_set(ref, z4);
    mpz_addmul(ref, lo, hi);
    EXPECT_EQ(r4, words<4>(ref)) << "fma256(r, r low, r high)";

    r4 = r0;
    fms256(r4.data(), r4.data() + 2, r4.data() + 2);
    mpz_set(ref, z4);
    mpz_submul(ref, hi, hi);
    EXPECT_EQ(r4, words<4>(ref)) << "fms256(r, r high, r high)";

    W2 a = {r0[0], r0[1]};
    // Only the two factors share storage here; the result array is separate and holds words left
    // from fms256.
    mul256(r4.data(), a.data(), a.data());
    mpz_mul(ref, lo, lo);
    EXPECT_EQ(r4, words<4>(ref)) << "mul256(r, a, a) squares";
  }
}
#else
// Keeps the test name in builds without GMP, reported as skipped; the named cases above still run.
TEST(WideArith, MatchesGmp) { GTEST_SKIP() << "GMP not available"; }
#endif

}  // namespace
