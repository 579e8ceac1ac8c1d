// The one-word pre-inverted modulus: recip1's fields against their defining
// formulas, mulrec64 and rec128 against unsigned __int128 % and /.
#include <gtest/gtest.h>
#include <stdint.h>

#include "rng.h"
#include "zpoly64.h"

namespace {

typedef unsigned __int128 u128;
const uint64_t ALL = ~(uint64_t)0;

// The record straight from its definition, without the library's shortcuts:
// a bit-by-bit leading-zero count and a full 128-bit division.
RECIP reference_recip(uint64_t d) {
  // d must be nonzero, since the loop ends only once a set bit reaches position 63. The random
  // tests skip 0 for this reason.
  uint64_t shift = 0;
  while (!((d << shift) >> 63)) ++shift;
  uint64_t dn = d << shift;
  // dn lies in [2^63, 2^64), so the quotient lies in [2^64, 2^65) and subtracting 2^64 leaves one
  // word. For d = 3, dn is 3 * 2^62 and the result is (2^64 - 1) / 3.
  u128 inv = ~(u128)0 / dn - ((u128)1 << 64);
  // For a one-word modulus both d0 and d1 hold the normalised divisor.
  return RECIP{shift, (uint64_t)inv, dn, dn};
}

// Compares field by field, so that a failure names the wrong field together with the modulus.
void expect_record(uint64_t d, const RECIP &want) {
  RECIP got = recip1(d);
  EXPECT_EQ(got.shift, want.shift) << "d=" << d;
  EXPECT_EQ(got.inv, want.inv) << "d=" << d;
  EXPECT_EQ(got.d0, want.d0) << "d=" << d;
  EXPECT_EQ(got.d1, want.d1) << "d=" << d;
}

struct RecordCase {
  const char *name;
  uint64_t d;
  RECIP want;
};

TEST(Recip1, NamedRecords) {
  // The expected records are written out by hand, except for the inverse of 2^63 + 1, which comes
  // from reference_recip. A mistake in that helper therefore cannot hide behind the other rows.
  const RecordCase cases[] = {
      {"d = 1: largest shift", 1, {63, ALL, 1ull << 63, 1ull << 63}},
      {"d = 2: power of two", 2, {62, ALL, 1ull << 63, 1ull << 63}},
      {"d = 3", 3, {62, ALL / 3, 3ull << 62, 3ull << 62}},
      {"d = 2^63: normalised power of two",
       1ull << 63,
       {0, ALL, 1ull << 63, 1ull << 63}},
      {"d = 2^64 - 1: smallest inverse", ALL, {0, 1, ALL, ALL}},
      {"d = 2^63 + 1: top bit set, used unchanged",
       (1ull << 63) + 1,
       {0, reference_recip((1ull << 63) + 1).inv, (1ull << 63) + 1,
        (1ull << 63) + 1}},
  };
  for (const RecordCase &c : cases) {
    SCOPED_TRACE(c.name);
    expect_record(c.d, c.want);
  }
}

TEST(Recip1, MatchesDefinitionOnRandomModuli) {
  zptest::Rng rng(0x7265636970ull);
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  const int64_t primes[] = {3,           101,         zptest::P32,
                            zptest::P50, zptest::P62, zptest::P63};
  for (int64_t p : primes) expect_record((uint64_t)p, reference_recip(p));
  for (int i = 0; i < 20000; ++i) {
    uint64_t d = rng.word();
    if (d == 0) continue;
    expect_record(d, reference_recip(d));
  }
}

// In each case b is below d while a may be any word. Then a * b < d * 2^64, so the quotient of the
// reduction fits in one word.
struct MulrecCase {
  const char *name;
  uint64_t d, a, b;
};

// Moduli and factors found on purpose to drive each correction of the
// reduction step, plus the listed boundary products.
TEST(Mulrec64, NamedProducts) {
  // With both factors d - 1 the result is 1, because (d - 1)^2 = d(d - 2) + 1. The rows named for
  // a too small estimate also take b = d - 1, the largest second factor allowed.
  const MulrecCase cases[] = {
      {"d = 1 gives 0 for every a", 1, ALL, 0},
      {"first factor above d", 1000003, ALL, 1000002},
      {"first factor above d, d = 2^63 - 25", (uint64_t)zptest::P63, ALL,
       (uint64_t)zptest::P63 - 1},
      {"d = 2^64 - 1, both factors d - 1", ALL, ALL - 1, ALL - 1},
      {"estimate too small: second correction", 0x45bdd1a6d7812a74ull,
       0xccf6a714356a3520ull, 0x45bdd1a6d7812a73ull},
      {"estimate too small, again", 0x427d53dea8efc03cull,
       0xfe4b275df73190bcull, 0x427d53dea8efc03bull},
  };
  for (const MulrecCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The cast has to come before the multiplication; a 64-bit product would lose its high word
    // and give a wrong expected value.
    uint64_t want = (uint64_t)((u128)c.a * c.b % c.d);
    EXPECT_EQ(mulrec64(c.a, c.b, recip1(c.d)), want);
  }
}

TEST(Mulrec64, MatchesRemainderOfProduct) {
  zptest::Rng rng(0x6d756c726563ull);
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  const int64_t primes[] = {3, 101, zptest::P32, zptest::P62, zptest::P63};
  for (int64_t p : primes) {
    // One record serves all products for this prime, as callers with a fixed modulus would use it.
    // The loop further down builds a new record for each modulus.
    RECIP R = recip1((uint64_t)p);
    for (int i = 0; i < 20000; ++i) {
      uint64_t a = rng.word(), b = (uint64_t)rng.residue(p);
      ASSERT_EQ(mulrec64(a, b, R), (uint64_t)((u128)a * b % (uint64_t)p))
          << "p=" << p << " a=" << a << " b=" << b;
    }
  }
  for (int i = 0; i < 100000; ++i) {  // any modulus, any first factor
    uint64_t d = rng.word();
    if (d == 0) continue;
    // Only b is reduced; a stays a full word, so first factors above d are covered too.
    uint64_t a = rng.word(), b = rng.word() % d;
    ASSERT_EQ(mulrec64(a, b, recip1(d)), (uint64_t)((u128)a * b % d))
        << "d=" << d << " a=" << a << " b=" << b;
  }
}

// The dividend is a1 * 2^64 + a0. Each a1 is below d, which keeps the quotient within one word.
struct Rec128Case {
  const char *name;
  uint64_t d, a0, a1;
};

void expect_rec128(uint64_t d, uint64_t a0, uint64_t a1) {
  // The dividend is saved in A first because rec128 overwrites its input, with the quotient in
  // a[0] and the remainder in a[1]. For a1 = d - 1 and a0 = 2^64 - 1 the dividend is d * 2^64 - 1,
  // so the quotient is 2^64 - 1 and the remainder d - 1.
  u128 A = ((u128)a1 << 64) | a0;
  uint64_t a[2] = {a0, a1};
  rec128(a, recip1(d));
  EXPECT_EQ(a[0], (uint64_t)(A / d)) << "d=" << d << " A=" << a1 << ":" << a0;
  EXPECT_EQ(a[1], (uint64_t)(A % d)) << "d=" << d << " A=" << a1 << ":" << a0;
}

TEST(Rec128, NamedDivisions) {
  const uint64_t d7 = 0x7204;
  const Rec128Case cases[] = {
      {"d = 1: quotient a0, remainder 0", 1, 0x123456789abcdefull, 0},
      {"high word 0: plain one-word division", 1000003, ALL, 0},
      {"largest quotient 2^64 - 1", 1000003, ALL, 1000002},
      {"largest quotient, d = 2^63 - 25", (uint64_t)zptest::P63, ALL,
       (uint64_t)zptest::P63 - 1},
      {"largest quotient, d = 2^64 - 1 (shift 0)", ALL, ALL, ALL - 1},
      {"add-back correction, small d", d7, 0x61b97bcd4b21c371ull, d7 - 1},
      {"add-back correction, top bit set", 0x9fded21c82caf2bbull,
       0x955753b579933f4dull, 0x14b6046b814db6e3ull},
      {"estimate too small, shift 0", 0x90acd727c2f2f548ull, ALL,
       0x741261e1ea2742a2ull},
      {"estimate too small, shift 2", 0x2568ebaca1f0b716ull, ALL,
       0x1d12b2e2adc977a0ull},
      {"estimate too small, shift 8", 0x915d9c2f779f19ull,
       0x24fb944f87f615baull, 0x915d9c2f779f18ull},
  };
  for (const Rec128Case &c : cases) {
    SCOPED_TRACE(c.name);
    expect_rec128(c.d, c.a0, c.a1);
  }
}

TEST(Rec128, MatchesDivisionOnRandomInputs) {
  zptest::Rng rng(0x726563313238ull);
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  const int64_t primes[] = {3, 101, zptest::P32, zptest::P62, zptest::P63};
  for (int64_t p : primes)
    for (int i = 0; i < 5000; ++i)
      expect_rec128((uint64_t)p, rng.word(), (uint64_t)rng.residue(p));
  for (int i = 0; i < 50000; ++i) {
    uint64_t d = rng.word();
    if (d == 0) continue;
    // Every odd round takes the largest high word whose quotient still fits, which pushes the
    // quotients to the top of their range. The even rounds spread a1 below d.
    uint64_t a1 = (i & 1) ? d - 1 : rng.word() % d;
    expect_rec128(d, rng.word(), a1);
  }
}

}  // namespace
